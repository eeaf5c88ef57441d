/*
 * Carries out file operations on Windows-style paths by first turning them into native paths,
 * matching names without regard to case, and then making system calls. Operations that create or
 * replace an entry resolve its folder and name separately, since the entry itself may not exist
 * yet. New contents go to a temporary file in the target's folder and take the real name by a
 * rename, so a reader sees the old file or the whole new one. Failures leave as PathError or
 * through throwSys, except in the yes-or-no queries, which answer false.
 */
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/paths/durable.h"
#include "platform/paths/internal.h"
#include "platform/text/collate.h"
#include "platform/paths/paths.h"

namespace orv::paths {

namespace {

using detail::nativeJoin;
using detail::throwSys;

// "/a/b" gives "/a"; "/a" and a name without a slash both give "/", which is where the climb in
// freeBytes ends.
std::string nativeParent(const std::string& native)
{
    const std::size_t slash = native.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return native.substr(0, slash);
}

// A resolved folder and the name of an entry in it: the target of a create,
// copy, write or rename. `onDisk` is the existing entry that matches the
// name without regard to case (empty when none does).
struct Target {
    std::string folder;
    std::string name;    // spelling given by the caller
    std::string onDisk;  // spelling of the existing entry, if any
    std::string native() const { return nativeJoin(folder, onDisk.empty() ? name : onDisk); }
};

// Only the folder part has to exist. The last component is split off before resolving, so a name
// that is still free is no error here, while a missing or non-folder parent is.
Target resolveTarget(std::string_view windowsPath)
{
    detail::ParsedPath parsed = detail::parse(windowsPath);
    if (parsed.components.empty())
        throw PathError(PathError::Kind::InvalidPath, "A drive's root is not a file name: \"" + shownPath(windowsPath) + "\"");
    Target t;
    t.name = std::move(parsed.components.back());
    parsed.components.pop_back();
    const detail::Resolved parent = detail::resolve(parsed, windowsPath);
    struct stat st;
    if (parent.existing != parsed.components.size() || ::stat(parent.native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw PathError(PathError::Kind::NotFound, "Folder of \"" + shownPath(windowsPath) + "\" does not exist", ENOENT);
    t.folder = parent.native;
    // With "Photo.JPG" on disk and "photo.jpg" asked for, native() gives the path of "Photo.JPG",
    // so a write replaces that file instead of adding a second one that differs only by case.
    t.onDisk = detail::findNoCase(t.folder, t.name);
    return t;
}

// The native path of an entry that must exist.
std::string existingNative(std::string_view windowsPath)
{
    const detail::ParsedPath parsed = detail::parse(windowsPath);
    const detail::Resolved r = detail::resolve(parsed, windowsPath);
    if (r.existing != parsed.components.size())
        throw PathError(PathError::Kind::NotFound, "\"" + shownPath(windowsPath) + "\" does not exist", ENOENT);
    return r.native;
}

// Follows links, so the details are those of the file a link points to.
struct stat statOf(std::string_view windowsPath, const std::string& native)
{
    struct stat st;
    if (::stat(native.c_str(), &st) != 0)
        throwSys("Cannot read the details of", windowsPath, errno);
    return st;
}

// Writes all bytes, retrying short writes. Returns 0 or an errno.
int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// A new, empty temporary file in a native folder, named so that listings
// hide it (".~orv....tmp"). Returns the descriptor and sets `path`.
int createTemp(const std::string& folder, std::string& path, std::string_view forPath)
{
    // Each thread has its own generator, so no lock is needed.
    static thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<unsigned long>(::getpid())};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".~orv";
        std::uint64_t bits = random();
        // Twelve base-36 digits, lowest first: 37 would give "110000000000".
        for (int i = 0; i < 12; ++i, bits /= 36)
            name += digits[bits % 36];
        name += ".tmp";
        path = nativeJoin(folder, name);
        // O_EXCL makes the check for a free name and the creation one step, so two writers cannot
        // get the same temporary. The mode 0666 is narrowed by the umask; callers that need an
        // exact mode set it later.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        // Only a taken name is worth another try; a full disk or a forbidden folder would fail the
        // same way each time.
        if (errno != EEXIST)
            throwSys("Cannot create a file beside", forPath, errno);
    }
    throwSys("Cannot create a file beside", forPath, EEXIST);
}

// Renames without ever replacing an existing entry. Returns 0 or an errno
// (EEXIST when the target exists).
int renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These three mean that the kernel or the file system does not support the flag. Others,
    // EEXIST among them, are real answers and go back to the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // The file system cannot refuse atomically: a hard link can, for files.
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        // link fails with EEXIST when the name is taken, so it can never replace anything. The old
        // name is removed only once the new one exists.
        if (::link(from.c_str(), to.c_str()) == 0)
            return ::unlink(from.c_str()) == 0 ? 0 : errno;
        if (errno != EPERM && errno != EOPNOTSUPP)
            return errno;
    }
    // Reached by folders, and by files where hard links are not possible. A plain rename would
    // replace an existing file, so the target is looked up first; lstat also finds a link that
    // leads nowhere.
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Creates one folder below an existing native folder, reusing an entry that
// matches the name without regard to case. Returns the folder's native path.
std::string createOne(const std::string& parent, const std::string& name, std::string_view forPath, bool& created)
{
    // stat follows links, so a link to a folder serves as the folder.
    const auto existingFolder = [&](const std::string& native) {
        struct stat st;
        if (::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            throw PathError(PathError::Kind::AlreadyExists,
                            "A file holds the folder name of \"" + shownPath(forPath) + "\"", EEXIST);
        return native;
    };
    const std::string onDisk = detail::findNoCase(parent, name);
    if (!onDisk.empty())
        return existingFolder(nativeJoin(parent, onDisk));
    const std::string native = nativeJoin(parent, name);
    if (::mkdir(native.c_str(), 0777) != 0) {
        // The folder appeared between the lookup and mkdir. It is used like one found earlier, and
        // `created` stays as it was.
        if (errno == EEXIST)
            return existingFolder(native);
        throwSys("Cannot create the folder", forPath, errno);
    }
    // Set but never cleared here, so createDirectories can pass one flag through all levels and
    // learn whether at least one was made.
    created = true;
    return native;
}

}  // namespace

namespace detail {

// Copies the bytes of one open file to another. Returns 0 or an errno.
int copyBytes(int in, int out)
{
    bool kernelCopy = true;
    for (;;) {
        if (kernelCopy) {
            // The null offsets make the kernel advance the descriptors' own positions, so each
            // round continues where the last one ended. One call moves at most 1 GiB: a file of
            // 2.5 GiB needs at least three, and a last one that returns 0.
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0)
                continue;
            if (n == 0)
                return 0;
            if (errno == EINTR)
                continue;
            // These errors mean that the kernel cannot copy between this pair of files, which read
            // and write may still manage. Others, such as a full disk, would stop that loop as
            // well.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM)
                return errno;
            kernelCopy = false;  // nothing has been copied yet when this fails
        }
        char buffer[1 << 16];
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        if (const int err = writeAll(out, buffer, static_cast<std::size_t>(n)))
            return err;
    }
}

}  // namespace detail

