#pragma once

// Sorted, duplicate-free lists of integer triples for the master-search
// routines, written out as sorted fixed-size records.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "shared/searchdb/fileio.h"

namespace orv::seekmill {

struct KeyTriple {
    std::int32_t key1 = 0;
    std::int32_t key2 = 0;
    std::int32_t key3 = 0;  // the value when the tree is used as a map
    auto operator<=>(const KeyTriple&) const = default;
};

// Triples in ascending (key1, key2, key3) order, compared as signed
// integers. Used either as a set of triples or as a map from (key1, key2) to
// key3 where the first value stored for a pair stays; one tree is used one
// way only.
//
// Shortcut for speed (the cross references add millions of triples, most of
// them again): a set collects its triples unsorted and sorts them, dropping
// repeats, when the batch grows as large as the sorted part or when it is
// read; a map finds its pairs through a hash index. Reading (begin, end,
// size, empty) therefore may sort, and may throw std::bad_alloc.
class KeyTree {
public:
    using const_iterator = std::vector<KeyTriple>::const_iterator;

    bool empty() const { return sorted().empty(); }
    std::size_t size() const { return sorted().size(); }
    const_iterator begin() const { return sorted().begin(); }
    const_iterator end() const { return sorted().end(); }

private:
    friend int KeyTreeInsert(KeyTree&, std::int32_t, std::int32_t, std::int32_t);
    friend int KeyTreeFindOrAdd(KeyTree&, std::int32_t, std::int32_t, std::int32_t, std::int32_t&);
    friend void KeyTreeFree(KeyTree&);

    const std::vector<KeyTriple>& sorted() const;
    // Sorts the batch into the sorted part. The triples as a set are the
    // same before and after (also when memory runs out).
    void settle() const;

    mutable std::vector<KeyTriple> sorted_;  // ascending, no repeats
    mutable std::vector<KeyTriple> batch_;   // not yet sorted in
    mutable std::vector<KeyTriple> scratch_; // the sort's room, kept for the next batch
    mutable std::vector<std::uint64_t> packed_;
    mutable std::vector<std::uint64_t> packedScratch_;
    std::unordered_map<std::uint64_t, std::int32_t> pairs_;  // map use: (key1, key2) -> key3
};

// Results of the tree routines.
inline constexpr int KeyTreeOk = 0;
inline constexpr int KeyTreeNoMemory = -1;     // the tree is unchanged
inline constexpr int KeyTreeWriteFailed = -2;  // the caller turns it into its file's code

// Set use: adds the triple; one already present changes nothing.
int KeyTreeInsert(KeyTree& tree, std::int32_t key1, std::int32_t key2, std::int32_t key3);
// Map use: when (key1, key2) is present, `stored` receives its value and
// nothing changes; otherwise the pair is added with `value`, which `stored`
// then receives.
int KeyTreeFindOrAdd(KeyTree& tree, std::int32_t key1, std::int32_t key2, std::int32_t value,
                     std::int32_t& stored);
// Empties the tree; the room it had stays for its next use.
void KeyTreeFree(KeyTree& tree);

// Writers: every triple in ascending order as 32-bit fields in the file's
// byte order. They stop at the first record that cannot be written and
// return KeyTreeWriteFailed; they neither open nor close the file.
int KeyTreeWriteTriples(const KeyTree& tree, searchdb::RecordFileWriter& file);        // key1, key2, key3
int KeyTreeWritePairs(const KeyTree& tree, searchdb::RecordFileWriter& file);          // key1, key2
int KeyTreeWriteSwappedPairs(const KeyTree& tree, searchdb::RecordFileWriter& file);   // key2, key1
int KeyTreeWritePairsWithFlag(const KeyTree& tree, searchdb::RecordFileWriter& file);  // key1, key2, low byte of key3

}  // namespace orv::seekmill
