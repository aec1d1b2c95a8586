// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what Windows itself says of each visible top-level window of a process whose
// windows carry a caption: its caption, styles, extended styles, window rectangle and
// client rectangle on the screen, one window per line:
// "<caption>|<style hex>|<exstyle hex>|<left>,<top>,<width>,<height>|<left>,<top>,<width>,<height>"
#include <windows.h>

#include <stdio.h>

static BOOL CALLBACK printWindow(HWND window, LPARAM unused)
{
    (void)unused;
    wchar_t caption[256];
    if (!IsWindowVisible(window) || GetWindowTextW(window, caption, 256) == 0)
        return TRUE;
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    char text[1024];
    WideCharToMultiByte(CP_UTF8, 0, caption, -1, text, sizeof text, NULL, NULL);
    printf("%s|%08lx|%08lx|%ld,%ld,%ld,%ld|%ld,%ld,%ld,%ld\n", text,
           (unsigned long)GetWindowLongW(window, GWL_STYLE),
           (unsigned long)GetWindowLongW(window, GWL_EXSTYLE), outer.left, outer.top,
           outer.right - outer.left, outer.bottom - outer.top, origin.x, origin.y,
           client.right, client.bottom);
    return TRUE;
}

int main(void)
{
    EnumWindows(printWindow, 0);
    return 0;
}
