// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exercise/Task.h"

#include <string>
#include <string_view>

// The five blue labels beside the column addition, as the form names them.
enum class BlueLabel { Co, Ev, Ea, Es, Fl };

// The controls whose enabled state tells browsing from a quiz: the selector, "Nuovo" and
// "Stop".
enum class QuizControl { Selector, Play, Stop };

// What the exercise's rules ask of a window that shows the exercise: the desktop's form,
// or the page. Every call changes what the learner sees at once; the boxes are modal, and
// awaiting one waits until the learner closes it. Texts are UTF-16, as the toolkit's
// strings and the browser's are.
class ExerciseWindow
{
public:
    virtual ~ExerciseWindow() = default;

    // Appends a term to the selector's list, for the label that it names; the field's text
    // and the selection stay as they were.
    virtual void appendEntry(std::u16string_view term, BlueLabel label) = 0;
    // Selects an entry of the list and shows its term in the field, without reporting a
    // change, also while the selector is disabled.
    virtual void selectEntry(int entry) = 0;

    virtual void writeLabel(BlueLabel label, std::u16string_view text) = 0;
    virtual void clearLabel(BlueLabel label) = 0;
    virtual void enableControl(QuizControl control, bool enabled) = 0;
    virtual void focusLabel(BlueLabel label) = 0;
    virtual void focusControl(QuizControl control) = 0;

    // Asks for one line of text: the text after "OK", defaultText after "Cancel".
    virtual Task<std::u16string> inputBox(std::u16string caption, std::u16string prompt,
                                          std::u16string defaultText) = 0;
    // A message with one "OK" button, under the program's title.
    virtual Task<> showMessage(std::u16string text) = 0;
    // Shows the credits window, or brings it to the front where it shows already.
    virtual void showCredits() = 0;
    // Reads words aloud, where the voice is on.
    virtual void say(std::u16string_view words) = 0;
};
