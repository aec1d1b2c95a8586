// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label that answers to the mouse: a left click reports `clicked`, a right-click asks
// for its context menu at the pointer.
class AnswerLabel : public QLabel
{
    Q_OBJECT
public:
    explicit AnswerLabel(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked(QLabel *label);
    void popupRequested(QWidget *label, const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool m_pressed = false;
};
