// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Dialogs.h"

#include "platform/Application.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int inputMaxLength = 255;
constexpr int inputMinimumWidth = 320;
} // namespace

// Both dialogs are made without a parent: a parentless dialog is application modal and
// centred on the screen.

void ShowMessage(const QString &text)
{
    QMessageBox box;
    box.setWindowTitle(Application::title());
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
    QDialog dialog;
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
