/*
 * Runs the move and delete routines against a real catalogue database and real directories, then
 * checks both sides, since a move has to change rows and files together or leave both as they
 * were. A test builds categories and items, collects a WorkerState for the destination, calls
 * MoveItem, MoveCategory or DeleteCategoryTree, and reads back rows, paths, prompts and what the
 * host was told. The state has to be collected before the move, because it carries the
 * destination's inherited keywords. Failures are provoked with a blocked name, a held row, or a
 * deletion from outside the test's own connection.
 */
#include "authoring/organiser/moveworker.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/categories/rangecodes.h"
#include "authoring/categories/tests/fixture.h"
#include "authoring/core/storedpaths.h"
#include "authoring/core/appstate.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/sqlitetool.h"

namespace orv::organiser {
namespace {

using Names = std::vector<std::string>;

// The window as the routines see it: what they report, and a cancel that
// comes after a number of progress calls.
class RecordingHost : public WorkerHost {
public:
    // A completed item move reports -1 and a refused one 0, so the tests compare with these values
    // and not with true and false.
    std::vector<int> results;
    // Holds source and destination in call order. A deletion reports through the same call, with
    // the parent as destination and 0 for a top-level category.
    std::vector<std::pair<std::int32_t, std::int32_t>> updates;
    // Names from category and item progress calls land in the same list, so a cancel counts both
    // kinds together. The list is not emptied between calls within a test.
    std::vector<std::string> shown;
    // Left empty, it stands for an author who cancels the question for a new directory name, and
    // the move then returns false.
    std::optional<std::string> newDirName;
    int cancelAfter = -1;  // progress calls before a cancel is seen; -1 never
    // Runs when a new directory name is asked for (after the move's checks,
    // before its rename and its transaction).
    std::function<void()> onChangeDirName;

