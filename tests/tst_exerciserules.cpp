// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise's rules on their own, without Qt, as the page will run them: a window of the
// test's own stands for the form, and its boxes stay open until a step of the test closes
// them, as a learner does.
#include "exercise/Aloud.h"
#include "exercise/ExerciseRules.h"
#include "exercise/ExerciseWindow.h"

#include <array>
#include <coroutine>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {
int failures = 0;

std::string utf8(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string shown(const std::u16string &text)
{
    return '"' + utf8(text) + '"';
}
std::string shown(int number)
{
    return std::to_string(number);
}
std::string shown(bool value)
{
    return value ? "true" : "false";
}
template<typename T> std::string shown(const std::vector<T> &list)
{
    std::string out = "{";
    for (const T &each : list)
        out += (out.size() > 1 ? ", " : "") + shown(each);
    return out + "}";
}
template<typename T, std::size_t N> std::string shown(const std::array<T, N> &list)
{
    return shown(std::vector<T>(list.begin(), list.end()));
}

template<typename T>
void compare(const std::string &testCase, const char *what, const T &actual, const T &expected)
{
    if (actual == expected)
        return;
    ++failures;
    std::printf("FAIL %s: %s is %s, expected %s\n", testCase.c_str(), what, shown(actual).c_str(),
                shown(expected).c_str());
}

constexpr std::array<BlueLabel, 5> labels {BlueLabel::Co, BlueLabel::Ev, BlueLabel::Ea,
                                           BlueLabel::Es, BlueLabel::Fl};
// The terms as the learner reads them in the selector, label by label.
const std::array<std::u16string, 5> terms {u"Decina", u"Unità", u"1 Addendo", u"2 Addendo",
                                           u"Somma o totale"};
const std::u16string right = u"Esatto";
const std::u16string typedWrong = u" Hai sbagliato, riprova";
const std::u16string menuWrong = u"sbagliato";
std::u16string report(char16_t digit)
{
    return u"hai dato " + std::u16string(1, digit) + u" risposte esatte su 5 ";
}

// The form as the learner sees it: what each label and the selector show, which controls
// can be used, where the keyboard is, and the boxes still open, oldest first.
class FakeWindow : public ExerciseWindow
{
public:
    struct Box
    {
        bool asksForText = false;
        std::u16string text;
        std::u16string reply;
        std::coroutine_handle<> waiting;
    };

    std::vector<std::u16string> entryTerms;
    std::vector<BlueLabel> entryLabels;
    int selected = -1;
    std::u16string field = u"Selezionare :";
    std::array<std::u16string, 5> labelTexts;
    // The selector, "Nuovo" and "Stop": none can be used until the rules say.
    std::array<bool, 3> enabled {};
    std::u16string focus;
    std::deque<std::shared_ptr<Box>> boxes;
    std::vector<std::u16string> spoken;

    void appendEntry(std::u16string_view term, BlueLabel label) override
    {
        entryTerms.emplace_back(term);
        entryLabels.push_back(label);
    }
    void selectEntry(int entry) override
    {
        selected = entry;
        field = entryTerms.at(entry);
    }
    void writeLabel(BlueLabel label, std::u16string_view text) override
    {
        labelTexts.at(int(label)) = text;
    }
    void clearLabel(BlueLabel label) override { labelTexts.at(int(label)).clear(); }
    void enableControl(QuizControl control, bool on) override { enabled.at(int(control)) = on; }
    void focusLabel(BlueLabel label) override { focus = u"label " + terms.at(int(label)); }
    void focusControl(QuizControl control) override
    {
        focus = control == QuizControl::Play ? u"Nuovo" : u"another control";
    }
    Task<std::u16string> inputBox(std::u16string caption, std::u16string prompt,
                                  std::u16string defaultText) override
    {
        co_return co_await open(true, caption + u" / " + prompt, defaultText);
    }
    Task<> showMessage(std::u16string text) override { co_await open(false, text, {}); }
    void showCredits() override { }
    void say(std::u16string_view words) override { spoken.emplace_back(words); }

    // The learner closes the oldest box: an input box with reply as its text.
    void close(const std::u16string &reply)
    {
        const std::shared_ptr<Box> box = boxes.front();
        boxes.pop_front();
        if (box->asksForText)
            box->reply = reply;
        box->waiting.resume();
    }

private:
    struct Opening
    {
        std::shared_ptr<Box> box;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { box->waiting = waiting; }
        std::u16string await_resume() const { return box->reply; }
    };

    Opening open(bool asksForText, std::u16string text, std::u16string reply)
    {
        auto box = std::make_shared<Box>(Box {asksForText, std::move(text), std::move(reply), {}});
        boxes.push_back(box);
        return Opening {box};
    }
};

// One thing the learner does, as the form hands it to the rules.
struct Step
{
    enum Kind { Browse, Type, Cancel, Menu, Play, Stop } kind;
    int entry = 0;
    std::u16string text;
};
Step browse(int entry)
{
    return {Step::Browse, entry, terms.at(entry)};
}
// The selector's field edited while an entry stays selected.
Step browseEdited(int entry, std::u16string field)
{
    return {Step::Browse, entry, std::move(field)};
}
Step type(BlueLabel label, std::u16string text)
{
    return {Step::Type, int(label), std::move(text)};
}
Step typeTerm(BlueLabel label)
{
    return type(label, terms.at(int(label)));
}
Step cancel(BlueLabel label)
{
    return {Step::Cancel, int(label), {}};
}
Step menu(BlueLabel label, std::u16string caption)
{
    return {Step::Menu, int(label), std::move(caption)};
}
const Step play {Step::Play, 0, {}};
const Step stop {Step::Stop, 0, {}};

// The rules over the test's window, filled as the form is made; each step is played to its
// end, every box closed, and the messages read on the way are kept.
class Session
{
public:
    FakeWindow window;
    ExerciseRules rules {window};
    std::vector<std::u16string> messages;

    explicit Session(std::string name)
        : m_name(std::move(name))
    {
        rules.FormCreate();
    }

    void run(const std::vector<Step> &steps)
    {
        for (const Step &step : steps)
            run(step);
    }

    void run(const Step &step)
    {
        const auto label = BlueLabel(step.entry);
        switch (step.kind) {
        case Step::Browse:
            window.selected = step.entry;
            window.field = step.text;
            rules.ComboBox1Change(window.selected, window.field);
            return;
        case Step::Type:
        case Step::Cancel:
            finish(rules.LabelClick(label), step);
            return;
        case Step::Menu:
            finish(rules.PopupClick(step.text, label), step);
            return;
        case Step::Play:
            rules.cdmPlayClick();
            return;
        case Step::Stop:
            finish(rules.cdmPointsResultClick(), step);
            return;
        }
    }

    void compareState(bool quiz)
    {
        compare(m_name, "the selector, Nuovo and Stop enabled", window.enabled,
                quiz ? std::array {false, false, true} : std::array {true, true, false});
    }

    const std::string &name() const { return m_name; }

private:
    void finish(Task<> handler, const Step &step)
    {
        while (!window.boxes.empty()) {
            const FakeWindow::Box &box = *window.boxes.front();
            if (box.asksForText) {
                compare(m_name, "the input box", box.text,
                        std::u16string(u"Rifletti / Scrivi che cosa indica!"));
                // "Cancel" gives back the text that the box opened with.
                window.close(step.kind == Step::Cancel ? box.reply : step.text);
            } else {
                messages.push_back(box.text);
                window.close({});
            }
        }
        compare(m_name, "the step ended with its last box", handler.await_ready(), true);
    }

    std::string m_name;
};

void catalogueFillsTheSelector()
{
    Session session("the catalogue");
    compare(session.name(), "the selector's terms", session.window.entryTerms,
            std::vector(terms.begin(), terms.end()));
    std::vector<int> entryLabels;
    for (BlueLabel label : session.window.entryLabels)
        entryLabels.push_back(int(label));
    compare(session.name(), "the label of each entry", entryLabels, std::vector {0, 1, 2, 3, 4});
    compare(session.name(), "the field", session.window.field, std::u16string(u"Selezionare :"));
    compare(session.name(), "the selected entry", session.window.selected, -1);
    compare(session.name(), "LastShownIndex", session.rules.lastShownIndex(), 0);
    session.compareState(false);
}

// Answer on its own: which texts name which label.
void answersAreJudgedByTheirLetters()
{
    struct Row
    {
        const char *name;
        std::optional<BlueLabel> label;
        std::u16string text;
        bool right;
    };
    const Row rows[] {
        {"the term as written", BlueLabel::Co, u"Decina", true},
        {"in capitals", BlueLabel::Co, u"DECINA", true},
        {"in small letters", BlueLabel::Co, u"decina", true},
        {"in mixed case", BlueLabel::Co, u"dEcInA", true},
        {"an accented term in small letters", BlueLabel::Ev, u"unità", true},
        {"capitals but the accented letter", BlueLabel::Ev, u"UNITà", true},
        {"a capital accented letter is not folded", BlueLabel::Ev, u"UNITÀ", false},
        {"the accent left out", BlueLabel::Ev, u"Unita", false},
        {"a blank before", BlueLabel::Co, u" Decina", false},
        {"a blank after", BlueLabel::Co, u"Decina ", false},
        {"a blank inside", BlueLabel::Co, u"De cina", false},
        {"an empty text", BlueLabel::Co, u"", false},
        {"the digit and the word", BlueLabel::Ea, u"1 addendo", true},
        {"the word without its digit", BlueLabel::Ea, u"Addendo", false},
        {"the other addend", BlueLabel::Ea, u"2 Addendo", false},
        {"a letter for the digit", BlueLabel::Ea, u"I Addendo", false},
        {"the second addend", BlueLabel::Es, u"2 ADDENDO", true},
        {"the sum", BlueLabel::Fl, u"somma o totale", true},
        {"another label's term", BlueLabel::Fl, u"Decina", false},
        {"the first word of the term", BlueLabel::Fl, u"Somma", false},
        {"a label outside the catalogue", std::nullopt, u"Decina", false},
        {"an empty text for no label", std::nullopt, u"", false},
    };
    for (const Row &row : rows) {
        Session session(std::string("Answer: ") + row.name);
        compare(session.name(), "Answer", session.rules.Answer(row.text, row.label), row.right);
        compare(session.name(), "Score", session.rules.score(), row.right ? 1 : 0);
        std::array<std::u16string, 5> expected;
        if (row.right)
            expected.at(int(*row.label)) = terms.at(int(*row.label));
        compare(session.name(), "the labels", session.window.labelTexts, expected);
        compare(session.name(), "the selected entry", session.window.selected,
                row.right ? int(*row.label) : -1);
        compare(session.name(), "LastShownIndex", session.rules.lastShownIndex(), 0);
    }
}

// Whole runs of browsing, answers and quizzes: the messages that the learner reads on the
// way, then the count, the state of the controls and the labels.
void sessions()
{
    const std::u16string none;
    const std::u16string Co = terms[0], Ev = terms[1], Ea = terms[2], Es = terms[3], Fl = terms[4];
    std::vector<Step> fiveRight;
    for (BlueLabel label : labels)
        fiveRight.push_back(typeTerm(label));
    const auto afterFiveRight = [&](std::vector<Step> more) {
        more.insert(more.begin(), fiveRight.begin(), fiveRight.end());
        return more;
    };

    struct Row
    {
        const char *name;
        std::vector<Step> steps;
        std::vector<std::u16string> messages;
        int score;
        bool quiz;
        std::array<std::u16string, 5> labels;
    };
    std::vector<Row> rows {
        {"Nuovo clears the labels, the count and locks the selector",
         {typeTerm(BlueLabel::Co), browse(4), play},
         {right},
         0,
         true,
         {}},
        {"a typed answer, a cancelled box and a menu word",
         {play, type(BlueLabel::Co, u"decina"), cancel(BlueLabel::Ev),
          menu(BlueLabel::Ea, u"Fiamma"), menu(BlueLabel::Es, u"2 addendo"),
          type(BlueLabel::Fl, u"Somma")},
         {right, typedWrong, menuWrong, right, typedWrong},
         2,
         true,
         {Co, none, none, Es, none}},
        {"Stop after two right answers reports them and keeps them shown",
         {play, typeTerm(BlueLabel::Co), type(BlueLabel::Fl, u"wrong"), typeTerm(BlueLabel::Fl),
          stop},
         {right, typedWrong, right, report('2')},
         2,
         false,
         {Co, none, none, none, Fl}},
        {"the fifth right answer ends the quiz",
         {play, typeTerm(BlueLabel::Co), typeTerm(BlueLabel::Ev), typeTerm(BlueLabel::Ea),
          typeTerm(BlueLabel::Es), menu(BlueLabel::Fl, u"Somma o totale")},
         {right, right, right, right, right, report('5')},
         5,
         false,
         {Co, Ev, Ea, Es, Fl}},
        {"a second Nuovo counts from nothing again",
         {play, typeTerm(BlueLabel::Co), typeTerm(BlueLabel::Ev), stop, play,
          typeTerm(BlueLabel::Es), stop},
         {right, right, report('2'), right, report('1')},
         1,
         false,
         {none, none, none, Es, none}},
        // The count stays at five after a report, and every answer that leaves it there
        // reports again; a sixth right answer goes past it, and nothing reports until
        // Nuovo.
        {"while the count stays at five, every answer reports again",
         afterFiveRight({type(BlueLabel::Co, u"x"), cancel(BlueLabel::Ev),
                         menu(BlueLabel::Ea, u"Acqua pura")}),
         {right, right, right, right, right, report('5'), typedWrong, report('5'), typedWrong,
          report('5'), menuWrong, report('5')},
         5,
         false,
         {Co, Ev, Ea, Es, Fl}},
        {"past five, answers report nothing until Nuovo",
         afterFiveRight({typeTerm(BlueLabel::Fl), type(BlueLabel::Co, u"x"),
                         menu(BlueLabel::Ea, u"Fiamma"), typeTerm(BlueLabel::Es)}),
         {right, right, right, right, right, report('5'), right, typedWrong, menuWrong, right},
         7,
         false,
         {Co, Ev, Ea, Es, Fl}},
    };
    for (const Row &row : rows) {
        Session session(row.name);
        session.run(row.steps);
        compare(session.name(), "the messages", session.messages, row.messages);
        compare(session.name(), "Score", session.rules.score(), row.score);
        session.compareState(row.quiz);
        compare(session.name(), "the labels", session.window.labelTexts, row.labels);
    }
    Session again("after a report, Nuovo and five right answers report again");
    again.run(afterFiveRight({typeTerm(BlueLabel::Co), play}));
    again.run(fiveRight);
    compare(again.name(), "the last message", again.messages.back(), report('5'));
    again.compareState(false);
}

// Where the keyboard goes: to the first label as a quiz starts, to "Nuovo" with the report,
// which the learner reads while the controls already show browsing.
void theQuizMovesTheFocus()
{
    Session session("the focus in a quiz");
    session.run(play);
    compare(session.name(), "the focus after Nuovo", session.window.focus,
            std::u16string(u"label Decina"));
    Task<> stopping = session.rules.cdmPointsResultClick();
    compare(session.name(), "the focus with the report", session.window.focus,
            std::u16string(u"Nuovo"));
    session.compareState(false);
    compare(session.name(), "boxes open", int(session.window.boxes.size()), 1);
    session.window.close({});
}

// Browsing writes the chosen term into its label and takes the one shown before off its
// own; a right answer moves the selector without counting as browsing.
void browsingRemembersTheLastShownTerm()
{
    const std::u16string none;
    struct Row
    {
        const char *name;
        std::vector<Step> steps;
        int lastShown;
        std::array<std::u16string, 5> labels;
        std::vector<std::u16string> spoken;
    };
    const Row rows[] {
        {"the first browse clears Decina's label",
         {typeTerm(BlueLabel::Co), browse(2)},
         2,
         {none, none, terms[2], none, none},
         {terms[2]}},
        {"the sum, then Decina",
         {browse(4), browse(0)},
         0,
         {terms[0], none, none, none, none},
         {terms[4], terms[0]}},
        {"the same entry twice",
         {browse(3), browse(3)},
         3,
         {none, none, none, terms[3], none},
         {terms[3], terms[3]}},
        {"a right answer leaves the last shown entry",
         {browse(1), typeTerm(BlueLabel::Fl)},
         1,
         {none, terms[1], none, none, terms[4]},
         {terms[1]}},
        {"the next browse clears a label that a right answer wrote",
         {browse(1), typeTerm(BlueLabel::Ev), typeTerm(BlueLabel::Fl), browse(3)},
         3,
         {none, none, none, terms[3], terms[4]},
         {terms[1], terms[3]}},
        {"no entry selected changes nothing",
         {browse(2), browseEdited(-1, u"Somma")},
         2,
         {none, none, terms[2], none, none},
         {terms[2]}},
        {"an edited field is written as it reads",
         {browseEdited(2, u"1 Add")},
         2,
         {none, none, u"1 Add", none, none},
         {u"1 Add"}},
    };
    for (const Row &row : rows) {
        Session session(std::string("browsing: ") + row.name);
        session.run(row.steps);
        compare(session.name(), "LastShownIndex", session.rules.lastShownIndex(), row.lastShown);
        compare(session.name(), "the labels", session.window.labelTexts, row.labels);
        compare(session.name(), "the words read aloud", session.window.spoken, row.spoken);
    }
}
} // namespace

