// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExerciseDriver.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/Selector.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPointer>
#include <QPushButton>
#ifdef DIMERELLO_HAVE_QPA
#include <qpa/qwindowsysteminterface.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// Works the exercise window with keys, touch and the accessibility interfaces, and checks the
// dialogs, texts, score and focus that follow. init() makes a new ExerciseDriver for each test
// row, while one touch device serves the whole run. A test queues its DialogScript steps before
// the action that opens the dialogs, then waits for finished() and compares what the steps
// recorded. The free functions turn the focus and the accessible tree into plain values: this one
// answers with the combo box instead of its inner field, so that a test can compare named
// controls, and gives null when nothing has the focus.
QWidget *focusedControl()
{
    QWidget *focus = QApplication::focusWidget();
    // The selector's field has the focus on the selector's behalf.
    if (focus && qobject_cast<QComboBox *>(focus->parentWidget()))
        return focus->parentWidget();
    return focus;
}

// The controls shown under iface that assistive technology would read by their role alone,
// as "Role objectName". Panes, frames and the like only hold or surround others.
QStringList unnamedControls(QAccessibleInterface *iface)
{
    static const QList<QAccessible::Role> holders {QAccessible::Client, QAccessible::Pane,
                                                   QAccessible::Grouping, QAccessible::Border};
    QStringList unnamed;
    // Returning here leaves out the whole subtree, so a control that is not shown must be opened
    // first if it is to be examined.
    if (iface->state().invisible)
        return unnamed;
    // A name made of spaces alone counts as no name.
    if (!holders.contains(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty()) {
        const char *role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(iface->role());
        // Some elements, such as the entries of a list view, have no QObject behind them; these
        // are reported by their role with nothing after it.
        unnamed.append(QString::fromLatin1(role) + u' '
                       + (iface->object() ? iface->object()->objectName() : QString()));
    }
    for (int i = 0; i < iface->childCount(); ++i)
        unnamed += unnamedControls(iface->child(i));
    return unnamed;
}

// Every text that assistive technology can read in a window.
QStringList accessibleTexts(QAccessibleInterface *iface)
{
    // An element's own texts come before those of its children. Unlike unnamedControls(), this
    // walk does not stop at invisible elements.
    QStringList texts {iface->text(QAccessible::Name), iface->text(QAccessible::Description),
                       iface->text(QAccessible::Value)};
    for (int i = 0; i < iface->childCount(); ++i)
        texts += accessibleTexts(iface->child(i));
    // Elements often lack a description or a value. QString() compares equal to an empty string as
    // well as to a null one, so both kinds are dropped.
    texts.removeAll(QString());
    return texts;
}
} // namespace

// Qt Test runs init() and cleanup() around each data row, and initTestCase() and cleanupTestCase()
// once for the whole class. A slot ending in _data supplies the rows for the slot it is named
// after.
class TestAccess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void tabReachesTheLabelsAfterTheToolBar();
    void focusedLabelShowsAMark();
    void keysClickALabel_data();
    void keysClickALabel();
    void keysOpenTheContextMenu_data();
    void keysOpenTheContextMenu();
    void aRightClickOpensTheMenuWithNoWordChosen();
    void aClickLeavesTheFocusWhereItWas();
    void wholeQuizFromTheKeyboard();
    void stopFromTheKeyboard();
    void controlsHaveNamesAndRoles_data();
    void controlsHaveNamesAndRoles();
    void labelsAreToldApartWithoutGivingTheAnswer();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void labelsOfferTheirActions();
    void dialogTextsReachAssistiveTechnology();
    void longPressOpensTheContextMenu();
    void tapClicks();
    void cancelledTouchPressesNothing_data();
    void cancelledTouchPressesNothing();
    void cancelledTouchOnTheInputBoxPressesNothing();
    void thumbOnTheExerciseLeavesTheBoxWorking();

private:
    // The labels share this one menu, so a test that opens it from a label also compares
    // popupComponent() to see which label it was opened for.
    PopupMenu *menu() const { return m_driver->form().findChild<PopupMenu *>(u"PopupMenu1"_s); }
    void tabTo(QWidget *target);
    QStringList tabThrough(int steps);

    std::unique_ptr<ExerciseDriver> m_driver;
    // Made in initTestCase() and deleted in cleanupTestCase(), so it outlives the window of each
    // test that sends touches through it.
    QPointingDevice *m_touchScreen = nullptr;
};

