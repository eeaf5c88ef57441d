// The data side of adding categories and renaming their directories.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "authoring/base/ownergone.h"
#include "authoring/categories/companies.h"
#include "authoring/categories/rangeadd.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/categories/rangedirectory.h"
#include "authoring/categories/tests/fixture.h"
#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "platform/paths/paths.h"

namespace orv::categories::testing {
namespace {

using Names = std::vector<std::string>;

class RangeAdd : public CatalogueTest {};

TEST_F(RangeAdd, DirectoryNameIsOneDirectory)
{
    const std::string refusal = "Give a directory name only, without added sub-directories in the path";
    // "." and ".." are refused because they name other directories, while "..." is an ordinary
    // name. A separator of either kind is refused wherever it stands, even at the end. An empty
    // name passes this check.
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {
        {"Lamps", true}, {"lamps.old", true}, {"...", true}, {"", true},
        {"..", false},   {".", false},        {"..\\x", false}, {"a\\b", false},
        {"a/b", false},  {"Lamps\\", false},  {"\\", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the message of the case before, so that the comparison below sees this case's
        // messages alone.
        prompter.clear();
        EXPECT_EQ(CheckSingleDirectoryName(c.name), c.accepted);
        EXPECT_EQ(prompter.messageTexts(), c.accepted ? Names{} : Names{refusal});
    }
}

TEST_F(RangeAdd, NewCategoriesGetCodesRowsAndDirectories)
{
    // A top-level category is created under TopLevelCode with parent id 0. One call gives the
    // code, the category row, the location row and the directory.
    const NewCategory top = CreateCategory(db, TopLevelCode, 0, "C:\\Cat\\Kitchens", "www.k.example", "Kitchen units");
    ASSERT_TRUE(top.created);
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {top.rangeId}, "Structure"), "01");
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {top.rangeId}, "ParentID"), "0");
    EXPECT_EQ(text("SELECT * FROM tblRangeLocation WHERE LocationID = ?", {top.locationId}, "Path"), "#\\Kitchens");
    EXPECT_EQ(text("SELECT * FROM tblRangeLocation WHERE LocationID = ?", {top.locationId}, "RangeURL"),
              "www.k.example");
    EXPECT_TRUE(dirExists("C:\\Cat\\Kitchens"));

    // A sub-category needs the parent's code, which selects the counter, and the parent's id,
    // which goes into its row; both must belong to the same category.
    const NewCategory sub = CreateCategory(db, "01", top.rangeId, "C:\\Cat\\Kitchens\\Lamps", "", "Lamps");
    ASSERT_TRUE(sub.created);
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {sub.rangeId}, "Structure"), "01.01");
    // The category row points to its location row through LocationID, which is how a category
    // finds its directory.
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {sub.rangeId}, "LocationID"),
              std::to_string(sub.locationId));
    EXPECT_TRUE(dirExists("C:\\Cat\\Kitchens\\Lamps"));

    // The recorded directories, whatever their letter case.
    EXPECT_TRUE(RangeDirectoryInUse(db, "C:\\Cat\\KITCHENS\\lamps"));
    EXPECT_FALSE(RangeDirectoryInUse(db, "C:\\Cat\\Kitchens\\Sinks"));
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
}

TEST_F(RangeAdd, NoCodeNoCategory)
{
    // Adding Kitchens leaves its counter R01 at "01.01", the code that the next sub-category would
    // get.
    const Added kitchens = add("Kitchens");
    // The code the counter hands out next already has its own counter row.
    setParam("R" + kitchens.code + ".01", "damaged");
    // One number serves for both tables, because the only category so far has exactly one location
    // row.
    const int before = count("SELECT * FROM tblSubRange");
    const NewCategory sub = CreateCategory(db, kitchens.code, kitchens.id, kitchens.path + "\\Lamps", "", "Lamps");
    EXPECT_FALSE(sub.created);
    EXPECT_EQ(count("SELECT * FROM tblSubRange"), before);
    EXPECT_EQ(count("SELECT * FROM tblRangeLocation"), before);
    EXPECT_FALSE(dirExists(kitchens.path + "\\Lamps"));
    // The single message comes from the code allocation; giving up on the category adds no second
    // one.
    EXPECT_EQ(prompter.messages().size(), 1u);
    // The counter has moved past the damaged code: the next try gets the next.
    const NewCategory again = CreateCategory(db, kitchens.code, kitchens.id, kitchens.path + "\\Lamps", "", "Lamps");
    EXPECT_TRUE(again.created) << prompter.transcript();
    // The failed try used up "01.01", so this category gets "01.02" although it is the first child
    // stored.
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {again.rangeId}, "Structure"), kitchens.code + ".02");
}

