#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/sqlitetool.h"
#include "seekmill/crossrefs.h"
#include "seekmill/itemtables.h"
#include "seekmill/seekmillbuild.h"
#include "seekmill/tests/catalogue.h"
#include "shared/searchdb/files.h"

using namespace orv;
using namespace orv::seekmill;

namespace {

using Nums = std::vector<std::int32_t>;
using Texts = std::vector<std::string>;
using searchdb::SearchTableRecord;

struct Triple {
    std::int32_t a, b, c;
    bool operator==(const Triple&) const = default;
};

class SeekmillBuildTest : public buildtest::CatalogueTest {
public:
    // Runs the whole build on the catalogue (closing the test's own handle
    // first, as a host does).
    void build(std::int32_t pubSet = -1)
    {
        if (db.isOpen())
            db.close();
        stages.clear();
        secondTexts.clear();
        errors.clear();
        countsTwo.clear();
        countsOne.clear();
        BuildReport r;
        r.stringOne = [this](std::string_view t) { stages.emplace_back(t); };
        r.stringTwo = [this](std::string_view t) { secondTexts.emplace_back(t); };
        r.error = [this](std::string_view t) { errors.emplace_back(t); };
        r.countOne = [this](std::int32_t n) { countsOne.push_back(n); };
        r.countTwo = [this](std::int32_t n) { countsTwo.push_back(n); };
        DoSeekmill({dbPath, work.searchDirectory.string(), pubSet}, r);
    }
    void reopen()
    {
        if (!db.isOpen())
            db = openCatalogueDatabase(dbPath);
    }
    bool finished() const
    {
        return std::find(stages.begin(), stages.end(), "Finished Building Searches") != stages.end();
    }
    std::vector<SearchTableRecord> table(std::string_view name) { return records<SearchTableRecord>(name); }
    std::vector<Triple> triples(std::string_view name)
    {
        const std::string b = bytes(name);
        std::vector<Triple> out;
        for (std::size_t at = 0; at + 12 <= b.size(); at += 12) {
            std::int32_t v[3];
            std::memcpy(v, b.data() + at, 12);
            out.push_back({v[0], v[1], v[2]});
        }
        return out;
    }
    void kindOne(std::int32_t productId)
    {
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {productId}, dao::RecordsetType::Dynaset);
        rs.edit();
        rs.setField("Kind", 1);
        rs.update();
    }
    void option(std::int32_t productId, std::int32_t componentId)
    {
        addRow("tblOptions", {{"ProductID", productId}, {"ComponentID", componentId}, {"ChoiceID", 1}});
    }
    void styleLink(std::int32_t productId, std::int32_t prodKwd, std::int32_t styleKwd)
    {
        addRow("tblProductStyleLink", {{"ProductID", productId}, {"ProdKwd", prodKwd}, {"StyleKwd", styleKwd}});
    }
    // The descriptive words of an item's records under a head word.
    static Nums wordsOf(const std::vector<SearchTableRecord>& records, std::int32_t productId, std::int32_t head)
    {
        Nums out;
        for (const auto& r : records)
            if (r.ProductID == productId && r.headWord == head)
                out.push_back(r.word);
        return out;
    }

    Texts stages;
    Texts secondTexts;
};

// A second catalogue inside a test, for tables of cases that each end the build.
struct FreshBuildCatalogue : SeekmillBuildTest {
    void TestBody() override {}
};

// Words: nouns chair (WordNum 201) and table (202), area words hall (203)
// and garden (204), style word oak (205), appearance word red (206).
void dictionary(SeekmillBuildTest& t)
{
    t.word(1, "Chair", wordtype::Product, 201);
    t.word(2, "Table", wordtype::Product, 202);
    t.word(3, "hall", wordtype::Area, 203);
    t.word(4, "garden", wordtype::Area, 204);
    t.word(5, "oak", wordtype::Style, 205);
    t.word(6, "red", wordtype::Appearance, 206);
}

