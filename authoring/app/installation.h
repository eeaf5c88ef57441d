#pragma once

#include <string>

namespace orv::app {

// A ready installation for a user who has none: the blank databases, a
// master catalogue with a title, and the settings that name them, so that
// ovmaker starts straight into its main window.
//
// Layout, in the given data folder (native path):
//   <data>/Catalogues/manufact.mdb        the master catalogue
//   <data>/Catalogues/standard.mdb        the blank database
//   <data>/Catalogues/Blankmanufact.mdb   the blank master catalogue
//   <data>/Catalogues/NewDrummet.mdb      the archive-service export's
//                                         template (orv_prepare_installation
//                                         makes it beside the system database)
//   <data>/Catalogues/ovview, _ovview_    the viewer and its help pages
//                                         (links to the installed ones, or
//                                         copies), which Preview starts
//   <data>/Catalogues/_HlvHelp_/          ovmaker's help pages
//   <data>/CadMaps/                       the CAD side's map folder
// A drive letter of the drive table is mapped to <data> (the letter already
// mapped there, else the first free one from C to Y), and TvkDataEntry names
// the master catalogue (dbDrive, dbPath "Catalogues", dbName "manufact"),
// the blank database (BlankDb) and the map folder (MapStorePath).
//
// The databases it makes start with the pricing units "each", "pair", "set",
// "metre" and "kg" (the Utilities window changes them), and the first
// ordinary start shows the "Catlogue Settings" dialog with the title filled
// in, so that the author gives the currency symbol (AskCatalogueSettings).
//
// Nothing that exists is ever replaced: when the settings already name a
// system database the installation is left as it is; files that exist are
// used as they are; the settings are written last.

inline constexpr const char* MasterTitle = "My Catalogue";

// The pricing units a prepared installation's databases start with.
inline constexpr const char* StarterPriceUnits[] = {"each", "pair", "set", "metre", "kg"};

// The program files an installation takes from the build (native paths);
// an empty one is left out.
struct InstalledParts {
    std::string viewerProgram;  // ovview, with its help folder _ovview_ beside it
    std::string helpPages;      // the folder of ovmaker's help pages (*.htm)
};

enum class PrepareResult {
    Prepared,  // the settings now name the installation in the data folder
    Existing,  // the settings already named a system database; nothing done
};

// Throws std::runtime_error (with a message fit for the user) when the
// installation cannot be made.
PrepareResult PrepareInstallation(const std::string& nativeDataFolder, const InstalledParts& parts = {});

// Adds to the installation the settings name what a prepared one has and it
// lacks, replacing nothing the author made: ovmaker's help pages in the
// system database's folder (the program's own pages are brought up to date),
// the viewer there when it has none, and a map folder under the data folder
// when MapStorePath is not set. Does nothing when the settings name no
// system database or its folder does not exist.
void CompleteInstallation(const std::string& nativeDataFolder, const InstalledParts& parts);

// The user's data folder for Orvanta: $XDG_DATA_HOME/orvanta, or
// ~/.local/share/orvanta when XDG_DATA_HOME is unset or not absolute.
std::string DefaultDataFolder();

}  // namespace orv::app
