// SPDX-License-Identifier: GPL-3.0-or-later
// Renders an SVG picture to a PNG at its own size: render_icon <in.svg> <out.png>
#include "platform/Picture.h"

#include <QGuiApplication>
#include <QImage>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    const QImage image = Picture::render(arguments[1], 1.0);
    return !image.isNull() && image.save(arguments[2]) ? 0 : 1;
}
