#pragma once

// The database the SQL and criteria targets run against: a few rows in
// tables that hold every column type, made once per process in the scratch
// folder and opened with the system's password.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzzenv.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"

namespace orv::fuzz {

inline dao::Database& fuzzDatabase()
{
    static dao::Database db = [] {
        const std::string path = paths::fromNative(scratchFolder()) + "\\fuzz";
        dao::Database d = dao::Database::create(path, dao::defaultConnect());
        d.execute("CREATE TABLE tblItem ( [ItemID] AUTOINCREMENT, [Name] TEXT (50), [Price] DOUBLE, "
                  "[Qty] INTEGER, [Small] SHORT, [Code] BYTE, [Ratio] SINGLE, [Made] DATETIME, [Shown] YESNO, "
                  "[Notes] MEMO, CONSTRAINT ThePrimaryKey PRIMARY KEY ([ItemID]) )");
        d.execute("CREATE TABLE tblPart ( [PartID] INTEGER, [ItemID] INTEGER, [Label] TEXT (20), "
                  "CONSTRAINT ThePrimaryKey PRIMARY KEY ([PartID], [ItemID]) )");
        struct Item { const char* name; double price; int qty; bool shown; const char* notes; };
        const Item items[] = {
            {"Lamp", 19.99, 3, true, "desk lamp"},
            {"lamp shade", -0.5, 0, false, ""},
            {"%_[Oak]*?#", 1e30, -2147483647, true, "x'y\"z"},
        };
        dao::Recordset rs = d.openRecordset("tblItem");
        for (const Item& it : items) {
            rs.addNew();
            rs.setField("Name", dao::Value(it.name));
            rs.setField("Price", dao::Value(it.price));
            rs.setField("Qty", dao::Value(it.qty));
            rs.setField("Small", dao::Value(-7));
            rs.setField("Code", dao::Value(200));
            rs.setField("Ratio", dao::Value(0.25f));
            rs.setField("Made", dao::Value(45000.5));
            rs.setField("Shown", dao::Value(it.shown));
            rs.setField("Notes", dao::Value(it.notes));
            rs.update();
        }
        rs.addNew();  // a row of Nulls
        rs.update();
        dao::Recordset parts = d.openRecordset("tblPart");
        for (int i = 1; i <= 3; ++i) {
            parts.addNew();
            parts.setField("PartID", dao::Value(i));
            parts.setField("ItemID", dao::Value(i));
            parts.setField("Label", dao::Value("part " + std::to_string(i)));
            parts.update();
        }
        return d;
    }();
    return db;
}

// Values for the "?" of a text: as many as it has outside quotes and
// brackets (the layer refuses too many and too few), taken in turn from a
// pool that holds every kind, the smallest 64-bit integer among them.
inline std::vector<dao::Value> fuzzParams(std::string_view text)
{
    static const dao::Value pool[] = {
        dao::Value(3), dao::Value("lamp*"), dao::Value(-1.5), dao::Value(),
        dao::Value(std::numeric_limits<long long>::min()), dao::Value(true), dao::Value(""),
    };
    std::size_t count = 0;
    char closing = 0;
    for (const char c : text) {
        if (closing) {
            if (c == closing)
                closing = 0;
        } else if (c == '\'' || c == '"' || c == '#') {
            closing = c;
        } else if (c == '[') {
            closing = ']';
        } else if (c == '?') {
            ++count;
        }
    }
    std::vector<dao::Value> params;
    for (std::size_t i = 0; i < count && i < 64; ++i)
        params.push_back(pool[i % std::size(pool)]);
    return params;
}

}  // namespace orv::fuzz
