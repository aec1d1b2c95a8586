// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/AnswerLabel.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

using namespace Qt::StringLiterals;

namespace {
// How assistive technology sees an answer label: a button named by the term it shows, or
// by its place while it shows none (a button without a name is read as just "button"),
// its place always its description, with the click and the menu as actions.
class AccessibleAnswerLabel : public QAccessibleWidget
{
public:
    explicit AccessibleAnswerLabel(AnswerLabel *label)
        : QAccessibleWidget(label, QAccessible::Button)
    { }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QString term = label()->text();
            return term.isEmpty() ? label()->accessibleDescription() : term;
        }
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    QString localizedActionDescription(const QString &name) const override
    {
        if (name == pressAction())
            return u"Scrivi che cosa indica"_s;
        if (name == showMenuAction())
            return u"Scegli una parola"_s;
        return {};
    }
    // The action only starts the step: the input box and the messages that follow run
    // from the event loop, so the screen reader's call returns at once instead of waiting
    // until the learner has dismissed them all.
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            QMetaObject::invokeMethod(label(), &AnswerLabel::click, Qt::QueuedConnection);
        else if (name == showMenuAction())
            QMetaObject::invokeMethod(label(), &AnswerLabel::requestPopup, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == pressAction())
            return {u"Return"_s, u"Space"_s};
        if (name == showMenuAction())
            return {u"Menu"_s, u"Shift+F10"_s};
        return {};
    }

private:
    AnswerLabel *label() const { return static_cast<AnswerLabel *>(widget()); }
};

QAccessibleInterface *accessibleAnswerLabel(const QString &className, QObject *object)
{
    if (className == u"AnswerLabel"_s && object && object->isWidgetType())
        return new AccessibleAnswerLabel(static_cast<AnswerLabel *>(object));
    return nullptr;
}

bool fromTouch(const QMouseEvent *event)
{
    return event->source() != Qt::MouseEventNotSynthesized;
}
} // namespace

AnswerLabel::AnswerLabel(QWidget *parent)
    : QLabel(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleAnswerLabel);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    // Tab reaches the label; a click does not move the focus, so the mouse works as before.
    setFocusPolicy(Qt::TabFocus);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        m_pressed = false;
        requestPopupAt(m_touchPos);
    });
}

void AnswerLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    if (m_pressed && fromTouch(event)) {
        m_touchPos = event->globalPosition().toPoint();
        m_longPress.start();
    }
    QLabel::mousePressEvent(event);
}

void AnswerLabel::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress.stop();
    // A click is a press and a release of the left button, both over the label.
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        this->click();
}

void AnswerLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Mouse)
        requestPopupAt(event->globalPos());
    else
        requestPopup();
    event->accept();
}

void AnswerLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            click();
        return;
    case Qt::Key_Menu:
        requestPopup();
        return;
    case Qt::Key_F10:
        if (event->modifiers() == Qt::ShiftModifier) {
            requestPopup();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void AnswerLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A dotted frame in the text's colour shows which label has the keyboard focus.
    QPainter painter(this);
    QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
