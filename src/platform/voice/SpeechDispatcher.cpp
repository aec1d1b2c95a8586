// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/SpeechDispatcher.h"

#include "platform/terminal/Language.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// speech-dispatcher, started where it is not running, takes a moment to load its voices'
// modules.
constexpr int spawnTimeoutMs = 10'000;
constexpr int connectTimeoutMs = 2'000;
// Between two tries at connecting to a service whose start is under way: it is ready a
// moment after it takes connections, and the first words should come with it.
constexpr int retryMs = 50;
constexpr auto defaultPort = "6560";
constexpr QByteArrayView unixSocket = "unix_socket:";

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Where speech-dispatcher listens for the session's programs when nothing says otherwise:
// in the user's runtime folder, or their cache folder where there is none, as its client
// library has it.
QByteArray defaultSocket()
{
    QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = qgetenv("XDG_CACHE_HOME");
    if (folder.isEmpty())
        folder = QFile::encodeName(QDir::homePath()) + "/.cache";
    return folder + "/speech-dispatcher/speechd.sock";
}

// How speech-dispatcher knows who asks: "user:program:part".
QByteArray clientName()
{
    const passwd *user = getpwuid(getuid());
    QByteArray name = user && user->pw_name ? QByteArray(user->pw_name) : QByteArray("user");
    name.replace(':', '_').replace(' ', '_');
    return name + ":dimerello:main";
}

// The text as the protocol carries it: lines ended by CR LF, a line that starts with a dot
// given one more, and a line with a dot alone after it.
QByteArray speechData(const QString &text)
{
    QByteArray data;
    for (QByteArray line : text.toUtf8().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('.'))
            line.prepend('.');
        data += line + "\r\n";
    }
    return data + ".\r\n";
}

// After a read or write that did nothing: whether to try again, as it was interrupted, or
// as it would have waited and the socket has become ready before the deadline.
bool readyAgain(int socket, short events, const QDeadlineTimer &deadline)
{
    if (errno == EINTR)
        return true;
    pollfd ready {socket, events, 0};
    return errno == EAGAIN && ::poll(&ready, 1, int(deadline.remainingTime())) > 0;
}

int openSocket(int family)
{
    return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Connects a socket without blocking past the timeout; 0, or the error.
int connectSocket(int socket, const sockaddr *address, socklen_t length)
{
    if (::connect(socket, address, length) == 0)
        return 0;
    if (errno != EINPROGRESS && errno != EAGAIN)
        return errno;
    pollfd ready {socket, POLLOUT, 0};
    if (::poll(&ready, 1, connectTimeoutMs) <= 0)
        return ETIMEDOUT;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno;
    return error;
}
} // namespace

SpeechDispatcher::~SpeechDispatcher()
{
    close();
}

QString SpeechDispatcher::open(Start start)
{
    close();
    QByteArray address = qgetenv("SPEECHD_ADDRESS");
    if (address.isEmpty() || address == "unix_socket")
        address = unixSocket.toByteArray() + defaultSocket();
    QString fault = greet(address);
    if (fault.isEmpty() || start == Start::Never || !address.startsWith(unixSocket))
        return fault;
    // Started as its own client library starts it: the command ends once the service
    // takes requests, or says why it will not.
    const QDeadlineTimer started(spawnTimeoutMs);
    QString command = qEnvironmentVariable("SPEECHD_CMD");
    if (command.isEmpty())
        command = u"speech-dispatcher"_s;
    QProcess spawn;
    spawn.start(command,
                {u"--spawn"_s, u"--communication-method"_s, u"unix_socket"_s, u"--socket-path"_s,
                 QFile::decodeName(address.mid(unixSocket.size()))});
    // Not there at all: nobody else is starting it either.
    if (!spawn.waitForStarted(int(started.remainingTime())))
        return fault
            + Language::translate("SpeechDispatcher", ", and it could not be started (%1)")
                  .arg(spawn.errorString());
    if (!spawn.waitForFinished(int(started.remainingTime()))) {
        spawn.kill();
        spawn.waitForFinished();
        return fault + Language::translate("SpeechDispatcher", ", and it did not start in time");
    }
    QString refused;
    if (spawn.exitStatus() != QProcess::NormalExit || spawn.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(spawn.readAllStandardError()).trimmed();
        // Its last words, or how it ended where it said nothing.
        refused = !said.isEmpty() ? said.section(u'\n', -1)
            : spawn.exitStatus() == QProcess::NormalExit
            ? Language::translate("SpeechDispatcher", "exit status %1").arg(spawn.exitCode())
            : spawn.errorString();
    }
    // A start refused as another is under way (a second program's, a screen reader's first
    // words) takes requests a moment later, as the other one ends: the program keeps
    // connecting for as long as it waits for a start of its own.
    for (;;) {
        fault = greet(address);
        if (fault.isEmpty())
            return {};
        if (started.hasExpired())
            break;
        QThread::msleep(std::min<qint64>(retryMs, started.remainingTime()));
    }
    if (refused.isEmpty())
        return fault + Language::translate("SpeechDispatcher", ", though it was started");
    return fault
        + Language::translate("SpeechDispatcher", ", and it would not start (%1)").arg(refused);
}

