/*
 * Turns a settings key name into the target database path. readTargetPath() refuses unsuitable
 * names before reading, then builds the path from values that readLimitedValue() has checked for
 * length.
 */
#include "tables/targetpath.h"

#include "platform/settings/settings.h"
#include "platform/text/codepage.h"

namespace orv::tables {

namespace {
// The buffer limit of one value, its terminating zero included.
constexpr std::size_t ValueLimit = 255;
}  // namespace

bool isSafeKeyName(std::string_view name)
{
    if (name.empty())
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of("\\/", start);
        const std::string_view segment =
            name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // "a/../b" fails at its second segment. A trailing separator, as in "a/", leaves an empty
        // last segment and fails too.
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (segment.find('\0') != std::string_view::npos)
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

std::optional<std::string> readLimitedValue(std::string_view keyName, std::string_view valueName)
{
    auto value = settings::value(keyName, valueName);
    // The length is measured after conversion, plus one for the terminating zero: 254 characters
    // give 255 and pass, 255 give 256 and count as missing.
    if (value && text::toCp1252(*value).size() + 1 > ValueLimit)
        return std::nullopt;
    return value;
}

std::string readTargetPath(std::string_view keyName)
{
    if (!isSafeKeyName(keyName) || !settings::keyExists(keyName))
        return {};

    // Once dbDrive is read, a missing part gives an empty path, not a fallback to DataBase.
    if (const auto drive = readLimitedValue(keyName, "dbDrive")) {
        const auto dir = readLimitedValue(keyName, "dbPath");
        if (!dir)
            return {};
        const auto name = readLimitedValue(keyName, "dbName");
        if (!name)
            return {};
        return *drive + ":\\" + *dir + "\\" + *name;
    }
    if (const auto whole = readLimitedValue(keyName, "DataBase"))
        return *whole;
    return {};
}

}  // namespace orv::tables
