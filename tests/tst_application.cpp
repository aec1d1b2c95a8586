// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainUnit.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QPushButton>

#include <stdexcept>

using namespace Qt::StringLiterals;

class TestApplication : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void errorInHandlerIsShownAndTheLoopGoesOn_data();
    void errorInHandlerIsShownAndTheLoopGoesOn();
    void closingTheExerciseWindowEndsTheRun_data();
    void closingTheExerciseWindowEndsTheRun();
    void closingTheAboutWindowDoesNotEndTheRun();
    void windowIconComesWithTheFirstFrame();
};

namespace {
// An object whose own event handling fails, for the errors that arise outside the
// windows' handlers.
class FailingReceiver : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Qualcosa è andato storto");
        return QObject::event(event);
    }
};
} // namespace

void TestApplication::errorInHandlerIsShownAndTheLoopGoesOn_data()
{
    QTest::addColumn<bool>("inAHandler");
    QTest::newRow("raised in a window's handler") << true;
    QTest::newRow("raised elsewhere in event delivery") << false;
}

void TestApplication::errorInHandlerIsShownAndTheLoopGoesOn()
{
    QFETCH(bool, inAHandler);
    QWidget window;
    auto *failing = new QPushButton(u"guasto"_s, &window);
    auto *working = new QPushButton(u"sano"_s, &window);
    working->move(0, 40);
    FailingReceiver receiver;
    int failingClicks = 0;
    int workingClicks = 0;
    connect(failing, &QPushButton::clicked, this, [&] {
        ++failingClicks;
        if (inAHandler)
            Application::handle([] { throw std::runtime_error("Qualcosa è andato storto"); });
        else
            QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    });
    connect(working, &QPushButton::clicked, this, [&] { ++workingClicks; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    SeenMessage seen;
    DialogScript script;
    script.then([&](QWidget *dialog) { seen = readAndDismissMessage(dialog); });
    QTest::mouseClick(failing, Qt::LeftButton);
    QTRY_VERIFY(script.finished());

    QCOMPARE(seen.text, u"Qualcosa è andato storto"_s);
    QCOMPARE(seen.title, u"Dimerello"_s);
    QCOMPARE(seen.buttons, QStringList {u"OK"_s});
    QCOMPARE(failingClicks, 1);
    QTest::mouseClick(working, Qt::LeftButton);
    QCOMPARE(workingClicks, 1);
    QVERIFY(script.unexpected().isEmpty());
}

void TestApplication::closingTheExerciseWindowEndsTheRun_data()
{
    QTest::addColumn<bool>("aboutOpen");
    QTest::newRow("about window hidden") << false;
    QTest::newRow("about window open") << true;
}

void TestApplication::closingTheExerciseWindowEndsTheRun()
{
    QFETCH(bool, aboutOpen);
    TMainForm MainForm;
    TForm1 Form1;
    MainForm.setAboutForm(&Form1);
    auto *application = static_cast<Application *>(qApp);

    QTimer::singleShot(0, &MainForm, [&] {
        if (aboutOpen)
            QTest::mouseClick(MainForm.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
        QCOMPARE(Form1.isVisible(), aboutOpen);
        QTest::mouseClick(MainForm.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    });
    bool timedOut = false;
    QTimer::singleShot(10'000, &MainForm, [&] {
        timedOut = true;
        application->exit(1);
    });
    QCOMPARE(application->run(MainForm), 0);
    QVERIFY(!timedOut);
    QVERIFY(!MainForm.isVisible());
}

void TestApplication::closingTheAboutWindowDoesNotEndTheRun()
{
    TMainForm MainForm;
    TForm1 Form1;
    MainForm.setAboutForm(&Form1);
    auto *application = static_cast<Application *>(qApp);

    bool ranOnAfterAboutClosed = false;
    QTimer::singleShot(0, &MainForm, [&] {
        MainForm.Button1Click();
        QVERIFY(QTest::qWaitForWindowExposed(&Form1));
        Form1.close();
        QTimer::singleShot(0, &MainForm, [&] {
            ranOnAfterAboutClosed = MainForm.isVisible() && !Form1.isVisible();
            MainForm.close();
        });
    });
    QCOMPARE(application->run(MainForm), 0);
    QVERIFY(ranOnAfterAboutClosed);
}

// The task bar's icon is set once the exercise window has shown its first frame.
void TestApplication::windowIconComesWithTheFirstFrame()
{
    TMainForm MainForm;
    auto *application = static_cast<Application *>(qApp);
    int opaque = 0;
    QTimer::singleShot(0, &MainForm, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&MainForm));
        QTRY_VERIFY(!QApplication::windowIcon().isNull());
        const QImage drawn = QApplication::windowIcon().pixmap(QSize(32, 32)).toImage();
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                opaque += qAlpha(drawn.pixel(x, y)) == 255;
        QCOMPARE(MainForm.windowHandle()->icon().cacheKey(), QApplication::windowIcon().cacheKey());
        MainForm.close();
    });
    // A failed check above leaves the window open: end the run anyway.
    QTimer::singleShot(10'000, &MainForm, [&] { application->exit(1); });
    QCOMPARE(application->run(MainForm), 0);
    QVERIFY2(opaque > 32 * 32 / 2, qPrintable(QString::number(opaque)));
}

DIMERELLO_TEST_MAIN(TestApplication)
#include "tst_application.moc"
