// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRect>

class QWidget;

// Places a top-level window by its outer edge, frame included, once the window manager's
// frame around it is known, which is only after it is shown. Where no window manager
// draws a frame, the window stays where it was put.
class FramePlacement : public QObject
{
public:
    // The frame is centred on the window's screen.
    static void centreOnScreen(QWidget *window);
    // The frame's top-left corner goes to outer's, and frame and all take outer's size.
    static void fitInto(QWidget *window, const QRect &outer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Centre, Fit };
    FramePlacement(QWidget *window, Kind kind, const QRect &outer);
    QSize settledSize() const;
    void centreClientArea();
    void placeOnceFrameIsKnown();

    QWidget *m_window;
    Kind m_kind;
    QRect m_outer;
};
