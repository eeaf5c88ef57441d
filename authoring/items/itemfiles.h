#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::items {

// Where an item's files lie and how they are recognised. An item's files
// share one stem, its DbName; pictures lie in the subfolders "small",
// "large" and "ExtraLge" of its category's directory, drawings in "acadr13"
// (folder and file names are found in any letter case through
// platform/paths).
//
// Invariants:
//  (1) A file counts as the item's only by comparing its name with the
//      stem rules below; no wildcard is ever built from a DbName.
//  (2) A DbName that is empty or holds any character other than 0-9, A-Z,
//      a-z, "_" and "-" names no file at all (IsSafeDbName).

// True when the DbName may name files: not empty, and only 0-9, A-Z, a-z,
// "_" and "-".
bool IsSafeDbName(std::string_view dbName);

// "stem": the DbName, a dot, then any extension ("00_0007.jpg").
bool MatchesStem(std::string_view fileName, std::string_view dbName);
// "stem with suffix": the DbName, optionally one more character, then a
// dot and any extension ("00_0007d.dwg", "00_0008M.bmp", "00_0007.dwg").
// Letter case is ignored by both rules; an unsafe DbName matches nothing.
bool MatchesStemWithSuffix(std::string_view fileName, std::string_view dbName);

// The local directory of a category (its tblRangeLocation Path made local
// through the stored-path rules); nothing when the category or its
// location row is missing. Database errors are thrown.
std::optional<std::string> CategoryDirectory(dao::Database& db, std::int32_t RangeID);

// The first of `folder`\`base``ext` (for each extension in the order given)
// that is a file; nothing when none is, or when base + ext would not be a
// single file name.
std::optional<std::string> FindFirstFile(std::string_view folder, std::string_view base,
                                         std::initializer_list<std::string_view> extensions);

}  // namespace orv::items
