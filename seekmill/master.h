#pragma once

// The master searches: one search database over all catalogues of an
// installation. A catalogue's search database is merged into it under the
// catalogue's id (its words matched to the master dictionary by spelling,
// every record renumbered to master word numbers), deleted from it, or tested
// for; the cross references that merges and deletions leave to be built are
// built on request.
//
// Invariants:
//  (1) Every master file is rewritten through a temporary file in its own
//      directory: the new content is written complete first, then the old
//      file is moved to its backup name (".bak"), the new one renamed into
//      place and the backup deleted. A leftover backup makes the rewrite fail
//      with result::RenameFailed before the file is touched; a failed or
//      killed write never leaves a partial file under a master file's name.
//  (2) Search table file names read from any "tbltables.tbl" are used only
//      when they are "tblsearch" + at most 37 characters (of the stored
//      Windows-1252 form) without '/', '\', NUL or ".." + ".tbl"; any other name ends the operation before a file is
//      touched (ReadSourceTables for a catalogue's list, ReadDestTables for
//      the master's).
//  (3) The flags of a master word number are those of its first entry in the
//      master word index, everywhere.
//  (4) In "tblmanuintables.tbl" the records are sorted by catalogue id, then
//      table key, without duplicates.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "seekmill/buildreport.h"

namespace orv::seekmill {

// One record of the master-only "tblmanuintables.tbl" (two 32-bit fields):
// a catalogue whose records lie in a master search table.
struct ManuInTablesRecord {
    static constexpr std::size_t Size = 8;
    std::int32_t catalogueId = 0;
    std::int32_t tableKey = 0;
};

// DoCopyToMaster: merges the catalogue's search database (its FlatFileDb
// directory) into the master directory under the catalogue id. Reports
// through `report`: "Copy keywords to master completed" on success, error
// texts otherwise. Cross references are rebuilt when `buildXrefs`.
void MergeCatalogueIntoMaster(const std::filesystem::path& masterDir, const std::filesystem::path& catalogueDir,
                              std::int32_t catalogueId, bool buildXrefs, BuildReport& report);

// DoDeleteCatalogueFromSearches without the cross-reference tail:
// "Delete catalogue from searches completed" on success.
void DeleteCatalogueFromMaster(std::int32_t catalogueId, const std::filesystem::path& masterDir,
                               BuildReport& report);

// DoBuildMasterXRefs: builds the cross references of the tables waiting for
// them and purges the emptied tables; "Build Master cross references
// completed" on success.
void BuildMasterCrossReferences(const std::filesystem::path& masterDir, BuildReport& report);

// DoTestManuInSearches: whether "tblmanuintables.tbl" holds a record of the
// catalogue. False when the file cannot be read.
bool IsCatalogueInMaster(const std::filesystem::path& masterDir, std::int32_t catalogueId);

// The directory a host names (Windows form with a drive letter, or native),
// without trailing separators.
std::filesystem::path masterNativeDirectory(std::string_view directory);

// Whether a search table file name read from a "tbltables.tbl" may be used
// (invariant 2).
bool isSafeSearchTableName(std::string_view name);

}  // namespace orv::seekmill
