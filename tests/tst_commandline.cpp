// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/CommandLine.h"
#include "platform/terminal/Language.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using CommandLine::Action;

class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void programAnswersWithoutADisplay_data();
    void programAnswersWithoutADisplay();
    void qtOptionsReachQt();
    void teachersLanguage_data();
    void teachersLanguage();
};

void TestCommandLine::read_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<bool>("voice");
    QTest::addColumn<bool>("larger");

    const QString usage =
        u"Usage: dimerello [--voce] [--grande] [--help] [--version] [Qt options]"_s;
    const QString version = u"dimerello " DIMERELLO_VERSION ""_s;
    QTest::newRow("nothing: the exercise")
        << QStringList() << Action::Run << QString() << false << false;
    QTest::newRow("--voce: the exercise read aloud")
        << QStringList {u"--voce"_s} << Action::Run << QString() << true << false;
    QTest::newRow("--voce among Qt's options")
        << QStringList {u"-style"_s, u"fusion"_s, u"--voce"_s, u"-reverse"_s} << Action::Run
        << QString() << true << false;
    QTest::newRow("--voce takes no value")
        << QStringList {u"--voce=no"_s} << Action::Refuse
        << u"dimerello: unknown option '--voce=no'"_s << false << false;
    QTest::newRow("--grande: the windows larger")
        << QStringList {u"--grande"_s} << Action::Run << QString() << false << true;
    QTest::newRow("--grande with --voce and Qt's options")
        << QStringList {u"--voce"_s, u"-style"_s, u"fusion"_s, u"--grande"_s} << Action::Run
        << QString() << true << true;
    QTest::newRow("--grande takes no value")
        << QStringList {u"--grande=2"_s} << Action::Refuse
        << u"dimerello: unknown option '--grande=2'"_s << false << false;
    QTest::newRow("--help") << QStringList {u"--help"_s} << Action::Answer << usage << false
                            << false;
    QTest::newRow("-h") << QStringList {u"-h"_s} << Action::Answer << usage << false << false;
    QTest::newRow("--version") << QStringList {u"--version"_s} << Action::Answer << version << false
                               << false;
    QTest::newRow("-v") << QStringList {u"-v"_s} << Action::Answer << version << false << false;
    QTest::newRow("Qt's -platform with its value") << QStringList {u"-platform"_s, u"offscreen"_s}
                                                   << Action::Run << QString() << false << false;
    QTest::newRow("Qt's --style with its value")
        << QStringList {u"--style"_s, u"fusion"_s} << Action::Run << QString() << false << false;
    QTest::newRow("Qt's -style=fusion")
        << QStringList {u"-style=fusion"_s} << Action::Run << QString() << false << false;
    QTest::newRow("Qt's -reverse, then --version") << QStringList {u"-reverse"_s, u"--version"_s}
                                                   << Action::Answer << version << false << false;
    QTest::newRow("a value that looks like an option is still a value")
        << QStringList {u"-display"_s, u"--help"_s} << Action::Run << QString() << false << false;
    QTest::newRow("unknown option") << QStringList {u"--colour"_s} << Action::Refuse
                                    << u"dimerello: unknown option '--colour'"_s << false << false;
    QTest::newRow("unknown option before --help")
        << QStringList {u"-x"_s, u"--help"_s} << Action::Refuse
        << u"dimerello: unknown option '-x'"_s << false << false;
    QTest::newRow("Qt's flag given a value")
        << QStringList {u"-reverse=yes"_s} << Action::Refuse
        << u"dimerello: unknown option '-reverse=yes'"_s << false << false;
    QTest::newRow("-platform without its value")
        << QStringList {u"-platform"_s} << Action::Refuse
        << u"dimerello: option '-platform' needs a value"_s << false << false;
    QTest::newRow("a file: the program opens none")
        << QStringList {u"compiti.txt"_s} << Action::Refuse
        << u"dimerello: unexpected argument 'compiti.txt'"_s << false << false;
}

void TestCommandLine::read()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, firstLine);
    QFETCH(bool, voice);
    QFETCH(bool, larger);
    const CommandLine::Reply reply = CommandLine::read(QStringList {u"dimerello"_s} + arguments);
    QCOMPARE(reply.action, action);
    QCOMPARE(reply.voice, voice);
    QCOMPARE(reply.larger, larger);
    QCOMPARE(reply.text.section(u'\n', 0, 0), firstLine);
    if (action == Action::Refuse)
        QVERIFY(reply.text.contains(u"\nUsage: dimerello"_s));
    QCOMPARE(CommandLine::exitStatus(reply), action == Action::Refuse ? 2 : 0);
}