    void SetMoveResult(int Success) override { results.push_back(Success); }
    void UpDateForRangeMove(std::int32_t s, std::int32_t d) override { updates.emplace_back(s, d); }
    std::optional<std::string> ChangeDirName(const std::string&, const std::string&, const std::string&) override
    {
        // The hook runs before the answer goes back, so whatever it changes in the database is in
        // place when the move carries on with the new name.
        if (onChangeDirName)
            onChangeDirName();
        return newDirName;
    }
    bool CategoryDeleted(const std::string& name) override { return progress(name); }
    bool DeletingItem(const std::string& name) override { return progress(name); }
    void Trace(const std::string&) override {}

private:
    bool progress(const std::string& name)
    {
        shown.push_back(name);
        // The name is added before the comparison. With cancelAfter = 1 the first call compares 1
        // > 1 and goes on, and the second compares 2 > 1 and cancels; 0 would cancel at the first
        // call.
        return cancelAfter >= 0 && static_cast<int>(shown.size()) > cancelAfter;
    }
};

class Moves : public categories::testing::CatalogueTest {
protected:
    // Adds a product row and raises the category's ProductCount to match, because the tests check
    // that a move takes one from the source and gives one to the target. It creates no files; a
    // test adds those it needs through file().
    std::int32_t item(std::int32_t rangeId, const std::string& dbName, int kind = 2,
                      const std::string& shortDesc = "Item")
    {
        auto rs = db.openRecordset("tblProduct");
        rs.addNew();
        // The new key is read while the row is still being added, since after update() the
        // recordset need not stand on the new row.
        const std::int32_t id = rs.field("ProductID").toInt();
        rs.setField("RangeID", rangeId);
        rs.setField("DbName", dbName);
        rs.setField("ShortDescription", shortDesc);
        rs.setField("Kind", kind);
        rs.update();
        setCount(rangeId, "ProductCount", field("tblSubRange", "RangeID", rangeId, "ProductCount") + 1);
        return id;
    }
    // Writes one row with just the fields given. No counter or related table is adjusted, so the
    // caller keeps these consistent.
    void row(const std::string& table, std::initializer_list<std::pair<const char*, dao::Value>> fields)
    {
        auto rs = db.openRecordset(table);
        rs.addNew();
        for (const auto& [name, value] : fields)
            rs.setField(name, value);
        rs.update();
    }
    // Reads one number from the row with the given key. Empty text becomes 0, so an expected 0
    // does not tell an empty field from a stored zero, and text that does not start with a number
    // makes std::stoi throw.
    int field(const std::string& table, const std::string& key, std::int32_t id, const std::string& name)
    {
        const std::string t = text("SELECT * FROM " + table + " WHERE " + key + " = ?", {dao::Value(id)}, name);
        return t.empty() ? 0 : std::stoi(t);
    }
    // Stores an absolute value, not a difference. It serves both ProductCount and SubRangeCount.
    void setCount(std::int32_t rangeId, const char* column, int value)
    {
        auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(rangeId)});
        rs.edit();
        rs.setField(column, value);
        rs.update();
    }
    static void file(const std::string& path)
    {
        // Parent directories are made first, so a test can name a file in a subdirectory that does
        // not exist yet. The content is irrelevant: the tests look at where a file is, not at what
        // it holds.
        paths::createDirectories(paths::parentPath(path));
        paths::writeFileAtomically(path, "x");
    }
    // Follows the category's LocationID to its location row and turns the stored path into a local
    // one, so that it can be compared with the path of an Added or with a directory on disk.
    std::string localPath(std::int32_t rangeId)
    {
        std::string p = text("SELECT * FROM tblRangeLocation WHERE LocationID = ?",
                             {dao::Value(field("tblSubRange", "RangeID", rangeId, "LocationID"))}, "Path");
        core::TranslateStoredPath(p, true, false, core::currentStoredPathRoots());
        return p;
    }
    std::string structure(std::int32_t rangeId)
    {
        return text("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(rangeId)}, "Structure");
    }
    // Collects the keywords the destination inherits as things stand now. A state therefore fits
    // one destination and has to be made after the test has written its keyword rows.
    WorkerState state(std::int32_t dest)
    {
        WorkerState s;
        s.InheritedWordIDs = CollectInheritedKeywords(db, dest);
        return s;
    }
    // Holds a row in edit, as another user would: a change of it fails
    // with 3260 until the holder lets go.
    dao::Recordset hold(const std::string& table, const std::string& key, std::int32_t id)
    {
        // The row stays held while the returned recordset is in edit, so the caller keeps it in a
        // variable across the move and then calls cancelUpdate().
        auto rs = db.openRecordset("SELECT * FROM " + table + " WHERE " + key + " = ?", {dao::Value(id)});
        rs.edit();
        return rs;
    }

    // One host serves the whole test, so its lists run on over several moves or deletions.
    RecordingHost host;
};

TEST_F(Moves, AnItemMovesWithItsFiles)
{
    const Added lamps = add("Lamps");
    const Added chairs = add("Chairs");
    const std::int32_t id = item(lamps.id, "00_1A");
    file(lamps.path + "\\Small\\00_1A.jpg");
    file(lamps.path + "\\Large\\00_1A.jpg");
    file(lamps.path + "\\Large\\00_1A.gif");
    // This name begins with the item's DbName but goes on with an x, so it belongs to another
    // item. Matching by prefix alone would carry it off; line by line below, it has to stay in
    // Lamps.
    file(lamps.path + "\\Large\\00_1Ax.jpg");
    WorkerState s = state(chairs.id);

    EXPECT_TRUE(MoveItem(db, host, s, id, lamps.id, chairs.id));
    for (const char* moved : {"\\Small\\00_1A.jpg", "\\Large\\00_1A.jpg", "\\Large\\00_1A.gif"}) {
        SCOPED_TRACE(moved);
        EXPECT_TRUE(paths::isFile(chairs.path + moved));
        EXPECT_FALSE(paths::exists(lamps.path + moved));
    }
    EXPECT_TRUE(paths::isFile(lamps.path + "\\Large\\00_1Ax.jpg"));
    // The item has no picture of this size, yet the directory has to be there at the target after
    // the move.
    EXPECT_TRUE(paths::isDirectory(chairs.path + "\\ExtraLge"));
    EXPECT_EQ(field("tblProduct", "ProductID", id, "RangeID"), chairs.id);
    EXPECT_EQ(field("tblSubRange", "RangeID", lamps.id, "ProductCount"), 0);
    EXPECT_EQ(field("tblSubRange", "RangeID", chairs.id, "ProductCount"), 1);
    EXPECT_EQ(host.results, (std::vector<int>{-1}));
    EXPECT_FALSE(s.MoveFailed);
    // A move that succeeds puts no message or question to the author.
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(Moves, AFileInTheWayMovesNothing)
{
    const Added lamps = add("Lamps");
    const Added chairs = add("Chairs");
    const std::int32_t id = item(lamps.id, "00_1A", 2, "Desk lamp");
    // Large holds 00_1A.gif and 00_1A.jpg, in that order; Small the third.
    file(lamps.path + "\\Large\\00_1A.gif");
    file(lamps.path + "\\Large\\00_1A.jpg");
    file(lamps.path + "\\Small\\00_1A.jpg");
    // A directory bearing the file's name blocks its rename. The .gif comes before it in the
    // order, so the test also covers a file that was already renamed when the next one fails.
    paths::createDirectories(chairs.path + "\\Large\\00_1A.jpg");
    WorkerState s = state(chairs.id);

    EXPECT_FALSE(MoveItem(db, host, s, id, lamps.id, chairs.id));
    EXPECT_TRUE(s.MoveFailed);
    for (const char* kept : {"\\Large\\00_1A.gif", "\\Large\\00_1A.jpg", "\\Small\\00_1A.jpg"})
        EXPECT_TRUE(paths::isFile(lamps.path + kept)) << kept;
    // A .gif left here would mean that the renames done before the failure were not undone, and
    // the item's files would be split between two categories.
    EXPECT_FALSE(paths::exists(chairs.path + "\\Large\\00_1A.gif"));
    EXPECT_EQ(field("tblProduct", "ProductID", id, "RangeID"), lamps.id);
    EXPECT_EQ(field("tblSubRange", "RangeID", lamps.id, "ProductCount"), 1);
    EXPECT_EQ(host.results, (std::vector<int>{0}));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text,
              "Failed to rename File for item\r\nProbably due to a sharing violation\r\nMove Cancelled for Desk lamp");
    EXPECT_EQ(prompter.lastMessage().title, "Move Item");
    EXPECT_EQ(prompter.lastMessage().style(), ui::mb::Exclamation);
}

TEST_F(Moves, AFailedTransactionPutsEveryFileBack)
{
    const Added lamps = add("Lamps");
    const Added chairs = add("Chairs");
    const std::int32_t id = item(lamps.id, "00_1A", 3000, "Film");
    file(lamps.path + "\\Large\\00_1A.jpg");
    file(lamps.path + "\\Small\\00_1A.jpg");
    file(lamps.path + "\\intro.avi");
    row("tblMovieFile", {{"ProductID", id}, {"FileName", "intro.avi"}});
    WorkerState s = state(chairs.id);
    // The files can be renamed, but the product row cannot be changed while it is held. The
    // failure thus falls in the transaction, after the renames, and all three files have to come
    // back.
    dao::Recordset held = hold("tblProduct", "ProductID", id);

    EXPECT_FALSE(MoveItem(db, host, s, id, lamps.id, chairs.id));
    held.cancelUpdate();
    for (const char* kept : {"\\Large\\00_1A.jpg", "\\Small\\00_1A.jpg", "\\intro.avi"})
        EXPECT_TRUE(paths::isFile(lamps.path + kept)) << kept;
    // Looks for any file directly in the target directory and not for one name, because a moved
    // movie takes the item's stem: intro.avi would be lying here as 00_1A.avi.
    EXPECT_EQ(paths::listDirectory(chairs.path, "*.*", paths::Files).size(), 0u);
    EXPECT_EQ(text("SELECT * FROM tblMovieFile WHERE ProductID = ?", {dao::Value(id)}, "FileName"), "intro.avi");
    EXPECT_EQ(field("tblSubRange", "RangeID", lamps.id, "ProductCount"), 1);
    EXPECT_EQ(field("tblSubRange", "RangeID", chairs.id, "ProductCount"), 0);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.lastMessage().text.ends_with("\r\nMove Cancelled for Film")) << prompter.transcript();
    // Both kinds of failure end with the same "Move Cancelled" line. The beginning tells them
    // apart, and here the renames were not what failed.
    EXPECT_FALSE(prompter.lastMessage().text.starts_with("Failed to rename")) << prompter.transcript();
}

