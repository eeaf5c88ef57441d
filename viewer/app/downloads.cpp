// Item downloads and opening download files with the desktop's program for
// their type.

#include <memory>

#include "platform/process/process.h"
#include "viewer/app/viewerapp.h"
#include "viewer/model/strings.h"

namespace orv::viewer {

namespace {

constexpr int NoAssociation = 169;
constexpr int LaunchFailed = 170;
constexpr std::string_view ProgramRefused = "This file is a program and is not opened. Save a copy instead.";

}  // namespace

void CViewerApp::ShowItemDownloads()
{
    CItemRecord* item = nav_.selectedItem;
    if (!item)
        return;
    // The count is 1 until the page has been read.
    if (item->downloadCount == 1 && item->downloadNames.empty())
        LoadItemDownloads(GetCatalogueRoot(), *item);
    panes().showDownloadList(item->downloadNames, item->downloadTexts);
}

void CViewerApp::OpenDownload(const std::string& name)
{
    // A name that would leave DownLoad is a file that cannot be launched.
    const std::optional<std::string> file = pathInFolder(GetCatalogueRoot() + "DownLoad", name);
    if (!file) {
        ViewerMessage(LoadViewerString(LaunchFailed));
        return;
    }
    process::openWithDefaultProgram(*file, [alive = std::weak_ptr<int>(alive_)](process::DesktopOpen outcome) {
        if (alive.expired())
            return;
        switch (outcome) {
        case process::DesktopOpen::Opened: break;
        case process::DesktopOpen::NoApplication: ViewerMessage(LoadViewerString(NoAssociation)); break;
        case process::DesktopOpen::Program: ViewerMessage(ProgramRefused); break;
        case process::DesktopOpen::Failed: ViewerMessage(LoadViewerString(LaunchFailed)); break;
        }
    });
}

}  // namespace orv::viewer
