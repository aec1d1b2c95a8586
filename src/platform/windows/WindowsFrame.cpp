// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/WindowsFrame.h"

#include <QGuiApplication>
#include <QIcon>
#include <QWidget>
#include <QWindow>

#ifdef Q_OS_WIN
#include <windows.h>

#include <dwmapi.h>

#include <cmath>
#endif

void WindowsFrame::askForDialogFrame([[maybe_unused]] QWidget *dialog,
                                     [[maybe_unused]] QWidget *owner)
{
#ifdef Q_OS_WIN
    // A close button without the window menu is what takes the icon away.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Windows still draws an icon that the window is given, and a widget's native window
    // takes the program's: the dialog's own goes, once it has its native window.
    dialog->winId();
    dialog->windowHandle()->setIcon(QIcon());
    if (owner)
        dialog->windowHandle()->setTransientParent(owner->windowHandle());
#endif
}

std::optional<QMargins> WindowsFrame::frameExtents([[maybe_unused]] QWidget *window)
{
#ifdef Q_OS_WIN
    // Other platforms, as the offscreen one, number their windows as they like.
    if (QGuiApplication::platformName() != u"windows")
        return std::nullopt;
    const auto handle = reinterpret_cast<HWND>(window->winId());
    // Without the compositor's answer (Wine has none), all of the window's rectangle is
    // drawn, as it was before Windows 10.
    RECT visible;
    if (FAILED(DwmGetWindowAttribute(handle, DWMWA_EXTENDED_FRAME_BOUNDS, &visible, sizeof visible))
        && !GetWindowRect(handle, &visible))
        return std::nullopt;
    RECT client;
    POINT origin {0, 0};
    if (!GetClientRect(handle, &client) || !ClientToScreen(handle, &origin))
        return std::nullopt;
    // Device pixels, as the compositor counts them.
    const qreal ratio = window->devicePixelRatio();
    const auto logical = [ratio](long pixels) { return int(std::lround(pixels / ratio)); };
    return QMargins(logical(origin.x - visible.left), logical(origin.y - visible.top),
                    logical(visible.right - (origin.x + client.right)),
                    logical(visible.bottom - (origin.y + client.bottom)));
#else
    return std::nullopt;
#endif
}
