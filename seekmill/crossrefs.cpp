/*
 * Turns each search table that is due into numbered word sets and the pairings between them.
 * BuildCrossReferenceTables walks the table list and hands each due table to buildTable, which
 * reads the records in runs sharing catalogue, range and product and gathers the words of the
 * table's noun into two arrays. At the end of a run, finishGroup numbers the subsets of both
 * arrays and then pairs them, in that order, because the pairing reads the fresh numbers. The
 * results pile up in four trees that are written out once the whole table has been read. One
 * TableWork serves all tables of a walk, so it must be reset between them.
 */
#include "seekmill/crossrefs.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "seekmill/lookup.h"
#include "shared/searchdb/byteorder.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/records.h"

namespace orv::seekmill {

// The views point at string literals, so they stay valid after the call. A code without a case,
// such as 9, gives an empty view.
std::string_view xref::text(int code)
{
    switch (code) {
    case OpenTable:
        return "Failed to open table for input";
    case LostWordNum:
        return "Lost Dnum Reference";
    case TooManyAreaWords:
        return "Context Words for a Record exceed 16";
    case TooManyStyleWords:
        return "Style Words for a Record exceed 16";
    case NoMemory:
        return "Out of memory building Xref Tables";
    case SuperBlockLookup:
        return "Error in SuperBlock Lookup";
    case OpenXrefFile:
        return "Failed to Open Xref File";
    case WriteXrefFile:
        return "Failed to write to xref file";
    case BackupXrefFile:
        return "Problem Backing Up xref file";
    default:
        return {};
    }
}

// Walks the masks upwards, so the mask without its highest bit is smaller and already has its
// number. With words {9, 5} and counter 1, sorting gives {5, 9}: mask 1 is (0, 5) and gets 1, mask
// 2 is (0, 9) and gets 2, mask 3 is (1, 9) and gets 3. A later group {9} finds (0, 9) again and
// reuses 2. The words must be distinct, or one set would be numbered under several keys.
int NumberWordSets(std::int32_t* words, int count, std::int32_t& counter, std::int32_t* numbers, KeyTree& numbering)
{
    // The order makes a set's key independent of the order its words were read in. The caller's
    // array stays sorted, and AddWordSetPairs relies on that to match bit k to word k.
    std::sort(words, words + count);
    numbers[0] = 0;
    const std::uint32_t end = 1u << count;
    for (std::uint32_t m = 1; m < end; ++m) {
        // The search for the highest bit ends because m is never 0 here.
        int high = 31;
        while (!(m & (1u << high)))
            --high;
        const std::int32_t parent = numbers[m & ~(1u << high)];
        std::int32_t stored = 0;
        if (KeyTreeFindOrAdd(numbering, parent, words[high], counter, stored) != KeyTreeOk)
            return -1;
        // Getting the counter's own value back means the set was new and has used that number up;
        // a known set returns a smaller one.
        if (stored == counter)
            ++counter;
        numbers[m] = stored;
    }
    return 0;
}

// The full other mask has no word outside it and adds nothing, so n other words give n * 2^(n-1)
// inserts for each mask of the first kind. With maxMask 1 and two other words that is 2 * 4 = 8. A
// failure leaves the triples inserted so far in the tree.
int AddWordSetPairs(const std::int32_t* numbers, std::uint32_t maxMask, const std::int32_t* otherNumbers,
                    std::uint32_t otherMaxMask, const std::int32_t* otherWords, int otherCount, KeyTree& pairs)
{
    for (std::uint32_t s = 0; s <= maxMask; ++s)
        for (std::uint32_t a = 0; a <= otherMaxMask; ++a)
            for (int k = 0; k < otherCount; ++k) {
                if (a & (1u << k))
                    continue;
                if (KeyTreeInsert(pairs, numbers[s], otherNumbers[a], otherWords[k]) != KeyTreeOk)
                    return xref::NoMemory;
            }
    return 0;
}

namespace {

// The state of one table's walk: the trees and counters last for the table, the word arrays and
// their counts for one group, and the flag cache for the life of the object.
struct TableWork {
    KeyTree areaNumbering;
    KeyTree styleNumbering;
    KeyTree areaToStyle;
    KeyTree styleToArea;
    // Counting starts at 1 because 0 stands for the empty set, the parent of every one-word set.
    std::int32_t areaCounter = 1;
    std::int32_t styleCounter = 1;
    // Set numbers by mask; only the first 2^n entries of a group are used,
    // so they are not cleared between groups.
    std::vector<std::int32_t> areaNumbers = std::vector<std::int32_t>(std::size_t{1} << xref::MaxWords);
    std::vector<std::int32_t> styleNumbers = std::vector<std::int32_t>(std::size_t{1} << xref::MaxWords);
    // The flags of the word numbers below FlagsCached met so far (Unknown
    // until asked, NoFlags for a number without an entry): a table's
    // records ask for the same few thousand words again and again, and the
    // flags stay the same through the walk.
    static constexpr std::int32_t FlagsCached = 1 << 16;
    // Both markers lie outside the 32-bit range, so no real flag value can be mistaken for them.
    static constexpr std::int64_t Unknown = std::int64_t(1) << 40;
    static constexpr std::int64_t NoFlags = Unknown + 1;
    std::vector<std::int64_t> flagsOf;
    std::optional<std::int32_t> wordFlags(const WordFlags& flags, std::int32_t word)
    {
        // Numbers outside the cache, negative ones included, are asked for each time; this also
        // keeps the index below in range.
        if (word < 0 || word >= FlagsCached)
            return flags(word);
        if (flagsOf.empty())
            flagsOf.assign(std::size_t(FlagsCached), Unknown);
        std::int64_t& known = flagsOf[std::size_t(word)];
        if (known == Unknown) {
            const std::optional<std::int32_t> f = flags(word);
            known = f ? std::int64_t(*f) : NoFlags;
        }
        if (known == NoFlags)
            return std::nullopt;
        return static_cast<std::int32_t>(known);
    }
    // The group's words in reading order until finishGroup sorts them; only the first nA and nS
    // entries count.
    std::array<std::int32_t, xref::MaxWords> area{};
    std::array<std::int32_t, xref::MaxWords> style{};
    int nA = 0;
    int nS = 0;

