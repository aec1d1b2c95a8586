// SPDX-License-Identifier: GPL-3.0-or-later
#include "Credits.h"
#include "MainUnit.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

using namespace Qt::StringLiterals;

// Opens the credits window by clicking the exercise's "Button1", and checks how it looks, takes
// the focus, closes and comes back. init() builds a new pair of windows for each test row and
// gives the main window a plain pointer to the credits form, which the fixture goes on owning.
// openWithInformazioni() shows that one form and waits until it is active, so a test can read the
// focus or send keys straight after it.
class TestAbout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensBesideTheExercise();
    void opensAsDeclared();
    void layout_data();
    void layout();
    void memoWrapsLongLines();
    void openingAgainRaisesTheSameWindow();
    void informazioniBringsBackAMinimisedWindow();
    void closing_data();
    void closing();
    void typedTextStaysUntilTheEnd();

private:
    void openWithInformazioni();
    QPlainTextEdit *memo() const { return m_about->findChild<QPlainTextEdit *>(u"Memo1"_s); }

    std::unique_ptr<TMainForm> m_main;
    std::unique_ptr<TForm1> m_about;
};

void TestAbout::init()
{
    m_main = std::make_unique<TMainForm>();
    m_about = std::make_unique<TForm1>();
    m_main->setAboutForm(m_about.get());
    m_main->show();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus checks need this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    QVERIFY(!m_about->isVisible());
}

void TestAbout::cleanup()
{
    m_about.reset();
    m_main.reset();
}

void TestAbout::openWithInformazioni()
{
    // Both windows have a child named "Button1": looked up from m_main it opens the credits,
    // looked up from m_about it is "Chiudi".
    clickThroughWindow(m_main->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(m_about.get()));
}

void TestAbout::opensBesideTheExercise()
{
    openWithInformazioni();
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_main->isVisible() && m_main->isEnabled());
    // The exercise still answers while the credits are open.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    clickThroughWindow(m_main->findChild<QPushButton *>(u"cdmPlay"_s), Qt::LeftButton);
    QVERIFY(m_main->findChild<QPushButton *>(u"cdmStop"_s)->isEnabled());
    QVERIFY(m_about->isVisible());
}

void TestAbout::opensAsDeclared()
{
    openWithInformazioni();
    QCOMPARE(m_about->windowTitle(), u"Autore"_s);
    // No window manager here, so the client area takes the outer size.
    QCOMPARE(m_about->frameGeometry(), QRect(192, 183, 396, 252));
    const Qt::WindowFlags flags = m_about->windowFlags();
    QVERIFY(!flags.testFlag(Qt::CustomizeWindowHint));
    QCOMPARE(m_about->minimumSize(), QSize(0, 0));

    // Comparing the split list checks the blank second and fourth lines too, and a trailing
    // newline would fail as a sixth entry.
    QCOMPARE(memo()->toPlainText().split(u'\n'),
             (QStringList {u"AUTORE . "_s + QString::fromUtf16(Credits::authorName).toUpper(),
                           QString(), u"HOME PAGE  "_s + QString::fromUtf16(Credits::homePage),
                           QString(), u"email: "_s + QString::fromUtf16(Credits::email)}));
    QCOMPARE(QApplication::focusWidget(), memo());
    QVERIFY(!memo()->isReadOnly());
    QCOMPARE(memo()->verticalScrollBar()->isVisible(), false);

    const QImage seen = m_about->grab().toImage();
    // (20, 20) lies outside the bevel and the memo, so it shows the window's own colour. (300,
    // 146) lies in the memo, which covers x 72 to 312 and y 40 to 152.
    QCOMPARE(seen.pixelColor(20, 20), QColor(192, 220, 192));
    QCOMPARE(seen.pixelColor(300, 146), memo()->palette().color(QPalette::ToolTipBase));
    // Tab goes from the memo to "Chiudi".
    QTest::keyClick(memo(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_about->findChild<QPushButton *>(u"Button1"_s));
}

void TestAbout::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // The memo sits inside the bevel with 16 pixels to spare on each side: 72 - 56 and 40 - 24 at
    // the top left, 329 - 313 and 169 - 153 at the bottom right.
    QTest::newRow("bevel") << u"Bevel1"_s << QRect(56, 24, 273, 145);
    QTest::newRow("memo") << u"Memo1"_s << QRect(72, 40, 241, 113);
    QTest::newRow("Chiudi") << u"Button1"_s << QRect(256, 192, 75, 25);
}

