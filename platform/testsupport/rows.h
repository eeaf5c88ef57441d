#pragma once

// Test fixtures' way of putting a row into a table of a test database: the
// fields given are set, every other field keeps its default. Header only;
// the test program links the database layer already.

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

}  // namespace orv::testing
