#pragma once

#include <string>

#include "platform/ui/prompter.h"

class QWidget;

namespace orv::ui {

// The help of the programs with windows: each topic is an HTML page beside
// the help file (helpPageFor), shown in the program's own help window. The
// desktop's web browser is not asked: it may be missing, refuse to run for
// root, or fail after it was started, and none of that can be seen from
// here. So help shows the page or says why not, wherever the program runs.
//
// The help window (objectName "frmHelp") is one per program; a later topic
// replaces the page it shows and raises it. Its page view is "txtHelpPage"
// (a text browser: links between the help pages are followed in it, web
// and mail addresses go to the desktop). It belongs to the window that asked
// (the active modal window, else the active window), so a modal window does
// not block it. It carries the prompter's dialog property: coming back from
// it is no activation of a window (PrompterDialogProperty, qt_prompter.h).
//
// A page that cannot be shown brings a message box titled "Help" (through
// the installed Prompter) that names the page's file and the cause; for a
// topic whose page is missing while the contents page is there, the box says
// so and the contents page is shown instead. Quit closes the help window.
void showHelpPage(const HelpRequest& request);

// The help window while it is open; nullptr otherwise.
QWidget* helpWindow();

// Why a help page (Windows form) cannot be shown: empty when it can be read.
// "the file does not exist", the file system's reason it cannot be read, or
// why the path leads nowhere on this machine.
std::string helpPageProblem(const std::string& page);

}  // namespace orv::ui
