// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QWidget>

// Shows a vector picture unscaled from the widget's top-left corner, cut at the widget's
// edges. It is drawn at the screen's pixel ratio, so it stays sharp on dense screens.
class Picture : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)
public:
    explicit Picture(QWidget *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);

    // The picture at its own size in logical pixels, drawn for the given pixel ratio.
    static QPixmap render(const QString &source, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_source;
    QPixmap m_rendered;
};
