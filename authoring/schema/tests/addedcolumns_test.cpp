/*
 * Checks that an upgrade adds the columns an older database lacks and, for document links, fills
 * the new column from the documents' file names. Each database test drops a column to imitate the
 * older layout, adds rows without it, runs UpgradeDatabase and reads the rows back. The naming
 * rule is also tested alone, without a database.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/schema/addedcolumns.h"
#include "authoring/schema/tests/upgradetestdb.h"
#include "authoring/schema/upgrade.h"

namespace orv::schema {
namespace {

using testing::UpgradeTestDb;

TEST(UpgradeDocType, FollowsTheTextAfterTheFirstPoint)
{
    // Field 1 is the text between the first point and the next. Here "htm" and "html" give 1 in
    // either case, even with nothing before the point as in ".htm"; the whole field must match, so
    // "html5" gives 2.
    const std::pair<const char*, int> cases[] = {
        {"manual.htm", 1}, {"Manual.HTML", 1}, {"plan.jpg", 2}, {"tune.wav", 2}, {"readme", 2},
        {"price.list.htm", 2},  // field 1 is "list"
        {"page.htm.bak", 1},    // field 1 is "htm"
        {"", 2}, {".htm", 1}, {"a.html5", 2},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(upgradeDocType(name), type) << name;
}

// The three link tables lack DocType: each gets the column, filled from its
// documents' names; a link without its document stays empty.
TEST(AddDocTypeColumns, FillsEveryLinkTable)
{
    UpgradeTestDb t;
    const std::vector<std::string> names = {"manual.htm", "Manual.HTML", "plan.jpg", "tune.wav", "readme",
                                            "price.list.htm", "page.htm.bak"};
    // DocId is the position plus one, so links 1 to 7 below meet these names in order, and link 99
    // meets no document.
    for (std::size_t i = 0; i < names.size(); ++i)
        t.addRow("tblDocument", {{"DocId", static_cast<int>(i + 1)}, {"FileName", names[i]}});

    struct Link {
        const char* table;
        const char* owner;  // the second key column, "" for none
    };
    const Link links[] = {{"tblDocumentRef", "ProductID"}, {"tblManuDocs", ""}, {"tblRangeDocs", "RangeID"}};
    for (const Link& link : links) {
        t.execute(std::string("ALTER TABLE ") + link.table + " DROP COLUMN [DocType]");
        for (int docId : {1, 2, 3, 4, 5, 6, 7, 99}) {
            std::vector<std::pair<std::string, dao::Value>> row = {{"DocID", docId}};
            if (*link.owner)
                row.emplace_back(link.owner, 3);
            t.addRow(link.table, row);
        }
    }

    UpgradeDatabase(t.db, t.catPath());

    for (const Link& link : links) {
        EXPECT_EQ(t.rows(std::string("SELECT * FROM ") + link.table + " ORDER BY DocID", {"DocID", "DocType"}),
                  (std::vector<std::string>{"1|1", "2|1", "3|2", "4|2", "5|2", "6|2", "7|1", "99|Null"}))
            << link.table;
    }
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();

    // A table that has the column is never filled again, even where a row
    // holds no value.
    {
        // The document is manual.htm, so a second filling would turn this Null back into 1 and
        // show up in the dump.
        dao::Recordset rs = t.db.openRecordset("SELECT * FROM tblManuDocs WHERE DocID = 1");
        rs.edit();
        rs.setNull("DocType");
        rs.update();
    }
    const std::string before = t.dump();
    UpgradeDatabase(t.db, t.catPath());
    EXPECT_EQ(testing::changes(before, t.dump()), "");
}

TEST(AddComponentFileNameColumn, AddsTheMissingColumnEmpty)
{
    UpgradeTestDb t;
    t.execute("ALTER TABLE tblComponentRange DROP COLUMN [FileName]");
    // The row goes in while the column is missing, so the Null read back is what the upgrade left
    // there.
    t.addRow("tblComponentRange", {{"RangeID", 1}, {"ComponentID", 1}});

    UpgradeDatabase(t.db, t.catPath());

    EXPECT_EQ(t.rows("tblComponentRange", {"FileName"}), std::vector<std::string>{"Null"});
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
}

}  // namespace
}  // namespace orv::schema
