/*
 * Checks the entries that fill component and category lists, each pairing a text with an id in
 * itemData. Tests add rows to the fixture's catalogue database, call one filler and compare the
 * whole list, so a missing, extra or doubled entry fails. Component rows tie an id to a category,
 * with RangeID 0 standing for the whole catalogue, and option rows tie an item to the components
 * it uses.
 */
#include "authoring/components/listfillers.h"

#include <algorithm>

#include "authoring/keywords/tests/catalogue.h"

namespace orv::components {
namespace {

using core::ListEntries;

class ListFillers : public orv::testing::CatalogueDbTest {
protected:
    void component(std::int32_t rangeId, int id, const std::string& name)
    {
        auto rs = db.openRecordset("tblComponentRange");
        rs.addNew();
        rs.setField("RangeID", rangeId);
        rs.setField("ComponentID", id);
        rs.setField("Description", name);
        rs.update();
    }
    void option(std::int32_t productId, std::int32_t rangeId, int componentId, int choiceId)
    {
        auto rs = db.openRecordset("tblOptions");
        rs.addNew();
        rs.setField("ProductID", productId);
        rs.setField("RangeID", rangeId);
        rs.setField("ComponentID", componentId);
        rs.setField("ChoiceID", choiceId);
        rs.update();
    }
};

TEST_F(ListFillers, ComponentsOfACategoryAndTheCatalogue)
{
    const std::int32_t kitchens = category("Kitchens", "0A");
    const std::int32_t other = category("Bathrooms", "0B");
    component(kitchens, 1, "Shelf");
    component(kitchens, 2, "Door");
    component(0, 300, "Handle");
    component(other, 3, "Basin");

    // The rows went in as Shelf, Door, Handle, so this order shows sorting by text. The RangeID 0
    // component is listed too, marked with " **", while Basin stays out because it belongs to
    // another category.
    EXPECT_EQ(RangeComponentEntries(db, kitchens),
              (ListEntries{{"Door", 2}, {"Handle **", 300}, {"Shelf", 1}}));
}

TEST_F(ListFillers, ComponentsOfAnItemOnceEach)
{
    const std::int32_t kitchens = category("Kitchens", "0A");
    component(kitchens, 1, "Worktop");
    component(kitchens, 2, "Door");
    component(0, 300, "Handle");
    const std::int32_t unit = item(kitchens, "Unit");
    option(unit, kitchens, 2, 11);
    option(unit, kitchens, 1, 12);
    // Component 2 now has two options that differ only in choice, 11 and 13, yet Door may appear
    // once.
    option(unit, kitchens, 2, 13);
    option(unit, 0, 300, 14);
    option(unit, kitchens, 9, 15);  // its component record is gone

    EXPECT_EQ(ProductComponentEntries(db, unit),
              (ListEntries{{"Door", 2}, {"Handle **", 300}, {"Worktop", 1}}));
    // No option row names this item id, so the list is empty.
    EXPECT_EQ(ProductComponentEntries(db, unit + 1), ListEntries{});
}

TEST_F(ListFillers, CategoriesByCode)
{
    const std::int32_t a = category("Kitchens", "0A");
    const std::int32_t b = category("Bathrooms", "0B");
    const std::int32_t a1 = category("Units", "0A.01", a);
    const std::int32_t a2 = category("Tops", "0A.02", a);
    category("Doors", "0A.01.01", a1);
    category("Taps", "0B.01", b);

    // The pattern matches codes of exactly two characters: 0A and 0B fit, 0A.01 does not.
    ListEntries top = RangeEntriesByStructure(db, "??");
    // Sorting by id keeps the check free of the order the filler returns; the expected lists rely
    // on ids rising as categories are created.
    std::sort(top.begin(), top.end(), [](auto& x, auto& y) { return x.itemData < y.itemData; });
    EXPECT_EQ(top, (ListEntries{{"Kitchens", a}, {"Bathrooms", b}}));

    auto children = ChildRangeEntries(db, a);
    ASSERT_TRUE(children);
    std::sort(children->begin(), children->end(), [](auto& x, auto& y) { return x.itemData < y.itemData; });
    EXPECT_EQ(*children, (ListEntries{{"Units", a1}, {"Tops", a2}}));
    // A category without children gives an empty list, which differs from the missing value
    // returned below for an unknown id.
    EXPECT_EQ(ChildRangeEntries(db, a2), ListEntries{});
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();

    // The answer has to be queued before the call that shows the message.
    prompter.answerMessage(ui::Answer::OK);
    EXPECT_FALSE(ChildRangeEntries(db, 999));
    EXPECT_EQ(prompter.messageTexts(), (std::vector<std::string>{"Lost Category Record"}));
}

}  // namespace
}  // namespace orv::components
