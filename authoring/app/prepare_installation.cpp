// Prepares a ready Orvanta installation for a user who has none (see
// installation.h); an existing one only gets what it lacks of this build
// (help pages, the viewer beside the system database, a map folder).
//
//   orv_prepare_installation [data-folder]
//
// The data folder defaults to $XDG_DATA_HOME/orvanta (~/.local/share/orvanta).
// Each run also registers the search-index builder control of this build
// for the user (its library calls it self-registration).

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include <QLibrary>

#include "authoring/app/installation.h"
#include "authoring/distribution/drummet.h"
#include "platform/dao/error.h"
#include "platform/process/commandline.h"
#include "platform/settings/settings.h"

namespace {

// Loads the control's library and lets it register itself; false when it
// cannot be loaded or its registration fails.
bool registerSeekmill()
{
    QLibrary library(QString::fromUtf8(ORV_SEEKMILL_LIBRARY));
    using Entry = std::uint32_t (*)();
    const auto entry = reinterpret_cast<Entry>(library.resolve("DllRegisterServer"));
    if (!entry) {
        std::fprintf(stderr, "Could not load the Seekmill control: %s\n", library.errorString().toUtf8().constData());
        return false;
    }
    if (const std::uint32_t result = entry(); result != 0) {
        std::fprintf(stderr, "Could not register the Seekmill control: 0x%08X\n", static_cast<unsigned>(result));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    static const orv::process::ProgramUsage usage{
        .name = "orv_prepare_installation",
        .text = "usage: orv_prepare_installation [data folder]\n"
                "Prepares a ready Orvanta installation (blank databases, a first catalogue,\n"
                "help pages, the viewer, the settings) in the data folder, by default\n"
                "$XDG_DATA_HOME/orvanta; an existing installation only gets what it lacks.\n"
                "  --help  shows this text\n",
        .maxPlain = 1};
    if (const auto end = orv::process::checkCommandLine(argc, argv, usage))
        return *end;
    try {
        const std::string folder = argc > 1 ? argv[1] : orv::app::DefaultDataFolder();
        const orv::app::InstalledParts parts{ORV_VIEWER_PROGRAM, ORV_HELP_PAGES};
        switch (orv::app::PrepareInstallation(folder, parts)) {
        case orv::app::PrepareResult::Existing:
            orv::app::CompleteInstallation(folder, parts);
            std::printf("Using the installation named in %s\n", orv::settings::settingsFilePath().c_str());
            break;
        case orv::app::PrepareResult::Prepared:
            std::printf("Prepared the catalogues in %s (settings: %s)\n", folder.c_str(),
                        orv::settings::settingsFilePath().c_str());
            break;
        }
        // The archive-service export's template, beside the system database.
        const std::string drive = orv::settings::valueOr(orv::settings::DataEntryKey, "dbDrive", "");
        if (!drive.empty())
            orv::distribution::PrepareDrummetTemplate(
                drive, orv::settings::valueOr(orv::settings::DataEntryKey, "dbPath", ""));
        return registerSeekmill() ? 0 : 1;
    } catch (const orv::dao::Error& e) {
        std::fprintf(stderr, "Could not prepare the installation: %d %s\n", e.number(), e.description().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not prepare the installation: %s\n", e.what());
    }
    return 1;
}