void TestAbout::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    openWithInformazioni();
    QWidget *component = m_about->findChild<QWidget *>(name);
    QVERIFY(component);
    QCOMPARE(QRect(component->mapTo(m_about.get(), QPoint(0, 0)), component->size()), geometry);
    // The bevel is a sunken frame: its top-left edge is darker than the window.
    const QImage seen = m_about->grab().toImage();
    // x 56 is the bevel's first column, and y 100 lies within its height of 24 to 168.
    QVERIFY(seen.pixelColor(56, 100).lightness() < QColor(192, 220, 192).lightness());
}

// A line longer than the memo is wide goes on below; the memo never scrolls sideways.
void TestAbout::memoWrapsLongLines()
{
    openWithInformazioni();
    QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo(), Qt::Key_Return);
    typeText(memo(), u"Una riga scritta dalla maestra che non entra nella larghezza"_s);
    const QTextBlock typed = memo()->document()->lastBlock();
    // A block is one paragraph, so more than one line in its layout comes from wrapping and not
    // from Return.
    QVERIFY(typed.layout()->lineCount() > 1);
    QVERIFY(!memo()->horizontalScrollBar()->isVisible());
    QCOMPARE(memo()->horizontalScrollBar()->maximum(), 0);
}

void TestAbout::openingAgainRaisesTheSameWindow()
{
    openWithInformazioni();
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    openWithInformazioni();
    int credits = 0;
    // topLevelWidgets() lists hidden windows too, so a second credits form would be counted even
    // if it were not shown.
    for (QWidget *window : QApplication::topLevelWidgets())
        credits += qobject_cast<TForm1 *>(window) != nullptr;
    QCOMPARE(credits, 1);
    QVERIFY(m_about->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), memo());
}

void TestAbout::informazioniBringsBackAMinimisedWindow()
{
    openWithInformazioni();
    m_about->showMinimized();
    QTRY_VERIFY(m_about->isMinimized());
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    openWithInformazioni();
    QVERIFY(!m_about->isMinimized());
    QCOMPARE(QApplication::focusWidget(), memo());
}

void TestAbout::closing_data()
{
    QTest::addColumn<bool>("byTitleBar");
    QTest::newRow("Chiudi") << false;
    QTest::newRow("the title bar's close button") << true;
}

void TestAbout::closing()
{
    QFETCH(bool, byTitleBar);
    openWithInformazioni();
    // A QPointer turns null when its object is deleted, which lets the check below tell a form
    // that was hidden from one that was destroyed while m_about still owned it.
    QPointer<TForm1> about = m_about.get();
    if (byTitleBar)
        about->windowHandle()->close();
    else
        clickThroughWindow(about->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    QTRY_VERIFY(!about->isVisible());
    QVERIFY(about);
    QVERIFY(m_main->isVisible());
    // And it opens again.
    openWithInformazioni();
    QCOMPARE(QApplication::focusWidget(), memo());
}

void TestAbout::typedTextStaysUntilTheEnd()
{
    openWithInformazioni();
    // Ctrl+End puts the cursor behind the last character, so the typed words end the text and
    // endsWith() can find them.
    QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
    typeText(memo(), u" grazie!"_s);
    clickThroughWindow(m_about->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    QTRY_VERIFY(!m_about->isVisible());
    openWithInformazioni();
    QVERIFY(memo()->toPlainText().endsWith(u" grazie!"_s));
}

DIMERELLO_TEST_MAIN(TestAbout)
#include "tst_about.moc"
