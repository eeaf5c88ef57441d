/*
 * Exercises adding a category, checking a directory name and listing a category's children against
 * the fixture's catalogue. The tests that need categories seed them with the fixture's add, call
 * the code on its db, and then compare what came back. Three places outside the result are read as
 * well: the category tables, the directories on disk and the prompter's record of messages. A
 * refusal may leave a trace only in the last of these, and a successful add must leave none there.
 */
#include "authoring/organiser/rangenames.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/categories/tests/fixture.h"
#include "authoring/organiser/categorytree.h"
#include "platform/paths/paths.h"

namespace orv::organiser {
namespace {

using categories::testing::CatalogueTest;
using Names = std::vector<std::string>;

// Both texts are compared whole with what the prompter recorded, line breaks included, so a change
// of wording has to be made here too.
const std::string OneDirectory = "Give a directory name only, without added sub-directories in the path";
const std::string BadCharacters = "File and directory names should only contain \r\n"
                                  "a to z A to Z 0 to 9 and \\ / - _ . \r\n"
                                  "Spaces not allowed in names as they cause troubles on some servers";

class RangeNames : public CatalogueTest {};

// The rows run one after another on the same database, and the counts are compared once at the
// end, so a row that did add something would show there even if its own result looked right.
TEST_F(RangeNames, RefusedCategoriesWriteNothing)
{
    // The category that the sibling rows collide with.
    const Added lamps = add("Lamps");
    struct Row {
        const char* what;
        std::int32_t parent;
        std::string name;
        std::string directory;
        AddRangeResult want;
        // The messages expected, in order; an empty list means the refusal is silent and only the
        // result code tells of it.
        Names told;
    };
    // Each row leaves the other inputs usable, so that one rule decides. "LAMPS" comes with the
    // free directory "Lamps2" and fails on the name alone, which shows that names are compared
    // without regard to case; the directory "LAMPS" comes with the free name "Desk" for the same
    // reason.
    const Row rows[] = {
        {"no name", 0, "", "Desk", AddRangeResult::NameEmpty, {}},
        {"a sibling's name", 0, "LAMPS", "Lamps2", AddRangeResult::NameTaken,
         {"Category Of Same Name Exists at this level\r\nchoose a different name"}},
        {"no directory", 0, "Desk", "", AddRangeResult::DirectoryEmpty, {}},
        {"two directories", 0, "Desk", "a\\b", AddRangeResult::NotOneDirectory, {OneDirectory}},
        {"two directories, short name", 0, "D", "desk/lamps", AddRangeResult::NotOneDirectory, {OneDirectory}},
        {"parent directory", 0, "Desk", "..", AddRangeResult::NotOneDirectory, {OneDirectory}},
        {"dots only", 0, "Desk", "...", AddRangeResult::NotOneDirectory, {OneDirectory}},
        {"a blank", 0, "Desk", "desk lamps", AddRangeResult::InvalidCharacters, {BadCharacters}},
        {"a sibling's directory in other case", 0, "Desk", "LAMPS", AddRangeResult::DirectoryInUse, {}},
        {"a parent that is gone", 999, "Desk", "Desk", AddRangeResult::LostParent, {}},
    };
    const int categories = count("SELECT * FROM tblSubRange");
    const int locations = count("SELECT * FROM tblRangeLocation");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Without this the message of an earlier row would still be in the list when a later row
        // is compared.
        prompter.clear();
        const AddedRange added = AddRange(db, r.parent, r.name, r.directory);
        EXPECT_EQ(added.result, r.want);
        EXPECT_EQ(added.NewRangeId, 0);
        EXPECT_EQ(prompter.messageTexts(), r.told);
    }
    EXPECT_EQ(count("SELECT * FROM tblSubRange"), categories);
    EXPECT_EQ(count("SELECT * FROM tblRangeLocation"), locations);
    // Only the directory of Lamps may exist: a leftover "Lamps2" or "desk" would make it two.
    EXPECT_EQ(paths::listDirectory(Root, "*.*", paths::Directories).size(), 1u);
    (void)lamps;
}

TEST_F(RangeNames, AddedCategoriesGetCodesRowsAndDirectories)
{
    // Takes the first top-level code, which is why the next category gets "02".
    const Added lamps = add("Lamps");
    const AddedRange top = AddRange(db, 0, "Kitchen units", "Kitchens");
    ASSERT_EQ(top.result, AddRangeResult::Added) << prompter.transcript();
    EXPECT_EQ(top.NewStruct, "02");
    EXPECT_EQ(top.NewName, "Kitchen units");
    EXPECT_TRUE(dirExists("C:\\Cat\\Kitchens"));
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(top.NewRangeId)}, "SaleKey"), "1");
    EXPECT_EQ(*CategoryDirectory(db, top.NewRangeId), "C:\\Cat\\Kitchens");

    // Under a category: its code and directory, and the parent counts it.
    // A directory already on disk that no category uses is taken.
    paths::createDirectory("C:\\Cat\\Lamps\\desk");
    // The new code is the parent's with a two-digit step added: under "01" the first child is
    // "01.01".
    const AddedRange desk = AddRange(db, lamps.id, "Desk", "desk");
    ASSERT_EQ(desk.result, AddRangeResult::Added) << prompter.transcript();
    EXPECT_EQ(desk.NewStruct, lamps.code + ".01");
    EXPECT_EQ(*CategoryDirectory(db, desk.NewRangeId), "C:\\Cat\\Lamps\\desk");
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps.id)}, "SubRangeCount"), "1");
    // The stored path has "#" in place of the catalogue's root, so C:\Cat\Lamps\desk is kept as
    // #\Lamps\desk.
    EXPECT_EQ(text("SELECT * FROM tblRangeLocation WHERE Path = ?", {dao::Value("#\\Lamps\\desk")}, "Path"),
              "#\\Lamps\\desk");
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

