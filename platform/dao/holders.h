#pragma once

// Who has a database open, for the refusal of an exclusive open: every
// process that has a database open keeps its lock file open (and holds the
// open lock there), so the processes of this machine with a descriptor on
// that lock file are its holders. Internal to the database layer.
//
// Shortcuts: a process of another user is seen only by root (its
// descriptors are not readable otherwise), and a process on another
// machine (a catalogue on a network share) is never seen; the refusal then
// names nobody, as before.

#include <string>

namespace orv::dao::detail {

// The holders of the file that `ownFd` (this store's descriptor on the lock
// file) refers to, but for `ownFd` itself: "ovmaker (process 4242)", this
// process as "this program (ovmaker, process 42)" (a library with a copy of
// the layer of its own, or a descriptor opened outside the layer), several
// joined with ", " and " and ". Empty when none can be seen.
std::string lockFileHolders(int ownFd);

}  // namespace orv::dao::detail
