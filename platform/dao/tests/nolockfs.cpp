// A file system without a lock service, for the tests of what the layer
// says there: a FUSE file system showing a folder of the machine as it is,
// which refuses every lock request (fcntl locks of either kind and flock) as
// a network file system whose lock service is not running does ("No locks
// available"). Runs in the foreground until it is unmounted.
//
//   orv_nolockfs FOLDER MOUNTPOINT

#define FUSE_USE_VERSION 31

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::string backing;

std::string under(const char* path)
{
    return backing + path;
}

int result(int rc)
{
    return rc < 0 ? -errno : rc;
}

int descriptor(const fuse_file_info* fi)
{
    return static_cast<int>(fi->fh);
}

void* onInit(fuse_conn_info*, fuse_config* config)
{
    config->use_ino = 1;
    return nullptr;
}

int onGetattr(const char* path, struct stat* st, fuse_file_info* fi)
{
    return fi ? result(::fstat(descriptor(fi), st)) : result(::lstat(under(path).c_str(), st));
}

int onReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    DIR* folder = ::opendir(under(path).c_str());
    if (!folder)
        return -errno;
    while (const dirent* entry = ::readdir(folder)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0)
            break;
    }
    ::closedir(folder);
    return 0;
}

int onOpen(const char* path, fuse_file_info* fi)
{
    const int fd = ::open(under(path).c_str(), fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int onCreate(const char* path, mode_t mode, fuse_file_info* fi)
{
    const int fd = ::open(under(path).c_str(), fi->flags, mode);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int onRead(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    const ssize_t n = ::pread(descriptor(fi), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int onWrite(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    const ssize_t n = ::pwrite(descriptor(fi), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int onRelease(const char*, fuse_file_info* fi)
{
    ::close(descriptor(fi));
    return 0;
}

int onFsync(const char*, int dataOnly, fuse_file_info* fi)
{
    return result(dataOnly ? ::fdatasync(descriptor(fi)) : ::fsync(descriptor(fi)));
}

int onTruncate(const char* path, off_t size, fuse_file_info* fi)
{
    return fi ? result(::ftruncate(descriptor(fi), size)) : result(::truncate(under(path).c_str(), size));
}

int onUnlink(const char* path)
{
    return result(::unlink(under(path).c_str()));
}

int onMkdir(const char* path, mode_t mode)
{
    return result(::mkdir(under(path).c_str(), mode));
}

int onRmdir(const char* path)
{
    return result(::rmdir(under(path).c_str()));
}

int onRename(const char* from, const char* to, unsigned int flags)
{
    if (flags != 0)
        return -EINVAL;
    return result(::rename(under(from).c_str(), under(to).c_str()));
}

int onChmod(const char* path, mode_t mode, fuse_file_info*)
{
    return result(::chmod(under(path).c_str(), mode));
}

int onUtimens(const char* path, const timespec times[2], fuse_file_info*)
{
    return result(::utimensat(AT_FDCWD, under(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int onStatfs(const char* path, struct statvfs* st)
{
    return result(::statvfs(under(path).c_str(), st));
}

int onAccess(const char* path, int mask)
{
    return result(::access(under(path).c_str(), mask));
}

int onFallocate(const char*, int mode, off_t offset, off_t length, fuse_file_info* fi)
{
    if (mode != 0)
        return -EOPNOTSUPP;
    return -::posix_fallocate(descriptor(fi), offset, length);
}

// No lock service: every lock and unlock is refused.
int onLock(const char*, fuse_file_info*, int, struct flock*)
{
    return -ENOLCK;
}

int onFlock(const char*, fuse_file_info*, int)
{
    return -ENOLCK;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER MOUNTPOINT\n", argv[0]);
        return 2;
    }
    char* real = ::realpath(argv[1], nullptr);
    if (!real) {
        std::perror(argv[1]);
        return 2;
    }
    backing = real;
    std::free(real);
    fuse_operations ops{};
    ops.init = onInit;
    ops.getattr = onGetattr;
    ops.readdir = onReaddir;
    ops.open = onOpen;
    ops.create = onCreate;
    ops.read = onRead;
    ops.write = onWrite;
    ops.release = onRelease;
    ops.fsync = onFsync;
    ops.truncate = onTruncate;
    ops.unlink = onUnlink;
    ops.mkdir = onMkdir;
    ops.rmdir = onRmdir;
    ops.rename = onRename;
    ops.chmod = onChmod;
    ops.utimens = onUtimens;
    ops.statfs = onStatfs;
    ops.access = onAccess;
    ops.fallocate = onFallocate;
    ops.lock = onLock;
    ops.flock = onFlock;
    char foreground[] = "-f";
    char* args[] = {argv[0], argv[2], foreground, nullptr};
    return fuse_main(3, args, &ops, nullptr);
}
