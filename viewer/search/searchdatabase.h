#pragma once

// The viewer's access to a search database: the binary tables that the
// search index build writes into "flatfiledb" below the catalogue root.
//
// Invariants:
//  (1) Every file is found below the root through paths::resolveBelowRoot and
//      searchdb::findFile, so names match without regard to letter case.
//  (2) Every 32-bit value is read through the byte order that the marker of
//      "tblcharsorttable.tbl" gives; a database written on a machine of the
//      other byte order reads the same.
//  (3) Spellings compare with searchdb::CharOrder, the order the build sorted
//      "tblkeyword.tbl" by, so every word the file holds is found.
//  (4) Record counts are the file size divided by the record size; a partial
//      record at the end is never read, and a file that holds one is
//      damaged (the keyword file at the open, a search table before its
//      scan).
//  (8) A damaged or missing file is never read as a smaller answer: each
//      file is checked once per open database, at the open (sizes and the
//      files every build writes) or at its first use (its records' order
//      and what the files that list the same things say of it), and a
//      search that meets a damaged file gives Code -18 naming it, no items
//      and no words. What a file cut at a record's end cannot show of
//      itself is looked for in the file that lists the same (the index
//      against the keywords, the table list against the word table, the
//      two word-pair files against each other, the style list against the
//      search table); a price or date table's lost end only the item's
//      list page shows (SearchOutcome::PastTheEnd). Shortcut: the size
//      table is the only record of sizes, so cut at a record's end or
//      removed it reads as items without sizes.
//  (9) A folder that holds a publish record (shared/publishrecord) answers
//      only from the files it lists as they are: each table is checked
//      against it at its first open in an open database (its size, then
//      its digest, computed once per file identity in the process); a
//      search or open that reads a table of another publish or one changed
//      since is one on a damaged database (Code -18 naming it, as (8), the
//      damage the file's bytes show named first), and a record cut
//      short, or one that names other list pages
//      than the catalogue's "Searches" holds, refuses the open. A folder
//      without a record (a release published before records were written)
//      is read as before.
//  (5) Nothing has a fixed length limit: texts, word arrays and paths grow.
//  (6) A search reads only what it needs: sorted tables are binary-searched
//      a block at a time, each table is opened once per open database and
//      each block read once; only a search table that is scanned is read
//      whole. A search therefore costs a few block reads per looked-up word
//      plus one read of each candidate search table.
//  (7) An open database stays valid for searches only while the files of
//      its folder are those it opened and the folder names still lead to
//      the folders it opened (a release renamed, or exchanged with the old
//      one kept beside it): SearchDatabaseCache hands one out between
//      searches only while unchanged() holds, else opens afresh.

#include <array>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "shared/publishrecord/publishrecord.h"
#include "shared/searchdb/byteorder.h"
#include "shared/searchdb/charorder.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/keywordtable.h"
#include "shared/searchdb/records.h"

