#include "authoring/schema/owners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "authoring/base/ownergone.h"
#include "authoring/schema/tables.h"
#include "platform/dao/database.h"
#include "platform/testsupport/sqlitetool.h"
#include "platform/testsupport/tempdir.h"

namespace orv::schema {
namespace {

constexpr std::int32_t GoneOwner = 999;

core::OwnerGone::Kind kindOf(Owner owner)
{
    return owner == Owner::Item      ? core::OwnerGone::Kind::Item
           : owner == Owner::Company ? core::OwnerGone::Kind::Company
                                     : core::OwnerGone::Kind::Category;
}

std::vector<dao::TableColumns> columnsOf(const dao::Database& db)
{
    std::vector<dao::TableColumns> out;
    for (const auto& def : db.tableDefs()) {
        dao::TableColumns t{def.name, {}};
        for (const auto& f : def.fields)
            t.columns.push_back(f.name);
        out.push_back(std::move(t));
    }
    return out;
}

// A database holding every table of the schema, with a live category, item
// and company.
class OwnerRule : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeepOwnerRules();
        file = dir.path() / "owners.mdb";
        db = dao::Database::create(dir.windowsPath() + "\\owners.mdb", dao::defaultConnect());
        for (const Table t : allTables())
            db.execute(createText(t));
        liveCategory = add("tblSubRange", "RangeID", {{"ParentID", 0}, {"Description", "Garden"}});
        liveItem = add("tblProduct", "ProductID", {{"RangeID", liveCategory}, {"PartNo", "desk lamp"}});
        liveCompany = add("tblManufacturer", "ManufacturerID", {{"CompanyID", 0}, {"Name", "Acme"}});
    }

    // A row numbered by the engine; its number.
    std::int32_t add(const std::string& table, const std::string& counter,
                     const std::vector<std::pair<std::string, dao::Value>>& fields)
    {
        dao::Recordset rs = db.openRecordset(table);
        rs.addNew();
        for (const auto& [name, value] : fields)
            rs.setField(name, value);
        rs.update();
        dao::Recordset last = db.openRecordset("SELECT MAX(" + counter + ") AS n FROM " + table,
                                               dao::RecordsetType::Snapshot);
        return last.field("n").toInt();
    }

    std::int32_t liveOwner(Owner owner) const
    {
        return owner == Owner::Item ? liveItem : owner == Owner::Company ? liveCompany : liveCategory;
    }

    void insertRow(const std::string& table, int n, const std::string& column, std::int32_t owner)
    {
        const auto def = db.tableDef(table);
        ASSERT_TRUE(def);
        dao::Recordset rs = db.openRecordset(table);
        rs.addNew();
        for (const auto& f : def->fields) {
            if (f.type == dao::ColumnType::Counter)
                continue;
            const bool inKey = std::find(def->primaryKey.begin(), def->primaryKey.end(), f.name) !=
                               def->primaryKey.end();
            if (!inKey)
                continue;
            if (f.type == dao::ColumnType::Text || f.type == dao::ColumnType::Memo)
                rs.setField(f.name, "k" + std::to_string(n));
            else
                rs.setField(f.name, n);
        }
        rs.setField(column, owner);
        rs.update();
    }

    // The sqlite3 tool, with the database closed here, stores a row under
    // GoneOwner for every declared relation (its key columns numbered from
    // 101); the database is opened again.
    void leaveOrphansWithTheTool()
    {
        std::string sql;
        int n = 100;
        for (const OwnerColumn& o : ownerColumns()) {
            const auto def = db.tableDef(tableName(o.table));
            ASSERT_TRUE(def);
            std::string columns(o.column), values = std::to_string(GoneOwner);
            for (const auto& k : def->primaryKey) {
                if (k == o.column)
                    continue;
                const dao::FieldDef* f = def->field(k);
                columns += ", " + k;
                const bool text = f->type == dao::ColumnType::Text || f->type == dao::ColumnType::Memo;
                values += text ? ", 'k" + std::to_string(++n) + "'" : ", " + std::to_string(++n);
            }
            sql += "INSERT INTO " + def->name + " (" + columns + ") VALUES (" + values + ");";
        }
        db.close();
        ASSERT_TRUE(testing::sqliteTool(file, sql)) << sql;
        db = dao::Database::open(dir.windowsPath() + "\\owners.mdb", false, false, dao::defaultConnect());
    }

