#pragma once

// Test fixtures' way of putting a row into a table of a test database: the
// fields given are set, every other field keeps its default. Header only;
// the test program links the database layer already.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/value.h"

namespace orv::testing {

inline void addRow(dao::Database& db, const std::string& table,
                   std::initializer_list<std::pair<const char*, dao::Value>> fields)
{
    auto rs = db.openRecordset(table);
    rs.addNew();
    for (const auto& [name, value] : fields)
        rs.setField(name, value);
    rs.update();
}

// Adds rows to a table whose key the engine numbers (RangeID, ProductID)
// until a row with the key `id` exists, for a test that names a category or
// an item by a fixed id; the numbers come in order in a fresh table, and
// the rows added on the way keep their defaults.
inline void addNumberedRowsUpTo(dao::Database& db, const std::string& table, const std::string& key,
                                std::int32_t id)
{
    for (;;) {
        if (!db.openRecordset("SELECT " + key + " FROM " + table + " WHERE " + key + " = ?", {dao::Value(id)},
                              dao::RecordsetType::Snapshot)
                 .eof())
            return;
        auto rs = db.openRecordset(table);
        rs.addNew();
        const std::int32_t added = rs.field(key).toInt();
        rs.update();
        if (added > id)
            return;
    }
}

}  // namespace orv::testing
