#pragma once

#include <functional>

#include "platform/dao/database.h"

namespace orv::schema {

// Layout version 2 of a catalogue database allows document and download file
// names of up to 255 characters. A database whose tblParams has no DBversion
// row (of any value) is of the first layout; its tblDocument and
// tblDownloadFiles are rebuilt with the wide columns, every row kept with its
// id, file name and description, and the row DBversion = 2 is added.

// The points of the rebuild a test can stop it at.
enum class WideRebuildStep {
    DocumentsDropped,   // tblDocument dropped, its rows not yet written back
    DocumentsWritten,
    DownloadsDropped,   // tblDownloadFiles dropped, its rows not yet written back
    DownloadsWritten,
};
using WideRebuildProbe = std::function<void(WideRebuildStep)>;

// Rebuilds tblDocument (DocId, FileName) and tblDownloadFiles (FileNo,
// FileName, Description) with the wide layout. Any other column of the older
// tables is gone afterwards; values, Nulls included, are carried over as
// they are. A table that is missing is created empty. Everything runs in one
// transaction: when anything fails, both tables are as they were and the
// error is thrown. `probe` is called after each step.
void RebuildWideFileNameTables(dao::Database& db, const WideRebuildProbe& probe = {});

// What the main window does with a catalogue it opens: when the DBversion row
// is missing, runs `rebuild` (which shows the rebuild window and returns
// whether the rebuild succeeded) and, only when it succeeded, adds DBversion
// with IntVal 2. Returns true when the row exists afterwards. Database
// errors of the check itself are thrown.
bool CheckDatabaseVersion(dao::Database& db, const std::function<bool(dao::Database&)>& rebuild);

}  // namespace orv::schema