// Another author's process deletes the target category after the move's
// look at it and before its transaction: it holds its delete in an open
// write transaction from before the move and commits once the move's first
// file has arrived at the target. The move's transaction finds the target
// gone: every file goes back, no row changes, and the author is told after
// the transaction in the words every such refusal uses.
TEST_F(Moves, AnItemMoveIntoACategoryDeletedMeanwhileIsRefusedAndPutBack)
{
    const Added lamps = add("Lamps");
    const Added chairs = add("Chairs");
    const std::int32_t id = item(lamps.id, "00_1A");
    const std::vector<std::string> files{"\\Large\\00_1A.jpg", "\\Small\\00_1A.jpg", "\\ExtraLge\\00_1A.jpg"};
    for (const std::string& f : files)
        file(lamps.path + f);
    const std::string arrived = chairs.path + files.front();
    const std::int32_t target = chairs.id;
    // The target's id and the awaited path are captured by value, and the child opens its own
    // connection, so that its delete is a foreign transaction to the move.
    orv::testing::Child other([target, arrived](orv::testing::Child& c) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        dao::Transaction deleting(own);
        own.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(target)}).deleteRecord();
        // Reported after the delete but before its commit. The parent waits for this, so the write
        // transaction is already open when the move starts, while the target row still looks
        // present to other connections.
        c.report(1);
        // Until the move has looked and begun its renames (a minute at most).
        for (int turn = 0; turn < 60000 && !paths::exists(arrived); ++turn)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Seen before the commit: once it is in, the move may put the file
        // back before this process looks again.
        const bool seen = paths::exists(arrived);
        deleting.commit();
        // 2 means the file was seen at the target before the commit, 3 that the wait ran out. The
        // parent insists on 2, as otherwise the refusal could have come from the move's early
        // checks and the test would prove nothing about the transaction.
        c.report(seen ? 2 : 3);
    });
    // An ASSERT, because without the pending delete the rest of the test has no meaning.
    ASSERT_EQ(other.receive(), 1);
    WorkerState s = state(chairs.id);

    EXPECT_FALSE(MoveItem(db, host, s, id, lamps.id, chairs.id));
    EXPECT_EQ(other.receive(), 2) << "the move's first file at the target before the delete's commit";
    EXPECT_TRUE(other.finish());
    EXPECT_EQ(count("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(chairs.id)}), 0);
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(paths::isFile(lamps.path + f));
        EXPECT_FALSE(paths::exists(chairs.path + f));
    }
    EXPECT_EQ(field("tblProduct", "ProductID", id, "RangeID"), lamps.id);
    EXPECT_EQ(field("tblSubRange", "RangeID", lamps.id, "ProductCount"), 1);
    // The refusal is reported once, as 0, like a refusal caused by a blocked file.
    EXPECT_EQ(host.results, (std::vector<int>{0}));
    EXPECT_TRUE(s.MoveFailed);
    EXPECT_EQ(prompter.messageTexts(),
              (Names{"The category \"Chairs\" has been deleted by another author or program; the move is not "
                     "stored."}));
}

