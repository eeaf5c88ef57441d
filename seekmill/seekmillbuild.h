#pragma once

// DoSeekmill: turns one catalogue database into its search database. The
// whole build runs inside the call, stage after stage in a fixed order; each
// stage announces itself with ReportStringOne, every problem goes to
// ReportError, and the first problem ends the build. A complete build ends
// with "Finished Building Searches"; a failed one has sent at least one
// ReportError and never that text.
//
// Invariants:
//  (1) The catalogue database is held exclusively from the open to the end
//      of the call and closed on every path; the build work data lives only
//      inside the call.
//  (2) Nothing in the search directory is touched before the database is
//      open: a database that cannot be opened leaves the directory as it was.
//  (3) The directory is emptied of files (sub-directories stay) before the
//      first file is written, so a build never mixes its files with those of
//      an earlier one. There is no rollback: a stopped build leaves the files
//      written so far.

#include <cstdint>
#include <string>

#include "seekmill/buildreport.h"

namespace orv::seekmill {

struct BuildSettings {
    // The catalogue database (Windows form or native).
    std::string databasePath;
    // The directory that receives the search database, without a trailing
    // backslash (one is tolerated); Windows form or native.
    std::string searchDirectory;
    // PubSetId of the publishing set to build; -1 for the whole catalogue.
    std::int32_t pubSetId = -1;
};

void DoSeekmill(const BuildSettings& settings, BuildReport& report);

}  // namespace orv::seekmill
