/*
 * Checks how choosing a category in one of the seven level boxes fills, shows and hides the others
 * and sets CurrentRange. The fixture wires the fake window's Click to the selection logic, so pick
 * runs it; ResetTopRangeCombo must come first, since it fills box 0, and a pick fills the box
 * below for the next one. Box entries and RangeLevels(level) are parallel lists, so an index in
 * one is good for the other. Several tests first put the window or the data into a wrong state,
 * because a default value would pass without the code having done anything.
 */
#include <gtest/gtest.h>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/levels.h"
#include "authoring/categories/tests/fixture.h"
#include "authoring/core/appstate.h"

namespace orv::categories::testing {
namespace {

using Names = std::vector<std::string>;

// In each case parent and name put together give the path again. The cut comes after the last
// separator, of either kind, that has something behind it; without one, the whole path is the
// name.
TEST(SplitRangePath, ParentWithItsSeparatorAndTheName)
{
    struct Case {
        const char* path;
        const char* parent;
        const char* name;
    } cases[] = {
        {"C:\\Cat\\Kitchens\\Lamps", "C:\\Cat\\Kitchens\\", "Lamps"},
        {"C:/Cat/Lamps", "C:/Cat/", "Lamps"},
        {"C:\\Cat\\Lamps\\", "C:\\Cat\\", "Lamps\\"},  // a closing separator stays with the name
        {"Lamps", "", "Lamps"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const auto [parent, name] = SplitRangePath(c.path);
        EXPECT_EQ(parent, c.parent) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

class Levels : public LevelsTest {};

TEST_F(Levels, EmptyCatalogueShowsOnlyTheTopAddButton)
{
    window.boxes[0].shown = true;
    levels.ResetTopRangeCombo(db);
    EXPECT_FALSE(window.boxes[0].shown);
    EXPECT_TRUE(window.boxes[0].addShown);
    EXPECT_EQ(window.boxCount(0), 0);
}

TEST_F(Levels, TopBoxIsSortedWithoutLetterCaseAndKeepsEachCategory)
{
    const Added banana = add("banana");
    const Added apple = add("Apple");
    const Added cherry = add("cherry");
    const Added apple2 = add("apple");

    levels.ResetTopRangeCombo(db);
    EXPECT_TRUE(window.boxes[0].shown);
    ASSERT_EQ(window.texts(0).size(), 4u);
    EXPECT_EQ(window.texts(0)[2], "banana");
    EXPECT_EQ(window.texts(0)[3], "cherry");
    EXPECT_EQ(window.boxes[0].index, -1);
    // The two apples, in either order, each with its own id and location.
    const auto& list = levels.RangeLevels(0);
    ASSERT_EQ(list.size(), 4u);
    // Entry i of the box and element i of the list must mean the same category: the item data is
    // its LocationID, the text its Description. With two names alike apart from letter case, the
    // ids tell them apart.
    for (int i = 0; i < 4; ++i) {
        const std::int32_t id = list[i].RangeID;
        EXPECT_EQ(window.boxes[0].entries[i].second,
                  std::stoi(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {id}, "LocationID")));
        EXPECT_EQ(window.boxes[0].entries[i].first,
                  text("SELECT * FROM tblSubRange WHERE RangeID = ?", {id}, "Description"));
    }
    EXPECT_NE(list[0].RangeID, list[1].RangeID);
    EXPECT_EQ(list[2].RangeID, banana.id);
    EXPECT_EQ(list[3].Structure, cherry.code);
    (void)apple;
    (void)apple2;
}

TEST_F(Levels, SelectingATopCategoryMakesItCurrent)
{
    const Added kitchens = add("Kitchens");
    {
        // A false count, as Kitchens has no sub-categories; selecting it must count them again and
        // store 0. The block ends the recordset before the selection uses the table.
        auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {kitchens.id});
        rs.edit();
        rs.setField("SubRangeCount", 5);
        rs.update();
    }
    core::appState().CurrentCatalogue.WholeCatalogueSelected = true;
    levels.ResetTopRangeCombo(db);
    // The deeper controls are all switched on so that the selection has to hide them; only the Add
    // button of level 1 may stay, for a first sub-category of Kitchens.
    for (int k = 1; k < LevelCount; ++k)
        window.boxes[k].shown = window.boxes[k].addShown = window.boxes[k].deleteShown = true;

    window.pick(0, "Kitchens");

    const CurrentRangeState& cr = CurrentRange();
    EXPECT_EQ(cr.CurrentRangeID, kitchens.id);
    EXPECT_EQ(cr.TopRangeID, kitchens.id);
    EXPECT_EQ(cr.CurrentRangeName, "Kitchens");
    EXPECT_EQ(cr.CurrentRangeStructure, "01");
    EXPECT_EQ(cr.CurrentLocationID, window.boxes[0].entries[0].second);
    EXPECT_EQ(cr.CurrentRangePath, "C:\\Cat\\Kitchens");
    EXPECT_FALSE(core::appState().CurrentCatalogue.WholeCatalogueSelected);
    EXPECT_TRUE(window.attachmentButtons);
    EXPECT_EQ(window.path, "C:\\Cat\\");
    EXPECT_EQ(window.name, "Kitchens");
    EXPECT_TRUE(window.directoryFound);

    EXPECT_TRUE(window.boxes[1].addShown);
    for (int k = 1; k < LevelCount; ++k) {
        EXPECT_FALSE(window.boxes[k].shown) << k;
        EXPECT_FALSE(window.boxes[k].deleteShown) << k;
        if (k > 1) {
            EXPECT_FALSE(window.boxes[k].addShown) << k;
        }
    }
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {kitchens.id}, "SubRangeCount"), "0");
}

TEST_F(Levels, SelectingHigherUpHidesTheDeeperLevels)
{
    // Kitchens\Lamps\{Desk, Wall, ceiling}; Desk\{Shades\Glass, bulbs}
    const Added kitchens = add("Kitchens");
    const Added lamps = add("Lamps", &kitchens);
    const Added desk = add("Desk", &lamps);
    add("Wall", &lamps);
    add("ceiling", &lamps);
    const Added shades = add("Shades", &desk);
    add("bulbs", &desk);
    add("Glass", &shades);

    levels.ResetTopRangeCombo(db);
    window.pick(0, "Kitchens");
    window.pick(1, "Lamps");
    window.pick(2, "Desk");
    window.pick(3, "Shades");
    window.pick(4, "Glass");
    EXPECT_TRUE(window.boxes[4].shown);
    EXPECT_TRUE(window.boxes[4].deleteShown);
    EXPECT_TRUE(window.boxes[5].addShown);
    EXPECT_EQ(CurrentRange().TopRangeID, kitchens.id);

    // Choosing Desk again goes back up from Glass: box 3 is filled anew without a selection and
    // gets the focus, while levels 4 and deeper lose box, Add and Delete.
    window.pick(2, "Desk");
    for (int k = 4; k < LevelCount; ++k) {
        EXPECT_FALSE(window.boxes[k].shown) << k;
        EXPECT_FALSE(window.boxes[k].addShown) << k;
        EXPECT_FALSE(window.boxes[k].deleteShown) << k;
    }
    EXPECT_TRUE(window.boxes[3].shown);
    EXPECT_TRUE(window.boxes[3].focused);
    EXPECT_TRUE(window.boxes[3].addShown);
    EXPECT_EQ(window.boxes[3].index, -1);
    // Byte order would put Shades before bulbs, as capitals sort first. Shades at index 1 of the
    // box must also be at index 1 of the list.
    EXPECT_EQ(window.texts(3), (Names{"bulbs", "Shades"}));
    EXPECT_EQ(levels.RangeLevels(3)[1].RangeID, shades.id);
    EXPECT_EQ(window.path, "C:\\Cat\\Kitchens\\Lamps\\");
    EXPECT_EQ(window.name, "Desk");
    EXPECT_EQ(CurrentRange().CurrentRangeID, desk.id);

    window.pick(1, "Lamps");
    EXPECT_EQ(window.texts(2), (Names{"ceiling", "Desk", "Wall"}));
    EXPECT_FALSE(window.boxes[3].shown);
    // Only direct sub-categories count: ceiling, Desk and Wall make 3, without those under Desk.
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {lamps.id}, "SubRangeCount"), "3");
}