TEST_F(SeekmillBuildTest, CleanBuildReportsItsStagesInOrder)
{
    dictionary(*this);
    const std::int32_t seats = category();
    link("tblKeywordRange", seats, 1);
    const std::int32_t a = item(seats);
    link("tblKeywordDescribes", a, 3);
    link("tblKeywordDescribes", a, 5);
    const std::int32_t b = item(seats);
    link("tblKeywordDescribes", b, 2);
    link("tblKeywordDescribes", b, 4);
    std::filesystem::create_directory(file("keep"));
    searchdb::writeRecordFile(file("old.tbl"), std::vector<searchdb::WordPairRecord>{{1, 2}});
    build();

    EXPECT_EQ(errors, Texts{});
    EXPECT_EQ(stages, (Texts{"Deleting old searches", "Writing Out Keywords", "Setting Up Category Keywords",
                             "Building Item Search Tables", "Setting up Category Price Size and Date Data",
                             "Building Price Size and Date Tables", "Building crossref tables for tblsearchchair.tbl",
                             "Building crossref tables for tblsearchtable.tbl", "Writing Out In Use Keywords",
                             "Finished Building Searches"}));
    EXPECT_TRUE(secondTexts.empty());
    // The directory was emptied of files; sub-directories stay.
    EXPECT_FALSE(exists("old.tbl"));
    EXPECT_TRUE(std::filesystem::is_directory(file("keep")));

    const auto tables = records<searchdb::SearchTableEntry>("tbltables.tbl");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0], (searchdb::SearchTableEntry{1, 201, "tblsearchchair.tbl", 0x01}));
    EXPECT_EQ(tables[1], (searchdb::SearchTableEntry{2, 202, "tblsearchtable.tbl", 0x01}));
    // Item a under the category's noun: its area word, then its style word.
    EXPECT_EQ(table("tblsearchchair.tbl"),
              (std::vector<SearchTableRecord>{{201, 0, seats, a, 203}, {201, 0, seats, a, 205}, {201, 0, seats, b, 204}}));
    EXPECT_EQ(table("tblsearchtable.tbl"), (std::vector<SearchTableRecord>{{202, 0, seats, b, 204}}));
    EXPECT_EQ(records<searchdb::WordToTableRecord>("tblwordtotable.tbl"),
              (std::vector<searchdb::WordToTableRecord>{{201, 1, 1}, {202, 2, 1}, {203, 1, 0}, {204, 1, 0}, {204, 2, 0}}));
    EXPECT_EQ(records<searchdb::WordPairRecord>("tblareaxproduct.tbl"),
              (std::vector<searchdb::WordPairRecord>{{203, 201}, {204, 201}, {204, 202}}));
    EXPECT_EQ(records<searchdb::WordPairRecord>("tblproductxarea.tbl"),
              (std::vector<searchdb::WordPairRecord>{{203, 201}, {204, 201}, {204, 202}}));
    EXPECT_EQ(records<searchdb::WordPairRecord>("tblstyleintable.tbl"), (std::vector<searchdb::WordPairRecord>{{1, 205}}));
    EXPECT_TRUE(exists("tblxandareachair.tbl"));

    // A second build on the same settings finds the directory string as given.
    build();
    EXPECT_TRUE(finished()) << (errors.empty() ? "" : errors.front());
}

