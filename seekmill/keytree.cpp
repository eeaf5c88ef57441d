#include "seekmill/keytree.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <type_traits>

namespace orv::seekmill {

namespace {

std::uint64_t pairKey(std::int32_t key1, std::int32_t key2)
{
    return (std::uint64_t(std::uint32_t(key1)) << 32) | std::uint32_t(key2);
}

constexpr std::uint32_t SignFlip = 0x80000000u;

// The home slot of a pair key (a multiplicative hash; its high bits mixed
// down).
std::size_t slotOf(std::uint64_t key)
{
    const std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    return std::size_t(h ^ (h >> 29));
}

// One pass of a least-significant digit radix sort: `counts` holds how many
// items have each value of the digit; the items go from `from` to `to` in
// the digit's order, keeping their order within a value. False, and nothing
// moved, when every item has the same digit.
template <class T, class Counts, class Digit>
bool scatter(Counts& counts, const T* from, T* to, std::size_t n, Digit digit)
{
    if (counts[digit(from[0])] == n)
        return false;
    std::uint32_t sum = 0;
    for (std::uint32_t& c : counts) {
        const std::uint32_t here = c;
        c = sum;
        sum += here;
    }
    for (std::size_t i = 0; i < n; ++i)
        to[counts[digit(from[i])]++] = from[i];
    return true;
}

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
        for (int d = 0; d < 12; ++d)
            if (scatter(counts[std::size_t(d)], from, to, n, [&](const KeyTriple& t) { return digit(t, d); }))
                std::swap(from, to);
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
            if (scatter(counts, from, to, n, [&](const KeyTriple& t) { return digit(t, d); }))
                std::swap(from, to);
        }
    }
    if (from != v.data())
        std::copy(from, from + n, v.data());
}

// Sorts numbers whose bits in use are the low `bits`, least significant
// digit first, over as few passes as digits of at most `maxDigitBits` bits
// allow (the bits shared out evenly); `scratch` is room of the same size.
// Returns where the result is (`v` or `scratch`, after an odd number of
// passes that moved the numbers).
std::uint64_t* lsdSortTo(std::uint64_t* v, std::uint64_t* scratch, std::size_t n, int bits,
                         std::vector<std::uint32_t>& counts, int maxDigitBits)
{
    if (n < 2 || bits == 0)
        return v;
    if (n <= 32) {
        for (std::size_t i = 1; i < n; ++i) {
            const std::uint64_t x = v[i];
            std::size_t j = i;
            for (; j > 0 && v[j - 1] > x; --j)
                v[j] = v[j - 1];
            v[j] = x;
        }
        return v;
    }
    const int used = (bits + maxDigitBits - 1) / maxDigitBits;
    const int digitBits = (bits + used - 1) / used;
    const std::size_t buckets = std::size_t(1) << digitBits;
    const std::uint64_t digitMask = buckets - 1;
    counts.assign(std::size_t(used) * buckets, 0);
    const auto digit = [&](std::uint64_t u, int d) { return std::size_t((u >> (d * digitBits)) & digitMask); };
    for (std::size_t i = 0; i < n; ++i)
        for (int d = 0; d < used; ++d)
            ++counts[std::size_t(d) * buckets + digit(v[i], d)];
    std::uint64_t* from = v;
    std::uint64_t* to = scratch;
    for (int d = 0; d < used; ++d) {
        std::span<std::uint32_t> pass(counts.data() + std::size_t(d) * buckets, buckets);
        if (scatter(pass, from, to, n, [&](std::uint64_t u) { return digit(u, d); }))
            std::swap(from, to);
    }
    return from;
}

// The same with the result in `v`.
void lsdSort(std::uint64_t* v, std::uint64_t* scratch, std::size_t n, int bits, std::vector<std::uint32_t>& counts,
             int maxDigitBits)
{
    const std::uint64_t* from = lsdSortTo(v, scratch, n, bits, counts, maxDigitBits);
    if (from != v)
        std::copy(from, from + n, v);
}

