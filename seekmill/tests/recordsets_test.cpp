/*
 * Checks the layer through which the build reads the catalogue: how the database is opened,
 * whether the queries open, and how recordset members follow the current row. Each test adds its
 * rows through the fixture's open database, then opens a typed recordset and compares its members
 * as it moves. Members are filled again on each move, so they are valid only while there is a
 * current row. The last test compares the item reader with the query whose order it has to
 * reproduce.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/settings/settings.h"
#include "seekmill/recordsets.h"
#include "seekmill/tests/catalogue.h"

using namespace orv::seekmill;
namespace dao = orv::dao;

namespace {

using RecordsetsTest = buildtest::CatalogueTest;

TEST_F(RecordsetsTest, TheCatalogueIsOpenExclusivelyForWriting)
{
    EXPECT_TRUE(db.exclusive());
    EXPECT_FALSE(db.readOnly());
}

TEST_F(RecordsetsTest, FailedOpenNamesNeitherPasswordNorConnectString)
{
    const std::string password = orv::settings::databasePassword();
    // The first path lacks only the file, the second its folder too, so two kinds of failure are
    // tried.
    for (const std::string& path : {temp.windowsPath() + "\\none.mdb", temp.windowsPath() + "\\nofolder\\x.mdb"}) {
        try {
            openCatalogueDatabase(path);
            // Reached only when the open did not throw, which is itself a failure here.
            ADD_FAILURE() << path;
        } catch (const dao::Error& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.find(password), std::string::npos) << text;
            EXPECT_EQ(text.find("pwd"), std::string::npos) << text;
        }
    }
}

TEST_F(RecordsetsTest, EveryQueryOfTheBuildOpens)
{
    struct Row {
        std::string_view query;
        std::vector<dao::Value> params;
    };
    // Each parameter list must have as many values as its query has placeholders. The values
    // hardly matter, since opening the query is the test: a wrong table or column name shows up
    // there, whether or not any row matches.
    const Row rows[] = {
        {query::KeywordsByWordId, {}},        {query::KeywordsByKeyWord, {}},
        {query::KeywordsByWordNum, {}},       {query::CharSortOrder, {}},
        {query::SubRanges, {}},               {query::KeywordRange, {1}},
        {query::ComponentRange, {}},          {query::MaterialForRange, {1, 2}},
        {query::MaterialKwds, {1}},           {query::ComponentKeywords, {1, 2}},
        {query::RangeCompStyle, {}},          {query::ProductsByPartNo, {}},
        {query::ItemKeys, {}},                {query::ItemPrices, {}},
        {query::ItemDates, {}},               {query::ItemCount, {}},
        {query::RangeXPubset, {1, 2}},        {query::KeywordDescribes, {1}},
        {query::ProductStyleLink, {1}},       {query::ProductComps, {1}},
        {query::ProdCompStyle, {1, 2}},       {query::RangePrice, {}},
        {query::RangeSize, {}},               {query::RangeDates, {}},
        {query::ProductOuterJoinPrice, {}},   {query::ProductOuterJoinDate, {}},
        {query::ProductsByProductId, {}},
    };
    for (const Row& r : rows) {
        // The trace names the query in a failure, and the loop still goes on to the rest.
        SCOPED_TRACE(r.query);
        EXPECT_NO_THROW(db.openRecordset(r.query, r.params, dao::RecordsetType::Snapshot));
    }
}

TEST_F(RecordsetsTest, MembersHoldTheCurrentRow)
{
    // The words are added with the higher WordID first, so reading Shade first shows that the
    // query sorts and does not just follow the order of entry.
    word(7, "Lamp", 2, 120);
    word(3, "Shade", 4, 130);
    rsKeyWords rs(db);
    EXPECT_EQ(rs.defaultTable(), "tblKeyword");
    EXPECT_EQ(rs.defaultType(), dao::RecordsetType::Snapshot);
    rs.open(query::KeywordsByWordId);
    EXPECT_EQ(rs.WordID, 3);
    EXPECT_EQ(rs.KeyWord, "Shade");
    rs.moveLast();
    EXPECT_EQ(rs.WordID, 7);
    EXPECT_EQ(rs.Flags, 2);
    EXPECT_EQ(rs.WordNum, 120);
    EXPECT_EQ(rs.recordCount(), 2);
    // Moving past the last row clears the members, so a loop has to test isEOF and cannot rely on
    // the values of the last row.
    rs.moveNext();
    EXPECT_TRUE(rs.isEOF());
    EXPECT_EQ(rs.WordID, 0);  // no current row: starting values
    EXPECT_EQ(rs.KeyWord, "");

    rsKeywordRange links(db);
    link("tblKeywordRange", 5, 7);
    link("tblKeywordRange", 6, 3);
    // The parameter selects EntityID 6 alone; the link of entity 5 must not appear, hence the end
    // after one move.
    links.open(query::KeywordRange, {6});
    EXPECT_EQ(links.EntityID, 6);
    EXPECT_EQ(links.WordID, 3);
    links.moveNext();
    EXPECT_TRUE(links.isEOF());
}

TEST_F(RecordsetsTest, OuterJoinReadsBothKeysAndTellsAMissingRowByNull)
{
    const std::int32_t lamps = category();
    const std::int32_t a = item(lamps, 1.5, 2, 3);
    const std::int32_t b = item(lamps);
    // Item a has a price but no dates, and item b has dates but no price, so each join yields one
    // matched row and one missing row.
    addRow("tblPoductPrice", {{"ProductID", a}, {"UnitsID", 4}, {"Price", 19.99f}});
    addRow("tblProductDates", {{"ProductID", b}, {"S_Year", -300}, {"Resolution", 2}});

    rsProductOuterJoinPrice prices(db);
    prices.open(query::ProductOuterJoinPrice);
    // Both tables have a ProductID, so the field is named with its table, and the members carry
    // the table name as a prefix.
    EXPECT_FALSE(prices.isFieldNull("tblPoductPrice.ProductID"));
    EXPECT_EQ(prices.tblProduct_ProductID, a);
    EXPECT_EQ(prices.tblPoductPrice_ProductID, a);
    EXPECT_EQ(prices.RangeID, lamps);
    EXPECT_EQ(prices.UnitsID, 4);
    EXPECT_FLOAT_EQ(prices.Price, 19.99f);
    EXPECT_DOUBLE_EQ(prices.X, 1.5);
    prices.moveNext();
    EXPECT_TRUE(prices.isFieldNull("tblPoductPrice.ProductID"));
    EXPECT_EQ(prices.tblProduct_ProductID, b);
    // A Null key reads as 0 in the member, so only isFieldNull tells a missing row from a stored
    // value.
    EXPECT_EQ(prices.tblPoductPrice_ProductID, 0);

    rsProductOuterJoinDate dates(db);
    dates.open(query::ProductOuterJoinDate);
    // Here the missing row comes first, since item a has no dates.
    EXPECT_TRUE(dates.isFieldNull("tblProductDates.ProductID"));
    dates.moveNext();
    EXPECT_FALSE(dates.isFieldNull("tblProductDates.ProductID"));
    EXPECT_EQ(dates.tblProductDates_ProductID, b);
    EXPECT_EQ(dates.S_Year, -300);
    EXPECT_EQ(dates.Resolution, 2);
}

TEST_F(RecordsetsTest, ItemsAreReadInTheOrderOfTheItemQuery)
{
    // RangeID, then PartNo in the text collation; Nulls first; ties in the
    // table's own order, whatever order the ProductIDs are in.
    const std::int32_t first = category();
    const std::int32_t second = category();
    // An empty optional becomes Null, which must stay distinct from the empty PartNo that one row
    // has.
    struct Item {
        std::optional<std::int32_t> rangeId;
        std::optional<std::string> partNo;
    };
    // The rows mix cases that differ only in letter case, exact duplicates, a number of two
    // digits, a non-ASCII text beside plain Ete, and items without a category. The categories
    // alternate, so the order of entry is not the answer.
    const Item items[] = {
        {second, "b-2"}, {first, "B-1"},      {first, "a-9"},  {second, "B-2"}, {first, std::nullopt},
        {first, "b-1"},  {std::nullopt, "Z"}, {second, "A"},   {first, "b-10"}, {first, "\xc3\xa9t\xc3\xa9"},
        {first, "Ete"},  {first, ""},         {second, "b-2"}, {std::nullopt, "a"},
    };
    for (const Item& i : items) {
        // Rows are written field by field so that RangeID and PartNo can be set to Null; update()
        // stores the row begun by addNew().
        auto rs = db.openRecordset("tblProduct");
        rs.addNew();
        rs.setField("RangeID", i.rangeId ? dao::Value(*i.rangeId) : dao::Value());
        rs.setField("PartNo", i.partNo ? dao::Value(*i.partNo) : dao::Value());
        rs.update();
    }
    // The expected order comes from the database's own sorting and not from a list written by
    // hand, so the reader is held to the same collation and the same handling of ties.
    std::vector<std::int32_t> expected;
    rsProducts byQuery(db);
    for (byQuery.open(query::ProductsByPartNo); !byQuery.isEOF(); byQuery.moveNext())
        expected.push_back(byQuery.ProductID);
    std::vector<std::int32_t> read;
    for (const ItemRecord& item : readItemsByPartNo(db))
        read.push_back(item.ProductID);
    EXPECT_EQ(read, expected);
    // Two lists that both lost rows could still be equal, so the count is checked against the rows
    // added.
    EXPECT_EQ(read.size(), std::size(items));
}

}  // namespace
