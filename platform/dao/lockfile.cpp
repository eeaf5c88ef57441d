#include "platform/dao/lockfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::dao::detail {

bool LockFile::open(const std::string& path, int& errnoOut)
{
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        errnoOut = errno;
        return false;
    }
    return true;
}

LockFile::~LockFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool LockFile::setLock(short type, std::uint64_t start, std::uint64_t length)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required for open-file-description locks
    for (;;) {
        if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno == EINTR)
            continue;
        return false;
    }
}

bool LockFile::lockOpenShared()
{
    return fd_ < 0 || setLock(F_RDLCK, 0);
}

bool LockFile::lockOpenExclusive()
{
    return fd_ < 0 || setLock(F_WRLCK, 0);
}

void LockFile::unlockOpen()
{
    if (fd_ >= 0)
        setLock(F_UNLCK, 0);
}

bool LockFile::lockRow(std::uint64_t slot)
{
    return fd_ < 0 || setLock(F_WRLCK, slot);
}

void LockFile::unlockRow(std::uint64_t slot)
{
    if (fd_ >= 0)
        setLock(F_UNLCK, slot);
}

void LockFile::unlockRows(std::uint64_t first, std::uint64_t count)
{
    if (fd_ >= 0 && count > 0)
        setLock(F_UNLCK, first, count);
}

std::uint64_t LockFile::nameHash(std::string_view foldedName)
{
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (unsigned char c : foldedName) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::uint64_t LockFile::rowSlot(std::uint64_t tableHash, std::int64_t rowid)
{
    // Each table has its own stretch of 2^32 bytes and a row its own byte in
    // it, so the rows a transaction holds lie next to each other and the
    // kernel keeps them as a few ranges rather than one entry per row.
    const std::uint64_t table = (tableHash ^ (tableHash >> 29)) & ((1ULL << 28) - 1);
    return 16 + (table << 32) + (static_cast<std::uint64_t>(rowid) & 0xFFFFFFFFULL);
}

}  // namespace orv::dao::detail
