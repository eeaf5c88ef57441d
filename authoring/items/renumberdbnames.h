#pragma once

#include <string_view>

#include "platform/dao/database.h"

namespace orv::items {

// Repairs items that share a DbName: of each run of tblProduct rows with one
// DbName (in DbName order), every row but the last takes a new stem (the
// catalogue's CatIdent followed by the "ProductNumber" code, which is then
// stepped), and its picture files in the large, small and ExtraLge folders
// of its category's directory are renamed to the new stem, keeping what
// followed the old stem. Each rename is reported in Directory\Rename.txt
// ("<old path> renamed as <new path>", Windows-1252, CR LF), which is
// written anew when a duplicate is found and left alone otherwise.
//
// Invariants:
//  (1) Files are renamed only within the folders of the item's own category
//      directory, and only to a name that is a single safe file name.
//  (2) When the item's row cannot take the new stem after its files were
//      renamed, the files get their old names back.
//  (3) Any failure ends the run with a message box showing its description;
//      repairs made before it stay, and the report holds their lines.
void RenumberDuplicateDbNames(dao::Database& db, std::string_view Directory);

}  // namespace orv::items
