/*
 * Runs UpgradeDatabase on catalogue databases whose tables have been put back into an older form,
 * and checks what the rebuild, move and column-drop steps leave behind. Each test starts from an
 * up-to-date UpgradeTestDb, drops or alters the tables it is about, adds old rows through addRow
 * and then upgrades. Where a layout is compared, the expected one is taken with layoutOf before
 * the drop, so the blank database itself is the reference. Results are read back as text, and
 * messages tells a step that reported an error from one that finished quietly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sqlite3.h>

#include "authoring/schema/tests/upgradetestdb.h"
#include "authoring/schema/upgrade.h"

namespace orv::schema {
namespace {

using testing::layoutOf;
using testing::UpgradeTestDb;

// The snap-rule table before source and destination types were added.
void makeOldPointToPoint(UpgradeTestDb& t, int nameWidth, const std::vector<std::string>& conTo)
{
    // The current table has to go first because the older one takes the same name.
    t.drop(Table::tblPointToPoint);
    const std::string width = std::to_string(nameWidth);
    t.execute("CREATE TABLE tblPointToPoint ( [PointConTo] TEXT (" + width + "), [PointDest] TEXT (" + width +
              "), [SnapFlags] SHORT, CONSTRAINT ThePrimaryKey PRIMARY KEY ([PointConTo], [PointDest]) )");
    // Each rule gets its own bit and a destination named after it: three names give D1, D2 and D4
    // with flags 1, 2 and 4, so a value that ends up in the wrong row shows in the comparison.
    int flags = 1;
    for (const std::string& name : conTo) {
        t.addRow("tblPointToPoint", {{"PointConTo", name}, {"PointDest", "D" + std::to_string(flags)},
                                     {"SnapFlags", flags}});
        flags *= 2;
    }
}

// An older rule has no types, and the upgrade fills in 'P' for both: A to D1 with flags 1 comes
// back as A, P, D1, P, 1. The second pass of the loop has no rules and expects the new layout
// without rows.
TEST(RebuildPointToPoint, OlderRulesBecomePointToPointRules)
{
    for (const std::vector<std::string>& conTo : {std::vector<std::string>{"A", "B", "C"}, std::vector<std::string>{}}) {
        UpgradeTestDb t;
        const std::string current = layoutOf(*t.db.tableDef("tblPointToPoint"));
        makeOldPointToPoint(t, 10, conTo);

        UpgradeDatabase(t.db, t.catPath());

        EXPECT_EQ(layoutOf(*t.db.tableDef("tblPointToPoint")), current);
        std::vector<std::string> expected;
        if (!conTo.empty())
            expected = {"'A'|'P'|'D1'|'P'|1", "'B'|'P'|'D2'|'P'|2", "'C'|'P'|'D4'|'P'|4"};
        EXPECT_EQ(t.rows("tblPointToPoint", {"PointConTo", "SourceType", "PointDest", "DestType", "SnapFlags"}),
                  expected);
        EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
    }
}

// The older table allowed longer names than the current one: the second rule
// cannot be written back. The failure ends the upgrade and the older table
// keeps its layout and every rule.
TEST(RebuildPointToPoint, FailureWhileWritingBackKeepsTheOlderTable)
{
    UpgradeTestDb t;
    // The 12 letters of the middle name fit the width of 20 used here. The short names around it
    // must survive the failure too.
    makeOldPointToPoint(t, 20, {"A", "NameOfTwelve", "C"});
    const std::string before = t.dump();

    try {
        UpgradeDatabase(t.db, t.catPath());
        // Reached only when no error was thrown. FAIL leaves the test at once, so the comparison
        // below is then not made.
        FAIL() << "the rebuild did not fail";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::errc::TextTooLong);
    }
    // The dump covers every table, so a lost rule, a half-written new table or a row changed
    // elsewhere would each show up as a line.
    EXPECT_EQ(testing::changes(before, t.dump()), "");
}

// Descriptions may have 80 characters here, more than the current table takes; the failing move
// below relies on that.
void makePriceUnits(UpgradeTestDb& t, const std::vector<std::pair<int, std::string>>& units)
{
    t.execute("CREATE TABLE tblPriceUnits ( [UnitsID] INTEGER, [UnitsDescription] TEXT (80), "
              "CONSTRAINT ThePrimaryKey PRIMARY KEY ([UnitsID]) )");
    for (const auto& [id, description] : units)
        t.addRow("tblPriceUnits", {{"UnitsID", id}, {"UnitsDescription", description}});
}

// Unit numbers are carried over as they are: 7 stays 7 and does not become 3. With no units the
// older table still has to go, and the current one must exist empty.
TEST(MovePriceUnits, OlderUnitsMoveToTheCurrentTable)
{
    for (bool empty : {false, true}) {
        UpgradeTestDb t;
        // A current table left in place would make the move fail with TableExists, as the next
        // test shows.
        t.drop(Table::tblUnitsForPriceing);
        const std::vector<std::pair<int, std::string>> units = {{1, "Each"}, {2, "Per metre"}, {7, "Pair"}};
        makePriceUnits(t, empty ? decltype(units){} : units);

        UpgradeDatabase(t.db, t.catPath());

        EXPECT_FALSE(t.hasTable("tblPriceUnits"));
        std::vector<std::string> expected;
        if (!empty)
            expected = {"1|'Each'", "2|'Per metre'", "7|'Pair'"};
        EXPECT_EQ(t.rows("tblUnitsForPriceing", {"UnitsID", "UnitsDescription"}), expected);
        EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
    }
}

// A move that cannot finish keeps the older table with every unit, and
// says why; the upgrade goes on.
TEST(MovePriceUnits, FailedMoveKeepsTheOlderUnits)
{
    struct Case {
        const char* what;
        // When false, the current table is dropped first, so the move is not stopped by
        // TableExists and meets the long description instead.
        bool currentTableExists;
        std::string secondDescription;
        int expectedError;
    };
    const Case cases[] = {
        {"current table beside the older one", true, "Per metre", dao::errc::TableExists},
        {"a description too long for the current table", false, std::string(60, 'x'), dao::errc::TextTooLong},
    };
    for (const Case& c : cases) {
        UpgradeTestDb t;
        if (!c.currentTableExists)
            t.drop(Table::tblUnitsForPriceing);
        t.drop(Table::tblRangeCopyright);  // step 53 shows that the upgrade went on
        // Unit 2 is the one that fails in the second case, with short units on either side. All
        // three must still be in the older table afterwards and none in the current one, so a
        // partly finished copy does not pass.
        makePriceUnits(t, {{1, "Each"}, {2, c.secondDescription}, {3, "Pair"}});

        UpgradeDatabase(t.db, t.catPath());

        EXPECT_EQ(t.rows("tblPriceUnits", {"UnitsID", "UnitsDescription"}),
                  (std::vector<std::string>{"1|'Each'", "2|'" + c.secondDescription + "'", "3|'Pair'"}))
            << c.what;
        EXPECT_TRUE(t.rows("tblUnitsForPriceing", {"UnitsID"}).empty()) << c.what;
        const std::vector<std::string> shown = t.messages();
        // An ASSERT, because shown[0] below needs a message to exist.
        ASSERT_EQ(shown.size(), 1u) << c.what;
        // With position 0, rfind matches only at the very start of the text. The space after the
        // number keeps a longer number with the same first digits from passing.
        EXPECT_EQ(shown[0].rfind(std::to_string(c.expectedError) + " ", 0), 0u) << shown[0];
        EXPECT_TRUE(t.hasTable("tblRangeCopyright")) << c.what;
    }
}

// Notes are not carried over: the row added here must be gone, while the table gets the layout
// noted before the drop.
TEST(RebuildMemo, OlderNoteTableIsReplacedEmpty)
{
    UpgradeTestDb t;
    const std::string current = layoutOf(*t.db.tableDef("tblMemo"));
    t.drop(Table::tblMemo);
    t.execute("CREATE TABLE tblMemo ( [MemoID] INTEGER, [MemoText] MEMO, CONSTRAINT ThePrimaryKey PRIMARY KEY ([MemoID]) )");
    t.addRow("tblMemo", {{"MemoID", 1}, {"MemoText", "old note"}});

    UpgradeDatabase(t.db, t.catPath());

    EXPECT_EQ(layoutOf(*t.db.tableDef("tblMemo")), current);
    EXPECT_TRUE(t.rows("tblMemo", {"MemoID"}).empty());
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
}

// Relationships from the older note table: the first one in order is
// deleted before the table is replaced, a second one stays, and the linking
// table keeps its layout and rows.
TEST(RebuildMemo, FirstRelationshipFromTheOlderNoteTableIsDeleted)
{
    // The first pass has only MemoXmemo and must end with no relationship. The second adds
    // MemoYmemo, which must be the one left.
    for (bool second : {false, true}) {
        UpgradeTestDb t;
        const std::string current = layoutOf(*t.db.tableDef("tblMemo"));
        // layoutOf covers columns and key but no relationships, so the current layout can be
        // compared with the older table although that one declares a foreign key.
        const std::string links = layoutOf(*t.db.tableDef("tblXmemo"));
        t.drop(Table::tblMemo);
        t.drop(Table::tblXmemo);
        t.execute("CREATE TABLE tblMemo ( [MemoID] INTEGER, [MemoText] MEMO, "
                  "CONSTRAINT ThePrimaryKey PRIMARY KEY ([MemoID]) )");
        t.execute("CREATE TABLE tblXmemo ( [ProductID] INTEGER, [MemoId] INTEGER, "
                  "CONSTRAINT MemoXmemo FOREIGN KEY ([MemoId]) REFERENCES tblMemo ([MemoID]) )");
        if (second)
            t.execute("CREATE TABLE tblYmemo ( [MemoId] INTEGER, "
                      "CONSTRAINT MemoYmemo FOREIGN KEY ([MemoId]) REFERENCES tblMemo ([MemoID]) )");
        t.addRow("tblMemo", {{"MemoID", 1}, {"MemoText", "old note"}});
        t.addRow("tblXmemo", {{"ProductID", 20}, {"MemoId", 1}});

        UpgradeDatabase(t.db, t.catPath());

        std::vector<std::string> left;
        for (const dao::Relation& r : t.db.relations())
            left.push_back(r.name);
        EXPECT_EQ(left, second ? std::vector<std::string>{"MemoYmemo"} : std::vector<std::string>{});
        EXPECT_EQ(layoutOf(*t.db.tableDef("tblMemo")), current);
        EXPECT_TRUE(t.rows("tblMemo", {"MemoID"}).empty());
        EXPECT_EQ(layoutOf(*t.db.tableDef("tblXmemo")), links);
        // The link still names note 1 although tblMemo is now empty: the relationship goes, not
        // the rows that used it.
        EXPECT_EQ(t.rows("tblXmemo", {"ProductID", "MemoId"}), std::vector<std::string>{"20|1"});
        EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
    }
}

// The linking table's stored definition crafted with a comment that seems to
// close the relationship and go on with statements of its own: the upgrade
// deletes the relationship without running any of them, and the password
// record and the parameters stay.
TEST(RebuildMemo, CraftedStoredDefinitionRunsNothingItHolds)
{
    UpgradeTestDb t;
    const std::string links = layoutOf(*t.db.tableDef("tblXmemo"));
    t.drop(Table::tblMemo);
    t.drop(Table::tblXmemo);
    t.execute("CREATE TABLE tblMemo ( [MemoID] INTEGER, [MemoText] MEMO, CONSTRAINT ThePrimaryKey PRIMARY KEY ([MemoID]) )");
    t.execute("CREATE TABLE tblXmemo ( [ProductID] INTEGER, [MemoId] INTEGER, "
              "CONSTRAINT MemoXmemo FOREIGN KEY ([MemoId]) REFERENCES tblMemo ([MemoID]) )");
    t.addRow("tblXmemo", {{"ProductID", 20}, {"MemoId", 1}});
    // Must hold something before the upgrade, since deleting from an empty tblParams would leave
    // no difference to find.
    const std::vector<std::string> params = t.rows("tblParams", {"Parameter", "IntVal", "StrVal"});
    ASSERT_FALSE(params.empty());
    const std::string name = t.db.name();
    // The handle is closed while the file is edited through SQLite directly; name is kept to open
    // the database again afterwards.
    t.db.close();

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((t.folder().path() / "cat.mdb").c_str(), &raw), SQLITE_OK);
    // substr cuts off the last character, the closing parenthesis of the CREATE text, and the new
    // tail puts one back after the comment. To SQLite the definition means the same as before, but
    // a reader that takes the parenthesis inside the comment for the end would go on to the DELETE
    // statements. writable_schema is needed because SQLite otherwise refuses an UPDATE of
    // sqlite_master.
    const char* craft = "PRAGMA writable_schema = ON; "
                        "UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 1) || "
                        "' /* ) ; DELETE FROM orv_meta; DELETE FROM tblParams; --*/)' WHERE name = 'tblXmemo'; "
                        "PRAGMA writable_schema = OFF";
    ASSERT_EQ(sqlite3_exec(raw, craft, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    t.db = dao::Database::open(name, false, false, dao::defaultConnect());

    UpgradeDatabase(t.db, t.catPath());

    EXPECT_TRUE(t.db.relations().empty());
    EXPECT_EQ(layoutOf(*t.db.tableDef("tblXmemo")), links);
    EXPECT_EQ(t.rows("tblXmemo", {"ProductID", "MemoId"}), std::vector<std::string>{"20|1"});
    EXPECT_EQ(t.rows("tblParams", {"Parameter", "IntVal", "StrVal"}), params);
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
    t.db.close();
    // Stays 0 if the wrong password is accepted, so the check after the catch fails in that case
    // as well.
    int refused = 0;
    try {
        dao::Database::open(name, false, false, ";pwd=not the password");
    } catch (const dao::Error& e) {
        refused = e.number();
    }
    EXPECT_EQ(refused, dao::errc::WrongPassword);  // the password record is still there
}

// Documents of both types keep their rows and lose only the column. The second upgrade is compared
// with the dump taken after the first, so a run that finds DocType already gone must change
// nothing.
TEST(CheckDocumentTable, DocTypeColumnIsDroppedAndTheDocumentsStay)
{
    UpgradeTestDb t;
    t.execute("ALTER TABLE tblDocument ADD COLUMN [DocType] BYTE");
    t.addRow("tblDocument", {{"DocId", 1}, {"FileName", "a.htm"}, {"DocType", 1}});
    t.addRow("tblDocument", {{"DocId", 2}, {"FileName", "b.pdf"}, {"DocType", 2}});

    UpgradeDatabase(t.db, t.catPath());
    EXPECT_FALSE(t.hasColumn("tblDocument", "DocType"));
    const std::string after = t.dump();
    UpgradeDatabase(t.db, t.catPath());

    EXPECT_EQ(testing::changes(after, t.dump()), "");
    EXPECT_EQ(t.rows("tblDocument", {"DocId", "FileName"}), (std::vector<std::string>{"1|'a.htm'", "2|'b.pdf'"}));
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
}

}  // namespace
}  // namespace orv::schema
