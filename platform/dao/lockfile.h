#pragma once

// The locks of one database in one process: open-file-description locks on
// bytes of the database file itself, far above the bytes SQLite locks (the
// open, writer, closing and wait bytes, and the row locks), and the lock
// file ("<file>-lock", beside the file's own name with every link on the
// way resolved, so every name of the file that is a symbolic link shares it)
// with the writers' queue bytes and, on a local file system, a small table
// in its contents that every process maps shared. Open-file-description
// locks belong to the open file (one per process and file, shared by all
// its handles) rather than to a thread, and vanish when the file is closed
// or the process dies. Internal to the database layer.
//
// What excludes is locked on the database file, so it holds by file (device
// and inode) whatever name each process opened it by: a symbolic link, a
// hard link, a link to a folder on the way. The kernel keeps these locks on
// the file's inode, so nothing done to the lock file (moved over, removed,
// cut short, overwritten, a copy put back) touches them, and a file moved
// over the database is another inode (the store answers 3420 from then on,
// store.h). SQLite locks bytes 0x40000000..0x400001FF of the same file with
// classic POSIX locks; locks on other ranges do not meet them. The
// descriptor they are taken on is opened with the database and closed only
// after the store's SQLite connection is closed: closing any descriptor of
// a file drops the classic POSIX locks the process holds on it, SQLite's
// among them (so another SQLite connection of the same process to the same
// file, outside the layer, must not be in a transaction when the layer
// closes the file). It is opened for writing where the file can be written
// and a handle may write (a store of read-only handles opens it for reading,
// and for writing once a writing handle comes, as its connection), else for
// reading: then only shared locks can be taken (no writer lock, no row
// lock; the connection is read-only then too).
//
// Lock bytes of the DATABASE file (they do not touch its contents):
//   OpenByte     the open lock: shared by every open, exclusive for an
//                exclusive open.
//   ExclusiveByte  held shared by an exclusive open that can only read the
//                file (its descriptor takes no exclusive lock): it holds the
//                open lock shared, takes this byte and then makes sure no
//                other process holds the open lock; every other open takes
//                the open lock and then makes sure no other process holds
//                this byte (3045 when one does). Of two such opens at the
//                same moment at least one sees the other, so both may be
//                refused, never both let in.
//   WriterByte   the writer lock: held exclusively from before a write
//                transaction's BEGIN IMMEDIATE until after its COMMIT or
//                ROLLBACK. Writers wait for it in line behind the queue
//                bytes of the lock file (see "Waits" below).
//                A reader that SQLite finds blocked by a commit waits for
//                this byte to come free, then reads again.
//   ClosingByte  held exclusively by a process that takes the open lock
//                exclusively for a moment (the last to close, removing the
//                empty journal). An opener refused the open lock waits for
//                it to come free, then tries once more.
//   WaitBase + w   held by the writer lock's holder while it waits for the
//                writer lock of another database, w being waitByte() of
//                that database's device and inode (below).
//   RowLockBase + slot   a row lock (below).
// OpenByte, WriterByte, ClosingByte and ExclusiveByte are 2^61 and the
// three bytes after; the wait bytes lie in [2^60, 2^60 + 2^59); the row
// bytes in [2^62 + FirstRowSlot, 2^62 + LastRowSlot]: none meets SQLite's
// bytes or another range.
//
// Lock bytes of the LOCK file:
//   byte 0       the use lock: shared by every process that has this lock
//                file open, exclusive while one makes it anew (mendTable)
//                or removes it (the last of its users to close).
//   byte 2       the lock file's closing lock: held exclusively around that
//                removal or remaking. An opener waits for it to come free,
//                then looks whether its lock file was removed.
//   byte 4       the ticket lock: held exclusively by a writer while it
//                draws its ticket and takes its place in line (below).
//   bytes 1, 3, 5-15  reserved.
//   QueueBase + q  place q (q < QueueSlots) in the writers' queue: held
//                exclusively by the writer with ticket t (q = t mod
//                QueueSlots) from its arrival until it releases the writer
//                lock.
//
// Row locks: a row's byte is RowLockBase + rowSlot(), rowSlot() being 16 +
// (table bits << 32) + (row id mod 2^32), the table bits 28 bits of a hash
// of the table's folded name, so each table has its own stretch of 2^32
// bytes (tableStretch()). Held exclusively while the row is held in edit,
// with one call per Edit; a transaction's rows are released together, the
// neighbouring ones in one call. The kernel keeps the locks of one open
// file as ranges and walks every range of the file at each lock call, so
// rows held apart (every second row, a scattered order) would make each
// call dearer than the last; the store (store.h, invariant 3) therefore
// takes no row byte while it has the file open exclusively, and a write
// transaction that holds many rows apart takes its table's stretch in a few
// locks instead (lockStretchAround, invariant 7).
//
// The rule of a stretch beside other processes' rows: the stretch is
// locked around the row bytes other processes hold in it when it is taken
// (found with the kernel's lock query, F_OFD_GETLK: k ranges held cost
// 2k + 1 queries and k + 1 locks, once per transaction and table), so what
// a transaction pays a row never depends on what others hold: its rows in
// the stretch make no lock call, and the kernel keeps its locks as k + 1
// ranges (plus the few rows it then locks alone where others held rows),
// which every other process's lock call walks as it would with no
// transaction at all. Other processes' rows stay theirs: the stretch
// leaves them out (Stretch::left), and a row of those the transaction
// edits is locked alone (refused, 3260, while its holder keeps it). Rows
// of the stretch nobody held are refused to others until the transaction
// ends, as a whole stretch's are.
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
//   words 3 .. 5            the lock file's record: RecordMagic, then the
//                           device and inode of the database file it
//                           serves. Written with the file's own calls
//                           (pwrite, pread), so a lock file without the
//                           table (a network file system) holds it too.
//   words 6 .. 15           reserved.
//   words 64 .. 127         one bit a place in line (LeftBase; place q is
//                           bit q mod 64 of word LeftBase + q / 64): set by
//                           a writer that leaves the line without its turn,
//                           just before it lets go of its queue byte;
//                           cleared by the next writer to take that place.
// Nothing in it decides who holds what: a stamp or a ticket that another
// program wrote (an overwrite, a copy put back) at most makes a reader look
// at the file once more or a writer wait behind the wrong place in line.
// Names of one file that are symbolic links (to it, or to a folder on the
// way) resolve to the same lock file and so share its table. Hard links
// have a lock file each: a writer of one name steps that name's stamp
// only, and readers by the other name learn of its commit from the change
// counter, as of a commit of a program outside the layer.
//
// Writers in arrival order (shared table only): a writer draws a ticket
// (word 2) and takes its own queue byte while it holds the ticket byte, so
// the writer behind it never finds that place free before it is taken (and
// goes on past the whole line), and waits until its predecessor's queue
// byte is free before it waits for the writer byte. Each writer thus
// waits behind the one that came before it; one that dies in the queue
// drops its byte with its descriptors and the line moves on. One that gives
// up (below) marks its place as left before it lets go of its byte: the
// writer behind it, finding the byte free and the place left, waits for the
// place before that one in turn, so a writer that leaves lets no one pass
// the writers still in line ahead of it. Exclusion is the writer byte's
// alone; a writer of an older build, which takes no ticket byte, may still
// be passed so by the one behind it. Without the table writers wait for
// the writer byte in the kernel's order. Where a file has hard links each name's lock file has
// a line of its own: the writers of one line come in arrival order, and the
// heads of the lines wait for the writer byte in the kernel's order.
//
// Waits: a writer waits for its place in line and for the writer byte in
// the kernel (a blocking lock, so the byte is handed on the moment its
// holder lets go), and every wait that has to block is asked at least every
// TickMs whether to go on (giveUp): a timer of the waiting thread's own
// sends it a signal (a real-time signal, its handler set without
// SA_RESTART, so the blocked fcntl returns; the folder watch's SIGURG is
// set with SA_RESTART and leaves the wait blocked) for as long as the wait
// lasts; where no such timer can be had, the wait polls. The rule the store
// asks by (store.h, invariant 1), on every thread: without a caller's
// deadline a wait goes on, in arrival order, while writers of the layer
// keep finishing, and ends with 3218 once none has (the commit stamp has
// not stepped and the file's change counter has not moved) for the layer's
// wait, 5 s; a caller's deadline takes the place of that rule, and a caller
// that gives way leaves at once. A writer that gives up leaves its place
// marked as left (above). A reader that waits for the writer byte
// (waitWhileOtherWriter) waits and is asked the same.
//
// Two databases, two writers: a process that holds one database's writer
// lock and waits for another's asks at every tick, and publishes what it
// waits for as a lock on the wait byte of that database in each database
// file it holds. When the holder of the lock it waits for holds the wait
// byte of a database this process holds (it waits for it), of the two the
// one waiting for the database with the greater file identity gives up
// (3218), so one of them always goes on. The bytes are kernel locks, so the
// rule holds whatever became of either lock file.
//
// Which form of table: the shared table needs memory every process sees
// alike, which a network file system does not give across hosts; there
// (NFS, SMB/CIFS, FUSE and other network file systems, found with fstatfs),
// for a lock file that cannot be written, or with ORVANTA_ROW_LOCKS=fcntl
// in the environment, there is no table: readers ask SQLite at every
// statement and writers wait in the kernel's order. Every lock byte is the
// same in every form. An open that should use the table but cannot map it
// fails (3050, "Could not lock file") rather than leave readers trusting a
// stamp its writers do not step.
//
// The lock file's name is never followed: a symbolic link (dangling or
// not), anything but a regular file, or a file with more than one name
// whose record (words 3 .. 5) does not name this database file, at
// "<file>-lock" is refused (3050 with the lock file and the cause named),
// and nothing is created, grown, cut or removed but the file this process
// opened there (the removal at the close compares the name's own identity,
// not followed, with the open file's). A lock file with other names whose
// record is this database's is the one the layer made for it, linked
// elsewhere as well (a snapshot of the folder made of hard links, cp -al):
// it is used. Its other names stay; the last to close removes only its
// own. Shortcut: a lock file linked elsewhere in the moment between its
// making and its record's writing is refused as another file.
//
// Invariants:
//  (1) A row slot lies in [FirstRowSlot, LastRowSlot], so its byte
//      (RowLockBase + slot) lies above SQLite's lock bytes and always fits
//      a signed 64-bit file offset. Kept by rowSlot(); checked there and in
//      lockRow, unlockRow, lockRows, unlockRows and tableStretch.
//  (2) Rows of one table with ids below 2^32 apart have distinct slots. Rows
//      of two tables may share a slot (and then a stretch): while one of
//      them is held in edit, another process's Edit of the other is refused
//      with 3260 too. Within a process the slot is counted per holder
//      (Store), so releasing one row never frees another that shares its
//      slot. Kept by rowSlot() (the row id's low 32 bits are the slot's) and
//      by the store's count of a slot's holders (store.h, invariant 3);
//      checked in rowSlot and in the store's dropSlot.
//  (3) Only the writer lock is ever waited for (its places in line, and
//      the ticket and closing bytes for a moment); the open lock and row
//      slots are tried once (3045, 3356 and 3260 come at once). A wait for
//      a closing byte is asked whether to go on as the writer byte's is
//      (an opener's, on the thread of a window: a closing process that
//      holds on, stopped or stalled in an unlink on a share, ends the open
//      with 3045 naming it rather than holding the window). Kept by
//      setLockOn and waitForLock, the only calls that wait; checked in both.
//  (4) While this process does not have the file open exclusively, a row
//      byte is locked whenever a row of this process that has its slot is
//      held in edit, and otherwise only while the process's open write
//      transaction holds the stretch of the row's table (invariant 7: rows
//      of that stretch nobody holds are then refused to other processes,
//      3260, until the transaction ends), on the database file's inode that
//      SQLite has open: another process is refused it whatever the lock
//      file holds, and a process that ends drops it. While it has the file
//      open exclusively (the open lock exclusively, or the exclusive byte)
//      no other process has the file open, and the rows it takes then are
//      locked in the kernel before the exclusive open ends. Unlocking a
//      range unlocks every byte in it for the whole open file: a stretch is
//      released around the slots still held. Kept by the store (store.h,
//      invariant 3: lockRow, unlockRow, releaseStretches, lockHeldSlots)
//      with lockRow, lockRows, lockStretchAround and unlockStretchBut here;
//      checked in the store's lockRow (a slot newly held outside an
//      exclusive open is locked) and releaseHandle (every slot held is
//      locked when the exclusive open ends).
//  (5) Only the holder of the writer byte changes the commit stamp and its
//      wait bytes; a stamp left odd by a writer that died makes every
//      reader look at the file itself until the next writer steps it.
//      Kept by the store (store.h, invariant 1: takeWriter steps the stamp
//      once lockWriter has the byte and publishes its waits only in the
//      files whose writer it holds; releaseWriter steps it before
//      unlockWriter); checked in stampWriterBegins, stampWriterEnds and
//      publishWait (no other process holds the writer byte).
//  (6) The lock file is removed only by a process holding its use lock
//      exclusively (so no other process uses it); an opener that finds its
//      lock file unlinked under it opens the new one. The empty journal is
//      removed only by a process holding the database's open lock
//      exclusively (so no other process has the file open by any name).
//      Kept by removeWhenUnused and removeWhenLast; checked there, before
//      each removal.
//  (7) A stretch (lockStretchAround) holds every byte of its table's
//      stretch but the ranges it leaves (Stretch::left: sorted, apart,
//      inside the stretch, at most MaxLeftRanges of them but those met
//      between the query and the lock), each of which another process
//      held when it was taken; so it never takes a row another process
//      holds, and covers() answers whether a slot's byte is held by it.
//      It is taken only inside a write transaction and unlocked at its end
//      around the slots still held (unlockStretchBut), and a slot it does
//      not cover is locked alone like any row outside a stretch. Kept by
//      lockStretchAround, unlockStretchBut and the store's slotWay and
//      takeStretch; checked in lockStretchAround (the ranges left sorted,
//      inside the stretch), unlockStretchBut (the slots kept inside it) and
//      the store's takeStretch and slotWay (a stretch is the open write
//      transaction's).
//
// A lock file cut short while open (a copy made over the folder, a sync
// tool, a clean-up script: the file is writable for every user of a shared
// catalogue) takes the table's page away from every process that maps it.
// The mapping is guarded (headerpage.h): the first access past the new end
// puts a private zeroed page in its place, and the table counts as cut
// (tableCut()). A cut table serves no one: writers wait for the writer byte
// alone, readers ask SQLite at every statement (the replacement's stamp is
// odd); row locks and the two databases' rule do not use it. mendTable()
// makes it whole again: the process that has the lock file to itself (no
// other holds its use lock) makes the file anew; any process finds the
// table again once the file is whole (another process made it anew, or
// opened the database afresh, which gives the file its length again).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::dao::detail {

