// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real program on an X server (Xvfb in the test suite) as a user would, with
// xdotool for the mouse and keyboard, xprop and xwininfo for what the window manager sees
// and ImageMagick for screenshots, which stay under the build tree. DIMERELLO_WM names a
// window manager (xfwm4 or openbox) to run on the server; without it there is none.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <tuple>
#include <utility>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int waitMs = 15'000;

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // xdotool types the accented letter of "unità" only in a UTF-8 locale.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(waitMs))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList visibleWindows(const QString &title)
{
    const QString ids = run(u"xdotool"_s,
                            {u"search"_s, u"--onlyvisible"_s, u"--name"_s,
                             u"^%1$"_s.arg(QRegularExpression::escape(title))});
    return ids.split(u'\n', Qt::SkipEmptyParts);
}

// Where the window's own area stands on the screen. (xdotool's answer counts the frame's
// offset twice under some managers.)
QRect clientGeometry(const QString &window)
{
    QRect rect;
    for (const QString &line : run(u"xwininfo"_s, {u"-id"_s, window}).split(u'\n')) {
        const QString field = line.section(u':', 0, 0).trimmed();
        const int value = line.section(u':', 1).trimmed().toInt();
        if (field == u"Absolute upper-left X")
            rect.moveLeft(value);
        else if (field == u"Absolute upper-left Y")
            rect.moveTop(value);
        else if (field == u"Width")
            rect.setWidth(value);
        else if (field == u"Height")
            rect.setHeight(value);
    }
    return rect;
}

// The window as the learner sees it: with the frame that a window manager drew round it.
QRect outerGeometry(const QString &window)
{
    QRect outer = clientGeometry(window);
    const QString line = run(u"xprop"_s, {u"-id"_s, window, u"_NET_FRAME_EXTENTS"_s});
    const QStringList extents = line.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    if (extents.size() == 4) {
        outer.adjust(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(),
                     extents[1].trimmed().toInt(), extents[3].trimmed().toInt());
    }
    return outer;
}

QPoint screenCentre()
{
    const QStringList display = run(u"xdotool"_s, {u"getdisplaygeometry"_s}).split(u' ');
    return {display.value(0).toInt() / 2, display.value(1).toInt() / 2};
}

// An empty answer when the window is centred on the screen, frame and all, within 2 px.
QString offCentre(const QString &window, const QString &what)
{
    const QRect outer = outerGeometry(window);
    const QPoint off = outer.center() - screenCentre();
    if (std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2)
        return {};
    return u"%1 at %2,%3 %4x%5"_s.arg(what)
        .arg(outer.x())
        .arg(outer.y())
        .arg(outer.width())
        .arg(outer.height());
}

void xdotool(const QStringList &arguments)
{
    run(u"xdotool"_s, arguments);
}

// The Motif hints as numbers: flags, functions, decorations.
QList<uint> motifHints(const QString &window)
{
    const QString line = run(u"xprop"_s, {u"-id"_s, window, u"_MOTIF_WM_HINTS"_s});
    QList<uint> numbers;
    for (const QString &field : line.section(u'=', 1).split(u','))
        numbers.append(field.trimmed().toUInt(nullptr, 16));
    return numbers;
}

constexpr uint hintsFunctions = 0x1, hintsDecorations = 0x2;
constexpr uint functionMove = 0x4;
constexpr uint decorBorder = 0x2, decorTitle = 0x8;
} // namespace

class TestProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void windowStandsCentredWithATitleOnly();
    void typedAnswerShowsInItsLabel();
    void quizEndsWithTheReport();
    void aboutWindowOpensBeside();
    void informazioniBringsBackAMinimisedAboutWindow();
    void chiudiEndsTheProgram();
    void doubleDensityDoublesEverything();

