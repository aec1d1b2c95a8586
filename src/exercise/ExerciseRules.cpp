// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercise/ExerciseRules.h"

#include <algorithm>
#include <string>

// The page is to run these rules without Qt: a toolkit header within reach of this folder
// fails the desktop's build already.
#if __has_include(<QtCore/qglobal.h>) || __has_include(<qglobal.h>)
#error "The exercise's rules are built without Qt"
#endif

namespace {
// Capitals for the ASCII letters only: accented letters stay as they are typed.
char16_t foldAsciiToUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

std::optional<int> entryOf(std::optional<BlueLabel> label)
{
    for (int entry = 0; entry < int(ExerciseRules::catalogue.size()); ++entry) {
        if (label == ExerciseRules::catalogue[entry].label)
            return entry;
    }
    return std::nullopt;
}

std::u16string decimal(int number)
{
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}
} // namespace

bool ExerciseRules::isRightAnswer(std::u16string_view term, std::u16string_view text)
{
    return !text.empty() && std::ranges::equal(term, text, {}, foldAsciiToUpper, foldAsciiToUpper);
}

std::u16string ExerciseRules::reportText(int score)
{
    return u"hai dato " + decimal(score) + u" risposte esatte su " + decimal(quizLength) + u" ";
}

void ExerciseRules::FormCreate()
{
    for (const Entry &entry : catalogue)
        m_window.appendEntry(entry.term, entry.label);
    LastShownIndex = 0;
    // What the desktop's form says already; a page's elements learn it here.
    enter(State::Browsing);
}

void ExerciseRules::ComboBox1Change(int selected, std::u16string_view fieldText)
{
    if (selected < 0 || selected >= int(catalogue.size()))
        return;
    // The term that browsing showed last goes, also where a right answer wrote it since.
    m_window.clearLabel(catalogue[LastShownIndex].label);
    m_window.writeLabel(catalogue[selected].label, fieldText);
    LastShownIndex = selected;
    m_window.say(fieldText);
}

bool ExerciseRules::Answer(std::u16string_view text, std::optional<BlueLabel> label)
{
    const std::optional<int> entry = entryOf(label);
    if (!entry || !isRightAnswer(catalogue[*entry].term, text))
        return false;
    ++Score;
    m_window.selectEntry(*entry);
    m_window.writeLabel(catalogue[*entry].label, catalogue[*entry].term);
    return true;
}

Task<> ExerciseRules::LabelClick(std::optional<BlueLabel> label)
{
    const std::u16string text =
        co_await m_window.inputBox(u"Rifletti", u"Scrivi che cosa indica!", {});
    co_await m_window.showMessage(Answer(text, label) ? u"Esatto" : u" Hai sbagliato, riprova");
    co_await endOfQuizCheck();
}

Task<> ExerciseRules::PopupClick(std::u16string caption, std::optional<BlueLabel> label)
{
    co_await m_window.showMessage(Answer(caption, label) ? u"Esatto" : u"sbagliato");
    co_await endOfQuizCheck();
}

void ExerciseRules::cdmPlayClick()
{
    // The learner goes on to the labels; left to the toolkit, the focus would pass from the
    // disabled "Nuovo" to "Informazioni", and the next Space would open the credits.
    m_window.focusLabel(BlueLabel::Co);
    enter(State::Quiz);
    for (const Entry &entry : catalogue)
        m_window.clearLabel(entry.label);
    Score = 0;
}

Task<> ExerciseRules::cdmPointsResultClick()
{
    enter(State::Browsing);
    // After the report, the next quiz is one key away.
    m_window.focusControl(QuizControl::Play);
    co_await m_window.showMessage(reportText(Score));
}

void ExerciseRules::Button1Click()
{
    m_window.showCredits();
}

void ExerciseRules::enter(State state)
{
    for (QuizControl control : {QuizControl::Selector, QuizControl::Play, QuizControl::Stop})
        m_window.enableControl(control, isEnabled(state, control));
}

Task<> ExerciseRules::endOfQuizCheck()
{
    // Also outside a quiz, and again at every answer while the count stays at five.
    if (Score == quizLength)
        co_await cdmPointsResultClick();
}
