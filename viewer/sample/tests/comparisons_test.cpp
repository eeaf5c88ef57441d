// Price and size comparisons on the published sample, each answer checked
// against the catalogue database the sample was published from: the items
// at a figure, just below it and just above it, for every comparison a
// customer can type.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "authoring/app/sample/samplecatalogue.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"
#include "platform/text/codepage.h"
#include "viewer/model/catalogue.h"
#include "viewer/app/searchtext.h"
#include "viewer/search/evaluation.h"

namespace sample = orv::app::sample;
namespace search = orv::viewer::search;

namespace {

// An item of the catalogue database: its price in pence (the pounds and
// pence the author typed) and its width, depth and height.
struct Item {
    std::int32_t productId = 0;
    std::string noun;
    std::int64_t pence = 0;
    std::int32_t size[3] = {};
};

class SampleComparisons : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<orv::testing::TempDir>();
        sample::makeSampleCatalogue(folder->path(), {.items = 120, .seed = 11});
        auto db = orv::dao::Database::open(orv::paths::fromNative(folder->path().string() + "/catalogue.mdb"),
                                           {.exclusive = false, .readOnly = true}, orv::dao::defaultConnect());
        std::map<std::int32_t, Item> byId;
        for (auto rs = db.openRecordset("SELECT ProductID, X, Y, Z FROM tblProduct", orv::dao::RecordsetType::Snapshot);
             !rs.eof(); rs.moveNext()) {
            Item& item = byId[rs.field("ProductID").toInt()];
            item.productId = rs.field("ProductID").toInt();
            for (int d = 0; d < 3; ++d)
                item.size[d] = static_cast<std::int32_t>(rs.field(std::string(1, "XYZ"[d])).toDouble());
        }
        for (auto rs = db.openRecordset("SELECT ProductID, Price FROM tblPoductPrice", orv::dao::RecordsetType::Snapshot);
             !rs.eof(); rs.moveNext())
            byId[rs.field("ProductID").toInt()].pence = std::llround(rs.field("Price").toDouble() * 100);
        for (auto rs = db.openRecordset(
                 "SELECT tblKeywordDescribes.EntityID, tblKeyword.KeyWord FROM tblKeywordDescribes INNER JOIN "
                 "tblKeyword ON tblKeywordDescribes.WordID = tblKeyword.WordID WHERE tblKeyword.Flags = 2",
                 orv::dao::RecordsetType::Snapshot);
             !rs.eof(); rs.moveNext())
            byId[rs.field("EntityID").toInt()].noun = rs.field("KeyWord").toText();
        for (const auto& [id, item] : byId)
            items.push_back(item);
        searchDb = search::OpenSearchDatabase(folder->path().string() + "/");
    }
    static void TearDownTestSuite()
    {
        search::CloseSearchDatabase(searchDb);
        items.clear();
        folder.reset();
    }

    // The ProductIDs a query answers with; code 4 (items) wanted.
    static std::set<std::int32_t> answer(const std::string& query)
    {
        search::SearchOutcome o;
        search::RunKeywordSearch(*searchDb, query, o);
        EXPECT_EQ(o.Code, 4) << query;
        std::set<std::int32_t> ids;
        for (const search::ItemHit& hit : o.Items)
            ids.insert(hit.ProductID);
        EXPECT_EQ(ids.size(), o.Items.size()) << query << ": an item listed twice";
        return ids;
    }
    // The ProductIDs of the noun's items for which `holds` is true.
    static std::set<std::int32_t> truth(const std::string& noun, const std::function<bool(const Item&)>& holds)
    {
        std::set<std::int32_t> ids;
        for (const Item& item : items)
            if (item.noun == noun && holds(item))
                ids.insert(item.productId);
        return ids;
    }
    // The noun's item in the middle of its values of `measure` (-1 the price,
    // 0-2 the sizes), so that items lie on both sides of it.
    static const Item& middle(const std::string& noun, int measure)
    {
        std::vector<const Item*> of;
        for (const Item& item : items)
            if (item.noun == noun)
                of.push_back(&item);
        std::sort(of.begin(), of.end(), [&](const Item* a, const Item* b) {
            return measure < 0 ? a->pence < b->pence : a->size[measure] < b->size[measure];
        });
        return *of.at(of.size() / 2);
    }

    static inline std::unique_ptr<orv::testing::TempDir> folder;
    static inline std::vector<Item> items;
    static inline std::unique_ptr<search::SearchDatabase> searchDb;
};