    // Ready for the next table; the room of the trees stays.
    void reset()
    {
        // Trees and counters must restart together, since the numbers in the trees come from the
        // counters. The flag cache is kept, so a reused object has to be given the same flags
        // source.
        KeyTreeFree(areaNumbering);
        KeyTreeFree(styleNumbering);
        KeyTreeFree(areaToStyle);
        KeyTreeFree(styleToArea);
        areaCounter = 1;
        styleCounter = 1;
        nA = 0;
        nS = 0;
    }

    // Closes the current group. With no words of either kind it adds nothing, so the call before
    // the first group is harmless. The counts return to 0 only on success; after a failure the
    // caller gives up the table.
    int finishGroup()
    {
        if (nA > 0 && NumberWordSets(area.data(), nA, areaCounter, areaNumbers.data(), areaNumbering) != 0)
            return xref::NoMemory;
        if (nS > 0 && NumberWordSets(style.data(), nS, styleCounter, styleNumbers.data(), styleNumbering) != 0)
            return xref::NoMemory;
        // NumberWordSets is skipped for a kind without words, yet the pairing below still reads
        // entry 0 as its empty set.
        areaNumbers[0] = 0;
        styleNumbers[0] = 0;
        // Three words give the masks 0 to 7; no words give just mask 0. Area words without style
        // words are therefore still paired, with style set 0.
        const std::uint32_t maxA = (1u << nA) - 1;
        const std::uint32_t maxS = (1u << nS) - 1;
        if (nA > 0) {
            if (const int r = AddWordSetPairs(styleNumbers.data(), maxS, areaNumbers.data(), maxA, area.data(), nA,
                                              styleToArea))
                return r;
        }
        if (nS > 0) {
            if (const int r = AddWordSetPairs(areaNumbers.data(), maxA, styleNumbers.data(), maxS, style.data(), nS,
                                              areaToStyle))
                return r;
        }
        nA = 0;
        nS = 0;
        return 0;
    }
};

std::string lowerCase(std::string s)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Writes one cross-reference file through its backup name; an empty tree
// writes nothing and removes an older file of the name. `before`: the
// names (lower case) the directory held when the walk began; a name neither
// among them nor present in its own spelling has no older file to back up,
// which spares a look-up in every letter case per file.
int writeXrefFile(const std::filesystem::path& file, const KeyTree& tree, const std::unordered_set<std::string>* before)
{
    std::error_code ec;
    if (tree.empty()) {
        std::filesystem::remove(file, ec);
        return 0;
    }
    // Without a list of names the file is assumed to exist, so the backup step is not skipped.
    const bool mayExist = !before || before->contains(lowerCase(file.filename().string())) ||
                          std::filesystem::exists(file, ec);
    if (mayExist && makeBackup(file) != 0)
        return xref::BackupXrefFile;
    searchdb::RecordFileWriter out;
    if (!out.create(file))
        return xref::OpenXrefFile;
    const int written = KeyTreeWriteTriples(tree, out);
    // close() comes first in the test so that it runs even when writing the triples failed. The
    // backup is removed only after both succeeded.
    if (!out.close() || written != KeyTreeOk)
        return xref::WriteXrefFile;
    std::filesystem::remove(backupPath(file), ec);
    return 0;
}

std::filesystem::path xrefPath(const std::filesystem::path& directory, searchdb::CrossReference kind,
                               std::string_view tableFileName)
{
    return directory / searchdb::crossReferenceFileName(kind, tableFileName);
}

// The order must match the array of trees in buildTable, which pairs the two by index.
constexpr searchdb::CrossReference AllKinds[] = {searchdb::CrossReference::AndArea, searchdb::CrossReference::AndStyle,
                                                 searchdb::CrossReference::AreaStyle,
                                                 searchdb::CrossReference::StyleArea};

}  // namespace

namespace {

// `work`: the work data of the walk (made here when null), emptied before
// the table is read.
int buildTable(std::int32_t noun, const WordFlags& flags, std::string_view tableFileName,
               const std::filesystem::path& directory, BuildReport& report,
               const std::unordered_set<std::string>* before, std::unique_ptr<TableWork>& work)
{
    report.ReportCountTwo(0);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen((directory / tableFileName).c_str(), "rb"),
                                                        &std::fclose);
    if (!in)
        return xref::OpenTable;

