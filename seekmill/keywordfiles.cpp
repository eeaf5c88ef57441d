/*
 * Exports the dictionary tables to the search files and works out which words are in use.
 * writeKeywordFiles runs twice over the arrays in BuildWork: the AllWords pass loads them and
 * writes the full files, and the WordsInUse pass reuses them, so it must come second, with
 * completeWordsInUse before it to finish the marks. Within a pass the keyword file comes first,
 * because it assigns the record numbers that the WordNum index stores. writeCharSortTable stands
 * apart and touches none of those arrays.
 */
#include "seekmill/keywordfiles.h"

#include <new>

#include "platform/text/codepage.h"
#include "seekmill/recordsets.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/records.h"

namespace orv::seekmill {

namespace {

// The first test accepts flags that share a bit with AlwaysInUse. The second needs equality:
// PartPhrase together with another bit does not start in use unless the first test accepts it.
bool startsInUse(std::int32_t flags)
{
    return (flags & wordtype::AlwaysInUse) != 0 || flags == wordtype::PartPhrase;
}

// Pass 0's first step: the WordID-order arrays. False after a reported failure.
bool loadKeywordArrays(dao::Database& db, KeywordArrays& keywords, BuildReport& report)
{
    keywords.dropIndex();
    rsKeyWords rs(db);
    try {
        rs.open(query::KeywordsByWordId);
    } catch (const dao::Error&) {
        report.ReportError("Failed to open tblKeyWords BY WordID");
        return false;
    }
    if (!rs.isEOF()) {
        // DAO counts the records visited so far, so recordCount is complete only after a move to
        // the last one. The EOF test comes first because moving within an empty recordset is an
        // error.
        rs.moveLast();
        rs.moveFirst();
    }
    const int n = rs.recordCount();
    if (n == 0) {
        rs.close();
        report.ReportError("No Keywords Defined");
        return false;
    }
    try {
        const auto size = static_cast<std::size_t>(n);
        // The arrays are parallel: one index stands for the same word in wordIds, flags, wordNums,
        // recordNumbers and inUse. The two meaning arrays have the same length but follow WordNum
        // order, and writeWordNumIndex fills them.
        keywords.wordIds.assign(size, 0);
        keywords.flags.assign(size, 0);
        keywords.wordNums.assign(size, 0);
        keywords.recordNumbers.assign(size, 0);
        keywords.inUse.assign(size, false);
        keywords.meaningWordNums.assign(size, 0);
        keywords.meaningIndex.assign(size, 0);
    } catch (const std::bad_alloc&) {
        // An allocation may fail after some arrays have already been resized. Resetting the whole
        // object avoids leaving arrays of different lengths behind.
        keywords = {};
        report.ReportError("Failed alloc memory for kwd arrays");
        return false;
    }
    report.ReportCountOne(n);
    // Both limits matter: the arrays were sized from the earlier count, and the recordset decides
    // when the rows end. The query's WordID order becomes the order of wordIds.
    for (std::size_t i = 0; !rs.isEOF() && i < keywords.size(); rs.moveNext(), ++i) {
        keywords.wordIds[i] = rs.WordID;
        keywords.flags[i] = rs.Flags;
        keywords.wordNums[i] = rs.WordNum;
        keywords.inUse[i] = startsInUse(rs.Flags);
    }
    return true;
}

// "tblkeyword.tbl" in the database's keyword order. False after a reported
// failure.
bool writeKeywordFile(dao::Database& db, BuildWork& work, BuildReport& report, bool inUseOnly)
{
    KeywordArrays& keywords = work.keywords;
    rsKeyWords rs(db);
    try {
        rs.openForwardOnly(query::KeywordsByKeyWord);
    } catch (const dao::Error&) {
        report.ReportError("Failed to open tblKeyWords BY KeyWord");
        return false;
    }
    searchdb::RecordFileWriter out;
    if (!out.create(work.file(searchdb::KeywordFile.name))) {
        report.ReportError("Failed to create tblkeyword.tbl");
        return false;
    }
    bool written = true;
    std::int32_t recordNumber = 0;
    for (; !rs.isEOF(); rs.moveNext()) {
        // Rows arrive in keyword order while the arrays are in WordID order, so the word's array
        // index has to be looked up for each row.
        const std::ptrdiff_t i = keywords.findWordId(rs.WordID);
        if (i < 0) {
            out.close();
            rs.close();
            report.ReportError("Failed to Find Word Index");
            return false;
        }
        const auto at = static_cast<std::size_t>(i);
        // A skipped word keeps the record number of the earlier pass. That stale number stays out
        // of the index because writeWordNumIndex skips by the same test; the two conditions must
        // stay alike.
        if (inUseOnly && !keywords.inUse[at])
            continue;
        // The write stands before "&& written" so that it still runs after an earlier failure,
        // while written stays false once it has been false.
        written = out.write(searchdb::KeywordRecord{rs.WordNum, rs.Flags, rs.KeyWord}) && written;
        // Numbers start at 0 and count written records, not rows. With words A, B and C and B not
        // in use, the second pass gives A 0 and C 1.
        keywords.recordNumbers[at] = recordNumber++;
    }
    // close is called first for the same reason: the file gets closed after a failed write too,
    // and a failing close also makes the result false.
    written = out.close() && written;
    if (!written) {
        report.ReportError("Problem Writing to a file while Building Keywords");
        return false;
    }
    keywords.index();
    return true;
}

// "tblWordNumIndex.tbl" in WordNum order, and the meaning order. False after
// a reported failure.
bool writeWordNumIndex(dao::Database& db, BuildWork& work, BuildReport& report, bool inUseOnly)
{
    KeywordArrays& keywords = work.keywords;
    rsKeyWords rs(db);
    try {
        rs.openForwardOnly(query::KeywordsByWordNum);
    } catch (const dao::Error&) {
        report.ReportError("Failed to open tblKeyWords BY WordNum");
        return false;
    }
    searchdb::RecordFileWriter out;
    if (!out.create(work.file(searchdb::WordNumIndexFile.name))) {
        report.ReportError("Failed to create tblWordNumIndex.tbl");
        return false;
    }
    bool written = true;
    // k is the position in WordNum order and advances for skipped words too, so the meaning arrays
    // are filled without gaps in both passes.
    for (std::size_t k = 0; !rs.isEOF(); rs.moveNext(), ++k) {
        const std::ptrdiff_t i = keywords.findWordId(rs.WordID);
        // The check on k guards the meaning arrays, which were sized in the first pass, against a
        // query that now returns more rows.
        if (i < 0 || k >= keywords.size()) {
            out.close();
            rs.close();
            report.ReportError("Failed to Find Word Index for wordnum");
            return false;
        }
        const auto at = static_cast<std::size_t>(i);
        if (!inUseOnly || keywords.inUse[at])
            written = out.write(searchdb::WordNumIndexRecord{rs.WordNum, keywords.recordNumbers[at]}) && written;
        // Rows with WordNum 100, 205 and 205 whose words sit at array indexes 7, 2 and 9 give
        // meaningWordNums 100, 205, 205 and meaningIndex 7, 2, 9. Words that share a WordNum thus
        // lie side by side.
        keywords.meaningWordNums[k] = rs.WordNum;
        keywords.meaningIndex[k] = static_cast<std::int32_t>(i);
    }
    written = out.close() && written;
    if (!written) {
        report.ReportError("Problem Writing to a file while Building Keywords");
        return false;
    }
    keywords.index();
    return true;
}

}  // namespace

// A failure while loading or writing the keyword file ends the pass before the index is written,
// since the index would refer to records that may be absent.
void writeKeywordFiles(dao::Database& db, BuildWork& work, BuildReport& report, KeywordPass pass)
{
    if (pass == KeywordPass::AllWords && !loadKeywordArrays(db, work.keywords, report))
        return;
    const bool inUseOnly = pass == KeywordPass::WordsInUse;
    if (writeKeywordFile(db, work, report, inUseOnly))
        writeWordNumIndex(db, work, report, inUseOnly);
}

// One sweep is enough: synonyms share a WordNum, so the first word found in use marks its whole
// group, including members at lower indexes that the loop has already passed.
void completeWordsInUse(KeywordArrays& keywords)
{
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        if (keywords.wordNums[i] <= LastSystemWordNum)
            keywords.markWord(i);
        if (!keywords.inUse[i])
            continue;
        const std::int32_t wordNum = keywords.wordNums[i];
        const std::ptrdiff_t first = keywords.findMeaning(wordNum);
        if (first < 0)
            continue;
        // Walks the run of equal WordNums from its first position. In the order 100, 205, 205 a
        // search for 205 starts at position 1 and marks the words that positions 1 and 2 refer to.
        for (auto k = static_cast<std::size_t>(first);
             k < keywords.meaningWordNums.size() && keywords.meaningWordNums[k] == wordNum; ++k)
            keywords.markWord(static_cast<std::size_t>(keywords.meaningIndex[k]));
    }
}

