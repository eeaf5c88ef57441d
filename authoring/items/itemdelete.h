#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dao/database.h"

namespace orv::items {

// Told the caption of each step of the delete that has rows to delete,
// before the step runs ("deleteing keywords", "Deleting Product", ...).
using DeleteProgress = std::function<void(const std::string& caption)>;

// Deletes one item: its tblProduct row with the rows other tables keep for
// it (keywords, price, image and CAD rows, the links to its documents,
// downloads and notes, its options, long description, dates, copyright and
// movie row; a material item's own material "<DbName>M" with its keywords,
// parts, colours and finish), lowers its category's ProductCount by one,
// and deletes its files in the category's directory: for a material item
// every "stem with suffix" file in ExtraLge, large, the directory itself and
// small; for any other item the "stem" files of ExtraLge, large and small;
// for every item the "stem with suffix" drawings of acadr13, and the movie
// that its tblMovieFile row names. Documents and download files stay, and
// so do the notes. Asks nothing and leaves the publishing state alone.
//
// Invariants:
//  (1) All rows go in one transaction. A database error (3260 when another
//      user holds a row in edit) rolls it back and is thrown: every row and
//      every file stays.
//  (2) Files are deleted only after the commit, and only names that match
//      the item's stem (itemfiles.h), never a wildcard; an unsafe DbName
//      deletes no file. The movie's FileName must be a single name inside
//      the category's directory, else the file is left alone (its row goes).
//  (3) Without a tblProduct row no file is touched and no count changes;
//      without a category location row the rows go and no file is touched.
//  (4) A file that cannot be deleted does not stop the others; the first
//      such failure is thrown afterwards as paths::PathError, when the rows
//      are already gone.
void DeleteItem(dao::Database& db, std::int32_t ProductID, const DeleteProgress& progress = {});

}  // namespace orv::items
