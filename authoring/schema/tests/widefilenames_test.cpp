/*
 * Tests how the tables that hold file names are rebuilt with wider columns, directly, through the
 * version check and through the FrmModifyDatabase window. The fixture makes a small database in
 * the first layout, without a DBversion row, and offers readers for its rows, columns and version.
 * CheckDatabaseVersion calls the rebuild it is given only when that row is absent, and stores
 * version 2 when the rebuild returns true. The tests compare rows and layouts after a success,
 * after a failure part of the way, and for empty or missing tables.
 */
#include "authoring/schema/widefilenames.h"

#include <QLabel>
#include <gtest/gtest.h>

#include "authoring/core/frmmodifydatabase.h"
#include "authoring/schema/tables.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::schema {
namespace {

using Row = std::vector<dao::Value>;

class WideFileNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = temp.windowsPath() + "\\cat.mdb";
        db = dao::Database::create(path, dao::defaultConnect());
        // The version is looked up in this table. No DBversion row is added, and that absence is
        // what makes the check ask for a rebuild.
        db.execute(createText(Table::tblParams));
        // The first layout: narrow file names, and a document table that
        // still has the columns of an even older scheme.
        db.execute("CREATE TABLE tblDocument ( [DocID] INTEGER, [FileName] TEXT (100), [Title] TEXT (50), "
                   "[DocType] BYTE, CONSTRAINT ThePrimaryKey PRIMARY KEY ([DocID]) )");
        // This CREATE text still makes the narrow table, with 50 characters for FileName, so it
        // can serve as the first layout.
        db.execute(createText(Table::tblDownloadFiles));
        add("tblDocument", {"DocID", "FileName", "Title", "DocType"}, {3, "price list.pdf", "Prices", 2});
        add("tblDocument", {"DocID", "FileName", "Title", "DocType"}, {7, "fitting.htm", dao::Value(), 1});
        // Document 12 has no file name, document 7 no title and download 4 no description. Nulls
        // in the columns that are kept must come through the rebuild as nulls.
        add("tblDocument", {"DocID", "FileName"}, {12, dao::Value()});
        add("tblDownloadFiles", {"FileNo", "FileName", "Description"}, {1, "lamp.dwg", "Drawing"});
        add("tblDownloadFiles", {"FileNo", "FileName", "Description"}, {4, "shade.zip", dao::Value()});
    }

    // Values are matched to columns by position, so there must be at least as many values as
    // columns. Columns not named are left unset.
    void add(const std::string& table, const std::vector<std::string>& columns, const Row& values)
    {
        dao::Recordset rs = db.openRecordset(table);
        rs.addNew();
        for (std::size_t i = 0; i < columns.size(); ++i)
            rs.setField(columns[i], values[i]);
        rs.update();
    }
    std::vector<Row> rows(const std::string& select, const std::vector<std::string>& columns)
    {
        std::vector<Row> out;
        for (dao::Recordset rs = db.openRecordset(select, dao::RecordsetType::Snapshot); !rs.eof(); rs.moveNext()) {
            Row row;
            for (const std::string& c : columns)
                row.push_back(rs.field(c));
            out.push_back(row);
        }
        return out;
    }
    // Used before and after a rebuild, although the column is DocID in the first layout and DocId
    // in the new one, so it relies on column names being found regardless of case.
    std::vector<Row> documents() { return rows("SELECT * FROM tblDocument ORDER BY DocId", {"DocId", "FileName"}); }
    std::vector<Row> downloads()
    {
        return rows("SELECT * FROM tblDownloadFiles ORDER BY FileNo", {"FileNo", "FileName", "Description"});
    }
    // No value means that there is no DBversion row, which is not the same as a row holding 0.
    std::optional<int> layoutVersion()
    {
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = 'DBversion'");
        if (rs.eof())
            return std::nullopt;
        return rs.field("IntVal").toInt();
    }
    // The columns of a table as "name type size".
    std::vector<std::string> layout(const std::string& table)
    {
        std::vector<std::string> out;
        // value() throws for a table that does not exist, so the test fails there instead of
        // comparing an empty layout.
        const dao::TableDef def = db.tableDef(table).value();
        for (const dao::FieldDef& f : def.fields)
            out.push_back(f.name + " " + std::string(dao::columnTypeName(f.type)) + " " + std::to_string(f.size));
        return out;
    }

    // Declared before db, so that the database handle is destroyed first and the folder after it.
    orv::testing::TempDir temp;
    std::string path;
    dao::Database db;
};

const std::vector<Row> documentsBefore{{3, "price list.pdf"}, {7, "fitting.htm"}, {12, dao::Value()}};
const std::vector<Row> downloadsBefore{{1, "lamp.dwg", "Drawing"}, {4, "shade.zip", dao::Value()}};

