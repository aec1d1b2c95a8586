// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/TitleBarHints.h"

#include "platform/windows/X11Window.h"

#include <QEvent>
#include <QWidget>

namespace {
// Qt writes its own hints when it makes the native window; these go on top of them just
// before the window is first mapped, which is when managers read them.
class CaptionOnlyTitleBar : public QObject
{
public:
    explicit CaptionOnlyTitleBar(QWidget *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            X11Window::askForCaptionOnly(static_cast<QWidget *>(watched));
        return false;
    }
};
} // namespace

void askForCaptionOnlyTitleBar(QWidget *window)
{
    new CaptionOnlyTitleBar(window);
}
