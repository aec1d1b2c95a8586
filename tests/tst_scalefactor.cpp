// SPDX-License-Identifier: GPL-3.0-or-later
// Runs once per scale factor (QT_SCALE_FACTOR from 1 to 3 in quarter steps), as laptops
// and projectors set them: at a fractional factor a picture's last row or column of device
// pixels is only partly covered, and nothing of it may show as a seam.
#include "MainUnit.h"
#include "TestSupport.h"

#include <cmath>

using namespace Qt::StringLiterals;

class TestScaleFactor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void noSeamAtThePicturesEdges_data();
    void noSeamAtThePicturesEdges();

private:
    std::unique_ptr<TMainForm> m_form;
    QImage m_seen;
    qreal m_factor = 1;
};

void TestScaleFactor::initTestCase()
{
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_factor = m_form->devicePixelRatio();
    QCOMPARE(m_factor, qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_s).toDouble());
    m_seen = m_form->grab().toImage();
    QCOMPARE(m_seen.size(), (QSizeF(607, 393) * m_factor).toSize());
    m_seen.save(u"%1/scale-%2.png"_s.arg(QStringLiteral(DIMERELLO_ARTEFACTS)).arg(m_factor));
}

void TestScaleFactor::noSeamAtThePicturesEdges_data()
{
    // A band of logical pixels across each edge where both the picture and what lies
    // beyond it are plain paper.
    QTest::addColumn<QRectF>("band");
    // The cartoon figure: drawn 73 x 117 at 512, 40, in a component 121 high.
    QTest::newRow("figure, top") << QRectF(512, 39, 73, 2);
    QTest::newRow("figure, bottom of the drawing") << QRectF(512, 156, 20, 2);
    QTest::newRow("figure, bottom of the component") << QRectF(505, 160, 90, 2);
    QTest::newRow("figure, left") << QRectF(511, 40, 2, 40);
    QTest::newRow("figure, right") << QRectF(584, 130, 2, 30);
    // The exercise picture: from 0, 104 to the window's right and bottom edges.
    QTest::newRow("exercise, top") << QRectF(0, 103, 140, 2);
    QTest::newRow("exercise, bottom") << QRectF(0, 391, 607, 2);
    QTest::newRow("exercise, right") << QRectF(605, 130, 2, 263);
}

void TestScaleFactor::noSeamAtThePicturesEdges()
{
    QFETCH(QRectF, band);
    const QColor paper(255, 255, 0);
    const QRect device(
        QPoint(int(std::floor(band.left() * m_factor)), int(std::floor(band.top() * m_factor))),
        QPoint(int(std::ceil(band.right() * m_factor)) - 1,
               int(std::ceil(band.bottom() * m_factor)) - 1));
    const QRect inside = device.intersected(m_seen.rect());
    QVERIFY(!inside.isEmpty());
    QStringList seams;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (m_seen.pixelColor(x, y) != paper && seams.size() < 4)
                seams.append(u"(%1, %2) %3"_s.arg(x).arg(y).arg(m_seen.pixelColor(x, y).name()));
        }
    }
    QVERIFY2(seams.isEmpty(), qPrintable(seams.join(u", "_s)));
}

DIMERELLO_TEST_MAIN(TestScaleFactor)
#include "tst_scalefactor.moc"
