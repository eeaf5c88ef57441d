/*
 * Reduces the picture held by the editor's Photrim1 to large images and thumbnails in temporary
 * folders and hands each path to the window that shows it. The two MakeImagesFrom routines find
 * the category directory, choose a source file, have loadSource check and load it, and then call
 * the writers. Photrim1 is the shared state: the writers take whatever picture it holds, so
 * loading must come first. Failures of these routines go through report, which picks a batch line
 * or a message box by the editor's batch flag.
 */
#include "authoring/attachments/imagemaking.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/imageparams.h"
#include "authoring/core/storedpaths.h"
#include "platform/image/photrim.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::attachments {

namespace {

// The pictures of the temporary folders are written without syncs: each is
// derived again when lost, and the save that keeps one copies it into place
// with a synced copy (paths::copyFile), so a power cut can cost only a
// picture that nothing has kept yet.
constexpr paths::Durability ScratchPicture = paths::Durability::Unsynced;

// The failures of the table: the batch line's text, the box's text, and
// whether the batch stops.
struct Failure {
    // Appended directly to the file name in BatchFileName, so each text begins with its own blank.
    const char* batchText;
    const char* boxText;
    // True asks the batch to stop through setJpgBatchCancel; outside a batch it has no effect.
    bool cancelsBatch;
};
constexpr Failure NoDirectoryFromExtraLarge{" Lost category Information", "lost category information", true};
constexpr Failure NoDirectoryFromLarge{" Lost Range Information", "lost category information", true};
constexpr Failure LargeNotWritten{" Create Large Failed", "Save large image failed", false};
constexpr Failure ThumbnailNotWritten{" Thumbnail create failed", "Thumbnail save failed", true};

// `cause`: the file and the cause (Photrim::failure()), after the text:
// on a line of its own in a box, after ": " on a batch line.
void report(ItemImageHost& editor, const Failure& failure, const std::string& boxText, const std::string& cause = {})
{
    if (editor.InBatcImport()) {
        // Example: file a.jpg, LargeNotWritten and the cause "disk full" give the line "a.jpg
        // Create Large Failed: disk full". Without a cause the colon is left out too.
        editor.addErrorLine(BatchFileName() + failure.batchText + (cause.empty() ? "" : ": " + cause));
        if (failure.cancelsBatch)
            editor.setJpgBatchCancel(true);
    } else {
        ui::msgBox(cause.empty() ? boxText : boxText + "\r\n" + cause);
    }
}

// Short form for the table's entries: takes the box text from the entry and the cause from
// Photrim1.
void report(ItemImageHost& editor, const Failure& failure)
{
    report(editor, failure, failure.boxText, editor.Photrim1().failure());
}

void reportLostImage(ItemImageHost& editor, const std::string& path)
{
    // boxText can stay empty here because the box text is passed separately. The path appears only
    // in the box; a batch line names the file by BatchFileName. The batch goes on.
    report(editor, Failure{" Lost Image", "", false}, "Lost image " + path);
}

std::string catalogueDirectory()
{
    const auto& catalogue = core::appState().CurrentCatalogue;
    // CatDrive is the bare letter and CatDir has no leading backslash: "D" and "cat" give D:\cat.
    return catalogue.CatDrive + ":\\" + catalogue.CatDir;
}

// <stem>.jpg, or <stem>m.jpg for a material item.
std::string imageFileName(const ItemImageHost& editor, const std::string& stem)
{
    return stem + (editor.TypeSel() == 2 ? "m.jpg" : ".jpg");
}

// The temporary folder of the catalogue, made when missing.
std::string temporaryFolder(const char* name)
{
    const std::string folder = paths::join(catalogueDirectory(), name);
    paths::createDirectory(folder);
    return folder;
}

// Writes the held picture into a temporary folder under the stem's file
// name; its path, or nothing when the write failed.
std::optional<std::string> writeHeldPicture(ItemImageHost& editor, const char* folder, const std::string& stem,
                                            int quality, std::int32_t size)
{
    const std::string target = paths::join(temporaryFolder(folder), imageFileName(editor, stem));
    // SaveToJpg returns 0 for success. Nothing is reported here, so each caller can choose its own
    // message; the cause can still be asked of Photrim1.
    if (editor.Photrim1().SaveToJpg(quality, size, target, ScratchPicture) != 0)
        return std::nullopt;
    return target;
}

// Writes the large image of the held picture into _Tlarge_; its path, or
// nothing when the write failed.
std::optional<std::string> writeLargeImage(ItemImageHost& editor, const std::string& stem)
{
    const core::ImageSettings& s = core::imageSettings();
    image::Photrim& photrim = editor.Photrim1();
    // The size class is worked out from the original dimensions of the held picture, not from
    // those of an image written earlier.
    const std::int32_t size = core::ClassTargetSize(photrim.GetOrigX(), photrim.GetOrigY(), s.LargeJpgX,
                                                    s.LargeJpgY, core::LargeClassTolerance);
    return writeHeldPicture(editor, "_Tlarge_", stem, s.LargeJpgQuality, size);
}

// Passed as the target size, this writes a picture at its own size: 800 by 600 gives 800.
std::int32_t heldLongerSide(ItemImageHost& editor)
{
    return std::max(editor.Photrim1().GetOrigX(), editor.Photrim1().GetOrigY());
}

void showLargeImage(ItemImageHost& editor, const std::string& path)
{
    if (editor.TypeSel() == 2)
        editor.LoadLargeMaterialImage(path);
    else
        editor.LoadLargeItemImage(path);
}

// Steps 1 to 4 of both derivations: the source exists and, outside a batch,
// is loaded. False after reporting.
bool loadSource(ItemImageHost& editor, const std::string& source)
{
    if (!paths::isFile(source)) {
        reportLostImage(editor, source);
        return false;
    }
    // In a batch the file must still exist, but the picture already held is used, since loading
    // again would lose the turns made to it. A load can therefore fail only outside a batch, which
    // is why the message goes straight to a box.
    if (!editor.InBatcImport() && editor.Photrim1().LoadFromJpg(source) != 0) {
        ui::msgBox("Failed to load jpg\r\n" + editor.Photrim1().failure());
        return false;
    }
    return true;
}

}  // namespace

