// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pictures/PictureIcon.h"

#include "platform/pictures/RecordedPicture.h"

#include <QIconEngine>
#include <QPainter>

namespace {
class PictureIconEngine : public QIconEngine
{
public:
    explicit PictureIconEngine(const QString &source)
        : m_source(source)
        , m_picture(source)
    { }

    // The picture keeps its proportions, centred in the rectangle.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        QRectF target(QPointF(0, 0),
                      QSizeF(m_picture.size()).scaled(rect.size(), Qt::KeepAspectRatio));
        target.moveCenter(QRectF(rect).center());
        m_picture.paint(*painter, target);
    }

    // Asked for in device pixels; QIcon sets the pixel ratio. The last one drawn is kept,
    // as a button asks for the same size at every repaint.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (m_drawn.size() != size) {
            QPixmap drawn(size);
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            paint(&painter, drawn.rect(), mode, state);
            painter.end();
            m_drawn = drawn;
        }
        return m_drawn;
    }

    QIconEngine *clone() const override { return new PictureIconEngine(m_source); }
    QString key() const override { return QStringLiteral("DimerelloPictureIcon"); }
    bool isNull() override { return m_picture.isNull(); }

private:
    QString m_source;
    RecordedPicture m_picture;
    QPixmap m_drawn;
};
} // namespace

QIcon pictureIcon(const QString &source)
{
    return QIcon(new PictureIconEngine(source));
}
