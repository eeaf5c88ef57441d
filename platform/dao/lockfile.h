#pragma once

// The locks of one database in one process: the lock file beside it
// ("<file>-lock") with open-file-description locks on byte ranges and, on a
// local file system, a small table in the file's own contents that every
// process maps shared; and the row locks, which are open-file-description
// locks on bytes of the database file itself, far above the bytes SQLite
// locks. Open-file-description locks belong to the open file (one per
// process and database, shared by all its handles) rather than to a
// thread, and vanish when the file is closed or the process dies. Internal
// to the database layer.
//
// Lock bytes of the lock file (they do not touch its contents):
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
//   QueueBase + q  place q (q < QueueSlots) in the writers' queue: held
//                exclusively by the writer with ticket t (q = t mod
//                QueueSlots) from its arrival until it releases the writer
//                lock.
//   WaitBase + w   held by the writer lock's holder while it waits for the
//                writer lock of another database, w being waitByte() of
//                that database's device and inode (below).
//
// Row locks (bytes of the DATABASE file): a row's byte is
// RowLockBase + rowSlot(), rowSlot() being 16 + (table bits << 32) + (row
// id mod 2^32), the table bits 28 bits of a hash of the table's folded name.
// Held exclusively while the row is held in edit. SQLite locks bytes
// 0x40000000..0x400001FF of the same file with classic POSIX locks; locks
// on other ranges do not meet them. The row locks live in the kernel on the
// database file's inode, so nothing done to the lock file (moved over,
// removed, cut short, overwritten, a copy put back) touches them, and a
// file moved over the database is another inode (the store answers 3420
// from then on, store.h). The descriptor they are taken on is opened at the
// first row lock and closed only after the store's SQLite connection is
// closed: closing any descriptor of a file drops the classic POSIX locks
// the process holds on it, SQLite's among them (so another SQLite
// connection of the same process to the same file, outside the layer, must
// not be in a transaction when the layer closes the file). Each Edit takes
// its byte with one call; a transaction's rows are released together, the
// neighbouring ones in one call.
//
// Shared table (the lock file's contents, mapped MAP_SHARED, TableBytes
// long, on a local file system only):
//   word 0                  Magic (format and version); a file holding
//                           another value is not used as a table.
//   word 1                  commit stamp: odd while a writer of the layer is
//                           between its BEGIN and its COMMIT or ROLLBACK,
//                           stepped to even after it; a reader whose last
//                           look saw the same even stamp and the same change
//                           counter in the database file's header knows that
//                           no writer has committed since.
//   word 2                  next writer's ticket.
//   words 3 .. 15           reserved.
// Nothing in it decides who holds what: a stamp or a ticket that another
// program wrote (an overwrite, a copy put back) at most makes a reader look
// at the file once more or a writer wait behind the wrong place in line.
//
// Writers in arrival order (shared table only): a writer draws a ticket
// (word 2), holds its own queue byte, and waits until its predecessor's
// queue byte is free before it waits for the writer byte. Each writer thus
// waits behind the one that came before it; one that dies in the queue
// drops its byte with its descriptors and the line moves on. Exclusion is
// the writer byte's alone: a queue byte taken a moment late lets at most
// one writer pass. Without the table writers wait for the writer byte in
// the kernel's order.
//
// Two databases, two writers: a process that holds one database's writer
// lock and waits for another's waits by polling, and publishes what it
// waits for as a lock on the wait byte of that database in the lock file of
// each database it holds. When the holder of the lock it waits for holds
// the wait byte of a database this process holds (it waits for it), of the
// two the one waiting for the database with the greater file identity gives
// up (3218), so one of them always goes on. The bytes are kernel locks, so
// the rule holds whatever became of the table (cut short, another format,
// none on a network file system).
//
// Which form of table: the shared table needs memory every process sees
// alike, which a network file system does not give across hosts; there
// (NFS, SMB/CIFS, FUSE and other network file systems, found with fstatfs),
// for a lock file that cannot be written, or with ORVANTA_ROW_LOCKS=fcntl
// in the environment, there is no table: readers ask SQLite at every
// statement and writers wait in the kernel's order. Row locks are the same
// in every form. An open that should use the table but cannot map it fails
// (3050, "Could not lock file") rather than leave readers trusting a stamp
// its writers do not step.
//
// The lock file's name is never followed: a symbolic link (dangling or
// not), a name with more than one link or anything but a regular file at
// "<file>-lock" is refused (3050 with the lock file and the cause named),
// and nothing is created, grown, cut or removed but the file this process
// opened there (the removal at the close compares the name's own identity,
// not followed, with the open file's).
//
// Invariants:
//  (1) A row slot lies in [FirstRowSlot, LastRowSlot], so its byte
//      (RowLockBase + slot) lies above SQLite's lock bytes and always fits
//      a signed 64-bit file offset.
//  (2) Rows of one table with ids below 2^32 apart have distinct slots. Rows
//      of two tables may share a slot: while one of them is held in edit,
//      another process's Edit of the other is refused with 3260 too. Within
//      a process the slot is counted per holder (Store), so releasing one
//      row never frees another that shares its slot.
//  (3) Only the writer lock is ever waited for; the open lock and row slots
//      are tried once (3045, 3356 and 3260 come at once).
//  (4) A row byte is locked exactly while a row of this process that has
//      its slot is held in edit, on the database file's inode that SQLite
//      has open: another process is refused it whatever the lock file
//      holds, and a process that ends drops it.
//  (5) Only the holder of the writer byte changes the commit stamp and its
//      wait bytes; a stamp left odd by a writer that died makes every
//      reader look at the file itself until the next writer steps it.
//  (6) The lock file is removed only by a process holding the open lock
//      exclusively (so no other process has the database open); an opener
//      that finds its lock file unlinked under it opens the new one.
//
// A lock file cut short while open (a copy made over the folder, a sync
// tool, a clean-up script: the file is writable for every user of a shared
// catalogue) takes the table's page away from every process that maps it.
// The mapping is guarded (headerpage.h): the first access past the new end
// puts a private zeroed page in its place, and the table counts as cut
// (tableCut()). A cut table serves no one: writers wait for the writer byte
// alone, readers ask SQLite at every statement (the replacement's stamp is
// odd); row locks and the two databases' rule do not use it. mendTable()
// makes it whole again: the process that has the database to itself (no
// other holds the open lock) makes the file anew; any process finds the
// table again once the file is whole (another process made it anew, or
// opened the database afresh, which gives the file its length again).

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
    static constexpr std::uint64_t RowLockBase = 1ULL << 62;  // in the database file
    static constexpr std::uint64_t QueueBase = 1ULL << 61;
    static constexpr std::uint64_t QueueSlots = 4096;
    static constexpr std::uint64_t WaitBase = 1ULL << 62;
    static constexpr std::uint64_t WaitBytes = 1ULL << 61;
    static constexpr std::uint64_t Magic = 0x4F52564C4B540003ULL;  // "ORVLKT", version 3
    static constexpr std::uint64_t HeaderWords = 16;
    static constexpr std::uint64_t StampWord = 1;
    static constexpr std::uint64_t TicketWord = 2;
    static constexpr std::uint64_t TableBytes = 4096;  // one page; HeaderWords of it in use

    LockFile() = default;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Opens (creating when needed) the lock file, never through a link;
    // with `readOnly`, an existing lock file that cannot be written is
    // opened for reading (shared locks only). Returns false when it cannot
    // be opened; errnoOut tells why (ENOBUFS: the process guards as many
    // mappings as it can, headerpage.h), and refusal() names the cause when
    // what is at the name is refused (a link, not a regular file).
    bool open(const std::string& path, bool readOnly, int& errnoOut);
    // The cause of the last open's refusal ("" when it was not refused).
    const std::string& refusal() const { return refusal_; }
    // Closes the lock file and the row locks' descriptor of the database
    // file: only after the store's SQLite connection is closed.
    void close();
    ~LockFile();
    // True when the file opened is no longer the one at its path (the last
    // process to close the database removed it): open again. Waits while a
    // closing process is at work.
    bool replacedUnderUs();
    bool isOpen() const { return fd_ >= 0; }
    // The lock file's descriptor (-1 when closed), to tell it from other
    // descriptors on the same file.
    int descriptor() const { return fd_; }
    // True when the lock file holds the shared table (commit stamp, queue).
    bool sharedTable() const { return table_ != nullptr; }
    // True when the shared table was cut short under this process: its
    // page is this process's own until mendTable() finds it whole.
    bool tableCut() const { return table_ && cut_.load(std::memory_order_acquire); }
    // Makes a cut table whole again, or finds it so; true when the table is
    // shared again. With `exclusiveOpen` the open lock stays exclusive
    // afterwards.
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
    // and ino 0: none). holderWaitsFor() tells whether the holder of this
    // file's writer lock, another process, published that it waits for
    // `db`.
    struct FileIdentity {
        std::uint64_t dev = 0;
        std::uint64_t ino = 0;
        bool operator==(const FileIdentity&) const = default;
        bool operator<(const FileIdentity& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
    };
    void publishWait(FileIdentity waitedFor);
    bool holderWaitsFor(FileIdentity db);
    // The wait byte of a database (below WaitBase + WaitBytes).
    static std::uint64_t waitByte(FileIdentity db);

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

    // Row locks, on the database file. openRowLocks() opens the descriptor
    // they are taken on (for writing), once; it must be the file `db`
    // (the one SQLite has open). errnoOut tells why it could not (ESTALE:
    // the path names another file now).
    bool rowLocksOpen() const { return rowFd_ >= 0; }
    bool openRowLocks(const std::string& databasePath, FileIdentity db, int& errnoOut);
    // Non-blocking: false when another process holds the row's slot.
    bool lockRow(std::uint64_t slot);
    void unlockRow(std::uint64_t slot);
    // Releases the given slots (reordered here) in as few calls as it can.
    void unlockRows(std::vector<std::uint64_t>& slots);

    // The slot of a row: from a hash of the table's name (folded) and the row id.
    static std::uint64_t rowSlot(std::uint64_t tableHash, std::int64_t rowid);
    static std::uint64_t nameHash(std::string_view foldedName);

private:
    bool setLock(short type, std::uint64_t start, std::uint64_t length = 1, bool wait = false);
    bool setLockOn(int fd, short type, std::uint64_t start, std::uint64_t length, bool wait);
    enum class Mapping { Mapped, Foreign, Failed };
    Mapping mapTable();
    void unmapTable();
    // True when the name still names the file opened (its own identity,
    // not followed).
    bool nameIsOurs();
    int fd_ = -1;
    int rowFd_ = -1;  // the database file, for row locks
    std::string path_;
    std::string refusal_;
    bool writable_ = false;
    std::uint64_t queueByte_ = 0;  // the held place in the writers' queue, 0 for none
    std::uint64_t waitByte_ = 0;   // the held wait byte, 0 for none
    std::uint64_t* table_ = nullptr;  // the mapped contents, TableBytes long
    std::atomic<bool> cut_{false};  // set by the guard when the table was cut short
};

}  // namespace orv::dao::detail
