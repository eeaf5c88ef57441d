/*
 * Checks how item data is written to the catalogue database and how the editor's box texts turn
 * into stored values and back. The database tests share one pattern: set up rows, put the category
 * to save into in the global CurrentRange, call the save function, then read the tables back with
 * SQL. SaveProductRecord takes its category from that global, not from an argument, so the tests
 * set CurrentRangeID before calling it. Refusals are seen in two ways, as a scripted message or as
 * an exception. The box text tests at the end work on plain strings and numbers and need no
 * database.
 */
#include "authoring/items/itemrecords.h"

#include <optional>

#include "authoring/base/ownergone.h"
#include "authoring/items/defaulttext.h"

#include "authoring/keywords/tests/catalogue.h"
#include "authoring/schema/params.h"
#include "platform/dao/error.h"

namespace orv::items {
namespace {

class ItemRecords : public orv::testing::CatalogueDbTest {
protected:
    // Reads the code back from the table, so a test sees what was really stored and not a value
    // kept in memory.
    std::string productNumber()
    {
        return field("SELECT StrVal FROM tblParams WHERE Parameter = ?", {dao::Value("ProductNumber")}, "StrVal");
    }
    // Edits the row that the query finds and adds none, so tblParams must already hold a
    // ProductNumber row.
    void setProductNumber(const std::string& code)
    {
        auto rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?", {dao::Value("ProductNumber")});
        rs.edit();
        rs.setField("StrVal", code);
        rs.update();
    }
    // The counter kept in the category's own row, not a count of tblProduct rows. The two can
    // differ, which is why tests check both.
    std::int32_t productCount(std::int32_t rangeId)
    {
        return std::stoi(field("SELECT ProductCount FROM tblSubRange WHERE RangeID = ?", {dao::Value(rangeId)},
                               "ProductCount"));
    }
};

TEST_F(ItemRecords, ProductNumberStepsAsBase36OfFixedWidth)
{
    struct Row { const char* what; const char* from; const char* to; };
    // The digits run 0 to 9, then A to Z. In 00AZ the last Z goes to 0 and carries into the A,
    // giving 00B0. From ZZZZ the carry falls off the front, so the code stays four characters wide
    // and starts again at 0000.
    const Row rows[] = {
        {"last digit", "00A7", "00A8"},
        {"carry", "00AZ", "00B0"},
        {"all Z wraps", "ZZZZ", "0000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        setProductNumber(r.from);
        IncrementProductNumber(db);
        EXPECT_EQ(productNumber(), r.to);
    }
    // Comes last because the rows above need the table. Without it the step must throw instead of
    // passing silently.
    db.execute("DROP TABLE tblParams");
    EXPECT_THROW(IncrementProductNumber(db), dao::Error);
}

TEST_F(ItemRecords, NewItemIsAddedInTheCurrentCategory)
{
    // The last argument is the starting item count: 4 here, so one added item must make it 5.
    const std::int32_t lamps = category("Lamps", "0A", 0, 4);
    categories::CurrentRange().CurrentRangeID = lamps;
    // An id of -1 asks for a new item. The call replaces it with the key of the row it added.
    std::int32_t id = -1;
    // The three sizes cover the three kinds of text: "(1,200)" in brackets is a shown default and
    // is stored as -1, an empty box as 0, and "1,200" as 1200 without its comma. The apostrophe in
    // the name must reach the table unchanged.
    SaveProductRecord(db, "O'Brien's lamp", "Brass lamp", 1, "00_0001", "(1,200)", "", "1,200", 0, id);

    ASSERT_GT(id, 0);
    EXPECT_EQ(productCount(lamps), 5);
    auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(id)});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field("PartNo").toText(), "O'Brien's lamp");
    EXPECT_EQ(rs.field("RangeID").toInt(), lamps);
    EXPECT_EQ(rs.field("URL").toText(), " ");
    EXPECT_EQ(rs.field("DbName").toText(), "00_0001");
    EXPECT_EQ(rs.field("X").toDouble(), -1);
    EXPECT_EQ(rs.field("Y").toDouble(), 0);
    EXPECT_EQ(rs.field("Z").toDouble(), 1200);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemRecords, SavingAnExistingItemRewritesCategoryAndUrlAndCountsNothing)
{
    const std::int32_t lamps = category("Lamps", "0A", 0, 1);
    const std::int32_t other = category("Chairs", "0B", 0, 1);
    std::int32_t id = item(other, "Chair");
    // The item sits in Chairs while Lamps is current, so the save moves its RangeID to Lamps. Both
    // counters must still read 1 afterwards, since only adding an item counts.
    categories::CurrentRange().CurrentRangeID = lamps;
    const std::int32_t before = id;
    SaveProductRecord(db, "Chair", "Wooden chair", 1, "00_0002", "10", "20", "30", 0, id);
    EXPECT_EQ(id, before);
    EXPECT_EQ(field("SELECT RangeID FROM tblProduct WHERE ProductID = ?", {dao::Value(id)}, "RangeID"),
              std::to_string(lamps));
    EXPECT_EQ(field("SELECT URL FROM tblProduct WHERE ProductID = ?", {dao::Value(id)}, "URL"), " ");
    EXPECT_EQ(productCount(lamps), 1);
    EXPECT_EQ(productCount(other), 1);
}