// Another author or program deletes the row a write goes under after the
// window showed it: the write looks for it inside its own transaction and
// stores nothing (no row, no directory, no counter step), refusing with
// core::OwnerGone and no box, for the window to tell after the transaction.
TEST_F(RangeAdd, NothingIsStoredUnderAParentAnotherAuthorDeleted)
{
    const Added garden = add("Garden");
    const std::int32_t company =
        AddCompany(db, {.Name = std::string("Acme"), .Relationhip = "maker", .address = {}, .phones = {}});
    // One kind of write and the owner row it depends on. The write is kept as a function so that
    // it can run after that row has been deleted.
    struct Row {
        const char* what;
        const char* deletedFrom;  // the other author deletes the row of `id` there
        std::int32_t id;
        std::function<void()> write;
        core::OwnerGone::Kind kind;
        const char* owner;
    };
    // The last argument of both calls is the owner's name as the window showed it. The exception
    // builds its text from it, since the row can no longer be read: "Garden" becomes The category
    // "Garden".
    const Row rows[] = {
        {"a sub-category", "SELECT * FROM tblSubRange WHERE RangeID = ?", garden.id,
         [&] { CreateCategory(db, garden.code, garden.id, garden.path + "\\Shed", "", "Shed", "Garden"); },
         core::OwnerGone::Kind::Category, "The category \"Garden\""},
        {"a contact person", "SELECT * FROM tblManufacturer WHERE ManufacturerID = ?", company,
         [&] { AddPerson(db, company, {.Name = std::string("Ann"), .Relationhip = "sales", .address = {}, .phones = {}}, "Acme"); },
         core::OwnerGone::Kind::Company, "The company \"Acme\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        {
            // The deletion is committed in a transaction of its own before the write starts, so
            // the write finds the owner already gone.
            dao::Transaction other(db);
            auto gone = db.openRecordset(r.deletedFrom, {dao::Value(r.id)});
            for (; !gone.eof(); gone.moveNext())
                gone.deleteRecord();
            other.commit();
        }
        // Taken after the deletion, so that any later difference can come only from the write.
        const int categories = count("SELECT * FROM tblSubRange");
        const int locations = count("SELECT * FROM tblRangeLocation");
        const int contacts = count("SELECT * FROM tblManufacturer");
        const std::string counter = param("R" + garden.code);
        try {
            r.write();
            // Reached only when the write does not throw. An exception of another type is not
            // caught here and fails the test too.
            ADD_FAILURE() << "stored under a row that is gone";
        } catch (const core::OwnerGone& gone) {
            EXPECT_EQ(gone.kind(), r.kind);
            EXPECT_EQ(gone.id(), r.id);
            EXPECT_EQ(gone.owner(), r.owner);
        }
        // The exception must have ended the write's transaction. One left open would still be
        // there when the next row of the table begins its own.
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(count("SELECT * FROM tblSubRange"), categories);
        EXPECT_EQ(count("SELECT * FROM tblRangeLocation"), locations);
        EXPECT_EQ(count("SELECT * FROM tblManufacturer"), contacts);
        // Here the counter must not move at all, unlike in the test with the damaged counter,
        // where it steps past the bad code.
        EXPECT_EQ(param("R" + garden.code), counter);
        EXPECT_FALSE(dirExists(garden.path + "\\Shed"));
        EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
    }
}

