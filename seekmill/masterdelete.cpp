/*
 * Takes one catalogue out of the master search files, builds the cross references still waiting,
 * and tests whether a catalogue is listed. The two changing operations load the table list and the
 * word flags first and work with result codes, which the public functions turn into report text. A
 * deletion rewrites the catalogue's tables first, gathering their remaining words into the work
 * lists, then the table list, the price, size and date files and the word files. The list of
 * catalogues is rewritten last, so a deletion that stops halfway leaves the catalogue listed.
 */
#include <algorithm>
#include <system_error>

#include "seekmill/lookup.h"
#include "seekmill/master.h"
#include "seekmill/masterfiles.h"
#include "seekmill/resultcodes.h"
#include "shared/searchdb/files.h"

namespace orv::seekmill {

namespace fs = std::filesystem;

namespace {

constexpr std::pair<std::string_view, std::size_t> PriceSizeDate[] = {
    {searchdb::PriceFile.name, searchdb::PriceFile.recordSize},
    {searchdb::SizeFile.name, searchdb::SizeFile.recordSize},
    {searchdb::DateFile.name, searchdb::DateFile.recordSize}};

// The master table list and the master word flags.
int loadMasterTables(const fs::path& masterDir, TableList& tables, MasterWordFlags& flags)
{
    const int code = readMasterTableList(fileIn(masterDir, searchdb::TablesFile.name), tables,
                                         result::OpenSourceTables, result::ReadDestTables);
    return code != 0 ? code : LoadMasterWordFlags(masterDir, flags);
}

int deleteCatalogue(std::int32_t catalogueId, const fs::path& masterDir, BuildReport& report)
{
    TableList tables;
    MasterWordFlags flags;
    int code = loadMasterTables(masterDir, tables, flags);
    if (code != 0)
        return code;

    const fs::path manuInFile = fileIn(masterDir, searchdb::ManuInTablesFileName);
    // This file is rewritten last, so a leftover backup is looked for now; found only at the end,
    // it would stop the deletion after the other files had changed.
    std::error_code ec;
    if (fs::exists(backupPath(manuInFile), ec))
        return result::RenameFailed;
    std::vector<ManuInTablesRecord> manuIn;
    if ((code = readManuInTables(masterDir, manuIn)) != 0)
        return code;

    MasterLists lists;
    KeyTree keptManuIn;
    bool missing = false;
    std::vector<std::int32_t> affected;
    TableMerge merge{masterDir, catalogueId, flags, lists};
    for (const ManuInTablesRecord& r : manuIn) {
        if (r.catalogueId != catalogueId) {
            // Records of other catalogues are carried over unchanged. The removed catalogue's own
            // are simply not inserted, even when their table is no longer in the list.
            KeyTreeInsert(keptManuIn, r.catalogueId, r.tableKey, 0);
            continue;
        }
        auto& entries = tables.entries();
        const auto t =
            std::find_if(entries.begin(), entries.end(), [&](const TableEntry& e) { return e.key == r.tableKey; });
        if (t == entries.end())
            continue;
        affected.push_back(t->key);
        report.ReportStringOne("Deleteing from " + t->fileName);
        // With no added records this drops the catalogue's lines and refills the lists from what
        // remains. An emptied table keeps an empty file and gets state ToDelete, which the table
        // list written after the loop stores.
        if ((code = rewriteMasterTable(merge, *t, nullptr, nullptr, true)) != 0)
            return code;
    }
    if ((code = writeMasterTableList(masterDir, tables)) != 0)
        return code;

    report.ReportStringOne("Delete catalogue from size, price and date");
    for (const auto& [name, size] : PriceSizeDate) {
        const fs::path target = fileIn(masterDir, name);
        std::vector<std::string> records;
        if ((code = readRecords(target, size, records, missing, result::ReadMasterPriceSizeDate)) != 0)
            return code;
        if (missing)
            continue;
        // The catalogue id is the first field in all three files, so one test on the raw bytes
        // serves them without decoding.
        std::erase_if(records, [&](const std::string& r) { return catalogueIdOf(r) == catalogueId; });
        if ((code = writeRecordStrings(target, records, result::CreateMasterPriceSizeDate,
                                       result::WriteMasterPriceSizeDate)) != 0)
            return code;
    }

    // Tables rewritten above have already put their current words into the lists, so their old
    // lines must stay out. If table 5 lost its last record with Area word 40, copying the old line
    // (40, 5, 1) would bring that word back.
    auto isAffected = [&](std::int32_t key) {
        return std::find(affected.begin(), affected.end(), key) != affected.end();
    };
    std::vector<std::string> raw;
    if ((code = readRecords(fileIn(masterDir, searchdb::WordToTableFile.name), searchdb::WordToTableRecord::Size, raw,
                            missing, result::OpenMasterWordToTable)) != 0)
        return code;
    // The file is written anew from the lists, so going on without its old content would lose the
    // lines of the unaffected tables.
    if (missing)
        return result::OpenMasterWordToTable;
    for (const std::string& b : raw) {
        // readRecords yields strings of exactly the record size, which the fixed nine-byte span
        // relies on.
        const auto r = searchdb::WordToTableRecord::decode(std::span<const char, 9>(b.data(), 9));
        if (!isAffected(r.tableKey))
            KeyTreeInsert(lists.wordToTable, r.word, r.tableKey, r.flag);
    }
    // A master whose catalogues have no style word has no style file.
    if ((code = readRecords(fileIn(masterDir, searchdb::StyleInTableFile.name), searchdb::WordPairRecord::Size, raw,
                            missing, result::OpenMasterStyleInTable)) != 0)
        return code;
    for (const std::string& b : raw) {
        const auto r = searchdb::WordPairRecord::decode(std::span<const char, 8>(b.data(), 8));
        if (!isAffected(r.first))
            KeyTreeInsert(lists.styleInTable, r.first, r.second, 0);
    }
    // Must come before the pairs, which are derived from the word-to-table file as it stands on
    // disk.
    if ((code = writeWordTableFiles(lists, masterDir)) != 0)
        return code;
    if (!lists.wordToTable.empty() && (code = rebuildProductAreaPairs(masterDir, flags)) != 0)
        return code;

    code = detail::rewriteFile(
        manuInFile, [&](searchdb::RecordFileWriter& out) { return KeyTreeWritePairs(keptManuIn, out) == 0; },
        result::OpenMasterManuInTables, result::WriteMasterManuInTables);
    if (code == result::WriteMasterManuInTables) {
        report.ReportError("Error writing Master ManuInTables Table");
        return result::AlreadyReported;
    }
    return code;
}

int buildMasterCrossReferences(const fs::path& masterDir, BuildReport& report)
{
    TableList tables;
    MasterWordFlags flags;
    int code = loadMasterTables(masterDir, tables, flags);
    if (code != 0)
        return code;
    if (BuildCrossReferenceTables(report, tables, wordFlagsOf(flags), masterDir) != 0)
        return result::AlreadyReported;
    // Written after the build so that it records the table states the build leaves; tables in
    // state Deleted drop out here.
    if ((code = writeMasterTableList(masterDir, tables)) != 0)
        return code;
    report.ReportStringOne("Build Master cross references completed");
    return 0;
}

void reportCode(BuildReport& report, int code)
{
    ReportResultCode([&](std::string_view t) { report.ReportError(t); }, code);
}

}  // namespace

void DeleteCatalogueFromMaster(std::int32_t catalogueId, const fs::path& masterDir, BuildReport& report)
{
    // A bad_alloc thrown during the work leaves this starting value in place, so it is reported
    // like a returned NoMemory.
    int code = result::NoMemory;
    try {
        code = deleteCatalogue(catalogueId, masterDir, report);
    } catch (const std::bad_alloc&) {
    }
    if (code == 0)
        report.ReportStringOne("Delete catalogue from searches completed");
    else
        reportCode(report, code);
}

void BuildMasterCrossReferences(const fs::path& masterDir, BuildReport& report)
{
    int code = result::NoMemory;
    try {
        code = buildMasterCrossReferences(masterDir, report);
    } catch (const std::bad_alloc&) {
    }
    // The inner function has already reported success, so only failures are left.
    if (code != 0)
        reportCode(report, code);
}

bool IsCatalogueInMaster(const fs::path& masterDir, std::int32_t catalogueId)
{
    std::string bytes;
    if (searchdb::readWholeFile(fileIn(masterDir, searchdb::ManuInTablesFileName), bytes) !=
        searchdb::ReadStatus::Ok)
        return false;
    const auto records = manuInTablesRecords(bytes);
    return std::any_of(records.begin(), records.end(),
                       [&](const ManuInTablesRecord& r) { return r.catalogueId == catalogueId; });
}

}  // namespace orv::seekmill
