// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the program, read before any window or display is needed:
// --help and --version answer and end, as every program on the system does; --voce reads
// the exercise aloud; --grande makes the windows larger; Qt's own options pass on to Qt;
// anything else is refused.
namespace CommandLine {
enum class Action { Run, Answer, Refuse };

struct Reply
{
    Action action = Action::Run;
    // For Answer, what goes to standard output; for Refuse, to standard error.
    QString text;
    // For Run, whether the exercise is read aloud.
    bool voice = false;
    // For Run, whether the windows are one and a half times as large, for a whiteboard.
    bool larger = false;
    // For Run, the names of Qt's own options given ("platform", "display", ...).
    QStringList qtOptions {};
};

// arguments: the whole command line, the program's name first.
Reply read(const QStringList &arguments);

// The exit status for a reply that ends the program.
int exitStatus(const Reply &reply);
} // namespace CommandLine
