// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/WindowingSystem.h"

#include "platform/terminal/Language.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

QString WindowingSystem::preferred(const Session &session)
{
    if (!session.platformSetting.isEmpty() || session.platformArgument)
        return {};
    if (session.sessionType.compare(u"wayland"_s, Qt::CaseInsensitive) != 0
        || !session.hasX11Display)
        return {};
    const QStringList desktops = session.currentDesktop.split(u':', Qt::SkipEmptyParts);
    if (!desktops.contains(u"GNOME"_s, Qt::CaseInsensitive))
        return {};
    // XWayland first; natively on Wayland should XWayland not answer.
    return u"xcb;wayland"_s;
}

namespace {
// Whether one of Qt's options is on the command line, as Qt reads it: "-name" or "--name",
// its value after it or after "=".
bool given(const QStringList &arguments, QStringView name)
{
    for (QStringView argument : arguments) {
        if (argument.startsWith(u"--"))
            argument = argument.sliced(1);
        if (!argument.startsWith(u'-'))
            continue;
        argument = argument.sliced(1);
        if (argument == name || argument.startsWith(name.toString() + u'='))
            return true;
    }
    return false;
}
} // namespace

bool WindowingSystem::choose(const QStringList &arguments)
{
    Session session;
    session.platformSetting = qEnvironmentVariable("QT_QPA_PLATFORM");
    session.platformArgument = given(arguments.sliced(1), u"platform");
    session.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    session.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    session.hasX11Display = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (const QString platforms = preferred(session); !platforms.isEmpty())
        qputenv("QT_QPA_PLATFORM", platforms.toLocal8Bit());
#if defined(Q_OS_LINUX)
    if (session.platformSetting.isEmpty() && !session.platformArgument && !session.hasX11Display
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !given(arguments.sliced(1), u"display"))
        return false;
#endif
    return true;
}

QString WindowingSystem::noDisplay()
{
    return Language::translate(
        "WindowingSystem",
        "Dimerello: there is no display to show the exercise on (neither DISPLAY nor "
        "WAYLAND_DISPLAY is set). Start it from the desktop, or name a display: "
        "dimerello -display :0");
}
