/*
 * Classifies an open database by trying queries and watching which ones fail. A missing table or
 * column is an answer, and other errors travel on to the caller. The order of the probes matters:
 * a missing keyword table means a reduced edition only once the first probe has shown a catalogue.
 */
#include "authoring/core/databaseprobe.h"

namespace orv::core {

namespace {

// Opens a recordset and tells whether that worked. Only the errors of a
// missing table or column count as "no"; anything else is a real failure.
bool opens(dao::Database& db, const char* sql, dao::RecordsetType type)
{
    try {
        // The recordset is dropped at once; only whether it opens counts.
        db.openRecordset(sql, type);
        return true;
    } catch (const dao::Error& e) {
        if (e.number() == dao::errc::TableNotFound || e.number() == dao::errc::MissingColumn)
            return false;
        throw;
    }
}

}  // namespace

DatabaseType probeDatabaseType(dao::Database& db)
{
    // Naming the column makes a tblsubrange without it fail too, which SELECT * would let through.
    if (!opens(db, "SELECT structure FROM tblsubrange", dao::RecordsetType::Dynaset))
        return DatabaseType::NotCatalogue;
    if (!opens(db, "SELECT * FROM tblKeyWord", dao::RecordsetType::Dynaset))
        return DatabaseType::ReducedEdition;
    return DatabaseType::Catalogue;
}

BlankDatabaseType probeBlankDatabase(dao::Database& db)
{
    // Declared outside the try block because, unlike in opens, the recordset is still needed to
    // look for a row.
    dao::Recordset rs;
    try {
        rs = db.openRecordset("SELECT structure FROM tblsubrange", dao::RecordsetType::Dynaset);
    } catch (const dao::Error& e) {
        if (e.number() == dao::errc::TableNotFound || e.number() == dao::errc::MissingColumn)
            return BlankDatabaseType::NotCatalogue;
        throw;
    }
    // Directly after opening, eof() holds only when there are no rows.
    return rs.eof() ? BlankDatabaseType::Empty : BlankDatabaseType::HasCategories;
}

ExistingCatalogueType probeExistingCatalogue(dao::Database& db)
{
    if (!opens(db, "SELECT * FROM tblRangeCopyright", dao::RecordsetType::Snapshot))
        return ExistingCatalogueType::NotCatalogue;
    if (!opens(db, "SELECT * FROM tblKeyWord", dao::RecordsetType::Snapshot))
        return ExistingCatalogueType::ReducedEdition;
    return ExistingCatalogueType::Catalogue;
}

}  // namespace orv::core
