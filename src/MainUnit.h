// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <memory>

class ExerciseRules;
class QAction;
class QLabel;
class TForm1;

namespace Ui {
class TMainForm;
}

// The exercise window: the column addition with its five answer labels, browsing of the
// terms, answering and the quiz. What the exercise does is ExerciseRules': the window hands
// it the learner's actions and shows what it asks for.
class TMainForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Judges Text as the name of the part that Label stands beside. A right answer counts
    // a point and writes the term, as the catalogue holds it, into the label.
    bool Answer(const QString &Text, QLabel *Label);

    int score() const;
    int lastShownIndex() const;

    // The credits window that "Informazioni" opens.
    void setAboutForm(TForm1 *form) { m_aboutForm = form; }

public Q_SLOTS:
    void ComboBox1Change();
    void LabelClick(QLabel *Sender);
    void PopupClick(QAction *Sender);
    void cdmPlayClick();
    void cdmPointsResultClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The window as the exercise's rules see it (ExerciseWindow).
    class Window;

    void FormCreate();
    void readAloud();

    std::unique_ptr<Ui::TMainForm> ui;
    TForm1 *m_aboutForm = nullptr;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<ExerciseRules> m_rules;
    bool m_shown = false;
};
