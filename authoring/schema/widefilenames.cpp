/*
 * Rebuilds two tables with wider columns by reading their rows into memory, dropping and
 * recreating each table, and writing the rows back. CheckDatabaseVersion decides whether this is
 * needed from the presence of one parameter row and leaves the rebuild itself to the callback it
 * is given. wideTables holds what differs between the two tables, so rebuildTable serves both.
 */
#include "authoring/schema/widefilenames.h"

#include <array>
#include <string_view>
#include <vector>

#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"

namespace orv::schema {

namespace {

struct WideTable {
    Table table;
    std::string_view select;
    // Also the order of the values in a Row: value i is written back to columns[i].
    std::vector<std::string_view> columns;  // carried over, in order
    Statement create;
    WideRebuildStep dropped;
    WideRebuildStep written;
};

const std::array<WideTable, 2>& wideTables()
{
    static const std::array<WideTable, 2> tables{{
        {Table::tblDocument, "SELECT * from tblDocument", {"DocId", "FileName"}, Statement::CreateWideDocument,
         WideRebuildStep::DocumentsDropped, WideRebuildStep::DocumentsWritten},
        {Table::tblDownloadFiles, "SELECT * from tblDownloadFiles", {"FileNo", "FileName", "Description"},
         Statement::CreateWideDownloadFiles, WideRebuildStep::DownloadsDropped, WideRebuildStep::DownloadsWritten},
    }};
    return tables;
}

using Row = std::vector<dao::Value>;

void rebuildTable(dao::Database& db, const WideTable& table, const WideRebuildProbe& probe)
{
    std::vector<Row> rows;
    bool exists = true;
    try {
        // The recordset lives only inside this try block, so it is gone before the table it reads
        // is dropped.
        dao::Recordset rs = db.openRecordset(table.select, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            Row row;
            row.reserve(table.columns.size());
            for (std::string_view column : table.columns)
                row.push_back(rs.field(column));
            rows.push_back(std::move(row));
        }
    } catch (const dao::Error& e) {
        if (e.number() != dao::errc::TableNotFound)
            throw;
        // A missing table leaves rows empty: the drop is skipped and an empty wide table is
        // created.
        exists = false;
    }

    if (exists)
        db.execute(dropText(table.table));
    db.execute(statementText(table.create));
    if (probe)
        probe(table.dropped);

    if (!rows.empty()) {
        dao::Recordset rs = db.openRecordset(table.select);
        for (const Row& row : rows) {
            rs.addNew();
            for (std::size_t i = 0; i < row.size(); ++i)
                rs.setField(table.columns[i], row[i]);
            rs.update();
        }
    }
    if (probe)
        probe(table.written);
}

}  // namespace

void RebuildWideFileNameTables(dao::Database& db, const WideRebuildProbe& probe)
{
    // One transaction spans both tables, so an exception from the second rebuild, or from the
    // probe, also undoes the first.
    dao::Transaction transaction(db);
    for (const WideTable& table : wideTables())
        rebuildTable(db, table, probe);
    transaction.commit();
}

bool CheckDatabaseVersion(dao::Database& db, const std::function<bool(dao::Database&)>& rebuild)
{
    Params parameters(db);
    if (parameters.exists(params::DBversion.name))
        return true;
    // Without the row, a failed rebuild is tried again at the next check.
    if (!rebuild(db))
        return false;
    parameters.setInt(params::DBversion.name, params::CurrentDBversion);
    return true;
}

}  // namespace orv::schema
