// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/VoiceEngine.h"

#include "platform/terminal/Language.h"
#include "platform/terminal/ReplyOutput.h"
#include "platform/voice/SpeechDispatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Long enough for a busy session bus, short enough not to hold a text back.
constexpr int busTimeoutMs = 500;
// speech-dispatcher answers each program in turn: a request can wait while it lists
// espeak-ng's voices for another, a second or two on a busy machine.
constexpr int replyTimeoutMs = 10'000;
// Listing every voice of a module, where speech-dispatcher cannot list a language's alone.
constexpr int listTimeoutMs = 30'000;
// How often a text may wait for a start of the service, once one has failed.
constexpr int startAgainMs = 60'000;
// How long the program's end gives the voice's thread to stop, when it is not inside the
// speech service.
constexpr int endTimeoutMs = 100;

// Orca, when it runs, says so on the session's accessibility bus.
bool screenReaderRuns()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.a11y.Status"_s << u"ScreenReaderEnabled"_s;
    // Asking must not start the accessibility bus where nothing else did.
    get.setAutoStartService(false);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, busTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// Modules whose voices always include an Italian one, as their languages come with them:
// the program speaks through these at once, without asking for their list of voices, which
// speech-dispatcher takes a second or more to give for espeak-ng's thirteen thousand, and
// during which it answers nobody.
bool alwaysSpeaksItalian(const QByteArray &module)
{
    return module == "espeak-ng" || module == "espeak";
}

// Lives on the speech's own thread: connecting to speech-dispatcher, which may first have to
// start, and each request to it, wait for its answer.
class Speaker : public QObject
{
public:
    // Takes the latest text asked for; the texts asked for while one was on its way are
    // never said, as the latest would cut them off at once.
    void post(const QString &text)
    {
        QMutexLocker lock(&m_mutex);
        const bool posted = !m_next.isNull();
        m_next = text;
        if (!posted)
            QMetaObject::invokeMethod(this, &Speaker::sayNext, Qt::QueuedConnection);
    }

