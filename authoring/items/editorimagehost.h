/*
 * Lets attachment code work on the item editor through the BatchImportHost interface, without
 * knowing the form's class. The object keeps only a reference to the editor, so it has no state of
 * its own and several hosts on one editor would see the same values.
 */
#pragma once

#include "authoring/attachments/batchimport.h"

namespace orv::items {

// A forward declaration is enough for the reference member; the source file includes the full
// class.
class frmProductAddEdit;

// The item editor as the image routines and the batch import see it.
class EditorImageHost : public attachments::BatchImportHost {
public:
    // The editor must outlive this object, which neither owns nor copies it.
    explicit EditorImageHost(frmProductAddEdit& e) : e_(e) {}

    int TypeSel() const override;
    bool SaveExtraLarge() const override;
    std::string ExtraLargeImageFromBrowse() const override;
    bool SaveLarge() const override;
    std::string LargeImageFromBrowse() const override;
    bool SaveMatImage() const override;
    std::string imgSourceDir() const override;
    std::string ImgSourceName() const override;
    bool InBatcImport() const override;
    void setJpgBatchCancel(bool cancel) override;
    void addErrorLine(const std::string& line) override;
    image::Photrim& Photrim1() override;
    void LoadSmallItemImage(const std::string& FileName) override;
    void LoadLargeItemImage(const std::string& FileName) override;
    void LoadSmallMaterialImage(const std::string& FileName) override;
    void LoadLargeMaterialImage(const std::string& FileName) override;
    void setTurnButtonsEnabled(bool enabled) override;
    void setImageFileCaption(const std::string& caption) override;

    // Rows are addressed by position from 0, so an index holds only while the file list is
    // unchanged.
    int batchFileCount() const override;
    bool batchFileSelected(int index) const override;
    std::string batchFileText(int index) const override;
    int batchFileTag(int index) const override;
    void setEntry(int entry) override;
    bool JpgBatchCancel() const override;
    void setInBatcImport(bool running) override;
    int errorLineCount() const override;
    void setBatchRunning(bool running) override;
    void doEvents() override;
    int askAllOrOne() override;
    int askDuplicate(const std::string& ProductName) override;
    void startBatchItem(const std::string& shortCaption, const std::string& productId,
                        const std::string& longDescription) override;
    void setMaterialSizeOne() override;
    void setExtraLargeSource(const std::string& path) override;
    // False means that the editor did not save the item.
    bool saveBatchItem(dao::Database& db) override;

private:
    // A reference cannot be reseated, so a host serves one editor for life.
    frmProductAddEdit& e_;
};

}  // namespace orv::items
