// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/CommandLine.h"
#include "platform/terminal/Language.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {
// Qt's own options (QGuiApplication, QApplication and the X11 platform's), which Qt takes
// out of the command line itself once the application object exists.
constexpr std::array qtOptionsWithValue {
    u"platform",        u"platformpluginpath",
    u"platformtheme",   u"plugin",
    u"qwindowgeometry", u"geometry",
    u"qwindowicon",     u"icon",
    u"qwindowtitle",    u"title",
    u"session",         u"display",
    u"style",           u"stylesheet",
    u"qmljsdebugger",   u"fontengine",
    u"dialogs",         u"name",
    u"visual",
};
constexpr std::array qtFlags {
    u"reverse", u"widgetcount", u"nograb", u"dograb", u"sync", u"testability",
};

template<typename Names> bool isIn(const Names &names, QStringView name)
{
    for (const char16_t *known : names) {
        if (name == QStringView(known))
            return true;
    }
    return false;
}

// How to reach Qt's options, the scale and the manual, in the system's own terms: on
// Windows the program is started from a shortcut or a prompt, and has no manual page.
QString systemNotes()
{
#ifdef Q_OS_WIN
    return Language::translate("CommandLine",
                               R"(Qt's own options work too, such as -platform NAME, -style NAME.
To make everything larger, use Windows' display scaling (Settings, System, Display),
or set the environment variable QT_SCALE_FACTOR, to 2 for twice the size.
)");
#else
    return Language::translate(
        "CommandLine",
        R"(Qt's own options work too, such as -platform NAME, -style NAME, -display DISPLAY.
To make everything larger, set a scale factor: QT_SCALE_FACTOR=2 dimerello
More in dimerello(1).
)");
#endif
}

QString usage(const QString &program)
{
    return Language::translate("CommandLine",
                               R"(Usage: %1 [--voce] [--grande] [--help] [--version] [Qt options]
Dimerello: name the parts of a column addition (17 + 10 = 27).
A small exercise for primary-school children, in Italian.

Options:
      --voce      read the exercise aloud in Italian, with the system's voice,
                  for children who cannot read yet
      --grande    the windows one and a half times as large, for an interactive
                  whiteboard or a projector
  -h, --help      show this help and exit
  -v, --version   show the version and exit

)")
               .arg(program)
        + systemNotes();
}

// A refusal: what was wrong, then the usage.
QString refusal(const char *what, const QString &program, const QString &argument)
{
    return Language::translate("CommandLine", what).arg(program, argument) + u'\n' + usage(program);
}
} // namespace

CommandLine::Reply CommandLine::read(const QStringList &arguments)
{
    const QString program = u"dimerello"_s;
    Reply run;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == u"-h"_s || argument == u"--help"_s || argument == u"-help"_s)
            return {Action::Answer, usage(program)};
        if (argument == u"-v"_s || argument == u"--version"_s || argument == u"-version"_s)
            return {Action::Answer, u"%1 %2\n"_s.arg(program, QStringLiteral(DIMERELLO_VERSION))};
        if (argument == u"--voce"_s) {
            run.voice = true;
            continue;
        }
        if (argument == u"--grande"_s) {
            run.larger = true;
            continue;
        }
        // Qt reads "--name" as "-name", and a value either after "=" or as the next argument.
        QStringView name(argument);
        if (name.startsWith(u"--"))
            name = name.sliced(2);
        else if (name.startsWith(u'-') && name.size() > 1)
            name = name.sliced(1);
        else
            return {Action::Refuse,
                    refusal(QT_TRANSLATE_NOOP("CommandLine", "%1: unexpected argument '%2'"),
                            program, argument)};
        const qsizetype equals = name.indexOf(u'=');
        const QStringView bare = equals < 0 ? name : name.first(equals);
        if (isIn(qtFlags, bare) && equals < 0) {
            run.qtOptions.append(bare.toString());
            continue;
        }
        if (isIn(qtOptionsWithValue, bare)) {
            run.qtOptions.append(bare.toString());
            if (equals < 0) {
                if (i + 1 >= arguments.size())
                    return {
                        Action::Refuse,
                        refusal(QT_TRANSLATE_NOOP("CommandLine", "%1: option '%2' needs a value"),
                                program, argument)};
                ++i;
            }
            continue;
        }
        return {Action::Refuse,
                refusal(QT_TRANSLATE_NOOP("CommandLine", "%1: unknown option '%2'"), program,
                        argument)};
    }
    return run;
}

int CommandLine::exitStatus(const Reply &reply)
{
    // 2 for a command line in error, as the system's own tools do.
    return reply.action == Action::Refuse ? 2 : 0;
}
