/*
 * Runs RenumberDuplicateDbNames over a small catalogue in which items share a DbName, and checks
 * the rows, the picture files, the stem counter and the report Rename.txt together. The fixture
 * fixes the identifier and the counter, so each new stem can be worked out by hand. A test stores
 * its items, forces their DbName, puts one-byte files in the category folders and then runs the
 * renumbering. Where a message box is expected, its answer has to be queued before the run.
 */
#include "authoring/items/renumberdbnames.h"

#include "authoring/items/tests/itemcatalogue.h"
#include "authoring/schema/params.h"
#include "platform/testsupport/childprocess.h"
#include "platform/text/lines.h"

namespace orv::items {
namespace {

using Texts = std::vector<std::string>;

class Renumbering : public orv::testing::ItemCatalogueTest {
protected:
    Renumbering() : ItemCatalogueTest(0)
    {
        // A new stem is this identifier followed by the counter: "00_" and "00AZ" give "00_00AZ".
        // The counter runs through digits and then letters, so 00AZ is followed by 00B0, which
        // makes the second new stem test a carry.
        core::appState().CurrentCatalogue.CatIdent = "00_";
        schema::Params(db).setText(schema::params::ProductNumber, "00AZ");
        for (const char* sub : {"Small", "Large", "ExtraLge"})
            paths::createDirectories(std::string("C:\\Cat\\Lamps\\") + sub);
        paths::createDirectories("C:\\Cat\\Other\\Large");
        other = category("Other lamps", "0B");
        // Gives the second category a folder of its own: "#\\Other" is expected to lead to
        // C:\\Cat\\Other, so a test can tell whether files are moved in the folder of the item's
        // own category.
        addRow("tblRangeLocation", {{"Path", "#\\Other"}});
        const std::string location =
            field("SELECT LocationID FROM tblRangeLocation WHERE Path = ?", {dao::Value("#\\Other")}, "LocationID");
        auto range = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(other)});
        range.edit();
        range.setField("LocationID", std::stoi(location));
        range.update();
    }
    std::int32_t itemIn(std::int32_t rangeId, const std::string& partNo, const std::string& dbName)
    {
        // The stem is written over the stored row afterwards, which lets several items be given
        // the same one.
        const std::int32_t id = item(rangeId, partNo);
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(id)});
        rs.edit();
        rs.setField("DbName", dbName);
        rs.update();
        return id;
    }
    static void file(const std::string& path) { paths::writeFileAtomically(path, "x"); }
    std::string dbNameOf(std::int32_t id)
    {
        return field("SELECT DbName FROM tblProduct WHERE ProductID = ?", {dao::Value(id)}, "DbName");
    }
    static Texts report() { return text::decodeTextFile(paths::readFile("C:\\Cat\\Rename.txt")); }
    std::string counter() { return *schema::Params(db).textValue(schema::params::ProductNumber); }

    std::int32_t other = 0;
};

