#pragma once

namespace orv::mainwindow {

// Makes the main window, the item editor and the components and materials
// window the windows of the Utilities window's word-use walk (the program
// does this at start; tests that walk do the same).
void InstallWordUseWindows();

}  // namespace orv::mainwindow
