// SPDX-License-Identifier: GPL-3.0-or-later
// The page's WebAssembly module: the exercise's rules over the page's window, and the
// window's handlers, which the page's script calls as the learner acts. Texts come in
// through the window's text buffer, as many characters as the length that a handler is
// given.
#include "exercise/Aloud.h"
#include "exercise/ExerciseRules.h"
#include "page/PageWindow.h"

#include <algorithm>
#include <optional>

namespace {
PageWindow &window()
{
    static PageWindow window;
    return window;
}

ExerciseRules &rules()
{
    static ExerciseRules rules(window());
    return rules;
}

// The page numbers the blue labels as the form lists them; any other number is no blue
// label (a menu opened where no label is).
std::optional<BlueLabel> blueLabel(int number)
{
    if (number < int(BlueLabel::Co) || number > int(BlueLabel::Fl))
        return std::nullopt;
    return BlueLabel(number);
}

std::u16string_view text(int length)
{
    return {window().textBuffer(), std::size_t(std::clamp(length, 0, PageWindow::textCapacity))};
}
} // namespace

extern "C" {
[[clang::export_name("textBuffer")]] char16_t *textBuffer()
{
    return window().textBuffer();
}

[[clang::export_name("textCapacity")]] int textCapacity()
{
    return PageWindow::textCapacity;
}

// The words in the text buffer as the voice says them, written back there: their length.
[[clang::export_name("aloud")]] int aloudWords(int length)
{
    const std::u16string spoken = aloud(text(length));
    const auto written = std::min<std::size_t>(spoken.size(), PageWindow::textCapacity);
    std::copy_n(spoken.begin(), written, window().textBuffer());
    return int(written);
}

[[clang::export_name("FormCreate")]] void FormCreate()
{
    rules().FormCreate();
}

[[clang::export_name("ComboBox1Change")]] void ComboBox1Change(int selected, int length)
{
    rules().ComboBox1Change(selected, text(length));
}

[[clang::export_name("LabelClick")]] void LabelClick(int label)
{
    // The steps go on by themselves as each box closes (closeBox).
    static_cast<void>(rules().LabelClick(blueLabel(label)));
}

[[clang::export_name("PopupClick")]] void PopupClick(int label, int length)
{
    static_cast<void>(rules().PopupClick(std::u16string(text(length)), blueLabel(label)));
}

[[clang::export_name("cdmPlayClick")]] void cdmPlayClick()
{
    rules().cdmPlayClick();
}

[[clang::export_name("cdmPointsResultClick")]] void cdmPointsResultClick()
{
    static_cast<void>(rules().cdmPointsResultClick());
}

[[clang::export_name("Button1Click")]] void Button1Click()
{
    rules().Button1Click();
}

[[clang::export_name("closeBox")]] int closeBox(int length)
{
    return window().closeBox(length);
}
}
