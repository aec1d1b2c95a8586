// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

// The application object: holds the title that message boxes show, runs the event loop
// for the main window, and keeps the program going when a handler throws.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    static QString title();
    static void setTitle(const QString &title);

    // Shows the main window and dispatches events until it is closed. Closing any other
    // window never ends the run.
    int run(QWidget &mainWindow);

    bool notify(QObject *receiver, QEvent *event) override;
};
