#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/schema/tables.h"
#include "platform/dao/database.h"

namespace orv::tables::testing {

// A database with the given tables (their catalogue CREATE texts), closed
// again. `path` is Windows form.
void makeDatabase(const std::string& path, const std::vector<schema::Table>& tables);
dao::Database openDatabase(const std::string& path);

struct Keyword {
    std::int32_t wordId;
    std::string keyWord;
    std::int32_t flags;
    std::int32_t wordNum;
    bool operator==(const Keyword&) const = default;
};
void addKeywords(const std::string& path, const std::vector<Keyword>& keywords);
// Rows of tblKeyword in WordID order.
std::vector<Keyword> keywords(dao::Database& db);

// "key|Position" rows of tbl3D_Product_Location in key order.
std::vector<std::string> locationRows(dao::Database& db);

// IntVal of the tblParams row "WordID"; -1000 when there is none; the number
// of such rows in `count`.
std::int32_t wordIdParam(dao::Database& db, int* count = nullptr);
void setWordIdParam(const std::string& path, std::int32_t value);

// A table's layout as "Name TYPE,Name TEXT(10),... | Key1,Key2"; the key
// constraint's name follows in brackets when it is not ThePrimaryKey.
std::string layout(const dao::TableDef& def);

struct ExpectedTable {
    std::string name;
    std::string layout;
};
// The 34 tables of the table builder with the columns and keys they must
// get, in the order they are created.
const std::vector<ExpectedTable>& expectedTableSet();

}  // namespace orv::tables::testing
