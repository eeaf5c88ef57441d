// Behaviour between processes: exclusive opens, row locks, a crashed lock
// holder, counters stepped from two processes at once. Each test forks a
// real second process that talks to the test through pipes.

#include <csignal>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dao/tests/fixture.h"

namespace orv::dao::testing {
namespace {

// A forked process running `body`. The two sides exchange small integers:
// the child reports results, the parent sends commands.
class Child {
public:
    explicit Child(const std::function<void(Child&)>& body)
    {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            out_ = up[1];
            in_ = down[0];
            try {
                body(*this);
            } catch (...) {
                report(-1);
            }
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        in_ = up[0];
        out_ = down[1];
    }
    ~Child()
    {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(in_);
        ::close(out_);
    }

    void report(int v) { send(v); }
    void send(int v)
    {
        if (::write(out_, &v, sizeof v) != sizeof v)
            ::_exit(3);
    }
    int receive()
    {
        int v = -999;
        if (::read(in_, &v, sizeof v) != sizeof v)
            return -999;  // the other side is gone
        return v;
    }
    void kill()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }
    void finish()
    {
        ::waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    bool reaped_ = false;
};

enum Command { Quit = 1, Store = 2 };

class ProcessTest : public DaoTest {
protected:
    ProcessTest()
    {
        Database db = createDb();
        createTables(db, {"tblKeyword", "tblParams"});
        Recordset rs = db.openRecordset("tblKeyword");
        for (int id : {1, 2}) {
            rs.addNew();
            rs.setField("WordID", id);
            rs.setField("KeyWord", id == 1 ? "Lamp" : "Chair");
            rs.update();
        }
    }
    Recordset word(Database& db, int id)
    {
        return db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {Value(id)});
    }
};

// In the child: open, hold row 1 in edit, report; on Store write it; on Quit end.
void holdRowOne(Child& c, const std::string& path, bool inTransaction)
{
    Database db = Database::open(path, false, false, defaultConnect());
    if (inTransaction)
        db.beginTrans();
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
    c.report(errorOf([&] { rs.edit(); }));
    for (int cmd = c.receive(); cmd == Store; cmd = c.receive()) {
        rs.setField("KeyWord", "Lantern");
        c.report(errorOf([&] { rs.update(); }));
    }
}

TEST_F(ProcessTest, EditOfARowHeldByAnotherProcessFailsAndOtherRowsStayEditable)
{
    Child child([&](Child& c) { holdRowOne(c, path(), false); });
    ASSERT_EQ(child.receive(), 0);

    Database db = openDb();
    Recordset one = word(db, 1);
    EXPECT_EQ(errorOf([&] { one.edit(); }), errc::RowLocked);
    EXPECT_EQ(errorOf([&] { one.deleteRecord(); }), errc::RowLocked);
    Recordset two = word(db, 2);
    two.edit();
    two.setField("KeyWord", "Stool");
    two.update();

    // The holder's edit is intact and stores; then the row is free.
    child.send(Store);
    EXPECT_EQ(child.receive(), 0);
    child.send(Quit);
    child.finish();
    one.edit();
    EXPECT_EQ(one.field("KeyWord").toText(), "Lantern");
    one.cancelUpdate();
    EXPECT_EQ(word(db, 2).field("KeyWord").toText(), "Stool");
}

TEST_F(ProcessTest, RowLockLastsUntilUpdateThenFreesTheRow)
{
    Child child([&](Child& c) {
        Database db = Database::open(path(), false, false, defaultConnect());
        Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
        for (int cmd = c.receive(); cmd != Quit; cmd = c.receive())
            c.report(errorOf([&] { rs.edit(); rs.cancelUpdate(); }));
    });
    Database db = openDb();
    Recordset one = word(db, 1);
    one.edit();
    child.send(Store);
    EXPECT_EQ(child.receive(), errc::RowLocked);
    one.update();
    child.send(Store);
    EXPECT_EQ(child.receive(), 0);

    // Inside a transaction the lock is held to the commit.
    db.beginTrans();
    one.edit();
    one.setField("KeyWord", "Lantern");
    one.update();
    child.send(Store);
    EXPECT_EQ(child.receive(), errc::RowLocked);
    db.commitTrans();
    child.send(Store);
    EXPECT_EQ(child.receive(), 0);
    child.send(Quit);
}

TEST_F(ProcessTest, EveryWayOfLeavingAnEditFreesTheRowForAnotherProcess)
{
    Child child([&](Child& c) {
        Database db = Database::open(path(), false, false, defaultConnect());
        Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
        for (int cmd = c.receive(); cmd != Quit; cmd = c.receive())
            c.report(errorOf([&] { rs.edit(); rs.cancelUpdate(); }));
    });
    struct Case {
        const char* how;
        std::function<void(Database&, Recordset&)> leave;
    } cases[] = {
        {"update", [](Database&, Recordset& rs) { rs.update(); }},
        {"cancel", [](Database&, Recordset& rs) { rs.cancelUpdate(); }},
        {"move", [](Database&, Recordset& rs) { rs.moveNext(); }},
        {"find", [](Database&, Recordset& rs) { rs.findFirst("WordID = 2"); }},
        {"close recordset", [](Database&, Recordset& rs) { rs.close(); }},
        {"close database", [](Database& db, Recordset&) { db.close(); }},
    };
    for (const Case& c : cases) {
        Database db = openDb();
        Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
        rs.edit();
        child.send(Store);
        EXPECT_EQ(child.receive(), errc::RowLocked) << c.how;
        c.leave(db, rs);
        child.send(Store);
        EXPECT_EQ(child.receive(), 0) << c.how;
    }
    child.send(Quit);
}

TEST_F(ProcessTest, KilledLockHolderFreesItsLock)
{
    Child child([&](Child& c) { holdRowOne(c, path(), true); });
    ASSERT_EQ(child.receive(), 0);
    Database db = openDb();
    Recordset one = word(db, 1);
    EXPECT_EQ(errorOf([&] { one.edit(); }), errc::RowLocked);
    child.kill();
    EXPECT_EQ(errorOf([&] { one.edit(); }), 0);
    EXPECT_EQ(one.field("KeyWord").toText(), "Lamp");
}

TEST_F(ProcessTest, ExclusiveOpensAgainstAnotherProcess)
{
    {
        Child child([&](Child& c) {
            Database db = Database::open(path(), true, false, defaultConnect());
            c.report(0);
            c.receive();
        });
        ASSERT_EQ(child.receive(), 0);
        EXPECT_EQ(errorOf([&] { openDb(); }), errc::InUseExclusively);
        EXPECT_EQ(errorOf([&] { openDb("cat", true); }), errc::InUseExclusively);
        EXPECT_EQ(errorOf([&] { openDb("cat", false, true); }), errc::InUseExclusively);
        child.send(Quit);
        child.finish();
        EXPECT_EQ(errorOf([&] { openDb("cat", true); }), 0);
    }
    {
        Child child([&](Child& c) {
            Database db = Database::open(path(), false, true, defaultConnect());
            c.report(0);
            c.receive();
        });
        ASSERT_EQ(child.receive(), 0);
        EXPECT_EQ(errorOf([&] { openDb("cat", true); }), errc::ExclusiveOpenRefused);
        Database shared;
        EXPECT_EQ(errorOf([&] { shared = openDb(); }), 0);
        // The refused exclusive open left this process's shared hold in place.
        EXPECT_EQ(errorOf([&] { word(shared, 1).field("KeyWord"); }), 0);
        child.send(Quit);
    }
}

TEST_F(ProcessTest, HandlesOfOneProcessNeverBlockEachOther)
{
    Database exclusive = openDb("cat", true);
    Database shared;
    EXPECT_EQ(errorOf([&] { shared = openDb(); }), 0);
    Database second;
    EXPECT_EQ(errorOf([&] { second = openDb("cat", true); }), 0);

    // While any of them is exclusive, another process is kept out.
    auto probe = [&] {
        Child child([&](Child& c) { c.report(errorOf([&] { Database::open(path(), false, false, defaultConnect()); })); });
        return child.receive();
    };
    EXPECT_EQ(probe(), errc::InUseExclusively);
    exclusive.close();
    EXPECT_EQ(probe(), errc::InUseExclusively);
    second.close();
    EXPECT_EQ(probe(), 0);  // only shared handles remain
}

TEST_F(ProcessTest, DynasetShowsAnotherProcesssChangeWhenItMovesThere)
{
    Database db = openDb();
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
    Child child([&](Child& c) {
        Database other = Database::open(path(), false, false, defaultConnect());
        Recordset two = other.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2");
        two.edit();
        two.setField("KeyWord", "Stool");
        two.update();
        c.report(0);
    });
    ASSERT_EQ(child.receive(), 0);
    rs.moveNext();
    EXPECT_EQ(rs.field("KeyWord").toText(), "Stool");
}

TEST_F(ProcessTest, ColumnAddedByAnotherProcessShowsInTheNextRecordset)
{
    Database db = openDb();
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword").fieldNames().size(), 4u);
    Child child([&](Child& c) {
        Database other = Database::open(path(), false, false, defaultConnect());
        other.execute("ALTER TABLE tblKeyword ADD  COLUMN [Extra] TEXT (3)");
        c.report(0);
    });
    ASSERT_EQ(child.receive(), 0);
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword");
    EXPECT_EQ(rs.fieldNames().size(), 5u);
    rs.edit();
    EXPECT_EQ(errorOf([&] { rs.setField("extra", "abcd"); }), errc::TextTooLong);
    rs.setField("Extra", "abc");
    rs.update();
}

TEST_F(ProcessTest, CounterStepsFromTwoProcessesNeverHandOutOneIdTwice)
{
    constexpr int steps = 150;
    Child child([&](Child& c) {
        Database db = Database::open(path(), false, false, defaultConnect());
        c.receive();  // start together
        for (int i = 0; i < steps; ++i)
            c.report(db.stepCounter("ChoiceNumber"));
    });
    Database db = openDb();
    std::vector<int> mine;
    child.send(0);
    for (int i = 0; i < steps; ++i)
        mine.push_back(db.stepCounter("ChoiceNumber"));
    std::set<int> all(mine.begin(), mine.end());
    for (int i = 0; i < steps; ++i)
        all.insert(child.receive());
    EXPECT_EQ(all.size(), 2u * steps);
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 2 * steps);
}

