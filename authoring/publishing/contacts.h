#pragma once

// Contacts.htm: the catalogue's title and address book, in the catalogue
// root. The viewer takes its window title and contacts list from it.
//
// Its title is the CatalogueTitle parameter (no title lines when the row is
// missing or empty). One record per tblManufacturer row, in table order, of
// quoted fields: Relationhip, Name, the company's Name (when CompanyID names
// a row with a name), Address1-3, Town, County, Country, Postcode (each when
// not empty), then "Phone <n>", "Mobile <n>", "Fax <n>", "Email <a>" (each
// when not empty).

#include "authoring/publishing/internetfilebuilder.h"

namespace orv::publishing {

// Writes Contacts.htm from the catalogue database, showing each contact's
// name on the status line and "Finished Building Contacts" at the end. Sets
// b's CatalogueRoot from the current catalogue; never touches BuildFailed: a
// failure shows its description on a red status line and ends the page where
// it is, and a Publishing Recordset build that follows still runs.
void BuildContactsRecordset(InternetFileBuilder& b, dao::Database db, StatusBox& status);

}  // namespace orv::publishing
