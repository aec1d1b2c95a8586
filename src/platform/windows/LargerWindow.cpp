// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/LargerWindow.h"

#include <QtGlobal>

QByteArray LargerWindow::scaleFactor(const QByteArray &before)
{
    bool ok = false;
    const double set = before.trimmed().toDouble(&ok);
    const double base = ok && set > 0 ? set : 1;
    return QByteArray::number(base * factor, 'g', 6);
}

void LargerWindow::ask()
{
    qputenv("QT_SCALE_FACTOR", scaleFactor(qgetenv("QT_SCALE_FACTOR")));
}
