#include <gtest/gtest.h>

#include "authoring/categories/inherited.h"
#include "authoring/categories/rangedefaults.h"
#include "authoring/categories/tests/fixture.h"
#include "authoring/core/appstate.h"
#include "platform/dao/error.h"

namespace orv::categories::testing {
namespace {

// A three-level tree Lamps > Desk > Reading and a fourth top category.
class Defaults : public CatalogueTest {
protected:
    Defaults()
    {
        // Puts the open test database into the shared application state as well, since
        // GetParentRangeID is called with an id alone and is handed no database.
        core::appState().CurrentCatalogue.CatDb = db;
        top = add("Lamps");
        mid = add("Desk", &top);
        leaf = add("Reading", &mid);
        other = add("Chairs");
    }

    // Writes the row without going through SaveRangePrice, so the display tests don't depend on
    // the saving code.
    void price(std::int32_t rangeId, const char* price, std::int32_t units)
    {
        auto rs = db.openRecordset("tblRangePrice");
        rs.addNew();
        rs.setField("RangeID", rangeId);
        rs.setField("UnitsID", units);
        rs.setField("Price", price);
        rs.update();
    }
    void size(std::int32_t rangeId, double x, double y, double z)
    {
        auto rs = db.openRecordset("tblRangeSize");
        rs.addNew();
        rs.setField("RangeID", rangeId);
        rs.setField("X", x);
        rs.setField("Y", y);
        rs.setField("Z", z);
        rs.update();
    }
    // Sets the key column alone, which is enough for lookups that are judged by whose row they
    // return.
    void row(const char* table, std::int32_t rangeId)
    {
        auto rs = db.openRecordset(table);
        rs.addNew();
        rs.setField("RangeID", rangeId);
        rs.update();
    }
    // Turns a lookup result into the id of the category that owns the row, or -1 for an empty
    // result, so that a table of expected ids can cover both.
    std::int32_t owner(dao::Recordset rs) { return rs.eof() ? -1 : rs.field("RangeID").toInt(); }

    Added top, mid, leaf, other;
};

TEST_F(Defaults, EachLookupTakesTheNearestRowOnThePathToTheTop)
{
    row("tblRangePrice", top.id);
    row("tblRangeSize", mid.id);
    row("tblRangeSize", top.id);
    row("tblRangeDates", leaf.id);
    row("tblRangeDates", top.id);

    // The walk starts at the category asked for and goes up, never down: leaf takes its size from
    // mid although top has one too, and mid takes its dates from top although leaf below it has a
    // row.
    struct Case {
        dao::Recordset (*lookup)(dao::Database&, std::int32_t);
        std::int32_t asked;
        std::int32_t expected;  // -1: no row
    } cases[] = {
        {GetInheritedRangePrice, leaf.id, top.id},
        {GetInheritedRangePrice, other.id, -1},
        {GetInheritedRangeSize, leaf.id, mid.id},
        {GetInheritedRangeSize, top.id, top.id},
        {GetInheritedRangeDates, leaf.id, leaf.id},
        {GetInheritedRangeDates, mid.id, top.id},
        {GetInheritedRangeCopyright, leaf.id, -1},
        {GetInheritedRangePrice, 0, -1},   // no category selected
        {GetInheritedRangePrice, 999, -1}, // no tblSubRange row ends the walk
    };
    for (const Case& c : cases)
        EXPECT_EQ(owner(c.lookup(db, c.asked)), c.expected) << "asked " << c.asked;
}

TEST_F(Defaults, ALoopInTheParentLinksEndsTheWalk)
{
    auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(top.id)});
    rs.edit();
    // Makes the path run leaf, mid, top, leaf. No category has a price row, so nothing but the
    // detection of the repeat can end the walk.
    rs.setField("ParentID", leaf.id);
    rs.update();
    EXPECT_EQ(owner(GetInheritedRangePrice(db, leaf.id)), -1);
    // Shows that the looping link really was stored, so the -1 above doesn't come from a chain
    // that simply ended.
    EXPECT_EQ(GetParentRangeID(top.id), leaf.id);
}

// The same row reads differently by who asks: top sees its own 1250.5 as "1,250.50", while leaf
// gets the plain number in parentheses. The units travel with the price in both cases, and are
// absent when no row is found.
TEST_F(Defaults, PriceShowsOwnWithCommasAndInheritedPlainInParentheses)
{
    price(top.id, "1250.5", 7);
    const PriceDefault inherited = RangePriceDefault(db, leaf.id);
    EXPECT_EQ(inherited.source, DefaultSource::Inherited);
    EXPECT_EQ(inherited.text, "(1250.5)");
    EXPECT_EQ(inherited.UnitsID, 7);
    EXPECT_EQ(DefaultBackColour(inherited.source), 0xFFFFC0);

    const PriceDefault own = RangePriceDefault(db, top.id);
    EXPECT_EQ(own.source, DefaultSource::Own);
    EXPECT_EQ(own.text, "1,250.50");

    const PriceDefault none = RangePriceDefault(db, other.id);
    EXPECT_EQ(none.source, DefaultSource::None);
    EXPECT_EQ(none.text, "");
    EXPECT_FALSE(none.UnitsID);
}

