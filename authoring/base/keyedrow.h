#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/dao/database.h"

namespace orv::core {

// The first row of a table with the key (field, value pairs) in edit, or a
// new row holding the key when there is none (editMode() tells which). The
// caller sets the other fields and calls update(). The table and field
// names are the code's own; the values are bound.
dao::Recordset editOrAddKeyed(dao::Database& db, std::string_view table,
                              std::initializer_list<std::pair<std::string_view, dao::Value>> key);

}  // namespace orv::core
