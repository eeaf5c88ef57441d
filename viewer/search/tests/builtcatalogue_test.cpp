// Catalogues built by the search build (and merged into a master search),
// searched through the engine as the viewer searches them, in the build's
// byte order and in the other.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/schema/keywordseed.h"
#include "platform/text/codepage.h"
#include "seekmill/master.h"
#include "seekmill/seekmillbuild.h"
#include "seekmill/tests/catalogue.h"
#include "viewer/sample/benchmarks/samplecatalogue.h"
#include "shared/searchdb/files.h"
#include "viewer/search/evaluation.h"

namespace orv::viewer::search {
namespace {

namespace fs = std::filesystem;
using seekmill::wordtype::Appearance;
using seekmill::wordtype::Area;
using seekmill::wordtype::Product;
using seekmill::wordtype::Style;
namespace sdb = orv::searchdb;

std::string describe(const SearchOutcome& o)
{
    std::string s = std::to_string(o.Code) + "/" + std::to_string(o.Detail) + "/" + std::to_string(o.Count) + ":";
    for (const WordNode& n : o.Words)
        s += n.Text + ",";
    for (const ItemHit& h : o.Items)
        s += std::to_string(h.catalogueId) + "." + std::to_string(h.RangeID) + "." + std::to_string(h.ProductID) + ",";
    return s;
}

class BuiltCatalogue : public seekmill::buildtest::CatalogueTest {
public:
    // The system words every dictionary holds (WordIDs from 1000).
    BuiltCatalogue()
    {
        std::int32_t id = 1000;
        for (const schema::SystemWordGroup& g : schema::systemWordGroups())
            for (const schema::SystemWord& w : g.words)
                word(id++, std::string(w.keyWord), g.flags, w.wordNum);
    }
    void build()
    {
        db.close();
        seekmill::BuildReport r;
        r.error = [this](std::string_view t) { errors.emplace_back(t); };
        seekmill::DoSeekmill({dbPath, work.searchDirectory.string(), -1}, r);
        ASSERT_TRUE(errors.empty()) << errors.front();
    }
    // The catalogue's search files merged into a master search folder (the
    // "flatfiledb" below `masterRoot`) under catalogue id 5.
    void merge()
    {
        seekmill::BuildReport r;
        r.error = [this](std::string_view t) { errors.emplace_back(t); };
        fs::create_directories(masterRoot);
        seekmill::MergeCatalogueIntoMaster(masterRoot / "flatfiledb", work.searchDirectory, 5, true, r);
        ASSERT_TRUE(errors.empty()) << errors.front();
    }
    // Each query's outcome, searched from `root` (whose "flatfiledb" is the
    // search folder); the queries are UTF-8 and reach the engine in
    // Windows-1252 as the viewer hands them over.
    static std::vector<std::string> search(const fs::path& root, const std::vector<std::string>& queries)
    {
        std::string fault;
        auto sdb = OpenSearchDatabase(root.string() + "/", &fault);
        EXPECT_TRUE(sdb) << fault;
        std::vector<std::string> out;
        for (const std::string& q : queries) {
            SearchOutcome o;
            if (sdb)
                RunKeywordSearch(*sdb, text::toCp1252(q), o);
            out.push_back(text::fromCp1252(describe(o)));
        }
        return out;
    }