    int rows(const std::string& table)
    {
        dao::Recordset rs = db.openRecordset("SELECT COUNT(*) AS n FROM " + table, dao::RecordsetType::Snapshot);
        return rs.field("n").toInt();
    }

    testing::TempDir dir;
    std::filesystem::path file;
    dao::Database db;
    std::int32_t liveCategory = 0;
    std::int32_t liveItem = 0;
    std::int32_t liveCompany = 0;
};

// Every declared relation, as the declaration gives them: a row under a
// live owner or under none (0) is stored; one under a gone owner is refused
// as OwnerGone (its kind and id), by an insert and by an update of the
// column, and nothing of it is stored; the owner's delete is never refused,
// nor the delete of the row left under it.
TEST_F(OwnerRule, EveryDeclaredRelationRefusesARowUnderAGoneOwnerAndNeverADelete)
{
    ASSERT_FALSE(ownerColumns().empty());
    int n = 100;
    for (const OwnerColumn& o : ownerColumns()) {
        const std::string table(tableName(o.table));
        const std::string column(o.column);
        SCOPED_TRACE(table + "." + column);
        const int before = rows(table);

        ASSERT_NO_THROW(insertRow(table, ++n, column, liveOwner(o.owner)));
        ASSERT_NO_THROW(insertRow(table, ++n, column, 0));
        EXPECT_EQ(rows(table), before + 2);

        try {
            insertRow(table, ++n, column, GoneOwner);
            ADD_FAILURE() << "an insert under a gone " << ownerWord(o.owner) << " was stored";
        } catch (const core::OwnerGone& gone) {
            EXPECT_EQ(gone.kind(), kindOf(o.owner));
            EXPECT_EQ(gone.id(), GoneOwner);
        }
        EXPECT_EQ(rows(table), before + 2);

        // An update moving the live row under the gone owner, inside a
        // transaction of the caller's: refused there, the row as it was.
        {
            dao::Transaction write(db);
            dao::Recordset rs = db.openRecordset("SELECT * FROM " + table + " WHERE " + column + " = ?",
                                                 {dao::Value(liveOwner(o.owner))});
            ASSERT_FALSE(rs.eof());
            rs.edit();
            rs.setField(column, GoneOwner);
            EXPECT_THROW(rs.update(), core::OwnerGone);
            rs.cancelUpdate();
            write.commit();
        }
        dao::Recordset still = db.openRecordset("SELECT * FROM " + table + " WHERE " + column + " = ?",
                                                {dao::Value(GoneOwner)}, dao::RecordsetType::Snapshot);
        EXPECT_TRUE(still.eof());
    }

    // The owners' deletes, and the deletes of the rows they leave.
    for (const char* select : {"SELECT * FROM tblSubRange", "SELECT * FROM tblProduct",
                               "SELECT * FROM tblManufacturer"}) {
        dao::Recordset rs = db.openRecordset(select);
        for (; !rs.eof(); rs.moveNext())
            ASSERT_NO_THROW(rs.deleteRecord()) << select;
    }
    for (const OwnerColumn& o : ownerColumns()) {
        const std::string table(tableName(o.table));
        dao::Recordset rs = db.openRecordset(table);
        for (; !rs.eof(); rs.moveNext())
            ASSERT_NO_THROW(rs.deleteRecord()) << table;
    }
}

