#include "authoring/core/keywordlock.h"

#include <string>

#include "authoring/core/appstate.h"
#include "authoring/schema/tables.h"
#include "platform/dao/database.h"
#include "platform/ui/prompter.h"

namespace orv::core {

namespace {

constexpr std::string_view kLockQuery = "SELECT * FROM tblKeyWordUpdateLock where Key = 1";

// The recordset holding the lock row in edit while this process has the lock.
dao::Recordset& keywordLockRs()
{
    static dao::Recordset rs;
    return rs;
}

// Creates the lock table with its one row. Another process may be doing the
// same at this moment: a table or row that has just appeared is taken as it is.
dao::Recordset createLockTable(dao::Database& db)
{
    try {
        db.execute(schema::createText(schema::Table::tblKeyWordUpdateLock));
    } catch (const dao::Error& e) {
        if (e.number() != dao::errc::TableExists)
            throw;
    }
    dao::Recordset rs = db.openRecordset(kLockQuery);
    if (rs.eof()) {
        try {
            rs.addNew();
            rs.setField("key", 1);
            rs.update();
        } catch (const dao::Error& e) {
            if (e.number() != dao::errc::DuplicateKey)
                throw;
        }
        rs = db.openRecordset(kLockQuery);
    }
    rs.moveFirst();
    return rs;
}

}  // namespace

bool LockMasterKeywordUpdate()
{
    dao::Database& db = appState().MasterDb;
    try {
        dao::Recordset rs;
        try {
            rs = db.openRecordset(kLockQuery);
        } catch (const dao::Error& e) {
            if (e.number() != dao::errc::TableNotFound)
                throw;
            rs = createLockTable(db);
        }
        rs.edit();
        keywordLockRs() = std::move(rs);
        return true;
    } catch (const dao::Error& e) {
        if (e.number() == dao::errc::RowLocked) {
            ui::msgBox("Someone else is updating  the master keyword searches\r\nTry again latter",
                       ui::mb::Exclamation, "Update master keywords");
        } else {
            ui::msgBox(std::to_string(e.number()) + " " + e.description());
        }
        return false;
    }
}

void UnlockMasterKeywordUpdate()
{
    try {
        keywordLockRs().close();
    } catch (...) {
        // no lock held, or the recordset is already gone
    }
}

}  // namespace orv::core
