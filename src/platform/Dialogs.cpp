// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Dialogs.h"

#include "platform/FramePlacement.h"
#include "platform/Voice.h"
#include "platform/WebPage.h"
#include "platform/WindowsFrame.h"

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
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr int inputMaxLength = 255;
constexpr int inputMinimumWidth = 320;

// The window that a dialog belongs to: the one that was active when it came. Once the
// dialog has gone, the keyboard goes back to it. A window manager usually does that; where
// none does (a bare X server, a kiosk), no window would be active and the learner's next
// key would reach nothing. Activation arrives from the event loop, so a dialog that
// follows at once takes over the window still to come back.
class DialogOwner
{
public:
    DialogOwner()
    {
        QPointer<QWidget> pending = std::exchange(comingBack(), nullptr);
        m_window = QApplication::activeWindow() ? QApplication::activeWindow() : pending.data();
    }
    ~DialogOwner()
    {
        if (m_window && m_window->isVisible() && !QApplication::activeWindow()) {
            m_window->activateWindow();
            comingBack() = m_window;
        }
    }

    QWidget *window() const { return m_window; }

    DialogOwner(const DialogOwner &) = delete;
    DialogOwner &operator=(const DialogOwner &) = delete;

private:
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

// Both dialogs are made without a parent, so they are application modal; they are centred
// on the screen, frame and all.

void ShowMessage(const QString &text)
{
    const DialogOwner owner;
    QMessageBox box;
    WindowsFrame::askForDialogFrame(&box, owner.window());
    FramePlacement::centreOnScreen(&box);
    box.setWindowTitle(messageCaption());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    QPushButton *ok = box.addButton(u"OK"_s, QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    keepRoomForCaption(box);
    WebPage::announceDialog(&box, box.windowTitle(), text);
    Voice::say(text);
    box.exec();
}

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultText)
{
    const DialogOwner owner;
    QDialog dialog;
    WindowsFrame::askForDialogFrame(&dialog, owner.window());
    FramePlacement::centreOnScreen(&dialog);
    dialog.setWindowTitle(caption);

    auto *promptLabel = new QLabel(prompt, &dialog);
    promptLabel->setTextFormat(Qt::PlainText);
    promptLabel->setWordWrap(true);

    auto *field = new QLineEdit(&dialog);
    field->setMaxLength(inputMaxLength);
    field->setMinimumWidth(inputMinimumWidth);
    field->setText(defaultText);
    field->selectAll();
    promptLabel->setBuddy(field);

    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(promptLabel);
    layout->addWidget(field);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    field->setFocus();
    WebPage::giveKeyboardTo(field);
    WebPage::announceDialog(&dialog, caption, prompt);
    Voice::say(caption + u". "_s + prompt);
    return dialog.exec() == QDialog::Accepted ? field->text() : defaultText;
}
