/*
 * Checks how an item's components and their material choices become list files that items can
 * share. GetComponentListFile writes one record per component, holding its description, its number
 * and the reference of its material list; GetMaterialListFile makes that second list and is also
 * called directly. A list equal to an earlier one returns the earlier reference instead of a new
 * file, so the order of calls within a test decides the expected numbers. The BadChoice tests make
 * the first material list fail and check that the component list stops with it.
 */
#include "authoring/publishing/componentlists.h"

#include <gtest/gtest.h>

#include "authoring/publishing/tests/publishingfixture.h"

namespace orv::publishing {
namespace {

class ComponentLists : public testing::PublishingTest {
protected:
    ComponentLists()
    {
        lamps = category("Lamps", "0A");
        paths::createDirectories("C:\\Cat\\Lamps\\Desk\\small");
        // The "#" takes the place of the catalogue folder C:\Cat, so this row names the folder
        // created above, without its "small" part.
        deskLocation = locationRow("#\\Lamps\\Desk");
    }

    void component(std::int32_t rangeId, std::int32_t componentId, const std::string& description)
    {
        // A rangeId of 0 defines the component for the whole catalogue, another value for that
        // category.
        addRow("tblComponentRange", {{"RangeID", rangeId}, {"ComponentID", componentId}, {"Description", description}});
    }
    void option(std::int32_t productId, std::int32_t componentId, std::int32_t choiceId, std::int32_t rangeId = 0)
    {
        addRow("tblOptions",
               {{"ProductID", productId}, {"ComponentID", componentId}, {"ChoiceID", choiceId}, {"RangeID", rangeId}});
    }
    void material(std::int32_t id, const std::string& name, const std::string& shortDescription)
    {
        addRow("tblMaterial", {{"MaterialID", id}, {"MaterialName", name}, {"ShortDescription", shortDescription}});
    }
    void map(std::int32_t id, const std::string& fileName, int fileType, std::int32_t locationId)
    {
        // fileType decides the extension when no picture is found: 3 gives jpg, 1 gives bmp and 7
        // gives none. A locationId of 0 means the maps folder.
        addRow("tblMaterialPart", {{"MaterialID", id},
                                   {"MapType", 1},
                                   {"FileName", fileName},
                                   {"FileType", fileType},
                                   {"LocationID", locationId}});
    }
    void colour(std::int32_t id, int red, int green, int blue)
    {
        addRow("tblColour", {{"MaterialID", id}, {"AmbDifSpec", 1}, {"Red", red}, {"Green", green}, {"Blue", blue}});
    }
    // An item whose component 1 ("Door") offers the choices given.
    std::int32_t doorItem(const std::string& partNo, std::initializer_list<std::int32_t> choices)
    {
        // This adds option rows alone; the test must add the component row for "Door" itself, or
        // the item has no component to list.
        const std::int32_t id = item(lamps, partNo);
        for (const std::int32_t choice : choices)
            option(id, 1, choice);
        return id;
    }

