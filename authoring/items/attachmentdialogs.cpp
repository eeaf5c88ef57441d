#include "authoring/items/attachmentdialogs.h"

#include "authoring/items/frmdownloadpath.h"
#include "authoring/items/frmfileaddoptions.h"
#include "authoring/items/frmfilerename.h"

namespace orv::items {

std::optional<std::string> DownloadDialogs::renameFile(const std::string& oldName)
{
    return FrmFileRename::ask(owner_, oldName);
}

std::optional<std::string> DownloadDialogs::downloadPath(const std::string& fileName, const std::string&)
{
    return FrmDownloadPath::ask(owner_, fileName);
}

attachments::FileClashChoice DownloadDialogs::fileClash(const attachments::FileClash& clash)
{
    return FrmFileAddOptions::ask(owner_, clash);
}

}  // namespace orv::items
