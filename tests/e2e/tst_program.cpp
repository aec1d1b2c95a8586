// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real program on an X server (Xvfb in the test suite) as a user would, with
// xdotool for the mouse and keyboard, xprop and xwininfo for what the window manager sees
// and ImageMagick for screenshots, which stay under the build tree. DIMERELLO_WM names a
// window manager (xfwm4 or openbox) to run on the server; without it there is none.
// Inside GNOME's compositor (tests/e2e/with_mutter.sh), the windows live on its XWayland
// display while the pointer and the keys go to the outer server in DIMERELLO_INPUT_DISPLAY,
// with its own DIMERELLO_INPUT_XAUTHORITY, and DIMERELLO_SCALE gives the monitor's scale.
#include "SpeechService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
// A tool run on the X server: taking the whole screen of GNOME at 200 % took over 15 s on
// a machine kept busy by other builds, and a picture cut short is no picture of the program.
constexpr int toolMs = 60'000;
constexpr int placementMs = 2'000;
// What a child who cannot read waits for the voice: once the window is seen, or a label
// clicked.
constexpr int atOnceMs = 1'000;

enum class Server { Windows, Input };

// The server that takes the pointer and the keys: the compositor's host, where there is one.
QString inputDisplay()
{
    return qEnvironmentVariable("DIMERELLO_INPUT_DISPLAY");
}