    try {
        if (work)
            work->reset();
        else
            work = std::make_unique<TableWork>();
    } catch (const std::bad_alloc&) {
        return xref::NoMemory;
    }
    constexpr std::size_t Size = searchdb::SearchTableRecord::Size;
    std::int32_t groupCatalogue = 0, groupRange = 0, groupProduct = 0;
    std::int32_t groups = 0;
    // The buffer holds a whole number of records, so a full read never splits one across two
    // rounds.
    std::vector<char> buffer(Size * 4096);
    try {
        for (;;) {
            const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
            const std::size_t records = got / Size;
            for (std::size_t r = 0; r < records; ++r) {
                const auto rec = searchdb::SearchTableRecord::decode(
                    std::span<const char, Size>(buffer.data() + r * Size, Size));
                // A change in any of the three ids ends the group, so an item's records must stand
                // next to each other in the file; an item split in two would be handled as two
                // separate groups.
                if (rec.catalogueId != groupCatalogue || rec.RangeID != groupRange || rec.ProductID != groupProduct) {
                    if (++groups % 10 == 0)
                        report.ReportCountTwo(groups);
                    if (const int code = work->finishGroup())
                        return code;
                    groupCatalogue = rec.catalogueId;
                    groupRange = rec.RangeID;
                    groupProduct = rec.ProductID;
                }
                // The noun is tested after the group change, so records of other nouns still end a
                // group but add no words to it.
                if (rec.headWord != noun)
                    continue;
                const std::optional<std::int32_t> f = work->wordFlags(flags, rec.word);
                // A group's words are a set: a word the group holds already
                // (an item's area word its category gives too) counts once.
                const auto held = [&](const auto& words, int n) {
                    return std::find(words.begin(), words.begin() + n, rec.word) != words.begin() + n;
                };
                int code = 0;
                // A word without an entry ends the table, while a known word of neither kind is
                // passed over. A word flagged both Area and Style counts as Area, since that test
                // comes first.
                if (!f)
                    code = xref::LostWordNum;
                else if (*f & wordtype::Area) {
                    if (held(work->area, work->nA))
                        continue;
                    // Tested after the repeat check, so a full group still accepts words it
                    // already holds; the 17th distinct one fails.
                    if (work->nA == static_cast<int>(xref::MaxWords))
                        code = xref::TooManyAreaWords;
                    else
                        work->area[static_cast<std::size_t>(work->nA++)] = rec.word;
                } else if (*f & (wordtype::Style | wordtype::Appearance)) {
                    if (held(work->style, work->nS))
                        continue;
                    if (work->nS == static_cast<int>(xref::MaxWords))
                        code = xref::TooManyStyleWords;
                    else
                        work->style[static_cast<std::size_t>(work->nS++)] = rec.word;
                }
                if (code != 0) {
                    // Leaves the product id in the second counter, showing which item stopped the
                    // table.
                    report.ReportCountTwo(rec.ProductID);
                    return code;
                }
            }
            if (got < buffer.size())
                break;  // the end of the file (a part record at the end is not read)
        }
        // The last group has no following record to close it, so it is closed here.
        if (const int code = work->finishGroup())
            return code;
    } catch (const std::bad_alloc&) {
        return xref::NoMemory;
    }
    in.reset();

