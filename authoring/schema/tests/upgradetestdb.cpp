#include "authoring/schema/tests/upgradetestdb.h"

#include <algorithm>

#include "authoring/schema/blank.h"

namespace orv::schema::testing {

UpgradeTestDb::UpgradeTestDb() : use_(prompter)
{
    const std::string path = dir_.windowsPath() + "\\cat.mdb";
    buildStandardDatabase(path);
    db = dao::Database::open(path, false, false, dao::defaultConnect());
}

std::string UpgradeTestDb::catPath() const
{
    return dir_.windowsPath() + "\\";
}

bool UpgradeTestDb::hasColumn(std::string_view table, std::string_view column) const
{
    const std::optional<dao::TableDef> def = db.tableDef(table);
    return def && def->field(column) != nullptr;
}

void UpgradeTestDb::addRow(std::string_view table, const std::vector<std::pair<std::string, dao::Value>>& fields)
{
    dao::Recordset rs = db.openRecordset(table);
    rs.addNew();
    for (const auto& [name, value] : fields)
        rs.setField(name, value);
    rs.update();
}

std::vector<std::string> UpgradeTestDb::rows(std::string_view source, const std::vector<std::string>& columns) const
{
    std::vector<std::string> out;
    dao::Database handle = db;
    dao::Recordset rs = handle.openRecordset(source, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        std::string line;
        for (const std::string& column : columns) {
            if (!line.empty())
                line += "|";
            line += dao::debugText(rs.field(column));
        }
        out.push_back(line);
    }
    return out;
}

std::string layoutOf(const dao::TableDef& def)
{
    std::string out;
    for (const dao::FieldDef& f : def.fields) {
        out += "[" + f.name + " " + std::string(dao::columnTypeName(f.type)) + " " + std::to_string(f.size);
        if (std::find(def.primaryKey.begin(), def.primaryKey.end(), f.name) != def.primaryKey.end())
            out += " key";
        out += "]";
    }
    out += " " + def.primaryKeyName + "(";
    for (const std::string& k : def.primaryKey)
        out += k + ",";
    return out + ")";
}

std::string UpgradeTestDb::dump() const
{
    std::string out;
    std::vector<dao::TableDef> defs = db.tableDefs();
    std::sort(defs.begin(), defs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const dao::TableDef& def : defs) {
        out += def.name + " " + layoutOf(def) + "\n";
        std::vector<std::string> columns;
        for (const dao::FieldDef& f : def.fields)
            columns.push_back(f.name);
        for (const std::string& row : rows(def.name, columns))
            out += "  " + row + "\n";
    }
    return out;
}

}  // namespace orv::schema::testing
