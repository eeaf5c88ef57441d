// Behaviour between processes: exclusive opens, row locks, a crashed lock
// holder, counters stepped from two processes at once. Each test forks a
// real second process that talks to the test through pipes.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <unordered_map>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dao/lockfile.h"
#include "platform/dao/store.h"
#include "platform/dao/tests/fixture.h"
#include "platform/testsupport/childprocess.h"

namespace orv::dao::testing {
namespace {

using orv::testing::Child;

// Words the test sends down the pipe. The children that only probe a row loop until Quit, so to
// them Store means "try the edit again"; holdRowOne takes it as the order to write. Where a child
// just waits to start, the test sends a bare 0.
enum Command { Quit = 1, Store = 2 };

// Starts each test from a catalogue whose tblKeyword holds row 1 "Lamp" and row 2 "Chair", with
// WordNum left unset and so null. The handle that fills it is local to the constructor; tests and
// their children open handles of their own.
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
    // Runs a new query at each call, so it shows what is stored now, while a recordset kept from
    // earlier may still hold the row as it was first read.
    Recordset word(Database& db, int id)
    {
        return db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {Value(id)});
    }
};

// In the child: open, hold row 1 in edit, report; on Store write it; on Quit end.
void holdRowOne(Child& c, const std::string& path, bool inTransaction)
{
    Database db = Database::open(path, false, false, defaultConnect());
    // The transaction has to begin before the edit: the lock is then taken inside it, and a kill
    // catches the child with both open.
    if (inTransaction)
        db.beginTrans();
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
    // 0 means the row is held. Tests wait for this report before they try the row themselves;
    // otherwise they could reach it before the child does.
    c.report(errorOf([&] { rs.edit(); }));
    // Anything but Store ends the loop, and the recordset and database then go out of scope. Until
    // a word comes the child sits in receive() with the row still in edit.
    for (int cmd = c.receive(); cmd == Store; cmd = c.receive()) {
        rs.setField("KeyWord", "Lantern");
        c.report(errorOf([&] { rs.update(); }));
    }
}

TEST_F(ProcessTest, EditOfARowHeldByAnotherProcessFailsAndOtherRowsStayEditable)
{
    // The child holds row 1 outside any transaction. Here both an edit and a delete of that row
    // must be refused, while row 2 of the same table can be changed: the lock covers a row, not
    // the table.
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
    // `one` was read before the child wrote "Lantern". The edit, which now gets the row, must read
    // it afresh, so the new text shows without a new recordset.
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
        // Each word but Quit makes one attempt, answered with 0 or the error number. A successful
        // edit is cancelled at once, so the child never keeps the row between two attempts.
        for (int cmd = c.receive(); cmd != Quit; cmd = c.receive())
            c.report(errorOf([&] { rs.edit(); rs.cancelUpdate(); }));
    });
    Database db = openDb();
    Recordset one = word(db, 1);
    one.edit();
    child.send(Store);
    EXPECT_EQ(child.receive(), errc::RowLocked);
    // No field was set since the edit; an update with nothing to write must still free the row.
    one.update();
    child.send(Store);
    EXPECT_EQ(child.receive(), 0);

    // Inside a transaction the lock is held to the commit.
    db.beginTrans();
    one.edit();
    one.setField("KeyWord", "Lantern");
    // The update ends the edit but not the lock, as the refusal below shows: another process must
    // not build on a change that may yet be rolled back.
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
    // Every case gets its own database and recordset, since the last two close them. The second
    // probe runs while both variables are still in scope, so it is the case's own action that must
    // free the row, not a destructor at the end of the round.
    for (const Case& c : cases) {
        Database db = openDb();
        Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
        // With the order by WordID the current row is row 1, the one the child tries.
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
    // The child never gets Quit, so it does not leave holdRowOne and none of its code gives the
    // row back. The edit that was refused just above must now succeed, and the text is still
    // "Lamp" because no Store was sent.
    child.kill();
    EXPECT_EQ(errorOf([&] { one.edit(); }), 0);
    EXPECT_EQ(one.field("KeyWord").toText(), "Lamp");
}

