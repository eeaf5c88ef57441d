#pragma once

#include <string>
#include <string_view>

namespace orv::core {

// Stored paths.
//
// Paths kept in the databases must not depend on the drive letter under which
// this machine reaches the server, so they are stored in a form whose first
// character says how to read it:
//   "#"  the root of the current catalogue    (#\small\00_1A.jpg)
//   "*"  the drive of the master database     (*:\Catalogues\Lamps)
//   "@"  read exactly like "*"
//   a drive letter as the master machine names it; the drive-letter maps turn
//   it into the letter this machine uses.

inline constexpr std::string_view IdentityDriveMap = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The two drive-letter maps: position k of MasterDriveMap (the master
// machine's letter) corresponds to position k of LocalDriveMap (the letter
// under which this machine reaches the same drive). Both hold 26 characters;
// they are compared exactly and the first matching position wins.
struct DriveMaps {
    std::string MasterDriveMap{IdentityDriveMap};
    std::string LocalDriveMap{IdentityDriveMap};
};

// The maps of this process. They start as the identity maps; start-up and
// the System Settings window change them. Used from the user-interface thread
// only.
DriveMaps& processDriveMaps();

// The places a stored path is relative to: the drive of the master (registry)
// database and the current catalogue's drive and directory ("M" and
// "Catalogues\Lamps" for M:\Catalogues\Lamps).
struct StoredPathRoots {
    std::string RegDbDrive;
    std::string CatDrive;
    std::string CatDir;
};

// Converts `path` in place.
//   toLocal true: a stored (or already local) path becomes the path valid on
//     this machine; dbDriveRelative is not looked at.
//   toLocal false: a local path becomes its stored form, relative to the
//     master database's drive ("*") when dbDriveRelative is true, else
//     relative to the catalogue root ("#").
// A path that already begins with "#", "*" or "@" is expanded whatever the
// direction. Only the first character (or the catalogue-root prefix) is ever
// touched. An empty path is left empty.
void TranslateStoredPath(std::string& path, bool toLocal, bool dbDriveRelative,
                         const StoredPathRoots& roots, const DriveMaps& maps);
// The same with the process-wide maps.
void TranslateStoredPath(std::string& path, bool toLocal, bool dbDriveRelative,
                         const StoredPathRoots& roots);

// The directory part of a path, up to and including its last "\" or "/"; a
// trailing separator is skipped ("C:\a\b\" -> "C:\a\"). Throws
// std::invalid_argument when no separator stands before the last character.
std::string ParentDirectory(std::string_view path);

// Creates every missing directory of a full path ("D:\Rel\Web\maps"), from
// the root outwards; existing files or folders are left alone. Errors of the
// file system (a missing drive, a refused creation, a name taken by a file)
// are thrown as orv::paths::PathError.
void MakePath(std::string_view path);

}  // namespace orv::core