// The movie takes the item's DbName and keeps its own extension: intro.avi of item 00_1A becomes
// 00_1A.avi on disk and in tblMovieFile. For item 00_1B the name 00_1b.AVI already matches when
// case is ignored, so its row is left alone.
TEST_F(Moves, AMovieIsRenamedToItsStem)
{
    const Added lamps = add("Lamps");
    const Added chairs = add("Chairs");
    const std::int32_t film = item(lamps.id, "00_1A", 3000);
    const std::int32_t other = item(lamps.id, "00_1B", 3000);
    file(lamps.path + "\\intro.avi");
    file(lamps.path + "\\00_1b.AVI");
    row("tblMovieFile", {{"ProductID", film}, {"FileName", "intro.avi"}});
    row("tblMovieFile", {{"ProductID", other}, {"FileName", "00_1b.AVI"}});
    WorkerState s = state(chairs.id);

    EXPECT_TRUE(MoveItem(db, host, s, film, lamps.id, chairs.id));
    EXPECT_TRUE(MoveItem(db, host, s, other, lamps.id, chairs.id));
    EXPECT_TRUE(paths::isFile(chairs.path + "\\00_1A.avi"));
    EXPECT_EQ(text("SELECT * FROM tblMovieFile WHERE ProductID = ?", {dao::Value(film)}, "FileName"), "00_1A.avi");
    // A name differing only in case stays in the row.
    EXPECT_EQ(text("SELECT * FROM tblMovieFile WHERE ProductID = ?", {dao::Value(other)}, "FileName"), "00_1b.AVI");
    // Asked for with a capital B although the row says 00_1b.AVI; the two differ in case alone and
    // name the same file on Windows.
    EXPECT_TRUE(paths::isFile(chairs.path + "\\00_1B.AVI"));
}

TEST_F(Moves, AMaterialItemMovesItsMaterialFilesAndParts)
{
    const Added lamps = add("Lamps");
    const Added chairs = add("Chairs");
    const std::int32_t id = item(lamps.id, "00_2B", 100);
    // Material parts refer to a category's LocationID and not to its RangeID, so the expected
    // change is from one location to the other.
    const std::int32_t from = field("tblSubRange", "RangeID", lamps.id, "LocationID");
    const std::int32_t to = field("tblSubRange", "RangeID", chairs.id, "LocationID");
    // The material is tied to the item by name: its MaterialName is the item's DbName followed by
    // M, 00_2B giving 00_2BM. The file names use a small m, so case must not matter in the match.
    row("tblMaterial", {{"MaterialID", 5}, {"MaterialName", "00_2BM"}});
    row("tblMaterialPart", {{"MaterialID", 5}, {"MapType", 1}, {"FileName", "00_2Bm.jpg"}, {"LocationID", from}});
    // A part of the same material that lies in some other location. The move may change parts of
    // the source location, and this one has to keep its 99.
    row("tblMaterialPart", {{"MaterialID", 5}, {"MapType", 2}, {"FileName", "other.jpg"}, {"LocationID", 99}});
    for (const char* f : {"\\00_2Bm.jpg", "\\Small\\00_2Bm.jpg", "\\ExtraLge\\00_2Bm.jpg", "\\Large\\00_2Bm.jpg",
                          "\\00_2B.jpg"})
        file(lamps.path + f);
    WorkerState s = state(chairs.id);

    EXPECT_TRUE(MoveItem(db, host, s, id, lamps.id, chairs.id));
    for (const char* moved : {"\\00_2Bm.jpg", "\\Small\\00_2Bm.jpg", "\\ExtraLge\\00_2Bm.jpg"})
        EXPECT_TRUE(paths::isFile(chairs.path + moved)) << moved;
    // The material's files move from the category directory, Small and ExtraLge, but not from
    // Large. The item's own picture in the category directory itself is not a material file and
    // stays as well.
    for (const char* kept : {"\\Large\\00_2Bm.jpg", "\\00_2B.jpg"})
        EXPECT_TRUE(paths::isFile(lamps.path + kept)) << kept;
    EXPECT_EQ(count("SELECT * FROM tblMaterialPart WHERE LocationID = ?", {dao::Value(to)}), 1);
    EXPECT_EQ(count("SELECT * FROM tblMaterialPart WHERE LocationID = 99"), 1);
}

