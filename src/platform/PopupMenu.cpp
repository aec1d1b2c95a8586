// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PopupMenu.h"

#include <QAction>
#include <QEvent>
#include <QWindow>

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
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

bool PopupMenu::eventFilter(QObject *watched, QEvent *event)
{
    // When the system takes over a touch on the list (an edge swipe, a call), the list
    // closes without a word chosen: the button that Qt then lets go where the finger was
    // is no choice.
    if (event->type() == QEvent::TouchCancel) {
        m_touchCancelled = true;
        close();
    } else if (event->type() == QEvent::MouseButtonRelease && m_touchCancelled) {
        m_touchCancelled = false;
        return true;
    } else if (event->type() == QEvent::MouseButtonPress) {
        m_touchCancelled = false;
    }
    return QMenu::eventFilter(watched, event);
}
