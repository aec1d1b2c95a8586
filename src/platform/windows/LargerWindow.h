// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The windows one and a half times as large (--grande), for an interactive whiteboard or a
// projector, where the class reads from afar: Qt's scale factor, over the one that the
// system's display scale or the technician's QT_SCALE_FACTOR gives already. At Windows'
// 100 % on a 1920 x 1080 whiteboard the exercise then spans half the board; it still fits
// whole on a screen of 1280 x 720.
namespace LargerWindow {
inline constexpr double factor = 1.5;

// QT_SCALE_FACTOR's value for the larger windows, from its value before (empty where it is
// not set). Qt reads a number written with a dot; anything else, or a factor of 0 or
// below, is taken for 1 here, so that --grande never makes the windows smaller.
QByteArray scaleFactor(const QByteArray &before);

// Sets it; call it before the application object exists, which reads it once.
void ask();
} // namespace LargerWindow
