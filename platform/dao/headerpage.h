#pragma once

// The read-only mapping of a database file's first page that the store
// reads the file's change counter from without a system call.
//
// A file that another program cuts to nothing while it is mapped would end
// the process at the next read of the page (SIGBUS). The mappings made here
// are guarded: a fault on one of them puts a page of this process in its
// place that reads like a file in WAL mode (byte 18 is 2), whose counter
// the store never trusts, so from then on it asks SQLite at every statement;
// the program goes on and SQLite reports the damaged file at its next read.
// Faults anywhere else go to the handler that was there before (the
// system's default: the process ends as it would have).

#include <cstddef>

namespace orv::dao {

inline constexpr std::size_t HeaderPageBytes = 4096;

// Maps the first page of the open file; null when it cannot be mapped (the
// descriptor may be closed right after).
const unsigned char* mapHeaderPage(int fd);
void unmapHeaderPage(const unsigned char* page);

}  // namespace orv::dao
