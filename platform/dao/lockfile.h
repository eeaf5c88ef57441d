#pragma once

// The lock file beside a database: open-file-description locks on byte
// ranges, so locks belong to the open file (not the process) and vanish when
// the file is closed or the process dies. Byte 0 is the open lock (shared by
// every open, exclusive for an exclusive open); every other byte stands for a
// row held in edit. Internal to the database layer.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::dao::detail {

class LockFile {
public:
    // Opens (creating when needed) the lock file. Returns false when it cannot
    // be opened or created; errnoOut tells why.
    bool open(const std::string& path, int& errnoOut);
    ~LockFile();
    bool isOpen() const { return fd_ >= 0; }

    // Non-blocking. True when the lock was taken (or changed); false when
    // another open file description holds a conflicting lock.
    bool lockOpenShared();
    bool lockOpenExclusive();
    void unlockOpen();

    bool lockRow(std::uint64_t slot);
    void unlockRow(std::uint64_t slot);
    // Releases `count` row slots from `first` on in one call.
    void unlockRows(std::uint64_t first, std::uint64_t count);

    // The slot of a row: from a hash of the table's name (folded) and the row id.
    static std::uint64_t rowSlot(std::uint64_t tableHash, std::int64_t rowid);
    static std::uint64_t nameHash(std::string_view foldedName);

private:
    bool setLock(short type, std::uint64_t start, std::uint64_t length = 1);
    int fd_ = -1;
};

}  // namespace orv::dao::detail
