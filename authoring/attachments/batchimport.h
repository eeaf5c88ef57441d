#pragma once

// Batch image import: a directory of JPEG photographs made into new items of
// the current category, one item per file, each with its extra-large, large
// and small images derived from the photograph. The import drives the item
// editor through BatchImportHost: it starts a new item, fills its captions
// and pictures and saves it through the editor's own save.
//
// Invariants:
//  (1) Problems are lines in lstErrors ("<file name><text>"), never boxes,
//      so a long run goes on unattended; only the all-or-one and the
//      duplicate question stop it to ask.
//  (2) Photrim1 holds one photograph at a time: each file is loaded (and
//      turned by its list Tag) once, and every picture of its item comes
//      from that one decoding; the next load replaces it.
//  (3) JpgBatchCancel is read once per file, after the file was loaded and
//      checked for duplicates and before its item is started: an item being
//      made when Cancel is pressed is still saved.
//  (4) Items saved before a failure stay saved; a run-time error while an
//      item is made ends the run (" Write Failed").

#include <cstdint>
#include <string>

#include "authoring/attachments/imagemaking.h"
#include "platform/dao/database.h"

namespace orv::attachments {

// The item editor as the batch import sees it, beyond the image routines'
// view: the batch panel's file list, its state while a run goes on, the two
// questions and the new item.
class BatchImportHost : public ItemImageHost {
public:
    // JpgFileListView, index from 0: Text, Selected and Tag (the
    // orientation code) of each entry.
    virtual int batchFileCount() const = 0;
    virtual bool batchFileSelected(int index) const = 0;
    virtual std::string batchFileText(int index) const = 0;
    virtual int batchFileTag(int index) const = 0;

    virtual void setEntry(int entry) = 0;
    virtual bool JpgBatchCancel() const = 0;
    virtual void setInBatcImport(bool running) = 0;
    virtual int errorLineCount() const = 0;
    // Running: the panel and the item's groups locked, Cancel enabled,
    // lstErrors emptied and shown in place of the preview, key preview on.
    // Not running: all of that undone; lstErrors stays shown when it holds
    // lines, else the preview comes back.
    virtual void setBatchRunning(bool running) = 0;
    // Lets pending window events run (Cancel, Escape).
    virtual void doEvents() = 0;

    // frmBatchOPtion's Response: 0 cancel, 1 one, 2 all.
    virtual int askAllOrOne() = 0;
    // frmBatchRepeatImage's DuplicateOPtion for the file: 0 no answer, 1 skip
    // this file, 2 create from it, 3 skip all duplicates, 4 create from all.
    virtual int askDuplicate(const std::string& ProductName) = 0;

    // A new item of the current category with the captions given (chkNew
    // off and on, a bitmap material).
    virtual void startBatchItem(const std::string& shortCaption, const std::string& productId,
                                const std::string& longDescription) = 0;
    // A material item's sizes: txtX and txtY 1.
    virtual void setMaterialSizeOne() = 0;
    // The photograph as the item's extra-large image (SaveExtraLarge,
    // ExtraLargeImageFromBrowse).
    virtual void setExtraLargeSource(const std::string& path) = 0;
    // The editor's SaveItem; true clears ProductChanged and ProductIdChanged.
    // A database failure is thrown.
    virtual bool saveBatchItem(dao::Database& db) = 0;
};

// The fixed stems of the batch's temporary pictures.
inline constexpr const char* BatchLargeStem = "ImgTemp";
inline constexpr const char* BatchSmallStem = "ImgSmall";
// Sides above this many pixels make a photograph an extra-large image; a
// side above BatchThumbnailLimit makes the thumbnail a reduced copy.
inline constexpr int BatchExtraLargeLimit = 530;
inline constexpr int BatchThumbnailLimit = 110;

// The 1-based index of the list entry being imported.
std::int32_t& BatchIndex();

// Imports the files of the editor's list that lie in Directory (Windows
// form): the selected ones, or all when none is selected; one selected file
// first asks whether all or only that one. Returns with the panel unlocked;
// the caller resets InBatcImport. JpgBatchCancel is true afterwards when the
// run was cancelled or wrote lines.
void BatchImportImages(BatchImportHost& editor, dao::Database& db, std::string Directory);

}  // namespace orv::attachments
