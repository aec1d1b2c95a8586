// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ReplyOutput.h"

#include <cstdio>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

void showCommandLineReply(const QString &text, bool isError)
{
#ifdef Q_OS_WIN
    // Output sent to a file or a pipe is inherited, and goes there as it is.
    const HANDLE given = GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (given == nullptr || given == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
            const std::wstring shown = text.toStdWString();
            MessageBoxW(nullptr, shown.c_str(), L"Dimerello",
                        MB_OK | (isError ? MB_ICONWARNING : MB_ICONINFORMATION));
            return;
        }
        std::freopen("CONOUT$", "w", isError ? stderr : stdout);
    }
#endif
    std::fputs(text.toLocal8Bit().constData(), isError ? stderr : stdout);
    std::fflush(isError ? stderr : stdout);
}
