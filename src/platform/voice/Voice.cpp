// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/Voice.h"

#include "platform/voice/VoiceEngine.h"

#include "exercise/Aloud.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
struct State
{
    bool on = false;
    bool started = false;
    // A thread of the voice was still inside the speech service at the program's end.
    bool held = false;
    // What was asked for before the speech started: only the latest is said.
    QString waiting;
    std::unique_ptr<VoiceEngine> engine;
};

State &state()
{
    static State voice;
    return voice;
}

QString aloud(const QString &text)
{
    return QString::fromStdU16String(::aloud(text.toStdU16String()));
}

// Without the marks that give a caption its keyboard shortcut ("&Chiudi").
QString caption(const QAbstractButton *button)
{
    QString text = button->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&')
            text.remove(i, 1);
    }
    return text;
}

class RestAndFocus : public QObject
{
public:
    explicit RestAndFocus(QObject *parent)
        : QObject(parent)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button)
            return false;
        // Qt asks for a tool tip once the pointer rests on a widget.
        if (event->type() == QEvent::ToolTip) {
            Voice::say(caption(button));
        } else if (event->type() == QEvent::FocusIn) {
            // Only the keyboard's moves: the focus that the program itself moves after a
            // report must not cut the report off.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                Voice::say(caption(button));
        }
        return false;
    }
};
} // namespace

void Voice::turnOn()
{
    state().on = true;
}

bool Voice::isOn()
{
    return state().on;
}

void Voice::start()
{
    State &voice = state();
    if (!voice.on || voice.started)
        return;
    voice.started = true;
    voice.engine = VoiceEngine::start();
    // The speech ends with the program's windows, before Qt's objects go.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        State &ending = state();
        if (ending.engine)
            ending.held = !ending.engine->end();
        ending.engine.reset();
    });
    if (!voice.waiting.isEmpty() && voice.engine)
        voice.engine->say(std::exchange(voice.waiting, {}));
}

bool Voice::heldAtTheEnd()
{
    return state().held;
}

void Voice::say(const QString &text)
{
    State &voice = state();
    if (!voice.on)
        return;
    const QString spoken = aloud(text);
    if (spoken.isEmpty())
        return;
    if (voice.engine)
        voice.engine->say(spoken);
    else if (!voice.started)
        voice.waiting = spoken;
}

void Voice::readOnRestAndFocus(QWidget *button)
{
    if (isOn())
        button->installEventFilter(new RestAndFocus(button));
}
