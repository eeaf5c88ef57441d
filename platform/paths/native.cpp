/*
 * Translates between Windows-form paths and native ones through a drive table held in the
 * settings. Going to native, the drive letter gives a root folder and each component is then
 * looked up on disk without regard to case, until one is missing. Going back, the longest mapped
 * root that covers the native path supplies the letter. The containment checks build on the same
 * lookup but compare real paths, with links followed. The table is read through driveRoot on each
 * use, and nothing is cached here.
 */
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

#include "platform/paths/internal.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/text/collate.h"

namespace orv::paths {

namespace {

using detail::DirCloser;
using detail::upper;

constexpr char DefaultDrive = 'Z';

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "/a/b/" -> "/a/b"; "/" stays.
std::string withoutTrailingSlash(std::string_view native)
{
    while (native.size() > 1 && native.back() == '/')
        native.remove_suffix(1);
    return std::string(native);
}

bool isAscii(std::string_view s)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII.
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

namespace detail {

PathError::Kind kindOf(int err)
{
    switch (err) {
    case ENOENT:
    // ENOTDIR means a parent in the path is not a folder, so the path cannot exist either.
    case ENOTDIR:
        return PathError::Kind::NotFound;
    case EEXIST:
        return PathError::Kind::AlreadyExists;
    case EACCES:
    case EPERM:
    case EROFS:
        return PathError::Kind::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return PathError::Kind::DiskFull;
    default:
        return PathError::Kind::IoError;
    }
}

void throwSys(std::string_view what, std::string_view path, int err)
{
    // err is passed in rather than read from errno here, because shownPath may itself touch the
    // file system and change errno.
    throw PathError(kindOf(err), std::string(what) + " \"" + shownPath(path) + "\": " + std::strerror(err), err);
}

std::string nativeJoin(const std::string& folder, std::string_view name)
{
    std::string out = folder;
    // The test keeps a root of "/" from giving "//name".
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

bool sameNameNoCase(std::string_view a, std::string_view b)
{
    if (isAscii(a) && isAscii(b)) {
        // Lengths can be compared only in the ASCII case; in UTF-8 two case variants of a letter
        // may differ in byte count.
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
    return text::equalNoCase(a, b);
}

std::string findNoCase(const std::string& nativeFolder, std::string_view name)
{
    struct stat st;
    // An exact hit saves reading the whole folder. lstat does not follow links, so a dangling link
    // still counts as an existing entry.
    if (::lstat(nativeJoin(nativeFolder, name).c_str(), &st) == 0)
        return std::string(name);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(nativeFolder.c_str()));
    // An unreadable or missing folder looks the same to the caller as one without a matching
    // entry.
    if (!dir)
        return {};
    std::string best;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view entry = e->d_name;
        if (entry == "." || entry == "..")
            continue;
        // Of several spellings the first in byte order wins, whatever order
        // the file system lists them in.
        if (sameNameNoCase(entry, name) && (best.empty() || entry < best))
            best = entry;
    }
    return best;
}

std::string nativeRoot(char drive, std::string_view forPath)
{
    std::optional<std::string> root = driveRoot(drive);
    // driveRoot hands back the stored text unchecked, so a root that is not absolute is refused
    // here as if the drive were unmapped.
    if (!root || root->empty() || root->front() != '/')
        throw PathError(PathError::Kind::InvalidDrive,
                        std::string("Drive ") + upper(drive) + ": is not mapped (path \"" + std::string(forPath) + "\")");
    return withoutTrailingSlash(*root);
}

std::vector<std::pair<char, std::string>> driveTable()
{
    std::vector<char> letters;
    for (const std::string& name : settings::valueNames(DrivesKey))
        if (name.size() == 1 && isLetter(name[0]))
            letters.push_back(upper(name[0]));
    // The default drive is added even when nothing is stored for it, since driveRoot has a
    // fallback for that letter. Sorting must come before unique, which drops only adjacent
    // duplicates, such as those from the value names "c" and "C". The resulting letter order also
    // decides ties in fromNative.
    letters.push_back(DefaultDrive);
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());

