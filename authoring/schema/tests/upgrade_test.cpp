#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/schema/tests/upgradetestdb.h"
#include "authoring/schema/upgrade.h"

namespace orv::schema {
namespace {

using testing::UpgradeTestDb;

TEST(UpgradeDatabase, CurrentDatabaseStaysAsItIsOnEveryRun)
{
    UpgradeTestDb t;
    const std::string before = t.dump();
    for (int run = 1; run <= 2; ++run) {
        UpgradeDatabase(t.db, t.catPath());
        EXPECT_EQ(testing::changes(before, t.dump()), "") << "run " << run;
    }
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
}

// Missing tables come back exactly as the blank database holds them: the
// columns, types, widths and key of their CREATE text, and the fixed rows of
// the two lookup tables. Nothing else changes.
TEST(UpgradeDatabase, RecreatesExactlyTheMissingTables)
{
    const std::vector<std::vector<Table>> cases = {
        {Table::tblAutodesk, Table::tblRangeZoom, Table::tblRangeCopyright},
        {Table::tbl3D_Product_Location, Table::tblSetOfKinds, Table::tblPointToPoint, Table::tblMemo},
        {Table::tblUnitsForPriceing, Table::tblDocumentRef, Table::tblManuDocs, Table::tblProductStyleLink},
        // tblComponentKeywords is read by step 22 before step 27 creates it
        {Table::tblComponentKeywords, Table::tblKeywordRange, Table::tblProductDates},
    };
    for (const std::vector<Table>& missing : cases) {
        UpgradeTestDb t;
        const std::string before = t.dump();
        for (Table table : missing)
            t.drop(table);
        UpgradeDatabase(t.db, t.catPath());
        EXPECT_EQ(testing::changes(before, t.dump()), "") << "first missing: " << tableName(missing.front());
        EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
    }
}

// The look-up index on tblCompDrawings.File: the blank database has it, and
// the upgrade gives it to an older table that lacks it, rows kept.
TEST(UpgradeDatabase, AddsTheComponentDrawingIndexToAnOlderTable)
{
    UpgradeTestDb t;
    const std::string index(indexTexts(Table::tblCompDrawings).front());
    auto indexed = [&] {
        try {
            t.execute(index);
        } catch (const dao::Error& e) {
            return e.number() == dao::errc::IndexExists;
        }
        return false;
    };
    EXPECT_TRUE(indexed());
    t.drop(Table::tblCompDrawings);
    t.execute(createText(Table::tblCompDrawings));
    t.addRow("tblCompDrawings", {{"RangeID", 0}, {"ComponentID", 1}, {"Version", 1}, {"File", "00_W.DWG"}});
    UpgradeDatabase(t.db, t.catPath());
    EXPECT_TRUE(indexed());
    EXPECT_EQ(t.rows("SELECT File FROM tblCompDrawings WHERE File = '00_w.dwg'", {"File"}),
              std::vector<std::string>{"'00_W.DWG'"});
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
}

// A probe error a step does not handle is shown once; the next steps run.
// On a database without tblComponentRange, step 21 cannot add its column.
TEST(UpgradeDatabase, UnhandledProbeErrorIsShownAndTheUpgradeGoesOn)
{
    UpgradeTestDb t;
    t.drop(Table::tblComponentRange);
    t.drop(Table::tblRangePrice);  // step 24
    UpgradeDatabase(t.db, t.catPath());
    const std::vector<std::string> shown = t.messages();
    ASSERT_EQ(shown.size(), 1u) << t.prompter.transcript();
    EXPECT_EQ(shown[0].rfind("3078 ", 0), 0u) << shown[0];
    EXPECT_FALSE(t.hasTable("tblComponentRange"));
    EXPECT_TRUE(t.hasTable("tblRangePrice"));
}

// An error while a step repairs what it found ends the upgrade of the
// database: no message from the upgrade, the error goes to the caller, the
// steps before stay done and the steps after do not run.
TEST(UpgradeDatabase, ErrorWhileRepairingEndsTheUpgrade)
{
    UpgradeTestDb t;
    t.drop(Table::tblAutodesk);        // step 1
    t.drop(Table::tblRangeCopyright);  // step 53
    // step 22 meets a sub-category whose top-level category does not exist
    const int orphan = t.addRow("tblSubRange", {{"ParentID", 5}, {"Structure", "0Z.01"}}, "RangeID");
    t.addRow("tblComponentKeywords", {{"EntityID", orphan}, {"ComponentID", 1}, {"WordID", 1}});

    try {
        UpgradeDatabase(t.db, t.catPath());
        FAIL() << "the upgrade ended without error";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::errc::NoCurrentRecord);
    }
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
    EXPECT_TRUE(t.hasTable("tblAutodesk"));
    EXPECT_FALSE(t.hasTable("tblRangeCopyright"));
}

}  // namespace
}  // namespace orv::schema
