#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <stdio.h>

#include "viewer/search/searchdatabase.h"
#include "viewer/search/tests/vocabulary.h"

using namespace orv::viewer::search;
using namespace orv::viewer::search::testing;
namespace sdb = orv::searchdb;

namespace {

constexpr auto Other = sdb::NativeByteOrder == sdb::ByteOrder::Little ? sdb::ByteOrder::Big : sdb::ByteOrder::Little;

TestDatabase withTables()
{
    TestDatabase t = vocabulary();
    t.areaItem = {{w::kitchen, w::chair}, {w::office, w::chair}, {w::kitchen, w::clock}};
    t.wordToTable = {{w::chair, 1, 1}, {w::kitchen, 1, 0}, {w::chair, 2, 1}, {w::clock, 3, 1}};
    t.tables = {{1, w::chair, "tblsearchchair.tbl"}, {3, w::clock, "tblsearchclock.tbl"}};
    t.prices = {{0, 10, 1, 25.5f, 0}, {0, 10, 2, 80.0f, 0}, {0, 11, 1, 0.0f, 0}};
    t.dates = {{0, 10, 1, 1985, 0, 0, 1992, 0, 0, 1}};
    return t;
}

// Every lookup reads the same in the machine's byte order and the other.
class EitherOrder : public ::testing::TestWithParam<sdb::ByteOrder> {};

TEST_P(EitherOrder, LookupsAndItemRecordsReadTheSame)
{
    TempRoot root;
    withTables().write(root.dir(), GetParam());
    auto db = OpenSearchDatabase(root.root());
    ASSERT_TRUE(db);

    WordNode node;
    node.Text = "ANTIQUE";  // letter case aside; two types, both bits
    LookupWord(*db, node);
    EXPECT_EQ(node.Flags, 8 | 16);
    EXPECT_TRUE(node.WordNum == w::antiqueStyle || node.WordNum == w::antiqueLook);
    node.Flags = 16;
    LookupWordForClass(*db, node);
    EXPECT_EQ(node.WordNum, w::antiqueLook);

    WordNode byNumber;
    byNumber.WordNum = w::kitchen;
    LookupWordNumber(*db, byNumber);
    EXPECT_EQ(byNumber.Text, "kitchen");
    EXPECT_EQ(byNumber.Flags, 1);

    WordList areas;
    EXPECT_EQ(CollectPairedWords(*db, areas, w::chair, true), 2);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas.front().Text, "kitchen");
    EXPECT_EQ(areas.back().Text, "office");

    const auto price = db->readTable("tblproductprice.tbl");
    ASSERT_TRUE(price);
    sdb::PriceRecord p;
    EXPECT_EQ(FindPriceRecord(*db, *price, 0, 10, 2, p), 0);
    EXPECT_EQ(p.Price, 80.0f);
    EXPECT_NE(FindPriceRecord(*db, *price, 0, 10, 3, p), 0);
    DateRange d;
    const auto dates = db->readTable("tblproductdate.tbl");
    ASSERT_TRUE(dates);
    EXPECT_EQ(FindDateRecord(*db, *dates, 0, 10, 1, d), 0);
    EXPECT_EQ(d.S_Year, 1985);
    EXPECT_EQ(d.E_Year, 1992);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, EitherOrder, ::testing::Values(sdb::NativeByteOrder, Other));

