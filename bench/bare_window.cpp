// SPDX-License-Identifier: GPL-3.0-or-later
// The floor: what Qt itself needs to put a plain window of the exercise's size on screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(607, 393);
    window.show();
    return application.exec();
}
