// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program/Application.h"

#include "platform/controls/CancelledTouch.h"
#include "platform/controls/Dialogs.h"
#include "platform/pictures/PictureIcon.h"
#include "platform/voice/Voice.h"

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

#include <exception>

using namespace Qt::StringLiterals;

namespace {
// What waits until the main window's first frame is on the screen: the task bar's icon,
// drawn at several sizes from its picture (a few milliseconds on X11), and the voice.
class AfterFirstFrame : public QObject
{
public:
    explicit AfterFirstFrame(QWidget *mainWindow)
        : QObject(mainWindow)
    {
        mainWindow->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QApplication::setWindowIcon(pictureIcon(u":/pictures/icon.picture"_s));
                Voice::start();
                deleteLater();
            });
        }
        return false;
    }
};

// The forms are drawn in a plain sans-serif of narrow metrics, so the texts fit the places
// the forms give them: Liberation Sans, which the program's package brings. Where it is
// missing, the same metrics go by other names. Both choices matter at start-up: a family
// that is not installed, or one with substitutes, costs Qt a search for fallbacks at each
// size and style, some milliseconds in all.
constexpr auto formsTypeface = u"Liberation Sans";

void substituteMissingFonts()
{
    const QString typeface = QString::fromUtf16(formsTypeface);
    if (QFontDatabase::hasFamily(typeface))
        return;
    QFont::insertSubstitutions(
        typeface,
        {u"Arimo"_s, u"Arial"_s, u"Microsoft Sans Serif"_s, u"Helvetica"_s, u"DejaVu Sans"_s});
}
} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Fusion draws with the windows' own palettes, so the yellow, purple and blue of the
    // exercise hold whatever theme the desktop runs.
    setStyle(u"Fusion"_s);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // And light, whatever the desktop's scheme: where Windows is set to dark, Qt 6.8 would
    // turn the buttons, the selector and the dialogs dark beside the exercise's own yellow,
    // purple and blue, and the earlier Qt versions keep them light.
    styleHints()->setColorScheme(Qt::ColorScheme::Light);
#endif
    CancelledTouch::watchApplication();
    // The windows that come next need fonts at once.
    finish();
    substituteMissingFonts();
    // The dialogs speak in the forms' typeface too, whatever a bare system would pick
    // for "sans-serif" (a monospaced face, on some).
    QFont typeface = font();
    typeface.setFamilies({QString::fromUtf16(formsTypeface)});
    setFont(typeface);
}

// On the desktops Qt reaches, the task-bar entry shows the main window's own caption;
// the title is what the message boxes show.
void Application::setTitle(const QString &title)
{
    setMessageCaption(title);
}

int Application::run(QWidget &mainWindow)
{
    for (QWidget *window : topLevelWidgets()) {
        if (window != &mainWindow)
            window->setAttribute(Qt::WA_QuitOnClose, false);
    }
    mainWindow.setAttribute(Qt::WA_QuitOnClose, true);
    // Until this run is asked to quit.
    setProgramQuitting(false);
    new AfterFirstFrame(&mainWindow);
    // At its own size, even where a platform would show a main window full screen.
    mainWindow.setVisible(true);
    return exec();
}

void Application::showError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &known) {
        static_cast<void>(ShowMessage(QString::fromUtf8(known.what())));
    } catch (...) {
        static_cast<void>(ShowMessage(u"Errore imprevisto"_s));
    }
}

bool Application::event(QEvent *event)
{
    if (event->type() != QEvent::Quit)
        return QApplication::event(event);
    setProgramQuitting(true);
    const bool handled = QApplication::event(event);
    if (!event->isAccepted())
        setProgramQuitting(false);
    return handled;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showError(std::current_exception());
    }
    return false;
}
