/*
 * Climbs from a category to its top-level ancestor with one query per level, putting each name in
 * front of the text gathered so far.
 */
#include "authoring/core/categorypath.h"


#include <set>

namespace orv::core {

std::string CategoryPathText(dao::Database& db, std::int32_t rangeId)
{
    std::string caption;
    std::set<std::int32_t> seen;
    std::int32_t id = rangeId;
    bool first = true;
    while (id != 0 && static_cast<int>(seen.size()) < MaxCategoryLevels && seen.insert(id).second) {
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(id)});
        if (rs.recordCount() == 0)
            break;
        const dao::Value description = rs.field("Description");
        const std::string name = description.isNull() ? std::string() : description.toText();
        // "Chair" under "Seating" becomes "Seating", CR LF, "Chair". Testing first instead of an
        // empty caption keeps the line of a category whose Description is null.
        caption = first ? name : name + "\r\n" + caption;
        first = false;
        const dao::Value parent = rs.field("ParentID");
        id = parent.isNull() ? 0 : parent.toInt();
    }
    return caption;
}

}  // namespace orv::core
