// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/X11Window.h"

#include <QGuiApplication>
#include <QWidget>

#if DIMERELLO_HAVE_XCB && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// The Motif window-manager hints: which fields count, the functions, the decorations.
constexpr uint32_t hintsFunctions = 1 << 0, hintsDecorations = 1 << 1;
constexpr uint32_t functionMove = 1 << 2;
constexpr uint32_t decorationBorder = 1 << 1, decorationTitle = 1 << 3;

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

template<typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Asked of the display once: the frame is looked for at every event until it is known.
xcb_atom_t frameExtentsAtom(xcb_connection_t *c)
{
    static const xcb_atom_t known = atom(c, "_NET_FRAME_EXTENTS");
    return known;
}
} // namespace

bool X11Window::isActive()
{
    return connection() != nullptr;
}

void X11Window::askForCaptionOnly(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    const xcb_atom_t hintsAtom = atom(c, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE)
        return;
    const std::array<uint32_t, 5> hints {hintsFunctions | hintsDecorations, functionMove,
                                         decorationBorder | decorationTitle, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), hintsAtom,
                        hintsAtom, 32, hints.size(), hints.data());
}

std::optional<QMargins> X11Window::frameExtents(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const xcb_atom_t extentsAtom = frameExtentsAtom(c);
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, xcb_window_t(window->winId()), extentsAtom,
                                                XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom, in device pixels.
    const auto *sides = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    const qreal ratio = window->devicePixelRatio();
    const auto logical = [ratio](uint32_t pixels) { return int(std::lround(pixels / ratio)); };
    return QMargins(logical(sides[0]), logical(sides[2]), logical(sides[1]), logical(sides[3]));
}

#else

bool X11Window::isActive()
{
    return false;
}

void X11Window::askForCaptionOnly(QWidget *) { }

std::optional<QMargins> X11Window::frameExtents(QWidget *)
{
    return std::nullopt;
}

#endif
