#pragma once

// One open database file in this process: the SQLite connection that every
// handle of the file shares, its lock file, prepared statements, table
// definitions, row locks, transactions and the change stamps that tell a
// dynaset when to read a row again. Internal to the database layer.
//
// Invariants: each rule in one sentence, then what keeps it, what checks it
// (asserts of the test build, ORVANTA_LAYER_CHECKS) and what it does not
// hold for.
//  (1) Every write runs between BEGIN IMMEDIATE and COMMIT/ROLLBACK with the
//      writer lock on the database file held around both, taken in arrival
//      order for as long as writers of the layer keep finishing.
//      Kept by: beginWrite(), takeWriter(), commit(), rollback(),
//      releaseWriter() (begin(), WriteScope). Writers wait in the kernel
//      (the lock is handed on the moment its holder lets go); the wait ends
//      with 3218 once no writer of the layer began or ended a transaction
//      (the commit stamp and the file's change counter stood still) for the
//      layer's wait, LayerWaitMs (5 s), on every thread alike, and at once
//      when this process holds another database's writer lock and the two
//      waits cross (lockfile.h); a writer that gives up leaves its place so
//      that the writers behind it keep their order. Under a caller's
//      deadline (OutsideWaitScope, writelock.h) the deadline takes the
//      layer's wait's place, and under a scope that gives way a writer that
//      finds another writer of the layer holding the lock or in line gives
//      way at once (OutsideHolderMet) without taking a place. A read that
//      SQLite finds blocked by another writer's commit waits for that
//      writer's lock the same way. The lock is a lock on the file itself,
//      so it excludes whatever name each process opened the file by.
//      Checked by: releaseWriter (let go only once SQLite's transaction has
//      ended), commit (SQLite's transaction is the store's).
//      Does not hold for: without the lock file's table (a network file
//      system) a writer that ends with a rollback is not seen to finish, and
//      one of another host only as its commit's change counter shows.
//  (2) A write transaction looks for other processes' commits right after
//      its BEGIN IMMEDIATE, so a dynaset row read before it is read again.
//      Kept by: beginWrite() (lookOutside).
//      Checked by: beginWrite (the connection's data_version is the one
//      noted, under the write lock).
//      Does not hold for: nothing known.
//  (3) A row's lock byte on the database file (lockfile.h, invariant 4) is
//      held while at least one row of this process holds its slot, with one
//      lock call per Edit at most.
//      Kept by: lockRow(), unlockRow(), dropSlot(), releaseDeferredLocks(),
//      releaseStretches(), lockHeldSlots(). Slots are counted per slot
//      (slotHolders_), so rows that share one never release each other. (a)
//      While a handle of this process holds the open lock exclusively no
//      row byte is taken (an Edit makes no lock call); when the last
//      exclusive handle closes and others stay, every slot still held is
//      locked, runs of neighbours in one call, before the open lock is
//      shared again. (b) Once a write transaction has locked StretchAfter
//      rows apart, the next row it locks in a table not yet stretched takes
//      that table's stretch around the rows other processes hold in it
//      (lockfile.h, invariant 7) and every later row of it makes no lock
//      call; other processes are refused every row of it they did not hold
//      (3260) until the transaction ends, and keep the rows they held. Where
//      they hold more than LockFile::MaxLeftRanges ranges of the table the
//      rows are locked one by one, and the stretch tried again after as many
//      rows more. At the end a stretch is unlocked around the slots still
//      held (rows in edit of other recordsets). The descriptor the bytes are
//      held on is the file SQLite has open (checked at the open), closed
//      only after the connection: nothing done to the lock file changes
//      which rows are held.
//      Checked by: lockRow (a slot taken outside an exclusive open is
//      locked), dropSlot (a slot let go was held), releaseHandle (every slot
//      held is locked once the exclusive open ends).
//      Does not hold for: rows of two tables that share a slot (lockfile.h,
//      invariant 2): while one is in edit the other is refused to other
//      processes too.
//  (4) The file is known to be a database of this system before its lock
//      file is opened or created, and a store opened only by read-only
//      handles has a read-only connection.
//      Kept by: openNew() (checkOurs before openLockFile, openConnection).
//      Checked by: openLockFile, openNew.
//      Does not hold for: nothing known.
//  (5) A read outside a write transaction sees every commit made before its
//      statement, and SQLite takes its shared lock to look only when the
//      commit stamp or the file's change counter moved.
//      Kept by: refreshExternal(), quietOutside(), counterToNote(). The
//      commit stamp (writers of the layer) and the change counter (any
//      writer, the sqlite3 tool included) are read from mapped memory, once
//      per statement, never per row moved to; a commit of this process notes
//      the stamp and counter it leaves as seen (commit), so a save outside a
//      transaction costs no look at the next statement. The first page is
//      mapped from the open to the close (headerpage.h); a file cut to
//      nothing while open is looked at through SQLite every statement until
//      it holds a header again, then mapped anew (at the next statement or
//      transaction's begin that no held read spans).
//      Checked by: refreshExternal (a header that is not mapped never lets a
//      look be skipped).
//      Does not hold for: files in WAL mode and on network file systems (no
//      shared table), which are looked at through SQLite every statement.
//  (6) Nothing is answered from, or committed to, a file that is no longer
//      the one at the handle's path: from the first difference on, every
//      statement, row read again, move and field read of a recordset, and
//      transaction's begin and commit raises 3420.
//      Kept by: checkStillAtPath(), lookAtPath(), replacedError(),
//      keepJournalBesideFile(). The path is each handle's own (HandlePath):
//      handles that opened one file by two paths share the store and each
//      answers while its own path leads to the file; a handle opened after
//      the file came back to its path answers. The folders along each path
//      are watched (pathwatch.h): on the thread that opened the handle a
//      check with no event costs two loads, on another thread one read of
//      the watch's queue; an event naming the path, or a path that cannot
//      be watched, is settled by one stat. SQLite keeps and looks for the
//      journal beside the connection's path: a statement or transaction of
//      a handle of another path first makes sure that path still leads to
//      the file, else the connection is opened again by the handle's path
//      (3420 while a statement of it is open), so no journal of this file is
//      made beside another file, nor another file's played into it.
//      Checked by: beginWrite and checkBeforeCommit (the call names its
//      handle's path, HandleCall).
//      Does not hold for: a rename or unlink that has not returned yet.
//  (7) A lock file whose table another program cut short ends no process,
//      and row locks go on as before.
//      Kept by: the guarded mapping (headerpage.h: a cut table reads an odd
//      stamp), mendLockTable() (at the next write transaction); meanwhile
//      readers ask SQLite and writers wait for the writer byte alone.
//      Checked by: refreshExternal (a cut table's stamp is never taken for
//      a quiet one).
//      Does not hold for: nothing known.
//  (8) Only a proved change of the file's bytes by another program (a copy
//      over it, a cut, a write into it outside SQLite's locks) refuses a
//      commit (3420), withholds a write or a rollback's playback, or drops a
//      held read: a change of the file's metadata (mode, owner, times,
//      names, extended attributes) never does, and after a proof no page of
//      the old contents is read or written back.
//      Kept by: FileGuard (guardedfile.h: it alone keeps what is known of
//      the file, decides on each event the store and the guarded file
//      report, and moves only as listed), Use::step(), lookForOverwrite(),
//      heldReadOverwritten(), dropHeldReads(), watchWrites(),
//      checkBeforeCommit(), commit(), rollback(), endRollback(),
//      raiseWhenOverwritten(). While this process holds SQLite's shared
//      lock without a break (a forward-only recordset not read to its end,
//      a write transaction) no writer that keeps SQLite's locks can write
//      the file. The header is looked at after each step of a held read (no
//      system call); the stamp at each page SQLite reads for a held read,
//      at each statement while one is held, at a transaction's begin,
//      before and after each write and cut of a transaction, before SQLite
//      commits and at the commit point; a stamp that moved while size and
//      header stayed is settled by reading again the pages whose content is
//      known (read or written by this process since SQLite last let go of
//      its pages: every page SQLite holds is among them, guardedfile.h).
//      Their number stays bounded by SQLite's page cache, not by the file's
//      size: at a statement's or a transaction's begin outside a
//      transaction, with no statement running, once more pages are known
//      than twice its cache holds, SQLite lets go of its pages and the
//      guard of what it knows of them (keepPagesKnownBounded()).
//      A held read across a proof
//      raises 3420 at its next step, and SQLite's pages go with it; a
//      transaction across one is refused at its commit whatever its size,
//      before SQLite commits where the look finds it, and nothing more of
//      it nor of its playback reaches the file; the rollback ends with the
//      journal cut, and a playback withheld by a proof met during it, or one
//      withheld while every page the transaction wrote is still in the file
//      (another program's write beside them, no copy over them), raises 3420
//      saying so. A proof met at the commit point, where every page of
//      the transaction is in the file as it wrote it, lets the commit go
//      through and answers it as stored (SQLite's pages then go): a refusal
//      is never a commit that went through. A transaction begun on a file written while nothing
//      was held, whose counter stayed the one seen, begins again without
//      SQLite's pages.
//      Checked by: FileGuard's moves (each move listed for its state, the
//      fields each state requires), heldReadOverwritten and
//      lookForOverwrite (no held read outlasts a proof), commit (a commit
//      that stands met no proof), lookForOverwrite (reads held are the
//      guard's).
//      Does not hold for: a copy begun between the look before a write and
//      the write (that one page lands in the copy unless it writes over it;
//      the look after sees it and the commit fails); a copy still being
//      written when a transaction or a held read begins; a foreign write of
//      the same size that changes only pages this process has neither read
//      nor written since SQLite last dropped its pages (SQLite holds none of
//      them: it reads them as they now stand), or that puts the change time
//      back; a file system whose change times follow a clock coarser than
//      the writes; and WAL mode (no look at all). The bound on the pages
//      read again holds only where statements end: while a read is held,
//      or a statement runs, across every statement's and transaction's
//      begin, the pages known are all those read since, and a moved stamp
//      reads them all again.
//  (9) What this process opened is its own: a child made by fork() while a
//      store was open never closes, rolls back, unlocks, writes or removes
//      anything of it.
//      Kept by: inherited(), leaveToParent(), mutexForCall() (HandleCall),
//      the closes of HandleState and Recordset, ~Store() and the atfork
//      handlers. A handle's or recordset's close in the child lets go
//      without a call to the store, SQLite, the kernel's locks or the
//      path's watch (its descriptors closed without a lock call, its
//      mappings unmapped, the connection left unclosed in the child's
//      memory); every other call raises 3420; an open by the child opens a
//      store of its own; the stores that hold their writer lock are none of
//      the child's.
//      Checked by: releaseHandle, begin, commit, rollback, lockRow,
//      unlockRow (none runs on an inherited store).
//      Does not hold for: a child made by a bare clone system call (no
//      atfork handler runs), which counts as its parent.
// (10) A dead writer's journal is never played into another file, and one
//      of this file is played whatever the file's metadata did and wherever
//      the file now lives (the folder copied after the crash, a restore,
//      another disk). One that only the file's place ties to it is never
//      played before the file as it was is kept beside it.
//      Kept by: the guarded file (guardedfile.cpp: journalWrite records in
//      SQLite's first header the file journaled (device, inode), the boot,
//      the header the transaction began on and the one its last write of
//      the first page left, and whether a foreign write was proved;
//      lookAtJournal takes the journal's verdict (JournalVerdict,
//      guardedfile.h: from the file's header against the two recorded) at
//      SQLite's first read of a journal found beside it; setJournalAside
//      moves another file's journal aside as "<journal>-of-another-file-N";
//      flagJournal marks a proved foreign write; keepBeforePlayback, where
//      the device and inode recorded are the file's but its header is
//      neither of the two (in a later boot, or unreadable), first copies
//      the file as it stands (keepFileAsItIs: read through SQLite's open
//      file, written under a temporary name of its own, synced, renamed to
//      "<database>-before-journal-N" without replacing any file) and marks
//      the record, then SQLite plays it; when no copy can be made every
//      read of the journal fails, so nothing of it is played) and
//      reportJournalSetAside() (the open that found it is refused once with
//      3051 naming what it found and the files: the journal set aside; or
//      the copy and the file played, either to be kept; or the journal not
//      played and why; the next open answers from the file as it is).
//      Checked by: the guarded file's xRead (nothing of a journal reaches
//      SQLite before its verdict is taken, nor of one tied by place before
//      the file is kept), JournalVerdict's moves.
//      Does not hold for: another program's file whose header is one of the
//      two recorded (a catalogue of the same base whose last commit left the
//      same header; a copy of this file made before or during the
//      transaction is played back to what the file held as it began, which
//      is right); a journal without a record (the sqlite3 tool's, another
//      build's) is SQLite's to play. Where only the place ties a journal to
//      the file, nothing tells whether playing it is right (a crash whose
//      header writes a reboot lost, or an older backup copied over the file
//      in place): it is played and the file as it was kept, and the author
//      chooses; where a playback by place was cut short and its copy is
//      gone since, the new copy is of the file as the cut-short playback
//      left it.
// (11) A dead writer's transaction is rolled back whatever name the file is
//      opened by.
//      Kept by: the guarded file (nameJournalOnFile: a writer of a file of
//      more than one name keeps its journal's path on the file,
//      JournalAttribute, before its transaction's first write into it, only
//      when it changes) and playOtherNamesJournal() (in openNew, before
//      openConnection: a journal of this file whose writer holds no writer
//      byte is played by SQLite through a connection by the journal's name;
//      when that name no longer leads to the file or the playback fails,
//      the open is refused with 3051 naming both).
//      Checked by: the guarded file's xWrite (no write of a transaction
//      reaches a file of more than one name before its journal's path is
//      kept on it).
//      Does not hold for: a file system without extended attributes; a
//      handle opened by another name before the writer died (it reads on;
//      its next open plays the journal).
// (12) A transaction is its thread's: while one thread's transaction is
//      open, a call of a handle from any other thread waits until it ends.
//      Kept by: begin() (the thread noted), waitForOwnTurn() (HandleCall)
//      and releaseWriter() (the end told to the threads that wait). One
//      connection serves every thread, so no thread's write is answered
//      inside another's transaction, to stand or fall with it, nor does a
//      thread read rows another has written but not committed; within the
//      thread that began it a transaction covers every handle of the file.
//      The call waits as a writer waits for another writer of the layer
//      (invariant 1): until the transaction ends; 3218 once no writer has
//      finished for the layer's wait, or the caller's deadline has passed;
//      under a scope that gives way, OutsideHolderMet at once. The calling
//      handle's path (AtPath, the one invariant 6 looks at) is the path of
//      the innermost call of the thread that holds the store's mutex, and
//      none while no call holds it: a call lets go of its path as it lets
//      go of the mutex to wait, and takes it back with the mutex
//      (waitForOtherThreadsTransaction). So the scopes nest within each
//      thread however the threads' calls interleave at their waits: no call
//      checks another handle's path, nor one of a handle closed meanwhile
//      (which, three threads or more waiting at once, woken in another
//      order than they came, refused steps with 3420 as if the file had
//      been moved away).
//      Checked by: waitForOwnTurn, which every call of a handle passes;
//      AtPath (a call's path is the store's when the call ends).
//      Does not hold for: a batch that gives way (BatchedTransaction::
//      giveWay), which a call of another thread finds open and commits as
//      any other comer does (beginTrans); the closes of handles and
//      recordsets (they take the mutex alone: a row one of them held then
//      stays held to the transaction's end).

