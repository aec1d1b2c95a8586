// SPDX-License-Identifier: GPL-3.0-or-later
// Draws a square SVG picture as a Windows icon file, at the sizes that Windows asks for
// from 100 % to 400 % display scaling: make_icon <in.svg> <out.ico>
// Each size is stored as PNG, which Windows reads in icons since Vista.
// With a size, draws one PNG image of that size, as web pages and home screens take their
// icons: make_icon <in.svg> <out.png> <size>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {
constexpr int sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

QByteArray drawnAsPng(QSvgRenderer &renderer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void append16(QByteArray &out, quint16 value)
{
    const quint16 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&little), sizeof little);
}

void append32(QByteArray &out, quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&little), sizeof little);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool oneImage = arguments.size() == 4;
    const int imageSize = oneImage ? arguments[3].toInt() : 0;
    if ((arguments.size() != 3 && !oneImage) || (oneImage && imageSize <= 0)) {
        std::fputs("usage: make_icon <in.svg> <out.ico> | <in.svg> <out.png> <size>\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(arguments[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "make_icon: %s is not a picture\n", qPrintable(arguments[1]));
        return 1;
    }
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QFile out(arguments[2]);
    const auto written = [&out](const QByteArray &data) {
        if (out.open(QIODevice::WriteOnly) && out.write(data) == data.size())
            return 0;
        std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(out.fileName()));
        return 1;
    };
    if (oneImage)
        return written(drawnAsPng(renderer, imageSize));

    std::vector<QByteArray> images;
    for (const int size : sizes)
        images.push_back(drawnAsPng(renderer, size));

    // The icon directory, one entry per size, then the images.
    constexpr int directorySize = 6, entrySize = 16;
    QByteArray icon;
    append16(icon, 0);
    append16(icon, 1);
    append16(icon, quint16(images.size()));
    quint32 offset = directorySize + entrySize * quint32(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        icon.append(char(size < 256 ? size : 0)); // 0 stands for 256
        icon.append(char(size < 256 ? size : 0));
        icon.append(char(0)); // no palette
        icon.append(char(0));
        append16(icon, 1); // planes
        append16(icon, 32); // bits per pixel
        append32(icon, quint32(images[i].size()));
        append32(icon, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        icon.append(image);
    return written(icon);
}