    fs::path masterRoot = temp.path() / "master";
};

// Each accented noun shares its category (so its items and their words)
// with a plain twin: every query must answer for the one as for the other,
// in the catalogue's search and in the master search, in either byte order.
TEST_F(BuiltCatalogue, AccentedNounsAnswerAsTheirPlainTwins)
{
    const std::vector<std::pair<std::string, std::string>> twins = {
        {"café lamp", "desk lamp"}, {"Éclairage", "lighting"}, {"crème", "cream"}, {"naïve", "simple"}};
    word(20, "kitchen", Area, 320);
    word(21, "hall", Area, 321);
    word(22, "oak", Style, 322);
    word(23, "red", Appearance, 323);
    // The leading words of the two-word nouns, as the dictionary keeps them.
    word(24, "café", seekmill::wordtype::PartPhrase, 0);
    word(25, "desk", seekmill::wordtype::PartPhrase, 0);
    std::int32_t id = 1;
    for (const auto& [accented, plain] : twins) {
        word(id, accented, Product, 300 + id);
        word(id + 1, plain, Product, 301 + id);
        const std::int32_t c = category();
        link("tblKeywordRange", c, id);
        link("tblKeywordRange", c, id + 1);
        id += 2;
        const struct {
            std::vector<std::int32_t> words;
            float price;
            double width;
        } items[] = {{{20, 22}, 50, 10}, {{21, 23}, 150, 40}, {{20, 21, 22, 23}, 250, 80}};
        for (const auto& it : items) {
            const std::int32_t p = item(c, it.width, 20, 30);
            for (std::int32_t w : it.words)
                link("tblKeywordDescribes", p, w);
            addRow("tblPoductPrice", {{"ProductID", p}, {"UnitsID", 1}, {"Price", it.price}});
        }
    }
    build();
    merge();

    const std::vector<std::string> forms = {"%", "all %", "every %", "all every %", "refinelist %",
                                            "kitchen %", "all % kitchen", "all % hall", "% oak", "all % red",
                                            "all every % oak", "all % kitchen oak", "all % price < 100",
                                            "all % width > 30", "all % width > 30 price < 200"};
    const auto queriesOf = [&](const std::string& noun) {
        std::vector<std::string> out;
        for (std::string q : forms)
            out.push_back(q.replace(q.find('%'), 1, noun));
        return out;
    };
    for (const fs::path& root : {temp.path(), masterRoot}) {
        SCOPED_TRACE(root.filename().string());
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "build's byte order" : "other byte order");
            if (round == 1)
                sample::rewriteInOtherByteOrder(root / (root == temp.path() ? "FlatFileDb" : "flatfiledb"));
            for (const auto& [accented, plain] : twins) {
                const auto plainOutcomes = search(root, queriesOf(plain));
                const auto accentedOutcomes = search(root, queriesOf(accented));
                for (std::size_t q = 0; q < forms.size(); ++q) {
                    SCOPED_TRACE(queriesOf(accented)[q]);
                    EXPECT_GT(std::stoi(plainOutcomes[q]), 0) << plainOutcomes[q];
                    EXPECT_EQ(accentedOutcomes[q], plainOutcomes[q]);
                }
            }
        }
    }
}

// An item carrying a synonym of its category's noun (KC-06 with "seat"
// under "chair"): refining "kitchen chair" offers the words that go with
// kitchen, never kitchen itself.
TEST_F(BuiltCatalogue, RefiningNeverOffersTheWordJustSearched)
{
    word(1, "chair", Product, 201);
    word(2, "seat", Product, 201);
    word(3, "kitchen", Area, 203);
    word(4, "hall", Area, 204);
    word(5, "garden", Area, 205);
    word(6, "oak", Style, 206);
    word(7, "red", Appearance, 207);
    const std::int32_t c = category();
    link("tblKeywordRange", c, 1);
    const struct {
        std::vector<std::int32_t> words;
    } items[] = {{{2, 3, 6}}, {{3, 4, 7}}, {{5, 6}}};
    for (const auto& it : items) {
        const std::int32_t p = item(c);
        for (std::int32_t w : it.words)
            link("tblKeywordDescribes", p, w);
    }
    build();
    merge();
    for (const fs::path& root : {temp.path(), masterRoot}) {
        SCOPED_TRACE(root.filename().string());
        std::string fault;
        auto sdb = OpenSearchDatabase(root.string() + "/", &fault);
        ASSERT_TRUE(sdb) << fault;
        for (const char* query : {"refinelist kitchen chair", "kitchen chair", "refinelist kitchen seat"}) {
            SCOPED_TRACE(query);
            SearchOutcome o;
            RunKeywordSearch(*sdb, query, o);
            EXPECT_EQ(o.Code, 2) << describe(o);
            std::vector<std::string> offered;
            for (const WordNode& n : o.Words)
                offered.push_back(n.Text);
            EXPECT_EQ(std::count(offered.begin(), offered.end(), "kitchen"), 0) << describe(o);
            EXPECT_EQ(std::count(offered.begin(), offered.end(), "hall"), 1) << describe(o);
        }
    }
}

