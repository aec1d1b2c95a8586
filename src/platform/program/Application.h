// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/controls/Dialogs.h"
#include "exercise/Task.h"
#include "platform/program/StartupWarmUp.h"

#include <QApplication>

#include <exception>
#include <type_traits>

// The application object: sets the title that message boxes show, runs the event loop
// for the main window, and keeps the program going when a handler throws.
// The warm-up comes first among the bases, so that it starts before Qt connects to the
// display.
class Application : private StartupWarmUp, public QApplication
{
public:
    Application(int &argc, char **argv);

    // The title names the application in the caption of every message box.
    static void setTitle(const QString &title);

    // Shows the main window and dispatches events until it is closed. Closing any other
    // window never ends the run.
    int run(QWidget &mainWindow);

    // Runs one of the windows' event handlers. An error it raises is shown in a message
    // box and the program goes on; catching it here keeps it from unwinding through Qt's
    // own code, which is built without exceptions and would leak or lose state. A handler
    // that waits for the learner's answers returns a Task: it is kept, with what it
    // captured, until its last step is over.
    template<typename Handler> static void handle(Handler &&handler)
    {
        if constexpr (std::is_same_v<std::invoke_result_t<Handler &>, Task<>>) {
            static_cast<void>(awaitHandler(std::decay_t<Handler>(std::forward<Handler>(handler))));
        } else {
            try {
                handler();
            } catch (...) {
                showError(std::current_exception());
            }
        }
    }

    // The last resort for errors raised elsewhere in event delivery.
    bool notify(QObject *receiver, QEvent *event) override;

protected:
    // Asked to quit (the desktop session ends), the program closes its boxes without going
    // on to what would follow them.
    bool event(QEvent *event) override;

private:
    template<typename Handler> static Task<> awaitHandler(Handler handler)
    {
        try {
            co_await handler();
        } catch (const ProgramQuitting &) {
            // Nothing follows a box that the quit closed.
        } catch (...) {
            showError(std::current_exception());
        }
    }

    static void showError(const std::exception_ptr &error);
};