class LockFile {
public:
    // Bytes of the database file.
    static constexpr std::uint64_t OpenByte = 1ULL << 61;
    static constexpr std::uint64_t WriterByte = OpenByte + 1;
    static constexpr std::uint64_t ClosingByte = OpenByte + 2;
    static constexpr std::uint64_t ExclusiveByte = OpenByte + 3;
    static constexpr std::uint64_t WaitBase = 1ULL << 60;
    static constexpr std::uint64_t WaitBytes = 1ULL << 59;
    static constexpr std::uint64_t RowLockBase = 1ULL << 62;
    static constexpr std::uint64_t FirstRowSlot = 16;
    static constexpr std::uint64_t LastRowSlot = FirstRowSlot + (((1ULL << 28) - 1) << 32) + 0xFFFFFFFFULL;
    // Bytes of the lock file.
    static constexpr std::uint64_t UseByte = 0;
    static constexpr std::uint64_t LockFileClosingByte = 2;
    static constexpr std::uint64_t TicketByte = 4;
    static constexpr std::uint64_t QueueBase = 1ULL << 61;
    static constexpr std::uint64_t QueueSlots = 4096;
    // The shared table.
    static constexpr std::uint64_t Magic = 0x4F52564C4B540003ULL;  // "ORVLKT", version 3
    static constexpr std::uint64_t HeaderWords = 16;
    static constexpr std::uint64_t StampWord = 1;
    static constexpr std::uint64_t TicketWord = 2;
    static constexpr std::uint64_t LeftBase = 64;  // QueueSlots bits: places left without their turn
    static constexpr std::uint64_t RecordWord = 3;  // the record: RecordMagic, then the device and inode
    static constexpr std::uint64_t RecordMagic = 0x4F52564C4B524543ULL;  // "ORVLKREC"
    // How often a blocked wait asks whether to go on.
    static constexpr int TickMs = 20;
    static constexpr std::uint64_t TableBytes = 4096;  // one page; HeaderWords of it in use

