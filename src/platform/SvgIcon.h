// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// An icon drawn from a vector picture at whatever size and pixel ratio it is asked for.
// It is drawn by the SVG library that the program links, so no image plugin is needed
// at run time (Debian 13 packages those apart).
QIcon svgIcon(const QString &source);
