/*
 * Checks how category codes are handed out and how category names, location rows and directories
 * are handled. Each parent code has a counter, a parameter named "R" plus that code, which holds
 * the next child code to give; "00" stands for the top level. The tests set up categories with add
 * or put a counter in a chosen state with setParam, call one function, then read back rows,
 * counters and directories. Many of them also look at prompter, so that a message box nobody
 * expected fails the test.
 */
#include <gtest/gtest.h>

#include "authoring/base/ownergone.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/categories/tests/fixture.h"
#include "platform/paths/paths.h"

namespace orv::categories::testing {
namespace {

using ui::Icon;

class RangeCodes : public CatalogueTest {};

TEST_F(RangeCodes, FirstCategoryAndFirstChildOfAnEmptyCatalogue)
{
    // The category takes "01" from R00, which moves on to "02", and gets a counter of its own,
    // R01, that starts at its first child code "01.01".
    const Added kitchens = add("Kitchens");
    EXPECT_EQ(kitchens.code, "01");
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {kitchens.id}, "ParentID"), "0");
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {kitchens.id}, "SaleKey"), "1");
    EXPECT_EQ(param("R00"), "02");
    EXPECT_EQ(param("R01"), "01.01");

    const Added bathrooms = add("Bathrooms");
    EXPECT_EQ(bathrooms.code, "02");
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {kitchens.id}, "SubRangeCount"), "0")
        << "a top-level category counts in no parent";

    const Added lamps = add("Lamps", &kitchens);
    EXPECT_EQ(lamps.code, "01.01");
    EXPECT_EQ(param("R01"), "01.02");
    EXPECT_EQ(param("R01.01"), "01.01.01");
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {lamps.id}, "ParentID"),
              std::to_string(kitchens.id));
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {kitchens.id}, "SubRangeCount"), "1");
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(RangeCodes, ParentWithoutCounterStartsAtItsFirstCode)
{
    // R00 is set only to show that giving out a code below "0A" leaves the top-level counter
    // alone. There is no counter R0A yet, so "0A.01" is given and "0A.02" stored.
    setParam("R00", "05");
    EXPECT_EQ(AllocateRangeCode(db, "0A"), "0A.01");
    EXPECT_EQ(param("R0A"), "0A.02");
    EXPECT_EQ(param("R0A.01"), "0A.01.01");
    EXPECT_EQ(param("R00"), "05");
}

// One counter step: stored is the counter's value before the call, handedOut the code returned,
// storedAfter the value left for the next call.
struct CounterCase {
    const char* parent;
    const char* stored;
    const char* handedOut;
    const char* storedAfter;
};

class CounterSteps : public CatalogueTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterSteps, HandsOutTheStoredCodeAndStoresItsSuccessor)
{
    const CounterCase& c = GetParam();
    const std::string counter = std::string("R") + c.parent;
    setParam(counter, c.stored);
    EXPECT_EQ(AllocateRangeCode(db, c.parent), c.handedOut);
    EXPECT_EQ(param(counter), c.storedAfter);
    // The code handed out gets its own counter as well: giving out "09" leaves R09 at "09.01".
    EXPECT_EQ(param(std::string("R") + c.handedOut), std::string(c.handedOut) + ".01");
}

// Each position counts 0 to 9 and then A to Z, so "0A" follows "09" and "10" follows "0Z". After
// "ZZ" the last part wraps to "00" while the parent's prefix stays.
INSTANTIATE_TEST_SUITE_P(RangeCodes, CounterSteps,
                         ::testing::Values(CounterCase{"00", "09", "09", "0A"},
                                           CounterCase{"00", "0Z", "0Z", "10"},
                                           CounterCase{"00", "ZZ", "ZZ", "00"},
                                           CounterCase{"01", "01.0Z", "01.0Z", "01.10"},
                                           CounterCase{"01", "01.ZZ", "01.ZZ", "01.00"},
                                           // a sub-level may use "00"
                                           CounterCase{"01", "01.00", "01.00", "01.01"},
                                           // the top level never gets "00"
                                           CounterCase{"00", "00", "01", "02"},
                                           // a damaged counter starts again at the first code
                                           CounterCase{"01", "7", "01.01", "01.02"},
                                           CounterCase{"01", "02.05", "01.01", "01.02"}));

