// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// An icon drawn from a recorded picture at whatever size and pixel ratio it is asked for,
// by Qt Gui itself: no image plugin is needed at run time.
QIcon pictureIcon(const QString &source);
