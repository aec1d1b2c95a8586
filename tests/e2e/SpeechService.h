// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

    ~SpeechService();

    // An empty answer once the service takes requests; else what went wrong.
    QString start(Voices voices = Voices::EspeakNg);
    // A service that takes connections and never answers, as a hung one does.
    QString startUnanswering();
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
    };
    // The texts the service was asked to say, in order.
    QList<Said> said() const;
    // How many programs connected to it.
    int connections() const;

private:
    QString log() const;

    QTemporaryDir m_dir;
    QProcess m_service;
    std::unique_ptr<QLocalServer> m_unanswering;
};
