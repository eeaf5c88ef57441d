#pragma once

// The file work shared by the master-search routines: the safe rewrite of a
// master file, the table list, the master word flags, the word lists and the
// product/area pairs.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "seekmill/crossrefs.h"
#include "seekmill/itemtables.h"
#include "seekmill/keytree.h"
#include "seekmill/master.h"
#include "shared/searchdb/fileio.h"

namespace orv::seekmill {

inline constexpr std::int32_t AreaBit = 1;
inline constexpr std::int32_t ProductBit = 2;
inline constexpr std::int32_t StyleBits = 8 | 16;

namespace detail {
// For tests: when set and it returns true for a target file, writing that
// file's new content fails as a full disk would.
extern std::function<bool(const std::filesystem::path&)> masterWriteFault;

// Rewrites `target` through a temporary file (master.h, invariant 1): `fill`
// writes the new content. 0; createCode when the temporary file cannot be
// created; writeCode when `fill`, a write, the close or the rename into
// place fails; result::RenameFailed when the backup exists or the old file
// cannot be moved to it. On failure the old file stays whole.
int rewriteFile(const std::filesystem::path& target,
                const std::function<bool(searchdb::RecordFileWriter&)>& fill, int createCode, int writeCode);
}  // namespace detail

// Deletes a master file; result::RenameFailed (nothing deleted) while its
// backup exists.
int removeMasterFile(const std::filesystem::path& target);

// The file of that name in the directory in any letter case, else the name
// in the directory.
std::filesystem::path fileIn(const std::filesystem::path& directory, std::string_view name);

// Reads a "tbltables.tbl"; 0, openCode, readCode (a partial record or an
// unsafe file name) or result::NoMemory.
int readMasterTableList(const std::filesystem::path& file, TableList& tables, int openCode, int readCode);
// Rewrites the master "tbltables.tbl": every table not in state Deleted.
int writeMasterTableList(const std::filesystem::path& masterDir, const TableList& tables);

// Master word number -> Flags of its first index entry.
using MasterWordFlags = std::unordered_map<std::int32_t, std::int32_t>;
int LoadMasterWordFlags(const std::filesystem::path& masterDir, MasterWordFlags& flags);
// The look-up the cross-reference builder takes; `flags` must outlive it.
WordFlags wordFlagsOf(const MasterWordFlags& flags);

// The work lists of a master change.
struct MasterLists {
    KeyTree wordToTable;   // (word, table key, flag): 1 an Area word, 0 the table's noun
    KeyTree styleInTable;  // (table key, word, 0)
    KeyTree catInTables;   // (catalogue id, table key, 0)
};

// The collection rules for one search record of a table: its descriptive
// word's flags decide what it adds to the lists; a record of a component
// (first word not the noun) sets the table's bit 0 when `markComponents`.
void collectRecord(const searchdb::SearchTableRecord& record, std::int32_t wordFlags, TableEntry& table,
                   bool markComponents, MasterLists& lists);

// Whole records of a file as byte strings. A file that cannot be read gives
// none and `missing`; a partial record at the end is partialCode.
int readRecords(const std::filesystem::path& file, std::size_t recordSize, std::vector<std::string>& records,
                bool& missing, int partialCode);
int writeRecordStrings(const std::filesystem::path& target, const std::vector<std::string>& records,
                       int createCode, int writeCode);
// The whole records of a "tblmanuintables.tbl" image.
std::vector<ManuInTablesRecord> manuInTablesRecords(std::string_view bytes);
// The master's "tblmanuintables.tbl": 0, result::OpenMasterManuInTables or
// result::ReadMasterManuInTables (a partial record).
int readManuInTables(const std::filesystem::path& masterDir, std::vector<ManuInTablesRecord>& records);

// The first 32-bit field of a search, price, size or date record.
std::int32_t catalogueIdOf(std::string_view record);
void setCatalogueId(std::string& record, std::int32_t id);

// Writes master "tblwordtotable.tbl" and "tblstyleintable.tbl" from the lists.
int writeWordTableFiles(const MasterLists& lists, const std::filesystem::path& masterDir);
// Master "tblareaxproduct.tbl" and "tblproductxarea.tbl" from the written
// "tblwordtotable.tbl": in each table its Area words paired with its noun.
int rebuildProductAreaPairs(const std::filesystem::path& masterDir, const MasterWordFlags& flags);

// A master table's rewrite in a merge or a deletion.
struct TableMerge {
    const std::filesystem::path& masterDir;
    std::int32_t catalogueId;
    const MasterWordFlags& masterFlags;
    MasterLists& lists;
};

// The search records of a file: openCode when it cannot be read, partialCode
// for a partial record.
int readSearchRecords(const std::filesystem::path& file, std::vector<searchdb::SearchTableRecord>& records,
                      int openCode, int partialCode);

// Rewrites a master search table with the records.
int writeSearchTable(const std::filesystem::path& target, const std::vector<searchdb::SearchTableRecord>& records);

// Rewrites one master table: its records of lower catalogue ids, `added`
// (renumbered, with the catalogue flags of their words in `addedFlags`), its
// records of higher ids; the catalogue's old records are dropped. In a merge
// an emptied table's file is deleted and its bit 0 recomputed; in a deletion
// the empty file stays and bit 0 is kept. The table gets state Pending, or
// ToDelete when emptied.
int rewriteMasterTable(TableMerge& merge, TableEntry& table, const std::vector<searchdb::SearchTableRecord>* added,
                       const std::vector<std::int32_t>* addedFlags, bool deletion);

}  // namespace orv::seekmill