void TestAccess::initTestCase()
{
    m_touchScreen = QTest::createTouchDevice();
}

void TestAccess::cleanupTestCase()
{
    delete m_touchScreen;
}

void TestAccess::init()
{
    m_driver = std::make_unique<ExerciseDriver>();
}

void TestAccess::cleanup()
{
    m_driver.reset();
}

void TestAccess::tabTo(QWidget *target)
{
    // The limit turns a control that Tab cannot reach into a failed comparison instead of an
    // endless loop. The chain outside a quiz has nine stops, so 12 presses are more than a full
    // round. If the target already has the focus, no key is sent.
    for (int i = 0; i < 12 && focusedControl() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusedControl(), target);
}

// Presses Tab so many times; the names of the controls that the focus went to.
QStringList TestAccess::tabThrough(int steps)
{
    QStringList visited;
    for (int i = 0; i < steps; ++i) {
        // The key goes to the widget that really holds the focus, which for the selector may be
        // its inner field; focusedControl() then gives the name of the control around it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(focusedControl()->objectName());
    }
    return visited;
}

void TestAccess::tabReachesTheLabelsAfterTheToolBar()
{
    // The focus starts on the selector, so nine steps make a full round and end there again.
    // "Stop" is missing from the list because it is disabled until a quiz starts.
    QCOMPARE(tabThrough(9),
             (QStringList {u"BitBtn1"_s, u"cdmPlay"_s, u"Button1"_s, u"LabelCo"_s, u"LabelEv"_s,
                           u"LabelEa"_s, u"LabelEs"_s, u"LabelFl"_s, u"ComboBox1"_s}));
}

void TestAccess::focusedLabelShowsAMark()
{
    QLabel *label = m_driver->label(0);
    // Taken before the label gets the focus, to show that the mark is not there without it.
    const QImage before = label->grab().toImage();
    tabTo(label);
    const QImage after = label->grab().toImage();
    // The top edge of the empty blue bar turns partly yellow.
    int marked = 0;
    for (int x = 0; x < after.width(); ++x)
        marked += after.pixelColor(x, 0) == QColor(255, 255, 0);
    QCOMPARE(before.pixelColor(4, 0), QColor(0, 84, 227));
    // More than a quarter of the top row has to be yellow, so a broken line passes as well as a
    // solid one, but a few yellow pixels do not. On a label 100 pixels wide, 26 would be enough
    // and 25 would not.
    QVERIFY2(marked > after.width() / 4, qPrintable(QString::number(marked)));
}

void TestAccess::keysClickALabel_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("Enter") << Qt::Key_Enter;
    QTest::newRow("Space") << Qt::Key_Space;
}

void TestAccess::keysClickALabel()
{
    QFETCH(Qt::Key, key);
    QLabel *label = m_driver->label(1);
    tabTo(label);
    // The steps only record what they see, and the checks come after the script. A failing QVERIFY
    // inside a step would leave just that step, with the dialog still open.
    QString asked;
    SeenMessage verdict;
    DialogScript script;
    script
        .then([&](QWidget *dialog) {
            asked = dialog->windowTitle();
            typeIntoInputBox(dialog, u"unità"_s);
        })
        .then([&](QWidget *dialog) { verdict = readAndDismissMessage(dialog); });
    QTest::keyClick(label, key);
    QTRY_VERIFY(script.finished());
    QCOMPARE(asked, u"Rifletti"_s);
    QCOMPARE(verdict.text, u"Esatto"_s);
    // The answer was typed in small letters, but the label shows the term in its own spelling.
    QCOMPARE(label->text(), u"Unità"_s);
    // A dialog beyond the two that were planned would show up here.
    QVERIFY(script.unexpected().isEmpty());
}

