/*
 * Builds the search files of one catalogue: opens its database, creates or empties the search
 * directory, then runs the stages one after another. BuildWork and ItemTables carry the data
 * between stages, so a stage depends on those before it and the order cannot be changed freely.
 * Problems go to the BuildReport, and runStages returns as soon as a step fails or the report says
 * it is aborted. DoSeekmill owns the database and the work data, and turns exceptions from the
 * stages into a report.
 */
#include "seekmill/seekmillbuild.h"

#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/paths/paths.h"
#include "seekmill/buildwork.h"
#include "seekmill/categorysetup.h"
#include "seekmill/crossrefs.h"
#include "seekmill/itemtables.h"
#include "seekmill/keywordfiles.h"
#include "seekmill/pricesizedate.h"
#include "seekmill/recordsets.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"

namespace orv::seekmill {

namespace {

// Gives the directory without trailing separators: "/srv/out/" becomes "/srv/out", and a path with
// a drive letter also goes through toNative. The exception for an empty setting ends up in
// DoSeekmill, before prepareDirectory has deleted anything.
std::filesystem::path nativeDirectory(std::string directory)
{
    // Never the working directory of the process.
    if (directory.empty())
        throw std::runtime_error("no search directory");
    // Stops at one character, so that a lone "/" stays the root and does not become empty.
    while (directory.size() > 1 && (directory.back() == '\\' || directory.back() == '/'))
        directory.pop_back();
    if (paths::hasDriveLetter(directory))
        return paths::toNative(directory);
    return directory;
}

// Creates the directory (one level), or deletes the files in it when it
// exists; failures to delete are passed over.
void prepareDirectory(const std::filesystem::path& dir)
{
    std::error_code ec;
    if (std::filesystem::create_directory(dir, ec))
        return;
    // create_directory returns false for an existing directory and for a failed creation alike.
    // After a failed creation, opening the iterator sets ec and the loop body never runs.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, which controls the loop, so that one file that cannot be examined or
        // deleted does not stop the rest.
        std::error_code ignored;
        // is_regular_file follows links, so the second test is what catches links to directories
        // and dangling links. remove deletes the link itself, not its target.
        if (it->is_regular_file(ignored) || it->is_symlink(ignored))
            std::filesystem::remove(it->path(), ignored);
    }
}

// The stages after the directory was prepared; returns when the build stops.
void runStages(dao::Database& db, BuildWork& work, ItemTables& lists, BuildReport& report)
{
    report.ReportStringOne("Writing Out Keywords");
    writeKeywordFiles(db, work, report, KeywordPass::AllWords);
    if (report.aborted())
        return;

    // Reads back the file that the AllWords pass has just written, so this step has to stay behind
    // that pass.
    switch (searchdb::readWholeFile(work.file(searchdb::KeywordFile.name), work.keywordImage)) {
    case searchdb::ReadStatus::Ok:
        break;
    case searchdb::ReadStatus::NoMemory:
        report.ReportError("Failed Allocate Memory for Keywordtable");
        return;
    default:
        report.ReportError("Failed to Open tblKeywords.tbl");
        return;
    }

    report.ReportStringOne("Setting Up Category Keywords");
    setUpCategories(db, work, report);
    if (report.aborted())
        return;

    report.ReportStringOne("Building Item Search Tables");
    writeItemSearchTables(db, work, lists, report);
    if (report.aborted())
        return;
    if (buildAreaNounPairs(lists) != 0) {
        report.ReportError("Out of memory building Context Item cross tables");
        return;
    }
    if (writeWordPairs(work.file(searchdb::ProductXAreaFile.name), lists.nounToAreas, PairOrder::ValueKey) != 0) {
        report.ReportError("Error Writing tblProductXArea.tbl");
        return;
    }
    if (writeWordPairs(work.file(searchdb::AreaXProductFile.name), lists.areaToNouns, PairOrder::KeyValue) != 0) {
        report.ReportError("Error Writing tblAreaXProduct.tbl");
        return;
    }
    if (writeWordPairs(work.file(searchdb::StyleInTableFile.name), lists.styleInTable, PairOrder::KeyValue) != 0) {
        report.ReportError("Error Writing tblStyleInTable.tbl");
        return;
    }
    if (!writeCharSortTable(db, work, report))
        return;
    if (addTableNouns(lists) != 0) {
        report.ReportError("Out of memory adding area word to Table");
        return;
    }
    // The result -4 gets its own text because the user can cure it by adding keywords to items;
    // other non-zero results are reported as a write error.
    switch (writeWordToTable(work.file(searchdb::WordToTableFile.name), lists.wordToTable)) {
    case 0:
        break;
    case -4:
        report.ReportError("No Nouns found, Add keywords to items");
        return;
    default:
        report.ReportError("Error Writing tblwordtotable.tbl");
        return;
    }

    report.ReportStringOne("Setting up Category Price Size and Date Data");
    loadCategoryDefaults(db, work, report);
    if (report.aborted())
        return;
    report.ReportStringOne("Building Price Size and Date Tables");
    writePriceSizeDateFiles(db, work, report);
    if (report.aborted())
        return;

    // Always, whatever the control's cross-reference switch says.
    const KeywordArrays& keywords = work.keywords;
    // Finds a word's flags in two hops: if findMeaning returns 4 and meaningIndex[4] is 9, the
    // result is flags[9]. An unknown word gives nullopt, which stays distinct from a known word
    // whose flags are 0.
    const WordFlags flags = [&keywords](std::int32_t wordNum) -> std::optional<std::int32_t> {
        const std::ptrdiff_t first = keywords.findMeaning(wordNum);
        if (first < 0)
            return std::nullopt;
        return keywords.flags[static_cast<std::size_t>(keywords.meaningIndex[static_cast<std::size_t>(first)])];
    };
    if (BuildCrossReferenceTables(report, lists.tables, flags, work.searchDirectory) != 0)
        return;
    if (writeTableList(work.file(searchdb::TablesFile.name), lists.tables) != 0) {
        report.ReportError("Error Writing tbltables.tbl");
        return;
    }

    // Has to run before the second writeKeywordFiles call, which receives the same keywords inside
    // work, for its result to reach the files of the WordsInUse pass.
    completeWordsInUse(work.keywords);
    report.ReportStringOne("Writing Out In Use Keywords");
    writeKeywordFiles(db, work, report, KeywordPass::WordsInUse);
    if (report.aborted())
        return;
    report.ReportStringOne("Finished Building Searches");
    // Reached by a complete build only, after its closing text. One skipped row gives "1 row", two
    // give "2 rows".
    if (report.skipped() > 0)
        report.ReportStringTwo(std::to_string(report.skipped()) +
                               (report.skipped() == 1 ? " row" : " rows") + " under a category that is gone skipped");
}

}  // namespace

