#pragma once

// Shared mappings of files that other programs may cut short while they are
// mapped: the read-only mapping of a database file's first page that the
// store reads the file's change counter from without a system call, and the
// lock file's table of row locks (lockfile.h).
//
// A file that another program cuts short while it is mapped would end the
// process at the next read or write of a page past its new end (SIGBUS).
// The mappings made here are guarded: a fault on one of them puts zeroed
// pages of this process in place of the whole mapping, with one byte set as
// its owner asked (a mark that says "do not trust this"), and sets the
// owner's flag; the access is made again there and the program goes on.
//  - The first page: its replacement reads like a file in WAL mode (byte 18
//    is 2), whose counter the store never trusts, so meanwhile it asks
//    SQLite at every statement; SQLite reports the damaged file at its next
//    read. Once the file holds a header again the store maps its first page
//    anew at the same address (remapHeaderPage), so a cut seen once never
//    ends the look at the counter, nor the watch for a copy over the file.
//  - The lock file's table: its replacement is writable and seen by no
//    other process; its commit stamp is odd (readers ask SQLite), and the
//    lock file looks at its flag to know that its table is gone.
// A SIGBUS that is no fault of a guarded mapping (a fault of another mapped
// file, a signal sent with kill) goes to the handler that was there before
// the guard, or is ignored if it was, or ends the process as the default
// action would have; it never removes the guard.

#include <atomic>
#include <cstddef>

namespace orv::dao {

inline constexpr std::size_t HeaderPageBytes = 4096;
// The most mappings guarded at once in a process. An open database has two
// (its first page, its lock file's table), so a process has at most half as
// many databases open.
inline constexpr std::size_t MaxGuardedMappings = 1024;

// Maps the first page of the open file; null when it cannot be mapped (the
// descriptor may be closed right after). `cut` (may be null) is set when a
// cut of the file puts zeroed pages in the mapping's place.
const unsigned char* mapHeaderPage(int fd, std::atomic<bool>* cut);
// Maps the first page of `fd` (the same file) at `page` again, in place of
// what is there: readers on other threads see the old page or the new one,
// never an unmapped address. False when it cannot be mapped.
bool remapHeaderPage(const unsigned char* page, int fd);
void unmapHeaderPage(const unsigned char* page);

// Guards `length` bytes mapped shared at `start` (page-aligned): a fault on
// them replaces them by zeroed private pages, sets byte `markAt` of those to
// `mark` and `cut` to true. False when there is no room to guard it (the
// caller must then not map it). Unguard before unmapping.
bool guardMapping(void* start, std::size_t length, std::atomic<bool>* cut, std::size_t markAt,
                  unsigned char mark, bool writable);
void unguardMapping(const void* start);

}  // namespace orv::dao
