// SPDX-License-Identifier: GPL-3.0-or-later
// Runs with QT_SCALE_FACTOR=2: a screen of twice the density of the one the window was
// laid out for.
#include "MainUnit.h"
#include "TestSupport.h"

#include <QLabel>

using namespace Qt::StringLiterals;

class TestHighDensity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void windowIsTwiceAsLarge();
    void layoutIsDoubled_data();
    void layoutIsDoubled();
    void picturesAreDrawnAtTheScreensResolution();

private:
    std::unique_ptr<TMainForm> m_form;
    QImage m_seen;
};

void TestHighDensity::initTestCase()
{
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->devicePixelRatio(), 2.0);
    m_seen = m_form->grab().toImage();
}

void TestHighDensity::windowIsTwiceAsLarge()
{
    QCOMPARE(m_seen.size(), QSize(1214, 786));
    QCOMPARE(m_form->windowHandle()->size() * m_form->devicePixelRatio(), QSize(1214, 786));
}

void TestHighDensity::layoutIsDoubled_data()
{
    QTest::addColumn<QPoint>("at96dpi");
    QTest::addColumn<QColor>("colour");
    const QColor blue(0, 84, 227), purple(128, 0, 128), yellow(255, 255, 0);
    // Corners of LabelCo (8, 152, 89 x 13) and of the tool bar's gap at 217.
    QTest::newRow("LabelCo, top left") << QPoint(8, 152) << blue;
    QTest::newRow("LabelCo, bottom right") << QPoint(96, 164) << blue;
    QTest::newRow("left of LabelCo") << QPoint(7, 158) << yellow;
    QTest::newRow("below LabelCo") << QPoint(50, 165) << yellow;
    QTest::newRow("LabelFl, bottom right") << QPoint(216, 364) << blue;
    QTest::newRow("right of LabelFl") << QPoint(217, 358) << yellow;
    QTest::newRow("tool bar gap") << QPoint(220, 15) << purple;
    QTest::newRow("below the tool bar") << QPoint(220, 30) << yellow;
}

void TestHighDensity::layoutIsDoubled()
{
    QFETCH(QPoint, at96dpi);
    QFETCH(QColor, colour);
    // Both device pixels of the logical pixel, so the edges fall where the layout doubled.
    QCOMPARE(m_seen.pixelColor(at96dpi * 2), colour);
    QCOMPARE(m_seen.pixelColor(at96dpi * 2 + QPoint(1, 1)), colour);
}

// A picture enlarged from 96 dpi would be made of uniform 2 x 2 blocks; one drawn for
// the screen has finer detail along every stroke.
void TestHighDensity::picturesAreDrawnAtTheScreensResolution()
{
    const auto countDetail = [&](const QRect &area) {
        int blocks = 0;
        for (int y = area.top(); y < area.bottom(); y += 2) {
            for (int x = area.left(); x < area.right(); x += 2) {
                const QRgb c = m_seen.pixel(x, y);
                blocks += c != m_seen.pixel(x + 1, y) || c != m_seen.pixel(x, y + 1)
                    || c != m_seen.pixel(x + 1, y + 1);
            }
        }
        return blocks;
    };
    // The column addition (client 0, 104 to 190, 393) and the figure (512, 40, 73 x 121).
    QVERIFY2(countDetail(QRect(0, 208, 380, 578)) > 500, "the exercise picture is blocky");
    QVERIFY2(countDetail(QRect(1024, 80, 146, 242)) > 200, "the cartoon figure is blocky");
}

DIMERELLO_TEST_MAIN(TestHighDensity)
#include "tst_highdensity.moc"