void DoSeekmill(const BuildSettings& settings, BuildReport& report)
{
    // Clears an abort left by an earlier run with the same report; otherwise the first aborted()
    // check would end this build.
    report.clearAbort();
    // An optional lets the opening fail inside the try block while the opened database stays in
    // scope for the build and the close.
    std::optional<dao::Database> db;
    try {
        db.emplace(openCatalogueDatabase(settings.databasePath));
    } catch (const dao::Error& e) {
        // Why: the file missing, or who has it open (another program, or
        // the host itself when it did not close its own handles).
        report.ReportError("Failed to open Database: " + e.description());
        return;
    } catch (...) {
        report.ReportError("Failed to open Database");
        return;
    }

    report.ReportStringOne("Deleting old searches");
    // The work data and the lists go at the end of this scope, before the
    // database closes, whatever way the build ends.
    {
        BuildWork work;
        ItemTables lists;
        work.pubSetId = settings.pubSetId;
        try {
            work.searchDirectory = nativeDirectory(settings.searchDirectory);
            prepareDirectory(work.searchDirectory);
            runStages(*db, work, lists, report);
        } catch (...) {
            // An empty search directory also ends here. Since the exception goes no further, the
            // close below still runs.
            report.ReportError("Exception In Code Somewhere");
        }
    }
    try {
        // An exception from close is dropped, so the caller learns the outcome from the report
        // alone.
        db->close();
    } catch (...) {
    }
}

}  // namespace orv::seekmill
