// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainUnit.h"
#include "TestSupport.h"
#include "platform/pictures/RecordedPicture.h"

using namespace Qt::StringLiterals;

namespace {
enum class Ink { Red, Black };

// The drawn content of the exercise picture, in picture pixels, as inclusive boxes.
struct Mark
{
    const char *what;
    Ink ink;
    QRect box;
    // Digits and the rule span their rows; letters and signs may stand lower or shorter.
    bool fillsRows;
};

QRect box(int left, int right, int top, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

const Mark marks[] = {
    {"da", Ink::Red, box(14, 77, 7, 38), true},
    {"u", Ink::Black, box(100, 132, 7, 38), false},
    {"1 of 17", Ink::Red, box(28, 44, 79, 107), true},
    {"7 of 17", Ink::Black, box(93, 110, 79, 107), true},
    {"plus", Ink::Black, box(140, 160, 79, 107), false},
    {"1 of 10", Ink::Red, box(28, 44, 146, 172), true},
    {"0 of 10", Ink::Black, box(89, 110, 146, 172), true},
    {"equals", Ink::Black, box(140, 160, 146, 172), false},
    {"rule", Ink::Black, box(5, 183, 199, 202), true},
    {"2 of 27", Ink::Red, box(35, 51, 232, 256), true},
    {"7 of 27", Ink::Black, box(92, 107, 232, 256), true},
};

// Ink over the yellow paper, with anti-aliased edges: a pixel counts once it is clearly
// darker than the paper, red where red outweighs green.
bool isInk(QColor c)
{
    return c.green() < 200;
}
bool isRed(QColor c)
{
    return isInk(c) && c.red() - c.green() > 60;
}
bool isBlack(QColor c)
{
    return isInk(c) && c.red() - c.green() < 20;
}

constexpr int imageTop = 104;
} // namespace

class TestPictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void exerciseMarks_data();
    void exerciseMarks();
    void exerciseHasNoInkOutsideItsMarks();
    void figureIsAChildInAPinkDress();

private:
    std::unique_ptr<TMainForm> m_form;
    QImage m_seen;
};

void TestPictures::initTestCase()
{
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_seen = m_form->grab().toImage();
    QCOMPARE(m_seen.size(), QSize(607, 393));
}

void TestPictures::exerciseMarks_data()
{
    QTest::addColumn<int>("mark");
    for (int i = 0; i < int(std::size(marks)); ++i)
        QTest::newRow(marks[i].what) << i;
}

// Each mark is drawn in its own ink and fills its box to within a couple of pixels.
void TestPictures::exerciseMarks()
{
    QFETCH(int, mark);
    const Mark &m = marks[mark];
    QRect inked;
    int wrongInk = 0;
    for (int y = m.box.top(); y <= m.box.bottom(); ++y) {
        for (int x = m.box.left(); x <= m.box.right(); ++x) {
            const QColor c = m_seen.pixelColor(x, y + imageTop);
            const bool right = m.ink == Ink::Red ? isRed(c) : isBlack(c);
            const bool wrong = m.ink == Ink::Red ? isBlack(c) : isRed(c);
            if (right)
                inked |= QRect(x, y, 1, 1);
            wrongInk += wrong;
        }
    }
    QCOMPARE(wrongInk, 0);
    QVERIFY2(!inked.isEmpty(), "no ink in the box");
    const QMargins slack = QMargins(m.box.left() - inked.left(), m.box.top() - inked.top(),
                                    inked.right() - m.box.right(), inked.bottom() - m.box.bottom());
    // Horizontal extent: the mark spans its columns.
    QVERIFY2(-slack.left() <= 2 && -slack.right() <= 2,
             qPrintable(u"ink spans columns %1 to %2"_s.arg(inked.left()).arg(inked.right())));
    if (m.fillsRows) {
        QVERIFY2(-slack.top() <= 2 && -slack.bottom() <= 2,
                 qPrintable(u"ink spans rows %1 to %2"_s.arg(inked.top()).arg(inked.bottom())));
    }
}

void TestPictures::exerciseHasNoInkOutsideItsMarks()
{
    // The part of the picture that shows, less the answer labels, the instruction and
    // the tool bar that lie over it.
    QRegion covered;
    for (const QWidget *over : m_form->findChildren<QWidget *>()) {
        if (over->objectName() != u"Image1"_s && over->isVisible()
            && over->parentWidget() == m_form.get())
            covered += over->geometry();
    }
    QStringList strays;
    for (int y = imageTop; y < m_seen.height(); ++y) {
        for (int x = 0; x < m_seen.width(); ++x) {
            if (covered.contains(QPoint(x, y)) || !isInk(m_seen.pixelColor(x, y)))
                continue;
            const QPoint picturePoint(x, y - imageTop);
            const bool inAMark =
                std::any_of(std::begin(marks), std::end(marks), [&](const Mark &m) {
                    return m.box.adjusted(-1, -1, 1, 1).contains(picturePoint);
                });
            if (!inAMark && strays.size() < 5)
                strays.append(u"(%1, %2)"_s.arg(picturePoint.x()).arg(picturePoint.y()));
        }
    }
    QVERIFY2(strays.isEmpty(), qPrintable(strays.join(u' ')));
}

void TestPictures::figureIsAChildInAPinkDress()
{
    QCOMPARE(RecordedPicture(u":/pictures/figure.picture"_s).size(), QSize(86, 117));
    // The window shows the figure's left 73 columns, pink dress included.
    int pink = 0;
    for (int y = 40; y < 40 + 117; ++y) {
        for (int x = 512; x < 512 + 73; ++x) {
            const QColor c = m_seen.pixelColor(x, y);
            pink += c.red() > 230 && c.green() > 90 && c.green() < 160 && c.blue() > 150;
        }
    }
    QVERIFY2(pink > 500, qPrintable(QString::number(pink)));
    // Its corners are the window's yellow, so the figure has no visible edge.
    QCOMPARE(m_seen.pixelColor(512, 40), QColor(255, 255, 0));
    QCOMPARE(m_seen.pixelColor(584, 156), QColor(255, 255, 0));
}

DIMERELLO_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
