#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::categories {

// The data side of adding a category: the checks of the directory typed for
// it and the creation of its code, rows and directory.

// True when a typed directory name names one directory below its parent:
// without "\" or "/", and neither "." nor "..". Otherwise tells the author
// ("Give a directory name only, without added sub-directories in the path")
// and returns false. The empty name is left to the caller's own check.
bool CheckSingleDirectoryName(std::string_view name);

// True when a category's directory row already records the local path, in
// its stored form ("#" for the catalogue directory); letter case does not
// count.
bool RangeDirectoryInUse(dao::Database& db, const std::string& localPath);

struct NewCategory {
    bool created = false;          // false: nothing was written
    std::int32_t rangeId = 0;
    std::int32_t locationId = 0;   // 0 when the directory row could not be stored
};

// Adds a category named `name` under the parent with code parentCode
// ("00" for the top level) and id parentId (0 for the top level; its name
// `parentName` as the window shows it): a new code, the directory row and
// the category row with SaleKey 1, as one transaction that first looks for
// the parent's row; then every missing directory of localPath
// (MakeRangeDirectories, which reports its own failure; the rows stay).
// A parent that another author or program has deleted throws core::OwnerGone
// (Kind::Category) with nothing written and no directory made, and no box
// shown. When no code can be had (AllocateRangeCode's reasons), or a
// directory name leaves its folder ("Create Directory"), the author is
// told, after the transaction, and nothing is written. Database errors are
// thrown (dao::Error).
NewCategory CreateCategory(dao::Database& db, std::string_view parentCode, std::int32_t parentId,
                           const std::string& localPath, std::string_view url, std::string_view name,
                           std::string_view parentName = {});

}  // namespace orv::categories
