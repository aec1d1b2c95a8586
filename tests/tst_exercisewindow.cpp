// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainUnit.h"
#include "TestSupport.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/Selector.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {
const QStringList answerLabels {u"LabelCo"_s, u"LabelEv"_s, u"LabelEa"_s, u"LabelEs"_s,
                                u"LabelFl"_s};
}

class TestExerciseWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void startState();
    void layout_data();
    void layout();
    void window();
    void colours_data();
    void colours();
    void termsLongerThanTheLabelAreCut();
    void contextMenuShowsItsCaptionsAsWritten();
    void listRowsHaveTheSelectorsHeight();
    void fonts_data();
    void fonts();
    void instructionIsOneCentredMaroonLine();
    void altCCloses();
    void glyphsNeedNoImagePlugin();

private:
    template<typename T = QWidget> T *component(const QString &name) const
    {
        return m_form->findChild<T *>(name);
    }

    std::unique_ptr<TMainForm> m_form;
};

void TestExerciseWindow::initTestCase()
{
    // The icons must be drawn without Qt's image plugins, which Debian 13 packages apart
    // and a lab machine may lack: none is found from here on.
    QCoreApplication::setLibraryPaths({});
}

void TestExerciseWindow::init()
{
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestExerciseWindow::cleanup()
{
    m_form.reset();
}

void TestExerciseWindow::startState()
{
    for (const QString &name : answerLabels)
        QVERIFY2(component<QLabel>(name)->text().isEmpty(), qPrintable(name));

    auto *selector = component<Selector>(u"ComboBox1"_s);
    QCOMPARE(selector->currentText(), u"Selezionare :"_s);
    QCOMPARE(selector->currentIndex(), -1);
    QStringList entries;
    for (int i = 0; i < selector->count(); ++i)
        entries.append(selector->itemText(i));
    QCOMPARE(entries,
             (QStringList {u"Decina"_s, u"Unità"_s, u"1 Addendo"_s, u"2 Addendo"_s,
                           u"Somma o totale"_s}));

    QVERIFY(selector->isEnabled());
    QVERIFY(component(u"cdmPlay"_s)->isEnabled());
    QVERIFY(!component(u"cdmStop"_s)->isEnabled());
    QCOMPARE(QApplication::focusWidget(), selector);
    QCOMPARE(m_form->score(), 0);
    QCOMPARE(m_form->lastShownIndex(), 0);
}

void TestExerciseWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    const auto row = [](const char *name, int x, int y, int width, int height) {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, y, width, height);
    };
    row("Image1", 0, 104, 726, 393);
    row("LabelCo", 8, 152, 89, 13);
    row("LabelFl", 128, 352, 89, 13);
    row("LabelEv", 112, 144, 81, 13);
    row("LabelEa", 192, 200, 97, 13);
    row("LabelEs", 192, 256, 105, 13);
    row("Label2", 144, 80, 329, 25);
    row("Image2", 512, 40, 73, 121);
    row("ToolBar1", 0, 0, 607, 30);
    row("ComboBox1", 0, 3, 217, 21);
    row("cdmPlay", 233, 2, 81, 24);
    row("cdmStop", 314, 2, 75, 24);
    row("BitBtn1", 389, 2, 59, 24);
    row("Button1", 448, 2, 153, 24);
}

void TestExerciseWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QWidget *widget = component(name);
    QVERIFY(widget);
    QCOMPARE(QRect(widget->mapTo(m_form.get(), QPoint(0, 0)), widget->size()), geometry);
}

void TestExerciseWindow::window()
{
    QCOMPARE(m_form->windowTitle(), u"Dimerello"_s);
    QCOMPARE(m_form->size(), QSize(607, 393));
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    const QPoint offCentre =
        m_form->geometry().center() - m_form->screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2, "the window is not centred on the screen");

    // The heading and the name under the figure stand where the form puts them and take
    // the size of their texts.
    for (const auto &[name, position] :
         {std::pair {u"Label1"_s, QPoint(192, 40)}, std::pair {u"Label3"_s, QPoint(520, 168)}}) {
        auto *label = component<QLabel>(name);
        QCOMPARE(label->pos(), position);
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(!label->text().isEmpty());
    }
    QCOMPARE(component<QLabel>(u"Label1"_s)->text(), u"DIMERELLO"_s);
}

void TestExerciseWindow::colours_data()
{
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<QColor>("colour");
    const QColor yellow(255, 255, 0);
    const QColor purple(128, 0, 128);
    const QColor blue(0, 84, 227);
    QTest::newRow("background beside the heading") << QPoint(460, 60) << yellow;
    QTest::newRow("tool bar between the selector and the buttons") << QPoint(225, 15) << purple;
    QTest::newRow("tool bar below the buttons") << QPoint(500, 28) << purple;
    QTest::newRow("empty LabelCo") << QPoint(50, 158) << blue;
    QTest::newRow("empty LabelEv") << QPoint(150, 150) << blue;
    QTest::newRow("empty LabelEa") << QPoint(240, 206) << blue;
    QTest::newRow("empty LabelEs") << QPoint(240, 262) << blue;
    QTest::newRow("empty LabelFl") << QPoint(170, 358) << blue;
}

void TestExerciseWindow::colours()
{
    QFETCH(QPoint, where);
    QFETCH(QColor, colour);
    const QImage seen = m_form->grab().toImage();
    QCOMPARE(seen.pixelColor(where * seen.devicePixelRatio()), colour);
}