// What the build writes for the smallest catalogues opens with no fault
// and answers with no file named damaged: the one item of a first
// catalogue (area words only: no style chains), an item without a price,
// size or date (no price, size, date or word-pair file at all), and
// keywords no item uses (style words only: no area chains).
// With `answered`, each query also finds items.
void expectSound(const fs::path& root, const std::vector<std::string>& queries, bool answered = false)
{
    std::string fault;
    const auto sdb = OpenSearchDatabase(root.string() + "/", &fault);
    ASSERT_TRUE(sdb) << fault;
    EXPECT_EQ(fault, "");
    for (const std::string& q : queries) {
        SCOPED_TRACE(q);
        SearchOutcome o;
        RunKeywordSearch(*sdb, q, o);
        EXPECT_NE(o.Code, -18) << o.Damage;
        if (answered) {
            EXPECT_GT(o.Count, 0) << describe(o);
        }
    }
}

TEST_F(BuiltCatalogue, SmallestCataloguesAreSound_OneItemWithAPrice)
{
    word(1, "lamp", Product, 201);
    word(2, "lamps", Product, 201);
    word(3, "reading", Area, 202);
    word(4, "brass", Area, 203);
    const std::int32_t c = category();
    link("tblKeywordRange", c, 1);
    const std::int32_t p = item(c);
    for (std::int32_t w : {1, 3, 4})
        link("tblKeywordDescribes", p, w);
    addRow("tblPoductPrice", {{"ProductID", p}, {"UnitsID", 1}, {"Price", 19.99f}});
    build();
    const std::vector<std::string> queries = {"lamp",          "lamps",       "every lamp", "all every lamp",
                                              "reading lamp",  "brass lamp",  "refinelist reading lamp",
                                              "all lamp price < 20"};
    expectSound(temp.path(), queries, true);
    merge();
    expectSound(masterRoot, queries, true);
}

TEST_F(BuiltCatalogue, SmallestCataloguesAreSound_AnItemWithoutPriceSizeOrDate)
{
    word(1, "chair", Product, 201);
    const std::int32_t c = category();
    link("tblKeywordRange", c, 1);
    item(c);
    build();
    for (const sdb::SearchFile& f : {sdb::PriceFile, sdb::SizeFile, sdb::DateFile, sdb::AreaXProductFile,
                                     sdb::ProductXAreaFile, sdb::StyleInTableFile})
        EXPECT_FALSE(exists(f.name)) << f.name;
    const std::vector<std::string> queries = {"chair", "all chair", "all every chair"};
    expectSound(temp.path(), queries);
    merge();
    expectSound(masterRoot, queries);
}

TEST_F(BuiltCatalogue, SmallestCataloguesAreSound_KeywordsNoItemUses)
{
    word(1, "table", Product, 201);
    word(2, "oak", Style, 202);
    word(3, "sofa", Product, 250);
    word(4, "velvet", Appearance, 260);
    word(5, "lounge", Area, 270);
    const std::int32_t c = category();
    link("tblKeywordRange", c, 1);
    link("tblKeywordDescribes", item(c, 80, 40, 75), 2);
    build();
    const std::vector<std::string> queries = {"table", "all every table", "oak table", "all table width > 50"};
    expectSound(temp.path(), queries);
    merge();
    expectSound(masterRoot, queries);
}

