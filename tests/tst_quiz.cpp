// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExerciseDriver.h"
#include "TestSupport.h"
#include "platform/controls/Selector.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

using namespace Exercise;

namespace {
QString report(int score)
{
    return u"hai dato %1 risposte esatte su 5 "_s.arg(score);
}

QStringList rightThenReport(int score)
{
    return {right, report(score)};
}

// The rules of the exercise, stated on their own, to check the window against.
struct Rules
{
    int score = 0;
    int lastShown = 0;
    int selected = -1;
    QString field = u"Selezionare :"_s;
    QStringList labels = QStringList(5);
    bool quiz = false;

    void browse(int entry)
    {
        labels[lastShown].clear();
        labels[entry] = ExerciseDriver::terms[entry];
        lastShown = selected = entry;
        field = ExerciseDriver::terms[entry];
    }
    QStringList answer(int label, bool correct, const QString &wrongMessage)
    {
        if (correct) {
            ++score;
            selected = label;
            field = labels[label] = ExerciseDriver::terms[label];
        }
        QStringList shown {correct ? right : wrongMessage};
        if (score == 5)
            shown += stop();
        return shown;
    }
    void play()
    {
        quiz = true;
        labels = QStringList(5);
        score = 0;
    }
    QStringList stop()
    {
        quiz = false;
        return {report(score)};
    }
};
} // namespace

class TestQuiz : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fiveRightAnswersEndTheQuiz();
    void whileTheFifthEsattoShowsTheQuizGoesOn();
    void twoRightAnswersThenStop();
    void stopRightAfterNuovoReportsZero();
    void secondNuovoClearsAndCountsFromZero();
    void oneLabelAnsweredFiveTimesEndsTheQuiz();
    void fiveRightAnswersOutsideAQuiz();
    void whileTheScoreStaysAtFiveEveryAnswerReports();
    void randomSequences_data();
    void randomSequences();

private:
    void checkControls(bool quiz);

    std::unique_ptr<ExerciseDriver> m_driver;
};

void TestQuiz::init()
{
    m_driver = std::make_unique<ExerciseDriver>();
}

void TestQuiz::cleanup()
{
    QVERIFY(m_driver->dialogsLookedRight());
    m_driver.reset();
}

void TestQuiz::checkControls(bool quiz)
{
    QCOMPARE(m_driver->selector()->isEnabled(), !quiz);
    QCOMPARE(m_driver->button(u"cdmPlay"_s)->isEnabled(), !quiz);
    QCOMPARE(m_driver->button(u"cdmStop"_s)->isEnabled(), quiz);
}

void TestQuiz::fiveRightAnswersEndTheQuiz()
{
    m_driver->browse(Ea);
    QCOMPARE(m_driver->press(u"cdmPlay"_s), QStringList());
    checkControls(true);
    QCOMPARE(m_driver->labelTexts(), QStringList(5));

    QCOMPARE(m_driver->typeAnswer(Co, u"decina"_s), QStringList {right});
    QCOMPARE(m_driver->typeAnswer(Ev, u"unità"_s), QStringList {right});
    QCOMPARE(m_driver->typeAnswer(Ea, u"wrong"_s), QStringList {typedWrong});
    QCOMPARE(m_driver->typeAnswer(Ea, u"1 Addendo"_s), QStringList {right});
    QCOMPARE(m_driver->typeAnswer(Es, u"2 addendo"_s), QStringList {right});
    checkControls(true);
    QCOMPARE(m_driver->typeAnswer(Fl, u"Somma o totale"_s), rightThenReport(5));
    checkControls(false);
    QCOMPARE(m_driver->labelTexts(), ExerciseDriver::terms);
}

// The quiz ends only once the learner has dismissed the fifth verdict.
void TestQuiz::whileTheFifthEsattoShowsTheQuizGoesOn()
{
    m_driver->press(u"cdmPlay"_s);
    for (int label : {Co, Ev, Ea, Es})
        m_driver->typeAnswer(label, ExerciseDriver::terms[label]);
    QString verdict, reported;
    bool selectorOn = true, nuovoOn = true, stopOn = false;
    QString shown;
    int score = 0;
    DialogScript script;
    script.then([](QWidget *dialog) { typeIntoInputBox(dialog, u"somma o totale"_s); })
        .then([&](QWidget *dialog) {
            selectorOn = m_driver->selector()->isEnabled();
            nuovoOn = m_driver->button(u"cdmPlay"_s)->isEnabled();
            stopOn = m_driver->button(u"cdmStop"_s)->isEnabled();
            shown = m_driver->label(Fl)->text();
            score = m_driver->form().score();
            verdict = readAndDismissMessage(dialog).text;
        })
        .then([&](QWidget *dialog) { reported = readAndDismissMessage(dialog).text; });
    clickThroughWindow(m_driver->label(Fl), Qt::LeftButton);
    QTRY_VERIFY(script.finished());
    QCOMPARE(verdict, right);
    QVERIFY(!selectorOn);
    QVERIFY(!nuovoOn);
    QVERIFY(stopOn);
    QCOMPARE(shown, u"Somma o totale"_s);
    QCOMPARE(score, 5);
    QCOMPARE(reported, report(5));
    checkControls(false);
}