// The killed holder's place is taken by the next process to open the file:
// its rows are still free.
TEST_F(ProcessTest, RowsOfAKilledHolderStayFreeWhenANewcomerTakesItsPlace)
{
    // This handle stays open throughout, so the newcomer joins a lock file already in use, with
    // whatever the killed holder left in it, instead of starting a new one.
    Database db = openDb();
    Child holder([&](Child& c) { holdRowOne(c, path(), false); });
    ASSERT_EQ(holder.receive(), 0);
    holder.kill();
    Child newcomer([&](Child& c) {
        Database other = Database::open(path(), false, false, defaultConnect());
        // Reports once its open is done, then waits, so the row is tried while the newcomer is
        // still there in the dead holder's place.
        c.report(0);
        c.receive();
    });
    ASSERT_EQ(newcomer.receive(), 0);
    Recordset one = word(db, 1);
    EXPECT_EQ(errorOf([&] { one.edit(); }), 0);
    one.cancelUpdate();
    newcomer.send(Quit);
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
        // A shared, an exclusive and a read-only open all meet the same error while the other
        // process is exclusive.
        EXPECT_EQ(errorOf([&] { openDb(); }), errc::InUseExclusively);
        EXPECT_EQ(errorOf([&] { openDb("cat", true); }), errc::InUseExclusively);
        EXPECT_EQ(errorOf([&] { openDb("cat", false, true); }), errc::InUseExclusively);
        child.send(Quit);
        // The child's handle must be gone before the next exclusive open, so its end comes first.
        child.finish();
        EXPECT_EQ(errorOf([&] { openDb("cat", true); }), 0);
    }
    {
        Child child([&](Child& c) {
            // The flags are exclusive, then read-only. Even a handle that only reads keeps an
            // exclusive open out, and with a different error: ExclusiveOpenRefused when others
            // merely have the file open, InUseExclusively when one of them has it to itself.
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
        // Each probe is a new process that opens the file shared and drops the handle at once, so
        // it leaves nothing behind that could sway the next probe.
        Child child([&](Child& c) { c.report(errorOf([&] { Database::open(path(), false, false, defaultConnect()); })); });
        return child.receive();
    };
    EXPECT_EQ(probe(), errc::InUseExclusively);
    exclusive.close();
    // The first exclusive handle is closed but `second` is exclusive too. The process's claim has
    // to last until the last such handle goes; giving it up at the first close would let the probe
    // in.
    EXPECT_EQ(probe(), errc::InUseExclusively);
    second.close();
    EXPECT_EQ(probe(), 0);  // only shared handles remain
}

TEST_F(ProcessTest, DynasetShowsAnotherProcesssChangeWhenItMovesThere)
{
    Database db = openDb();
    // Read before the child's change, with row 1 current. The move to row 2 below must fetch that
    // row as it is then stored, not as it was when the recordset was opened.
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
    // Has the handle look at the table's columns before the change, so that anything it remembers
    // of them is out of date once the child has added one.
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
    // The new column's limit must be known as well as its name: "abcd" is four characters against
    // TEXT (3), and "extra" finds the column whatever its case. The refused value leaves the edit
    // open, so "abc", exactly at the limit, can still be set and stored.
    EXPECT_EQ(errorOf([&] { rs.setField("extra", "abcd"); }), errc::TextTooLong);
    rs.setField("Extra", "abc");
    rs.update();
}

TEST_F(ProcessTest, CounterStepsFromTwoProcessesNeverHandOutOneIdTwice)
{
    constexpr int steps = 150;
    Child child([&](Child& c) {
        Database db = Database::open(path(), false, false, defaultConnect());
        // The database is opened before this wait, so that once released the two processes step
        // the counter side by side and not one after the other.
        c.receive();  // start together
        for (int i = 0; i < steps; ++i)
            c.report(db.stepCounter("ChoiceNumber"));
    });
    Database db = openDb();
    std::vector<int> mine;
    child.send(0);
    for (int i = 0; i < steps; ++i)
        mine.push_back(db.stepCounter("ChoiceNumber"));
    // The child's numbers are collected only after this process has done its own steps; reading
    // them in between would slow the race down. With 150 steps each, 300 different numbers running
    // from 1 to 300 leave room for neither a repeat nor a gap.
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
    // Run by both processes, each passing its own `seen`: the child reports the number through the
    // pipe, the test puts it in its set. It is called after the update, so a number counts only
    // once its row is stored.
    auto addRows = [&](Database& db, const std::function<void(int)>& seen) {
        Recordset rs = db.openRecordset("SELECT * FROM tblModelPoints WHERE PointID = 0");
        for (int i = 0; i < rows; ++i) {
            rs.addNew();
            // The engine's number can be read right after addNew, before the row is stored. It is
            // also written into PointAbbrev, number 17 giving "p17", so the check at the end can
            // tell a row stored under another number than the one its writer saw.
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

// ---------------------------------------------------------------- lost updates

TEST_F(ProcessTest, EditInsideATransactionReadsWhatAnotherProcessStoredSinceTheRecordsetWasRead)
{
    Database db = openDb();
    Recordset rs = word(db, 1);  // read before the other process's change
    // Shows that `rs` really holds the old row: WordNum is null here, and the child sets it to 10
    // next.
    EXPECT_TRUE(rs.field("WordNum").isNull());
    Child child([&](Child& c) {
        Database other = Database::open(path(), false, false, defaultConnect());
        Recordset one = other.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
        one.edit();
        one.setField("WordNum", 10);
        one.update();
        c.report(0);
    });
    ASSERT_EQ(child.receive(), 0);
    ASSERT_TRUE(child.finish());

    db.beginTrans();
    // The edit must read the row again inside the transaction, giving 10 + 1 = 11. Were the row
    // kept as first read, the update would store a number built on the null and the child's 10
    // would be gone.
    rs.edit();
    rs.setField("WordNum", rs.field("WordNum").toInt() + 1);
    rs.update();
    db.commitTrans();
    EXPECT_EQ(word(db, 1).field("WordNum").toInt(), 11) << "the other process's change was lost";
}

// The database lives in a memory-backed folder, so 4,000 commits take seconds.
TEST(ManyProcesses, EightProcessesIncrementingOneRowInTransactionsLoseNothing)
{
    // Eight processes of 500 steps each must leave exactly 4,000 in row 1's WordNum, which starts
    // at 0; each increment lost to another process lowers the sum by one.
    constexpr int processes = 8;
    constexpr int steps = 500;
    orv::testing::TempDir dir(orv::testing::memoryFolder());
    const std::string path = dir.windowsPath() + "\\cat";
    {
        Database db = Database::create(path, defaultConnect());
        db.execute(schemaText("tblKeyword"));
        Recordset rs = db.openRecordset("tblKeyword");
        for (int id : {1, 2}) {
            rs.addNew();
            rs.setField("WordID", id);
            rs.setField("KeyWord", id == 1 ? "Lamp" : "Chair");
            rs.setField("WordNum", 0);
            rs.update();
        }
    }
    std::vector<std::unique_ptr<Child>> children;
    for (int p = 0; p < processes; ++p)
        children.push_back(std::make_unique<Child>([&](Child& c) {
            // Opened before the start signal, so that the opens are not part of the race.
            Database db = Database::open(path, false, false, defaultConnect());
            Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
            c.receive();  // start together
            for (int i = 0; i < steps; ++i) {
                // A reader outside any transaction meets the others' commits.
                if (db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2").field("KeyWord").toText() != "Chair")
                    throw std::runtime_error("row 2 read wrong");
                // Nothing in this loop is retried. A process that finds others writing has to wait
                // its turn, because a refused edit or commit would throw out of the loop and the
                // child would never report its steps.
                Transaction t(db);
                // `rs` was opened before the loop, and the other processes have changed the row
                // since. The new number is right only because the edit reads the row as it now
                // stands within this transaction.
                rs.edit();
                rs.setField("WordNum", rs.field("WordNum").toInt() + 1);
                rs.update();
                t.commit();
            }
            c.report(steps);
        }));
    for (auto& c : children)
        c->send(0);
    for (auto& c : children) {
        EXPECT_EQ(c->receive(), steps);
        EXPECT_TRUE(c->finish());
    }
    Database db = Database::open(path, false, false, defaultConnect());
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1").field("WordNum").toInt(),
              processes * steps);
    EXPECT_TRUE(db.integrityProblems().empty());
}

// ---------------------------------------------------------------- lock slots

// Two table names whose rows share lock slots (found by search, so the test
// follows the mapping whatever it is).
std::pair<std::string, std::string> namesSharingSlots()
{
    // Remembers the first name seen for each slot and stops at the first name to land on a slot
    // already taken. The slots are finite in number, so the loop must end. Row id 1 is used
    // because CollidingRows gives each of its tables one row with that key.
    std::unordered_map<std::uint64_t, std::string> seen;
    for (int i = 0;; ++i) {
        const std::string name = "tblc" + std::to_string(i);
        const std::uint64_t slot = detail::LockFile::rowSlot(detail::LockFile::nameHash(name), 1);
        auto [it, fresh] = seen.emplace(slot, name);
        if (!fresh)
            return {it->second, name};
    }
}

TEST(LockSlots, StayInTheirByteRangeAndDifferForRowsOfOneTable)
{
    // Ids at the edges of 32 and 64 bits, zero and negatives: whatever the id, its slot must stay
    // between FirstRowSlot and LastRowSlot.
    const std::int64_t ids[] = {0, 1, -1, 2147483647, -2147483647 - 1, 4294967295LL, 4294967296LL,
                                9223372036854775807LL};
    for (const char* table : {"", "tblkeyword", "tblparams", "a very long table name with blanks"}) {
        SCOPED_TRACE(table);
        const std::uint64_t h = detail::LockFile::nameHash(table);
        for (std::int64_t id : ids) {
            const std::uint64_t slot = detail::LockFile::rowSlot(h, id);
            EXPECT_GE(slot, detail::LockFile::FirstRowSlot) << id;
            EXPECT_LE(slot, detail::LockFile::LastRowSlot) << id;
        }
        std::set<std::uint64_t> rowSlots;
        for (std::int64_t id : {0LL, 1LL, -1LL, 2147483647LL, -2147483648LL, 65536LL})
            rowSlots.insert(detail::LockFile::rowSlot(h, id));
        // Six ids within the 32-bit range, three of them positive, must get six different slots;
        // two that met would make an edit of one row block the other. Ids beyond that range are
        // held only to the bounds checked above.
        EXPECT_EQ(rowSlots.size(), 6u);
    }
    // A slot is used as a byte position in the lock file, and file offsets are signed 64-bit
    // numbers, so a larger one could not be locked.
    EXPECT_LE(detail::LockFile::LastRowSlot, static_cast<std::uint64_t>(INT64_MAX));
}

// The table of rows held in edit, beside a map doing the same: keys that
// share a home or a run (neighbouring row ids, ids 2^32 apart, powers of two
// apart, two tables), erased in an order that leaves gaps inside runs and
// across the array's end, found or missed as the map finds them.
TEST(LockSlots, TheHeldRowsTableFindsWhatAMapFindsAfterAnyErasures)
{
    using Table = detail::FlatTable<detail::RowKey, int, detail::RowKeyPlace>;
    // Each pattern turns a number from 0 to 3999 into a key of its own. "2^32 apart" makes 7,
    // 4294967303 and so on, alike in their low 32 bits; "two tables" makes 4 and 5 into id 2 of
    // tables 0 and 1, keys that differ only by table.
    struct Pattern {
        const char* name;
        std::function<detail::RowKey(int)> key;
    } patterns[] = {
        {"neighbours", [](int i) { return detail::RowKey{1, i}; }},
        {"2^32 apart", [](int i) { return detail::RowKey{1, 7 + (std::int64_t(i) << 32)}; }},
        {"1024 apart", [](int i) { return detail::RowKey{2, std::int64_t(i) * 1024}; }},
        {"two tables", [](int i) { return detail::RowKey{i % 2, i / 2}; }},
        {"negative", [](int i) { return detail::RowKey{3, -1 - i}; }},
    };
    // A fixed seed: a failure comes back with the same keys in the same order.
    std::mt19937 random(7);
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(p.name);
        Table table;
        std::unordered_map<detail::RowKey, int, detail::RowKeyHash> model;
        // Round 1 goes on with the table as round 0 left it, gaps included. The table is cleared
        // after round 1, so round 2 shows that a cleared one can be filled again.
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 3000; ++i) {
                // 3,000 draws from 4,000 keys repeat some and miss others, so erasures also meet
                // absent keys and insertions also meet present ones.
                const detail::RowKey k = p.key(static_cast<int>(random() % 4000));
                if (random() % 3 == 0) {
                    table.erase(k);
                    model.erase(k);
                } else {
                    // Gives the place of the value and whether the key is new. The check against
                    // the map must come before the map is written below, which would make every
                    // key look present.
                    auto [v, fresh] = table.tryEmplace(k);
                    EXPECT_EQ(fresh, model.find(k) == model.end());
                    *v = i;
                    model[k] = i;
                }
            }
            ASSERT_EQ(table.size(), model.size());
            // Goes through all 4,000 keys, not just those drawn: an erased or never inserted key
            // must be missed, and a key beyond a gap left by an erasure must still be found.
            for (int i = 0; i < 4000; ++i) {
                const detail::RowKey k = p.key(i);
                const int* v = table.find(k);
                const auto it = model.find(k);
                ASSERT_EQ(v != nullptr, it != model.end()) << i;
                if (v) {
                    EXPECT_EQ(*v, it->second) << i;
                }
            }
            if (round == 1) {
                table.clear();
                model.clear();
                // A test that fails for every entry can hold for all of them only if there are
                // none, so this proves that the table is empty.
                EXPECT_TRUE(table.allOf([](const auto&, const auto&) { return false; }));
            }
        }
    }
}

// Two tables with one row each, X = 1, whose names were picked so that both rows fall on the same
// lock slot. The slot must stay held as long as either row is, and to another process holding one
// row looks like holding both.
class CollidingRows : public ProcessTest {
protected:
    explicit CollidingRows(std::pair<std::string, std::string> names = namesSharingSlots())
    {
        std::tie(first, second) = names;
        Database db = openDb();
        for (const std::string& t : {first, second}) {
            db.execute("CREATE TABLE [" + t + "] ( [X] INTEGER, [Y] INTEGER, CONSTRAINT PK PRIMARY KEY ([X]) )");
            Recordset rs = db.openRecordset(t);
            rs.addNew();
            rs.setField("X", 1);
            rs.update();
        }
    }
    // In a second process: the error an Edit of each table's row meets.
    std::pair<int, int> probe()
    {
        // Opens, tries the first table's row and then the second's, and closes, all in a new
        // process; the pair keeps that order. (0, 0) means both rows were free.
        Child child([&](Child& c) {
            Database db = Database::open(path(), false, false, defaultConnect());
            for (const std::string& t : {first, second}) {
                Recordset rs = db.openRecordset(t);
                c.report(errorOf([&] { rs.edit(); rs.cancelUpdate(); }));
            }
        });
        const int a = child.receive();
        return {a, child.receive()};
    }
    // Rows of both tables held here: each way of releasing the first leaves
    // the shared slot held for the second.
    void expectEachRowHeldUntilItsOwnRelease()
    {
        Database db = openDb();
        Recordset a = db.openRecordset(first);
        Recordset b = db.openRecordset(second);
        // The actions work on `a`, which is already in edit when they run. In the last one the
        // transaction begins after the edit, so a lock taken before beginTrans must still be given
        // up at the commit.
        struct Way {
            const char* what;
            std::function<void()> release;
        } ways[] = {
            {"cancel", [&] { a.cancelUpdate(); }},
            {"update", [&] { a.setField("Y", 2); a.update(); }},
            {"in a transaction", [&] { db.beginTrans(); a.setField("Y", 3); a.update(); db.commitTrans(); }},
        };
        for (const Way& w : ways) {
            SCOPED_TRACE(w.what);
            a.edit();
            // The second edit needs a slot this process already holds. It must succeed, and both
            // holds must count: if the slot were freed at the first release, `b` would be left
            // unguarded.
            b.edit();
            w.release();
            // Both rows share the slot: the other process is refused both while b is held.
            EXPECT_EQ(probe(), std::make_pair(errc::RowLocked, errc::RowLocked));
            b.cancelUpdate();
            EXPECT_EQ(probe(), std::make_pair(0, 0));
        }
    }
    std::string first, second;
};

TEST_F(CollidingRows, ReleasingOneRowLeavesTheOtherHeldInOneProcess)
{
    expectEachRowHeldUntilItsOwnRelease();
}

TEST_F(CollidingRows, ARefusedEditInAnotherProcessLeavesTheRowHeld)
{
    Database db = openDb();
    Recordset a = db.openRecordset(first);
    a.edit();
    // The other process is refused the colliding row, cancels and closes:
    // the row held here stays held.
    EXPECT_EQ(probe(), std::make_pair(errc::RowLocked, errc::RowLocked));
    // The second probe is the one that matters. The first one's process has by now been refused
    // and has closed its handles, and that must not have cleared the slot held here.
    EXPECT_EQ(probe(), std::make_pair(errc::RowLocked, errc::RowLocked));
    a.cancelUpdate();
    EXPECT_EQ(probe(), std::make_pair(0, 0));
}

// ---------------------------------------------------------------- row locks through fcntl

// Where the lock file cannot be shared as memory (network file systems) each
// row is locked with a call on its lock byte. The switch is set before the
// fixture opens the file, and the child processes inherit it.
struct RowLocksThroughFcntl {
    RowLocksThroughFcntl() { ::setenv("ORVANTA_ROW_LOCKS", "fcntl", 1); }
    ~RowLocksThroughFcntl() { ::unsetenv("ORVANTA_ROW_LOCKS"); }
};

// The order of the bases matters: the switch is built first, before CollidingRows opens the
// database in its constructor, and destroyed last, after the fixture is gone. The other way round
// the fixture would open the file before the switch was set.
class CollidingRowsThroughFcntl : private RowLocksThroughFcntl, public CollidingRows {};

std::uintmax_t lockFileSize(const orv::testing::TempDir& dir)
{
    // Finds the lock file by its ending, as in "cat.mdb-lock", so a database has to be open when
    // this is called.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        if (e.path().filename().string().ends_with("-lock"))
            return e.file_size();
    // The failure is needed beside the 0: a caller that expects a small file would take 0 for a
    // pass.
    ADD_FAILURE() << "no lock file";
    return 0;
}

TEST_F(ProcessTest, TheLockFileHoldsTheSharedTableOnALocalFileSystem)
{
    Database db = openDb();
    // With the shared table the file has at least the table's size; the fcntl test below expects
    // the opposite. Together they show that the switch really changes how rows are locked.
    EXPECT_GE(lockFileSize(dir), detail::LockFile::TableBytes);
}

TEST_F(CollidingRowsThroughFcntl, RowLocksHoldAcrossProcessesAndSharedSlotsStayHeld)
{
    {
        Database db = openDb();  // the lock file lasts while the database is open
        EXPECT_LT(lockFileSize(dir), detail::LockFile::TableBytes);  // no table in the file, its record only
    }
    expectEachRowHeldUntilItsOwnRelease();
}

TEST_F(CollidingRowsThroughFcntl, AKilledHolderFreesItsRows)
{
    Child holder([&](Child& c) {
        Database db = Database::open(path(), false, false, defaultConnect());
        Recordset rs = db.openRecordset(first);
        // The holder takes the first table's row alone, yet the probe is refused both, since they
        // share a lock byte. After the kill both must be free, though the holder never cancelled
        // its edit.
        c.report(errorOf([&] { rs.edit(); }));
        c.receive();
    });
    ASSERT_EQ(holder.receive(), 0);
    EXPECT_EQ(probe(), std::make_pair(errc::RowLocked, errc::RowLocked));
    holder.kill();
    EXPECT_EQ(probe(), std::make_pair(0, 0));
}

// ---------------------------------------------------------------- killed writers

// A writer killed at 20 points of its work, chosen by a seeded generator and
// counted in steps it reports (so the points do not depend on timing). Each
// transaction adds three rows of one group and edits a row: after the kill
// the file opens, is sound, every group is whole, and another process can
// lock every row and write.
TEST_F(ProcessTest, WriterKilledAtAnyPointLeavesASoundFileAndNoLocks)
{
    std::mt19937 random(20260117);
    // A transaction reports five times: three rows, the edit, the commit. With k = 7 the first is
    // committed and at least two rows of the second were added before the kill, so that second
    // group must turn up whole or not at all.
    std::uniform_int_distribution<int> stepsBeforeKill(1, 40);
    int nextId = 100;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int k = stepsBeforeKill(random);
        {
            Child writer([&](Child& c) {
                Database db = Database::open(path(), false, false, defaultConnect());
                Recordset rs = db.openRecordset("tblKeyword");
                // Row 2 is edited in each transaction as well, so a kill can also strike while an
                // existing row is locked and changed.
                Recordset two = word(db, 2);
                for (int id = nextId;; id += 3) {
                    Transaction t(db);
                    for (int j = 0; j < 3; ++j) {
                        rs.addNew();
                        rs.setField("WordID", id + j);
                        rs.setField("KeyWord", "group" + std::to_string(id));
                        // Flags carries the group's first id, so the rows of one transaction can
                        // be counted together afterwards.
                        rs.setField("Flags", id);
                        rs.update();
                        c.report(1);
                    }
                    two.edit();
                    two.setField("WordNum", id);
                    two.update();
                    c.report(1);
                    t.commit();
                    c.report(1);
                }
            });
            for (int i = 0; i < k; ++i)
                ASSERT_EQ(writer.receive(), 1);
            writer.kill();
        }
        // Gives the next round ids far above those this writer could have reached, so groups of
        // different rounds do not run into each other's keys.
        nextId += 100000;

        Database db = openDb();
        // Compared with an empty list, not just tested for emptiness, so a failure prints the
        // problems found.
        EXPECT_EQ(db.integrityProblems(), std::vector<std::string>{});
        std::map<int, int> groups;  // rows of each transaction's group
        for (Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID >= 100"); !rs.eof(); rs.moveNext())
            ++groups[rs.field("Flags").toInt()];
        // A group of one or two rows would be part of a transaction that was never finished. A
        // group lost whole is not in the map and is no error. Groups of earlier rounds are counted
        // again each time.
        for (const auto& [group, rows] : groups)
            EXPECT_EQ(rows, 3) << "group " << group;
        // Closed before the child starts, so the child opens the file with no handle of this
        // process beside it.
        db.close();

        Child other([&](Child& c) {
            Database db2 = Database::open(path(), false, false, defaultConnect());
            int refused = 0;
            Recordset all = db2.openRecordset("tblKeyword");
            // Tries every row of the table, rows 1 and 2 included, and counts those that cannot be
            // edited; a lock left by the dead writer shows as a count above 0.
            for (; !all.eof(); all.moveNext())
                refused += errorOf([&] { all.edit(); all.cancelUpdate(); }) != 0;
            // Proves that the file can be written too: a failure here throws before the report, so
            // the test would not receive its 0.
            db2.stepCounter("ChoiceNumber");
            c.report(refused);
        });
        EXPECT_EQ(other.receive(), 0);
    }
}

}  // namespace
}  // namespace orv::dao::testing
