/*
 * Exercises DeleteMissingFileUse and FindMissingFile, which repair the row where a walk over
 * stored file names has paused. Each test stores rows, opens a recordset standing on one of them,
 * queues the prompter's answers and makes the call. The outcome is then read from the tables, from
 * the recordset's position and from the fake walk's plain state. A finished repair must resume the
 * walk once, while a declined or refused one must leave it paused.
 */
#include "authoring/attachments/missingfiles.h"

#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "authoring/attachments/tests/fixture.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/rows.h"

namespace orv::attachments::testing {
namespace {

// The main window's walk as plain state.
class FakeWalk : public MissingFileWalk {
public:
    // Starts true, so a false seen later proves that the repair turned the buttons off.
    bool buttons = true;
    bool busy = false;
    // A count and not a flag, so that a repair which resumes the walk twice fails as well.
    int resumed = 0;
    void setRepairButtonsEnabled(bool on) override { buttons = on; }
    void showBusy() override { busy = true; }
    void DoChecksOfDocs() override { ++resumed; }
};

class MissingFiles : public AttachmentTest {
protected:
    FakeWalk walk;

    // Has the same name as the helper it forwards to, hence the qualified call: a plain addRow
    // would find only this member, which takes no database.
    void addRow(const std::string& table, std::initializer_list<std::pair<const char*, dao::Value>> fields)
    {
        ::orv::testing::addRow(db, table, fields);
    }
    // The walk's recordset over every row of a table, on the row whose
    // FileName is `at`.
    dao::Recordset checkAt(const std::string& table, const std::string& at)
    {
        dao::Recordset rs = db.openRecordset(table);
        while (!rs.eof() && rs.field("FileName").toText() != at)
            rs.moveNext();
        // A name that is not stored fails the test here, but the recordset is still returned,
        // standing at its end.
        EXPECT_FALSE(rs.eof()) << at;
        return rs;
    }
    void download(std::int32_t fileNo, const std::string& name)
    {
        addRow("tblDownloadFiles", {{"FileNo", fileNo}, {"FileName", name}});
    }
};

// File 5 is linked from three tables, twice from tblRangeDownloads, and file 6 shares range 1 with
// it, so the deletion has to go by FileNo and not by RangeID.
TEST_F(MissingFiles, DeletingADownloadsUseTakesEveryLinkAndGoesOn)
{
    download(5, "manual.zip");
    download(6, "price.pdf");
    addRow("tblManuDownloads", {{"FileNo", 5}});
    addRow("tblRangeDownloads", {{"RangeID", 1}, {"FileNo", 5}});
    addRow("tblRangeDownloads", {{"RangeID", 2}, {"FileNo", 5}});
    addRow("tblProductDownloads", {{"ProductID", 9}, {"FileNo", 5}});
    addRow("tblRangeDownloads", {{"RangeID", 1}, {"FileNo", 6}});
    dao::Recordset check = checkAt("tblDownloadFiles", "manual.zip");

    // No changes nothing and the walk stays paused.
    prompter.answerMessage(ui::Answer::No);
    // The last argument picks the set of tables: false for downloads, true for documents.
    DeleteMissingFileUse(db, check, walk, false);
    EXPECT_EQ(prompter.lastMessage().text, "Delete Use of this File");
    EXPECT_EQ(prompter.lastMessage().style(), ui::mb::YesNo | ui::mb::Critical | ui::mb::DefaultButton2);
    EXPECT_EQ(count("SELECT * FROM tblRangeDownloads"), 3);
    EXPECT_TRUE(walk.buttons);
    EXPECT_EQ(walk.resumed, 0);

    prompter.answerMessage(ui::Answer::Yes);
    DeleteMissingFileUse(db, check, walk, false);
    for (const char* table : {"tblManuDownloads", "tblRangeDownloads", "tblProductDownloads", "tblDownloadFiles"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(std::string("SELECT * FROM ") + table + " WHERE FileNo = 5"), 0);
    }
    EXPECT_EQ(count("SELECT * FROM tblRangeDownloads WHERE FileNo = 6"), 1);
    EXPECT_FALSE(walk.buttons);
    EXPECT_TRUE(walk.busy);
    EXPECT_EQ(walk.resumed, 1);
    // The recordset has moved past the deleted row to the next one; ASSERT, because reading the
    // field below needs a current row.
    ASSERT_FALSE(check.eof());
    EXPECT_EQ(check.field("FileName").toText(), "price.pdf");
}

// The links and the row go together: a row that another author holds in
// edit keeps every link too.
TEST_F(MissingFiles, DeletingAUseIsOneChange)
{
    download(5, "manual.zip");
    addRow("tblManuDownloads", {{"FileNo", 5}});
    addRow("tblProductDownloads", {{"ProductID", 9}, {"FileNo", 5}});
    // The child process opens its own connection and holds the row in edit: report tells the
    // parent that the edit is open, and receive keeps it open until the parent sends.
    orv::testing::Child other([](orv::testing::Child& c) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        auto rs = own.openRecordset("SELECT * FROM tblDownloadFiles WHERE FileNo = ?", {dao::Value(5)});
        rs.edit();
        c.report(1);
        c.receive();
    });
    // Without this wait the deletion could run before the child holds the row, and succeed.
    ASSERT_EQ(other.receive(), 1);
    dao::Recordset check = checkAt("tblDownloadFiles", "manual.zip");
    prompter.answerMessage(ui::Answer::Yes);
    EXPECT_THROW(DeleteMissingFileUse(db, check, walk, false), dao::Error);
    other.send(0);
    EXPECT_TRUE(other.finish());
    for (const char* table : {"tblManuDownloads", "tblProductDownloads", "tblDownloadFiles"}) {
        SCOPED_TRACE(table);
        // A link deleted before the held row stopped the change must be back, so each table still
        // has its one row.
        EXPECT_EQ(count(std::string("SELECT * FROM ") + table + " WHERE FileNo = 5"), 1);
    }
    EXPECT_EQ(walk.resumed, 0);
}

TEST_F(MissingFiles, DeletingADocumentsUseTakesItsLinks)
{
    addRow("tblDocument", {{"DocID", 3}, {"FileName", "care.htm"}});
    addRow("tblManuDocs", {{"DocID", 3}});
    addRow("tblRangeDocs", {{"RangeID", 1}, {"DocID", 3}});
    addRow("tblDocumentRef", {{"ProductID", 9}, {"DocID", 3}});
    dao::Recordset check = checkAt("tblDocument", "care.htm");
    prompter.answerMessage(ui::Answer::Yes);
    DeleteMissingFileUse(db, check, walk, true);
    for (const char* table : {"tblManuDocs", "tblRangeDocs", "tblDocumentRef", "tblDocument"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(std::string("SELECT * FROM ") + table), 0);
    }
    // The deleted row was the only one, so moving on reaches the end, and the walk is resumed even
    // then.
    EXPECT_TRUE(check.eof());
    EXPECT_EQ(walk.resumed, 1);
}

TEST_F(MissingFiles, FileFoundInsideTheDirectoryIsStoredRelativeToIt)
{
    const std::string documents = "C:\\Cat\\Documents\\";
    addRow("tblDocument", {{"DocID", 3}, {"FileName", "old.dir\\readme"}});
    write("C:\\Cat\\Documents\\sub\\readme", "text");
    dao::Recordset check = checkAt("tblDocument", "old.dir\\readme");

    // Cancel: nothing changes.
    prompter.cancelFile();
    FindMissingFile(documents, check, walk);
    // Built from the last part of the stored path: the dot in "old.dir" does not count as an
    // extension, and "readme", having none, gives the pattern readme*.*.
    EXPECT_EQ(prompter.lastFileDialog().filter, "Missing file readme*.* | *.*");
    EXPECT_TRUE(walk.buttons);
    EXPECT_EQ(walk.resumed, 0);

    prompter.answerFile("C:\\Cat\\Documents\\sub\\readme");
    // Taking the directory off the front of the chosen path leaves "sub\readme", which replaces
    // the stored name; no file is copied.
    FindMissingFile(documents, check, walk);
    EXPECT_EQ(check.field("FileName").toText(), "sub\\readme");  // the walk checks this row again
    EXPECT_FALSE(walk.buttons);
    EXPECT_EQ(walk.resumed, 1);
    EXPECT_EQ(count("SELECT * FROM tblDocument WHERE FileName = ?", {dao::Value("sub\\readme")}), 1);
}

// The stored name stays and the file comes to it: found.zip is written as manuals\manual.zip, a
// folder this test does not create. The row is then right, so the recordset moves on, unlike after
// a rename.
TEST_F(MissingFiles, FileFoundElsewhereIsCopiedUnderTheStoredName)
{
    const std::string downloads = "C:\\Cat\\Download\\";
    download(5, "manuals\\manual.zip");
    download(6, "price.pdf");
    const std::string chosen = write("C:\\elsewhere\\found.zip", "zip bytes");
    dao::Recordset check = checkAt("tblDownloadFiles", "manuals\\manual.zip");
    prompter.answerFile(chosen);
    FindMissingFile(downloads, check, walk);
    EXPECT_EQ(prompter.lastFileDialog().filter, "Missing file manual.zip | *.zip");
    EXPECT_EQ(paths::readFile("C:\\Cat\\Download\\manuals\\manual.zip"), "zip bytes");
    EXPECT_TRUE(paths::isFile(chosen));
    EXPECT_EQ(check.field("FileName").toText(), "price.pdf");
    EXPECT_EQ(walk.resumed, 1);
}

TEST_F(MissingFiles, StoredNameLeavingTheDirectoryCopiesNothing)
{
    download(5, "..\\..\\outside.txt");
    const std::string chosen = write("C:\\elsewhere\\outside.txt", "bytes");
    dao::Recordset check = checkAt("tblDownloadFiles", "..\\..\\outside.txt");
    prompter.answerFile(chosen);
    prompter.answerMessage(ui::Answer::OK);
    FindMissingFile("C:\\Cat\\Download\\", check, walk);
    EXPECT_EQ(prompter.messageTexts().size(), 1u);
    EXPECT_FALSE(paths::exists("C:\\outside.txt"));
    EXPECT_TRUE(walk.buttons);
    EXPECT_EQ(walk.resumed, 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::attachments::testing
