// The program's rules (setConnectionRules): statements every connection
// opened for writing keeps before its writes, and the refused write handed
// to the program. The rules here are the tests' own: a row of tblChild
// needs its tblParent row.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dao/rulesstate.h"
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

// DDL of a transaction leaves the rules to be run before its next write:
// tables made one after another run them once, after the last; rules run
// in a part of the transaction that rolls back are run again before the
// next write, and refuse it.
TEST_F(ConnectionRulesTest, ARunOfDdlRunsTheRulesOnceAfterTheLast)
{
    static int runs = 0;
    setConnectionRules({.statements =
                            [](const std::vector<TableColumns>& tables) {
                                ++runs;
                                return childNeedsParent(tables);
                            },
                        .refused = [](const std::string& text) { throw Refused(text); }});
    addParent(1);
    runs = 0;
    {
        Transaction write(db);
        db.execute("CREATE TABLE tblChild ( [ParentKey] INTEGER )");
        for (int i = 0; i < 20; ++i)
            db.execute("CREATE TABLE tblMore" + std::to_string(i) + " ( [Counted] COUNTER, [ParentKey] INTEGER )");
        EXPECT_EQ(runs, 0);
        addChild(1);
        EXPECT_EQ(runs, 1);
        EXPECT_THROW(addChild(2), Refused);
        {
            Transaction part(db);
            db.execute("CREATE TABLE tblLast ( [ParentKey] INTEGER )");
            addChild(1);
            EXPECT_EQ(runs, 2);
        }  // rolled back: the rules it ran with it
        EXPECT_THROW(addChild(3), Refused);
        EXPECT_EQ(runs, 3);
        write.commit();
    }
    addChild(1);
    EXPECT_THROW(addChild(4), Refused);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(children(), 2);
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

// The rules' install state (rulesstate.h), move by move as the store makes
// them: each row a run of moves on a fresh connection (tables epoch 5, rules
// number 1 unless the row moves them) and what it leaves: whether the
// rules are due, and whether they stand for epoch 5 and number 1.
TEST(RulesStateTable, EachRunOfMovesLeavesWhatTheRulesStandFor)
{
    using detail::RulesState;
    constexpr std::uint64_t E = 5, R = 1;
    struct Row {
        const char* what;
        std::function<void(RulesState&)> moves;
        bool due, stands;
    };
    // A transaction begun whose begin ran the rules.
    const auto ranAtBegin = [](RulesState& s) {
        s.began(1, E, R);
        s.ran(E, R);
    };
    const Row rows[] = {
        {"nothing run: a transaction's begin", [](RulesState& s) { s.began(1, E, R); }, true, false},
        {"run at the begin, committed",
         [&](RulesState& s) {
             ranAtBegin(s);
             s.ended();
         },
         false, true},
        {"committed: the next transaction's begin",
         [&](RulesState& s) {
             ranAtBegin(s);
             s.ended();
             s.began(1, E, R);
         },
         false, true},
        {"committed: a begin after another program changed the tables",
         [&](RulesState& s) {
             ranAtBegin(s);
             s.ended();
             s.began(1, E + 1, R);
         },
         true, true},
        {"committed: a begin after the rules were set again",
         [&](RulesState& s) {
             ranAtBegin(s);
             s.ended();
             s.began(1, E, R + 1);
         },
         true, true},
        {"run at the begin, rolled back",
         [&](RulesState& s) {
             ranAtBegin(s);
             s.rolledBack();
             s.ended();
         },
         false, false},
        {"rolled back: the next transaction's begin",
         [&](RulesState& s) {
             ranAtBegin(s);
             s.rolledBack();
             s.ended();
             s.began(1, E, R);
         },
         true, false},
        {"DDL of the transaction",
         [&](RulesState& s) {
             ranAtBegin(s);
             s.schemaChanged();
         },
         true, true},
        {"DDL of the transaction, its next write ran them",
         [&](RulesState& s) {
             s.began(1, E - 1, R);
             s.ran(E - 1, R);
             s.schemaChanged();
             s.ran(E, R);
         },
         false, true},
        {"DDL of the transaction, committed with no write after it",
         [&](RulesState& s) {
             s.began(1, E - 1, R);
             s.ran(E - 1, R);
             s.schemaChanged();
             s.ended();
         },
         false, false},
        {"DDL outside a transaction", [](RulesState& s) { s.schemaChanged(); }, false, false},
        {"run in a savepoint rolled back to",
         [&](RulesState& s) {
             ranAtBegin(s);
             s.began(2, E, R);
             s.schemaChanged();
             s.ran(E, R);
             s.rolledBack();
             s.ended();
         },
         true, false},
        {"a savepoint rolled back to, the rules run further out",
         [&](RulesState& s) {
             ranAtBegin(s);
             s.began(2, E, R);
             s.rolledBack();
             s.ended();
         },
         false, true},
        {"run in a savepoint released, the transaction rolled back",
         [&](RulesState& s) {
             s.began(1, E, R);
             s.began(2, E, R);
             s.ran(E, R);
             s.ended();
             s.rolledBack();
             s.ended();
         },
         false, false},
        {"run in a savepoint released, the transaction committed",
         [&](RulesState& s) {
             s.began(1, E, R);
             s.began(2, E, R);
             s.began(3, E, R);
             s.ran(E, R);
             s.ended();
             s.ended();
             s.ended();
             s.began(1, E, R);
         },
         false, true},
        {"committed, the connection opened again",
         [&](RulesState& s) {
             ranAtBegin(s);
             s.ended();
             s.opened();
         },
         false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RulesState s;
        s.opened();
        row.moves(s);
        EXPECT_EQ(s.due(), row.due);
        EXPECT_EQ(s.standFor(E, R), row.stands);
    }
}

// A move the state does not list where it stands is a fault of the store:
// the test build's assert ends the process.
TEST(RulesStateTable, AMoveOutOfOrderFailsItsAssert)
{
#ifndef ORV_LAYER_CHECKS
    GTEST_SKIP() << "the layer's asserts are checked in the test build only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using detail::RulesState;
    struct Move {
        const char* what;
        std::function<void(RulesState&)> run;
    };
    const Move moves[] = {
        {"a savepoint with no transaction", [](RulesState& s) { s.began(2, 1, 1); }},
        {"a transaction begun inside one",
         [](RulesState& s) {
             s.began(1, 1, 1);
             s.began(1, 1, 1);
         }},
        {"rules run outside a transaction", [](RulesState& s) { s.ran(1, 1); }},
        {"a rollback outside a transaction", [](RulesState& s) { s.rolledBack(); }},
        {"an end with nothing begun", [](RulesState& s) { s.ended(); }},
        {"a connection opened inside a transaction",
         [](RulesState& s) {
             s.began(1, 1, 1);
             s.opened();
         }},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        EXPECT_DEATH(
            {
                RulesState s;
                m.run(s);
            },
            "rulesstate.h");
    }
#endif
}

}  // namespace
}  // namespace orv::dao::testing
