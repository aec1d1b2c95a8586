// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExerciseDriver.h"
#include "TestSupport.h"
#include "platform/controls/Selector.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

using namespace Qt::StringLiterals;

using namespace Exercise;

namespace {
bool isCentredOnScreen(const QWidget *dialog)
{
    const QPoint off = dialog->geometry().center() - dialog->screen()->availableGeometry().center();
    return off.manhattanLength() <= 2;
}
} // namespace

class TestAnswering : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void answer_data();
    void answer();
    void answerForALabelOutsideTheCatalogueIsWrong();
    void rightAnswerSelectsTheTermAlsoWhileTheSelectorIsLocked();
    void labelAnsweredTwiceCountsTwice();
    void inputBoxAsTheLearnerSeesIt();
    void typedAnswers_data();
    void typedAnswers();
    void cancellingGivesTheWrongAnswerMessage_data();
    void cancellingGivesTheWrongAnswerMessage();
    void boxesWaitWithoutHoldingTheClick();
    void menuAnswersAreAlwaysWrong_data();
    void menuAnswersAreAlwaysWrong();

private:
    std::unique_ptr<ExerciseDriver> m_driver;
};

void TestAnswering::init()
{
    m_driver = std::make_unique<ExerciseDriver>();
}

void TestAnswering::cleanup()
{
    m_driver.reset();
}

void TestAnswering::answer_data()
{
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("correct");

    QTest::newRow("Decina as written") << Co << u"Decina"_s << true;
    QTest::newRow("decina in small letters") << Co << u"decina"_s << true;
    QTest::newRow("DECINA in capitals") << Co << u"DECINA"_s << true;
    QTest::newRow("dEcInA in mixed case") << Co << u"dEcInA"_s << true;
    QTest::newRow("unità in small letters") << Ev << u"unità"_s << true;
    QTest::newRow("UNITà: plain capitals, small accented ending") << Ev << u"UNITà"_s << true;
    QTest::newRow("UNITÀ: the accented capital is not folded") << Ev << u"UNITÀ"_s << false;
    QTest::newRow("unita without the accent") << Ev << u"unita"_s << false;
    QTest::newRow("a blank before") << Co << u" Decina"_s << false;
    QTest::newRow("a blank after") << Co << u"Decina "_s << false;
    QTest::newRow("1 addendo") << Ea << u"1 addendo"_s << true;
    QTest::newRow("2 ADDENDO") << Es << u"2 ADDENDO"_s << true;
    QTest::newRow("somma o totale") << Fl << u"somma o totale"_s << true;
    QTest::newRow("Somma without o totale") << Fl << u"Somma"_s << false;
    QTest::newRow("Decina for LabelFl") << Fl << u"Decina"_s << false;
    QTest::newRow("2 Addendo for LabelEa") << Ea << u"2 Addendo"_s << false;
    QTest::newRow("empty text") << Co << QString() << false;
    for (int label = 0; label < ExerciseDriver::labelNames.size(); ++label) {
        for (const QString &caption : ExerciseDriver::menuCaptions) {
            QTest::addRow("menu caption %s for %s", qPrintable(caption),
                          qPrintable(ExerciseDriver::labelNames[label]))
                << label << caption << false;
        }
    }
}

void TestAnswering::answer()
{
    QFETCH(int, label);
    QFETCH(QString, text);
    QFETCH(bool, correct);

    Selector *selector = m_driver->selector();
    QSignalSpy browsed(selector, &Selector::changed);
    QCOMPARE(m_driver->form().Answer(text, m_driver->label(label)), correct);

    QStringList expectedTexts(ExerciseDriver::labelNames.size());
    if (correct)
        expectedTexts[label] = ExerciseDriver::terms[label];
    QCOMPARE(m_driver->labelTexts(), expectedTexts);
    QCOMPARE(m_driver->form().score(), correct ? 1 : 0);
    QCOMPARE(selector->currentIndex(), correct ? label : -1);
    QCOMPARE(selector->currentText(), correct ? ExerciseDriver::terms[label] : u"Selezionare :"_s);
    QCOMPARE(m_driver->form().lastShownIndex(), 0);
    QCOMPARE(browsed.size(), 0);
}

