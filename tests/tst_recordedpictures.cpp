// SPDX-License-Identifier: GPL-3.0-or-later
// Runs once per scale factor (QT_SCALE_FACTOR 1, 1.25, 1.5, 2 and 3): what the program
// draws from its recorded pictures, against what Qt's SVG renderer draws from their
// sources at the same pixel ratio.
#include "MainUnit.h"
#include "TestSupport.h"
#include "platform/pictures/Picture.h"
#include "platform/pictures/PictureIcon.h"

#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace {
QString sourceOf(const QString &name)
{
    return u"%1/%2.svg"_s.arg(QStringLiteral(DIMERELLO_ASSETS), name);
}

// The SVG renderer's drawing of the picture over `background`, in an image like `seen`.
QImage drawnFromSource(const QString &name, const QImage &seen, const QColor &background,
                       const QRectF &target)
{
    QImage reference(seen.size(), seen.format());
    reference.setDevicePixelRatio(seen.devicePixelRatio());
    reference.fill(background);
    QSvgRenderer renderer(sourceOf(name));
    QPainter painter(&reference);
    renderer.render(&painter, target);
    return reference;
}

// A pixel lies on an anti-aliased edge where its neighbours are not all of its colour.
bool onAnEdge(const QImage &image, int x, int y)
{
    const QRgb colour = image.pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint neighbour(x + dx, y + dy);
            if (image.rect().contains(neighbour) && image.pixel(neighbour) != colour)
                return true;
        }
    }
    return false;
}

struct Difference
{
    int edgePixels = 0;
    int differing = 0;
    int offTheEdges = 0;
    int largest = 0;
    QString describe() const
    {
        return u"%1 of %2 edge pixels differ, %3 off the edges, by up to %4"_s.arg(differing)
            .arg(edgePixels)
            .arg(offTheEdges)
            .arg(largest);
    }
};

Difference compare(const QImage &seen, const QImage &reference)
{
    Difference d;
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const bool edge = onAnEdge(reference, x, y);
            d.edgePixels += edge;
            const QRgb a = seen.pixel(x, y), b = reference.pixel(x, y);
            if (a == b)
                continue;
            ++d.differing;
            d.offTheEdges += !edge;
            d.largest =
                std::max({d.largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    }
    return d;
}

// The replayed paths meet the same rasteriser as the SVG renderer's, through the same
// transforms composed in another order. On the window's paper, the exercise and the figure
// come out identical at every factor, and so do the icons at 1, 2 and 3. Drawn on nothing
// at 1.25 and 1.5, some anti-aliased edge pixels of the window icon come out one level apart
// in 255: 68 of its 1117 edge pixels at 1.25, 84 of 1291 at 1.5. So up to a fifth of the
// edge pixels may differ, by one level; a pixel inside a shape or on the paper never may.
void verifyAlike(const QImage &seen, const QImage &reference)
{
    QCOMPARE(seen.size(), reference.size());
    const Difference d = compare(seen, reference);
    qInfo("%s", qPrintable(d.describe()));
    QVERIFY2(d.offTheEdges == 0 && d.largest <= 1 && d.differing * 5 <= d.edgePixels,
             qPrintable(d.describe()));
}
} // namespace

class TestRecordedPictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shownLikeTheirSources_data();
    void shownLikeTheirSources();
    void iconsLikeTheirSources_data();
    void iconsLikeTheirSources();

private:
    std::unique_ptr<TMainForm> m_form;
    qreal m_factor = 1;
};

void TestRecordedPictures::initTestCase()
{
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_factor = m_form->devicePixelRatio();
    QCOMPARE(m_factor, qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_s).toDouble());
}

void TestRecordedPictures::shownLikeTheirSources_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("name");
    QTest::newRow("exercise") << u"Image1"_s << u"exercise"_s;
    QTest::newRow("figure") << u"Image2"_s << u"figure"_s;
}

// As the exercise window paints them: on its paper, cut at the widgets' edges.
void TestRecordedPictures::shownLikeTheirSources()
{
    QFETCH(QString, widget);
    QFETCH(QString, name);
    auto *picture = m_form->findChild<Picture *>(widget);
    QVERIFY(picture);
    const QImage seen = picture->grab().toImage();
    QCOMPARE(seen.devicePixelRatio(), m_factor);
    const QSize size = QSvgRenderer(sourceOf(name)).defaultSize();
    const QImage reference = drawnFromSource(name, seen, picture->palette().window().color(),
                                             QRectF(QPointF(0, 0), size));
    verifyAlike(seen, reference);
}

void TestRecordedPictures::iconsLikeTheirSources_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("window icon") << u"icon"_s;
    QTest::newRow("close glyph") << u"close"_s;
}

// As the task bar and the close button ask for them: at the picture's own size, on
// nothing.
void TestRecordedPictures::iconsLikeTheirSources()
{
    QFETCH(QString, name);
    const QSize size = QSvgRenderer(sourceOf(name)).defaultSize();
    const QImage seen = pictureIcon(u":/pictures/%1.picture"_s.arg(name))
                            .pixmap(size)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(seen.size(), (QSizeF(size) * m_factor).toSize());
    const QImage reference =
        drawnFromSource(name, seen, Qt::transparent, QRectF(QPointF(0, 0), size));
    verifyAlike(seen, reference);
}

DIMERELLO_TEST_MAIN(TestRecordedPictures)
#include "tst_recordedpictures.moc"
