// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program/StartupWarmUp.h"

#if DIMERELLO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

StartupWarmUp::StartupWarmUp()
{
#if DIMERELLO_HAVE_FONTCONFIG
    // Fontconfig initialises once per process and safely from any thread; Qt's font
    // database then finds it ready.
    m_fonts = std::thread([] { FcInit(); });
#endif
}

StartupWarmUp::~StartupWarmUp()
{
    finish();
}

void StartupWarmUp::finish()
{
    if (m_fonts.joinable())
        m_fonts.join();
}
