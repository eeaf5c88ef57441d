#pragma once

#include <string>
#include <string_view>

#include "authoring/core/appstate.h"

namespace orv::core {

// Where the system database lies, as the settings dbDrive, dbPath and dbName
// hold it.
struct DatabaseLocation {
    std::string drive;      // one character
    std::string directory;  // without drive, colon, leading or trailing backslash; empty for a root
    std::string name;       // the file name without its extension

    bool operator==(const DatabaseLocation&) const = default;
};

// Splits the full path of a database file ("C:\My Cats\cat.old.mdb" gives
// "C", "My Cats", "cat.old"). The drive is the first character. The
// directory runs from the fourth character to the last backslash before the
// final character; a file in a root (that backslash before the fourth
// character) has none. The name is the file name up to its last point
// before its final character, so any extension is dropped and inner points
// stay; a file name without such a point is kept whole.
DatabaseLocation splitDatabasePath(std::string_view path);

// The registered database as System Settings shows it:
// "D:\dir\name.MDB", or "D:\name.MDB" for a database in a root.
std::string registeredDatabaseText(const RegistryPaths& paths);

// The settings values of a location, in the System Settings key. Throws
// std::runtime_error when the settings file cannot be written.
void writeDatabaseLocation(const DatabaseLocation& location);

}  // namespace orv::core

namespace orv::core {

// The settings value (in the System Settings key) with which a prepared
// installation asks for the catalogue settings at its first ordinary start,
// title filled in and currency symbol asked; the "Catlogue Settings" dialog
// removes it once it has stored a title.
inline constexpr std::string_view AskCatalogueSettingsValue = "AskCatalogueSettings";

// True when the main window's load asks for the catalogue settings although
// the catalogue has a title: the value above is set and start-up is not
// running for the CAD-side client (which is answered before any box).
bool AskCatalogueSettingsAtStart();

// Removes the value (the question has been answered).
void CatalogueSettingsAnswered();

}  // namespace orv::core
