// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A connection to the session's speech-dispatcher, in its own protocol (SSIP): each request
// waits for its answer, for a given time at most. Only the voice's own thread talks through
// it, as speech-dispatcher answers everyone in turn and can keep a request waiting.
class SpeechDispatcher
{
public:
    // Whether open() may start speech-dispatcher where it does not answer.
    enum class Start { WhereNotRunning, Never };

    SpeechDispatcher() = default;
    ~SpeechDispatcher();
    SpeechDispatcher(const SpeechDispatcher &) = delete;
    SpeechDispatcher &operator=(const SpeechDispatcher &) = delete;

    // Connects where the session says (SPEECHD_ADDRESS, else the user's runtime folder),
    // starting speech-dispatcher first where it does not answer yet, as its own client
    // library does, and waiting for its start (or another's under way) to end. An empty
    // answer once connected; else why not, in a teacher's words.
    QString open(Start start = Start::WhereNotRunning);
    bool isOpen() const { return m_socket >= 0; }

    // Sends a request, one line of the protocol; the lines of its answer where it succeeded,
    // without their codes. Nothing where it was refused; nor where the connection failed or
    // the answer did not come in time, and the connection is then closed.
    std::optional<QList<QByteArray>> request(const QByteArray &command, int timeoutMs);
    // Has a text said with the settings requested before; false as request() is.
    bool speak(const QString &text, int timeoutMs);

private:
    QString greet(const QByteArray &address);
    QString connectTo(const QByteArray &address);
    bool send(const QByteArray &bytes, int timeoutMs);
    std::optional<QList<QByteArray>> answer(int timeoutMs);
    void close();

    int m_socket = -1;
    QByteArray m_received;
};