TEST_F(ProcessTest, EngineNumbersTakenByTwoProcessesAtOnceDiffer)
{
    constexpr int rows = 60;
    {
        Database db = openDb();
        createTables(db, {"tblModelPoints"});
    }
    auto addRows = [&](Database& db, const std::function<void(int)>& seen) {
        Recordset rs = db.openRecordset("SELECT * FROM tblModelPoints WHERE PointID = 0");
        for (int i = 0; i < rows; ++i) {
            rs.addNew();
            const int id = rs.field("PointID").toInt();
            rs.setField("PointAbbrev", "p" + std::to_string(id));
            rs.update();
            seen(id);
        }
    };
    Child child([&](Child& c) {
        Database db = Database::open(path(), false, false, defaultConnect());
        c.receive();
        addRows(db, [&](int id) { c.report(id); });
    });
    Database db = openDb();
    std::set<int> ids;
    child.send(0);
    addRows(db, [&](int id) { ids.insert(id); });
    for (int i = 0; i < rows; ++i)
        ids.insert(child.receive());
    EXPECT_EQ(ids.size(), 2u * rows);
    // Each row was stored under the number its writer read at AddNew.
    Recordset all = db.openRecordset("tblModelPoints");
    EXPECT_EQ(all.recordCount(), 2 * rows);
    for (; !all.eof(); all.moveNext())
        EXPECT_EQ(all.field("PointAbbrev").toText(), "p" + std::to_string(all.field("PointID").toInt()));
}

}  // namespace
}  // namespace orv::dao::testing
