// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// A touch that the system takes over (an edge swipe, a call, a palm it rejects) presses
// nothing. Qt cancels the touch, then lets the left button go where the finger was: that
// release reaches its widget as one far outside it, so no button, selector, label or list
// acts on it, and a list that the touch opened, or that the finger was on, closes without
// a word chosen. A cancel that Qt sends itself, for a touch ending on a window that a box
// blocks, takes nothing over. One filter for the whole program.
class CancelledTouch : public QObject
{
public:
    static void watchApplication();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;

    bool m_cancelled = false;
    // The list that was open when the touch began.
    QPointer<QWidget> m_popupBefore;
};