// Returns a reference to one string that lasts for the whole program, so the batch import sets the
// name by assigning to the result and report reads it from here.
std::string& BatchFileName()
{
    static std::string name;
    return name;
}

std::string GetCategoryDirectory(dao::Database& db, std::int32_t RangeID)
{
    dao::Recordset rs = db.openRecordset(
        "SELECT tblRangeLocation.Path, tblSubRange.Structure, tblRangeLocation.LocationID FROM tblRangeLocation "
        "INNER JOIN tblSubRange ON tblRangeLocation.LocationID = tblSubRange.LocationID "
        "WHERE tblSubRange.RangeID = ?",
        {dao::Value(RangeID)}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return {};
    // A null Path goes on as an empty string. TranslateStoredPath changes path in place, so the
    // value returned is the translated one.
    const dao::Value stored = rs.field("Path");
    std::string path = stored.isNull() ? std::string() : stored.toText();
    core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
    return path;
}

void MakeImagesFromExtraLarge(ItemImageHost& editor, dao::Database& db, std::int32_t RangeID,
                              const std::string& stem, bool MakeLarge, bool MakeSmall)
{
    // Looked up even when the source was chosen by browsing and the directory is not used for it:
    // a category without a directory ends the work before anything is written.
    const std::string directory = GetCategoryDirectory(db, RangeID);
    if (directory.empty()) {
        report(editor, NoDirectoryFromExtraLarge);
        return;
    }
    const std::string source = editor.SaveExtraLarge()
                                   ? editor.ExtraLargeImageFromBrowse()
                                   : paths::join(paths::join(directory, "ExtraLge"), imageFileName(editor, stem));
    if (!loadSource(editor, source))
        return;
    if (MakeLarge) {
        // A failed large image is reported, but the thumbnail is still tried. In a batch this
        // failure adds a line without stopping the batch, while a failed thumbnail stops it.
        if (const auto written = writeLargeImage(editor, stem))
            showLargeImage(editor, *written);
        else
            report(editor, LargeNotWritten);
    }
    // This routine loads nothing between the two steps, so the thumbnail is reduced from the held
    // picture and not from the large JPEG just written.
    if (MakeSmall)
        MakeThumbnailImage(editor, stem);
}

void MakeImagesFromLarge(ItemImageHost& editor, dao::Database& db, std::int32_t RangeID, const std::string& stem)
{
    const std::string directory = GetCategoryDirectory(db, RangeID);
    if (directory.empty()) {
        report(editor, NoDirectoryFromLarge);
        return;
    }
    std::string source;
    // An ordinary item has its large image in the Large folder, a material item its map in the
    // category directory itself. imgSourceDir and ImgSourceName are put together without a
    // separator, so the directory must bring its own trailing backslash.
    if (editor.TypeSel() != 2)
        source = editor.SaveLarge() ? editor.LargeImageFromBrowse()
                                    : paths::join(paths::join(directory, "Large"), stem + ".jpg");
    else
        source = editor.SaveMatImage() ? editor.imgSourceDir() + editor.ImgSourceName()
                                       : paths::join(directory, stem + "m.jpg");
    if (!loadSource(editor, source))
        return;
    MakeThumbnailImage(editor, stem);
}

// Needs a picture in Photrim1 and loads none itself; the MakeImagesFrom routines reach it only
// after loadSource has succeeded. When the write fails, the editor's loader is not called and the
// thumbnail shown before stays.
void MakeThumbnailImage(ItemImageHost& editor, const std::string& stem)
{
    const core::ImageSettings& s = core::imageSettings();
    image::Photrim& photrim = editor.Photrim1();
    const std::int32_t size = core::ClassTargetSize(photrim.GetOrigX(), photrim.GetOrigY(), s.SmallJpgX,
                                                    s.SmallJpgY, core::SmallClassTolerance);
    const auto target = writeHeldPicture(editor, "_Tsmall_", stem, s.SmallJpgQuality, size);
    if (!target) {
        report(editor, ThumbnailNotWritten);
        return;
    }
    if (editor.TypeSel() == 2)
        editor.LoadSmallMaterialImage(*target);
    else
        editor.LoadSmallItemImage(*target);
}

// Like MakeThumbnailImage, it works on the picture already held, so the caller loads or turns it
// first.
void MakeLargeImage(ItemImageHost& editor, const std::string& stem)
{
    if (const auto written = writeLargeImage(editor, stem))
        showLargeImage(editor, *written);
    else
        ui::msgBox("Large save failed\r\n" + editor.Photrim1().failure());
}

std::optional<std::string> UprightPicture(ItemImageHost& editor, const std::string& path, const std::string& stem,
                                          bool large)
{
    // An unturned picture needs no new file, so the caller gets its own path back and nothing is
    // written.
    if (!editor.Photrim1().turned())
        return path;
    const core::ImageSettings& s = core::imageSettings();
    // The longer side as target size means turning without reducing: a held picture of 640 by 480
    // is written with size 640. Only the folder and the JPEG quality depend on large.
    const auto written = large ? writeHeldPicture(editor, "_Tlarge_", stem, s.LargeJpgQuality, heldLongerSide(editor))
                               : writeHeldPicture(editor, "_Tsmall_", stem, s.SmallJpgQuality, heldLongerSide(editor));
    if (!written)
        report(editor, large ? LargeNotWritten : ThumbnailNotWritten);
    return written;
}

// Ends in one of three ways: a picture too big for the class is reduced, one that fits but is
// turned is rewritten at its own size, and one that fits unturned is copied byte for byte. The
// window is updated only after the target file is in place, so a failed load or save leaves it as
// it was.
void MakeMaterialThumbnail(MaterialImageHost& material, ItemImageHost& editor, const std::string& Directory,
                           const std::string& Name, bool LoadFirst, const std::string& loadedSource)
{
    try {
        image::Photrim& photrim = editor.Photrim1();
        // Without LoadFirst this path is used only by the copy branch; the other branch writes
        // from the picture Photrim1 holds.
        std::string source = loadedSource;
        if (LoadFirst) {
            source = material.MatSaveFl() ? material.FullMatName() : paths::join(Directory, Name + ".jpg");
            if (photrim.LoadFromJpg(source) != 0) {
                ui::msgBox("Failed to load " + source);
                return;
            }
        }
        // Directory comes first because _TempSmall_ is made inside it.
        paths::createDirectory(Directory);
        const std::string target = paths::join(paths::join(Directory, "_TempSmall_"), Name + ".jpg");
        paths::createDirectory(paths::parentPath(target));
        const core::ImageSettings& s = core::imageSettings();
        // Both sides must be within their limits. With limits of 100 by 100, a picture of 80 by
        // 120 does not fit and is reduced.
        const bool fits = photrim.GetOrigY() <= s.MatThumbJpgY && photrim.GetOrigX() <= s.MatThumbJpgX;
        if (!fits || photrim.turned()) {
            // A picture that fits but must be turned upright is written at
            // its own size.
            const std::int32_t size = fits ? std::max(photrim.GetOrigX(), photrim.GetOrigY())
                                           : core::ClassTargetSize(photrim.GetOrigX(), photrim.GetOrigY(),
                                                                   s.MatThumbJpgX, s.MatThumbJpgY,
                                                                   core::SmallClassTolerance);
            if (photrim.SaveToJpg(s.MatThumbJpgQuality, size, target, ScratchPicture) != 0) {
                ui::msgBox("Failed to save file " + target + "\r\n" + photrim.failure());
                return;
            }
        } else {
            // A picture that fits is copied as it is, from the file the
            // picture was loaded from.
            assert(!source.empty() && "MakeMaterialThumbnail without LoadFirst needs the loaded file");
            // The assert vanishes when NDEBUG is defined; this throw then stops the copy, and the
            // handler below shows it in a box.
            if (source.empty())
                throw paths::PathError(paths::PathError::Kind::NotFound, "Lost image");
            paths::copyFile(source, target, true);
        }
        // Shows the new file and records it as the thumbnail still to be saved; the author's
        // update of the material is enabled last.
        material.showSmallMaterial(target);
        material.setSmallMatName(target);
        material.setSmallMatSave(true);
        material.setHasSmallMat(true);
        material.enableUpdateMaterial();
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).numberFirst());
    }
}

void RemoveTempSmallDir(const std::string& Directory)
{
    const std::string folder = paths::join(Directory, "_TempSmall_");
    if (!paths::isDirectory(folder))
        return;
    // Hidden files are listed as well, because one left behind would keep the folder from being
    // empty for removeDirectory. Subfolders are not asked for.
    for (const std::string& name : paths::listDirectory(folder, "*.*", paths::Files | paths::Hidden))
        paths::deleteFile(paths::join(folder, name));
    paths::removeDirectory(folder);
}

void ClearBatchImage(ItemImageHost& editor)
{
    // The buttons act on the held picture, so they are disabled before it is cleared.
    editor.setTurnButtonsEnabled(false);
    editor.Photrim1().ClearImage();
    editor.setImageFileCaption("");
}

}  // namespace orv::attachments
