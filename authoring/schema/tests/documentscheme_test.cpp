#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "authoring/schema/documentscheme.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tests/upgradetestdb.h"
#include "authoring/schema/upgrade.h"

namespace orv::schema {
namespace {

using testing::UpgradeTestDb;

TEST(LiesInsideFolder, OnlyEntriesBelowTheFolder)
{
    struct Case {
        const char* folder;
        const char* path;
        bool inside;
    };
    const Case cases[] = {
        {"E:\\Cat\\", "E:\\Cat\\price.htm", true},
        {"E:\\Cat", "e:/cat/Lamps/lamp.htm", true},
        {"E:\\", "E:\\price.htm", true},
        {"E:\\Cat\\", "E:\\Cat\\", false},
        {"E:\\Cat\\", "E:\\Cat\\..\\price.htm", false},
        {"E:\\Cat\\", "E:\\Cat\\Lamps\\..\\..\\Other\\x.htm", false},
        {"E:\\Cat\\", "E:\\Catalogue\\x.htm", false},
        {"E:\\Cat\\", "F:\\Cat\\x.htm", false},
        {"E:\\Cat\\", "\\Cat\\x.htm", false},
        {"E:\\Cat\\", "ELamps\\x.htm", false},
        {"E:\\Cat\\", "E:\\Cat\\Lamps\\.\\lamp.htm", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(liesInsideFolder(c.folder, c.path), c.inside) << c.folder << " " << c.path;
}

// An old-scheme catalogue in <temp>\cat with documents of the catalogue, of
// a category and of an item; one name climbs out of the catalogue folder and
// one category lies outside it.
TEST(ResetOldDocumentScheme, DeletesLinkedFilesInsideTheCatalogueAndEmptiesTheTables)
{
    UpgradeTestDb t;
    const auto& dir = t.folder();
    const std::string tmp = dir.windowsPath();
    for (const char* file : {"cat/price.htm", "cat/Lamps/lamp.htm", "cat/Lamps/item.htm", "outside.htm",
                             "elsewhere/far.htm", "cat/unlinked.htm"})
        dir.write(file, "x");

    // Category paths are stored with the master machine's drive letter; the
    // reset puts the catalogue's letter in its place.
    const auto onDriveF = [&](const std::string& folder) { return "F" + tmp.substr(1) + "\\" + folder; };
    const int lamps = t.addRow("tblRangeLocation", {{"Path", onDriveF("cat\\Lamps")}}, "LocationID");
    const int elsewhere = t.addRow("tblRangeLocation", {{"Path", onDriveF("elsewhere")}}, "LocationID");
    const int lampsRange =
        t.addRow("tblSubRange", {{"LocationID", lamps}, {"ParentID", 0}, {"Structure", "01"}}, "RangeID");
    const int elsewhereRange =
        t.addRow("tblSubRange", {{"LocationID", elsewhere}, {"ParentID", 0}, {"Structure", "02"}}, "RangeID");
    const int item = t.addRow("tblProduct", {{"RangeID", lampsRange}}, "ProductID");

    t.execute("ALTER TABLE tblDocument ADD COLUMN [Title] TEXT (50)");
    const char* names[] = {"price.htm", "..\\outside.htm", "lamp.htm", "far.htm", "item.htm", "gone.htm"};
    for (int id = 1; id <= 6; ++id)
        t.addRow("tblDocument", {{"DocId", id}, {"FileName", names[id - 1]}, {"Title", "old"}});
    t.addRow("tblManuDocs", {{"DocID", 1}});
    t.addRow("tblManuDocs", {{"DocID", 2}});
    t.addRow("tblRangeDocs", {{"RangeID", lampsRange}, {"DocID", 3}});
    t.addRow("tblRangeDocs", {{"RangeID", elsewhereRange}, {"DocID", 4}});
    t.addRow("tblDocumentRef", {{"ProductID", item}, {"DocID", 5}});
    t.addRow("tblDocumentRef", {{"ProductID", item + 100}, {"DocID", 6}});  // its item is gone
    Params(t.db).setInt("DocNumber", 7);

    UpgradeDatabase(t.db, tmp + "\\cat\\");

    const auto exists = [&](const char* relative) { return std::filesystem::exists(dir.path() / relative); };
    EXPECT_FALSE(exists("cat/price.htm"));
    EXPECT_FALSE(exists("cat/Lamps/lamp.htm"));
    EXPECT_FALSE(exists("cat/Lamps/item.htm"));
    EXPECT_TRUE(exists("outside.htm"));
    EXPECT_TRUE(exists("elsewhere/far.htm"));
    EXPECT_TRUE(exists("cat/unlinked.htm"));

    for (const char* table : {"tblDocument", "tblManuDocs", "tblRangeDocs", "tblDocumentRef"})
        EXPECT_TRUE(t.rows(table, {"DocID"}).empty()) << table;
    EXPECT_FALSE(t.hasColumn("tblDocument", "Title"));
    EXPECT_TRUE(t.hasColumn("tblManuDocs", "DocType"));
    EXPECT_FALSE(Params(t.db).exists("DocNumber"));
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
}

}  // namespace
}  // namespace orv::schema
