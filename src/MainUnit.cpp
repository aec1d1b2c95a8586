// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainUnit.h"
#include "ui_MainUnit.h"

#include "Credits.h"
#include "Unit1.h"
#include "platform/controls/Dialogs.h"
#include "platform/program/Application.h"
#include "platform/voice/Voice.h"
#include "platform/windows/FramePlacement.h"
#include "platform/windows/TitleBarHints.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include <array>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// A quiz asks for the five terms of the exercise.
constexpr int quizLength = 5;

// Capitals for the ASCII letters only: accented letters stay as they are typed.
QString foldAsciiToUpper(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return text;
}
} // namespace

TMainForm::TMainForm(QWidget *parent)
    // A title bar with the caption only, and on Windows the thin border of a window that
    // cannot be resized.
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::TMainForm>())
{
    ui->setupUi(this);
    ui->Label3->setText(QString::fromUtf16(Credits::authorFirstName));
    // The heading and the name under the figure take the size of their texts.
    ui->Label1->adjustSize();
    ui->Label3->adjustSize();
    ui->ComboBox1->setFocus();
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    screen()->availableGeometry()));
    FramePlacement::centreOnScreen(this);
    askForCaptionOnlyTitleBar(this);
    FormCreate();
    if (Voice::isOn())
        readAloud();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    const std::array<std::pair<QString, QLabel *>, quizLength> catalogue {{
        {u"Decina"_s, ui->LabelCo},
        {u"Unità"_s, ui->LabelEv},
        {u"1 Addendo"_s, ui->LabelEa},
        {u"2 Addendo"_s, ui->LabelEs},
        {u"Somma o totale"_s, ui->LabelFl},
    }};
    for (const auto &[term, label] : catalogue)
        ui->ComboBox1->addEntry(term, label);
    LastShownIndex = 0;
}

void TMainForm::readAloud()
{
    // The words of both lists as they are highlighted, by pointer, finger or arrow key.
    connect(ui->PopupMenu1, &QMenu::hovered, this,
            [](QAction *entry) { Voice::say(PopupMenu::caption(entry)); });
    // The selector's list only while it is open: the program selecting an entry moves the
    // highlight too.
    connect(ui->ComboBox1, &QComboBox::highlighted, this, [this](int index) {
        if (ui->ComboBox1->view()->isVisible())
            Voice::say(ui->ComboBox1->itemText(index));
    });
    for (QWidget *button :
         std::initializer_list<QWidget *> {ui->cdmPlay, ui->cdmStop, ui->BitBtn1, ui->Button1})
        Voice::readOnRestAndFocus(button);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The instruction, when the window first shows.
    if (!event->spontaneous() && !std::exchange(m_shown, true))
        Voice::say(ui->Label2->text());
}

QLabel *TMainForm::catalogueLabel(int index) const
{
    return qobject_cast<QLabel *>(ui->ComboBox1->objectAt(index));
}

void TMainForm::ComboBox1Change()
{
    Application::handle([&] {
        const int selected = ui->ComboBox1->currentIndex();
        if (selected < 0)
            return;
        catalogueLabel(LastShownIndex)->clear();
        catalogueLabel(selected)->setText(ui->ComboBox1->currentText());
        LastShownIndex = selected;
        Voice::say(ui->ComboBox1->currentText());
    });
}

bool TMainForm::Answer(const QString &Text, QLabel *Label)
{
    // A label outside the catalogue (none under a menu opened from the keyboard, say)
    // names nothing, so no text can be right for it.
    const int index = ui->ComboBox1->indexOfObject(Label);
    if (index < 0)
        return false;
    if (Text.isEmpty()
        || foldAsciiToUpper(ui->ComboBox1->itemText(index)) != foldAsciiToUpper(Text))
        return false;
    ++Score;
    ui->ComboBox1->selectEntry(index);
    Label->setText(ui->ComboBox1->currentText());
    return true;
}

void TMainForm::LabelClick(QLabel *Sender)
{
    Application::handle([this, Sender]() -> Task<> {
        const QString text =
            co_await InputBox(u"Rifletti"_s, u"Scrivi che cosa indica!"_s, QString());
        co_await ShowMessage(Answer(text, Sender) ? u"Esatto"_s : u" Hai sbagliato, riprova"_s);
        co_await endOfQuizCheck();
    });
}

void TMainForm::PopupClick(QAction *Sender)
{
    Application::handle([this, Sender]() -> Task<> {
        auto *label = qobject_cast<QLabel *>(ui->PopupMenu1->popupComponent());
        co_await ShowMessage(Answer(PopupMenu::caption(Sender), label) ? u"Esatto"_s
                                                                       : u"sbagliato"_s);
        co_await endOfQuizCheck();
    });
}

void TMainForm::cdmPlayClick()
{
    Application::handle([&] {
        // The learner goes on to the labels; left to Qt, the focus would pass from the
        // disabled "Nuovo" to "Informazioni", and the next Space would open the credits.
        ui->LabelCo->setFocus(Qt::OtherFocusReason);
        ui->ComboBox1->setEnabled(false);
        ui->cdmPlay->setEnabled(false);
        ui->cdmStop->setEnabled(true);
        for (int index = 0; index < ui->ComboBox1->count(); ++index)
            catalogueLabel(index)->clear();
        Score = 0;
    });
}

void TMainForm::cdmPointsResultClick()
{
    Application::handle([this] { return report(); });
}

Task<> TMainForm::report()
{
    ui->ComboBox1->setEnabled(true);
    ui->cdmPlay->setEnabled(true);
    ui->cdmStop->setEnabled(false);
    // After the report, the next quiz is one key away.
    ui->cdmPlay->setFocus(Qt::OtherFocusReason);
    co_await ShowMessage(u"hai dato "_s + QString::number(Score) + u" risposte esatte su "_s
                         + QString::number(quizLength) + u" "_s);
}

Task<> TMainForm::endOfQuizCheck()
{
    if (Score == quizLength)
        co_await report();
}

void TMainForm::Button1Click()
{
    Application::handle([&] {
        if (!m_aboutForm)
            return;
        // A minimised credits window comes back too, as it was before.
        m_aboutForm->setWindowState(m_aboutForm->windowState() & ~Qt::WindowMinimized);
        // At its own size, where a platform would show it full screen (a web page).
        m_aboutForm->setVisible(true);
        m_aboutForm->raise();
        m_aboutForm->activateWindow();
    });
}
