#pragma once

// The lock file beside a database ("<file>-lock"): open-file-description
// locks on byte ranges, so locks belong to the open file (one per process and
// database, shared by all its handles) rather than to a thread, and vanish
// when the file is closed or the process dies; and, on a local file system,
// a table of row locks in the file's own contents that every process maps
// shared, so taking a row needs no system call. Internal to the database
// layer.
//
// Lock bytes (open-file-description locks; they do not touch the contents):
//   byte 0       the open lock: shared by every open, exclusive for an
//                exclusive open.
//   byte 1       the writer lock: held exclusively from before a write
//                transaction's BEGIN IMMEDIATE until after its COMMIT or
//                ROLLBACK. Writers wait for it in line behind the queue
//                bytes below (a blocking lock), so no writer gives up while
//                others commit.
//                A reader that SQLite finds blocked by a commit waits for
//                this byte to come free, then reads again.
//   byte 2       the closing lock: held exclusively by the last process
//                to close the database while it removes the lock file. An
//                opener refused the open lock waits for it to come free,
//                then looks whether its lock file was removed.
//   bytes 3-15   reserved.
//   bytes 16 on  a row's slot: 16 + (table bits << 32) + (row id mod 2^32),
//                the table bits being 28 bits of a hash of the table's folded
//                name. Locked per row held in edit only when the row table
//                below is not in use.
//   LiveBase + k liveness byte of owner index k (k < LiveIndexes), above
//                every row slot.
//   QueueBase + q  place q (q < QueueSlots) in the writers' queue: held
//                exclusively by the writer with ticket t (q = t mod
//                QueueSlots) from its arrival until it releases the writer
//                lock.
//
// Shared table (the file's contents, mapped MAP_SHARED, TableBytes long):
//   word 0                  Magic (format and version); a file holding
//                           another value is not used as a table.
//   word 1                  commit stamp: odd while a writer of the layer is
//                           between its BEGIN and its COMMIT or ROLLBACK,
//                           stepped to even after it; a reader whose last
//                           look saw the same even stamp knows that no
//                           writer of the layer has committed since.
//   word 2                  next writer's ticket.
//   words 3, 4, 5           the writer lock's holder when it waits for the
//                           writer lock of another database: its owner
//                           token, and that database's device and inode
//                           (token 0: it waits for none).
//   words 6 .. 15           reserved.
//   words 16 ..             generation of each owner index (LiveIndexes).
//   then SlotCount words    one per table slot: 0 when free, else the owner
//                           token of the open lock file that holds it.
//   A row's table slot is tableSlot(its row slot): its table bits spread by a
//   multiplier plus its row id, mod SlotCount, so rows of one table with ids
//   less than SlotCount apart never share one, and row r of two tables
//   shares one only when their spread table bits happen to meet.
//
// Owner tokens: on open, a lock file takes the first owner index k whose
// liveness byte it can lock (non-blocking), then steps generation k; its
// token is (k + 1) << 48 | (generation mod 2^48), never 0. A token is alive
// while generation k still has its value AND the liveness byte is locked by
// an open file description (F_OFD_GETLK); a process killed outright drops
// the byte with its descriptors, and the next owner of k steps the
// generation, so a dead token never comes alive again.
//
// Writers in arrival order (shared table only): a writer draws a ticket
// (word 2), holds its own queue byte, and waits until its predecessor's
// queue byte is free before it waits for the writer byte. Each writer thus
// waits behind the one that came before it; one that dies in the queue
// drops its byte with its descriptors and the line moves on. Exclusion is
// the writer byte's alone: a queue byte taken a moment late lets at most
// one writer pass. With fcntl row locks (network file systems) writers wait
// for the writer byte in the kernel's order.
//
// Two databases, two writers: a process that holds one database's writer
// lock and waits for another's waits by polling, and publishes what it waits
// for (words 3-5 of the database it holds). When the holder of the lock it
// waits for is itself waiting for a database this process holds, of the two
// the one waiting for the database with the greater file identity gives up
// (3218), so one of them always goes on.
//
// Taking a table slot: compare-and-swap 0 -> own token. A slot holding
// another token: a live one refuses at once (3260); a dead one is swapped
// for the own token. Releasing: compare-and-swap own token -> 0.
//
// Which form of row locks: the shared table needs memory every process sees
// alike, which a network file system does not give across hosts; there
// (NFS, SMB/CIFS, FUSE and other network file systems, found with fstatfs),
// for a lock file that cannot be written, or with ORVANTA_ROW_LOCKS=fcntl
// in the environment, each row slot is locked with one fcntl call instead.
// Every process on one lock file takes the same form: the file system
// decides it (tests that set the switch set it for their child processes),
// or a table word 0 of another format sends every process to fcntl. An open
// that should use the table but cannot map it or finds no free owner index
// fails (3050, "Could not lock file") rather than lock where others do not
// look.
//
// Invariants:
//  (1) A row slot lies in [FirstRowSlot, LastRowSlot], so it never touches
//      bytes 0-15 or a liveness byte and always fits a signed 64-bit file
//      offset; a table slot is below SlotCount.
//  (2) Rows of one table with ids below 2^32 (below SlotCount apart, in the
//      shared table) have distinct slots. Rows of two tables may share a
//      slot: while one of them is held in edit, another process's Edit of
//      the other is refused with 3260 too. Within a process the slot (the
//      key lockKey() gives) is counted per holder (Store), so releasing one
//      row never frees another that shares its slot.
//  (3) Only the writer lock is ever waited for; the open lock and row slots
//      are tried once (3045, 3356 and 3260 come at once).
//  (4) A table slot holds a live token only while that open lock file holds
//      the slot: it is released by its owner, or its owner is dead.
//  (5) Only the holder of the writer byte changes the commit stamp and the
//      wait words; a stamp left odd by a writer that died makes every reader
//      look at the file itself until the next writer steps it.
//  (6) The lock file is removed only by a process holding the open lock
//      exclusively (so no other process has the database open); an opener
//      that finds its lock file unlinked under it opens the new one.
//
// A lock file cut short while open (a copy made over the folder, a sync
// tool, a clean-up script: the file is writable for every user of a shared
// catalogue) takes the table's pages away from every process that maps it.
// The mapping is guarded (headerpage.h): the first access past the new end
// puts private zeroed pages in its place, and the table counts as cut
// (tableCut()). A cut table serves no one: row locks are refused (the step
// fails with the lock file named), writers wait for the writer byte alone,
// readers ask SQLite at every statement (the replacement's stamp is odd).
// mendTable() makes it whole again: the process that has the database to
// itself (no other holds the open lock) makes the file anew; any process
// finds the table again once the file is whole (another process made it
// anew, or opened the database afresh, which gives the file its length
// again) and takes a new token under its own owner index.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::dao::detail {

