/*
 * Turns paths from the form stored in the databases into the form this machine can open and back,
 * and splits or creates directory paths. A marker as first character is expanded before the
 * direction is looked at, so the order of the tests matters. The shorter overload passes on the
 * maps of processDriveMaps(), one object shared by the whole process. Splitting and creating use
 * neither maps nor roots, so a path given to MakePath must already be local.
 */
#include "authoring/core/storedpaths.h"

#include "platform/paths/paths.h"
#include "platform/text/collate.h"

#include <stdexcept>

namespace orv::core {

namespace {

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Replaces `letter` by the character at the first position where `from`
// holds it; leaves it when `from` does not hold it.
void mapLetter(char& letter, std::string_view from, std::string_view to)
{
    const std::size_t k = from.find(letter);
    if (k != std::string_view::npos && k < to.size())
        letter = to[k];
}

// CatDir is expected without a trailing separator, as the text after "#" brings its own: "#\small"
// becomes "M:\Catalogues\Lamps\small".
std::string catalogueRoot(const StoredPathRoots& roots)
{
    return roots.CatDrive + ":\\" + roots.CatDir;
}

}  // namespace

DriveMaps& processDriveMaps()
{
    static DriveMaps maps;
    return maps;
}

void TranslateStoredPath(std::string& path, bool toLocal, bool dbDriveRelative,
                         const StoredPathRoots& roots, const DriveMaps& maps)
{
    if (path.empty())
        return;

    if (path[0] == '*' || path[0] == '@') {
        if (!roots.RegDbDrive.empty())
            path[0] = roots.RegDbDrive[0];
        return;
    }
    if (path[0] == '#') {
        path = catalogueRoot(roots) + path.substr(1);
        return;
    }

    path[0] = upperAscii(path[0]);
    if (toLocal) {
        mapLetter(path[0], maps.MasterDriveMap, maps.LocalDriveMap);
        return;
    }
    if (dbDriveRelative) {
        if (!roots.RegDbDrive.empty() && path[0] == roots.RegDbDrive[0])
            path[0] = '*';
        else
            mapLetter(path[0], maps.LocalDriveMap, maps.MasterDriveMap);
        return;
    }
    // Relative to the catalogue root. The prefix is matched as text, without
    // a separator boundary: "M:\Catalogues\Lamps2\x" stores as "#2\x" and
    // reads back to the same path.
    const std::string root = catalogueRoot(roots);
    if (path.size() >= root.size() && text::equalNoCase(std::string_view(path).substr(0, root.size()), root)) {
        path = "#" + path.substr(root.size());
        return;
    }
    mapLetter(path[0], maps.LocalDriveMap, maps.MasterDriveMap);
}

void TranslateStoredPath(std::string& path, bool toLocal, bool dbDriveRelative,
                         const StoredPathRoots& roots)
{
    TranslateStoredPath(path, toLocal, dbDriveRelative, roots, processDriveMaps());
}

std::string ParentDirectory(std::string_view path)
{
    // The test decrements i, so the first character looked at is the last but one; that skips a
    // trailing separator. Paths shorter than two characters go straight to the throw.
    for (std::size_t i = path.size() >= 2 ? path.size() - 1 : 0; i-- > 0;) {
        if (path[i] == '\\' || path[i] == '/')
            return std::string(path.substr(0, i + 1));
    }
    throw std::invalid_argument("Invalid procedure call or argument: no directory in \"" + std::string(path) + "\"");
}

void MakePath(std::string_view path)
{
    // The first three characters, such as "D:\", are copied unchecked, so the loop creates nothing
    // above the first folder.
    std::string built(path.substr(0, 3));
    for (std::size_t i = 3; i < path.size(); ++i) {
        const char c = path[i];
        if (c != '\\' && c != '/') {
            built += c;
            continue;
        }
        if (!paths::exists(built))
            paths::createDirectory(built);
        built += c;
    }
    if (!paths::exists(built))
        paths::createDirectory(built);
}

}  // namespace orv::core
