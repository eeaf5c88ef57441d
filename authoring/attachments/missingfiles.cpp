/*
 * Carries out the two repairs for a row whose file is missing. One deletes the row together with
 * its link rows; the other either rewrites the row's FileName or copies a file in under the stored
 * name. Both work on the check recordset's current row and end alike: busy pointer, repair buttons
 * off, then DoChecksOfDocs. Whether moveNext runs before that last call decides which row the walk
 * sees next.
 */
#include "authoring/attachments/missingfiles.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "authoring/attachments/attachments.h"
#include "authoring/core/errorinfo.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::attachments {

namespace {

constexpr std::array<std::string_view, 3> DocumentLinks{"tblManuDocs", "tblRangeDocs", "tblDocumentRef"};
constexpr std::array<std::string_view, 3> DownloadLinks{"tblManuDownloads", "tblRangeDownloads",
                                                        "tblProductDownloads"};

// The name after the last "\" or "/".
std::string baseName(const std::string& stored)
{
    // Both separators count, as one stored name can mix them: "manuals\2004/range.jpg" gives
    // "range.jpg".
    const auto cut = stored.find_last_of("\\/");
    return cut == std::string::npos ? stored : stored.substr(cut + 1);
}

}  // namespace

void DeleteMissingFileUse(dao::Database& db, dao::Recordset& check, MissingFileWalk& main, bool IsDocument)
{
    if (ui::msgBox("Delete Use of this File", ui::mb::YesNo | ui::mb::Critical | ui::mb::DefaultButton2) !=
        ui::Answer::Yes)
        return;
    // Table and key names enter the SQL text from fixed strings in this file; only the id is bound
    // as a parameter.
    const char* key = IsDocument ? "DocID" : "FileNo";
    const dao::Value id = check.field(IsDocument ? "DocId" : "FileNo");
    {
        // The links and the row go together, or none of them.
        ui::HoldNotices notices;
        // Both objects end with this block, so the walk resumed below runs after the transaction
        // is over.
        dao::Transaction change(db);
        for (std::string_view table : IsDocument ? DocumentLinks : DownloadLinks) {
            dao::Recordset links =
                db.openRecordset("SELECT * FROM " + std::string(table) + " WHERE " + key + " = ?", {id});
            for (; !links.eof(); links.moveNext())
                links.deleteRecord();
        }
        check.deleteRecord();
        change.commit();
    }
    main.showBusy();
    main.setRepairButtonsEnabled(false);
    // Steps off the row just deleted, which the walk could not check.
    check.moveNext();
    main.DoChecksOfDocs();
}

void FindMissingFile(const std::string& Directory, dao::Recordset& check, MissingFileWalk& main)
{
    try {
        const std::string stored = check.isNull("FileName") ? std::string() : check.field("FileName").toText();
        const std::string name = baseName(stored);
        const auto point = name.rfind('.');
        ui::FileRequest request;
        // The last point decides: "a.b.htm" gives the pattern "*.htm", while "readme" gives "*.*".
        request.filter = point == std::string::npos ? "Missing file " + name + "*.* | *.*"
                                                    : "Missing file " + name + " | *." + name.substr(point + 1);
        ui::FileResult chosen;
        // Cancel is caught here, apart from the handler below, so that it ends the repair without
        // a message box.
        try {
            chosen = ui::openFileDialog(request);
        } catch (const ui::CancelError&) {
            return;
        }
        if (chosen.fullPath.empty())
            return;
        if (const auto inside = relativeInside(Directory, chosen.fullPath)) {
            check.edit();
            check.setField("FileName", *inside);
            check.update();
        } else {
            // The stored name must stay inside the directory before anything
            // is copied there.
            const std::string target = storedFilePath(Directory, stored);
            // The sub-directories of the stored name may be missing along with the file.
            paths::createDirectories(paths::parentPath(target));
            // The copy takes the row's stored name, whatever the chosen file is called, so the row
            // needs no edit.
            paths::copyFile(chosen.fullPath, target, true);
            check.moveNext();
        }
        main.showBusy();
        main.setRepairButtonsEnabled(false);
        main.DoChecksOfDocs();
    } catch (const std::exception& e) {
        const core::ErrorInfo info = core::errorInfoOf(e);
        ui::msgBox(info.description + " " + std::to_string(info.number));
    }
}

}  // namespace orv::attachments
