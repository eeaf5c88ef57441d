#include "authoring/schema/blank.h"

#include "authoring/schema/fixedrows.h"
#include "authoring/schema/keywordseed.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"

#include <string>

namespace orv::schema {

namespace {

void addRow(dao::Recordset& rs, std::string_view parameter, const dao::Value& intVal, const dao::Value& strVal)
{
    rs.addNew();
    rs.setField("Parameter", parameter);
    rs.setField("IntVal", intVal);
    rs.setField("StrVal", strVal);
    rs.update();
}

void build(std::string_view path, bool& created)
{
    auto db = dao::Database::create(path, dao::defaultConnect());
    created = true;
    dao::Transaction transaction(db);

    for (Table table : allTables()) {
        switch (table) {
        case Table::tblDocument:
            db.execute(statementText(Statement::CreateWideDocument));
            break;
        case Table::tblDownloadFiles:
            db.execute(statementText(Statement::CreateWideDownloadFiles));
            break;
        default:
            createTable(db, table);
        }
    }
    // The document link tables carry the document type the way the upgrade
    // leaves them.
    db.execute(statementText(Statement::AddManuDocsDocType));
    db.execute(statementText(Statement::AddRangeDocsDocType));
    db.execute(statementText(Statement::AddDocumentRefDocType));

    {
        auto rs = db.openRecordset(tableName(Table::tblParams));
        addRow(rs, params::ProductNumber, 0, FirstProductNumber);
        addRow(rs, params::MapNumber, 0, FirstMapNumber);
        addRow(rs, params::WordGroupNumber.name, FirstWordGroupNumber, dao::Value());
        addRow(rs, params::DBversion.name, params::CurrentDBversion, dao::Value());
    }
    // The system words of the keyword search, numbered from the WordID counter.
    AddSystemKeywords(db);
    {
        auto rs = db.openRecordset(tableName(Table::tblKeywordTypes));
        for (const auto& type : keywordTypes()) {
            rs.addNew();
            rs.setField("KeyWordFlags", type.flags);
            rs.setField("TypeDescription", type.typeDescription);
            rs.setField("ShortHelp", type.shortHelp);
            rs.update();
        }
    }
    {
        // The lock is the row Key = 1 held in edit; a table without it
        // could never be locked.
        auto rs = db.openRecordset(tableName(Table::tblKeyWordUpdateLock));
        rs.addNew();
        rs.setField("Key", 1);
        rs.update();
    }
    transaction.commit();
    db.close();
}

// A failed build leaves no half-made database behind.
void buildOrRemove(std::string_view path)
{
    bool created = false;
    try {
        build(path, created);
    } catch (...) {
        const auto file = dao::databaseFileName(path);
        if (created && paths::isFile(file)) {
            try {
                paths::deleteFile(file);
            } catch (const paths::PathError&) {
                // the build's own error is the one to report
            }
        }
        throw;
    }
}

}  // namespace

void buildStandardDatabase(std::string_view path) { buildOrRemove(path); }

void buildBlankMasterDatabase(std::string_view path) { buildOrRemove(path); }

void buildBlankDatabases(std::string_view folder)
{
    buildStandardDatabase(paths::join(folder, StandardDbName));
    buildBlankMasterDatabase(paths::join(folder, BlankMasterDbName));
}

}  // namespace orv::schema
