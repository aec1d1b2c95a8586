// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SvgIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace {
class SvgIconEngine : public QIconEngine
{
public:
    explicit SvgIconEngine(const QString &source)
        : m_source(source)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        if (!m_renderer) {
            m_renderer = std::make_unique<QSvgRenderer>(m_source);
            m_renderer->setAspectRatioMode(Qt::KeepAspectRatio);
        }
        m_renderer->render(painter, rect);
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

    QIconEngine *clone() const override { return new SvgIconEngine(m_source); }
    QString key() const override { return QStringLiteral("DimerelloSvgIcon"); }
    bool isNull() override { return m_source.isEmpty(); }

private:
    QString m_source;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QPixmap m_drawn;
};
} // namespace

QIcon svgIcon(const QString &source)
{
    return QIcon(new SvgIconEngine(source));
}
