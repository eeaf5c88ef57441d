/*
 * Merges one catalogue's keyword, search table and price, size and date files into a master
 * directory that can hold several catalogues. The catalogue's words are loaded first and given
 * master numbers by creating or extending the master dictionary. CatalogueWords then carries that
 * mapping into the table step, which needs it to rewrite head words, words and nouns. Price, size
 * and date records come last and need just the catalogue id. Steps return 0 or a result code, the
 * first nonzero code ends the merge, and files written before that stay as they are.
 */
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "platform/text/codepage.h"
#include "seekmill/lookup.h"
#include "seekmill/master.h"
#include "seekmill/masterfiles.h"
#include "seekmill/resultcodes.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/keywordtable.h"

namespace orv::seekmill {

namespace fs = std::filesystem;
using searchdb::SearchTableRecord;

namespace {

// New words with numbers below this keep their catalogue number in the master. In a master built
// from nothing, the other words are renumbered from here upwards.
constexpr std::int32_t FirstMasterNumber = 100;

// The catalogue's words, one entry per index record in index order, and the
// master number each one takes.
struct CatalogueWords {
    // The raw file bytes are kept after loading because writeKeyword copies records out of them
    // into the master.
    std::string keywordImage;
    searchdb::KeywordTable keywords;
    // This and the next three vectors run in parallel: position i in each describes the same index
    // entry. Entries of one word number must lie next to each other, since the loops below walk
    // from the first one until the number changes.
    std::vector<std::int32_t> wordNum;
    // Position of the entry's record in the keyword file, counted from 0.
    std::vector<std::int32_t> recordNumber;
    std::vector<std::int32_t> flags;
    // Holds -1 until the dictionary step assigns a number, and master() reports such an entry as
    // having none. That is why the search tables can be converted only after that step.
    std::vector<std::int32_t> masterNum;

