/*
 * Checks the upkeep of the master catalogue's folder: taking a directory name from a path, writing
 * the list page of catalogues, and deleting the master search files. The list page is built from
 * rows in the master database, but each listed catalogue's own database is opened as well, so the
 * tests create real databases on disk beside the rows. The page's count, its lines and its
 * survival after an error are compared as whole text.
 */
#include "authoring/publishing/mastersearchupkeep.h"

#include <gtest/gtest.h>

#include "authoring/core/mastersearches.h"
#include "authoring/publishing/tests/releasefixture.h"
#include "authoring/schema/blank.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "platform/testsupport/rows.h"

namespace orv::publishing {
namespace {

// A separator at the very end does not count as the split point, so "catalogues\lamps\" gives
// "lamps\" and not an empty name.
TEST(CatalogueDirectoryName, LastComponentKeepsATrailingSeparator)
{
    struct Row {
        const char* what;
        const char* catDir;
        const char* want;
    };
    const Row rows[] = {
        {"below a folder", "catalogues\\lamps", "lamps"},
        {"trailing backslash", "catalogues\\lamps\\", "lamps\\"},
        {"forward slash", "catalogues/lamps", "lamps"},
        {"no separator", "lamps", "lamps"},
        {"empty", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(CatalogueDirectoryName(r.catDir), r.want);
    }
}

class MasterUpkeep : public testing::ReleaseTest {
protected:
    // The list table has to exist before a test adds a catalogue or asks for the page.
    MasterUpkeep() { core::appState().MasterDb.execute(schema::createText(schema::Table::tblCatlogueData)); }

    // A catalogue listed in the master catalogue; its database is made in
    // `folder` unless the folder is not to exist.
    void listed(std::int32_t id, const std::string& name, const std::string& folder, bool made,
                const char* currency = nullptr)
    {
        ::orv::testing::addRow(core::appState().MasterDb, "tblCatlogueData",
                               {{"ManufacturerID", id}, {"CatalogueName", name}, {"DbName", "cat.mdb"},
                                {"Directory", folder}});
        if (!made)
            return;
        paths::createDirectories(folder);
        schema::buildStandardDatabase(folder + "\\cat.mdb");
        if (currency) {
            dao::Database cat = dao::Database::open(folder + "\\cat.mdb", false, false, dao::defaultConnect());
            schema::Params(cat).write(schema::params::CurrencySymbol, currency);
        }
    }
    std::string page() { return paths::readFile("C:\\Master\\manulist.htm"); }

    StatusLine status;
};

TEST_F(MasterUpkeep, WriteManuListCountsOnlyTheLinesItWrites)
{
    EXPECT_EQ(WriteManuList(core::appState().MasterDb, status), 0);  // nothing listed: no page
    EXPECT_FALSE(paths::exists("C:\\Master\\manulist.htm"));
    EXPECT_EQ(status.text, "manulist");

    listed(7, "Lamps", "C:\\Cats\\Lamps", true, "$");
    listed(8, "Beds", "C:\\Gone\\Beds", false);
    listed(9, "Chairs", "C:\\Cats\\Chairs", true);
    listed(10, "Desks", "C:\\Cats\\Desks\\", true, "");
    // Four catalogues are listed, but the folder of Beds does not exist, so it gets no line and is
    // not counted.
    EXPECT_EQ(WriteManuList(core::appState().MasterDb, status), 3);
    // Lines are sorted by name, not by id, and the directory name is in lower case. A catalogue
    // without a currency setting ends after the directory, as Chairs does; one with an empty
    // setting still gets the comma, as Desks does.
    EXPECT_EQ(page(), "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\nCOUNT = 3\r\n"
                      "9,\"Chairs\",chairs\r\n10,\"Desks\",desks\\,\r\n7,\"Lamps\",lamps,$\r\n</BODY>\r\n");

    // A catalogue whose database cannot be opened for another reason stops
    // the page, and the old page stays whole.
    const std::string before = page();
    // Here the folder and the file both exist, so the catalogue is not skipped the way Beds was:
    // the open itself fails and the error reaches the caller.
    listed(11, "Attic", "C:\\Cats\\Attic", false);
    paths::createDirectories("C:\\Cats\\Attic");
    paths::writeFileAtomically("C:\\Cats\\Attic\\cat.mdb", "not a database");
    EXPECT_THROW(WriteManuList(core::appState().MasterDb, status), dao::Error);
    EXPECT_EQ(page(), before);
}

TEST_F(MasterUpkeep, DeletingTheMasterSearchesKeepsTheFolder)
{
    DeleteMasterSearches();  // nothing there: nothing to do
    // The sub-folder shows that the deletion takes files and leaves directories standing.
    paths::createDirectories("C:\\Master\\_all_\\FlatFileDb\\sub");
    paths::writeFileAtomically("C:\\Master\\_all_\\FlatFileDb\\tblkeyword.tbl", "x");
    paths::writeFileAtomically("C:\\Master\\manulist.htm", "x");
    DeleteMasterSearches();
    // Lists files only, because the sub-folder is expected to remain.
    EXPECT_TRUE(paths::listDirectory(core::masterSearchesDirectory(), "*.*", paths::Files).empty());
    EXPECT_TRUE(paths::isDirectory("C:\\Master\\_all_\\FlatFileDb\\sub"));
    EXPECT_FALSE(paths::exists("C:\\Master\\manulist.htm"));
}

}  // namespace
}  // namespace orv::publishing
