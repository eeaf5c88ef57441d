/*
 * Tests a sorted set of integer triples, the functions that write it to a file, and the reporting
 * of result codes. Triples may be added in any order and more than once; reading gives them sorted
 * as signed numbers by key1, key2 and key3, without repeats. KeyTreeFindOrAdd uses the same type
 * as a map from a pair to a value. Writers are checked through a temporary file whose bytes are
 * compared with expected strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/testsupport/tempdir.h"
#include "seekmill/keytree.h"
#include "seekmill/resultcodes.h"

using namespace orv::seekmill;

namespace {

std::string le32(std::int32_t value)
{
    // Converted to unsigned so that the shifts are well defined for negative values: -2 becomes
    // the bytes FE FF FF FF. Building the string from a list of four characters keeps zero bytes.
    const auto v = static_cast<std::uint32_t>(value);
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// What a writer puts into a file.
std::string written(const KeyTree& tree, int (*writer)(const KeyTree&, orv::searchdb::RecordFileWriter&))
{
    orv::testing::TempDir dir;
    orv::searchdb::RecordFileWriter out;
    EXPECT_TRUE(out.create(dir.path() / "out.tbl"));
    EXPECT_EQ(writer(tree, out), KeyTreeOk);
    // The file must be closed before it is read back, so that everything written has reached it.
    EXPECT_TRUE(out.close());
    return dir.read("out.tbl");
}

}  // namespace

TEST(KeyTreeTest, SetKeepsTriplesSortedAndUnique)
{
    KeyTree tree;
    // Six triples go in and five remain. Adding one again returns KeyTreeOk just like a new one,
    // and -3 comes first because keys compare as signed.
    const std::vector<KeyTriple> added = {{5, 1, 0}, {5, 1, 0}, {-3, 9, 9}, {5, 1, 2}, {5, 0, 7}, {2, 2, 300}};
    for (const KeyTriple& t : added)
        EXPECT_EQ(KeyTreeInsert(tree, t.key1, t.key2, t.key3), KeyTreeOk);
    const std::vector<KeyTriple> expected = {{-3, 9, 9}, {2, 2, 300}, {5, 0, 7}, {5, 1, 0}, {5, 1, 2}};
    EXPECT_EQ(std::vector<KeyTriple>(tree.begin(), tree.end()), expected);

    KeyTree once;
    KeyTreeInsert(once, 4, 5, 6);
    KeyTreeInsert(once, 4, 5, 6);
    EXPECT_EQ(written(once, KeyTreeWriteTriples), le32(4) + le32(5) + le32(6));

    KeyTreeFree(tree);
    EXPECT_TRUE(tree.empty());
}

// Many triples, most of them again, in no order (the cross references' use):
// sorted and unique whenever read, also between additions.
TEST(KeyTreeTest, LargeSetsStaySortedAndUniqueAcrossBatches)
{
    KeyTree tree;
    constexpr std::int32_t Distinct = 70001;
    for (std::int32_t i = 0; i < 3 * Distinct; ++i) {
        // 7919 and 70001 share no factor, so each run of 70001 steps meets every v exactly once
        // and the three rounds add every triple three times. For i = 1, v is 7919 and the triple
        // is -221, 19, -7919.
        const std::int32_t v = std::int32_t((std::int64_t(i) * 7919) % Distinct);
        ASSERT_EQ(KeyTreeInsert(tree, v / 100 - 300, v % 100, -v), KeyTreeOk);
        // Reads the size in the middle of the first round, at i = 35000. No value has come twice
        // by then, so it must be 35001, and the additions that follow must still work.
        if (i == Distinct / 2) {
            EXPECT_EQ(tree.size(), std::size_t(i + 1));
        }
    }
    ASSERT_EQ(tree.size(), std::size_t(Distinct));
    EXPECT_TRUE(std::is_sorted(tree.begin(), tree.end()));
    // In a sorted sequence equal triples are neighbours, so finding no equal pair proves that
    // there are no repeats.
    EXPECT_EQ(std::adjacent_find(tree.begin(), tree.end()), tree.end());
    EXPECT_EQ(*tree.begin(), (KeyTriple{-300, 0, 0}));
}

// Keys over the whole signed range and keys of small spans (negative ones
// among them), at sizes on both sides of each way a batch is sorted, read
// back as a comparison sort orders them.
TEST(KeyTreeTest, AnySizeOfBatchSortsAsSignedTriples)
{
    for (const bool wide : {true, false})
        for (const std::size_t size :
             {std::size_t(200), std::size_t(5000), std::size_t(65536), std::size_t(65537), std::size_t(150000)}) {
            SCOPED_TRACE(std::to_string(size) + (wide ? " wide" : " narrow"));
            // The fixed start value gives the same sequence on each run, so a failure can be
            // repeated. It must not be zero, since shifts and exclusive ors would then yield zero
            // forever.
            std::uint64_t state = 88172645463325252ull;
            const auto next = [&state] {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                return static_cast<std::int32_t>(state >> 32);
            };
            std::vector<KeyTriple> triples;
            KeyTree tree;
            // The remainder keeps the sign, so next() % 7 runs from -6 to 6. In the narrow case
            // the second key lies between -2999 and 2999 and the third between 39901 and 40099.
            for (std::size_t i = 0; i < size; ++i) {
                // Few distinct first keys, some extremes, every other triple twice.
                const KeyTriple t =
                    wide ? KeyTriple{next() % 7, i % 5 == 0 ? std::numeric_limits<std::int32_t>::min() : next(),
                                     i % 3 == 0 ? std::numeric_limits<std::int32_t>::max() : next() % 1000}
                         : KeyTriple{next() % 7, next() % 3000, 40000 + next() % 100};
                triples.push_back(t);
                ASSERT_EQ(KeyTreeInsert(tree, t.key1, t.key2, t.key3), KeyTreeOk);
                if (i % 2 == 0) {
                    ASSERT_EQ(KeyTreeInsert(tree, t.key1, t.key2, t.key3), KeyTreeOk);
                }
            }
            // The expected list is made without the tree, by a plain sort and removal of repeats.
            std::sort(triples.begin(), triples.end());
            triples.erase(std::unique(triples.begin(), triples.end()), triples.end());
            EXPECT_EQ(std::vector<KeyTriple>(tree.begin(), tree.end()), triples);
        }
}

TEST(KeyTreeTest, WritersEmitTheirFieldsInKeyOrder)
{
    KeyTree tree;
    // 0x1FF does not fit into one byte, so the writer with the flag must cut it to its low byte,
    // FF. The larger key is added first to show that output follows key order.
    KeyTreeInsert(tree, 7, -1, 0x1FF);
    KeyTreeInsert(tree, -2, 3, 1);
    struct Case {
        const char* name;
        int (*writer)(const KeyTree&, orv::searchdb::RecordFileWriter&);
        std::string bytes;
    };
    // The swapped writer goes through the tree in the same order and exchanges only the two
    // fields, so its output is not sorted by the first number written: 3 comes before -1.
    const Case cases[] = {
        {"triples", KeyTreeWriteTriples, le32(-2) + le32(3) + le32(1) + le32(7) + le32(-1) + le32(0x1FF)},
        {"pairs", KeyTreeWritePairs, le32(-2) + le32(3) + le32(7) + le32(-1)},
        {"swapped", KeyTreeWriteSwappedPairs, le32(3) + le32(-2) + le32(-1) + le32(7)},
        {"with flag", KeyTreeWritePairsWithFlag, le32(-2) + le32(3) + "\x01" + le32(7) + le32(-1) + "\xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written(tree, c.writer), c.bytes) << c.name;
        // An empty tree is no failure: the writer returns KeyTreeOk and the file stays empty.
        EXPECT_EQ(written(KeyTree(), c.writer), "") << c.name << " of an empty tree";
    }
}

TEST(KeyTreeTest, WriteFailureStopsWithItsCode)
{
    KeyTree tree;
    KeyTreeInsert(tree, 1, 2, 3);
    // No file was created for this writer, so the first write has to fail.
    orv::searchdb::RecordFileWriter notOpen;
    EXPECT_EQ(KeyTreeWritePairs(tree, notOpen), KeyTreeWriteFailed);
}

TEST(KeyTreeTest, MapKeepsTheFirstValueOfAPair)
{
    KeyTree map;
    std::int32_t stored = 0;
    EXPECT_EQ(KeyTreeFindOrAdd(map, 10, 20, 500, stored), KeyTreeOk);
    EXPECT_EQ(stored, 500);
    // The pair already exists, so the offered 600 is dropped and stored receives the 500 kept
    // earlier.
    EXPECT_EQ(KeyTreeFindOrAdd(map, 10, 20, 600, stored), KeyTreeOk);
    EXPECT_EQ(stored, 500);
    EXPECT_EQ(KeyTreeFindOrAdd(map, 10, 21, 600, stored), KeyTreeOk);
    EXPECT_EQ(stored, 600);
    // The smallest possible value must also count as present. Otherwise the next call would take
    // the pair as new and store 1.
    EXPECT_EQ(KeyTreeFindOrAdd(map, 10, 19, std::numeric_limits<std::int32_t>::min(), stored), KeyTreeOk);
    EXPECT_EQ(KeyTreeFindOrAdd(map, 10, 19, 1, stored), KeyTreeOk);
    EXPECT_EQ(stored, std::numeric_limits<std::int32_t>::min());
    // Six calls leave three entries, for the pairs 10 and 19, 10 and 20, 10 and 21.
    EXPECT_EQ(map.size(), 3u);
}

TEST(ResultCodeTest, ReportsTheTextsOfFailuresOnly)
{
    std::vector<std::string> reported;
    const auto sink = [&](std::string_view text) { reported.emplace_back(text); };
    // Zero and positive numbers are no failures, so 47 is silent although -47 has a text. Negative
    // codes without a text, such as -48, and the code for a failure already reported send nothing
    // either.
    for (const int silent : {0, 1, 47, -48, -9999, result::AlreadyReported})
        ReportResultCode(sink, silent);
    EXPECT_TRUE(reported.empty());

    ReportResultCode(sink, -47);
    ReportResultCode(sink, -1);
    ReportResultCode(sink, -43);
    ReportResultCode(sink, -27);
    EXPECT_EQ(reported, (std::vector<std::string>{"Last catalogue deleted before this add", "Failed to allocate memory",
                                                  "Error Renaming file",
                                                  "Failed Open Master price,size or date table for write"}));
}
