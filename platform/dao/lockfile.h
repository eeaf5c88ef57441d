#pragma once

// The lock file beside a database ("<file>-lock"): open-file-description
// locks on byte ranges, so locks belong to the open file (one per process and
// database, shared by all its handles) rather than to a thread, and vanish
// when the file is closed or the process dies. Internal to the database layer.
//
// Byte mapping:
//   byte 0       the open lock: shared by every open, exclusive for an
//                exclusive open.
//   byte 1       the writer lock: held exclusively from before a write
//                transaction's BEGIN IMMEDIATE until after its COMMIT or
//                ROLLBACK. Writers wait for it in the kernel's queue (a
//                blocking lock), so no writer gives up while others commit.
//                A reader that SQLite finds blocked by a commit waits for
//                this byte to come free, then reads again.
//   bytes 2-15   reserved.
//   bytes 16 on  one byte per row held in edit:
//                16 + (table bits << 32) + (row id mod 2^32), the table bits
//                being 28 bits of a hash of the table's folded name.
//
// Invariants:
//  (1) A row slot lies in [FirstRowSlot, LastRowSlot], so it never touches
//      bytes 0-15 and always fits a signed 64-bit file offset.
//  (2) Rows of one table with ids below 2^32 have distinct slots. Rows of
//      two tables may share a slot when their names' table bits collide:
//      while one of them is held in edit, another process's Edit of the
//      other is refused with 3260 too. Within a process the slot is counted
//      per holder (Store), so releasing one row never frees another that
//      shares its slot.
//  (3) Only the writer lock is ever waited for; the open lock and row slots
//      are tried once (3045, 3356 and 3260 come at once).

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::dao::detail {

class LockFile {
public:
    static constexpr std::uint64_t OpenByte = 0;
    static constexpr std::uint64_t WriterByte = 1;
    static constexpr std::uint64_t FirstRowSlot = 16;
    static constexpr std::uint64_t LastRowSlot = FirstRowSlot + (((1ULL << 28) - 1) << 32) + 0xFFFFFFFFULL;

    // Opens (creating when needed) the lock file; with `readOnly`, an
    // existing lock file that cannot be written is opened for reading (shared
    // locks only). Returns false when it cannot be opened; errnoOut tells why.
    bool open(const std::string& path, bool readOnly, int& errnoOut);
    ~LockFile();
    bool isOpen() const { return fd_ >= 0; }

    // Non-blocking. True when the lock was taken (or changed); false when
    // another open file description holds a conflicting lock.
    bool lockOpenShared();
    bool lockOpenExclusive();
    void unlockOpen();

    // Blocks until this open file description holds the writer lock. True
    // when held, or when there is no lock file to hold it in.
    bool lockWriter();
    void unlockWriter();
    // When another open file description holds the writer lock: waits until
    // it is released and returns true. False at once otherwise.
    bool waitWhileOtherWriter();

    bool lockRow(std::uint64_t slot);
    void unlockRow(std::uint64_t slot);
    // Releases `count` row slots from `first` on in one call.
    void unlockRows(std::uint64_t first, std::uint64_t count);

    // The slot of a row: from a hash of the table's name (folded) and the row id.
    static std::uint64_t rowSlot(std::uint64_t tableHash, std::int64_t rowid);
    static std::uint64_t nameHash(std::string_view foldedName);

private:
    bool setLock(short type, std::uint64_t start, std::uint64_t length = 1, bool wait = false);
    int fd_ = -1;
    bool writable_ = false;
};

}  // namespace orv::dao::detail