// Only the name is passed, so clashes with a sibling's directory are not covered here. A name made
// of dots alone counts as a path, whatever its length.
TEST_F(RangeNames, NewDirectoryNameOfAMovedCategory)
{
    struct Row {
        const char* name;
        DirNameResult want;
    };
    const Row rows[] = {
        {"Desk_2", DirNameResult::Accepted},  {"", DirNameResult::Empty},
        {"a\\b", DirNameResult::NotOneDirectory}, {".", DirNameResult::NotOneDirectory},
        {"..", DirNameResult::NotOneDirectory},   {"....", DirNameResult::NotOneDirectory},
        {"desk lamps", DirNameResult::InvalidCharacters},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CheckNewDirectoryName(r.name), r.want);
    }
}

TEST_F(RangeNames, CategoryCodesAreMatchedAsLiterals)
{
    // The four wildcards of a Like pattern (* ? # [) are each put in brackets and then stand for
    // themselves; other characters pass unchanged.
    EXPECT_EQ(LikeLiteral("0A.*1?#[x"), "0A.[*]1[?][#][[]x");
    const Added lamps = add("Lamps");
    const Added desk = add("Desk", &lamps);
    add("Chairs");
    // A damaged code holding wildcards finds only its own children.
    auto row = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps.id)});
    // DAO wants edit before a field is set, and stores the change only at update.
    row.edit();
    row.setField("Structure", "*");
    row.update();
    // Desk keeps the code made from Lamps' old one. Read as a wildcard, "*" would match it, and
    // the list would not be empty.
    EXPECT_TRUE(ChildCategories(db, "*").empty());
    std::vector<std::string> top;
    for (const CategoryNodeRow& r : ChildCategories(db, ""))
        top.push_back(r.Description);
    // Lamps has left the top level with its changed code, and Desk lies a level lower, so Chairs
    // alone remains.
    EXPECT_EQ(top, (std::vector<std::string>{"Chairs"}));
    (void)desk;
}

}  // namespace
}  // namespace orv::organiser
