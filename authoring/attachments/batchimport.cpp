/*
 * Turns the files of the editor's batch list into items of the current category, one after
 * another. Each file is read and rotated, checked against the long descriptions already in the
 * category, then given its pictures and saved. BatchFileName() and BatchIndex() are shared state
 * that names the file in hand; the error lines and the duplicate question rely on it. Everything
 * the author sees or answers goes through BatchImportHost, and the events it processes between
 * steps let a cancel take effect.
 */
#include "authoring/attachments/batchimport.h"

#include <algorithm>
#include <optional>

#include <QString>

#include "authoring/categories/currentrange.h"
#include "authoring/core/imageparams.h"
#include "platform/image/photrim.h"
#include "platform/paths/paths.h"

namespace orv::attachments {

namespace {

// The duplicate answers of frmBatchRepeatImage.
enum DuplicateAnswer : int { NoAnswer = 0, SkipThis = 1, CreateThis = 2, SkipAll = 3, CreateAll = 4 };

// The all-or-one answers of frmBatchOPtion.
enum AllOrOne : int { CancelRun = 0, OnlyOne = 1, All = 2 };

void writeLine(BatchImportHost& editor, const char* text)
{
    editor.addErrorLine(BatchFileName() + text);
}

// The first `count` characters of a UTF-8 text.
std::string leftChars(const std::string& text, int count)
{
    // Counts in QString's UTF-16 units instead of bytes, so an accented letter of two UTF-8 bytes
    // counts once and is not cut in half.
    return QString::fromStdString(text).left(count).toStdString();
}

// True when an item of the category already has the file name as its long
// description.
bool alreadyInRange(dao::Database& db, std::int32_t RangeID, const std::string& fileName)
{
    dao::Recordset rs = db.openRecordset(
        "SELECT tblProduct.ProductID FROM tblLongDescription INNER JOIN tblProduct "
        "ON tblLongDescription.ProductID = tblProduct.ProductID "
        "WHERE tblProduct.RangeID = ? AND tblLongDescription.LongDescription = ?",
        {dao::Value(RangeID), dao::Value(fileName)}, dao::RecordsetType::Snapshot);
    return !rs.eof();
}

// The file is given as it is, or, when the batch turns it, its upright
// picture (UprightPicture).
void giveLargeImage(BatchImportHost& editor, const std::string& file)
{
    // No value means there is no picture to hand over, and the item goes on without this one.
    const std::optional<std::string> upright = UprightPicture(editor, file, BatchLargeStem, true);
    if (!upright)
        return;
    const std::string& path = *upright;
    if (editor.TypeSel() == 2) {
        editor.LoadLargeMaterialImage(path);
        editor.setMaterialSizeOne();
    } else {
        editor.LoadLargeItemImage(path);
    }
}

void giveSmallImage(BatchImportHost& editor, const std::string& file)
{
    const std::optional<std::string> upright = UprightPicture(editor, file, BatchSmallStem, false);
    if (!upright)
        return;
    const std::string& path = *upright;
    if (editor.TypeSel() == 2)
        editor.LoadSmallMaterialImage(path);
    else
        editor.LoadSmallItemImage(path);
}

// The run's state from file to file.
struct Run {
    std::string directory;
    // Kept between files so that an answer for all files is not asked for again.
    int duplicateAnswer = NoAnswer;
};

// Loads and turns the file; false after its " Read Failed" line, which
// names the cause (Photrim::failure()).
bool readStep(BatchImportHost& editor, const Run& run, int index)
{
    try {
        image::Photrim& photrim = editor.Photrim1();
        if (photrim.LoadFromJpg(run.directory + BatchFileName()) != 0) {
            editor.addErrorLine(BatchFileName() + " Read Failed: " + photrim.failure());
            return false;
        }
        // The turn has to be set before turned() is asked below.
        photrim.SetRotation(editor.batchFileTag(index));
        // The extra-large picture, the largest, is saved last: announced, so
        // that one decoding serves all the pictures of the file.
        const core::ImageSettings& s = core::imageSettings();
        // The longer side is announced: settings of 1600 by 1200 announce 1600. Without an
        // extra-large size, a turned picture announces its own longer side, and one that is not
        // turned announces nothing.
        if (s.ExtraLargeJpgX > 0)
            photrim.expectSaves(std::max(s.ExtraLargeJpgX, s.ExtraLargeJpgY));
        else if (photrim.turned())
            photrim.expectSaves(std::max(photrim.GetOrigX(), photrim.GetOrigY()));
        return true;
    } catch (const std::exception&) {
        writeLine(editor, " Read Failed");
        return false;
    }
}

// The duplicate check; false when the file is skipped (its line written).
bool passesDuplicateCheck(BatchImportHost& editor, dao::Database& db, Run& run)
{
    if (run.duplicateAnswer == CreateAll ||
        !alreadyInRange(db, categories::CurrentRange().CurrentRangeID, BatchFileName()))
        return true;
    // Answers below SkipAll held for one file only, so the next duplicate asks again. After
    // SkipAll the question is passed over and the file is skipped below; CreateAll has already
    // returned above.
    if (run.duplicateAnswer < SkipAll) {
        int answer = NoAnswer;
        // Closing the question without an answer asks again.
        while (answer == NoAnswer) {
            editor.setEntry(100);
            answer = editor.askDuplicate(BatchFileName());
        }
        run.duplicateAnswer = answer;
    }
    if (run.duplicateAnswer == SkipThis || run.duplicateAnswer == SkipAll) {
        writeLine(editor, " already in this range");
        return false;
    }
    return true;
}

// Starts, fills and saves the item of the loaded photograph.
void createItem(BatchImportHost& editor, dao::Database& db, const Run& run)
{
    const std::string& name = BatchFileName();
    const std::string path = run.directory + name;
    const std::int32_t width = editor.Photrim1().GetOrigX();
    const std::int32_t height = editor.Photrim1().GetOrigY();
    const std::int32_t range = categories::CurrentRange().CurrentRangeID;
    const core::ImageSettings& s = core::imageSettings();

    // The file name serves three times: cut to 20 characters, cut to 15, and whole. The whole name
    // is what a later duplicate check can find as the long description.
    editor.startBatchItem(leftChars(name, 20), leftChars(name, 15), name);
    editor.doEvents();
    if (editor.TypeSel() == 2)
        editor.setMaterialSizeOne();

    // One side over the limit is enough. The original then becomes the extra-large source, and the
    // large picture is made from it only if a side exceeds the large size; otherwise the file
    // itself serves as the large picture.
    if (width > BatchExtraLargeLimit || height > BatchExtraLargeLimit) {
        editor.setExtraLargeSource(path);
        if (height > s.LargeJpgY || width > s.LargeJpgX)
            MakeImagesFromExtraLarge(editor, db, range, BatchLargeStem, true, false);
        else
            giveLargeImage(editor, path);
    } else {
        writeLine(editor, " Too small for use as XL image");
        giveLargeImage(editor, path);
    }
    if (width > BatchThumbnailLimit || height > BatchThumbnailLimit)
        MakeImagesFromLarge(editor, db, range, BatchSmallStem);
    else
        giveSmallImage(editor, path);

    // A save that returns false adds a line and the run goes on, whereas an exception ends it in
    // BatchImportImages.
    if (!editor.saveBatchItem(db))
        writeLine(editor, " Create Item Failed");
}

}  // namespace

// Counts from 1, while the host's list counts from 0.
std::int32_t& BatchIndex()
{
    static std::int32_t index = 0;
    return index;
}

void BatchImportImages(BatchImportHost& editor, dao::Database& db, std::string Directory)
{
    const int count = editor.batchFileCount();
    int selected = 0;
    for (int i = 0; i < count; ++i)
        if (editor.batchFileSelected(i))
            ++selected;
    // With nothing selected the whole list is imported, and with two or more only those selected.
    // A single selection could mean either, so the author is asked.
    bool everyFile = selected == 0;
    if (selected == 1) {
        editor.setEntry(100);
        const int response = editor.askAllOrOne();
        editor.doEvents();
        if (response == CancelRun) {
            editor.setJpgBatchCancel(true);
            return;
        }
        everyFile = response == All;
    }

    editor.setBatchRunning(true);
    editor.setJpgBatchCancel(false);
    editor.setInBatcImport(true);

    Run run;
    run.directory = paths::withTrailingSeparator(std::move(Directory));

    for (int index = 0; index < count; ++index) {
        BatchIndex() = index + 1;
        if (!everyFile && !editor.batchFileSelected(index))
            continue;
        // Set before the file is read, because the reading and the error lines take the name from
        // here.
        BatchFileName() = editor.batchFileText(index);
        // An unreadable file costs only itself, and the next one is tried.
        if (!readStep(editor, run, index))
            continue;
        try {
            const bool create = passesDuplicateCheck(editor, db, run);
            editor.doEvents();
            // doEvents has just let a press of the cancel button through, so this is the last
            // point at which the file can be dropped before its item is started.
            if (editor.JpgBatchCancel())
                break;
            if (create)
                createItem(editor, db, run);
        } catch (const std::exception&) {
            writeLine(editor, " Write Failed");
            // Unlike a failed read, an exception while checking or writing ends the run; items
            // saved earlier stay.
            break;
        }
    }

    // Lines for skipped duplicates count here too, since they go through addErrorLine like the
    // failures.
    if (editor.errorLineCount() > 0)
        editor.setJpgBatchCancel(true);
    editor.setBatchRunning(false);
    ClearBatchImage(editor);
}

}  // namespace orv::attachments
