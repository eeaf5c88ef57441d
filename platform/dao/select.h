#pragma once

// SELECT texts of the system's SQL dialect turned into SQLite statements.
// Every text, number and "?" of the statement becomes a bound value, so
// nothing handed to a query can change what the statement does. Internal to
// the database layer.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/value.h"

namespace orv::dao::detail {

struct TableRef {
    std::string table;
    std::string alias;  // empty without one
    bool keyed = true;  // its row id is among the hidden columns
    // How the statement names it: the alias, or the table.
    const std::string& handle() const { return alias.empty() ? table : alias; }
};

struct TranslatedSelect {
    std::string sql;                 // the statement; hidden row-id columns last when keyed
    std::vector<Value> binds;        // one per '?' of sql, in order
    std::vector<TableRef> tables;    // the FROM clause's tables, in order
    bool keyed = false;              // one hidden "rowid" column per keyed table follows the fields
    bool distinctRow = false;        // DISTINCTROW: rows unique by the rows of the selected tables
    bool readOnly = false;           // DISTINCT, GROUP BY, aggregates, UNION, sub-queries in FROM
    // Re-reading one row of a keyed selection: append one bound row id per
    // keyed table (tables whose row id is Null are left out of the condition).
    std::string rereadPrefix;        // "SELECT <fields> FROM <from> WHERE "
    std::vector<Value> rereadBinds;  // the values bound in <fields> and <from>
};

// `source` is a SELECT text (a trailing ";" allowed) or a table name. Each
// "?" takes the next of `params`. Throws Error: 3061 when `params` are too
// few, 3001 when there are more, 3075/3131 on syntax the dialect lacks.
TranslatedSelect translateSelect(std::string_view source, const std::vector<Value>& params);

// True when the source is a SELECT text rather than a table name.
bool isSelectText(std::string_view source);

}  // namespace orv::dao::detail
