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

// The write goes to a row another handle changed after it was shown: the
// other change stands, the author's change is stored beside it.
TEST(ShownRow, WriteKeepsWhatChangedInTheFileMeanwhile)
{
    testing::TempDir dir;
    const std::string file = dir.windowsPath() + "\\rows.mdb";
    dao::Database db = dao::Database::create(file, dao::defaultConnect());
    db.execute("CREATE TABLE tblItem (ItemID LONG PRIMARY KEY, Caption TEXT(50), Note TEXT(50), Width DOUBLE)");
    {
        dao::Recordset rs = db.openRecordset("tblItem");
        rs.addNew();
        rs.setField("ItemID", 1);
        rs.setField("Caption", "Desk lamp");
        rs.setField("Note", "brass");
        rs.setField("Width", 30.0);
        rs.update();
    }
    ShownRow row;
    row.take({{"Caption", "Desk lamp"}, {"Note", "brass"}, {"Width", 30.0}});

    dao::Database other = dao::Database::open(file, false, false, dao::defaultConnect());
    {
        dao::Recordset theirs = other.openRecordset("SELECT * FROM tblItem WHERE ItemID = ?", {dao::Value(1)});
        theirs.edit();
        theirs.setField("Caption", "Reading lamp");
        theirs.setField("Width", 35.0);
        theirs.update();
    }

    dao::Recordset rs = db.openRecordset("SELECT * FROM tblItem WHERE ItemID = ?", {dao::Value(1)});
    rs.edit();
    // The author changed the note and the width; the caption box still shows
    // the old caption.
    EXPECT_EQ(row.write(rs, {{"Caption", "Desk lamp"}, {"Note", "steel"}, {"Width", 40.0}}), 2u);
    rs.update();
    rs.close();
    dao::Recordset after = db.openRecordset("SELECT * FROM tblItem WHERE ItemID = ?", {dao::Value(1)});
    EXPECT_EQ(after.field("Caption").toText(), "Reading lamp");
    EXPECT_EQ(after.field("Note").toText(), "steel");
    EXPECT_EQ(after.field("Width").toDouble(), 40.0);  // the author's value wins for the same field
    after.close();

    // A row being added takes every field, whatever was shown.
    dao::Recordset added = db.openRecordset("tblItem");
    added.addNew();
    added.setField("ItemID", 2);
    row.store(added, {{"Caption", "Desk lamp"}, {"Note", "brass"}, {"Width", 30.0}});
    added.close();
    dao::Recordset second = db.openRecordset("SELECT * FROM tblItem WHERE ItemID = ?", {dao::Value(2)});
    ASSERT_FALSE(second.eof());
    EXPECT_EQ(second.field("Caption").toText(), "Desk lamp");
    EXPECT_EQ(second.field("Note").toText(), "brass");

    // An edit with nothing changed stores nothing and lets the row go: the
    // other handle can edit it at once.
    second.edit();
    row.store(second, {{"Caption", "Desk lamp"}, {"Note", "brass"}, {"Width", 30.0}});
    EXPECT_EQ(second.editMode(), dao::EditMode::None);
    dao::Recordset theirs = other.openRecordset("SELECT * FROM tblItem WHERE ItemID = ?", {dao::Value(2)});
    EXPECT_NO_THROW(theirs.edit());
    theirs.cancelUpdate();
}

}  // namespace
}  // namespace orv::core
