// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AnswerLabel.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

AnswerLabel::AnswerLabel(QWidget *parent)
    : QLabel(parent)
{ }

void AnswerLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click is a press and a release of the left button, both over the label.
void AnswerLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Q_EMIT clicked(this);
}

void AnswerLabel::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT popupRequested(this, event->globalPos());
    event->accept();
}
