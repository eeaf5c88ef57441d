#pragma once

#include <string>
#include <string_view>

namespace orv::core {

// The catalogue viewer beside each catalogue: Preview (LaunchViewer) starts
// the "ovview" of the current catalogue's folder, and the viewer shows the
// catalogue of the folder it was started from, so every catalogue folder
// carries the viewer and its help pages ("_ovview_").
//
// In the catalogue folder the two are symbolic links to the installed
// viewer, so a rebuilt or updated viewer serves every catalogue at once;
// where the folder's file system takes no links they are copies. A release
// copy turns the link into a real file (publishing copies the content).

// The installed viewer program (a native path), which the program sets at
// start; empty while none is known.
void setInstalledViewer(std::string nativeProgram);
const std::string& installedViewer();

enum class ViewerPlaced {
    Linked,    // symbolic links to the installed viewer made
    Copied,    // the file system takes no links: copies made
    Present,   // the folder has a viewer already (any letter case); left as it is
    NoViewer,  // no installed viewer known or found: nothing done
};

// Puts the viewer `nativeViewer` (and the folder "_ovview_" beside it, when
// there is one) into `catalogueFolder` (Windows form, must exist) as
// "ovview" and "_ovview_". Nothing that exists is replaced. Throws
// paths::PathError when neither a link nor a copy can be made.
ViewerPlaced PlaceViewer(std::string_view catalogueFolder, std::string_view nativeViewer);

// The same with the installed viewer.
ViewerPlaced PlaceViewer(std::string_view catalogueFolder);

}  // namespace orv::core