    struct FileIdentity {
        std::uint64_t dev = 0;
        std::uint64_t ino = 0;
        bool operator==(const FileIdentity&) const = default;
        bool operator<(const FileIdentity& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
    };

    LockFile() = default;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Opens the descriptor of the database file the locks are taken on,
    // first of all: with `forWriting` for writing where the file can be
    // written, else for reading. It must be the file `db` (the one SQLite
    // opens). Returns false when it cannot be opened; errnoOut tells why
    // (ESTALE: the path names another file now, EINVAL: not a regular file).
    bool openDatabase(const std::string& databasePath, FileIdentity db, bool forWriting, int& errnoOut);
    // A descriptor opened for reading is opened anew for writing, its open
    // locks taken on the new one before the old one closes: only while
    // SQLite holds no lock on the file (its connection closed). False when
    // the file cannot be opened so (the old one stays).
    bool reopenDatabaseForWriting(const std::string& databasePath, FileIdentity db);
    // True when the database file's descriptor can take exclusive locks
    // (it was opened for writing).
    bool databaseWritable() const { return dbFd_ >= 0 && dbWritable_; }

    // Opens (creating when needed) the lock file, never through a link;
    // with `readOnly`, an existing lock file that cannot be written is
    // opened for reading (shared locks only). Returns false when it cannot
    // be opened; errnoOut tells why (ENOBUFS: the process guards as many
    // mappings as it can, headerpage.h), and refusal() names the cause when
    // what is at the name is refused (a link, not a regular file).
    bool open(const std::string& path, bool readOnly, int& errnoOut);
    // The cause of the last open's refusal ("" when it was not refused).
    const std::string& refusal() const { return refusal_; }
    // Closes the lock file only (an opener that found it removed opens the
    // new one); the database file's locks stay.
    void closeLockFile();
    // Closes the lock file and the database file's descriptor: only after
    // the store's SQLite connection is closed.
    void close();
    // A child made by fork() lets go of its copy (store.h, invariant 9):
    // the descriptors are closed without a lock call (the locks belong to
    // the open file descriptions the parent still has), the table is
    // unmapped, and nothing else is done; every later call finds nothing
    // open.
    void disown();
    ~LockFile();
    // True when the lock file opened is no longer the one at its path (the
    // last of its users to close removed it): open again. Waits while a
    // closing process is at work, asking `giveUp` as lockWriter does;
    // nothing when it gave up (the closing process holds on).
    std::optional<bool> replacedUnderUs(const std::function<bool()>& giveUp);
    bool isOpen() const { return fd_ >= 0; }
    // The lock file's descriptor (-1 when closed), to tell it from other
    // descriptors on the same file.
    int descriptor() const { return fd_; }
    // The database file's descriptor the locks are taken on (-1 when
    // closed): to tell its open lock from other descriptions' (holders.h),
    // and for a look at the file (fstat); never closed but by close().
    int databaseDescriptor() const { return dbFd_; }
    // True when the lock file holds the shared table (commit stamp, queue).
    bool sharedTable() const { return table_ != nullptr; }
    // True when the shared table was cut short under this process: its
    // page is this process's own until mendTable() finds it whole.
    bool tableCut() const { return table_ && cut_.load(std::memory_order_acquire); }
    // Makes a cut table whole again, or finds it so; true when the table is
    // shared again.
    bool mendTable();

