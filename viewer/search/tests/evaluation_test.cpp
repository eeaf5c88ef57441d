/*
 * Writes small search databases to a temporary folder, opens them through the engine and checks
 * the code, detail, count, words and items each query gives. One shared catalogue of chairs and
 * clocks feeds the tests, and some alter a copy, cut a file short or write it in the other byte
 * order before searching. The path is the same throughout: open() writes and opens a database,
 * run() sends it one query, and wordTexts() and products() flatten the outcome for comparison. The
 * date test also calls the tokeniser and the criteria builder directly, to check the range itself.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "viewer/search/evaluation.h"
#include "viewer/search/tokens.h"
#include "viewer/search/tests/vocabulary.h"

using namespace orv::viewer::search;
using namespace orv::viewer::search::testing;
namespace sdb = orv::searchdb;

namespace {

// Chosen against the host's own order, so the files written with it always need their bytes
// swapped, whichever kind of machine runs the tests.
constexpr auto OtherOrder = sdb::NativeByteOrder == sdb::ByteOrder::Little ? sdb::ByteOrder::Big : sdb::ByteOrder::Little;

// Chairs in categories 10 and 20 (two search tables of the word chair),
// clocks in category 30 with dates.
TestDatabase catalogue()
{
    // Assigning to a field replaces whatever vocabulary() put there, so the rows below are the
    // full contents of the tables they name.
    TestDatabase t = vocabulary();
    t.areaItem = {{w::kitchen, w::chair}, {w::office, w::chair}, {w::kitchen, w::clock}};
    // The table numbers here must agree with those in styleInTable and tables below. Chair has
    // tables 1 and 2, so one chair query has to gather items from two files.
    t.wordToTable = {{w::chair, 1, 1}, {w::chair, 2, 1}, {w::kitchen, 1, 0}, {w::office, 1, 0},
                     {w::clock, 3, 1}};
    // Red and blue stand under both chair tables, yet the refine list for "chair" is expected to
    // offer each of them once.
    t.styleInTable = {{1, w::red}, {1, w::blue}, {1, w::oak}, {2, w::red}, {2, w::blue}};
    t.tables = {{1, w::chair, "tblsearchchair.tbl"}, {2, w::chair, "tblsearchchair2.tbl"},
                {3, w::clock, "tblsearchclock.tbl"}};
    // The subject is the thing the word describes: the noun itself, or a part of it such as legs
    // or arms. That is how item 1 can be a red chair with oak legs.
    auto rec = [](std::int32_t subject, std::int32_t range, std::int32_t product, std::int32_t word) {
        return sdb::SearchTableRecord{subject, 0, range, product, word};
    };
    t.searchTables = {
        {"tblsearchchair.tbl",
         {rec(w::chair, 10, 1, w::kitchen), rec(w::chair, 10, 1, w::red), rec(w::legs, 10, 1, w::oak),
          rec(w::arms, 10, 1, w::red), rec(w::chair, 10, 2, w::office), rec(w::chair, 10, 2, w::blue),
          rec(w::legs, 10, 2, w::red), rec(w::chair, 10, 3, w::red), rec(w::chair, 10, 4, w::red),
          rec(w::chair, 10, 5, w::red)}},
        {"tblsearchchair2.tbl", {rec(w::chair, 20, 1, w::red), rec(w::chair, 20, 2, w::blue)}},
        {"tblsearchclock.tbl",
         {rec(w::clock, 30, 1, w::kitchen), rec(w::clock, 30, 2, w::kitchen), rec(w::clock, 30, 3, w::kitchen),
          rec(w::clock, 30, 4, w::kitchen), rec(w::clock, 30, 5, w::kitchen)}},
    };
    // Item 2 has a price of zero: it passes "price < 200" but not a lower bound such as ">= 25".
    // The chairs of category 20 have no price row, and no price query is expected to return them.
    t.prices = {{0, 10, 1, 25.0f, 0}, {0, 10, 2, 0.0f, 0}, {0, 10, 3, 200.0f, 0}, {0, 10, 4, 60.0f, 0},
                {0, 10, 5, 250.0f, 0}};
    // The first figure after the item number is the width, the only size the queries test. The
    // widths 120, 160, 140, 100 and 170 are out of item order, so a filter that merely kept the
    // first or last items would be noticed.
    t.sizes = {{0, 10, 1, 120, 50, 80}, {0, 10, 2, 160, 50, 80}, {0, 10, 3, 140, 50, 80},
               {0, 10, 4, 100, 50, 80}, {0, 10, 5, 170, 50, 80}};
    // A zero end year marks a single year, as with 1989 and 1965, and years BC are negative.
    // Clocks 1 and 2 end in the same year and differ only in their start, so only the start can
    // tell them apart in a search.
    t.dates = {{0, 30, 1, 1985, 0, 0, 1992, 0, 0, 1}, {0, 30, 2, 1980, 0, 0, 1992, 0, 0, 1},
               {0, 30, 3, 1989, 0, 0, 0, 0, 0, 1}, {0, 30, 4, 1965, 0, 0, 0, 0, 0, 1},
               {0, 30, 5, -1150, 0, 0, 0, 0, 0, 1}};
    return t;
}

// Keeps the engine's order, so the expected lists check the sorting and the place of the headings
// as well as the words.
std::vector<std::string> wordTexts(const WordList& list)
{
    std::vector<std::string> out;
    for (const WordNode& n : list)
        out.push_back(n.Text);
    return out;
}

// Packs category and item into one number: item 3 of category 10 becomes 1003, item 1 of category
// 20 becomes 2001. The numbers stay distinct while item numbers are below 100. The order is the
// engine's, unsorted.
std::vector<std::int32_t> products(const SearchOutcome& o)
{
    std::vector<std::int32_t> out;
    for (const ItemHit& h : o.Items)
        out.push_back(h.RangeID * 100 + h.ProductID);
    return out;
}

class Search : public ::testing::Test {
protected:
    // Empties the folder first, so no file of an earlier database survives into the next one; a
    // test may therefore call this several times with different contents.
    void open(const TestDatabase& t = catalogue(), sdb::ByteOrder order = sdb::NativeByteOrder)
    {
        std::filesystem::remove_all(root.dir());
        std::filesystem::create_directories(root.dir());
        t.write(root.dir(), order);
        db = OpenSearchDatabase(root.root());
        ASSERT_TRUE(db);
    }
    // Needs a database from open(). Each query gets a fresh outcome, so nothing carries over from
    // the one before.
    SearchOutcome run(std::string_view query)
    {
        SearchOutcome o;
        RunKeywordSearch(*db, query, o);
        return o;
    }
    // Declared before db, so that the database is destroyed first and the folder object after it.
    TempRoot root;
    std::unique_ptr<SearchDatabase> db;
};

TEST_F(Search, RefineListsAndItemWords)
{
    open();
    SearchOutcome chair = run("chair");
    EXPECT_EQ(chair.Code, 2);
    EXPECT_EQ(wordTexts(chair.Words), (std::vector<std::string>{"all", "kitchen", "office", "********", "every",
                                                            "blue", "oak", "red"}));
    // The count takes in the whole list: two area words, three style words, "all", "every" and the
    // row of asterisks make 8.
    EXPECT_EQ(chair.Count, 8);

    SearchOutcome kitchen = run("kitchen");
    EXPECT_EQ(kitchen.Code, 1);
    EXPECT_EQ(wordTexts(kitchen.Words), (std::vector<std::string>{"chair", "clock"}));
    EXPECT_EQ(kitchen.Count, 2);
}

// Cross references that list a query's own word beside it (a set built
// with a word twice): the refine list still never offers it.
TEST_F(Search, RefineListLeavesOutTheQuerysWords)
{
    // The second cross file lists kitchen beside office. A search for kitchen must drop its own
    // word from both the list and the count, which leaves office and 1.
    TestDatabase t = catalogue();
    t.crossFiles = {{"tblxandareachair.tbl", {{0, w::kitchen, 1}, {1, w::kitchen, 2}}},
                    {"tblxstyleareachair.tbl", {{0, 1, w::kitchen}, {0, 1, w::office}}}};
    open(t);
    SearchOutcome refined = run("refinelist kitchen chair");
    EXPECT_EQ(refined.Code, 2);
    EXPECT_EQ(wordTexts(refined.Words), (std::vector<std::string>{"office"}));
    EXPECT_EQ(refined.Count, 1);
}

TEST_F(Search, FailureCodes)
{
    open();
    struct Row { const char* query; int code; int detail; };
    // Two nouns, a stray bracket, a part with no word describing it, a bare number, impossible
    // dates and a style word without a noun each have their own code or detail. 1999 is no leap
    // year, so its 29 February fails just as 30 February does.
    const Row rows[] = {
        {"chair clock", -4, 0},
        {"all chair ) red", -5, 0},
        {"all chair legs", -9, 2},
        {"all chair 5", -8, 4},
        {"all clock 30 Feb 2000", -8, 12},
        {"all clock 29 Feb 1999", -8, 12},
        {"and kitchen chair red", -11, 1},
        {"red", -10, 0},
    };
    for (const Row& r : rows) {
        SearchOutcome o = run(r.query);
        EXPECT_EQ(o.Code, r.code) << r.query;
        EXPECT_EQ(o.Detail, r.detail) << r.query;
    }
    // Only the word that was not recognised comes back; kitchen is known and is left out of the
    // list.
    SearchOutcome unknown = run("kitchen zzz");
    EXPECT_EQ(unknown.Code, -2);
    EXPECT_EQ(wordTexts(unknown.Words), (std::vector<std::string>{"zzz"}));
    // 2000 is a leap year, being divisible by 400. No clock is dated 2000, so code 4 shows that
    // the date was accepted, not that an item was found.
    EXPECT_EQ(run("all clock 29 Feb 2000").Code, 4);
}

TEST_F(Search, MissingTables)
{
    TestDatabase noPrice = catalogue();
    noPrice.prices.clear();
    open(noPrice);
    EXPECT_EQ(run("all chair price > 5").Code, -15);

    TestDatabase unlisted = catalogue();
    // Removes both chair rows and keeps the clock's, so the list itself is still present and
    // readable while the word table points at numbers it no longer holds.
    unlisted.tables.erase(unlisted.tables.begin(), unlisted.tables.begin() + 2);
    open(unlisted);
    // The word table gives the chair two tables that the list lacks: the
    // list is named.
    const SearchOutcome lost = run("all chair red");
    EXPECT_EQ(lost.Code, -18);
    EXPECT_TRUE(lost.Damage.ends_with("tbltables.tbl: none of the 2 tables that " + root.dir().string() +
                                      "/tblwordtotable.tbl gives for the word (the file is cut short or damaged)"))
        << lost.Damage;

    TestDatabase noFile = catalogue();
    // Table 1 loses its file but stays listed, and the next line takes table 2 off the list. The
    // only chair table the engine can still find is then the one without a file.
    noFile.searchTables.erase(noFile.searchTables.begin());
    noFile.tables.erase(noFile.tables.begin() + 1);
    open(noFile);
    // A table listed without its file is a damaged database, and named.
    const SearchOutcome missing = run("all chair red");
    EXPECT_EQ(missing.Code, -18);
    EXPECT_TRUE(missing.Damage.ends_with(".tbl: the file is missing")) << missing.Damage;
    EXPECT_TRUE(missing.Items.empty());
}

// A price file cut inside a record: named at the open where it lies under
// the writer's spelling; under another letter case (a copy that changed
// the names' case) it is read as none, so no search answers from part of
// it.
TEST_F(Search, PriceFileCutInsideARecord)
{
    struct Row {
        const char* name;
        bool opens;
    };
    // The five prices fill 100 bytes; less 7 that is 93, or four whole records and 13 bytes over.
    // The first row renames the file to its own name, which changes nothing.
    const Row rows[] = {{"tblProductPrice.tbl", false}, {"TBLPRODUCTPRICE.TBL", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Writes the whole database afresh for each row, as the round before cut and renamed the
        // price file. The database is then released before its file is altered.
        open();
        db.reset();
        const std::filesystem::path price = root.dir() / "tblProductPrice.tbl";
        const std::uintmax_t size = std::filesystem::file_size(price) - 7;
        std::filesystem::resize_file(price, size);
        std::filesystem::rename(price, root.dir() / r.name);
        std::string fault;
        db = OpenSearchDatabase(root.root(), &fault);
        if (!r.opens) {
            EXPECT_FALSE(db);
            EXPECT_EQ(fault, (root.dir() / r.name).string() + ": " + std::to_string(size) +
                                 " bytes, no whole number of records of 20 (the file is cut short or damaged)");
            continue;
        }
        ASSERT_TRUE(db) << fault;
        EXPECT_EQ(run("all chair price > 5").Code, -15) << "as without a price file";
    }
}

TEST_F(Search, PricesAndSizes)
{
    open();
    struct Row { const char* query; std::vector<std::int32_t> items; };
    // \xA3 is the pound sign in Windows-1252. Where a digit follows directly the literal is split
    // in two, because a hex escape would otherwise take the digits in as part of itself.
    const Row rows[] = {
        // Chair 1 costs 25 and chair 3 200: "<" and ">" leave the figure
        // out, "<=" and ">=" take it in.
        {"all chair \xA3 > 25", {1003, 1004, 1005}},
        {"all chair > \xA3" "25", {1003, 1004, 1005}},
        {"all chair > 25 \xA3", {1003, 1004, 1005}},
        {"all chair \xA3 >= 25", {1001, 1003, 1004, 1005}},
        {"all chair price < 200", {1001, 1002, 1004}},
        {"all chair price <= 200", {1001, 1002, 1003, 1004}},
        // The same comparisons typed without blanks.
        {"all chair price<200", {1001, 1002, 1004}},
        {"all chair price<=200", {1001, 1002, 1003, 1004}},
        {"all chair \xA3>25", {1003, 1004, 1005}},
        {"all chair \xA3>=25", {1001, 1003, 1004, 1005}},
        {"all chair width=120", {1001}},
        {"all chair width = 120", {1001}},
        {"all chair \xA3" "50 to \xA3" "80", {1004}},
        {"all chair \xA3" "25 to \xA3" "200", {1001, 1003, 1004}},
        // Chair 1 is 120 wide and chair 2 160.
        {"all chair width > 120 width < 160", {1003}},
        {"all chair width >= 120 width <= 160", {1001, 1002, 1003}},
        {"all chair width < 160 width > 120", {1003}},
        {"all chair width > 100 width > 140", {1002, 1005}},
        {"all chair 120 wide", {1001}},
        // A size comparison followed by a price phrase (this once never ended).
        {"all chair width > 110 price < 200", {1001, 1002}},
        {"all chair width < 150 \xA3 > 25", {1003, 1004}},
    };
    for (const Row& r : rows) {
        SearchOutcome o = run(r.query);
        EXPECT_EQ(o.Code, 4) << r.query;
        EXPECT_EQ(products(o), r.items) << r.query;
    }
}

TEST_F(Search, Dates)
{
    open();
    struct Row { const char* text; DateRange range; };
    // The last number of the range is 1 for plain years, 2 for a decade and 3 for a century. A
    // short end year takes its century from the start, so 1995-97 ends in 1997. Centuries BC count
    // backwards: the 12th runs from -1199 to -1100, and the 1st stops at -1 because there is no
    // year 0.
    const Row rows[] = {
        {"1960s", {1960, 0, 0, 1969, 0, 0, 2}},
        {"1995-97", {1995, 0, 0, 1997, 0, 0, 1}},
        {"20C", {1900, 0, 0, 1999, 0, 0, 3}},
        {"12C BC", {-1199, 0, 0, -1100, 0, 0, 3}},
        {"1C BC", {-99, 0, 0, -1, 0, 0, 3}},
        {"1990-1995", {1990, 0, 0, 1995, 0, 0, 1}},
    };
    for (const Row& r : rows) {
        // The token list is put together by hand, with the noun in front as in a real query, so
        // that the range can be read from the criteria before any item is matched against it.
        WordList tokens;
        WordNode item;
        item.Text = "clock";
        item.Flags = flags::Item;
        item.WordNum = w::clock;
        tokens.push_back(item);
        SearchOutcome unused;
        WordList parsed;
        TokeniseQuery(*db, parsed, r.text);
        WordList unknown;
        SeparateUnknownWords(parsed, unknown, *db);
        // Keeps the class bits alone and drops the leading-part mark. The loop after it makes a
        // token with the number bit a number and nothing else, even if it also carries another
        // class.
        for (WordNode& n : parsed)
            n.Flags &= flags::ClassMask & ~flags::LeadingPart;
        for (WordNode& n : parsed)
            if (n.Flags & flags::Number)
                n.Flags = flags::Number;
        // Moves the nodes rather than copying them: parsed is empty afterwards, and the date
        // tokens stand behind the noun.
        tokens.splice(tokens.end(), parsed);
        SearchCriteria criteria;
        ASSERT_EQ(BuildSearchCriteria(tokens, criteria), 0) << r.text;
        EXPECT_TRUE(criteria.hasDate) << r.text;
        EXPECT_EQ(criteria.date, r.range) << r.text;
    }
    // 1985-1992 lies near enough; 1980-1992 starts too early; 1989 is a single year.
    EXPECT_EQ(products(run("all clock 1990-1995")), (std::vector<std::int32_t>{3001}));
    EXPECT_EQ(products(run("all clock 1960s")), (std::vector<std::int32_t>{3004}));
    // Clock 5 is stored as -1150, which lies between -1199 and -1100.
    EXPECT_EQ(products(run("all clock 12C BC")), (std::vector<std::int32_t>{3005}));
}

TEST_F(Search, ComponentConstraintsAndTwoTables)
{
    open();
    // Item 1 has oak legs and red arms, item 2 red legs.
    EXPECT_EQ(products(run("all chair legs red")), (std::vector<std::int32_t>{1002}));
    // Words bind to what they stand with: red must describe the chair and oak the legs. Item 1 has
    // both records; item 2 has red legs but is itself blue.
    EXPECT_EQ(products(run("all red chair legs oak")), (std::vector<std::int32_t>{1001}));
    // The last item of the first table and the first of the second.
    SearchOutcome red = run("all chair red");
    EXPECT_EQ(red.Code, 4);
    // Item 2 of the first table is missing although its legs are red, since the word must describe
    // the chair here. The items of the first table come before those of the second.
    EXPECT_EQ(products(red), (std::vector<std::int32_t>{1001, 1003, 1004, 1005, 2001}));
}

TEST_F(Search, TheOtherByteOrderGivesTheSameOutcomes)
{
    // Mixes refine lists, item searches by word, part, price, size and date, and two failures, so
    // that each kind of table is read in both byte orders.
    const char* mix[] = {"chair", "kitchen", "all chair red", "all chair legs red", "all chair \xA3 > 25",
                         "all chair width > 120 width < 160", "all clock 1990-1995", "chair clock",
                         "kitchen zzz", "refinelist red chair"};
    std::vector<std::tuple<int, int, int, std::vector<std::string>, std::vector<std::int32_t>>> native;
    open();
    for (const char* q : mix) {
        SearchOutcome o = run(q);
        native.emplace_back(o.Code, o.Detail, o.Count, wordTexts(o.Words), products(o));
    }
    // The same catalogue replaces the first one in the folder, so a difference from the stored
    // outcomes can only come from the byte order.
    open(catalogue(), OtherOrder);
    for (std::size_t i = 0; i < std::size(mix); ++i) {
        SearchOutcome o = run(mix[i]);
        EXPECT_EQ(std::make_tuple(o.Code, o.Detail, o.Count, wordTexts(o.Words), products(o)), native[i]) << mix[i];
    }
}

TEST_F(Search, BadInputEndsWithADefinedCode)
{
    open();
    // The token must come back whole, all 300 characters, not cut to a fixed length.
    SearchOutcome longToken = run(std::string(300, 'q'));
    EXPECT_EQ(longToken.Code, -2);
    ASSERT_EQ(longToken.Words.size(), 1u);
    EXPECT_EQ(longToken.Words.front().Text.size(), 300u);

    // Office and kitchen alternate, starting with office, to make 25 area words from only two
    // different ones.
    std::string areas = "all chair";
    for (int i = 0; i < 25; ++i)
        areas += i % 2 ? " kitchen" : " office";
    EXPECT_EQ(run(areas).Code, 3);  // no area chain file: the style refine list

    // Fifteen brackets are opened and none closed, which gives the same code as the stray closing
    // bracket in FailureCodes.
    std::string nested = "all chair ";
    for (int i = 0; i < 15; ++i)
        nested += "(";
    nested += "red blue";
    EXPECT_EQ(run(nested).Code, -5);

    {
        // Three bytes past the last record of 58 leave a remainder. The inner block closes the
        // stream, so the bytes are on disk before the file is opened and its size is taken.
        std::ofstream out(root.dir() / "tblkeyword.tbl", std::ios::binary | std::ios::app);
        out << "abc";
    }
    std::string fault;
    EXPECT_FALSE(OpenSearchDatabase(root.root(), &fault)) << "a partial record is a damaged file";
    EXPECT_TRUE(fault.ends_with("tblkeyword.tbl: " + std::to_string(std::filesystem::file_size(root.dir() / "tblkeyword.tbl")) +
                                " bytes, no whole number of records of 58 (the file is cut short or damaged)"))
        << fault;
}

}  // namespace
