// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pictures/Picture.h"

#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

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
    m_picture = RecordedPicture(source);
    update();
}

void Picture::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // The window's background goes under the whole picture: where the picture is smaller
    // than the widget it shows, and at a fractional scale factor the picture's last row
    // and column of device pixels are only partly covered.
    painter.fillRect(rect(), palette().window());
    m_picture.paint(painter, QRectF(QPointF(0, 0), m_picture.size()));
}
