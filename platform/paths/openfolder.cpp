#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/internal.h"
#include "platform/paths/paths.h"

namespace orv::paths {

namespace {

// The message of a refused or failed call on a name below the folder.
[[noreturn]] void fail(std::string_view what, const std::string& folder, std::string_view relative, int err)
{
    std::string shown = shownPath(folder);
    if (!relative.empty())
        shown += "/" + std::string(relative);
    // O_NOFOLLOW's refusal reads as what it is.
    const std::string cause = err == ELOOP ? "a link stands at the name, and a build follows no link" : std::strerror(err);
    throw PathError(err == ELOOP ? PathError::Kind::AccessDenied : detail::kindOf(err),
                    std::string(what) + " \"" + shown + "\": " + cause, err);
}

// Opens a folder by one name below `parent` (AT_FDCWD and a native path for
// the held one), no link followed at the name.
int openFolderAt(int parent, const std::string& name)
{
    int fd;
    do
        fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    // O_DIRECTORY refuses a link as no folder (ENOTDIR): named as a link.
    struct ::stat st;
    if (fd < 0 && errno == ENOTDIR && ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
        errno = ELOOP;
    return fd;
}

// True when `name` in `parent` is still the folder `fd` holds open.
bool standsAt(int parent, const std::string& name, dev_t device, ino_t inode)
{
    struct ::stat st;
    return ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
           st.st_dev == device && st.st_ino == inode;
}

}  // namespace

OpenFolder::OpenFolder(std::string_view windowsPath) : path_(windowsPath)
{
    const std::string native = toNative(windowsPath);
    Held root;
    root.fd = openFolderAt(AT_FDCWD, native);
    if (root.fd < 0)
        fail("Cannot open the folder", path_, {}, errno);
    struct ::stat st;
    if (::fstat(root.fd, &st) != 0) {
        const int err = errno;
        ::close(root.fd);
        fail("Cannot open the folder", path_, {}, err);
    }
    root.name = native;
    root.device = st.st_dev;
    root.inode = st.st_ino;
    held_.emplace(std::string(), std::move(root));
}

OpenFolder::~OpenFolder()
{
    for (auto& [relative, folder] : held_)
        ::close(folder.fd);
}

int OpenFolder::folderAt(std::string_view relative)
{
    if (const auto it = held_.find(relative); it != held_.end())
        return it->second.fd;
    // The parent first (opened and kept the same way), then this one in it.
    const std::size_t slash = relative.find_last_of('/');
    const int parent = folderAt(slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash));
    Held folder;
    folder.parent = parent;
    folder.name = std::string(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
    folder.fd = openFolderAt(parent, folder.name);
    if (folder.fd < 0)
        fail("Cannot open the folder", path_, relative, errno);
    struct ::stat st;
    if (::fstat(folder.fd, &st) != 0) {
        const int err = errno;
        ::close(folder.fd);
        fail("Cannot open the folder", path_, relative, err);
    }
    folder.device = st.st_dev;
    folder.inode = st.st_ino;
    const int fd = folder.fd;
    held_.emplace(std::string(relative), std::move(folder));
    return fd;
}

int OpenFolder::create(std::string_view relative, std::string& path)
{
    // The name's components, '/' between them.
    path.clear();
    path.reserve(relative.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i <= relative.size(); ++i) {
        if (i < relative.size() && relative[i] != '\\' && relative[i] != '/')
            continue;
        const std::string_view part = relative.substr(start, i - start);
        if (!isSafeComponent(part))
            throw PathError(PathError::Kind::UnsafeName,
                            "Not a name of a file below \"" + shownPath(path_) + "\": \"" + std::string(relative) + "\"");
        if (!path.empty())
            path += '/';
        path += part;
        start = i + 1;
    }
    const std::size_t slash = path.find_last_of('/');
    const int folder = folderAt(slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash));
    const char* name = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    int fd;
    do
        fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        fail("Cannot write", path_, path, errno);
    return fd;
}

struct ::stat OpenFolder::finish(int fd, const std::string& path, int err, const struct ::timespec* modified, int mode)
{
    struct ::stat st;
    if (err == 0 && mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode & 07777)) != 0)
        err = errno;
    if (err == 0 && modified) {
        const struct ::timespec times[2] = {{0, UTIME_OMIT}, *modified};
        if (::futimens(fd, times) != 0)
            err = errno;
    }
    if (err == 0 && ::fstat(fd, &st) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        fail("Cannot write", path_, path, err);
    return st;
}

struct ::stat OpenFolder::writeFile(std::string_view relative, std::string_view bytes, const struct ::timespec* modified,
                                    int mode)
{
    std::string path;
    const int fd = create(relative, path);
    int err = 0;
    for (std::size_t done = 0; done < bytes.size() && err == 0;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR)
            err = errno;
        else if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    return finish(fd, path, err, modified, mode);
}

struct ::stat OpenFolder::copyIn(std::string_view windowsSource, std::string_view relative)
{
    const std::string source = toNative(windowsSource);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        detail::throwSys("Cannot open", windowsSource, errno);
    struct ::stat st;
    int err = ::fstat(in, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : EISDIR);
    if (err != 0) {
        ::close(in);
        detail::throwSys("Cannot read", windowsSource, err);
    }
    std::string path;
    int out;
    try {
        out = create(relative, path);
    } catch (...) {
        ::close(in);
        throw;
    }
    err = detail::copyBytes(in, out);
    ::close(in);
    return finish(out, path, err, &st.st_mtim, static_cast<int>(st.st_mode & 07777));
}

void OpenFolder::syncFileSystem() const
{
    if (::syncfs(held_.at(std::string()).fd) != 0)
        fail("Cannot write the files of", path_, {}, errno);
}

void OpenFolder::checkInPlace() const
{
    for (const auto& [relative, folder] : held_)
        if (!standsAt(folder.parent < 0 ? AT_FDCWD : folder.parent, folder.name, folder.device, folder.inode))
            throw PathError(PathError::Kind::IoError,
                            "The folder \"" + shownPath(path_) + (relative.empty() ? "" : "/" + relative) +
                                "\" was moved, removed or replaced while it was written");
}

}  // namespace orv::paths