    // The use lock of the lock file, shared; non-blocking. True when taken
    // (or when there is no lock file).
    bool lockUseShared();

    // Non-blocking. True when the lock was taken (or changed); false when
    // another process has the file open exclusively (or, for
    // lockOpenExclusive, open at all).
    bool lockOpenShared();
    bool lockOpenExclusive();
    // An opener refused the open lock: waits while a process holds it for a
    // moment (the closing byte), asking `giveUp` as lockWriter does, then
    // tries once more.
    bool lockOpenSharedAfterClosing(const std::function<bool()>& giveUp);
    // The exclusive open ends; the open lock stays shared.
    void endExclusive();

    // Waits in line until this open file description holds the writer
    // lock. True when held; false when the database file cannot be written
    // or the lock cannot be taken. `giveUp` is asked before the wait blocks
    // and at every tick of it (TickMs); when it answers true the place in
    // line is left (marked as left) and the result is false.
    bool lockWriter(const std::function<bool()>& giveUp = {});
    void unlockWriter();
    // True when another open file description holds the writer lock or is
    // in line for it (the shared table's last ticket holds its queue byte):
    // a writer arriving now would wait.
    bool writerBusy();

    // The commit stamp (0 without the shared table: unknown). The writer
    // lock's holder steps it before BEGIN and after COMMIT or ROLLBACK.
    std::uint64_t commitStamp() const;
    void stampWriterBegins();
    void stampWriterEnds();

