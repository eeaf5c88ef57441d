/*
 * Checks what disappears when a catalogue of the old document scheme is reset: the files of linked
 * documents inside the catalogue folder, and the rows of the document tables. Real files in a
 * temporary folder show what was deleted and what was spared. The first test goes through the
 * whole upgrade, the second calls ResetOldDocumentScheme directly for one path out of the folder
 * at a time. Both add a Title column to tblDocument, whose absence afterwards shows that the reset
 * ran.
 */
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

// An old-scheme catalogue in <temp>\cat with documents of the catalogue, of
// a category and of an item; one name climbs out of the catalogue folder and
// one category lies outside it.
TEST(ResetOldDocumentScheme, DeletesLinkedFilesInsideTheCatalogueAndEmptiesTheTables)
{
    UpgradeTestDb t;
    const auto& dir = t.folder();
    const std::string tmp = dir.windowsPath();
    // The three linked files below cat must go. The other three must stay: two lie outside the
    // catalogue, and no document row names unlinked.htm.
    for (const char* file : {"cat/price.htm", "cat/Lamps/lamp.htm", "cat/Lamps/item.htm", "outside.htm",
                             "elsewhere/far.htm", "cat/unlinked.htm"})
        dir.write(file, "x");

    // Category paths are stored with the master machine's drive letter; the
    // reset puts the catalogue's letter in its place.
    const auto onDriveF = [&](const std::string& folder) { return "F" + tmp.substr(1) + "\\" + folder; };
    // Only the drive letter changes, so with a temporary folder C:\tmp this stores
    // F:\tmp\cat\Lamps. The reset can find lamp.htm only after putting the letter back; elsewhere
    // is still outside the catalogue once that is done.
    const int lamps = t.addRow("tblRangeLocation", {{"Path", onDriveF("cat\\Lamps")}}, "LocationID");
    const int elsewhere = t.addRow("tblRangeLocation", {{"Path", onDriveF("elsewhere")}}, "LocationID");
    const int lampsRange =
        t.addRow("tblSubRange", {{"LocationID", lamps}, {"ParentID", 0}, {"Structure", "01"}}, "RangeID");
    const int elsewhereRange =
        t.addRow("tblSubRange", {{"LocationID", elsewhere}, {"ParentID", 0}, {"Structure", "02"}}, "RangeID");
    // The item has no path of its own. Its document is looked for in its category's folder, which
    // is why item.htm lies in cat/Lamps.
    const int item = t.addRow("tblProduct", {{"RangeID", lampsRange}}, "ProductID");

    t.execute("ALTER TABLE tblDocument ADD COLUMN [Title] TEXT (50)");
    // The link table decides the folder a name is joined to: documents 1 and 2 start from the
    // catalogue folder, so "..\outside.htm" ends beside cat, while 3 and 4 start from their
    // category's path.
    const char* names[] = {"price.htm", "..\\outside.htm", "lamp.htm", "far.htm", "item.htm", "gone.htm"};
    for (int id = 1; id <= 6; ++id)
        t.addRow("tblDocument", {{"DocId", id}, {"FileName", names[id - 1]}, {"Title", "old"}});
    t.addRow("tblManuDocs", {{"DocID", 1}});
    t.addRow("tblManuDocs", {{"DocID", 2}});
    t.addRow("tblRangeDocs", {{"RangeID", lampsRange}, {"DocID", 3}});
    t.addRow("tblRangeDocs", {{"RangeID", elsewhereRange}, {"DocID", 4}});
    t.addRow("tblDocumentRef", {{"ProductID", item}, {"DocID", 5}});
    // With no item there is no category and so no folder for gone.htm. The reset must pass over
    // the file without a message and still remove the rows.
    t.addRow("tblDocumentRef", {{"ProductID", item + 100}, {"DocID", 6}});  // its item is gone
    // Set beforehand, so that its absence at the end means the reset removed it.
    Params(t.db).setInt("DocNumber", 7);

    UpgradeDatabase(t.db, tmp + "\\cat\\");

    const auto exists = [&](const char* relative) { return std::filesystem::exists(dir.path() / relative); };
    EXPECT_FALSE(exists("cat/price.htm"));
    EXPECT_FALSE(exists("cat/Lamps/lamp.htm"));
    EXPECT_FALSE(exists("cat/Lamps/item.htm"));
    EXPECT_TRUE(exists("outside.htm"));
    EXPECT_TRUE(exists("elsewhere/far.htm"));
    EXPECT_TRUE(exists("cat/unlinked.htm"));

    // Rows go even where the file was spared, as with documents 2 and 4.
    for (const char* table : {"tblDocument", "tblManuDocs", "tblRangeDocs", "tblDocumentRef"})
        EXPECT_TRUE(t.rows(table, {"DocID"}).empty()) << table;
    EXPECT_FALSE(t.hasColumn("tblDocument", "Title"));
    EXPECT_TRUE(t.hasColumn("tblManuDocs", "DocType"));
    EXPECT_FALSE(Params(t.db).exists("DocNumber"));
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
}

