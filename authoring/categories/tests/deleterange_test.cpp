/*
 * Checks the deletion of a category together with the rows that hang on it, its code counter and
 * its directory. Some tests go through DeleteRangeAtLevel, where a category is picked in a box and
 * the scripted prompter answers the question; others call DeleteCategoryRecords or
 * RemoveCategoryDirectories directly, which ask nothing. For the first kind the order matters: add
 * the categories, fill the top box with ResetTopRangeCombo, pick from the top level down, queue
 * the answers, then delete. Afterwards the tests compare tables, directories, messages and the
 * state of the fake window.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/deleterange.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/categories/tests/fixture.h"
#include "authoring/schema/tables.h"
#include "platform/dao/writelock.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/rows.h"
#include "platform/paths/paths.h"

namespace orv::categories::testing {
namespace {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

// The tables whose rows hang on a category, with the columns that complete
// a row's key.
struct LinkTable {
    const char* table;
    const char* idColumn;
    // Key columns besides the category id. A test row needs a value in them to have a complete
    // key.
    std::vector<const char*> others;
    bool oneRow;  // keyed on the category alone
};

// Seven tables take two rows and the four keyed on the category alone take one, which makes the 18
// rows that the tests expect for a category filled by hangRows. A table added here changes that
// number.
const std::vector<LinkTable>& linkTables()
{
    static const std::vector<LinkTable> tables{
        {"tblKeywordRange", "EntityID", {"WordID"}, false},
        {"tblComponentKeywords", "EntityID", {"ComponentID", "WordID"}, false},
        {"TblRangeCompStyle", "RangeID", {"ComponentID", "WordID"}, false},
        {"tblCompDrawings", "RangeID", {"ComponentID", "Version"}, false},
        {"tblMaterialForRange", "RangeID", {"ChoiceID"}, false},
        {"tblComponentRange", "RangeID", {"ComponentID"}, false},
        {"tblRangeXPubset", "RangeID", {"PubSetId"}, false},
        {"tblRangeDates", "RangeID", {}, true},
        {"tblRangePrice", "RangeID", {}, true},
        {"tblRangeSize", "RangeID", {}, true},
        {"tblRangeCopyright", "RangeID", {}, true},
    };
    return tables;
}

// Adds to the level fixture the means to fill a category with dependent rows, items, folders and
// files, and to count what is left of them.
class DeleteRange : public LevelsTest {
protected:
    // Two rows in each link table (one where the table is keyed on the
    // category).
    void hangRows(std::int32_t id)
    {
        for (const LinkTable& t : linkTables()) {
            auto rs = db.openRecordset(t.table);
            for (int k = 1; k <= (t.oneRow ? 1 : 2); ++k) {
                rs.addNew();
                rs.setField(t.idColumn, id);
                // Row k gets the value k in all its remaining key columns, so the two rows of a
                // table have the keys (id, 1, 1) and (id, 2, 2) and don't collide.
                for (const char* other : t.others)
                    rs.setField(other, k);
                rs.update();
            }
        }
    }
    // Adds up the category's rows over all the link tables. Table and column names are joined into
    // the query, because a parameter can stand for a value but not for a name; the id goes in as a
    // parameter.
    int hanging(std::int32_t id)
    {
        int n = 0;
        for (const LinkTable& t : linkTables())
            n += count(std::string("SELECT * FROM ") + t.table + " WHERE " + t.idColumn + " = ?", {id});
        return n;
    }
    int categories() { return count("SELECT * FROM tblSubRange"); }
    void addItem(std::int32_t rangeId)
    {
        auto rs = db.openRecordset("tblProduct");
        rs.addNew();
        rs.setField("RangeID", rangeId);
        rs.update();
    }
    std::string subRangeCount(std::int32_t id)
    {
        return text("SELECT * FROM tblSubRange WHERE RangeID = ?", {id}, "SubRangeCount");
    }
    // The picture and drawing folders a category directory holds.
    void makeFolders(const std::string& dir)
    {
        // \AcadR13 stands before \AcadR13\Cmpnts so that the parent exists when the child is made.
        // The category directory itself must be there already, which add sees to.
        for (const char* sub : {"\\small", "\\Large", "\\ExtraLge", "\\AcadR13", "\\AcadR13\\Cmpnts"})
            paths::createDirectory(dir + sub);
    }
    void writeFile(const std::string& windowsPath)
    {
        paths::writeFileAtomically(windowsPath, "x");
    }
};

// Each refusal has to come as one plain box with no question before it, and the number of
// categories must stay the same.
TEST_F(DeleteRange, RefusalsChangeNothing)
{
    const Added kitchens = add("Kitchens");
    const Added lamps = add("Lamps", &kitchens);
    const Added sinks = add("Sinks", &kitchens);
    const Added taps = add("Taps", &sinks);
    addItem(lamps.id);
    levels.ResetTopRangeCombo(db);
    window.pick(0, "Kitchens");
    const int before = categories();

    // The steps share one window and build on each other. Kitchens is selected at level 0 with
    // nothing picked at level 1, which gives the first refusal; Kitchens itself gives the second.
    // Then Lamps, which has an item, and Sinks, which has Taps below it, are picked in turn.
    struct Step {
        const char* what;
        std::function<void()> arrange;
        int level;
        const char* message;
    } steps[] = {
        {"nothing selected", [] {}, 1, "Select A Category To Delete"},
        {"sub-categories listed below", [] {}, 0, "Can't delete this category as it has sub-categories"},
        {"items", [&] { window.pick(1, "Lamps"); }, 1, "Can't delete this category as it contains items"},
        // The box below was emptied (a stale listing): the rows still count.
        {"sub-categories not listed",
         [&] {
             window.pick(1, "Sinks");
             window.clearBox(2);
         },
         1, "Can't delete this category as it has sub-categories"},
    };
    for (const Step& s : steps) {
        // Clears the messages before the arranging, so a box raised by a pick would also upset the
        // count of one.
        prompter.clear();
        s.arrange();
        DeleteRangeAtLevel(db, levels, s.level);
        ASSERT_EQ(prompter.messages().size(), 1u) << s.what << "\n" << prompter.transcript();
        const auto& box = prompter.lastMessage();
        EXPECT_EQ(box.text, s.message) << s.what;
        EXPECT_EQ(box.buttons, Buttons::OK) << s.what;
        EXPECT_EQ(box.icon, Icon::None) << s.what;
        EXPECT_EQ(box.title, "") << s.what;
        EXPECT_EQ(categories(), before) << s.what;
    }
    (void)taps;
}

// Another author adds an item to the category, or a category under it, while
// the question is up: the Yes is refused with the words of the first look,
// nothing deleted, and the box comes after the delete's transaction.
TEST_F(DeleteRange, WhatAnotherAuthorAddsWhileAskedRefusesTheDelete)
{
    // A refused delete leaves its category in place, so the second case uses another name and adds
    // its own top-level category.
    const struct {
        const char* what;
        const char* name;
        const char* added;  // by the other process, under the category
        const char* message;
    } cases[] = {
        {"an item", "Kitchens", "tblProduct", "Can't delete this category as it contains items"},
        {"a sub-category", "Bathrooms", "tblSubRange", "Can't delete this category as it has sub-categories"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        const Added kitchens = add(c.name);
        levels.ResetTopRangeCombo(db);
        window.pick(0, c.name);
        const std::string table = c.added;
        // The second author is a separate process with its own connection. It reports 1 when its
        // database is open, waits for the signal, adds its row and reports 2.
        orv::testing::Child other([&](orv::testing::Child& child) {
            dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
            child.report(1);
            child.receive();
            if (table == "tblProduct")
                orv::testing::addRow(own, table, {{"RangeID", kitchens.id}, {"PartNo", "desk lamp"}});
            else
                orv::testing::addRow(own, table, {{"ParentID", kitchens.id}, {"Structure", kitchens.code + ".01"}});
            child.report(2);
        });
        // Waits until the other process has its database open, so that during the question it has
        // nothing left to do but write.
        ASSERT_EQ(other.receive(), 1);
        std::vector<bool> writing;
        // Runs at each box the prompter is asked to show. The first call is the question and the
        // second the refusal; both note whether a write transaction is open at that moment.
        prompter.onCall([&](const ui::ScriptedPrompter::Call&) {
            writing.push_back(dao::writeTransactionOpen());
            // The signal goes out during the question alone, and the wait for 2 makes sure the row
            // is written before Yes is returned. By the second box the child has no more messages
            // to take or send.
            if (writing.size() == 1) {
                other.send(1);
                EXPECT_EQ(other.receive(), 2);
            }
        });
        // Two answers are needed: Yes for the question and OK for the refusal that follows it.
        prompter.answerMessage(Answer::Yes);
        prompter.answerMessage(Answer::OK);
        DeleteRangeAtLevel(db, levels, 0);
        EXPECT_TRUE(other.finish());
        // The callback refers to writing and other, which end with this pass of the loop, so it is
        // taken out before they go.
        prompter.onCall({});
        ASSERT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
        EXPECT_EQ(prompter.lastMessage().text, c.message);
        // False twice: no write transaction is held while the author thinks about the question,
        // when it could block the other process, nor while the refusal is on screen.
        EXPECT_EQ(writing, (std::vector<bool>{false, false}));
        EXPECT_EQ(count("SELECT * FROM tblSubRange WHERE RangeID = ?", {kitchens.id}), 1);
        EXPECT_EQ(count("SELECT * FROM " + table + (table == "tblProduct" ? " WHERE RangeID = ?" : " WHERE ParentID = ?"),
                        {kitchens.id}),
                  1);
    }
}

TEST_F(DeleteRange, NoKeepsEverything)
{
    const Added kitchens = add("Kitchens");
    hangRows(kitchens.id);
    levels.ResetTopRangeCombo(db);
    window.pick(0, "Kitchens");

    prompter.answerMessage(Answer::No);
    DeleteRangeAtLevel(db, levels, 0);
    const auto& box = prompter.lastMessage();
    // The question gives the category's id after its name, which tells apart categories of the
    // same name.
    EXPECT_EQ(box.text, "Delete Category :- \r\nKitchens " + std::to_string(kitchens.id));
    EXPECT_EQ(box.buttons, Buttons::YesNo);
    EXPECT_EQ(box.icon, Icon::Exclamation);
    // The second button of a Yes/No box is No, so pressing Enter by accident keeps the category.
    EXPECT_EQ(box.defaultButton, 2);
    EXPECT_EQ(box.title, "");
    EXPECT_EQ(categories(), 1);
    EXPECT_EQ(hanging(kitchens.id), 18);
    // The parameter "R" plus a code holds the next code to hand out below that category. Nothing
    // has been added under 01, so it still offers 01.01.
    EXPECT_EQ(param("R01"), "01.01");
    EXPECT_TRUE(dirExists(kitchens.path));
    EXPECT_EQ(window.setUpCalls, 0);
}

TEST_F(DeleteRange, YesRemovesTheCategoryItsRowsAndItsDirectory)
{
    const Added kitchens = add("Kitchens");
    const Added lamps = add("Lamps", &kitchens);
    const Added sinks = add("Sinks", &kitchens);
    hangRows(lamps.id);
    hangRows(sinks.id);
    makeFolders(lamps.path);
    // Backup files in the two drawing folders don't stop the removal, whatever the case of their
    // extension. Files of other kinds do, as the test with the picture left behind shows.
    writeFile(lamps.path + "\\AcadR13\\old.bak");
    writeFile(lamps.path + "\\AcadR13\\Cmpnts\\part.BAK");
    // The location id has to be read before the delete, because the row that holds it is gone
    // afterwards.
    const std::string lampsLocation = text("SELECT * FROM tblSubRange WHERE RangeID = ?", {lamps.id}, "LocationID");

    levels.ResetTopRangeCombo(db);
    window.pick(0, "Kitchens");
    window.pick(1, "Lamps");
    prompter.answerMessage(Answer::Yes);
    DeleteRangeAtLevel(db, levels, 1);

    EXPECT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(count("SELECT * FROM tblSubRange WHERE RangeID = ?", {lamps.id}), 0);
    EXPECT_EQ(hanging(lamps.id), 0);
    // The sibling was given the same kinds of rows with the same other key values, so a delete
    // that matched on anything but the category id would show here.
    EXPECT_EQ(hanging(sinks.id), 18);
    // The counter for codes below the deleted category goes with it.
    EXPECT_EQ(param("R01.01"), "<none>");
    EXPECT_EQ(param("R01"), "01.03") << "the parent's counter is not stepped back";
    EXPECT_EQ(count("SELECT * FROM tblRangeLocation WHERE LocationID = ?", {std::stoi(lampsLocation)}), 0);
    EXPECT_FALSE(paths::exists(lamps.path));
    EXPECT_TRUE(dirExists(sinks.path));

    // The parent is selected again and lists the remaining sibling.
    EXPECT_EQ(subRangeCount(kitchens.id), "1");
    EXPECT_EQ(window.boxes[0].index, 0);
    EXPECT_EQ(window.texts(1), std::vector<std::string>{"Sinks"});
    EXPECT_EQ(CurrentRange().CurrentRangeID, kitchens.id);
}

TEST_F(DeleteRange, LastTopLevelCategoryLeavesAnEmptyTopBox)
{
    add("Kitchens");
    levels.ResetTopRangeCombo(db);
    window.pick(0, "Kitchens");
    // Picking the category makes the delete button appear, so finding it hidden at the end is a
    // real change.
    EXPECT_TRUE(window.boxes[0].deleteShown);
    prompter.answerMessage(Answer::Yes);
    DeleteRangeAtLevel(db, levels, 0);

    EXPECT_EQ(categories(), 0);
    // With no parent to select again, the window is set up anew. The fake's handler then refills
    // the top box, which is now empty, and hides the lower levels.
    EXPECT_EQ(window.setUpCalls, 1);
    EXPECT_EQ(window.boxCount(0), 0);
    EXPECT_FALSE(window.boxes[0].shown);
    EXPECT_FALSE(window.boxes[0].deleteShown);
    EXPECT_FALSE(window.boxes[1].addShown);
    EXPECT_TRUE(window.boxes[0].addShown);
    // The counter stays at 02, so the next top-level category doesn't get the deleted one's code
    // 01.
    EXPECT_EQ(param("R00"), "02");
}

TEST_F(DeleteRange, SharedDirectoryStays)
{
    const Added a = add("A");
    std::int32_t twin = 0;
    const std::int32_t location =
        std::stoi(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {a.id}, "LocationID"));
    // Writes a second category row with a code of its own that points to the same location as A.
    WriteSubRangeRecord(db, twin, location, 0, AllocateRangeCode(db, "00"), 1, "Twin");

    DeleteCategoryRecords(db, a.id);
    EXPECT_EQ(count("SELECT * FROM tblSubRange WHERE RangeID = ?", {a.id}), 0);
    // Twin still uses the location, so its row and the directory have to outlive A. Nothing is
    // reported, as this is a normal outcome.
    EXPECT_EQ(count("SELECT * FROM tblRangeLocation WHERE LocationID = ?", {location}), 1);
    EXPECT_TRUE(dirExists(a.path));
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(DeleteRange, PictureLeftBehindKeepsItsFolderAndTheDirectory)
{
    const Added a = add("Lamps");
    makeFolders(a.path);
    writeFile(a.path + "\\small\\00_1A.jpg");
    writeFile(a.path + "\\AcadR13\\keep.dwg");

    DeleteCategoryRecords(db, a.id);
    EXPECT_EQ(count("SELECT * FROM tblSubRange"), 0) << "the rows go whatever the directories do";
    const auto texts = prompter.messageTexts();
    // One message for \small and one for \AcadR13, the folders that still hold a file. Each names
    // both the folder and the category directory to be removed by hand; the directory that stays
    // behind as a result gets no message of its own.
    ASSERT_EQ(texts.size(), 2u) << prompter.transcript();
    EXPECT_TRUE(texts[0].starts_with("Error 75 ")) << texts[0];
    EXPECT_TRUE(texts[0].ends_with("\r\nWhile trying to remove C:\\Cat\\Lamps\\small\r\n"
                                   "Remove it and C:\\Cat\\Lamps manually"))
        << texts[0];
    EXPECT_TRUE(texts[1].ends_with("\r\nWhile trying to remove C:\\Cat\\Lamps\\AcadR13\r\n"
                                   "Remove it and C:\\Cat\\Lamps manually"))
        << texts[1];
    EXPECT_EQ(prompter.lastMessage().icon, Icon::Exclamation);
    EXPECT_TRUE(paths::isFile(a.path + "\\small\\00_1A.jpg"));
    EXPECT_TRUE(paths::isFile(a.path + "\\AcadR13\\keep.dwg"));
    // A folder that can't be removed doesn't stop the others: the empty ones go, and so does
    // Cmpnts inside the \AcadR13 that stays.
    EXPECT_FALSE(paths::exists(a.path + "\\Large"));
    EXPECT_FALSE(paths::exists(a.path + "\\ExtraLge"));
    EXPECT_FALSE(paths::exists(a.path + "\\AcadR13\\Cmpnts"));
}

TEST_F(DeleteRange, DirectoryOutsideTheCatalogueIsNotTouched)
{
    const Added a = add("Lamps");
    paths::createDirectories("C:\\Elsewhere\\AcadR13");
    writeFile("C:\\Elsewhere\\AcadR13\\precious.bak");
    {
        // Points the category's location outside the catalogue. The block ends the recordset's
        // life before the delete touches the same row.
        auto rs = db.openRecordset("SELECT * FROM tblRangeLocation");
        rs.edit();
        rs.setField("Path", "C:\\Elsewhere");
        rs.update();
    }
    DeleteCategoryRecords(db, a.id);
    EXPECT_TRUE(paths::isFile("C:\\Elsewhere\\AcadR13\\precious.bak"));
    // The rows are deleted as usual, but for the directory the author gets a message instead of a
    // removal, and even a .bak file in it stays.
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text,
              "The directory C:\\Elsewhere is outside the catalogue directory C:\\Cat\r\n"
              "Remove it manually if it is no longer needed");

    // Nor the catalogue directory itself, nor a step out through "..", nor a
    // link inside that leads out, nor a sibling that differs only in case.
    std::filesystem::create_directory_symlink("../Elsewhere", temp.path() / "Cat" / "Link");
    // Cat and CAT are two directories on a case-sensitive file system, which this part of the test
    // relies on.
    std::filesystem::create_directories(temp.path() / "CAT" / "AcadR13");
    writeFile("C:\\CAT\\AcadR13\\precious.bak");
    for (const char* path : {"C:\\Cat", "C:\\Cat\\Lamps\\..\\..\\Elsewhere", "C:\\Cat\\..", "C:\\Cat\\Link",
                             "C:\\CAT"}) {
        prompter.clear();
        // A folder with one of the names the removal looks for, put back before each pass. If
        // C:\Cat were accepted as a category directory, this folder would be gone.
        paths::createDirectories("C:\\Cat\\small");
        RemoveCategoryDirectories(path);
        EXPECT_TRUE(dirExists("C:\\Cat\\small")) << path;
        EXPECT_TRUE(paths::isFile("C:\\Elsewhere\\AcadR13\\precious.bak")) << path;
        EXPECT_TRUE(paths::isFile("C:\\CAT\\AcadR13\\precious.bak")) << path;
        EXPECT_EQ(prompter.messages().size(), 1u) << path;
    }
}

// Id 77 has dependent rows but no row in tblSubRange, and so no location or directory. The
// clean-up has to work from the id alone and to cope with a database in which tblRangeXPubset
// doesn't exist, all without a message.
TEST_F(DeleteRange, ClearsTheRowsOfAnIdWithoutCategoryRowAndWithoutPublishingSets)
{
    hangRows(77);
    db.execute(schema::dropText(schema::Table::tblRangeXPubset));
    DeleteCategoryRecords(db, 77);
    for (const LinkTable& t : linkTables()) {
        // The dropped table can't be queried, so it is left out of the check.
        if (std::string(t.table) != "tblRangeXPubset") {
            EXPECT_EQ(count(std::string("SELECT * FROM ") + t.table + " WHERE " + t.idColumn + " = ?", {77}), 0)
                << t.table;
        }
    }
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(DeleteRange, DatabaseFailureDeletesNothingAndListsTheBoxesAgain)
{
    const Added kitchens = add("Kitchens");
    const Added lamps = add("Lamps", &kitchens);
    hangRows(lamps.id);
    levels.ResetTopRangeCombo(db);
    window.pick(0, "Kitchens");
    window.pick(1, "Lamps");

    auto held = db.openRecordset("SELECT * FROM tblRangeCopyright WHERE RangeID = ?", {lamps.id});
    // An edit in progress keeps this one row locked, so the delete fails when it reaches
    // tblRangeCopyright.
    held.edit();
    prompter.answerMessage(Answer::Yes);
    DeleteRangeAtLevel(db, levels, 1);
    // Ends the edit and its lock before the tables are counted.
    held.cancelUpdate();

    // The question comes first and the database error second, with no further box.
    ASSERT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    EXPECT_TRUE(prompter.lastMessage().text.starts_with("Error 3260 ")) << prompter.lastMessage().text;
    EXPECT_EQ(count("SELECT * FROM tblSubRange WHERE RangeID = ?", {lamps.id}), 1);
    // All 18 rows are there, so the delete is one unit: rows removed before the locked one was met
    // come back with the rollback. The directory is still there as well.
    EXPECT_EQ(hanging(lamps.id), 18);
    EXPECT_EQ(param("R01.01"), "01.01.01");
    EXPECT_EQ(subRangeCount(kitchens.id), "1");
    EXPECT_TRUE(dirExists(lamps.path));
    EXPECT_EQ(window.texts(1), std::vector<std::string>{"Lamps"});
}

}  // namespace
}  // namespace orv::categories::testing
