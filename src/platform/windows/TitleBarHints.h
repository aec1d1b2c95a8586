// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Asks the window manager for a title bar that carries the caption only: no window menu or
// icon, no minimise, maximise or close button, and a window that can be moved but not
// resized. Qt names only the allowed functions for such a window, and each manager guesses
// the decorations; this names both, in the Motif hints that X11 managers read. Elsewhere
// the desktop decides.
void askForCaptionOnlyTitleBar(QWidget *window);
