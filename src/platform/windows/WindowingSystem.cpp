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

bool WindowingSystem::choose(const QStringList &qtOptions)
{
    Session session;
    session.platformSetting = qEnvironmentVariable("QT_QPA_PLATFORM");
    session.platformArgument = qtOptions.contains(u"platform"_s);
    session.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    session.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    session.hasX11Display = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (const QString platforms = preferred(session); !platforms.isEmpty())
        qputenv("QT_QPA_PLATFORM", platforms.toLocal8Bit());
#if defined(Q_OS_LINUX)
    if (session.platformSetting.isEmpty() && !session.platformArgument && !session.hasX11Display
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qtOptions.contains(u"display"_s))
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
