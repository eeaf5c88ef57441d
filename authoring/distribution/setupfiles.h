#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace orv::distribution {

// Pieces of the distribution set-up: the file information of a set-up list's
// file lines and the markers of the install message and menu texts.

// A file date as set-up lists carry it: month without a leading zero, day
// with two digits, the four-digit year and the local time ("3/25/1998
// 09:05:00", "11/02/2024 17:30:00").
std::string SetUpFileDate(std::chrono::system_clock::time_point when);

// The file information text of a file: its date, its size in bytes and its
// version ("1.2.3.4"; empty for a file without one), joined by ",".
// Throws paths::PathError when the file is missing.
std::string GetSetUpFileInfo(std::string_view path);

// Fills the markers of a text, p being the first three characters of the
// database name: "&1" p, "&2" p + "_PL", "&3" p + "_RENDER"; "&" followed
// by any other character, or ending the text, the program title. The
// character after a marker's "&" is dropped, unless it is itself "&", which
// starts a marker of its own.
std::string ApplyDbAndProgName(std::string_view text, std::string_view dbName, std::string_view progTitle);

}  // namespace orv::distribution