    // The writer lock's holder publishes the database it waits for (dev 0
    // and ino 0: none). holderWaitsFor() tells whether the holder of this
    // file's writer lock, another process, published that it waits for
    // `db`.
    void publishWait(FileIdentity waitedFor);
    bool holderWaitsFor(FileIdentity db);
    // The wait byte of a database (below WaitBase + WaitBytes).
    static std::uint64_t waitByte(FileIdentity db);

    // Called by the last user of the database in this process, after its
    // connection is closed: when no other process has the file open,
    // removes the empty journal `journalPath`; when no other process uses
    // the lock file, removes it.
    void removeWhenLast(const std::string& journalPath);
    // A failed open's tidying: closes the lock file, and removes it when no
    // other process has it open.
    void removeWhenUnused();
    // True when another open file description holds the writer lock.
    bool otherWriterHolds();
    // When another open file description holds the writer lock: waits until
    // it is released (Finished), or until `giveUp`, asked as lockWriter
    // asks it, answers true (GaveUp). None at once otherwise.
    enum class OtherWriter { None, Finished, GaveUp };
    OtherWriter waitWhileOtherWriter(const std::function<bool()>& giveUp = {});

    // Row locks, on the database file's descriptor (it must have been
    // opened for writing: databaseWritable()).
    // Non-blocking: false when another process holds the row's slot.
    bool lockRow(std::uint64_t slot);
    void unlockRow(std::uint64_t slot);
    // Releases the given slots (reordered here) in as few calls as it can.
    void unlockRows(std::vector<std::uint64_t>& slots);
    // Locks the given slots (reordered here), each run of neighbouring ones
    // in one call; false when another process holds one of them (those
    // taken stay taken).
    bool lockRows(std::vector<std::uint64_t>& slots);
    // The stretch of slots of a table (every slot with the same table bits
    // as `slot`): [first, last].
    static std::pair<std::uint64_t, std::uint64_t> tableStretch(std::uint64_t slot);
    // A table's stretch as a write transaction holds it (invariant 7): every
    // slot of it but the ranges `left` (sorted, apart: [first, last] each),
    // which other processes held when it was taken.
    struct Stretch {
        std::uint64_t first = 0;  // tableStretch(...).first
        std::vector<std::pair<std::uint64_t, std::uint64_t>> left;
        // True when the stretch's lock holds `slot`'s byte.
        bool covers(std::uint64_t slot) const;
    };
    // Other processes' row ranges a stretch is taken around, at most.
    static constexpr std::size_t MaxLeftRanges = 256;
    // Non-blocking: locks the stretch of `slot`'s table around the row
    // bytes other processes hold in it, found with the kernel's lock query.
    // Nothing (and nothing taken) when they hold more than MaxLeftRanges
    // ranges of it or the file cannot take exclusive locks.
    std::optional<Stretch> lockStretchAround(std::uint64_t slot);
    // Unlocks the stretch of `slot`'s table but the slots `kept` (sorted,
    // inside it), which stay locked throughout.
    void unlockStretchBut(std::uint64_t slot, const std::vector<std::uint64_t>& kept);