// Sorts `n` numbers whose bits in use are the low `bits`: first by their
// top bits into buckets of a couple of thousand numbers each (one pass over
// the whole), then each bucket on its own while it sits in the cache, so
// that ten times the numbers cost ten times the time. `scratch` is room of
// the same size; returns where the result is (`v` or `scratch`).
const std::uint64_t* sortPacked(std::uint64_t* v, std::uint64_t* scratch, std::size_t n, int bits,
                                std::vector<std::uint32_t>& counts)
{
    // Up to 2^18 numbers (2 MiB) the passes over the whole stay in the
    // second-level cache and its neighbour well enough.
    const int top = n < (std::size_t(1) << 18) ? 0 : std::min(bits, int(std::bit_width(n / 2048)));
    if (top == 0)
        return lsdSortTo(v, scratch, n, bits, counts, 12);  // no copy back: the caller reads it where it is
    const int low = bits - top;
    const std::size_t buckets = std::size_t(1) << top;
    std::vector<std::uint32_t> starts(buckets + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++starts[std::size_t(v[i] >> low) + 1];
    for (std::size_t b = 1; b <= buckets; ++b)
        starts[b] += starts[b - 1];
    std::vector<std::uint32_t> at(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        scratch[at[std::size_t(v[i] >> low)]++] = v[i];
    // Within a bucket the top bits agree: sorting on the low ones orders it.
    for (std::size_t b = 0; b < buckets; ++b)
        lsdSort(scratch + starts[b], v + starts[b], starts[b + 1] - starts[b], low, counts, 11);
    return scratch;
}

// Sorts the triples and drops repeats. When the spans of the three keys
// (largest minus smallest) fit 64 bits together, each triple becomes one
// 64-bit number (its keys less their smallest values, side by side, so the
// numbers' order is the triples' order) sorted over digits of the bits in
// use only; otherwise radixSort. `packed` and `packedScratch` are
// room kept between calls.
void sortUnique(std::vector<KeyTriple>& v, std::vector<KeyTriple>& scratch, std::vector<std::uint64_t>& packed,
                std::vector<std::uint64_t>& packedScratch, std::vector<std::uint32_t>& counts)
{
    const std::size_t n = v.size();
    if (n < 256) {
        radixSort(v, scratch);
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return;
    }
    // The bounds in locals of their own (an array here went through memory
    // on every triple).
    std::int32_t low1 = v[0].key1, low2 = v[0].key2, low3 = v[0].key3;
    std::int32_t high1 = low1, high2 = low2, high3 = low3;
    for (const KeyTriple& t : v) {
        low1 = std::min(low1, t.key1);
        high1 = std::max(high1, t.key1);
        low2 = std::min(low2, t.key2);
        high2 = std::max(high2, t.key2);
        low3 = std::min(low3, t.key3);
        high3 = std::max(high3, t.key3);
    }
    const std::int64_t low[3] = {low1, low2, low3};
    const std::int64_t high[3] = {high1, high2, high3};
    int width[3];
    for (int f = 0; f < 3; ++f)
        width[f] = std::bit_width(static_cast<std::uint64_t>(high[f] - low[f]));
    const int bits = width[0] + width[1] + width[2];
    if (bits > 64) {
        radixSort(v, scratch);
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return;
    }
    const int shift1 = width[1] + width[2];
    const int shift2 = width[2];
    packed.resize(n);
    packedScratch.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const KeyTriple& t = v[i];
        // A shift by the width of a whole 64-bit number happens only when
        // that key's span is 0, so its part is 0 then.
        const auto part = [](std::int64_t k, std::int64_t from, int by) -> std::uint64_t {
            return by >= 64 ? 0 : static_cast<std::uint64_t>(k - from) << by;
        };
        packed[i] = part(t.key1, low[0], shift1) | part(t.key2, low[1], shift2) | part(t.key3, low[2], 0);
    }
    const std::uint64_t* from = sortPacked(packed.data(), packedScratch.data(), n, bits, counts);
    const std::uint64_t mask2 = width[2] >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << width[2]) - 1;
    const std::uint64_t mask1 = width[1] >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << width[1]) - 1;
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && from[i] == from[i - 1])
            continue;
        const std::uint64_t u = from[i];
        v[out++] = {static_cast<std::int32_t>(low[0] + std::int64_t(shift1 >= 64 ? 0 : u >> shift1)),
                    static_cast<std::int32_t>(low[1] + std::int64_t((shift2 >= 64 ? 0 : u >> shift2) & mask1)),
                    static_cast<std::int32_t>(low[2] + std::int64_t(u & mask2))};
    }
    v.resize(out);
}

}  // namespace