#include <atomic>
#include <bit>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/dao/database.h"
#include "platform/dao/guardedfile.h"
#include "platform/dao/lockfile.h"
#include "platform/dao/pathwatch.h"
#include "platform/dao/rulesstate.h"
#include "platform/dao/select.h"
#include "platform/dao/value.h"

namespace orv::dao {
class BatchedTransaction;
}

namespace orv::dao::detail {

struct CachedStmt {
    sqlite3_stmt* stmt = nullptr;
    int uses = 0;
    std::shared_ptr<const void> derived;
    int derivedReprepares = -1;
    std::uint64_t derivedEpoch = 0;
    std::size_t lastRows = 0;  // rows its last full read gave
};

struct ColumnInfo {
    std::string name;
    ColumnType type = ColumnType::Integer;
    int size = 0;
    bool inKey = false;
    bool notNull = false;
    bool hasDefault = false;  // a DEFAULT clause (none in the layer's own definitions)
    std::string declared;     // the type as SQLite holds it
};

struct TableInfo {
    std::string name;  // as created
    int id = 0;        // this process's number for the table, stable while it runs
    std::uint64_t nameHash = 0;
    std::vector<ColumnInfo> columns;
    std::string keyName;
    std::vector<int> key;  // column indices in key order
    // The key is the table's rowid under another name (one INTEGER column,
    // no index of its own): the rowid alone names a row. Otherwise SQLite
    // may give a deleted row's rowid to the next row inserted, and a row is
    // the one read only while it still holds what identifies it: the
    // columns of `identity`, the key's, or every column of a table without
    // a key.
    bool keyIsRowid = true;
    std::vector<int> identity;  // column indices; empty when keyIsRowid
    bool hasCounter = false;  // a column numbered by the engine
    std::string createSql;

