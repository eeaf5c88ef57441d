/*
 * Exercises adding, describing and removing download files, and checks three things against each
 * other: the rows of tblDownloadFiles, the link tables of the levels, and the files in DownLoad.
 * Dialog answers are queued in prompter and ask beforehand, because the code asks while it runs. A
 * file is recorded once however many levels link to it, and it goes when its last link goes;
 * several tests count rows after repeated adds or deletions to hold the code to that.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "authoring/attachments/downloads.h"
#include "authoring/attachments/tests/fixture.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/rows.h"

namespace orv::attachments::testing {
namespace {

class Downloads : public AttachmentTest {
protected:
    FakeHost host{db};
    ScriptedQuestions ask;

    // Picks `path` in the file dialog and adds it at the level.
    void add(const std::string& path, AttachLevel level)
    {
        prompter.answerFile(path);
        AddDownloadFile(db, host, level, ask);
    }
    int files() { return count("SELECT * FROM tblDownloadFiles"); }
    int links(const char* table) { return count(std::string("SELECT * FROM ") + table); }
    std::string storedName(std::int32_t fileNo, const char* column = "FileName")
    {
        auto rs = db.openRecordset("SELECT * FROM tblDownloadFiles WHERE FileNo = ?", {dao::Value(fileNo)},
                                   dao::RecordsetType::Snapshot);
        return rs.eof() ? "<none>" : rs.field(column).toText();
    }
    void setTime(const std::string& path, std::filesystem::file_time_type t)
    {
        // The tests write paths in the "C:\" form, which std::filesystem gets only after native
        // has converted them.
        std::filesystem::last_write_time(native(path), t);
    }
};

TEST_F(Downloads, FirstFileIsCopiedRecordedAndLinkedOnce)
{
    const std::string source = write("C:\\outside\\manual.zip", "zip bytes");
    // Set thirty hours back, so that a copy stamped with the time of copying would differ from its
    // source below.
    setTime(source, std::filesystem::file_time_type::clock::now() - std::chrono::hours(30));
    ask.paths = {std::string(DownLoad)};
    add(source, AttachLevel::Catalogue);

    ASSERT_EQ(host.entries.size(), 1u) << prompter.transcript();
    EXPECT_EQ(host.entries[0], (std::pair<std::string, std::int32_t>{"manual.zip", 1}));
    // The next number to give out, since the first file took 1.
    EXPECT_EQ(paramInt("RangeDownloadNumber"), 2);
    EXPECT_EQ(storedName(1), "manual.zip");
    // Until the author writes a description, the file's name serves as one.
    EXPECT_EQ(storedName(1, "Description"), "manual.zip");
    const std::string copy = "C:\\Cat\\DownLoad\\manual.zip";
    EXPECT_EQ(paths::fileSize(copy), paths::fileSize(source));
    // The time must survive the copying, because the second add recognises the file by time and
    // size.
    EXPECT_EQ(paths::modificationTime(copy), paths::modificationTime(source));
    EXPECT_EQ(host.selectedText(), "manual.zip");
    EXPECT_EQ(host.description, "manual.zip");
    EXPECT_TRUE(host.deleteEnabled);
    EXPECT_TRUE(host.manuDeleteEnabled);
    EXPECT_FALSE(host.descriptionButtons);

    // The same file again at the same place: recognised by time and size.
    ask.paths = {std::string(DownLoad)};
    add(source, AttachLevel::Catalogue);
    EXPECT_TRUE(ask.clashAsked.empty());
    EXPECT_EQ(files(), 1);
    EXPECT_EQ(links("tblManuDownloads"), 1);
    // The repeat uses up no number either.
    EXPECT_EQ(paramInt("RangeDownloadNumber"), 2);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Downloads, FileAndRowGoOnlyWithTheLastLink)
{
    const std::string file = write("C:\\Cat\\DownLoad\\f.zip", "data");
    // The category and item levels need something to link to: category 7 is made current here, and
    // product 12 gets its row below.
    currentCategory(7);
    host.topCategory = "Lamps";
    host.productId = 12;
    orv::testing::addNumberedRowsUpTo(db, "tblProduct", "ProductID", 12);
    // No placement answer is queued in this test: the file already lies in DownLoad and is
    // recorded where it is.
    add(file, AttachLevel::Catalogue);
    add(file, AttachLevel::Category);
    add(file, AttachLevel::Item);
    ASSERT_EQ(files(), 1) << prompter.transcript();

    struct Row { const char* what; AttachLevel level; bool fileStays; };
    // The order matters, as the rows share one file and each takes away one link. Of the three
    // links, the first two deletions leave row and file in place, and the third removes both.
    const Row rows[] = {
        {"catalogue link", AttachLevel::Catalogue, true},
        {"category link", AttachLevel::Category, true},
        {"item link, the last", AttachLevel::Item, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Filled again by hand in each turn, because the deletion before it emptied the list; file
        // 1 is the one added above.
        host.entries = {{"f.zip", 1}};
        host.index = 0;
        DeleteDownloadLink(db, host, r.level);
        EXPECT_EQ(files(), r.fileStays ? 1 : 0);
        EXPECT_EQ(paths::isFile(file), r.fileStays);
        EXPECT_TRUE(host.entries.empty());
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Downloads, AVanishedFileStillLosesItsRow)
{
    const std::string file = write("C:\\Cat\\DownLoad\\gone.zip", "data");
    add(file, AttachLevel::Catalogue);
    // With the file gone before its last link, the deletion finds nothing to remove on disk and
    // must still clear the row and the link.
    std::filesystem::remove(native(file));
    DeleteDownloadLink(db, host, AttachLevel::Catalogue);
    EXPECT_EQ(files(), 0);
    EXPECT_EQ(links("tblManuDownloads"), 0);
}

TEST_F(Downloads, AStoredNameLeavingDownLoadDeletesNoFile)
{
    // Lies one level above DownLoad and really exists, so following "..\keep.txt" from there would
    // delete it.
    const std::string bait = write("C:\\Cat\\keep.txt", "keep");
    auto rs = db.openRecordset("tblDownloadFiles");
    rs.addNew();
    rs.setField("FileNo", 5);
    rs.setField("FileName", "..\\keep.txt");
    rs.setField("Description", "x");
    rs.update();
    auto link = db.openRecordset("tblManuDownloads");
    // The only link to file 5, so deleting it is the case in which the file would normally go too.
    link.addNew();
    link.setField("FileNo", 5);
    link.update();
    host.entries = {{"..\\keep.txt", 5}};
    host.index = 0;
    DeleteDownloadLink(db, host, AttachLevel::Catalogue);
    EXPECT_TRUE(paths::isFile(bait));
    // The row is removed all the same; only the file outside is left alone.
    EXPECT_EQ(files(), 0);
}

TEST_F(Downloads, LevelAndPlacement)
{
    write("C:\\Cat\\DownLoad\\sub\\f.zip", "inner");
    write("C:\\Cat\\DownLoadX\\g.zip", "sibling");
    // Below DownLoad this makes 120 + 1 + 120 + 1 + 14 = 256 characters, the two backslashes
    // included.
    const std::string longDir = "C:\\Cat\\DownLoad\\" + std::string(120, 'd') + "\\" + std::string(120, 'e');
    write(longDir + "\\" + std::string(14, 'n'), "long");  // relative name of 256 characters
    // A current category alone is not enough: topCategory is not set yet, and the add below is
    // refused.
    currentCategory(3);

    // No category chosen: a message and no file dialog.
    prompter.answerMessage(ui::Answer::OK);
    AddDownloadFile(db, host, AttachLevel::Category, ask);
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.calls()[0].message.text, "Select A category before attaching files");

    host.topCategory = "Lamps";
    // Written with "download" in small letters, yet recognised as inside: the name is stored as
    // "sub\f.zip" and no placement is asked for.
    add("C:\\Cat\\download\\sub\\f.zip", AttachLevel::Category);
    EXPECT_EQ(host.entries, (std::vector<std::pair<std::string, std::int32_t>>{{"sub\\f.zip", 1}}));
    EXPECT_TRUE(ask.pathAsked.empty());

    // No value cancels the placement question, so the sibling's file is asked about but not
    // recorded.
    ask.paths = {std::nullopt};
    add("C:\\Cat\\DownLoadX\\g.zip", AttachLevel::Category);
    EXPECT_EQ(ask.pathAsked, std::vector<std::string>{"g.zip"});
    EXPECT_EQ(files(), 1);

    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    // Emptied so that the indexes below start with the next add: call 0 is the file dialog, call 1
    // the message.
    prompter.clear();
    prompter.answerMessage(ui::Answer::OK);
    add(longDir + "\\" + std::string(14, 'n'), AttachLevel::Category);
    const std::string relative = std::string(120, 'd') + "\\" + std::string(120, 'e') + "\\" + std::string(14, 'n');
    ASSERT_EQ(relative.size(), 256u);
    ASSERT_EQ(prompter.calls().size(), 2u);
    EXPECT_EQ(prompter.calls()[1].message.text,
              "The download path path and filename :-\r\n" + relative + "\r\nis too long for database");
    EXPECT_EQ(prompter.calls()[1].message.title, "Add Download");
    EXPECT_EQ(prompter.calls()[1].message.icon, ui::Icon::Critical);
    // Still only sub\f.zip, as the overlong name was refused before a row was written.
    EXPECT_EQ(files(), 1);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Downloads, NamesThatNeedARename)
{
    // With its extension the name has 64 characters, which is enough to bring up the rename
    // question.
    const std::string source = write("C:\\outside\\" + std::string(60, 'a') + ".zip", "x");
    write("C:\\outside\\my file.htm", "<p>");
    struct Row { const char* what; std::string picked; std::optional<std::string> renamed; int filesAfter; };
    // The counts build on each other: the cancelled row adds nothing, and each renamed one adds a
    // file, giving 0, 1 and 2.
    const Row rows[] = {
        {"60 characters, cancelled", source, std::nullopt, 0},
        {"60 characters, renamed", source, "short.zip", 1},
        {"blank in the name, renamed", "C:\\outside\\my file.htm", "my_file.htm", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ask.renames = {r.renamed};
        // Assigned anew in each turn, so an answer left over from a cancelled row cannot reach the
        // next one.
        ask.paths = {std::string("C:\\Cat\\DownLoad")};
        // A page picked from outside brings up one more message, whose title is checked after the
        // loop.
        if (r.picked.ends_with(".htm"))
            prompter.answerMessage(ui::Answer::OK);
        add(r.picked, AttachLevel::Catalogue);
        EXPECT_EQ(files(), r.filesAfter);
        if (r.renamed) {
            EXPECT_TRUE(paths::isFile("C:\\Cat\\DownLoad\\" + *r.renamed));
        }
    }
    EXPECT_EQ(prompter.calls().back().message.title, "Add download");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Downloads, AChangedFileWithARecordedName)
{
    // The two files share a name but not a size, 5 against 14 bytes, so the second cannot pass for
    // the recorded one.
    const std::string first = write("C:\\one\\f.zip", "first");
    const std::string second = write("C:\\two\\f.zip", "second, longer");
    ask.paths = {std::string(DownLoad)};
    add(first, AttachLevel::Catalogue);

    using Action = FileClashChoice::Action;
    ask.paths = {std::string(DownLoad)};
    // Cancel must leave the recorded version as it was, which the content check below shows.
    ask.clashes = {{Action::Cancel, ""}};
    add(second, AttachLevel::Catalogue);
    ASSERT_EQ(ask.clashAsked.size(), 1u);
    EXPECT_EQ(ask.clashAsked[0].fileName, "f.zip");
    EXPECT_EQ(ask.clashAsked[0].dbSize, "5");
    EXPECT_EQ(ask.clashAsked[0].fileSize, "14");
    EXPECT_EQ(paths::readFile("C:\\Cat\\DownLoad\\f.zip"), "first");

    ask.paths = {std::string(DownLoad), std::string(DownLoad)};
    ask.clashes = {{Action::AddAsNewName, "g.zip"}};
    add(second, AttachLevel::Catalogue);
    EXPECT_EQ(files(), 2);
    // f.zip keeps number 1; the new name gets a row of its own with number 2.
    EXPECT_EQ(storedName(2), "g.zip");
    EXPECT_EQ(paths::readFile("C:\\Cat\\DownLoad\\g.zip"), "second, longer");

    ask.paths = {std::string(DownLoad)};
    ask.clashes = {{Action::ReplaceDatabaseVersion, ""}};
    // Replacing puts the new bytes under the recorded name and adds no row, so the count stays at
    // 2.
    add(second, AttachLevel::Catalogue);
    EXPECT_EQ(paths::readFile("C:\\Cat\\DownLoad\\f.zip"), "second, longer");
    EXPECT_EQ(files(), 2);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Downloads, DescriptionsAndAnEmptyList)
{
    // Called before anything is linked, so the list has no entry to delete or describe.
    FillRangeDownloads(db, host);
    EXPECT_FALSE(host.deleteEnabled);
    EXPECT_FALSE(host.descriptionEnabled);
    EXPECT_EQ(host.description, "");

    add(write("C:\\Cat\\DownLoad\\f.zip", "x"), AttachLevel::Catalogue);
    host.description = "The wiring manual";
    SaveDownloadDescription(db, host);
    // Emptied so that the text compared below can only have come back from the database.
    host.description.clear();
    ShowDownloadDescription(db, host);
    EXPECT_EQ(host.description, "The wiring manual");
    EXPECT_FALSE(host.descriptionButtons);
}

}  // namespace
}  // namespace orv::attachments::testing