void KeyTree::settle() const
{
    if (batch_.empty())
        return;
    sortUnique(batch_, scratch_, packed_, packedScratch_, counts_);
    if (sorted_.empty()) {
        sorted_.swap(batch_);  // sorted and without repeats already
        batch_.clear();
        return;
    }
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

int KeyTreeInsertSlow(KeyTree& tree, std::int32_t key1, std::int32_t key2, std::int32_t key3)
{
    try {
        if (tree.batch_.size() >= std::max(KeyTree::SettleAt, tree.sorted_.size()))
            tree.settle();
        tree.batch_.push_back({key1, key2, key3});
    } catch (const std::bad_alloc&) {
        return KeyTreeNoMemory;
    }
    return KeyTreeOk;
}

void KeyTree::grow()
{
    std::vector<Slot> bigger(slots_.empty() ? 16 : 2 * slots_.size());
    const std::size_t mask = bigger.size() - 1;
    for (const Slot& s : slots_)
        if (s.used) {
            std::size_t at = slotOf(s.key) & mask;
            while (bigger[at].used)
                at = (at + 1) & mask;
            bigger[at] = s;
        }
    slots_.swap(bigger);
}

int KeyTreeFindOrAdd(KeyTree& tree, std::int32_t key1, std::int32_t key2, std::int32_t value,
                     std::int32_t& stored)
{
    try {
        if (2 * (tree.used_ + 1) > tree.slots_.size())
            tree.grow();
        const std::uint64_t key = pairKey(key1, key2);
        const std::size_t mask = tree.slots_.size() - 1;
        std::size_t at = slotOf(key) & mask;
        while (tree.slots_[at].used) {
            if (tree.slots_[at].key == key) {
                stored = tree.slots_[at].value;
                return KeyTreeOk;
            }
            at = (at + 1) & mask;
        }
        tree.batch_.push_back({key1, key2, value});  // first: a failure leaves the slots as they were
        tree.slots_[at] = {key, value, true};
        ++tree.used_;
        stored = value;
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
    tree.packed_.clear();
    tree.packedScratch_.clear();
    std::fill(tree.slots_.begin(), tree.slots_.end(), KeyTree::Slot{});
    tree.used_ = 0;
}

namespace {

// Every field of a triple, in order.
struct PickAll {
    std::array<std::int32_t, 3> operator()(const KeyTriple& t) const { return {t.key1, t.key2, t.key3}; }
};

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
    if constexpr (std::is_same_v<Pick, PickAll>) {
        // The triples as they lie in memory are the records in the
        // machine's byte order: one write of them all.
        static_assert(sizeof(KeyTriple) == Size);
        if (order == searchdb::NativeByteOrder) {
            if (!tree.empty() &&
                !file.writeBytes({reinterpret_cast<const char*>(&*tree.begin()), tree.size() * sizeof(KeyTriple)}))
                return KeyTreeWriteFailed;
            return KeyTreeOk;
        }
    }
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
    return writeTree<3, false>(tree, file, PickAll{});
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