    int column(std::string_view name) const;
};
using TableInfoPtr = std::shared_ptr<const TableInfo>;

struct RowKey {
    int table = 0;
    std::int64_t rowid = 0;
    bool operator==(const RowKey& o) const { return table == o.table && rowid == o.rowid; }
};
struct RowKeyHash {
    std::size_t operator()(const RowKey& k) const
    {
        return std::hash<std::int64_t>()(k.rowid * 1000003 + k.table);
    }
};

// A table of keys held by this process while rows are in edit (row locks
// and their slots): open addressing in one array, so taking and dropping an
// entry allocates nothing and rows of a transaction, mostly of neighbouring
// row ids, land next to each other. `Place(key)` gives a key's place: its
// low four bits are the key's place in a block of sixteen slots, the top
// bits (as many as the table has blocks) the block. Keys whose places
// differ only in the low four bits lie side by side. At most three quarters
// full.
template <class Key, class Val, class Place>
class FlatTable {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The entry of `key`, made (value-initialized) when there was none; the
    // pointer holds until the next insertion or erasure.
    std::pair<Val*, bool> tryEmplace(const Key& key)
    {
        if ((size_ + 1) * 4 > slots_.size() * 3)
            grow();
        std::size_t i = home(key);
        for (; slots_[i].used; i = (i + 1) & mask_)
            if (slots_[i].key == key)
                return {&slots_[i].val, false};
        slots_[i].used = true;
        slots_[i].key = key;
        slots_[i].val = Val{};
        ++size_;
        return {&slots_[i].val, true};
    }
    Val* find(const Key& key)
    {
        if (size_ == 0)
            return nullptr;
        for (std::size_t i = home(key); slots_[i].used; i = (i + 1) & mask_)
            if (slots_[i].key == key)
                return &slots_[i].val;
        return nullptr;
    }
    void erase(const Key& key)
    {
        if (size_ == 0)
            return;
        std::size_t i = home(key);
        for (; slots_[i].used; i = (i + 1) & mask_)
            if (slots_[i].key == key)
                break;
        if (!slots_[i].used)
            return;
        // Entries further along the run move back into the gap when their
        // home is not between the gap and where they stand, so every key
        // stays reachable from its home without a marker for erased ones.
        std::size_t gap = i;
        for (std::size_t j = (gap + 1) & mask_; slots_[j].used; j = (j + 1) & mask_) {
            const std::size_t h = home(slots_[j].key);
            const bool stays = gap < j ? (gap < h && h <= j) : (gap < h || h <= j);
            if (stays)
                continue;
            slots_[gap] = slots_[j];
            gap = j;
        }
        slots_[gap].used = false;
        --size_;
    }
    void clear()
    {
        if (size_ == 0)
            return;
        // A table grown for a large transaction stays while transactions
        // are as large (growing again would move every entry each time),
        // not after a small one (each look over it would be as long).
        if (slots_.size() > 1024 && size_ * 16 < slots_.size()) {
            std::vector<Slot>(1024).swap(slots_);
            sized(1024);
        } else {
            for (Slot& s : slots_)
                s.used = false;
        }
        size_ = 0;
    }
    // Calls f(key, value&) for every entry (the value may be changed).
    template <class F>
    void forEach(F&& f)
    {
        if (size_ == 0)
            return;
        for (Slot& s : slots_)
            if (s.used)
                f(static_cast<const Key&>(s.key), s.val);
    }
    template <class F>
    bool allOf(F&& f) const
    {
        if (size_ == 0)
            return true;
        for (const Slot& s : slots_)
            if (s.used && !f(s.key, s.val))
                return false;
        return true;
    }

private:
    struct Slot {
        Key key{};
        Val val{};
        bool used = false;
    };
    std::size_t home(const Key& key) const
    {
        const std::uint64_t p = Place()(key);
        return static_cast<std::size_t>(((p >> blockShift_) << 4) | (p & 15));
    }
    void sized(std::size_t n)
    {
        mask_ = n - 1;
        // n / 16 blocks, numbered by the place's top bits.
        blockShift_ = 64 - (std::countr_zero(n) - 4);
    }
    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        const std::size_t n = old.empty() ? 64 : old.size() * 2;
        slots_.assign(n, Slot{});
        sized(n);
        size_ = 0;
        for (const Slot& s : old)
            if (s.used) {
                std::size_t i = home(s.key);
                while (slots_[i].used)
                    i = (i + 1) & mask_;
                slots_[i] = s;
                ++size_;
            }
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    int blockShift_ = 63;
    std::size_t size_ = 0;
};

// A place for a flat table: runs of 16 neighbouring numbers stay together
// in one block, and the runs are spread over the blocks by the top bits of
// the run's number times the golden ratio (in 2^64ths): consecutive runs,
// a transaction's rows in their stored order, fall into blocks far apart
// and almost never share one (a shared block pushes a whole run along the
// table, and every later look-up there walks past it), and runs a power of
// two apart do not pile up either.
inline std::uint64_t spreadRuns(std::uint64_t n)
{
    const std::uint64_t run = (n >> 4) * 0x9E3779B97F4A7C15ULL;
    return (run & ~std::uint64_t{15}) | (n & 15);
}
struct RowKeyPlace {
    std::uint64_t operator()(const RowKey& k) const
    {
        return spreadRuns(static_cast<std::uint64_t>(k.rowid) + static_cast<std::uint64_t>(k.table) * 0x100000001B3ULL);
    }
};
struct SlotPlace {
    std::uint64_t operator()(std::uint64_t slot) const { return spreadRuns(slot); }
};

// The layer's own tables, never shown as tables of the database.
inline constexpr std::string_view MetaTable = "orv_meta";
inline constexpr std::string_view CounterTable = "orv_counters";
bool isInternalTable(std::string_view name);

inline constexpr int ApplicationId = 0x4F52564E;  // "ORVN"
inline constexpr int FormatVersion = 1;

// Names compare without regard to case.
bool namesEqual(std::string_view a, std::string_view b);

// A value made fit for a column: converted to its type, checked against its
// width or range. Throws 3163, 3349, 3421.
Value toColumnValue(const Value& v, const ColumnInfo& c);
void bindValue(sqlite3_stmt* s, int index, const Value& v);
// A column of a result row as the value of a column type (typed) or by what
// SQLite holds (untyped: expressions).
Value readValue(sqlite3_stmt* s, int index, const ColumnInfo* typed);

// The same reading, handed to `out` without making a Value: out.null(),
// out.boolean(bool), out.integer(int64), out.single(float), out.real(double),
// out.text(const char*, size); what they return is returned.
template <class Out>
[[gnu::always_inline]] inline auto readColumn(sqlite3_stmt* s, int i, const ColumnInfo* typed, Out& out)
{
    // One look-up of the column; its value is read from there (the
    // sqlite3_column_* calls each look the column up again).
    sqlite3_value* v = sqlite3_column_value(s, i);
    const int st = sqlite3_value_type(v);
    if (st == SQLITE_NULL)
        return out.null();
    const bool number = st == SQLITE_INTEGER || st == SQLITE_FLOAT;
    if (typed) {
        switch (typed->type) {
        case ColumnType::Integer:
        case ColumnType::Short:
        case ColumnType::Byte:
        case ColumnType::Counter:
            if (st == SQLITE_INTEGER)
                return out.integer(sqlite3_value_int64(v));
            break;
        case ColumnType::YesNo:
            if (number)
                return out.boolean(sqlite3_value_double(v) != 0);
            break;
        case ColumnType::Single:
            if (number)
                return out.single(static_cast<float>(sqlite3_value_double(v)));
            break;
        case ColumnType::Double:
        case ColumnType::DateTime:
            if (number)
                return out.real(sqlite3_value_double(v));
            break;
        case ColumnType::Text:
        case ColumnType::Memo: break;
        }
    }
    switch (st) {
    case SQLITE_INTEGER: return out.integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return out.real(sqlite3_value_double(v));
    default:
        return out.text(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                        static_cast<std::size_t>(sqlite3_value_bytes(v)));
    }
}

// The path a handle opened its file by, and whether it still leads there
// (invariant 6): its own watch, and once it led elsewhere, for good.
struct HandlePath {
    std::string native;
    std::string name;  // as the handle names its file (Database::name)
    PathWatch watch;
    bool replaced = false;
};

class Store {
public:
    // Opens the file for one more handle of this process, sharing the
    // connection when the file is already open here (a read-only connection
    // is reopened for writing when the first writing handle comes while no
    // transaction is open), and starts the watch of the handle's `path`
    // (its native path set). Throws Error 3045, 3356, 3050, 3051, 3343;
    // 3045 and 3356 only for a lock another process holds: a lock refused
    // for any other cause (no lock service on the file system) is 3050, and
    // every 3050 and 3051 names its cause (the folder or lock file that
    // cannot be written, no descriptor left, no room to guard another
    // mapping, not a file).
    static std::shared_ptr<Store> acquire(HandlePath& path, const std::string& displayName, bool exclusive,
                                          bool readOnly);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // A handle closed: drops its share of the open lock.
    void releaseHandle(bool exclusive);

