// SPDX-License-Identifier: GPL-3.0-or-later
// The content floor: the exercise window's widgets and texts, built the most direct way in
// plain Qt: the same editable list, the four buttons and the heading, instruction and name
// in their fonts on the yellow background, without pictures, forms or anything of our own.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {
QLabel *label(QWidget *window, const QString &text, int x, int y, int points, bool italic,
              const QColor &colour)
{
    auto *label = new QLabel(text, window);
    QFont font(u"Liberation Sans"_s, points, QFont::Bold, italic);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(x, y);
    return label;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setFont(QFont(u"Liberation Sans"_s, 8));
    QWidget window;
    window.setWindowTitle(u"Dimerello"_s);
    window.setFixedSize(607, 393);
    QPalette yellow = window.palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    window.setPalette(yellow);
    window.setAutoFillBackground(true);

    auto *selector = new QComboBox(&window);
    selector->setEditable(true);
    selector->addItems(
        {u"Decina"_s, u"Unità"_s, u"1 Addendo"_s, u"2 Addendo"_s, u"Somma o totale"_s});
    selector->setCurrentIndex(-1);
    selector->setEditText(u"Selezionare :"_s);
    selector->setGeometry(0, 3, 217, 21);
    const struct
    {
        QString text;
        int x, width;
    } buttons[] = {{u"Nuovo"_s, 233, 81},
                   {u"Stop"_s, 314, 75},
                   {u"&Chiudi"_s, 389, 59},
                   {u"Informazioni"_s, 448, 153}};
    for (const auto &b : buttons)
        (new QPushButton(b.text, &window))->setGeometry(b.x, 2, b.width, 24);

    const QColor maroon(128, 0, 0);
    label(&window, u"DIMERELLO"_s, 192, 40, 24, true, maroon)->adjustSize();
    QLabel *instruction =
        label(&window, u"Per iniziare clicca su  un'etichetta blu  "_s, 144, 80, 10, false, maroon);
    instruction->setGeometry(144, 80, 329, 25);
    instruction->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    instruction->setWordWrap(true);
    label(&window, u"Dimerello"_s, 520, 168, 8, false, QColor(128, 0, 128))->adjustSize();

    window.show();
    return application.exec();
}
