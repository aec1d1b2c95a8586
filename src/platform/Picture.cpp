// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Picture.h"

#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace {
QAccessibleInterface *accessiblePicture(const QString &className, QObject *object)
{
    if (className == u"Picture"_s && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    return nullptr;
}
} // namespace

Picture::Picture(QWidget *parent)
    : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessiblePicture);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Picture::setSource(const QString &source)
{
    m_source = source;
    m_rendered = QPixmap();
    update();
}

QPixmap Picture::render(const QString &source, qreal devicePixelRatio)
{
    QSvgRenderer renderer(source);
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty())
        return {};
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return pixmap;
}

void Picture::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    if (m_rendered.isNull() || m_rendered.devicePixelRatio() != ratio)
        m_rendered = render(m_source, ratio);
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // Where the picture is smaller than the widget, the window's background shows.
    const QRect covered(QPoint(0, 0), m_rendered.deviceIndependentSize().toSize());
    for (const QRect &uncovered : QRegion(rect()).subtracted(covered))
        painter.fillRect(uncovered, palette().window());
    painter.drawPixmap(0, 0, m_rendered);
}