bool writeCharSortTable(dao::Database& db, const BuildWork& work, BuildReport& report)
{
    rsCharsort rs(db);
    try {
        rs.openForwardOnly(query::CharSortOrder);
    } catch (const dao::Error&) {
        report.ReportError("Failed to open tblCharSortOrder");
        return false;
    }
    searchdb::RecordFileWriter out;
    if (!out.create(work.file(searchdb::CharSortTableFile.name))) {
        report.ReportError("Failed to create file tblCharSortOrder.tbl");
        return false;
    }
    // The marker goes in before the rows, and its result seeds the flag, so a failed marker makes
    // the function return false even when the rows are written.
    bool written = out.writeMarker();
    for (; !rs.isEOF(); rs.moveNext()) {
        // The database holds UTF-8; the file holds the character's
        // Windows-1252 byte.
        const std::string bytes = text::toCp1252(rs.Character);
        // Exactly one byte goes out per row, which keeps a character's place in the file equal to
        // its row. From a longer text the first byte is taken.
        const char c = bytes.empty() ? '\0' : bytes.front();
        written = out.writeBytes({&c, 1}) && written;
    }
    written = out.close() && written;
    if (!written) {
        report.ReportError("Write failed tblCharSortOrder.tbl");
        return false;
    }
    return true;
}

}  // namespace orv::seekmill
