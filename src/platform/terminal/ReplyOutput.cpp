// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/ReplyOutput.h"

#include <cstdio>
#include <string>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

namespace {
// Whether there is somewhere to write to. Output sent to a file or a pipe is inherited,
// and goes there as it is.
bool reachTerminal(bool isError)
{
#ifdef Q_OS_WIN
    const HANDLE given = GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (given == nullptr || given == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return false;
        std::freopen("CONOUT$", "w", isError ? stderr : stdout);
    }
#else
    Q_UNUSED(isError);
#endif
    return true;
}

void write(const QString &text, bool isError)
{
    FILE *stream = isError ? stderr : stdout;
#ifdef Q_OS_WIN
    // A console shows the Italian letters (è, à) only when given them as Unicode: its own
    // code page is not the system's, which a file or a pipe gets.
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (DWORD mode; GetConsoleMode(console, &mode)) {
        std::fflush(stream);
        DWORD written = 0;
        WriteConsoleW(console, text.utf16(), DWORD(text.size()), &written, nullptr);
        return;
    }
#endif
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
} // namespace

void showCommandLineReply(const QString &text, bool isError)
{
    if (!reachTerminal(isError)) {
#ifdef Q_OS_WIN
        const std::wstring shown = text.toStdWString();
        MessageBoxW(nullptr, shown.c_str(), L"Dimerello",
                    MB_OK | (isError ? MB_ICONWARNING : MB_ICONINFORMATION));
#endif
        return;
    }
    write(text, isError);
}

void tellOnTerminal(const QString &line)
{
    if (reachTerminal(true))
        write(line + u'\n', true);
}
