// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/PageWindow.h"

#include <algorithm>
#include <utility>

// The page's functions, as the page's script hands them to the module.
extern "C" {
[[clang::import_module("page"), clang::import_name("appendEntry")]] void
pageAppendEntry(const char16_t *term, int length, int label);
[[clang::import_module("page"), clang::import_name("selectEntry")]] void pageSelectEntry(int entry);
[[clang::import_module("page"), clang::import_name("writeLabel")]] void
pageWriteLabel(int label, const char16_t *text, int length);
[[clang::import_module("page"), clang::import_name("enableControl")]] void
pageEnableControl(int control, int enabled);
[[clang::import_module("page"), clang::import_name("focusLabel")]] void pageFocusLabel(int label);
[[clang::import_module("page"), clang::import_name("focusControl")]] void
pageFocusControl(int control);
[[clang::import_module("page"), clang::import_name("inputBox")]] void
pageInputBox(const char16_t *caption, int captionLength, const char16_t *prompt, int promptLength,
             const char16_t *defaultText, int defaultLength);
[[clang::import_module("page"), clang::import_name("showMessage")]] void
pageShowMessage(const char16_t *text, int length);
[[clang::import_module("page"), clang::import_name("showCredits")]] void pageShowCredits();
[[clang::import_module("page"), clang::import_name("say")]] void pageSay(const char16_t *words,
                                                                         int length);
}

namespace {
int size(std::u16string_view text)
{
    return int(text.size());
}
} // namespace

void PageWindow::appendEntry(std::u16string_view term, BlueLabel label)
{
    pageAppendEntry(term.data(), size(term), int(label));
}

void PageWindow::selectEntry(int entry)
{
    pageSelectEntry(entry);
}

void PageWindow::writeLabel(BlueLabel label, std::u16string_view text)
{
    pageWriteLabel(int(label), text.data(), size(text));
}

void PageWindow::clearLabel(BlueLabel label)
{
    pageWriteLabel(int(label), nullptr, 0);
}

void PageWindow::enableControl(QuizControl control, bool enabled)
{
    pageEnableControl(int(control), enabled);
}

void PageWindow::focusLabel(BlueLabel label)
{
    pageFocusLabel(int(label));
}

void PageWindow::focusControl(QuizControl control)
{
    pageFocusControl(int(control));
}

Task<std::u16string> PageWindow::inputBox(std::u16string caption, std::u16string prompt,
                                          std::u16string defaultText)
{
    pageInputBox(caption.data(), size(caption), prompt.data(), size(prompt), defaultText.data(),
                 size(defaultText));
    co_return co_await BoxClosed {*this};
}

Task<> PageWindow::showMessage(std::u16string text)
{
    pageShowMessage(text.data(), size(text));
    co_await BoxClosed {*this};
}

void PageWindow::showCredits()
{
    pageShowCredits();
}

void PageWindow::say(std::u16string_view words)
{
    pageSay(words.data(), size(words));
}

bool PageWindow::closeBox(int length)
{
    if (!m_waiting)
        return false;
    m_answer.assign(m_text, std::clamp(length, 0, textCapacity));
    // What follows may open the next box, which waits in its turn.
    std::exchange(m_waiting, {}).resume();
    return true;
}
