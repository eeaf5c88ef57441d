#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/attachments/documents.h"
#include "authoring/attachments/downloads.h"
#include "authoring/categories/tests/fixture.h"
#include "platform/dao/database.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::attachments::testing {

// A host window's attachment controls as plain state. Selecting a download
// runs ShowDownloadDescription, as the windows' click handlers do.
class FakeHost : public DownloadHost, public DocumentHost {
public:
    explicit FakeHost(dao::Database& db) : db_(db) {}

    std::vector<std::pair<std::string, std::int32_t>> entries;
    int index = -1;
    std::string description;
    bool descriptionEnabled = false;
    bool descriptionButtons = true;
    bool deleteEnabled = false;
    bool manuDeleteEnabled = false;
    std::string topCategory;
    std::int32_t productId = 0;

    void clearDownloads() override { entries.clear(); index = -1; }
    void addDownload(const std::string& text, std::int32_t fileNo) override { entries.emplace_back(text, fileNo); }
    int downloadCount() const override { return static_cast<int>(entries.size()); }
    std::string downloadText(int i) const override { return entries.at(i).first; }
    std::int32_t downloadFileNo(int i) const override { return entries.at(i).second; }
    int downloadIndex() const override { return index; }
    void selectDownload(int i) override { index = i; ShowDownloadDescription(db_, *this); }
    std::string downloadDescription() const override { return description; }
    void setDownloadDescription(const std::string& text) override { description = text; descriptionButtons = true; }
    void setDownloadDescriptionEnabled(bool on) override { descriptionEnabled = on; }
    void setDescriptionButtonsEnabled(bool on) override { descriptionButtons = on; }
    void setDeleteDownloadEnabled(bool on) override { deleteEnabled = on; }
    void setManuDownloadDeleteEnabled(bool on) override { manuDeleteEnabled = on; }
    std::string topCategoryText() const override { return topCategory; }
    std::int32_t selectedProductId() const override { return productId; }

    // The selected entry's text; "" when none.
    std::string selectedText() const { return index < 0 ? std::string() : entries.at(index).first; }

    std::vector<std::pair<std::string, std::int32_t>> docs;
    int docIndex = -1;
    std::int32_t currProdId = 0;
    // The enabled state of each level's delete and view buttons.
    bool docButtons[4] = {false, false, false, false};

    void clearDocuments() override { docs.clear(); docIndex = -1; }
    void addDocument(const std::string& text, std::int32_t docId) override { docs.emplace_back(text, docId); }
    int documentCount() const override { return static_cast<int>(docs.size()); }
    std::string documentText(int i) const override { return docs.at(i).first; }
    std::int32_t documentId(int i) const override { return docs.at(i).second; }
    int documentIndex() const override { return docIndex; }
    void selectDocument(int i) override { docIndex = i; }
    void setDocumentButtonsEnabled(AttachLevel level, bool on) override { docButtons[static_cast<int>(level)] = on; }
    std::int32_t currentProductId() const override { return currProdId; }

private:
    dao::Database& db_;
};

// The dialogs and the preview, answered from queues; each call is recorded.
class ScriptedQuestions : public DownloadQuestions, public DocumentQuestions {
public:
    std::vector<std::optional<std::string>> renames;
    std::vector<std::optional<std::string>> paths;
    std::vector<FileClashChoice> clashes;
    std::vector<std::string> renameAsked, pathAsked;
    std::vector<FileClash> clashAsked;

    std::optional<std::string> renameFile(const std::string& oldName) override;
    std::optional<std::string> downloadPath(const std::string& fileName, const std::string& dir) override;
    FileClashChoice fileClash(const FileClash& clash) override;

    // previewForAdd: the SelDir answers (nothing: cancelled).
    std::vector<std::optional<std::string>> previews;
    std::vector<std::pair<std::string, bool>> previewAsked;  // path, offerDirectories
    std::vector<std::string> shown;
    std::optional<std::string> previewForAdd(const std::string& path, bool offerDirectories) override;
    void showDocument(const std::string& path) override { shown.push_back(path); }
};

// The categories' catalogue on drive C: (C:\Cat with a blank database, made
// current, and a scripted prompter) with the attachment folders' helpers.
class AttachmentTest : public categories::testing::CatalogueTest {
protected:
    static constexpr const char* DownLoad = "C:\\Cat\\DownLoad";

    // Writes a file (Windows form path on C:) and returns the path.
    std::string write(const std::string& path, const std::string& bytes);
    std::filesystem::path native(const std::string& path) const;
    std::optional<std::int32_t> paramInt(const std::string& name);
    // Adds a category row and makes it current.
    std::int32_t currentCategory(std::int32_t id);
};

}  // namespace orv::attachments::testing
