#pragma once

#include <QPointer>
#include <QWidget>

#include "authoring/attachments/documents.h"
#include "authoring/attachments/downloads.h"

namespace orv::items {

// The attachment routines' questions answered by the dialogs frmFileRename,
// frmDownloadPath and frmFileAddOptions and the preview window
// frmExtraLargeAndDocs, shown modally over `owner`; both the main window and
// the item editor pass one to the add and view routines.
class AttachmentDialogs : public attachments::DownloadQuestions, public attachments::DocumentQuestions {
public:
    explicit AttachmentDialogs(QWidget* owner) : owner_(owner) {}

    std::optional<std::string> renameFile(const std::string& oldName) override;
    std::optional<std::string> downloadPath(const std::string& fileName, const std::string& downloadDir) override;
    attachments::FileClashChoice fileClash(const attachments::FileClash& clash) override;
    std::optional<std::string> previewForAdd(const std::string& path, bool offerDirectories) override;
    void showDocument(const std::string& path) override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace orv::items