namespace orv::viewer::search {

// Keyword type bits and the engine's own marks.
namespace flags {
inline constexpr std::int32_t Area = 1;
inline constexpr std::int32_t Item = 2;
inline constexpr std::int32_t Component = 4;
inline constexpr std::int32_t Style = 8;
inline constexpr std::int32_t Appearance = 16;
inline constexpr std::int32_t Measure = 32;
inline constexpr std::int32_t Date = 64;
inline constexpr std::int32_t SelectAll = 512;
inline constexpr std::int32_t Number = 1024;
inline constexpr std::int32_t LeadingPart = 4096;
inline constexpr std::int32_t Connective = 8192;
inline constexpr std::int32_t Ignorable = 16384;
inline constexpr std::int32_t ClassMask = 9343;
}  // namespace flags

// One word of a query or of a word list. Text is Windows-1252 bytes.
struct WordNode {
    std::string Text;
    std::int32_t WordNum = 0;  // -1 not in the dictionary, 0 a number that is no word
    std::int32_t Flags = 0;
    std::int32_t Mark = 0;
};
using WordList = std::list<WordNode>;

// A candidate search table of the item word.
struct SearchTableNode {
    bool matched = false;
    std::vector<std::int32_t> words;      // the item word, then the query's area words listed for the table
    std::vector<std::uint8_t> wordFlags;  // the flag byte of each word's WordToTableRecord
    std::int32_t tableKey = 0;
    std::uint8_t tableFlag = 0;
    std::string fileName;  // UTF-8, as the file is named on disk
};
using TableList = std::list<SearchTableNode>;

struct ItemHit {
    std::int32_t catalogueId = 0;
    std::int32_t RangeID = 0;
    std::int32_t ProductID = 0;
    bool operator==(const ItemHit&) const = default;
};

struct DateRange {
    std::int32_t S_Year = 0;
    std::uint8_t S_Month = 0;
    std::uint8_t S_Day = 0;
    std::int32_t E_Year = 0;
    std::uint8_t E_Month = 0;
    std::uint8_t E_Day = 0;
    std::uint8_t Resolution = 1;
    bool operator==(const DateRange&) const = default;
};

struct SearchOutcome {
    std::int32_t Code = 0;
    std::int32_t Detail = 0;
    std::int32_t Count = 0;
    WordList Words;
    std::vector<ItemHit> Items;
    // With Code -18 (a file of the database is damaged): the file's local
    // path and what is wrong with it ("/cd/FlatFileDb/tblsearchlamp.tbl:
    // the file is empty"); no items and no words are given then.
    std::string Damage;
    // With Code 4: the first item a price or date criterion kept out for
    // want of its record where that lies past the table's last record. A
    // table cut at a record's end shows nothing of it in its own bytes; the
    // item's list page, which carries its price and dates, tells whether
    // the record was lost.
    // With Code -15 or -14 (no price or date table): the first item the
    // criterion was asked of, marked `missing`.
    struct Unrecorded {
        ItemHit hit;
        bool price = false;  // else a date
        bool missing = false;
    };
    std::vector<Unrecorded> PastTheEnd;
};

// A table file open for reads. Records are read in place in blocks of
// BlockSize bytes (a block holds the first bytes of the next one too, so a
// record that starts in it lies in it whole); a block is read once and kept
// while the file is open. A table that is scanned, or of which a quarter has
// been read in blocks, is read whole once.
// Records beyond the end are never read.
class TableFile {
public:
    static constexpr std::size_t BlockSize = 65536;
    static constexpr std::size_t MaxRecordSize = 64;

    TableFile() = default;
    explicit TableFile(const std::filesystem::path& path);
    // Takes over an open descriptor (closed at once when it names no
    // regular file).
    explicit TableFile(int fd);
    ~TableFile();
    TableFile(TableFile&& other) noexcept;
    TableFile& operator=(TableFile&& other) noexcept;
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    std::int64_t modifiedNs() const { return modifiedNs_; }
    std::size_t size() const { return size_; }
    std::size_t records(std::size_t recordSize) const { return size_ / recordSize; }
    // Record `i` of `recordSize` bytes (at most MaxRecordSize); null past the
    // last whole record or when it cannot be read. The bytes stay valid
    // while the file is open.
    const char* record(std::size_t i, std::size_t recordSize) const;
    // The whole file; empty when it cannot be read.
    std::string_view whole() const;
    // Bytes read and kept.
    std::size_t heldBytes() const;
    // Drops the bytes kept (no record or view of the file may be in use).
    void release() const;
    // Whether `st` (of the file's name now) is still the file opened.
    bool sameFile(const struct ::stat& st) const;

private:
    const char* block(std::size_t index) const;
    int fd_ = -1;
    std::size_t size_ = 0;
    std::uint64_t inode_ = 0;
    std::int64_t modifiedNs_ = 0;
    mutable std::unordered_map<std::size_t, std::unique_ptr<char[]>> blocks_;
    mutable std::unique_ptr<char[]> whole_;  // the file read whole, once
    mutable bool wholeRead_ = false;         // whole_ holds all size_ bytes
};

// One open search database: the directory, the byte order, the sort order
// and the tables read so far (each opened once and kept open until the
// database closes, with the blocks read from it).
class SearchDatabase {
public:
    SearchDatabase() = default;
    ~SearchDatabase();
    SearchDatabase(const SearchDatabase&) = delete;
    SearchDatabase& operator=(const SearchDatabase&) = delete;

