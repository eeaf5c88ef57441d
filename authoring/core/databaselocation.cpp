/*
 * Converts between a database path and the three settings that store it, and handles the setting
 * that asks for the catalogue settings at start. Splitting drops the extension, and the displayed
 * path puts .MDB back in its place.
 */
#include "authoring/core/databaselocation.h"

#include "platform/settings/settings.h"

namespace orv::core {

DatabaseLocation splitDatabasePath(std::string_view path)
{
    DatabaseLocation location;
    // An empty path gives an empty drive; substr does not throw at position 0.
    location.drive = std::string(path.substr(0, 1));

    // The last backslash, searched from the second-to-last character.
    std::size_t fileStart = 0;
    if (path.size() >= 2) {
        const std::size_t sep = path.rfind('\\', path.size() - 2);
        if (sep != std::string_view::npos) {
            fileStart = sep + 1;
            // In "C:\cat.mdb" the backslash is at 2. Without this test sep - 3 would wrap to a
            // huge count and the file name would become the directory.
            if (sep >= 3)
                location.directory = std::string(path.substr(3, sep - 3));
        }
    }

    const std::string_view file = path.substr(fileStart);
    std::size_t point = std::string_view::npos;
    // The size test keeps size() - 2 from wrapping. In "cat.old.mdb" the search starts at 9 and
    // finds the point at 7, leaving "cat.old".
    if (file.size() >= 2)
        point = file.rfind('.', file.size() - 2);
    location.name = std::string(point == std::string_view::npos ? file : file.substr(0, point));
    return location;
}

std::string registeredDatabaseText(const RegistryPaths& paths)
{
    // A root has no directory, and the general form would then put two backslashes in a row.
    if (paths.RegDbPath.empty())
        return paths.RegDbDrive + ":\\" + paths.RegDbName + ".MDB";
    return paths.RegDbDrive + ":\\" + paths.RegDbPath + "\\" + paths.RegDbName + ".MDB";
}

void writeDatabaseLocation(const DatabaseLocation& location)
{
    // Three separate writes: when one throws, those before it have already been made.
    settings::setValue(settings::DataEntryKey, "dbDrive", location.drive);
    settings::setValue(settings::DataEntryKey, "dbPath", location.directory);
    settings::setValue(settings::DataEntryKey, "dbName", location.name);
}

}  // namespace orv::core

namespace orv::core {

bool AskCatalogueSettingsAtStart()
{
    // Checked first, so the setting is neither read nor used up during such a start.
    if (cadLink().StartUpPending == 1)
        return false;
    return settings::valueOr(settings::DataEntryKey, AskCatalogueSettingsValue, "") == "1";
}

void CatalogueSettingsAnswered()
{
    settings::removeValue(settings::DataEntryKey, AskCatalogueSettingsValue);
}

}  // namespace orv::core
