#include "authoring/publishing/rangetables.h"

#include <gtest/gtest.h>

#include <fstream>

#include "authoring/publishing/tests/publishingfixture.h"
#include "authoring/schema/owners.h"
#include "platform/testsupport/childprocess.h"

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

// The file's change counter (its header's bytes 24-27): one step per
// commit of any writer.
std::uint32_t changeCounter()
{
    std::ifstream in(paths::toNative("C:\\Cat\\cat.mdb"), std::ios::binary);
    unsigned char b[28] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    return static_cast<std::uint32_t>(b[24]) << 24 | static_cast<std::uint32_t>(b[25]) << 16 |
           static_cast<std::uint32_t>(b[26]) << 8 | b[27];
}

// The recreate is one commit, so a writer beside the build (another
// ovmaker with the owner rule, its own process) never finds the table
// missing: its writes into the table go on being stored while builds drop
// and make it, and the rule refuses one under a gone category after them.
TEST_F(RangeTables, TheRecreateIsOneCommitBesideAWriter)
{
    // The catalogue's owner rule, for this test alone (a refusal is 3201).
    dao::setConnectionRules({.statements = schema::ownerRuleStatements, .refused = {}});
    struct RuleOff {
        ~RuleOff() { dao::setConnectionRules({}); }
    } ruleOff;
    const std::int32_t lamps = category("Lamps", "0A");
    RecreateRangeTableForKwdSearch(builder);
    const std::uint32_t before = changeCounter();
    RecreateRangeTableForKwdSearch(builder);
    EXPECT_EQ(changeCounter(), before + 1);

    // The writer: one row a write, each its own transaction, until told to
    // stop; it reports how many failed, then whether a row under a gone
    // category was refused as such.
    testing::Child writer([&](testing::Child& self) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        // The category's row, added or changed.
        const auto write = [&](std::int32_t range) {
            dao::Transaction t(own);
            dao::Recordset rs =
                own.openRecordset("SELECT * FROM tblRangeTableForKwdSearch WHERE RangeID = ?", {dao::Value(range)});
            if (rs.eof()) {
                rs.addNew();
                rs.setField("RangeID", range);
            } else {
                rs.edit();
            }
            rs.setField("ProdFile", "p1.htm");
            rs.update();
            t.commit();
        };
        int failed = 0, written = 0;
        self.report(0);
        for (bool stop = false; !stop || written < 50; ++written) {
            try {
                write(lamps);
            } catch (const std::exception&) {
                ++failed;
            }
            if (written % 10 == 0 && self.receiveWithin(std::chrono::milliseconds(0)))
                stop = true;
        }
        self.report(failed);
        try {
            write(lamps + 1000);
            self.report(0);
        } catch (const dao::Error& e) {
            self.report(e.number() == dao::errc::ForeignKeyViolation ? 1 : e.number());
        }
    });
    ASSERT_EQ(writer.receive(), 0);
    for (int i = 0; i < 40; ++i)
        RecreateRangeTableForKwdSearch(builder);
    writer.send(1);
    EXPECT_EQ(writer.receive(), 0) << "writes beside the recreate failed";
    EXPECT_EQ(writer.receive(), 1) << "the row under a gone category was not refused";
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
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
