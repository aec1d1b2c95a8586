// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeechService.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <tuple>

#include <sys/stat.h>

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

// The log's lines with their times. The service takes a line's second and its microseconds
// from two clocks, one after the other: a line written in the first microseconds of a
// second carries the second before, a second early (a few lines a second, seen in a log of
// 86,000 requests). The log is written in order, so such a line is put right by the line
// before it.
QList<std::pair<QString, QDateTime>> timedLines(const QString &log)
{
    QList<std::pair<QString, QDateTime>> lines;
    QDateTime last;
    for (const QString &line : log.split(u'\n')) {
        QDateTime at = timeOf(line);
        if (at.isValid() && last.isValid() && at < last.addMSecs(-500))
            at = at.addSecs(1);
        if (at.isValid())
            last = at;
        lines.append({line, at});
    }
    return lines;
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
    // A service that a program started, or someone else, lives on its own; its folder goes
    // once it has.
    std::ignore = stop(SIGTERM);
}

QString SpeechService::voiceSet(Voices voices) const
{
    return voices == Voices::EspeakNg ? u"espeak-ng"_s
        : voices == Voices::None      ? u"none"_s
                                      : u"italian"_s;
}

QString SpeechService::startOnRequest(Voices voices, Start start)
{
    if (!m_dir.isValid())
        return u"no folder for the speech service"_s;
    m_voices = voices;
    const QByteArray folder = QFile::encodeName(m_dir.path());
    QFile command(m_dir.filePath(u"start"_s));
    if (!command.open(QIODevice::WriteOnly))
        return command.errorString();
    command.write("#!/bin/sh\n");
    if (start == Start::Held) {
        // The start says it was asked for, then waits for the test's word on a pipe.
        if (::mkfifo(QFile::encodeName(m_dir.filePath(u"go"_s)).constData(), 0600) != 0)
            return u"no pipe for the held start"_s;
        command.write(": >'" + folder + "/asked'\nread word <'" + folder + "/go'\n");
    }
    const QByteArray service = "'" + QByteArray(DIMERELLO_SPEECH_SERVICE) + "' '" + folder + "' "
        + voiceSet(voices).toUtf8() + " \"$@\"\n";
    if (start == Start::Held)
        command.write(service + "status=$?\necho $status >'" + folder + "/ended'\nexit $status\n");
    else
        command.write("exec " + service);
    command.close();
    if (!command.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return command.errorString();
    return {};
}

QString SpeechService::refuseStarts()
{
    if (!m_dir.isValid())
        return u"no folder for the speech service"_s;
    QFile command(m_dir.filePath(u"start"_s));
    if (!command.open(QIODevice::WriteOnly))
        return command.errorString();
    command.write("#!/bin/sh\necho \"$*\" >>'" + QFile::encodeName(m_dir.filePath(u"starts"_s))
                  + "'\necho 'Speech Dispatcher: cannot read its configuration' >&2\nexit 1\n");
    command.close();
    if (!command.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return command.errorString();
    return {};
}

int SpeechService::startsAsked() const
{
    QFile starts(m_dir.filePath(u"starts"_s));
    return starts.open(QIODevice::ReadOnly) ? int(starts.readAll().count('\n')) : 0;
}

bool SpeechService::startAsked() const
{
    return QFileInfo::exists(m_dir.filePath(u"asked"_s));
}

int SpeechService::heldStartStatus() const
{
    QFile ended(m_dir.filePath(u"ended"_s));
    if (!ended.open(QIODevice::ReadOnly))
        return -1;
    bool number = false;
    const int status = ended.readAll().trimmed().toInt(&number);
    return number ? status : -1;
}

bool SpeechService::letStartGo()
{
    // Opening the pipe waits for the start that reads it, which has said it was asked for.
    QFile go(m_dir.filePath(u"go"_s));
    return go.open(QIODevice::WriteOnly) && go.write("go\n") == 3;
}

QString SpeechService::startElsewhere()
{
    const QString socket = m_dir.filePath(u"socket"_s);
    QProcess other;
    other.setProgram(QStringLiteral(DIMERELLO_SPEECH_SERVICE));
    other.setArguments({m_dir.path(), voiceSet(m_voices), u"--spawn"_s, u"--communication-method"_s,
                        u"unix_socket"_s, u"--socket-path"_s, socket});
    other.setStandardOutputFile(QProcess::nullDevice());
    other.setStandardErrorFile(QProcess::nullDevice());
    if (!other.startDetached())
        return u"speech-dispatcher could not be started"_s;
    // The service holds its process file from the first moment of its start: a second
    // start is refused from then on.
    if (!QTest::qWaitFor([&] { return pid() > 0; }, startMs))
        return u"speech-dispatcher's start did not begin"_s;
    return {};
}

qint64 SpeechService::pid() const
{
    QFile file(m_dir.filePath(u"pid"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

QString SpeechService::stop(int signal)
{
    const qint64 process = pid();
    if (process <= 0 || ::kill(pid_t(process), signal) != 0)
        return u"no speech-dispatcher to stop"_s;
    // Gone, or a zombie that nobody has reaped yet.
    const auto gone = [&] {
        if (::kill(pid_t(process), 0) != 0)
            return true;
        QFile stat(u"/proc/%1/stat"_s.arg(process));
        return stat.open(QIODevice::ReadOnly)
            && QString::fromLatin1(stat.readAll()).section(u')', -1).trimmed().startsWith(u'Z');
    };
    return QTest::qWaitFor(gone, startMs) ? QString() : u"speech-dispatcher did not stop"_s;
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

QString SpeechService::startStandIn(StandIn kind)
{
    m_unanswering = std::make_unique<QLocalServer>();
    if (kind == StandIn::Closing) {
        QObject::connect(m_unanswering.get(), &QLocalServer::newConnection, m_unanswering.get(),
                         [this] {
                             while (QLocalSocket *client = m_unanswering->nextPendingConnection()) {
                                 ++m_standInConnections;
                                 client->abort();
                                 client->deleteLater();
                             }
                         });
    } else {
        QObject::connect(m_unanswering.get(), &QLocalServer::newConnection, m_unanswering.get(),
                         [this] { ++m_standInConnections; });
    }
    if (!m_unanswering->listen(m_dir.filePath(u"socket"_s)))
        return m_unanswering->errorString();
    return {};
}

void SpeechService::endStandIn()
{
    // Its socket goes with it.
    m_unanswering.reset();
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
    for (const auto &[line, at] : timedLines(log())) {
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
                          at});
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
    for (const auto &[line, at] : timedLines(log())) {
        if (line.contains(u"Speech Dispatcher started and waiting for clients"_s))
            return at;
    }
    return {};
}

int SpeechService::connections() const
{
    return log().count(u":DATA:|SET SELF CLIENT_NAME"_s);
}