// The rule is the connection's own: the file holds no trigger, so that
// other programs and older builds read and write it as before (the sqlite3
// tool stores a row that the program refuses); and a table made again after
// the open keeps the rule.
TEST_F(OwnerRule, TheFileHoldsNoRuleAndATableMadeAgainKeepsIt)
{
    EXPECT_THROW(insertRow("tblRangePrice", 1, "RangeID", GoneOwner), core::OwnerGone);
    db.execute("DROP TABLE tblRangePrice");
    db.execute(createText(Table::tblRangePrice));
    EXPECT_THROW(insertRow("tblRangePrice", 2, "RangeID", GoneOwner), core::OwnerGone);
    {
        dao::Transaction write(db);
        db.execute("DROP TABLE tblRangeSize");
        db.execute(createText(Table::tblRangeSize));
        EXPECT_THROW(insertRow("tblRangeSize", 3, "RangeID", GoneOwner), core::OwnerGone);
        write.commit();
    }
    db.close();

    EXPECT_EQ(testing::sqliteTool(file, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger';"), "0\n");
    EXPECT_EQ(testing::sqliteTool(file, "INSERT INTO tblRangePrice (RangeID, UnitsID, Price) VALUES (999, 1, 45);"
                                        "SELECT COUNT(*) FROM tblRangePrice;"),
              "1\n");
}

// A value in an owner column that is no whole number (a table another
// program made with the column as a number or a text): refused as one that
// names no row, and named as it is, never cut to a number that may be a
// live owner's or shown as the rule's own words.
TEST_F(OwnerRule, AnOwnerValueThatIsNoWholeNumberIsNamedAsItIs)
{
    db.execute("DROP TABLE tblRangePrice");
    db.execute("CREATE TABLE tblRangePrice ( [RangeID] DOUBLE, [UnitsID] INTEGER, [Price] SINGLE )");
    db.execute("DROP TABLE tblRangeCopyright");
    db.execute("CREATE TABLE tblRangeCopyright ( [RangeID] TEXT (20), [CopyRight] TEXT (100) )");
    struct Case {
        const char* table;
        dao::Value value;
        const char* owner;  // as OwnerGone names it
    };
    const dao::Value live = static_cast<double>(liveCategory) + 0.5;
    for (const Case& c : {Case{"tblRangePrice", live, nullptr}, Case{"tblRangePrice", 2.5, "The category 2.5"},
                          Case{"tblRangeCopyright", "Garden", "The category \"Garden\""},
                          Case{"tblRangeCopyright", "99999999999", "The category 99999999999"}}) {
        const std::string shown = c.value.toText();
        SCOPED_TRACE(std::string(c.table) + " " + shown);
        dao::Recordset rs = db.openRecordset(c.table);
        rs.addNew();
        rs.setField("RangeID", c.value);
        try {
            rs.update();
            ADD_FAILURE() << "stored";
        } catch (const core::OwnerGone& gone) {
            const std::string expected = c.owner ? c.owner : "The category " + shown;
            EXPECT_EQ(gone.owner(), expected);
            EXPECT_EQ(gone.description(), expected + " has been deleted by another author or program");
            EXPECT_EQ(gone.table(), c.table);
            EXPECT_NE(gone.id(), liveCategory) << "cut to a live category's number";
        } catch (const dao::Error& e) {
            ADD_FAILURE() << e.number() << " " << e.description();
        }
        rs.cancelUpdate();
        EXPECT_EQ(rows(c.table), 0);
    }
}

// Owner values the sqlite3 tool stores that are no whole number: found by
// the rule's own test (no owner row holds them, whatever whole number they
// are near), named as stored, and removed by the repair; the row under the
// live category stays.
TEST_F(OwnerRule, TheRepairFindsOwnerValuesThatAreNoWholeNumberAsTheyAre)
{
    const std::string live = std::to_string(liveCategory);
    db.close();
    ASSERT_TRUE(testing::sqliteTool(file, "INSERT INTO tblRangePrice (RangeID) VALUES (" + live + ");"
                                          "INSERT INTO tblRangePrice (RangeID) VALUES (" + live + ".5);"
                                          "INSERT INTO tblRangePrice (RangeID) VALUES ('Gar''den');"));
    db = dao::Database::open(dir.windowsPath() + "\\owners.mdb", false, false, dao::defaultConnect());

    const std::vector<OrphanRow> found = FindOrphanRows(db);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(OrphanText(found[0]), "tblRangePrice (RangeID " + live + ".5): category " + live + ".5 is gone");
    EXPECT_EQ(OrphanText(found[1]), "tblRangePrice (RangeID \"Gar'den\"): category \"Gar'den\" is gone");
    EXPECT_EQ(found[0].ownerId, 0);

    EXPECT_EQ(RemoveOrphanRows(db), 2);
    EXPECT_TRUE(FindOrphanRows(db).empty());
    EXPECT_EQ(rows("tblRangePrice"), 1);
}

// Rows another program (the sqlite3 tool) left under a gone owner, one for
// every declared relation: each found once, named, and removed by the
// repair with nothing else; a row under a live owner stays.
TEST_F(OwnerRule, TheRepairFindsAndRemovesTheRowsEveryRelationLeftUnderAGoneOwner)
{
    insertRow("tblRangePrice", 1, "RangeID", liveCategory);
    leaveOrphansWithTheTool();

    const std::vector<OrphanRow> found = FindOrphanRows(db);
    ASSERT_EQ(found.size(), ownerColumns().size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const OwnerColumn& o = ownerColumns()[i];
        SCOPED_TRACE(found[i].table + "." + found[i].column);
        EXPECT_EQ(found[i].table, tableName(o.table));
        EXPECT_EQ(found[i].column, o.column);
        EXPECT_EQ(found[i].owner, o.owner);
        EXPECT_EQ(found[i].ownerId, GoneOwner);
        EXPECT_NE(OrphanText(found[i]).find(std::string(ownerWord(o.owner)) + " 999 is gone"), std::string::npos);
    }
    EXPECT_EQ(OrphanText(found[2]), "tblRangePrice (RangeID 999): category 999 is gone");

    EXPECT_EQ(RemoveOrphanRows(db), static_cast<int>(ownerColumns().size()));
    EXPECT_TRUE(FindOrphanRows(db).empty());
    EXPECT_EQ(rows("tblRangePrice"), 1);
    EXPECT_EQ(rows("tblSubRange"), 1);
    EXPECT_EQ(rows("tblProduct"), 1);
}

// A row another program left under a gone owner, for every declared
// relation: a save of its other fields is stored, the owner column written
// with the value it holds too (as an editor writes every field it shows);
// a save that moves it under another gone owner is refused as ever.
TEST_F(OwnerRule, ARowLeftUnderAGoneOwnerKeepsItsOtherFieldsSavable)
{
    leaveOrphansWithTheTool();
    int saved = 0;
    for (const OwnerColumn& o : ownerColumns()) {
        const std::string table(tableName(o.table));
        const std::string column(o.column);
        SCOPED_TRACE(table + "." + column);
        const auto def = db.tableDef(table);
        ASSERT_TRUE(def);
        // A field neither key nor owner nor numbered by the engine, when the
        // table has one.
        const dao::FieldDef* other = nullptr;
        for (const auto& f : def->fields) {
            const bool inKey = std::find(def->primaryKey.begin(), def->primaryKey.end(), f.name) !=
                               def->primaryKey.end();
            const bool anOwner = std::any_of(ownerColumns().begin(), ownerColumns().end(), [&](const OwnerColumn& c) {
                return tableName(c.table) == table && c.column == f.name;
            });
            const bool plain = f.type != dao::ColumnType::Counter && f.type != dao::ColumnType::YesNo &&
                               f.type != dao::ColumnType::DateTime;
            if (!other && !inKey && !anOwner && plain)
                other = &f;
        }
        const bool text = other && (other->type == dao::ColumnType::Text || other->type == dao::ColumnType::Memo);
        const dao::Value written = text ? dao::Value("saved") : dao::Value(7);
        const std::string select = "SELECT * FROM " + table + " WHERE " + column + " = " + std::to_string(GoneOwner);
        {
            dao::Recordset rs = db.openRecordset(select);
            ASSERT_FALSE(rs.eof());
            rs.edit();
            rs.setField(column, GoneOwner);
            if (other)
                rs.setField(other->name, written);
            ASSERT_NO_THROW(rs.update());
        }
        if (other) {
            dao::Recordset back = db.openRecordset(select, dao::RecordsetType::Snapshot);
            ASSERT_FALSE(back.eof());
            if (text)
                EXPECT_EQ(back.field(other->name).toText(), "saved");
            else
                EXPECT_EQ(back.field(other->name).toDouble(), 7);
            ++saved;
        }
        dao::Recordset rs = db.openRecordset(select);
        rs.edit();
        rs.setField(column, GoneOwner + 1);
        EXPECT_THROW(rs.update(), core::OwnerGone);
        rs.cancelUpdate();
    }
    EXPECT_GT(saved, static_cast<int>(ownerColumns().size()) / 2);
    EXPECT_EQ(FindOrphanRows(db).size(), ownerColumns().size());
}

// Every table of the schema with a column named as an owner column is (a
// RangeID, ProductID, ParentID, EntityID or CompanyID) declares it, as an
// owner or as none; a table added without its declaration is named.
TEST_F(OwnerRule, AColumnNamedAsAnOwnerWithoutItsDeclarationIsNamed)
{
    EXPECT_EQ(undeclaredOwnerColumns(columnsOf(db)), std::vector<std::string>{});

    db.execute("CREATE TABLE tblRangeWidget ( [RangeID] INTEGER, [Width] DOUBLE )");
    db.execute("CREATE TABLE tblProductWidget ( [WidgetID] INTEGER, [ProductID] INTEGER )");
    std::vector<std::string> named = undeclaredOwnerColumns(columnsOf(db));
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{"tblProductWidget.ProductID", "tblRangeWidget.RangeID"}));
}

}  // namespace
}  // namespace orv::schema