// Dates at the ends of a query's date or range, a year (or a day) before
// and after: each answer is the clocks whose stored date lies inside, the
// ends taken in. A comparison word before a date is refused as a numeric
// phrase's error, never answered with items.
TEST_F(BuiltCatalogue, DatesAtTheEndsOfARange)
{
    word(1, "clock", Product, 201);
    word(2, "hall", Area, 202);
    const std::int32_t c = category();
    link("tblKeywordRange", c, 1);
    // Each clock in the hall (an item with no word but its noun has no
    // search record).
    const auto dated = [&](std::int32_t year, std::int32_t month, std::int32_t day) {
        const std::int32_t p = item(c);
        link("tblKeywordDescribes", p, 2);
        addRow("tblProductDates", {{"ProductID", p}, {"S_Year", year}, {"S_Month", month}, {"S_Day", day},
                                   {"E_Year", 0}, {"E_Month", 0}, {"E_Day", 0}, {"Resolution", 1}});
    };
    for (std::int32_t year = 1988; year <= 1997; ++year)
        dated(year, 0, 0);
    for (std::int32_t day : {6, 7, 8, 20, 21, 22})
        dated(2000, 1, day);
    struct Stored {
        std::int32_t id, year, month, day;
    };
    std::vector<Stored> stored;
    for (auto rs = db.openRecordset("SELECT ProductID, S_Year, S_Month, S_Day FROM tblProductDates",
                                    dao::RecordsetType::Snapshot);
         !rs.eof(); rs.moveNext())
        stored.push_back({rs.field("ProductID").toInt(), rs.field("S_Year").toInt(), rs.field("S_Month").toInt(),
                          rs.field("S_Day").toInt()});
    build();

    const auto years = [&](std::int32_t from, std::int32_t to) {
        std::vector<std::int32_t> ids;
        for (const Stored& s : stored)
            if (s.month == 0 && from <= s.year && s.year <= to)
                ids.push_back(s.id);
        return ids;
    };
    const auto januaryDays = [&](std::int32_t from, std::int32_t to) {
        std::vector<std::int32_t> ids;
        for (const Stored& s : stored)
            if (s.year == 2000 && s.month == 1 && from <= s.day && s.day <= to)
                ids.push_back(s.id);
        return ids;
    };
    struct Row {
        std::string query;
        std::vector<std::int32_t> items;
    };
    const Row rows[] = {
        {"all every clock 1990", years(1990, 1990)},
        {"all every clock 1990 to 1995", years(1990, 1995)},
        {"all every clock between 1990 and 1995", years(1990, 1995)},
        {"all every clock 1990-1995", years(1990, 1995)},
        {"all every clock 1990s", years(1990, 1999)},
        {"all every clock 21 Jan 2000", januaryDays(21, 21)},
        {"all every clock 7-21/1/2000", januaryDays(7, 21)},
        {"all every clock 7 Jan 2000 to 21 Jan 2000", januaryDays(7, 21)},
    };
    std::string fault;
    auto sdb = OpenSearchDatabase(temp.path().string() + "/", &fault);
    ASSERT_TRUE(sdb) << fault;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.query);
        SearchOutcome o;
        RunKeywordSearch(*sdb, r.query, o);
        EXPECT_EQ(o.Code, 4) << describe(o);
        std::vector<std::int32_t> ids;
        for (const ItemHit& h : o.Items)
            ids.push_back(h.ProductID);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, r.items);
    }
    for (const char* query : {"all every clock > 1990", "all every clock < 1990", "all every clock >= 1990",
                              "all every clock <= 21 Jan 2000"}) {
        SCOPED_TRACE(query);
        SearchOutcome o;
        RunKeywordSearch(*sdb, query, o);
        EXPECT_EQ(o.Code, -8) << describe(o);
        EXPECT_EQ(o.Detail, 4);
        EXPECT_TRUE(o.Items.empty());
    }
}

}  // namespace
}  // namespace orv::viewer::search
