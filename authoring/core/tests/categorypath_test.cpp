/*
 * Checks how a category id becomes the captions on the way from its top-level ancestor down to
 * itself, read from tblSubRange. Each test gets a new database holding an empty table, and add()
 * fills it row by row. ParentID carries no constraint, so orphans and loops can be stored like
 * sound rows.
 */
#include "authoring/core/categorypath.h"
#include "authoring/core/controlhelpers.h"

#include "platform/testsupport/tempdir.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace orv::core {
namespace {

class CategoryPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = dao::Database::create(dir.windowsPath() + "\\cat.mdb", "");
        db.execute("CREATE TABLE tblSubRange (RangeID INTEGER, ParentID INTEGER, Description TEXT (50), "
                   "CONSTRAINT ThePrimaryKey PRIMARY KEY (RangeID))");
    }

    void add(std::int32_t id, std::int32_t parent, dao::Value description)
    {
        dao::Recordset rs = db.openRecordset("tblSubRange");
        rs.addNew();
        rs.setField("RangeID", id);
        rs.setField("ParentID", parent);
        rs.setField("Description", description);
        rs.update();
    }

    // Declared before db, so it is destroyed after it: the database object goes first, then the
    // folder with its file.
    testing::TempDir dir;
    dao::Database db;
};

TEST_F(CategoryPathTest, WalksUpToTheTopLevel)
{
    add(1, 0, "Lighting");
    add(2, 1, "Lamps");
    add(3, 2, "Brass lamps");
    add(5, 98, "Orphan");  // its parent row is missing
    add(6, 0, dao::Value());  // a name without a value
    add(7, 6, "Child");
    // Damaged data: a loop of two and a category that is its own parent.
    add(10, 11, "A");
    // From 10 the climb meets 11 and then 10 again, where it stops, giving "B\r\nA" with each
    // caption once.
    add(11, 10, "B");
    add(12, 12, "Self");
    // Nine levels, deeper than any tree may be: the lowest seven are shown.
    for (int level = 1; level <= 9; ++level)
        add(20 + level, level == 1 ? 0 : 20 + level - 1, "L" + std::to_string(level));

    // Id 29 climbs through 29 to 23, seven levels, so L1 and L2 drop off the top; 27 has exactly
    // seven and loses nothing.
    const struct {
        std::int32_t id;
        const char* caption;
    } cases[] = {
        {0, ""},
        {1, "Lighting"},
        {3, "Lighting\r\nLamps\r\nBrass lamps"},
        {99, ""},
        {5, "Orphan"},
        {7, "\r\nChild"},
        {10, "B\r\nA"},
        {12, "Self"},
        {29, "L3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8\r\nL9"},
        {27, "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CategoryPathText(db, c.id), c.caption) << c.id;
}

TEST_F(CategoryPathTest, LabelShowsOneLevelPerLine)
{
    add(1, 0, "Lighting");
    add(2, 1, "Lamps");
    QLabel label("old");
    ShowCategoryPath(db, label, 2);
    EXPECT_EQ(label.text(), "Lighting\nLamps");
    ShowCategoryPath(db, label, 0);
    EXPECT_EQ(label.text(), "");
}

TEST_F(CategoryPathTest, DatabaseErrorsReachTheCaller)
{
    db.execute("DROP TABLE tblSubRange");
    EXPECT_THROW(CategoryPathText(db, 1), dao::Error);
    // Id 0 gives its empty text without reading the table, which no longer exists here.
    EXPECT_NO_THROW(CategoryPathText(db, 0));
}

}  // namespace
}  // namespace orv::core