    // ---- the fork rule (invariant 9)
    // True in a child made by fork() after the store was opened: the store
    // is the parent's. One load and a compare (the process's id is kept
    // across fork() by an atfork handler).
    bool inherited() const { return pid_ != processNow(); }
    // A child lets go of a store it inherited: nothing of it is closed,
    // rolled back, unlocked, removed or written, and it holds nothing from
    // here on (its descriptors closed without a lock call, its mappings
    // unmapped; the connection left unclosed in the child's memory).
    void leaveToParent();
    // The mutex a call of a handle takes (HandleCall); a child's call of an
    // inherited handle is refused (3420) and the store left to the parent.
    std::recursive_mutex& mutexForCall();
    static int processNow();

    std::recursive_mutex mutex;
    // Invariant 12: a call of a handle (HandleCall, under the mutex) from
    // another thread than the one whose transaction is open waits until it
    // has ended. One compare while no transaction is open.
    void waitForOwnTurn(std::unique_lock<std::recursive_mutex>& lock)
    {
        if (depth_ > 0 && txnThread_ != std::this_thread::get_id())
            waitForOtherThreadsTransaction(lock);
    }
    SelectCache selects;
    sqlite3* db() const { return db_; }
    bool readOnlyConnection() const { return readOnlyConnection_; }
    const std::string& displayName() const { return displayName_; }