TEST_F(RangeCodes, WrappedCounterSkipsCodesInUse)
{
    const Added a = add("A");  // 01
    const Added b = add("B");  // 02
    add("C");                  // 03
    // Puts the counter on its last code, so that the next call has to wrap and search from the
    // start.
    setParam("R00", "ZZ");
    EXPECT_EQ(AllocateRangeCode(db, "00"), "ZZ");
    // "00" is reserved, 01 to 03 are taken.
    EXPECT_EQ(AllocateRangeCode(db, "00"), "04");
    EXPECT_EQ(param("R00"), "05");

    const Added a1 = add("A1", &a);  // 01.01
    add("A2", &a);                   // 01.02
    // Moves the counter back onto a code that is taken. The search passes 01.01 and 01.02, which
    // A1 and A2 hold, and the counter ends one past the code given.
    setParam("R01", "01.01");
    EXPECT_EQ(AllocateRangeCode(db, a.code), "01.03");
    EXPECT_EQ(param("R01"), "01.04");
    (void)b;
    (void)a1;
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(RangeCodes, ExistingCounterOfTheNewCodeIsReportedAndLeftAsItIs)
{
    // No category holds "07", only a counter named after it. Such a code is not skipped like one
    // in use: the call gives an empty code and a message.
    setParam("R00", "07");
    setParam("R07", "07.0C");
    EXPECT_EQ(AllocateRangeCode(db, "00"), "");
    EXPECT_EQ(prompter.lastMessage().text, "Problem In parameters; New Range ID already exists07");
    EXPECT_EQ(param("R07"), "07.0C");
    // The counter moves on although no code was given, so the next call tries "08" instead of
    // failing on "07" again.
    EXPECT_EQ(param("R00"), "08");
}

TEST_F(RangeCodes, NoCodeBelowTheSeventhLevel)
{
    // The parent already has seven parts, so a child would need an eighth. The call answers with
    // an empty code and one message, and creates no counter.
    EXPECT_EQ(AllocateRangeCode(db, "01.01.01.01.01.01.01"), "");
    EXPECT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(param("R01.01.01.01.01.01.01"), "<none>");
    // A parent of six parts may still have a child, which shows that the limit lies exactly at
    // seven.
    EXPECT_EQ(AllocateRangeCode(db, "01.01.01.01.01.01"), "01.01.01.01.01.01.01");
}

TEST_F(RangeCodes, CodeHelpers)
{
    EXPECT_EQ(CodeDepth("01"), 1);
    EXPECT_EQ(CodeDepth("01.03.0A"), 3);
    // The top level adds no prefix, so its pattern is just the two wildcard characters; any other
    // parent puts its code and a dot before them.
    EXPECT_EQ(ChildPattern("00"), "??");
    EXPECT_EQ(ChildPattern("01.03"), "01.03.??");
    // A child is exactly one level below its parent and uses upper-case letters: "0a" is refused
    // for its case, "01.01.01" because it lies two levels below "01".
    EXPECT_TRUE(IsChildCode("0A", "00"));
    EXPECT_TRUE(IsChildCode("01.0Z", "01"));
    EXPECT_FALSE(IsChildCode("0a", "00"));
    EXPECT_FALSE(IsChildCode("02.01", "01"));
    EXPECT_FALSE(IsChildCode("01.01.01", "01"));
}

TEST_F(RangeCodes, AMissingParentRowTakesNoSubCategory)
{
    std::int32_t id = 0;
    // No category has the id 999. The throw must come before the id is set or a row is stored, so
    // both are checked afterwards.
    EXPECT_THROW(WriteSubRangeRecord(db, id, 0, 999, "05.01", 1, "Orphan"), core::OwnerGone);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(count("SELECT * FROM tblSubRange"), 0);
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(RangeCodes, SiblingNamesCompareWithoutLetterCase)
{
    const Added kitchens = add("Kitchens");
    const Added kitchen = add("Kitchen", &kitchens);
    add("Lamps", &kitchens);

    // The last argument is the id of a category to leave out of the comparison; 0 leaves out none,
    // as for a new category.
    EXPECT_FALSE(CheckSiblingCategoryName(db, "kitchen", kitchens.id, 0));
    const auto& box = prompter.lastMessage();
    EXPECT_EQ(box.text, "Category Of Same Name Exists at this level\r\nchoose a different name");
    EXPECT_EQ(box.title, "Create a Category");
    EXPECT_EQ(box.icon, Icon::Critical);

    prompter.clear();
    // Without its own id left out, a category that changes only its letter case would clash with
    // itself.
    EXPECT_TRUE(CheckSiblingCategoryName(db, "KITCHEN", kitchens.id, kitchen.id)) << "renaming itself";
    EXPECT_TRUE(CheckSiblingCategoryName(db, "Kitchen", 0, 0)) << "another level";
    EXPECT_TRUE(CheckSiblingCategoryName(db, "Sinks", kitchens.id, 0));
    EXPECT_EQ(prompter.calls().size(), 0u);
}

TEST_F(RangeCodes, LocationRowIsStoredRelativeAndEveryMissingDirectoryCreated)
{
    // Neither A nor B exists yet, so both levels have to be created. The row keeps "#" in place of
    // the catalogue's directory C:\Cat.
    const std::int32_t id = CreateRangeLocation(db, "C:\\Cat\\A\\B", "www");
    EXPECT_NE(id, 0);
    EXPECT_TRUE(dirExists("C:\\Cat\\A\\B"));
    EXPECT_EQ(text("SELECT * FROM tblRangeLocation WHERE LocationID = ?", {id}, "Path"), "#\\A\\B");
    EXPECT_EQ(text("SELECT * FROM tblRangeLocation WHERE LocationID = ?", {id}, "RangeURL"), "www");

    // Existing directories are no failure; an empty component ends the walk.
    EXPECT_NE(CreateRangeLocation(db, "C:\\Cat\\A\\B", ""), 0);
    EXPECT_NE(CreateRangeLocation(db, "C:\\Cat\\D\\\\E", ""), 0);
    EXPECT_TRUE(dirExists("C:\\Cat\\D"));
    EXPECT_FALSE(dirExists("C:\\Cat\\D\\E"));
    EXPECT_FALSE(dirExists("C:\\E"));
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(RangeCodes, DirectoryFailureIsReportedWithTheRowsId)
{
    // A plain file named F stands where the walk needs a directory, so G cannot be created below
    // it.
    temp.write("Cat/F", "a file where a directory should go");
    const std::int32_t id = CreateRangeLocation(db, "C:\\Cat\\F\\G", "");
    // The location row is stored before the directories are made and stays when they fail, so the
    // caller still gets a usable id.
    EXPECT_NE(id, 0);
    EXPECT_EQ(count("SELECT * FROM tblRangeLocation WHERE LocationID = ?", {id}), 1);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().title, "Create Directory");
    EXPECT_EQ(prompter.lastMessage().icon, Icon::Exclamation);
    EXPECT_TRUE(prompter.lastMessage().text.ends_with("\rC:\\Cat\\F\\G")) << prompter.lastMessage().text;

    // A step out of the catalogue is refused before anything is created.
    prompter.clear();
    CreateRangeLocation(db, "C:\\Cat\\..\\..\\Out", "");
    EXPECT_EQ(prompter.messages().size(), 1u);
    EXPECT_FALSE(paths::exists("C:\\Out"));
}

TEST_F(RangeCodes, RenameAndCounterRemoval)
{
    const Added a = add("Old");
    UpdateRangeDescription(db, a.id, "New", core::ShownRow{});
    EXPECT_EQ(text("SELECT * FROM tblSubRange WHERE RangeID = ?", {a.id}, "Description"), "New");
    // An id without a row leads to a message that names it, not to an exception.
    UpdateRangeDescription(db, 4711, "Ghost", core::ShownRow{});
    EXPECT_EQ(prompter.lastMessage().text, "Couldn't find range 4711");

    // Only the category's own counter goes. R00 keeps "02", so removing R01 does not by itself
    // bring the code "01" back.
    DeleteRangeCodeParam(db, a.code);
    EXPECT_EQ(param("R01"), "<none>");
    EXPECT_EQ(param("R00"), "02");
}

}  // namespace
}  // namespace orv::categories::testing
