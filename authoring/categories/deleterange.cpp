/*
 * Deletes a category's rows and then its folders. DeleteRangeAtLevel is the interactive way in: it
 * checks, asks, and hands the same check to deleteRecords to run again inside the transaction,
 * while DeleteCategoryRecords hands over a check that refuses nothing. The folders are removed
 * only after the commit, because a removed folder cannot be rolled back with the rows. A folder
 * that cannot be removed is reported to the author and does not bring the rows back.
 */
#include "authoring/categories/deleterange.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "authoring/base/fieldvalues.h"
#include "authoring/core/errorinfo.h"
#include "authoring/categories/levels.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::categories {

namespace {

constexpr std::string_view kCrLf = "\r\n";

using core::textOf;

using core::intOf;

// The id is the sole parameter, so the statement must hold exactly one question mark. Callers that
// only test for rows ask for a snapshot; the others edit or delete through the default dynaset.
dao::Recordset openById(dao::Database& db, std::string_view select, std::int32_t id,
                        dao::RecordsetType type = dao::RecordsetType::Dynaset)
{
    return db.openRecordset(select, {dao::Value(id)}, type);
}

// Deletes every row of the selection.
void deleteAll(dao::Database& db, std::string_view select, std::int32_t id)
{
    auto rs = openById(db, select, id);
    for (; !rs.eof(); rs.moveNext())
        rs.deleteRecord();
}

// Deletes the one row of a table keyed on the category.
void deleteKeyed(dao::Database& db, std::string_view select, std::int32_t id)
{
    auto rs = openById(db, select, id);
    if (!rs.eof())
        rs.deleteRecord();
}

// Failures are swallowed file by file, so one locked backup does not stop the rest. A file that
// stays keeps the folder from being removed, and that failure is what the author sees.
void deleteBackupDrawings(const std::string& folder, const std::string& root)
{
    if (!paths::liesInside(root, folder))
        return;
    try {
        for (const std::string& name : paths::listDirectory(folder, "*.bak", paths::Files)) {
            try {
                paths::deleteFile(paths::join(folder, name));
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
}

}  // namespace

namespace {

// Why the category may not be deleted as the file stands: sub-categories
// under its code, or items in it; nothing when it may.
std::optional<std::string> storedRefusal(dao::Database& db, const RangeLevelEntry& entry)
{
    // Looks by code in the database, so it also finds sub-categories that the boxes do not list
    // yet.
    if (!db.openRecordset("SELECT * FROM tblSubRange WHERE Structure LIKE ?",
                          {dao::Value(ChildPattern(entry.Structure))}, dao::RecordsetType::Snapshot)
             .eof())
        return "Can't delete this category as it has sub-categories";
    if (!openById(db, "SELECT * FROM tblProduct WHERE RangeID = ?", entry.RangeID, dao::RecordsetType::Snapshot)
             .eof())
        return "Can't delete this category as it contains items";
    return std::nullopt;
}

// The rows of DeleteCategoryRecords, in one transaction; when `refusal`
// names a reason inside that transaction (another author has added an item
// or a sub-category since it was asked), nothing is deleted and the reason
// comes back.
std::optional<std::string> deleteRecords(dao::Database& db, std::int32_t rangeId,
                                         const std::function<std::optional<std::string>()>& refusal);

}  // namespace

void DeleteRangeAtLevel(dao::Database& db, CategoryLevels& levels, int level)
{
    CategoryWindow& window = levels.window();
    const RangeLevelEntry* selected = levels.selectedEntry(level);
    if (selected == nullptr) {
        ui::msgBox("Select A Category To Delete");
        return;
    }
    // A copy, so the question and the later check keep their values even if the level's entries
    // are rebuilt meanwhile.
    const RangeLevelEntry entry = *selected;

    // The level comparison comes first, so no box below the last level is asked for its count.
    const bool listsChildren = level < LastLevel && window.boxCount(level + 1) > 0;
    if (listsChildren) {
        ui::msgBox("Can't delete this category as it has sub-categories");
        return;
    }
    if (const std::optional<std::string> refused = storedRefusal(db, entry)) {
        ui::msgBox(*refused);
        return;
    }
    const std::string question = "Delete Category :- " + std::string(kCrLf) + window.boxText(level) + " " +
                                 std::to_string(entry.RangeID);
    // No is the default button, so pressing Enter by habit deletes nothing.
    if (ui::msgBox(question, ui::mb::YesNo | ui::mb::Exclamation | ui::mb::DefaultButton2) != ui::Answer::Yes)
        return;

    // Another author may have added an item or a sub-category while the
    // question was up: looked for again inside the delete's transaction.
    try {
        // The lambda borrows db and entry by reference, which holds because deleteRecords calls it
        // before returning.
        if (const std::optional<std::string> refused =
                deleteRecords(db, entry.RangeID, [&] { return storedRefusal(db, entry); }))
            ui::msgBox(*refused);
    } catch (const dao::Error& e) {
        ui::msgBox("Error " + std::to_string(e.number()) + " " + e.description(), ui::mb::Exclamation);
    }

    // Reached after a deletion, a late refusal and a database error alike, so the boxes also pick
    // up what another author changed. The top level has no parent to select again and is set up
    // afresh instead.
    if (level == 0) {
        window.setDeleteShown(0, false);
        window.setAddShown(1, false);
        window.SetUpForManufacturer();
    } else {
        // Clearing and restoring the parent's selection runs its selection
        // again, which lists the remaining siblings.
        const int parentIndex = window.boxListIndex(level - 1);
        window.setBoxListIndex(level - 1, -1);
        window.setBoxListIndex(level - 1, parentIndex);
    }
}

void DeleteCategoryRecords(dao::Database& db, std::int32_t rangeId)
{
    // The result can be ignored because this check gives no reason; a dao::Error passes through to
    // the caller.
    deleteRecords(db, rangeId, [] { return std::nullopt; });
}

namespace {

std::optional<std::string> deleteRecords(dao::Database& db, std::int32_t rangeId,
                                         const std::function<std::optional<std::string>()>& refusal)
{
    // Declared outside the transaction's block so that it outlives the commit. It stays unset when
    // the category has no row of its own, when other categories use the location, or when the
    // location row is missing.
    std::optional<std::string> directory;
    {
        dao::Transaction transaction(db);
        // Must run before the first deletion; returning here leaves the transaction uncommitted.
        if (std::optional<std::string> refused = refusal())
            return refused;
        deleteAll(db, "SELECT * FROM tblKeywordRange WHERE EntityID = ?", rangeId);
        deleteAll(db, "SELECT * FROM tblComponentKeywords WHERE EntityID = ?", rangeId);
        deleteAll(db, "SELECT * FROM TblRangeCompStyle WHERE RANGEID = ?", rangeId);
        deleteAll(db, "SELECT * FROM tblCompDrawings WHERE (RangeID = ?)", rangeId);
        deleteAll(db, "SELECT * FROM tblMaterialForRange WHERE RangeID = ?", rangeId);
        deleteAll(db, "SELECT * FROM tblComponentRange WHERE RangeID = ?", rangeId);

        auto own = openById(db, "SELECT * FROM tblSubRange WHERE RangeID = ?", rangeId);
        if (!own.eof()) {
            const std::int32_t parentId = intOf(own.field("ParentID"));
            // A row that names itself as parent has no other row whose count must go down.
            if (parentId != rangeId) {
                auto parent = openById(db, "SELECT * FROM tblSubRange WHERE RangeID = ?", parentId);
                if (!parent.eof()) {
                    parent.edit();
                    // Kept at 0 or above: a count already at 0 would otherwise become -1.
                    parent.setField("SubRangeCount", std::max(intOf(parent.field("SubRangeCount")) - 1, 0));
                    parent.update();
                }
            }
            DeleteRangeCodeParam(db, textOf(own.field("Structure")));
            // The code and the location are read while the row still exists; the location is
            // needed after it is gone.
            const std::int32_t locationId = intOf(own.field("LocationID"));
            own.deleteRecord();

            // Asked after the category's own row is deleted, since that row would otherwise count
            // as a user of the location and the directory would be kept.
            if (openById(db, "SELECT * FROM tblSubRange WHERE LocationID = ?", locationId,
                         dao::RecordsetType::Snapshot)
                    .eof()) {
                auto location = openById(db, "SELECT * FROM tblRangeLocation WHERE LocationID = ?", locationId);
                if (!location.eof()) {
                    std::string path = textOf(location.field("Path"));
                    // Translated in place from its stored form to the local path that the disk
                    // work needs.
                    core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
                    location.deleteRecord();
                    directory = path;
                }
            }
        }

        // Outside the test for the category's own row, so leftovers go even when that row is
        // missing.
        deleteKeyed(db, "SELECT * FROM tblRangeDates WHERE RangeID = ?", rangeId);
        deleteKeyed(db, "SELECT * FROM tblRangePrice WHERE RangeID = ?", rangeId);
        deleteKeyed(db, "SELECT * FROM tblRangeSize WHERE RangeID = ?", rangeId);
        deleteKeyed(db, "SELECT * FROM tblRangeCopyright WHERE RangeID = ?", rangeId);

        // Databases that never had a publishing set have no such table.
        try {
            deleteAll(db, "SELECT * FROM tblRangeXPubset WHERE RangeID = ?", rangeId);
        } catch (const dao::Error&) {
        }
        transaction.commit();
    }
    // An empty path names no folder and is skipped.
    if (directory && !directory->empty())
        RemoveCategoryDirectories(*directory);
    return std::nullopt;
}

}  // namespace

void RemoveCategoryDirectories(const std::string& path)
{
    RemoveCategoryDirectories(path, core::catalogueDirectory());
}

void RemoveCategoryDirectories(const std::string& path, const std::string& catalogueRoot)
{
    std::string dir = path;
    // Stops at three characters so that a drive root such as "C:\" keeps its separator. Elsewhere
    // trailing ones go, because the folder names appended below begin with their own.
    while (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();

    // Comes before any deletion, so nothing on disk changes when the directory lies elsewhere.
    if (!paths::liesInside(catalogueRoot, dir)) {
        ui::msgBox("The directory " + dir + " is outside the catalogue directory " + catalogueRoot +
                       std::string(kCrLf) + "Remove it manually if it is no longer needed",
                   ui::mb::Exclamation);
        return;
    }

    bool clean = true;
    std::string noted;
    // Reads noted by reference, so noted must name the folder before each call. A failure is shown
    // and clears the clean flag but does not throw, which lets the remaining folders be tried.
    const auto remove = [&](const std::string& target) {
        try {
            paths::removeDirectory(target);
        } catch (const paths::PathError& e) {
            clean = false;
            const core::ErrorInfo error = core::fileErrorOf(e);
            std::string text = "Error " + std::to_string(error.number) + " " + error.description + std::string(kCrLf) +
                               "While trying to remove " + dir;
            // Empty only for the last call, on the directory itself, where there is no inner
            // folder to name.
            if (noted.empty())
                text += std::string(kCrLf) + "Remove it manually";
            else
                text += noted + std::string(kCrLf) + "Remove it and " + dir + " manually";
            ui::msgBox(text, ui::mb::Exclamation);
        }
    };

    for (const char* sub : {"\\small", "\\Large", "\\ExtraLge"}) {
        if (paths::exists(dir + sub)) {
            noted = sub;
            remove(dir + sub);
        }
    }
    const std::string acad = dir + "\\AcadR13";
    if (paths::exists(acad)) {
        // The inner folder goes first, as its parent cannot be removed while it is there.
        const std::string cmpnts = acad + "\\Cmpnts";
        if (paths::exists(cmpnts)) {
            deleteBackupDrawings(cmpnts, catalogueRoot);
            noted = "\\AcadR13\\Cmpnts";
            remove(cmpnts);
        }
        deleteBackupDrawings(acad, catalogueRoot);
        noted = "\\AcadR13";
        remove(acad);
    }
    // With a folder left inside, the directory is not empty; trying it would only add a second
    // message about the same cause.
    if (clean) {
        noted.clear();
        remove(dir);
    }
}

}  // namespace orv::categories