void TestQuiz::twoRightAnswersThenStop()
{
    m_driver->press(u"cdmPlay"_s);
    m_driver->typeAnswer(Co, u"DECINA"_s);
    m_driver->typeAnswer(Fl, u"somma o totale"_s);
    QCOMPARE(m_driver->press(u"cdmStop"_s), QStringList {report(2)});
    checkControls(false);
    QCOMPARE(m_driver->labelTexts(), (QStringList {u"Decina"_s, {}, {}, {}, u"Somma o totale"_s}));
    QCOMPARE(m_driver->form().score(), 2);
    // The selector works again.
    m_driver->browse(Es);
    QCOMPARE(m_driver->label(Es)->text(), u"2 Addendo"_s);
}

void TestQuiz::stopRightAfterNuovoReportsZero()
{
    m_driver->press(u"cdmPlay"_s);
    QCOMPARE(m_driver->press(u"cdmStop"_s), QStringList {report(0)});
    checkControls(false);
}

void TestQuiz::secondNuovoClearsAndCountsFromZero()
{
    m_driver->press(u"cdmPlay"_s);
    m_driver->typeAnswer(Co, u"Decina"_s);
    m_driver->typeAnswer(Ev, u"Unità"_s);
    QCOMPARE(m_driver->press(u"cdmStop"_s), QStringList {report(2)});
    m_driver->press(u"cdmPlay"_s);
    QCOMPARE(m_driver->labelTexts(), QStringList(5));
    QCOMPARE(m_driver->form().score(), 0);
    m_driver->typeAnswer(Es, u"2 Addendo"_s);
    QCOMPARE(m_driver->press(u"cdmStop"_s), QStringList {report(1)});
}

void TestQuiz::oneLabelAnsweredFiveTimesEndsTheQuiz()
{
    m_driver->press(u"cdmPlay"_s);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(m_driver->typeAnswer(Ea, u"1 addendo"_s), QStringList {right});
    QCOMPARE(m_driver->typeAnswer(Ea, u"1 ADDENDO"_s), rightThenReport(5));
    checkControls(false);
}

void TestQuiz::fiveRightAnswersOutsideAQuiz()
{
    for (int label = Co; label < Fl; ++label)
        QCOMPARE(m_driver->typeAnswer(label, ExerciseDriver::terms[label]), QStringList {right});
    QCOMPARE(m_driver->typeAnswer(Fl, ExerciseDriver::terms[Fl]), rightThenReport(5));
    checkControls(false);
    QCOMPARE(m_driver->typeAnswer(Co, u"decina"_s), QStringList {right});
    QCOMPARE(m_driver->form().score(), 6);
    QCOMPARE(m_driver->typeAnswer(Co, u"sbagliato"_s), QStringList {typedWrong});
    QCOMPARE(m_driver->chooseFromMenu(Ev, u"Fiamma"_s), QStringList {menuWrong});
    QCOMPARE(m_driver->typeAnswer(Ev, u"unità"_s), QStringList {right});
    QCOMPARE(m_driver->form().score(), 7);
}

void TestQuiz::whileTheScoreStaysAtFiveEveryAnswerReports()
{
    m_driver->press(u"cdmPlay"_s);
    for (int i = 0; i < 4; ++i)
        m_driver->typeAnswer(Co, u"Decina"_s);
    QCOMPARE(m_driver->typeAnswer(Co, u"Decina"_s), rightThenReport(5));

    QCOMPARE(m_driver->typeAnswer(Ev, u"Unita"_s), (QStringList {typedWrong, report(5)}));
    QCOMPARE(m_driver->cancelAnswer(Ea), (QStringList {typedWrong, report(5)}));
    QCOMPARE(m_driver->chooseFromMenu(Es, u"Acqua pura"_s), (QStringList {menuWrong, report(5)}));
    checkControls(false);

    QCOMPARE(m_driver->typeAnswer(Es, u"2 addendo"_s), QStringList {right});
    QCOMPARE(m_driver->form().score(), 6);
    QCOMPARE(m_driver->typeAnswer(Ev, u"Unita"_s), QStringList {typedWrong});

    // A new quiz counts from zero, and the fifth point reports again.
    m_driver->press(u"cdmPlay"_s);
    for (int i = 0; i < 4; ++i)
        m_driver->typeAnswer(Fl, u"Somma o totale"_s);
    QCOMPARE(m_driver->typeAnswer(Fl, u"Somma o totale"_s), rightThenReport(5));
}

