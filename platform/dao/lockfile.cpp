#include "platform/dao/lockfile.h"

#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::dao::detail {

bool LockFile::open(const std::string& path, bool readOnly, int& errnoOut)
{
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    writable_ = fd_ >= 0;
    if (fd_ < 0 && readOnly)
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

bool LockFile::setLock(short type, std::uint64_t start, std::uint64_t length, bool wait)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required for open-file-description locks
    for (;;) {
        if (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno == EINTR)
            continue;
        return false;
    }
}

bool LockFile::lockOpenShared()
{
    return fd_ < 0 || setLock(F_RDLCK, OpenByte);
}

bool LockFile::lockOpenExclusive()
{
    return fd_ < 0 || setLock(F_WRLCK, OpenByte);
}

void LockFile::unlockOpen()
{
    if (fd_ >= 0)
        setLock(F_UNLCK, OpenByte);
}

bool LockFile::lockWriter()
{
    return fd_ < 0 || setLock(F_WRLCK, WriterByte, 1, true);
}

void LockFile::unlockWriter()
{
    if (fd_ >= 0)
        setLock(F_UNLCK, WriterByte);
}

bool LockFile::waitWhileOtherWriter()
{
    if (fd_ < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(WriterByte);
    fl.l_len = 1;
    fl.l_pid = 0;
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK)
        return false;
    // A shared request on the writer byte is granted once the writer is done.
    if (!setLock(F_RDLCK, WriterByte, 1, true))
        return false;
    setLock(F_UNLCK, WriterByte);
    return true;
}

bool LockFile::lockRow(std::uint64_t slot)
{
    assert(slot >= FirstRowSlot && slot <= LastRowSlot);
    return fd_ < 0 || setLock(F_WRLCK, slot);
}

void LockFile::unlockRow(std::uint64_t slot)
{
    assert(slot >= FirstRowSlot && slot <= LastRowSlot);
    if (fd_ >= 0)
        setLock(F_UNLCK, slot);
}

void LockFile::unlockRows(std::uint64_t first, std::uint64_t count)
{
    assert(first >= FirstRowSlot && count > 0 && first + count - 1 <= LastRowSlot);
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
    return FirstRowSlot + (table << 32) + (static_cast<std::uint64_t>(rowid) & 0xFFFFFFFFULL);
}

}  // namespace orv::dao::detail