// A category a refusal found gone leaves its box at once: one beside the
// selection, before or after it, keeps the selection on its entry; the
// selected one leaves its box without a selection and the boxes below it
// empty and hidden. CurrentRange stays as it was; one listed nowhere
// changes nothing.
TEST_F(Levels, AGoneCategoryLeavesItsBox)
{
    // Kitchens\Lamps\{ceiling, Desk, Wall}; Desk\bulbs
    const Added kitchens = add("Kitchens");
    const Added lamps = add("Lamps", &kitchens);
    const Added ceiling = add("ceiling", &lamps);
    const Added desk = add("Desk", &lamps);
    const Added wall = add("Wall", &lamps);
    add("bulbs", &desk);
    struct Case {
        const char* what;
        const Added* gone;
        Names left;       // box 2 afterwards
        int selected;     // its selection afterwards
        bool deeperShown; // the box of Desk's sub-categories
    };
    const Case cases[] = {
        {"before the selection", &ceiling, {"Desk", "Wall"}, 0, true},
        {"after the selection", &wall, {"ceiling", "Desk"}, 1, true},
        {"the selection", &desk, {"ceiling", "Wall"}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DropGoneCategory takes entries from the lists and boxes but leaves the database rows, so
        // this reset and the picks bring back all three entries for each case.
        levels.ResetTopRangeCombo(db);
        window.pick(0, "Kitchens");
        window.pick(1, "Lamps");
        window.pick(2, "Desk");
        ASSERT_TRUE(window.boxes[3].shown);
        const std::size_t clicks = window.clicks.size();

        EXPECT_TRUE(levels.DropGoneCategory(c.gone->id));
        EXPECT_EQ(window.texts(2), c.left);
        // Desk starts at index 1: removing ceiling before it moves it to 0, removing Wall leaves
        // it at 1, and removing Desk itself gives -1.
        EXPECT_EQ(window.boxes[2].index, c.selected);
        ASSERT_EQ(levels.RangeLevels(2).size(), 2u);
        EXPECT_NE(levels.RangeLevels(2)[0].RangeID, c.gone->id);
        EXPECT_NE(levels.RangeLevels(2)[1].RangeID, c.gone->id);
        if (c.selected >= 0) {
            EXPECT_EQ(levels.selectedEntry(2)->Structure, desk.code);
        }
        EXPECT_EQ(window.boxes[3].shown, c.deeperShown);
        EXPECT_EQ(window.boxCount(3), c.deeperShown ? 1 : 0);
        // Moving the selection must not raise a Click, which would run the selection again and
        // refill the boxes below.
        EXPECT_EQ(window.clicks.size(), clicks) << "a Click raised";
        EXPECT_EQ(CurrentRange().CurrentRangeID, desk.id);
    }
    EXPECT_FALSE(levels.DropGoneCategory(4711));
    EXPECT_EQ(window.texts(2), (Names{"ceiling", "Wall"}));
}

TEST_F(Levels, SeventhLevelFillsNoFurtherBox)
{
    Added at = add("L0");
    std::vector<Added> chain{at};
    for (int k = 1; k < LevelCount; ++k)
        chain.push_back(add("L" + std::to_string(k), &chain.back()));
    levels.ResetTopRangeCombo(db);
    for (int k = 0; k < LevelCount; ++k)
        window.pick(k, "L" + std::to_string(k));
    EXPECT_EQ(CurrentRange().CurrentRangeID, chain.back().id);
    // Each category is the first under its parent, so each of the seven parts is 01.
    EXPECT_EQ(CurrentRange().CurrentRangeStructure, "01.01.01.01.01.01.01");
    // The level-6 box keeps its entries and selection; there is no level below.
    EXPECT_TRUE(window.boxes[6].shown);
    EXPECT_EQ(window.texts(6), Names{"L6"});
    EXPECT_EQ(window.boxes[6].index, 0);
}

TEST_F(Levels, MissingDirectoryRowShowsNoDirectory)
{
    const Added kitchens = add("Kitchens");
    CurrentRange().CurrentRangePath = "C:\\Old";
    // Kitchens is the only category, so the row the recordset opens on is its directory; the
    // category's own row stays.
    db.openRecordset("SELECT * FROM tblRangeLocation").deleteRecord();
    levels.ResetTopRangeCombo(db);
    window.path = window.name = "stale";
    window.pick(0, "Kitchens");
    // Without a directory row the category still becomes current, but the path of an earlier
    // selection must not linger, so the seeded old values have to be emptied.
    EXPECT_EQ(CurrentRange().CurrentRangeID, kitchens.id);
    EXPECT_FALSE(window.directoryFound);
    EXPECT_EQ(window.path, "");
    EXPECT_EQ(window.name, "");
    EXPECT_EQ(CurrentRange().CurrentRangePath, "");
}

}  // namespace
}  // namespace orv::categories::testing
