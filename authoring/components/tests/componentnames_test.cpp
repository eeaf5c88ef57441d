/*
 * Checks how components are numbered, named, listed with their default choice and deleted. The
 * cases put rows straight into the tables, call the routines and compare the result code, the
 * listing or the remaining rows. Two number ranges run through all of it: a category's own
 * components take 1 to 255, while those of owner 0, shared by the whole catalogue, start at 256
 * and also appear in a category's listing.
 */
#include "authoring/components/componentnames.h"

#include "authoring/base/ownergone.h"

#include "authoring/keywords/tests/catalogue.h"
#include "platform/testsupport/rows.h"

namespace orv::components {
namespace {

using Texts = std::vector<std::string>;

class ComponentNames : public orv::testing::CatalogueDbTest {
protected:
    // The categories the cases give components to (5 and the others
    // below it).
    ComponentNames() { ::orv::testing::addNumberedRowsUpTo(db, "tblSubRange", "RangeID", 5); }
    // Writes the row directly, without the checks for a taken name or a deleted category that
    // AddComponentRecord makes, so a case can set up any numbering it needs.
    void component(std::int32_t owner, int id, const std::string& name)
    {
        addRow("tblComponentRange", {{"RangeID", owner}, {"ComponentID", id}, {"Description", name}});
    }
    // "text|default|choice|lost" of each listed row.
    Texts listed(std::int32_t top)
    {
        Texts out;
        for (const ComponentListRow& r : ListComponents(db, top))
            out.push_back(r.text + "|" + r.defaultText + "|" + std::to_string(r.defaultChoiceID) + "|" +
                          r.lostMessage);
        return out;
    }
};

TEST_F(ComponentNames, NumberingFillsTheFirstGap)
{
    struct Row { const char* what; std::vector<int> used; std::int32_t owner; std::optional<std::int32_t> want; };
    // All rows work on one database and leave their components behind. Each category row therefore
    // has an owner of its own, and the empty catalogue-wide row has to come before the one that
    // adds 256 and 257.
    const Row rows[] = {
        {"gap at 3", {1, 2, 4}, 7, 3},
        {"gap at 1", {2, 3}, 8, 1},
        {"first of a category", {}, 9, 1},
        {"first catalogue-wide", {}, 0, 256},
        {"catalogue-wide after 256 and 257", {256, 257}, 0, 258},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (int id : r.used)
            component(r.owner, id, "c" + std::to_string(id));
        EXPECT_EQ(NextComponentID(db, r.owner), r.want);
    }
}

TEST_F(ComponentNames, FullCategoryRefusesButCatalogueStillTakes)
{
    {
        // The batch is committed and out of scope before the checks start, since
        // AddComponentRecord runs a transaction of its own.
        dao::Transaction batch(db);
        for (int id = 1; id <= 255; ++id)
            component(5, id, "c" + std::to_string(id));
        batch.commit();
    }
    // With 1 to 255 all taken there is no gap left. NextComponentID answers with an empty
    // optional, which AddComponentRecord turns into OwnerFull without storing anything, so the
    // count stays at 255.
    EXPECT_EQ(NextComponentID(db, 5), std::nullopt);
    EXPECT_EQ(AddComponentRecord(db, 5, "one more").result, ComponentChange::OwnerFull);
    EXPECT_EQ(rows("SELECT * FROM tblComponentRange WHERE RangeID = 5"), 255);
    const AddedComponent wide = AddComponentRecord(db, 0, "one more");
    EXPECT_EQ(wide.result, ComponentChange::Done);
    EXPECT_EQ(wide.ComponentID, 256);
}

// A category another author or program deleted after the window showed it
// takes no component: looked for in the transaction that adds it.
TEST_F(ComponentNames, ACategoryThatIsGoneTakesNoComponent)
{
    {
        // The inner block closes this recordset before the component is added.
        auto gone = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = 5");
        gone.deleteRecord();
    }
    try {
        // The last argument is the category name as the window showed it; the row is gone by now,
        // and the refusal text below quotes this name.
        AddComponentRecord(db, 5, "Door", "Lamps");
        ADD_FAILURE() << "a component stored under a category that is gone";
    } catch (const core::OwnerGone& gone) {
        EXPECT_EQ(gone.refusal("component", "window"),
                  "The category \"Lamps\" has been deleted by another author or program; the component is not "
                  "stored.\r\nWhat you typed stays in the window for you to copy.");
    }
    // The exception must leave no transaction open and no half-stored component behind.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows("SELECT * FROM tblComponentRange"), 0);
    // The catalogue's own components have no category to lose.
    EXPECT_EQ(AddComponentRecord(db, 0, "Door").result, ComponentChange::Done);
}

TEST_F(ComponentNames, NamesAreUniqueWithinTheirOwner)
{
    component(5, 1, "Door");
    // Names are compared without regard to letter case, so "door" clashes with "Door" of the same
    // owner.
    EXPECT_EQ(AddComponentRecord(db, 5, "door").result, ComponentChange::NameTaken);
    EXPECT_EQ(rows("SELECT * FROM tblComponentRange"), 1);

    const AddedComponent wide = AddComponentRecord(db, 0, "Door");
    ASSERT_EQ(wide.result, ComponentChange::Done);
    // The same name under owner 0 is no clash. In the category's listing the catalogue-wide one is
    // told apart by the trailing " **".
    EXPECT_EQ(listed(5), (Texts{"Door|(None)|-1|", "Door **|(None)|-1|"}));

    // A component's own row doesn't count as a clash, so a rename may change nothing but the
    // letter case.
    EXPECT_EQ(RenameComponentRecord(db, 5, 1, "DOOR"), ComponentChange::Done);
    EXPECT_EQ(field("SELECT * FROM tblComponentRange WHERE RangeID = 5", {}, "Description"), "DOOR");
    component(5, 2, "Shelf");
    EXPECT_EQ(RenameComponentRecord(db, 5, 2, "door"), ComponentChange::NameTaken);
    EXPECT_EQ(RenameComponentRecord(db, 5, 9, "Lid"), ComponentChange::RecordLost);
    // The catalogue-wide Door's name is checked among catalogue-wide ones only.
    EXPECT_EQ(RenameComponentRecord(db, 0, 256, "Shelf"), ComponentChange::Done);
}

TEST_F(ComponentNames, DefaultChoicesAndLostOnes)
{
    const std::int32_t top = category("Kitchens", "01");
    const std::int32_t sink = item(top, "SINK-1");
    // Material 40 gets no tblChoices row, yet its default is listed as "Oak": the text comes from
    // the material whose number equals the ChoiceID.
    addRow("tblMaterial", {{"MaterialID", 40}, {"MaterialName", "00_0001"}, {"ShortDescription", "Oak"}});
    addRow("tblChoices", {{"ChoiceID", 41}, {"ChoiceFlag", 4}, {"ProductID", sink}});
    // No item 9999 exists, so this choice is found but what it points to is not.
    addRow("tblChoices", {{"ChoiceID", 42}, {"ChoiceFlag", 4}, {"ProductID", 9999}});
    component(top, 1, "A material");
    component(top, 2, "B item");
    component(top, 3, "C lost choice");
    component(top, 4, "D lost item");
    component(top, 5, "E no default");
    component(0, 256, "F none");
    auto offer = [&](int comp, int choice, int def) {
        addRow("tblMaterialForRange",
               {{"RangeID", top}, {"ComponentID", comp}, {"ChoiceID", choice}, {"DefaultFlag", def}});
    };
    offer(1, 40, 1);
    // The order of the offers matters for component 2: the unflagged 40 is passed over and the
    // flagged 41 is taken, which gives "SINK-1".
    offer(2, 40, 0);
    offer(2, 41, 1);
    offer(2, 40, 1);  // a later default is not looked at
    // Number 77 is neither a material nor a choice, so the loss is reported for the choice itself
    // and not for an item behind it.
    offer(3, 77, 1);
    offer(4, 42, 1);
    offer(5, 40, 0);
    // A lost default looks like no default at all, "(None)" and -1; only the message, which
    // carries the choice number, sets the two apart.
    EXPECT_EQ(listed(top), (Texts{
                               "A material|Oak|40|",
                               "B item|SINK-1|41|",
                               "C lost choice|(None)|-1|Lost Choice Record 77",
                               "D lost item|(None)|-1|Lost Catalog item Record for Choice 42",
                               "E no default|(None)|-1|",
                               "F none **|(None)|-1|",
                           }));
}

TEST_F(ComponentNames, DeletingACatalogueWideComponentReachesEveryCategory)
{
    component(0, 300, "Handle");
    component(5, 44, "Lid");
    // Each owner gets one row per table, the options under products 10, 15 and 16, so the rows of
    // owner 6 are the ones left to count after the deletion.
    for (std::int32_t owner : {0, 5, 6}) {
        addRow("tblComponentKeywords", {{"EntityID", owner}, {"ComponentID", 300}, {"WordID", 1}});
        addRow("tblMaterialForRange", {{"RangeID", owner}, {"ComponentID", 300}, {"ChoiceID", 2}});
        addRow("tblOptions", {{"ProductID", 10 + owner}, {"ComponentID", 300}, {"ChoiceID", 2}, {"RangeID", owner}});
    }
    // Same category but another component: this row has to survive, so the deletion can't go by
    // RangeID alone.
    addRow("tblOptions", {{"ProductID", 20}, {"ComponentID", 44}, {"ChoiceID", 2}, {"RangeID", 5}});
    // Items of two other categories using the catalogue-wide component.
    addRow("tblOptions", {{"ProductID", 31}, {"ComponentID", 300}, {"ChoiceID", 3}, {"RangeID", 0}});
    addRow("tblOptions", {{"ProductID", 32}, {"ComponentID", 300}, {"ChoiceID", 3}, {"RangeID", 0}});

    DeleteComponentRecords(db, 300, 5);

    // Owner 0 and the category given lose their rows; another category's
    // rows of the same number are not this component's.
    for (const char* table : {"tblComponentKeywords", "tblMaterialForRange"})
        EXPECT_EQ(rows(std::string("SELECT * FROM ") + table + " WHERE ComponentID = 300"), 1) << table;
    // Of five options for component 300, products 10, 31 and 32 go with RangeID 0 and product 15
    // with RangeID 5. Product 16 under RangeID 6 is the one that stays.
    EXPECT_EQ(rows("SELECT * FROM tblOptions WHERE ComponentID = 300"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblComponentRange"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblOptions WHERE ComponentID = 44"), 1);
    EXPECT_EQ(AddComponentRecord(db, 0, "Knob").ComponentID, 256);
}

}  // namespace
}  // namespace orv::components