void TestAnswering::answerForALabelOutsideTheCatalogueIsWrong()
{
    auto *instruction = m_driver->form().findChild<QLabel *>(u"Label2"_s);
    const QString before = instruction->text();
    QVERIFY(!m_driver->form().Answer(u"Decina"_s, instruction));
    QVERIFY(!m_driver->form().Answer(u"Decina"_s, nullptr));
    QCOMPARE(instruction->text(), before);
    QCOMPARE(m_driver->form().score(), 0);
    QCOMPARE(m_driver->selector()->currentIndex(), -1);
}

void TestAnswering::rightAnswerSelectsTheTermAlsoWhileTheSelectorIsLocked()
{
    m_driver->press(u"cdmPlay"_s);
    QVERIFY(!m_driver->selector()->isEnabled());
    QCOMPARE(m_driver->typeAnswer(Es, u"2 addendo"_s), QStringList {right});
    QCOMPARE(m_driver->selector()->currentIndex(), Es);
    QCOMPARE(m_driver->selector()->currentText(), u"2 Addendo"_s);
    QCOMPARE(m_driver->label(Es)->text(), u"2 Addendo"_s);
}

void TestAnswering::labelAnsweredTwiceCountsTwice()
{
    QCOMPARE(m_driver->typeAnswer(Ev, u"Unità"_s), QStringList {right});
    QCOMPARE(m_driver->typeAnswer(Ev, u"UNITà"_s), QStringList {right});
    QCOMPARE(m_driver->form().score(), 2);
    QCOMPARE(m_driver->label(Ev)->text(), u"Unità"_s);
}

void TestAnswering::inputBoxAsTheLearnerSeesIt()
{
    QString caption, prompt, initial;
    QStringList buttons;
    QString defaultButton;
    int kept = 0;
    bool centred = false;
    SeenMessage verdict;
    int verdictWidth = 0;

    DialogScript script;
    script
        .then([&](QWidget *dialog) {
            caption = dialog->windowTitle();
            centred = isCentredOnScreen(dialog);
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                prompt += label->text();
            auto *field = dialog->findChild<QLineEdit *>();
            initial = field->text();
            for (const QPushButton *button : dialog->findChildren<QPushButton *>()) {
                buttons.append(button->text());
                if (button->isDefault())
                    defaultButton = button->text();
            }
            typeText(field, QString(300, u'x'));
            kept = int(field->text().size());
            field->selectAll();
            typeText(field, u"decina"_s);
            QTest::keyClick(field, Qt::Key_Return);
        })
        .then([&](QWidget *dialog) {
            centred = centred && isCentredOnScreen(dialog);
            verdictWidth = dialog->width();
            verdict = readAndDismissMessage(dialog);
        });
    clickThroughWindow(m_driver->label(Co), Qt::LeftButton);
    QTRY_VERIFY(script.finished());

    QCOMPARE(caption, u"Rifletti"_s);
    QCOMPARE(prompt, u"Scrivi che cosa indica!"_s);
    QCOMPARE(initial, QString());
    QCOMPARE(buttons, (QStringList {u"OK"_s, u"Cancel"_s}));
    QCOMPARE(defaultButton, u"OK"_s);
    QCOMPARE(kept, 255);
    QVERIFY(centred);
    QCOMPARE(verdict.title, u"Dimerello"_s);
    QCOMPARE(verdict.text, right);
    QCOMPARE(verdict.buttons, QStringList {u"OK"_s});
    QVERIFY(!verdict.hasIcon);
    // The title bar that a desktop draws over the verdict has room for its whole caption:
    // a bold 11-point face, with a button's width to either side.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    titleFont.setPointSize(11);
    QCOMPARE_GE(verdictWidth, QFontMetrics(titleFont).horizontalAdvance(verdict.title) + 2 * 40);
    QCOMPARE(m_driver->label(Co)->text(), u"Decina"_s);
    QVERIFY(script.unexpected().isEmpty());
}

void TestAnswering::typedAnswers_data()
{
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("message");

    QTest::newRow("right, in small letters") << Ev << u"unità"_s << false << right;
    QTest::newRow("right, in capitals") << Fl << u"SOMMA O TOTALE"_s << false << right;
    QTest::newRow("wrong") << Ea << u"addendo"_s << false << typedWrong;
    QTest::newRow("nothing typed") << Ea << QString() << false << typedWrong;
    QTest::newRow("the right term, cancelled with Esc") << Co << u"Decina"_s << true << typedWrong;
}

