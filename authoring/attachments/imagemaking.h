#pragma once

// Image making: the large images and thumbnails of items and the thumbnails
// of materials, reduced from a bigger JPEG picture into the size classes of
// the image settings (core::imageSettings, core::ClassTargetSize) by the
// item editor's Photrim1. The routines write only into the temporary
// folders (_Tlarge_ and _Tsmall_ in the catalogue directory, _TempSmall_ in
// the maps folder) and hand each new file to the window that shows it; the
// item editor's save copies them into place.
//
// Invariants:
//  (1) A failed step never deletes a file: an older temporary file of the
//      same name stays until a later write replaces it (Photrim writes by
//      renaming a complete temporary file). The temporary pictures are
//      written unsynced (paths::Durability::Unsynced): they are derived
//      again when lost, and the save that keeps one syncs its copy.
//  (2) Outside a batch each routine loads its own source; inside a batch
//      (InBatcImport) the picture the batch loaded and turned is used as it
//      is, so the large image and the thumbnail of one file come from the
//      same turned picture.
//  (3) In a batch a failure is one line in lstErrors, "<BatchFileName><text>";
//      outside a batch it is an OK box. A picture that cannot be read or
//      written adds the file and the cause (Photrim::failure()): after ": "
//      on the line, on a line of its own in the box. Only a missing category directory
//      and a failed thumbnail stop the batch (JpgBatchCancel).

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dao/database.h"

namespace orv::image {
class Photrim;
}

namespace orv::attachments {

// The item editor (frmProductAddEdit) as the image routines see it: its
// public variables, lstErrors, Photrim1 and its four picture loaders.
class ItemImageHost {
public:
    virtual ~ItemImageHost() = default;

    virtual int TypeSel() const = 0;  // 2: a material item
    virtual bool SaveExtraLarge() const = 0;
    virtual std::string ExtraLargeImageFromBrowse() const = 0;
    virtual bool SaveLarge() const = 0;
    virtual std::string LargeImageFromBrowse() const = 0;
    virtual bool SaveMatImage() const = 0;
    virtual std::string imgSourceDir() const = 0;
    virtual std::string ImgSourceName() const = 0;
    virtual bool InBatcImport() const = 0;
    virtual void setJpgBatchCancel(bool cancel) = 0;
    // Adds a line to lstErrors and selects the list's last line.
    virtual void addErrorLine(const std::string& line) = 0;
    virtual image::Photrim& Photrim1() = 0;

    virtual void LoadSmallItemImage(const std::string& FileName) = 0;
    virtual void LoadLargeItemImage(const std::string& FileName) = 0;
    virtual void LoadSmallMaterialImage(const std::string& FileName) = 0;
    virtual void LoadLargeMaterialImage(const std::string& FileName) = 0;

    // The six turn and mirror buttons of the batch panel together.
    virtual void setTurnButtonsEnabled(bool enabled) = 0;
    // The caption of lblImageFile.
    virtual void setImageFileCaption(const std::string& caption) = 0;
};

// The components and materials window (frmComponentsAndMaterials) as the
// material thumbnail routine sees it.
class MaterialImageHost {
public:
    virtual ~MaterialImageHost() = default;

    virtual bool MatSaveFl() const = 0;
    virtual std::string FullMatName() const = 0;
    // Loads the file as imgMatSmall's picture and fits it into grpMatSmall.
    virtual void showSmallMaterial(const std::string& path) = 0;
    virtual void setSmallMatName(const std::string& name) = 0;
    virtual void setSmallMatSave(bool save) = 0;
    virtual void setHasSmallMat(bool has) = 0;
    // Enables Cmd_Update_Material.
    virtual void enableUpdateMaterial() = 0;
};

// The name of the file the batch import is working on; the first part of
// every batch line.
std::string& BatchFileName();

// The local directory of a category: tblRangeLocation.Path of the category's
// location, turned from its stored form into a local path; empty when the
// category or its location row is missing.
std::string GetCategoryDirectory(dao::Database& db, std::int32_t RangeID);

// The large image (MakeLarge) and/or the thumbnail (MakeSmall) from the
// extra-large image: the one chosen in the editor (SaveExtraLarge), else
// <category>\ExtraLge\<stem>.jpg (<stem>m.jpg for a material item).
void MakeImagesFromExtraLarge(ItemImageHost& editor, dao::Database& db, std::int32_t RangeID,
                              const std::string& stem, bool MakeLarge, bool MakeSmall);

// The thumbnail from the large image: the one chosen (SaveLarge), else
// <category>\Large\<stem>.jpg; for a material item its map (SaveMatImage:
// imgSourceDir + ImgSourceName), else <category>\<stem>m.jpg.
void MakeImagesFromLarge(ItemImageHost& editor, dao::Database& db, std::int32_t RangeID, const std::string& stem);

// Writes the thumbnail (_Tsmall_) or the large image (_Tlarge_) of the
// picture Photrim1 holds and gives it to the editor's loader. Run-time
// errors (an unwritable folder, a held picture of width 0) reach the caller.
void MakeThumbnailImage(ItemImageHost& editor, const std::string& stem);
void MakeLargeImage(ItemImageHost& editor, const std::string& stem);

// The picture to give on as it is (one that fits its class): the file at
// `path` itself, or, when Photrim1 turns the picture it holds from that file
// (the author's code or the photograph's EXIF orientation), that picture
// written upright at its own size into _Tlarge_ (large) or _Tsmall_ under
// the stem's file name. Nothing after reporting a failed write.
std::optional<std::string> UprightPicture(ItemImageHost& editor, const std::string& path, const std::string& stem,
                                          bool large);

// A material thumbnail in <Directory>\_TempSmall_\<Name>.jpg, shown on the
// material window. LoadFirst: the source (FullMatName when MatSaveFl, else
// <Directory>\<Name>.jpg) is loaded into the editor's Photrim1 first.
// Without LoadFirst the caller has loaded `loadedSource` itself, and that is
// the file copied when the picture fits the class unreduced. Every failure
// is shown here ("<number> <description>"); what was written before stays.
void MakeMaterialThumbnail(MaterialImageHost& material, ItemImageHost& editor, const std::string& Directory,
                           const std::string& Name, bool LoadFirst, const std::string& loadedSource = {});

// Deletes <Directory>\_TempSmall_ with its files; nothing when it is
// missing. A file that cannot be deleted throws paths::PathError.
void RemoveTempSmallDir(const std::string& Directory);

// The batch panel without a picture: turn buttons off, Photrim1 empty,
// lblImageFile empty.
void ClearBatchImage(ItemImageHost& editor);

}  // namespace orv::attachments
