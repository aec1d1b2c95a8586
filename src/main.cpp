// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainUnit.h"
#include "Unit1.h"
#include "platform/Application.h"
#include "platform/WindowingSystem.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    WindowingSystem::choose(argc, argv);
    Application application(argc, argv);
    Application::setTitle(u"Dimerello"_s);
    // The exercise window comes first: it is the main window, and its catalogue is filled
    // before anything else happens.
    TMainForm MainForm;
    TForm1 Form1;
    MainForm.setAboutForm(&Form1);
    return application.run(MainForm);
}