void TestAccess::keysOpenTheContextMenu_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Qt::Key>("closingKey");
    QTest::addColumn<QStringList>("verdicts");
    // Enter takes "Condensazione", which is not the answer for label 3, so those rows expect one
    // wrong verdict. An empty list stands for no message at all.
    const QStringList wrong {u"sbagliato"_s};
    QTest::newRow("Menu, Enter takes the first word")
        << Qt::Key_Menu << Qt::KeyboardModifiers() << Qt::Key_Return << wrong;
    QTest::newRow("Shift+F10, Enter takes the first word")
        << Qt::Key_F10 << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::Key_Return << wrong;
    QTest::newRow("Menu, Esc closes with no verdict")
        << Qt::Key_Menu << Qt::KeyboardModifiers() << Qt::Key_Escape << QStringList();
    QTest::newRow("Shift+F10, Esc closes with no verdict")
        << Qt::Key_F10 << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::Key_Escape
        << QStringList();
}

// Opened from the keyboard, the list starts on its first word, so that a screen reader
// has a word to read as soon as the list opens.
void TestAccess::keysOpenTheContextMenu()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Qt::Key, closingKey);
    QFETCH(QStringList, verdicts);
    QLabel *label = m_driver->label(3);
    tabTo(label);
    // Sent to the window and not to the label, so that Qt itself finds the focused control. This
    // is why tabTo() has to come first.
    QTest::keyClick(m_driver->form().windowHandle(), key, modifiers);
    QTRY_VERIFY(menu()->isVisible());
    QCOMPARE(menu()->popupComponent(), label);
    QVERIFY(menu()->activeAction());
    QCOMPARE(menu()->activeAction()->text(), u"Condensazione"_s);

    QStringList seen;
    QStringList taken;
    // Records the chosen entry apart from the messages, so that the Esc rows can show that no word
    // was taken, and not just that no verdict came.
    connect(menu(), &QMenu::triggered, this, [&](QAction *entry) { taken += entry->text(); });
    DialogScript script;
    // Each text is added to the list, so a verdict that came twice would fail the comparison as
    // well.
    script.otherwise([&](QWidget *dialog) { seen += readAndDismissMessage(dialog).text; });
    QTest::keyClick(menu(), closingKey);
    QTRY_VERIFY(!menu()->isVisible());
    QTRY_COMPARE(seen, verdicts);
    QCOMPARE(taken, verdicts.isEmpty() ? QStringList() : QStringList {u"Condensazione"_s});
    QCOMPARE(m_driver->form().score(), 0);
}

// Opened with the pointer, the list waits for the pointer: no word is chosen for it.
void TestAccess::aRightClickOpensTheMenuWithNoWordChosen()
{
    clickThroughWindow(m_driver->label(1), Qt::RightButton);
    QTRY_VERIFY(menu()->isVisible());
    QCOMPARE(menu()->activeAction(), nullptr);
    QTest::keyClick(menu(), Qt::Key_Escape);
    QTRY_VERIFY(!menu()->isVisible());
}

void TestAccess::aClickLeavesTheFocusWhereItWas()
{
    // Makes sure of the starting point: the click that follows must leave the focus on the
    // selector, through both dialogs.
    QCOMPARE(focusedControl(), m_driver->selector());
    m_driver->typeAnswer(0, u"Decina"_s);
    // Asks the form, which remembers its focus widget even when it is not the active window, as
    // may be the case just after a dialog has closed.
    QCOMPARE(m_driver->form().focusWidget(), m_driver->selector());
}