using detail::copyBytes;

// ---- Queries -------------------------------------------------------------

namespace {
// Folds a path that cannot be translated and a failed stat into the same false, so the queries
// below do not throw PathError for a malformed path or a missing drive.
bool statQuietly(std::string_view path, struct stat& st)
{
    try {
        return ::stat(toNative(path).c_str(), &st) == 0;
    } catch (const PathError&) {
        return false;
    }
}
}  // namespace

bool exists(std::string_view path)
{
    struct stat st;
    return statQuietly(path, st);
}

bool isFile(std::string_view path)
{
    struct stat st;
    // Anything that exists and is not a folder counts, devices and pipes included.
    return statQuietly(path, st) && !S_ISDIR(st.st_mode);
}

bool isDirectory(std::string_view path)
{
    struct stat st;
    return statQuietly(path, st) && S_ISDIR(st.st_mode);
}

// Equal names are enough, even if no such file exists. Otherwise device and inode decide, which
// also recognises hard links and links to the same file; folders match by name alone.
bool sameFile(std::string_view a, std::string_view b)
{
    if (a.empty() || b.empty())
        return false;
    if (text::compareNoCase(a, b) == 0)
        return true;
    struct stat sa;
    struct stat sb;
    return statQuietly(a, sa) && statQuietly(b, sb) && !S_ISDIR(sa.st_mode) && !S_ISDIR(sb.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::uint64_t fileSize(std::string_view path)
{
    const struct stat st = statOf(path, toNative(path));
    if (S_ISDIR(st.st_mode))
        throw PathError(PathError::Kind::IoError, "\"" + shownPath(path) + "\" is a folder, not a file", EISDIR);
    return static_cast<std::uint64_t>(st.st_size);
}

std::chrono::system_clock::time_point modificationTime(std::string_view path)
{
    const struct stat st = statOf(path, toNative(path));
    using namespace std::chrono;
    // Seconds and nanoseconds are added before the cast to the clock's own tick, so the fraction
    // survives: 5 s and 250000000 ns give 5.25 s.
    return system_clock::time_point(
        duration_cast<system_clock::duration>(seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec)));
}

// Accepts a bare drive letter ("D" becomes "D:") or a path, which need not exist yet: the space is
// that of the nearest existing folder above it.
std::uint64_t freeBytes(std::string_view driveOrPath)
{
    std::string native;
    if (driveOrPath.size() == 1) {
        const char drive[3] = {driveOrPath[0], ':', 0};
        native = toNative(drive);
    } else {
        native = toNative(driveOrPath);
    }
    struct statvfs fs;
    while (::statvfs(native.c_str(), &fs) != 0) {
        // With only "/m/a" present, "/m/a/new/x" fails twice with ENOENT and is answered for
        // "/m/a". Other errors end the climb, as does a failure at "/", which has no parent to
        // try.
        if ((errno != ENOENT && errno != ENOTDIR) || native == "/")
            throwSys("Cannot read the free space of", driveOrPath, errno);
        native = nativeParent(native);
    }
    // f_bavail leaves out blocks reserved for the superuser. Both factors are widened before
    // multiplying: 1000 blocks of 4096 bytes give 4096000.
    return static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
}

// ---- Creating, removing, renaming ----------------------------------------

bool createDirectory(std::string_view path)
{
    detail::ParsedPath parsed = detail::parse(path);
    // A drive's root cannot be created: it is either there already, which counts as "not created",
    // or the drive is missing.
    if (parsed.components.empty()) {
        if (isDirectory(path))
            return false;
        throw PathError(PathError::Kind::NotFound, "The drive of \"" + shownPath(path) + "\" is not available", ENOENT);
    }
    // Throws when the parent is missing, so this makes one level at most; createDirectories makes
    // the whole chain.
    const Target t = resolveTarget(path);
    bool created = false;
    createOne(t.folder, t.name, path, created);
    return created;
}

bool createDirectories(std::string_view path)
{
    const detail::ParsedPath parsed = detail::parse(path);
    std::string native = detail::nativeRoot(parsed.drive, path);
    struct stat st;
    if (::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw PathError(PathError::Kind::NotFound, "The drive of \"" + shownPath(path) + "\" is not available", ENOENT);
    bool created = false;
    // Each level's path on disk becomes the parent of the next. For "C:\Photos\Trip\Day1" with
    // "photos" present, that folder is kept, the two below it are made and the result is true.
    // Levels made before a failure stay.
    for (const std::string& component : parsed.components)
        native = createOne(native, component, path, created);
    return created;
}

void removeDirectory(std::string_view path)
{
    const std::string native = existingNative(path);
    // rmdir refuses a folder that still has entries, so contents are never lost here; removeTree
    // is the call that removes them.
    if (::rmdir(native.c_str()) != 0)
        throwSys("Cannot remove the folder", path, errno);
}

void deleteFile(std::string_view path)
{
    const std::string native = existingNative(path);
    struct stat st;
    // lstat does not follow a final link, so a link to a folder is deleted as an entry while a
    // real folder is refused.
    if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw PathError(PathError::Kind::IoError, "\"" + shownPath(path) + "\" is a folder, not a file", EISDIR);
    if (::unlink(native.c_str()) != 0)
        throwSys("Cannot delete", path, errno);
}

// Never replaces another entry. A free target name is taken with renameNoReplace, a change of case
// only is renamed directly, and a file bound for another file system is copied and then deleted.
void renamePath(std::string_view from, std::string_view to)
{
    const std::string source = existingNative(from);
    if (detail::parse(from).components.empty())
        throw PathError(PathError::Kind::InvalidPath, "A drive's root cannot be renamed: \"" + shownPath(from) + "\"");
    const Target t = resolveTarget(to);
    // The caller's spelling, whereas t.native() prefers the one on disk; a case-only rename needs
    // both.
    const std::string wanted = nativeJoin(t.folder, t.name);

    if (!t.onDisk.empty()) {
        // For "IMG.jpg" to "img.jpg" the lookup finds the source itself, so the paths are equal
        // and this is no conflict. A different entry of that name is.
        if (t.native() != source)
            throw PathError(PathError::Kind::AlreadyExists, "\"" + shownPath(to) + "\" already exists", EEXIST);
        if (t.onDisk == t.name)
            return;  // renamed to itself
        // The same entry under another case: a case-only rename.
        if (::rename(source.c_str(), wanted.c_str()) != 0)
            throwSys("Cannot rename \"" + shownPath(from) + "\" to", to, errno);
        return;
    }

    // The lookup found the name free, but another process may have taken it since; this call then
    // reports EEXIST instead of replacing the new entry.
    const int err = renameNoReplace(source, wanted);
    if (err == 0)
        return;
    struct stat st;
    // rename cannot cross file systems. Only regular files are moved by copying; a folder or a
    // link reports EXDEV to the caller. The source is deleted last, so if copyFile throws it is
    // still in place.
    if (err == EXDEV && ::lstat(source.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Another file system: copy (keeping the time), then delete.
        copyFile(from, to, false);
        if (::unlink(source.c_str()) != 0)
            throwSys("Moved, but cannot delete", from, errno);
        return;
    }
    throwSys("Cannot rename \"" + shownPath(from) + "\" to", to, err);
}

// Turns a taken target name into false, so that a caller can choose another name; other failures
// still throw.
bool backupRename(std::string_view from, std::string_view to)
{
    try {
        renamePath(from, to);
        return true;
    } catch (const PathError& e) {
        if (e.kind() == PathError::Kind::AlreadyExists)
            return false;
        throw;
    }
}

// Both entries must exist. The kernel swaps them in one step, so neither name is missing at any
// moment.
void exchangePaths(std::string_view a, std::string_view b)
{
    const std::string first = existingNative(a);
    const std::string second = existingNative(b);
    if (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) != 0) {
        // Saved first, because building the message may change errno.
        const int err = errno;
        throwSys("Cannot exchange \"" + shownPath(a) + "\" with", b, err);
    }
    // An exchange replaces one thing with another: it reaches the disk
    // before the caller goes on.
    syncFolder(nativeParent(first));
    // Two entries of one folder need only the single flush above.
    if (nativeParent(second) != nativeParent(first))
        syncFolder(nativeParent(second));
}

void removeTree(std::string_view path)
{
    // A tree that is already gone is no error.
    if (!exists(path))
        return;
    const std::string native = existingNative(path);
    std::error_code ec;
    // remove_all deletes links themselves and does not enter the folders they point to. A failure
    // partway leaves what has not been removed yet.
    std::filesystem::remove_all(native, ec);
    if (ec)
        throwSys("Cannot remove the folder", path, ec.value());
}

// ---- Reading and writing -------------------------------------------------

std::string readFile(std::string_view path)
{
    const std::string native = toNative(path);
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwSys("Cannot open", path, errno);
    struct stat st;
    // Opening a folder for reading succeeds, so it is refused here. The errno is taken before
    // close can change it.
    const int statErr = ::fstat(fd, &st) != 0 ? errno : (S_ISDIR(st.st_mode) ? EISDIR : 0);
    if (statErr != 0) {
        const int err = statErr;
        ::close(fd);
        throwSys("Cannot read", path, err);
    }
    std::string bytes;
    // The size is only a hint that saves reallocations. The loop reads until the end, so a file
    // that grows meanwhile, or one that reports size 0 as those under /proc do, is still read to
    // its end.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            throwSys("Cannot read", path, err);
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// The source is opened and checked before anything is created. A temporary then receives the
// bytes, mode and time, and only a complete one takes the target's name, so a failed copy leaves
// an existing target as it was.
void copyFile(std::string_view from, std::string_view to, bool overwrite)
{
    const std::string source = toNative(from);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throwSys("Cannot open", from, errno);
    // Closes the source on every way out, including the throws below.
    struct InGuard {
        int fd;
        ~InGuard() { ::close(fd); }
    } inGuard{in};
    struct stat src;
    if (::fstat(in, &src) != 0)
        throwSys("Cannot read", from, errno);
    if (!S_ISREG(src.st_mode))
        throw PathError(PathError::Kind::IoError, "\"" + shownPath(from) + "\" is not a file", EISDIR);

    const Target t = resolveTarget(to);
    const std::string target = t.native();
    if (!t.onDisk.empty()) {
        struct stat dst;
        if (::stat(target.c_str(), &dst) == 0) {
            // The target may be a hard link or a link to the source under quite another name,
            // which only device and inode reveal.
            if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
                throw PathError(PathError::Kind::IoError, "Cannot copy \"" + shownPath(from) + "\" onto itself");
            if (S_ISDIR(dst.st_mode))
                throw PathError(PathError::Kind::AlreadyExists, "A folder holds the name \"" + shownPath(to) + "\"", EISDIR);
        }
        if (!overwrite)
            throw PathError(PathError::Kind::AlreadyExists, "\"" + shownPath(to) + "\" already exists", EEXIST);
    }

    // Made in the target's folder, so that the final rename stays within one file system.
    std::string temp;
    int out = createTemp(t.folder, temp, to);
    // Does not return: it removes the temporary and throws. The error comes in as a value because
    // close and unlink may change errno, and `out` at -1 means that the descriptor is already
    // closed.
    const auto fail = [&](int err) {
        if (out >= 0)
            ::close(out);
        ::unlink(temp.c_str());
        throwSys("Cannot copy \"" + shownPath(from) + "\" to", to, err);
    };
    if (const int err = copyBytes(in, out))
        fail(err);
    // The access time is left alone; the modification time is the source's.
    const struct timespec times[2] = {{0, UTIME_OMIT}, src.st_mtim};
    // The time is set after the last write, which would otherwise move it again, and fsync comes
    // last so that it covers mode and time too. fchmod is needed because the umask narrowed the
    // temporary's mode.
    if (::fchmod(out, src.st_mode & 07777) != 0 || ::futimens(out, times) != 0 || ::fsync(out) != 0)
        fail(errno);
    // close can still report a failed write. Clearing `out` first keeps fail from closing the
    // descriptor a second time.
    const int closed = ::close(out);
    out = -1;
    if (closed != 0)
        fail(errno);
    // The earlier check for an existing target may be out of date by now, so without `overwrite`
    // the rename itself has to refuse a taken name.
    const int err = overwrite ? (::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno) : renameNoReplace(temp, target);
    if (err != 0)
        fail(err);
    syncFolder(t.folder);
}

void writeFileAtomically(std::string_view path, std::string_view bytes, Durability durability)
{
    // If write or commit throws, the temporary is removed and the target keeps its old contents.
    AtomicFile file(path, durability);
    file.write(bytes);
    file.commit();
}

namespace {

// True when the two open files hold the same bytes (their sizes already
// compared). 0 in `err` or the errno of a failed read.
bool sameBytes(int a, int b, int& err)
{
    err = 0;
    static constexpr std::size_t Chunk = 1 << 16;
    std::string x(Chunk, '\0');
    std::string y(Chunk, '\0');
    // Reads until the buffer is full or the file ends, so a short count means the end and not
    // merely a short read. Without this, equal files could seem to differ.
    auto fill = [&err](int fd, std::string& buffer) -> std::size_t {
        std::size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                err = errno;
                return 0;
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    };
    for (;;) {
        const std::size_t n = fill(a, x);
        const std::size_t m = err ? 0 : fill(b, y);
        if (err)
            return false;
        if (n != m || x.compare(0, n, y, 0, m) != 0)
            return false;
        // Files of 70000 bytes compare 65536 and then 4464 bytes, and the short round ends the
        // loop. At exactly 65536 bytes a second round of 0 bytes does.
        if (n < Chunk)
            return true;
    }
}

// An open regular file at a native path, its link not followed; -1 (errno
// set) otherwise.
int openRegular(const std::string& native, struct stat& st)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the name belongs to a pipe; the
    // check below then refuses it.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

// Returns false and leaves the file and its date untouched when it already holds exactly these
// bytes; otherwise replaces it and returns true. An error while comparing counts as a difference.
bool writeFileIfChanged(std::string_view path, std::string_view bytes, Durability durability)
{
    std::string native;
    try {
        native = existingNative(path);
    } catch (const PathError&) {
        // Not there (or its folder missing): the write tells.
        writeFileAtomically(path, bytes, durability);
        return true;
    }
    struct stat st;
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        // A different size settles the matter without reading.
        bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    static_cast<std::uint64_t>(st.st_size) == bytes.size();
        std::size_t done = 0;
        std::string buffer(std::min<std::size_t>(bytes.size(), 1 << 16), '\0');
        while (same && done < bytes.size()) {
            const ssize_t n = ::read(fd, buffer.data(), std::min(buffer.size(), bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // A read error or an early end, when the file shrank meanwhile, makes n zero or
            // negative and so leads to a rewrite.
            same = n > 0 && bytes.compare(done, static_cast<std::size_t>(n), buffer.data(), static_cast<std::size_t>(n)) == 0;
            done += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        char extra;
        same = same && ::read(fd, &extra, 1) == 0;  // not grown meanwhile
        ::close(fd);
        if (same)
            return false;
    }
    writeFileAtomically(path, bytes, durability);
    return true;
}

// Gives each file under `fresh` the modification time of the file at the same relative path under
// `previous` when their bytes are equal, and returns how many it changed. Without a previous
// folder there is nothing to do.
std::size_t keepDatesOfUnchangedFiles(std::string_view fresh, std::string_view previous)
{
    if (!isDirectory(previous))
        return 0;
    const std::string from = existingNative(fresh);
    const std::string before = existingNative(previous);
    namespace fs = std::filesystem;
    std::size_t dated = 0;
    std::error_code ec;
    // The walk does not enter linked folders.
    fs::recursive_directory_iterator walk(from, ec), end;
    if (ec)
        throwSys("Cannot list", fresh, ec.value());
    for (; walk != end; walk.increment(ec)) {
        if (ec)
            throwSys("Cannot list", fresh, ec.value());
        // is_regular_file follows links, so links to files have to be excluded separately.
        if (!walk->is_regular_file(ec) || walk->is_symlink(ec))
            continue;
        // With `from` "/t/new", the file "/t/new/a/b.txt" gives "a/b.txt", which is then looked up
        // below the previous folder in exactly that spelling.
        const std::string relative = walk->path().lexically_relative(from).string();
        const std::string was = before + "/" + relative;
        struct stat old;
        if (::lstat(was.c_str(), &old) != 0 || !S_ISREG(old.st_mode))
            continue;
        struct stat now;
        const int a = openRegular(walk->path().string(), now);
        if (a < 0)
            throwSys("Cannot read", fresh, errno);
        // Different sizes cannot hold equal bytes, and equal times need no change; both cases save
        // reading the files and are not counted.
        if (static_cast<std::uint64_t>(now.st_size) != static_cast<std::uint64_t>(old.st_size) ||
            (now.st_mtim.tv_sec == old.st_mtim.tv_sec && now.st_mtim.tv_nsec == old.st_mtim.tv_nsec)) {
            ::close(a);
            continue;
        }
        // Fills `old` again from the opened file, so that the date applied belongs to the very
        // file whose bytes are compared.
        const int b = openRegular(was, old);
        if (b < 0) {
            ::close(a);
            continue;  // gone or replaced by a link meanwhile: nothing to keep
        }
        int err = 0;
        const bool same = sameBytes(a, b, err);
        ::close(b);
        if (same) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
            // The read-only descriptor is enough: setting explicit times depends on who owns the
            // file, not on how it was opened.
            if (::futimens(a, times) != 0)
                err = errno;
            else
                ++dated;
        }
        ::close(a);
        // Holds a failed read or a failed futimens, thrown only after both files are closed. Files
        // dated earlier keep their new dates.
        if (err != 0)
            throwSys("Cannot keep the date of", fresh, err);
    }
    return dated;
}

// Settles the final target, then opens a temporary beside it that takes over the mode of the file
// to be replaced. The target itself is not touched before commit.
AtomicFile::AtomicFile(std::string_view path, Durability durability) : path_(path), durability_(durability)
{
    const Target t = resolveTarget(path);
    target_ = t.native();
    // -1 means that there is no file to take a mode from; the temporary then keeps the one the
    // umask gave it.
    int mode = -1;
    struct stat st;
    if (::lstat(target_.c_str(), &st) == 0) {
        // Replace what a link points to, not the link.
        if (S_ISLNK(st.st_mode)) {
            if (char* real = ::realpath(target_.c_str(), nullptr)) {
                target_ = real;
                // realpath allocates the string it returns, so it is released here.
                std::free(real);
            }
        }
        if (::stat(target_.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                throw PathError(PathError::Kind::AlreadyExists, "A folder holds the name \"" + shownPath(path) + "\"", EISDIR);
            mode = static_cast<int>(st.st_mode & 07777);
        }
    }
    // Uses the folder of the final target, not t.folder: a link may lead to another folder or file
    // system, where a rename from here would fail.
    fd_ = createTemp(nativeParent(target_), temp_, path);
    if (mode >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
        const int err = errno;
        // A constructor that throws does not run its own destructor, so the temporary is removed
        // by hand.
        discard();
        throwSys("Cannot write", path, err);
    }
}

AtomicFile::~AtomicFile() { discard(); }

// Can be called repeatedly: the descriptor and the name are cleared once dealt with. After a
// successful commit both are already clear, so the destructor does nothing.
void AtomicFile::discard() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

// May be called several times; the pieces follow one another. A failure discards the temporary, so
// a later write or commit throws instead of completing a file with a gap.
void AtomicFile::write(std::string_view bytes)
{
    if (fd_ < 0)
        throw PathError(PathError::Kind::IoError, "Write to a file that is already closed: \"" + shownPath(path_) + "\"");
    if (const int err = writeAll(fd_, bytes.data(), bytes.size())) {
        discard();
        throwSys("Cannot write", path_, err);
    }
}

// The order matters: data to the disk, close, rename, then the folder. Unsynced files skip both
// flushes but are still replaced by a rename.
void AtomicFile::commit()
{
    if (fd_ < 0)
        throw PathError(PathError::Kind::IoError, "Commit of a file that is already closed: \"" + shownPath(path_) + "\"");
    const bool synced = durability_ == Durability::Synced;
    int err = 0;
    if (synced && ::fsync(fd_) != 0)
        err = errno;
    // Closes even after a failed fsync, and keeps the first error as the one to report.
    if (::close(fd_) != 0 && err == 0)
        err = errno;
    fd_ = -1;
    if (err == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0)
        err = errno;
    if (err != 0) {
        discard();
        throwSys("Cannot write", path_, err);
    }
    // The temporary's name no longer exists after the rename; clearing it tells discard that there
    // is nothing to remove.
    temp_.clear();
    if (synced)
        syncFolder(nativeParent(target_));
}

}  // namespace orv::paths
