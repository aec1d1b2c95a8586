// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainUnit.h"
#include "Unit1.h"
#include "platform/program/Application.h"
#include "platform/terminal/CommandLine.h"
#include "platform/terminal/ReplyOutput.h"
#include "platform/voice/Voice.h"
#include "platform/windows/LargerWindow.h"
#include "platform/windows/WindowingSystem.h"

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Answered before anything needs a display, in the teacher's language.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine::Reply reply = CommandLine::read(arguments);
    if (reply.action != CommandLine::Action::Run) {
        showCommandLineReply(reply.text, reply.action != CommandLine::Action::Answer);
        return CommandLine::exitStatus(reply);
    }
    if (!WindowingSystem::choose(reply.qtOptions)) {
        tellOnTerminal(WindowingSystem::noDisplay());
        return 1;
    }
    if (reply.larger)
        LargerWindow::ask();
    if (reply.voice)
        Voice::turnOn();
    Application application(argc, argv);
    Application::setTitle(u"Dimerello"_s);
    // The exercise window comes first: it is the main window, and its catalogue is filled
    // before anything else happens.
    TMainForm MainForm;
    TForm1 Form1;
    MainForm.setAboutForm(&Form1);
    const int status = application.run(MainForm);
    // The program never waits for a speech service that does not answer, and takes none of
    // its objects down under the voice's thread: it ends here, at once.
    // Only the program's own streams are flushed: the speech library's socket is a stream
    // too, locked by its reader.
    if (Voice::heldAtTheEnd()) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    return status;
}
