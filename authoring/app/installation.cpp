#include "authoring/app/installation.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "authoring/schema/blank.h"
#include "authoring/schema/params.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"

namespace orv::app {

namespace {

constexpr const char* CatalogueFolder = "Catalogues";
constexpr const char* MasterName = "manufact";

// The letter whose root is the data folder, mapping the first free letter
// from C to Y when none is.
char driveFor(const std::filesystem::path& folder)
{
    for (char letter : paths::mappedDrives()) {
        const std::optional<std::string> root = paths::driveRoot(letter);
        std::error_code ec;
        if (root && letter != 'Z' && std::filesystem::equivalent(*root, folder, ec))
            return letter;
    }
    for (char letter = 'C'; letter <= 'Y'; ++letter) {
        if (!paths::driveRoot(letter)) {
            paths::setDriveRoot(letter, folder.string());
            return letter;
        }
    }
    throw std::runtime_error("Every drive letter from C to Y is mapped already; "
                             "free one in the drive table of the settings.");
}

}  // namespace

std::string DefaultDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return (std::filesystem::path(xdg) / "orvanta").string();
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        throw std::runtime_error("Neither XDG_DATA_HOME nor HOME names a folder for the catalogues.");
    return (std::filesystem::path(home) / ".local" / "share" / "orvanta").string();
}

PrepareResult PrepareInstallation(const std::string& nativeDataFolder)
{
    const std::optional<std::string> named = settings::value(settings::DataEntryKey, "dbName");
    if (named && !named->empty())
        return PrepareResult::Existing;

    const std::filesystem::path data(nativeDataFolder);
    std::filesystem::create_directories(data / CatalogueFolder);

    const char letter = driveFor(std::filesystem::canonical(data));
    const std::string folder = std::string(1, letter) + ":\\" + CatalogueFolder;
    const std::string standard = folder + "\\" + std::string(schema::StandardDbName);
    const std::string blankMaster = folder + "\\" + std::string(schema::BlankMasterDbName);
    const std::string master = folder + "\\" + MasterName + ".mdb";

    if (!paths::exists(standard))
        schema::buildStandardDatabase(standard);
    if (!paths::exists(blankMaster))
        schema::buildBlankMasterDatabase(blankMaster);
    if (!paths::exists(master)) {
        // Should the title not get written, the main window asks for one.
        paths::copyFile(blankMaster, master, false);
        dao::Database db = dao::Database::open(master, false, false, dao::defaultConnect());
        schema::Params(db).write(schema::params::CatalogueTitle, MasterTitle);
        db.close();
    }

    settings::setValue(settings::DataEntryKey, "BlankDb", standard);
    settings::setValue(settings::DataEntryKey, "dbDrive", std::string(1, letter));
    settings::setValue(settings::DataEntryKey, "dbPath", CatalogueFolder);
    settings::setValue(settings::DataEntryKey, "dbName", MasterName);
    return PrepareResult::Prepared;
}

}  // namespace orv::app
