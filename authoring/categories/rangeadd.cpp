#include "authoring/categories/rangeadd.h"

#include "authoring/base/ownergone.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::categories {

bool CheckSingleDirectoryName(std::string_view name)
{
    if (name.find_first_of("\\/") == std::string_view::npos && name != "." && name != "..")
        return true;
    ui::msgBox("Give a directory name only, without added sub-directories in the path");
    return false;
}

bool RangeDirectoryInUse(dao::Database& db, const std::string& localPath)
{
    std::string stored = localPath;
    core::TranslateStoredPath(stored, false, false, core::currentStoredPathRoots());
    return !db.openRecordset("SELECT * FROM tblRangeLocation where Path = ?", {dao::Value(stored)},
                             dao::RecordsetType::Snapshot)
                .eof();
}

NewCategory CreateCategory(dao::Database& db, std::string_view parentCode, std::int32_t parentId,
                           const std::string& localPath, std::string_view url, std::string_view name,
                           std::string_view parentName)
{
    NewCategory made;
    // A directory name that leaves its folder is refused before anything is
    // written.
    try {
        CheckRangeDirectoryNames(localPath);
    } catch (const paths::PathError& e) {
        ui::msgBox(std::string(e.what()) + "\r" + localPath, ui::mb::Exclamation, "Create Directory");
        return made;
    }
    std::string problem;
    {
        // The parent's row, the code, the directory row and the category row
        // are one transaction: a parent another author deleted gets nothing
        // under it (OwnerGone leaves here, rolled back, before any box).
        dao::Transaction write(db);
        if (parentId != 0)
            core::RequireCategoryRow(db, parentId, parentName);
        const RangeCode code = TakeRangeCode(db, parentCode);
        if (code.code.empty()) {
            // What AllocateRangeCode keeps of a refused code (a counter
            // stepped past a code whose own counter row is already there)
            // is kept here too, so that the next try gets the next code.
            problem = code.problem;
            write.commit();
        } else {
            made.locationId = AddRangeLocationRow(db, localPath, url);
            WriteSubRangeRecord(db, made.rangeId, made.locationId, parentId, code.code, 1, name);
            write.commit();
            made.created = true;
        }
    }
    if (!made.created) {
        ui::msgBox(problem);
        return made;
    }
    // The directories once the rows are stored; a failure is told and the
    // category stays.
    MakeRangeDirectories(localPath);
    return made;
}

}  // namespace orv::categories
