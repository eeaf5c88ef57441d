#pragma once

#include "platform/dao/database.h"

namespace orv::core {

// Tests that tell what kind of database a file the author browsed to is.
// None of them changes the database; database errors other than the ones
// each test turns into its answer are thrown.

// What the system-database browse accepts.
enum class DatabaseType {
    Catalogue,       // a catalogue database that ovmaker edits
    ReducedEdition,  // categories but no keyword dictionary: the reduced edition's database
    NotCatalogue,    // no category table with a Structure column
};

// Probes "SELECT structure FROM tblsubrange", then "SELECT * FROM
// tblKeyWord"; neither reads a row. A failure of the first probe means no
// catalogue database, of the second a reduced-edition database.
DatabaseType probeDatabaseType(dao::Database& db);

// What the blank-database browse accepts.
enum class BlankDatabaseType {
    Empty,          // a category table without rows
    HasCategories,  // the category table holds a row
    NotCatalogue,   // no category table with a Structure column
};

BlankDatabaseType probeBlankDatabase(dao::Database& db);

// What the add-catalogue browse accepts: a catalogue database has the table
// tblRangeCopyright; one of the reduced edition lacks the keyword table.
enum class ExistingCatalogueType {
    Catalogue,
    ReducedEdition,
    NotCatalogue,
};

ExistingCatalogueType probeExistingCatalogue(dao::Database& db);

}  // namespace orv::core