TEST(SearchDatabase, MissingFilesAndDamagedKeywordFile)
{
    TempRoot root;
    EXPECT_FALSE(OpenSearchDatabase(root.root()));  // no keyword file
    withTables().write(root.dir());
    std::filesystem::remove(root.dir() / "tblCharSortTable.tbl");
    EXPECT_FALSE(OpenSearchDatabase(root.root()));

    withTables().write(root.dir());
    {
        // A keyword file whose size is no multiple of 58 is damaged: its
        // partial record is never read as a word.
        std::ofstream out(root.dir() / "tblkeyword.tbl", std::ios::binary | std::ios::app);
        out << "xyzzy";
    }
    std::string fault;
    EXPECT_FALSE(OpenSearchDatabase(root.root(), &fault));
    EXPECT_NE(fault.find("tblkeyword.tbl: "), std::string::npos) << fault;
    withTables().write(root.dir());
    auto db = OpenSearchDatabase(root.root(), &fault);
    ASSERT_TRUE(db);
    EXPECT_EQ(fault, "");
    WordNode node;
    node.Text = "zzzz";
    LookupWord(*db, node);
    EXPECT_EQ(node.WordNum, -1);

    // Every build writes the word-number index and the word tables, and
    // the two files of areas and nouns together: a folder without one is
    // damaged, and the file is named.
    for (const char* name : {"tblWordNumIndex.tbl", "tbltables.tbl", "tblwordtotable.tbl", "tblproductxarea.tbl",
                             "tblareaxproduct.tbl", "tblkeyword.tbl", "tblCharSortTable.tbl"}) {
        SCOPED_TRACE(name);
        withTables().write(root.dir());
        std::filesystem::remove(root.dir() / name);
        EXPECT_FALSE(OpenSearchDatabase(root.root(), &fault));
        EXPECT_EQ(fault, (root.dir() / name).string() + ": the file is missing");
    }
    // The word-pair files are not written where there are no pairs (a
    // catalogue without area or style words): a folder without them is
    // sound.
    for (const std::vector<const char*>& names :
         {std::vector<const char*>{"tblstyleintable.tbl"},
          std::vector<const char*>{"tblproductxarea.tbl", "tblareaxproduct.tbl"}}) {
        SCOPED_TRACE(names.front());
        withTables().write(root.dir());
        for (const char* name : names)
            std::filesystem::remove(root.dir() / name);
        EXPECT_TRUE(OpenSearchDatabase(root.root(), &fault));
        EXPECT_EQ(fault, "");
    }
}

TEST(SearchDatabase, ResolveTableNamesDropsUnlistedTables)
{
    TempRoot root;
    withTables().write(root.dir());
    auto db = OpenSearchDatabase(root.root());
    ASSERT_TRUE(db);
    TableList tables;
    EXPECT_EQ(CollectTablesOfItemWord(*db, tables, w::chair), 2);
    EXPECT_EQ(AddAreaWordToTables(*db, tables, w::kitchen), 0);
    EXPECT_TRUE(tables.front().matched);
    EXPECT_EQ(tables.front().words, (std::vector<std::int32_t>{w::chair, w::kitchen}));
    EXPECT_EQ(ResolveTableNames(*db, tables), 0);  // table 2 is not listed
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables.front().fileName, "tblsearchchair.tbl");

    TableList none;
    none.push_back(SearchTableNode{});
    none.back().tableKey = 2;
    EXPECT_EQ(ResolveTableNames(*db, none), -12);
}

// Paired words join a list that holds words already: each where one
// insertion after the other would put it, none twice.
TEST(SearchDatabase, PairedWordsJoinAList)
{
    TempRoot root;
    withTables().write(root.dir());
    auto db = OpenSearchDatabase(root.root());
    ASSERT_TRUE(db);
    struct Row {
        const char* what;
        std::vector<std::string> held;
        int added;
        std::vector<std::string> want;
    };
    const Row rows[] = {
        {"empty", {}, 2, {"kitchen", "office"}},
        {"sorted, before and after", {"garden", "zoo"}, 2, {"garden", "kitchen", "office", "zoo"}},
        {"one held already", {"office"}, 1, {"kitchen", "office"}},
        {"unsorted", {"office", "garden"}, 1, {"kitchen", "office", "garden"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        WordList list;
        for (const std::string& text : r.held) {
            WordNode n;
            n.Text = text;
            n.WordNum = text == "office" ? w::office : text == "garden" ? w::garden : 999;
            list.push_back(n);
        }
        EXPECT_EQ(CollectPairedWords(*db, list, w::chair, true), r.added);
        std::vector<std::string> texts;
        for (const WordNode& n : list)
            texts.push_back(n.Text);
        EXPECT_EQ(texts, r.want);
    }
}

// Records read a block at a time equal the file's bytes, those that cross a
// block's end too, in any order of reads; nothing past the last whole record.
TEST(SearchDatabase, TableRecordsAcrossBlocks)
{
    TempRoot root;
    const std::size_t size = 25, count = 3 * TableFile::BlockSize / size + 7;
    std::string bytes;
    for (std::size_t i = 0; i < count * size + 3; ++i)
        bytes += char(i * 7 % 251);
    std::ofstream(root.dir() / "t.tbl", std::ios::binary) << bytes;
    TableFile file(root.dir() / "t.tbl");
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.records(size), count);
    for (std::size_t i : {count - 1, std::size_t(0), TableFile::BlockSize / size, std::size_t(1), count / 2}) {
        const char* r = file.record(i, size);
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(std::string(r, size), bytes.substr(i * size, size)) << i;
    }
    EXPECT_EQ(file.record(count, size), nullptr);
    EXPECT_EQ(file.whole(), bytes);
    EXPECT_EQ(std::string(file.record(count - 1, size), size), bytes.substr((count - 1) * size, size));
}

TEST(SearchDatabase, EmptyKeywordFileKnowsNoWord)
{
    TempRoot root;
    TestDatabase t;
    t.keywords.clear();
    t.write(root.dir());
    auto db = OpenSearchDatabase(root.root());
    ASSERT_TRUE(db);
    WordNode node;
    node.Text = "and";
    LookupWord(*db, node);
    EXPECT_EQ(node.WordNum, -1);
}

}  // namespace

