#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::settings {

// The per-user settings that stand in for the registry keys below
// SOFTWARE\TVK_Part_Library\. One INI file; one group per key path
// ("TvkDataEntry", "TvkSystem", "TvkDataEntry\FtpSites\1", ...); values are
// strings; key paths and value names compare without regard to case.
//
// The file is $ORVANTA_SETTINGS when that is set, otherwise
// $XDG_CONFIG_HOME/orvanta/settings.ini (~/.config when XDG_CONFIG_HOME is
// unset). Every call reads the file as it stands, so two programs sharing it
// see each other's writes; writes replace the file atomically.

inline constexpr std::string_view DataEntryKey = "TvkDataEntry";
inline constexpr std::string_view SystemKey = "TvkSystem";

// The file in use.
std::string settingsFilePath();

// A value, or nothing when the key or the value is missing.
std::optional<std::string> value(std::string_view keyPath, std::string_view name);
// A value, or the default when it is missing.
std::string valueOr(std::string_view keyPath, std::string_view name, std::string_view defaultValue);
// True when the key path has a group in the file.
bool keyExists(std::string_view keyPath);
// The value names of a key, in the spelling they were written with.
std::vector<std::string> valueNames(std::string_view keyPath);

// Writes a value (creating the key). Throws std::runtime_error when the file
// cannot be written.
void setValue(std::string_view keyPath, std::string_view name, std::string_view value);
// Removes a value; no effect when it is missing.
void removeValue(std::string_view keyPath, std::string_view name);
// Removes a key with all its values.
void removeKey(std::string_view keyPath);

// The database password every database is opened with: value
// "DatabasePassword" of TvkSystem, with the built-in default.
std::string databasePassword();

}  // namespace orv::settings
