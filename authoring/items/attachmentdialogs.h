#pragma once

#include <QPointer>
#include <QWidget>

#include "authoring/attachments/downloads.h"

namespace orv::items {

// The download routines' questions answered by the dialogs frmFileRename,
// frmDownloadPath and frmFileAddOptions, shown modally over `owner`; both
// the main window and the item editor pass one to AddDownloadFile.
class DownloadDialogs : public attachments::DownloadQuestions {
public:
    explicit DownloadDialogs(QWidget* owner) : owner_(owner) {}

    std::optional<std::string> renameFile(const std::string& oldName) override;
    std::optional<std::string> downloadPath(const std::string& fileName, const std::string& downloadDir) override;
    attachments::FileClashChoice fileClash(const attachments::FileClash& clash) override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace orv::items