    // ---- statements
    // A cached statement checked out for one use: reset when the use ends.
    class Use {
    public:
        Use(Store& store, const std::string& sql);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        sqlite3_stmt* get() const { return stmt_; }
        operator sqlite3_stmt*() const { return stmt_; }
        // Steps once; true for a row, false when done. Failures raise.
        bool step();
        // The end of the use resets the statement but leaves its values
        // bound: for a statement whose every use binds all its parameters
        // (each bind replaces the last), so clearing them is work for nothing.
        void keepBindings() { keepBindings_ = true; }
        // A write of the layer's own bookkeeping (orv_counters), which no
        // rule is about: it runs none of the rules that are due.
        void bookkeeping() { bookkeeping_ = true; }

        // Something derived from the statement's columns, kept with the
        // cached statement while neither it nor the table definitions change.
        std::shared_ptr<const void> derived() const;
        void keepDerived(std::shared_ptr<const void> d);
        // The rows the statement's last full read gave (a hint for the room
        // to make), and the note of this read's.
        std::size_t lastRows() const { return entry_ ? entry_->lastRows : 0; }
        void noteRows(std::size_t n)
        {
            if (entry_)
                entry_->lastRows = n;
        }
        // The statement stands on a row and goes on holding SQLite's shared
        // lock after the call that stepped it (a forward-only recordset's
        // cursor), until the use ends: the file is watched for an overwrite
        // meanwhile, by each of its own steps too (the mapped header, no
        // system call). Once one is seen the statement is reset, and the
        // step that saw it and every later one raise 3420.
        void holdAcrossCalls();

    private:
        friend class Store;
        Store& store_;
        sqlite3_stmt* stmt_;
        int* uses_;
        struct CachedStmt* entry_ = nullptr;
        bool keepBindings_ = false;
        bool bookkeeping_ = false;
        bool held_ = false;
        bool dropped_ = false;  // reset after an overwrite of the file
    };
    void exec(const std::string& sql);
    [[noreturn]] void raise(int rc, std::string_view context);

    // ---- the program's rules (setConnectionRules)
    // A read-write connection runs the rules' statements inside its write
    // transaction: at its begin when they do not stand for the tables and
    // the rules as they are, and after DDL of its own before its next write
    // (Use::step), so that a run of DDL runs them once, after the last.
    // What they stand for, and what a rollback takes out: rules_
    // (rulesstate.h). One load per step when nothing changed.
    static std::uint64_t rulesEpoch();

    // ---- tables
    TableInfoPtr table(std::string_view name);  // null when it does not exist
    std::vector<std::string> tableNames();
    void schemaChanged();
    // Steps whenever the cached table definitions are dropped.
    std::uint64_t tablesEpoch() const { return tablesEpoch_; }
    // Drops the cached definitions (another connection changed them).
    void forgetTables();
    void dropIdleStatements();

