#pragma once

// SELECT texts of the system's SQL dialect turned into SQLite statements.
// Every text, number and "?" of the statement becomes a bound value, so
// nothing handed to a query can change what the statement does. Internal to
// the database layer.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

struct RowIdentity;  // the database layer's, kept with a plan (recordset_impl.h)

// What a statement does, apart from its values: shared by every statement
// of the same shape.
struct SelectPlan {
    std::string sql;                 // the statement; hidden row-id columns last when keyed
    // When keyed, the same statement without the hidden row ids, for a
    // recordset that never reads a row again (forward-only); else empty.
    std::string plainSql;
    std::vector<TableRef> tables;    // the FROM clause's tables, in order
    bool keyed = false;              // one hidden "rowid" column per keyed table follows the fields
    bool distinctRow = false;        // DISTINCTROW: rows unique by the rows of the selected tables
    bool readOnly = false;           // DISTINCT, GROUP BY, aggregates, UNION, sub-queries in FROM
    // Re-reading one row of a keyed selection: append one bound row id per
    // keyed table (tables whose row id is Null are left out of the condition).
    std::string rereadPrefix;        // "SELECT <fields> FROM <from> WHERE "
    // Where more hidden columns go: the end of the hidden row ids in `sql`,
    // and of the fields in rereadPrefix (each followed by " FROM").
    std::size_t hiddenEnd = 0;
    std::size_t rereadFieldsEnd = 0;
    // What the database layer derives from the plan and the tables'
    // definitions for a dynaset of this shape, as the definitions of
    // `identityEpoch` stand (under the store's lock).
    mutable std::shared_ptr<const RowIdentity> identity;
    mutable std::uint64_t identityEpoch = ~std::uint64_t(0);
    // Where each bound value comes from: its place among the statement's
    // values in the order of the text (texts, numbers, "?").
    std::vector<int> bindOrder;
    std::vector<int> rereadBindOrder;
};

struct TranslatedSelect {
    std::shared_ptr<const SelectPlan> plan;
    std::vector<Value> binds;        // one per '?' of plan->sql, in order
    std::vector<Value> rereadBinds;  // the values bound in the re-read's <fields> and <from>
};

// `source` is a SELECT text (a trailing ";" allowed) or a table name. Each
// "?" takes the next of `params`. Throws Error: 3061 when `params` are too
// few, 3001 when there are more, 3000 on syntax the dialect lacks, on a
// number literal out of range (1e999, 1e-400) and on brackets nested deeper
// than MaxNesting (sqllex.h), 3078 when the statement names one of the
// layer's own tables anywhere (isReservedTableName). Any bytes may be
// handed to it: it returns a translation or throws Error, nothing else.
TranslatedSelect translateSelect(std::string_view source, const std::vector<Value>& params);

// Names no statement may use for a table, in any position (FROM, JOIN, a
// sub-select, a qualified column, a function in FROM): the layer's own
// tables (the password record, the engine's numbering), SQLite's and its
// table-valued pragma functions. They are refused as missing tables (3078).
bool isReservedTableName(std::string_view name);

// True when the source is a SELECT text rather than a table name.
bool isSelectText(std::string_view source);

// Translations kept by the shape of the statement (its text with the values
// taken out), so statements that differ only in their values ("... WHERE
// RangeID = " followed by a number) are translated once.
class SelectCache {
public:
    TranslatedSelect translate(std::string_view source, const std::vector<Value>& params);

private:
    std::unordered_map<std::string, std::shared_ptr<const SelectPlan>> shapes_;
};

}  // namespace orv::dao::detail
