#include "authoring/app/installation.h"

#include <filesystem>
#include <fstream>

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

    orv::testing::TempDir temp;
};

TEST_F(InstallationTest, PreparesAnInstallationThatStartUpCanOpen)
{
    const fs::path data = temp.path() / "orvanta";
    ASSERT_EQ(PrepareInstallation(data.string()), PrepareResult::Prepared);

    const std::string drive = settings::valueOr(settings::DataEntryKey, "dbDrive", "");
    ASSERT_EQ(drive, "C");
    EXPECT_EQ(paths::driveRoot('C'), fs::canonical(data).string());
    EXPECT_EQ(settings::valueOr(settings::DataEntryKey, "dbPath", ""), "Catalogues");
    EXPECT_EQ(settings::valueOr(settings::DataEntryKey, "dbName", ""), "manufact");
    EXPECT_EQ(settings::valueOr(settings::DataEntryKey, "BlankDb", ""), "C:\\Catalogues\\standard.mdb");
    for (const char* file : {"manufact.mdb", "standard.mdb", "Blankmanufact.mdb"})
        EXPECT_TRUE(fs::is_regular_file(data / "Catalogues" / file)) << file;
    EXPECT_EQ(title("C:\\Catalogues\\manufact.mdb"), MasterTitle);
    EXPECT_EQ(title("C:\\Catalogues\\standard.mdb"), "");
}

TEST_F(InstallationTest, NeverReplacesWhatExists)
{
    // Settings that name a database: nothing is done, not even for a missing file.
    settings::setValue(settings::DataEntryKey, "dbName", "mine");
    EXPECT_EQ(PrepareInstallation((temp.path() / "a").string()), PrepareResult::Existing);
    EXPECT_FALSE(fs::exists(temp.path() / "a"));
    settings::removeKey(settings::DataEntryKey);

    // Files left from an earlier installation are used as they are; C: is
    // taken, so the next free letter is mapped.
    paths::setDriveRoot('C', temp.path().string());
    const fs::path data = temp.path() / "b";
    ASSERT_EQ(PrepareInstallation(data.string()), PrepareResult::Prepared);
    {
        dao::Database db = dao::Database::open("D:\\Catalogues\\manufact.mdb", false, false, dao::defaultConnect());
        schema::Params(db).write(schema::params::CatalogueTitle, "Kept");
    }
    const auto stamp = fs::last_write_time(data / "Catalogues" / "standard.mdb");
    settings::removeKey(settings::DataEntryKey);
    ASSERT_EQ(PrepareInstallation(data.string()), PrepareResult::Prepared);
    EXPECT_EQ(settings::valueOr(settings::DataEntryKey, "dbDrive", ""), "D");
    EXPECT_EQ(title("D:\\Catalogues\\manufact.mdb"), "Kept");
    EXPECT_EQ(fs::last_write_time(data / "Catalogues" / "standard.mdb"), stamp);
}

}  // namespace
}  // namespace orv::app
