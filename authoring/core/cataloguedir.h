#pragma once

#include <string>
#include <stdexcept>
#include <string_view>

namespace orv::core {

// The last directory name of a catalogue's path names the catalogue's
// directory on a web site, where only some characters are safe.

// A directory path taken apart at its last separator, after one trailing
// separator is set aside: "D:\Web\My Dir\" gives "D:\Web\" and "My Dir".
struct DirectoryParts {
    std::string path;    // the directory without its trailing separator
    std::string parent;  // up to and including the last "\" or "/"
    std::string name;    // after it

    bool operator==(const DirectoryParts&) const = default;
};
DirectoryParts splitLastDirectory(std::string_view path);

// Renames the directory `parts.path` to `newName` in the same parent and
// returns the new full path. Nothing is renamed when the name holds a
// character that is not web-safe (IsValidFileName: a to z, A to Z, 0 to 9,
// "\", "/", "-", "_", ".": NotWebSafeName is thrown) or is not a single
// ordinary name (paths::PathError UnsafeName). File-system failures are
// thrown as paths::PathError.
std::string renameCatalogueDirectory(const DirectoryParts& parts, std::string_view newName);

// Thrown by renameCatalogueDirectory for a name with characters that are not
// web-safe.
class NotWebSafeName : public std::invalid_argument {
public:
    NotWebSafeName() : std::invalid_argument("Directory name is still invalid for web server use") {}
};

}  // namespace orv::core