    // ---- change stamps
    // The stamps are written under the mutex and may be read without it
    // (a recordset looking whether its copy of a row is still good).
    std::uint64_t generation() const { return gen_.load(std::memory_order_acquire); }
    std::uint64_t externalGeneration() const { return extGen_.load(std::memory_order_acquire); }
    // A row changed, by one of the open dynasets or otherwise.
    void noteRowWrite(const RowKey& k, bool byDynaset);
    // A row deleted by one of the open dynasets: another row that SQLite
    // gives its rowid is never taken for it by the others.
    void noteRowDeleted(const RowKey& k);
    // True when this process deleted the row under `k` after `gen` (while
    // another dynaset was open).
    bool deletedSince(const RowKey& k, std::uint64_t gen) const
    {
        const auto it = rowDeletes_.find(k);
        return it != rowDeletes_.end() && it->second > gen;
    }
    void noteInsert() { ++gen_; }
    void noteEverythingChanged();
    // Looks whether another connection changed the file (not needed inside
    // a write transaction, which shuts other writers out).
    void refreshExternal();
    // True when refreshExternal would find nothing to look at (no writer of
    // the layer has begun or committed since the last look). Takes no lock;
    // false when in doubt.
    bool quietOutside() const
    {
        const std::uint64_t stamp = lock_.commitStamp();
        return lock_.sharedTable() && (stamp & 1) == 0 && stamp == seenStamp_.load(std::memory_order_acquire) &&
               fileCounter() == seenCounter_.load(std::memory_order_relaxed);
    }
    // The handle whose call runs (under the mutex): its path is the one
    // the store's checks look at while the scope lasts. Scopes nest.
    class AtPath {
    public:
        AtPath(Store& s, HandlePath& path) : s_(s), path_(&path), previous_(s.atPath_) { s.atPath_ = &path; }
        ~AtPath()
        {
            assert(s_.atPath_ == path_ && "store.h (12): a call's path is the store's until the call ends");
            s_.atPath_ = previous_;
        }
        AtPath(const AtPath&) = delete;
        AtPath& operator=(const AtPath&) = delete;

    private:
        Store& s_;
        HandlePath* path_;
        HandlePath* previous_;
    };
    // Raises 3420 once the file at the calling handle's path is no longer
    // the file this store opened (another file was moved over its name, or
    // it was moved away or removed): nothing is answered from, or written
    // to, a file that is not the database at the path any more. See (6) for
    // what it costs; the quiet case (HandlePath::watch.quiet()) is inlined
    // into every move and field read.
    void checkStillAtPath()
    {
        if (atPath_ && !atPath_->watch.quiet())
            lookAtPath();
    }
    // The same, and the connection's own path checked when the calling
    // handle opened the file by another path (keepJournalBesideFile).
    void checkPathsBeforeSqlite()
    {
        checkStillAtPath();
        if (atPath_ && atPath_->native != nativePath_)
            keepJournalBesideFile();
    }
    // While a read is held across calls (Use::holdAcrossCalls): drops the
    // held reads and SQLite's pages when the file's header changed since
    // the read began (an overwrite outside SQLite's locks). Nothing to do
    // otherwise; no system call.
    void checkHeldReads()
    {
        if (!heldUses_.empty())
            lookForOverwrite();
    }
    // Runs SQLite's integrity check; the problems it reports (none: empty).
    std::vector<std::string> integrityProblems();
    bool isStale(const RowKey* keys, std::size_t count, std::uint64_t rowGen, std::uint64_t rowExtGen) const;
    void dynasetOpened() { ++openDynasets_; }
    void dynasetClosed();

    // ---- transactions
    void begin();
    void commit();
    void rollback();
    int depth() const { return depth_; }
    bool inWriteTransaction() const { return depth_ > 0 && !readOnlyConnection_; }

    // A group of statements that must stand or fall together, inside or
    // outside a transaction: a write transaction of its own (holding the
    // writer lock) when none is open, else a savepoint.
    class WriteScope {
    public:
        explicit WriteScope(Store& s);
        ~WriteScope();
        void commit();

    private:
        Store& s_;
        bool own_ = false;
        bool done_ = false;
    };

    // ---- row locks
    void lockRow(const TableInfo& t, std::int64_t rowid, const void* holder);
    void unlockRow(const TableInfo& t, std::int64_t rowid, const void* holder);

