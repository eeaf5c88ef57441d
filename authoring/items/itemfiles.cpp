/*
 * Tells by plain name comparison which files belong to an item, and finds the folder and the files
 * to look at. Both match functions go through afterStem, which turns away an unsafe DbName before
 * anything is compared, so the name rule sits in one place. CategoryDirectory reads the stored
 * path and makes it local; FindFirstFile then probes such a folder. No state is kept between
 * calls.
 */
#include "authoring/items/itemfiles.h"

#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "platform/paths/paths.h"

namespace orv::items {

namespace {

char lower(char c)
{
    // Folding ASCII letters is enough, since IsSafeDbName admits no others into a stem.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The part of the name after the DbName, when the name begins with it
// (letter case aside).
std::optional<std::string_view> afterStem(std::string_view fileName, std::string_view dbName)
{
    // A name no longer than the stem is refused, so the returned rest holds at least one character
    // and the callers may use front() unchecked.
    if (!IsSafeDbName(dbName) || fileName.size() <= dbName.size())
        return std::nullopt;
    for (std::size_t i = 0; i < dbName.size(); ++i)
        if (lower(fileName[i]) != lower(dbName[i]))
            return std::nullopt;
    return fileName.substr(dbName.size());
}

}  // namespace

bool IsSafeDbName(std::string_view dbName)
{
    if (dbName.empty())
        return false;
    for (char c : dbName) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                        c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool MatchesStem(std::string_view fileName, std::string_view dbName)
{
    const auto rest = afterStem(fileName, dbName);
    return rest && rest->front() == '.';
}

bool MatchesStemWithSuffix(std::string_view fileName, std::string_view dbName)
{
    const auto rest = afterStem(fileName, dbName);
    if (!rest)
        return false;
    // With DbName "00_0007", "00_0007d.dwg" leaves "d.dwg" and matches by the dot at index 1;
    // "00_0007ab.dwg" leaves "ab.dwg" and does not.
    return rest->front() == '.' || (rest->size() >= 2 && (*rest)[1] == '.');
}

std::optional<std::string> CategoryDirectory(dao::Database& db, std::int32_t RangeID)
{
    dao::Recordset rs = db.openRecordset(
        "SELECT tblRangeLocation.Path, tblSubRange.Structure, tblRangeLocation.LocationID FROM tblRangeLocation "
        "INNER JOIN tblSubRange ON tblRangeLocation.LocationID = tblSubRange.LocationID WHERE RangeID = ?",
        {dao::Value(RangeID)}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    // A null Path becomes empty text and still yields a value; only a missing row yields nothing.
    std::string path = rs.isNull("Path") ? std::string() : rs.field("Path").toText();
    core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
    return path;
}

std::optional<std::string> FindFirstFile(std::string_view folder, std::string_view base,
                                         std::initializer_list<std::string_view> extensions)
{
    for (std::string_view ext : extensions) {
        const std::string name = std::string(base) + std::string(ext);
        // An unsafe name ends the whole search, not just this extension.
        if (!paths::isSafeComponent(name))
            return std::nullopt;
        std::string path = paths::join(folder, name);
        if (paths::isFile(path))
            return path;
    }
    return std::nullopt;
}

}  // namespace orv::items
