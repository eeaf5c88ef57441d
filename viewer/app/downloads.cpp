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
    // The box names the file as it lies on this machine and the cause.
    const auto say = [](int text, const std::string& path, const std::string& cause) {
        ViewerMessage(std::string(LoadViewerString(text)) + "\r\n" + path + "\r\nCause: " + cause);
    };
    if (!file) {
        say(LaunchFailed, GetCatalogueRoot() + "DownLoad/" + name,
            "the name leads out of the download folder");
        return;
    }
    process::openWithDefaultProgram(*file, [alive = std::weak_ptr<int>(alive_), path = *file, say](
                                               process::DesktopOpen outcome, const std::string& cause) {
        if (alive.expired())
            return;
        switch (outcome) {
        case process::DesktopOpen::Opened: break;
        case process::DesktopOpen::NoApplication: say(NoAssociation, path, cause); break;
        case process::DesktopOpen::Program: ViewerMessage(ProgramRefused); break;
        case process::DesktopOpen::Failed: say(LaunchFailed, path, cause); break;
        }
    });
}

}  // namespace orv::viewer
