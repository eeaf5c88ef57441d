/*
 * Holds the fixed rows as constant arrays and creates tables and indexes from the schema's
 * statement texts. createTable runs the CREATE text, then the index texts, then inserts the rows
 * of the two tables that have them. addMissingIndexes runs the same index texts against a table
 * that already exists. The keyword types are only handed out through their span; createTable does
 * not insert them.
 */
#include "authoring/schema/fixedrows.h"

#include "platform/dao/database.h"

#include <array>

namespace orv::schema {

namespace {

// These texts and keys are stored data: a change here reaches only tables created afterwards, and
// existing ones keep their rows.
constexpr std::array<ProductLocation, 7> kLocations{{
    {1, "On Floor, Freestanding"},
    {2, "On Floor, against a wall..e.g.kitchen units"},
    {3, "On Floor in Internal corner of wall e.g.Corner Kitchen Unit"},
    {4, "On Floor in External corner of wall e.g.Corner Kitchen Unit"},
    {5, "On Wall e.g. light switches, shelves, paintings"},
    {6, "On Ceiling, e.g. pendant light, or ceiling rose"},
    {7, "On a Surface, e.g. table lamp"},
}};

constexpr std::array<ItemKind, 7> kKinds{{
    {1, "3D Product; Desk,Chair etc."},
    {2, "Material; Carpet,Textile,Paint ect."},
    {3, "Profile; Skirting,Cornice etc"},
    {4, "3D Mouldings Cornice,ceiling roses etc."},
    {5, "CAD Drawing"},
    {6, "Images"},
    {7, "Movies"},
}};

// The flags are bits, and 4096 is added to a type's own bit for the leading part of a longer
// keyword: 4097 is 1 + 4096 (Area), 4104 is 8 + 4096 (Style). Keep the array size equal to the
// number of rows, since too large a size compiles and leaves zero-filled entries at the end.
constexpr std::array<KeywordType, 16> kKeywordTypes{{
    {1, "Area", "Context word: the area of use or the activity an item belongs to"},
    {2, "Product", "Item noun: what the item is"},
    {4, "Component", "The name of a component of an item"},
    {8, "Style", "Descriptive word for an item or a component"},
    {16, "Appearance", "Descriptive word for the finish of a material"},
    {32, "System word", "Comparison, measure and price word of the keyword search"},
    {64, "Date word", "Year, month, century and era word of the keyword search"},
    {512, "Select all", "Word that selects everything in the keyword search"},
    {4096, "Part Phrase", "The leading part of a longer keyword"},
    {4097, "Area; Part Phrase", "Context word that is also the leading part of a longer keyword"},
    {4098, "Product; Part Phrase", "Item noun that is also the leading part of a longer keyword"},
    {4100, "Component; Part Phrase", "Component name that is also the leading part of a longer keyword"},
    {4104, "Style; Part Phrase", "Descriptive word that is also the leading part of a longer keyword"},
    {4112, "Appearance; Part Phrase", "Finish word that is also the leading part of a longer keyword"},
    {8192, "Connective", "Joins search words: and, or, brackets"},
    {16384, "Ignorable", "Null word that the keyword search passes over"},
}};

}  // namespace

// The spans refer to constants that live as long as the program, so a caller may keep them.
std::span<const ProductLocation> productLocations() { return kLocations; }
std::span<const ItemKind> itemKinds() { return kKinds; }
std::span<const KeywordType> keywordTypes() { return kKeywordTypes; }

void createTable(dao::Database& db, Table table)
{
    // The blank database's build already holds a transaction when it calls this, so this one must
    // be able to run nested inside another.
    dao::Transaction transaction(db);
    db.execute(createText(table));
    // Indexes come before the rows, so the rows added below are checked against a unique index as
    // they are stored.
    for (std::string_view index : indexTexts(table))
        db.execute(index);
    if (table == Table::tbl3D_Product_Location) {
        auto rs = db.openRecordset(tableName(table));
        for (const auto& row : kLocations) {
            rs.addNew();
            rs.setField("key", row.key);
            rs.setField("Position", row.position);
            rs.update();
        }
    } else if (table == Table::tblSetOfKinds) {
        auto rs = db.openRecordset("SELECT * FROM tblSetOfKinds");
        for (const auto& row : kKinds) {
            rs.addNew();
            rs.setField("Description", row.description);
            rs.setField("KindID", row.kindId);
            rs.update();
        }
    }
    transaction.commit();
}

void addMissingIndexes(dao::Database& db, Table table)
{
    // Existing indexes are not looked up: each text is run, and an error saying that the index
    // exists counts as done. No transaction is opened here, so when another error is thrown the
    // indexes already created are not taken back by this function, and a repeated call passes over
    // them.
    for (std::string_view index : indexTexts(table)) {
        try {
            db.execute(index);
        } catch (const dao::Error& e) {
            if (e.number() != dao::errc::IndexExists)
                throw;
        }
    }
}

}  // namespace orv::schema
