// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowsFrame.h"

#include <QIcon>
#include <QWidget>
#include <QWindow>

void askForWindowsDialogFrame([[maybe_unused]] QWidget *dialog)
{
#ifdef Q_OS_WIN
    // A close button without the window menu is what takes the icon away.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Windows still draws an icon that the window is given, and a widget's native window
    // takes the program's: the dialog's own goes, once it has its native window.
    dialog->winId();
    dialog->windowHandle()->setIcon(QIcon());
#endif
}