TEST_F(Renumbering, WithoutDuplicatesNothingChangesAndNoReport)
{
    const std::int32_t a = itemIn(lamps, "A", "00_0001");
    itemIn(lamps, "B", "00_0002");
    file("C:\\Cat\\Lamps\\Large\\00_0001.jpg");
    RenumberDuplicateDbNames(db, "C:\\Cat");
    // Neither a report nor a used counter value may be left behind when no stem is shared.
    EXPECT_FALSE(paths::exists("C:\\Cat\\Rename.txt"));
    EXPECT_EQ(dbNameOf(a), "00_0001");
    EXPECT_EQ(counter(), "00AZ");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Three items share a stem: the first two take consecutive new stems and
// move their own category's files; the third keeps the stem.
TEST_F(Renumbering, AllButTheLastOfARunTakeNewStems)
{
    const std::int32_t first = itemIn(other, "A", "00_0007");
    const std::int32_t second = itemIn(lamps, "B", "00_0007");
    const std::int32_t third = itemIn(lamps, "C", "00_0007");
    file("C:\\Cat\\Other\\Large\\00_0007.jpg");
    file("C:\\Cat\\Lamps\\Small\\00_0007.gif");
    file("C:\\Cat\\Lamps\\ExtraLge\\00_0007.JPG");
    file("C:\\Cat\\Lamps\\Large\\00_00071.jpg");  // another stem's file
    RenumberDuplicateDbNames(db, "C:\\Cat");

    EXPECT_EQ(dbNameOf(first), "00_00AZ");
    EXPECT_EQ(dbNameOf(second), "00_00B0");
    EXPECT_EQ(dbNameOf(third), "00_0007");
    EXPECT_EQ(counter(), "00B1");
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Other\\Large\\00_00AZ.jpg"));
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Lamps\\Small\\00_00B0.gif"));
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Lamps\\ExtraLge\\00_00B0.JPG"));
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Lamps\\Large\\00_00071.jpg"));
    // The comparison is exact: lines follow the order of the items, "large" and "small" are
    // spelled in lower case although the folders were created capitalised, and each file keeps the
    // case of its extension.
    EXPECT_EQ(report(), (Texts{
                            "C:\\Cat\\Other\\large\\00_0007.jpg renamed as C:\\Cat\\Other\\large\\00_00AZ.jpg",
                            "C:\\Cat\\Lamps\\small\\00_0007.gif renamed as C:\\Cat\\Lamps\\small\\00_00B0.gif",
                            "C:\\Cat\\Lamps\\ExtraLge\\00_0007.JPG renamed as C:\\Cat\\Lamps\\ExtraLge\\00_00B0.JPG",
                        }));
    // Looks at the raw bytes because report() has already split the text into lines, which hides
    // the CR LF endings.
    const std::string bytes = paths::readFile("C:\\Cat\\Rename.txt");
    EXPECT_NE(bytes.find(".jpg\r\n"), std::string::npos);

    // A second run finds nothing and leaves the report.
    RenumberDuplicateDbNames(db, "C:\\Cat");
    EXPECT_EQ(report().size(), 3u);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The old stem has eight characters and the new one seven. Cutting the old name after seven would
// give "00_00AZ1.jpg", so the folder must list exactly "00_00AZ.jpg".
TEST_F(Renumbering, StemOfEightCharactersKeepsItsExtension)
{
    itemIn(lamps, "A", "00_00071");
    const std::int32_t b = itemIn(lamps, "B", "00_00071");
    file("C:\\Cat\\Lamps\\Large\\00_00071.jpg");
    RenumberDuplicateDbNames(db, "C:\\Cat");
    EXPECT_EQ(dbNameOf(b), "00_00071");
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Lamps\\Large\\00_00AZ.jpg"));
    EXPECT_EQ(paths::listDirectory("C:\\Cat\\Lamps\\Large"), Texts{"00_00AZ.jpg"});
}

TEST_F(Renumbering, RowThatCannotBeUpdatedGetsItsFilesBack)
{
    const std::int32_t a = itemIn(lamps, "A", "00_0007");
    itemIn(lamps, "B", "00_0007");
    file("C:\\Cat\\Lamps\\Large\\00_0007.jpg");
    // Holds the first item's row in edit through a second connection; that is the item due for a
    // new stem, since the last of a run keeps its own. The report of 1 shows that the edit is
    // open, and receive() keeps it open until the run is over.
    orv::testing::Child holder([a](orv::testing::Child& c) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        auto rs = own.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(a)});
        rs.edit();
        c.report(1);
        c.receive();
    });
    ASSERT_EQ(holder.receive(), 1);
    prompter.answerMessage(ui::Answer::OK);
    RenumberDuplicateDbNames(db, "C:\\Cat");
    holder.send(0);
    EXPECT_TRUE(holder.finish());
    EXPECT_EQ(prompter.messageTexts().size(), 1u);
    EXPECT_EQ(dbNameOf(a), "00_0007");
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Lamps\\Large\\00_0007.jpg"));
    // The move that was undone must not stay in the report.
    EXPECT_TRUE(report().empty());
}

TEST_F(Renumbering, ItemWithoutACategoryDirectoryEndsTheRun)
{
    // Unlike the fixture's second category, this one is given no location. The report file already
    // exists when the run stops, but the counter has not moved.
    const std::int32_t lost = category("Lost", "0C");
    itemIn(lost, "A", "00_0007");
    itemIn(lost, "B", "00_0007");
    prompter.answerMessage(ui::Answer::OK);
    RenumberDuplicateDbNames(db, "C:\\Cat");
    EXPECT_EQ(prompter.messageTexts().size(), 1u);
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Rename.txt"));
    EXPECT_EQ(counter(), "00AZ");
}

}  // namespace
}  // namespace orv::items
