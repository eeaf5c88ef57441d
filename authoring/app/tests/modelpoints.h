#pragma once

// The snap points a CAD client saved through ovmaker, read straight from the
// catalogue file with SQLite (another program than the one under test).

#include <sqlite3.h>

#include <string>
#include <vector>

namespace orv::app::testing {

// The points of the item 0 (no item is current after start-up), in the order
// they were numbered.
inline std::vector<std::string> pointsIn(const std::string& catalogue)
{
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(catalogue.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return {"<cannot open>"};
    sqlite3_busy_timeout(db, 60000);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT PointAbbrev FROM tblModelPoints WHERE ProductID = 0 ORDER BY PointID", -1, &s,
                       nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

}  // namespace orv::app::testing
