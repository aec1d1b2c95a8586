// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainUnit.h"
#include "Unit1.h"
#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "platform/ReplyOutput.h"
#include "platform/Voice.h"
#include "platform/WindowingSystem.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Answered before anything needs a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine::Reply reply = CommandLine::read(arguments);
    if (reply.action != CommandLine::Action::Run) {
        showCommandLineReply(reply.text, reply.action != CommandLine::Action::Answer);
        return CommandLine::exitStatus(reply);
    }
    if (reply.voice)
        Voice::turnOn();
    WindowingSystem::choose(arguments);
    Application application(argc, argv);
    Application::setTitle(u"Dimerello"_s);
    // The exercise window comes first: it is the main window, and its catalogue is filled
    // before anything else happens.
    TMainForm MainForm;
    TForm1 Form1;
    MainForm.setAboutForm(&Form1);
    return application.run(MainForm);
}
