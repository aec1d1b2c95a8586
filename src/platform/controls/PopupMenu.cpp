// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/PopupMenu.h"

#include <QAction>

PopupMenu::PopupMenu(QWidget *parent)
    : QMenu(parent)
{ }

QString PopupMenu::caption(const QAction *entry)
{
    const QString shown = entry->text();
    QString written;
    written.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // "&x" marks x as accelerator; "&&" stands for one ampersand.
        if (shown[i] == u'&' && i + 1 < shown.size())
            ++i;
        written += shown[i];
    }
    return written;
}

void PopupMenu::popupFor(QWidget *component, const QPoint &globalPos, bool byKeyboard)
{
    m_popupComponent = component;
    popup(globalPos);
    if (byKeyboard && !actions().isEmpty())
        setActiveAction(actions().constFirst());
}
