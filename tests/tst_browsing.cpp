// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainUnit.h"
#include "TestSupport.h"
#include "platform/controls/Selector.h"

#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {
// The answer labels in catalogue order.
const QStringList catalogueLabels {u"LabelCo"_s, u"LabelEv"_s, u"LabelEa"_s, u"LabelEs"_s,
                                   u"LabelFl"_s};
const QStringList terms {u"Decina"_s, u"Unità"_s, u"1 Addendo"_s, u"2 Addendo"_s,
                         u"Somma o totale"_s};
} // namespace

class TestBrowsing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sequences_data();
    void sequences();
    void enterInTheFieldAddsNoEntry_data();
    void enterInTheFieldAddsNoEntry();
    void editingTheFieldWithNoEntrySelectedChangesNothing();

private:
    QLabel *label(int index) const { return m_form->findChild<QLabel *>(catalogueLabels[index]); }
    QStringList labelTexts() const
    {
        QStringList texts;
        for (int i = 0; i < catalogueLabels.size(); ++i)
            texts.append(label(i)->text());
        return texts;
    }

    std::unique_ptr<TMainForm> m_form;
    Selector *m_selector = nullptr;
};

void TestBrowsing::init()
{
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_selector = m_form->findChild<Selector *>(u"ComboBox1"_s);
}

void TestBrowsing::cleanup()
{
    m_form.reset();
}

void TestBrowsing::sequences_data()
{
    // Steps: "b<i>" chooses entry i from the list, "a<i>" answers the label of entry i
    // correctly; on the closed selector, "down" and "up" press the arrow keys and "wheel"
    // turns the mouse wheel one notch towards the learner. Expected texts are in catalogue
    // order.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("lastShown");
    QTest::addColumn<QString>("field");

    QTest::newRow("one browse shows its term")
        << QStringList {u"b2"_s} << QStringList {{}, {}, u"1 Addendo"_s, {}, {}} << 2
        << u"1 Addendo"_s;
    QTest::newRow("the first browse clears LabelCo")
        << QStringList {u"a0"_s, u"b3"_s} << QStringList {{}, {}, {}, u"2 Addendo"_s, {}} << 3
        << u"2 Addendo"_s;
    QTest::newRow("Somma o totale, then Decina")
        << QStringList {u"b4"_s, u"b0"_s} << QStringList {u"Decina"_s, {}, {}, {}, {}} << 0
        << u"Decina"_s;
    QTest::newRow("the same entry twice")
        << QStringList {u"b2"_s, u"b2"_s} << QStringList {{}, {}, u"1 Addendo"_s, {}, {}} << 2
        << u"1 Addendo"_s;
    QTest::newRow("browsing clears a term that an answer wrote")
        << QStringList {u"b1"_s, u"a1"_s, u"b3"_s} << QStringList {{}, {}, {}, u"2 Addendo"_s, {}}
        << 3 << u"2 Addendo"_s;
    QTest::newRow("an answer moves the selector but not the last shown entry")
        << QStringList {u"b1"_s, u"a2"_s} << QStringList {{}, u"Unità"_s, u"1 Addendo"_s, {}, {}}
        << 1 << u"1 Addendo"_s;
    QTest::newRow("after an answer, browsing clears the entry browsing showed")
        << QStringList {u"b1"_s, u"a2"_s, u"b4"_s}
        << QStringList {{}, {}, u"1 Addendo"_s, {}, u"Somma o totale"_s} << 4
        << u"Somma o totale"_s;
    QTest::newRow("Down on the closed selector shows the first term")
        << QStringList {u"down"_s} << QStringList {u"Decina"_s, {}, {}, {}, {}} << 0 << u"Decina"_s;
    QTest::newRow("Down, Down, Up") << QStringList {u"down"_s, u"down"_s, u"down"_s, u"up"_s}
                                    << QStringList {{}, u"Unità"_s, {}, {}, {}} << 1 << u"Unità"_s;
    QTest::newRow("the wheel moves to the next term")
        << QStringList {u"b2"_s, u"wheel"_s} << QStringList {{}, {}, {}, u"2 Addendo"_s, {}} << 3
        << u"2 Addendo"_s;
}

void TestBrowsing::sequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, texts);
    QFETCH(int, lastShown);
    QFETCH(QString, field);

    for (const QString &step : steps) {
        const int index = step.mid(1).toInt();
        if (step == u"down"_s || step == u"up"_s) {
            QTest::keyClick(QApplication::focusWidget(),
                            step == u"down"_s ? Qt::Key_Down : Qt::Key_Up);
        } else if (step == u"wheel"_s) {
            const QPointF at = m_selector->rect().center();
            QWheelEvent wheel(at, m_selector->mapToGlobal(at), {}, {0, -120}, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(m_selector, &wheel);
        } else if (step.startsWith(u'b'))
            chooseFromList(m_selector, index);
        else
            QVERIFY(m_form->Answer(terms[index], label(index)));
    }
    QCOMPARE(labelTexts(), texts);
    QCOMPARE(m_form->lastShownIndex(), lastShown);
    QCOMPARE(m_selector->currentText(), field);
}

void TestBrowsing::enterInTheFieldAddsNoEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("a word that is no entry") << u"Mille"_s;
    QTest::newRow("an entry's term in small letters") << u"decina"_s;
    QTest::newRow("an entry's term") << u"Unità"_s;
}

void TestBrowsing::enterInTheFieldAddsNoEntry()
{
    QFETCH(QString, typed);
    QLineEdit *field = m_selector->lineEdit();
    field->selectAll();
    typeText(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(m_selector->count(), terms.size());
    for (int i = 0; i < terms.size(); ++i)
        QCOMPARE(m_selector->itemText(i), terms[i]);
}

void TestBrowsing::editingTheFieldWithNoEntrySelectedChangesNothing()
{
    QLineEdit *field = m_selector->lineEdit();
    QTest::keyClicks(field, u"x"_s);
    QCOMPARE(labelTexts(), QStringList(catalogueLabels.size()));
    QCOMPARE(m_form->lastShownIndex(), 0);
}

DIMERELLO_TEST_MAIN(TestBrowsing)
#include "tst_browsing.moc"
