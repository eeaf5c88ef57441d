#pragma once

// Gives a category its directory row (tblRangeLocation), as the lookups of
// the CAD tools find a category's folder.

#include <cstdint>
#include <string>

#include "platform/dao/database.h"

namespace orv::cad::testing {

inline void placeCategory(dao::Database& db, std::int32_t rangeId, const std::string& path)
{
    auto location = db.openRecordset("tblRangeLocation");
    location.addNew();
    const std::int32_t locationId = location.field("LocationID").toInt();
    location.setField("Path", path);
    location.update();
    auto range = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(rangeId)});
    range.edit();
    range.setField("LocationID", locationId);
    range.update();
}

}  // namespace orv::cad::testing
