// The operations that open the document viewer on one picture or page.

#include "viewer/app/viewerapp.h"

namespace orv::viewer {

std::string CViewerApp::GetDocumentTitle() const
{
    return "Unknown";
}

void CViewerApp::ShowExtraLargeImage() {}

void CViewerApp::ShowCredits() {}

void CViewerApp::ShowTileFullImage() {}

}  // namespace orv::viewer
