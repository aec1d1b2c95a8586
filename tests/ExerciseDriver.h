// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MainUnit.h"

#include <QStringList>

#include <memory>

class QComboBox;

// The answer labels by catalogue index, and the verdicts the learner reads.
namespace Exercise {
inline constexpr int Co = 0, Ev = 1, Ea = 2, Es = 3, Fl = 4;
inline const QString right = QStringLiteral("Esatto");
inline const QString typedWrong = QStringLiteral(" Hai sbagliato, riprova");
inline const QString menuWrong = QStringLiteral("sbagliato");
} // namespace Exercise
class QLabel;
class QPushButton;
class Selector;

// Plays the exercise as a learner does, through the real window and its real dialogs:
// it clicks, types into each input box that opens and reads and dismisses each message.
class ExerciseDriver : public QObject
{
public:
    // The answer labels in catalogue order, and their terms.
    static const QStringList labelNames;
    static const QStringList terms;
    static const QStringList menuCaptions;

    ExerciseDriver();
    ~ExerciseDriver() override;

    TMainForm &form() { return *m_form; }
    QLabel *label(int index) const;
    QStringList labelTexts() const;
    Selector *selector() const;
    QPushButton *button(const QString &name) const;

    // Each returns the texts of the messages shown, in order.
    QStringList typeAnswer(int labelIndex, const QString &text);
    QStringList cancelAnswer(int labelIndex);
    QStringList chooseFromMenu(int labelIndex, const QString &caption);
    QStringList press(const QString &buttonName);
    void browse(int entry);

    // Every message box so far had the title "Dimerello", no icon and one "OK" button,
    // and every input box was the one that asks for a label's name.
    bool dialogsLookedRight() const { return m_dialogsLookedRight; }

private:
    QStringList collect(const std::function<void()> &act);
    void respond(QWidget *dialog);

    std::unique_ptr<TMainForm> m_form;
    QString m_toType;
    bool m_cancel = false;
    QStringList m_messages;
    bool m_dialogsLookedRight = true;
};