    // The directory holding the tables ("flatfiledb" below the root).
    const std::filesystem::path& directory() const { return directory_; }
    const searchdb::ByteOrderMap& byteOrder() const { return map_; }
    const searchdb::CharOrder& charOrder() const { return order_; }
    // Number of whole records of "tblkeyword.tbl".
    std::size_t keywordCount() const { return keywords_->records(searchdb::KeywordRecord::Size); }
    // Keyword record `index` (below keywordCount()) as a one-record table.
    bool keywordAt(std::size_t index, std::array<char, searchdb::KeywordRecord::Size>& buffer) const;

    // A table of the directory by its name in any letter case; null when it
    // does not exist. The writer's own spelling is tried first.
    const TableFile* openTable(std::string_view name) const;

    // The whole content of a table of the directory, by its name in any
    // letter case; nothing when it does not exist or cannot be read.
    std::optional<std::string> readTable(std::string_view name) const;

    // False once a file of the folder may have changed since the open (a
    // file written, created, deleted or renamed, the folder itself moved),
    // or once the root's path or the folder's path names another folder than
    // the one opened (device and inode compared on each call: a rename of
    // the root or of a folder above it raises no event in the folder's
    // watch). With the watch one look-up of the folder's path serves for
    // both: the folder's only parent is the root opened for as long as the
    // watch reports no move of the folder, so the path's root part still
    // leads there; its last name is not followed, so a link put in the
    // folder's place does not pass for it. Shortcut: a bind mount of the
    // root opened, put in its place, passes for it (as a look-up of the root
    // would let it pass too). The files are watched through inotify; where no watch can be
    // set, the folder's and the opened tables' status are compared on each
    // call. Shortcut: a change made by another machine to a network folder
    // may go unseen by the watch.
    bool unchanged() const;
    // Bytes of the tables read and kept; their release (between searches).
    std::size_t heldBytes() const;
    void releaseHeldBytes() const;
    // Tables opened so far (each holds a descriptor while the database is open).
    std::size_t openedTables() const { return tables_.size(); }
    // The local path of a file of the folder.
    std::string localPath(std::string_view name) const;
    // Whether the folder holds the file (any letter case), without opening
    // it: the tables opened stay those the searches read, so looking one
    // up by name costs no more.
    bool holds(std::string_view name) const;
    // The first damaged file a search met where the function reading it has
    // no answer for damage (a cross-reference file), as "<local path>:
    // <what>"; RunKeywordSearch takes it before and after each search and
    // gives it as the outcome's Damage.
    void noteDamage(const std::string& what) const
    {
        if (metDamage_.empty())
            metDamage_ = what;
    }
    std::string takeDamage() const { return metDamage_.empty() ? std::string() : std::exchange(metDamage_, std::string()); }
    // The first table a search read that the publish record refuses
    // (invariant 9), as "<local path>: <cause>"; RunKeywordSearch takes it
    // as takeDamage's, after the damage its reading showed.
    std::string takeRefused() const
    {
        return metRefused_.empty() ? std::string() : std::exchange(metRefused_, std::string());
    }
    // Whether `damage` ("<local path>: <what>") names a table the record
    // refused: its own bytes then say plainly what is wrong with it. A
    // damage that the files listing the same things show of each other
    // names the innocent one of them when the other is of another publish.
    bool namesRefused(std::string_view damage) const
    {
        for (const auto& [name, what] : refused_)
            if (const std::string path = localPath(name); damage.starts_with(path + ": "))
                return true;
        return false;
    }

private:
    friend std::unique_ptr<SearchDatabase> OpenSearchDatabase(std::string_view root, std::string* fault);
    // Whether `path` still names the folder of that device and inode.
    static bool sameFolder(const std::string& path, const struct ::stat& opened);
    // The same without following a symbolic link in its last name.
    static bool sameEntry(const std::string& path, const struct ::stat& opened);
    std::string root_;  // the root as given (native path)
    struct ::stat rootStat_ {};
    struct ::stat directoryStat_ {};
    std::filesystem::path directory_;
    int directoryFd_ = -1;
    int watchFd_ = -1;
    bool directoryIsLink_ = false;  // the folder's path ends in a symbolic link
    std::uint64_t directoryInode_ = 0;
    std::int64_t directoryModifiedNs_ = 0;
    mutable bool changed_ = false;
    searchdb::ByteOrderMap map_;
    searchdb::CharOrder order_;
    // The folder's publish record, when it has a whole one (invariant 9).
    std::shared_ptr<const publishrecord::FolderRecord> published_;
    const TableFile* keywords_ = nullptr;
    mutable std::map<std::string, std::unique_ptr<TableFile>, std::less<>> tables_;
    // The tables the publish record refused, with what the search names.
    mutable std::map<std::string, std::string, std::less<>> refused_;
    mutable std::string metRefused_;
    // The words found by number so far: a refine list looks each of its
    // words up twice.
    struct KnownWord {
        std::int32_t wordNum;
        std::int32_t flags;
        std::string text;
    };
    mutable std::unordered_map<std::int32_t, KnownWord> byNumber_;
    friend void LookupWordNumber(const SearchDatabase& db, WordNode& node);
    // What SearchTableFault found for each search table checked so far.
    mutable std::map<std::string, std::string, std::less<>> tableFaults_;
    friend std::string SearchTableFault(const SearchDatabase& db, const SearchTableNode& table, bool soleTable);
    friend const std::string& ItemTableFault(const SearchDatabase& db, const searchdb::SearchFile& table);
    friend std::string CrossFileFault(const SearchDatabase& db, const std::string& name);
    friend const std::string& TablesFault(const SearchDatabase& db);
    friend const std::string& PairFileFault(const SearchDatabase& db, const searchdb::SearchFile& table);
    mutable std::string metDamage_;
    // The faults of the tables a search looks at every time, kept apart
    // from tableFaults_ so that a search pays no look-up by name for them:
    // the table list, the three word-pair files, the price, size and date
    // tables (in the order of files.h).
    mutable std::optional<std::string> tablesFault_;
    mutable std::array<std::optional<std::string>, 3> pairFaults_;
    mutable std::array<std::optional<std::string>, 3> itemFaults_;
};

// Nothing when "tblkeyword.tbl" or "tblcharsorttable.tbl" is missing, the
// sort table has no marker, or "tblkeyword.tbl" is damaged (a record with a
// negative meaning number or type bits no keyword has, or spellings out of
// their order; checked once here, not per search). `root` is the catalogue
// root (native path).
// The keyword file and its word-number index are checked against each
// other: the build writes one index record for each keyword record, so a
// file cut short (at a record's end or inside one), emptied or overwritten
// shows in its size or in the other's count; each other table of fixed
// records is checked against its record length, a price, size or date table
// that is there against being empty (the build writes none it would leave
// empty), and the two word-pair files against each other's size. A
// database without one of the files every build writes (the keyword file,
// the sort table, the index, the table list, the word table and the three
// word-pair files) or with a damaged file gives nothing too, and `fault`
// (when given) then names the file by its local path and says what is
// wrong ("…/tblkeyword.tbl: 312 of 624 keywords (the file is cut short)",
// "…/tbltables.tbl: the file is missing"); it is cleared otherwise (and
// when the search folder itself is missing).
std::unique_ptr<SearchDatabase> OpenSearchDatabase(std::string_view root, std::string* fault = nullptr);
void CloseSearchDatabase(std::unique_ptr<SearchDatabase>& db);

// The search database of one root kept open from search to search, with
// the tables, blocks and words read so far: a search then costs only the
// work on what it has not read before. It is opened afresh when another
// root is asked for or its folder's files have changed (invariant 7). What
// it keeps is bounded: above MaxHeldBytes the bytes read are dropped before
// the next search (the tables stay open); above MaxOpenedTables the
// database is opened afresh, so a long session never runs out of file
// descriptors.
class SearchDatabaseCache {
public:
    static constexpr std::size_t MaxHeldBytes = std::size_t(64) << 20;
    static constexpr std::size_t MaxOpenedTables = 256;

