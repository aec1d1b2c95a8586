// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// What an X11 window manager reads and writes on a top-level window. On other systems,
// or on X11 built without it, nothing is written and nothing is known.
namespace X11Window {
// The program runs on an X11 display.
bool isActive();
// Asks for a title bar with the caption only, on a window that can be moved but not
// resized, in the Motif hints.
void askForCaptionOnly(QWidget *window);
// The frame that the manager drew round the window, in logical pixels, once it has said so.
std::optional<QMargins> frameExtents(QWidget *window);
} // namespace X11Window
