// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pictures/RecordedPicture.h"

#include <QPainter>

RecordedPicture::RecordedPicture(const QString &source)
{
    if (m_recording.load(source))
        m_size = m_recording.boundingRect().size();
}

void RecordedPicture::paint(QPainter &painter, const QRectF &target) const
{
    if (isNull())
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / m_size.width(), target.height() / m_size.height());
    painter.drawPicture(0, 0, m_recording);
    painter.restore();
}
