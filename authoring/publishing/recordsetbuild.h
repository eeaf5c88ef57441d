#pragma once

// The Publishing Recordset build: the driver that turns a catalogue database
// into the list pages under Searches (the whole catalogue) or Searches<n>
// (publishing set n), and the two writers it drives, the category lists
// (Ranges\TopRanges.htm, Ranges\R<n>.htm) and the item lists
// (Products\P<n>.htm). The other writers are the ones of this folder.
//
// Category record (one per listed category, in Description order):
//   "Kitchens",r1,12,p7,0,d1,l1,$
//   name, child list, RangeID, item list, leaf flag (1 without child
//   categories), document list, download list; the first record of
//   TopRanges.htm alone adds the "CurrencySymbol" parameter when that row
//   exists.
// Item record (19 fields): stem, kind, short description, description (with
//   copyright and size), dates, category web path, large, small and
//   extra-large image types, part number, price, price unit, document list,
//   ProductID, note file, note start, note end, download list, components
//   (the movie file for kind 3000).
// Material record (kind 100, 20 fields): material stem, kind, short
//   description, description (with sample and item size), dates, material
//   folder or colour, map type, small image type, extra-large image type,
//   part number, price, price unit, document list, ProductID, note file, note
//   start, note end, download list, "M" (map) or "C" (colour), MatOptions.
// Kinds 1, 2, 3, 10, 20, 2000 and 3000 get item records, 100 a material
// record, every other kind none (COUNT still counts it).
//
// Invariants:
//  (1) The tree is written into a folder beside the publication folder and
//      exchanged with it in one atomic step only when every page is written;
//      then the previous tree is removed. A failed or killed build leaves the
//      previous tree whole and SeekmillState as it was.
//  (2) A quoted field never holds a double quote (it becomes '); a bare part
//      number or currency symbol that holds a comma or a double quote is
//      written quoted, so every record reads back field by field.
//  (3) RangeIDs, counts and note positions are 32-bit throughout.
//  (4) tblRangeTableForKwdSearch holds the rows of the last build; the
//      tblParams row RangeTableForKwdSearchSet names its publication (the
//      PubSetId) once that build has completed, and is missing otherwise.
//  (5) The tree's last file, written just before the exchange, is its
//      publish record (shared/publishrecord, "publish.rec" at the top):
//      every file of the tree with its size and digest, a fresh id and the
//      id of the record of the tree it replaces.

#include <cstdint>
#include <string>

#include "authoring/publishing/internetfilebuilder.h"
#include "authoring/schema/params.h"

namespace orv::publishing {

// The tblParams row naming the publication whose build last filled
// tblRangeTableForKwdSearch.
inline constexpr std::string_view RangeTableSetParameter = schema::params::RangeTableForKwdSearchSet;

// Folder levels a category list may be written at (TopRanges.htm is 0).
inline constexpr std::int32_t CategoryListLevels = 11;

// Writes the Publishing Recordset of the whole catalogue (pubSetId 0) or of
// publishing set pubSetId from db. Progress goes to the status box; success
// ends with "Finished Building Internet Database" (followed by
// schema::OrphansSkippedWords of the rows under a category or item that is
// gone, which the walk down from the top never reaches), a failure with its
// description on red (BuildFailed set) and nothing changed but the partial
// database rows of (4). Moves SeekmillState (tblParams or the set's row) and
// globals().CurSeekmillState after a complete build.
void BuildPublishingRecordset(InternetFileBuilder& b, dao::Database db, StatusBox& status, std::int32_t pubSetId);

// The category list of the sibling categories in `categories` (a snapshot of
// tblSubRange rows in Description order) and, recursively, everything below
// them. Returns the page's base name ("TopRanges", "R3"), empty when the build
// stopped.
std::string WriteCategoryListFile(InternetFileBuilder& b, dao::Recordset& categories, std::int32_t level,
                                  std::int32_t pubSetId);

// The item list of one category: `items` its tblProduct rows in PartNo order
// (at least one), webPath the category's lower-case folder with "/"
// separators. Returns the base name ("P7"), empty when the build stopped.
std::string WriteItemListFile(InternetFileBuilder& b, dao::Recordset& items, std::int32_t itemCount,
                              const std::string& webPath, std::int32_t rangeId);

}  // namespace orv::publishing
