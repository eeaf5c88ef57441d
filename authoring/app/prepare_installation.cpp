// Prepares a ready Orvanta installation for a user who has none (see
// installation.h); leaves an existing one alone.
//
//   orv_prepare_installation [data-folder]
//
// The data folder defaults to $XDG_DATA_HOME/orvanta (~/.local/share/orvanta).

#include <cstdio>
#include <exception>
#include <string>

#include "authoring/app/installation.h"
#include "authoring/distribution/drummet.h"
#include "platform/dao/error.h"
#include "platform/settings/settings.h"

int main(int argc, char** argv)
{
    try {
        const std::string folder = argc > 1 ? argv[1] : orv::app::DefaultDataFolder();
        switch (orv::app::PrepareInstallation(folder)) {
        case orv::app::PrepareResult::Existing:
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
        return 0;
    } catch (const orv::dao::Error& e) {
        std::fprintf(stderr, "Could not prepare the installation: %d %s\n", e.number(), e.description().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not prepare the installation: %s\n", e.what());
    }
    return 1;
}
