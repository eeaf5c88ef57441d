#pragma once

#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::schema {

// Step 49: a database whose tblDocument still has a Title column keeps its
// documents in the old scheme, which is not carried over. The step deletes
// the files the old catalogue, category and item document links point to,
// deletes the DocNumber counter, drops the four document tables and creates
// them again empty (steps 40 to 43).
//
// `catPath` is the catalogue directory ("E:\Cat\"). A catalogue document is
// catPath + FileName; a category or item document is its category's location
// Path + "\" + FileName with the first character (the drive letter) replaced
// by the catalogue's. Only files that lie inside the catalogue directory as
// the file system resolves it (paths::liesInside: "..", links and letter
// case resolved to the real folder) are deleted: any other path is skipped.
// A file, row or table that cannot be found is skipped without a message.
//
// A probe that fails (no Title column, no table) ends the step silently. The
// first failing drop or re-create shows the error's description alone (OK)
// and ends the step.
void ResetOldDocumentScheme(dao::Database& db, std::string_view catPath);

}  // namespace orv::schema
