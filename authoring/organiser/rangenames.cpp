/*
 * Checks what the author typed for a new or moved category and, for a new one, creates it.
 * AddRange runs its checks from the cheapest to those that need the parent's row, stops at the
 * first that fails and leaves the storing to categories::CreateCategory. CheckNewDirectoryName
 * shares the directory checks but has no database, so it cannot tell whether the directory is in
 * use.
 */
#include "authoring/organiser/rangenames.h"

#include "authoring/base/fieldvalues.h"
#include "authoring/base/ownergone.h"
#include "authoring/base/textchecks.h"
#include "authoring/categories/rangeadd.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "platform/ui/prompter.h"

namespace orv::organiser {

bool CheckDirectoryNameOnly(std::string_view name)
{
    // An empty name would also give npos, hence the first condition. "..." is refused here, while
    // "a.b" goes on to the next check.
    if (!name.empty() && name.find_first_not_of('.') == std::string_view::npos) {
        ui::msgBox("Give a directory name only, without added sub-directories in the path");
        return false;
    }
    return categories::CheckSingleDirectoryName(name);
}

AddedRange AddRange(dao::Database& db, std::int32_t ParentID, const std::string& name,
                    const std::string& directory)
{
    AddedRange added;
    // Sets just the result; the id stays 0 and the names stay empty, so a caller must look at the
    // result first.
    auto fail = [&](AddRangeResult why) {
        added.result = why;
        return added;
    };
    if (name.empty())
        return fail(AddRangeResult::NameEmpty);
    if (!categories::CheckSiblingCategoryName(db, name, ParentID, 0))
        return fail(AddRangeResult::NameTaken);
    if (directory.empty())
        return fail(AddRangeResult::DirectoryEmpty);
    // This check and the next show their own messages, so returning at the first failure keeps the
    // author from being told twice.
    if (!CheckDirectoryNameOnly(directory))
        return fail(AddRangeResult::NotOneDirectory);
    if (!core::IsValidFileName(directory, true))
        return fail(AddRangeResult::InvalidCharacters);

    // At the top level the directory Kitchens first gives "#\Kitchens", which TranslateStoredPath
    // then turns into a path by the current roots.
    std::string parentPath = "#";
    std::string parentCode(categories::TopLevelCode);
    if (ParentID != 0) {
        auto parent = db.openRecordset("SELECT * from tblSubRange INNER JOIN tblRangeLocation ON "
                                       "tblSubRange.LocationID = tblRangeLocation.LocationID WHERE "
                                       "tblSubRange.RangeID = ?",
                                       {dao::Value(ParentID)}, dao::RecordsetType::Snapshot);
        // The inner join gives no row when either the category or its location record is missing,
        // so both cases end here.
        if (parent.eof())
            return fail(AddRangeResult::LostParent);
        parentPath = core::textOf(parent, "Path");
        parentCode = core::textOf(parent, "Structure");
    }
    std::string path = parentPath + "\\" + directory;
    core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
    if (categories::RangeDirectoryInUse(db, path))
        return fail(AddRangeResult::DirectoryInUse);

    categories::NewCategory made;
    try {
        made = categories::CreateCategory(db, parentCode, ParentID, path, "", name);
    } catch (const core::OwnerGone&) {
        // Deleted by another author since the look above: nothing stored.
        return fail(AddRangeResult::LostParent);
    }
    if (!made.created)
        return fail(AddRangeResult::NoCode);
    added.result = AddRangeResult::Added;
    added.NewRangeId = made.rangeId;
    added.NewName = name;
    // The new category's code is read back from the stored row.
    auto row = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(made.rangeId)},
                                dao::RecordsetType::Snapshot);
    added.NewStruct = core::textOf(row, "Structure");
    return added;
}

DirNameResult CheckNewDirectoryName(std::string_view name)
{
    if (name.empty())
        return DirNameResult::Empty;
    if (!CheckDirectoryNameOnly(name))
        return DirNameResult::NotOneDirectory;
    if (!core::IsValidFileName(name, true))
        return DirNameResult::InvalidCharacters;
    return DirNameResult::Accepted;
}

}  // namespace orv::organiser
