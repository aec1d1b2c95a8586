// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/VoiceEngine.h"

#include "platform/terminal/ReplyOutput.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEventLoop>
#include <QLocale>
#include <QMutex>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Speech-dispatcher's engine: the session's own speech, with whatever voices it has.
constexpr auto engineName = u"speechd";
// Long enough for a busy session bus, short enough not to hold a text back.
constexpr int busTimeoutMs = 500;
// How long the program's end gives the voice's thread to stop, when it is not inside the
// speech service.
constexpr int endTimeoutMs = 100;
// How long an engine that gets ready after a while may take.
constexpr int readyTimeoutMs = 5000;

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

    // Stops waiting for the engine to get ready, and says nothing more. On the speech's own
    // thread.
    void end()
    {
        m_ended = true;
        if (m_waiting)
            m_waiting->quit();
    }

private:
    QString takeNext()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_next, QString());
    }

    void sayNext()
    {
        const QString text = takeNext();
        if (m_ended)
            return;
        if (!std::exchange(m_opened, true))
            open();
        if (!m_italian || m_ended)
            return;
        m_speech->stop();
        if (screenReaderRuns()) {
            if (!std::exchange(m_toldScreenReader, true))
                tellOnTerminal(
                    u"Dimerello: a screen reader is running, so the program's own voice stays "
                    u"silent while it does."_s);
            return;
        }
        m_speech->say(text);
    }

    void open()
    {
        if (!QTextToSpeech::availableEngines().contains(QString::fromUtf16(engineName))) {
            tellOnTerminal(
                u"Dimerello: no voice, as Qt's speech-dispatcher plugin is missing (install "
                u"qt6-speech-speechd-plugin, speech-dispatcher and espeak-ng)."_s);
            return;
        }
        m_speech = std::make_unique<QTextToSpeech>(QString::fromUtf16(engineName));
        // Some versions of the engine get ready after a while.
        if (m_speech->state() != QTextToSpeech::Ready
            && m_speech->state() != QTextToSpeech::Error) {
            QEventLoop ready;
            QObject::connect(m_speech.get(), &QTextToSpeech::stateChanged, &ready,
                             &QEventLoop::quit);
            QTimer::singleShot(readyTimeoutMs, &ready, &QEventLoop::quit);
            m_waiting = &ready;
            ready.exec();
            m_waiting = nullptr;
            if (m_ended)
                return;
        }
        // The engine first takes the desktop's own language, and gives up where no voice
        // speaks it (a German or English desktop, a kiosk's C): an Italian voice may still
        // be there.
        for (const QLocale &locale : m_speech->availableLocales()) {
            if (locale.language() == QLocale::Italian) {
                // The engine stays in its error state, and speaks all the same.
                m_speech->setLocale(locale);
                m_italian = true;
                return;
            }
        }
        if (m_speech->state() == QTextToSpeech::Error) {
            tellOnTerminal(
                u"Dimerello: speech-dispatcher gave no voice, so the program stays silent (is "
                u"it installed, with espeak-ng's voices?)."_s);
            return;
        }
        tellOnTerminal(
            u"Dimerello: speech-dispatcher has no Italian voice, so the program stays silent "
            u"rather than read Italian with another language's voice (espeak-ng has one)."_s);
    }

    QMutex m_mutex;
    QString m_next;
    std::unique_ptr<QTextToSpeech> m_speech;
    QEventLoop *m_waiting = nullptr;
    bool m_ended = false;
    bool m_opened = false;
    bool m_italian = false;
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
        m_thread->start(QThread::LowPriority);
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
