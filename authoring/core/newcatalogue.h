#pragma once

#include <string>
#include <string_view>

namespace orv::core {

// The making of a new catalogue: a folder of its own, holding a copy of the
// blank database with the catalogue's title and item file prefix.

// The folder of a new catalogue from the text the author typed: a full path
// (drive letter, colon, separator, folder names) with one trailing separator
// removed. Every folder name must be an ordinary single name (not empty, not
// "." or ".."), so that the folder made is the one the text names. Throws
// paths::PathError (UnsafeName or InvalidPath) for a text that is not such a
// path.
std::string newCatalogueFolder(std::string_view typed);

// The database file name with ".mdb" appended unless its last four
// characters are ".mdb" in any letter case ("lamps" -> "lamps.mdb",
// "LAMPS.MDB" stays, "lamps.bak" -> "lamps.bak.mdb").
std::string withMdbExtension(std::string_view name);

// The full path of the database file `dbName` in `folder`. Throws
// paths::PathError (UnsafeName) when the name is not a single ordinary name.
std::string catalogueDatabasePath(std::string_view folder, std::string_view dbName);

// Makes the catalogue: creates `folder` and every missing folder above it,
// copies the blank database there as `dbName` and writes its tblParams rows
// "CatalogueTitle" (the title) and "FilePrefix" ("00_"). Throws
// paths::PathError or dao::Error; what was made before a failure stays.
void createCatalogueDatabase(std::string_view blankDatabase, std::string_view folder, std::string_view dbName,
                             std::string_view title);

// The item file prefix every new catalogue starts with.
inline constexpr std::string_view NewCatalogueFilePrefix = "00_";

}  // namespace orv::core
