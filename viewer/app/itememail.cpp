// The order and information e-mail of the selected item.

#include "viewer/app/viewerapp.h"

namespace orv::viewer {

void CViewerApp::SendItemEmail() {}

bool CViewerApp::LoadMapi()
{
    return false;
}

}  // namespace orv::viewer
