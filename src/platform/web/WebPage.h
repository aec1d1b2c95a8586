// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

// What changes when Dimerello runs in a web page. On other systems each of these does
// nothing.
namespace WebPage {
// A page is lent none of the browser's fonts: the forms' typeface comes with the program,
// and dialogs and menus take the size that desktops give them.
void loadFonts();
// A page cannot close its browser tab: once the exercise window is closed, the page says
// that the exercise has ended and offers to start it again.
void sayEnded();
// The widget that has the window's focus before it opens keeps it once the window is open,
// as on the desktop.
void keepFocusOnOpening(QWidget *window);
// Typed letters reach whatever element has the browser's focus: the field of a box that
// is opening takes the focus and the browser's keyboard, so a learner who clicked a label
// and types sees the letters, and a touch screen shows its keyboard.
void giveKeyboardTo(QWidget *field);
// A page's screen reader hears nothing of a box that opens: once it is open and has the
// focus, the page is told its caption and text, and says them.
void announceDialog(QWidget *dialog, const QString &caption, const QString &text);
} // namespace WebPage
