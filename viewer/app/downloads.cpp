// Item downloads and opening download files.

#include "viewer/app/viewerapp.h"

namespace orv::viewer {

void CViewerApp::ShowItemDownloads() {}

void CViewerApp::OpenDownload(const std::string&) {}

}  // namespace orv::viewer
