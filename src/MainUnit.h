// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class TForm1;
template<typename T> class Task;

namespace Ui {
class TMainForm;
}

// The exercise window: the column addition with its five answer labels, browsing of the
// terms, answering and the quiz.
class TMainForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Judges Text as the name of the part that Label stands beside. A right answer counts
    // a point and writes the term, as the catalogue holds it, into the label.
    bool Answer(const QString &Text, QLabel *Label);

    int score() const { return Score; }
    int lastShownIndex() const { return LastShownIndex; }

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
    void FormCreate();
    void readAloud();
    QLabel *catalogueLabel(int index) const;
    Task<void> report();
    Task<void> endOfQuizCheck();

    std::unique_ptr<Ui::TMainForm> ui;
    TForm1 *m_aboutForm = nullptr;
    int Score = 0;
    int LastShownIndex = 0;
    bool m_shown = false;
};
