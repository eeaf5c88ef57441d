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
// A drive letter of the drive table is mapped to <data> (the letter already
// mapped there, else the first free one from C to Y), and TvkDataEntry names
// the master catalogue (dbDrive, dbPath "Catalogues", dbName "manufact") and
// the blank database (BlankDb).
//
// Nothing that exists is ever replaced: when the settings already name a
// system database the installation is left as it is; files that exist are
// used as they are; the settings are written last.

inline constexpr const char* MasterTitle = "My Catalogue";

enum class PrepareResult {
    Prepared,  // the settings now name the installation in the data folder
    Existing,  // the settings already named a system database; nothing done
};

// Throws std::runtime_error (with a message fit for the user) when the
// installation cannot be made.
PrepareResult PrepareInstallation(const std::string& nativeDataFolder);

// The user's data folder for Orvanta: $XDG_DATA_HOME/orvanta, or
// ~/.local/share/orvanta when XDG_DATA_HOME is unset or not absolute.
std::string DefaultDataFolder();

}  // namespace orv::app
