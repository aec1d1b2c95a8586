// SPDX-License-Identifier: GPL-3.0-or-later
// Tells window_info.exe which icons a window was given, from inside the window's own
// process: Wine 8 passes WM_GETICON to no other process. window_info.exe hooks the window's
// thread with this library, posts the window the message "WindowInfoIcons" with its own
// thread in wParam, and gets the same message back: wParam 1 with a small icon, lParam 1
// with a big one.
#include <windows.h>

__declspec(dllexport) LRESULT CALLBACK answerIcons(int code, WPARAM removed, LPARAM message)
{
    const MSG *msg = (const MSG *)message;
    const UINT asked = RegisterWindowMessageW(L"WindowInfoIcons");
    if (code == HC_ACTION && removed == PM_REMOVE && msg->message == asked && msg->hwnd) {
        const BOOL smallIcon = SendMessageW(msg->hwnd, WM_GETICON, ICON_SMALL, 0) != 0;
        const BOOL bigIcon = SendMessageW(msg->hwnd, WM_GETICON, ICON_BIG, 0) != 0;
        PostThreadMessageW((DWORD)msg->wParam, asked, smallIcon, bigIcon);
    }
    return CallNextHookEx(NULL, code, removed, message);
}