// Kitchens with Lamps (and Lamps\Desk) and LampsOld.
class DirectoryRenameTest : public CatalogueTest {
protected:
    // Parents come before their children, because add takes the parent's finished record. The
    // order also fixes the order of the location ids, on which a test that sorts by LocationID
    // relies.
    DirectoryRenameTest()
    {
        kitchens = add("Kitchens");
        lamps = add("Lamps", &kitchens);
        desk = add("Desk", &lamps);
        old = add("LampsOld", &kitchens);
    }
    // Gives the path as it stands in the location row, with "#" for the catalogue, so that the
    // tests compare the stored text and not a translated path.
    std::string stored(const Added& a)
    {
        return text("SELECT * FROM tblSubRange INNER JOIN tblRangeLocation ON "
                    "tblSubRange.LocationID = tblRangeLocation.LocationID WHERE RangeID = ?",
                    {a.id}, "Path");
    }
    Names storedPaths() { return {stored(kitchens), stored(lamps), stored(desk), stored(old)}; }
    // Lists only the directories directly in Kitchens; files do not show. The names are sorted by
    // character code, capitals first, so "LIGHTS" comes before "LampsOld", but "Lights" comes
    // after it.
    Names onDisk()
    {
        Names names = paths::listDirectory("C:\\Cat\\Kitchens", "*", paths::Directories);
        std::sort(names.begin(), names.end());
        return names;
    }

    Added kitchens, lamps, desk, old;
};

TEST_F(DirectoryRenameTest, RowsAtAndBelowTheDirectoryFollowIt)
{
    // The whole directory moves, so Desk comes along on disk and its row must be rewritten too.
    // LampsOld begins with the same letters but is not below Lamps, so its row has to stay.
    EXPECT_EQ(RenameCategoryDirectory(db, "C:\\Cat\\Kitchens\\Lamps", "Lights"), DirectoryRename::Renamed);
    EXPECT_EQ(storedPaths(),
              (Names{"#\\Kitchens", "#\\Kitchens\\Lights", "#\\Kitchens\\Lights\\Desk", "#\\Kitchens\\LampsOld"}));
    EXPECT_EQ(onDisk(), (Names{"LampsOld", "Lights"}));
    EXPECT_TRUE(dirExists("C:\\Cat\\Kitchens\\Lights\\Desk"));

    // Letter case alone, on a file system that tells the cases apart.
    EXPECT_EQ(RenameCategoryDirectory(db, "C:\\Cat\\Kitchens\\Lights", "LIGHTS"), DirectoryRename::Renamed);
    EXPECT_EQ(storedPaths(),
              (Names{"#\\Kitchens", "#\\Kitchens\\LIGHTS", "#\\Kitchens\\LIGHTS\\Desk", "#\\Kitchens\\LampsOld"}));
    EXPECT_EQ(onDisk(), (Names{"LIGHTS", "LampsOld"}));

    // A name equal to the present one, letter case included, is no error: nothing is done and no
    // message appears.
    EXPECT_EQ(RenameCategoryDirectory(db, "C:\\Cat\\Kitchens\\LIGHTS", "LIGHTS"), DirectoryRename::Unchanged);
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
}

TEST_F(DirectoryRenameTest, StoredPathsWithEitherSeparatorAndOnlyExactlyBelow)
{
    // Rows written by hand elsewhere: a forward slash, and the letter case of
    // another directory.
    auto rs = db.openRecordset("SELECT * FROM tblRangeLocation WHERE LocationID = ?", {0});
    // Of the three rows only the first lies below Lamps. The second differs in the case of
    // "kitchens", and the third continues the name without a separator.
    for (const char* path : {"#\\Kitchens\\Lamps/Wall", "#\\kitchens\\Lamps\\Floor", "#\\Kitchens\\Lamps2"}) {
        rs.addNew();
        rs.setField("Path", path);
        rs.update();
    }
    ASSERT_EQ(RenameCategoryDirectory(db, "C:\\Cat\\Kitchens\\Lamps", "Lights"), DirectoryRename::Renamed);
    Names all;
    for (auto rows = db.openRecordset("SELECT * FROM tblRangeLocation ORDER BY LocationID"); !rows.eof();
         rows.moveNext())
        all.push_back(rows.field("Path").toText());
    // The forward slash survives in "Lights/Wall": only the leading part of the path is replaced
    // and the rest is kept as written. The added rows follow the four of the fixture because their
    // location ids are higher.
    EXPECT_EQ(all, (Names{"#\\Kitchens", "#\\Kitchens\\Lights", "#\\Kitchens\\Lights\\Desk", "#\\Kitchens\\LampsOld",
                          "#\\Kitchens\\Lights/Wall", "#\\kitchens\\Lamps\\Floor", "#\\Kitchens\\Lamps2"}));
}

