// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

// Reads the exercise's texts aloud in Italian, with the system's own voice, for children
// who cannot read them yet. Off unless a teacher turns it on for the run (--voce), so that
// a class stays quiet; then the system's speech starts after the main window's first frame,
// and each new text cuts off the one still being said: a child who clicks fast hears the
// latest. Saying a text never waits for speech.
namespace Voice {
void turnOn();
bool isOn();

// Starts the system's speech, and says what was asked for before; once the main window is
// on the screen.
void start();

// Whether a thread of the voice was still inside the system's speech service (one that
// answers slowly, or never) when the program's windows closed.
bool heldAtTheEnd();
// Says a text as the program shows it.
void say(const QString &text);

// Says a button's caption when the pointer rests on it or the keyboard brings it the focus.
void readOnRestAndFocus(QWidget *button);
} // namespace Voice