private:
    void start(const QStringList &environment = {});
    QString waitForNewWindow(const QString &title, const QStringList &known = {});
    void waitUntilGone(const QString &window, const QString &title = u"Dimerello"_s);
    QImage screenshot(const QString &window, const QString &name);
    void clickAt(QPoint inMainWindow);
    int answer(QPoint label, const QString &typed, int expectedMessages);

    void startWindowManager(const QString &name);
    QString aboutWindow();

    QDir m_artefacts;
    QProcess m_windowManager;
    QProcess m_program;
    QStringList m_offCentre;
    QString m_main;
    int m_messages = 0;
};

void TestProgram::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs an X server: run it under xvfb-run");
    const QString manager = qEnvironmentVariable("DIMERELLO_WM");
    m_artefacts.setPath(QStringLiteral(DIMERELLO_ARTEFACTS) + u"/"_s
                        + (manager.isEmpty() ? u"no-wm"_s : manager));
    QVERIFY(m_artefacts.mkpath(u"."_s));
    // The keyboard gets the accented letter of "unità" before the program starts: left to
    // xdotool, it would remap a key while typing, and a busy program could read the key
    // under the old map and lose the letter.
    run(u"xmodmap"_s, {u"-e"_s, u"keycode any = agrave Agrave"_s});
    QVERIFY(run(u"xmodmap"_s, {u"-pke"_s}).contains(u"agrave"_s));
    if (!manager.isEmpty())
        startWindowManager(manager);
}

void TestProgram::startWindowManager(const QString &name)
{
    // The manager and what it starts get a process group of their own, to end them all.
    m_windowManager.setChildProcessModifier([] { ::setpgid(0, 0); });
    // xfwm4 keeps its settings in xfconf, which it reaches over a session bus.
    if (name == u"xfwm4"_s) {
        m_windowManager.start(u"dbus-run-session"_s,
                              {u"xfwm4"_s, u"--compositor=off"_s, u"--sm-client-disable"_s});
    } else {
        m_windowManager.start(name, {u"--sm-disable"_s});
    }
    QVERIFY2(m_windowManager.waitForStarted(), qPrintable(name + u" did not start"_s));
    // The manager is ready once it publishes the work area, the last of its set-up.
    QVERIFY2(QTest::qWaitFor(
                 [] {
                     return run(u"xprop"_s, {u"-root"_s, u"_NET_WORKAREA"_s})
                         .startsWith(u"_NET_WORKAREA("_s);
                 },
                 waitMs),
             qPrintable(name + u" did not take over the screen"_s));
}

void TestProgram::cleanupTestCase()
{
    if (m_windowManager.state() != QProcess::NotRunning) {
        ::kill(-pid_t(m_windowManager.processId()), SIGTERM);
        if (!m_windowManager.waitForFinished(waitMs))
            ::kill(-pid_t(m_windowManager.processId()), SIGKILL);
    }
}