std::string pounds(std::int64_t pence)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(pence / 100),
                  static_cast<long long>(pence % 100));
    return text;
}

// The comparisons a customer types, with what each means: an item's value
// v against the figure f (and g, the larger figure of a range).
struct Comparison {
    const char* typed;  // the query after "all every <noun> <measure> "
    std::function<bool(std::int64_t v, std::int64_t f, std::int64_t g)> holds;
};

const std::vector<Comparison>& comparisons()
{
    static const std::vector<Comparison> list = {
        {"< %f", [](auto v, auto f, auto) { return v < f; }},
        {"> %f", [](auto v, auto f, auto) { return v > f; }},
        {"<= %f", [](auto v, auto f, auto) { return v <= f; }},
        {">= %f", [](auto v, auto f, auto) { return v >= f; }},
        {"= %f", [](auto v, auto f, auto) { return v == f; }},
        {"between %f and %g", [](auto v, auto f, auto g) { return f <= v && v <= g; }},
        {"%f to %g", [](auto v, auto f, auto g) { return f <= v && v <= g; }},
        // Two comparisons of one measure: both hold.
        {"> %f % < %g", [](auto v, auto f, auto g) { return f < v && v < g; }},
        {">= %f % <= %g", [](auto v, auto f, auto g) { return f <= v && v <= g; }},
        {"> %f % <= %g", [](auto v, auto f, auto g) { return f < v && v <= g; }},
        {"< %g % > %f", [](auto v, auto f, auto g) { return f < v && v < g; }},
        {"> %f % > %g", [](auto v, auto, auto g) { return v > g; }},
        {"< %f % < %g", [](auto v, auto f, auto) { return v < f; }},
    };
    return list;
}

// `pattern` with %f and %g replaced by the figures and % by the measure word.
std::string fill(std::string pattern, const std::string& measure, const std::string& f, const std::string& g)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == 'f')
            out += f, ++i;
        else if (i + 1 < pattern.size() && pattern[i + 1] == 'g')
            out += g, ++i;
        else
            out += measure;
    }
    return out;
}

// Each comparison with the figure at an item's price, a penny above it (the
// item just below the figure) and a penny below it (the item just above),
// the range's other end at another item's price.
TEST_F(SampleComparisons, PricesAtJustBelowAndJustAboveTheFigure)
{
    ASSERT_TRUE(searchDb);
    for (const std::string noun : {"lamp", "chair", "table"}) {
        const Item& at = middle(noun, -1);
        std::int64_t top = 0;
        for (const Item& item : items)
            if (item.noun == noun)
                top = std::max(top, item.pence);
        ASSERT_GT(top, at.pence) << noun;
        for (const std::int64_t f : {at.pence, at.pence + 1, at.pence - 1})
            for (const Comparison& c : comparisons()) {
                const std::string query =
                    "all every " + noun + " price " + fill(c.typed, "price", pounds(f), pounds(top));
                SCOPED_TRACE(query + " (an item at " + pounds(at.pence) + ")");
                EXPECT_EQ(answer(query),
                          truth(noun, [&](const Item& item) { return c.holds(item.pence, f, top); }));
            }
        // The pound sign in front of the figure, behind it and on its own.
        const std::string f = pounds(at.pence);
        for (const std::string& typed : {"< \xA3" + f, "\xA3 < " + f, "< " + f + " \xA3", "price < \xA3" + f})
            EXPECT_EQ(answer("all every " + noun + " " + typed),
                      truth(noun, [&](const Item& item) { return item.pence < at.pence; }))
                << typed;
        for (const std::string& typed : {"> \xA3" + f, "\xA3 > " + f, "> " + f + " \xA3"})
            EXPECT_EQ(answer("all every " + noun + " " + typed),
                      truth(noun, [&](const Item& item) { return item.pence > at.pence; }))
                << typed;
        EXPECT_EQ(answer("all every " + noun + " \xA3" + f + " to \xA3" + pounds(top)),
                  truth(noun, [&](const Item& item) { return at.pence <= item.pence; }));
    }
}