TEST_F(ItemRecords, RefusalsWriteNothing)
{
    const std::int32_t lamps = category("Lamps", "0A", 0, 0);
    categories::CurrentRange().CurrentRangeID = lamps;
    struct Row { const char* what; const char* partNo; const char* shortDesc; const char* message; };
    // Each row leaves just one required text empty, so the message shows which check refused the
    // save.
    const Row cases[] = {
        {"no name", "", "Brass lamp", " Please Enter Catalog Item name "},
        {"no short description", "Lamp", "", " Please Enter Short Description "},
    };
    for (const Row& r : cases) {
        SCOPED_TRACE(r.what);
        // Clears the previous row's messages. Otherwise the comparison of the whole message list
        // would fail on the second row.
        prompter.clear();
        prompter.answerMessage(ui::Answer::OK);
        std::int32_t id = -1;
        SaveProductRecord(db, r.partNo, r.shortDesc, 1, "00_0001", "", "", "", 0, id);
        EXPECT_EQ(id, -1);
        EXPECT_EQ(prompter.messageTexts(), (std::vector<std::string>{r.message}));
        EXPECT_EQ(prompter.lastMessage().title, "");
        EXPECT_EQ(rows("SELECT * FROM tblProduct"), 0);
        EXPECT_EQ(productCount(lamps), 0);
    }
}

