/*
 * Builds the throwaway catalogue the upgrade tests work on and turns its contents into text that
 * can be compared. The constructor has the blank database built in the temporary folder and opens
 * it; addRow and rows then use recordsets on that database. dump writes a line per table and per
 * row, and changes reduces two dumps to the lines that differ. An empty result covers columns,
 * keys and rows, but not indexes or relationships.
 */
#include "authoring/schema/tests/upgradetestdb.h"

#include <algorithm>
#include <iterator>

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

// False for a missing table too, not only for a missing column.
bool UpgradeTestDb::hasColumn(std::string_view table, std::string_view column) const
{
    const std::optional<dao::TableDef> def = db.tableDef(table);
    return def && def->field(column) != nullptr;
}

int UpgradeTestDb::addRow(std::string_view table, const std::vector<std::pair<std::string, dao::Value>>& fields,
                          std::string_view numberedKey)
{
    dao::Recordset rs = db.openRecordset(table);
    rs.addNew();
    // Read between addNew and update, while the fields still belong to the new row.
    const int number = numberedKey.empty() ? 0 : rs.field(numberedKey).toInt();
    for (const auto& [name, value] : fields)
        rs.setField(name, value);
    rs.update();
    return number;
}

std::vector<std::string> UpgradeTestDb::rows(std::string_view source, const std::vector<std::string>& columns) const
{
    std::vector<std::string> out;
    // Inside this const method db is const, so the recordset is opened through a copy of the
    // handle.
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

namespace {

// A line break at the very end adds no empty line, and an empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

// Sorting makes the order of lines irrelevant, but repeats still count: a line found twice before
// and once after gives one "- " line. An edited row gives a "- " and a "+ " line.
std::string changes(const std::string& before, const std::string& after)
{
    std::vector<std::string> a = linesOf(before), b = linesOf(after);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string> gone, added;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(gone));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(added));
    std::string out;
    for (const std::string& line : gone)
        out += "- " + line + "\n";
    for (const std::string& line : added)
        out += "+ " + line + "\n";
    return out;
}

// A table with a number K as key and a text N gives "[K INTEGER 4 key][N TEXT 255]
// ThePrimaryKey(K,)". The list at the end also records the order of the key columns.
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
        // The table name is repeated on each row line because changes sorts the lines, which
        // separates rows from their table's heading.
        for (const std::string& row : rows(def.name, columns))
            out += "  " + def.name + ": " + row + "\n";
    }
    return out;
}

}  // namespace orv::schema::testing
