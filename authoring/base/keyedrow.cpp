/*
 * Selects by the key fields and leaves the recordset with an edit pending on the first match, or
 * with a new row already carrying the key.
 */
#include "authoring/base/keyedrow.h"

#include <string>
#include <vector>

namespace orv::core {

dao::Recordset editOrAddKeyed(dao::Database& db, std::string_view table,
                              std::initializer_list<std::pair<std::string_view, dao::Value>> key)
{
    std::string select = "SELECT * FROM " + std::string(table) + " WHERE ";
    std::vector<dao::Value> values;
    for (const auto& [name, value] : key) {
        // values is still empty on the first pass, so two fields give "A = ? AND B = ?".
        select += (values.empty() ? "" : " AND ") + std::string(name) + " = ?";
        values.push_back(value);
    }
    dao::Recordset rs = db.openRecordset(select, values);
    if (!rs.eof()) {
        rs.edit();
        return rs;
    }
    rs.addNew();
    for (const auto& [name, value] : key)
        rs.setField(name, value);
    return rs;
}

}  // namespace orv::core
