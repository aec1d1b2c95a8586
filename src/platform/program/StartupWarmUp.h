// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

// Loads the system's font configuration on a second core while the application object
// connects to the display, so that the first texts drawn do not wait for it.
class StartupWarmUp
{
public:
    StartupWarmUp();
    ~StartupWarmUp();

    // Waits for the warm-up to end: a second start of fontconfig's set-up while the first
    // runs would repeat it all.
    void finish();

    StartupWarmUp(const StartupWarmUp &) = delete;
    StartupWarmUp &operator=(const StartupWarmUp &) = delete;

private:
    std::thread m_fonts;
};
