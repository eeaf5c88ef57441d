// Printing the selected item's sheet.

#include "viewer/app/viewerapp.h"

namespace orv::viewer {

void CViewerApp::PrintItemSheet() {}

}  // namespace orv::viewer
