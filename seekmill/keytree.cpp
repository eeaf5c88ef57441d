#include "seekmill/keytree.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <string>

namespace orv::seekmill {

namespace {

std::uint64_t pairKey(std::int32_t key1, std::int32_t key2)
{
    return (std::uint64_t(std::uint32_t(key1)) << 32) | std::uint32_t(key2);
}

constexpr std::uint32_t SignFlip = 0x80000000u;

// Sorts triples ascending as signed (key1, key2, key3): a least-significant
// digit radix sort over the keys with their sign bits flipped (so unsigned
// order is signed order), which skips a digit all triples share (the high
// halves of small numbers). `scratch` is room of the same size. Up to
// 65,536 triples the digits are bytes, counted in one pass for all twelve;
// above, 16-bit digits take half the passes.
void radixSort(std::vector<KeyTriple>& v, std::vector<KeyTriple>& scratch)
{
    if (v.size() < 256) {
        std::sort(v.begin(), v.end());
        return;
    }
    scratch.resize(v.size());
    KeyTriple* from = v.data();
    KeyTriple* to = scratch.data();
    const std::size_t n = v.size();
    const auto key = [](const KeyTriple& t, int field) -> std::uint32_t {
        return std::uint32_t(field == 0 ? t.key3 : field == 1 ? t.key2 : t.key1) ^ SignFlip;
    };
    if (n <= (std::size_t(1) << 16)) {
        const auto digit = [&](const KeyTriple& t, int d) -> std::uint32_t {
            return (key(t, d / 4) >> (8 * (d % 4))) & 0xFFu;
        };
        std::array<std::array<std::uint32_t, 256>, 12> counts{};
        for (std::size_t i = 0; i < n; ++i)
            for (int d = 0; d < 12; ++d)
                ++counts[std::size_t(d)][digit(from[i], d)];
        for (int d = 0; d < 12; ++d) {
            std::array<std::uint32_t, 256>& c = counts[std::size_t(d)];
            if (c[digit(from[0], d)] == n)
                continue;  // every triple has this digit
            std::uint32_t sum = 0;
            for (std::uint32_t& k : c) {
                const std::uint32_t here = k;
                k = sum;
                sum += here;
            }
            for (std::size_t i = 0; i < n; ++i)
                to[c[digit(from[i], d)]++] = from[i];
            std::swap(from, to);
        }
    } else {
        const auto digit = [&](const KeyTriple& t, int d) -> std::uint32_t {
            const std::uint32_t u = key(t, d / 2);
            return (d & 1) ? u >> 16 : u & 0xFFFFu;
        };
        std::vector<std::uint32_t> counts(std::size_t(1) << 16);
        for (int d = 0; d < 6; ++d) {
            std::fill(counts.begin(), counts.end(), 0u);
            for (std::size_t i = 0; i < n; ++i)
                ++counts[digit(from[i], d)];
            if (counts[digit(from[0], d)] == n)
                continue;  // every triple has this digit
            std::uint32_t sum = 0;
            for (std::uint32_t& c : counts) {
                const std::uint32_t here = c;
                c = sum;
                sum += here;
            }
            for (std::size_t i = 0; i < n; ++i)
                to[counts[digit(from[i], d)]++] = from[i];
            std::swap(from, to);
        }
    }
    if (from != v.data())
        std::copy(from, from + n, v.data());
}

}  // namespace

void KeyTree::settle() const
{
    if (batch_.empty())
        return;
    radixSort(batch_, scratch_);
    batch_.erase(std::unique(batch_.begin(), batch_.end()), batch_.end());
    sorted_.reserve(sorted_.size() + batch_.size());
    const auto middle = sorted_.insert(sorted_.end(), batch_.begin(), batch_.end());
    std::inplace_merge(sorted_.begin(), middle, sorted_.end());
    sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
    batch_.clear();
}

const std::vector<KeyTriple>& KeyTree::sorted() const
{
    settle();
    return sorted_;
}

int KeyTreeInsert(KeyTree& tree, std::int32_t key1, std::int32_t key2, std::int32_t key3)
{
    try {
        if (tree.batch_.size() >= std::max<std::size_t>(65536, tree.sorted_.size()))
            tree.settle();
        tree.batch_.push_back({key1, key2, key3});
    } catch (const std::bad_alloc&) {
        return KeyTreeNoMemory;
    }
    return KeyTreeOk;
}

int KeyTreeFindOrAdd(KeyTree& tree, std::int32_t key1, std::int32_t key2, std::int32_t value,
                     std::int32_t& stored)
{
    try {
        const auto [it, added] = tree.pairs_.try_emplace(pairKey(key1, key2), value);
        if (added) {
            try {
                tree.batch_.push_back({key1, key2, value});
            } catch (const std::bad_alloc&) {
                tree.pairs_.erase(it);
                throw;
            }
        }
        stored = it->second;
    } catch (const std::bad_alloc&) {
        return KeyTreeNoMemory;
    }
    return KeyTreeOk;
}

void KeyTreeFree(KeyTree& tree)
{
    tree.sorted_.clear();
    tree.batch_.clear();
    tree.scratch_.clear();
    tree.pairs_.clear();
}

namespace {

// Writes `fields` 32-bit fields per triple, then (with a flag) one byte.
template <std::size_t Fields, bool Flag, class Pick>
int writeTree(const KeyTree& tree, searchdb::RecordFileWriter& file, Pick pick)
{
    // Records go out a block at a time, not one write call each.
    constexpr std::size_t Size = Fields * 4 + (Flag ? 1 : 0);
    constexpr std::size_t PerBlock = 8192;
    std::vector<char> block(Size * PerBlock);
    char* at = block.data();
    char* const full = block.data() + block.size();
    const searchdb::ByteOrder order = file.byteOrder();
    for (const KeyTriple& t : tree) {
        const std::array<std::int32_t, Fields> fields = pick(t);
        for (std::size_t i = 0; i < Fields; ++i)
            searchdb::putInt32(at + 4 * i, fields[i], order);
        if constexpr (Flag)
            at[Fields * 4] = static_cast<char>(t.key3 & 0xFF);
        at += Size;
        if (at == full) {
            if (!file.writeBytes({block.data(), block.size()}))
                return KeyTreeWriteFailed;
            at = block.data();
        }
    }
    if (at != block.data() && !file.writeBytes({block.data(), std::size_t(at - block.data())}))
        return KeyTreeWriteFailed;
    return KeyTreeOk;
}

}  // namespace

int KeyTreeWriteTriples(const KeyTree& tree, searchdb::RecordFileWriter& file)
{
    return writeTree<3, false>(tree, file, [](const KeyTriple& t) {
        return std::array<std::int32_t, 3>{t.key1, t.key2, t.key3};
    });
}

int KeyTreeWritePairs(const KeyTree& tree, searchdb::RecordFileWriter& file)
{
    return writeTree<2, false>(tree, file, [](const KeyTriple& t) {
        return std::array<std::int32_t, 2>{t.key1, t.key2};
    });
}

int KeyTreeWriteSwappedPairs(const KeyTree& tree, searchdb::RecordFileWriter& file)
{
    return writeTree<2, false>(tree, file, [](const KeyTriple& t) {
        return std::array<std::int32_t, 2>{t.key2, t.key1};
    });
}

int KeyTreeWritePairsWithFlag(const KeyTree& tree, searchdb::RecordFileWriter& file)
{
    return writeTree<2, true>(tree, file, [](const KeyTriple& t) {
        return std::array<std::int32_t, 2>{t.key1, t.key2};
    });
}

}  // namespace orv::seekmill
