// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QTimer>

// A label that the learner acts on. A left click, or Enter or Space while it has the
// focus, reports `clicked`; a right-click, the Menu key, Shift+F10 or a long press on a
// touch screen asks for its context menu.
class AnswerLabel : public QLabel
{
    Q_OBJECT
public:
    explicit AnswerLabel(QWidget *parent = nullptr);

    void click() { Q_EMIT clicked(this); }
    // Asks for the menu just below the label, as the keyboard and assistive technology do.
    void requestPopup() { Q_EMIT popupRequested(this, mapToGlobal(rect().bottomLeft()), true); }

Q_SIGNALS:
    void clicked(QLabel *label);
    // byKeyboard: asked for without a pointer, from the keyboard or assistive technology.
    void popupRequested(QWidget *label, const QPoint &globalPos, bool byKeyboard);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void requestPopupAt(const QPoint &globalPos) { Q_EMIT popupRequested(this, globalPos, false); }

    bool m_pressed = false;
    // A finger held on the label opens the menu instead of clicking.
    QTimer m_longPress;
    QPoint m_touchPos;
};
