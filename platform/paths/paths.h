#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <time.h>

namespace orv::paths {

// The one place that turns a Windows-form path ("C:\Cat\Lamps\small\00_1A.jpg")
// into a native one. Everything outside this folder keeps paths in Windows
// form and calls the functions below to touch the file system.
//
// Path text: a drive letter (either case), a colon, then components separated
// by '\' or '/' ("C:\a\b", "C:/a/b", "c:\a"). "C:" alone is the drive's root.
// "." components are dropped and ".." steps back one component (never above
// the root), as on the original platform. A path without a drive letter, a
// drive-relative path ("C:a"), a UNC path and a path holding a NUL character
// are refused.
//
// Drives: the settings key "TvkSystem\Drives" holds one value per letter
// (value name "C", value the native directory). Z: maps to "/" when no value
// is set for it; any other letter without a value is an invalid drive.
//
// Case: an existing component is found by its exact spelling first, then
// without regard to case (Unicode-aware), so "acadr13" finds "AcadR13". When
// several entries differ only in case and none matches exactly, the first in
// byte order is taken. Components that do not exist keep the given spelling.
//
// Errors: one design throughout. Every operation throws PathError (with a
// kind and a message naming the path) when the path text is refused, the
// drive is invalid, or the file system operation fails. The exceptions:
//   - exists / isFile / isDirectory / isValidDrive never throw; anything that
//     cannot be resolved is simply "not there";
//   - backupRename returns false when the target already exists;
//   - listDirectory returns an empty list for a folder that does not exist.

class PathError : public std::runtime_error {
public:
    enum class Kind {
        InvalidPath,    // the text is not an absolute Windows-form path
        InvalidDrive,   // the drive letter has no mapping
        UnsafeName,     // a name from outside leaves its folder or is not a single component
        NotFound,       // the file or folder (or its parent) does not exist
        AlreadyExists,  // the target exists and may not be replaced
        AccessDenied,   // permissions
        DiskFull,       // no space left
        IoError,        // any other failure of the file system
    };
    PathError(Kind kind, const std::string& message, int sysError = 0)
        : std::runtime_error(message), kind_(kind), sysError_(sysError) {}
    Kind kind() const { return kind_; }
    // The errno of the failed call, 0 when the failure was not a system call's.
    int sysError() const { return sysError_; }

private:
    Kind kind_;
    int sysError_;
};

// ---- Drive table ---------------------------------------------------------

inline constexpr std::string_view DrivesKey = "TvkSystem\\Drives";

// The native root of a drive letter (either case): the mapping from the
// settings, "/" for Z: without a mapping, nothing for an unmapped letter or a
// character that is not a letter.
std::optional<std::string> driveRoot(char letter);
// Maps a letter to a native directory (an absolute native path). Throws
// PathError (InvalidDrive / InvalidPath) for a non-letter or a relative path.
void setDriveRoot(char letter, std::string_view nativeDirectory);
// Removes a letter's mapping (Z: falls back to "/").
void removeDriveRoot(char letter);
// The letters that have a mapping, upper case, in alphabetical order.
std::vector<char> mappedDrives();
// True when the letter is mapped and its root directory exists.
bool isValidDrive(char letter);

// ---- Path text -----------------------------------------------------------

// True when the text starts with a drive letter and a colon.
bool hasDriveLetter(std::string_view path);
// The upper-case drive letter of a Windows-form path, 0 when it has none.
char driveLetter(std::string_view path);
// Joins a folder and a relative part with one backslash between them.
std::string join(std::string_view folder, std::string_view relative);
// The folder with a separator at its end: "\" appended unless it ends in
// "\" or "/" already ("C:\a" -> "C:\a\"; "C:/a/" stays; "" -> "\").
std::string withTrailingSeparator(std::string folder);
// The last component ("C:\a\b.txt" -> "b.txt"; "C:\" -> "").
std::string fileName(std::string_view path);
// Everything before the last component, without a trailing separator
// ("C:\a\b.txt" -> "C:\a"; "C:\a" -> "C:\"; "C:\" -> "C:\").
std::string parentPath(std::string_view path);

// ---- Windows form <-> native ---------------------------------------------

// The native path of a Windows-form path, resolving existing components as
// described above. Throws PathError (InvalidPath, InvalidDrive).
std::string toNative(std::string_view windowsPath);
// The Windows form of an absolute native path: through the mapped drive whose
// root is the longest prefix of the path (Z: when no other fits and Z: maps to
// "/"). Throws PathError (InvalidPath) when no drive covers the path.
std::string fromNative(std::string_view nativePath);
// A path as a box shows it to the author or the customer: the local path
// this machine knows it by ("/home/ann/Lamps" for "Z:\home\ann\Lamps");
// a text that is no Windows-form path this machine maps (a native
// path, a malformed text, an unmapped drive) as given. Never throws. Every
// PathError message names its paths so.
std::string shownPath(std::string_view path) noexcept;

// ---- Names from outside --------------------------------------------------

// True for a single, ordinary name: not empty, not "." or "..", and without
// '\', '/', ':' or NUL.
bool isSafeComponent(std::string_view name);
// The Windows-form path of `relative` below `base`, lexically normalised.
// Throws PathError (UnsafeName) when `relative` is empty, absolute (leading
// separator or a drive), holds ':' or NUL, or leaves `base` through "..";
// "Documents\a.doc" is accepted, "..\x" and "Documents\..\..\x" are not.
// Throws PathError (InvalidPath) when `base` itself is not a valid path.
std::string containedPath(std::string_view base, std::string_view relative);

// ---- Containment ---------------------------------------------------------

// The one check that every routine renaming, moving or deleting below a
// folder it owns (a catalogue directory, a release folder) makes before it
// touches anything: true when `path` names an entry strictly below `folder`
// (never the folder itself) as the file system resolves both. Never throws;
// a path that cannot be resolved is not inside.
//
// Both paths are resolved the way every operation above resolves them, then
// compared as real native paths:
//  (1) ".." and "." are applied to the text first, as the operations do
//      ("C:\Cat\a\..\..\x" is "C:\x");
//  (2) each existing component is looked up as the operations look it up
//      (exact spelling first, then without regard to case), so a sibling
//      that differs only in case ("C:\CAT" beside "C:\cat") stays a
//      different folder;
//  (3) the deepest existing part is turned into its real path (symbolic
//      links followed, on any component including the last), so a link
//      inside the folder that leads out of it is outside; a link that
//      leads nowhere, or a loop, makes the path unresolvable;
//  (4) the components that do not exist yet are appended to that real path
//      with their given spelling and compared exactly;
//  (5) drives are compared by where they lead: a path on another letter is
//      inside only when that letter maps into the folder.
// The check is made once, before the operation: a link created between the
// check and the operation by another process is not caught.
bool liesInside(std::string_view folder, std::string_view path) noexcept;

// ---- Files below a native root -------------------------------------------

// The native path of a name below a native folder that a program works in
// (the viewer's catalogue root, the directory of its program file), for
// names read from that folder's own files: list pages, binary tables.
// `relative` is split at '\' and '/', empty and "." components are skipped,
// and each component is looked up as everywhere in this folder (exact
// spelling first, then without regard to case; "FlatFileDb" finds
// "flatfiledb"); components that do not exist keep their spelling. Nothing
// (the name is refused) when `relative` is empty or names the root itself,
// starts with a separator, holds ':' (a drive) or NUL, or has a ".."
// component, and when the result does not lie strictly inside the root as
// liesInside decides (links followed). Never throws.
std::optional<std::string> resolveBelowRoot(std::string_view nativeRoot, std::string_view relative) noexcept;

// ---- Queries -------------------------------------------------------------

bool exists(std::string_view path);
bool isFile(std::string_view path);
bool isDirectory(std::string_view path);
// True when the two paths name one file: equal apart from letter case, or
// both existing files that are the same file on disk (however spelled or
// reached). An empty path names no file.
bool sameFile(std::string_view a, std::string_view b);
// Size in bytes of a file. Throws PathError (NotFound) when missing.
std::uint64_t fileSize(std::string_view path);
// Last modification time of a file or folder.
std::chrono::system_clock::time_point modificationTime(std::string_view path);
// Free bytes for an unprivileged user on the file system that holds a path.
// Accepts a letter ("C"), a drive ("C:") or any path on a drive; for a path
// that does not exist, its nearest existing parent is asked.
std::uint64_t freeBytes(std::string_view driveOrPath);

// ---- Listing -------------------------------------------------------------

// What a listing returns; combine with |.
enum EntryKinds : unsigned {
    Files = 1,
    Directories = 2,
    FilesAndDirectories = 3,
    Hidden = 4,  // also names starting with '.', which are hidden otherwise
};

// Windows wildcard match, ignoring case (Unicode-aware): '*' any run of
// characters, '?' exactly one character. A pattern that ends in ".*" also
// matches names without a dot ("*.*" matches every name, "read.*" matches
// "read"); a pattern that ends in "." matches names without a dot ("*.").
bool wildcardMatch(std::string_view pattern, std::string_view name);
// The names (spelling as on disk) in a folder that match a pattern, sorted
// without regard to case. "." and ".." are never listed. An empty pattern
// means "*". Returns an empty list when the folder does not exist.
std::vector<std::string> listDirectory(std::string_view folder, std::string_view pattern = "*.*",
                                       unsigned kinds = Files);
// The same, of the names that `keep` accepts only (asked before anything
// else of a name): a caller that wants a few names of a large folder keeps
// and sorts only those.
std::vector<std::string> listDirectory(std::string_view folder, std::string_view pattern, unsigned kinds,
                                       const std::function<bool(std::string_view name)>& keep);

// ---- Creating, removing, renaming ----------------------------------------

// Creates a folder with the given spelling; the parent must exist. A folder
// that exists under another case is reused. Returns true when a folder was
// created, false when it existed. Throws PathError (AlreadyExists) when a
// file holds the name.
bool createDirectory(std::string_view path);
// Creates a folder and every missing parent, reusing existing folders of any
// case. Returns true when anything was created.
bool createDirectories(std::string_view path);
// Removes an empty folder.
void removeDirectory(std::string_view path);
// Deletes a file (not a folder).
void deleteFile(std::string_view path);
// Renames or moves a file or folder. The target may not exist (AlreadyExists),
// unless it is the source itself under another case: then the entry is
// renamed to the new spelling. A file moved to another file system is copied
// (keeping its time) and the source deleted.
void renamePath(std::string_view from, std::string_view to);
// Renames a file to a backup name without ever overwriting: returns false and
// changes nothing when the target exists (in any case). Throws PathError for
// other failures (source missing, ...).
bool backupRename(std::string_view from, std::string_view to);
// Swaps two existing entries (files or folders) in one atomic step: after it
// each name holds what the other held, and no moment exists at which either
// name is missing (renameat2 with RENAME_EXCHANGE). Both must lie on one file
// system. Throws PathError: NotFound when either is missing, IoError when the
// file system cannot exchange.
void exchangePaths(std::string_view a, std::string_view b);
// Removes a folder with everything below it (symbolic links are removed, not
// followed). Nothing happens when it does not exist. Throws PathError when an
// entry cannot be removed; what was removed before stays removed.
void removeTree(std::string_view path);

// ---- Reading and writing -------------------------------------------------

// The whole content of a file.
std::string readFile(std::string_view path);
// Copies a file, keeping the source's modification time and permissions. The
// copy is written under a temporary name in the target's folder and renamed
// into place, so an existing target is never half-written. Without overwrite
// an existing target is refused (AlreadyExists).
void copyFile(std::string_view from, std::string_view to, bool overwrite);
// How a replacement written by temporary and rename reaches the disk.
enum class Durability {
    // The new data is synced before the rename and the folder after it: once
    // the call returns, a power cut leaves the whole new file under the name.
    Synced,
    // Renamed into place without either sync. While the machine runs it is
    // as atomic as the synced form (a reader sees the old file or the whole
    // new one, and a failure leaves the old file), but after a power cut the
    // name may hold the old file or an empty or partial new one. Only for
    // scratch files that are derived again when lost (the item editor's
    // temporary pictures, which the item's save copies into place with a
    // synced copy); never for a file that is kept.
    Unsynced,
};

// Replaces (or creates) a file with the bytes: written to a temporary name in
// the same folder, flushed to disk (unless Unsynced) and renamed over the old
// file. On any failure the old file is untouched and the temporary removed.
void writeFileAtomically(std::string_view path, std::string_view bytes,
                         Durability durability = Durability::Synced);

// The same, except that a regular file that already holds exactly these
// bytes is left as it is, its date unchanged: a published file that a
// build writes again unchanged is then not sent again by an upload that
// goes by the file's date. Returns true when it wrote.
bool writeFileIfChanged(std::string_view path, std::string_view bytes, Durability durability = Durability::Synced);

// For a folder a build wrote afresh beside the one it replaces: every
// regular file below `fresh` whose counterpart at the same place below
// `previous` (same spelling) is a regular file with the same bytes takes
// that file's modification time, so that a file the build wrote again
// unchanged keeps its date. Links are never followed, on either side.
// Returns the number of files so dated; a `previous` that does not exist
// dates nothing. Throws PathError when a folder or file cannot be read.
std::size_t keepDatesOfUnchangedFiles(std::string_view fresh, std::string_view previous);

// A file written piece by piece that replaces its target only on commit():
// the same temporary-and-rename scheme as writeFileAtomically. Destroying it
// without commit() removes the temporary and leaves the old file as it was.
// An existing target's permissions carry over to the new file.
class AtomicFile {
public:
    // Throws PathError.
    explicit AtomicFile(std::string_view path, Durability durability = Durability::Synced);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view bytes);  // throws PathError
    // Flushes, syncs (unless Unsynced) and renames into place. Throws
    // PathError; after a failed commit the old file is still intact and the
    // temporary is gone.
    void commit();
    // The native path the content will have after commit().
    const std::string& nativeTarget() const { return target_; }

private:
    void discard() noexcept;
    std::string path_;
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    Durability durability_;
};

