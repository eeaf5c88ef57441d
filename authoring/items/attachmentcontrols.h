#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "authoring/attachments/documents.h"
#include "authoring/attachments/downloads.h"
#include "platform/dao/database.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orv::items {

// A window's document and download controls as the attachment routines see
// them. The main window and the item editor each name their own widgets;
// a button a window lacks stays null. Selecting a download shows its
// description, as the author's pick in the list does.
struct AttachmentWidgets {
    QComboBox* downloads = nullptr;           // cmbDownLoadList
    QLineEdit* description = nullptr;         // txtDownLoadDescription
    QPushButton* updateDescription = nullptr; // cmdUpdateDownloadDescription
    QPushButton* cancelDescription = nullptr; // cmdCancelDownloadDescription
    QPushButton* deleteDownload = nullptr;    // cmdDeleteDownload
    QPushButton* manuDownloadDelete = nullptr;  // cmdManuDownloadDel
    QComboBox* documents = nullptr;           // cmbRangeDocs or cmbDocuments
    // The delete and view buttons of each level (index: level - 1).
    QPushButton* documentDelete[3] = {};
    QPushButton* documentView[3] = {};
};

class AttachmentControls : public attachments::DownloadHost, public attachments::DocumentHost {
public:
    AttachmentControls(dao::Database& db, const AttachmentWidgets& widgets) : db_(db), w_(widgets) {}

    // What the host knows besides its lists (by default nothing).
    std::function<std::string()> topCategory;
    std::function<std::int32_t()> selectedProduct;
    std::function<std::int32_t()> currentProduct;

    std::string topCategoryText() const override { return topCategory ? topCategory() : std::string(); }
    std::int32_t selectedProductId() const override { return selectedProduct ? selectedProduct() : 0; }
    std::int32_t currentProductId() const override { return currentProduct ? currentProduct() : 0; }

    void clearDownloads() override;
    void addDownload(const std::string& text, std::int32_t fileNo) override;
    int downloadCount() const override;
    std::string downloadText(int index) const override;
    std::int32_t downloadFileNo(int index) const override;
    int downloadIndex() const override;
    void selectDownload(int index) override;
    std::string downloadDescription() const override;
    void setDownloadDescription(const std::string& text) override;
    void setDownloadDescriptionEnabled(bool enabled) override;
    void setDescriptionButtonsEnabled(bool enabled) override;
    void setDeleteDownloadEnabled(bool enabled) override;
    void setManuDownloadDeleteEnabled(bool enabled) override;

    void clearDocuments() override;
    void addDocument(const std::string& text, std::int32_t docId) override;
    int documentCount() const override;
    std::string documentText(int index) const override;
    std::int32_t documentId(int index) const override;
    int documentIndex() const override;
    void selectDocument(int index) override;
    void setDocumentButtonsEnabled(attachments::AttachLevel level, bool enabled) override;

private:
    dao::Database& db_;
    AttachmentWidgets w_;
};

}  // namespace orv::items
