// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

DialogScript::DialogScript()
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &DialogScript::poll);
    m_timer.start();
}

DialogScript &DialogScript::then(Step step)
{
    m_steps.push_back(std::move(step));
    return *this;
}

DialogScript &DialogScript::otherwise(Step step)
{
    m_otherwise = std::move(step);
    return *this;
}

bool DialogScript::finished() const
{
    return m_steps.empty() && !QApplication::activeModalWidget();
}

void DialogScript::poll()
{
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog || dialog == m_handled || !dialog->isVisible())
        return;
    m_handled = dialog;
    // A step's touches deliver what Qt has queued, the deletion of its closed box included.
    const QPointer<QWidget> stillThere = dialog;
    if (m_steps.empty() && m_otherwise) {
        m_otherwise(dialog);
    } else if (m_steps.empty()) {
        m_unexpected.append(dialog->windowTitle());
    } else {
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(dialog);
    }
    // A step whose checks failed may leave its dialog open; never let it block the test.
    if (auto *open = qobject_cast<QDialog *>(stillThere.data()); open && open->isVisible())
        open->reject();
}

SeenMessage readAndDismissMessage(QWidget *dialog)
{
    SeenMessage seen;
    auto *box = qobject_cast<QMessageBox *>(dialog);
    if (!box)
        return seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.hasIcon = box->icon() != QMessageBox::NoIcon || !box->iconPixmap().isNull();
    for (QAbstractButton *button : box->buttons())
        seen.buttons.append(button->text());
    QTest::keyClick(box, Qt::Key_Return);
    return seen;
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Latin-1 letters have key codes equal to their capital's code point.
        const auto key = c.unicode() < 0x100 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

void typeIntoInputBox(QWidget *dialog, const QString &text, Qt::Key key)
{
    auto *field = dialog->findChild<QLineEdit *>();
    QVERIFY(field);
    QVERIFY(field->hasFocus() || dialog->focusWidget() == field);
    typeText(field, text);
    QTest::keyClick(field, key);
}

void chooseFromList(QComboBox *selector, int index)
{
    selector->showPopup();
    QAbstractItemView *list = selector->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    const QRect item = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!list->isVisible());
}

void clickThroughWindow(QWidget *widget, Qt::MouseButton button, QPoint pos)
{
    if (pos.isNull())
        pos = widget->rect().center();
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), button, {}, widget->mapTo(window, pos));
}
