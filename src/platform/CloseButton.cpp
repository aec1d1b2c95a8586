// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CloseButton.h"

#include "platform/SvgIcon.h"

using namespace Qt::StringLiterals;

CloseButton::CloseButton(QWidget *parent)
    : QPushButton(parent)
{
    setIcon(svgIcon(u":/assets/close.svg"_s));
}
