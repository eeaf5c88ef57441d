/*
 * Flushes files and folders by opening them afresh by path and running fsync, and reports failure
 * as an errno instead of throwing. One helper serves both kinds, and the replacement flushes
 * through it on either side of its rename.
 */
#include "platform/paths/durable.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orv::paths {

namespace {

int syncOpened(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    while (::fsync(fd) != 0) {
        // A signal only interrupts the flush, so it is run again; another error is saved before
        // close can change errno.
        if (errno != EINTR) {
            err = errno;
            break;
        }
    }
    ::close(fd);
    // Folders on some file systems refuse fsync; their renames are as safe
    // as the file system makes them.
    if ((flags & O_DIRECTORY) != 0 && (err == EINVAL || err == EBADF))
        return 0;
    return err;
}

}  // namespace

int syncFileData(const std::string& nativePath)
{
    return syncOpened(nativePath, O_RDONLY);
}

int syncFolder(const std::string& nativeFolder)
{
    return syncOpened(nativeFolder, O_RDONLY | O_DIRECTORY);
}

int syncFolderOf(const std::string& nativePath)
{
    // "/a/b" gives "/a", "/a" gives "/", and a bare "b" gives the current folder.
    const std::size_t slash = nativePath.find_last_of('/');
    if (slash == std::string::npos)
        return syncFolder(".");
    return syncFolder(slash == 0 ? std::string("/") : nativePath.substr(0, slash));
}

int replaceDurably(const std::string& nativeTemporary, const std::string& nativeTarget)
{
    if (const int err = syncFileData(nativeTemporary))
        return err;
    if (std::rename(nativeTemporary.c_str(), nativeTarget.c_str()) != 0)
        return errno;
    return syncFolderOf(nativeTarget);
}

}  // namespace orv::paths