QString SpeechDispatcher::greet(const QByteArray &address)
{
    close();
    if (QString fault = connectTo(address); !fault.isEmpty())
        return fault;
    if (!request("SET SELF CLIENT_NAME " + clientName(), connectTimeoutMs))
        return Language::translate("SpeechDispatcher", "speech-dispatcher did not answer");
    return {};
}

QString SpeechDispatcher::connectTo(const QByteArray &address)
{
    const qsizetype colon = address.indexOf(':');
    const QByteArray method = colon < 0 ? address : address.left(colon);
    const QByteArray where = colon < 0 ? QByteArray() : address.mid(colon + 1);
    if (method == "unix_socket") {
        sockaddr_un socketAddress {};
        socketAddress.sun_family = AF_UNIX;
        if (where.isEmpty() || size_t(where.size()) >= sizeof socketAddress.sun_path)
            return Language::translate("SpeechDispatcher",
                                       "speech-dispatcher's address is not usable (%1)")
                .arg(QFile::decodeName(where));
        std::memcpy(socketAddress.sun_path, where.constData(), where.size());
        m_socket = openSocket(AF_UNIX);
        const int error = m_socket < 0
            ? errno
            : connectSocket(m_socket, reinterpret_cast<sockaddr *>(&socketAddress),
                            sizeof socketAddress);
        if (error == 0)
            return {};
        close();
        return Language::translate("SpeechDispatcher",
                                   "speech-dispatcher could not be reached at %1 (%2)")
            .arg(QFile::decodeName(where), systemError(error));
    }
    if (method == "inet_socket") {
        // "inet_socket:host:port", either part left out for the machine's own and the
        // service's usual port.
        const qsizetype portColon = where.lastIndexOf(':');
        QByteArray host = portColon < 0 ? where : where.left(portColon);
        QByteArray port = portColon < 0 ? QByteArray() : where.mid(portColon + 1);
        if (host.isEmpty())
            host = "127.0.0.1";
        if (port.isEmpty())
            port = defaultPort;
        addrinfo hints {};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (const int error = ::getaddrinfo(host.constData(), port.constData(), &hints, &found))
            return Language::translate("SpeechDispatcher",
                                       "speech-dispatcher's host %1 is not known (%2)")
                .arg(QString::fromLatin1(host), QString::fromLocal8Bit(gai_strerror(error)));
        int error = EHOSTUNREACH;
        for (const addrinfo *one = found; one && m_socket < 0; one = one->ai_next) {
            m_socket = openSocket(one->ai_family);
            error = m_socket < 0 ? errno : connectSocket(m_socket, one->ai_addr, one->ai_addrlen);
            if (error != 0)
                close();
        }
        ::freeaddrinfo(found);
        if (m_socket >= 0)
            return {};
        return Language::translate("SpeechDispatcher",
                                   "speech-dispatcher could not be reached at %1:%2 (%3)")
            .arg(QString::fromLatin1(host), QString::fromLatin1(port), systemError(error));
    }
    return Language::translate("SpeechDispatcher", "speech-dispatcher's address is not usable (%1)")
        .arg(QString::fromLocal8Bit(address));
}

std::optional<QList<QByteArray>> SpeechDispatcher::request(const QByteArray &command, int timeoutMs)
{
    if (!send(command + "\r\n", timeoutMs))
        return std::nullopt;
    return answer(timeoutMs);
}

bool SpeechDispatcher::speak(const QString &text, int timeoutMs)
{
    return request("SPEAK", timeoutMs) && send(speechData(text), timeoutMs) && answer(timeoutMs);
}

bool SpeechDispatcher::send(const QByteArray &bytes, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype sent = 0;
    while (m_socket >= 0 && sent < bytes.size()) {
        // Never a signal where speech-dispatcher has gone: the write fails, and says so.
        const ssize_t written =
            ::send(m_socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && readyAgain(m_socket, POLLOUT, deadline))
            continue;
        close();
    }
    return m_socket >= 0;
}

// Each line of an answer is "CODE-text" but the last, "CODE text"; a code from 200 to 299
// is a success.
std::optional<QList<QByteArray>> SpeechDispatcher::answer(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QList<QByteArray> lines;
    while (m_socket >= 0) {
        const qsizetype end = m_received.indexOf("\r\n");
        if (end >= 0) {
            const QByteArray line = m_received.left(end);
            m_received.remove(0, end + 2);
            if (line.size() < 4) {
                close();
                break;
            }
            if (line[3] == '-') {
                lines.append(line.mid(4));
                continue;
            }
            if (line.startsWith('2'))
                return lines;
            return std::nullopt;
        }
        char buffer[16384];
        const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            m_received.append(buffer, got);
            continue;
        }
        if (got < 0 && readyAgain(m_socket, POLLIN, deadline))
            continue;
        close();
    }
    return std::nullopt;
}

void SpeechDispatcher::close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_received.clear();
}
