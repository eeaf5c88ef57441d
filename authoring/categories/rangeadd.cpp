#include "authoring/categories/rangeadd.h"

#include "authoring/categories/rangecodes.h"
#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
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
                           const std::string& localPath, std::string_view url, std::string_view name)
{
    NewCategory made;
    const std::string code = AllocateRangeCode(db, parentCode);
    if (code.empty())
        return made;
    made.created = true;
    made.locationId = CreateRangeLocation(db, localPath, url);
    WriteSubRangeRecord(db, made.rangeId, made.locationId, parentId, code, 1, name);
    if (parentId != 0) {
        auto row = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(made.rangeId)});
        if (row.eof()) {
            ui::msgBox("Lost the sub-category record");
        } else {
            row.edit();
            row.setField("LocationID", made.locationId);
            row.update();
        }
    }
    return made;
}

}  // namespace orv::categories