void TestQuiz::randomSequences_data()
{
    QTest::addColumn<quint32>("seed");
    const QByteArray chosen = qgetenv("DIMERELLO_SEED");
    if (!chosen.isEmpty()) {
        QTest::newRow("seed from DIMERELLO_SEED") << chosen.toUInt();
        return;
    }
    for (quint32 seed : {1u, 2u, 3u, 4u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestQuiz::randomSequences()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    Rules rules;
    constexpr int steps = 60;

    const auto variant = [&](const QString &term) {
        switch (random.bounded(4)) {
        case 0:
            return term;
        case 1:
            return term.toLower();
        case 2: {
            QString capitals = term;
            for (QChar &c : capitals)
                if (c >= u'a' && c <= u'z')
                    c = c.toUpper();
            return capitals;
        }
        default: {
            QString mixed = term;
            for (QChar &c : mixed)
                if (c >= u'a' && c <= u'z' && random.bounded(2))
                    c = c.toUpper();
            return mixed;
        }
        }
    };
    const auto wrongText = [&](int label) {
        const QString &term = ExerciseDriver::terms[label];
        switch (random.bounded(5)) {
        case 0:
            return u' ' + term;
        case 1:
            return term + u' ';
        case 2:
            return ExerciseDriver::terms[(label + 1 + random.bounded(4)) % 5];
        case 3:
            // An accented capital is not a small accented letter.
            return label == Ev ? u"UNITÀ"_s : term.chopped(1);
        default:
            return QString();
        }
    };

    for (int step = 0; step < steps; ++step) {
        QString action;
        QStringList expected;
        QStringList shown;
        const int label = random.bounded(5);
        // Right answers come often enough for quizzes to reach five points.
        static constexpr int weighted[] = {0, 0, 1, 1, 1, 1, 2, 2, 3, 4, 4, 5, 6};
        switch (weighted[random.bounded(int(std::size(weighted)))]) {
        case 0:
            action = u"browse %1"_s.arg(label);
            if (rules.quiz)
                continue; // the selector is locked
            m_driver->browse(label);
            rules.browse(label);
            break;
        case 1: {
            const QString text = variant(ExerciseDriver::terms[label]);
            action = u"type \"%1\" on %2"_s.arg(text).arg(label);
            shown = m_driver->typeAnswer(label, text);
            expected = rules.answer(label, true, typedWrong);
            break;
        }
        case 2: {
            const QString text = wrongText(label);
            action = u"type \"%1\" on %2"_s.arg(text).arg(label);
            shown = m_driver->typeAnswer(label, text);
            expected = rules.answer(label, false, typedWrong);
            break;
        }
        case 3:
            action = u"cancel on %1"_s.arg(label);
            shown = m_driver->cancelAnswer(label);
            expected = rules.answer(label, false, typedWrong);
            break;
        case 4: {
            const QString &caption = ExerciseDriver::menuCaptions[random.bounded(6)];
            action = u"menu \"%1\" on %2"_s.arg(caption).arg(label);
            shown = m_driver->chooseFromMenu(label, caption);
            expected = rules.answer(label, false, menuWrong);
            break;
        }
        case 5:
            action = u"Nuovo"_s;
            shown = m_driver->press(u"cdmPlay"_s);
            if (!rules.quiz)
                rules.play();
            break;
        default:
            action = u"Stop"_s;
            shown = m_driver->press(u"cdmStop"_s);
            if (rules.quiz)
                expected = rules.stop();
            break;
        }

        const QString where = u"seed %1, step %2 (%3)"_s.arg(seed).arg(step).arg(action);
        const auto check = [&](bool same, const char *what) {
            QVERIFY2(same, qPrintable(where + u": "_s + QString::fromLatin1(what)));
        };
        check(shown == expected, "messages shown");
        check(m_driver->labelTexts() == rules.labels, "label texts");
        check(m_driver->form().score() == rules.score, "score");
        check(m_driver->form().lastShownIndex() == rules.lastShown, "last shown entry");
        check(m_driver->selector()->currentIndex() == rules.selected, "selected entry");
        check(m_driver->selector()->currentText() == rules.field, "selector field");
        check(m_driver->selector()->isEnabled() == !rules.quiz, "selector enabled");
        check(m_driver->button(u"cdmPlay"_s)->isEnabled() == !rules.quiz, "Nuovo enabled");
        check(m_driver->button(u"cdmStop"_s)->isEnabled() == rules.quiz, "Stop enabled");
        check(m_driver->dialogsLookedRight(), "dialogs");
        if (QTest::currentTestFailed())
            return;
    }
}

DIMERELLO_TEST_MAIN(TestQuiz)
#include "tst_quiz.moc"