// From "Nuovo" to the report with keys alone: the focus goes from "Nuovo" to the first
// label, from label to label with Tab, and back to "Nuovo" with the report.
void TestAccess::wholeQuizFromTheKeyboard()
{
    DialogScript script;
    for (int i = 0; i < ExerciseDriver::terms.size(); ++i) {
        // i is captured by value because the step runs after the loop has ended. Five terms give
        // ten steps, an input box and a verdict for each, and the report is the eleventh.
        script.then([&, i](QWidget *dialog) { typeIntoInputBox(dialog, ExerciseDriver::terms[i]); })
            .then([](QWidget *dialog) { readAndDismissMessage(dialog); });
    }
    SeenMessage report;
    QWidget *focusDuringReport = nullptr;
    script.then([&](QWidget *dialog) {
        // Read while the report is still open: the focus has to be back on "Nuovo" behind it, not
        // moved there afterwards. The form is asked because the dialog is the active window at
        // this moment.
        focusDuringReport = m_driver->form().focusWidget();
        report = readAndDismissMessage(dialog);
    });

    tabTo(m_driver->button(u"cdmPlay"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // A disabled selector is the sign that Space has started the quiz.
    QVERIFY(!m_driver->selector()->isEnabled());
    for (int i = 0; i < ExerciseDriver::labelNames.size(); ++i) {
        // The window is active again once the last message has gone.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(QTest::qWaitForWindowActive(&m_driver->form()));
        // The start of the quiz has already put the focus on the first label, so a Tab here in the
        // first round would skip it.
        if (i > 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedControl(), m_driver->label(i));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QTRY_VERIFY(script.finished());
    QVERIFY(script.unexpected().isEmpty());
    QCOMPARE(report.text, u"hai dato 5 risposte esatte su 5 "_s);
    QCOMPARE(focusDuringReport, m_driver->button(u"cdmPlay"_s));
    QVERIFY(QTest::qWaitForWindowActive(&m_driver->form()));
    QCOMPARE(focusedControl(), m_driver->button(u"cdmPlay"_s));
    QCOMPARE(m_driver->labelTexts(), ExerciseDriver::terms);
}

// In a quiz, "Stop" comes after "Chiudi" in the tab chain, and ends the quiz with the focus
// on "Nuovo".
void TestAccess::stopFromTheKeyboard()
{
    tabTo(m_driver->button(u"cdmPlay"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(focusedControl(), m_driver->label(0));
    // The selector and "Nuovo" are off during a quiz.
    QCOMPARE(tabThrough(6),
             (QStringList {u"LabelEv"_s, u"LabelEa"_s, u"LabelEs"_s, u"LabelFl"_s, u"BitBtn1"_s,
                           u"cdmStop"_s}));
    SeenMessage report;
    DialogScript script;
    script.then([&](QWidget *dialog) { report = readAndDismissMessage(dialog); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY(script.finished());
    QCOMPARE(report.text, u"hai dato 0 risposte esatte su 5 "_s);
    QVERIFY(QTest::qWaitForWindowActive(&m_driver->form()));
    QCOMPARE(focusedControl(), m_driver->button(u"cdmPlay"_s));
}

void TestAccess::controlsHaveNamesAndRoles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("accessibleName");
    // On Linux, assistive technology names a combo box by the text it shows; on Windows
    // by its own name, and the text it shows is its value.
#ifdef Q_OS_WIN
    QTest::newRow("selector") << u"ComboBox1"_s << QAccessible::ComboBox << u"Termini"_s;
#else
    QTest::newRow("selector") << u"ComboBox1"_s << QAccessible::ComboBox << u"Selezionare :"_s;
#endif
    QTest::newRow("Nuovo") << u"cdmPlay"_s << QAccessible::Button << u"Nuovo"_s;
    QTest::newRow("Stop") << u"cdmStop"_s << QAccessible::Button << u"Stop"_s;
    QTest::newRow("Chiudi") << u"BitBtn1"_s << QAccessible::Button << u"Chiudi"_s;
    QTest::newRow("Informazioni") << u"Button1"_s << QAccessible::Button << u"Informazioni"_s;
    QTest::newRow("exercise picture")
        << u"Image1"_s << QAccessible::Graphic << u"Addizione in colonna: 17 più 10 uguale 27"_s;
    QTest::newRow("cartoon figure")
        << u"Image2"_s << QAccessible::Graphic << u"Una bambina con il vestito rosa che saluta"_s;
    QTest::newRow("heading") << u"Label1"_s << QAccessible::StaticText << u"DIMERELLO"_s;
    QTest::newRow("instruction") << u"Label2"_s << QAccessible::StaticText
                                 << u"Per iniziare clicca su  un'etichetta blu  "_s;
    // An answer label is named by its place while it shows no term.
    QTest::newRow("empty answer label")
        << u"LabelEs"_s << QAccessible::Button
        << u"Etichetta blu 4 di 5, accanto alla seconda riga di numeri"_s;
}

void TestAccess::controlsHaveNamesAndRoles()
{
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, accessibleName);
    QWidget *control = m_driver->form().findChild<QWidget *>(name);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    // The interface for a null widget is null, so this also catches a row whose object name
    // matches nothing in the form.
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), accessibleName);
    // The name of a combo box depends on the platform, but the text it shows must be its value on
    // all of them.
    if (role == QAccessible::ComboBox)
        QCOMPARE(iface->text(QAccessible::Value), u"Selezionare :"_s);
    QVERIFY(!iface->text(QAccessible::Name).isEmpty()
            || !iface->text(QAccessible::Description).isEmpty());
}

void TestAccess::labelsAreToldApartWithoutGivingTheAnswer()
{
    QStringList descriptions;
    for (int i = 0; i < ExerciseDriver::labelNames.size(); ++i) {
        const QString description = QAccessible::queryAccessibleInterface(m_driver->label(i))
                                        ->text(QAccessible::Description);
        QVERIFY(!description.isEmpty());
        for (const QString &term : ExerciseDriver::terms) {
            // Each word of a term, as "Somma" or "Addendo", would give an answer away.
            for (const QString &word : term.split(u' ')) {
                // Short words are passed over because they would match by chance: the "o" of
                // "Somma o totale" is in almost any sentence, and the "1" of "1 Addendo" could be
                // part of a place such as "1 di 5".
                if (word.size() > 2)
                    QVERIFY2(!description.contains(word, Qt::CaseInsensitive),
                             qPrintable(description));
            }
        }
        descriptions.append(description);
    }
    descriptions.removeDuplicates();
    // Two labels with the same description would shorten the list. Past this check it still has
    // one entry for each label in order, which the use of at(4) below relies on.
    QCOMPARE(descriptions.size(), ExerciseDriver::labelNames.size());

    // Once answered, a label is read out as its term, its place still its description;
    // a new quiz empties it, and it is named by its place again.
    QAccessibleInterface *answered = QAccessible::queryAccessibleInterface(m_driver->label(4));
    m_driver->typeAnswer(4, u"somma o totale"_s);
    QCOMPARE(answered->text(QAccessible::Name), u"Somma o totale"_s);
    QCOMPARE(answered->text(QAccessible::Description), descriptions.at(4));
    m_driver->press(u"cdmPlay"_s);
    QCOMPARE(answered->text(QAccessible::Name), descriptions.at(4));
}

void TestAccess::everyControlIsNamed_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("exercise, its list open") << u"exercise"_s;
    QTest::newRow("input box") << u"input box"_s;
    QTest::newRow("verdict") << u"verdict"_s;
    QTest::newRow("credits") << u"credits"_s;
}

// A control without a name is read out as its role alone ("button"), in every window a
// learner meets.
void TestAccess::everyControlIsNamed()
{
    QFETCH(QString, window);
    QStringList unnamed;
    if (window == u"exercise"_s) {
        Selector *selector = m_driver->selector();
        // unnamedControls() skips what is invisible, so the list has to be open for its contents
        // to be looked at.
        selector->showPopup();
        QTRY_VERIFY(selector->view()->isVisible());
        unnamed = unnamedControls(QAccessible::queryAccessibleInterface(&m_driver->form()));
        selector->hidePopup();
    } else if (window == u"credits"_s) {
        TForm1 credits;
        credits.show();
        // Being on screen is enough to read the accessible tree; nothing here depends on the
        // window being active.
        QVERIFY(QTest::qWaitForWindowExposed(&credits));
        unnamed = unnamedControls(QAccessible::queryAccessibleInterface(&credits));
    } else {
        // Both dialogs come up in either case, as the verdict follows the answer. The row decides
        // which of the two is examined, and the other is just answered or dismissed.
        DialogScript script;
        script
            .then([&](QWidget *dialog) {
                if (window == u"input box"_s)
                    unnamed = unnamedControls(QAccessible::queryAccessibleInterface(dialog));
                typeIntoInputBox(dialog, u"decina"_s);
            })
            .then([&](QWidget *dialog) {
                if (window == u"verdict"_s)
                    unnamed = unnamedControls(QAccessible::queryAccessibleInterface(dialog));
                readAndDismissMessage(dialog);
            });
        clickThroughWindow(m_driver->label(0), Qt::LeftButton);
        QTRY_VERIFY(script.finished());
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
}

void TestAccess::labelsOfferTheirActions()
{
    QAccessibleActionInterface *actions =
        QAccessible::queryAccessibleInterface(m_driver->label(2))->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(),
             (QStringList {QAccessibleActionInterface::pressAction(),
                           QAccessibleActionInterface::showMenuAction()}));
    QString asked;
    bool actionReturned = false;
    // Copied from actionReturned while the input box is open. If doAction() waited for the box to
    // close, actionReturned would still be false at that moment and the check after the script
    // would fail.
    bool returnedBeforeTheInputBoxClosed = false;
    DialogScript script;
    script
        .then([&](QWidget *dialog) {
            asked = dialog->windowTitle();
            returnedBeforeTheInputBoxClosed = actionReturned;
            typeIntoInputBox(dialog, u"1 addendo"_s);
        })
        .then([](QWidget *dialog) { readAndDismissMessage(dialog); });
    // A screen reader's request must not wait for the learner to answer.
    actions->doAction(QAccessibleActionInterface::pressAction());
    actionReturned = true;
    QTRY_VERIFY(script.finished());
    QVERIFY(returnedBeforeTheInputBoxClosed);
    QCOMPARE(asked, u"Rifletti"_s);
    QCOMPARE(m_driver->label(2)->text(), u"1 Addendo"_s);

    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(menu()->isVisible());
    QCOMPARE(menu()->popupComponent(), m_driver->label(2));
    // A menu asked for through assistive technology starts on a word, as one opened from the
    // keyboard does.
    QVERIFY(menu()->activeAction());
    QTest::keyClick(menu(), Qt::Key_Escape);
}

void TestAccess::dialogTextsReachAssistiveTechnology()
{
    QStringList inputTexts, messageTexts;
    QString fieldName;
    DialogScript script;
    script
        .then([&](QWidget *dialog) {
            // The texts have to be collected inside the step, while the dialog is open, since the
            // lines below close it.
            inputTexts = accessibleTexts(QAccessible::queryAccessibleInterface(dialog));
            // The field has to carry the question as its own name, so that a screen reader that
            // lands on it reads out what to write.
            fieldName = QAccessible::queryAccessibleInterface(dialog->findChild<QLineEdit *>())
                            ->text(QAccessible::Name);
            typeIntoInputBox(dialog, u"sbagliato"_s);
        })
        .then([&](QWidget *dialog) {
            messageTexts = accessibleTexts(QAccessible::queryAccessibleInterface(dialog));
            readAndDismissMessage(dialog);
        });
    clickThroughWindow(m_driver->label(0), Qt::LeftButton);
    QTRY_VERIFY(script.finished());
    QVERIFY2(inputTexts.contains(u"Rifletti"_s), qPrintable(inputTexts.join(u'|')));
    QCOMPARE(fieldName, u"Scrivi che cosa indica!"_s);
    // contains() on a list compares whole entries, so the space at the start of the message has to
    // be there.
    QVERIFY2(messageTexts.contains(u" Hai sbagliato, riprova"_s),
             qPrintable(messageTexts.join(u'|')));
    QVERIFY(messageTexts.contains(u"Dimerello"_s));
}

void TestAccess::longPressOpensTheContextMenu()
{
    QPointingDevice *screen = m_touchScreen;
    QLabel *label = m_driver->label(1);
    const QPoint at = label->mapTo(&m_driver->form(), label->rect().center());
    DialogScript script; // any dialog that comes is unexpected
    // A touch sequence is sent when its temporary object goes at the end of the statement, so the
    // press and the release below arrive as separate events with the wait for the menu between
    // them.
    QTest::touchEvent(m_driver->form().windowHandle(), screen).press(0, at);
    // QTRY_VERIFY runs the event loop while it waits. This gives the press the time to become a
    // long one, and the menu has to open with the finger still down.
    QTRY_VERIFY(menu()->isVisible());
    QTest::touchEvent(m_driver->form().windowHandle(), screen).release(0, at);
    QCOMPARE(menu()->popupComponent(), label);
    QCOMPARE(menu()->activeAction(), nullptr);
    QTest::keyClick(menu(), Qt::Key_Escape);
    QTRY_VERIFY(!menu()->isVisible());
    // The finger was lifted after the menu had opened, and that release must not count as a click
    // on the label, which would bring up the input box.
    QVERIFY(script.unexpected().isEmpty());
    QCOMPARE(m_driver->form().score(), 0);
}

// Also called at the end of cancelledTouchPressesNothing(), to show that a cancelled touch leaves
// nothing behind that would swallow the next tap.
void TestAccess::tapClicks()
{
    QPointingDevice *screen = m_touchScreen;
    QLabel *label = m_driver->label(4);
    const QPoint at = label->mapTo(&m_driver->form(), label->rect().center());
    QString asked;
    DialogScript script;
    script
        .then([&](QWidget *dialog) {
            asked = dialog->windowTitle();
            // Escape leaves the input box without an answer, but a message still follows, and the
            // second step has to dismiss it.
            typeIntoInputBox(dialog, QString(), Qt::Key_Escape);
        })
        .then([](QWidget *dialog) { readAndDismissMessage(dialog); });
    QTest::touchEvent(m_driver->form().windowHandle(), screen).press(0, at);
    QTest::touchEvent(m_driver->form().windowHandle(), screen).release(0, at);
    QTRY_VERIFY(script.finished());
    QCOMPARE(asked, u"Rifletti"_s);
    QVERIFY(!menu()->isVisible());
}

// The system takes the touch over (an edge swipe, a call, a palm) as the platform reports it:
// Qt cancels the touch and lets the left button go where the finger was.
static void cancelTouch(QWidget *control, QPointingDevice *screen)
{
    QWidget *window = control->window();
    const QPoint at = control->mapTo(window, control->rect().center());
    // The press is never followed by a release, as the cancel is what ends this touch. Without the
    // platform headers just the press would be sent, so the tests skip before they call this
    // function.
    QTest::touchEvent(window->windowHandle(), screen).press(0, at);
#ifdef DIMERELLO_HAVE_QPA
    // Synchronous delivery means that Qt has handled the cancel by the time this call returns.
    QWindowSystemInterface::handleTouchCancelEvent<QWindowSystemInterface::SynchronousDelivery>(
        window->windowHandle(), screen);
#endif
    // Lets anything the cancel has queued take place now, so that a click that came of it would be
    // seen by the checks of the caller.
    QCoreApplication::processEvents();
}

void TestAccess::cancelledTouchPressesNothing_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("Chiudi") << u"BitBtn1"_s;
    QTest::newRow("Nuovo") << u"cdmPlay"_s;
    QTest::newRow("Informazioni") << u"Button1"_s;
    QTest::newRow("a label") << u"LabelCo"_s;
    QTest::newRow("the selector") << u"ComboBox1"_s;
}

void TestAccess::cancelledTouchPressesNothing()
{
#ifndef DIMERELLO_HAVE_QPA
    // QSKIP returns from the test, so in such a build each row is reported as skipped and nothing
    // below it runs.
    QSKIP("Qt's platform headers are missing (qt6-base-private-dev)");
#endif
    QFETCH(QString, control);
    const QStringList labels = m_driver->labelTexts();
    const int entry = m_driver->selector()->currentIndex();
    {
        // The inner block ends the life of this script before tapClicks() makes its own, so the
        // two are never there together.
        DialogScript script; // any dialog that comes is unexpected
        cancelTouch(m_driver->form().findChild<QWidget *>(control), m_touchScreen);
        QVERIFY(script.unexpected().isEmpty());
    }
    // Each control would leave its own trace if it were pressed. "Chiudi" would close the form,
    // "Informazioni" would show a second window, the selector would open its list, "Nuovo" would
    // enable "Stop", and a label would bring up a dialog, which the script above reports as
    // unexpected.
    QVERIFY(m_driver->form().isVisible());
    const auto windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(), [](auto *w) { return w->isVisible(); }),
             1);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QVERIFY(!m_driver->button(u"cdmStop"_s)->isEnabled());
    QCOMPARE(m_driver->selector()->currentIndex(), entry);
    QCOMPARE(m_driver->labelTexts(), labels);
    // The next tap is a tap.
    tapClicks();
}