// Links that lead out of the catalogue folder <temp>\cat, one row per way
// out: the reset deletes nothing outside it. Beside the catalogue lie
// "CAT" (differs only in case) and "outside", each with a victim file;
// cat\link leads to outside.
TEST(ResetOldDocumentScheme, DeletesNothingOutsideTheCatalogue)
{
    // Says which table links document 1, and so where its folder comes from: the catalogue itself,
    // or the category's path for both Category and Item.
    enum class Link { Catalogue, Category, Item };
    struct Row {
        const char* what;
        Link link;
        const char* categoryPath;  // below <temp>, on the catalogue's drive unless it starts with "Q:"
        const char* fileName;
    };
    // The paths defeat a simple comparison of beginnings: cat\Lamps\..\..\outside starts with the
    // catalogue's own folder, yet climbs from Lamps to cat to the temporary folder and ends in
    // outside.
    const Row rows[] = {
        {"catalogue document up through ..", Link::Catalogue, "", "..\\outside\\victim.htm"},
        {"catalogue document through a link", Link::Catalogue, "", "link\\victim.htm"},
        {"catalogue document in the case sibling", Link::Catalogue, "", "..\\CAT\\victim.htm"},
        {"category in the case sibling", Link::Category, "CAT", "victim.htm"},
        {"category below a link", Link::Category, "cat\\link", "victim.htm"},
        {"category up through ..", Link::Category, "cat\\Lamps\\..\\..\\outside", "victim.htm"},
        {"category on another drive", Link::Category, "Q:outside", "victim.htm"},
        {"item in the case sibling", Link::Item, "CAT", "victim.htm"},
        {"item below a link", Link::Item, "cat\\link", "victim.htm"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row needs a fresh database and folder, because a reset empties the tables and
        // removes Title.
        UpgradeTestDb t;
        const auto& dir = t.folder();
        const std::string tmp = dir.windowsPath();
        // The file system has to tell cat from CAT. On one that ignores case they are a single
        // folder, and the victim would lie inside the catalogue.
        for (const char* file : {"cat/Lamps/keep.htm", "CAT/victim.htm", "outside/victim.htm"})
            dir.write(file, "x");
        // A relative target counts from the folder that holds the link, so ../outside means the
        // folder beside cat. The cat folder must exist by now, which writing keep.htm has seen to.
        std::filesystem::create_directory_symlink("../outside", dir.path() / "cat/link");

        std::string categoryPath = r.categoryPath;
        // "Q:outside" loses its first two characters and gets the temporary path with the letter Q
        // in front: C:\tmp gives Q:\tmp\outside.
        if (categoryPath.starts_with("Q:"))
            categoryPath = "Q" + tmp.substr(1) + "\\" + categoryPath.substr(2);
        else
            categoryPath = tmp + "\\" + categoryPath;
        const int location = t.addRow("tblRangeLocation", {{"Path", categoryPath}}, "LocationID");
        const int range =
            t.addRow("tblSubRange", {{"LocationID", location}, {"ParentID", 0}, {"Structure", "01"}}, "RangeID");
        const int item = t.addRow("tblProduct", {{"RangeID", range}}, "ProductID");
        t.execute("ALTER TABLE tblDocument ADD COLUMN [Title] TEXT (50)");
        t.addRow("tblDocument", {{"DocId", 1}, {"FileName", r.fileName}, {"Title", "old"}});
        switch (r.link) {
        case Link::Catalogue: t.addRow("tblManuDocs", {{"DocID", 1}}); break;
        case Link::Category: t.addRow("tblRangeDocs", {{"RangeID", range}, {"DocID", 1}}); break;
        case Link::Item: t.addRow("tblDocumentRef", {{"ProductID", item}, {"DocID", 1}}); break;
        }

        ResetOldDocumentScheme(t.db, tmp + "\\cat\\");

        // No document names keep.htm, so it must survive along with both victims.
        for (const char* file : {"cat/Lamps/keep.htm", "CAT/victim.htm", "outside/victim.htm"})
            EXPECT_TRUE(std::filesystem::exists(dir.path() / file)) << file;
        // Without this check, a reset that did nothing at all would pass.
        EXPECT_FALSE(t.hasColumn("tblDocument", "Title")) << "the reset ran";
        EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
    }
}

}  // namespace
}  // namespace orv::schema
