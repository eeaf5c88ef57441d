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

// ---- Secrets ---------------------------------------------------------------
// Values such as passwords are stored protected (platform/secrets): the file
// holds "v1:" + the sealed text, never the plain text; the key is the file
// secretKeyFile(), made on first use.

// The user's secret key: "secret.key" in the folder of the settings file (so
// it follows ORVANTA_SETTINGS and XDG_CONFIG_HOME as the settings do).
std::string secretKeyFile();
// Writes the protected form of `plain` (creating the key). Throws
// std::runtime_error when the key or the settings file cannot be written.
void setSecretValue(std::string_view keyPath, std::string_view name, std::string_view plain);
// The plain text of a value written by setSecretValue; "" when the value is
// missing, plain, sealed with another key or damaged. Never throws.
std::string secretValue(std::string_view keyPath, std::string_view name);

// The database password every database is opened with: value
// "DatabasePassword" of TvkSystem, held protected; without the value the
// built-in default. A plain value left by an earlier version is used as it
// is and, at that first read, replaced in the file by its protected form (or
// removed when it is the built-in default); a protected value that cannot be
// opened reads as "", which no protected database accepts.
std::string databasePassword();
// The one writer of the database password: the built-in default removes the
// value (the default stays built in); any other password is stored through
// setSecretValue. Throws std::runtime_error as setSecretValue.
void setDatabasePassword(std::string_view plain);

}  // namespace orv::settings
