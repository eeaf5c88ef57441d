#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "authoring/core/listentries.h"
#include "platform/dao/database.h"

namespace orv::components {

// The shared component and category list fillers. Each takes the database
// to read (another catalogue's for the alternative-product panel) and
// returns the entries of the list; item data is the ComponentID or RangeID.
// A component owned by the whole catalogue (RangeID 0) is named with " **"
// after it.

// The components an item has options for, in Description order, each once.
// Options whose component record is gone do not appear.
core::ListEntries ProductComponentEntries(dao::Database& db, std::int32_t ProductID);

// The components of a category and the catalogue-wide ones, in Description
// order. A database error ends the list quietly with the entries read so far.
core::ListEntries RangeComponentEntries(dao::Database& db, std::int32_t RangeID);

// The categories whose Structure is like the pattern (Jet LIKE: "?" any one
// character), in the database's order: "??" the top-level categories.
core::ListEntries RangeEntriesByStructure(dao::Database& db, std::string_view Pattern);

// The direct sub-categories of a category (its code followed by ".??").
// Nothing, after the message "Lost Category Record", when the category has
// no row: the caller then leaves its list as it was.
std::optional<core::ListEntries> ChildRangeEntries(dao::Database& db, std::int32_t RangeID);

}  // namespace orv::components
