#pragma once

// The item search tables of a build: one file per noun ("tblsearch<noun>.tbl")
// holding, for every item that carries the noun itself or through a category
// above it, one SearchTableRecord per word that describes the item, and the
// lists the item pass collects on the way: the table list ("tbltables.tbl"),
// the tables each area word and noun occurs in ("tblwordtotable.tbl"), the
// style words of each table ("tblstyleintable.tbl") and the area/noun pairs
// ("tblareaxproduct.tbl", "tblproductxarea.tbl").
//
// Invariants:
//  (1) Table keys are 1, 2, ... in creation order; at most one entry per noun.
//  (2) No two entries of a table list built here share a file name (letter
//      case aside): a later noun whose converted spelling agrees with an
//      earlier one's gets its spelling cut and "_" + its key appended.
//      Readers therefore always take a table's file name from the list.
//  (3) A SortedWordSets node keeps the flag it was created with; its values
//      are ascending and distinct.
//  (4) An item has at most one record group in a search table, however many
//      of its nouns (its own, its categories', synonyms) share the meaning.
//
// The item pass reports every failure through BuildReport::ReportError,
// which sets the abort flag; a table being written then keeps the records
// appended so far.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dao/database.h"
#include "seekmill/buildreport.h"
#include "seekmill/buildwork.h"

namespace orv::seekmill {

// Ascending nodes keyed by a 32-bit number, each with a flag byte and an
// ascending set of distinct 32-bit values.
class SortedWordSets {
public:
    struct Node {
        std::uint8_t flag = 0;
        std::vector<std::int32_t> values;
    };

    SortedWordSets() = default;
    // Moved, never copied (the index points into the map).
    SortedWordSets(SortedWordSets&&) = default;
    SortedWordSets& operator=(SortedWordSets&&) = default;
    SortedWordSets(const SortedWordSets&) = delete;
    SortedWordSets& operator=(const SortedWordSets&) = delete;

    // Adds the value to the key's node, creating the node with `flag` when the
    // key has none. Throws std::bad_alloc.
    void add(std::int32_t key, std::uint8_t flag, std::int32_t value);
    bool empty() const { return nodes_.empty(); }
    std::size_t pairCount() const;
    const std::map<std::int32_t, Node>& nodes() const { return nodes_; }
    void clear()
    {
        nodes_.clear();
        byKey_.clear();
        direct_.clear();
    }

private:
    static constexpr std::int32_t DirectKeys = 1 << 17;
    // The index entry of a key (null when the key has no node). Throws
    // std::bad_alloc.
    Node*& slot(std::int32_t key);

    std::map<std::int32_t, Node> nodes_;
    // The nodes found without a walk down the map: keys 0 .. DirectKeys - 1
    // by position, others by hash.
    std::vector<Node*> direct_;
    std::unordered_map<std::int32_t, Node*> byKey_;
};

// One search table of the build.
struct TableEntry {
    enum State : std::int8_t { Deleted = -1, ToDelete = -2, Ready = 0, Pending = 1 };

    std::int32_t key = 0;
    std::int32_t noun = 0;      // WordNum
    std::string fileName;       // UTF-8; at most 50 characters
    std::uint8_t storedFlag = 1;
    std::int8_t state = Pending;
};

class TableList {
public:
    const std::vector<TableEntry>& entries() const { return entries_; }
    std::vector<TableEntry>& entries() { return entries_; }
    bool empty() const { return entries_.empty(); }

    // The entry of a noun, or nullptr.
    const TableEntry* findNoun(std::int32_t noun) const;
    // The entry with a key, or nullptr.
    const TableEntry* findKey(std::int32_t key) const;
    // The noun's entry, appended (state Pending) when it has none; its file
    // name is formed from the spelling (UTF-8). Throws std::bad_alloc.
    const TableEntry& addNoun(std::int32_t noun, std::string_view spelling);
    // Appends an entry as read; no checks.
    void append(TableEntry entry);
    void clear();

private:
    std::vector<TableEntry> entries_;
    std::unordered_map<std::int32_t, std::size_t> byNoun_;
};

// What the item pass collects.
struct ItemTables {
    TableList tables;
    SortedWordSets wordToTable;   // word -> table keys; flag 0 area word, 1 noun
    SortedWordSets styleInTable;  // table key -> style words
    SortedWordSets areaToNouns;   // after the pass
    SortedWordSets nounToAreas;   // after the pass
};

// Writes the search table of every noun of every item (of the publishing set
// when work.pubSetId is not -1) and fills the table list, word-to-table and
// style-in-table. Marks the words it writes in use. Needs the keyword arrays,
// keywordImage and the category records.
void writeItemSearchTables(dao::Database& db, BuildWork& work, ItemTables& out, BuildReport& report);

// Area-to-nouns and noun-to-areas from word-to-table (which then holds area
// words only). 0, or 1 when memory ran out.
int buildAreaNounPairs(ItemTables& lists);

// Adds each table's noun to word-to-table with flag 1. 0, or 1 when memory
// ran out.
int addTableNouns(ItemTables& lists);

enum class PairOrder { KeyValue, ValueKey };
// Every (key, value) of the sets as a WordPairRecord in the order asked. An
// empty list writes no file and succeeds. 0; -2 cannot create, -3 a write
// failed, -1 the close failed.
int writeWordPairs(const std::filesystem::path& file, const SortedWordSets& sets, PairOrder order);
// "tblwordtotable.tbl". 0; -4 the list is empty, -2 cannot create, -3 a write
// failed, -1 the close failed.
int writeWordToTable(const std::filesystem::path& file, const SortedWordSets& sets);
// "tbltables.tbl": every entry not in state Deleted. 0; -1 the list is empty,
// -2 cannot create, -3 a write or the close failed.
int writeTableList(const std::filesystem::path& file, const TableList& tables);
// Reads a "tbltables.tbl" into `tables` (replacing its entries). 0; -2
// cannot open, -3 a short record, -1 no memory.
int readTableList(const std::filesystem::path& file, TableList& tables);

}  // namespace orv::seekmill