void TestCommandLine::programAnswersWithoutADisplay_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString version = u"dimerello " DIMERELLO_VERSION "\n"_s;
    // The teacher's language is the desktop's, where the program has it; English elsewhere.
    // The version's words are no language's: scripts read them.
    struct Words
    {
        const char *locale;
        QString usage, unknown, noDisplay;
    };
    const Words languages[] = {
        {"C", u"Usage: dimerello"_s, u"dimerello: unknown option '--bogus'\nUsage: dimerello"_s,
         u"Dimerello: there is no display to show the exercise on"_s},
        {"it_IT.UTF-8", u"Uso: dimerello"_s,
         u"dimerello: opzione sconosciuta '--bogus'\nUso: dimerello"_s,
         u"Dimerello: non c'è uno schermo su cui mostrare l'esercizio"_s},
        {"de_DE.UTF-8", u"Usage: dimerello"_s,
         u"dimerello: unknown option '--bogus'\nUsage: dimerello"_s,
         u"Dimerello: there is no display to show the exercise on"_s},
    };
    for (const Words &language : languages) {
        const QString name = QString::fromLatin1(language.locale);
        QTest::addRow("%s: --version", language.locale)
            << name << u"--version"_s << 0 << version << QString();
        QTest::addRow("%s: --help", language.locale)
            << name << u"--help"_s << 0 << language.usage << QString();
        QTest::addRow("%s: unknown", language.locale)
            << name << u"--bogus"_s << 2 << QString() << language.unknown;
#ifndef Q_OS_WIN
        QTest::addRow("%s: no display", language.locale)
            << name << QString() << 1 << QString() << language.noDisplay;
#endif
    }
}

// The real program, with no display to reach and no platform named: an answer from Qt's
// start-up would fail there instead.
void TestCommandLine::programAnswersWithoutADisplay()
{
    QFETCH(QString, language);
    QFETCH(QString, argument);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s,
                                u"LANGUAGE"_s, u"LC_ALL"_s, u"LC_MESSAGES"_s})
        env.remove(name);
#ifdef Q_OS_WIN
    // Windows speaks the display language of the account, which no variable changes.
    if (language != u"C"_s)
        QSKIP("The language on Windows is the account's display language");
#endif
    env.insert(u"LANG"_s, language);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(DIMERELLO_PROGRAM),
                  argument.isEmpty() ? QStringList() : QStringList {argument});
    QVERIFY(program.waitForFinished(10'000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    // Windows ends the lines of text output with CR LF. The program writes UTF-8 on Linux,
    // whatever the locale.
    const QString seenOut =
        QString::fromLocal8Bit(program.readAllStandardOutput()).replace(u"\r\n"_s, u"\n"_s);
    const QString seenErr =
        QString::fromLocal8Bit(program.readAllStandardError()).replace(u"\r\n"_s, u"\n"_s);
    QVERIFY2(out.isEmpty() ? seenOut.isEmpty() : seenOut.startsWith(out), qPrintable(seenOut));
    QVERIFY2(err.isEmpty() ? seenErr.isEmpty() : seenErr.startsWith(err), qPrintable(seenErr));
}

// A platform that does not exist: Qt itself must be the one to say so. A program without a
// console of its own sends Qt's messages to the debugger unless told to use standard error;
// and on Windows the runtime then holds the ended program in a box of its own, which
// nobody is there to dismiss.
void TestCommandLine::qtOptionsReachQt()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_FORCE_STDERR_LOGGING"_s, u"1"_s);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setReadChannel(QProcess::StandardError);
    program.start(QStringLiteral(DIMERELLO_PROGRAM),
                  {u"-platform"_s, u"nessuna-piattaforma"_s, u"-style"_s, u"fusion"_s});
    QString seenErr;
    const QDeadlineTimer deadline(10'000);
    while (program.state() != QProcess::NotRunning && !deadline.hasExpired()
           && !seenErr.contains(u"\"nessuna-piattaforma\""_s)) {
        if (program.waitForReadyRead(100))
            seenErr += QString::fromLocal8Bit(program.readAllStandardError());
    }
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        QVERIFY(program.waitForFinished(10'000));
    }
    seenErr += QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY(program.exitStatus() == QProcess::CrashExit || program.exitCode() != 0);
    QVERIFY2(seenErr.contains(u"\"nessuna-piattaforma\""_s), qPrintable(seenErr));
    QVERIFY2(!seenErr.contains(u"dimerello:"_s), qPrintable(seenErr));
}

void TestCommandLine::teachersLanguage_data()
{
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("Italian desktop") << QStringList {u"it-IT"_s, u"it"_s} << u"it"_s;
    QTest::newRow("Swiss Italian, as a locale names it") << QStringList {u"it_CH"_s} << u"it"_s;
    QTest::newRow("English first, Italian second")
        << QStringList {u"en-GB"_s, u"it-IT"_s} << u"en"_s;
    QTest::newRow("a language without a translation, then Italian")
        << QStringList {u"de-DE"_s, u"it-IT"_s} << u"it"_s;
    QTest::newRow("no translation at all") << QStringList {u"fr-FR"_s, u"fr"_s} << u"en"_s;
    QTest::newRow("the C locale") << QStringList {u"C"_s} << u"en"_s;
    QTest::newRow("nothing named") << QStringList() << u"en"_s;
    QTest::newRow("a language whose code begins with Italian's")
        << QStringList {u"ita"_s, u"iu"_s} << u"en"_s;
}

// Qt's own QTranslator::load(QLocale) passes over a language it has no file for, English
// included: an English desktop that also lists Italian would get Italian.
void TestCommandLine::teachersLanguage()
{
    QFETCH(QStringList, preferred);
    QFETCH(QString, chosen);
    QCOMPARE(Language::chosen(preferred), chosen);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
