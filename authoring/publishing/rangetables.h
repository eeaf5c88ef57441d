#pragma once

// The category tables of a Publishing Recordset build: the database table
// tblRangeTableForKwdSearch, emptied at the start of every build (the
// category list writer fills it), and tblRangeLinkById.tbl, the parent of
// every published category, written at the end.

#include <cstdint>

#include "authoring/publishing/internetfilebuilder.h"

namespace orv::publishing {

// Drops and creates tblRangeTableForKwdSearch in BuildDb; a missing table
// (3078) is simply created. Any other failure shows "<number> <description>"
// in an OK box and the build goes on; it never sets BuildFailed.
void RecreateRangeTableForKwdSearch(InternetFileBuilder& b);

// Writes PublicationDir\tblRangeLinkById.tbl: a list page whose records are
// "RangeID,ParentID" in ascending RangeID, its count 32-bit. For a publishing
// set (pubSetId not 0) only the categories IsRangeInPubSet keeps. A
// catalogue without categories gets no file. On failure the failure rule.
void WriteRangeLinkTable(InternetFileBuilder& b, std::int32_t pubSetId);

}  // namespace orv::publishing