class LockFile {
public:
    static constexpr std::uint64_t OpenByte = 0;
    static constexpr std::uint64_t WriterByte = 1;
    static constexpr std::uint64_t ClosingByte = 2;
    static constexpr std::uint64_t FirstRowSlot = 16;
    static constexpr std::uint64_t LastRowSlot = FirstRowSlot + (((1ULL << 28) - 1) << 32) + 0xFFFFFFFFULL;
    static constexpr std::uint64_t LiveBase = 1ULL << 61;
    static constexpr std::uint64_t LiveIndexes = 4096;
    static constexpr std::uint64_t QueueBase = LiveBase + LiveIndexes;
    static constexpr std::uint64_t QueueSlots = 4096;
    static constexpr std::uint64_t SlotCount = 1ULL << 17;
    static constexpr std::uint64_t Magic = 0x4F52564C4B540002ULL;  // "ORVLKT", version 2
    static constexpr std::uint64_t HeaderWords = 16;
    static constexpr std::uint64_t StampWord = 1;
    static constexpr std::uint64_t TicketWord = 2;
    static constexpr std::uint64_t WaitTokenWord = 3;
    static constexpr std::uint64_t WaitDevWord = 4;
    static constexpr std::uint64_t WaitInoWord = 5;
    static constexpr std::uint64_t TableBytes = 8 * (HeaderWords + LiveIndexes + SlotCount);

