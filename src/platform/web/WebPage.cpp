// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/WebPage.h"

#include <QString>
#include <QtGlobal>

#ifdef Q_OS_WASM
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputMethod>
#include <QTimer>
#include <QWidget>

#include <emscripten/val.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {
// The point size that desktops give dialogs and menus; a page's platform gives 12.
constexpr int dialogPointSize = 9;
// Set on a window while one of its widgets is still to take the focus back.
constexpr char focusPending[] = "dimerelloFocusPending";

// In a page, the focus that a window gives one of its widgets before it opens is lost as
// the window becomes active, and goes elsewhere (to the OK button of a box, to "Chiudi" in
// the exercise window). Once the window is active, the widget takes the focus back; a
// field can also take the keyboard: the input method then hands the browser's focus to
// its own text element, which the keys and the on-screen keyboard reach.
class FocusOnOpening : public QObject
{
public:
    enum class Keyboard { Keep, Show };

    FocusOnOpening(QWidget *widget, Keyboard keyboard)
        : QObject(widget)
        , m_widget(widget)
        , m_keyboard(keyboard)
    {
        widget->window()->installEventFilter(this);
        widget->window()->setProperty(focusPending, true);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Queued, so as to come after the focus that Qt gives on activation.
        if (event->type() == QEvent::WindowActivate)
            QTimer::singleShot(0, this, &FocusOnOpening::take);
        return false;
    }

private:
    void take()
    {
        if (!m_widget->isActiveWindow())
            return;
        m_widget->setFocus(Qt::ActiveWindowFocusReason);
        if (m_keyboard == Keyboard::Show)
            QGuiApplication::inputMethod()->show();
        m_widget->window()->removeEventFilter(this);
        m_widget->window()->setProperty(focusPending, false);
        deleteLater();
    }

    QWidget *m_widget;
    Keyboard m_keyboard;
};

// The page listens for the program's events on its document.
void tellPage(const std::string &name, const emscripten::val &detail = emscripten::val::null())
{
    emscripten::val options = emscripten::val::object();
    options.set("detail", detail);
    const emscripten::val event = emscripten::val::global("CustomEvent").new_(name, options);
    emscripten::val::global("document").call<void>("dispatchEvent", event);
}

// A screen reader stops what it is saying when the focus moves: a box is told to the page
// once it is active and the focus has been placed in it, after any widget that is taking
// the focus back has done so.
class Announcement : public QObject
{
public:
    Announcement(QWidget *window, const QString &caption, const QString &text)
        : QObject(window)
        , m_window(window)
        , m_caption(caption)
        , m_text(text)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            QTimer::singleShot(0, this, &Announcement::tell);
        return false;
    }

private:
    void tell()
    {
        if (!m_window->isActiveWindow())
            return;
        if (m_window->property(focusPending).toBool()) {
            QTimer::singleShot(0, this, &Announcement::tell);
            return;
        }
        emscripten::val detail = emscripten::val::object();
        detail.set("caption", m_caption.toStdString());
        detail.set("text", m_text.toStdString());
        tellPage("dimerello-dialog", detail);
        m_window->removeEventFilter(this);
        deleteLater();
    }

    QWidget *m_window;
    QString m_caption;
    QString m_text;
};
} // namespace
#endif

void WebPage::loadFonts()
{
#ifdef Q_OS_WASM
    const QDir fonts(u":/fonts"_s);
    for (const QString &file : fonts.entryList(QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    // The page carries the forms' typeface cut to the letters it shows, under a name of
    // its own.
    QFont::insertSubstitution(u"Liberation Sans"_s, u"Dimerello Sans"_s);
    QFont font = QGuiApplication::font();
    font.setPointSize(dialogPointSize);
    QGuiApplication::setFont(font);
#endif
}

void WebPage::sayEnded()
{
#ifdef Q_OS_WASM
    tellPage("dimerello-ended");
#endif
}

void WebPage::announceDialog([[maybe_unused]] QWidget *dialog,
                             [[maybe_unused]] const QString &caption,
                             [[maybe_unused]] const QString &text)
{
#ifdef Q_OS_WASM
    new Announcement(dialog, caption, text);
#endif
}

void WebPage::keepFocusOnOpening([[maybe_unused]] QWidget *window)
{
#ifdef Q_OS_WASM
    if (QWidget *focused = window->focusWidget())
        new FocusOnOpening(focused, FocusOnOpening::Keyboard::Keep);
#endif
}

void WebPage::giveKeyboardTo([[maybe_unused]] QWidget *field)
{
#ifdef Q_OS_WASM
    new FocusOnOpening(field, FocusOnOpening::Keyboard::Show);
#endif
}
