// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The teacher's language. What the program says to whoever installs and starts it (its
// help, its refusals, why the voice stays silent) is written in English and translated,
// the Qt way, into the system's language where Dimerello has it: Italian, from the
// translation carried inside the program. The exercise itself is Italian whatever the
// system's language, and nothing of it goes through here.
//
// The command line is answered before any application object exists (--help needs no
// display), and the voice's thread may speak before it exists and after it has gone;
// QCoreApplication translates only while it exists, so the texts are translated here.
namespace Language {
// The first of the languages, in the order preferred, that the program speaks: "it" for
// Italian, "en" for English (also where none is named: the texts' own language).
QString chosen(const QStringList &preferred);

// A teacher's text in the system's language (the desktop's on Linux, the display language
// on Windows), chosen when a first text is asked for, which a run without a fault never
// does; the English source where it has no translation. Safe from any thread. lupdate
// finds the calls as it finds QCoreApplication::translate's.
QString translate(const char *context, const char *source);
} // namespace Language