    LockFile() = default;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Opens (creating when needed) the lock file; with `readOnly`, an
    // existing lock file that cannot be written is opened for reading (shared
    // locks only). Returns false when it cannot be opened; errnoOut tells why.
    bool open(const std::string& path, bool readOnly, int& errnoOut);
    void close();
    ~LockFile();
    // True when the file opened is no longer the one at its path (the last
    // process to close the database removed it): open again. Waits while a
    // closing process is at work.
    bool replacedUnderUs();
    bool isOpen() const { return fd_ >= 0; }
    // True when row locks go through the shared table.
    bool sharedTable() const { return table_ != nullptr; }
    // True when the shared table was cut short under this process: its
    // pages are this process's own until mendTable() finds it whole.
    bool tableCut() const { return table_ && cut_.load(std::memory_order_acquire); }
    // Makes a cut table whole again, or finds it so; true when the table is
    // shared again (the caller then takes its rows again). With
    // `exclusiveOpen` the open lock stays exclusive afterwards.
    bool mendTable(bool exclusiveOpen);

    // Non-blocking. True when the lock was taken (or changed); false when
    // another open file description holds a conflicting lock.
    bool lockOpenShared();
    bool lockOpenExclusive();
    void unlockOpen();

    // Waits in line until this open file description holds the writer
    // lock. True when held, or when there is no lock file to hold it in.
    // With `giveUp`, the wait polls and asks it between looks; when it
    // answers true the place in line is left and the result is false.
    bool lockWriter(const std::function<bool()>& giveUp = {});
    void unlockWriter();

    // The commit stamp (0 without the shared table: unknown). The writer
    // lock's holder steps it before BEGIN and after COMMIT or ROLLBACK.
    std::uint64_t commitStamp() const;
    void stampWriterBegins();
    void stampWriterEnds();

    // The writer lock's holder publishes the database it waits for (dev 0
    // and ino 0: none). waitedForByHolder() reads what the holder of this
    // file's writer lock published, when it is alive.
    struct FileIdentity {
        std::uint64_t dev = 0;
        std::uint64_t ino = 0;
        bool operator==(const FileIdentity&) const = default;
        bool operator<(const FileIdentity& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
    };
    void publishWait(FileIdentity waitedFor);
    std::optional<FileIdentity> waitedForByHolder();

    // Called by the last user of the database in this process, after its
    // connection is closed: when no other process has the database open,
    // removes the lock file and an empty journal beside `databasePath`.
    void removeWhenLast(const std::string& databasePath);
    // A failed open's tidying: closes the file, and removes it when no other
    // process has it open.
    void removeWhenUnused();
    // When another open file description holds the writer lock: waits until
    // it is released and returns true. False at once otherwise.
    bool waitWhileOtherWriter();

    // Row locks by key: lockKey() of the row's slot (the table slot, or the
    // row slot itself when locks go through fcntl).
    std::uint64_t lockKey(std::uint64_t rowSlot) const { return table_ ? tableSlot(rowSlot) : rowSlot; }
    bool lockRow(std::uint64_t key);
    void unlockRow(std::uint64_t key);
    // Releases the given keys (reordered here) in as few calls as it can.
    void unlockRows(std::vector<std::uint64_t>& keys);

    // The slot of a row: from a hash of the table's name (folded) and the row id.
    static std::uint64_t rowSlot(std::uint64_t tableHash, std::int64_t rowid);
    static std::uint64_t nameHash(std::string_view foldedName);
    // The shared table's slot of a row slot.
    static std::uint64_t tableSlot(std::uint64_t rowSlot);

private:
    bool setLock(short type, std::uint64_t start, std::uint64_t length = 1, bool wait = false);
    enum class Mapping { Mapped, Foreign, Failed };
    Mapping mapTable();
    // Maps the file's table (guarded) and sets its mark when the file is
    // new; null when it cannot be mapped or holds another format.
    std::uint64_t* mapShared(Mapping& why);
    void unmapTable();
    bool ownerAlive(std::uint64_t token);
    int fd_ = -1;
    std::string path_;
    bool writable_ = false;
    std::uint64_t queueByte_ = 0;  // the held place in the writers' queue, 0 for none
    std::uint64_t* table_ = nullptr;  // the mapped contents, TableBytes long
    std::uint64_t token_ = 0;
    std::uint64_t ownerIndex_ = 0;  // k of the liveness byte held
    std::atomic<bool> cut_{false};  // set by the guard when the table was cut short
};

}  // namespace orv::dao::detail
