// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pictures/RecordedPicture.h"

#include <QWidget>

// Shows a recorded picture unscaled from the widget's top-left corner, cut at the widget's
// edges. It is drawn at the screen's pixel ratio, so it stays sharp on dense screens.
class Picture : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)
public:
    explicit Picture(QWidget *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_source;
    RecordedPicture m_picture;
};
