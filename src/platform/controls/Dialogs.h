// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exercise/Task.h"

#include <QString>

// The caption of every message box: the application's title.
QString messageCaption();
void setMessageCaption(const QString &caption);

// The program is asked to quit (the desktop session ends) and closes its windows, an open
// box among them: the steps that await a box then end there, with ProgramQuitting, and show
// and say nothing more. A quit that a window refuses leaves the boxes as they were.
void setProgramQuitting(bool quitting);
struct ProgramQuitting
{
};

// Both boxes are modal to the whole application and come up at once, centred on the screen;
// awaiting one waits, without an event loop of its own, until the learner closes it.

// Shows text in a message box with the application title as caption and one "OK" button.
Task<> ShowMessage(QString text);

// Asks for one line of text (at most 255 characters). Gives the text after "OK", and
// defaultText after "Cancel" or closing.
Task<QString> InputBox(QString caption, QString prompt, QString defaultText);
