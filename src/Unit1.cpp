// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"
#include "ui_Unit1.h"

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
}

TForm1::~TForm1() = default;

void TForm1::Button1Click()
{
    close();
}
