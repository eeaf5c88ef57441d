#pragma once

// The DDL statements the system runs (CREATE TABLE, DROP TABLE, ALTER TABLE
// ... ADD/DROP COLUMN, CREATE INDEX), read from their texts and written out
// for SQLite.
// Internal to the database layer.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/dao/database.h"

namespace orv::dao::detail {

// The collation every text column is declared with: the system's one
// case-insensitive order.
inline constexpr std::string_view TextCollation = "ORVTEXT";

struct ColumnSpec {
    std::string name;
    ColumnType type = ColumnType::Integer;
    int size = 0;  // TEXT width
    bool notNull = false;
};

struct KeySpec {
    std::string name;  // constraint name; may be empty
    std::vector<std::string> columns;
};

struct ForeignKeySpec {
    std::string name;
    std::vector<std::string> columns;
    std::string refTable;
    std::vector<std::string> refColumns;  // empty: the referenced table's key
};

struct CreateTable {
    std::string table;
    std::vector<ColumnSpec> columns;
    std::optional<KeySpec> primaryKey;
    std::vector<KeySpec> uniques;
    std::vector<ForeignKeySpec> foreignKeys;
};

struct DropTable {
    std::string table;
};

struct AddColumn {
    std::string table;
    ColumnSpec column;
};

struct DropColumn {
    std::string table;
    std::string column;
};

// CREATE [UNIQUE] INDEX name ON table (column [ASC|DESC], ...). An index name
// belongs to its table, as the dialect has it; text columns are ordered by
// the system's collation, so a text comparison with "=" can use the index.
struct CreateIndex {
    std::string name;
    std::string table;
    bool unique = false;
    std::vector<std::pair<std::string, bool>> columns;  // (column, descending)
};

using DdlStatement = std::variant<CreateTable, DropTable, AddColumn, DropColumn, CreateIndex>;

// Reads one statement. Throws Error: 3290/3292/3289 (CREATE), 3291 (CREATE
// INDEX), 3293 (ALTER), 3295 (DROP), 3191 (a column named twice), 3129 (any
// other statement).
DdlStatement parseDdl(std::string_view sql);

// SQLite's text for a column type. The declared type names keep the type and
// width so the definition can be read back, and give SQLite the right
// affinity (never the exact name "INTEGER", which would make a one-column key
// fill itself).
std::string sqliteTypeName(ColumnType type, int size);
// The reverse; nothing for a type name the layer did not write.
std::optional<std::pair<ColumnType, int>> parseSqliteTypeName(std::string_view declared);

std::string sqliteColumnDef(const ColumnSpec& c, bool inPrimaryKey);
// SQLite's name of the table's index: the table's name, ".", the index's
// (a table name never holds a "."), so two tables may each have an index of
// one name.
std::string sqliteIndexName(std::string_view table, std::string_view index);
std::string sqliteCreateIndex(const CreateIndex& i);
std::string sqliteCreateTable(const CreateTable& t);

// Bytes a column of that type takes (the width for TEXT).
int columnSize(ColumnType type, int textWidth);

}  // namespace orv::dao::detail
