#pragma once

// The Publish tab's side of the master searches (the searches that merge
// the catalogues of an installation, in the master catalogue directory's
// "_all_\FlatFileDb", with the catalogue list page "manulist.htm" beside
// them): the values the control is handed, the window's own writer of the
// list page, and the deletion of the master searches. The merging itself is
// the search-index builder control's.

#include <cstdint>
#include <string>
#include <string_view>

#include "authoring/publishing/internetfilebuilder.h"
#include "platform/dao/database.h"

namespace orv::publishing {

// The last component of a catalogue directory: the characters after the
// last "\" or "/" that stands before the last character, so a trailing
// separator stays ("catalogues\lamps" -> "lamps", "catalogues\lamps\" ->
// "lamps\"); the whole text when there is no such separator.
std::string CatalogueDirectoryName(std::string_view catDir);

// StrVal of the tblParams row "CurrencySymbol"; "" when there is none.
std::string CatalogueCurrencySymbol(dao::Database& db);

// The master catalogue directory: RegDbDrive:\RegDbPath ("M:" for a root).
std::string MasterCatalogueDirectory();
// The catalogue list page: the master catalogue directory + "\manulist.htm".
std::string CatalogueListPagePath();

// Writes the catalogue list page from every row of tblCatlogueData of the
// master catalogue, in CatalogueName order: "<id>,"<name>",<directory>"
// and ",<currency>" when the catalogue's database has a "CurrencySymbol"
// row; the directory is the lower-cased last component of Directory. A
// catalogue whose database cannot be found (3044) gets no line, and COUNT
// counts only the lines written. The page replaces the old one only when
// written whole (temporary file renamed into place); with no catalogue
// listed nothing is written. Shows "manulist" on the status line first.
// Returns the lines written; throws dao::Error or paths::PathError.
int WriteManuList(dao::Database& masterDb, StatusBox& status);

// Deletes every plain file of the master searches directory and the
// catalogue list page; files that cannot be deleted are passed over, the
// directory stays.
void DeleteMasterSearches();

}  // namespace orv::publishing
