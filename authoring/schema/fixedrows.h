#pragma once

#include <span>
#include <string_view>

#include "authoring/schema/tables.h"

namespace orv::dao {
class Database;
}

namespace orv::schema {

// The placements an item can have (tbl3D_Product_Location): key 1 to 7.
struct ProductLocation {
    int key;
    std::string_view position;
};
std::span<const ProductLocation> productLocations();

// The item kinds the item editor offers (tblSetOfKinds): KindID 1 to 7.
struct ItemKind {
    int kindId;
    std::string_view description;
};
std::span<const ItemKind> itemKinds();

// The word-type descriptions of the blank database (tblKeywordTypes): one per
// Flags value the dictionary uses, the five assignable types also with the
// Part Phrase bit added.
struct KeywordType {
    int flags;
    std::string_view typeDescription;
    std::string_view shortHelp;
};
std::span<const KeywordType> keywordTypes();

// Creates a table with its CREATE text and its indexes (indexTexts) and, for
// the two tables that carry
// fixed rows (tbl3D_Product_Location, tblSetOfKinds), adds their seven rows
// in ascending key order. The table and its rows are one transaction: a
// failure leaves no table behind, never a partly filled one. Throws
// dao::Error (3010 when the table exists).
void createTable(dao::Database& db, Table table);

// Creates those of the table's indexes (indexTexts) that it does not have
// yet. Throws dao::Error.
void addMissingIndexes(dao::Database& db, Table table);

}  // namespace orv::schema
