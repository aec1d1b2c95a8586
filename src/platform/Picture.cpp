// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Picture.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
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

Picture::~Picture() = default;

void Picture::setSource(const QString &source)
{
    m_source = source;
    m_rendered = QImage();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    m_renderedFor = shownSize();
    m_pending = std::async(std::launch::async, [source, ratio, shown = m_renderedFor] {
        return render(source, ratio, shown);
    });
    update();
}

QImage Picture::render(const QString &source, qreal devicePixelRatio, QSize logicalSize)
{
    QSvgRenderer renderer(source);
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty())
        return {};
    const QSize shown = logicalSize.isEmpty() ? size : size.boundedTo(logicalSize);
    QImage image(shown * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

// Only what lies inside the parent can ever show; the exercise picture reaches well past
// the window's edges.
QSize Picture::shownSize() const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return size();
    return rect().intersected(parent->rect().translated(-pos())).size();
}

void Picture::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    if (m_pending.valid())
        m_rendered = m_pending.get();
    if (m_rendered.isNull() || m_rendered.devicePixelRatio() != ratio
        || m_renderedFor != shownSize()) {
        m_renderedFor = shownSize();
        m_rendered = render(m_source, ratio, m_renderedFor);
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // The window's background goes under the whole picture: where the picture is smaller
    // than the widget it shows, and at a fractional scale factor the picture's last row
    // and column of device pixels are only partly covered.
    painter.fillRect(rect(), palette().window());
    painter.drawImage(0, 0, m_rendered);
}
