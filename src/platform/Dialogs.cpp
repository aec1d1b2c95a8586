// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Dialogs.h"

#include "platform/FramePlacement.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr int inputMaxLength = 255;
constexpr int inputMinimumWidth = 320;

// Hands the keyboard back to the window that had it once a dialog has gone. A window
// manager usually does this; where none does (a bare X server, a kiosk), no window would
// be active and the learner's next key would reach nothing. Activation arrives from the
// event loop, so a dialog that follows at once takes over the window still to come back.
class ActivationReturn
{
public:
    ActivationReturn()
    {
        QPointer<QWidget> pending = std::exchange(comingBack(), nullptr);
        m_window = QApplication::activeWindow() ? QApplication::activeWindow() : pending.data();
    }
    ~ActivationReturn()
    {
        if (m_window && m_window->isVisible() && !QApplication::activeWindow()) {
            m_window->activateWindow();
            comingBack() = m_window;
        }
    }

    ActivationReturn(const ActivationReturn &) = delete;
    ActivationReturn &operator=(const ActivationReturn &) = delete;

private:
    static QPointer<QWidget> &comingBack()
    {
        static QPointer<QWidget> window;
        return window;
    }

    QPointer<QWidget> m_window;
};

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

// Both dialogs are made without a parent: a parentless dialog is application modal and
// centred on the screen.

void ShowMessage(const QString &text)
{
    const ActivationReturn activation;
    QMessageBox box;
    FramePlacement::centreOnScreen(&box);
    box.setWindowTitle(messageCaption());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    QPushButton *ok = box.addButton(u"OK"_s, QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultText)
{
    const ActivationReturn activation;
    QDialog dialog;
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
    return dialog.exec() == QDialog::Accepted ? field->text() : defaultText;
}