// The same for the widths, depths and heights, a whole unit above and below.
TEST_F(SampleComparisons, SizesAtJustBelowAndJustAboveTheFigure)
{
    ASSERT_TRUE(searchDb);
    const char* words[3] = {"width", "depth", "height"};
    const char* adjectives[3] = {"wide", "deep", "high"};
    for (const std::string noun : {"lamp", "chair", "table"})
        for (int d = 0; d < 3; ++d) {
            const Item& at = middle(noun, d);
            const std::int32_t v = at.size[d];
            std::int32_t top = 0;
            for (const Item& item : items)
                if (item.noun == noun)
                    top = std::max(top, item.size[d]);
            ASSERT_GT(top, v) << noun << " " << words[d];
            for (const std::int32_t f : {v, v + 1, v - 1})
                for (const Comparison& c : comparisons()) {
                    const std::string query = "all every " + noun + " " + words[d] + " " +
                                              fill(c.typed, words[d], std::to_string(f), std::to_string(top));
                    SCOPED_TRACE(query + " (an item at " + std::to_string(v) + ")");
                    EXPECT_EQ(answer(query),
                              truth(noun, [&](const Item& item) { return c.holds(item.size[d], f, top); }));
                }
            EXPECT_EQ(answer("all every " + noun + " " + std::to_string(v) + " " + adjectives[d]),
                      truth(noun, [&](const Item& item) { return item.size[d] == v; }));
            EXPECT_EQ(answer("all every " + noun + " < " + std::to_string(v) + " " + adjectives[d]),
                      truth(noun, [&](const Item& item) { return item.size[d] < v; }));
            EXPECT_EQ(answer("all every " + noun + " > " + std::to_string(v) + " " + adjectives[d]),
                      truth(noun, [&](const Item& item) { return item.size[d] > v; }));
        }
}

// The examples the search pane gives after an empty search, each searched
// as the Search button searches it: each lists items.
TEST_F(SampleComparisons, TheEmptySearchsExamplesListItems)
{
    ASSERT_TRUE(searchDb);
    const std::string help = orv::viewer::EmptySearchHelp;
    std::vector<std::string> examples;
    for (std::size_t at = help.find("\r\n"); at != std::string::npos;) {
        const std::size_t next = help.find("\r\n", at + 2);
        examples.push_back(help.substr(at + 2, next == std::string::npos ? next : next - at - 2));
        at = next;
    }
    ASSERT_EQ(examples.size(), 3u) << help;
    for (const std::string& example : examples) {
        SCOPED_TRACE(example);
        const auto request = orv::viewer::SearchFromBox(example);
        ASSERT_TRUE(request);
        search::SearchOutcome o;
        search::RunKeywordSearch(*searchDb, request->query, o);
        EXPECT_EQ(o.Code, 4);
        EXPECT_GT(o.Count, 0);
        EXPECT_FALSE(o.Items.empty());
    }
}

// Every page of the published sample, the list pages the publish writes and
// the pages beside them alike, is UTF-8 and says so in its head; the top
// category page holds the currency symbol as UTF-8 and the viewer reads it.
TEST_F(SampleComparisons, EveryPublishedPageIsUtf8AndDeclaresIt)
{
    int pages = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder->path())) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!entry.is_regular_file() || !name.ends_with(".htm"))
            continue;
        SCOPED_TRACE(entry.path().string());
        ++pages;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string head = bytes.substr(0, bytes.find("</HEAD>") == std::string::npos ? bytes.find("</head>")
                                                                                      : bytes.find("</HEAD>"));
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(head.find("charset=utf-8") != std::string::npos ||
                    head.find("charset=\"utf-8\"") != std::string::npos)
            << head;
        std::size_t pos = 0;
        while (pos < bytes.size())
            ASSERT_NE(orv::text::nextCodePoint(bytes, pos), U'\uFFFD') << "at byte " << pos;
    }
    EXPECT_GT(pages, 20);
    std::ifstream in(folder->path() / "Searches/Ranges/TopRanges.htm", std::ios::binary);
    const std::string top((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(top.find(",\xC2\xA3\r\n"), std::string::npos) << "the currency symbol";
    orv::viewer::CCatalogue catalogue;
    catalogue.root = folder->path().string() + "/";
    ASSERT_TRUE(orv::viewer::LoadCategoryList(catalogue, nullptr).ok);
    EXPECT_EQ(catalogue.currencySymbol, "\xC2\xA3");
}

}  // namespace