// A stored 0 is displayed as "0" or "(0)". Three empty texts mean that no row was found on the
// path.
TEST_F(Defaults, SizeShowsEachValueWithCommas)
{
    size(top.id, 1200, 300, 0);
    EXPECT_EQ(RangeSizeDefault(db, leaf.id).texts, (std::array<std::string, 3>{"(1,200)", "(300)", "(0)"}));
    EXPECT_EQ(RangeSizeDefault(db, top.id).texts, (std::array<std::string, 3>{"1,200", "300", "0"}));
    EXPECT_EQ(RangeSizeDefault(db, other.id).texts, (std::array<std::string, 3>{}));
}

TEST_F(Defaults, SavingAPriceStoresTheNumberAndGivesItsText)
{
    struct Case {
        const char* typed;
        double stored;
        const char* shown;
    } cases[] = {
        {"1,250", 1250, "1,250"},
        {"1250.5", 1250.5, "1,250.50"},
        {"0.99", 0.99, "0.99"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveRangePrice(db, mid.id, c.typed, 3), std::optional<std::string>(c.shown)) << c.typed;
        auto rs = db.openRecordset("SELECT * FROM tblRangePrice WHERE RangeID = ?", {dao::Value(mid.id)});
        // 0.99 has no exact binary form, so both sides are narrowed to float; the comparison then
        // holds whether the column keeps single or double precision.
        EXPECT_FLOAT_EQ(static_cast<float>(rs.field("Price").toDouble()), static_cast<float>(c.stored));
        EXPECT_EQ(rs.field("UnitsID").toInt(), 3);
    }
    // The three saves went to the same category, so a single row proves that a second save
    // overwrites the first instead of adding to it.
    EXPECT_EQ(count("SELECT * FROM tblRangePrice"), 1);
    EXPECT_EQ(prompter.messages().size(), 0u);
}

// The price is checked before the units: the first call lacks both and is told about the price.
// Both refusals return no text.
TEST_F(Defaults, PriceRefusalsWriteNothing)
{
    EXPECT_FALSE(SaveRangePrice(db, mid.id, "", std::nullopt));
    EXPECT_FALSE(SaveRangePrice(db, mid.id, "12", std::nullopt));
    ASSERT_EQ(prompter.messages().size(), 2u);
    EXPECT_EQ(prompter.messages()[0].text, "Enter a price");
    EXPECT_EQ(prompter.messages()[1].text, "Select units for price");
    for (const auto& m : prompter.messages()) {
        EXPECT_EQ(m.title, "Default price setup");
        EXPECT_EQ(m.icon, ui::Icon::Critical);
    }
    // A lone comma is no number: the database refuses it and nothing is stored.
    try {
        // The comma passes the check for an empty price, so the refusal comes as an exception from
        // the database and not as a message. The count below shows that no half-filled row is
        // left.
        SaveRangePrice(db, mid.id, ",", 3);
        FAIL() << "a lone comma was stored";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::errc::ConversionError);
    }
    EXPECT_EQ(count("SELECT * FROM tblRangePrice"), 0);
}

// Width and height are required, but an empty depth is saved as 0 and given back as "0". The comma
// in "1,200" is a thousands separator and is gone from the stored number.
TEST_F(Defaults, SizeNeedsWidthAndHeightAndStoresAMissingDepthAsZero)
{
    EXPECT_FALSE(SaveRangeSize(db, mid.id, "1,200", "", ""));
    EXPECT_EQ(prompter.lastMessage().text, "Both X and Y dimensions required");
    EXPECT_EQ(prompter.lastMessage().title, "Default Size Setup");
    EXPECT_EQ(count("SELECT * FROM tblRangeSize"), 0);

    EXPECT_EQ(SaveRangeSize(db, mid.id, "1,200", "300", ""), (std::array<std::string, 3>{"1,200", "300", "0"}));
    auto rs = db.openRecordset("SELECT * FROM tblRangeSize WHERE RangeID = ?", {dao::Value(mid.id)});
    EXPECT_EQ(rs.field("X").toDouble(), 1200);
    EXPECT_EQ(rs.field("Z").toDouble(), 0);
}

TEST_F(Defaults, DeletingAnOwnDefaultUncoversTheAncestorsAndTouchesNoOtherRow)
{
    price(top.id, "10", 1);
    price(mid.id, "20", 1);
    size(mid.id, 1, 2, 3);
    DeleteRangePrice(db, mid.id);
    // Leaf displays an inherited price at this point. The delete must not follow that inheritance
    // and remove an ancestor's row; the one price left at the end is top's.
    DeleteRangePrice(db, leaf.id);  // no own row: nothing happens
    EXPECT_EQ(RangePriceDefault(db, mid.id).text, "(10)");
    DeleteRangeSize(db, mid.id);
    EXPECT_EQ(RangeSizeDefault(db, leaf.id).source, DefaultSource::None);
    EXPECT_EQ(count("SELECT * FROM tblRangePrice"), 1);
}

// The parentheses go around the whole text, even when it has some of its own. Top finds nothing,
// because a row on mid counts for mid and what lies below it.
TEST_F(Defaults, CopyrightOwnOrInheritedInParentheses)
{
    auto rs = db.openRecordset("tblRangeCopyright");
    rs.addNew();
    rs.setField("RangeID", mid.id);
    rs.setField("CopyRight", "(c) Lamps Ltd");
    rs.update();
    EXPECT_EQ(RangeCopyrightDefault(db, leaf.id).text, "((c) Lamps Ltd)");
    EXPECT_EQ(RangeCopyrightDefault(db, mid.id).text, "(c) Lamps Ltd");
    EXPECT_EQ(RangeCopyrightDefault(db, top.id).source, DefaultSource::None);
}

}  // namespace
}  // namespace orv::categories::testing
