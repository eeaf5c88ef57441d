/*
 * Prepares and completes installations in temporary folders and checks what they leave in the
 * settings, in the drive mapping and on disk. The results are looked at from two sides: through
 * Windows paths such as C:\Catalogues\manufact.mdb, which resolve only once a drive letter is
 * mapped, and through native paths below the temporary folder. The settings outlive a single call,
 * so what was cleared or mapped beforehand decides which result PrepareInstallation gives.
 */
#include "authoring/app/installation.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/schema/params.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/tempdir.h"

namespace orv::app {
namespace {

namespace fs = std::filesystem;

class InstallationTest : public ::testing::Test {
protected:
    // Clears before the test as well as after it. A dbName left behind would make the next
    // PrepareInstallation return Existing, and a letter left mapped would move its files from C:
    // to D:.
    void SetUp() override { clearSettings(); }
    void TearDown() override { clearSettings(); }
    static void clearSettings()
    {
        settings::removeKey(settings::DataEntryKey);
        settings::removeKey(paths::DrivesKey);
    }
    std::string title(const std::string& windowsPath)
    {
        dao::Database db = dao::Database::open(windowsPath, false, false, dao::defaultConnect());
        return schema::Params(db).read(schema::params::CatalogueTitle);
    }

    std::vector<std::string> unitNames(const std::string& windowsPath)
    {
        dao::Database db = dao::Database::open(windowsPath, false, false, dao::defaultConnect());
        std::vector<std::string> names;
        for (dao::Recordset rs = db.openRecordset("SELECT * FROM tblUnitsForPriceing ORDER BY UnitsDescription");
             !rs.eof(); rs.moveNext())
            names.push_back(rs.field("UnitsDescription").toText());
        return names;
    }
    static std::string read(const fs::path& file)
    {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    orv::testing::TempDir temp;
};

TEST_F(InstallationTest, PreparesAnInstallationThatStartUpCanOpen)
{
    const fs::path data = temp.path() / "orvanta";
    ASSERT_EQ(PrepareInstallation(data.string()), PrepareResult::Prepared);

    const std::string drive = settings::valueOr(settings::DataEntryKey, "dbDrive", "");
    ASSERT_EQ(drive, "C");
    // The mapped root is expected in canonical form, so a temporary folder reached through a
    // symbolic link has to be resolved before comparing.
    EXPECT_EQ(paths::driveRoot('C'), fs::canonical(data).string());
    // Drive, path and name are kept apart, and the name has no extension: C, Catalogues and
    // manufact stand for C:\Catalogues\manufact.mdb, while BlankDb holds a whole path.
    EXPECT_EQ(settings::valueOr(settings::DataEntryKey, "dbPath", ""), "Catalogues");
    EXPECT_EQ(settings::valueOr(settings::DataEntryKey, "dbName", ""), "manufact");
    EXPECT_EQ(settings::valueOr(settings::DataEntryKey, "BlankDb", ""), "C:\\Catalogues\\standard.mdb");
    for (const char* file : {"manufact.mdb", "standard.mdb", "Blankmanufact.mdb"})
        EXPECT_TRUE(fs::is_regular_file(data / "Catalogues" / file)) << file;
    EXPECT_EQ(title("C:\\Catalogues\\manufact.mdb"), MasterTitle);
    EXPECT_EQ(title("C:\\Catalogues\\standard.mdb"), "");

    // The databases start with the pricing units, new catalogues too (they
    // are copies of the blank database).
    const std::vector<std::string> units{"each", "kg", "metre", "pair", "set"};
    EXPECT_EQ(unitNames("C:\\Catalogues\\manufact.mdb"), units);
    EXPECT_EQ(unitNames("C:\\Catalogues\\standard.mdb"), units);
    // The first start asks for the catalogue settings; the CAD map folder is
    // made and named.
    EXPECT_EQ(settings::valueOr(settings::DataEntryKey, "AskCatalogueSettings", ""), "1");
    EXPECT_EQ(settings::valueOr(settings::DataEntryKey, "MapStorePath", ""), "C:\\CadMaps");
    EXPECT_TRUE(fs::is_directory(data / "CadMaps"));
}

TEST_F(InstallationTest, PlacesTheViewerAndTheHelpPages)
{
    const fs::path viewer = temp.write("build/viewer/ovview", "#!/bin/sh\n");
    temp.write("build/viewer/_ovview_/index.htm", "viewer help");
    temp.write("build/help/index.htm", "contents");
    temp.write("build/help/888.htm", "about");
    temp.write("build/help/notes.txt", "not a page");
    const InstalledParts parts{viewer.string(), (temp.path() / "build" / "help").string()};
    const fs::path data = temp.path() / "orvanta";
    ASSERT_EQ(PrepareInstallation(data.string(), parts), PrepareResult::Prepared);

    const fs::path catalogues = data / "Catalogues";
    EXPECT_TRUE(fs::is_symlink(catalogues / "ovview"));
    // equivalent() follows the link and compares the files themselves, so the way the link spells
    // its target does not matter.
    EXPECT_TRUE(fs::equivalent(catalogues / "ovview", viewer));
    EXPECT_TRUE(fs::is_regular_file(catalogues / "_ovview_" / "index.htm"));
    EXPECT_TRUE(fs::is_regular_file(catalogues / "_HlvHelp_" / "index.htm"));
    EXPECT_TRUE(fs::is_regular_file(catalogues / "_HlvHelp_" / "888.htm"));
    EXPECT_FALSE(fs::exists(catalogues / "_HlvHelp_" / "notes.txt"));

    // An existing installation gets newer help pages and a missing map
    // folder; the viewer it has stays as it is.
    settings::removeValue(settings::DataEntryKey, "MapStorePath");
    fs::remove_all(data / "CadMaps");
    // The link has to go first: opening it for writing would follow it and overwrite the built
    // viewer instead of putting a plain file in its place.
    fs::remove(catalogues / "ovview");
    std::ofstream(catalogues / "ovview") << "own viewer";
    temp.write("build/help/888.htm", "about, newer");
    ASSERT_EQ(PrepareInstallation(data.string(), parts), PrepareResult::Existing);
    // PrepareInstallation has answered Existing, so refreshing the pages and restoring the map
    // folder is left to this call.
    CompleteInstallation(data.string(), parts);
    EXPECT_FALSE(fs::is_symlink(catalogues / "ovview"));
    EXPECT_EQ(read(catalogues / "_HlvHelp_" / "888.htm"), "about, newer");
    EXPECT_EQ(settings::valueOr(settings::DataEntryKey, "MapStorePath", ""), "C:\\CadMaps");
    EXPECT_TRUE(fs::is_directory(data / "CadMaps"));

    // A viewer link whose program has gone is made again.
    fs::remove(catalogues / "ovview");
    // A link may be made to a path that does not exist, but not over an existing name, so the
    // plain file is removed first.
    fs::create_symlink(temp.path() / "gone", catalogues / "ovview");
    CompleteInstallation(data.string(), parts);
    EXPECT_TRUE(fs::equivalent(catalogues / "ovview", viewer));
}

TEST_F(InstallationTest, NeverReplacesWhatExists)
{
    // Settings that name a database: nothing is done, not even for a missing file.
    settings::setValue(settings::DataEntryKey, "dbName", "mine");
    EXPECT_EQ(PrepareInstallation((temp.path() / "a").string()), PrepareResult::Existing);
    // The folder is not even created: a dbName in the settings is enough to stop the work.
    EXPECT_FALSE(fs::exists(temp.path() / "a"));
    settings::removeKey(settings::DataEntryKey);

    // Files left from an earlier installation are used as they are; C: is
    // taken, so the next free letter is mapped.
    paths::setDriveRoot('C', temp.path().string());
    const fs::path data = temp.path() / "b";
    ASSERT_EQ(PrepareInstallation(data.string()), PrepareResult::Prepared);
    {
        // The inner block ends the life of the Database before PrepareInstallation runs on the
        // same files again.
        dao::Database db = dao::Database::open("D:\\Catalogues\\manufact.mdb", false, false, dao::defaultConnect());
        schema::Params(db).write(schema::params::CatalogueTitle, "Kept");
    }
    const auto stamp = fs::last_write_time(data / "Catalogues" / "standard.mdb");
    // Only the data entry settings go; the drive mapping stays. The second run therefore finds
    // folder b still mapped to D: and uses that letter again instead of taking E:.
    settings::removeKey(settings::DataEntryKey);
    ASSERT_EQ(PrepareInstallation(data.string()), PrepareResult::Prepared);
    EXPECT_EQ(settings::valueOr(settings::DataEntryKey, "dbDrive", ""), "D");
    EXPECT_EQ(title("D:\\Catalogues\\manufact.mdb"), "Kept");
    // The title shows that manufact.mdb was not replaced; the unchanged time shows that
    // standard.mdb was not written again.
    EXPECT_EQ(fs::last_write_time(data / "Catalogues" / "standard.mdb"), stamp);
}

}  // namespace
}  // namespace orv::app
