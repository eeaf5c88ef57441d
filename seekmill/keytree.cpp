#include "seekmill/keytree.h"

#include <array>
#include <limits>
#include <new>

namespace orv::seekmill {

int KeyTreeInsert(KeyTree& tree, std::int32_t key1, std::int32_t key2, std::int32_t key3)
{
    try {
        tree.nodes_.insert({key1, key2, key3});
    } catch (const std::bad_alloc&) {
        return KeyTreeNoMemory;
    }
    return KeyTreeOk;
}

int KeyTreeFindOrAdd(KeyTree& tree, std::int32_t key1, std::int32_t key2, std::int32_t value,
                     std::int32_t& stored)
{
    const KeyTriple lowest{key1, key2, std::numeric_limits<std::int32_t>::min()};
    const auto it = tree.nodes_.lower_bound(lowest);
    if (it != tree.nodes_.end() && it->key1 == key1 && it->key2 == key2) {
        stored = it->key3;
        return KeyTreeOk;
    }
    try {
        tree.nodes_.insert(it, {key1, key2, value});
    } catch (const std::bad_alloc&) {
        return KeyTreeNoMemory;
    }
    stored = value;
    return KeyTreeOk;
}

void KeyTreeFree(KeyTree& tree)
{
    tree.nodes_.clear();
}

namespace {

// Writes `fields` 32-bit fields per triple, then (with a flag) one byte.
template <std::size_t Fields, bool Flag, class Pick>
int writeTree(const KeyTree& tree, searchdb::RecordFileWriter& file, Pick pick)
{
    std::array<char, Fields * 4 + (Flag ? 1 : 0)> record{};
    for (const KeyTriple& t : tree) {
        const std::array<std::int32_t, Fields> fields = pick(t);
        for (std::size_t i = 0; i < Fields; ++i)
            searchdb::putInt32(record.data() + 4 * i, fields[i], file.byteOrder());
        if constexpr (Flag)
            record[Fields * 4] = static_cast<char>(t.key3 & 0xFF);
        if (!file.writeBytes({record.data(), record.size()}))
            return KeyTreeWriteFailed;
    }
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