    // The slot of a row: from a hash of the table's name (folded) and the row id.
    static std::uint64_t rowSlot(std::uint64_t tableHash, std::int64_t rowid);
    static std::uint64_t nameHash(std::string_view foldedName);

private:
    bool setLock(short type, std::uint64_t start, std::uint64_t length = 1, bool wait = false);
    bool setDbLock(short type, std::uint64_t start, std::uint64_t length = 1, bool wait = false);
    bool setLockOn(int fd, short type, std::uint64_t start, std::uint64_t length, bool wait);
    // One byte's lock, waited for in the kernel and asked `giveUp` as
    // lockWriter says; the ticks' timer is made at the first wait that
    // blocks and lasts as long as `ticks`.
    enum class Wait { Taken, GaveUp, Failed };
    struct Ticks;
    Wait waitForLock(int fd, short type, std::uint64_t byte, Ticks& ticks, const std::function<bool()>& giveUp);
    // The place in line of queue byte `byte` was left without its turn.
    bool placeLeft(std::uint64_t byte) const;
    // Whether another open file description holds a lock on `byte` of `fd`
    // that a lock of `type` would meet.
    bool heldElsewhere(int fd, short type, std::uint64_t byte);
    // The ranges of row slots in [from, to] that other open file
    // descriptions hold (any lock), sorted and merged, appended to `out`;
    // false when there are more than `most` or the query fails.
    bool othersHold(std::uint64_t from, std::uint64_t to, std::size_t most,
                    std::vector<std::pair<std::uint64_t, std::uint64_t>>& out);
    enum class Mapping { Mapped, Foreign, Failed };
    Mapping mapTable();
    void unmapTable();
    // True when the name still names the file opened (its own identity,
    // not followed).
    bool nameIsOurs();
    // The record of the database a lock file serves (words RecordWord ..
    // RecordWord + 2): true when the one at fd_ names dbId_; written where
    // it does not (only into a file this process may take as its own).
    bool recordIsOurs() const;
    void writeRecord();
    FileIdentity dbId_;  // the database file (openDatabase)
    int fd_ = -1;    // the lock file
    int dbFd_ = -1;  // the database file, for the open, writer, closing, wait and row bytes
    bool dbWritable_ = false;
    bool exclusiveByte_ = false;  // the ExclusiveByte is held (an exclusive open that only reads)
    std::string path_;
    std::string refusal_;
    bool writable_ = false;
    std::uint64_t queueByte_ = 0;  // the held place in the writers' queue, 0 for none
    std::uint64_t waitByte_ = 0;   // the held wait byte, 0 for none
    std::uint64_t* table_ = nullptr;  // the mapped contents, TableBytes long
    std::atomic<bool> cut_{false};  // set by the guard when the table was cut short
};

}  // namespace orv::dao::detail
