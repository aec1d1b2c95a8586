// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/CloseButton.h"

#include "platform/pictures/PictureIcon.h"

using namespace Qt::StringLiterals;

CloseButton::CloseButton(QWidget *parent)
    : QPushButton(parent)
{
    setIcon(pictureIcon(u":/pictures/close.picture"_s));
}
