/*
 * Tells whether a catalogue id occurs in a table file of the master searches. TestManuInSearches
 * builds the folder from the registry paths, hands it to the current control and then asks, so the
 * folder is set before each such question. The file-backed control keeps nothing but that folder
 * and scans the table afresh on each call.
 */
#include "authoring/core/mastersearches.h"

#include <filesystem>
#include <fstream>

#include "authoring/core/appstate.h"
#include "platform/paths/paths.h"
#include "shared/searchdb/byteorder.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"

namespace orv::core {

namespace {

constexpr std::size_t ManuInTablesRecordSize = 8;

MasterSearchesControl*& installedControl()
{
    // Null means that no control is installed, and masterSearchesControl then falls back to its
    // own static MasterSearchesFiles.
    static MasterSearchesControl* control = nullptr;
    return control;
}

}  // namespace

bool MasterSearchesFiles::DoTestManuInSearches(std::int32_t ManuID)
{
    std::filesystem::path folder;
    try {
        folder = paths::toNative(dir_);
    } catch (const paths::PathError&) {
        return false;
    }
    const auto file = searchdb::findFile(folder, searchdb::ManuInTablesFileName);
    if (!file)
        return false;

    searchdb::ByteOrderMap order;
    if (const auto sortFile = searchdb::findFile(folder, searchdb::CharSortTableFile.name)) {
        if (const auto table = searchdb::readCharSortTable(*sortFile))
            order = table->byteOrder;
    }

    std::ifstream in(*file, std::ios::binary);
    if (!in)
        return false;
    char record[ManuInTablesRecordSize];
    // A tail shorter than 8 bytes fails the read, so it ends the scan without being compared.
    while (in.read(record, sizeof record)) {
        if (order.int32At(record) == ManuID)
            return true;
    }
    return false;
}

MasterSearchesControl& masterSearchesControl()
{
    static MasterSearchesFiles files;
    MasterSearchesControl* installed = installedControl();
    return installed ? *installed : files;
}

MasterSearchesControl* setMasterSearchesControl(MasterSearchesControl* control)
{
    MasterSearchesControl* previous = installedControl();
    installedControl() = control;
    return previous;
}

std::string masterCatalogueDirectory()
{
    const RegistryPaths& r = appState().RegPaths;
    // No trailing backslash is left for an empty path, because masterSearchesDirectory appends a
    // text that starts with one.
    return r.RegDbPath.empty() ? r.RegDbDrive + ":" : r.RegDbDrive + ":\\" + r.RegDbPath;
}

std::string masterSearchesDirectory()
{
    return masterCatalogueDirectory() + "\\_all_\\FlatFileDb";
}

bool TestManuInSearches(std::int32_t CatalogueID)
{
    MasterSearchesControl& control = masterSearchesControl();
    control.SetMasterDir(masterSearchesDirectory());
    return control.DoTestManuInSearches(CatalogueID);
}

}  // namespace orv::core
