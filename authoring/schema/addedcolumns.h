#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::schema {

// Step 21: gives tblComponentRange its FileName column when it lacks it.
// A probe error other than a missing column (a missing table, say) is
// reported and nothing changes; an error while adding the column is thrown.
void AddComponentFileNameColumn(dao::Database& db);

// Step 51: gives tblDocumentRef, tblManuDocs and tblRangeDocs, in this order,
// a DocType column when they lack it, and fills it for every link whose
// document exists. A table that has the column is left alone, even where
// rows hold no value; a table whose probe fails does not stop the next one.
void AddDocTypeColumns(dao::Database& db);
void AddDocTypeToDocumentRef(dao::Database& db);
void AddDocTypeToManuDocs(dao::Database& db);
void AddDocTypeToRangeDocs(dao::Database& db);

// The document link type the upgrade gives a document's file name: 1 (an
// HTML page) when the text between its first and second point, upper-cased,
// is "HTM" or "HTML", else 2. So "page.htm.bak" is 1, "price.list.htm" and
// "readme" are 2. The upgrade never gives 3 (sound).
std::uint8_t upgradeDocType(std::string_view fileName);

}  // namespace orv::schema
