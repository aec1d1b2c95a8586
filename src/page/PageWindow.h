// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exercise/ExerciseWindow.h"

#include <coroutine>
#include <string>

// The exercise window that the page's own elements show: every call goes to a function of
// the page's script, which the module imports. Texts go out as UTF-16 in the module's
// memory, a pointer and a length, which the script reads before it returns.
class PageWindow final : public ExerciseWindow
{
public:
    void appendEntry(std::u16string_view term, BlueLabel label) override;
    void selectEntry(int entry) override;
    void writeLabel(BlueLabel label, std::u16string_view text) override;
    void clearLabel(BlueLabel label) override;
    void enableControl(QuizControl control, bool enabled) override;
    void focusLabel(BlueLabel label) override;
    void focusControl(QuizControl control) override;
    Task<std::u16string> inputBox(std::u16string caption, std::u16string prompt,
                                  std::u16string defaultText) override;
    Task<> showMessage(std::u16string text) override;
    void showCredits() override;
    void say(std::u16string_view words) override;

    // Where the script writes a text for the module: what a field reads, a word of the
    // menu, the input box's answer. The input box takes 255 characters at most.
    static constexpr int textCapacity = 255;
    char16_t *textBuffer() { return m_text; }

    // The box that is open closes, answered with the first length characters of the text
    // buffer (the input box's answer; nothing for a message), and the steps that awaited it
    // go on. False where no box was open.
    bool closeBox(int length);

private:
    struct BoxClosed
    {
        PageWindow &window;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { window.m_waiting = waiting; }
        std::u16string await_resume() { return std::move(window.m_answer); }
    };

    char16_t m_text[textCapacity + 1] = {};
    std::u16string m_answer;
    std::coroutine_handle<> m_waiting;
};
