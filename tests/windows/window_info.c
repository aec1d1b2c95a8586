// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what Windows itself says of the screen and of each visible top-level window that
// carries a caption, for the checks under Wine, one item per line, fields split by "|":
//   screen|<work area>|<dots per inch>
//   window|<handle>|<caption>|<style hex>|<exstyle hex>|<window rect>|<visible frame>
//         |<client rect>|<enabled 0 or 1>|<foreground 0 or 1>|<owner's caption>
// where a rectangle is "<left>,<top>,<width>,<height>" on the screen, in device pixels, and
// the visible frame is the compositor's (DWMWA_EXTENDED_FRAME_BOUNDS). With the argument
// "clipboard" it prints the text on the clipboard instead, and empties the clipboard.
#include <windows.h>

#include <dwmapi.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

static void printUtf8(const wchar_t *text)
{
    static char utf8[65536];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
    fputs(utf8, stdout);
}

static void printRect(RECT r)
{
    printf("|%ld,%ld,%ld,%ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
}

static BOOL CALLBACK printWindow(HWND window, LPARAM unused)
{
    (void)unused;
    wchar_t caption[256];
    if (!IsWindowVisible(window) || GetWindowTextW(window, caption, 256) == 0)
        return TRUE;
    RECT outer, visible, client;
    GetWindowRect(window, &outer);
    if (FAILED(
            DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &visible, sizeof visible)))
        visible = outer;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&client, origin.x, origin.y);
    wchar_t owner[256] = L"";
    if (GetWindow(window, GW_OWNER))
        GetWindowTextW(GetWindow(window, GW_OWNER), owner, 256);
    printf("window|%llx|", (unsigned long long)(UINT_PTR)window);
    printUtf8(caption);
    printf("|%08lx|%08lx", (unsigned long)GetWindowLongW(window, GWL_STYLE),
           (unsigned long)GetWindowLongW(window, GWL_EXSTYLE));
    printRect(outer);
    printRect(visible);
    printRect(client);
    printf("|%d|%d|", IsWindowEnabled(window) ? 1 : 0, GetForegroundWindow() == window ? 1 : 0);
    printUtf8(owner);
    fputs("\n", stdout);
    return TRUE;
}

static int printClipboard(void)
{
    if (!OpenClipboard(NULL))
        return 1;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t *text = data ? GlobalLock(data) : NULL;
    if (text) {
        printUtf8(text);
        GlobalUnlock(data);
    }
    EmptyClipboard();
    CloseClipboard();
    return text ? 0 : 1;
}

int main(int argc, char **argv)
{
    // Rectangles in the screen's own pixels, as a program that follows the display's scale
    // sees them.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // The clipboard's line ends as they are.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc > 1 && strcmp(argv[1], "clipboard") == 0)
        return printClipboard();
    RECT workArea;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    fputs("screen", stdout);
    printRect(workArea);
    const HDC screen = GetDC(NULL);
    printf("|%d\n", GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(NULL, screen);
    EnumWindows(printWindow, 0);
    return 0;
}