QString run(const QString &program, const QStringList &arguments, Server server = Server::Windows)
{
    QProcess process;
    // xdotool types the accented letter of "unità" only in a UTF-8 locale.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    if (server == Server::Input && !inputDisplay().isEmpty()) {
        env.insert(u"DISPLAY"_s, inputDisplay());
        env.insert(u"XAUTHORITY"_s, qEnvironmentVariable("DIMERELLO_INPUT_XAUTHORITY"));
    }
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(toolMs)) {
        qWarning("%s did not finish in %d s", qPrintable(program), toolMs / 1000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The visible windows of that title; of one process only, when pid is given (a compositor
// may draw a window's frame as a window of its own, under the same title).
QStringList visibleWindows(const QString &title, qint64 pid = 0)
{
    QStringList arguments {u"search"_s, u"--onlyvisible"_s};
    if (pid != 0)
        arguments += {u"--all"_s, u"--pid"_s, QString::number(pid)};
    arguments += {u"--name"_s, u"^%1$"_s.arg(QRegularExpression::escape(title))};
    const QString ids = run(u"xdotool"_s, arguments);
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

// Pointer and keys, as the learner gives them.
void input(const QStringList &arguments)
{
    run(u"xdotool"_s, arguments, Server::Input);
}

QRect scaled(const QRect &logical, int scale)
{
    return {logical.topLeft() * scale, logical.size() * scale};
}

// The colour on the screen at a point, as the learner sees it, in hex.
QString seenAt(QPoint at)
{
    return run(u"convert"_s,
               {u"x:root[1x1+%1+%2]"_s.arg(at.x()).arg(at.y()), u"-depth"_s, u"8"_s, u"-format"_s,
                u"%[hex:p{0,0}]"_s, u"info:"_s},
               Server::Input);
}

// Device pixels per logical pixel of the desktop the program runs on.
int desktopScale()
{
    return std::max(1, qEnvironmentVariableIntValue("DIMERELLO_SCALE"));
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

// The voice's tests need a speech service and a session bus of their own, which the suite
// gives one run of this test (tst_program_voice).
bool speechTestsRun()
{
    return qEnvironmentVariableIsSet("DIMERELLO_SPEECH_TESTS");
}

// What Orca says on the session's accessibility bus as it starts and as it ends.
bool announceScreenReader(bool running)
{
    QDBusMessage set = QDBusMessage::createMethodCall(
        u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.freedesktop.DBus.Properties"_s, u"Set"_s);
    set << u"org.a11y.Status"_s << u"ScreenReaderEnabled"_s
        << QVariant::fromValue(QDBusVariant(running));
    return QDBusConnection::sessionBus().call(set).type() == QDBusMessage::ReplyMessage;
}

// The texts the speech service was asked to say, as a list to compare.
QStringList texts(const QList<SpeechService::Said> &said)
{
    QStringList list;
    for (const SpeechService::Said &one : said)
        list.append(one.text);
    return list;
}

const QString instruction = u"Per iniziare clicca su un'etichetta blu"_s;
const QString question = u"Rifletti. Scrivi che cosa indica!"_s;
const QString report = u"hai dato 5 risposte esatte su 5"_s;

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
    void init();
    void cleanup();
    void windowStandsCentredWithATitleOnly();
    void noMeansMaximisesOrResizesTheWindow();
    void typedAnswerShowsInItsLabel();
    void quizEndsWithTheReport();
    void aboutWindowOpensBeside();
    void informazioniBringsBackAMinimisedAboutWindow();
    void chiudiEndsTheProgram();
    void largerScalesEverything_data();
    void largerScalesEverything();
    void voiceSpeaksAsTheWindowShows_data();
    void voiceSpeaksAsTheWindowShows();
    void voiceCarriesOnWhenTheServiceRestarts();
    void voiceWaitsForAStartUnderWayElsewhere_data();
    void voiceWaitsForAStartUnderWayElsewhere();
    void voiceStartsTheServiceAgain_data();
    void voiceStartsTheServiceAgain();
    void voiceComesBackWithTheService_data();
    void voiceComesBackWithTheService();
    void voiceReadsAQuizByMouse();
    void voiceReadsAQuizByKeyboard();
    void voiceIsOffUnlessAskedFor();
    void voiceStaysSilentUnderAScreenReader();
    void voiceStaysSilentWithoutAnItalianVoice();
    void voiceSpeaksItalianOnAnyDesktop_data();
    void voiceSpeaksItalianOnAnyDesktop();
    void voiceNeverHoldsTheEnd();

private:
    void start(const QStringList &environment = {}, const QStringList &arguments = {});
    void startSpeechService(SpeechService::Voices voices = SpeechService::Voices::EspeakNg);
    qint64 closingTime();
    bool hears(const QString &text);
    bool programSays(const QString &text);
    QString waitForNewWindow(const QString &title, const QStringList &known = {});
    void waitUntilGone(const QString &window, const QString &title = u"Dimerello"_s);
    QImage screenshot(const QString &window, const QString &name);
    void clickIn(const QString &window, QPoint logical);
    void clickAt(QPoint inMainWindow) { clickIn(m_main, inMainWindow); }
    QString notOver(const QString &dialog, const QString &what);
    void checkPlacement(const QString &dialog, const QString &what);
    bool readyForKeys(const QString &dialog);
    int answer(QPoint label, const QString &typed, int expectedMessages);
    int typeAnswer(const QString &typed, int expectedMessages);

    void startWindowManager(const QString &name);
    QStringList programWindows(const QString &title) const
    {
        return visibleWindows(title, m_program.processId());
    }
    QString aboutWindow();

    QDir m_artefacts;
    QProcess m_windowManager;
    QProcess m_program;
    QStringList m_offCentre;
    QString m_main;
    int m_messages = 0;
    // Device pixels to the window's logical pixel.
    qreal m_scale = 1;
    QByteArray m_programErrors;
    std::unique_ptr<SpeechService> m_speech;
    qsizetype m_heard = 0;
};

void TestProgram::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs an X server: run it under xvfb-run");
    const QString manager = qEnvironmentVariable("DIMERELLO_WM");
    QString desktop = manager.isEmpty() ? u"no-wm"_s : manager;
    if (!inputDisplay().isEmpty())
        desktop = u"gnome-wayland-scale-%1"_s.arg(desktopScale());
    m_artefacts.setPath(QStringLiteral(DIMERELLO_ARTEFACTS) + u"/"_s + desktop);
    QVERIFY(m_artefacts.mkpath(u"."_s));
    // The keyboard gets the accented letter of "unità" before the program starts (and a
    // compositor takes the keyboard's map from its host when it starts): left to
    // xdotool, it would remap a key while typing, and a busy program could read the key
    // under the old map and lose the letter.
    run(u"xmodmap"_s, {u"-e"_s, u"keycode any = agrave Agrave"_s}, Server::Input);
    QVERIFY(run(u"xmodmap"_s, {u"-pke"_s}, Server::Input).contains(u"agrave"_s));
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

void TestProgram::start(const QStringList &environment, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QT_QPA_PLATFORM"_s);
    for (const QString &setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    m_program.setProcessEnvironment(env);
    // What the program says on its standard error is kept, and shown after each test.
    m_program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_programErrors.clear();
    connect(&m_program, &QProcess::readyReadStandardError, this,
            [this] { m_programErrors += m_program.readAllStandardError(); });
    m_program.start(QStringLiteral(DIMERELLO_PROGRAM), arguments);
    QVERIFY(m_program.waitForStarted());
    m_main = waitForNewWindow(u"Dimerello"_s);
    QVERIFY(!m_main.isEmpty());
    // The first frame is painted once the window background beside the heading is yellow.
    m_scale = desktopScale() * (environment.contains(u"QT_SCALE_FACTOR=2"_s) ? 2 : 1)
        * (arguments.contains(u"--grande"_s) ? 1.5 : 1);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return screenshot(m_main, u"first-frame"_s).pixelColor(QPoint(460, 60) * m_scale)
                == QColor(255, 255, 0);
        },
        waitMs));
    // A compositor shows the window some frames later; the learner clicks once it is seen.
    const QPoint beside = clientGeometry(m_main).topLeft() + QPoint(460, 60) * m_scale;
    QVERIFY(QTest::qWaitFor([&] { return seenAt(beside) == u"FFFF00"_s; }, waitMs));
}

// The learner acts on a dialog once it is seen on the screen and has the keyboard: a
// compositor shows a window and hands it the keyboard some frames after it is mapped.
bool TestProgram::readyForKeys(const QString &dialog)
{
    const QPoint centre = clientGeometry(dialog).center();
    return QTest::qWaitFor(
        [&] {
            return seenAt(centre) != u"FFFF00"_s
                && run(u"xdotool"_s, {u"getwindowfocus"_s}) == dialog;
        },
        waitMs);
}

void TestProgram::init()
{
    if (QByteArray(QTest::currentTestFunction()).startsWith("voice") && !speechTestsRun())
        QSKIP("needs a speech service of its own: see tst_program_voice");
}

void TestProgram::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
    disconnect(&m_program, &QProcess::readyReadStandardError, this, nullptr);
    if (!m_programErrors.isEmpty())
        qInfo().noquote() << "The program said:" << m_programErrors;
    m_speech.reset();
    m_heard = 0;
    // The next test starts on an empty screen.
    QVERIFY(QTest::qWaitFor([] { return visibleWindows(u"Dimerello"_s).isEmpty(); }, waitMs));
    // Every input box and message box that came was centred on the screen.
    const QStringList offCentre = std::exchange(m_offCentre, {});
    QVERIFY2(offCentre.isEmpty(), qPrintable(offCentre.join(u"; "_s)));
}

QString TestProgram::waitForNewWindow(const QString &title, const QStringList &known)
{
    QString found;
    // An empty answer tells the caller that no such window came.
    std::ignore = QTest::qWaitFor(
        [&] {
            for (const QString &window : programWindows(title)) {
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
    QVERIFY(QTest::qWaitFor([&] { return !programWindows(title).contains(window); }, waitMs));
}

QImage TestProgram::screenshot(const QString &window, const QString &name)
{
    const QString file = m_artefacts.filePath(name + u".png"_s);
    // The whole screen is the outer server's, where a compositor shows its output.
    run(u"import"_s, {u"-window"_s, window, file},
        window == u"root"_s ? Server::Input : Server::Windows);
    return QImage(file);
}

// A dialog is placed once its frame is known, a moment after it shows: it must come to stand
// centred on the screen and over the exercise window.
void TestProgram::checkPlacement(const QString &dialog, const QString &what)
{
    QString fault;
    const bool placed = QTest::qWaitFor(
        [&] {
            fault = offCentre(dialog, what);
            if (fault.isEmpty())
                fault = notOver(dialog, what);
            return fault.isEmpty();
        },
        placementMs);
    if (!placed)
        m_offCentre.append(fault);
}

// A click at a point given in the window's logical pixels.
void TestProgram::clickIn(const QString &window, QPoint logical)
{
    const QPoint at = clientGeometry(window).topLeft() + logical * m_scale;
    input({u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s});
}

// An empty answer when a dialog stands over the exercise window, frame and all, centred on
// it from left to right, so that the learner finds it where the click was.
QString TestProgram::notOver(const QString &dialog, const QString &what)
{
    const QRect main = outerGeometry(m_main);
    const QRect outer = outerGeometry(dialog);
    if (main.contains(outer) && std::abs(outer.center().x() - main.center().x()) <= 2)
        return {};
    return u"%1 at %2,%3 %4x%5, not over the window at %6,%7 %8x%9"_s.arg(what)
        .arg(outer.x())
        .arg(outer.y())
        .arg(outer.width())
        .arg(outer.height())
        .arg(main.x())
        .arg(main.y())
        .arg(main.width())
        .arg(main.height());
}

// Clicks a label, types into the input box, presses Enter, then waits for the expected
// number of message boxes, keeps a screenshot of each and dismisses it with Enter.
// Returns how many came.
int TestProgram::answer(QPoint label, const QString &typed, int expectedMessages)
{
    clickAt(label);
    return typeAnswer(typed, expectedMessages);
}

// Types into the input box that a label has opened, and goes on as answer() does.
int TestProgram::typeAnswer(const QString &typed, int expectedMessages)
{
    const QString input = waitForNewWindow(u"Rifletti"_s);
    if (input.isEmpty())
        return 0;
    checkPlacement(input, u"input box"_s);
    if (!readyForKeys(input))
        return 0;
    // Straight into the input box, with no click on it first.
    ::input({u"type"_s, u"--delay"_s, u"20"_s, typed});
    ::input({u"key"_s, u"Return"_s});
    int shown = 0;
    for (; shown < expectedMessages; ++shown) {
        const QString message = waitForNewWindow(u"Dimerello"_s, {m_main});
        if (message.isEmpty())
            break;
        ++m_messages;
        screenshot(message, u"message-%1"_s.arg(m_messages));
        checkPlacement(message, u"message box"_s);
        if (!readyForKeys(message))
            break;
        ::input({u"key"_s, u"Return"_s});
        waitUntilGone(message);
    }
    return shown;
}

void TestProgram::windowStandsCentredWithATitleOnly()
{
    start();
    QCOMPARE(clientGeometry(m_main).size(), QSize(607, 393) * m_scale);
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
    const QString size = u"%1 by %2"_s.arg(607 * m_scale).arg(393 * m_scale);
    QVERIFY(sizeHints.contains(u"minimum size: "_s + size));
    QVERIFY(sizeHints.contains(u"maximum size: "_s + size));
    screenshot(m_main, u"exercise-window"_s);

    // As the learner sees it on the screen, a compositor's output included: drawn at the
    // screen's own density, a label's edge falls on the device pixel where it belongs,
    // with no blur from an enlarged drawing.
    const QImage seen =
        screenshot(u"root"_s, u"exercise-window-on-screen"_s).copy(clientGeometry(m_main));
    const int s = m_scale;
    QCOMPARE(seen.pixelColor(s * 8, s * 152), QColor(0, 84, 227));
    QCOMPARE(seen.pixelColor(s * 8 - 1, s * 152), QColor(255, 255, 0));
    QCOMPARE(seen.pixelColor(s * 8 + s * 89 - 1, s * 152 + s * 13 - 1), QColor(0, 84, 227));
    QCOMPARE(seen.pixelColor(s * 8 + s * 89, s * 152 + s * 13), QColor(255, 255, 0));
}

// GNOME frames the window as it asks: no button in the title bar, no double click and no
// key maximises, minimises or resizes it.
void TestProgram::noMeansMaximisesOrResizesTheWindow()
{
    if (inputDisplay().isEmpty())
        QSKIP("the title bars of the X11 managers are in docs/developer.md's table");
    start();
    const QString allowed = run(u"xprop"_s, {u"-id"_s, m_main, u"_NET_WM_ALLOWED_ACTIONS"_s});
    QVERIFY2(allowed.contains(u"_NET_WM_ACTION_MOVE"_s), qPrintable(allowed));
    for (const QString &action : {u"MAXIMIZE_HORZ"_s, u"MAXIMIZE_VERT"_s, u"RESIZE"_s,
                                  u"FULLSCREEN"_s, u"MINIMIZE"_s, u"CLOSE"_s})
        QVERIFY2(!allowed.contains(u"_NET_WM_ACTION_"_s + action), qPrintable(allowed));

    const QRect before = outerGeometry(m_main);
    const QRect client = clientGeometry(m_main);
    const QPoint titleBar(client.center().x(), (before.top() + client.top()) / 2);
    input({u"mousemove"_s, QString::number(titleBar.x()), QString::number(titleBar.y()), u"click"_s,
           u"--repeat"_s, u"2"_s, u"--delay"_s, u"100"_s, u"1"_s});
    for (const QString &keys : {u"super+Up"_s, u"alt+F10"_s})
        input({u"key"_s, keys});
    // Where a button would stand at the title bar's right end (GNOME 48 draws a minimise
    // button there, which must do nothing).
    input({u"mousemove"_s, QString::number(client.right() - 20), QString::number(titleBar.y()),
           u"click"_s, u"1"_s});
    // A marker after the keys: once the click on "Informazioni" has shown the credits,
    // the compositor has dealt with everything before it.
    QVERIFY(!aboutWindow().isEmpty());
    QCOMPARE(outerGeometry(m_main), before);
    const QString state = run(u"xprop"_s, {u"-id"_s, m_main, u"_NET_WM_STATE"_s});
    QVERIFY2(!state.contains(u"MAXIMIZED"_s) && !state.contains(u"HIDDEN"_s), qPrintable(state));
    screenshot(u"root"_s, u"after-maximise-attempts"_s);
}

void TestProgram::typedAnswerShowsInItsLabel()
{
    start();
    QCOMPARE(answer({50, 158}, u"decina"_s, 1), 1);
    const QImage label =
        screenshot(m_main, u"after-right-answer"_s).copy(scaled(QRect(8, 152, 89, 13), m_scale));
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
    for (int y = 8 * m_scale; y < 20 * m_scale; ++y)
        for (int x = 330 * m_scale; x < 375 * m_scale; ++x)
            stopCaptionBlack = stopCaptionBlack || after.pixelColor(x, y).lightness() < 40;
    QVERIFY(!stopCaptionBlack);
}

void TestProgram::aboutWindowOpensBeside()
{
    start();
    const QString about = aboutWindow();
    QVERIFY(!about.isEmpty());
    // Frame and all, where a window manager draws one, once the frame is known; a frame of
    // an odd number of device pixels rounds by one on a dense screen.
    const QRect expected = scaled(QRect(192, 183, 396, 252), m_scale);
    const int slack = m_scale > 1 ? 1 : 0;
    QRect outer;
    const bool placed = QTest::qWaitFor(
        [&] {
            outer = outerGeometry(about);
            return std::abs(outer.left() - expected.left()) <= slack
                && std::abs(outer.top() - expected.top()) <= slack
                && std::abs(outer.right() - expected.right()) <= slack
                && std::abs(outer.bottom() - expected.bottom()) <= slack;
        },
        placementMs);
    QVERIFY2(placed,
             qPrintable(u"credits at %1,%2 %3x%4"_s.arg(outer.x())
                            .arg(outer.y())
                            .arg(outer.width())
                            .arg(outer.height())));
    QVERIFY(programWindows(u"Dimerello"_s).contains(m_main));
    screenshot(u"root"_s, u"both-windows"_s);
    // "Chiudi" hides it, and the exercise goes on.
    clickIn(about, {293, 204});
    waitUntilGone(about, u"Autore"_s);
    QVERIFY(programWindows(u"Autore"_s).isEmpty());
    QCOMPARE(answer({150, 150}, u"unità"_s, 1), 1);
}

QString TestProgram::aboutWindow()
{
    clickAt({524, 14}); // Informazioni
    return waitForNewWindow(u"Autore"_s);
}

void TestProgram::informazioniBringsBackAMinimisedAboutWindow()
{
    if (qEnvironmentVariableIsEmpty("DIMERELLO_WM") && inputDisplay().isEmpty())
        QSKIP("only a window manager minimises windows");
    start();
    const QString about = aboutWindow();
    QVERIFY(!about.isEmpty());
    // Some managers unmap a minimised window; GNOME keeps it mapped and marks it hidden.
    const auto minimised = [&] {
        return !programWindows(u"Autore"_s).contains(about)
            || run(u"xprop"_s, {u"-id"_s, about, u"_NET_WM_STATE"_s}).contains(u"HIDDEN"_s);
    };
    xdotool({u"windowminimize"_s, about});
    QVERIFY(QTest::qWaitFor(minimised, waitMs));
    clickAt({524, 14}); // Informazioni
    QVERIFY(QTest::qWaitFor([&] { return !minimised(); }, waitMs));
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

void TestProgram::largerScalesEverything_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("QT_SCALE_FACTOR=2") << QStringList {u"QT_SCALE_FACTOR=2"_s} << QStringList();
    // The whiteboard's entry in the desktop's menu.
    QTest::newRow("--grande") << QStringList() << QStringList {u"--grande"_s};
}

void TestProgram::largerScalesEverything()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    if (!inputDisplay().isEmpty())
        QSKIP("the desktop's own scale is what the runs inside a compositor test");
    start(environment, arguments);
    const qreal s = m_scale;
    QVERIFY(s > 1);
    // At a fractional scale, an odd number of device pixels rounds either way.
    const QSize size = clientGeometry(m_main).size();
    QVERIFY2(qAbs(size.width() - 607 * s) <= 0.5 && qAbs(size.height() - 393 * s) <= 0.5,
             qPrintable(u"%1 x %2 at %3"_s.arg(size.width()).arg(size.height()).arg(s)));
    const QImage seen = screenshot(m_main, u"exercise-window-%1x"_s.arg(s));
    QCOMPARE(seen.size(), size);
    // The first label's blue begins where it belongs, to the device pixel.
    QCOMPARE(seen.pixelColor(int(s * 8), int(s * 152)), QColor(0, 84, 227));
    QCOMPARE(seen.pixelColor(int(s * 8) - 1, int(s * 152)), QColor(255, 255, 0));
    QCOMPARE(seen.pixelColor(int(s * 220), int(s * 15)), QColor(128, 0, 128));
    // And a click lands where the learner sees the label.
    clickAt(QPoint(50, 158));
    const QString box = waitForNewWindow(u"Rifletti"_s);
    QVERIFY(!box.isEmpty());
}

void TestProgram::startSpeechService(SpeechService::Voices voices)
{
    m_speech = std::make_unique<SpeechService>();
    const QString fault = m_speech->start(voices);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Waits until the speech service is asked to say text, after what it was last heard saying.
bool TestProgram::hears(const QString &text)
{
    return QTest::qWaitFor(
        [&] {
            const QStringList said = texts(m_speech->said());
            const qsizetype at = said.indexOf(text, m_heard);
            if (at < 0)
                return false;
            m_heard = at + 1;
            return true;
        },
        waitMs);
}

// Waits until the program says text on its standard error, where a teacher looks.
bool TestProgram::programSays(const QString &text)
{
    return QTest::qWaitFor([&] { return QString::fromUtf8(m_programErrors).contains(text); },
                           waitMs);
}

void TestProgram::voiceSpeaksAsTheWindowShows_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("speech-dispatcher running") << true;
    QTest::newRow("speech-dispatcher started by the program") << false;
}

// A child who cannot read hears the instruction as the window shows, and the question as
// the box opens, though speech-dispatcher takes a second or more to list espeak-ng's
// thirteen thousand voices, answering nobody meanwhile. Where the program starts the
// service, it waits for the service's own start (which lists them too), and no more.
void TestProgram::voiceSpeaksAsTheWindowShows()
{
    QFETCH(bool, running);
    m_speech = std::make_unique<SpeechService>();
    const QString fault = running ? m_speech->start() : m_speech->startOnRequest();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    start({m_speech->environment(), m_speech->startCommand()}, {u"--voce"_s});
    // As the learner sees the window.
    const QDateTime seen = QDateTime::currentDateTime();
    QVERIFY2(hears(instruction), qPrintable(texts(m_speech->said()).join(u" | "_s)));
    const QDateTime clicked = QDateTime::currentDateTime();
    clickAt({50, 158});
    QVERIFY2(hears(question), qPrintable(texts(m_speech->said()).join(u" | "_s)));

    const QList<SpeechService::Said> said = m_speech->said();
    QCOMPARE(texts(said), (QStringList {instruction, question}));
    const QDateTime ready = m_speech->ready();
    QVERIFY(ready.isValid() && said[0].at.isValid() && said[1].at.isValid());
    const qint64 instructionMs = std::max(seen, ready).msecsTo(said[0].at);
    const qint64 questionMs = clicked.msecsTo(said[1].at);
    qInfo("the instruction came %lld ms after the window was seen and the service ready (%lld ms "
          "after the window), the question %lld ms after the click",
          instructionMs, seen.msecsTo(ready), questionMs);
    QVERIFY2(instructionMs < atOnceMs, qPrintable(QString::number(instructionMs)));
    QVERIFY2(questionMs < atOnceMs, qPrintable(QString::number(questionMs)));
    QCOMPARE(m_speech->connections(), 1);
    for (const SpeechService::Said &one : said)
        QVERIFY2(one.language == u"it"_s, qPrintable(one.text + u": "_s + one.language));
    QVERIFY2(!m_programErrors.contains("Dimerello:"), m_programErrors.constData());
}

// speech-dispatcher ending during a lesson (killed, or updated and started again): the
// program goes on, and the next text reaches the new service.
void TestProgram::voiceCarriesOnWhenTheServiceRestarts()
{
    startSpeechService();
    start({m_speech->environment()}, {u"--voce"_s});
    QVERIFY(hears(instruction));
    const QString fault = m_speech->restart();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    m_heard = 0;
    QCOMPARE(answer({50, 158}, u"decina"_s, 1), 1);
    QVERIFY2(hears(question), qPrintable(texts(m_speech->said()).join(u" | "_s)));
    QVERIFY(hears(u"Esatto"_s));
    QCOMPARE(m_program.state(), QProcess::Running);
    QVERIFY2(!m_programErrors.contains("Dimerello:"), m_programErrors.constData());
}

void TestProgram::voiceWaitsForAStartUnderWayElsewhere_data()
{
    QTest::addColumn<bool>("standIn");
    QTest::addColumn<SpeechService::StandIn>("kind");
    QTest::newRow("nothing at the address yet") << false << SpeechService::StandIn::Closing;
    QTest::newRow("a service that closes the connection")
        << true << SpeechService::StandIn::Closing;
    QTest::newRow("a service that does not answer in time")
        << true << SpeechService::StandIn::Unanswering;
}

// speech-dispatcher being started by someone else (a second program, a screen reader's first
// words) just as the program first asks: the program's own start is refused, as the other
// one is under way, and the program keeps connecting until that start ends; then the child
// hears the instruction at once, and nothing is said on the terminal.
void TestProgram::voiceWaitsForAStartUnderWayElsewhere()
{
    QFETCH(bool, standIn);
    QFETCH(SpeechService::StandIn, kind);
    m_speech = std::make_unique<SpeechService>();
    QString fault =
        m_speech->startOnRequest(SpeechService::Voices::EspeakNg, SpeechService::Start::Held);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (standIn) {
        fault = m_speech->startStandIn(kind);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    start({m_speech->environment(), m_speech->startCommand()}, {u"--voce"_s});
    QVERIFY2(QTest::qWaitFor([&] { return m_speech->startAsked(); }, waitMs),
             m_programErrors.constData());
    if (standIn) {
        QCOMPARE(m_speech->standInConnections(), 1);
        m_speech->endStandIn();
    }
    fault = m_speech->startElsewhere();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(m_speech->letStartGo());
    // "Speech Dispatcher already running."
    QTRY_COMPARE_WITH_TIMEOUT(m_speech->heldStartStatus(), 1, waitMs);
    QVERIFY2(hears(instruction), m_programErrors.constData());
    const QDateTime ready = m_speech->ready();
    const QDateTime said = m_speech->said().constFirst().at;
    QVERIFY(ready.isValid() && said.isValid());
    qInfo("the instruction came %lld ms after the service was ready", ready.msecsTo(said));
    QVERIFY2(ready.msecsTo(said) < atOnceMs, qPrintable(QString::number(ready.msecsTo(said))));

    const QDateTime clicked = QDateTime::currentDateTime();
    clickAt({50, 158});
    QVERIFY2(hears(question), qPrintable(texts(m_speech->said()).join(u" | "_s)));
    const qint64 questionMs = clicked.msecsTo(m_speech->said().constLast().at);
    QVERIFY2(questionMs < atOnceMs, qPrintable(QString::number(questionMs)));
    QCOMPARE(m_speech->connections(), 1);
    QCOMPARE(m_programErrors, QByteArray());
}

void TestProgram::voiceStartsTheServiceAgain_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("killed") << SIGKILL;
    QTest::newRow("ended after its idle time") << SIGTERM;
}

// The service that the program started goes away during the lesson, and nobody starts it
// again: the program does, at the next text, which the child hears.
void TestProgram::voiceStartsTheServiceAgain()
{
    QFETCH(int, signal);
    m_speech = std::make_unique<SpeechService>();
    QString fault = m_speech->startOnRequest();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    start({m_speech->environment(), m_speech->startCommand()}, {u"--voce"_s});
    QVERIFY2(hears(instruction), m_programErrors.constData());
    fault = m_speech->stop(signal);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    clickAt({50, 158});
    QVERIFY2(hears(question), qPrintable(texts(m_speech->said()).join(u" | "_s)));
    QCOMPARE(typeAnswer(u"decina"_s, 1), 1);
    QVERIFY(hears(u"Esatto"_s));
    QCOMPARE(m_programErrors, QByteArray());
}

void TestProgram::voiceComesBackWithTheService_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("why");
    QTest::newRow("speech-dispatcher not installed") << false << u"it could not be started"_s;
    QTest::newRow("its start refused")
        << true << u"it would not start (Speech Dispatcher: cannot read its configuration)"_s;
}

// No speech-dispatcher that starts (not installed yet on a lab PC, or broken): the program
// says why, once, and the clicks' words do not wait for another start; once the service
// runs (installed and started by the desktop, or by the teacher), the next text is heard at
// once.
void TestProgram::voiceComesBackWithTheService()
{
    QFETCH(bool, installed);
    QFETCH(QString, why);
    m_speech = std::make_unique<SpeechService>();
    // Not installed: the command names a file that is not there.
    if (installed) {
        const QString fault = m_speech->refuseStarts();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    start({m_speech->environment(), m_speech->startCommand()}, {u"--voce"_s});
    // After the program's wait for a start of its own, where it ran.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return m_programErrors.contains("so the program is silent until speech-dispatcher "
                                            "answers");
        },
        waitMs + 10'000));
    QVERIFY2(QString::fromUtf8(m_programErrors).contains(why), m_programErrors.constData());
    QCOMPARE(answer({50, 158}, u"decina"_s, 1), 1);
    QCOMPARE(answer({150, 150}, u"decina"_s, 1), 1);
    const QString fault = m_speech->start();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QDateTime clicked = QDateTime::currentDateTime();
    clickAt({240, 206});
    QVERIFY2(hears(question), qPrintable(texts(m_speech->said()).join(u" | "_s)));
    const qint64 questionMs = clicked.msecsTo(m_speech->said().constFirst().at);
    QVERIFY2(questionMs < atOnceMs, qPrintable(QString::number(questionMs)));
    QCOMPARE(typeAnswer(u"1 addendo"_s, 1), 1);
    QVERIFY(hears(u"Esatto"_s));
    QCOMPARE(texts(m_speech->said()), (QStringList {question, u"Esatto"_s}));
    // Said once, not at every text; and the start tried once, not at every text.
    QCOMPARE(m_programErrors.count("Dimerello:"), 1);
    QCOMPARE(m_speech->startsAsked(), installed ? 1 : 0);
}

void TestProgram::voiceReadsAQuizByMouse()
{
    startSpeechService();
    start({m_speech->environment()}, {u"--voce"_s});
    QVERIFY(hears(instruction));
    // The list of words under the pointer: a right-click on a label, then the pointer down
    // over its first two entries.
    const QPoint label = clientGeometry(m_main).topLeft() + QPoint(50, 158);
    input({u"mousemove"_s, QString::number(label.x()), QString::number(label.y()), u"click"_s,
           u"3"_s});
    input({u"mousemove_relative"_s, u"20"_s, u"12"_s});
    QVERIFY(hears(u"Condensazione"_s));
    input({u"mousemove_relative"_s, u"0"_s, u"22"_s});
    QVERIFY(hears(u"Evaporazione"_s));
    input({u"key"_s, u"Escape"_s});

    clickAt({273, 14}); // Nuovo
    QCOMPARE(answer({50, 158}, u"unità"_s, 1), 1);
    const QList<std::pair<QPoint, QString>> answers {{{50, 158}, u"Decina"_s},
                                                     {{150, 150}, u"unità"_s},
                                                     {{240, 206}, u"1 addendo"_s},
                                                     {{240, 262}, u"2 Addendo"_s}};
    for (const auto &[at, typed] : answers)
        QCOMPARE(answer(at, typed, 1), 1);
    QCOMPARE(answer({170, 358}, u"somma o totale"_s, 2), 2);
    QVERIFY(hears(report));

    QList<SpeechService::Said> said = m_speech->said();
    // A pointer that happened to rest on a button on its way had it read: not this test's
    // concern.
    said.removeIf([](const SpeechService::Said &one) {
        return QStringList {u"Nuovo"_s, u"Stop"_s, u"Chiudi"_s, u"Informazioni"_s}.contains(
            one.text);
    });
    QStringList expected {instruction, u"Condensazione"_s, u"Evaporazione"_s, question,
                          u"Hai sbagliato, riprova"_s};
    for (int point = 0; point < 5; ++point)
        expected += {question, u"Esatto"_s};
    expected.append(report);
    QCOMPARE(texts(said), expected);
    int cameWhileSpeaking = 0;
    for (const SpeechService::Said &one : std::as_const(said)) {
        // espeak-ng's Italian voice, which its language chooses.
        QVERIFY2(one.language == u"it"_s, qPrintable(one.text + u": "_s + one.language));
        // Whatever was still being said gives way to the newer text.
        if (one.cameWhileSpeaking) {
            ++cameWhileSpeaking;
            QVERIFY2(one.cutOffBefore, qPrintable(one.text));
        }
    }
    // How many came while the one before was playing depends on the machine's pace (the
    // words of the list, under a pointer that moves on as soon as one is heard, mostly).
    qInfo("%d texts came while the one before was being said", cameWhileSpeaking);
    // The voice ends with the program, which does not wait for it.
    clickAt({418, 14}); // Chiudi
    QVERIFY(m_program.waitForFinished(waitMs));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

void TestProgram::voiceReadsAQuizByKeyboard()
{
    startSpeechService();
    start({m_speech->environment()}, {u"--voce"_s});
    QVERIFY(hears(instruction));
    // Browsing: the selector has the focus, and each arrow writes the next term, as a
    // teacher reads it.
    const QStringList terms {u"Decina"_s, u"Unità"_s, u"primo addendo"_s};
    for (const QString &term : terms) {
        input({u"key"_s, u"Down"_s});
        QVERIFY2(hears(term), qPrintable(texts(m_speech->said()).join(u" | "_s)));
    }
    // The selector's list, open: the word under the highlight, then the term chosen.
    input({u"key"_s, u"alt+Down"_s});
    // The list is a window of its own, without a title; the keys go to it once it is up.
    QVERIFY(QTest::qWaitFor([&] { return !programWindows(QString()).isEmpty(); }, waitMs));
    input({u"key"_s, u"Down"_s});
    QVERIFY2(hears(u"secondo addendo"_s), qPrintable(texts(m_speech->said()).join(u" | "_s)));
    input({u"key"_s, u"Return"_s});
    QVERIFY2(hears(u"secondo addendo"_s), qPrintable(texts(m_speech->said()).join(u" | "_s)));
    // The term is said as it is chosen, before the list has gone: Tab then would go to it.
    QVERIFY(QTest::qWaitFor([&] { return programWindows(QString()).isEmpty(); }, waitMs));
    // The tool bar's buttons as the keyboard reaches them ("Stop" is disabled).
    input({u"key"_s, u"Tab"_s});
    QVERIFY(hears(u"Chiudi"_s));
    input({u"key"_s, u"Tab"_s});
    QVERIFY(hears(u"Nuovo"_s));
    input({u"key"_s, u"space"_s});
    // The list of words of the first label, through its arrows.
    input({u"key"_s, u"shift+F10"_s});
    QVERIFY(hears(u"Condensazione"_s));
    input({u"key"_s, u"Down"_s});
    QVERIFY(hears(u"Evaporazione"_s));
    input({u"key"_s, u"Escape"_s});
    const QStringList typed {u"decina"_s, u"unità"_s, u"1 addendo"_s, u"2 addendo"_s,
                             u"somma o totale"_s};
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (i > 0)
            input({u"key"_s, u"Tab"_s});
        input({u"key"_s, u"Return"_s});
        QCOMPARE(typeAnswer(typed[i], i + 1 < typed.size() ? 1 : 2), i + 1 < typed.size() ? 1 : 2);
        QVERIFY(hears(u"Esatto"_s));
    }
    QVERIFY(hears(report));
    QStringList expected = QStringList {instruction} + terms
        + QStringList {u"secondo addendo"_s, u"secondo addendo"_s, u"Chiudi"_s,
                       u"Nuovo"_s,           u"Condensazione"_s,   u"Evaporazione"_s};
    for (int point = 0; point < 5; ++point)
        expected += {question, u"Esatto"_s};
    expected.append(report);
    QCOMPARE(texts(m_speech->said()), expected);
}

void TestProgram::voiceIsOffUnlessAskedFor()
{
    startSpeechService();
    start({m_speech->environment()});
    clickAt({273, 14}); // Nuovo
    QCOMPARE(answer({50, 158}, u"unità"_s, 1), 1);
    QCOMPARE(answer({50, 158}, u"decina"_s, 1), 1);
    // The speech service never heard of the program.
    QCOMPARE(m_speech->connections(), 0);
    QCOMPARE(texts(m_speech->said()), QStringList());
}

void TestProgram::voiceStaysSilentUnderAScreenReader()
{
    startSpeechService();
    QVERIFY2(announceScreenReader(true), "no accessibility bus on the session");
    start({m_speech->environment()}, {u"--voce"_s});
    QVERIFY(programSays(u"a screen reader is running"_s));
    QCOMPARE(answer({50, 158}, u"decina"_s, 1), 1);
    // Once the screen reader has ended, the voice speaks again: what comes then is all that
    // the service was asked to say.
    QVERIFY(announceScreenReader(false));
    QCOMPARE(answer({150, 150}, u"unità"_s, 1), 1);
    QVERIFY(hears(u"Esatto"_s));
    QCOMPARE(texts(m_speech->said()), (QStringList {question, u"Esatto"_s}));
}

void TestProgram::voiceStaysSilentWithoutAnItalianVoice()
{
    startSpeechService(SpeechService::Voices::None);
    start({m_speech->environment()}, {u"--voce"_s});
    QVERIFY(programSays(u"so the program stays silent"_s));
    QCOMPARE(answer({50, 158}, u"decina"_s, 1), 1);
    QCOMPARE(m_speech->connections(), 1);
    QCOMPARE(texts(m_speech->said()), QStringList());
    // Said once, not at every text.
    QCOMPARE(m_programErrors.count("Dimerello:"), 1);
}

void TestProgram::voiceSpeaksItalianOnAnyDesktop_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("a kiosk's C") << u"C"_s;
    QTest::newRow("German, South Tyrol") << u"de_DE.UTF-8"_s;
    QTest::newRow("English") << u"en_US.UTF-8"_s;
}

// A desktop in another language, where speech-dispatcher has an Italian voice and none of
// the desktop's own.
void TestProgram::voiceSpeaksItalianOnAnyDesktop()
{
    QFETCH(QString, language);
    startSpeechService(SpeechService::Voices::ItalianOnly);
    start({m_speech->environment(), u"LANG="_s + language, u"LC_ALL="_s, u"LANGUAGE="_s},
          {u"--voce"_s});
    QVERIFY2(hears(instruction), m_programErrors.constData());
    const SpeechService::Said first = m_speech->said().constFirst();
    QVERIFY2(first.language.startsWith(u"it"_s), qPrintable(first.language));
    QCOMPARE(first.voice, u"Italian"_s);
    QVERIFY2(!m_programErrors.contains("Dimerello:"), m_programErrors.constData());
}

// Milliseconds from a click on Chiudi to the program's end, which ends well.
qint64 TestProgram::closingTime()
{
    QElapsedTimer closing;
    closing.start();
    clickAt({418, 14}); // Chiudi
    if (!m_program.waitForFinished(waitMs) || m_program.exitStatus() != QProcess::NormalExit
        || m_program.exitCode() != 0) {
        qInfo("the program did not end well: %s, exit code %d, status %d",
              qPrintable(m_program.errorString()), m_program.exitCode(), m_program.exitStatus());
        return -1;
    }
    return closing.elapsed();
}

// A speech service that takes the connection and never answers, closed as soon as the
// voice is inside it: the program ends as it does without a voice, and well (under the
// sanitizers too, with nothing torn down under the voice's thread).
void TestProgram::voiceNeverHoldsTheEnd()
{
    m_speech = std::make_unique<SpeechService>();
    const QString fault = m_speech->startUnanswering();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    start({m_speech->environment()});
    const qint64 silent = closingTime();
    QVERIFY(silent >= 0);
    start({m_speech->environment()}, {u"--voce"_s});
    QVERIFY(QTest::qWaitFor([&] { return m_speech->unansweredConnection(); }, waitMs));
    const qint64 held = closingTime();
    QVERIFY(held >= 0);
    qInfo("closed in %lld ms, and in %lld ms without the voice", held, silent);
    // The voice's thread is given a tenth of a second to stop.
    QVERIFY2(held < silent + 1000, qPrintable(u"%1 ms against %2 ms"_s.arg(held).arg(silent)));
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
