#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::organiser {

// The checks and the work behind the organiser's two small dialogs: adding a
// category under the one selected in the tree, and renaming the directory of
// a category being moved.
//
// A directory name typed here names one directory below the parent: it may
// hold no "\" or "/" and may not be made of dots only (".", "..", "..."),
// because a later delete of the category removes that directory.

// True when the name is one directory name; otherwise the author is told
// "Give a directory name only, without added sub-directories in the path"
// and the result is false. The empty name is left to the caller.
bool CheckDirectoryNameOnly(std::string_view name);

// How an added category ended. The problems marked "told" have shown their
// own message; the window shows the others.
enum class AddRangeResult {
    Added,
    NameEmpty,           // "Category Name required"
    NameTaken,           // told: a sibling has the name
    DirectoryEmpty,      // "Directory Name required"
    NotOneDirectory,     // told: CheckDirectoryNameOnly
    InvalidCharacters,   // told: IsValidFileName
    LostParent,          // "Lost location record for Parent category"
    DirectoryInUse,      // "Directory name already in use by another category"
    NoCode,              // "Create New Structure failed"
};

struct AddedRange {
    AddRangeResult result = AddRangeResult::NoCode;
    std::int32_t NewRangeId = 0;
    std::string NewStruct;
    std::string NewName;
};

// Adds the category `name` (cleaned by the caller) with the directory
// `directory` under the category ParentID (0: the top level, in the
// catalogue directory), checking in the order the dialog does: name, sibling
// name, directory given, one directory, its characters, the parent's
// directory row, the directory not used by another category (letter case
// aside), then a new code. Only Added writes: the code, the directory row,
// the directory on disk and the category row (SaleKey 1, the parent's
// SubRangeCount raised). A failure to make the directory shows its own
// "Create Directory" message; the category is still added. Database errors
// are thrown.
AddedRange AddRange(dao::Database& db, std::int32_t ParentID, const std::string& name,
                    const std::string& directory);

enum class DirNameResult {
    Accepted,
    Empty,              // "Directory name required"
    NotOneDirectory,    // told
    InvalidCharacters,  // told
};

// The check of a new directory name for a category being moved (already
// cleaned by the caller).
DirNameResult CheckNewDirectoryName(std::string_view name);

}  // namespace orv::organiser
