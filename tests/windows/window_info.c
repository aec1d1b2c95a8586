// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what Windows itself says of the screen and of each visible top-level window that
// carries a caption, for the checks under Wine, one item per line, fields split by "|":
//   screen|<work area>|<dots per inch>
//   window|<handle>|<caption>|<style hex>|<exstyle hex>|<window rect>|<visible frame>
//         |<client rect>|<enabled 0 or 1>|<foreground 0 or 1>|<small icon>|<big icon>
//         |<owner's caption>
// where a rectangle is "<left>,<top>,<width>,<height>" on the screen, in device pixels, and
// the visible frame is the compositor's (DWMWA_EXTENDED_FRAME_BOUNDS), and an icon is 1 where
// the window was given one of that size (WM_GETICON), which Windows then draws in its caption
// and task bar, 0 where not, "?" where its process did not answer. With the argument
// "clipboard" it prints the text on the clipboard instead, and empties the clipboard. With
// "voice" and a voice's token, it prints what Windows' speech (SAPI) answers when told to take
// that voice and then to say a word with it, as the program tells it:
//   voice|<SetVoice's result hex>|<Speak's result hex, empty where the voice was not taken>
#define COBJMACROS
#include <windows.h>

#include <dwmapi.h>
#include <fcntl.h>
#include <io.h>
#include <sapi.h>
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

// The icons of a window, asked through window_icons.dll, beside this program.
static void printIcons(HWND window)
{
    static const wchar_t libraryName[] = L"window_icons.dll";
    static HMODULE library;
    if (!library) {
        wchar_t path[MAX_PATH];
        const DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
        wchar_t *name = wcsrchr(path, L'\\');
        if (length > 0 && length < MAX_PATH && name
            && (size_t)(name + 1 - path) + ARRAYSIZE(libraryName) <= MAX_PATH)
            wcscpy(name + 1, libraryName);
        library = LoadLibraryW(path);
    }
    const HOOKPROC answerIcons =
        library ? (HOOKPROC)(void (*)(void))GetProcAddress(library, "answerIcons") : NULL;
    const UINT asked = RegisterWindowMessageW(L"WindowInfoIcons");
    const HHOOK hook = answerIcons ? SetWindowsHookExW(WH_GETMESSAGE, answerIcons, library,
                                                       GetWindowThreadProcessId(window, NULL))
                                   : NULL;
    MSG answer;
    BOOL answered = FALSE;
    if (hook && PostMessageW(window, asked, GetCurrentThreadId(), 0)) {
        const DWORD deadline = GetTickCount() + 5000;
        while (!answered && (LONG)(deadline - GetTickCount()) > 0) {
            MsgWaitForMultipleObjects(0, NULL, FALSE, deadline - GetTickCount(), QS_POSTMESSAGE);
            answered = PeekMessageW(&answer, (HWND)-1, asked, asked, PM_REMOVE);
        }
    }
    if (hook)
        UnhookWindowsHookEx(hook);
    if (answered)
        printf("|%d|%d", answer.wParam ? 1 : 0, answer.lParam ? 1 : 0);
    else
        fputs("|?|?", stdout);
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
    printf("|%d|%d", IsWindowEnabled(window) ? 1 : 0, GetForegroundWindow() == window ? 1 : 0);
    printIcons(window);
    fputs("|", stdout);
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

static int printVoice(const char *tokenId)
{
    wchar_t id[512];
    if (!MultiByteToWideChar(CP_UTF8, 0, tokenId, -1, id, ARRAYSIZE(id))
        || FAILED(CoInitialize(NULL)))
        return 1;
    ISpObjectToken *token = NULL;
    ISpVoice *voice = NULL;
    if (FAILED(CoCreateInstance(&CLSID_SpObjectToken, NULL, CLSCTX_ALL, &IID_ISpObjectToken,
                                (void **)&token))
        || FAILED(ISpObjectToken_SetId(token, NULL, id, FALSE))
        || FAILED(CoCreateInstance(&CLSID_SpVoice, NULL, CLSCTX_ALL, &IID_ISpVoice,
                                   (void **)&voice)))
        return 1;
    const HRESULT taken = ISpVoice_SetVoice(voice, token);
    printf("voice|%08lx|", (unsigned long)taken);
    if (SUCCEEDED(taken)) {
        const DWORD flags = SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML;
        printf("%08lx", (unsigned long)ISpVoice_Speak(voice, L"uno", flags, NULL));
    }
    fputs("\n", stdout);
    ISpVoice_Release(voice);
    ISpObjectToken_Release(token);
    CoUninitialize();
    return 0;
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
    if (argc > 2 && strcmp(argv[1], "voice") == 0)
        return printVoice(argv[2]);
    // The queue that the windows' answers come to.
    MSG none;
    PeekMessageW(&none, NULL, WM_USER, WM_USER, PM_NOREMOVE);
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
