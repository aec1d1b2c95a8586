// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/program/Application.h"

#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

class QComboBox;

// Plays the learner's part in the modal dialogs that the code under test opens: each
// dialog that comes up gets the next step, in order. A dialog that comes when no step is
// left goes to the `otherwise` step if there is one; else it is recorded and dismissed, so
// a fault shows as a failed check, not as a hang.
class DialogScript : public QObject
{
public:
    using Step = std::function<void(QWidget *dialog)>;

    DialogScript();
    DialogScript &then(Step step);
    DialogScript &otherwise(Step step);

    // Every step taken, and no box left open: one that came after the last step is open
    // until the script has recorded and dismissed it.
    bool finished() const;
    // Window titles of dialogs that came when no step was left.
    const QStringList &unexpected() const { return m_unexpected; }

private:
    void poll();

    QTimer m_timer;
    QPointer<QWidget> m_handled;
    std::deque<Step> m_steps;
    Step m_otherwise;
    QStringList m_unexpected;
};

// What a message box showed to the learner.
struct SeenMessage
{
    QString title;
    QString text;
    QStringList buttons;
    bool hasIcon = false;
};

// Reads a message box, then dismisses it with Enter as a learner would.
SeenMessage readAndDismissMessage(QWidget *dialog);
// Types text key by key, accented letters included.
void typeText(QWidget *widget, const QString &text);
// Types text into the input box's field and presses key (Enter or Esc).
void typeIntoInputBox(QWidget *dialog, const QString &text, Qt::Key key = Qt::Key_Return);
// Chooses entry index from the selector's open list with the mouse.
void chooseFromList(QComboBox *selector, int index);

// A test main that sets up the application object as the program does.
#define DIMERELLO_TEST_MAIN(TestObject)                                                            \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        Application application(argc, argv);                                                       \
        Application::setTitle(QStringLiteral("Dimerello"));                                        \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// Clicks through the window, as the pointer does, so that a right-click also brings the
// context-menu event.
void clickThroughWindow(QWidget *widget, Qt::MouseButton button, QPoint pos = {});