    std::int32_t lamps = 0;
    std::int32_t deskLocation = 0;
};

TEST_F(ComponentLists, MaterialRecords)
{
    material(12, "Oak", "Oak veneer");
    map(12, "Oak", 3, deskLocation);
    // The map row says FileType 3, which would give jpg; the expected gif shows that a picture
    // found on disk decides both folder and extension.
    paths::writeFileAtomically("C:\\Cat\\Lamps\\Desk\\small\\oak.gif", "GIF89a");
    material(13, "Red", "Red");
    colour(13, 255, 0, 0);
    material(15, "Pine", "Pine");
    map(15, "pine", 3, deskLocation);
    material(16, "Birch", "Birch");
    map(16, "birch", 1, 0);
    material(17, "Ash", "Ash");
    map(17, "ash", 7, deskLocation);
    component(0, 1, "Door");
    // Choice 14 has no material, map or colour row. That is no failure: it is listed as LOST in
    // black, and the choices after it still follow.
    const std::int32_t lamp = doorItem("L1", {12, 13, 14, 15, 16, 17});

    EXPECT_EQ(GetMaterialListFile(builder, lamp, 1), "m1");
    expectSucceeded();
    const std::vector<std::string> want = {
        "oak,I,\"Oak veneer\",lamps/desk/small,gif,12",  // found only as a GIF in the small folder
        "red,M,\"Red\",FF0000,,13",                      // a colour
        "LOST,M,\"Lost Material\",000000,,14",           // neither
        "pine,I,\"Pine\",lamps/desk,jpg,15",             // no picture: FileType 3
        "birch,I,\"Birch\",maps,bmp,16",                 // location 0: the maps folder
        "ash,I,\"Ash\",lamps/desk,,17",                  // no picture, unknown FileType
    };
    EXPECT_EQ(lines("Searches\\MatLists\\M1.htm"), want);
}

TEST_F(ComponentLists, EqualListsShareFiles)
{
    for (const std::int32_t id : {12, 13, 14})
        material(id, "m" + std::to_string(id), "M" + std::to_string(id));
    component(0, 1, "Door");
    component(0, 2, "Handle");
    const std::int32_t first = doorItem("L1", {12, 13});
    option(first, 2, 12);
    option(first, 2, 13);
    // The twin offers the same door choices in reverse order, 13 before 12, and must still count
    // as equal.
    const std::int32_t twin = doorItem("L2", {13, 12});
    option(twin, 2, 12);
    option(twin, 2, 13);
    const std::int32_t other = doorItem("L3", {12, 14});
    option(other, 2, 12);
    option(other, 2, 13);

    EXPECT_EQ(GetComponentListFile(builder, first), "c1");
    EXPECT_EQ(GetComponentListFile(builder, twin), "c1");   // equal components and choices
    EXPECT_EQ(GetComponentListFile(builder, other), "c2");  // same components, another choice
    expectSucceeded();
    // Both components of the first item offer 12 and 13: one material list.
    EXPECT_EQ(records("Searches\\CompList\\C1.htm"),
              (std::vector<Fields>{{"Door", "1", "m1"}, {"Handle", "2", "m1"}}));
    EXPECT_EQ(records("Searches\\CompList\\C2.htm"),
              (std::vector<Fields>{{"Door", "1", "m2"}, {"Handle", "2", "m1"}}));
    // The three items have six component choices lists between them, but two distinct ones: 12
    // with 13 is M1, and 12 with 14 is M2.
    EXPECT_FALSE(exists("Searches\\CompList\\C3.htm"));
    EXPECT_FALSE(exists("Searches\\MatLists\\M3.htm"));
}

TEST_F(ComponentLists, ComponentsOfTheCategoryAndTheCatalogue)
{
    // Component 1 is defined for the catalogue and for the category: listed
    // twice. Component 3 is offered without a choice: an empty reference.
    component(0, 1, "Door");
    component(lamps, 1, "Door");
    component(0, 3, "Shade");
    material(12, "oak", "Oak");
    const std::int32_t lamp = item(lamps, "L1");
    option(lamp, 1, 12, lamps);
    // Added directly because option() always stores a ChoiceID, and this row must have none.
    addRow("tblOptions", {{"ProductID", lamp}, {"ComponentID", 3}, {"RangeID", 0}});

    EXPECT_EQ(GetComponentListFile(builder, lamp), "c1");
    const auto doors = records("Searches\\CompList\\C1.htm");
    // ASSERT rather than EXPECT, because the lines below index the records.
    ASSERT_EQ(doors.size(), 3u);
    EXPECT_EQ(doors[0], (Fields{"Door", "1", "m1"}));
    EXPECT_EQ(doors[1], (Fields{"Door", "1", "m1"}));
    EXPECT_EQ(doors[2][0], "Shade");
}

// Only the rows of the option's category and the catalogue's count; the
// list goes by description, letter case aside.
TEST_F(ComponentLists, RowsOfOtherCategoriesAreLeftOut)
{
    component(lamps + 100, 1, "Door of another category");
    // Added before "Apron" and with a lower component number, so the expected order can come from
    // neither insertion nor number.
    component(lamps, 1, "door");
    component(0, 4, "Apron");
    material(12, "oak", "Oak");
    const std::int32_t lamp = item(lamps, "L1");
    option(lamp, 1, 12, lamps);
    option(lamp, 4, 12, lamps);

    EXPECT_EQ(GetComponentListFile(builder, lamp), "c1");
    const auto rows = records("Searches\\CompList\\C1.htm");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "Apron");
    EXPECT_EQ(rows[1][0], "door");
}

TEST_F(ComponentLists, ItemWithoutComponentsGetsNoFile)
{
    const std::int32_t plain = item(lamps, "L1");
    option(plain, 9, 12);  // no tblComponentRange row for component 9
    EXPECT_EQ(GetComponentListFile(builder, plain), "");
    // Component 4 has no option row for this item, so there is no material list and no error
    // either.
    EXPECT_EQ(GetMaterialListFile(builder, plain, 4), "");
    expectSucceeded();
    EXPECT_TRUE(paths::listDirectory("C:\\Cat\\Searches\\CompList").empty());
    // The counter holds the next number to give, so 1 means that none was used.
    EXPECT_EQ(builder.ComponentListNumber, 1);
}

// Bad input in the first component's choices: the failure rule, and the
// second component's material list is never written.
class BadChoice : public ComponentLists {
protected:
    BadChoice()
    {
        // Choice 13 has no rows yet; each test adds the ones that make it fail. The second
        // component's choice 14 is valid, so a missing M2 can only come from stopping early.
        component(0, 1, "Door");
        component(0, 2, "Handle");
        material(14, "ash", "Ash");
        lamp = doorItem("L1", {13});
        option(lamp, 2, 14);
    }
    void expectStopped()
    {
        EXPECT_EQ(GetComponentListFile(builder, lamp), "");
        expectFailed();
        EXPECT_FALSE(exists("Searches\\MatLists\\M2.htm"));
        // The failed list has used number 1; a value of 3 would mean that the second component's
        // list was begun as well.
        EXPECT_EQ(builder.MaterialListNumber, 2);
    }
    std::int32_t lamp = 0;
};

TEST_F(BadChoice, ColourRowWithoutMaterialRow)
{
    // A colour row without its material row is an error, unlike a choice with no rows at all,
    // which is listed as LOST.
    colour(13, 1, 2, 3);
    expectStopped();
}

TEST_F(BadChoice, MapPartWithoutMaterialRow)
{
    // Location 0 needs no location row, which leaves the absent material row as the cause of the
    // failure.
    map(13, "oak", 3, 0);
    expectStopped();
}

TEST_F(BadChoice, MapPartWhoseLocationIsMissing)
{
    material(13, "oak", "Oak");
    // No location row has the number 999, and unlike 0 it does not fall back to the maps folder.
    map(13, "oak", 3, 999);
    expectStopped();
}

TEST_F(BadChoice, MatListsNameTakenByAPlainFile)
{
    material(13, "oak", "Oak");
    // The folder has to go before a plain file can take its name. The material row is in order, so
    // here it is the writing of the list that fails.
    paths::removeDirectory("C:\\Cat\\Searches\\MatLists");
    paths::writeFileAtomically("C:\\Cat\\Searches\\MatLists", "not a folder");
    expectStopped();
}

}  // namespace
}  // namespace orv::publishing