namespace {

std::string spellingOf(const SearchDatabase& db, std::int32_t wordNum)
{
    WordNode n;
    n.WordNum = wordNum;
    LookupWordNumber(db, n);
    return n.Text;
}

// The database stays open from search to search (what it has read is kept)
// until a file of its folder changes, written in place or renamed into
// place; the next search then reads the new files.
TEST(SearchDatabaseCache, KeptOpenUntilTheFolderChanges)
{
    TempRoot root, other;
    TestDatabase t = withTables();
    t.write(root.dir());
    SearchDatabaseCache cache;
    const SearchDatabase* db = cache.open(root.root());
    ASSERT_TRUE(db);
    EXPECT_EQ(spellingOf(*db, w::kitchen), "kitchen");
    EXPECT_TRUE(db->unchanged());
    EXPECT_TRUE(db->heldBytes() > 0);

    for (const char* how : {"in place", "renamed into place"}) {
        SCOPED_TRACE(how);
        for (auto& k : t.keywords)
            if (k.WordNum == w::kitchen)
                k.KeyWord = k.KeyWord == "kitchen" ? "galley" : "kitchen";
        const std::string now = spellingOf(*db, w::kitchen) == "kitchen" ? "galley" : "kitchen";
        if (std::string(how) == "in place") {
            t.write(root.dir());
        } else {
            t.write(other.dir());
            for (const auto& e : std::filesystem::directory_iterator(other.dir()))
                std::filesystem::rename(e.path(), root.dir() / e.path().filename());
        }
        EXPECT_FALSE(db->unchanged());
        db = cache.open(root.root());
        ASSERT_TRUE(db);
        EXPECT_EQ(spellingOf(*db, w::kitchen), now);
        EXPECT_TRUE(db->unchanged());
    }
    db->releaseHeldBytes();
    EXPECT_EQ(db->heldBytes(), 0u);
    EXPECT_EQ(spellingOf(*db, w::office), "office");  // read again after the release

    // A session that has opened many tables starts afresh rather than
    // holding ever more descriptors.
    for (std::size_t i = 0; i <= SearchDatabaseCache::MaxOpenedTables; ++i)
        db->openTable("tblsearchnone" + std::to_string(i) + ".tbl");
    EXPECT_GT(db->openedTables(), SearchDatabaseCache::MaxOpenedTables);
    db = cache.open(root.root());
    ASSERT_TRUE(db);
    EXPECT_LT(db->openedTables(), 10u);
}

// A release put in place of the one open, the old one kept beside it: the
// old folder renamed away and the new one renamed in, the two exchanged in
// one step, or only the search folder exchanged. No file of the folder the
// database watches changes, yet the next search answers from the release
// now at the root's path, every word of it (no stale answer); with nothing
// at the path, nothing answers.
TEST(SearchDatabaseCache, AReleaseRenamedOrExchangedIsReadAfresh)
{
    TempRoot place;
    const std::filesystem::path top = place.dir().parent_path();
    const std::filesystem::path rel = top / "rel", old = top / "rel.old", next = top / "rel.new";
    const std::string root = rel.string() + "/";
    TestDatabase lower = withTables(), upper = withTables();
    for (auto& k : upper.keywords)
        for (char& c : k.KeyWord)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto writeRelease = [](const std::filesystem::path& at, const TestDatabase& t) {
        std::filesystem::create_directories(at / "FlatFileDb");
        t.write(at / "FlatFileDb");
    };
    // Look-ups by number of the words whose spelling the releases do not
    // share, answered with the spelling of `t`'s release.
    const auto answering = [&](const SearchDatabase& db, const TestDatabase& t) {
        int n = 0;
        for (std::size_t i = 0; i < t.keywords.size(); ++i)
            if (lower.keywords[i].KeyWord != upper.keywords[i].KeyWord)
                n += spellingOf(db, t.keywords[i].WordNum) == t.keywords[i].KeyWord ? 1 : 0;
        return n;
    };
    int words = 0;
    {
        writeRelease(next, lower);
        words = answering(*OpenSearchDatabase(next.string()), lower);
        ASSERT_GT(words, 20);
    }

    struct Way { const char* what; std::function<void()> exchange; };
    const Way ways[] = {
        {"renamed away, the new one renamed in",
         [&] {
             std::filesystem::rename(rel, old);
             SearchDatabaseCache empty;
             EXPECT_EQ(empty.open(root), nullptr) << "nothing at the path";
             std::filesystem::rename(next, rel);
         }},
        {"exchanged in one step", [&] { ASSERT_EQ(::renameat2(AT_FDCWD, next.c_str(), AT_FDCWD, rel.c_str(), RENAME_EXCHANGE), 0); }},
        {"search folder exchanged",
         [&] {
             std::filesystem::rename(rel / "FlatFileDb", rel / "FlatFileDb.old");
             std::filesystem::rename(next / "FlatFileDb", rel / "FlatFileDb");
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        for (const auto& p : {rel, old, next})
            std::filesystem::remove_all(p);
        writeRelease(rel, lower);
        writeRelease(next, upper);
        SearchDatabaseCache cache;
        const SearchDatabase* db = cache.open(root);
        ASSERT_TRUE(db);
        ASSERT_EQ(answering(*db, lower), words);
        ASSERT_TRUE(db->unchanged());

        way.exchange();
        db = cache.open(root);
        ASSERT_TRUE(db);
        EXPECT_EQ(answering(*db, lower), 0) << "stale answers";
        EXPECT_EQ(answering(*db, upper), words);
        EXPECT_TRUE(db->unchanged());
    }
}

// The search folder opened, still whole, reached through another release
// folder at the root's path: moved into it, or named there by a link. The
// files are the same, but the release is not the one opened: the database
// no longer answers for it.
TEST(SearchDatabaseCache, TheOpenSearchFolderUnderAnotherReleaseIsAChange)
{
    TempRoot place;
    const std::filesystem::path top = place.dir().parent_path();
    const std::filesystem::path rel = top / "rel", old = top / "rel.old";
    struct Way { const char* what; std::function<void()> exchange; };
    const Way ways[] = {
        {"moved into a new release folder",
         [&] {
             std::filesystem::rename(rel, old);
             std::filesystem::create_directories(rel);
             std::filesystem::rename(old / "FlatFileDb", rel / "FlatFileDb");
         }},
        {"named by a link in a new release folder",
         [&] {
             std::filesystem::rename(rel, old);
             std::filesystem::create_directories(rel);
             std::filesystem::create_directory_symlink(old / "FlatFileDb", rel / "FlatFileDb");
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        for (const auto& p : {rel, old})
            std::filesystem::remove_all(p);
        std::filesystem::create_directories(rel / "FlatFileDb");
        withTables().write(rel / "FlatFileDb");
        SearchDatabaseCache cache;
        const SearchDatabase* db = cache.open(rel.string() + "/");
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->unchanged());
        way.exchange();
        EXPECT_FALSE(db->unchanged());
        EXPECT_FALSE(db->unchanged()) << "and stays so";
    }
}

}  // namespace
