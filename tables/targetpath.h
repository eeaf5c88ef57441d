#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv::tables {

// The settings key name given on the command line selects a group below the
// settings root ("TvkDataEntry", "Sites\Main"). A name is accepted when it is
// one or more segments separated by '\' or '/', none of them empty, "." or
// "..". Anything else is refused and treated as a key that does not exist.
bool isSafeKeyName(std::string_view name);

// A string value of the key as the table builder reads it: nothing when the
// value is missing or too long (a value of 255 bytes or more in the system's
// code page, terminating zero included, does not fit the 255-byte limit).
std::optional<std::string> readLimitedValue(std::string_view keyName, std::string_view valueName);

// The target database path that the key names, in Windows form:
//  - dbDrive + ":\" + dbPath + "\" + dbName when dbDrive is there (empty when
//    dbPath or dbName is missing; DataBase is not read then);
//  - otherwise the value DataBase;
//  - empty when the key is missing or refused, or neither gives a path.
// No extension is added to dbName.
std::string readTargetPath(std::string_view keyName);

}  // namespace orv::tables