    // Says nothing more. On the speech's own thread.
    void end() { m_ended = true; }

private:
    QString takeNext()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_next, QString());
    }

    void sayNext()
    {
        const QString text = takeNext();
        // Where speech-dispatcher has gone since the text before (restarted, say), connects
        // again, once.
        for (int attempt = 0; attempt < 2 && !m_ended && !m_silent; ++attempt) {
            if (!m_speech.isOpen() && !open())
                return;
            if (say(text) || m_speech.isOpen())
                return;
        }
    }

    // False where the connection failed on the way.
    bool say(const QString &text)
    {
        // A new text cuts off the one still being said, and so does a screen reader's start.
        if (!m_speech.request("CANCEL SELF", replyTimeoutMs))
            return false;
        if (screenReaderRuns()) {
            if (!std::exchange(m_toldScreenReader, true))
                tellOnTerminal(Language::translate(
                    "Voice",
                    "Dimerello: a screen reader is running, so the program's own voice stays "
                    "silent while it does."));
            return true;
        }
        return m_speech.speak(text, replyTimeoutMs);
    }

    // Connects, and makes every text Italian, whatever the desktop's language; false where
    // the program stays silent for now, once it has said why.
    bool open()
    {
        // Once a start of the service has failed, later texts only connect (a service that
        // the desktop or the teacher started meanwhile answers at once), and wait for a
        // start of the program's own again once a minute at most: in a lab without the
        // service, a click's words do not wait behind one each time.
        const auto start = m_startAgain.hasExpired() ? SpeechDispatcher::Start::WhereNotRunning
                                                     : SpeechDispatcher::Start::Never;
        const QString fault = m_speech.open(start);
        if (!fault.isEmpty()) {
            if (start == SpeechDispatcher::Start::WhereNotRunning)
                m_startAgain.setRemainingTime(startAgainMs);
            if (!std::exchange(m_toldUnreachable, true))
                tellOnTerminal(
                    Language::translate(
                        "Voice",
                        "Dimerello: %1, so the program is silent until speech-dispatcher "
                        "answers (is it installed, with espeak-ng's voices?).")
                        .arg(fault));
            return false;
        }
        m_toldUnreachable = false;
        if (!m_speech.request("SET SELF PRIORITY message", replyTimeoutMs)
            || !m_speech.request("SET SELF LANGUAGE it", replyTimeoutMs))
            return false;
        // Connected again: the voice found before.
        if (m_italianChecked)
            return m_voice.isEmpty()
                || m_speech.request("SET SELF SYNTHESIS_VOICE " + m_voice, replyTimeoutMs);
        const auto module = m_speech.request("GET OUTPUT_MODULE", replyTimeoutMs);
        if (!module)
            return false;
        m_italianChecked = !module->isEmpty() && alwaysSpeaksItalian(module->constFirst());
        if (m_italianChecked)
            return true;
        // Any other module's voices are asked for: only the Italian ones, where
        // speech-dispatcher can tell them (from Debian 13), all of them before.
        const auto voices = m_speech.request("LIST SYNTHESIS_VOICES it", listTimeoutMs);
        if (!voices && !m_speech.isOpen())
            return false;
        for (const QByteArray &voice : voices.value_or(QList<QByteArray>())) {
            // "name<TAB>language<TAB>variant"
            const QByteArray language = voice.split('\t').value(1).toLower();
            if (language == "it" || language.startsWith("it-") || language.startsWith("it_")) {
                m_italianChecked = true;
                m_voice = voice.split('\t').first();
                return bool(
                    m_speech.request("SET SELF SYNTHESIS_VOICE " + m_voice, replyTimeoutMs));
            }
        }
        silence(Language::translate(
            "Voice",
            "Dimerello: speech-dispatcher has no Italian voice, so the program stays silent "
            "rather than read Italian with another language's voice (espeak-ng has one)."));
        return false;
    }

    void silence(const QString &why)
    {
        m_silent = true;
        tellOnTerminal(why);
    }

    QMutex m_mutex;
    QString m_next;
    SpeechDispatcher m_speech;
    bool m_ended = false;
    // Without an Italian voice: for the rest of the run.
    bool m_silent = false;
    // Until then, a text does not wait for a start of the service.
    QDeadlineTimer m_startAgain;
    // Why the service does not answer, said once until it answers again.
    bool m_toldUnreachable = false;
    bool m_italianChecked = false;
    // The Italian voice asked for by name, where the module's list was asked for.
    QByteArray m_voice;
    bool m_toldScreenReader = false;
};

class SpeechDispatcherVoice : public VoiceEngine
{
public:
    SpeechDispatcherVoice()
    {
        m_thread->setObjectName(u"Voice"_s);
        m_speaker->moveToThread(m_thread.get());
        // Speech still under way stops with the program, on the speech's own thread.
        QObject::connect(m_thread.get(), &QThread::finished, m_speaker, &QObject::deleteLater);
        m_thread->start();
    }

    ~SpeechDispatcherVoice() override
    {
        if (m_thread)
            end();
    }

    bool end() override
    {
        QMetaObject::invokeMethod(m_speaker, &Speaker::end, Qt::QueuedConnection);
        m_thread->quit();
        if (m_thread->wait(QDeadlineTimer(endTimeoutMs))) {
            m_thread.reset();
            return true;
        }
        // Inside the speech service, which may never answer: the thread is left to the
        // program's end, which does not wait for it.
        (void)m_thread.release();
        return false;
    }

    void say(const QString &text) override { m_speaker->post(text); }

private:
    std::unique_ptr<QThread> m_thread = std::make_unique<QThread>();
    Speaker *m_speaker = new Speaker;
};
} // namespace

std::unique_ptr<VoiceEngine> VoiceEngine::start()
{
    return std::make_unique<SpeechDispatcherVoice>();
}
