/*
 * Recognises older table layouts by running a small SELECT and judging the error it gives, then
 * creates, alters or replaces the table. The steps share no state: each takes the open database,
 * and the SQL comes from createText, dropText and statementText in tables.cpp. Where rows are
 * kept, they are read into memory before the drop and written back in the same transaction.
 * Unexpected errors of a step's first probe go to reportStepError, while errors of the changes
 * themselves are thrown, reported or passed over, depending on the step.
 */
#include "authoring/schema/rebuilds.h"

#include <vector>

#include "authoring/schema/tables.h"
#include "authoring/schema/upgrade.h"

namespace orv::schema {

namespace {

bool isMissingTableOrColumn(const dao::Error& e)
{
    return e.number() == dao::errc::TableNotFound || e.number() == dao::errc::MissingColumn;
}

}  // namespace

void RebuildPointToPoint(dao::Database& db)
{
    // The outcome of the probe picks the branch: no error means DestType is there and the work is
    // done, a missing table is just created, and only a missing column marks the older layout that
    // has to be rebuilt.
    const std::optional<dao::Error> failure = probeSource(db, "SELECT DestType FROM tblPointToPoint");
    if (!failure)
        return;
    if (failure->number() == dao::errc::TableNotFound) {
        db.execute(createText(Table::tblPointToPoint));
        return;
    }
    if (failure->number() != dao::errc::MissingColumn) {
        reportStepError(*failure);
        return;
    }

    // Every rule of the older layout joins a snap point to a snap point.
    struct Rule {
        dao::Value pointConTo, pointDest, snapFlags;
    };
    dao::Transaction tx(db);
    // The rules wait in memory because their table is dropped before its successor exists. The
    // inner block ends the life of the recordset before the drop, so that the step does not hold
    // the table open itself.
    std::vector<Rule> rules;
    {
        dao::Recordset old = db.openRecordset("SELECT * FROM tblPointToPoint");
        for (; !old.eof(); old.moveNext())
            rules.push_back({old.field("PointConTo"), old.field("PointDest"), old.field("SnapFlags")});
    }
    db.execute(dropText(Table::tblPointToPoint));
    db.execute(createText(Table::tblPointToPoint));
    if (!rules.empty()) {
        dao::Recordset current = db.openRecordset("SELECT * FROM tblPointToPoint");
        for (const Rule& rule : rules) {
            current.addNew();
            current.setField("PointDest", rule.pointDest);
            current.setField("DestType", "P");
            current.setField("PointConTo", rule.pointConTo);
            current.setField("SourceType", "P");
            current.setField("SnapFlags", rule.snapFlags);
            current.update();
        }
    }
    tx.commit();
}

void CheckDocumentTable(dao::Database& db)
{
    if (const std::optional<dao::Error> failure = probeSource(db, "SELECT * FROM tblDocument")) {
        if (failure->number() == dao::errc::TableNotFound)
            db.execute(createText(Table::tblDocument));
        else
            reportStepError(*failure);
        return;
    }
    if (probeSource(db, "SELECT DocType FROM tblDocument"))
        return;  // the column is gone already
    try {
        db.execute(statementText(Statement::DropDocumentDocType));
    } catch (const dao::Error&) {
        // the column stays; the next run tries again
    }
}

void MovePriceUnits(dao::Database& db)
{
    // A missing table is the normal finding once the units have been moved, since the move drops
    // tblPriceUnits, so it stays quiet here.
    const auto handle = [](const dao::Error& e) {
        if (!isMissingTableOrColumn(e))
            reportStepError(e);
    };
    if (const std::optional<dao::Error> failure = probeSource(db, "SELECT UnitsDescription FROM tblPriceUnits")) {
        handle(*failure);
        return;
    }
    struct Unit {
        dao::Value id, description;
    };
    try {
        dao::Transaction tx(db);
        std::vector<Unit> units;
        {
            dao::Recordset old = db.openRecordset("tblPriceUnits");
            for (; !old.eof(); old.moveNext())
                units.push_back({old.field("UnitsID"), old.field("UnitsDescription")});
        }
        db.execute(statementText(Statement::DropPriceUnits));
        db.execute(createText(Table::tblUnitsForPriceing));
        if (!units.empty()) {
            dao::Recordset current = db.openRecordset("tblUnitsForPriceing");
            for (const Unit& unit : units) {
                current.addNew();
                // The old number is written back unchanged, which the plain INTEGER key allows,
                // because the price tables refer to units by UnitsID.
                current.setField("UnitsID", unit.id);
                current.setField("UnitsDescription", unit.description);
                current.update();
            }
        }
        tx.commit();
    } catch (const dao::Error& e) {
        handle(e);
    }
}

void RebuildMemo(dao::Database& db)
{
    const std::optional<dao::Error> failure = probeSource(db, "SELECT MemoTitle FROM tblMemo");
    if (!failure)
        return;
    if (failure->number() == dao::errc::TableNotFound) {
        db.execute(createText(Table::tblMemo));
        return;
    }
    if (failure->number() != dao::errc::MissingColumn) {
        reportStepError(*failure);
        return;
    }
    dao::Transaction tx(db);
    try {
        // The first relationship whose referenced table is tblMemo goes first,
        // so that the new table is no part of it.
        for (const dao::Relation& r : db.relations())
            if (r.foreignTable == "tblMemo") {
                // Stopping right after the deletion also keeps the loop from going on through a
                // collection that the deletion may have changed.
                db.deleteRelation(r.name);
                break;
            }
    } catch (const dao::Error&) {
        // passed over: the table is replaced all the same
    }
    try {
        db.execute(dropText(Table::tblMemo));
    } catch (const dao::Error&) {
        // passed over: the create below reports a table that is still there
    }
    db.execute(createText(Table::tblMemo));
    tx.commit();
}

}  // namespace orv::schema
