#pragma once

#include "platform/dao/database.h"

namespace orv::schema {

// The upgrade steps that recognise a table of an older layout and bring it
// to the current one. Each works on the database it is given; error rules as
// in UpgradeDatabase (upgrade.h).

// Step 12, snap rules. A tblPointToPoint without DestType is rebuilt in the
// current layout, every rule kept and marked point to point ("P" / "P");
// a missing table is created. The rebuild runs in one transaction: when it
// fails, the older table and its rows are untouched and the error is thrown.
void RebuildPointToPoint(dao::Database& db);

// Step 40, documents. A missing tblDocument is created; one that still has
// DocType loses that column (silently left as it is when that fails).
void CheckDocumentTable(dao::Database& db);

// Step 46, pricing units. An older tblPriceUnits (with UnitsDescription) is
// replaced by tblUnitsForPriceing holding the same units in the same order,
// in one transaction. Any failure leaves tblPriceUnits as it was; it is
// reported (number and description) unless it is a missing table or column.
// So when tblUnitsForPriceing already exists beside the older table, the
// older table and its units are kept and the failure is shown.
void MovePriceUnits(dao::Database& db);

// Step 48, notes. A tblMemo without MemoTitle is replaced by an empty table
// of the current layout (the older notes are not carried over), after the
// first relationship that refers to tblMemo is deleted; a missing table is
// created. Relationship, drop and create run in one transaction, so a failed
// create leaves the older table and the relationship in place.
void RebuildMemo(dao::Database& db);

}  // namespace orv::schema
