#pragma once

// The price, size and date files of a search build. Every item of the
// catalogue, whatever the publishing set, gets its own price, size or dates
// when it has them, otherwise the default of the nearest category above it
// that defines one. The files are in RangeID, then ProductID order; a file
// without records is deleted.
//
// Needs the category records (setUpCategories). Every failure is reported
// through BuildReport::ReportError (which sets the abort flag) and ends the
// stage; a file whose writing failed keeps the records written before.

#include <cstdint>

#include "platform/dao/database.h"
#include "seekmill/buildreport.h"
#include "seekmill/buildwork.h"

namespace orv::seekmill {

// Loads tblRangePrice, tblRangeSize and tblRangeDates into the category
// records' defaults and notes which of them had rows.
void loadCategoryDefaults(dao::Database& db, BuildWork& work, BuildReport& report);

// Writes "tblProductPrice.tbl", "tblProductSize.tbl" and "tblProductDate.tbl".
// An item with prices in several units has one PriceRecord per unit and one
// SizeRecord.
void writePriceSizeDateFiles(dao::Database& db, BuildWork& work, BuildReport& report);

// A stored size as a whole number: truncated toward zero, and clamped to the
// 32-bit range (0 for a value that is no number).
std::int32_t wholeSize(double value);

// The category record that supplies an item's inherited default: the first
// of the item's category and the categories above it (up to its top-level
// category) for which `has` holds; nullptr when none does or the item's
// category has no record.
const CategoryRecord* inheritedDefault(const BuildWork& work, std::int32_t rangeId,
                                       bool (CategoryDefaults::*has)() const);

}  // namespace orv::seekmill
