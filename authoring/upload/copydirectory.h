#pragma once

// The remote directories the uploads write to, per publishing set and host
// (tblDirPathXPubset), and the counter FTPDirID that numbers them. A
// directory's id is the FileGroup of its copy history.
//
// Invariants:
//  (1) A publishing set has at most one remembered directory per host;
//      choosing another asks first and then forgets the old one together
//      with its copy history (the files on the server stay).
//  (2) A directory row moves to whichever set used it last and keeps its id
//      and history.
//  (3) Paths and names reach the database as bound values.

#include <cstdint>
#include <string>

#include "platform/dao/database.h"

namespace orv::upload {

// Settles CopyDirID for an upload of set `pubSetId` into P + Nm on host H,
// asking the questions "Last copy was to" and "The selected directory has
// been used for". False when the user stopped.
bool SetCopyDirectory(dao::Database& db, std::int32_t pubSetId, const std::string& P, const std::string& Nm,
                      std::int32_t H);

// The master catalogue's directory row of server path P: its id, or a new
// row (the master FTPDirID counter) for set `pubSetId` on host `hostId`.
// Creates tblDirPathXPubset in the master catalogue when it is missing (and
// then drops the master copy history).
std::int32_t MasterCopyDirectory(dao::Database& masterDb, const std::string& P, std::int32_t pubSetId,
                                 std::int32_t hostId);

}  // namespace orv::upload
