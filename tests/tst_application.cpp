// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExerciseDriver.h"
#include "MainUnit.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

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
    void sessionEndShowsNothingMore_data();
    void sessionEndShowsNothingMore();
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

// Tells of each window that shows while it lives.
class ShownWindows : public QObject
{
public:
    explicit ShownWindows(std::function<void(QWidget *)> shown)
        : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && window && window->isWindow())
            m_shown(window);
        return false;
    }

private:
    std::function<void(QWidget *)> m_shown;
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

void TestApplication::sessionEndShowsNothingMore_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("the input box open") << 0;
    QTest::newRow("the fifth point's verdict open") << 5;
}

// The desktop session ends while a box is open: Qt's session manager sends the program a
// quit, and Qt closes every window, the box as if cancelled. No verdict and no report may
// follow it: nothing shown, nothing said (each is said as its box shows), and the run ends.
void TestApplication::sessionEndShowsNothingMore()
{
    QFETCH(int, points);
    ExerciseDriver driver;
    auto *application = static_cast<Application *>(qApp);

    bool quit = false;
    QStringList shownAfter;
    const ShownWindows shown([&](QWidget *window) {
        if (!quit)
            return;
        const auto *box = qobject_cast<QMessageBox *>(window);
        shownAfter << (box ? box->text() : window->windowTitle());
    });
    const auto endTheSession = [&](QWidget *) {
        quit = true;
        QEvent quitting(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quitting);
    };
    DialogScript script;
    for (int answered = 0; answered < points; ++answered) {
        script.then([&, answered](QWidget *dialog) {
            typeIntoInputBox(dialog, ExerciseDriver::terms[answered]);
        });
        if (answered + 1 < points) {
            script.then([&, answered](QWidget *dialog) {
                readAndDismissMessage(dialog);
                clickThroughWindow(driver.label(answered + 1), Qt::LeftButton);
            });
        }
    }
    script.then(endTheSession);
    QTimer::singleShot(0, &driver.form(),
                       [&] { clickThroughWindow(driver.label(0), Qt::LeftButton); });
    bool timedOut = false;
    QTimer::singleShot(10'000, &driver.form(), [&] {
        timedOut = true;
        application->exit(1);
    });
    QCOMPARE(application->run(driver.form()), 0);
    QVERIFY(!timedOut);
    QVERIFY(quit);
    QCOMPARE(shownAfter.join(u" | "_s), QString());
    QCOMPARE(driver.form().score(), points);
    QVERIFY(!QApplication::activeModalWidget());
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