// ---- Writing below a folder held open --------------------------------------

// A folder opened once, for a build that writes many files below it: each
// file is made relative to the open folder or to one of its sub-folders,
// opened once each (openat), so a path is resolved once per folder, not
// once per file and folder of it, and no link below the folder is followed.
//
// Invariants:
//  (1) The folder's own name and every sub-folder and file name below it
//      are opened with O_NOFOLLOW: a link at any of them is refused
//      (PathError), never followed. The folders above the held one are
//      resolved as everywhere in this folder (a catalogue may lie below a
//      linked folder of the machine).
//  (2) A sub-folder is opened by the spelling given (the folders of a build
//      are the ones it created) and then kept open: a folder moved away or
//      replaced after it was opened is still written into where it was,
//      never through what took its name. checkInPlace names such a folder.
//  (3) Every write is whole or throws: on failure the file may hold part
//      of the bytes, and the PathError names its path.
// Not thread-safe; one build uses one.
class OpenFolder {
public:
    // Opens an existing folder (Windows form). Throws PathError.
    explicit OpenFolder(std::string_view windowsPath);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // Writes `bytes` as the whole content of the file at `relative` ("P1.htm",
    // "Products\P1.htm"; '\' or '/'), made when missing, replaced in place
    // when there, every folder of the path below this one existing. With
    // `modified` the file takes that modification time, with `mode` those
    // permissions. Returns the file's status after the write. Throws
    // PathError: a link at the file's or a folder's name, a name that is no
    // plain name ("..", empty), any failure of the file system.
    struct ::stat writeFile(std::string_view relative, std::string_view bytes,
                            const struct ::timespec* modified = nullptr, int mode = -1);
    // Copies the file at `windowsSource` (resolved as everywhere) to
    // `relative` as writeFile writes, keeping its modification time and
    // permissions. Returns the copy's status.
    struct ::stat copyIn(std::string_view windowsSource, std::string_view relative);
    // Flushes every file written so far to the disk: the whole file system
    // that holds the folder, in one call (syncfs). Throws PathError.
    void syncFileSystem() const;
    // Throws PathError naming the first folder opened (this one included)
    // that no longer stands at its name as the same folder: moved away,
    // removed, or replaced by another folder or a link.
    void checkInPlace() const;
    const std::string& path() const { return path_; }

private:
    // The open sub-folder at `relative` (components joined by '/'; empty for
    // the held folder), opened on first use.
    int folderAt(std::string_view relative);
    // The file at `relative`, made or emptied, open for writing; `path` its
    // components joined by '/'.
    int create(std::string_view relative, std::string& path);
    // Sets the time and permissions asked for, closes, returns the status;
    // throws for `err` or a failure of these.
    struct ::stat finish(int fd, const std::string& path, int err, const struct ::timespec* modified, int mode);
    struct Held {
        int fd = -1;
        int parent = -1;   // the folder it was opened in; -1 for the held one
        std::string name;  // its name there (the native path for the held one)
        dev_t device = 0;
        ino_t inode = 0;
    };
    std::string path_;
    std::map<std::string, Held, std::less<>> held_;
};

}  // namespace orv::paths