void TestAnswering::typedAnswers()
{
    QFETCH(int, label);
    QFETCH(QString, typed);
    QFETCH(bool, cancel);
    QFETCH(QString, message);

    const QStringList shown =
        cancel ? m_driver->cancelAnswer(label) : m_driver->typeAnswer(label, typed);
    QCOMPARE(shown, QStringList {message});
    QVERIFY(m_driver->dialogsLookedRight());
    const bool correct = message == right;
    QCOMPARE(m_driver->label(label)->text(), correct ? ExerciseDriver::terms[label] : QString());
    QCOMPARE(m_driver->form().score(), correct ? 1 : 0);
}

void TestAnswering::cancellingGivesTheWrongAnswerMessage_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << u"Cancel"_s;
    QTest::newRow("Esc") << u"Esc"_s;
    QTest::newRow("the title bar's close button") << u"close"_s;
}

void TestAnswering::cancellingGivesTheWrongAnswerMessage()
{
    QFETCH(QString, how);
    SeenMessage verdict;
    DialogScript script;
    script
        .then([&](QWidget *dialog) {
            auto *field = dialog->findChild<QLineEdit *>();
            typeText(field, u"Decina"_s);
            if (how == u"Cancel"_s)
                QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->buttons().at(1),
                                  Qt::LeftButton);
            else if (how == u"Esc"_s)
                QTest::keyClick(field, Qt::Key_Escape);
            else
                dialog->windowHandle()->close();
        })
        .then([&](QWidget *dialog) { verdict = readAndDismissMessage(dialog); });
    clickThroughWindow(m_driver->label(Co), Qt::LeftButton);
    QTRY_VERIFY(script.finished());
    QCOMPARE(verdict.text, typedWrong);
    QCOMPARE(m_driver->label(Co)->text(), QString());
    QCOMPARE(m_driver->form().score(), 0);
}

// The boxes wait without an event loop of their own, which a web page cannot have: the click
// that opens the input box is over while the box is open. Meanwhile the exercise takes no
// clicks, and the verdict is up as the input box closes, with no moment between them for a
// click or a key to slip into.
void TestAnswering::boxesWaitWithoutHoldingTheClick()
{
    // Were a box to wait in an event loop of its own, the click would not come back until
    // the box was closed: this closes it after a while, and the checks below fail.
    QTimer stuck;
    connect(&stuck, &QTimer::timeout, this, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    stuck.start(10'000);

    clickThroughWindow(m_driver->label(Co), Qt::LeftButton);
    const QPointer input = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    QVERIFY(input);
    QCOMPARE(input->windowTitle(), u"Rifletti"_s);
    QVERIFY(QTest::qWaitForWindowActive(input));

    clickThroughWindow(m_driver->label(Ev), Qt::LeftButton);
    QCOMPARE(QApplication::activeModalWidget(), input.data());

    typeIntoInputBox(input, u"Decina"_s);
    QVERIFY(!input || !input->isVisible());
    auto *verdict = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    QVERIFY(verdict);
    QCOMPARE(verdict->text(), right);
    QCOMPARE(m_driver->label(Co)->text(), u"Decina"_s);
    QVERIFY(QTest::qWaitForWindowActive(verdict));
    readAndDismissMessage(verdict);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(m_driver->form().score(), 1);
    QCOMPARE(m_driver->label(Ev)->text(), QString());
}

void TestAnswering::menuAnswersAreAlwaysWrong_data()
{
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("caption");
    for (int label = 0; label < ExerciseDriver::labelNames.size(); ++label) {
        const QString &caption =
            ExerciseDriver::menuCaptions[label % ExerciseDriver::menuCaptions.size()];
        QTest::addRow("%s on %s", qPrintable(caption),
                      qPrintable(ExerciseDriver::labelNames[label]))
            << label << caption;
    }
    QTest::newRow("Torchon humide on LabelFl") << Fl << u"Torchon humide"_s;
}

void TestAnswering::menuAnswersAreAlwaysWrong()
{
    QFETCH(int, label);
    QFETCH(QString, caption);
    m_driver->browse(label);
    QCOMPARE(m_driver->chooseFromMenu(label, caption), QStringList {menuWrong});
    QVERIFY(m_driver->dialogsLookedRight());
    QCOMPARE(m_driver->label(label)->text(), ExerciseDriver::terms[label]);
    QCOMPARE(m_driver->form().score(), 0);
}

DIMERELLO_TEST_MAIN(TestAnswering)
#include "tst_answering.moc"
