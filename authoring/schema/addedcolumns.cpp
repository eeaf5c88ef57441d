/*
 * Gives older tables a column they lack and, for the document link tables, fills it from the file
 * names. Each table is first probed with a SELECT that names the column: success means there is
 * nothing to do, a missing-column error means the column is added, and another error is reported
 * without being thrown. The three link tables share addDocType, driven by one LinkTable constant
 * each, while tblComponentRange gains its column without a fill.
 */
#include "authoring/schema/addedcolumns.h"

#include <string>

#include "authoring/base/textchecks.h"
#include "authoring/schema/tables.h"
#include "authoring/schema/upgrade.h"
#include "platform/text/collate.h"

namespace orv::schema {

namespace {

// What addDocType needs for one link table. The column that probe reads must be the one addColumn
// creates, or the probe would still fail after the upgrade and the next run would try to add the
// column again.
struct LinkTable {
    std::string_view table;
    std::string_view probe;
    Statement addColumn;
    std::string_view join;
};

constexpr LinkTable kDocumentRef{
    "tblDocumentRef", "SELECT DocType FROM tblDocumentRef", Statement::AddDocumentRefDocType,
    "SELECT * FROM tblDocumentRef INNER JOIN tblDocument ON tblDocumentRef.DocID = tblDocument.DocID"};
constexpr LinkTable kManuDocs{
    "tblManuDocs", "SELECT DocType FROM tblManuDocs", Statement::AddManuDocsDocType,
    "SELECT * FROM tblManuDocs INNER JOIN tblDocument ON tblManuDocs.DocID = tblDocument.DocID"};
constexpr LinkTable kRangeDocs{
    "tblRangeDocs", "SELECT DocType FROM tblRangeDocs", Statement::AddRangeDocsDocType,
    "SELECT * FROM tblRangeDocs INNER JOIN tblDocument ON tblRangeDocs.DocID = tblDocument.DocID"};

void addDocType(dao::Database& db, const LinkTable& link)
{
    const std::optional<dao::Error> failure = probeSource(db, link.probe, dao::RecordsetType::Snapshot);
    if (!failure)
        return;
    if (failure->number() != dao::errc::MissingColumn) {
        reportStepError(*failure);
        return;
    }
    // Adding the column and filling it stand or fall together: a table
    // whose fill failed keeps no half-filled column, so the next run fills
    // it from the start.
    dao::Transaction tx(db);
    db.execute(statementText(link.addColumn));

    // The names are qualified: a tblDocument that kept an older DocType
    // column shares the name with the link table.
    const std::string docType = std::string(link.table) + ".DocType";
    // Opened after the column is added, because the SELECT * must include the new DocType for
    // setField to find it. The inner join leaves out links whose document is missing, so those
    // rows are not filled.
    dao::Recordset rows = db.openRecordset(link.join);
    for (; !rows.eof(); rows.moveNext()) {
        const dao::Value fileName = rows.field("tblDocument.FileName");
        rows.edit();
        rows.setField(docType, static_cast<int>(upgradeDocType(fileName.isNull() ? "" : fileName.toText())));
        rows.update();
    }
    rows.close();
    tx.commit();
}

}  // namespace

std::uint8_t upgradeDocType(std::string_view fileName)
{
    // Fields count from 0, so field 1 is the text after the first point: "a.HTML" gives "HTML" and
    // type 1, while "a.b.htm" gives "b" and type 2.
    const std::string field = core::GetField(fileName, ".", 1);
    return text::equalNoCase(field, "HTM") || text::equalNoCase(field, "HTML") ? 1 : 2;
}

void AddComponentFileNameColumn(dao::Database& db)
{
    const std::optional<dao::Error> failure =
        probeSource(db, "SELECT FileName FROM tblComponentRange", dao::RecordsetType::Snapshot);
    if (!failure)
        return;
    if (failure->number() != dao::errc::MissingColumn) {
        reportStepError(*failure);
        return;
    }
    // A single statement with no rows to fill, so it needs no transaction of its own.
    db.execute(statementText(Statement::AddComponentRangeFileName));
}

void AddDocTypeToDocumentRef(dao::Database& db) { addDocType(db, kDocumentRef); }
void AddDocTypeToManuDocs(dao::Database& db) { addDocType(db, kManuDocs); }
void AddDocTypeToRangeDocs(dao::Database& db) { addDocType(db, kRangeDocs); }

void AddDocTypeColumns(dao::Database& db)
{
    // Each call commits its own transaction. If a later table throws, the earlier ones stay
    // converted, and the next run passes over them at their probe.
    AddDocTypeToDocumentRef(db);
    AddDocTypeToManuDocs(db);
    AddDocTypeToRangeDocs(db);
}

}  // namespace orv::schema
