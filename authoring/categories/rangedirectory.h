#pragma once

#include <string>

#include "platform/dao/database.h"

namespace orv::categories {

// How a directory rename ended.
enum class DirectoryRename {
    Unchanged,  // the name is the directory's own: nothing to do
    Renamed,    // renamed on disk, stored paths rewritten
    NameTaken,  // a file or directory beside it has the name: nothing changed
    Failed,     // the file system or the database refused: nothing changed
};

// Renames a category's directory (its local path currentPath) to newName in
// the same parent directory, and rewrites the stored path of every directory
// row at and below it: a row whose Path is the old stored path, or begins
// with it followed by "\" or "/", gets the new name in its place; paths are
// compared letter for letter, so a sibling such as "Lamps" beside
// "LampsOld" keeps its path. A change of letter case alone renames as well.
//
// newName is one directory name (the caller checks it). When a file or
// directory beside the category's has the new name (other than in letter
// case): "Directory already exists with name" CR LF the path (critical,
// "Change directory name"), NameTaken. When the file system refuses the
// rename, or the rows cannot be rewritten (the directory is then renamed
// back), the author is told ("Change directory name") and the result is
// Failed; the rows are rewritten in one transaction.
//
// Only a directory strictly inside the current catalogue's directory is
// renamed, and only to a name inside it (paths::liesInside): any other
// (a stored path that climbs out with "..", names another drive, or leads
// out through a link) is reported as a failed rename ("Error 52 Bad file
// name or number" CR LF "While renaming " from " to " to) and nothing is
// touched.
DirectoryRename RenameCategoryDirectory(dao::Database& db, const std::string& currentPath, const std::string& newName);

}  // namespace orv::categories