// What the voices say: the same on every system.
void textsAreReadAsATeacherReadsThem()
{
    struct Row
    {
        const char *name;
        std::u16string text;
        std::u16string spoken;
    };
    const Row rows[] {
        {"the blanks at the ends go", u" Hai sbagliato, riprova", u"Hai sbagliato, riprova"},
        {"runs of blanks are one", u"Per iniziare clicca su  un'etichetta blu  ",
         u"Per iniziare clicca su un'etichetta blu"},
        {"tabs, new lines and Unicode's spaces are blanks", u"hai\tdato\n\u00a05\u3000su 5 ",
         u"hai dato 5 su 5"},
        {"the first addend read as a word", u"1 Addendo", u"primo addendo"},
        {"the second, whatever its case", u"2 aDDENDO", u"secondo addendo"},
        {"inside a text, and twice", u"1 Addendo e 1 addendo", u"primo addendo e primo addendo"},
        {"read once blanks are one", u"1   Addendo", u"primo addendo"},
        {"other numerals as written", u"3 Addendo", u"3 Addendo"},
        {"accents kept", u"Unit\u00e0", u"Unit\u00e0"},
        {"only blanks", u" \t ", u""},
        {"nothing", u"", u""},
    };
    for (const Row &row : rows)
        compare(std::string("aloud: ") + row.name, "what is said", aloud(row.text), row.spoken);
}

int main()
{
    catalogueFillsTheSelector();
    answersAreJudgedByTheirLetters();
    sessions();
    theQuizMovesTheFocus();
    browsingRemembersTheLastShownTerm();
    textsAreReadAsATeacherReadsThem();
    if (failures)
        std::printf("%d checks failed\n", failures);
    return failures ? 1 : 0;
}
