#include "authoring/base/shownrow.h"

#include <gtest/gtest.h>

#include "platform/dao/database.h"
#include "platform/testsupport/tempdir.h"

namespace orv::core {
namespace {

using Fields = ShownRow::Fields;

TEST(ShownRow, ValuesCompareAsStored)
{
    const struct {
        dao::Value a, b;
        bool same;
    } cases[] = {
        {dao::Value(), dao::Value(), true},
        {dao::Value(), dao::Value(""), false},
        {dao::Value(), dao::Value(0), false},
        {dao::Value("Lamp"), dao::Value("Lamp"), true},
        {dao::Value("Lamp"), dao::Value("lamp"), false},
        {dao::Value("Lamp"), dao::Value("Lamp "), false},
        {dao::Value("12"), dao::Value(12), false},
        {dao::Value(12), dao::Value(12.0), true},
        {dao::Value(-1), dao::Value(-1.0), true},
        {dao::Value(1200.0), dao::Value(1200.5), false},
        // A price read back in single precision equals the typed double.
        {dao::Value(19.99f), dao::Value(19.99), true},
        {dao::Value(19.99f), dao::Value(19.98), false},
        {dao::Value(true), dao::Value(-1), true},
        {dao::Value(false), dao::Value(0), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameStoredValue(c.a, c.b), c.same) << dao::debugText(c.a) << " / " << dao::debugText(c.b);
        EXPECT_EQ(sameStoredValue(c.b, c.a), c.same) << dao::debugText(c.b) << " / " << dao::debugText(c.a);
    }
}

TEST(ShownRow, OnlyWhatDiffersFromTheShownValuesIsChanged)
{
    const Fields shown = {{"PartNo", "Desk lamp"}, {"ShortDescription", "Brass"}, {"X", -1.0}, {"Kind", 1}};
    const struct {
        const char* what;
        Fields edited;
        Fields changed;
    } cases[] = {
        {"nothing edited", shown, {}},
        {"one field", {{"PartNo", "Desk lamp"}, {"ShortDescription", "Steel"}, {"X", -1.0}, {"Kind", 1}},
         {{"ShortDescription", "Steel"}}},
        {"names without regard to case", {{"partno", "Desk lamp"}, {"SHORTDESCRIPTION", "Brass"}}, {}},
        {"a field never shown", {{"PartNo", "Desk lamp"}, {"DbName", "00_1"}}, {{"DbName", "00_1"}}},
        {"an emptied box", {{"ShortDescription", ""}, {"X", 0.0}}, {{"ShortDescription", ""}, {"X", 0.0}}},
    };
    ShownRow row;
    row.take(shown);
    for (const auto& c : cases)
        EXPECT_EQ(row.changed(c.edited), c.changed) << c.what;

    // Nothing shown (a new row): everything is written.
    row.forget();
    EXPECT_FALSE(row.holds());
    EXPECT_EQ(row.changed(shown), shown);
}

// One row of tblItem, shown by one handle and changed by another handle of
// the same file, as a second program would.
class ShownRowWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.windowsPath() + "\\rows.mdb";
        db = dao::Database::create(file, dao::defaultConnect());
        db.execute("CREATE TABLE tblItem (ItemID LONG PRIMARY KEY, Caption TEXT(50), Note TEXT(50), Width DOUBLE, "
                   "Price DOUBLE)");
        other = dao::Database::open(file, false, false, dao::defaultConnect());
    }
    // The row as it stands before each case.
    void reset()
    {
        dao::Recordset rs = db.openRecordset("tblItem");
        for (; !rs.eof(); rs.moveNext())
            rs.deleteRecord();
        rs.addNew();
        for (const auto& [name, value] : shownFields)
            rs.setField(name, value.kind() == dao::Value::Kind::Text && name == "Price" ? dao::Value(9.5) : value);
        rs.setField("ItemID", 1);
        rs.update();
    }
    void theirs(const Fields& fields)
    {
        if (fields.empty())
            return;
        dao::Recordset rs = other.openRecordset("SELECT * FROM tblItem WHERE ItemID = ?", {dao::Value(1)});
        rs.edit();
        for (const auto& [name, value] : fields)
            rs.setField(name, value);
        rs.update();
    }
    std::string stored(const char* name)
    {
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblItem WHERE ItemID = ?", {dao::Value(1)},
                                             dao::RecordsetType::Snapshot);
        return rs.isNull(name) ? std::string() : rs.field(name).toText();
    }
    // The author's Update of the boxes `mine` over the row shown.
    std::vector<Clash> update(const ShownRow& row, const Fields& mine)
    {
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblItem WHERE ItemID = ?", {dao::Value(1)});
        rs.edit();
        try {
            row.store(rs, mine);
        } catch (const ChangedByOther& e) {
            EXPECT_EQ(e.row(), &row);
            EXPECT_EQ(rs.editMode(), dao::EditMode::None) << "the pending edit is let go";
            return e.clashes();
        }
        return {};
    }
    // The fields clashing at the author's Update of the boxes `boxes` with
    // the values of `typed` put in them.
    std::vector<std::string> clashingAt(const ShownRow& row, Fields boxes, const Fields& typed)
    {
        for (const auto& [name, value] : typed)
            for (auto& f : boxes)
                if (f.first == name)
                    f.second = value;
        std::vector<std::string> clashing;
        for (const Clash& c : update(row, boxes))
            clashing.push_back(c.field);
        return clashing;
    }

    testing::TempDir dir;
    std::string file;
    dao::Database db, other;
    // As the window shows them: the price as its box's text.
    const Fields shownFields = {{"Caption", "Desk lamp"}, {"Note", "brass"}, {"Width", 30.0}, {"Price", "9.50"}};
};

