// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"
#include "ui_Unit1.h"

#include "Credits.h"
#include "platform/program/Application.h"
#include "platform/windows/FramePlacement.h"

using namespace Qt::StringLiterals;

namespace {
// Where the window stands on the screen and its size, frame included.
constexpr QRect outerGeometry(192, 183, 396, 252);
} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    // The desktop's tooltip colour is known only at run time.
    QPalette memoColours = ui->Memo1->palette();
    memoColours.setColor(QPalette::Base, memoColours.color(QPalette::ToolTipBase));
    memoColours.setColor(QPalette::Text, memoColours.color(QPalette::ToolTipText));
    ui->Memo1->setPalette(memoColours);
    ui->Memo1->setPlainText(u"AUTORE . "_s + QString::fromUtf16(Credits::authorName).toUpper()
                            + u"\n\nHOME PAGE  "_s + QString::fromUtf16(Credits::homePage)
                            + u"\n\nemail: "_s + QString::fromUtf16(Credits::email));
    move(outerGeometry.topLeft());
    FramePlacement::fitInto(this, outerGeometry);
}

TForm1::~TForm1() = default;

void TForm1::Button1Click()
{
    Application::handle([&] { close(); });
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ui->Memo1->setFocus();
}