    // The open database of the root, valid until the next call or close();
    // null when it does not open (as OpenSearchDatabase).
    const SearchDatabase* open(std::string_view root);
    void close() { db_.reset(); }
    // After an open that gave none: the damaged file and what is wrong with
    // it (OpenSearchDatabase's fault), empty when the database is missing.
    const std::string& fault() const { return fault_; }

private:
    std::string root_;
    std::unique_ptr<SearchDatabase> db_;
    std::string fault_;
};

// A stored int32 at `at` of a table image.
std::int32_t ReadStoredInt(const SearchDatabase& db, const char* at);
// Keyword record `index`; false past the last whole record.
bool ReadKeywordRecord(const SearchDatabase& db, std::size_t index, searchdb::KeywordRecord& out);
// The order of "tblkeyword.tbl" (searchdb::CharOrder::compare).
int CompareKeywordText(const SearchDatabase& db, std::string_view a, std::string_view b);

// Lower-case codes compared; on a common start the shorter text first. The
// order of word lists shown to the user.
int CompareTextNoCase(std::string_view a, std::string_view b);

void LookupWord(const SearchDatabase& db, WordNode& node);
void LookupWordForClass(const SearchDatabase& db, WordNode& node);
void LookupWordNumber(const SearchDatabase& db, WordNode& node);

// Adds, sorted by text without regard to case, the words paired with `word`
// (by item: the item's area words; else the area's item words). Returns the
// number added, -1 when the file is missing.
// What is wrong with a word-pair file ("tblareaxproduct.tbl",
// "tblproductxarea.tbl", "tblstyleintable.tbl") that its own records show:
// words above 0 in the file's order. "<local path>: <what>"; empty when
// sound or not there. Checked once per open database, the file read whole;
// a damaged one is noted on the database by the readers below, which read
// it as none.
const std::string& PairFileFault(const SearchDatabase& db, const searchdb::SearchFile& table);

int CollectPairedWords(const SearchDatabase& db, WordList& list, std::int32_t word, bool byItem);
int CollectTablesOfItemWord(const SearchDatabase& db, TableList& tables, std::int32_t itemWord);
int AddAreaWordToTables(const SearchDatabase& db, TableList& tables, std::int32_t areaWord);
// What is wrong with "tbltables.tbl" or "tblwordtotable.tbl" that the two
// show of each other, as "<local path>: <what>"; empty when sound. Each
// table is listed once, its keys ascending, under a search table's name,
// and the word table lists it under its noun. Checked once per open
// database: a look-up in the word table per search table.
const std::string& TablesFault(const SearchDatabase& db);

// Fills the file names; tables whose key is not listed are dropped.
// 0, -1 (no "tbltables.tbl") or -12 when no table is left.
int ResolveTableNames(const SearchDatabase& db, TableList& tables);
int CollectStyleWordsOfTable(const SearchDatabase& db, WordList& list, std::int32_t tableKey);

// Binary searches by item key over a whole table image; 0 and the record
// when found, else the non-zero difference of the last comparison.
int FindPriceRecord(const SearchDatabase& db, std::string_view image, std::int32_t catalogueId,
                    std::int32_t rangeId, std::int32_t productId, searchdb::PriceRecord& out);
int FindSizeRecord(const SearchDatabase& db, std::string_view image, std::int32_t catalogueId,
                   std::int32_t rangeId, std::int32_t productId, searchdb::SizeRecord& out);
int FindDateRecord(const SearchDatabase& db, std::string_view image, std::int32_t catalogueId,
                   std::int32_t rangeId, std::int32_t productId, DateRange& out);

// A price, size or date table, looked up by item key. The lookups
// of one scan come in ascending key order (a search table's items do), so
// each starts where the one before ended and gallops forward; a key below
// the last one is searched from the start.
template <class R>
class ItemKeyedTable {
public:
    // `lookups`: how many lookups may come at most; when they could touch
    // every block the table is read whole at once.
    ItemKeyedTable(const SearchDatabase& db, std::string_view name, std::size_t lookups)
        : file_(db.openTable(name)), map_(db.byteOrder())
    {
        if (file_ && lookups * TableFile::BlockSize >= file_->size())
            if (const std::string_view w = file_->whole(); w.size() == file_->size())
                image_ = w.data();
    }
    bool isOpen() const { return file_ != nullptr; }
    // The record with the key, or nothing.
    std::optional<R> find(std::int32_t catalogueId, std::int32_t rangeId, std::int32_t productId);
    // After a find that gave nothing: whether the key lies past the last
    // record (a table cut at a record's end loses those records).
    bool pastEnd() const { return last_ >= file_->records(R::Size); }

private:
    // Negative, zero or positive as record i's key is below, at or above.
    int compareAt(std::size_t i, std::int32_t c, std::int32_t r, std::int32_t p) const;
    const TableFile* file_;
    searchdb::ByteOrderMap map_;
    const char* image_ = nullptr;  // the file read whole, when it was
    std::size_t last_ = 0;
};

// What is wrong with a search table that the structure of the database
// lets one see, as "<local path>: <what>"; empty for a sound table. A table
// listed without its file is missing (unless marked to be deleted), and so
// is a cross-reference file of a sole table whose others are there while
// words are listed for it; the fault then names that file. Checked once
// per open database:
// the file's size against its record length (an empty table is damaged
// unless it is marked to be deleted: the build makes a table only for the
// records it writes into it), each record's head word against the table's
// item word and the component words, and the area words paired with the
// item word ("tblproductxarea.tbl") and the style words listed for the
// table ("tblstyleintable.tbl") against the words the table holds: the
// build lists a word there only when it writes it into the
// table, so a table cut short at a record's end shows as words missing.
// The area words are compared only for the item word's `soleTable` (with
// several tables of one item word each holds some of them). The other way
// round too: a style word of the item's own records that the style list
// lacks (or, for the sole table, an area word the pair file lacks) is a
// list cut short or damaged, named.
std::string SearchTableFault(const SearchDatabase& db, const SearchTableNode& table, bool soleTable);

// What is wrong with a price, size or date table ("tblProductPrice.tbl")
// that its own records show, as "<local path>: <what>"; empty for a sound
// one and one that does not open. Its records stand in the items' order
// (catalogue id, RangeID, ProductID ascending; RangeIDs and ProductIDs
// above 0): bytes overwritten at random break it at once. Checked once per
// open database over the table read whole, which its lookups of a search
// read anyway (ItemKeyedTable); its size was checked at the open.
const std::string& ItemTableFault(const SearchDatabase& db, const searchdb::SearchFile& table);

// What is wrong with a cross-reference file of a search table
// ("tblxandarealamp.tbl"), as "<local path>: <what>"; empty for a sound one
// and one that is not there (the build writes none where it has nothing to
// write, and removes an older one then, so an empty file is damaged). Its
// records of 12 bytes stand in the order of their first two words. Checked
// once per open database.
std::string CrossFileFault(const SearchDatabase& db, const std::string& name);

// 0, -17 when the table cannot be read.
int ListTableItems(const SearchDatabase& db, std::string_view tableFileName, SearchOutcome& outcome);
// The chain value naming the ascending word set; -2 no chain file, -1 none.
std::int32_t FollowWordChain(const SearchDatabase& db, const std::vector<std::int32_t>& words,
                             std::string_view tableFileName, bool style);
// Appends the cross words of the chain pair; -2 no file, else the number read.
int CollectCrossWords(const SearchDatabase& db, std::int32_t first, std::int32_t second, WordList& list,
                      std::string_view tableFileName, bool styleFirst);

}  // namespace orv::viewer::search
