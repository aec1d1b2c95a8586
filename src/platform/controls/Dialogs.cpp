// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Dialogs.h"

#include "platform/voice/Voice.h"
#include "platform/windows/FramePlacement.h"
#include "platform/windows/WindowsFrame.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr int inputMaxLength = 255;
constexpr int inputMinimumWidth = 320;

// The window that a dialog belongs to: the one that was active when it came. Once the
// dialog has gone, the keyboard goes back to it. A window manager usually does that; where
// none does (a bare X server, a kiosk), no window would be active and the learner's next
// key would reach nothing. The steps after a dialog go on as it closes, before the events
// of its coming and going have arrived: which window is active is known once they have,
// and a dialog that follows at once belongs to the same window.
class DialogOwner
{
public:
    DialogOwner()
    {
        QPointer<QWidget> pending = std::exchange(comingBack(), nullptr);
        QWidget *active = shownActiveWindow();
        m_window = active ? active : pending.data();
    }
    ~DialogOwner()
    {
        if (!m_window)
            return;
        comingBack() = m_window;
        QTimer::singleShot(0, m_window, [window = m_window.data()] {
            if (comingBack() == window)
                comingBack() = nullptr;
            if (window->isVisible() && !QApplication::activeWindow()
                && !QApplication::activeModalWidget())
                window->activateWindow();
        });
    }

    QWidget *window() const { return m_window; }

    DialogOwner(const DialogOwner &) = delete;
    DialogOwner &operator=(const DialogOwner &) = delete;

private:
    // A dialog that has just closed may still count as active until its going arrives.
    static QWidget *shownActiveWindow()
    {
        QWidget *active = QApplication::activeWindow();
        return active && active->isVisible() ? active : nullptr;
    }

    static QPointer<QWidget> &comingBack()
    {
        static QPointer<QWidget> window;
        return window;
    }

    QPointer<QWidget> m_window;
};

// Room for the caption in the title bar that a window manager draws: in the desktop's
// title face, usually a bold one a little larger than the dialog's text, centred between
// the manager's buttons. A message box sizes itself by its text alone; "Esatto" alone would
// leave the caption a letter and an ellipsis.
constexpr qreal titleFontPoints = 11;
constexpr int titleButtonsRoom = 2 * 48;

int captionWidth(const QString &caption)
{
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    titleFont.setPointSizeF(std::max(titleFont.pointSizeF(), titleFontPoints));
    return QFontMetrics(titleFont).horizontalAdvance(caption) + titleButtonsRoom;
}

void keepRoomForCaption(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(captionWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

bool &programQuitting()
{
    static bool quitting = false;
    return quitting;
}

void endIfProgramQuitting()
{
    if (programQuitting())
        throw ProgramQuitting();
}

// Shows a dialog modal to the whole application, as a box that asks for an answer must be,
// and waits for it to close: its result. The steps that wait go on inside the dialog's
// "finished", so no click or key comes between this box and the next.
class Closing
{
public:
    explicit Closing(QDialog &dialog)
        : m_dialog(&dialog)
    { }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject::connect(
            m_dialog, &QDialog::finished, m_dialog,
            [this, waiting](int result) {
                m_result = result;
                waiting.resume();
            },
            Qt::SingleShotConnection);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setResult(QDialog::Rejected);
        m_dialog->show();
    }
    int await_resume() const
    {
        endIfProgramQuitting();
        return m_result;
    }

private:
    QDialog *m_dialog;
    int m_result = QDialog::Rejected;
};

// A dialog is still at work in its own code when the steps after it go on, inside its
// "finished": it goes once that is over.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};
template<typename Dialog> using DialogHandle = std::unique_ptr<Dialog, DeleteLater>;

QString &storedCaption()
{
    static QString caption;
    return caption;
}
} // namespace

QString messageCaption()
{
    return storedCaption();
}

void setMessageCaption(const QString &caption)
{
    storedCaption() = caption;
}

void setProgramQuitting(bool quitting)
{
    programQuitting() = quitting;
}

// Both dialogs are made without a parent, so that they belong to no one window; they are
// centred on the screen, frame and all.

Task<> ShowMessage(QString text)
{
    endIfProgramQuitting();
    const DialogOwner owner;
    const DialogHandle<QMessageBox> box(new QMessageBox);
    WindowsFrame::askForDialogFrame(box.get(), owner.window());
    FramePlacement::centreOnScreen(box.get());
    box->setWindowTitle(messageCaption());
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    QPushButton *ok = box->addButton(u"OK"_s, QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    keepRoomForCaption(*box);
    Voice::say(text);
    co_await Closing(*box);
}

Task<QString> InputBox(QString caption, QString prompt, QString defaultText)
{
    endIfProgramQuitting();
    const DialogOwner owner;
    const DialogHandle<QDialog> dialog(new QDialog);
    WindowsFrame::askForDialogFrame(dialog.get(), owner.window());
    FramePlacement::centreOnScreen(dialog.get());
    dialog->setWindowTitle(caption);

    auto *promptLabel = new QLabel(prompt, dialog.get());
    promptLabel->setTextFormat(Qt::PlainText);
    promptLabel->setWordWrap(true);

    auto *field = new QLineEdit(dialog.get());
    field->setMaxLength(inputMaxLength);
    field->setMinimumWidth(inputMinimumWidth);
    field->setText(defaultText);
    field->selectAll();
    promptLabel->setBuddy(field);

    auto *buttons = new QDialogButtonBox(dialog.get());
    QPushButton *ok = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);

    auto *layout = new QVBoxLayout(dialog.get());
    layout->addWidget(promptLabel);
    layout->addWidget(field);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    field->setFocus();
    Voice::say(caption + u". "_s + prompt);
    const int result = co_await Closing(*dialog);
    co_return result == QDialog::Accepted ? field->text() : defaultText;
}