    // ---- counters
    std::int32_t reserveCounter(const TableInfo& t, int column);

private:
    Store() = default;
    // acquire, for a file this process has open already: one more handle.
    void join(HandlePath& path, const std::string& displayName, bool exclusive, bool readOnly);
    // acquire, for a file this process does not have open: the header
    // checked, the descriptor the locks are taken on, the lock file, the
    // open lock and the connection, in that order.
    static std::shared_ptr<Store> openNew(HandlePath& path, const std::string& displayName, const struct stat& st,
                                          bool exclusive, bool readOnly);
    // The lock file beside the resolved path, opened (again, when the last
    // process to close removed it meanwhile) and its use lock taken.
    void openLockFile(bool readOnly);
    // The open lock, shared or exclusive: 3045 or 3356 naming the holders.
    void takeOpenLock(bool exclusive);
    // Whether an opener's wait for a closing process is over: asked as a
    // writer's wait is (invariant 1).
    std::function<bool()> openWaitOver() const;
    void openConnection(bool readOnly);
    // openConnection(): the file read through SQLite is a database of this
    // system (3343 otherwise), a dead writer's journal played back or, when
    // it was another file's, set aside and reported (3051).
    void checkOursThroughSqlite();
    void reopenWritable(const std::string& path);
    // Closes the connection and opens it again by `path`; false (nothing
    // done) while a transaction or a statement of it is open.
    bool reopenConnection(const std::string& path, bool readOnly);
    // Before SQLite is asked for a handle opened by another path than the
    // connection (SQLite looks for a journal left by a crash beside the
    // connection's path at each read, and writes one there): that path
    // still leads to the file, or the connection is opened again by the
    // handle's.
    void keepJournalBesideFile();
    // The path the calling handle opened the file by, and its name for it.
    const std::string& pathNow() const { return atPath_ ? atPath_->native : nativePath_; }
    const std::string& nameNow() const { return atPath_ ? atPath_->name : displayName_; }
    void lookOutside();
    // SQLite's data_version of the file now.
    std::int64_t dataVersionNow();
    // checkStillAtPath when the watch cannot tell without a system call.
    void lookAtPath();
    std::uint64_t computeCounter(const TableInfo& t, int column);
    // table(): the columns of `t` as SQLite holds them, and its key's in
    // key order.
    void readColumns(TableInfo& t);
    // table(): what identifies a row of `t` (the rowid, or its identity
    // columns) and the name of its key.
    void identifyRows(TableInfo& t);
    // False while another row of this process still holds the slot; when
    // true, `locked` tells whether its byte was locked.
    bool dropSlot(std::uint64_t slot, bool& locked);
    void releaseDeferredLocks();
    void takeWriter();
    void releaseWriter();
    [[noreturn]] void replacedError();
    [[noreturn]] void overwrittenError(std::string_view what);
    // raise(), for an I/O error or pages SQLite cannot read: 3420 naming the
    // overwrite when another program wrote into the file; nothing otherwise.
    void raiseWhenOverwritten(int primary);
    // A held read's step found the file overwritten: the held reads are
    // dropped (outside a write transaction SQLite's pages with them; inside
    // one, the transaction is refused at its commit). Raises 3420.
    [[noreturn]] void heldReadOverwritten();
    void lookForOverwrite();
    // The last read held across calls ended outside a write transaction.
    void heldReadsEnded();
    // begin() of a write transaction: the writer lock, BEGIN IMMEDIATE, the
    // guard's watch of its writes and the look for other processes' commits.
    void beginWrite();
    // Right after BEGIN IMMEDIATE: the guard watches the transaction's
    // writes from here, on the file as it now stands (begun again on it
    // when another program wrote it while nothing of this one looked).
    void watchWrites();
    // commit(), once SQLite has committed: the commit stamp and change
    // counter this commit leaves, to note as seen (NoStamp, NoCounter when
    // it cannot tell).
    std::pair<std::uint64_t, std::uint64_t> ownCommitSeen() const;
    // commit(): the counters the transaction reserved, stored with it.
    void storeCounters();
    // commit(): the handle's path still leads to the file, no other program
    // wrote into it, and the caller still waits (3420, 3218).
    void checkBeforeCommit();
    // rollback(), once SQLite's transaction has ended: the guard's end of
    // it, the rows and the writer lock let go, and the held reads and
    // SQLite's pages dropped when the guard met a foreign write.
    FileGuard::Ended endRollback();
    // A transaction begun on a file overwritten before: SQLite's pages go and
    // it begins again (3420 while other statements still hold them).
    void beginAgainOnTheFile();
    // Raises 3051 naming a journal of another file that the guarded file
    // found beside this one and set aside (invariant 10).
    void reportJournalSetAside();
    // Invariant 11: before the connection opens, a journal that a writer who
    // died left beside another name of the file (kept on the file) is played
    // back by that name, or the open is refused naming it.
    void playOtherNamesJournal(std::uint64_t links);
    // The journal kept on the file (a file of `links` names) that holds a
    // transaction of this file by another name whose writer is gone, with
    // its stat in `js`; "" when there is none.
    std::string otherNamesJournal(std::uint64_t links, struct stat& js);
    // Plays `journal` back through a connection by `name`, its writer's
    // name for the file: false when that name no longer leads to the file
    // or the journal stays as it was.
    bool playJournalByName(const std::string& name, const std::string& journal, const struct stat& js);
    // The first page mapped again in place of the zeroed page that a cut
    // of the file left (headerpage.h), once the file has a header again.
    void remapHeader();
    // Resets the held reads' statements; with `cache`, also drops SQLite's
    // pages (dropStaleCache).
    void dropHeldReads(bool cache);
    // Drops SQLite's pages of the file and has every row read again: false
    // when a statement or transaction still runs (its pages cannot go).
    bool dropStaleCache();
    // Before a statement or transaction outside a transaction: once the
    // guard knows more pages than twice SQLite's page cache holds, and
    // nothing runs, SQLite's pages go (the rows too, where the file's
    // stamp or header moved since it was noted), so that what a moved
    // stamp reads again stays bounded (invariant 8).
    void keepPagesKnownBounded();
    // The lock file's table after another program cut it short: true when
    // it is whole again (mended here or by another process).
    bool mendLockTable();
    // Raises 3027 when the file's descriptor cannot take row locks (the
    // file cannot be written).
    void checkRowLocks();
    [[noreturn]] void rowLockError(int err);
    static int busyWait(void* store, int count);
    // The layer's wait: for a holder outside the layer, from the first try;
    // for writers of the layer, while none of them finishes (invariant 1).
    static constexpr std::int64_t LayerWaitMs = 5000;
    // What SQLite's page cache of the file holds (cache_size).
    static constexpr std::int64_t CacheBytes = 8000 * 1024;
    // What tells that writers of the layer finish: the commit stamp, the
    // file's change counter (commits by a name of the file whose lock file
    // has no table, or by another host) and when either last moved.
    struct WritersProgress {
        std::uint64_t stamp = 0;
        std::uint64_t counter = 0;
        std::int64_t sinceMs = 0;
    };
    WritersProgress writersProgress() const;
    // True once neither moved for LayerWaitMs since `seen` (which is brought
    // up to date when one did).
    bool writersStood(WritersProgress& seen) const;
    static constexpr std::uint64_t NoStamp = 1;  // odd: never a stamp seen between writers
    // The file's change counter (header bytes 24-27, as stored), read from
    // the mapped first page without a system call (one load: the readers'
    // fast path inlines it).
    std::uint64_t fileCounter() const
    {
        return __atomic_load_n(reinterpret_cast<const std::uint32_t*>(header_ + 24), __ATOMIC_ACQUIRE);
    }
    // What a look outside notes as the counter seen: NoCounter, which no
    // counter equals, when the page is not mapped or the file is in WAL mode
    // (header byte 18 is 2), where commits leave the counter alone: every
    // look then asks SQLite.
    static constexpr std::uint64_t NoCounter = 1ULL << 32;
    std::uint64_t counterToNote(std::uint64_t counter) const;