TEST_F(DirectoryRenameTest, RefusalsChangeNothing)
{
    // A plain file takes a name just as a directory does. It does not appear in onDisk, which
    // lists directories only.
    paths::writeFileAtomically("C:\\Cat\\Kitchens\\notes", "a file");
    // Names are compared without letter case, so "lampsold" meets LampsOld and "NOTES" meets the
    // file. An empty name leads to the path of Kitchens itself, which exists, and so counts as
    // taken.
    struct Case {
        const char* from;
        const char* to;
        DirectoryRename result;
        const char* message;
    } cases[] = {
        {"C:\\Cat\\Kitchens\\Lamps", "lampsold", DirectoryRename::NameTaken,
         "Directory already exists with name\r\nC:\\Cat\\Kitchens\\lampsold"},
        {"C:\\Cat\\Kitchens\\Lamps", "NOTES", DirectoryRename::NameTaken,
         "Directory already exists with name\r\nC:\\Cat\\Kitchens\\NOTES"},
        {"C:\\Cat\\Kitchens\\Lamps", "", DirectoryRename::NameTaken,
         "Directory already exists with name\r\nC:\\Cat\\Kitchens\\"},
        // The directory went away behind the catalogue's back.
        {"C:\\Cat\\Kitchens\\Gone", "Lights", DirectoryRename::Failed,
         "Error 76 Path not found\r\nWhile renaming C:\\Cat\\Kitchens\\Gone to C:\\Cat\\Kitchens\\Lights"},
    };
    // Read once before the loop, since no case may change a row and all of them can be held
    // against the same state.
    const Names before = storedPaths();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        prompter.clear();
        EXPECT_EQ(RenameCategoryDirectory(db, c.from, c.to), c.result);
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.lastMessage().text, c.message);
        EXPECT_EQ(prompter.lastMessage().title, "Change directory name");
        EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
        EXPECT_EQ(storedPaths(), before);
        EXPECT_EQ(onDisk(), (Names{"Lamps", "LampsOld"}));
    }
}