    // A negative result means the number is not in the index, and the callers test for it before
    // using it as a position.
    std::ptrdiff_t first(std::int32_t catalogueNum) const { return findFirstValue(wordNum, catalogueNum); }
    // Every record of a catalogue word number takes the master number of its
    // first index entry.
    std::optional<std::int32_t> master(std::int32_t catalogueNum) const
    {
        const std::ptrdiff_t i = first(catalogueNum);
        if (i < 0 || masterNum[static_cast<std::size_t>(i)] < 0)
            return std::nullopt;
        return masterNum[static_cast<std::size_t>(i)];
    }
    // Takes the flags of the word's first index entry, even if later spellings carry others. An
    // unknown number gives 0.
    std::int32_t flagsOf(std::int32_t catalogueNum) const
    {
        const std::ptrdiff_t i = first(catalogueNum);
        return i < 0 ? 0 : flags[static_cast<std::size_t>(i)];
    }
};

// Step 1: the texts it reports are its own.
bool loadCatalogueWords(const fs::path& catalogueDir, CatalogueWords& words, BuildReport& report)
{
    // The keyword file must be there, so an absent one ends the merge here, before the master
    // directory is touched.
    switch (searchdb::readWholeFile(fileIn(catalogueDir, searchdb::KeywordFile.name), words.keywordImage)) {
    case searchdb::ReadStatus::Ok:
        break;
    case searchdb::ReadStatus::NoMemory:
        report.ReportError("Failed Alocate Memory for Keywordtable");
        return false;
    default:
        report.ReportError("Failed to Open tblKeywords.tbl");
        return false;
    }
    words.keywords = searchdb::KeywordTable(words.keywordImage);
    std::string index;
    switch (searchdb::readWholeFile(fileIn(catalogueDir, searchdb::WordNumIndexFile.name), index)) {
    case searchdb::ReadStatus::Ok:
        break;
    case searchdb::ReadStatus::NoMemory:
        report.ReportError("Out of memory tblWordNumIndex.tbl");
        return false;
    case searchdb::ReadStatus::ReadFailed:
        report.ReportError("Error Reading tblWordNumIndex.tbl for source");
        return false;
    default:
        report.ReportError("Failed to open source tblWordNumIndex.tbl");
        return false;
    }
    for (const auto& r : searchdb::decodeAll<searchdb::WordNumIndexRecord>(index)) {
        words.wordNum.push_back(r.WordNum);
        words.recordNumber.push_back(r.recordNumber);
    }
    // Sized from the index, not from the keyword file, to stay parallel with wordNum and
    // recordNumber.
    words.flags.assign(words.wordNum.size(), 0);
    words.masterNum.assign(words.wordNum.size(), -1);
    // Copies the flags from keyword order into index order and checks on the way that every
    // keyword record has its index entry.
    for (std::size_t r = 0; r < words.keywords.size(); ++r) {
        const std::int32_t w = words.keywords.wordNum(r);
        std::ptrdiff_t i = words.first(w);
        // Several spellings can share one word number, so the number alone does not identify the
        // entry. With index entries (120, 4) and (120, 9), record 9 of word 120 starts at the
        // first entry, passes it because it names record 4, and stops at the second.
        while (i >= 0 && static_cast<std::size_t>(i) < words.wordNum.size() &&
               words.wordNum[static_cast<std::size_t>(i)] == w &&
               words.recordNumber[static_cast<std::size_t>(i)] != static_cast<std::int32_t>(r))
            ++i;
        // The walk ran off the end, reached another word number, or had no entry to start from:
        // the keyword file and its index do not belong together.
        if (i < 0 || static_cast<std::size_t>(i) >= words.wordNum.size() ||
            words.wordNum[static_cast<std::size_t>(i)] != w) {
            report.ReportError("Failed to find WordIndex source");
            return false;
        }
        words.flags[static_cast<std::size_t>(i)] = words.keywords.flags(r);
    }
    return true;
}

// Brings the stored order to exactly 256 bytes. A longer one is cut and a shorter one is filled
// with zero bytes, so the file written from it and the CharOrder built from it have a fixed size.
std::string characterOrderArea(const searchdb::CharSortTable& table)
{
    std::string area = table.order.substr(0, 256);
    area.resize(256, '\0');
    return area;
}

// One keyword record with a new word number.
bool writeKeyword(searchdb::RecordFileWriter& out, std::string_view image, std::size_t r, std::int32_t wordNum)
{
    // r is a record position, not a word number, and must lie inside the image.
    const std::string_view record = image.substr(r * searchdb::KeywordRecord::Size, searchdb::KeywordRecord::Size);
    // Encodes a pair just to get the number in its stored form. The first four bytes are the
    // number, and the second half is dropped.
    const auto number = searchdb::WordPairRecord{wordNum, 0}.encode();
    // Replaces the first four bytes of the record, its word number, and copies the rest unchanged,
    // so spelling and flags stay as they were.
    return out.writeBytes({number.data(), 4}) && out.writeBytes(record.substr(4));
}

// Must follow the rewrite of the keyword file, whose callback fills the tree with pairs of word
// number and record position.
int writeWordIndex(const fs::path& masterDir, const KeyTree& index)
{
    return detail::rewriteFile(
        fileIn(masterDir, searchdb::WordNumIndexFile.name),
        [&](searchdb::RecordFileWriter& out) { return KeyTreeWritePairs(index, out) == 0; },
        result::CreateWordNumIndex, result::WriteWordNumIndex);
}

// Starts a master from this one catalogue: its character order and its keyword records in their
// old order, with new numbers. Leaves the mapping in words.masterNum for the table step.
int CreateMasterDictionary(const fs::path& masterDir, const fs::path& catalogueDir, CatalogueWords& words)
{
    const auto order = searchdb::readCharSortTable(fileIn(catalogueDir, searchdb::CharSortTableFile.name));
    if (!order)
        return result::OpenCharSortTable;
    const std::string area = characterOrderArea(*order);
    int code = detail::rewriteFile(
        fileIn(masterDir, searchdb::CharSortTableFile.name),
        [&](searchdb::RecordFileWriter& out) { return out.writeMarker() && out.writeBytes(area); },
        result::CreateCharSortTable, result::WriteCharSortTable);
    if (code != 0)
        return code;

    // Numbers are given in keyword record order. Word numbers 250, 40, 250, 300 become 100, 40,
    // 100, 101: 40 lies below the limit and is kept, and the second 250 finds its number already
    // set.
    std::int32_t counter = FirstMasterNumber;
    for (std::size_t r = 0; r < words.keywords.size(); ++r) {
        const std::int32_t w = words.keywords.wordNum(r);
        const std::ptrdiff_t i = words.first(w);
        if (i < 0)
            return result::LookupSourceWordNum;
        // A word met again through another spelling has its number already and must not use up a
        // second one.
        if (words.masterNum[static_cast<std::size_t>(i)] < 0) {
            const std::int32_t m = w < FirstMasterNumber ? w : counter++;
            // Gives the number to all index entries of the word at once, so its spellings stay
            // synonyms in the master.
            for (std::size_t j = static_cast<std::size_t>(i); j < words.wordNum.size() && words.wordNum[j] == w; ++j)
                words.masterNum[j] = m;
        }
    }
    // Filled while the keyword file is written and used afterwards for the index file.
    KeyTree index;
    code = detail::rewriteFile(
        fileIn(masterDir, searchdb::KeywordFile.name),
        [&](searchdb::RecordFileWriter& out) {
            bool ok = true;
            for (std::size_t r = 0; r < words.keywords.size(); ++r) {
                // The dereference relies on the loop above, which returned with an error for a
                // word missing from the index and numbered the others.
                const std::int32_t m = *words.master(words.keywords.wordNum(r));
                // The write stands before "&& ok", so it is still tried after an earlier failure,
                // while ok stays false once it is false.
                ok = writeKeyword(out, words.keywordImage, r, m) && ok;
                KeyTreeInsert(index, m, static_cast<std::int32_t>(r), 0);
            }
            return ok;
        },
        result::CreateKeyword, result::WriteKeyword);
    if (code != 0)
        return code;
    return writeWordIndex(masterDir, index);
}

// Extends an existing master. Words whose spelling it already has, also as a plural, take its
// number, and the others are added. nextFree is the first number not yet used. masterImage holds
// the old keyword file in memory, so that file can be rewritten while its records are copied.
int MergeMasterDictionary(const fs::path& masterDir, const fs::path& catalogueDir, CatalogueWords& words,
                          const std::string& masterImage, std::int32_t nextFree)
{
    const auto order = searchdb::readCharSortTable(fileIn(catalogueDir, searchdb::CharSortTableFile.name));
    if (!order)
        return result::OpenCharSortTable;
    // The catalogue's character order serves both for finding spellings in the master and for
    // placing the new words among the old ones.
    const searchdb::CharOrder charOrder(characterOrderArea(*order));
    const searchdb::KeywordTable master(masterImage);

    // Synonyms that are new to the master share one new number.
    std::map<std::int32_t, std::int32_t> newNumbers;
    std::vector<std::size_t> newWords;  // entries of the catalogue word table
    // Goes by index entry, not by word, because each spelling is looked up on its own: one
    // spelling of a word may be in the master while another is not.
    for (std::size_t i = 0; i < words.wordNum.size(); ++i) {
        const auto r = static_cast<std::size_t>(words.recordNumber[i]);
        // An index entry that points past the keyword records would be read out of range below, so
        // it ends the merge.
        if (r >= words.keywords.size())
            return result::LookupSourceWordNum;
        const std::ptrdiff_t hit =
            findSpellingOrPlural(charOrder, master, words.keywords.spelling(r), words.flags[i]);
        if (hit >= 0) {
            words.masterNum[i] = master.wordNum(static_cast<std::size_t>(hit));
            continue;
        }
        newWords.push_back(i);
        const std::int32_t w = words.wordNum[i];
        // The entry starts out as w itself, which is right for numbers below the limit. From the
        // limit on, the first new spelling takes nextFree and later ones find it in the map. With
        // nextFree at 500, two new spellings of word 120 both get 500, and the next new word gets
        // 501.
        auto [it, added] = newNumbers.try_emplace(w, w);
        if (added && w >= FirstMasterNumber)
            it->second = nextFree++;
        words.masterNum[i] = it->second;
    }
    // Nothing to add, so the master's keyword and index files stay untouched. The mapping in
    // words.masterNum is complete at this point.
    if (newWords.empty())
        return 0;
    // Index order follows word numbers, but the merge below needs the new words in keyword record
    // order, the order it compares them in.
    std::sort(newWords.begin(), newWords.end(),
              [&](std::size_t a, std::size_t b) { return words.recordNumber[a] < words.recordNumber[b]; });

    KeyTree index;
    // Merges two ordered runs, the master's records and the new words, into one keyword file.
    int code = detail::rewriteFile(
        fileIn(masterDir, searchdb::KeywordFile.name),
        [&](searchdb::RecordFileWriter& out) {
            bool ok = true;
            // Position of the next record in the new file. Inserted words shift the old records
            // behind them, so the index is rebuilt for old and new words alike.
            std::int32_t written = 0;
            std::size_t pending = 0;
            auto writeNew = [&] {
                const std::size_t i = newWords[pending++];
                ok = writeKeyword(out, words.keywordImage, static_cast<std::size_t>(words.recordNumber[i]),
                                  words.masterNum[i]) &&
                     ok;
                KeyTreeInsert(index, words.masterNum[i], written++, 0);
            };
            // Before an old record, the new words that sort in front of it are written. A tie is
            // not greater than 0, so the old record goes first. Old "apple" and "pear" with new
            // "fig" give apple, fig, pear at positions 0, 1, 2.
            for (std::size_t m = 0; m < master.size(); ++m) {
                const std::string spelling = master.spelling(m);
                while (pending < newWords.size() &&
                       charOrder.compare(spelling, words.keywords.spelling(static_cast<std::size_t>(
                                                       words.recordNumber[newWords[pending]]))) > 0)
                    writeNew();
                ok = writeKeyword(out, masterImage, m, master.wordNum(m)) && ok;
                KeyTreeInsert(index, master.wordNum(m), written++, 0);
            }
            // New words that sort behind the last master record.
            while (pending < newWords.size())
                writeNew();
            return ok;
        },
        result::CreateKeyword, result::WriteKeyword);
    if (code != 0)
        return code;
    return writeWordIndex(masterDir, index);
}

// ---- Search tables --------------------------------------------------------

// The files of each catalogue table by its key.
using TableParts = std::map<std::int32_t, std::vector<std::string>>;

// A catalogue table's records under master numbers and the catalogue id,
// with the catalogue flags of their descriptive words.
int catalogueTableRecords(const fs::path& catalogueDir, const TableEntry& t, const TableParts& parts,
                          const CatalogueWords& words, std::int32_t catalogueId,
                          std::vector<SearchTableRecord>& records, std::vector<std::int32_t>& flags)
{
    // The caller's vectors are emptied and then filled in step: flags[i] belongs to records[i].
    records.clear();
    flags.clear();
    // t must come from the list renumberNouns returned, because at() throws for a key that has no
    // parts. A table that took in others has several files, read here one after the other.
    for (const std::string& fileName : parts.at(t.key)) {
        std::vector<SearchTableRecord> raw;
        const int code = readSearchRecords(fileIn(catalogueDir, fileName), raw, result::OpenSourceSearchTable,
                                           result::ReadSourceSearchTable);
        if (code != 0)
            return code;
        for (const SearchTableRecord& r : raw) {
            const auto head = words.master(r.headWord);
            const auto word = words.master(r.word);
            // A record whose words have no master number cannot be stored, so it ends the merge
            // and is not skipped.
            if (!head || !word)
                return result::LookupSourceSearchWordNum;
            records.push_back({*head, catalogueId, r.RangeID, r.ProductID, *word});
            flags.push_back(words.flagsOf(r.word));
        }
    }
    return 0;
}

// The catalogue's tables under master nouns. Tables whose nouns meet in one
// master word (two catalogue words matched one master word) become one: the
// first one's key and file name, the records of all of them.
int renumberNouns(TableList& catalogueTables, const CatalogueWords& words, TableParts& parts)
{
    TableList merged;
    parts.clear();
    // Works on a copy of the entry, which can be renumbered and moved while the old list is
    // walked. If tables 3 and 7 both end up under noun 120, table 3 stays with both file names in
    // its parts, and key 7 disappears.
    for (TableEntry t : catalogueTables.entries()) {
        const auto noun = words.master(t.noun);
        if (!noun)
            return result::LookupSourceTablesWordNum;
        t.noun = *noun;
        if (const TableEntry* first = merged.findNoun(t.noun)) {
            parts[first->key].push_back(t.fileName);
            continue;
        }
        // The key and file name are read before the entry is moved away on the next line.
        parts[t.key].push_back(t.fileName);
        merged.append(std::move(t));
    }
    catalogueTables = std::move(merged);
    return 0;
}

// The report goes along to the builder, so a failure is passed on as already reported.
int buildCrossReferences(BuildReport& report, TableList& tables, const MasterWordFlags& flags,
                         const fs::path& masterDir)
{
    return BuildCrossReferenceTables(report, tables, wordFlagsOf(flags), masterDir) == 0 ? 0
                                                                                         : result::AlreadyReported;
}

// The pairs are catalogue id and table key, and they tell a later merge of the same catalogue
// which tables held its records.
int writeManuInTables(const fs::path& masterDir, const KeyTree& list)
{
    return detail::rewriteFile(
        fileIn(masterDir, searchdb::ManuInTablesFileName),
        [&](searchdb::RecordFileWriter& out) { return KeyTreeWritePairs(list, out) == 0; },
        result::OpenMasterManuInTables, result::WriteMasterManuInTables);
}

// Writes the tables of a master that has none yet, keeping the catalogue's table keys and file
// names. The list is taken by value because its nouns are renumbered here, and after
// NoMasterTables mergeIntoMaster passes on the same list it gave MergeMasterTables. Nouns that
// were already renumbered would be looked up wrongly.
int CreateMasterTables(const CatalogueWords& words, TableList catalogueTables, const fs::path& masterDir,
                       const fs::path& catalogueDir, std::int32_t catalogueId, bool buildXrefs, BuildReport& report)
{
    TableParts parts;
    int code = renumberNouns(catalogueTables, words, parts);
    if (code != 0)
        return code;
    MasterLists lists;
    for (const TableEntry& t : catalogueTables.entries())
        KeyTreeInsert(lists.catInTables, catalogueId, t.key, 0);
    if ((code = writeManuInTables(masterDir, lists.catInTables)) != 0)
        return code;
    // The entries are changed in place, and the states set here reach the cross reference step and
    // the table list on disk.
    for (TableEntry& t : catalogueTables.entries()) {
        t.state = TableEntry::Pending;
        t.storedFlag = 1;
        KeyTreeInsert(lists.wordToTable, t.noun, t.key, 0);
        std::vector<SearchTableRecord> records;
        std::vector<std::int32_t> flags;
        if ((code = catalogueTableRecords(catalogueDir, t, parts, words, catalogueId, records, flags)) != 0)
            return code;
        for (std::size_t i = 0; i < records.size(); ++i)
            collectRecord(records[i], flags[i], t, false, lists);
        if ((code = writeSearchTable(fileIn(masterDir, t.fileName), records)) != 0)
            return code;
    }
    // Read from the master directory, so the dictionary step must have written its keyword file
    // before.
    MasterWordFlags masterFlags;
    if ((code = LoadMasterWordFlags(masterDir, masterFlags)) != 0)
        return code;
    if (buildXrefs && (code = buildCrossReferences(report, catalogueTables, masterFlags, masterDir)) != 0)
        return code;
    // Comes after the cross references because that step receives the list for writing. When none
    // are built, the tables are stored as Pending.
    if ((code = writeMasterTableList(masterDir, catalogueTables)) != 0)
        return code;
    if (!lists.wordToTable.empty()) {
        code = detail::rewriteFile(
            fileIn(masterDir, searchdb::WordToTableFile.name),
            [&](searchdb::RecordFileWriter& out) { return KeyTreeWritePairsWithFlag(lists.wordToTable, out) == 0; },
            result::OpenMasterWordToTable, result::WriteMasterWordToTable);
        if (code != 0 || (code = rebuildProductAreaPairs(masterDir, masterFlags)) != 0)
            return code;
    }
    // Without style pairs no file is written, so a later merge has to accept that it is absent.
    if (!lists.styleInTable.empty()) {
        code = detail::rewriteFile(
            fileIn(masterDir, searchdb::StyleInTableFile.name),
            [&](searchdb::RecordFileWriter& out) { return KeyTreeWritePairs(lists.styleInTable, out) == 0; },
            result::OpenMasterStyleInTable, result::WriteMasterStyleInTable);
    }
    return code;
}

// Keeps the entries of the tables this merge did not rewrite: the lists
// already hold everything the rewritten tables' records give, and an old
// entry of a rewritten table may belong to a record that left it. A table
// still waiting for its cross references from an earlier merge keeps its
// entries too.
int CarryOverWordTableEntries(const fs::path& masterDir, const TableList& tables,
                              const std::set<std::int32_t>& rewritten, MasterLists& lists)
{
    // An entry survives if its table is not deleted or marked for it and was not rewritten in this
    // merge.
    auto carried = [&](const TableEntry& t) {
        return t.state != TableEntry::ToDelete && t.state != TableEntry::Deleted && !rewritten.contains(t.key);
    };
    std::vector<std::string> raw;
    bool missing = false;
    int code = readRecords(fileIn(masterDir, searchdb::WordToTableFile.name), searchdb::WordToTableRecord::Size,
                           raw, missing, result::OpenMasterWordToTable);
    if (code != 0)
        return code;
    // Every master with tables needs this file, so its absence is an error, unlike that of the
    // style file below.
    if (missing)
        return result::OpenMasterWordToTable;
    for (const std::string& b : raw) {
        const auto r = searchdb::WordToTableRecord::decode(std::span<const char, 9>(b.data(), 9));
        const TableEntry* t = tables.findKey(r.tableKey);
        // An entry for a table the list does not know means the two files disagree. The merge
        // stops and does not drop the entry silently.
        if (!t)
            return result::TableNotInTables;
        // The stored flag is carried along as it was.
        if (carried(*t))
            KeyTreeInsert(lists.wordToTable, r.word, r.tableKey, r.flag);
    }
    code = readRecords(fileIn(masterDir, searchdb::StyleInTableFile.name), searchdb::WordPairRecord::Size, raw,
                       missing, result::OpenMasterStyleInTable);
    if (code != 0)
        return code;
    // The absence of this file is not tested, since CreateMasterTables leaves it out when there
    // are no style pairs.
    for (const std::string& b : raw) {
        const auto r = searchdb::WordPairRecord::decode(std::span<const char, 8>(b.data(), 8));
        const TableEntry* t = tables.findKey(r.first);
        if (!t)
            return result::TableNotInTables;
        if (carried(*t))
            KeyTreeInsert(lists.styleInTable, r.first, r.second, 0);
    }
    return 0;
}

// A name for a table new to the master that no master table has yet.
std::string freeTableName(const TableList& master, const TableEntry& t, std::int32_t key)
{
    // Folds the letters A to Z and leaves other bytes alone, so two names that differ just in the
    // case of these letters count as the same.
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
        return s;
    };
    // Looks at all entries, deleted ones included. The new table must not be in the list yet, or
    // it would clash with itself.
    const bool clash = std::any_of(master.entries().begin(), master.entries().end(),
                                   [&](const TableEntry& e) { return lower(e.fileName) == lower(t.fileName); });
    if (!clash)
        return t.fileName;
    // Key 12 gives the suffix "_12". It counts towards the length of the noun part, so the stem is
    // cut to SearchTableNounLength less three characters. The name must consist of the prefix, a
    // stem and a four-character extension.
    const std::string suffix = "_" + std::to_string(key);
    // Cut by characters of the stored (Windows-1252) form, never inside a
    // UTF-8 sequence.
    std::string stem = text::toCp1252(std::string_view(t.fileName).substr(
        searchdb::SearchTablePrefix.size(), t.fileName.size() - searchdb::SearchTablePrefix.size() - 4));
    stem = stem.substr(0, searchdb::SearchTableNounLength - suffix.size());
    return std::string(searchdb::SearchTablePrefix) + text::fromCp1252(stem) + suffix + ".tbl";
}

// Adds or replaces this catalogue's records in an existing master. Returns NoMasterTables before
// writing a file if the master has no tables, which the caller answers with CreateMasterTables.
// The catalogue list is taken by value so that the caller's copy keeps its catalogue nouns for
// that second call.
int MergeMasterTables(const CatalogueWords& words, TableList catalogueTables, TableList& masterTables,
                      const fs::path& masterDir, const fs::path& catalogueDir, std::int32_t catalogueId,
                      bool buildXrefs, BuildReport& report)
{
    MasterWordFlags masterFlags;
    int code = LoadMasterWordFlags(masterDir, masterFlags);
    TableParts parts;
    if (code != 0 || (code = renumberNouns(catalogueTables, words, parts)) != 0)
        return code;
    MasterLists lists;
    std::vector<ManuInTablesRecord> manuIn;
    if ((code = readManuInTables(masterDir, manuIn)) != 0)
        return code;
    for (const ManuInTablesRecord& r : manuIn) {
        // Entries of other catalogues are carried over as they are. Those of this catalogue are
        // used to find the tables it was in before.
        if (r.catalogueId != catalogueId) {
            KeyTreeInsert(lists.catInTables, r.catalogueId, r.tableKey, 0);
            continue;
        }
        // State 2 marks a table that held records of this catalogue. Tables with a negative state
        // are left alone.
        for (TableEntry& t : masterTables.entries()) {
            if (t.key == r.tableKey && t.state >= 0)
                t.state = 2;
        }
    }
    if (masterTables.empty())
        return result::NoMasterTables;

    TableMerge m{masterDir, catalogueId, masterFlags, lists};
    // Keys of the tables written in this merge. CarryOverWordTableEntries uses them to leave out
    // the old entries of those tables.
    std::set<std::int32_t> rewritten;
    for (const TableEntry& c : catalogueTables.entries()) {
        std::vector<SearchTableRecord> records;
        std::vector<std::int32_t> flags;
        if ((code = catalogueTableRecords(catalogueDir, c, parts, words, catalogueId, records, flags)) != 0)
            return code;
        auto& entries = masterTables.entries();
        // Master and catalogue tables are matched by master noun, not by key or file name. A
        // deleted table is passed over, so its noun gets a new entry with a new key.
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const TableEntry& e) { return e.noun == c.noun && e.state != TableEntry::Deleted; });
        if (it == entries.end()) {
            TableEntry added;
            // One more than the last key, which relies on the list being in ascending key order.
            added.key = entries.empty() ? 1 : entries.back().key + 1;
            added.noun = c.noun;
            added.fileName = freeTableName(masterTables, c, added.key);
            masterTables.append(std::move(added));
            // Appending can move the entries in memory, so the iterator is taken anew.
            it = entries.end() - 1;
        }
        it->state = TableEntry::Pending;
        rewritten.insert(it->key);
        if ((code = rewriteMasterTable(m, *it, &records, &flags, false)) != 0)
            return code;
    }
    // Tables still in state 2 held records of this catalogue before, but the catalogue no longer
    // has a table for their noun. They are rewritten without new records.
    for (TableEntry& t : masterTables.entries()) {
        if (t.state != 2)
            continue;
        rewritten.insert(t.key);
        if ((code = rewriteMasterTable(m, t, nullptr, nullptr, false)) != 0)
            return code;
    }
    if (buildXrefs && (code = buildCrossReferences(report, masterTables, masterFlags, masterDir)) != 0)
        return code;
    if ((code = writeMasterTableList(masterDir, masterTables)) != 0)
        return code;
    // The order matters: the old entries must be in the lists before the word table files are
    // written from them. It also follows the cross reference step, so it sees the table states as
    // they are after it.
    if ((code = CarryOverWordTableEntries(masterDir, masterTables, rewritten, lists)) != 0 ||
        (code = writeWordTableFiles(lists, masterDir)) != 0 ||
        (code = rebuildProductAreaPairs(masterDir, masterFlags)) != 0)
        return code;
    if (!lists.catInTables.empty())
        code = writeManuInTables(masterDir, lists.catInTables);
    return code;
}

