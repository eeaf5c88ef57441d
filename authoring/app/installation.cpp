/*
 * Sets up the files and settings that the authoring program starts from, or tops up an
 * installation the settings already name. PrepareInstallation goes from the data folder to a drive
 * letter, then to the databases, the extras and finally the settings; CompleteInstallation works
 * the other way, from the stored settings back to a folder. Both share the helpers for help pages
 * and the map folder. Two kinds of path meet here: std::filesystem is given native paths, while
 * the databases, the settings and the paths functions get drive-letter ones.
 */
#include "authoring/app/installation.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "authoring/core/databaselocation.h"
#include "authoring/core/viewerplace.h"
#include "authoring/schema/blank.h"
#include "authoring/schema/params.h"
#include "authoring/settings/priceunits.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"

namespace orv::app {

namespace {

constexpr const char* CatalogueFolder = "Catalogues";
constexpr const char* MasterName = "manufact";
constexpr const char* MapFolder = "CadMaps";
constexpr const char* HelpFolder = "_HlvHelp_";

// The letter whose root is the data folder, mapping the first free letter
// from C to Y when none is.
char driveFor(const std::filesystem::path& folder)
{
    // A letter that already leads to the folder is reused, so repeated runs do not use up the
    // drive table.
    for (char letter : paths::mappedDrives()) {
        const std::optional<std::string> root = paths::driveRoot(letter);
        std::error_code ec;
        // equivalent compares the folders themselves, not their spelling, so a root reached
        // through a link matches too. With the error code a root that no longer exists counts as
        // no match instead of throwing. Z is passed over here, as it is in the search for a free
        // letter below.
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

// A database made here starts with the pricing units, numbered from 1.
void addStarterUnits(const std::string& database)
{
    dao::Database db = dao::Database::open(database, false, false, dao::defaultConnect());
    // The ids follow the order of StarterPriceUnits: "each" becomes 1 and "kg" becomes 5.
    std::int32_t id = 1;
    for (const char* unit : StarterPriceUnits)
        utilities::StorePriceUnit(db, false, id++, unit);
    db.close();
}

// ovmaker's help pages into <folder>\_HlvHelp_; the program's own pages
// replace older copies of themselves.
void installHelpPages(const std::string& folder, const std::string& nativePages)
{
    std::error_code ec;
    // Help pages are optional: without a source folder the installation goes on and no _HlvHelp_
    // folder is made.
    if (nativePages.empty() || !std::filesystem::is_directory(nativePages, ec))
        return;
    const std::string help = folder + "\\" + HelpFolder;
    if (!paths::isDirectory(help))
        paths::createDirectory(help);
    // Only the top level of the folder is read, and the extension test is case-sensitive: "a.htm"
    // is copied, "a.HTM" and "a.html" are not.
    for (const auto& page : std::filesystem::directory_iterator(nativePages)) {
        if (!page.is_regular_file() || page.path().extension() != ".htm")
            continue;
        paths::copyFile(paths::fromNative(page.path().string()), paths::join(help, page.path().filename().string()),
                        true);
    }
}

// The map folder under the data folder, created, as MapStorePath names it.
std::string makeMapFolder(char letter)
{
    // For letter D this is D:\CadMaps.
    const std::string folder = std::string(1, letter) + ":\\" + MapFolder;
    if (!paths::isDirectory(folder))
        paths::createDirectory(folder);
    return folder;
}

}  // namespace

std::string DefaultDataFolder()
{
    // A relative XDG_DATA_HOME is ignored, because the result would then depend on the current
    // directory. HOME is held to the same rule, but has no further fallback and ends in the
    // exception.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return (std::filesystem::path(xdg) / "orvanta").string();
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        throw std::runtime_error("Neither XDG_DATA_HOME nor HOME names a folder for the catalogues.");
    return (std::filesystem::path(home) / ".local" / "share" / "orvanta").string();
}

// The stored dbName decides whether there is anything to do, so it is also the last value written.
// A run that throws before that leaves it unset, and the next run comes through here again, using
// the files that exist by then.
PrepareResult PrepareInstallation(const std::string& nativeDataFolder, const InstalledParts& parts)
{
    const std::optional<std::string> named = settings::value(settings::DataEntryKey, "dbName");
    if (named && !named->empty())
        return PrepareResult::Existing;

    const std::filesystem::path data(nativeDataFolder);
    // Has to come before canonical, which throws for a path that does not exist. This one call
    // makes the data folder and Catalogues below it.
    std::filesystem::create_directories(data / CatalogueFolder);

    const char letter = driveFor(std::filesystem::canonical(data));
    // With letter C the folder is C:\Catalogues and the master C:\Catalogues\manufact.mdb.
    const std::string folder = std::string(1, letter) + ":\\" + CatalogueFolder;
    const std::string standard = folder + "\\" + std::string(schema::StandardDbName);
    const std::string blankMaster = folder + "\\" + std::string(schema::BlankMasterDbName);
    const std::string master = folder + "\\" + MasterName + ".mdb";

    if (!paths::exists(standard)) {
        schema::buildStandardDatabase(standard);
        // New catalogues are copies of it: they start with the units too.
        addStarterUnits(standard);
    }
    // Needed before the master, which is made as a copy of it. It gets no units itself, so the
    // master is given its own below.
    if (!paths::exists(blankMaster))
        schema::buildBlankMasterDatabase(blankMaster);
    if (!paths::exists(master)) {
        // Should the title not get written, the main window asks for one.
        paths::copyFile(blankMaster, master, false);
        dao::Database db = dao::Database::open(master, false, false, dao::defaultConnect());
        schema::Params(db).write(schema::params::CatalogueTitle, MasterTitle);
        // Closed first, as addStarterUnits opens the same file again.
        db.close();
        addStarterUnits(master);
    }
    installHelpPages(folder, parts.helpPages);
    core::PlaceViewer(folder, parts.viewerProgram);
    const std::string maps = makeMapFolder(letter);

    settings::setValue(settings::DataEntryKey, "MapStorePath", maps);
    settings::setValue(settings::DataEntryKey, core::AskCatalogueSettingsValue, "1");
    settings::setValue(settings::DataEntryKey, "BlankDb", standard);
    settings::setValue(settings::DataEntryKey, "dbDrive", std::string(1, letter));
    // Stored without drive or leading backslash; CompleteInstallation puts those in front when it
    // rebuilds the folder.
    settings::setValue(settings::DataEntryKey, "dbPath", CatalogueFolder);
    settings::setValue(settings::DataEntryKey, "dbName", MasterName);
    return PrepareResult::Prepared;
}

void CompleteInstallation(const std::string& nativeDataFolder, const InstalledParts& parts)
{
    const std::string drive = settings::valueOr(settings::DataEntryKey, "dbDrive", "");
    const std::string name = settings::valueOr(settings::DataEntryKey, "dbName", "");
    // Only a single drive letter can be joined to the path below; any other value leaves the
    // installation untouched.
    if (drive.size() != 1 || name.empty())
        return;
    const std::string path = settings::valueOr(settings::DataEntryKey, "dbPath", "");
    // Drive D with an empty dbPath gives D:\, with "Catalogues" it gives D:\Catalogues.
    const std::string folder = path.empty() ? drive + ":\\" : drive + ":\\" + path;
    if (!paths::isDirectory(folder))
        return;
    installHelpPages(folder, parts.helpPages);
    core::PlaceViewer(folder, parts.viewerProgram);
    // The data folder is created and mapped only in this case. Its letter may differ from dbDrive,
    // since the named catalogues can lie somewhere else.
    if (settings::valueOr(settings::DataEntryKey, "MapStorePath", "").empty()) {
        const std::filesystem::path data(nativeDataFolder);
        std::filesystem::create_directories(data);
        const std::string maps = makeMapFolder(driveFor(std::filesystem::canonical(data)));
        settings::setValue(settings::DataEntryKey, "MapStorePath", maps);
    }
}

}  // namespace orv::app
