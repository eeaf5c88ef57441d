#pragma once

// The way the store's connections reach their database files: SQLite's own
// file system layer (the default VFS), with one thing added, so that a
// transaction never writes into a file that another program has copied over
// or cut while it was open (store.h, invariant 8).
//
// While a write transaction of the store is open (FileGuard::writing), each
// write, cut (truncate) and sync SQLite makes to the database file, and the
// end of its journal (the commit point: the journal cut to nothing), first
// compares the file's header as it now stands (the mapped first page,
// headerpage.h: no system call) with the header the transaction knows the
// file holds: the one noted at its begin, then whatever SQLite itself
// writes at offset 0. A difference is another program's copy over the file
// (or a cut of it) outside SQLite's locks, and from then on (`gone`):
//  - nothing more is written into the database file for the transaction:
//    its writes, cuts and syncs answer done and touch nothing, so neither
//    the transaction's pages nor its rollback's (the journal played back)
//    land in what the other program made. The journal stays for SQLite's
//    own rollback in this process, which puts back its pages in memory and
//    ends by cutting the journal to nothing, so no later opener finds a hot
//    journal to play back into the copy;
//  - met while SQLite commits (FileGuard::committing), the call that met it
//    fails, so the commit fails (and SQLite rolls back as above); met at
//    the commit point, the journal is cut first.
// The store refuses the commit (3420) once `gone` is set; what still cannot
// hold is stated in store.h (8). The journal's end is watched in the
// store's journal mode (TRUNCATE) only. The look costs one comparison of
// 100 bytes of mapped memory per page written.

#include <cstring>

#include <sqlite3.h>

namespace orv::dao::detail {

struct FileGuard {
    // The file's first page, mapped (headerpage.h); null when not mapped.
    const unsigned char* header = nullptr;
    // The header the file is known to hold while this process keeps SQLite's
    // other writers out (a read held across calls, a write transaction).
    unsigned char mark[100] = {};
    bool markValid = false;
    bool writing = false;     // a write transaction is open: its writes look first
    bool committing = false;  // SQLite is committing it
    bool gone = false;        // overwritten during the transaction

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
    void note() { markValid = headerNow(mark); }
    // The header is not the mark any more (or cannot be trusted).
    bool differs() const { return !header || header[18] == 2 || std::memcmp(header, mark, sizeof mark) != 0; }
    // Seen overwritten, or the header changed since the mark was noted.
    bool overwritten() const { return gone || (markValid && differs()); }
    // A write transaction begins: the header now is what it may write over.
    void beginWrites()
    {
        note();
        gone = false;
        committing = false;
        writing = markValid;
    }
    void endWrites() { writing = committing = gone = false; }
};

// The name of the VFS to open the store's connections through (registered
// on the first call; never the default).
const char* guardedVfsName();
// Attaches `guard` to the connection's main database file (null detaches).
// False when the connection does not use the guarded VFS.
bool attachGuard(sqlite3* db, FileGuard* guard);

}  // namespace orv::dao::detail
