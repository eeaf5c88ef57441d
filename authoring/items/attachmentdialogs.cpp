/*
 * Puts the attachment routines' questions to the author through modal dialogs over the owner
 * window. Each call waits until its dialog is closed and hands back the choice.
 */
#include "authoring/items/attachmentdialogs.h"

#include "authoring/core/forms.h"
#include "authoring/items/frmdownloadpath.h"
#include "authoring/items/frmextralargeanddocs.h"
#include "authoring/items/frmfileaddoptions.h"
#include "authoring/items/frmfilerename.h"

namespace orv::items {

std::optional<std::string> AttachmentDialogs::renameFile(const std::string& oldName)
{
    return FrmFileRename::ask(owner_, oldName);
}

std::optional<std::string> AttachmentDialogs::downloadPath(const std::string& fileName, const std::string&)
{
    return FrmDownloadPath::ask(owner_, fileName);
}

attachments::FileClashChoice AttachmentDialogs::fileClash(const attachments::FileClash& clash)
{
    return FrmFileAddOptions::ask(owner_, clash);
}

std::optional<std::string> AttachmentDialogs::previewForAdd(const std::string& path, bool offerDirectories)
{
    // The form is fetched, not built here, so its inputs must be set before ShowModal and its
    // answer read afterwards.
    auto& preview = core::Form<frmExtraLargeAndDocs>();
    preview.Fname = path;
    preview.ViewOnly = false;
    preview.Document = offerDirectories;
    preview.ShowModal(owner_);
    // An empty optional means the preview was not accepted, which stays distinct from an accepted
    // one with an empty SelDir.
    if (!preview.Result)
        return std::nullopt;
    return preview.SelDir;
}

void AttachmentDialogs::showDocument(const std::string& path)
{
    auto& preview = core::Form<frmExtraLargeAndDocs>();
    preview.Fname = path;
    preview.ViewOnly = true;
    preview.ShowModal(owner_);
}

}  // namespace orv::items
