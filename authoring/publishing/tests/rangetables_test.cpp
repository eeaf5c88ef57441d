#include "authoring/publishing/rangetables.h"

#include <gtest/gtest.h>

#include "authoring/publishing/tests/publishingfixture.h"

namespace orv::publishing {
namespace {

using RangeTables = testing::PublishingTest;

TEST_F(RangeTables, LinkTableOfTheWholeCatalogue)
{
    const std::int32_t lamps = category("Lamps", "0A");
    const std::int32_t desk = category("Desk", "0A.01", lamps);
    const std::int32_t shelves = category("Shelves", "0B");

    WriteRangeLinkTable(builder, 0);
    expectSucceeded();
    const std::vector<Fields> want = {
        {std::to_string(lamps), "0"}, {std::to_string(desk), std::to_string(lamps)}, {std::to_string(shelves), "0"}};
    EXPECT_EQ(records("Searches\\tblRangeLinkById.tbl"), want);
    EXPECT_EQ(recordset::ReadListPage(bytes("Searches\\tblRangeLinkById.tbl")).count, 3);
}

TEST_F(RangeTables, LinkTableOfAPublishingSet)
{
    const std::int32_t lamps = category("Lamps", "0A");
    const std::int32_t desk = category("Desk", "0A.01", lamps);
    const std::int32_t floor = category("Floor", "0A.02", lamps);
    const std::int32_t shelves = category("Shelves", "0B");
    const std::int32_t oak = category("Oak", "0B.01", shelves);
    // Set 5 leaves out the whole Shelves branch and Desk; Lamps stays for Floor.
    for (const std::int32_t excluded : {lamps, desk, shelves, oak})
        addRow("tblRangeXPubset", {{"RangeID", excluded}, {"PubSetId", 5}});

    builder.startBuild(db, status, 5);
    paths::createDirectory("C:\\Cat\\Searches5");
    WriteRangeLinkTable(builder, 5);
    expectSucceeded();
    const auto page = recordset::ReadListPage(bytes("Searches5\\tblRangeLinkById.tbl"));
    EXPECT_EQ(page.count, 2);
    EXPECT_EQ(records("Searches5\\tblRangeLinkById.tbl"),
              (std::vector<Fields>{{std::to_string(lamps), "0"}, {std::to_string(floor), std::to_string(lamps)}}));
}

TEST_F(RangeTables, NoCategoriesNoFile)
{
    WriteRangeLinkTable(builder, 0);
    expectSucceeded();
    EXPECT_FALSE(exists("Searches\\tblRangeLinkById.tbl"));
}

TEST_F(RangeTables, RecreateEmptiesOrCreatesTheTable)
{
    // Missing: created.
    RecreateRangeTableForKwdSearch(builder);
    EXPECT_TRUE(db.tableDef("tblRangeTableForKwdSearch").has_value());
    addRow("tblRangeTableForKwdSearch", {{"RangeID", 1}, {"ProdFile", "p1.htm"}});
    // There: dropped and created empty.
    RecreateRangeTableForKwdSearch(builder);
    EXPECT_EQ(rows("SELECT * FROM tblRangeTableForKwdSearch"), 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    EXPECT_FALSE(builder.BuildFailed);
}

TEST_F(RangeTables, RecreateOnAReadOnlyDatabaseShowsTheErrorAndGoesOn)
{
    RecreateRangeTableForKwdSearch(builder);
    builder.BuildDb = dao::Database::open("C:\\Cat\\cat.mdb", {.readOnly = true}, dao::defaultConnect());
    prompter.answerMessage(ui::Answer::OK);
    RecreateRangeTableForKwdSearch(builder);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text.substr(0, 5), "3027 ");
    EXPECT_FALSE(builder.BuildFailed);
    builder.BuildDb.close();
}

}  // namespace
}  // namespace orv::publishing