void TestAccess::cancelledTouchOnTheInputBoxPressesNothing()
{
#ifndef DIMERELLO_HAVE_QPA
    QSKIP("Qt's platform headers are missing (qt6-base-private-dev)");
#endif
    bool stillOpen = false;
    SeenMessage verdict;
    DialogScript script;
    script
        .then([&](QWidget *dialog) {
            for (const QString &button : {u"OK"_s, u"Cancel"_s}) {
                // The buttons are found by their captions, and the result is used at once, so the
                // box must have both an "OK" and a "Cancel".
                const auto buttons = dialog->findChildren<QPushButton *>();
                cancelTouch(*std::find_if(buttons.begin(), buttons.end(),
                                          [&](auto *b) { return b->text() == button; }),
                            m_touchScreen);
            }
            // Read after both cancelled touches and before the answer is typed, since the answer
            // closes the box.
            stillOpen = dialog->isVisible();
            // The learner taps the field again, and types.
            auto *field = dialog->findChild<QLineEdit *>();
            const QPoint at = field->mapTo(dialog, field->rect().center());
            QTest::touchEvent(dialog->windowHandle(), m_touchScreen).press(0, at);
            QTest::touchEvent(dialog->windowHandle(), m_touchScreen).release(0, at);
            typeIntoInputBox(dialog, u"Decina"_s);
        })
        .then([&](QWidget *dialog) { verdict = readAndDismissMessage(dialog); });
    clickThroughWindow(m_driver->label(0), Qt::LeftButton);
    QTRY_VERIFY(script.finished());
    QVERIFY(stillOpen);
    QCOMPARE(verdict.text, u"Esatto"_s);
}

