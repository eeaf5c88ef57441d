/*
 * Checks how search hits become item records. A hit holds a catalogue number, a RangeID and a
 * ProductID; CSearchResults finds the category's item page in one binary table, its parent and
 * directory in another, and then the item in that page. The fixture writes a small catalogue with
 * both tables, hits() loads a list of hits, and messages() returns the boxes raised since it was
 * last called. Tests then damage or replace single files to pin down which failures show a box,
 * which stay silent, and what is remembered between calls. The category link table has its own
 * test at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/scripted_prompter.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/records.h"
#include "viewer/model/searchresults.h"
#include "viewer/model/tests/cataloguefixture.h"

namespace sdb = orv::searchdb;
namespace ui = orv::ui;
using namespace orv::viewer;
using orv::viewer::testing::CatalogueDir;
using orv::viewer::testing::ItemLine;

namespace {

// Categories 10 (lamps\desk, page p1) and 20 (shelves, page p2) and 30
// (listed in the category table only); the tables in the machine's byte
// order unless a test writes them again.
class Hits : public ::testing::Test {
protected:
    // Catalogue number 0 in the hits below is served by the catalogue made current here. The page
    // p3.htm, named for category 30, is deliberately not written.
    void SetUp() override
    {
        catalogue.root = cat.root();
        results.SetCurrentCatalogue(&catalogue, catalogue.root);

        ItemLine a;
        a.productId = 101;
        a.shortDescription = "Oak, pine, and ash, \"long\" desk";
        ItemLine b;
        b.productId = 102;
        b.dbName = "00_2";
        cat.items("Searches/Products/P1.htm", {a, b});
        ItemLine c;
        c.productId = 201;
        c.directory = "shelves";
        cat.items("Searches/Products/P2.htm", {c});
        writeRangeTable({{10, "p1.htm"}, {20, "p2.htm"}, {30, "p3.htm"}});
        writeDirMap(sdb::NativeByteOrder);
    }

    void writeRangeTable(const std::vector<sdb::RangeTableRecord>& records,
                         sdb::ByteOrder order = sdb::NativeByteOrder) const
    {
        std::filesystem::create_directories(cat.dir.path() / "FlatFileDb");
        ASSERT_TRUE(sdb::writeRecordFile(cat.dir.path() / "FlatFileDb/tblRangeTableForKwdSearch.tbl", records, true,
                                         order));
    }
    void writeDirMap(sdb::ByteOrder order) const
    {
        // The second number comes back as ParentID, and the third decides hasSubCategories: 0 for
        // category 10 and 3 for category 20.
        const std::vector<sdb::RangeDirRecord> records = {{10, 1, 0, 2, "lamps\\desk"}, {20, 0, 3, 1, "shelves"}};
        ASSERT_TRUE(sdb::writeRecordFile(cat.dir.path() / "FlatFileDb/RangeDirMap.tbl", records, true, order));
    }
    // Each entry is catalogue number, RangeID, ProductID. The tests rely on a new list dropping
    // the items and categories cached for the old one; otherwise changed tables would not be read
    // again. The function returns void because ASSERT macros need that.
    void hits(const std::vector<std::array<std::int32_t, 3>>& list)
    {
        ASSERT_TRUE(results.SetSize(static_cast<int>(list.size())));
        for (std::size_t i = 0; i < list.size(); ++i)
            results.SetHit(static_cast<int>(i), list[i][0], list[i][1], list[i][2]);
    }
    // Checks the look shared by all viewer boxes, then empties the prompter, so each call reports
    // only what came up since the one before.
    std::vector<std::string> messages()
    {
        std::vector<std::string> out = prompter.messageTexts();
        for (const ui::MessageRequest& m : prompter.messages()) {
            EXPECT_EQ(m.title, "o|v Viewer");
            EXPECT_EQ(m.buttons, ui::Buttons::OK);
            EXPECT_EQ(m.icon, ui::Icon::None);
        }
        prompter.clear();
        return out;
    }

    CatalogueDir cat;
    CCatalogue catalogue;
    // Declared after the catalogue it keeps a pointer to, and so destroyed before it.
    CSearchResults results;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};
};

using Texts = std::vector<std::string>;

// Hits are asked for out of order and list the items in the reverse order of their page, so a
// match by position instead of ProductID would fail.
TEST_F(Hits, ResolveThroughTheCategoryTables)
{
    hits({{0, 10, 102}, {0, 10, 101}, {0, 20, 201}});
    CItemRecord* second = results.GetItem(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ProductID, 101);
    EXPECT_EQ(second->ShortDescription, "Oak, pine, and ash, 'long' desk") << "commas inside quotes";
    ASSERT_NE(second->category, nullptr);
    EXPECT_EQ(second->category->RangeID, 10);
    EXPECT_EQ(second->category->ParentID, 1);
    EXPECT_TRUE(second->category->hasItems);
    EXPECT_FALSE(second->category->hasSubCategories);
    // The backslash from the table is kept as it is, and only the closing '/' is added.
    EXPECT_EQ(second->category->directory, catalogue.root + "lamps\\desk/");

    CItemRecord* first = results.GetItem(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->DbName, "00_2");
    EXPECT_EQ(first->category, second->category) << "one cached node per category";
    EXPECT_EQ(results.GetItem(1), second) << "kept by its hit";

    CItemRecord* shelf = results.GetItem(2);
    ASSERT_NE(shelf, nullptr);
    EXPECT_TRUE(shelf->category->hasSubCategories);
    EXPECT_EQ(results.CachedCategoryCount(), 2);
    // An index past the end gives null without a box.
    EXPECT_EQ(results.GetItem(3), nullptr);
    EXPECT_EQ(messages(), Texts{});
}

// A hit's line read from its item page, of today's publish (UTF-8) or an
// older one (Windows-1252): the same name and price.
TEST_F(Hits, ItemLinesOfEitherCharacterSet)
{
    ItemLine a;
    a.productId = 101;
    a.shortDescription = "Caf\xC3\xA9 lamp \xE2\x82\xAC";
    // The literal is split because a hex escape takes in every hex digit that follows; unsplit,
    // \xA3 would run on into "12".
    a.price = "\xC2\xA3" "12.99";
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older publish" : "today's publish");
        if (older)
            cat.olderPage("Searches/Products/P1.htm", {a.record()});
        else
            cat.items("Searches/Products/P1.htm", {a});
        // Drops the item cached in the first pass, so that the second really reads the older page.
        results.Clear();
        hits({{0, 10, 101}});
        CItemRecord* item = results.GetItem(0);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ShortDescription, "Caf\xC3\xA9 lamp \xE2\x82\xAC");
        EXPECT_EQ(item->price, "\xC2\xA3" "12.99");
    }
    EXPECT_EQ(messages(), Texts{});
}

TEST_F(Hits, TablesInEitherByteOrder)
{
    // Picks the order this machine does not use, so the reader has to swap bytes wherever the test
    // runs.
    const sdb::ByteOrder other =
        sdb::NativeByteOrder == sdb::ByteOrder::Little ? sdb::ByteOrder::Big : sdb::ByteOrder::Little;
    writeRangeTable({{10, "p1.htm"}, {20, "p2.htm"}}, other);
    writeDirMap(other);
    hits({{0, 20, 201}});
    CItemRecord* item = results.GetItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->category->directory, catalogue.root + "shelves/");
    EXPECT_EQ(messages(), Texts{});
}

TEST_F(Hits, FailuresShowTheirMessagesInOrder)
{
    struct Row {
        const char* what;
        std::int32_t rangeId, productId;
        Texts said;
    };
    // RangeID 0 skips the "Range Info" box that an unknown category such as 99 gets. Category 30
    // is missing from the directory map as well, yet only the page failure is reported.
    const Row rows[] = {
        {"category not in the table", 99, 101, {"Failed to Find Range Info", "ProdInfoOpenFailed"}},
        {"RangeID 0", 0, 101, {"ProdInfoOpenFailed"}},
        {"item page missing", 30, 301, {"ProdInfoOpenFailed"}},
        {"item not in its page", 10, 999, {"Product Not Found"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        hits({{0, r.rangeId, r.productId}});
        EXPECT_EQ(results.GetItem(0), nullptr);
        EXPECT_EQ(messages(), r.said);
        // A failed hit is not remembered as failed: the lookup runs again and shows the same
        // boxes.
        EXPECT_EQ(results.GetItem(0), nullptr) << "tried again";
        EXPECT_EQ(messages(), r.said);
    }
}

// An item page cut short: its damage is told once, with the first hit that
// opens it; the hits it lost, or that it never held, are lost without a
// "Product Not Found" box after that one, now and when asked for again.
TEST_F(Hits, HitsOnACutPageToldByItsOneBox)
{
    ItemLine a;
    a.productId = 101;
    ItemLine b;
    b.productId = 102;
    // Written by hand because page() can only produce whole pages. The count promises two records,
    // but the second stops after 20 characters, with no line end and no closing lines.
    cat.file("Searches/Products/P1.htm", "<HTML>\r\n<HEAD>\r\n<META http-equiv=\"Content-Type\" "
                                         "content=\"text/html; charset=utf-8\">\r\n</HEAD>\r\n<BODY>\r\n"
                                         "COUNT = 2\r\n" + a.record() + "\r\n" + b.record().substr(0, 20));
    // The lost item comes first, so the page's damage is met on a hit that itself fails.
    hits({{0, 10, 102}, {0, 10, 101}, {0, 10, 999}});
    EXPECT_EQ(results.GetItem(0), nullptr);
    const Texts said = messages();
    ASSERT_EQ(said.size(), 1u) << "the page's box alone";
    // Only the start is compared, which leaves the path and the detail after it open.
    EXPECT_EQ(said[0].rfind("Damaged catalogue file\r\n", 0), 0u) << said[0];
    ASSERT_NE(results.GetItem(1), nullptr) << "the record it kept";
    EXPECT_EQ(results.GetItem(2), nullptr);
    EXPECT_EQ(results.GetItem(0), nullptr);
    EXPECT_EQ(messages(), Texts{});
}

TEST_F(Hits, MissingOrDamagedTables)
{
    // Without the directory map the category has the root as its directory.
    std::filesystem::remove(cat.dir.path() / "FlatFileDb/RangeDirMap.tbl");
    hits({{0, 10, 101}});
    ASSERT_NE(results.GetItem(0), nullptr);
    // The root already ends in '/', and an empty directory adds its own, hence the doubled
    // separator.
    EXPECT_EQ(results.GetItem(0)->category->directory, catalogue.root + "/");
    EXPECT_EQ(messages(), Texts{});

    // A directory map cut inside its last record: that category is not found.
    writeDirMap(sdb::NativeByteOrder);
    // The file is a 4-byte marker followed by records of 216 bytes, so this keeps all of category
    // 10 and the first 100 bytes of category 20.
    std::filesystem::resize_file(cat.dir.path() / "FlatFileDb/RangeDirMap.tbl", 4 + 216 + 100);
    hits({{0, 20, 201}, {0, 10, 101}});
    ASSERT_NE(results.GetItem(0), nullptr);
    // A map that opens but lacks the category raises a box, while a map that is missing altogether
    // did not. The item is found in both cases.
    EXPECT_EQ(messages(), Texts{"Failed to Find RangeMap Info"});
    EXPECT_EQ(results.GetItem(0)->category->directory, catalogue.root + "/");
    ASSERT_NE(results.GetItem(1), nullptr);
    EXPECT_EQ(results.GetItem(1)->category->directory, catalogue.root + "lamps\\desk/");
    EXPECT_EQ(messages(), Texts{});

    // A marker that is no byte order: the table counts as one that does not open.
    std::string bytes = cat.dir.read("FlatFileDb/tblRangeTableForKwdSearch.tbl");
    // The marker's first byte tells the reader the byte order of the table.
    bytes[0] = 7;
    cat.file("FlatFileDb/tblRangeTableForKwdSearch.tbl", bytes);
    hits({{0, 10, 101}});
    EXPECT_EQ(results.GetItem(0), nullptr);
    EXPECT_EQ(messages(), Texts{});

    // No table at all.
    std::filesystem::remove(cat.dir.path() / "FlatFileDb/tblRangeTableForKwdSearch.tbl");
    // No new hits are set: the earlier failure left nothing cached, so this call goes to the disk
    // again.
    EXPECT_EQ(results.GetItem(0), nullptr);
    EXPECT_EQ(messages(), Texts{});
}

TEST_F(Hits, NamesFromTheTablesStayBelowTheRoot)
{
    // The file exists, so the hit cannot fail merely because there is nothing to open.
    cat.file("outside.htm", "x");
    cat.items("Searches/Products/P1.htm", {ItemLine{}});
    writeRangeTable({{10, "../../outside.htm"}, {20, "p2.htm"}});
    // This directory climbs out with backslashes, the separator these tables use. The item is
    // still found, and its category falls back to the root as if there were no map.
    const std::vector<sdb::RangeDirRecord> dirs = {{20, 0, 0, 1, "..\\..\\etc"}};
    ASSERT_TRUE(sdb::writeRecordFile(cat.dir.path() / "FlatFileDb/rangedirmap.tbl", dirs, true));
    std::filesystem::remove(cat.dir.path() / "FlatFileDb/RangeDirMap.tbl");

    hits({{0, 10, 1}, {0, 20, 201}});
    EXPECT_EQ(results.GetItem(0), nullptr);
    EXPECT_EQ(messages(), Texts{"ProdInfoOpenFailed"}) << "a page name that leaves the root does not open";
    ASSERT_NE(results.GetItem(1), nullptr);
    EXPECT_EQ(results.GetItem(1)->category->directory, catalogue.root + "/") << "nor does such a directory";
}

// The first callback finds a catalogue by number and the second is told which one becomes current.
// Number 7 is unknown and gives null without a box; number 5 shares the fixture's folder, so the
// same pages serve it.
TEST_F(Hits, OtherCataloguesAreLookedUp)
{
    CCatalogue other;
    other.CatalogueId = 5;
    other.root = cat.root();
    CCatalogue* madeCurrent = nullptr;
    results.SetCatalogues({[&](std::int32_t id) { return id == 5 ? &other : nullptr; },
                           [&](CCatalogue* c) { madeCurrent = c; }});
    hits({{7, 10, 101}, {5, 10, 101}});
    EXPECT_EQ(results.GetItem(0), nullptr) << "a catalogue the list does not hold";
    ASSERT_NE(results.GetItem(1), nullptr);
    EXPECT_EQ(madeCurrent, &other);
    EXPECT_EQ(results.CurrentCatalogue(), &other);
    EXPECT_EQ(messages(), Texts{});
}

// Despite its extension the link table is a text list page, with a category and its parent in each
// record. All four records count, the repeated 11 included, but a lookup takes the first match. A
// result of 0 means either a top category, like 10, or an unknown one, like 77.
TEST(CategoryLinks, ParentsFromTheLinkTable)
{
    CatalogueDir cat;
    cat.page("Searches/tblRangeLinkById.tbl", {"10,0", "11,10", "12,11", "11,99"});
    CCategoryLinks links;
    links.Load(cat.root());
    EXPECT_EQ(links.GetCount(), 4);
    EXPECT_EQ(links.GetParent(12), 11);
    EXPECT_EQ(links.GetParent(11), 10) << "the first record counts";
    EXPECT_EQ(links.GetParent(10), 0);
    EXPECT_EQ(links.GetParent(77), 0);

    // A missing table leaves the links empty.
    CCategoryLinks none;
    none.Load(cat.root() + "missing/");
    EXPECT_EQ(none.GetCount(), 0);
}

}  // namespace
