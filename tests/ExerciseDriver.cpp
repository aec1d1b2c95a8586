// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExerciseDriver.h"

#include "TestSupport.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/Selector.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

const QStringList ExerciseDriver::labelNames {u"LabelCo"_s, u"LabelEv"_s, u"LabelEa"_s,
                                              u"LabelEs"_s, u"LabelFl"_s};
const QStringList ExerciseDriver::terms {u"Decina"_s, u"Unità"_s, u"1 Addendo"_s, u"2 Addendo"_s,
                                         u"Somma o totale"_s};
const QStringList ExerciseDriver::menuCaptions {u"Condensazione"_s, u"Evaporazione"_s,
                                                u"Fiamma"_s,        u"Acqua salata"_s,
                                                u"Acqua pura"_s,    u"Torchon humide"_s};

ExerciseDriver::ExerciseDriver()
    : m_form(std::make_unique<TMainForm>())
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

ExerciseDriver::~ExerciseDriver() = default;

QLabel *ExerciseDriver::label(int index) const
{
    return m_form->findChild<QLabel *>(labelNames[index]);
}

QStringList ExerciseDriver::labelTexts() const
{
    QStringList texts;
    for (int i = 0; i < labelNames.size(); ++i)
        texts.append(label(i)->text());
    return texts;
}

Selector *ExerciseDriver::selector() const
{
    return m_form->findChild<Selector *>(u"ComboBox1"_s);
}

QPushButton *ExerciseDriver::button(const QString &name) const
{
    return m_form->findChild<QPushButton *>(name);
}

// Each box of an answer comes as the one before closes, so everything that the answer
// showed is known once no box is open.
QStringList ExerciseDriver::collect(const std::function<void()> &act)
{
    m_messages.clear();
    DialogScript script;
    script.otherwise([this](QWidget *dialog) { respond(dialog); });
    act();
    if (!QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }))
        m_dialogsLookedRight = false;
    return m_messages;
}

void ExerciseDriver::respond(QWidget *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        const SeenMessage seen = readAndDismissMessage(box);
        m_dialogsLookedRight = m_dialogsLookedRight && seen.title == u"Dimerello"_s && !seen.hasIcon
            && seen.buttons == QStringList {u"OK"_s};
        m_messages.append(seen.text);
        return;
    }
    m_dialogsLookedRight = m_dialogsLookedRight && dialog->windowTitle() == u"Rifletti"_s;
    typeIntoInputBox(dialog, m_toType, m_cancel ? Qt::Key_Escape : Qt::Key_Return);
}

QStringList ExerciseDriver::typeAnswer(int labelIndex, const QString &text)
{
    m_toType = text;
    m_cancel = false;
    return collect([&] { clickThroughWindow(label(labelIndex), Qt::LeftButton); });
}

QStringList ExerciseDriver::cancelAnswer(int labelIndex)
{
    m_toType = u"qualcosa"_s;
    m_cancel = true;
    return collect([&] { clickThroughWindow(label(labelIndex), Qt::LeftButton); });
}

QStringList ExerciseDriver::chooseFromMenu(int labelIndex, const QString &caption)
{
    auto *menu = m_form->findChild<PopupMenu *>(u"PopupMenu1"_s);
    clickThroughWindow(label(labelIndex), Qt::RightButton);
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }))
        return {u"(the context menu did not open)"_s};
    const QList<QAction *> entries = menu->actions();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](QAction *a) { return a->text() == caption; });
    if (entry == entries.end())
        return {u"(no such entry)"_s};
    return collect([&] {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*entry).center());
    });
}

QStringList ExerciseDriver::press(const QString &buttonName)
{
    return collect([&] { clickThroughWindow(button(buttonName), Qt::LeftButton); });
}

void ExerciseDriver::browse(int entry)
{
    chooseFromList(selector(), entry);
}
