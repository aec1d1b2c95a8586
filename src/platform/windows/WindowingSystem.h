// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Which of Qt's windowing systems the program asks for, from the session it starts in.
//
// GNOME's compositor draws no title bars for Wayland programs, so a Qt program on it draws
// its own: minimise, maximise and close on every window, a maximise that works on the
// exercise window, and dialogs the compositor places where it likes. Through XWayland the
// same compositor frames the windows itself and honours what the exercise asks for: its
// caption only, a fixed size, dialogs centred over it. A GNOME session tells X11 programs
// its scale, so they are drawn at the screen's own density there too.
namespace WindowingSystem {
struct Session
{
    QString platformSetting; // QT_QPA_PLATFORM
    bool platformArgument = false; // -platform on the command line
    QString sessionType; // XDG_SESSION_TYPE
    QString currentDesktop; // XDG_CURRENT_DESKTOP, a colon-separated list
    bool hasX11Display = false; // DISPLAY is set: XWayland is there
};

// The platforms to ask Qt for, in order, or nothing to leave the choice to Qt. A choice
// that the user made, with the setting or on the command line, always stands.
QString preferred(const Session &session);

// Reads the session from the environment and the names of Qt's options on the command
// line (CommandLine::Reply::qtOptions) and asks Qt for its preferred platforms; call it
// before the application object exists. False where the program has no display to show
// its windows on: on Linux, no platform and no display named (started over ssh or from a
// text console). Qt would end the program with a crash and a developer's words there.
bool choose(const QStringList &qtOptions);

// What the teacher is told then, in the teacher's language.
QString noDisplay();
} // namespace WindowingSystem