    std::vector<std::pair<char, std::string>> out;
    for (char letter : letters)
        if (std::optional<std::string> root = driveRoot(letter))
            out.emplace_back(letter, std::move(*root));
    return out;
}

Resolved resolve(const ParsedPath& path, std::string_view forPath)
{
    return resolveFrom(nativeRoot(path.drive, forPath), path.components);
}

Resolved resolveFrom(std::string nativeFolder, const std::vector<std::string>& components)
{
    Resolved out;
    out.native = std::move(nativeFolder);
    // After the first missing component nothing below it can exist, so the lookups stop and the
    // rest is appended as given. With "/srv" holding only "docs", the components "Docs", "New",
    // "a.txt" give "/srv/docs/New/a.txt" and existing = 1. The starting folder is neither checked
    // nor counted.
    bool found = true;
    for (const std::string& component : components) {
        if (found) {
            const std::string onDisk = findNoCase(out.native, component);
            if (!onDisk.empty()) {
                out.native = nativeJoin(out.native, onDisk);
                ++out.existing;
                continue;
            }
            found = false;
        }
        out.native = nativeJoin(out.native, component);
    }
    return out;
}

}  // namespace detail

std::optional<std::string> driveRoot(char letter)
{
    if (!isLetter(letter))
        return std::nullopt;
    const char key[2] = {upper(letter), 0};
    std::optional<std::string> v = settings::value(DrivesKey, key);
    if (v && !v->empty())
        return v;
    // An absent or empty value leaves the default drive at the native root; a stored one overrides
    // it. Other letters are then unmapped, so a returned root is never empty.
    if (key[0] == DefaultDrive)
        return std::string("/");
    return std::nullopt;
}

void setDriveRoot(char letter, std::string_view nativeDirectory)
{
    if (!isLetter(letter))
        throw PathError(PathError::Kind::InvalidDrive, std::string("Not a drive letter: '") + letter + "'");
    // An embedded NUL is refused because C calls such as stat would see only the text before it.
    // The folder need not exist; isValidDrive tests that.
    if (nativeDirectory.empty() || nativeDirectory.front() != '/' ||
        nativeDirectory.find('\0') != std::string_view::npos)
        throw PathError(PathError::Kind::InvalidPath,
                        "A drive must map to an absolute folder: \"" + std::string(nativeDirectory) + "\"");
    const char key[2] = {upper(letter), 0};
    try {
        settings::setValue(DrivesKey, key, withoutTrailingSlash(nativeDirectory));
    } catch (const std::exception& e) {
        throw PathError(PathError::Kind::IoError, std::string("Cannot store the drive table: ") + e.what());
    }
}

void removeDriveRoot(char letter)
{
    if (!isLetter(letter))
        return;
    const char key[2] = {upper(letter), 0};
    try {
        // For the default drive this undoes an override rather than unmapping it: driveRoot then
        // answers "/" again.
        settings::removeValue(DrivesKey, key);
    } catch (const std::exception& e) {
        throw PathError(PathError::Kind::IoError, std::string("Cannot store the drive table: ") + e.what());
    }
}

std::vector<char> mappedDrives()
{
    std::vector<char> out;
    // Lists letters with a stored root even if that folder is missing, in ascending order and with
    // the default drive always among them.
    for (const auto& [letter, root] : detail::driveTable())
        out.push_back(letter);
    return out;
}

bool isValidDrive(char letter)
{
    const std::optional<std::string> root = driveRoot(letter);
    struct stat st;
    // The order of the tests matters: front() needs a non-empty string. stat follows links, so a
    // root may be a link to a folder.
    return root && !root->empty() && root->front() == '/' && ::stat(root->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string toNative(std::string_view windowsPath)
{
    // Components that do not exist are no error, so this also serves paths about to be created.
    // Malformed text or an unmapped drive throws PathError.
    return detail::resolve(detail::parse(windowsPath), windowsPath).native;
}

std::string shownPath(std::string_view path) noexcept
{
    // Used while error messages are built, so no failure may escape. If the translation throws,
    // for instance on an unmapped drive, the text is shown as given; if even copying it fails, the
    // result is empty.
    try {
        if (hasDriveLetter(path))
            return toNative(path);
    } catch (...) {
    }
    try {
        return std::string(path);
    } catch (...) {
        return {};
    }
}

namespace {

// The real path of a resolved path: its deepest existing part with every
// link followed, then the components that do not exist yet. Nothing when the
// existing part cannot be resolved (a dangling link, a loop).
std::optional<std::string> realOf(const detail::Resolved& resolved, const std::vector<std::string>& components)
{
    // Components hold no '/', so the missing ones are the last segments.
    std::string existing = resolved.native;
    // Cuts one segment for each missing component: "/srv/docs/New/a.txt" with 1 of 3 existing
    // becomes "/srv/docs". This is needed because realpath fails on a path that does not exist.
    for (std::size_t i = resolved.existing; i < components.size(); ++i)
        existing.erase(existing.find_last_of('/'));
    // Below a root of "/", cutting "/New" leaves nothing, which stands for the root itself.
    if (existing.empty())
        existing = "/";
    // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(existing.c_str(), nullptr), &std::free);
    if (!real)
        return std::nullopt;
    std::string out = real.get();
    for (std::size_t i = resolved.existing; i < components.size(); ++i)
        out = detail::nativeJoin(out, components[i]);
    return out;
}

// The real native path of a Windows-form path; nothing when the text is
// refused or the existing part cannot be resolved.
std::optional<std::string> realNative(std::string_view windowsPath)
{
    try {
        const detail::ParsedPath parsed = detail::parse(windowsPath);
        return realOf(detail::resolve(parsed, windowsPath), parsed.components);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// True when the real path `p` names an entry strictly below the real folder `f`.
bool strictlyBelow(const std::optional<std::string>& f, const std::optional<std::string>& p)
{
    // Equal paths fail on the size test, so a folder does not lie below itself. An unresolved side
    // also gives false.
    if (!f || !p || p->size() <= f->size() || p->compare(0, f->size(), *f) != 0)
        return false;
    // The prefix must end at a segment border: "/srv/ab" starts with "/srv/a" but is not below it.
    // Only "/" already ends in a slash, so there the next character starts a name.
    return f->back() == '/' || (*p)[f->size()] == '/';
}

}  // namespace

bool liesInside(std::string_view folder, std::string_view path) noexcept
{
    return strictlyBelow(realNative(folder), realNative(path));
}

std::optional<std::string> resolveBelowRoot(std::string_view nativeRoot, std::string_view relative) noexcept
{
    try {
        if (nativeRoot.empty() || nativeRoot.front() != '/' || nativeRoot.find('\0') != std::string_view::npos)
            return std::nullopt;
        // Rejects absolute forms, and a ':' anywhere, which covers drive prefixes such as "C:x".
        if (relative.empty() || relative.front() == '\\' || relative.front() == '/' ||
            relative.find(':') != std::string_view::npos || relative.find('\0') != std::string_view::npos)
            return std::nullopt;
        std::vector<std::string> components;
        std::size_t pos = 0;
        // Both separators split. With "a\" the last round starts at pos == size, finds an empty
        // part and drops it, and pos = size + 1 then ends the loop.
        while (pos <= relative.size()) {
            std::size_t end = relative.find_first_of("\\/", pos);
            if (end == std::string_view::npos)
                end = relative.size();
            const std::string_view part = relative.substr(pos, end - pos);
            pos = end + 1;
            // ".." is refused outright, even in "a\..\b", which would stay below the root.
            if (part == "..")
                return std::nullopt;
            if (!part.empty() && part != ".")
                components.emplace_back(part);
        }
        if (components.empty())
            return std::nullopt;
        const std::string root = withoutTrailingSlash(nativeRoot);
        const detail::Resolved resolved = detail::resolveFrom(root, components);
        // Both sides are compared as real paths, so a root that is itself a link works, while a
        // link below it that leads elsewhere is refused. A missing root cannot be resolved and is
        // refused too. The path returned afterwards still has its links unfollowed.
        if (!strictlyBelow(realOf(detail::resolveFrom(root, {}), {}), realOf(resolved, components)))
            return std::nullopt;
        return resolved.native;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string fromNative(std::string_view nativePath)
{
    if (nativePath.empty() || nativePath.front() != '/' || nativePath.find('\0') != std::string_view::npos)
        throw PathError(PathError::Kind::InvalidPath, "Not an absolute native path: \"" + std::string(nativePath) + "\"");

    // Lexically normalised components of the native path.
    std::vector<std::string_view> parts;
    for (std::size_t pos = 0; pos < nativePath.size();) {
        std::size_t end = nativePath.find('/', pos);
        if (end == std::string_view::npos)
            end = nativePath.size();
        const std::string_view part = nativePath.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".")
            continue;
        // Applied to the text alone, without looking at links; at the top ".." has nothing to
        // remove and is dropped.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string normal;
    for (std::string_view p : parts) {
        normal += '/';
        normal += p;
    }
    if (normal.empty())
        normal = "/";

    char bestDrive = 0;
    std::size_t bestLength = 0;
    for (const auto& [letter, root] : detail::driveTable()) {
        if (root.front() != '/')
            continue;
        const std::string r = withoutTrailingSlash(root);
        // A root covers itself and whatever follows it after a '/', so "/srv/data" does not cover
        // "/srv/database".
        const bool covers = r == "/" || normal == r || (normal.size() > r.size() && normal.compare(0, r.size(), r) == 0 &&
                                                         normal[r.size()] == '/');
        // The longest root wins: with Z at "/" and D at "/srv/data", "/srv/data/x" becomes "D:\x".
        // On equal lengths the earlier letter stays, as the comparison is strict.
        if (covers && (bestDrive == 0 || r.size() > bestLength)) {
            bestDrive = letter;
            bestLength = r.size();
        }
    }
    if (bestDrive == 0)
        throw PathError(PathError::Kind::InvalidPath, "No drive holds \"" + std::string(nativePath) + "\"");

    // A length of 1 means the root is "/", whose slash is also the path's leading separator and
    // must stay. Longer roots are cut off whole, leaving either nothing or text starting with '/'.
    std::string rest = bestLength == 1 ? normal : normal.substr(bestLength);
    // Braces make a two-character string here; parentheses would select the count-and-character
    // constructor.
    std::string out{bestDrive, ':'};
    if (rest.empty() || rest == "/")
        return out + '\\';
    for (char& c : rest)
        if (c == '/')
            c = '\\';
    return out + rest;
}

}  // namespace orv::paths
