#pragma once

#include <cstdint>

#include "platform/dao/database.h"

namespace orv::categories {

// A category's defaults (price with its pricing unit, size, date range,
// copyright) are optional rows, one per category, in tblRangePrice,
// tblRangeSize, tblRangeDates and tblRangeCopyright. A category without a row
// of its own takes the row of its nearest ancestor that has one; nothing is
// ever copied down, so the lookups below work the inheritance out on every
// read.
//
// Each lookup returns a read-only snapshot holding the category's own row,
// else the nearest ancestor's row, else no row. The row's RangeID tells whose
// it is: equal to the id asked for, the category's own value; different,
// inherited. The walk climbs tblSubRange.ParentID and stops at a top-level
// category (ParentID 0), at a category without a tblSubRange row (so the id
// 0 only looks for its own row), and at a category met before (a damaged
// tree whose parent links form a loop). Database errors are thrown
// (dao::Error).
dao::Recordset GetInheritedRangePrice(dao::Database& db, std::int32_t RangeID);
dao::Recordset GetInheritedRangeSize(dao::Database& db, std::int32_t RangeID);
dao::Recordset GetInheritedRangeDates(dao::Database& db, std::int32_t RangeID);
dao::Recordset GetInheritedRangeCopyright(dao::Database& db, std::int32_t RangeID);

// The parent category of a category: its ParentID, 0 for a top-level
// category or a category without a tblSubRange row. The first form reads
// the given database, the second the current catalogue (CatDb).
std::int32_t GetParentRangeID(dao::Database& db, std::int32_t RangeID);
std::int32_t GetParentRangeID(std::int32_t RangeID);

}  // namespace orv::categories
