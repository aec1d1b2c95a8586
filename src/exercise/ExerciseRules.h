// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exercise/ExerciseWindow.h"
#include "exercise/Task.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// What the exercise does, whichever window shows it: the catalogue of terms, how an answer
// is judged, the count of right answers, browsing and the quiz. Each step is named after the
// window's handler that runs it, and changes the window only through ExerciseWindow.
class ExerciseRules
{
public:
    // A quiz asks for the five terms of the exercise; the report names five whatever the
    // catalogue holds.
    static constexpr int quizLength = 5;

    struct Entry
    {
        std::u16string_view term;
        BlueLabel label;
    };
    // The terms in the order that the selector lists them, each with the label that stands
    // beside what it names in the addition: a column, an addend or the sum.
    static constexpr std::array<Entry, 5> catalogue {{
        {u"Decina", BlueLabel::Co},
        {u"Unità", BlueLabel::Ev},
        {u"1 Addendo", BlueLabel::Ea},
        {u"2 Addendo", BlueLabel::Es},
        {u"Somma o totale", BlueLabel::Fl},
    }};

    enum class State { Browsing, Quiz };
    static constexpr bool isEnabled(State state, QuizControl control)
    {
        return (state == State::Quiz) == (control == QuizControl::Stop);
    }

    // Whether text names the term: the same letters, the ASCII ones whatever their case;
    // accented letters and blanks as they are. No empty text is ever right.
    static bool isRightAnswer(std::u16string_view term, std::u16string_view text);
    // What the learner reads at the end of a quiz.
    static std::u16string reportText(int score);

    explicit ExerciseRules(ExerciseWindow &window)
        : m_window(window)
    { }

    int score() const { return Score; }
    // The entry whose term browsing last wrote into its label.
    int lastShownIndex() const { return LastShownIndex; }

    // Fills the selector's list with the catalogue, as the window is made, and starts in
    // the browsing state.
    void FormCreate();
    // The learner chose an entry of the selector, or edited its field: selected is the
    // selected entry (negative for none), fieldText what the field shows.
    void ComboBox1Change(int selected, std::u16string_view fieldText);
    // Judges text as the name of what label stands beside. A right answer counts a point,
    // selects its term and writes the term, as the catalogue holds it, into the label. No
    // label (std::nullopt) names nothing, so no text is right for it.
    bool Answer(std::u16string_view text, std::optional<BlueLabel> label);
    // A click on a label: the learner types its name.
    Task<> LabelClick(std::optional<BlueLabel> label);
    // A word chosen from the context menu of a label.
    Task<> PopupClick(std::u16string caption, std::optional<BlueLabel> label);
    // "Nuovo": a quiz starts from nothing.
    void cdmPlayClick();
    // "Stop", or the fifth right answer: the quiz ends with its report.
    Task<> cdmPointsResultClick();
    // "Informazioni".
    void Button1Click();

private:
    void enter(State state);
    Task<> endOfQuizCheck();

    ExerciseWindow &m_window;
    int Score = 0;
    int LastShownIndex = 0;
};
