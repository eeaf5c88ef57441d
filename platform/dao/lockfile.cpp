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

bool LockFile::setLock(short type, std::uint64_t start)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = 1;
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
    std::uint64_t h = tableHash ^ (static_cast<std::uint64_t>(rowid) * 0x9E3779B97F4A7C15ULL);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 29;
    // Slots lie in [16, 2^62): clear of the open lock and of any sign issue.
    return 16 + (h & ((1ULL << 62) - 1)) % ((1ULL << 62) - 16);
}

}  // namespace orv::dao::detail
