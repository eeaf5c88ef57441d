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
//      record at the end is never read.
//  (5) Nothing has a fixed length limit: texts, word arrays and paths grow.

#include <array>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/searchdb/byteorder.h"
#include "shared/searchdb/charorder.h"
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
    std::string fileName;  // trailing blanks cut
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
};

// A table file opened for reads at given offsets (record index times
// record size); records beyond the end are never read.
class TableFile {
public:
    TableFile() = default;
    explicit TableFile(const std::filesystem::path& path);
    ~TableFile();
    TableFile(TableFile&& other) noexcept;
    TableFile& operator=(TableFile&& other) noexcept;
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::size_t size() const { return size_; }
    std::size_t records(std::size_t recordSize) const { return size_ / recordSize; }
    // False when the bytes cannot all be read.
    bool read(std::size_t offset, char* out, std::size_t n) const;

private:
    int fd_ = -1;
    std::size_t size_ = 0;
};

// One open search database: the keyword file and the sort order.
class SearchDatabase {
public:
    // The directory holding the tables ("flatfiledb" below the root).
    const std::filesystem::path& directory() const { return directory_; }
    const searchdb::ByteOrderMap& byteOrder() const { return map_; }
    const searchdb::CharOrder& charOrder() const { return order_; }
    // Number of whole records of "tblkeyword.tbl".
    std::size_t keywordCount() const { return keywordImage_.size() / searchdb::KeywordRecord::Size; }
    // Keyword record `index` (below keywordCount()) as a one-record table.
    bool keywordAt(std::size_t index, std::array<char, searchdb::KeywordRecord::Size>& buffer) const;

    // A table of the directory by its name in any letter case (closed when
    // it does not exist).
    TableFile openTable(std::string_view name) const;

    // The whole content of a table of the directory, by its name in any
    // letter case; nothing when it does not exist or cannot be read.
    std::optional<std::string> readTable(std::string_view name) const;

private:
    friend std::unique_ptr<SearchDatabase> OpenSearchDatabase(std::string_view root);
    std::filesystem::path directory_;
    searchdb::ByteOrderMap map_;
    searchdb::CharOrder order_;
    // The keyword file and the word-number index are held in memory for the
    // search: every word of a refine list is looked up through both.
    std::string keywordImage_;
    mutable std::optional<std::string> wordNumIndex_;
    mutable bool wordNumIndexTried_ = false;
    friend void LookupWordNumber(const SearchDatabase&, WordNode&);
};

// Nothing when "tblkeyword.tbl" or "tblcharsorttable.tbl" is missing, or
// the sort table has no marker. `root` is the catalogue root (native path).
std::unique_ptr<SearchDatabase> OpenSearchDatabase(std::string_view root);
void CloseSearchDatabase(std::unique_ptr<SearchDatabase>& db);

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
int CollectPairedWords(const SearchDatabase& db, WordList& list, std::int32_t word, bool byItem);
int CollectTablesOfItemWord(const SearchDatabase& db, TableList& tables, std::int32_t itemWord);
int AddAreaWordToTables(const SearchDatabase& db, TableList& tables, std::int32_t areaWord);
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

// 0, -17 when the table cannot be read.
int ListTableItems(const SearchDatabase& db, std::string_view tableFileName, SearchOutcome& outcome);
// The chain value naming the ascending word set; -2 no chain file, -1 none.
std::int32_t FollowWordChain(const SearchDatabase& db, const std::vector<std::int32_t>& words,
                             std::string_view tableFileName, bool style);
// Appends the cross words of the chain pair; -2 no file, else the number read.
int CollectCrossWords(const SearchDatabase& db, std::int32_t first, std::int32_t second, WordList& list,
                      std::string_view tableFileName, bool styleFirst);

}  // namespace orv::viewer::search