void TestExerciseWindow::termsLongerThanTheLabelAreCut()
{
    auto *label = component<QLabel>(u"LabelFl"_s);
    auto *selector = component<QComboBox>(u"ComboBox1"_s);
    chooseFromList(selector, 4);
    // Editing the field browses too: the chosen label takes the longer text.
    QTest::keyClick(selector->lineEdit(), Qt::Key_End);
    QTest::keyClicks(selector->lineEdit(), u" e resto"_s);
    QCOMPARE(label->text(), u"Somma o totale e resto"_s);
    QCOMPARE(label->size(), QSize(89, 13));
    QCOMPARE(label->pos(), QPoint(128, 352));
    // Yellow text reaches the label's right edge, and nothing is drawn past it.
    const QImage seen = m_form->grab().toImage();
    const auto isText = [&](int x, int y) {
        const QColor c = seen.pixelColor(x, y);
        return c.red() > 128 && c.blue() < 128;
    };
    bool textAtRightEdge = false;
    for (int y = 352; y < 365; ++y)
        textAtRightEdge = textAtRightEdge || isText(214, y) || isText(215, y) || isText(216, y);
    QVERIFY(textAtRightEdge);
    for (int y = 352; y < 365; ++y)
        QCOMPARE(seen.pixelColor(217, y), QColor(255, 255, 0));
}

void TestExerciseWindow::contextMenuShowsItsCaptionsAsWritten()
{
    auto *label = component<QLabel>(u"LabelEa"_s);
    auto *menu = component<PopupMenu>(u"PopupMenu1"_s);
    clickThroughWindow(label, Qt::RightButton);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->popupComponent(), label);
    QStringList shown;
    for (const QAction *entry : menu->actions())
        shown.append(entry->text());
    QCOMPARE(shown,
             (QStringList {u"Condensazione"_s, u"Evaporazione"_s, u"Fiamma"_s, u"Acqua salata"_s,
                           u"Acqua pura"_s, u"Torchon humide"_s}));
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
}

void TestExerciseWindow::listRowsHaveTheSelectorsHeight()
{
    auto *selector = component<Selector>(u"ComboBox1"_s);
    const auto rowHeights = [selector] {
        selector->showPopup();
        QAbstractItemView *list = selector->view();
        QList<int> heights;
        if (QTest::qWaitFor([list] { return list->isVisible(); })) {
            for (int row = 0; row < selector->count(); ++row)
                heights.append(list->visualRect(list->model()->index(row, 0)).height());
        }
        selector->hidePopup();
        return heights;
    };
    // The height is the selector's own setting, whatever the font would ask for.
    QFont large = selector->font();
    large.setPointSize(20);
    selector->setFont(large);
    QCOMPARE(rowHeights(), QList<int>(5, 13));
    selector->setItemHeight(20);
    QCOMPARE(rowHeights(), QList<int>(5, 20));
}

void TestExerciseWindow::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    for (const QString &label : answerLabels)
        QTest::newRow(qPrintable(label)) << label << 11 << true << false;
    QTest::newRow("heading") << u"Label1"_s << 32 << true << true;
    QTest::newRow("instruction") << u"Label2"_s << 13 << true << false;
    QTest::newRow("name under the figure") << u"Label3"_s << 11 << true << false;
    QTest::newRow("Nuovo") << u"cdmPlay"_s << 11 << false << false;
}

void TestExerciseWindow::fonts()
{
    QFETCH(QString, name);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const QFontInfo font(component(name)->font());
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.family(), u"Liberation Sans"_s);
}

// The instruction: maroon on the window's yellow, on one line, centred in its box.
void TestExerciseWindow::instructionIsOneCentredMaroonLine()
{
    const QRect box(144, 80, 329, 25);
    const QImage seen = m_form->grab().toImage();
    QRect ink;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = seen.pixelColor(x, y);
            if (c == QColor(128, 0, 0))
                ink |= QRect(x, y, 1, 1);
            else
                QVERIFY2(c.red() >= 128 && c.blue() == 0,
                         qPrintable(u"(%1, %2) %3"_s.arg(x).arg(y).arg(c.name())));
        }
    }
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.height() <= 13, "the instruction wraps onto a second line");
    // The two blanks at the end take part in the centring.
    const int blanks = 2 * QFontMetrics(component(u"Label2"_s)->font()).horizontalAdvance(u' ');
    const int offCentre = (ink.center().x() + blanks / 2) - box.center().x();
    QVERIFY2(std::abs(offCentre) <= 2, qPrintable(QString::number(offCentre)));
}

void TestExerciseWindow::altCCloses()
{
    QTest::keyClick(m_form->windowHandle(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!m_form->isVisible());
}

void TestExerciseWindow::glyphsNeedNoImagePlugin()
{
    const auto hasInk = [](const QIcon &icon, int size) {
        const QImage drawn = icon.pixmap(QSize(size, size), 2.0).toImage();
        int opaque = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                opaque += qAlpha(drawn.pixel(x, y)) == 255;
        return drawn.size() == QSize(2 * size, 2 * size) && opaque > size * size / 2;
    };
    QVERIFY2(hasInk(component<QPushButton>(u"BitBtn1"_s)->icon(), 16), "Chiudi has no door");
}

DIMERELLO_TEST_MAIN(TestExerciseWindow)
#include "tst_exercisewindow.moc"
