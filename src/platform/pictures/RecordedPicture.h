// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPicture>

class QPainter;

// A picture recorded at build time from its SVG source: the paths, pens and brushes that
// Qt's SVG renderer painted for it, which Qt Gui replays by itself at any scale.
class RecordedPicture
{
public:
    RecordedPicture() = default;
    explicit RecordedPicture(const QString &source);

    bool isNull() const { return m_size.isEmpty(); }
    // The picture's own size, in logical pixels.
    QSize size() const { return m_size; }

    // Draws the whole picture stretched over `target`, in the painter's coordinates.
    void paint(QPainter &painter, const QRectF &target) const;

private:
    QPicture m_recording;
    QSize m_size;
};
