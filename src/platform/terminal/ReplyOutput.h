// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Shows a reply to the command line (the usage, the version, a refusal) where the user
// who asked will see it: on the terminal's standard output or error. A Windows program
// with windows has no console of its own: it writes to that of the command prompt that
// started it, and shows a message box when none did, as from a shortcut.
void showCommandLineReply(const QString &text, bool isError);

// Tells the teacher who started the program from a terminal or a command prompt why
// something does not work as asked, on its standard error; a child never sees a box for it.
void tellOnTerminal(const QString &line);
