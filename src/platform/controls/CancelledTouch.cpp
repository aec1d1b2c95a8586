// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/CancelledTouch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {
// Qt itself cancels a touch that ends on a window that a box blocks (a thumb resting on the
// exercise while a finger answers the box): that is no touch the system took over.
bool blockedByBox(QObject *watched)
{
    QWindow *window = qobject_cast<QWindow *>(watched);
    if (!window && watched->isWidgetType())
        window = static_cast<QWidget *>(watched)->window()->windowHandle();
    const QWindow *box = QGuiApplication::modalWindow();
    return window && box && window != box && !QApplication::activePopupWidget();
}
} // namespace

void CancelledTouch::watchApplication()
{
    qApp->installEventFilter(new CancelledTouch(qApp));
}

bool CancelledTouch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
        m_popupBefore = QApplication::activePopupWidget();
        break;
    case QEvent::TouchCancel:
        if (blockedByBox(watched))
            break;
        m_cancelled = true;
        if (QWidget *popup = QApplication::activePopupWidget()) {
            const bool onPopup = watched == popup || watched == popup->windowHandle();
            if (onPopup || popup != m_popupBefore)
                popup->close();
        }
        break;
    // A press starts anew: a cancel that Qt let go of no button does not linger.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_cancelled = false;
        break;
    case QEvent::MouseButtonRelease:
        if (m_cancelled && watched->isWidgetType()) {
            m_cancelled = false;
            auto *widget = static_cast<QWidget *>(watched);
            const auto *release = static_cast<QMouseEvent *>(event);
            const QPointF away(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX);
            QMouseEvent outside(QEvent::MouseButtonRelease, away, away, widget->mapToGlobal(away),
                                release->button(), release->buttons(), release->modifiers(),
                                release->pointingDevice());
            QCoreApplication::sendEvent(widget, &outside);
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
