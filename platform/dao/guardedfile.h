#pragma once

// The way the store's connections reach their database files: SQLite's own
// file system layer (the default VFS), with what is added here, so that a
// transaction never writes into a file that another program has copied over
// or cut while it was open (store.h, invariant 8), and so that no journal a
// dead writer left is played into another file (store.h, invariant 10).
//
// A foreign write (another program's copy over the file, or a cut of it,
// outside SQLite's locks) is looked for in two ways: the file's header as it
// now stands (the mapped first page, headerpage.h: no system call) against
// the header the guard knows the file holds (the mark), and the file's change
// time (ns) and size (one fstat) against what this process's own last write
// left them (the stamp). Another program can write a header equal to the
// mark (a catalogue of the same base, one commit ahead); it cannot write
// without moving the change time: the kernel gives a write after a look at
// the time a time of its own, later than the one looked at.
//
// While a write transaction of the store is open, each write and cut SQLite
// makes to the database file looks at both first, and its stamp is taken
// again after it; each sync looks at the header; the end of its journal (the
// commit point: the journal cut to nothing) looks at both. A difference is a
// foreign write, and from then on (Overwritten):
//  - nothing more is written into the database file for the transaction:
//    its writes, cuts and syncs answer done and touch nothing, so neither
//    the transaction's pages nor its rollback's (the journal played back)
//    land in what the other program made, but for one: the write the copy
//    came during (it waited for the copy's cut, then landed), which the copy
//    writes over unless it had passed that page's place by then, and which
//    the look after it sees (the commit fails). The journal stays for SQLite's
//    own rollback in this process, which puts back its pages in memory and
//    ends by cutting the journal to nothing, so no later opener finds a hot
//    journal to play back into the copy; the journal's record is marked
//    meanwhile, so a process that dies before that end leaves a journal the
//    next opener sets aside;
//  - met while SQLite commits (Committing), the call that met it fails, so
//    the commit fails (and SQLite rolls back as above); met at the commit
//    point, the journal is cut first.
// While reads are held across calls (Reading), each page SQLite reads from
// the file is followed by a look at the stamp: a page read after a foreign
// write moves the guard to Overwritten, and the step that read it raises.
//
// The journal's record (store.h, invariant 10): the first header of each journal that
// SQLite writes for a transaction of a guarded file carries, in the bytes
// SQLite leaves zero and never reads, the file it journals (device, inode),
// the machine's boot, the file's header as the transaction began and as its
// last write of the first page left it (written into the record before that
// page reaches the file), and whether a foreign write was seen. Before
// SQLite reads a journal it found beside a guarded file (its look for a hot
// journal, its playback), the record is compared with the file: a journal
// whose record names another file (another device or inode, or, in the same
// boot, a header that is neither of the two recorded; or a foreign write
// seen) is moved aside under a name of its own (JournalSetAside, the
// database name and "-journal-of-another-file-N") and SQLite finds no
// journal: it is never played. A journal without a record (another
// program's) is left to SQLite. Where the file has more than one name (hard
// links), the journal's path is also kept on the file itself (an extended
// attribute, JournalAttribute) before its transaction's first write into
// the file, for an opener by another name to find it (store.h, (11)).
//
// The guard's state, one of:
//   Idle         no SQLite lock held across calls: nothing looked at
//   Reading      reads held across calls: the mark and stamp are the file
//                as they began (or as this process last committed)
//   Writing      a write transaction: its writes look first
//   Committing   SQLite commits it
//   Overwritten  a foreign write seen in Reading, Writing or Committing
// Allowed moves (enter() asserts each):
//   Idle -> Reading (hold) -> Idle (release)
//   Idle, Reading -> Writing (beginWrites) -> Committing (beginCommit)
//   Committing -> Writing (commitFailed: the commit failed for another cause)
//   Writing, Committing -> Idle, Reading (endTransaction: committed, rolled back)
//   Reading, Writing, Committing -> Overwritten (seeOverwrite)
//   Overwritten -> Idle (endOverwrite, endTransaction, readsEnded: rolled
//                 back, or the held reads dropped)
// The look at the header costs one comparison of 100 bytes of mapped
// memory; the look at the stamp one fstat, made only in a write transaction
// (before and after each page SQLite writes) and on a held read's page read
// from the file. The look after a write compares the file with what that
// write alone leaves: another program's write that waited for the file
// while this one was made lands between the look before and the write.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <sqlite3.h>

namespace orv::dao::detail {

// The extended attribute of a database file with hard links that names the
// journal of the transaction that last wrote to it.
inline constexpr const char* JournalAttribute = "user.orv.journal";

struct FileGuard {
    enum class State { Idle, Reading, Writing, Committing, Overwritten };
    // The file's change time and size, and its count of names.
    struct Stamp {
        std::int64_t ctimeSec = 0;
        std::int64_t ctimeNsec = 0;
        std::int64_t size = -1;
        std::int64_t blocks = 0;
        std::uint64_t links = 0;
        bool sameWrite(const Stamp& o) const
        {
            return ctimeSec == o.ctimeSec && ctimeNsec == o.ctimeNsec && size == o.size;
        }
    };

    // The file's first page, mapped (headerpage.h); null when not mapped.
    const unsigned char* header = nullptr;
    // A descriptor of the file (the lock file's, lockfile.h), for the stamp;
    // -1 when there is none.
    int fd = -1;
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    // The header the file is known to hold while this process keeps SQLite's
    // other writers out (Reading, Writing, Committing).
    unsigned char mark[100] = {};
    bool markValid = false;
    Stamp stamp;
    bool stampValid = false;
    // The header a transaction began on (the journal's record).
    unsigned char began[100] = {};
    // A journal of another file found since the store last looked: its
    // path, and whether it was moved aside there (else it stays where it
    // was, never played).
    std::string setAside;
    bool setAsideMoved = false;

