/*
 * Finds the row of defaults that applies to a category, its own or the nearest ancestor's. The
 * four public lookups differ only in the table they query; inheritedRow runs their SELECT for one
 * id at a time and climbs with GetParentRangeID until a row turns up or the climb ends.
 */
#include "authoring/categories/inherited.h"

#include <string_view>
#include <vector>

#include "authoring/core/appstate.h"

namespace orv::categories {

namespace {

dao::Recordset inheritedRow(dao::Database& db, std::string_view select, std::int32_t rangeId)
{
    std::vector<std::int32_t> visited;
    for (;;) {
        dao::Recordset rs = db.openRecordset(select, {dao::Value(rangeId)}, dao::RecordsetType::Snapshot);
        if (!rs.eof())
            return rs;
        visited.push_back(rangeId);
        const std::int32_t parent = GetParentRangeID(db, rangeId);
        if (parent == 0)
            return rs;
        // The whole trail is compared, since a loop need not pass through the starting category:
        // with parents 9 to 4, 4 to 7 and 7 to 4, the climb from 9 stops at 7 with an empty
        // recordset.
        for (const std::int32_t seen : visited) {
            if (seen == parent)
                return rs;
        }
        rangeId = parent;
    }
}

}  // namespace

dao::Recordset GetInheritedRangePrice(dao::Database& db, std::int32_t RangeID)
{
    return inheritedRow(db, "SELECT * FROM tblRangePrice WHERE RangeID = ?", RangeID);
}

dao::Recordset GetInheritedRangeSize(dao::Database& db, std::int32_t RangeID)
{
    return inheritedRow(db, "SELECT * FROM tblRangeSize WHERE RangeID = ?", RangeID);
}

dao::Recordset GetInheritedRangeDates(dao::Database& db, std::int32_t RangeID)
{
    return inheritedRow(db, "SELECT * FROM tblRangeDates WHERE RangeID = ?", RangeID);
}

dao::Recordset GetInheritedRangeCopyright(dao::Database& db, std::int32_t RangeID)
{
    return inheritedRow(db, "SELECT * FROM tblRangeCopyright WHERE RangeID = ?", RangeID);
}

std::int32_t GetParentRangeID(dao::Database& db, std::int32_t RangeID)
{
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(RangeID)},
                                         dao::RecordsetType::Snapshot);
    if (rs.eof())
        return 0;
    const dao::Value parent = rs.field("ParentID");
    // A null ParentID ends the climb just as 0 does.
    return parent.isNull() ? 0 : parent.toInt();
}

std::int32_t GetParentRangeID(std::int32_t RangeID)
{
    return GetParentRangeID(core::appState().CurrentCatalogue.CatDb, RangeID);
}

}  // namespace orv::categories
