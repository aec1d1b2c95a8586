// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeechService.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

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

// The time at the head of each line of the service's log: "[Fri Dec 18 06:09:16 2026 :
// 505132] speechd: ...", to the microsecond.
QDateTime timeOf(const QString &line)
{
    static const QRegularExpression stamp(u"^\\[(.+) : (\\d+)\\]"_s);
    const auto match = stamp.match(line);
    if (!match.hasMatch())
        return {};
    const QDateTime second =
        QLocale::c().toDateTime(match.captured(1).simplified(), u"ddd MMM d HH:mm:ss yyyy"_s);
    return second.addMSecs(match.captured(2).toLongLong() / 1000);
}
} // namespace

SpeechService::~SpeechService()
{
    if (m_service.state() != QProcess::NotRunning) {
        m_service.terminate();
        if (!m_service.waitForFinished(startMs))
            m_service.kill();
        return;
    }
    // A service that a program started lives on its own.
    QFile pid(m_dir.filePath(u"pid"_s));
    if (pid.open(QIODevice::ReadOnly)) {
        if (const int process = pid.readAll().trimmed().toInt(); process > 0)
            ::kill(process, SIGTERM);
    }
}

QString SpeechService::voiceSet(Voices voices) const
{
    return voices == Voices::EspeakNg ? u"espeak-ng"_s
        : voices == Voices::None      ? u"none"_s
                                      : u"italian"_s;
}

QString SpeechService::startOnRequest(Voices voices)
{
    if (!m_dir.isValid())
        return u"no folder for the speech service"_s;
    QFile command(m_dir.filePath(u"start"_s));
    if (!command.open(QIODevice::WriteOnly))
        return command.errorString();
    command.write("#!/bin/sh\nexec '" + QByteArray(DIMERELLO_SPEECH_SERVICE) + "' '"
                  + QFile::encodeName(m_dir.path()) + "' " + voiceSet(voices).toUtf8()
                  + " \"$@\"\n");
    command.close();
    if (!command.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return command.errorString();
    return {};
}

QString SpeechService::startCommand() const
{
    return u"SPEECHD_CMD="_s + m_dir.filePath(u"start"_s);
}

QString SpeechService::restart()
{
    m_service.terminate();
    if (!m_service.waitForFinished(startMs))
        return u"speech-dispatcher did not stop"_s;
    // The socket stays behind, as a killed service leaves it: the new service is ready once
    // it answers there.
    if (QString fault = start(m_voices); !fault.isEmpty())
        return fault;
    const bool answers = QTest::qWaitFor(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(m_dir.filePath(u"socket"_s));
            return probe.waitForConnected(startMs);
        },
        startMs);
    return answers ? QString() : u"speech-dispatcher took no requests after its restart"_s;
}

QString SpeechService::start(Voices voices)
{
    if (!m_dir.isValid())
        return u"no folder for the speech service"_s;
    m_voices = voices;
    m_service.start(QStringLiteral(DIMERELLO_SPEECH_SERVICE), {m_dir.path(), voiceSet(voices)});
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
                          std::exchange(stopped, false),
                          timeOf(line)});
        } else if (!texts.isEmpty() && line.startsWith(u"language="_s)) {
            texts.last().language = line.section(u'=', 1);
        } else if (!texts.isEmpty() && line.startsWith(u"synthesis_voice="_s)) {
            texts.last().voice = line.section(u'=', 1);
        }
    }
    return texts;
}

QDateTime SpeechService::ready() const
{
    for (const QString &line : log().split(u'\n')) {
        if (line.contains(u"Speech Dispatcher started and waiting for clients"_s))
            return timeOf(line);
    }
    return {};
}

int SpeechService::connections() const
{
    return log().count(u":DATA:|SET SELF CLIENT_NAME"_s);
}
