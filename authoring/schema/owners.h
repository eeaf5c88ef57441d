#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/schema/tables.h"
#include "platform/dao/database.h"

namespace orv::schema {

// The rows a row of the catalogue belongs to: nothing is ever stored under
// an owner that is gone. Each table's owner columns are declared here once;
// the rule of the catalogue (KeepOwnerRules) and the repair (orphans.h) are
// made from this list.
enum class Owner {
    Category,  // tblSubRange.RangeID
    Item,      // tblProduct.ProductID
    Company,   // tblManufacturer.ManufacturerID of a row with CompanyID 0
};

// A column that names its row's owner. A Null or a value of 0 or below
// names none (a top category's ParentID 0, tblMaterialForRange's RangeID 0
// for every category, a company's own CompanyID 0).
struct OwnerColumn {
    Table table;
    std::string_view column;
    Owner owner;
};
std::span<const OwnerColumn> ownerColumns();

// Columns named as owner columns are that name no row of tblSubRange or
// tblProduct, and why.
struct OtherColumn {
    Table table;
    std::string_view column;
    std::string_view why;
};
std::span<const OtherColumn> otherColumns();

// "category", "item", "company".
std::string_view ownerWord(Owner owner);
// The owner's table and key column.
std::string_view ownerTable(Owner owner);
std::string_view ownerKey(Owner owner);

// "<table>.<column>" of every column of `tables` named as an owner column
// is (RangeID, ProductID, ParentID, EntityID, CompanyID) that neither list
// declares: a table added later without its owner declared.
std::vector<std::string> undeclaredOwnerColumns(const std::vector<dao::TableColumns>& tables);

// The rule's statements for the tables a database holds: TEMP triggers that
// refuse an insert of a row whose declared owner is missing, or an update
// that sets its owner column to another value naming a missing owner (for
// each relation whose table, column and owner table are there).
std::vector<std::string> ownerRuleStatements(const std::vector<dao::TableColumns>& tables);

// A write the rule refused, read back from the rule's text.
struct OwnerRefusal {
    std::string table;
    std::string column;
    Owner owner = Owner::Category;
    std::int32_t id = 0;
    // The value as the write gave it ("7", "2.5", a text); `id` holds it
    // only when it is a whole number of the key's range (whole).
    std::string value;
    bool whole = true;
};
std::optional<OwnerRefusal> readOwnerRefusal(std::string_view text);

// A row whose declared owner is missing: left by another program or by a
// build before the rule.
struct OrphanRow {
    std::string table;
    std::string column;
    std::string key;   // the row's key as "RangeID 7" or "ProductID 15, UnitsID 1"; empty without a key
    std::string name;  // a category's Description or an item's PartNo; may be empty
    Owner owner = Owner::Category;
    std::int32_t ownerId = 0;  // 0 where the value is no whole number of the key's range
    std::string ownerValue;    // as a box names it: "7", "7.5", "\"Garden\""
};
// Every row of `db` under a missing owner (the rule's own test: a value
// above 0 that no owner row holds), by the declaration's order.
std::vector<OrphanRow> FindOrphanRows(dao::Database& db);
// "tblRangePrice (RangeID 7): category 7 is gone", "tblProduct "ghost lamp"
// (ProductID 15): category 4711 is gone".
std::string OrphanText(const OrphanRow& row);
// What a build that skipped `rows` adds to its end words: nothing without
// any, else "; 2 rows under a category, item or company that is gone
// skipped: <each OrphanText>, ...".
std::string OrphansSkippedWords(const std::vector<OrphanRow>& rows);
// Deletes every row under a missing owner, and the rows that are left
// under those (a category's items, an item's price), in one transaction;
// the number deleted.
int RemoveOrphanRows(dao::Database& db);

// Makes the rule the database layer's for every connection this process
// opens for writing (dao::setConnectionRules): a refused write throws
// core::OwnerGone (the owner's kind and id, no name) inside its own write
// transaction, whatever code path wrote. Called where ovmaker and the
// programs that write a catalogue open it; once is enough, again costs
// nothing.
void KeepOwnerRules();

}  // namespace orv::schema
