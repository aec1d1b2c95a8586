// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

// The system's own speech, one for each system, chosen by the build: speech-dispatcher on
// Linux, SAPI on Windows.
class VoiceEngine
{
public:
    virtual ~VoiceEngine() = default;

    // Connects to the system's speech without waiting for it.
    static std::unique_ptr<VoiceEngine> start();

    // Says text with an Italian voice, cutting off any text still being said, and returns at
    // once. Stays silent without an Italian voice (a voice of another language would read
    // the words wrong), and while a screen reader runs, which already says all of this;
    // the first says why, once, where a teacher looks.
    virtual void say(const QString &text) = 0;
    // Stops the speech without waiting for the speech service; false where a thread of the
    // voice is still inside it, and must not outlive the program's objects.
    virtual bool end() { return true; }

protected:
    VoiceEngine() = default;
    VoiceEngine(const VoiceEngine &) = delete;
    VoiceEngine &operator=(const VoiceEngine &) = delete;
};
