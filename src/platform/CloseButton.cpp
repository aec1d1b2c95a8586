// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CloseButton.h"

#include "platform/PictureIcon.h"

using namespace Qt::StringLiterals;

CloseButton::CloseButton(QWidget *parent)
    : QPushButton(parent)
{
    setIcon(pictureIcon(u":/pictures/close.picture"_s));
}