void TestProgram::start(const QStringList &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QT_QPA_PLATFORM"_s);
    for (const QString &setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    m_program.setProcessEnvironment(env);
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(QStringLiteral(DIMERELLO_PROGRAM), {});
    QVERIFY(m_program.waitForStarted());
    m_main = waitForNewWindow(u"Dimerello"_s);
    QVERIFY(!m_main.isEmpty());
    // The first frame is painted once the window background beside the heading is yellow.
    const int scale = environment.contains(u"QT_SCALE_FACTOR=2"_s) ? 2 : 1;
    QVERIFY(QTest::qWaitFor(
        [&] {
            return screenshot(m_main, u"first-frame"_s).pixelColor(QPoint(460, 60) * scale)
                == QColor(255, 255, 0);
        },
        waitMs));
}

void TestProgram::cleanup()
{
    // Every input box and message box that came was centred on the screen.
    const QStringList offCentre = std::exchange(m_offCentre, {});
    QVERIFY2(offCentre.isEmpty(), qPrintable(offCentre.join(u"; "_s)));
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
    // The next test starts on an empty screen.
    QVERIFY(QTest::qWaitFor([] { return visibleWindows(u"Dimerello"_s).isEmpty(); }, waitMs));
}

QString TestProgram::waitForNewWindow(const QString &title, const QStringList &known)
{
    QString found;
    // An empty answer tells the caller that no such window came.
    std::ignore = QTest::qWaitFor(
        [&] {
            for (const QString &window : visibleWindows(title)) {
                if (!known.contains(window))
                    found = window;
            }
            return !found.isEmpty();
        },
        waitMs);
    return found;
}

void TestProgram::waitUntilGone(const QString &window, const QString &title)
{
    QVERIFY(QTest::qWaitFor([&] { return !visibleWindows(title).contains(window); }, waitMs));
}

QImage TestProgram::screenshot(const QString &window, const QString &name)
{
    const QString file = m_artefacts.filePath(name + u".png"_s);
    run(u"import"_s, {u"-window"_s, window, file});
    return QImage(file);
}

void TestProgram::clickAt(QPoint inMainWindow)
{
    xdotool({u"mousemove"_s, u"--window"_s, m_main, QString::number(inMainWindow.x()),
             QString::number(inMainWindow.y()), u"click"_s, u"1"_s});
}

// Clicks a label, types into the input box, presses Enter, then waits for the expected
// number of message boxes, keeps a screenshot of each and dismisses it with Enter.
// Returns how many came.
int TestProgram::answer(QPoint label, const QString &typed, int expectedMessages)
{
    clickAt(label);
    const QString input = waitForNewWindow(u"Rifletti"_s);
    if (input.isEmpty())
        return 0;
    if (const QString off = offCentre(input, u"input box"_s); !off.isEmpty())
        m_offCentre.append(off);
    xdotool({u"type"_s, u"--delay"_s, u"20"_s, typed});
    xdotool({u"key"_s, u"Return"_s});
    int shown = 0;
    for (; shown < expectedMessages; ++shown) {
        const QString message = waitForNewWindow(u"Dimerello"_s, {m_main});
        if (message.isEmpty())
            break;
        ++m_messages;
        screenshot(message, u"message-%1"_s.arg(m_messages));
        if (const QString off = offCentre(message, u"message box"_s); !off.isEmpty())
            m_offCentre.append(off);
        xdotool({u"key"_s, u"Return"_s});
        waitUntilGone(message);
    }
    return shown;
}

void TestProgram::windowStandsCentredWithATitleOnly()
{
    start();
    QCOMPARE(clientGeometry(m_main).size(), QSize(607, 393));
    const QString off = offCentre(m_main, u"window"_s);
    QVERIFY2(off.isEmpty(), qPrintable(off));

    // Moved, never resized, closed, minimised or maximised from the title bar, and a title
    // bar with a border and the caption only, so no manager guesses what else to draw.
    const QList<uint> hints = motifHints(m_main);
    QCOMPARE(hints.size(), 5);
    QCOMPARE(hints[0], hintsFunctions | hintsDecorations);
    QCOMPARE(hints[1], functionMove);
    QCOMPARE(hints[2], decorBorder | decorTitle);
    const QString sizeHints = run(u"xprop"_s, {u"-id"_s, m_main, u"WM_NORMAL_HINTS"_s});
    QVERIFY(sizeHints.contains(u"minimum size: 607 by 393"_s));
    QVERIFY(sizeHints.contains(u"maximum size: 607 by 393"_s));
    screenshot(m_main, u"exercise-window"_s);
}

void TestProgram::typedAnswerShowsInItsLabel()
{
    start();
    QCOMPARE(answer({50, 158}, u"decina"_s, 1), 1);
    const QImage label = screenshot(m_main, u"after-right-answer"_s).copy(8, 152, 89, 13);
    int yellowText = 0, blue = 0;
    for (int y = 0; y < label.height(); ++y) {
        for (int x = 0; x < label.width(); ++x) {
            const QColor c = label.pixelColor(x, y);
            yellowText += c.red() > 200 && c.green() > 200 && c.blue() < 80;
            blue += c == QColor(0, 84, 227);
        }
    }
    QVERIFY2(yellowText > 20, "no yellow text on the label");
    QVERIFY2(blue > label.width() * label.height() / 2, "the label is no longer a blue bar");
}

void TestProgram::quizEndsWithTheReport()
{
    start();
    clickAt({273, 14}); // Nuovo
    const QList<std::pair<QPoint, QString>> answers {{{50, 158}, u"DECINA"_s},
                                                     {{150, 150}, u"unità"_s},
                                                     {{240, 206}, u"1 addendo"_s},
                                                     {{240, 262}, u"2 Addendo"_s}};
    for (const auto &[label, typed] : answers)
        QCOMPARE(answer(label, typed, 1), 1);
    // The fifth point brings the verdict, then the report.
    QCOMPARE(answer({170, 358}, u"somma o totale"_s, 2), 2);
    const QImage after = screenshot(m_main, u"after-quiz"_s);
    // "Stop" is greyed again: its caption is no longer black.
    bool stopCaptionBlack = false;
    for (int y = 8; y < 20; ++y)
        for (int x = 330; x < 375; ++x)
            stopCaptionBlack = stopCaptionBlack || after.pixelColor(x, y).lightness() < 40;
    QVERIFY(!stopCaptionBlack);
}

void TestProgram::aboutWindowOpensBeside()
{
    start();
    const QString about = aboutWindow();
    QVERIFY(!about.isEmpty());
    // Frame and all, where a window manager draws one.
    QCOMPARE(outerGeometry(about), QRect(192, 183, 396, 252));
    QVERIFY(visibleWindows(u"Dimerello"_s).contains(m_main));
    screenshot(u"root"_s, u"both-windows"_s);
    // "Chiudi" hides it, and the exercise goes on.
    xdotool({u"mousemove"_s, u"--window"_s, about, u"293"_s, u"204"_s, u"click"_s, u"1"_s});
    waitUntilGone(about, u"Autore"_s);
    QVERIFY(visibleWindows(u"Autore"_s).isEmpty());
    QCOMPARE(answer({150, 150}, u"unità"_s, 1), 1);
}

QString TestProgram::aboutWindow()
{
    clickAt({524, 14}); // Informazioni
    return waitForNewWindow(u"Autore"_s);
}

void TestProgram::informazioniBringsBackAMinimisedAboutWindow()
{
    if (qEnvironmentVariableIsEmpty("DIMERELLO_WM"))
        QSKIP("only a window manager minimises windows");
    start();
    const QString about = aboutWindow();
    QVERIFY(!about.isEmpty());
    xdotool({u"windowminimize"_s, about});
    QVERIFY(QTest::qWaitFor([&] { return !visibleWindows(u"Autore"_s).contains(about); }, waitMs));
    QCOMPARE(aboutWindow(), about);
}

void TestProgram::chiudiEndsTheProgram()
{
    start();
    QVERIFY(!aboutWindow().isEmpty()); // the credits window is open too
    clickAt({418, 14}); // Chiudi
    QVERIFY(m_program.waitForFinished(waitMs));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

void TestProgram::doubleDensityDoublesEverything()
{
    start({u"QT_SCALE_FACTOR=2"_s});
    QCOMPARE(clientGeometry(m_main).size(), QSize(1214, 786));
    const QImage seen = screenshot(m_main, u"exercise-window-2x"_s);
    QCOMPARE(seen.size(), QSize(1214, 786));
    QCOMPARE(seen.pixelColor(2 * 8, 2 * 152), QColor(0, 84, 227));
    QCOMPARE(seen.pixelColor(2 * 8 - 1, 2 * 152), QColor(255, 255, 0));
    QCOMPARE(seen.pixelColor(2 * 220, 2 * 15), QColor(128, 0, 128));
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
