#pragma once

// The category tables that lie beside a search database (the FlatFileDb or
// FlatFileDb<n> folder) for the viewer's keyword search, and the character
// table the search-index builder reads before it builds. Binary files of
// fixed records (shared/searchdb: RangeTableRecord, RangeDirRecord), each
// headed by the ByteOrderMarker, records in ascending RangeID:
//   tblrangetableforkwdsearch.tbl  RangeID, item list page ("p12.htm")
//   rangedirmap.tbl                RangeID, ParentID, SubRangeCount,
//                                  ProductCount, folder below the catalogue
//                                  ("lamps\desk" for "#\lamps\desk")
// For publishing set n only the categories IsRangeInPubSet keeps are written.
//
// Invariants:
//  (1) A table file is written whole or not at all: a writer that fails
//      leaves no file (and the previous one, if any, is replaced only on
//      success).
//  (2) A failure shows its description on the status line on red
//      (FailureColour): the error state that stops the rest of a keyword
//      search build.
//  (3) tblrangetableforkwdsearch.tbl is written only from rows that the
//      Publishing Recordset build of the same publication left
//      (RangeTableSetParameter); for another publication the table counts as
//      missing.

#include <cstdint>
#include <string_view>

#include "authoring/publishing/internetfilebuilder.h"

namespace orv::publishing {

inline constexpr std::string_view NoRangeTableMessage =
    "Build Internet Database before building keywords\r\nAnd copying to the web site.\r\n"
    "This build only valid for testing";
inline constexpr std::string_view NoRangeTableTitle = "Build keywords";

// Makes sure tblCharSortOrder exists (created on 3078) and holds a row for
// each character of codes 32 to 255 (Windows-1252); rows the table refuses
// are skipped. Another error opening the table: "<number> <description>" in
// an OK box, nothing added.
void BuildCharSortOrder(dao::Database& db);

// Writes directory\tblrangetableforkwdsearch.tbl from tblRangeTableForKwdSearch
// (pubSetId 0: the whole catalogue). A table that cannot be opened, or one
// filled for another publication: the information message above, no file.
// An empty table: no file, no message.
void WriteRangeTableForKwdSearch(dao::Database& db, StatusBox& status, std::int32_t pubSetId,
                                 std::string_view directory);

// Writes directory\rangedirmap.tbl from tblSubRange and tblRangeLocation.
// A category without a location row, or a Null or short Path or count, is a
// failure (2).
void WriteRangeDirMap(dao::Database& db, StatusBox& status, std::int32_t pubSetId, std::string_view directory);

}  // namespace orv::publishing
