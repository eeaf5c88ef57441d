/*
 * Works on Windows-form path text alone and never touches the disk. parse splits a drive path into
 * its letter and a list of components with the dots already resolved, and format writes such a
 * value back with single backslashes. containedPath joins the two: it parses a base, appends the
 * checked parts of a relative name and formats the result. The remaining functions cut or extend
 * the raw text without resolving dots, so they also take relative names and paths without a drive.
 * Slash and backslash both count as separators on input.
 */
#include <cctype>

#include "platform/paths/internal.h"
#include "platform/paths/paths.h"

namespace orv::paths {

namespace {

using detail::upper;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

namespace detail {

ParsedPath parse(std::string_view windowsPath)
{
    // Tested before anything else, because an embedded NUL would cut the path short in a C
    // interface that takes a terminated string.
    if (windowsPath.find('\0') != std::string_view::npos)
        throw PathError(PathError::Kind::InvalidPath, "Path holds a NUL character: " + quoted(windowsPath));
    if (!hasDriveLetter(windowsPath))
        throw PathError(PathError::Kind::InvalidPath, "Not a path with a drive letter: " + quoted(windowsPath));
    // hasDriveLetter has proved that two characters exist, so substr(2) cannot throw. A bare "C:"
    // leaves an empty rest and counts as the drive's root, while "C:home" is refused below.
    std::string_view rest = windowsPath.substr(2);
    if (!rest.empty() && !isSeparator(rest.front()))
        throw PathError(PathError::Kind::InvalidPath, "Not an absolute path: " + quoted(windowsPath));

    ParsedPath out;
    out.drive = upper(windowsPath[0]);
    std::size_t pos = 0;
    while (pos < rest.size()) {
        while (pos < rest.size() && isSeparator(rest[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        const std::string_view part = rest.substr(pos, end - pos);
        pos = end;
        if (part.empty() || part == ".")
            continue;
        // At the root there is nothing to drop, so ".." has no effect there: "C:\..\a" and "C:\a"
        // both give the single component "a".
        if (part == "..") {
            if (!out.components.empty())
                out.components.pop_back();
            continue;
        }
        out.components.emplace_back(part);
    }
    return out;
}

std::string format(const ParsedPath& path)
{
    // The braces matter: they select the list constructor and give "C:", where parentheses would
    // mean a repeat count and a character.
    std::string out{path.drive, ':'};
    if (path.components.empty())
        return out + '\\';
    for (const std::string& c : path.components) {
        out += '\\';
        out += c;
    }
    return out;
}

}  // namespace detail

bool hasDriveLetter(std::string_view path)
{
    return path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':';
}

// Yields the character 0 when the text does not start with a letter and a colon.
char driveLetter(std::string_view path) { return hasDriveLetter(path) ? upper(path[0]) : 0; }

std::string withTrailingSeparator(std::string folder)
{
    if (folder.empty() || !isSeparator(folder.back()))
        folder += '\\';
    return folder;
}

std::string join(std::string_view folder, std::string_view relative)
{
    // A relative part that starts with separators still lands below the folder: "C:\a" and "\b"
    // give "C:\a\b".
    while (!relative.empty() && isSeparator(relative.front()))
        relative.remove_prefix(1);
    // Keep the separator of a root ("C:\") but not that of an ordinary folder.
    while (folder.size() > 3 && isSeparator(folder.back()))
        folder.remove_suffix(1);
    if (folder.empty())
        return std::string(relative);
    std::string out(folder);
    if (!isSeparator(out.back()))
        out += '\\';
    out += relative;
    return out;
}

std::string fileName(std::string_view path)
{
    // A path that ends in a separator has an empty file name, and "C:x" gives "x".
    const std::size_t sep = path.find_last_of("\\/");
    if (sep != std::string_view::npos)
        return std::string(path.substr(sep + 1));
    if (hasDriveLetter(path))
        return std::string(path.substr(2));
    return std::string(path);
}

std::string parentPath(std::string_view path)
{
    const std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string_view::npos)
        return hasDriveLetter(path) ? std::string(path.substr(0, 2)) : std::string();
    // Runs of separators are dropped whole, so "C:\a\\b" gives "C:\a". A drive root gets its
    // backslash back ("C:\a" gives "C:\"), and "\a" gives "\" rather than nothing. A root is its
    // own parent.
    std::string_view parent = path.substr(0, sep);
    while (!parent.empty() && isSeparator(parent.back()))
        parent.remove_suffix(1);
    if (parent.size() == 2 && hasDriveLetter(parent))
        return std::string(parent) + '\\';
    if (parent.empty())
        return std::string(path.substr(0, 1));
    return std::string(parent);
}

bool isSafeComponent(std::string_view name)
{
    // Accepts one component only: a name that cannot climb, select a drive or split into further
    // parts.
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '\\' || c == '/' || c == ':' || c == '\0')
            return false;
    return true;
}

std::string containedPath(std::string_view base, std::string_view relative)
{
    // Dots in the base are resolved here, before baseDepth is taken, so the floor is the folder
    // the base really names. The check is made on text; links on disk are not consulted.
    detail::ParsedPath path = detail::parse(base);
    const auto refuse = [&](const char* why) -> PathError {
        return PathError(PathError::Kind::UnsafeName,
                         std::string("Name ") + quoted(relative) + " refused: " + why);
    };
    if (relative.empty())
        throw refuse("it is empty");
    // A colon is refused at any position, which covers "c:x" as well as "C:\x".
    if (isSeparator(relative.front()) || relative.find(':') != std::string_view::npos)
        throw refuse("it is not a relative name");
    if (relative.find('\0') != std::string_view::npos)
        throw refuse("it holds a NUL character");

    const std::size_t baseDepth = path.components.size();
    std::size_t pos = 0;
    while (pos < relative.size()) {
        std::size_t end = pos;
        while (end < relative.size() && !isSeparator(relative[end]))
            ++end;
        const std::string_view part = relative.substr(pos, end - pos);
        // After the last part this is one past the size; the loop test ends there before substr
        // could see it.
        pos = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // Unlike parse, climbing past the floor is an error even if later parts would return:
            // with base "C:\cat", "a\..\b" gives "C:\cat\b", but "..\cat\b" throws.
            if (path.components.size() == baseDepth)
                throw refuse("it leaves its folder");
            path.components.pop_back();
            continue;
        }
        path.components.emplace_back(part);
    }
    // Reached by names such as "." or "a\..", which resolve to the base itself.
    if (path.components.size() == baseDepth)
        throw refuse("it names no entry inside its folder");
    return detail::format(path);
}

}  // namespace orv::paths
