// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real program on an X server (Xvfb in the test suite) as a user would, with
// xdotool for the mouse and keyboard, xprop for the window-manager hints and ImageMagick
// for screenshots, which stay under the build tree.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <tuple>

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

QRect geometry(const QString &window)
{
    QRect rect;
    for (const QString &line :
         run(u"xdotool"_s, {u"getwindowgeometry"_s, u"--shell"_s, window}).split(u'\n')) {
        const QStringList pair = line.split(u'=');
        if (pair.size() != 2)
            continue;
        const int value = pair[1].toInt();
        if (pair[0] == u"X")
            rect.moveLeft(value);
        else if (pair[0] == u"Y")
            rect.moveTop(value);
        else if (pair[0] == u"WIDTH")
            rect.setWidth(value);
        else if (pair[0] == u"HEIGHT")
            rect.setHeight(value);
    }
    return rect;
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
constexpr uint functionMinimize = 0x8, functionMaximize = 0x10, functionClose = 0x20;
constexpr uint decorMenu = 0x10, decorMinimize = 0x20, decorMaximize = 0x40;
} // namespace

class TestProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void windowStandsCentredWithATitleOnly();
    void typedAnswerShowsInItsLabel();
    void quizEndsWithTheReport();
    void aboutWindowOpensBeside();
    void chiudiEndsTheProgram();
    void doubleDensityDoublesEverything();

private:
    void start(const QStringList &environment = {});
    QString waitForNewWindow(const QString &title, const QStringList &known = {});
    void waitUntilGone(const QString &window);
    QImage screenshot(const QString &window, const QString &name);
    void clickAt(QPoint inMainWindow);
    int answer(QPoint label, const QString &typed, int expectedMessages);

    QDir m_artefacts;
    QProcess m_program;
    QString m_main;
    int m_messages = 0;
};

void TestProgram::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs an X server: run it under xvfb-run");
    m_artefacts.setPath(QStringLiteral(DIMERELLO_ARTEFACTS));
    QVERIFY(m_artefacts.mkpath(u"."_s));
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

void TestProgram::waitUntilGone(const QString &window)
{
    QVERIFY(
        QTest::qWaitFor([&] { return !visibleWindows(u"Dimerello"_s).contains(window); }, waitMs));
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
    xdotool({u"type"_s, u"--delay"_s, u"20"_s, typed});
    xdotool({u"key"_s, u"Return"_s});
    int shown = 0;
    for (; shown < expectedMessages; ++shown) {
        const QString message = waitForNewWindow(u"Dimerello"_s, {m_main});
        if (message.isEmpty())
            break;
        ++m_messages;
        screenshot(message, u"message-%1"_s.arg(m_messages));
        xdotool({u"key"_s, u"Return"_s});
        waitUntilGone(message);
    }
    return shown;
}

void TestProgram::windowStandsCentredWithATitleOnly()
{
    start();
    const QRect window = geometry(m_main);
    QCOMPARE(window.size(), QSize(607, 393));
    const QStringList display = run(u"xdotool"_s, {u"getdisplaygeometry"_s}).split(u' ');
    const QPoint screenCentre(display[0].toInt() / 2, display[1].toInt() / 2);
    QVERIFY2((window.center() - screenCentre).manhattanLength() <= 2,
             qPrintable(u"window at %1, %2"_s.arg(window.x()).arg(window.y())));

    const QList<uint> hints = motifHints(m_main);
    QCOMPARE(hints.size(), 5);
    QVERIFY(hints[0] & hintsFunctions);
    QCOMPARE(hints[1] & (functionClose | functionMinimize | functionMaximize), 0u);
    if (hints[0] & hintsDecorations)
        QCOMPARE(hints[2] & (decorMenu | decorMinimize | decorMaximize), 0u);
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
    clickAt({524, 14}); // Informazioni
    const QString about = waitForNewWindow(u"Autore"_s);
    QVERIFY(!about.isEmpty());
    // No window manager draws a frame here: the client area takes the outer size.
    QCOMPARE(geometry(about), QRect(192, 183, 396, 252));
    QVERIFY(visibleWindows(u"Dimerello"_s).contains(m_main));
    screenshot(u"root"_s, u"both-windows"_s);
}

void TestProgram::chiudiEndsTheProgram()
{
    start();
    clickAt({524, 14}); // the credits window is open too
    QVERIFY(!waitForNewWindow(u"Autore"_s).isEmpty());
    clickAt({418, 14}); // Chiudi
    QVERIFY(m_program.waitForFinished(waitMs));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

void TestProgram::doubleDensityDoublesEverything()
{
    start({u"QT_SCALE_FACTOR=2"_s});
    QCOMPARE(geometry(m_main).size(), QSize(1214, 786));
    const QImage seen = screenshot(m_main, u"exercise-window-2x"_s);
    QCOMPARE(seen.size(), QSize(1214, 786));
    QCOMPARE(seen.pixelColor(2 * 8, 2 * 152), QColor(0, 84, 227));
    QCOMPARE(seen.pixelColor(2 * 8 - 1, 2 * 152), QColor(255, 255, 0));
    QCOMPARE(seen.pixelColor(2 * 220, 2 * 15), QColor(128, 0, 128));
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
