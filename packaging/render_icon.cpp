// SPDX-License-Identifier: GPL-3.0-or-later
// Renders one of the program's pictures to a PNG at its own size:
// render_icon <:/pictures/NAME.picture> <out.png>
#include "platform/pictures/RecordedPicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    const RecordedPicture picture(arguments[1]);
    if (picture.isNull())
        return 1;
    QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    picture.paint(painter, image.rect());
    painter.end();
    return image.save(arguments[2]) ? 0 : 1;
}
