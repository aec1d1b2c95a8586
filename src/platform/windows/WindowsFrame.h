// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// What Windows draws round a top-level window. On other systems the desktop decides, and
// nothing is asked or known.
namespace WindowsFrame {
// Qt gives a dialog there the window menu, with the program's icon, and a sizing border; a
// message box or an input box of Dimerello shows its caption and a close button only, in a
// thin border that keeps its size, as Windows' own dialogs do. It belongs to owner, if
// any: it stays above it, and the task bar shows the owner alone.
void askForDialogFrame(QWidget *dialog, QWidget *owner);
// The frame as it is drawn round the window, in logical pixels, once it is on the screen.
// Windows 10 and 11 widen a window's rectangle by borders nobody sees, to catch the mouse
// for resizing: only the desktop's compositor knows where the visible frame ends.
std::optional<QMargins> frameExtents(QWidget *window);
} // namespace WindowsFrame