TEST_F(Moves, OptionsAndKeywordsFollowTheMove)
{
    const Added home = add("Home");
    const Added living = add("Living", &home);
    const Added lights = add("Lights", &living);
    const Added shop = add("Shop");
    const std::int32_t component = item(shop.id, "00_3", ComponentKind);
    const std::int32_t kept = item(shop.id, "00_4", ComponentKind);
    const std::int32_t plain = item(shop.id, "00_5", 2);
    // Each component item gets one option that names its category and one with RangeID 0. Only the
    // first kind is tied to the category being left.
    for (std::int32_t id : {component, kept}) {
        row("tblOptions", {{"ProductID", id}, {"ComponentID", 1}, {"RangeID", shop.id}});
        row("tblOptions", {{"ProductID", id}, {"ComponentID", 2}, {"RangeID", 0}});
    }
    row("tblOptions", {{"ProductID", plain}, {"ComponentID", 1}, {"RangeID", shop.id}});
    // Home (the new grandparent) carries word 7; the items carry 7 and 8.
    row("tblKeywordRange", {{"EntityID", home.id}, {"WordID", 7}});
    row("tblKeywordRange", {{"EntityID", shop.id}, {"WordID", 8}});
    for (std::int32_t id : {component, kept, plain}) {
        row("tblKeyWordDescribes", {{"EntityID", id}, {"WordID", 7}});
        row("tblKeyWordDescribes", {{"EntityID", id}, {"WordID", 8}});
    }
    WorkerState s = state(lights.id);
    // Living, the parent of Lights, has no words of its own, so the 7 shows that the collection
    // climbs past it to Home. Word 8 belongs to Shop, which is not above the destination.
    EXPECT_EQ(s.InheritedWordIDs, (std::vector<std::int32_t>{7}));

    // With the flag set, a component item loses the options that name the old category: one of its
    // two rows goes and the row with RangeID 0 remains. With it cleared, both rows survive the
    // move.
    s.DoCompRemove = true;
    EXPECT_TRUE(MoveItem(db, host, s, component, shop.id, lights.id));
    s.DoCompRemove = false;
    EXPECT_TRUE(MoveItem(db, host, s, kept, shop.id, lights.id));
    EXPECT_TRUE(MoveItem(db, host, s, plain, shop.id, lights.id));

    EXPECT_EQ(count("SELECT * FROM tblOptions WHERE ProductID = ?", {dao::Value(component)}), 1);
    EXPECT_EQ(count("SELECT * FROM tblOptions WHERE ProductID = ? AND RangeID = 0", {dao::Value(component)}), 1);
    EXPECT_EQ(count("SELECT * FROM tblOptions WHERE ProductID = ?", {dao::Value(kept)}), 2);
    // For an item of another kind the option is neither dropped nor left behind; its RangeID is
    // changed to the new category.
    EXPECT_EQ(field("tblOptions", "ProductID", plain, "RangeID"), lights.id);
    for (std::int32_t id : {component, kept, plain}) {
        EXPECT_EQ(count("SELECT * FROM tblKeyWordDescribes WHERE EntityID = ?", {dao::Value(id)}), 1);
        // Word 7 now reaches the item through Home, so its own row for it is removed as a
        // duplicate. Word 8 is not inherited there and stays on the item.
        EXPECT_EQ(field("tblKeyWordDescribes", "EntityID", id, "WordID"), 8);
    }
    // The clean-up is confined to the item's words; Home's own row is the source of the
    // inheritance and must survive.
    EXPECT_EQ(count("SELECT * FROM tblKeywordRange WHERE WordID = 7"), 1);
}

// The worked example: 02.05 Lamps (child 02.05.01) under 07, whose counter
// holds 07.04.
class CategoryMoves : public Moves {
protected:
    // A category's parameter row, R followed by its code, holds the code its next child will get.
    // Each counter is set just before the add that has to use it: R02 = 02.05 makes Lamps 02.05,
    // and R00 = 07 makes the next top-level category 07.
    void SetUp() override
    {
        home = add("Home");
        living = add("Living");
        setParam("R02", "02.05");
        lamps = add("Lamps", &living);
        desk = add("Desk", &lamps);
        // Set after Desk has been added, so that its counter stands at 03 although it has no
        // children. The move has to carry this value along, not work it out afresh.
        setParam("R02.05.01", "02.05.01.03");
        setParam("R00", "07");
        garden = add("Garden");
        setParam("R07", "07.04");
        // Living and Lamps each have one child here. The move's subtraction from Living can then
        // be seen as 1 going to 0.
        setCount(living.id, "SubRangeCount", 1);
        setCount(lamps.id, "SubRangeCount", 1);
        // A file at the bottom of the branch shows whether the whole directory tree came along.
        file(desk.path + "\\Small\\00_9.jpg");
        // The tests below spell these codes out, so the set-up stops here if the counters gave
        // others.
        ASSERT_EQ(lamps.code, "02.05");
        ASSERT_EQ(desk.code, "02.05.01");
        ASSERT_EQ(garden.code, "07");
    }
    Added home, living, lamps, desk, garden;
};

