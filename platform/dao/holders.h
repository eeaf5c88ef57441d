#pragma once

// Who has a database open, for the refusal of an exclusive open: every
// process of the layer that has a database open holds the open lock on the
// database file (lockfile.h: OpenByte, or ExclusiveByte for an exclusive
// open that only reads), so the processes of this machine whose open file
// descriptions hold one of those locks are its holders. Internal to the
// database layer.
//
// The search touches no other file system: what it reads of each process
// is what the kernel keeps in memory (the target of each /proc/<pid>/fd
// link as text, and /proc/<pid>/fdinfo, which lists the locks of that
// descriptor's open file description with the locked file's device and
// inode); no descriptor's file is looked at, so a descriptor on a network
// mount whose server has stopped answering holds nothing up. The locks of
// a descriptor are read only where its link's text names the file as this
// process's own descriptor does, then, as long as the bound lasts, where it
// names another file (another name of this one: a hard link, a folder
// mounted at another place): a process that holds many locks on files of
// its own (the kernel writes them all out at every read) keeps the search
// from no holder by the file's own name. It is bounded in time (SearchMs
// of the searching thread's own time, so that a busy machine does not cut
// it short; SearchWallMs at most however busy): the most recently started
// processes are searched first, and what was found by then is named.
//
// Shortcuts: a process of another user is seen only by root (its
// descriptors are not readable otherwise), a process on another machine (a
// catalogue on a network share) is never seen, and a search cut short by
// its bound names only the holders found; the refusal then names those (or
// nobody, as before). A child made by fork() that shares a holder's open
// file description is named beside it.

#include <string>

namespace orv::dao::detail {

// How long a search may take: its own time, and its time on the clock.
inline constexpr int SearchMs = 250;
inline constexpr int SearchWallMs = 2000;

// The holders of the open lock of the database file that `ownFd` (this
// store's descriptor the locks are taken on) refers to, but for `ownFd`
// itself: "ovmaker (process 4242)", this process as "this program (ovmaker,
// process 42)" (a library with a copy of the layer of its own, or a
// descriptor opened outside the layer), several joined with ", " and
// " and ". Empty when none can be seen.
std::string openLockHolders(int ownFd);

}  // namespace orv::dao::detail
