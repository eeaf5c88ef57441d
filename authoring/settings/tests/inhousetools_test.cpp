/*
 * Checks the catalogue repairs and the names list against a catalogue database. Tests add the
 * categories, items or locations they need, run one function from inhousetools.h on db, and then
 * compare the stored rows, the written text file or the returned string.
 */
#include "authoring/settings/inhousetools.h"

#include "authoring/keywords/tests/catalogue.h"

namespace orv::utilities {
namespace {

class InHouseTools : public orv::testing::CatalogueDbTest {
protected:
    std::int32_t locate(const std::string& path)
    {
        auto rs = db.openRecordset("tblRangeLocation");
        rs.addNew();
        // Read before update(), while the recordset still stands on the new row.
        const std::int32_t id = rs.field("LocationID").toInt();
        rs.setField("Path", path);
        rs.update();
        return id;
    }
};

TEST_F(InHouseTools, ParentLinksFollowTheCategoryCodes)
{
    const std::int32_t ab = category("Lamps", "AB");
    const std::int32_t cd = category("Desk", "AB.CD", ab);
    const std::int32_t ef = category("Small", "AB.CD.EF", ab);  // names its grandparent
    const std::int32_t lost = category("Lost", "ZZ.QQ", 77);    // no row for ZZ
    // A parent is found by cutting the last part off the code: AB.CD.EF belongs under AB.CD, so
    // its link moves from ab to cd. ZZ.QQ finds no ZZ row and keeps 77.
    RepairParentLinks(db);
    const auto parentOf = [this](std::int32_t id) {
        return field("SELECT * FROM tblSubRange WHERE RangeID = ?", {id}, "ParentID");
    };
    EXPECT_EQ(parentOf(ef), std::to_string(cd));
    EXPECT_EQ(parentOf(cd), std::to_string(ab));
    EXPECT_EQ(parentOf(ab), "0");
    EXPECT_EQ(parentOf(lost), "77");
}

TEST_F(InHouseTools, ProductCountsCountOnlyOwnItems)
{
    // The stale 9 must drop to 0, since the two items hang on the subcategory and are not added up
    // into its parent.
    const std::int32_t ab = category("Lamps", "AB", 0, 9);
    const std::int32_t cd = category("Desk", "AB.CD", ab, 0);
    item(cd, "D1");
    item(cd, "D2");
    CountRangeProducts(db);
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = ?", {ab}, "ProductCount"), "0");
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = ?", {cd}, "ProductCount"), "2");
}

TEST_F(InHouseTools, PathsInsideTheCatalogueBecomeRelative)
{
    paths::setDriveRoot('D', temp.path().string());
    paths::setDriveRoot('E', temp.path().string());
    struct Row {
        const char* stored;
        const char* want;
    };
    // The # stands for the catalogue folder. The match is case-sensitive, so d:\cat stays
    // absolute, and a path already relative is left alone, which lets the tool run twice.
    const Row rows[] = {
        {"D:\\Cat\\Lamps", "#\\Lamps"},
        {"#\\Lamps", "#\\Lamps"},
        {"E:\\Other", "E:\\Other"},
        {"d:\\cat\\Lamps", "d:\\cat\\Lamps"},
    };
    std::vector<std::int32_t> ids;
    for (const Row& r : rows)
        ids.push_back(locate(r.stored));
    StoreRangePathsRelative(db, "D:\\Cat");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(rows[i].stored);
        EXPECT_EQ(field("SELECT * FROM tblRangeLocation WHERE LocationID = ?", {ids[i]}, "Path"), rows[i].want);
    }
    paths::removeDriveRoot('D');
    paths::removeDriveRoot('E');
}

TEST_F(InHouseTools, NamesListQuotesEachValue)
{
    const std::int32_t kitchens = category("Kitchens", "AA");
    const std::int32_t units = category("Units", "AA.BB", kitchens);
    const std::int32_t listed = item(units, "U1");
    item(units, "U2");  // no original drawing
    {
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {listed});
        rs.edit();
        rs.setField("DbName", "00_1A");
        rs.update();
    }
    addRow("tblOriginalDrawing", {{"ProductID", listed}, {"OriginalName", "K100"}});
    std::vector<std::string> shown;
    // One line holds original name, DbName, item name and category path. U2 is left out for lack
    // of an original drawing, and the callback gets the DbName.
    WriteNamesList(db, "C:\\Cat", [&shown](const std::string& name) { shown.push_back(name); });
    EXPECT_EQ(paths::readFile("C:\\Cat\\Names.txt"), "\"K100\" \"00_1A\" \"U1\" \"Kitchens\\Units\"\r\n");
    EXPECT_EQ(shown, std::vector<std::string>{"00_1A"});
}

// A damaged tree (a category that is its own grandparent) still ends.
TEST_F(InHouseTools, CategoryPathEndsOnALoop)
{
    const std::int32_t a = category("A", "AA");
    const std::int32_t b = category("B", "AA.BB", a);
    auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {a});
    rs.edit();
    rs.setField("ParentID", b);
    rs.update();
    // The walk up the parents stops after seven names; an unknown ID gives an empty path.
    EXPECT_EQ(CategoryPathOf(db, b), "B\\A\\B\\A\\B\\A\\B");
    EXPECT_EQ(CategoryPathOf(db, 999), "");
}

}  // namespace
}  // namespace orv::utilities
