/*
 * Checks the searches over sorted data that is already in memory, and then the appending of search
 * records and the renaming of files to backups. The spelling tests encode records into a keyword
 * file image, wrap it in a KeywordTable and search it in the database's character order, so the
 * records have to be listed in that order. The plural tests first fix which forms are made from a
 * word, and then in which order a lookup tries them. The tests at the end work on real files in a
 * temporary directory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testsupport/tempdir.h"
#include "seekmill/lookup.h"
#include "shared/searchdb/records.h"
#include "shared/searchdb/tests/dbcharorder.h"

using namespace orv::seekmill;
using orv::searchdb::CharOrder;
using orv::searchdb::KeywordRecord;
using orv::searchdb::KeywordTable;

namespace {

// The order is built on the first call and then shared by the tests through a const reference.
const CharOrder& dbOrder()
{
    static const CharOrder order(orv::searchdb::testing::databaseCharOrder());
    return order;
}

// A keyword file image from records given in file order.
std::string image(const std::vector<KeywordRecord>& records)
{
    return orv::searchdb::encodeAll(records);
}

// A minimal record for findCategory, which searches by RangeID. The test lists its records in
// ascending RangeID, as a binary search requires.
struct CategoryRecord {
    std::int32_t RangeID;
};

}  // namespace

TEST(BinarySearchTest, FindsValues)
{
    // The three 5s fill positions 1 to 3. findFirstValue has to return 1, while findValue may
    // return whichever of them it meets. The missing values lie below, between and above the
    // stored ones: 2, 4 and 10.
    const std::vector<std::int32_t> v = {3, 5, 5, 5, 9};
    struct Case {
        std::int32_t value;
        std::ptrdiff_t first;
    };
    for (const Case c : {Case{5, 1}, Case{3, 0}, Case{9, 4}, Case{4, -1}, Case{10, -1}, Case{2, -1}}) {
        EXPECT_EQ(findFirstValue(v, c.value), c.first) << c.value;
        const std::ptrdiff_t any = findValue(v, c.value);
        if (c.first < 0)
            EXPECT_EQ(any, -1);
        else
            EXPECT_EQ(v[static_cast<std::size_t>(any)], c.value);
    }
    EXPECT_EQ(findFirstValue({}, 5), -1);
    const std::vector<std::int32_t> negatives = {-7, -7, -2, 0};
    EXPECT_EQ(findFirstValue(negatives, -7), 0);
}

TEST(BinarySearchTest, FindCategoryLooksOnlyAtTheGivenRecords)
{
    const std::vector<CategoryRecord> records = {{0}, {2}, {5}, {9}};
    const std::span<const CategoryRecord> all(records);
    EXPECT_EQ(findCategory(all, 5), 2);
    EXPECT_EQ(findCategory(all, 0), 0);
    EXPECT_EQ(findCategory(all, 4), -1);
    // The span ends before the record with 9, so the search must respect the length it was given
    // although the value follows directly in memory.
    EXPECT_EQ(findCategory(all.first(3), 9), -1);
}

TEST(SpellingTest, RecordSpellingReducesBlankRuns)
{
    const std::string img = image({{1, 0, "  Oak   Table"}, {2, 0, std::string(50, 'x')}, {3, 0, "   "}});
    const KeywordTable table(img);
    // A run of blanks shrinks to one, also at the start: two blanks before "Oak" leave one. A text
    // of blanks alone becomes empty, and 50 characters come back uncut.
    EXPECT_EQ(table.spelling(0), " Oak Table");
    EXPECT_EQ(table.spelling(1), std::string(50, 'x'));
    EXPECT_EQ(table.spelling(2), "");
}

TEST(SpellingTest, FindSpellingPicksTheRecordWhoseFlagsFit)
{
    // The search hits the middle record first.
    const std::string before = image({{101, 2, "Oak"}, {102, 1, "oak"}, {103, 2, "Pine"}});
    const std::string after = image({{100, 2, "Ash"}, {102, 1, "Oak"}, {101, 2, "OAK"}});
    struct Case {
        const std::string* img;
        const char* spelling;
        std::int32_t mask;
        std::ptrdiff_t expected;
    };
    // The mask is tested against the bits of Flags. For "Oak" with mask 2 in the first image, the
    // search hits record 1, whose Flags are 1, then looks at its neighbours and takes record 0,
    // which has the same spelling apart from case and has Flags 2. Mask 4 fits none of them and
    // gives -1.
    const Case cases[] = {
        {&before, "Oak", 2, 0},       // the hit has Flags 1: its neighbour before it
        {&before, "Oak", 0, 1},       // a mask of 0 takes the hit
        {&before, "OAK", 1, 1},
        {&before, "Oak", 4, -1},
        {&before, "Pine", 2, 2},
        {&before, "Pines", 0, -1},
        {&after, "oak", 2, 2},        // the neighbour after it
        {&after, "Ash", 1, -1},       // a neighbour of another spelling is not taken
        {&after, "Oak  ", 2, 2},      // the sought spelling is normalised too
    };
    for (const Case& c : cases) {
        const KeywordTable table(*c.img);
        EXPECT_EQ(findSpelling(dbOrder(), table, c.spelling, c.mask), c.expected) << c.spelling << " " << c.mask;
    }
    // A default-constructed table has no records, and searching it gives -1 like a spelling that
    // is not there.
    EXPECT_EQ(findSpelling(dbOrder(), KeywordTable(), "Oak", 0), -1);
}

TEST(SpellingTest, PluralCandidatesComeInOrder)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* word;
        V candidates;
    };
    // The candidates are guesses made from the ending, so some are not words: "bus" gives "bu" as
    // well as "buses". A word ending in "s" loses it first, while the others gain one. Added
    // letters are lower case even for "LADIES", which does no harm because the spelling search
    // ignores case.
    const Case cases[] = {
        {"leaf", {"leafs", "leaves"}},
        {"monkey", {"monkeys", "monkies"}},
        {"pony", {"ponys", "ponies"}},
        {"box", {"boxs", "boxes"}},
        {"bench", {"benchs", "benches"}},
        {"oak", {"oaks"}},
        {"ox", {"oxs"}},  // two letters: only the plain plural
        {"knives", {"knive", "knif"}},
        {"ladies", {"ladie", "lady", "ladey"}},
        {"LADIES", {"LADIE", "LADy", "LADey"}},
        {"boxes", {"boxe", "box"}},
        {"glasses", {"glasse", "glas", "glass"}},
        {"vases", {"vase", "vas"}},
        {"tables", {"table"}},
        {"glass", {"glas", "glasses"}},
        {"moss", {"mos", "mosses"}},
        {"bus", {"bu", "busses", "buses"}},
        {"chairs", {"chair"}},
        {"s", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pluralCandidates(c.word), c.candidates) << c.word;
}

TEST(SpellingTest, FindSpellingOrPluralTriesTheFormsInOrder)
{
    // Sorted in the database's order.
    const std::string img = image({{200, 2, "chair"}, {201, 2, "ladey"}, {202, 2, "lady"}, {203, 1, "leaves"},
                                   {204, 2, "Table"}});
    const KeywordTable table(img);
    struct Case {
        const char* word;
        std::int32_t mask;
        std::ptrdiff_t expected;
    };
    // For "leaf" with mask 1, neither the word nor "leafs" is in the table, and "leaves" with
    // Flags 1 is record 3. "Chairs" with mask 1 reaches "chair", whose Flags are 2, and so finds
    // nothing.
    const Case cases[] = {
        {"Chairs", 2, 0},
        {"Chairs", 1, -1},  // the type bits must fit the candidate too
        {"ladies", 2, 2},   // "lady" is tried before "ladey"
        {"leaf", 1, 3},
        {"table", 2, 4},    // the word itself first
        {"tables", 0, 4},
        {"stool", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findSpellingOrPlural(dbOrder(), table, c.word, c.mask), c.expected) << c.word;
}

TEST(SearchRecordsTest, AppendsOneRecordPerWord)
{
    orv::testing::TempDir dir;
    orv::searchdb::RecordFileWriter out;
    ASSERT_TRUE(out.create(dir.path() / "tblsearchoak.tbl"));
    const std::vector<std::int32_t> words = {7, 8, 9};
    EXPECT_EQ(appendSearchRecords(out, 300, 0, 12, 34, words), 0);
    // An empty word list counts as success and writes nothing, which is why product 35 is missing
    // from the expected records.
    EXPECT_EQ(appendSearchRecords(out, 300, 0, 12, 35, {}), 0);
    ASSERT_TRUE(out.close());
    const auto records = orv::searchdb::decodeAll<orv::searchdb::SearchTableRecord>(dir.read("tblsearchoak.tbl"));
    const std::vector<orv::searchdb::SearchTableRecord> expected = {
        {300, 0, 12, 34, 7}, {300, 0, 12, 34, 8}, {300, 0, 12, 34, 9}};
    EXPECT_EQ(records, expected);

    orv::searchdb::RecordFileWriter closed;
    // This writer never had a file created for it, so the append returns 1 instead of 0.
    EXPECT_EQ(appendSearchRecords(closed, 300, 0, 12, 34, words), 1);
}

TEST(BackupTest, RenamesToBakButNeverOverAnExistingFile)
{
    orv::testing::TempDir dir;
    const auto file = dir.write("tblkeyword.tbl", "new");
    EXPECT_EQ(backupPath(file), dir.path() / "tblkeyword.bak");

    EXPECT_EQ(makeBackup(file), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(dir.read("tblkeyword.bak"), "new");

    // A missing source file is a success, even though a backup of that name exists by now.
    EXPECT_EQ(makeBackup(file), 0);  // nothing to move

    dir.write("tblkeyword.tbl", "newer");
    EXPECT_EQ(BackupFailed, 10);  // the failure code callers test for
    // The backup from the first call is still there. The refusal must leave both files as they
    // were, so the older content is not lost.
    EXPECT_EQ(makeBackup(file), BackupFailed);
    EXPECT_EQ(dir.read("tblkeyword.tbl"), "newer");
    EXPECT_EQ(dir.read("tblkeyword.bak"), "new");

    // The names are compared without regard to case, so this file blocks the backup even on a file
    // system that would keep both names apart.
    const auto upper = dir.write("TBLWORDNUMINDEX.BAK", "old index");
    const auto index = dir.write("tblWordNumIndex.tbl", "index");
    EXPECT_EQ(makeBackup(index), BackupFailed);  // the backup exists in another case
    EXPECT_EQ(dir.read("tblWordNumIndex.tbl"), "index");
    EXPECT_EQ(dir.read("TBLWORDNUMINDEX.BAK"), "old index");
}