// A thumb resting on the exercise while a finger presses OK on the input box: the thumb
// lifts first, and Qt cancels its touch, as the box blocks the window it was on. That cancel
// is not the system taking the finger's touch over: OK is pressed.
void TestAccess::thumbOnTheExerciseLeavesTheBoxWorking()
{
    bool pressed = false;
    SeenMessage verdict;
    DialogScript script;
    script
        .then([&](QWidget *dialog) {
            // The finger's release may close the dialog and delete it as well. The QPointer then
            // turns null, so a deleted box and a hidden one both count as pressed.
            const QPointer<QWidget> box = dialog;
            // Filled in before the touches because OK submits it. "Decina" is the right answer for
            // label 0, so the verdict "Esatto" shows that the text went through with the finger's
            // press.
            dialog->findChild<QLineEdit *>()->setText(u"Decina"_s);
            const auto buttons = dialog->findChildren<QPushButton *>();
            QPushButton *ok = *std::find_if(buttons.begin(), buttons.end(),
                                            [](auto *b) { return b->text() == u"OK"_s; });
            QWindow *exercise = m_driver->form().windowHandle();
            const QPoint thumb(20, 300);
            const QPoint finger = ok->mapTo(dialog, ok->rect().center());
            // The ids 0 and 1 keep the thumb and the finger apart as two contacts on the same
            // screen, each sent to its own window.
            QTest::touchEvent(exercise, m_touchScreen).press(0, thumb);
            QTest::touchEvent(dialog->windowHandle(), m_touchScreen).press(1, finger);
            // The order matters: the thumb has to lift while the finger is still down on OK, so
            // that the cancel of one touch falls in the middle of the other.
            QTest::touchEvent(exercise, m_touchScreen).release(0, thumb);
            QTest::touchEvent(box->windowHandle(), m_touchScreen).release(1, finger);
            pressed = !box || !box->isVisible();
        })
        .then([&](QWidget *dialog) { verdict = readAndDismissMessage(dialog); });
    clickThroughWindow(m_driver->label(0), Qt::LeftButton);
    QTRY_VERIFY(script.finished());
    QVERIFY(pressed);
    QCOMPARE(verdict.text, u"Esatto"_s);
}

// The class with Q_OBJECT stands in a .cpp file, so the code that moc generates for it is included
// at the end, where the class is already defined.
DIMERELLO_TEST_MAIN(TestAccess)
#include "tst_access.moc"