    void runRules();
    [[noreturn]] void refusedByRule(const std::string& text);
    RulesState rules_;

    sqlite3* db_ = nullptr;
    bool readOnlyConnection_ = false;
    bool writerHeld_ = false;
    std::int64_t busyDeadlineMs_ = 0;
    std::string nativePath_;  // the path the connection was opened by
    std::string displayName_;
    LockFile lock_;
    int handles_ = 0;
    int exclusiveHandles_ = 0;
    int pid_ = 0;        // the process that opened the store (invariant 9)
    bool left_ = false;  // left to the parent by a child (leaveToParent)

    std::unordered_map<std::string, CachedStmt> stmts_;
    std::uint64_t tablesEpoch_ = 0;

    std::unordered_map<std::string, TableInfoPtr> tables_;  // by folded name
    std::unordered_map<std::string, int> tableIds_;
    std::int64_t schemaVersion_ = -1;

    std::atomic<std::uint64_t> gen_{1};
    std::uint64_t everythingGen_ = 0;
    std::atomic<std::uint64_t> extGen_{1};
    std::int64_t dataVersion_ = -1;
    // The commit stamp and the file's change counter at the last look
    // outside, stored after what that look found (extGen_).
    std::atomic<std::uint64_t> seenStamp_{NoStamp};
    std::atomic<std::uint64_t> seenCounter_{NoCounter};
    // The file's first page, mapped read-only (headerpage.h), or a header
    // of zeros of this process (NoHeader) when it could not be mapped.
    // Set when a cut of the file has put zeroed pages in the mapping's
    // place; the descriptor it is mapped from again (kept open to the
    // close: closing a descriptor of the file would drop SQLite's locks).
    const unsigned char* header_ = nullptr;
    std::atomic<bool> headerCut_{false};
    int headerFd_ = -1;
    LockFile::FileIdentity fileId_;
    HandlePath* atPath_ = nullptr;  // the calling handle's (AtPath)
    // Reads held across calls. The guard's mark is the header when SQLite's
    // shared lock began to be held for them (or this process last
    // committed since), and in a write transaction the header at its begin
    // as SQLite's own writes have changed it since (guardedfile.h).
    std::vector<Use*> heldUses_;
    FileGuard guard_;
    std::unordered_map<RowKey, std::uint64_t, RowKeyHash> rowWrites_;
    std::unordered_map<RowKey, std::uint64_t, RowKeyHash> rowDeletes_;
    int openDynasets_ = 0;

    int depth_ = 0;
    // The thread that began the open transaction (invariant 12), and the
    // end of a transaction told to the calls of other threads waiting.
    std::thread::id txnThread_;
    std::condition_variable_any transactionEnded_;
    void waitForOtherThreadsTransaction(std::unique_lock<std::recursive_mutex>& lock);

public:
    // The batch that gives way to every other transaction begun on this
    // connection (BatchedTransaction::giveWay), and whether it is beginning
    // itself.
    BatchedTransaction* givingWay = nullptr;
    bool givingWayBegins = false;

private:
    struct CounterKey {
        std::string table;
        std::string column;
        bool operator==(const CounterKey& o) const { return table == o.table && column == o.column; }
    };
    struct CounterKeyHash {
        std::size_t operator()(const CounterKey& k) const
        {
            return std::hash<std::string>()(k.table) ^ (std::hash<std::string>()(k.column) << 1);
        }
    };
    std::unordered_map<CounterKey, std::int64_t, CounterKeyHash> txnCounters_;

    struct HeldLock {
        const void* holder = nullptr;
        std::uint64_t slot = 0;  // LockFile::rowSlot
        bool locked = false;     // as its slot's (SlotHold)
    };
    FlatTable<RowKey, HeldLock, RowKeyPlace> rowLocks_;
    struct SlotHold {
        int holders = 0;
        bool locked = false;  // its byte is locked in the kernel (alone or in a stretch)
    };
    FlatTable<std::uint64_t, SlotHold, SlotPlace> slotHolders_;
    // The rows whose edits ended inside the open transaction, with their
    // slots, in the order they ended (a row edited again comes twice), and
    // whether the slot's byte is locked.
    struct DeferredLock {
        RowKey key;
        std::uint64_t slot = 0;
        bool locked = false;
    };
    std::vector<DeferredLock> deferred_;
    // Invariant 3 (b): the stretches the open write transaction holds
    // (none outside one), the rows it locked one by one apart from the one
    // locked before, and the last slot it locked.
    static constexpr int StretchAfter = 64;
    std::vector<LockFile::Stretch> stretches_;
    int rowsApart_ = 0;
    std::uint64_t lastLockedSlot_ = 0;
    // The transaction's stretch of `slot`'s table, if it has one.
    const LockFile::Stretch* stretchOf(std::uint64_t slot) const;
    // True when a stretch of the transaction holds `slot`'s byte.
    bool inStretch(std::uint64_t slot) const;
    // Takes the stretch of `slot`'s table for the open transaction, around
    // the rows other processes hold; false when it was not taken.
    bool takeStretch(std::uint64_t slot);
    // How the byte of a slot newly held is had (invariant 3): a stretch of
    // the transaction holds it already, none is needed (the file is open
    // exclusively here), the transaction takes the table's stretch, or the
    // byte is locked alone.
    enum class SlotWay { InStretch, Unneeded, TakeStretch, Alone };
    SlotWay slotWay(std::uint64_t slot) const;
    // Has a slot newly held locked as slotWay says; true when its byte is
    // locked in the kernel. Raises 3260 (or gives way) when another process
    // holds it.
    bool lockFreshSlot(std::uint64_t slot);
    void lockSlotAlone(std::uint64_t slot);
    // Unlocks the open transaction's stretches around the slots still held.
    void releaseStretches();
    // Invariant 3 (a): locks the bytes of every slot held that has none.
    void lockHeldSlots();
    // The path with every link resolved: the lock file and the journal
    // are named after it.
    std::string resolvedPath_;
};

// The stores of this process that hold their file's writer lock now.
std::vector<Store*> storesHoldingWriter();

}  // namespace orv::dao::detail
