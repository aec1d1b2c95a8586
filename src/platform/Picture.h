// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

#include <future>

// Shows a vector picture unscaled from the widget's top-left corner, cut at the widget's
// edges. It is drawn at the screen's pixel ratio, so it stays sharp on dense screens.
class Picture : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)
public:
    explicit Picture(QWidget *parent = nullptr);
    ~Picture() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);

    // The picture drawn for the given pixel ratio, cut to at most `logicalSize` logical
    // pixels (the picture's own size when empty).
    static QImage render(const QString &source, qreal devicePixelRatio, QSize logicalSize = {});

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize shownSize() const;

    QString m_source;
    QImage m_rendered;
    QSize m_renderedFor;
    // Drawing starts as soon as the source is known, on another core, while the rest of
    // the window is being built.
    std::future<QImage> m_pending;
};
