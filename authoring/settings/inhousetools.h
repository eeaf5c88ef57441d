#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::utilities {

// The in-house repairs of a catalogue's category tree and the names list.
// Database and file errors are thrown. Each repair runs in one transaction,
// so a failure leaves the database as it was; "Names.txt" is written to a
// temporary file and renamed into place, so a failure keeps the old list.
//
// Invariants:
//  (1) A walk up the category tree stops at a missing row and after
//      core::MaxCategoryLevels levels, so a damaged tree (a loop, a lost
//      parent) always ends.

// Sets each category's ParentID to the RangeID of the category whose
// Structure is its own without the last level (".CD" of "AB.CD"). Top-level
// categories, categories whose ParentID is Null and categories whose parent
// code has no row are left as they are.
void RepairParentLinks(dao::Database& db);

// Sets each category's ProductCount to the number of items filed directly
// in it.
void CountRangeProducts(dao::Database& db);

// Stores each location path that lies in the catalogue directory (its local
// form starting with `catalogueDir`, letter case counting) as "#" and the
// rest. Paths already starting with "#" and others are left as they are.
void StoreRangePathsRelative(dao::Database& db, std::string_view catalogueDir);

// "Kitchens\Units": the descriptions from the top-level category down to
// the given one (invariant 1).
std::string CategoryPathOf(dao::Database& db, std::int32_t rangeId);

// Writes "Names.txt" in the folder (local form): one line per item with an
// original drawing, by category code then part number, of the original
// name, DbName, PartNo and category path, each quoted, separated by one
// blank. `shown` receives each item's DbName as it is written.
void WriteNamesList(dao::Database& db, std::string_view folder, const std::function<void(const std::string&)>& shown);

}  // namespace orv::utilities
