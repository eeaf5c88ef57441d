// The program's rules (setConnectionRules): statements every connection
// opened for writing keeps before its writes, and the refused write handed
// to the program. The rules here are the tests' own: a row of tblChild
// needs its tblParent row.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dao/tests/fixture.h"

namespace orv::dao::testing {
namespace {

struct Refused : Error {
    explicit Refused(const std::string& text) : Error(errc::ForeignKeyViolation, text) {}
};

// TEMP triggers for the tables the database holds: tblChild's ParentKey
// must name a tblParent row.
std::vector<std::string> childNeedsParent(const std::vector<TableColumns>& tables)
{
    bool child = false, parent = false;
    for (const auto& t : tables) {
        child = child || t.name == "tblChild";
        parent = parent || t.name == "tblParent";
    }
    if (!child || !parent)
        return {};
    return {"CREATE TEMP TRIGGER child_insert BEFORE INSERT ON main.tblChild WHEN NOT EXISTS (SELECT 1 FROM "
            "main.tblParent WHERE ParentKey = NEW.ParentKey) BEGIN SELECT orv_refuse('no parent ' || "
            "NEW.ParentKey); END"};
}

class ConnectionRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setConnectionRules({.statements = childNeedsParent,
                            .refused = [](const std::string& text) { throw Refused(text); }});
        db = Database::create(dir.windowsPath() + "\\rules.mdb", defaultConnect());
        db.execute("CREATE TABLE tblParent ( [ParentKey] INTEGER, CONSTRAINT ThePrimaryKey PRIMARY KEY ([ParentKey]) )");
    }
    void TearDown() override { setConnectionRules({}); }

    void addChild(int parent)
    {
        Recordset rs = db.openRecordset("tblChild");
        rs.addNew();
        rs.setField("ParentKey", parent);
        rs.update();
    }
    void addParent(int key)
    {
        Recordset rs = db.openRecordset("tblParent");
        rs.addNew();
        rs.setField("ParentKey", key);
        rs.update();
    }
    int children()
    {
        return db.openRecordset("SELECT COUNT(*) AS n FROM tblChild", RecordsetType::Snapshot).field("n").toInt();
    }

    orv::testing::TempDir dir;
    Database db;
};

// A table made after the open gets its rule before the next write, inside
// a transaction too; a refused write stores nothing and reaches the caller
// as the program's own exception; the rule outlives a transaction that
// rolled back after it was run; without rules the write is stored.
TEST_F(ConnectionRulesTest, TheRuleFollowsTheTablesAndOutlivesARollback)
{
    {
        Transaction write(db);
        db.execute("CREATE TABLE tblChild ( [ParentKey] INTEGER )");
        EXPECT_THROW(addChild(1), Refused);
    }  // rolled back: the table too
    db.execute("CREATE TABLE tblChild ( [ParentKey] INTEGER )");
    {
        Recordset parents = db.openRecordset("tblParent");
        parents.addNew();
        parents.setField("ParentKey", 1);
        parents.update();
    }
    addChild(1);
    try {
        addChild(2);
        ADD_FAILURE() << "a child without its parent was stored";
    } catch (const Refused& e) {
        EXPECT_EQ(e.description(), "no parent 2");
    }
    // Without rules the write is stored.
    setConnectionRules({});
    addChild(4);
    EXPECT_EQ(children(), 2);
    {
        // The rules set again are run at this transaction's begin; its
        // rollback takes them back out of the connection: the next write
        // runs them once more.
        setConnectionRules({.statements = childNeedsParent,
                            .refused = [](const std::string& text) { throw Refused(text); }});
        Transaction write(db);
        addChild(1);
    }
    EXPECT_THROW(addChild(3), Refused);
    EXPECT_EQ(children(), 2);
}

// The table with the rule dropped by another program (the sqlite3 tool)
// while the database is open here: the next writes are stored; the table
// made again, by the tool or here, has its rule again, and the rule stays
// through the other program's next change of the tables (no trigger of the
// dropped table is left in the connection to clash with it).
TEST_F(ConnectionRulesTest, ATableAnotherProgramDropsStopsNoWriteAndGetsItsRuleBack)
{
    const std::filesystem::path file = dir.path() / "rules.mdb";
    db.execute("CREATE TABLE tblChild ( [ParentKey] INTEGER )");
    addParent(1);
    addChild(1);
    EXPECT_THROW(addChild(2), Refused);
    struct Case {
        const char* what;
        std::function<void()> makeAgain;
    };
    const Case cases[] = {
        {"made again by the tool", [&] { ASSERT_TRUE(sqliteTool(file, "CREATE TABLE tblChild (ParentKey INTEGER);")); }},
        {"made again here", [&] { db.execute("CREATE TABLE tblChild ( [ParentKey] INTEGER )"); }},
        {"made again here inside a transaction",
         [&] {
             Transaction write(db);
             db.execute("CREATE TABLE tblChild ( [ParentKey] INTEGER )");
             addChild(1);
             write.commit();
         }},
    };
    int parent = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sqliteTool(file, "DROP TABLE tblChild;"));
        // Another table's writes, outside a transaction and inside one.
        addParent(++parent);
        {
            Transaction write(db);
            addParent(++parent);
            write.commit();
        }
        EXPECT_EQ(sqliteTool(file, "SELECT COUNT(*) FROM tblParent;"), std::to_string(parent) + "\n");
        c.makeAgain();
        addChild(parent);
        EXPECT_THROW(addChild(100), Refused);
        // The other program changes the tables again: the rule stays.
        ASSERT_TRUE(sqliteTool(file, "CREATE TABLE tblOther (x INTEGER); DROP TABLE tblOther;"));
        addChild(1);
        EXPECT_THROW(addChild(100), Refused);
        EXPECT_EQ(sqliteTool(file, "SELECT COUNT(*) FROM tblChild WHERE ParentKey = 100;"), "0\n");
    }
}

// Without a handler of its own the refusal is the layer's 3201 with the
// rule's text.
TEST_F(ConnectionRulesTest, ARefusalWithoutAHandlerIsError3201)
{
    setConnectionRules({.statements = childNeedsParent, .refused = {}});
    db.execute("CREATE TABLE tblChild ( [ParentKey] INTEGER )");
    try {
        addChild(5);
        ADD_FAILURE() << "stored";
    } catch (const Refused&) {
        ADD_FAILURE() << "the handler set before";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), errc::ForeignKeyViolation);
        EXPECT_EQ(e.description(), "no parent 5");
    }
    EXPECT_EQ(children(), 0);
}

}  // namespace
}  // namespace orv::dao::testing