    const KeyTree* trees[] = {&work->areaNumbering, &work->styleNumbering, &work->areaToStyle, &work->styleToArea};
    for (std::size_t k = 0; k < 4; ++k)
        if (const int code = writeXrefFile(xrefPath(directory, AllKinds[k], tableFileName), *trees[k], before))
            return code;
    return 0;
}

}  // namespace

// Works without a directory listing and with its own work data, so each output that has triples
// goes through the backup step.
int BuildTableCrossReferences(std::int32_t noun, const WordFlags& flags, std::string_view tableFileName,
                              const std::filesystem::path& directory, BuildReport& report)
{
    std::unique_ptr<TableWork> work;
    return buildTable(noun, flags, tableFileName, directory, report, nullptr, work);
}

int BuildCrossReferenceTables(BuildReport& report, TableList& tables, const WordFlags& flags,
                              const std::filesystem::path& directory)
{
    std::unordered_set<std::string> before;
    std::error_code listed;
    // The names are taken once, before any table is written. If the listing fails, the partial set
    // is not used and null is passed instead.
    for (std::filesystem::directory_iterator it(directory, listed), end; !listed && it != end; it.increment(listed))
        before.insert(lowerCase(it->path().filename().string()));
    std::unique_ptr<TableWork> work;  // one for all tables: their room is used again
    for (TableEntry& table : tables.entries()) {
        if (table.state > 0) {
            report.ReportStringOne("Building crossref tables for " + table.fileName);
            const int code =
                buildTable(table.noun, flags, table.fileName, directory, report, listed ? nullptr : &before, work);
            table.state = TableEntry::Ready;
            if (code != 0) {
                report.ReportError(xref::text(code));
                return code;
            }
        } else if (table.state < 0) {
            // The error code is ignored, so a file that is already gone does not stop the walk.
            std::error_code ec;
            std::filesystem::remove(directory / table.fileName, ec);
            for (searchdb::CrossReference kind : AllKinds)
                std::filesystem::remove(xrefPath(directory, kind, table.fileName), ec);
            table.state = TableEntry::Deleted;
        }
    }
    return 0;
}

}  // namespace orv::seekmill