TEST_F(CategoryMoves, TheBranchMovesWithCodesCountersAndPaths)
{
    WorkerState s = state(garden.id);
    s.CategoryMode = true;
    EXPECT_TRUE(MoveCategory(db, host, s, lamps.id, garden.id));

    // Lamps takes the code waiting in R07, and that counter goes on to 07.05. Below it the prefix
    // 02.05 is replaced by 07.04 and the rest is kept, so Desk goes from 02.05.01 to 07.04.01.
    EXPECT_EQ(structure(lamps.id), "07.04");
    EXPECT_EQ(structure(desk.id), "07.04.01");
    EXPECT_EQ(param("R07"), "07.05");
    EXPECT_EQ(param("R07.04.01"), "07.04.01.03");
    EXPECT_EQ(param("R07.04"), "07.04.02");
    EXPECT_EQ(param("R02.05"), "<none>");
    EXPECT_EQ(param("R02.05.01"), "<none>");
    EXPECT_EQ(field("tblSubRange", "RangeID", lamps.id, "ParentID"), garden.id);
    EXPECT_EQ(field("tblSubRange", "RangeID", living.id, "SubRangeCount"), 0);
    EXPECT_EQ(field("tblSubRange", "RangeID", garden.id, "SubRangeCount"), 1);
    EXPECT_TRUE(paths::isFile(garden.path + "\\Lamps\\Desk\\Small\\00_9.jpg"));
    EXPECT_FALSE(paths::exists(lamps.path));
    EXPECT_EQ(localPath(lamps.id), garden.path + "\\Lamps");
    EXPECT_EQ(localPath(desk.id), garden.path + "\\Lamps\\Desk");
    // localPath() translates the stored form and so hides it. The row itself has to begin with #
    // after the move, not with a plain local path.
    EXPECT_TRUE(text("SELECT * FROM tblRangeLocation WHERE LocationID = ?",
                     {dao::Value(field("tblSubRange", "RangeID", desk.id, "LocationID"))}, "Path")
                    .starts_with("#"));
    // The host hears of the move once, for the top of the branch; Desk gets no call of its own.
    EXPECT_EQ(host.updates, (std::vector<std::pair<std::int32_t, std::int32_t>>{{lamps.id, garden.id}}));
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

// Both cases fail in the database after the directory has been renamed. Rows, counters, stored
// paths and the directory all have to return to their former state, because the second case starts
// from what the first leaves behind.
TEST_F(CategoryMoves, AFailureAfterTheRenameLeavesEverythingAsBefore)
{
    struct Row {
        const char* what;
        bool counterTaken;
    };
    const Row rows[] = {
        // The code the move would take already has a counter row.
        {"counter row taken", true},
        {"category row held by another user", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // R07 offers 07.04 to Lamps, whose own counter row would then need the key R07.04. Taking
        // that key beforehand makes the change of codes collide.
        if (r.counterTaken)
            setParam("R07.04", "07.04.01");
        dao::Recordset held;
        if (!r.counterTaken)
            held = hold("tblSubRange", "RangeID", lamps.id);
        WorkerState s = state(garden.id);
        EXPECT_FALSE(MoveCategory(db, host, s, lamps.id, garden.id));
        // In the first case nothing was opened, and cancelUpdate() is for a recordset that is in
        // edit.
        if (held.isOpen())
            held.cancelUpdate();
        EXPECT_EQ(structure(lamps.id), "02.05");
        EXPECT_EQ(structure(desk.id), "02.05.01");
        EXPECT_EQ(param("R07"), "07.04");
        EXPECT_EQ(param("R02.05.01"), "02.05.01.03");
        EXPECT_TRUE(paths::isFile(desk.path + "\\Small\\00_9.jpg"));
        EXPECT_FALSE(paths::exists(garden.path + "\\Lamps"));
        EXPECT_EQ(localPath(desk.id), desk.path);
        EXPECT_EQ(field("tblSubRange", "RangeID", living.id, "SubRangeCount"), 1);
        EXPECT_TRUE(host.updates.empty());
        EXPECT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        // One message is expected for each case, so the record is emptied before the next.
        prompter.clear();
        // Removes the R07.04 row set for the first case; otherwise the second would fail for that
        // reason and not because of the held row.
        categories::DeleteRangeCodeParam(db, "07.04");
    }
}

TEST_F(CategoryMoves, ClashesAreSettledBeforeAnyRename)
{
    // A folder of the name in the way.
    paths::createDirectories(garden.path + "\\Lamps");
    WorkerState s = state(garden.id);
    // No category uses this directory, so the move is refused outright and no new name is asked
    // for.
    EXPECT_FALSE(MoveCategory(db, host, s, lamps.id, garden.id));
    EXPECT_EQ(prompter.messageTexts(), (Names{"Old Dir Exists"}));
    EXPECT_EQ(structure(lamps.id), "02.05");
    EXPECT_TRUE(paths::isDirectory(lamps.path));

    // A child of the target using the directory: a new name is asked for.
    prompter.clear();
    paths::removeDirectory(garden.path + "\\Lamps");
    const Added shades = add("Shades", &garden);
    // Shades now lies in LAMPS, which differs from Lamps in case alone, so the clash has to be
    // found without regard to case. Its location row is changed below to agree with the disk,
    // since that row is what marks the directory as used by a category.
    paths::renamePath(shades.path, garden.path + "\\LAMPS");
    {
        auto rs = db.openRecordset("SELECT * FROM tblRangeLocation WHERE LocationID = ?",
                                   {dao::Value(field("tblSubRange", "RangeID", shades.id, "LocationID"))});
        rs.edit();
        rs.setField("Path", garden.path + "\\LAMPS");
        rs.update();
    }
    EXPECT_FALSE(MoveCategory(db, host, s, lamps.id, garden.id));  // cancelled
    EXPECT_TRUE(paths::isDirectory(lamps.path));
    // With an answer the move goes through under the new directory name, and the paths of the
    // children follow it: Desk ends up in Lights\Desk.
    host.newDirName = "Lights";
    EXPECT_TRUE(MoveCategory(db, host, s, lamps.id, garden.id));
    EXPECT_TRUE(paths::isFile(garden.path + "\\Lights\\Desk\\Small\\00_9.jpg"));
    EXPECT_EQ(localPath(desk.id), garden.path + "\\Lights\\Desk");
    // The question for a name goes through the host, and neither cancelling it nor answering it
    // leads to a message.
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

// The sqlite3 tool deletes the target category while the move asks for a
// new directory name (after its checks, before its rename): the directory
// renamed to the target is renamed back, the branch keeps its codes, paths
// and parent, and the author is told after the transaction.
TEST_F(CategoryMoves, AMoveIntoACategoryDeletedMeanwhileIsRefusedAndRenamedBack)
{
    const Added shades = add("Shades", &garden);
    // Gives Shades the directory name that Lamps would need, so that the move asks for a new name.
    // That question is the point at which the hook below can step in.
    paths::renamePath(shades.path, garden.path + "\\LAMPS");
    {
        auto rs = db.openRecordset("SELECT * FROM tblRangeLocation WHERE LocationID = ?",
                                   {dao::Value(field("tblSubRange", "RangeID", shades.id, "LocationID"))});
        rs.edit();
        rs.setField("Path", garden.path + "\\LAMPS");
        rs.update();
    }
    const std::int32_t livingChildren = field("tblSubRange", "RangeID", living.id, "SubRangeCount");
    host.newDirName = "Lights";
    bool deleted = false;
    // The deletion goes through a separate program and not through db, so it is already committed
    // by another connection when the move opens its transaction.
    host.onChangeDirName = [&] {
        deleted = orv::testing::sqliteTool(temp.path() / "Cat" / "cat.mdb",
                                           "DELETE FROM tblSubRange WHERE RangeID = " + std::to_string(garden.id),
                                           ORVTEXT_EXTENSION)
                      .has_value();
    };
    WorkerState s = state(garden.id);

    EXPECT_FALSE(MoveCategory(db, host, s, lamps.id, garden.id));
    // Had the tool failed, the target would still exist, and the checks that follow would say
    // nothing about a refused move.
    ASSERT_TRUE(deleted) << "the sqlite3 tool";
    EXPECT_EQ(count("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(garden.id)}), 0);
    EXPECT_TRUE(paths::isFile(desk.path + "\\Small\\00_9.jpg"));
    EXPECT_FALSE(paths::exists(garden.path + "\\Lights"));
    EXPECT_EQ(localPath(lamps.id), lamps.path);
    EXPECT_EQ(localPath(desk.id), desk.path);
    EXPECT_EQ(structure(lamps.id), "02.05");
    EXPECT_EQ(structure(desk.id), "02.05.01");
    EXPECT_EQ(field("tblSubRange", "RangeID", lamps.id, "ParentID"), living.id);
    EXPECT_EQ(field("tblSubRange", "RangeID", living.id, "SubRangeCount"), livingChildren);
    EXPECT_EQ(param("R02.05.01"), "02.05.01.03");
    EXPECT_TRUE(host.updates.empty());
    EXPECT_EQ(prompter.messageTexts(),
              (Names{"The category \"Garden\" has been deleted by another author or program; the move is not "
                     "stored."}));
}

TEST_F(Moves, TheDepthLimit)
{
    // A branch of six levels: under a top-level category it reaches seven.
    std::vector<Added> chain{add("L1")};
    // add() has finished with the pointer to the last element before push_back can reallocate the
    // vector. The pointer must not be kept beyond that call.
    for (int level = 2; level <= 6; ++level)
        chain.push_back(add("L" + std::to_string(level), &chain.back()));
    const Added top = add("Top");
    // Second is at level two, so the six levels of the chain would end at level eight and are
    // refused. Under Top, at level one, they end at seven, which is still allowed.
    const Added second = add("Second", &top);
    WorkerState s;
    EXPECT_FALSE(MoveCategory(db, host, s, chain[0].id, second.id));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text,
              "Can't Add to selected category as it would exceed maximum category depth");
    EXPECT_EQ(prompter.lastMessage().title, "Move Categories");
    EXPECT_EQ(prompter.lastMessage().style(), ui::mb::Critical);
    EXPECT_EQ(structure(chain[0].id), chain[0].code);
    EXPECT_TRUE(paths::isDirectory(chain[5].path));

    prompter.clear();
    EXPECT_TRUE(MoveCategory(db, host, s, chain[0].id, top.id));
    // Seven two-digit parts and six dots make 14 + 6 = 20 characters, so the length of the deepest
    // code gives its level.
    EXPECT_EQ(structure(chain[5].id).size(), 20u);  // seven levels
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(Moves, MergingIntoASameNamedCategory)
{
    const Added home = add("Home");
    const Added lamps = add("Lamps", &home);
    const Added desk = add("Desk", &lamps);
    const Added floor = add("Floor", &lamps);
    const Added shop = add("Shop");
    // Spelt in lower case: a category of the same name is found without regard to case.
    const Added shopLamps = add("lamps", &shop);
    const Added shopDesk = add("Desk", &shopLamps);
    const std::int32_t a = item(lamps.id, "00_A");
    const std::int32_t b = item(desk.id, "00_B");
    const std::int32_t c = item(floor.id, "00_C");
    file(lamps.path + "\\Small\\00_A.jpg");
    file(desk.path + "\\Large\\00_B.jpg");
    // One answer covers the whole merge. Desk also meets a namesake below, but no second question
    // may follow.
    prompter.answerMessage(ui::Answer::Yes);
    WorkerState s = state(shop.id);
    s.CategoryMode = true;

    EXPECT_TRUE(MoveCategory(db, host, s, lamps.id, shop.id));
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text, "Child categories of same name as categories to move exists.\r\nMerge items");
    EXPECT_EQ(prompter.lastMessage().title, "Move category");
    EXPECT_EQ(prompter.lastMessage().style(), 292);
    EXPECT_EQ(field("tblProduct", "ProductID", a, "RangeID"), shopLamps.id);
    EXPECT_EQ(field("tblProduct", "ProductID", b, "RangeID"), shopDesk.id);
    // Floor has no namesake under the target, so it moves as a category and keeps its id, and its
    // item needs no change. The items of Lamps and Desk get the ids of the categories they are
    // merged into.
    EXPECT_EQ(field("tblProduct", "ProductID", c, "RangeID"), floor.id);
    EXPECT_EQ(field("tblSubRange", "RangeID", floor.id, "ParentID"), shopLamps.id);
    // The merged categories are removed once their contents have gone over, as is their directory,
    // which is checked below.
    EXPECT_EQ(count("SELECT * FROM tblSubRange WHERE RangeID = ? OR RangeID = ?", {dao::Value(lamps.id),
                                                                                      dao::Value(desk.id)}),
              0);
    EXPECT_EQ(field("tblSubRange", "RangeID", shopLamps.id, "ProductCount"), 1);
    EXPECT_EQ(field("tblSubRange", "RangeID", shopDesk.id, "ProductCount"), 1);
    EXPECT_TRUE(paths::isFile(shopLamps.path + "\\Small\\00_A.jpg"));
    EXPECT_TRUE(paths::isFile(shopDesk.path + "\\Large\\00_B.jpg"));
    EXPECT_FALSE(paths::exists(lamps.path));

    // Declined: nothing moves.
    const Added again = add("Lamps", &home);
    prompter.answerMessage(ui::Answer::No);
    WorkerState declined = state(shop.id);
    EXPECT_FALSE(MoveCategory(db, host, declined, again.id, shop.id));
    EXPECT_EQ(field("tblSubRange", "RangeID", again.id, "ParentID"), home.id);
}

TEST_F(Moves, DeletingTheWholeCatalogueAndCancelling)
{
    const Added lamps = add("Lamps");
    const Added desk = add("Desk", &lamps);
    const Added chairs = add("Chairs");
    item(desk.id, "00_1");
    item(desk.id, "00_2");
    item(chairs.id, "00_3");

    // The single item of Chairs is the first step and Chairs itself the second. The cancel comes
    // with the second, when both are already gone, leaving two items and two categories. What was
    // deleted before a cancel is not brought back.
    host.cancelAfter = 1;  // the cancel is seen at the second step
    EXPECT_FALSE(DeleteCategoryTree(db, host, 0, 0));
    EXPECT_EQ(count("SELECT * FROM tblProduct"), 2);
    EXPECT_EQ(count("SELECT * FROM tblSubRange"), 2);

    // The list of names is still filled from the first run, so any small limit would cancel at
    // once; -1 turns the cancel off.
    host.cancelAfter = -1;
    EXPECT_TRUE(DeleteCategoryTree(db, host, 0, 0));
    EXPECT_EQ(count("SELECT * FROM tblProduct"), 0);
    EXPECT_EQ(count("SELECT * FROM tblSubRange"), 0);
    EXPECT_FALSE(paths::exists(lamps.path));
    EXPECT_TRUE(paths::isDirectory(Root));
    // Covers both runs: Chairs comes from the cancelled one. Desk precedes Lamps because a child
    // is deleted before its parent.
    EXPECT_EQ(host.updates, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                {chairs.id, 0}, {desk.id, lamps.id}, {lamps.id, 0}}));
}

TEST_F(Moves, ATopLevelCategoryLosesItsComponentsOnlyWhenMoved)
{
    const Added lamps = add("Lamps");
    const Added shop = add("Shop");
    const std::int32_t choice = item(lamps.id, "00_1", ComponentKind);
    row("tblComponentRange", {{"RangeID", lamps.id}, {"ComponentID", 3}, {"Description", "Shade"}});
    row("tblOptions", {{"ProductID", choice}, {"ComponentID", 3}, {"RangeID", lamps.id}});
    WorkerState s = state(shop.id);
    s.CategoryMode = true;
    // Asks for the components of a top-level category to be dropped when it comes to lie under
    // another one. They may go only with a completed move, which is why a refused move is tried
    // first.
    s.RemoveTopComponents = true;

    // Refused (a folder in the way): the components stay.
    paths::createDirectories(shop.path + "\\Lamps");
    EXPECT_FALSE(MoveCategory(db, host, s, lamps.id, shop.id));
    EXPECT_EQ(count("SELECT * FROM tblComponentRange WHERE RangeID = ?", {dao::Value(lamps.id)}), 1);
    EXPECT_EQ(count("SELECT * FROM tblOptions WHERE ProductID = ?", {dao::Value(choice)}), 1);

    paths::removeDirectory(shop.path + "\\Lamps");
    EXPECT_TRUE(MoveCategory(db, host, s, lamps.id, shop.id));
    EXPECT_EQ(count("SELECT * FROM tblComponentRange WHERE RangeID = ?", {dao::Value(lamps.id)}), 0);
    // The item's option for component 3 goes together with the component row; left alone, it would
    // point to a component that no longer exists.
    EXPECT_EQ(count("SELECT * FROM tblOptions WHERE ProductID = ?", {dao::Value(choice)}), 0);
    EXPECT_EQ(field("tblSubRange", "RangeID", lamps.id, "ParentID"), shop.id);
}

}  // namespace
}  // namespace orv::organiser
