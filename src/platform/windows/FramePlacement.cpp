// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/FramePlacement.h"

#include "platform/windows/WindowsFrame.h"
#include "platform/windows/X11Window.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

void FramePlacement::centreOnScreen(QWidget *window)
{
    new FramePlacement(window, Kind::Centre, {});
}

void FramePlacement::fitInto(QWidget *window, const QRect &outer)
{
    new FramePlacement(window, Kind::Fit, outer);
}

FramePlacement::FramePlacement(QWidget *window, Kind kind, const QRect &outer)
    : QObject(window)
    , m_window(window)
    , m_kind(kind)
    , m_outer(outer)
{
    window->installEventFilter(this);
}

// The frame shows up with the window's first exposure, with the move that reparenting
// brings or with its activation, depending on the window manager.
bool FramePlacement::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == m_window) {
            // Before it is mapped: Qt's own guess for a dialog allows for a frame that a
            // bare X server never draws.
            if (m_kind == Kind::Centre)
                centreClientArea();
            if (m_window->windowHandle())
                m_window->windowHandle()->installEventFilter(this);
        }
        break;
    case QEvent::Expose:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        placeOnceFrameIsKnown();
        break;
    default:
        break;
    }
    return false;
}

// The windows placed here have a fixed size, and that is the size to go by: the size that
// the display reports back can lag behind what the window has asked for meanwhile.
QSize FramePlacement::settledSize() const
{
    const QSize fixed = m_window->minimumSize();
    return fixed == m_window->maximumSize() ? fixed : m_window->size();
}

void FramePlacement::centreClientArea()
{
    QRect client(m_window->pos(), settledSize());
    client.moveCenter(m_window->screen()->availableGeometry().center());
    m_window->move(client.topLeft());
}

void FramePlacement::placeOnceFrameIsKnown()
{
    QWindow *handle = m_window->windowHandle();
    if (!m_window->isVisible() || !handle)
        return;
    // Not the widget's frame: it keeps what it saw at its last move, and a window that the
    // manager framed where it stood has not moved since. On X11 the manager's own word:
    // while it is still reparenting, Qt may read the frame off a half-made tree of windows
    // and keep that. On Windows the compositor's: Qt takes the part of the frame that
    // nobody sees to be as wide on every window and every system.
    QMargins frame = handle->frameMargins();
    if (X11Window::isActive())
        frame = X11Window::frameExtents(m_window).value_or(QMargins());
    else if (const std::optional<QMargins> drawn = WindowsFrame::frameExtents(m_window))
        frame = *drawn;
    if (frame.isNull())
        return;
    // Once is enough: afterwards the window stays where the learner puts it.
    m_window->removeEventFilter(this);
    handle->removeEventFilter(this);
    // The window's own area is placed, inside the frame where the frame should stand.
    QRect client;
    if (m_kind == Kind::Fit) {
        client = m_outer.marginsRemoved(frame);
    } else {
        QRect outer = QRect(m_window->pos(), settledSize()).marginsAdded(frame);
        outer.moveCenter(m_window->screen()->availableGeometry().center());
        client = outer.marginsRemoved(frame);
    }
    m_window->setGeometry(client);
    deleteLater();
}