    State state() const { return state_; }
    bool watchingWrites() const
    {
        return state_ == State::Writing || state_ == State::Committing || state_ == State::Overwritten;
    }

    // The header as the mapped page shows it now; false when it cannot be
    // trusted (not mapped, WAL mode, or the zeroed page of a mapping cut
    // short: byte 18 is 2 in both).
    bool headerNow(unsigned char (&out)[100]) const
    {
        if (!header)
            return false;
        std::memcpy(out, header, sizeof out);
        return out[18] != 2;
    }
    bool stampNow(Stamp& out) const;
    // Notes the header and stamp the file holds now as the ones to compare with.
    void note()
    {
        markValid = headerNow(mark);
        stampValid = stampNow(stamp);
    }
    // The header is not the mark any more (or cannot be trusted).
    bool differs() const { return !header || header[18] == 2 || std::memcmp(header, mark, sizeof mark) != 0; }
    // Seen overwritten, or the header changed since the mark was noted: no
    // system call (a held read's every step).
    bool overwritten() const
    {
        return state_ == State::Overwritten || (state_ != State::Idle && markValid && differs());
    }
    // The same, and the stamp looked at (one fstat): a write of another
    // program since this process's own last one, whatever header it wrote.
    bool foreignWrite() const
    {
        if (overwritten())
            return true;
        Stamp now;
        return state_ != State::Idle && stampValid && stampNow(now) && !now.sameWrite(stamp);
    }
    // After this process's own write into the file: its stamp from now on.
    void restamp() { stampValid = stampNow(stamp); }
    // After this process's own write that ends at byte `end`: false when the
    // file is not what that write alone leaves (its size, blocks only
    // grown). Another program's write waiting for the file while this one
    // was made lands between the look before it and the write (the kernel
    // hands the file from one writer to the other), so only this look sees
    // it: its cut of the file shows in the blocks, its writes past the end
    // in the size. The stamp is taken anew either way.
    bool ownWriteOnly(std::int64_t end)
    {
        Stamp now;
        if (!stampValid || !stampNow(now)) {
            restamp();
            return true;
        }
        const bool only = now.size == std::max(stamp.size, end) && now.blocks >= stamp.blocks;
        stamp = now;
        return only;
    }

    // ---- the moves
    void hold()
    {
        enter(State::Reading);
        note();
    }
    void release() { enter(State::Idle); }
    // A write transaction begins: the header now is what it may write over.
    // True when it begins from Idle on a file written since the last note
    // while its header stayed the one noted: a copy over it while nothing
    // was held, with the header it had, whose old pages SQLite may still
    // keep (SQLite's own look compares 16 bytes of the header only).
    bool beginWrites()
    {
        const bool fromIdle = state_ == State::Idle && markValid && stampValid;
        unsigned char before[100];
        std::memcpy(before, mark, sizeof before);
        const Stamp stampBefore = stamp;
        enter(State::Writing);
        note();
        std::memcpy(began, mark, sizeof began);
        return fromIdle && markValid && stampValid && std::memcmp(before, mark, sizeof mark) == 0 &&
               !stamp.sameWrite(stampBefore);
    }
    void beginCommit()
    {
        if (state_ == State::Writing)
            enter(State::Committing);
    }
    void commitFailed()
    {
        if (state_ == State::Committing)
            enter(State::Writing);
    }
    // The transaction ended (committed, or rolled back with nothing seen);
    // with reads still held, what the file holds now is their mark.
    void endWrites(bool readsHeld)
    {
        enter(readsHeld ? State::Reading : State::Idle);
        if (readsHeld)
            note();
    }
    void seeOverwrite()
    {
        if (state_ != State::Overwritten)
            enter(State::Overwritten);
    }
    void endOverwrite() { enter(State::Idle); }
    // Out of a transaction (committed, rolled back, or one that failed to
    // begin): Idle, or Reading while reads stay held. A transaction of a
    // read-only connection never moved the guard.
    void endTransaction(bool readsHeld)
    {
        if (state_ == State::Overwritten)
            endOverwrite();
        else if (watchingWrites())
            endWrites(readsHeld);
    }
    // The held reads ended, or were dropped, outside a write transaction.
    void readsEnded()
    {
        if (state_ == State::Overwritten)
            endOverwrite();
        else if (state_ == State::Reading)
            release();
    }
    // Idle: what the file holds now is what later looks compare with.
    void noteIdle()
    {
        if (state_ == State::Idle)
            note();
    }

private:
    // The move to `next`, asserted to be one listed above (defined beside
    // the guarded file, so the test build checks it wherever it is called).
    void enter(State next);
    State state_ = State::Idle;
};

// Whose a journal is, by its record.
enum class JournalOwner { NoRecord, ThisFile, AnotherFile };
// The bytes at a journal's start that hold SQLite's header and the record.
inline constexpr std::size_t JournalHeadBytes = 512;
// Compares the record at the start of a journal (`got` bytes of it read into
// `head`, or from the journal open at `journalFd`) with the file `guard`
// watches (its device, inode and header now).
JournalOwner journalOwner(const unsigned char* head, std::size_t got, const FileGuard& guard);
JournalOwner journalOwner(int journalFd, const FileGuard& guard);
// Moves the journal at `journalPath` aside under a name of its own (not
// replacing any file); the new path, or "" when it could not be moved.
std::string setJournalAside(const std::string& journalPath);

// The name of the VFS to open the store's connections through (registered
// on the first call; never the default).
const char* guardedVfsName();
// Attaches `guard` to the connection's main database file (null detaches).
// False when the connection does not use the guarded VFS.
bool attachGuard(sqlite3* db, FileGuard* guard);

}  // namespace orv::dao::detail