// The build reads the catalogue forward only, and a host turns its event
// loop at each report: at none of them, a failure's included, does the
// build hold a lock on the file, so another process writes at once (no wait
// allowed). The build's exclusive open keeps the layer's own processes out,
// so the writer is another SQLite program on the file.
TEST_F(SeekmillBuildTest, AnotherProcessWritesAtOnceAtEveryReportOfTheBuild)
{
    dictionary(*this);
    db.execute("CREATE TABLE tblProbe ( [N] INTEGER )");
    for (std::int32_t k = 0; k < 3; ++k) {
        const std::int32_t c = category();
        link("tblKeywordRange", c, 1 + k % 2);
        for (std::int32_t component : {3, 4}) {
            addRow("tblComponentRange", {{"RangeID", c}, {"ComponentID", component}});
            addRow("TblRangeCompStyle", {{"RangeID", c}, {"ComponentID", component}, {"WordID", 5}});
        }
        for (int i = 0; i < 12; ++i)
            link("tblKeywordDescribes", item(c), 3 + i % 2);
    }
    db.close();
    const std::string native = (temp.path() / "cat.mdb").string();
    orv::testing::Child writer([&](orv::testing::Child& c) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(native.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(raw, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO tblProbe (N) VALUES (?1)", -1, &insert, nullptr);
        c.report(insert ? 0 : 1);
        for (int n = c.receive(); n > 0; n = c.receive()) {
            sqlite3_bind_int(insert, 1, n);
            const int rc = sqlite3_step(insert);
            sqlite3_reset(insert);
            c.report(rc == SQLITE_DONE ? 0 : rc);
        }
        sqlite3_finalize(insert);
        sqlite3_close(raw);
    });
    ASSERT_EQ(writer.receive(), 0);

    int writes = 0;
    Texts refused;
    const auto writeNow = [&](const std::string& at) {
        writer.send(++writes);
        if (const int rc = writer.receive(); rc != 0)
            refused.push_back(at + ": " + std::to_string(rc));
    };
    const auto buildWritingAtEachReport = [&] {
        stages.clear();
        errors.clear();
        BuildReport r;
        r.stringOne = [&](std::string_view t) {
            stages.emplace_back(t);
            writeNow(std::string(t));
        };
        r.stringTwo = [&](std::string_view t) { writeNow(std::string(t)); };
        r.error = [&](std::string_view t) {
            errors.emplace_back(t);
            writeNow(std::string(t));
        };
        r.countOne = [&](std::int32_t n) { writeNow("count one " + std::to_string(n)); };
        r.countTwo = [&](std::int32_t n) { writeNow("count two " + std::to_string(n)); };
        DoSeekmill({dbPath, work.searchDirectory.string(), -1}, r);
    };
    buildWritingAtEachReport();
    EXPECT_TRUE(finished()) << (errors.empty() ? "" : errors.front());
    EXPECT_GE(writes, 15);

    // A row under a category that is gone, met inside a read, is named
    // with the read closed, and the build goes on.
    reopen();
    addRow("tblRangePrice", {{"RangeID", 999}, {"UnitsID", 1}, {"Price", 1.5}});
    db.close();
    buildWritingAtEachReport();
    EXPECT_EQ(errors, Texts{});
    EXPECT_TRUE(finished());

    writer.send(0);
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(refused, Texts{});
    reopen();
    EXPECT_EQ(db.openRecordset("SELECT COUNT(*) AS n FROM tblProbe").field("n").toInt(), writes);
}

TEST_F(SeekmillBuildTest, DatabaseThatCannotBeOpenedLeavesTheDirectoryAlone)
{
    dictionary(*this);
    const std::filesystem::path marker = file("old.tbl");
    searchdb::writeRecordFile(marker, std::vector<searchdb::WordPairRecord>{{1, 2}});
    const std::string realPath = dbPath;

    dbPath = temp.windowsPath() + "\\missing.mdb";
    build();
    EXPECT_EQ(errors, Texts{"Failed to open Database: Could not find file '" + dbPath + "'."});
    EXPECT_TRUE(stages.empty());
    EXPECT_TRUE(countsOne.empty() && countsTwo.empty());
    EXPECT_TRUE(std::filesystem::exists(marker));

    // A second process holds the catalogue open: the report names it.
    dbPath = realPath;
    orv::testing::Child holder([&](orv::testing::Child& self) {
        dao::Database other = dao::Database::open(dbPath, {}, dao::defaultConnect());
        self.report(static_cast<int>(::getpid()));
        self.receive();
    });
    const int pid = holder.receive();
    ASSERT_GT(pid, 0);
    build();
    ASSERT_EQ(errors.size(), 1u);
    const std::string& refused = errors.front();
    EXPECT_EQ(refused.rfind("Failed to open Database: The database '" + dbPath + "' cannot be opened exclusively: ", 0),
              0u)
        << refused;
    EXPECT_NE(refused.find(" (process " + std::to_string(pid) + ") has it open."), std::string::npos) << refused;
    EXPECT_TRUE(stages.empty());
    EXPECT_TRUE(std::filesystem::exists(marker));
    holder.send(0);
}

TEST_F(SeekmillBuildTest, EmptySearchDirectoryNeverMeansTheWorkingDirectory)
{
    dictionary(*this);
    const std::int32_t c = category();
    link("tblKeywordRange", c, 1);
    item(c);
    db.close();
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(work.searchDirectory);
    BuildReport r;
    r.error = [this](std::string_view t) { errors.emplace_back(t); };
    DoSeekmill({dbPath, "", -1}, r);
    std::filesystem::current_path(here);
    EXPECT_EQ(errors, Texts{"Exception In Code Somewhere"});
    EXPECT_TRUE(std::filesystem::is_empty(work.searchDirectory));
    // The database was closed: it opens exclusively again.
    EXPECT_NO_THROW(reopen());
}

TEST_F(SeekmillBuildTest, BuildsThatStopEarly)
{
    struct Row {
        const char* what;
        void (*setUp)(SeekmillBuildTest&);
        const char* error;
    };
    const Row rows[] = {
        {"no nouns, own or inherited",
         [](SeekmillBuildTest& t) {
             dictionary(t);
             const std::int32_t c = t.category();
             const std::int32_t i = t.item(c);
             t.link("tblKeywordDescribes", i, 3);
         },
         "No Nouns found, Add keywords to items"},
        {"option naming a component the top category lacks",
         [](SeekmillBuildTest& t) {
             dictionary(t);
             const std::int32_t c = t.category();
             t.link("tblKeywordRange", c, 1);
             const std::int32_t i = t.item(c);
             t.kindOne(i);
             t.option(i, 7);
         },
         "Failed to Find Component Data for Component"},
        {"no items", [](SeekmillBuildTest& t) { dictionary(t); t.category(); }, "No Items Defined"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FreshBuildCatalogue t;
        r.setUp(t);
        t.build();
        EXPECT_EQ(t.errors, Texts{r.error});
        EXPECT_FALSE(t.finished());
    }
}

// Another program (the sqlite3 tool) leaves an item under a category that is
// gone, or a category under a parent that is gone: the build stops with
// "Failed to Find Category Record" followed by the item or the category and
// the category id it could not find, for the author to mend the row. A
// category under a gone parent is named whether or not it holds items.
// Rows another program left under a category that is gone: each named as
// skipped (with what it lacks), the build finished, and its end naming how
// many it skipped.
TEST_F(SeekmillBuildTest, OrphanRowsAreNamedSkippedAndCounted)
{
    struct Row {
        const char* what;
        const char* outside;  // ? is the second category's id
        const char* partNo;   // the item looked up for its id, when there is one
        Texts skipped;        // ? as above, # the item's id
    };
    const Row rows[] = {
        {"an item in a category deleted since",
         "INSERT INTO tblProduct (ProductID, RangeID, PartNo, Kind, X, Y, Z) "
         "SELECT MAX(ProductID) + 1, 999, 'ghost lamp', 0, -1, 0, 0 FROM tblProduct",
         "ghost lamp",
         {"Skipped tblProduct \"ghost lamp\" (ProductID #): its category 999 is not in the build",
          "1 row under a category that is gone skipped"}},
        {"a category with an item whose parent was deleted",
         "UPDATE tblSubRange SET ParentID = 888, Description = 'Shed' WHERE RangeID = ?; "
         "INSERT INTO tblProduct (ProductID, RangeID, PartNo, Kind, X, Y, Z) "
         "SELECT MAX(ProductID) + 1, ?, 'lost stool', 0, -1, 0, 0 FROM tblProduct",
         "lost stool",
         {"Skipped tblSubRange \"Shed\" (RangeID ?): its parent category 888 is not in tblSubRange",
          "Skipped tblProduct \"lost stool\" (ProductID #): its category ? is not in the build",
          "2 rows under a category that is gone skipped"}},
        {"an empty category whose parent was deleted",
         "UPDATE tblSubRange SET ParentID = 7, Description = 'Shed' WHERE RangeID = ?", nullptr,
         {"Skipped tblSubRange \"Shed\" (RangeID ?): its parent category 7 is not in tblSubRange",
          "1 row under a category that is gone skipped"}},
    };
    const auto withIds = [](std::string text, std::int32_t id, const std::string& item) {
        for (std::size_t at; (at = text.find('?')) != std::string::npos;)
            text.replace(at, 1, std::to_string(id));
        for (std::size_t at; (at = text.find('#')) != std::string::npos;)
            text.replace(at, 1, item);
        return text;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FreshBuildCatalogue t;
        dictionary(t);
        const std::int32_t c = t.category();
        t.link("tblKeywordRange", c, 1);
        t.link("tblKeywordDescribes", t.item(c), 3);
        const std::int32_t second = t.category();
        t.db.close();
        ASSERT_TRUE(::orv::testing::sqliteTool(t.temp.path() / "cat.mdb", withIds(r.outside, second, ""),
                                               ORVTEXT_EXTENSION))
            << "the sqlite3 tool";
        t.reopen();
        const std::string id =
            r.partNo == nullptr
                ? std::string()
                : std::to_string(t.db.openRecordset("SELECT ProductID FROM tblProduct WHERE PartNo = ?",
                                                    {dao::Value(r.partNo)})
                                     .field("ProductID")
                                     .toInt());
        t.build();
        EXPECT_EQ(t.errors, Texts{});
        EXPECT_TRUE(t.finished());
        Texts expected;
        for (const std::string& text : r.skipped)
            expected.push_back(withIds(text, second, id));
        EXPECT_EQ(t.secondTexts, expected);
    }
}

TEST_F(SeekmillBuildTest, AreaWordSetsAndTheirLimit)
{
    // Area words with WordNums 12 and 7 (any record order), no style words.
    word(1, "Chair", wordtype::Product, 201);
    word(2, "twelve", wordtype::Area, 12);
    word(3, "seven", wordtype::Area, 7);
    const std::int32_t c = category();
    link("tblKeywordRange", c, 1);
    const std::int32_t a = item(c);
    link("tblKeywordDescribes", a, 2);
    link("tblKeywordDescribes", a, 3);
    const std::int32_t b = item(c);  // the same two words add nothing
    link("tblKeywordDescribes", b, 3);
    link("tblKeywordDescribes", b, 2);
    build();
    ASSERT_TRUE(finished()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(size("tblxstylearea" "chair.tbl"), 48u);
    EXPECT_EQ(triples("tblxstyleareachair.tbl"), (std::vector<Triple>{{0, 0, 7}, {0, 0, 12}, {0, 1, 12}, {0, 2, 7}}));
    EXPECT_EQ(triples("tblxandareachair.tbl"), (std::vector<Triple>{{0, 7, 1}, {0, 12, 2}, {1, 12, 3}}));
    EXPECT_FALSE(exists("tblxandstylechair.tbl"));
    EXPECT_FALSE(exists("tblxareastylechair.tbl"));

    // Seventeen area words on one item.
    reopen();
    const std::int32_t many = item(c);
    for (std::int32_t k = 0; k < 17; ++k) {
        word(10 + k, "area" + std::to_string(k), wordtype::Area, 300 + k);
        link("tblKeywordDescribes", many, 10 + k);
    }
    build();
    EXPECT_EQ(errors, Texts{"Context Words for a Record exceed 16"});
    ASSERT_FALSE(countsTwo.empty());
    EXPECT_EQ(countsTwo.back(), many);
    EXPECT_FALSE(finished());
}

TEST_F(SeekmillBuildTest, AreaAndStyleWordTogether)
{
    word(1, "Chair", wordtype::Product, 201);
    word(2, "five", wordtype::Area | wordtype::Style, 5);  // an Area word only
    word(3, "forty", wordtype::Style, 40);
    const std::int32_t c = category();
    link("tblKeywordRange", c, 1);
    const std::int32_t a = item(c);
    link("tblKeywordDescribes", a, 3);
    link("tblKeywordDescribes", a, 2);
    build();
    ASSERT_TRUE(finished());
    EXPECT_EQ(triples("tblxstyleareachair.tbl"), (std::vector<Triple>{{0, 0, 5}, {1, 0, 5}}));
    EXPECT_EQ(triples("tblxareastylechair.tbl"), (std::vector<Triple>{{0, 0, 40}, {1, 0, 40}}));
}

TEST_F(SeekmillBuildTest, ItemUnderItsCategorysNounAndItsOwn)
{
    dictionary(*this);
    word(7, "door", wordtype::Component, 207);
    word(8, "Oak*Table", wordtype::Product, 208);
    word(9, "Oak/Table", wordtype::Product, 209);
    const std::int32_t c = category();
    link("tblKeywordRange", c, 1);  // chair
    addRow("tblComponentRange", {{"RangeID", c}, {"ComponentID", 3}});
    addRow("tblComponentKeywords", {{"EntityID", c}, {"ComponentID", 3}, {"WordID", 7}});
    addRow("tblComponentKeywords", {{"EntityID", c}, {"ComponentID", 3}, {"WordID", 6}});
    const std::int32_t a = item(c);
    for (std::int32_t w : {2, 3, 5})  // table, hall, oak
        link("tblKeywordDescribes", a, w);
    kindOne(a);
    option(a, 3);
    addRow("TblProdCompStyle", {{"ProductID", a}, {"ComponentID", 3}, {"WordID", 5}});
    addRow("TblProdCompStyle", {{"ProductID", a}, {"ComponentID", 4}, {"WordID", 4}});  // another component
    const std::int32_t b = item(c);
    for (std::int32_t w : {8, 9, 3})
        link("tblKeywordDescribes", b, w);
    build();
    ASSERT_TRUE(finished()) << (errors.empty() ? "" : errors.front());

    const auto chair = table("tblsearchchair.tbl");
    const auto tableRecords = table("tblsearchtable.tbl");
    EXPECT_EQ(wordsOf(chair, a, 201), wordsOf(tableRecords, a, 202));
    EXPECT_EQ(wordsOf(chair, a, 201), (Nums{203, 205}));
    // The component records follow in both tables.
    EXPECT_EQ(wordsOf(chair, a, 207), (Nums{206, 205}));
    EXPECT_EQ(wordsOf(tableRecords, a, 207), (Nums{206, 205}));
    // Two nouns whose converted names agree get two files.
    const auto tables = records<searchdb::SearchTableEntry>("tbltables.tbl");
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[2].fileName, "tblsearchoak_table.tbl");
    EXPECT_EQ(tables[3].fileName, "tblsearchoak_table_4.tbl");
    EXPECT_EQ(wordsOf(table("tblsearchoak_table.tbl"), b, 208), Nums{203});
    EXPECT_EQ(wordsOf(table("tblsearchoak_table_4.tbl"), b, 209), Nums{203});
    EXPECT_TRUE(exists("tblxandareaoak_table_4.tbl"));
}

TEST_F(SeekmillBuildTest, StyleLinksSelectEachNounsWords)
{
    dictionary(*this);
    const std::int32_t c = category();
    const std::int32_t a = item(c);
    for (std::int32_t w : {1, 2, 5, 6})  // chair, table, oak, red
        link("tblKeywordDescribes", a, w);
    styleLink(a, 0, 5);  // names none of the item's nouns: passed over
    styleLink(a, 2, 6);  // red for table
    build();
    ASSERT_TRUE(finished()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(wordsOf(table("tblsearchchair.tbl"), a, 201), Nums{});
    EXPECT_EQ(wordsOf(table("tblsearchtable.tbl"), a, 202), Nums{206});
}

// An item carrying a synonym of its category's noun (seat under chair) has
// one record group in the chair table, and its cross references know no set
// that holds an area word twice. The same for an area word the category and
// the item both give, and for a synonym with a style link.
TEST_F(SeekmillBuildTest, SynonymOfTheCategoryNounWritesOneGroup)
{
    dictionary(*this);
    word(7, "seat", wordtype::Product, 201);
    const std::int32_t c = category();
    link("tblKeywordRange", c, 1);  // chair
    link("tblKeywordRange", c, 3);  // hall, for every item of the category
    const std::int32_t kc06 = item(c);
    for (std::int32_t w : {7, 4, 5})  // seat, garden, oak
        link("tblKeywordDescribes", kc06, w);
    const std::int32_t plain = item(c);
    link("tblKeywordDescribes", plain, 4);  // garden
    const std::int32_t linked = item(c);
    for (std::int32_t w : {7, 3, 6})  // seat, hall again, red
        link("tblKeywordDescribes", linked, w);
    styleLink(linked, 7, 6);  // red for seat
    build();
    ASSERT_TRUE(finished()) << (errors.empty() ? "" : errors.front());

    const auto chair = table("tblsearchchair.tbl");
    EXPECT_EQ(wordsOf(chair, kc06, 201), (Nums{203, 204, 205}));
    EXPECT_EQ(wordsOf(chair, plain, 201), (Nums{203, 204}));
    EXPECT_EQ(wordsOf(chair, linked, 201), (Nums{203, 203, 206}));
    EXPECT_EQ(records<searchdb::SearchTableEntry>("tbltables.tbl").size(), 1u);
    // Sets: {hall} 1, {garden} 2, {hall, garden} 3; no set of a word twice.
    EXPECT_EQ(triples("tblxandareachair.tbl"), (std::vector<Triple>{{0, 203, 1}, {0, 204, 2}, {1, 204, 3}}));
}

TEST_F(SeekmillBuildTest, PublishingSetLeavesOutExcludedCategories)
{
    dictionary(*this);
    const std::int32_t top = category();
    link("tblKeywordRange", top, 1);
    const std::int32_t sub = category(top);
    const std::int32_t inTop = item(top);
    const std::int32_t inSub = item(sub);
    link("tblKeywordDescribes", inTop, 3);
    link("tblKeywordDescribes", inSub, 4);
    addRow("tblRangeXPubset", {{"RangeID", top}, {"PubSetId", 5}});

    build(5);
    ASSERT_TRUE(finished()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(table("tblsearchchair.tbl"), (std::vector<SearchTableRecord>{{201, 0, sub, inSub, 204}}));

    build(-1);
    ASSERT_TRUE(finished());
    EXPECT_EQ(table("tblsearchchair.tbl").size(), 2u);
}

TEST(TableListFile, RoundTripsStatesAndSkipsDeletedEntries)
{
    orv::testing::TempDir temp;
    TableList list;
    list.addNoun(10, "Chair");
    list.addNoun(11, "Desk");
    list.addNoun(12, "Lamp");
    list.addNoun(13, "Sofa");
    list.entries()[0].state = TableEntry::Ready;
    list.entries()[1].state = TableEntry::Deleted;
    list.entries()[2].state = TableEntry::ToDelete;
    const auto path = temp.path() / "tbltables.tbl";
    ASSERT_EQ(writeTableList(path, list), 0);

    TableList read;
    ASSERT_EQ(readTableList(path, read), 0);
    ASSERT_EQ(read.entries().size(), 3u);
    EXPECT_EQ(read.entries()[0].state, TableEntry::Ready);
    EXPECT_EQ(read.entries()[1].state, TableEntry::ToDelete);
    EXPECT_EQ(read.entries()[2].state, TableEntry::Pending);
    EXPECT_EQ(read.entries()[2].fileName, "tblsearchsofa.tbl");
    EXPECT_EQ(read.findNoun(13)->key, 4);

    EXPECT_EQ(writeTableList(path, TableList{}), -1);
    EXPECT_EQ(readTableList(temp.path() / "none.tbl", read), -2);
    temp.write("short.tbl", "abc");
    EXPECT_EQ(readTableList(temp.path() / "short.tbl", read), -3);
    EXPECT_EQ(writeWordToTable(path, SortedWordSets{}), -4);
    EXPECT_EQ(writeWordPairs(temp.path() / "pairs.tbl", SortedWordSets{}, PairOrder::KeyValue), 0);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "pairs.tbl"));
}

TEST(CrossReferenceStates, TableToDeleteLosesItsFiles)
{
    orv::testing::TempDir temp;
    TableList list;
    list.addNoun(10, "Chair");
    list.entries()[0].state = TableEntry::ToDelete;
    for (const char* name : {"tblsearchchair.tbl", "tblxandareachair.tbl", "tblxstyleareachair.tbl"})
        temp.write(name, "x");
    BuildReport report;
    const WordFlags none = [](std::int32_t) { return std::optional<std::int32_t>(); };
    EXPECT_EQ(BuildCrossReferenceTables(report, list, none, temp.path()), 0);
    EXPECT_EQ(list.entries()[0].state, TableEntry::Deleted);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));

    // A word of a table without an index entry.
    list.entries()[0].state = TableEntry::Pending;
    searchdb::writeRecordFile(temp.path() / "tblsearchchair.tbl", std::vector<SearchTableRecord>{{10, 0, 1, 2, 99}});
    std::vector<std::string> errors;
    report.error = [&](std::string_view t) { errors.emplace_back(t); };
    EXPECT_EQ(BuildCrossReferenceTables(report, list, none, temp.path()), xref::LostWordNum);
    EXPECT_EQ(errors, Texts{"Lost Dnum Reference"});
    EXPECT_EQ(list.entries()[0].state, TableEntry::Ready);

    // Area words only: the style files of an earlier build go, so the
    // directory never holds files of two builds for one table.
    errors.clear();
    list.entries()[0].state = TableEntry::Pending;
    temp.write("tblxandstylechair.tbl", std::string(12, '\0'));
    const WordFlags area = [](std::int32_t) { return std::optional<std::int32_t>(wordtype::Area); };
    EXPECT_EQ(BuildCrossReferenceTables(report, list, area, temp.path()), 0);
    EXPECT_EQ(errors, Texts{});
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "tblxandstylechair.tbl"));
    EXPECT_EQ(std::filesystem::file_size(temp.path() / "tblxandareachair.tbl"), 12u);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "tblxandareachair.bak"));
}

}  // namespace