// What another program deleted is not written under: a new item in a
// category that is gone and an edit of an item that is gone throw, nothing
// stored, the id handed in unchanged.
TEST_F(ItemRecords, NothingIsStoredUnderARowThatIsGone)
{
    const std::int32_t lamps = category("Lamps", "0A", 0, 0);
    // Category 77 and item 41 were never created. The second case uses an existing category, so
    // only the missing item can cause its exception.
    const struct {
        const char* what;
        std::int32_t range;
        std::int32_t id;
        core::OwnerGone::Kind kind;
        std::int32_t goneId;
    } cases[] = {
        {"new item, category gone", 77, -1, core::OwnerGone::Kind::Category, 77},
        {"edit of an item that is gone", lamps, 41, core::OwnerGone::Kind::Item, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        categories::CurrentRange().CurrentRangeID = c.range;
        std::int32_t id = c.id;
        // Caught by hand because the kind and id carried by the exception are checked too.
        // ADD_FAILURE is reached only when the save did not throw.
        try {
            SaveProductRecord(db, "Lamp", "Brass lamp", 1, "00_0001", "", "", "", 0, id);
            ADD_FAILURE() << "stored";
        } catch (const core::OwnerGone& gone) {
            EXPECT_EQ(gone.kind(), c.kind);
            EXPECT_EQ(gone.id(), c.goneId);
        }
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(rows("SELECT * FROM tblProduct"), 0);
        EXPECT_EQ(productCount(lamps), 0);
        // The exception must not leave a transaction open on the connection.
        EXPECT_FALSE(db.inTransaction());
    }
    EXPECT_EQ(prompter.messages().size(), 0u);
}

TEST_F(ItemRecords, LongDescriptionOneRowPerItem)
{
    SaveLongDescription(db, "first", 5);
    SaveLongDescription(db, "It's the second", 5);
    EXPECT_EQ(rows("SELECT * FROM tblLongDescription WHERE ProductID = 5"), 1);
    EXPECT_EQ(field("SELECT * FROM tblLongDescription WHERE ProductID = 5", {}, "LongDescription"),
              "It's the second");
    DeleteLongDescription(db, 5);
    // The second delete finds no row and must pass quietly.
    DeleteLongDescription(db, 5);
    EXPECT_EQ(rows("SELECT * FROM tblLongDescription"), 0);
}

// A description shown and then rewritten by another program is neither
// stored over nor deleted by the author's save; shown as stored, it is.
TEST_F(ItemRecords, ADescriptionAnotherProgramRewroteIsNotStoredOverOrDeleted)
{
    SaveLongDescription(db, "first", 5);
    core::ShownRow shown;
    shown.take({{"LongDescription", "first"}});
    // Without a ShownRow the save overwrites unconditionally, so this call can play the other
    // program.
    SaveLongDescription(db, "rewritten", 5);
    EXPECT_THROW(DeleteLongDescription(db, 5, shown), core::ChangedByOther);
    EXPECT_THROW(SaveLongDescription(db, "mine", 5, shown), core::ChangedByOther);
    EXPECT_EQ(field("SELECT * FROM tblLongDescription WHERE ProductID = 5", {}, "LongDescription"), "rewritten");

    // Taking the current text as shown makes the same save go through. After it the stored text is
    // "mine", so the delete needs a fresh take as well.
    shown.take({{"LongDescription", "rewritten"}});
    SaveLongDescription(db, "mine", 5, shown);
    EXPECT_EQ(field("SELECT * FROM tblLongDescription WHERE ProductID = 5", {}, "LongDescription"), "mine");
    shown.take({{"LongDescription", "mine"}});
    DeleteLongDescription(db, 5, shown);
    EXPECT_EQ(rows("SELECT * FROM tblLongDescription"), 0);
}

TEST_F(ItemRecords, ProductOptionByComponentOrByChoice)
{
    // The last argument picks how an existing row is found. With true, the second call changes
    // choice 100 to 101 in the same row; with false, the row is looked up by its choice, so 102
    // gets a row of its own.
    SaveProductOption(db, 5, 100, 1, 3, 0, true);
    SaveProductOption(db, 5, 101, 1, 3, -1, true);  // re-points the component's row
    EXPECT_EQ(rows("SELECT * FROM tblOptions WHERE ProductID = 5"), 1);
    EXPECT_EQ(field("SELECT * FROM tblOptions WHERE ProductID = 5", {}, "ChoiceID"), "101");
    EXPECT_EQ(field("SELECT * FROM tblOptions WHERE ProductID = 5", {}, "DefaultFlag"), "-1");

    SaveProductOption(db, 5, 102, 1, 3, 0, false);  // a choice not yet linked: a second row
    SaveProductOption(db, 5, 102, 1, 3, -1, false); // the same choice again: that row
    EXPECT_EQ(rows("SELECT * FROM tblOptions WHERE ProductID = 5"), 2);
    EXPECT_EQ(field("SELECT * FROM tblOptions WHERE ChoiceID = 102", {}, "DefaultFlag"), "-1");
}

TEST(ItemBoxTexts, PricesAndSizes)
{
    struct Row { const char* what; std::string typed; float stored; std::string shown; };
    // Two decimals appear only when there is a fraction: 1250.5 shows as 1,250.50 but 12 as 12. A
    // float cannot hold 19.99 exactly, so the shown text has to be rounded.
    const Row rows[] = {
        {"thousands commas and one decimal", "1,250.5", 1250.5f, "1,250.50"},
        {"whole price", "12", 12.0f, "12"},
        {"single precision of two decimals", "19.99", 19.99f, "19.99"},
        {"no number", "", 0.0f, "0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(StoredPrice(r.typed), r.stored);
        EXPECT_EQ(PriceText(StoredPrice(r.typed)), r.shown);
    }
    EXPECT_EQ(ShownDefault(PriceText(12.5f)), "(12.50)");
    EXPECT_EQ(ShownDefault(SizeText(1200)), "(1,200)");
    EXPECT_TRUE(IsShownDefault("(1,200)"));
    EXPECT_FALSE(IsShownDefault("1,200)"));
}

TEST(ItemBoxTexts, ColourValues)
{
    struct Row { const char* what; std::string text; std::optional<int> want; };
    // Dropping commas blindly would turn "2,55" into a valid 255, so the comma's place matters.
    // "1,000" is well formed but over 255, and 99999999999 does not fit a 32-bit int, yet must
    // give no value instead of a wrapped one.
    const Row rows[] = {
        {"top of the range", "255", 255},
        {"bottom of the range", "0", 0},
        {"leading zeros", "007", 7},
        {"one over", "256", std::nullopt},
        {"far over, no overflow", "99999999999", std::nullopt},
        {"empty", "", std::nullopt},
        {"only a comma", ",", std::nullopt},
        {"not a number", "12a", std::nullopt},
        {"negative", "-1", std::nullopt},
        {"a comma that is no thousands mark", "2,55", std::nullopt},
        {"a thousands mark, over the range", "1,000", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ColourValue(r.text), r.want);
    }
}

TEST(ItemBoxTexts, ParenthesesGoWithTheCaretMovingLeft)
{
    struct Row { const char* what; std::string text; int caret; BoxText want; };
    // In the first row both brackets stand left of the caret, so it moves from 8 to 6 and stays
    // behind the typed 5. For "(x)" the move would take it below 1, where it is held.
    const Row rows[] = {
        {"digit typed at the end", "(12.50)5", 8, {"12.505", 6}},
        {"digit typed after the open bracket", "(312.50)", 2, {"312.50", 1}},
        {"caret never goes below one character", "(x)", 1, {"x", 1}},
        {"nothing to drop", "12", 2, {"12", 2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(StripParentheses(r.text, r.caret), r.want);
    }
}

}  // namespace
}  // namespace orv::items