// One of the record files merged by catalogue id, with the fixed length of its records.
struct PriceSizeDateFile {
    std::string_view name;
    std::size_t recordSize;
};
constexpr PriceSizeDateFile PriceSizeDateFiles[] = {{searchdb::PriceFile.name, searchdb::PriceFile.recordSize},
                                                    {searchdb::SizeFile.name, searchdb::SizeFile.recordSize},
                                                    {searchdb::DateFile.name, searchdb::DateFile.recordSize}};

// Replaces this catalogue's records in the three files and keeps those of other catalogues.
// Running it again with the same input gives the same files.
int MergePriceSizeDate(const fs::path& masterDir, const fs::path& catalogueDir, std::int32_t catalogueId)
{
    for (const PriceSizeDateFile& f : PriceSizeDateFiles) {
        std::vector<std::string> catalogue;
        std::vector<std::string> master;
        bool missing = false;
        // A missing file is not treated as an error on either side. writeItemFile deletes a file
        // that gets no records, so a catalogue without prices, for example, has none.
        int code = readRecords(fileIn(catalogueDir, f.name), f.recordSize, catalogue, missing,
                               result::ReadSourcePriceSizeDate);
        if (code != 0)
            return code;
        const fs::path target = fileIn(masterDir, f.name);
        if ((code = readRecords(target, f.recordSize, master, missing, result::ReadMasterPriceSizeDate)) != 0)
            return code;
        std::vector<std::string> merged;
        // Keeps the file grouped by catalogue id. Master ids 1, 2, 2, 5 merged with three records
        // for catalogue 2 give 1, 2, 2, 2, 5: the lower ids, the new records, then the higher ids.
        // The old records with id 2 match neither loop and drop out.
        for (const std::string& r : master) {
            if (catalogueIdOf(r) < catalogueId)
                merged.push_back(r);
        }
        for (std::string& r : catalogue) {
            setCatalogueId(r, catalogueId);
            merged.push_back(std::move(r));
        }
        for (const std::string& r : master) {
            if (catalogueIdOf(r) > catalogueId)
                merged.push_back(r);
        }
        // An empty result is stored as no file at all, so an older master file has to go.
        if (merged.empty()) {
            if (removeMasterFile(target) != 0)
                return result::CreateMasterPriceSizeDate;
            continue;
        }
        code = writeRecordStrings(target, merged, result::CreateMasterPriceSizeDate,
                                  result::WriteMasterPriceSizeDate);
        // A failed rename is reported under the same code as a file that could not be created.
        if (code == result::RenameFailed)
            code = result::CreateMasterPriceSizeDate;
        if (code != 0)
            return code;
    }
    return 0;
}

