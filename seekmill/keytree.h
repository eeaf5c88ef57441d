#pragma once

// Sorted, duplicate-free lists of integer triples for the master-search
// routines, written out as sorted fixed-size records.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/searchdb/fileio.h"

namespace orv::seekmill {

// Results of the tree routines.
inline constexpr int KeyTreeOk = 0;
inline constexpr int KeyTreeNoMemory = -1;     // the tree is unchanged
inline constexpr int KeyTreeWriteFailed = -2;  // the caller turns it into its file's code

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
// Shortcut for speed (the cross references add millions of triples): a set
// collects its triples unsorted and sorts them, dropping repeats, when the
// batch grows as large as the sorted part (at least SettleAt) or when it is
// read; a map finds its pairs through an open-addressing hash index of its
// own. Reading (begin, end, size, empty) therefore may sort, and may throw
// std::bad_alloc.
class KeyTree {
public:
    using const_iterator = std::vector<KeyTriple>::const_iterator;

    bool empty() const { return sorted().empty(); }
    std::size_t size() const { return sorted().size(); }
    const_iterator begin() const { return sorted().begin(); }
    const_iterator end() const { return sorted().end(); }

private:
    friend int KeyTreeInsert(KeyTree&, std::int32_t, std::int32_t, std::int32_t);
    friend int KeyTreeInsertSlow(KeyTree&, std::int32_t, std::int32_t, std::int32_t);
    friend int KeyTreeFindOrAdd(KeyTree&, std::int32_t, std::int32_t, std::int32_t, std::int32_t&);
    friend void KeyTreeFree(KeyTree&);

    // The batch a set collects before it sorts it in (when the sorted part
    // is smaller): 48 MiB of triples, so that the cross references of one
    // table of a catalogue of a million items are sorted once, not merged
    // part by part.
    static constexpr std::size_t SettleAt = std::size_t(1) << 22;

    const std::vector<KeyTriple>& sorted() const;
    // Sorts the batch into the sorted part. The triples as a set are the
    // same before and after (also when memory runs out).
    void settle() const;

    mutable std::vector<KeyTriple> sorted_;  // ascending, no repeats
    mutable std::vector<KeyTriple> batch_;   // not yet sorted in
    mutable std::vector<KeyTriple> scratch_; // the sort's room, kept for the next batch
    mutable std::vector<std::uint64_t> packed_;
    mutable std::vector<std::uint64_t> packedScratch_;
    mutable std::vector<std::uint32_t> counts_;
    // Map use: (key1, key2) -> key3, open addressing with linear probing,
    // at most half full, its size a power of 2 (or 0).
    struct Slot {
        std::uint64_t key = 0;
        std::int32_t value = 0;
        bool used = false;
    };
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    // Doubles the slots (16 at first). Throws std::bad_alloc.
    void grow();
};

// Set use: adds the triple; one already present changes nothing.
int KeyTreeInsertSlow(KeyTree& tree, std::int32_t key1, std::int32_t key2, std::int32_t key3);
inline int KeyTreeInsert(KeyTree& tree, std::int32_t key1, std::int32_t key2, std::int32_t key3)
{
    // The common case without a call: room in the batch, no sort due.
    if (tree.batch_.size() < tree.batch_.capacity() &&
        (tree.batch_.size() < KeyTree::SettleAt || tree.batch_.size() < tree.sorted_.size())) {
        tree.batch_.push_back({key1, key2, key3});
        return KeyTreeOk;
    }
    return KeyTreeInsertSlow(tree, key1, key2, key3);
}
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
