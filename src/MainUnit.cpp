// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainUnit.h"
#include "ui_MainUnit.h"

#include "Credits.h"
#include "Unit1.h"
#include "exercise/ExerciseRules.h"
#include "exercise/ExerciseWindow.h"
#include "platform/controls/Dialogs.h"
#include "platform/program/Application.h"
#include "platform/voice/Voice.h"
#include "platform/windows/FramePlacement.h"
#include "platform/windows/TitleBarHints.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include <initializer_list>
#include <optional>
#include <utility>

namespace {
QString toQString(std::u16string_view text)
{
    return QStringView(text).toString();
}
} // namespace

class TMainForm::Window final : public ExerciseWindow
{
public:
    explicit Window(TMainForm &form)
        : m_form(form)
    { }

    QLabel *label(BlueLabel label) const;
    std::optional<BlueLabel> blueLabel(const QObject *object) const;
    QWidget *control(QuizControl control) const;

    void appendEntry(std::u16string_view term, BlueLabel label) override;
    void selectEntry(int entry) override;
    void writeLabel(BlueLabel label, std::u16string_view text) override;
    void clearLabel(BlueLabel label) override;
    void enableControl(QuizControl control, bool enabled) override;
    void focusLabel(BlueLabel label) override;
    void focusControl(QuizControl control) override;
    Task<std::u16string> inputBox(std::u16string caption, std::u16string prompt,
                                  std::u16string defaultText) override;
    Task<> showMessage(std::u16string text) override;
    void showCredits() override;
    void say(std::u16string_view words) override;

private:
    Ui::TMainForm &ui() const { return *m_form.ui; }

    TMainForm &m_form;
};

TMainForm::TMainForm(QWidget *parent)
    // A title bar with the caption only, and on Windows the thin border of a window that
    // cannot be resized.
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::TMainForm>())
    , m_window(std::make_unique<Window>(*this))
    , m_rules(std::make_unique<ExerciseRules>(*m_window))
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
    m_rules->FormCreate();
}

int TMainForm::score() const
{
    return m_rules->score();
}

int TMainForm::lastShownIndex() const
{
    return m_rules->lastShownIndex();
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

void TMainForm::ComboBox1Change()
{
    Application::handle([&] {
        m_rules->ComboBox1Change(ui->ComboBox1->currentIndex(),
                                 ui->ComboBox1->currentText().toStdU16String());
    });
}

bool TMainForm::Answer(const QString &Text, QLabel *Label)
{
    return m_rules->Answer(Text.toStdU16String(), m_window->blueLabel(Label));
}

void TMainForm::LabelClick(QLabel *Sender)
{
    Application::handle(
        [this, Sender] { return m_rules->LabelClick(m_window->blueLabel(Sender)); });
}

void TMainForm::PopupClick(QAction *Sender)
{
    Application::handle([this, Sender] {
        return m_rules->PopupClick(PopupMenu::caption(Sender).toStdU16String(),
                                   m_window->blueLabel(ui->PopupMenu1->popupComponent()));
    });
}

void TMainForm::cdmPlayClick()
{
    Application::handle([&] { m_rules->cdmPlayClick(); });
}

void TMainForm::cdmPointsResultClick()
{
    Application::handle([this] { return m_rules->cdmPointsResultClick(); });
}

void TMainForm::Button1Click()
{
    Application::handle([&] { m_rules->Button1Click(); });
}

QLabel *TMainForm::Window::label(BlueLabel label) const
{
    switch (label) {
    case BlueLabel::Co:
        return ui().LabelCo;
    case BlueLabel::Ev:
        return ui().LabelEv;
    case BlueLabel::Ea:
        return ui().LabelEa;
    case BlueLabel::Es:
        return ui().LabelEs;
    case BlueLabel::Fl:
        return ui().LabelFl;
    }
    return nullptr;
}

// Any other label, or none (under a menu opened from the keyboard, say), is no blue label.
std::optional<BlueLabel> TMainForm::Window::blueLabel(const QObject *object) const
{
    for (BlueLabel each :
         {BlueLabel::Co, BlueLabel::Ev, BlueLabel::Ea, BlueLabel::Es, BlueLabel::Fl}) {
        if (object && object == label(each))
            return each;
    }
    return std::nullopt;
}

QWidget *TMainForm::Window::control(QuizControl control) const
{
    switch (control) {
    case QuizControl::Selector:
        return ui().ComboBox1;
    case QuizControl::Play:
        return ui().cdmPlay;
    case QuizControl::Stop:
        return ui().cdmStop;
    }
    return nullptr;
}

void TMainForm::Window::appendEntry(std::u16string_view term, BlueLabel)
{
    ui().ComboBox1->addEntry(toQString(term));
}

void TMainForm::Window::selectEntry(int entry)
{
    ui().ComboBox1->selectEntry(entry);
}

void TMainForm::Window::writeLabel(BlueLabel label, std::u16string_view text)
{
    this->label(label)->setText(toQString(text));
}

void TMainForm::Window::clearLabel(BlueLabel label)
{
    this->label(label)->clear();
}

void TMainForm::Window::enableControl(QuizControl control, bool enabled)
{
    this->control(control)->setEnabled(enabled);
}

void TMainForm::Window::focusLabel(BlueLabel label)
{
    this->label(label)->setFocus(Qt::OtherFocusReason);
}

void TMainForm::Window::focusControl(QuizControl control)
{
    this->control(control)->setFocus(Qt::OtherFocusReason);
}

Task<std::u16string> TMainForm::Window::inputBox(std::u16string caption, std::u16string prompt,
                                                 std::u16string defaultText)
{
    const QString text =
        co_await InputBox(toQString(caption), toQString(prompt), toQString(defaultText));
    co_return text.toStdU16String();
}

Task<> TMainForm::Window::showMessage(std::u16string text)
{
    return ShowMessage(toQString(text));
}

void TMainForm::Window::showCredits()
{
    TForm1 *credits = m_form.m_aboutForm;
    if (!credits)
        return;
    // A minimised credits window comes back too, as it was before.
    credits->setWindowState(credits->windowState() & ~Qt::WindowMinimized);
    // At its own size, even where a platform would show it full screen.
    credits->setVisible(true);
    credits->raise();
    credits->activateWindow();
}

void TMainForm::Window::say(std::u16string_view words)
{
    Voice::say(toQString(words));
}