// Chooses between starting a master and extending one. In both cases the dictionary comes before
// the tables, because the tables are written with the numbers it assigns.
int mergeIntoMaster(const fs::path& masterDir, const fs::path& catalogueDir, std::int32_t catalogueId,
                    bool buildXrefs, BuildReport& report)
{
    CatalogueWords words;
    if (!loadCatalogueWords(catalogueDir, words, report))
        return result::AlreadyReported;
    // Both table lists are checked before any master file is written.
    TableList catalogueTables;
    int code = readMasterTableList(fileIn(catalogueDir, searchdb::TablesFile.name), catalogueTables,
                                   result::OpenSourceTables, result::ReadSourceTables);
    // A catalogue without tables is refused here, so it cannot empty the master's tables.
    if (code == 0 && catalogueTables.empty())
        code = result::ReadSourceTables;
    if (code != 0)
        return code;

    std::error_code ec;
    // True just when the directory was made now. False covers both an existing directory and a
    // failure, and after a failure the writes that follow return their own codes.
    const bool created = fs::create_directory(masterDir, ec);
    std::string masterImage;
    bool existing = false;
    if (!created) {
        switch (searchdb::readWholeFile(fileIn(masterDir, searchdb::KeywordFile.name), masterImage)) {
        case searchdb::ReadStatus::Ok:
            // A keyword file without records gives no base for new numbers.
            existing = masterImage.size() >= searchdb::KeywordRecord::Size;
            break;
        case searchdb::ReadStatus::NoMemory:
            report.ReportError("Failed Alocate Memory for Keywordtable");
            return result::AlreadyReported;
        default:
            break;
        }
    }
    // Also taken for a directory that exists but has no keyword file.
    if (!existing) {
        if ((code = CreateMasterDictionary(masterDir, catalogueDir, words)) != 0)
            return code;
        if ((code = CreateMasterTables(words, catalogueTables, masterDir, catalogueDir, catalogueId, buildXrefs,
                                       report)) != 0)
            return code;
        return MergePriceSizeDate(masterDir, catalogueDir, catalogueId);
    }

    TableList masterTables;
    const int masterListCode = readMasterTableList(fileIn(masterDir, searchdb::TablesFile.name), masterTables,
                                                   result::OpenDestTables, result::ReadDestTables);
    if (masterListCode == result::ReadDestTables)
        return masterListCode;
    std::string index;
    switch (searchdb::readWholeFile(fileIn(masterDir, searchdb::WordNumIndexFile.name), index)) {
    case searchdb::ReadStatus::Ok:
        break;
    case searchdb::ReadStatus::NoMemory:
        report.ReportError("Out of memory Master tblWordNumIndex.tbl");
        return result::AlreadyReported;
    case searchdb::ReadStatus::ReadFailed:
        report.ReportError("Error Reading tblWordNumIndex.tbl for Master");
        return result::AlreadyReported;
    default:
        report.ReportError("Failed to open Master tblWordNumIndex.tbl");
        return result::AlreadyReported;
    }
    const auto indexRecords = searchdb::decodeAll<searchdb::WordNumIndexRecord>(index);
    // The index is in word number order, so its last entry gives the highest number in use: 512
    // there makes 513 the next free one.
    const std::int32_t nextFree = indexRecords.empty() ? FirstMasterNumber : indexRecords.back().WordNum + 1;
    if ((code = MergeMasterDictionary(masterDir, catalogueDir, words, masterImage, nextFree)) != 0)
        return code;
    if (masterListCode != 0)
        return masterListCode;
    code = MergeMasterTables(words, catalogueTables, masterTables, masterDir, catalogueDir, catalogueId, buildXrefs,
                             report);
    // The master has a dictionary but no tables, so the tables are made as for a new master, with
    // the numbers just merged.
    if (code == result::NoMasterTables)
        code = CreateMasterTables(words, catalogueTables, masterDir, catalogueDir, catalogueId, buildXrefs, report);
    if (code != 0)
        return code;
    return MergePriceSizeDate(masterDir, catalogueDir, catalogueId);
}

}  // namespace

// Entry point of the merge, which reports the outcome and returns nothing. Running out of memory
// becomes a result code, while other exceptions pass on to the caller.
void MergeCatalogueIntoMaster(const fs::path& masterDir, const fs::path& catalogueDir, std::int32_t catalogueId,
                              bool buildXrefs, BuildReport& report)
{
    int code = result::NoMemory;
    try {
        code = mergeIntoMaster(masterDir, catalogueDir, catalogueId, buildXrefs, report);
    } catch (const std::bad_alloc&) {
        code = result::NoMemory;
    }
    if (code == 0)
        report.ReportStringOne("Copy keywords to master completed");
    else
        ReportResultCode([&](std::string_view t) { report.ReportError(t); }, code);
}

}  // namespace orv::seekmill
