// SPDX-License-Identifier: GPL-3.0-or-later
// Records what Qt's SVG renderer paints for a picture, as a QPicture that Qt Gui replays by
// itself: record_picture <in.svg> <out.picture>
// The recording keeps every path, pen and brush, so it stays vector: replayed at any pixel
// ratio, it is drawn as sharply as the SVG would be.
#include <QCoreApplication>
#include <QPainter>
#include <QPicture>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: record_picture <in.svg> <out.picture>\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(arguments[1]);
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty()) {
        std::fprintf(stderr, "record_picture: %s is not a picture\n", qPrintable(arguments[1]));
        return 1;
    }
    QPicture picture;
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    // The picture's size is the SVG's own, not the box round what happens to be drawn;
    // the recording takes it in as painting ends.
    picture.setBoundingRect(QRect(QPoint(0, 0), size));
    painter.end();
    if (!picture.save(arguments[2])) {
        std::fprintf(stderr, "record_picture: cannot write %s\n", qPrintable(arguments[2]));
        return 1;
    }
    return 0;
}
