// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// What Windows draws round a dialog. Qt gives a dialog there the window menu, with the
// program's icon, and a sizing border; a message box or an input box of Dimerello shows its
// caption and a close button only, in a thin border that keeps its size, as Windows' own
// dialogs do. On other systems the desktop decides, and nothing is asked.
void askForWindowsDialogFrame(QWidget *dialog);
