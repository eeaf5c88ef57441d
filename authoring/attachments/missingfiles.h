#pragma once

// The two repairs of the main window's document and download check walk,
// which pauses at a row whose file is missing from the walk's directory
// (the catalogue's Documents or Download directory): drop every use of the
// file, or find the file and put it back. Each repair that changes
// something disables the walk's two repair buttons and resumes the walk,
// which goes on from the check recordset's current row.
//
// Invariants:
//  (1) FindMissingFile copies only to a stored FileName that stays inside
//      the walk's directory; the file the author chose is never moved,
//      renamed or deleted.
//  (2) A cancelled question or file dialog changes nothing and leaves the
//      walk paused with both buttons enabled.

#include <string>

#include "platform/dao/database.h"

namespace orv::attachments {

// The main window as the repairs see it.
class MissingFileWalk {
public:
    virtual ~MissingFileWalk() = default;
    // cmdFindFile and cmdDeleteReferences.
    virtual void setRepairButtonsEnabled(bool on) = 0;
    // The hourglass pointer while the walk runs on.
    virtual void showBusy() = 0;
    // Resumes the walk from the check recordset's current row.
    virtual void DoChecksOfDocs() = 0;
};

// Asks "Delete Use of this File"; on Yes deletes the links of the current
// row's document (tblManuDocs, tblRangeDocs, tblDocumentRef by DocID) or
// download file (tblManuDownloads, tblRangeDownloads, tblProductDownloads by
// FileNo), then the row itself, in one transaction, moves on and resumes
// the walk. Database errors are thrown; the rows are then as they were.
void DeleteMissingFileUse(dao::Database& db, dao::Recordset& check, MissingFileWalk& main, bool IsDocument);

// Lets the author find the current row's file ("Missing file <name> | *.<ext>",
// or "Missing file <name>*.* | *.*" for a name without a point). A file
// inside Directory (which ends in a backslash) becomes the row's FileName,
// relative to it, and the walk checks the row again; a file elsewhere is
// copied to the row's stored name and the walk moves on. Errors are shown
// ("<description> <number>") and leave the walk paused.
void FindMissingFile(const std::string& Directory, dao::Recordset& check, MissingFileWalk& main);

}  // namespace orv::attachments
