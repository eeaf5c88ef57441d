#pragma once

#include <string>

namespace orv::app {

// What ovmaker's main() sets up before the start-up runs: the windows behind
// the main window's buttons (item editor, components and materials,
// organiser, upload, utilities ...), the links between them and the CAD
// side's hooks. `viewerProgram` is the viewer that Add catalogue puts beside
// a new catalogue; `helpPages` the folder of ovmaker's help pages, shown
// where the system database's folder has no page of a topic (empty: none).
// The real-display tests build the program's windows through the same call.
void InstallMakerWindows(const std::string& viewerProgram, const std::string& helpPages = {});

// Undoes the hooks that outlive the windows (the CAD side's) and forgets
// the installed help pages, at the end.
void UninstallMakerWindows();

}  // namespace orv::app
