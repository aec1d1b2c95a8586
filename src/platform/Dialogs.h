// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The caption of every message box: the application's title.
QString messageCaption();
void setMessageCaption(const QString &caption);

// Shows text in a modal message box with the application title as caption and one "OK"
// button, centred on the screen; returns once the learner has dismissed it.
void ShowMessage(const QString &text);

// Asks for one line of text (at most 255 characters) in a modal dialog centred on the
// screen. Returns the text after "OK", and defaultText after "Cancel" or closing.
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultText);