TEST_F(WideFileNamesTest, FirstLayoutIsRebuiltWithEveryRowAndGetsVersion2)
{
    int rebuilds = 0;
    EXPECT_TRUE(CheckDatabaseVersion(db, [&](dao::Database& d) {
        ++rebuilds;
        RebuildWideFileNameTables(d);
        return true;
    }));
    EXPECT_EQ(rebuilds, 1);
    // Title and DocType are gone, and FileName has grown from 100 to 255 characters.
    EXPECT_EQ(layout("tblDocument"), (std::vector<std::string>{"DocId INTEGER 4", "FileName TEXT 255"}));
    EXPECT_EQ(layout("tblDownloadFiles"),
              (std::vector<std::string>{"FileNo INTEGER 4", "FileName TEXT 255", "Description TEXT 255"}));
    EXPECT_EQ(db.tableDef("tblDocument")->primaryKey, std::vector<std::string>{"DocId"});
    EXPECT_EQ(db.tableDef("tblDownloadFiles")->primaryKeyName, "ThePrimaryKey");
    EXPECT_EQ(documents(), documentsBefore);
    EXPECT_EQ(downloads(), downloadsBefore);
    EXPECT_EQ(layoutVersion(), 2);

    // 200 characters exceed both old widths, 100 for documents and 50 for downloads, so reading
    // the layout is not the only proof that the new width is in force.
    const std::string longName(200, 'n');
    add("tblDocument", {"DocId", "FileName"}, {20, longName});
    add("tblDownloadFiles", {"FileNo", "FileName", "Description"}, {20, longName, longName});

    // From now on the database is left alone.
    EXPECT_TRUE(CheckDatabaseVersion(db, [&](dao::Database&) { return ++rebuilds, true; }));
    // The second callback would have raised the count to 2 had it been called.
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(WideFileNamesTest, FailureAfterADropLeavesTheDatabaseAsItWas)
{
    const std::vector<std::string> documentLayout = layout("tblDocument");
    const std::vector<std::string> downloadLayout = layout("tblDownloadFiles");
    // Both passes use the same database, so the second one also shows that the first failure left
    // it ready for another attempt.
    for (WideRebuildStep failAt : {WideRebuildStep::DocumentsDropped, WideRebuildStep::DownloadsDropped}) {
        SCOPED_TRACE(static_cast<int>(failAt));
        const bool stored = CheckDatabaseVersion(db, [&](dao::Database& d) {
            try {
                // The error is thrown from inside the rebuild, which has to undo its drops and
                // still pass the error on to the caller.
                RebuildWideFileNameTables(d, [&](WideRebuildStep step) {
                    if (step == failAt)
                        throw dao::Error(dao::errc::DiskIo, "Disk or network error.");
                });
            } catch (const dao::Error& e) {
                EXPECT_EQ(e.number(), dao::errc::DiskIo);
                // False makes CheckDatabaseVersion store no version, so the next check calls the
                // rebuild again.
                return false;
            }
            return true;
        });
        EXPECT_FALSE(stored);
        EXPECT_EQ(layoutVersion(), std::nullopt);
        EXPECT_EQ(layout("tblDocument"), documentLayout);
        EXPECT_EQ(layout("tblDownloadFiles"), downloadLayout);
        EXPECT_EQ(documents(), documentsBefore);
        EXPECT_EQ(downloads(), downloadsBefore);
    }
}

TEST_F(WideFileNamesTest, AnyVersionRowKeepsTheDatabaseAsItIs)
{
    // Even 0, lower than the 2 a rebuild stores, counts as a version. The callback throws, so
    // calling it at all would fail the test.
    add("tblParams", {"Parameter", "IntVal"}, {"DBversion", 0});
    EXPECT_TRUE(CheckDatabaseVersion(db, [](dao::Database&) -> bool { throw std::logic_error("rebuilt"); }));
    EXPECT_EQ(layout("tblDownloadFiles")[1], "FileName TEXT 50");
}

TEST_F(WideFileNamesTest, EmptyAndMissingTablesAreCreatedEmpty)
{
    db.execute("DROP TABLE tblDocument");
    // The deleted row stays the current one until moveNext, so the loop empties the table in a
    // single pass.
    for (dao::Recordset rs = db.openRecordset("tblDownloadFiles"); !rs.eof(); rs.moveNext())
        rs.deleteRecord();
    RebuildWideFileNameTables(db);
    EXPECT_EQ(layout("tblDocument"), (std::vector<std::string>{"DocId INTEGER 4", "FileName TEXT 255"}));
    EXPECT_EQ(layout("tblDownloadFiles")[1], "FileName TEXT 255");
    EXPECT_TRUE(documents().empty());
    EXPECT_TRUE(downloads().empty());
}

TEST_F(WideFileNamesTest, WindowRebuildsAndClosesItselfOrReportsTheFailure)
{
    // Shared by both windows below, so the count of messages runs on from the first block into the
    // second.
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter use(prompter);
    {
        // A handle that may not change the database: the rebuild fails.
        FrmModifyDatabase window;
        EXPECT_EQ(window.windowTitle(), "Modifying Database");
        EXPECT_EQ(window.Label1->text(), "Updating the database. Please Wait.");
        window.theDb = dao::Database::open(path, false, true, dao::defaultConnect());
        // The window stays up, readable and within the screen, while the
        // failure is reported.
        bool lookedAt = false;
        // exec returns only after the window has closed, so the window has to be examined from
        // within the call that reports the failure.
        prompter.onCall([&](const ui::ScriptedPrompter::Call&) {
            lookedAt = window.isVisible();
            orv::testing::expectReadable(window, "reporting a failed rebuild");
            orv::testing::expectReachable(window, "reporting a failed rebuild");
        });
        window.exec();
        // The hook refers to window and lookedAt, which end with this block, so it must not
        // outlive them.
        prompter.onCall({});
        EXPECT_TRUE(lookedAt);
        EXPECT_FALSE(window.succeeded());
        EXPECT_FALSE(window.isVisible());
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.lastMessage().text.rfind("3027 ", 0), 0u) << prompter.lastMessage().text;
        EXPECT_EQ(documents(), documentsBefore);
    }
    {
        FrmModifyDatabase window;
        window.theDb = db;
        window.exec();
        EXPECT_TRUE(window.succeeded());
        EXPECT_EQ(layout("tblDocument")[1], "FileName TEXT 255");
        EXPECT_EQ(documents(), documentsBefore);
        // Still the single message from the failed window: a rebuild that succeeds shows none.
        EXPECT_EQ(prompter.messages().size(), 1u);
    }
}

}  // namespace
}  // namespace orv::schema