// Stored paths that lead out of the catalogue C:\Cat, one row per way out.
// Beside the catalogue lie "CAT" (differs only in case) and "Outside", each
// with a directory Victim; D: is a drive elsewhere with one too; the link
// C:\Cat\Kitchens\Link leads to Outside. Nothing is renamed.
TEST_F(DirectoryRenameTest, NothingOutsideTheCatalogueIsRenamed)
{
    namespace fs = std::filesystem;
    // C: is the temporary directory here, so "CAT" lies beside the catalogue's "Cat". This needs a
    // file system that tells the cases apart.
    fs::create_directories(temp.path() / "CAT" / "Victim");
    fs::create_directories(temp.path() / "Outside" / "Victim");
    orv::testing::TempDir elsewhere;
    fs::create_directory(elsewhere.path() / "Victim");
    paths::setDriveRoot('D', elsewhere.path().string());
    // Removes the drive even when an ASSERT leaves the test early. It is declared after elsewhere
    // and so destroyed before it: the mapping is gone before its directory.
    struct Unmap {
        ~Unmap() { paths::removeDriveRoot('D'); }
    } unmap;
    // A relative link target counts from the directory that holds the link: two steps up from
    // Cat/Kitchens is the temporary root, where Outside lies.
    fs::create_directory_symlink("../../Outside", temp.path() / "Cat" / "Kitchens" / "Link");
    // Lists every path under both roots, so that a rename outside the catalogue shows as well. The
    // iterator does not follow directory links by default, so Link appears as one entry without
    // what lies behind it.
    const auto tree = [&] {
        Names all;
        for (const fs::path& root : {temp.path(), elsewhere.path()})
            for (const auto& e : fs::recursive_directory_iterator(root))
                all.push_back(e.path().string());
        std::sort(all.begin(), all.end());
        return all;
    };
    const Names before = tree();
    const Names rowsBefore = storedPaths();

    struct Row {
        const char* what;
        const char* stored;
    };
    const Row rows[] = {
        {"up through ..", "#\\..\\Outside\\Victim"},
        {"up from below", "#\\Kitchens\\..\\..\\Outside\\Victim"},
        {"a drive elsewhere", "D:\\Victim"},
        {"the case sibling", "C:\\CAT\\Victim"},
        {"through a link", "#\\Kitchens\\Link\\Victim"},
        {"the link itself", "#\\Kitchens\\Link"},
        {"the catalogue itself", "#"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        std::string local = r.stored;
        // Turns the stored form into the full path that RenameCategoryDirectory takes; the "#"
        // becomes the catalogue's directory.
        core::TranslateStoredPath(local, true, false, core::currentStoredPathRoots());
        // The first part of the split ends with the separator, so the new name is simply added:
        // "D:\Victim" gives "D:\Renamed".
        const std::string target = SplitRangePath(local).first + "Renamed";

        // The refusal is Failed and not NameTaken, with the same error number for every way out,
        // whether the path itself or a link leads there.
        EXPECT_EQ(RenameCategoryDirectory(db, local, "Renamed"), DirectoryRename::Failed);
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(storedPaths(), rowsBefore);
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        EXPECT_EQ(prompter.lastMessage().text,
                  "Error 52 Bad file name or number\r\nWhile renaming " + local + " to " + target);
        EXPECT_EQ(prompter.lastMessage().title, "Change directory name");
    }
}

// Another process has a row of a directory below in edit: the rows cannot be
// rewritten, and the directory gets its old name back.
TEST_F(DirectoryRenameTest, LockedRowPutsTheDirectoryBack)
{
    // Two pipes keep the processes in step: through locked the child tells that the row is in
    // edit, through done the parent tells it to let go. Index 0 is the reading end, 1 the writing
    // end.
    int locked[2];
    int done[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(done), 0);
    // Read before the fork, so that the child has the path in its copy of the memory and needs no
    // query through the parent's database object.
    const std::string deskPath = stored(desk);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Stays 'x' until the edit has succeeded. The catch sends it as it is, so the parent is
        // not left waiting when the child cannot get the row.
        char c = 'x';
        try {
            // The child opens its own connection instead of using the inherited db; the lock must
            // belong to another user of the file to stand in the parent's way.
            dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
            auto rs = own.openRecordset("SELECT * FROM tblRangeLocation WHERE Path = ?", {dao::Value(deskPath)});
            rs.edit();
            c = 'l';
            (void)!write(locked[1], &c, 1);
            // The row stays in edit until the test is done.
            (void)!read(done[0], &c, 1);
        } catch (...) {
            (void)!write(locked[1], &c, 1);
        }
        // Ends the child on the spot. It must not run on into the parent's checks, nor run the
        // exit handlers it inherited.
        _exit(0);
    }
    char c = 0;
    // Waits until the child has the row in edit; without this the rename could be over before the
    // lock exists.
    ASSERT_EQ(read(locked[0], &c, 1), 1);
    ASSERT_EQ(c, 'l');
    const Names before = storedPaths();

    // The lock is on Desk's row, not on that of Lamps, so the rename meets it only while rewriting
    // the rows below the directory.
    const DirectoryRename result = RenameCategoryDirectory(db, "C:\\Cat\\Kitchens\\Lamps", "Lights");
    (void)!write(done[1], "d", 1);
    // The byte just sent ends the child's read. Closing the pipe would not do so, as the child
    // holds its own copy of the writing end.
    waitpid(child, nullptr, 0);
    for (int fd : {locked[0], locked[1], done[0], done[1]})
        close(fd);

    EXPECT_EQ(result, DirectoryRename::Failed);
    // The row of Lamps itself was not locked, yet it must keep its old path too: the rows change
    // all together or not at all.
    EXPECT_EQ(storedPaths(), before);
    EXPECT_EQ(onDisk(), (Names{"Lamps", "LampsOld"}));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.lastMessage().text.starts_with("Error 3260 ")) << prompter.lastMessage().text;
}

}  // namespace
}  // namespace orv::categories::testing
