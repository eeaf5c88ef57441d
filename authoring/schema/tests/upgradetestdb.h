#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/schema/tables.h"
#include "platform/dao/database.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::schema::testing {

// A catalogue database for upgrade tests: a fresh blank database (fully up
// to date) in a temporary catalogue folder, opened shared, with a scripted
// prompter that records every message box.
class UpgradeTestDb {
public:
    UpgradeTestDb();

    dao::Database db;
    ui::ScriptedPrompter prompter;

    // The catalogue folder with its closing backslash ("Z:\tmp\orv-x\").
    std::string catPath() const;
    const orv::testing::TempDir& folder() const { return dir_; }

    void execute(std::string_view sql) { db.execute(sql); }
    void drop(Table table) { db.execute(dropText(table)); }
    bool hasTable(std::string_view name) const { return db.tableDef(name).has_value(); }
    bool hasColumn(std::string_view table, std::string_view column) const;

    // Adds one row: the fields in order with their values. Returns the
    // number an engine-numbered key column gave the row (0 when none).
    int addRow(std::string_view table, const std::vector<std::pair<std::string, dao::Value>>& fields,
               std::string_view numberedKey = {});
    // The values of some columns of every row of a SELECT or a table, in the
    // order returned, each row's values as debugText joined by "|".
    std::vector<std::string> rows(std::string_view source, const std::vector<std::string>& columns) const;
    // Every table with its columns, key and rows, for "nothing changed".
    std::string dump() const;

    // The texts of the message boxes shown so far.
    std::vector<std::string> messages() const { return prompter.messageTexts(); }

private:
    orv::testing::TempDir dir_;
    ui::ScopedPrompter use_;
};

// The lines of two dumps that differ ("- line" only before, "+ line" only
// after); empty when they are the same.
std::string changes(const std::string& before, const std::string& after);

// The column layout of a table ("[name TYPE size key]..."), to compare a
// table with the one its CREATE text makes.
std::string layoutOf(const dao::TableDef& def);

}  // namespace orv::schema::testing
