/*
 * Reads, checks and rewrites the files of the master search database for the merge and delete
 * routines. Writing goes through detail::rewriteFile, which swaps a finished temporary file into
 * place, so a caller supplies only the content and two result codes. rewriteMasterTable changes
 * one search table and, through collectRecord, gathers its words into MasterLists. After the last
 * table, writeWordTableFiles stores those lists and rebuildProductAreaPairs derives the pair files
 * from the stored result, so these steps must run in that order. Functions return 0 or a result
 * code, and each file is replaced on its own: a failure does not undo files already rewritten.
 */
#include "seekmill/masterfiles.h"

#include <cstring>
#include <system_error>

#include "platform/paths/durable.h"
#include "platform/paths/paths.h"
#include "platform/text/codepage.h"
#include "seekmill/lookup.h"
#include "seekmill/resultcodes.h"
#include "shared/searchdb/files.h"

namespace orv::seekmill {

namespace fs = std::filesystem;
using searchdb::SearchTableEntry;
using searchdb::SearchTableRecord;

namespace detail {

std::function<bool(const fs::path&)> masterWriteFault;

// Up to makeBackup nothing under the target's name changes. Between makeBackup and the rename the
// old content exists only as the backup; a process killed there leaves that backup, and later
// rewrites stop with RenameFailed instead of overwriting it.
int rewriteFile(const fs::path& target, const std::function<bool(searchdb::RecordFileWriter&)>& fill,
                int createCode, int writeCode)
{
    std::error_code ec;
    // A leftover backup is reported before anything is written.
    if (fs::exists(backupPath(target), ec))
        return result::RenameFailed;
    // The suffix is appended to the full name ("a.tbl" becomes "a.tbl.new") and the file stays in
    // the target's directory, so the later rename does not cross file systems.
    fs::path temporary = target;
    temporary += ".new";
    {
        searchdb::RecordFileWriter out;
        if (!out.create(temporary))
            return createCode;
        bool ok = fill(out);
        // Asked after the content is written, so a simulated fault takes the same clean-up path as
        // a real write error.
        if (masterWriteFault && masterWriteFault(target))
            ok = false;
        // close() stands first so that it runs even after a failed fill; it can also be the call
        // that reveals a write error.
        ok = out.close() && ok;
        // The new file's data is on the disk before it takes the name.
        ok = ok && paths::syncFileData(temporary.string()) == 0;
        if (!ok) {
            fs::remove(temporary, ec);
            return writeCode;
        }
    }
    if (makeBackup(target) != 0) {
        fs::remove(temporary, ec);
        return result::RenameFailed;
    }
    const fs::path backup = backupPath(target);
    fs::rename(temporary, target, ec);
    if (ec) {
        // Puts the old file back under its name if a backup was made. The outcome is not checked,
        // since the caller gets writeCode either way.
        std::error_code ignored;
        if (fs::exists(backup, ignored))
            fs::rename(backup, target, ignored);
        fs::remove(temporary, ignored);
        return writeCode;
    }
    // The folder is synced before the backup is deleted, so the rename is pushed to disk while the
    // old content still exists.
    paths::syncFolderOf(target.string());
    fs::remove(backup, ec);
    return 0;
}

}  // namespace detail

int removeMasterFile(const fs::path& target)
{
    std::error_code ec;
    if (fs::exists(backupPath(target), ec))
        return result::RenameFailed;
    // A file that is already gone counts as removed.
    fs::remove(target, ec);
    return 0;
}

fs::path masterNativeDirectory(std::string_view directory)
{
    std::string d(directory);
    // Stops at one character so that the root stays a path: "/srv/master//" becomes "/srv/master",
    // while "/" is kept.
    while (d.size() > 1 && (d.back() == '\\' || d.back() == '/'))
        d.pop_back();
    if (paths::hasDriveLetter(d))
        return paths::toNative(d);
    return d;
}

bool isSafeSearchTableName(std::string_view name)
{
    constexpr std::string_view prefix = searchdb::SearchTablePrefix;
    constexpr std::string_view suffix = ".tbl";
    // The length test makes sure prefix and suffix do not overlap and keeps the subtraction below
    // from wrapping around. It also refuses an empty middle part: "tblsearch.tbl" has 13
    // characters, exactly prefix plus suffix.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    // The stored field holds the Windows-1252 form: 37 characters of it,
    // however many bytes their UTF-8 takes.
    const std::string_view stem = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (text::toCp1252(stem).size() > searchdb::SearchTableNounLength)
        return false;
    // The explicit length 3 keeps the NUL in the set; as a plain literal the set would end before
    // it. ".." is sought in the whole name, so a middle part ending in a dot is refused too, as in
    // "tblsearchx..tbl".
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

fs::path fileIn(const fs::path& directory, std::string_view name)
{
    if (auto found = searchdb::findFile(directory, name))
        return *found;
    return directory / std::string(name);
}

int readMasterTableList(const fs::path& file, TableList& tables, int openCode, int readCode)
{
    switch (readTableList(file, tables)) {
    case 0:
        break;
    case -1:
        return result::NoMemory;
    case -2:
        return openCode;
    default:
        return readCode;
    }
    // The names become paths in later steps, so the whole list is checked here; one bad name is
    // treated like a damaged file.
    for (const TableEntry& e : tables.entries()) {
        if (!isSafeSearchTableName(e.fileName))
            return readCode;
    }
    return 0;
}

int writeMasterTableList(const fs::path& masterDir, const TableList& tables)
{
    return detail::rewriteFile(
        fileIn(masterDir, searchdb::TablesFile.name),
        [&](searchdb::RecordFileWriter& out) {
            bool ok = true;
            for (const TableEntry& e : tables.entries()) {
                if (e.state == TableEntry::Deleted)
                    continue;
                // Only bit FlagSet is taken over from the stored flag. The to-delete and pending
                // marks are worked out again from the state, so an old mark does not survive a
                // change of state; state 0 gets neither.
                std::uint8_t flag = e.storedFlag & SearchTableEntry::FlagSet;
                if (e.state < 0)
                    flag |= SearchTableEntry::FlagToDelete;
                else if (e.state > 0)
                    flag |= SearchTableEntry::FlagCrossRefsPending;
                // write() comes before "&& ok", so one failure is remembered without skipping the
                // later entries.
                ok = out.write(SearchTableEntry{e.key, e.noun, e.fileName, flag}) && ok;
            }
            return ok;
        },
        result::CreateDestTables, result::WriteDestTables);
}

// Loads both files whole and cross-checks them: an index entry must point to an existing keyword
// with the same word number, and a keyword must have an index entry. On a failure during this
// check `flags` may be partly filled and must not be used.
int LoadMasterWordFlags(const fs::path& masterDir, MasterWordFlags& flags)
{
    std::string keywords;
    std::string index;
    switch (searchdb::readWholeFile(fileIn(masterDir, searchdb::KeywordFile.name), keywords)) {
    case searchdb::ReadStatus::Ok:
        break;
    case searchdb::ReadStatus::NoMemory:
        return result::NoMemory;
    default:
        return result::OpenUpdatedMasterKeyword;
    }
    switch (searchdb::readWholeFile(fileIn(masterDir, searchdb::WordNumIndexFile.name), index)) {
    case searchdb::ReadStatus::Ok:
        break;
    case searchdb::ReadStatus::NoMemory:
        return result::NoMemory;
    case searchdb::ReadStatus::ReadFailed:
        return result::ReadMasterWordNumIndex;
    default:
        return result::OpenMasterWordNumIndex;
    }
    if (index.size() % searchdb::WordNumIndexRecord::Size != 0)
        return result::ReadMasterWordNumIndex;
    const searchdb::KeywordTable table(keywords);
    std::vector<bool> indexed(table.size(), false);
    flags.clear();
    for (const auto& r : searchdb::decodeAll<searchdb::WordNumIndexRecord>(index)) {
        // The sign is tested first, because a negative number cast to size_t would become a huge
        // index.
        if (r.recordNumber < 0 || static_cast<std::size_t>(r.recordNumber) >= table.size() ||
            table.wordNum(static_cast<std::size_t>(r.recordNumber)) != r.WordNum)
            return result::LookupWordIndex;
        indexed[static_cast<std::size_t>(r.recordNumber)] = true;
        // try_emplace leaves an existing entry alone, which makes the first index entry decide. If
        // word 12 is indexed at records 3 and then 7, it keeps the flags of record 3.
        flags.try_emplace(r.WordNum, table.flags(static_cast<std::size_t>(r.recordNumber)));
    }
    for (bool seen : indexed) {
        if (!seen)
            return result::LookupWordIndex;
    }
    return 0;
}

WordFlags wordFlagsOf(const MasterWordFlags& flags)
{
    return [&flags](std::int32_t word) -> std::optional<std::int32_t> {
        const auto it = flags.find(word);
        if (it == flags.end())
            return std::nullopt;
        return it->second;
    };
}

// Callers must look at `missing` as well as the code: an unreadable file returns 0 with `missing`
// set, while an empty file returns 0 with no records and `missing` false.
int readRecords(const fs::path& file, std::size_t recordSize, std::vector<std::string>& records, bool& missing,
                int partialCode)
{
    records.clear();
    std::string bytes;
    missing = false;
    switch (searchdb::readWholeFile(file, bytes)) {
    case searchdb::ReadStatus::Ok:
        break;
    case searchdb::ReadStatus::NoMemory:
        return result::NoMemory;
    default:
        missing = true;
        return 0;
    }
    for (std::size_t at = 0; at < bytes.size(); at += recordSize) {
        // With 8-byte records a 20-byte file yields records at 0 and 8; at 16 only 4 bytes are
        // left, so partialCode is returned and the two whole records stay in the list.
        if (bytes.size() - at < recordSize)
            return partialCode;
        records.emplace_back(bytes.substr(at, recordSize));
    }
    return 0;
}

std::vector<ManuInTablesRecord> manuInTablesRecords(std::string_view bytes)
{
    std::vector<ManuInTablesRecord> out;
    // A ManuInTablesRecord has the same layout as a word pair, two 32-bit fields, so that decoder
    // is reused.
    for (const auto& r : searchdb::decodeAll<searchdb::WordPairRecord>(bytes))
        out.push_back({r.first, r.second});
    return out;
}

int readManuInTables(const fs::path& masterDir, std::vector<ManuInTablesRecord>& records)
{
    std::string bytes;
    switch (searchdb::readWholeFile(fileIn(masterDir, searchdb::ManuInTablesFileName), bytes)) {
    case searchdb::ReadStatus::Ok:
        break;
    case searchdb::ReadStatus::NoMemory:
        return result::NoMemory;
    default:
        return result::OpenMasterManuInTables;
    }
    if (bytes.size() % ManuInTablesRecord::Size != 0)
        return result::ReadMasterManuInTables;
    records = manuInTablesRecords(bytes);
    return 0;
}

std::int32_t catalogueIdOf(std::string_view record)
{
    // The record must hold at least four bytes; the length is not checked here.
    return searchdb::ByteOrderMap().int32At(record.data());
}

void setCatalogueId(std::string& record, std::int32_t id)
{
    // Encoding a whole pair gives the id in the file's byte order; only its first four bytes are
    // copied, so the rest of the record stays unchanged.
    const auto bytes = searchdb::WordPairRecord{id, 0}.encode();
    std::memcpy(record.data(), bytes.data(), 4);
}

void collectRecord(const searchdb::SearchTableRecord& r, std::int32_t wordFlags, TableEntry& table,
                   bool markComponents, MasterLists& lists)
{
    // An Area word is listed whichever head word the record has, whereas a style word counts only
    // under the table's own noun. For table 7 with noun 30, a record with head word 30 and a style
    // word 52 adds (7, 52, 0); with head word 31 it adds no style pair and sets the stored flag to
    // 1 if `markComponents`.
    if (wordFlags & AreaBit)
        KeyTreeInsert(lists.wordToTable, r.word, table.key, 1);
    if (r.headWord != table.noun) {
        if (markComponents)
            table.storedFlag = 1;
    } else if (wordFlags & StyleBits) {
        KeyTreeInsert(lists.styleInTable, table.key, r.word, 0);
    }
}

int writeWordTableFiles(const MasterLists& lists, const fs::path& masterDir)
{
    int code = detail::rewriteFile(
        fileIn(masterDir, searchdb::WordToTableFile.name),
        [&](searchdb::RecordFileWriter& out) { return KeyTreeWritePairsWithFlag(lists.wordToTable, out) == 0; },
        result::OpenMasterWordToTable, result::WriteMasterWordToTable);
    if (code != 0)
        return code;
    return detail::rewriteFile(
        fileIn(masterDir, searchdb::StyleInTableFile.name),
        [&](searchdb::RecordFileWriter& out) { return KeyTreeWritePairs(lists.styleInTable, out) == 0; },
        result::OpenMasterStyleInTable, result::WriteMasterStyleInTable);
}

// Works from the file on disk, so writeWordTableFiles must have succeeded first. Lines for table 7
// with noun 30 and Area words 41 and 42 become (7, 0, 30), (7, 1, 41) and (7, 1, 42) in byTable,
// and from these come the pairs 30 with 41 and 30 with 42.
int rebuildProductAreaPairs(const fs::path& masterDir, const MasterWordFlags& flags)
{
    std::vector<std::string> records;
    bool missing = false;
    int code = readRecords(fileIn(masterDir, searchdb::WordToTableFile.name), searchdb::WordToTableRecord::Size,
                           records, missing, result::ReadWordToTableForPairs);
    if (code != 0)
        return code;
    if (missing)
        return result::OpenWordToTableForPairs;
    KeyTree byTable;  // (table key, kind, word); kind 0 a noun, 1 any other word
    for (const std::string& bytes : records) {
        const auto r = searchdb::WordToTableRecord::decode(std::span<const char, 9>(bytes.data(), 9));
        const auto it = flags.find(r.word);
        if (it == flags.end())
            return result::LookupWordIndexForPairs;
        // The kind comes from the word's Product bit, not from the flag in the line. As the second
        // key it puts the noun ahead of the table's other words, which the loop below needs.
        KeyTreeInsert(byTable, r.tableKey, (it->second & ProductBit) ? 0 : 1, r.word);
    }
    KeyTree areas;     // (area word, noun)
    KeyTree products;  // (noun, area word)
    std::int32_t noun = 0;
    bool haveNoun = false;
    std::optional<std::int32_t> currentKey;
    for (const KeyTriple& t : byTable) {
        // Each table pairs its Area words with its own noun only.
        if (currentKey != t.key1) {
            currentKey = t.key1;
            haveNoun = false;
        }
        if (t.key2 == 0) {
            noun = t.key3;
            // Words of a table without a noun are passed over, because there is nothing to pair
            // them with.
            haveNoun = true;
        } else if (haveNoun) {
            KeyTreeInsert(products, noun, t.key3, 0);
            KeyTreeInsert(areas, t.key3, noun, 0);
        }
    }
    code = detail::rewriteFile(
        fileIn(masterDir, searchdb::AreaXProductFile.name),
        [&](searchdb::RecordFileWriter& out) { return KeyTreeWritePairs(areas, out) == 0; },
        result::CreateMasterProductArea, result::WriteMasterProductArea);
    if (code != 0)
        return code;
    return detail::rewriteFile(
        fileIn(masterDir, searchdb::ProductXAreaFile.name),
        [&](searchdb::RecordFileWriter& out) { return KeyTreeWriteSwappedPairs(products, out) == 0; },
        result::CreateMasterProductArea, result::WriteMasterProductArea);
}

int writeRecordStrings(const fs::path& target, const std::vector<std::string>& records, int createCode,
                       int writeCode)
{
    return detail::rewriteFile(
        target,
        [&](searchdb::RecordFileWriter& out) {
            bool ok = true;
            for (const std::string& r : records)
                ok = out.writeBytes(r) && ok;
            return ok;
        },
        createCode, writeCode);
}

int readSearchRecords(const fs::path& file, std::vector<SearchTableRecord>& records, int openCode, int partialCode)
{
    std::vector<std::string> raw;
    bool missing = false;
    const int code = readRecords(file, SearchTableRecord::Size, raw, missing, partialCode);
    if (code != 0)
        return code;
    if (missing)
        return openCode;
    // Cleared only after a successful read, so on failure the caller's list stays as it was.
    records.clear();
    for (const std::string& r : raw)
        records.push_back(SearchTableRecord::decode(std::span<const char, 20>(r.data(), 20)));
    return 0;
}

// Rewrites one master table: its records of lower catalogue ids, the
// catalogue's (`added`, with the catalogue flags of their words), its
// records of higher ids; this catalogue's old records are dropped.
int writeSearchTable(const fs::path& target, const std::vector<SearchTableRecord>& records)
{
    return detail::rewriteFile(
        target,
        [&](searchdb::RecordFileWriter& out) {
            bool ok = true;
            for (const SearchTableRecord& r : records)
                ok = out.write(r) && ok;
            return ok;
        },
        result::CreateDestSearchTable, result::WriteMasterSearchTable);
}

// When `added` is given, `addedFlags` must be given too, with one entry for each record in the
// same order. On a LookupWordIndex failure the table's file is untouched, but the lists may
// already hold some of its words, so the caller has to give up the whole change.
int rewriteMasterTable(TableMerge& m, TableEntry& table, const std::vector<SearchTableRecord>* added,
                       const std::vector<std::int32_t>* addedFlags, bool deletion)
{
    const fs::path file = fileIn(m.masterDir, table.fileName);
    std::vector<SearchTableRecord> old;
    std::error_code ec;
    // A table without a file counts as empty, so the first catalogue can be merged into a new
    // table; reading it regardless would end with OpenMasterSearchTable.
    if (fs::exists(file, ec)) {
        const int code =
            readSearchRecords(file, old, result::OpenMasterSearchTable, result::ReadMasterSearchTable);
        if (code != 0)
            return code;
    }
    // A merge works out the flag afresh from the records it keeps and adds. A deletion leaves it
    // alone and accordingly passes markComponents as false below.
    if (!deletion)
        table.storedFlag = 0;
    std::vector<SearchTableRecord> kept;
    auto keepOld = [&](const SearchTableRecord& r) {
        // A kept record must use a word the master index knows, since its flags decide which lists
        // it enters.
        const auto it = m.masterFlags.find(r.word);
        if (it == m.masterFlags.end())
            return false;
        collectRecord(r, it->second, table, !deletion, m.lists);
        kept.push_back(r);
        return true;
    };
    // Two passes around the added records keep the table in ascending order of catalogue id,
    // provided it was so before. With old ids 2, 5, 5, 9 and catalogue 5, the result is 2, the
    // added records, then 9; the old 5s match neither pass.
    for (const SearchTableRecord& r : old) {
        if (r.catalogueId < m.catalogueId && !keepOld(r))
            return result::LookupWordIndex;
    }
    if (added) {
        for (std::size_t i = 0; i < added->size(); ++i) {
            collectRecord((*added)[i], (*addedFlags)[i], table, true, m.lists);
            kept.push_back((*added)[i]);
        }
        if (!added->empty())
            KeyTreeInsert(m.lists.catInTables, m.catalogueId, table.key, 0);
    }
    for (const SearchTableRecord& r : old) {
        if (r.catalogueId > m.catalogueId && !keepOld(r))
            return result::LookupWordIndex;
    }
    // Only a merge removes the emptied file. A deletion goes on and writes a file without records.
    if (kept.empty() && !deletion) {
        table.state = TableEntry::ToDelete;
        return removeMasterFile(file);
    }
    const int code = writeSearchTable(file, kept);
    if (code != 0)
        return code;
    if (kept.empty()) {
        table.state = TableEntry::ToDelete;
    } else {
        table.state = TableEntry::Pending;
        // The noun's line is added only while the table has records, so an emptied table vanishes
        // from the word-to-table file and yields no product and area pairs.
        KeyTreeInsert(m.lists.wordToTable, table.noun, table.key, 0);
    }
    return 0;
}

}  // namespace orv::seekmill
