// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeechService.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
constexpr int startMs = 15'000;

// The text as the program gave it: without the marks that the service puts between its
// sentences, and with XML's escapes undone.
QString unescaped(QString text)
{
    static const QRegularExpression mark(u"<mark name=\"[^\"]*\"/>"_s);
    text.remove(mark);
    text.replace(u"&apos;"_s, u"'"_s).replace(u"&quot;"_s, u"\""_s);
    text.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&amp;"_s, u"&"_s);
    return text;
}
} // namespace

SpeechService::~SpeechService()
{
    if (m_service.state() != QProcess::NotRunning) {
        m_service.terminate();
        if (!m_service.waitForFinished(startMs))
            m_service.kill();
    }
}

QString SpeechService::start(Voices voices)
{
    if (!m_dir.isValid())
        return u"no folder for the speech service"_s;
    const QString set = voices == Voices::EspeakNg ? u"espeak-ng"_s
        : voices == Voices::None                   ? u"none"_s
                                                   : u"italian"_s;
    m_service.start(QStringLiteral(DIMERELLO_SPEECH_SERVICE), {m_dir.path(), set});
    if (!m_service.waitForStarted())
        return u"speech-dispatcher did not start"_s;
    const QString socket = m_dir.filePath(u"socket"_s);
    if (!QTest::qWaitFor([&] { return QFileInfo(socket).exists(); }, startMs))
        return u"speech-dispatcher took no requests"_s;
    return {};
}

QString SpeechService::startUnanswering()
{
    m_unanswering = std::make_unique<QLocalServer>();
    // The connections stay open, unread, until the service goes.
    if (!m_unanswering->listen(m_dir.filePath(u"socket"_s)))
        return m_unanswering->errorString();
    return {};
}

bool SpeechService::unansweredConnection() const
{
    return m_unanswering && m_unanswering->hasPendingConnections();
}

QString SpeechService::environment() const
{
    return u"SPEECHD_ADDRESS=unix_socket:"_s + m_dir.filePath(u"socket"_s);
}

QString SpeechService::log() const
{
    QFile file(m_dir.filePath(u"log/speech-dispatcher.log"_s));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The service logs each request as it arrives, each text with the language and voice it
// is to be said in, the end of each text's playing, and each stop that it sends its voices'
// module: a request to cancel ("17:DATA:|CANCEL ALL") stops only what is still playing.
QList<SpeechService::Said> SpeechService::said() const
{
    static const QRegularExpression incoming(u"Incoming text: \\|<speak>(.*)</speak>\\|$"_s);
    QList<Said> texts;
    bool playing = false;
    bool stopped = false;
    for (const QString &line : log().split(u'\n')) {
        if (line.contains(u"Command sent to output module: |STOP"_s)) {
            stopped = true;
        } else if (line.contains(u"playback thread got END from queue"_s)) {
            playing = false;
        } else if (const auto match = incoming.match(line); match.hasMatch()) {
            texts.append({unescaped(match.captured(1)),
                          {},
                          {},
                          std::exchange(playing, true),
                          std::exchange(stopped, false)});
        } else if (!texts.isEmpty() && line.startsWith(u"language="_s)) {
            texts.last().language = line.section(u'=', 1);
        } else if (!texts.isEmpty() && line.startsWith(u"synthesis_voice="_s)) {
            texts.last().voice = line.section(u'=', 1);
        }
    }
    return texts;
}

int SpeechService::connections() const
{
    return log().count(u":DATA:|SET SELF CLIENT_NAME"_s);
}
