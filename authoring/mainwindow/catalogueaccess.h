#pragma once

namespace orv::mainwindow {

// Shared and exclusive access to the catalogue database. Publishing and the
// organiser need the database to themselves; the rest of the program works
// on it shared. Each function replaces the process-wide handle CatDb by a
// handle on the system database (the catalogue the program works on), opened
// with the database password. The new handle is opened before the old one
// is closed, so a failed open leaves CatDb as it was, open and usable.

// CatDb opened shared. Errors are thrown (dao::Error); CatDb is then as it
// was.
void ReopenDatabaseShared();

// CatDb opened exclusively: no other process can open the database while it
// is held. Errors are thrown (dao::Error: 3356 when another process has the
// database open); CatDb is then as it was.
void OpenDatabaseExclusive();

// The organiser's exclusive access: true when CatDb is open exclusively.
// Another process having the database open is reported in a box titled
// "Publishing" (critical icon) that asks for the other users to leave and
// names who has the database open (the error's description); any
// other failure shows its number and description. After a failure CatDb is
// open shared: the handle it was, or (after the refusal, or when it was not
// open) a new shared handle; when that open fails too, its error is shown as
// well. The result is then false.
bool ReopenDatabaseExclusive();

}  // namespace orv::mainwindow