// Another program's change and the author's: a field only one of them
// changed is stored, the other's change stands; a field both changed to
// different values stores nothing of the row and names the field with the
// value stored now and the author's, as the field stores them.
TEST_F(ShownRowWrite, AFieldBothChangedIsAClashAndNothingIsStored)
{
    struct Row {
        const char* what;
        Fields theirs, mine;  // the author's changes over the shown fields
        std::vector<std::string> clashing;
        // After the Update: Caption, Note, Width, Price as stored.
        std::vector<std::string> after;
    };
    const Row rows[] = {
        {"nobody changed anything", {}, {}, {}, {"Desk lamp", "brass", "30", "9.5"}},
        {"other fields: both kept", {{"Caption", "Reading lamp"}}, {{"Note", "steel"}},
         {}, {"Reading lamp", "steel", "30", "9.5"}},
        {"the same field, the same value", {{"Width", 40.0}}, {{"Width", 40.0}, {"Note", "steel"}},
         {}, {"Desk lamp", "steel", "40", "9.5"}},
        {"the same field, other values", {{"Width", 35.0}}, {{"Width", 40.0}, {"Note", "steel"}},
         {"Width"}, {"Desk lamp", "brass", "35", "9.5"}},
        {"a box's text compares as the field stores it", {}, {{"Price", "9.5"}, {"Note", "steel"}},
         {}, {"Desk lamp", "steel", "30", "9.5"}},
        {"a typed price over a stored change", {{"Price", 11.0}}, {{"Price", "12.50"}},
         {"Price"}, {"Desk lamp", "brass", "30", "11"}},
        {"a price typed, the other changed the caption", {{"Caption", "Reading lamp"}}, {{"Price", "12.50"}},
         {}, {"Reading lamp", "brass", "30", "12.5"}},
        {"letter case is a change", {{"Caption", "desk lamp"}}, {{"Caption", "Desk Lamp"}},
         {"Caption"}, {"desk lamp", "brass", "30", "9.5"}},
        {"two fields of both",
         {{"Caption", "Hall lamp"}, {"Note", "iron"}},
         {{"Caption", "Wall lamp"}, {"Note", "steel"}},
         {"Caption", "Note"}, {"Hall lamp", "iron", "30", "9.5"}},
        {"the other emptied a field the author changed", {{"Note", dao::Value()}}, {{"Note", "steel"}},
         {"Note"}, {"Desk lamp", "", "30", "9.5"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        reset();
        ShownRow row;
        row.take(shownFields);
        theirs(r.theirs);
        EXPECT_EQ(clashingAt(row, shownFields, r.mine), r.clashing);
        EXPECT_EQ((std::vector<std::string>{stored("Caption"), stored("Note"), stored("Width"), stored("Price")}),
                  r.after);
    }
}

// Where a box shows no plain image of the stored value (an inherited width
// "(600)" for the stored -1, an empty depth for Null), the window gives the
// values it read with the snapshot, and the stored row is compared with
// those.
TEST_F(ShownRowWrite, TheValuesReadWithTheSnapshotAreWhatTheStoredRowIsComparedWith)
{
    const Fields boxes = {{"Caption", "Desk lamp"}, {"Width", "(600)"}, {"Note", ""}};
    const Fields read = {{"Caption", "Desk lamp"}, {"Width", -1.0}, {"Note", dao::Value()}};
    struct Row {
        const char* what;
        Fields theirs, mine;
        std::vector<std::string> clashing;
        std::string width, note;  // as stored after
    };
    const Row rows[] = {
        {"nobody else changed them", {}, {{"Width", 700.0}, {"Note", "steel"}}, {}, "700", "steel"},
        {"the other set a width", {{"Width", 650.0}}, {{"Width", 700.0}, {"Note", "steel"}}, {"Width"}, "650", ""},
        {"the other wrote a note", {{"Note", "brass"}}, {{"Width", 700.0}, {"Note", "steel"}}, {"Note"}, "-1", "brass"},
        {"the other's change is not the author's field", {{"Note", "brass"}}, {{"Width", 700.0}}, {}, "700", "brass"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        reset();
        theirs({{"Width", -1.0}, {"Note", dao::Value()}});
        ShownRow row;
        row.take(boxes, read);
        theirs(r.theirs);
        EXPECT_EQ(clashingAt(row, boxes, r.mine), r.clashing);
        EXPECT_EQ(stored("Width"), r.width);
        EXPECT_EQ(stored("Note"), r.note);
    }
}

// A clash names the values as the field stores them; the author's choice to
// store over it takes the stored values as shown, so the next Update stores
// the author's, unless the other program changed the field again meanwhile.
TEST_F(ShownRowWrite, StoringOverAClashTakesTheStoredValuesAsShown)
{
    reset();
    ShownRow row;
    row.take(shownFields);
    theirs({{"Price", 11.0}});
    Fields mine = shownFields;
    mine[3].second = "12.50";
    mine[1].second = "steel";
    std::vector<Clash> clashes = update(row, mine);
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_EQ(clashes[0].field, "Price");
    EXPECT_EQ(clashes[0].shown, dao::Value(9.5));
    EXPECT_EQ(clashes[0].stored, dao::Value(11.0));
    EXPECT_EQ(clashes[0].mine, dao::Value(12.5));
    EXPECT_EQ(stored("Note"), "brass");

    // Changed again before the author's answer is stored: asked again.
    row.overwrite(clashes);
    theirs({{"Price", 11.5}});
    clashes = update(row, mine);
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_EQ(clashes[0].stored, dao::Value(11.5));
    EXPECT_EQ(stored("Price"), "11.5");

    row.overwrite(clashes);
    EXPECT_TRUE(update(row, mine).empty());
    EXPECT_EQ(stored("Price"), "12.5");
    EXPECT_EQ(stored("Note"), "steel");

    // The question and the clipboard's text, in the window's words.
    const ClashWords words{[](std::string_view f) {
                               return f == "Price" ? std::string("Default price") : std::string(f);
                           },
                           [](std::string_view, const dao::Value& v) {
                                 return v.isNull() ? std::string("nothing") : v.toText() + " $";
                             }};
    const std::vector<Clash> two = {{"Price", 9.5, 11.0, 12.5}, {"Note", "brass", dao::Value(), "steel"}};
    EXPECT_EQ(clashQuestion("the item \"desk lamp\"", two, words),
              "This record has been changed by another user since you started editing it: the item \"desk lamp\".\r\n"
              "\r\nDefault price: stored now 11 $, yours 12.5 $\r\nNote: stored now nothing, yours steel $\r\n\r\n"
              "Store yours over it?\r\nNo shows the stored values and puts yours on the clipboard, to paste.");
    EXPECT_EQ(clashQuestion("the item 7", {two[1]}),
              "This record has been changed by another user since you started editing it: the item 7.\r\n"
              "\r\nNote: stored now (none), yours steel\r\n\r\n"
              "Store yours over it?\r\nNo shows the stored values and puts yours on the clipboard, to paste.");
    EXPECT_EQ(clashCopy(two, words), "Default price: 12.5 $\r\nNote: steel $");
}

// A row being added takes every field, whatever was shown; an edit with
// nothing changed stores nothing and lets the row go.
TEST_F(ShownRowWrite, ANewRowTakesEverythingAnUnchangedEditNothing)
{
    reset();
    ShownRow row;
    row.take(shownFields);
    theirs({{"Caption", "Reading lamp"}});
    dao::Recordset added = db.openRecordset("tblItem");
    added.addNew();
    added.setField("ItemID", 2);
    row.store(added, {{"Caption", "Desk lamp"}, {"Note", "brass"}, {"Width", 30.0}});
    added.close();
    dao::Recordset second = db.openRecordset("SELECT * FROM tblItem WHERE ItemID = ?", {dao::Value(2)});
    ASSERT_FALSE(second.eof());
    EXPECT_EQ(second.field("Caption").toText(), "Desk lamp");
    EXPECT_EQ(second.field("Note").toText(), "brass");

    second.edit();
    row.store(second, {{"Caption", "Desk lamp"}, {"Note", "brass"}, {"Width", 30.0}});
    EXPECT_EQ(second.editMode(), dao::EditMode::None);
    dao::Recordset theirsRow = other.openRecordset("SELECT * FROM tblItem WHERE ItemID = ?", {dao::Value(2)});
    EXPECT_NO_THROW(theirsRow.edit());
    theirsRow.cancelUpdate();
}

}  // namespace
}  // namespace orv::core
