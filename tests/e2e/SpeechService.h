// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QLocalServer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A speech-dispatcher of the test's own (tests/speech_service.sh), whose log tells what a
// program asked to be said. Programs find it through the address in their environment.
class SpeechService
{
public:
    // espeak-ng's voices, none, or an Italian voice alone.
    enum class Voices { EspeakNg, None, ItalianOnly };
    // A program's start of the service goes ahead at once, or waits until startAsked() is
    // true and the test lets it go (letStartGo()).
    enum class Start { AtOnce, Held };
    // What answers at the service's address before the service itself: a stand-in that
    // takes each connection and closes it, as a service that is ending does, or one that
    // never answers, as a hung one does.
    enum class StandIn { Closing, Unanswering };

    ~SpeechService();

    // An empty answer once the service takes requests; else what went wrong.
    QString start(Voices voices = Voices::EspeakNg);
    // Stops the service, as a session's speech-dispatcher ends (killed, or updated), and
    // starts another in its place; an empty answer once it takes requests.
    QString restart();
    // A service that is not running yet, and that a program starts through the command that
    // startCommand() names, as a session's first request for speech starts it.
    QString startOnRequest(Voices voices = Voices::EspeakNg, Start start = Start::AtOnce);
    // Whether a program has asked for a held start; how that start ended, or -1 before.
    bool startAsked() const;
    int heldStartStatus() const;
    // Lets a program's held start go on; false where it did not take the word.
    bool letStartGo();
    // Starts the service as someone else does (another program, a screen reader) where none
    // runs: an empty answer once that start is under way, and a second would be refused.
    QString startElsewhere();
    // Kills the service, or ends it as it ends after its idle time, and waits until it
    // has gone; an empty answer then.
    QString stop(int signal);
    // A service that does not run, whose start is refused each time (a broken installation);
    // startsAsked() counts how many times a program asked for it.
    QString refuseStarts();
    int startsAsked() const;
    // The setting that gives a program that command.
    QString startCommand() const;
    // A service that takes connections and never answers, as a hung one does.
    QString startUnanswering();
    // A stand-in at the service's address until endStandIn().
    QString startStandIn(StandIn kind);
    void endStandIn();
    // How many programs the stand-in took.
    int standInConnections() const { return m_standInConnections; }
    // Whether a program has connected to the service that never answers.
    bool unansweredConnection() const;
    // The setting that leads a program to this service.
    QString environment() const;

    struct Said
    {
        QString text;
        QString language;
        QString voice;
        // Whether the text before was still being said when this one was asked for.
        bool cameWhileSpeaking = false;
        // Whether the service stopped the speech under way before this text.
        bool cutOffBefore = false;
        // When the request reached the service.
        QDateTime at;
    };
    // The texts the service was asked to say, in order.
    QList<Said> said() const;
    // How many programs connected to it.
    int connections() const;
    // When it was ready to take requests; invalid before.
    QDateTime ready() const;

private:
    QString log() const;
    QString voiceSet(Voices voices) const;
    qint64 pid() const;

    QTemporaryDir m_dir;
    QProcess m_service;
    Voices m_voices = Voices::EspeakNg;
    std::unique_ptr<QLocalServer> m_unanswering;
    int m_standInConnections = 0;
};
