#pragma once

// Shared by the sources of this folder only.

#include <dirent.h>

#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/paths/paths.h"

namespace orv::paths::detail {

// A Windows-form path taken apart: upper-case drive letter and its normalised
// components ("." dropped, ".." applied).
struct ParsedPath {
    char drive = 0;
    std::vector<std::string> components;
};

// Throws PathError (InvalidPath) for text that is not an absolute
// Windows-form path.
ParsedPath parse(std::string_view windowsPath);
// "C:\a\b" from its parts.
std::string format(const ParsedPath& path);

// The mapped drives with their native roots, by letter.
std::vector<std::pair<char, std::string>> driveTable();

// The native root of the path's drive; throws PathError (InvalidDrive).
std::string nativeRoot(char drive, std::string_view forPath);

// A path resolved against the file system: `native` is the full native path;
// the first `existing` components were found on disk (their spelling is the
// one on disk), the rest keep the given spelling.
struct Resolved {
    std::string native;
    std::size_t existing = 0;
};
Resolved resolve(const ParsedPath& path, std::string_view forPath);
// The same below a native folder (without a trailing '/').
Resolved resolveFrom(std::string nativeFolder, const std::vector<std::string>& components);

// The name of an entry of the native folder that equals `name` without
// regard to case; empty when there is none. Exact spelling first.
std::string findNoCase(const std::string& nativeFolder, std::string_view name);

// Names equal without regard to case (fast for ASCII).
bool sameNameNoCase(std::string_view a, std::string_view b);

// "<what> <path>: <system message>" with a kind chosen from errno.
[[noreturn]] void throwSys(std::string_view what, std::string_view path, int err);
PathError::Kind kindOf(int err);

std::string nativeJoin(const std::string& folder, std::string_view name);

// Copies the bytes of one open file to another from where each stands.
// Returns 0 or an errno.
int copyBytes(int in, int out);

inline char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Closes a folder opened with opendir (for std::unique_ptr).
struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace orv::paths::detail
