// Writers of several processes: the order they are let in, two databases
// whose writer locks two processes take crosswise, reads that never wait for
// the file's lock once the rows are read, and the files left beside a
// database. Each test runs real second processes.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "authoring/schema/blank.h"
#include "platform/dao/tests/fixture.h"
#include "platform/dao/writelock.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/sqlitetool.h"

namespace orv::dao::testing {
namespace {

using orv::testing::Child;
using orv::testing::sqliteTool;
namespace fs = std::filesystem;

// A counter every forked process shares: the order of events across them.
class SharedSequence {
public:
    SharedSequence()
    {
        void* p = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::runtime_error("mmap");
        next_ = new (p) std::atomic<int>(0);
    }
    ~SharedSequence() { ::munmap(next_, sizeof(std::atomic<int>)); }
    int take() { return next_->fetch_add(1); }

private:
    std::atomic<int>* next_;
};

class Writers : public DaoTest {
protected:
    Writers()
    {
        Database db = createDb();
        createTables(db, {"tblKeyword", "tblParams"});
    }
    std::vector<std::string> filesBeside() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Eight processes write in turns; each records, on one sequence shared by
// all, when it asked for the writer lock and when it got it. A request is
// overtaken by every request that asked after it and got the lock before it.
// A fair line lets none be overtaken by more than the seven others, except
// a request whose process the machine put aside between taking its number
// and drawing its place in line (on a busy machine that can be any of
// them, now and then): at most a few are late so. A line in the kernel's
// order leaves 11 to 30 of the 200 late, quiet machine or busy.
TEST_F(Writers, EightWritersAreLetInInTheOrderTheyAsked)
{
    constexpr int processes = 8;
    constexpr int rounds = 25;
    SharedSequence sequence;
    std::vector<std::unique_ptr<Child>> children;
    for (int p = 0; p < processes; ++p)
        children.push_back(std::make_unique<Child>([&, p](Child& c) {
            Database db = Database::open(path(), false, false, defaultConnect());
            Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 0");
            c.receive();  // start together
            for (int r = 0; r < rounds; ++r) {
                const int asked = sequence.take();
                Transaction t(db);
                const int got = sequence.take();
                rs.addNew();
                rs.setField("WordID", p * 1000 + r);
                rs.setField("Flags", asked);
                rs.setField("WordNum", got);
                rs.update();
                t.commit();
            }
            c.report(rounds);
        }));
    for (auto& c : children)
        c->send(0);
    for (auto& c : children) {
        EXPECT_EQ(c->receive(), rounds);
        EXPECT_TRUE(c->finish());
    }
    struct Request {
        int asked, got;
    };
    std::vector<Request> requests;
    Database db = openDb();
    for (Recordset rs = db.openRecordset("tblKeyword"); !rs.eof(); rs.moveNext())
        requests.push_back({rs.field("Flags").toInt(), rs.field("WordNum").toInt()});
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(processes * rounds));
    int late = 0;
    for (const Request& a : requests) {
        int overtaken = 0;
        for (const Request& b : requests)
            overtaken += b.asked > a.asked && b.got < a.got;
        late += overtaken > processes - 1;
    }
    EXPECT_LE(late, processes / 2) << "of " << processes * rounds << " requests";
}

// Two processes each hold one database's writer lock and then ask for the
// other's: one of them is refused with the lock error, rolls back, and the
// other finishes; so too when one database's lock file was cut short after
// both took their locks (both have read both databases since). The answers
// are waited for within a bound that only ends a wait that would never end.
TEST_F(Writers, CrossedWriterLocksOfTwoDatabasesEndWithOneRefusal)
{
    {
        Database second = createDb("other");
        createTables(second, {"tblKeyword"});
    }
    auto crosswise = [&](Child& c, const std::string& first, const std::string& then) {
        Database a = Database::open(first, false, false, defaultConnect());
        Database b = Database::open(then, false, false, defaultConnect());
        Transaction ta(a);
        Recordset ra = a.openRecordset("tblKeyword");
        ra.addNew();
        ra.setField("WordID", 1);
        ra.setField("KeyWord", first);
        ra.update();
        c.report(0);
        c.receive();
        const int refused = errorOf([&] {
            (void)b.openRecordset("tblKeyword").eof();  // read first: a cut is met here
            Transaction tb(b);
            Recordset rb = b.openRecordset("tblKeyword");
            rb.addNew();
            rb.setField("WordID", 2);
            rb.setField("KeyWord", first);
            rb.update();
            tb.commit();
        });
        if (refused == 0)
            ta.commit();
        c.report(refused);
    };
    for (const char* cut : {"", "other.mdb-lock", "cat.mdb-lock"}) {
        SCOPED_TRACE(*cut ? std::string("cut: ") + cut : "no cut");
        {
            Child one([&](Child& c) { crosswise(c, path("cat"), path("other")); });
            Child two([&](Child& c) { crosswise(c, path("other"), path("cat")); });
            ASSERT_EQ(one.receive(), 0);
            ASSERT_EQ(two.receive(), 0);
            if (*cut) {
                ASSERT_TRUE(runProgram({"truncate", "-s", "0", (dir.path() / cut).string()}));
            }
            one.send(0);
            two.send(0);
            const auto a = one.receiveWithin(std::chrono::seconds(60));
            const auto b = two.receiveWithin(std::chrono::seconds(60));
            ASSERT_TRUE(a && b) << "no answer: " << a.has_value() << " " << b.has_value();
            EXPECT_TRUE((*a == 0 && *b == errc::CouldNotUpdateLocked) || (*a == errc::CouldNotUpdateLocked && *b == 0))
                << *a << " " << *b;
            EXPECT_TRUE(one.finish());
            EXPECT_TRUE(two.finish());
        }
        // The one that went on stored both of its rows; the other stored none.
        Database cat = openDb("cat");
        Database other = openDb("other");
        EXPECT_EQ(cat.openRecordset("tblKeyword").recordCount() + other.openRecordset("tblKeyword").recordCount(), 2);
        for (Database* db : {&cat, &other})
            for (Recordset rs = db->openRecordset("tblKeyword"); !rs.eof(); rs.moveNext())
                rs.deleteRecord();
    }
}

// Once a recordset's rows are read, moving through them and reading their
// fields takes no lock on the file: a process outside the layer holding the
// file exclusively does not stop the walk.
TEST_F(Writers, AWalkThroughReadRowsTakesNoLockOnTheFile)
{
    {
        Database db = openDb();
        Transaction t(db);
        Recordset rs = db.openRecordset("tblKeyword");
        for (int id = 1; id <= 50; ++id) {
            rs.addNew();
            rs.setField("WordID", id);
            rs.setField("KeyWord", "w" + std::to_string(id));
            rs.update();
        }
        t.commit();
    }
    Database db = openDb();
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
    const std::string native = (dir.path() / "cat.mdb").string();
    Child holder([&](Child& c) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(native.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        c.report(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
        c.receive();
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    });
    ASSERT_EQ(holder.receive(), SQLITE_OK);
    int rows = 0;
    EXPECT_EQ(errorOf([&] {
                  for (; !rs.eof(); rs.moveNext())
                      rows += rs.field("KeyWord").toText() == "w" + std::to_string(rs.field("WordID").toInt());
              }),
              0);
    EXPECT_EQ(rows, 50);
    holder.send(0);
}

// A program outside the layer (the sqlite3 tool) commits while a dynaset is
// open: the dynaset shows the change at its next move, each time, and an
// edit neither writes back the value it had shown nor starts from it.
TEST_F(Writers, ACommitOfTheSqliteToolIsSeenAtTheNextMoveAndNeverWrittenOver)
{
    const fs::path file = dir.path() / "cat.mdb";
    Database db = openDb();
    addKeywords(db, 3);
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
    for (; !rs.eof(); rs.moveNext())
        ASSERT_EQ(rs.field("WordNum").toInt(), 10 * rs.field("WordID").toInt());
    rs.moveFirst();
    ASSERT_EQ(rs.field("WordNum").toInt(), 10);

    // Each outside commit is seen at the next move, whichever way it goes.
    const auto outside = [&](int id, int num) {
        return sqliteTool(file, "UPDATE tblKeyword SET WordNum = " + std::to_string(num) +
                                    " WHERE WordID = " + std::to_string(id) + ";")
            .has_value();
    };
    ASSERT_TRUE(outside(2, 222)) << "the sqlite3 command-line tool (tools/deps.sh) did not run";
    rs.moveNext();
    EXPECT_EQ(rs.field("WordNum").toInt(), 222);
    ASSERT_TRUE(outside(1, 111));
    rs.movePrevious();
    EXPECT_EQ(rs.field("WordNum").toInt(), 111);
    ASSERT_TRUE(outside(3, 333));
    rs.moveLast();
    EXPECT_EQ(rs.field("WordNum").toInt(), 333);
    ASSERT_TRUE(outside(1, 1111));
    EXPECT_TRUE(rs.findFirst("WordNum = 1111"));
    EXPECT_EQ(rs.field("WordID").toInt(), 1);

    // A window shows row 2 and then stores what the author changed: the
    // outside commit made in between stands, and an edit that counts on
    // from the value works from the stored one.
    rs.moveNext();
    ASSERT_EQ(rs.field("WordNum").toInt(), 222);
    ASSERT_TRUE(outside(2, 2222));
    rs.edit();
    rs.setField("KeyWord", "author");
    rs.update();
    rs.edit();
    EXPECT_EQ(rs.field("WordNum").toInt(), 2222);
    rs.setField("WordNum", rs.field("WordNum").toInt() + 1);
    rs.update();
    EXPECT_EQ(sqliteTool(file, "SELECT KeyWord, WordNum FROM tblKeyword WHERE WordID = 2;"),
              std::optional<std::string>("author|2223\n"));

    // An edit inside a transaction of the layer starts from the commit made
    // before the transaction began.
    rs.moveLast();
    ASSERT_TRUE(outside(3, 3333));
    Transaction t(db);
    rs.edit();
    rs.setField("WordNum", rs.field("WordNum").toInt() + 1);
    rs.update();
    t.commit();
    EXPECT_EQ(sqliteTool(file, "SELECT WordNum FROM tblKeyword WHERE WordID = 3;"),
              std::optional<std::string>("3334\n"));
}

// A file cut to nothing under an open catalogue (a copy made over it with
// cp, which truncates first) does not end the program: the layer's look at
// the file's change counter survives it, reads report the damaged file as
// errors, and once the file is whole again outside commits are still seen.
int keywordCount(Database& db)
{
    Recordset rs = db.openRecordset("SELECT count(*) AS n FROM tblKeyword", {}, RecordsetType::Snapshot);
    return rs.field("n").toInt();
}

// One keyword row, in a transaction of its own (`inTransaction`) or as a
// single write.
void addKeyword(Database& db, int id, bool inTransaction)
{
    std::optional<Transaction> t;
    if (inTransaction)
        t.emplace(db);
    Recordset rs = db.openRecordset("tblKeyword");
    rs.addNew();
    rs.setField("WordID", id);
    rs.setField("KeyWord", "w" + std::to_string(id));
    rs.setField("WordNum", 10 * id);
    rs.update();
    rs.close();
    if (t)
        t->commit();
}

// Work whose caller has stopped waiting (its deadline passed) stores
// nothing: the commit is refused with 3218 and rolled back, the writer lock
// let go, whether the write is a transaction or a single write; the same
// writes without the deadline are stored.
TEST_F(Writers, NothingCommitsAfterTheCallersDeadline)
{
    Database db = openDb();
    for (bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "a transaction" : "a single write");
        const int before = keywordCount(db);
        {
            const OutsideWaitScope late{std::chrono::steady_clock::now() - std::chrono::milliseconds(1)};
            try {
                addKeyword(db, before + 1, inTransaction);
                ADD_FAILURE() << "stored after the deadline";
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), 3218) << e.what();
            }
            EXPECT_FALSE(writeTransactionOpen());
        }
        EXPECT_EQ(keywordCount(db), before);
        addKeyword(db, before + 1, inTransaction);
        EXPECT_EQ(keywordCount(db), before + 1);
    }
}

// A read of a program outside the layer (raw SQLite) under a scope that
// gives way: the commit does not wait, it throws OutsideHolderMet; what the
// unwinding left open (a transaction begun without a guard) is rolled back
// by WritesOpened, which leaves alone a transaction that was open before
// it. Waiting instead, the commit fails with 3218 at the deadline. Once the
// read ends the same write is stored.
TEST_F(Writers, AnOutsideReadIsGivenWayToAndWhatWasLeftOpenRolledBack)
{
    const fs::path file = dir.path() / "cat.mdb";
    Database db = openDb();
    Database other = Database::create(path("other"), defaultConnect());
    createTables(other, {"tblKeyword"});
    addKeywords(db, 1);
    Child reader([file](Child& c) {
        sqlite3* raw = nullptr;
        sqlite3_stmt* q = nullptr;
        if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(raw, "SELECT count(*) FROM tblKeyword", -1, &q, nullptr) != SQLITE_OK ||
            sqlite3_step(q) != SQLITE_ROW)
            ::_exit(4);
        c.report(1);
        c.receive();
        sqlite3_finalize(q);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        c.report(2);
    });
    ASSERT_EQ(reader.receive(), 1);
    {
        other.beginTrans();  // open before: not this work's
        WritesOpened writes;
        const OutsideWaitScope givingWay{std::chrono::steady_clock::now() + std::chrono::minutes(1),
                                         OutsideWaitScope::Holders::GiveWay};
        db.beginTrans();
        addKeyword(db, 2, false);  // inside the transaction
        EXPECT_THROW(db.commitTrans(), OutsideHolderMet);
        EXPECT_TRUE(db.inTransaction());
        writes.rollBackNewOnes();
        EXPECT_FALSE(db.inTransaction());
        EXPECT_TRUE(other.inTransaction());
        other.commitTrans();
        EXPECT_FALSE(writeTransactionOpen());
    }
    {
        const OutsideWaitScope waiting{std::chrono::steady_clock::now() + std::chrono::milliseconds(200)};
        try {
            addKeyword(db, 2, true);
            ADD_FAILURE() << "stored beside the read";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), 3218) << e.what();
        }
    }
    EXPECT_EQ(keywordCount(db), 1);
    reader.send(0);
    ASSERT_EQ(reader.receive(), 2);
    EXPECT_TRUE(reader.finish());
    const OutsideWaitScope givingWay{std::chrono::steady_clock::now() + std::chrono::minutes(1),
                                     OutsideWaitScope::Holders::GiveWay};
    addKeyword(db, 2, true);
    EXPECT_EQ(keywordCount(db), 2);
}

TEST_F(Writers, AFileCutToNothingWhileOpenIsReportedNotFatal)
{
    const fs::path file = dir.path() / "cat.mdb";
    Database db = openDb();
    {
        Recordset rs = db.openRecordset("tblKeyword");
        rs.addNew();
        rs.setField("WordID", 1);
        rs.setField("KeyWord", "lamp");
        rs.setField("WordNum", 10);
        rs.update();
    }
    const auto bytes = fs::file_size(file);
    const fs::path copy = dir.path() / "copy.mdb";
    fs::copy_file(file, copy);
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword");
    fs::resize_file(file, 0);
    // Whatever the reads answer on the empty file, the process goes on.
    for (int i = 0; i < 3; ++i) {
        try {
            rs.moveFirst();
            (void)rs.eof();
            Recordset again = db.openRecordset("SELECT * FROM tblKeyword");
            (void)again.eof();
        } catch (const Error&) {
        }
    }
    fs::copy_file(copy, file, fs::copy_options::overwrite_existing);
    ASSERT_EQ(fs::file_size(file), bytes);
    ASSERT_TRUE(sqliteTool(file, "UPDATE tblKeyword SET WordNum = 20 WHERE WordID = 1;").has_value());
    Recordset after = db.openRecordset("SELECT * FROM tblKeyword");
    ASSERT_FALSE(after.eof());
    EXPECT_EQ(after.field("WordNum").toInt(), 20);
}

// The sqlite3 tool checks a catalogue once it has loaded the extension that
// gives it the catalogue's text collation; without it the check fails.
TEST_F(Writers, TheSqliteToolChecksACatalogueWithTheCollationExtension)
{
    orv::schema::buildBlankDatabases(dir.windowsPath());
    const fs::path file = dir.path() / std::string(orv::schema::BlankMasterDbName);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(sqliteTool(file, "PRAGMA integrity_check;"), std::nullopt);
    EXPECT_EQ(sqliteTool(file, "PRAGMA integrity_check;", ORVTEXT_EXTENSION), "ok\n");
    // The tool compares as the programs do: letter case aside, by code point.
    EXPECT_EQ(sqliteTool(file, "SELECT 'lamp' = 'LAMP' COLLATE ORVTEXT, 'é' < 'Z' COLLATE ORVTEXT;", ORVTEXT_EXTENSION),
              "1|0\n");
}

// A walk that marks rows in batches of seven, killed at points chosen by a
// seeded generator (counted in rows it reports, not in time; the walker
// waits for the test after each row, so it is never ahead of the kill): the
// marks that stand are whole batches, in walk order, and another process
// can write at once.
TEST_F(Writers, ABatchedWalkKilledAnywhereLeavesWholeBatches)
{
    constexpr int rows = 60;
    constexpr int batch = 7;
    {
        Database db = openDb();
        Transaction t(db);
        Recordset rs = db.openRecordset("tblKeyword");
        for (int id = 1; id <= rows; ++id) {
            rs.addNew();
            rs.setField("WordID", id);
            rs.setField("WordNum", 0);
            rs.update();
        }
        t.commit();
    }
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> rowsBeforeKill(1, rows + 5);
    for (int round = 1; round <= 8; ++round) {
        SCOPED_TRACE(round);
        const int k = rowsBeforeKill(random);
        bool finished = false;
        {
            Child walker([&](Child& c) {
                Database db = Database::open(path(), false, false, defaultConnect());
                BatchedTransaction marks(db, batch);
                for (Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID"); !rs.eof();
                     rs.moveNext()) {
                    rs.edit();
                    rs.setField("WordNum", round);
                    rs.update();
                    c.report(1);
                    c.receive();
                    marks.step();
                }
                marks.commit();
                c.report(2);
                c.receive();
            });
            for (int i = 0; i < k && !finished; ++i) {
                finished = walker.receive() == 2;
                if (!finished && i + 1 < k)
                    walker.send(0);  // on to the next row
            }
            walker.kill();
        }
        Database db = openDb();
        std::vector<int> marked;
        for (Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID"); !rs.eof(); rs.moveNext())
            if (rs.field("WordNum").toInt() == round)
                marked.push_back(rs.field("WordID").toInt());
        if (finished) {
            EXPECT_EQ(marked.size(), static_cast<std::size_t>(rows));
        } else {
            // Whole batches, or the whole walk when the kill came after its last commit.
            EXPECT_TRUE(marked.size() % batch == 0 || marked.size() == rows) << marked.size();
            EXPECT_LE(marked.size(), static_cast<std::size_t>(k));
            for (std::size_t i = 0; i < marked.size(); ++i)
                EXPECT_EQ(marked[i], static_cast<int>(i) + 1);
        }
        EXPECT_EQ(errorOf([&] { db.stepCounter("ChoiceNumber"); }), 0);
    }
}

// ---------------------------------------------------------------- files beside the database

TEST_F(Writers, TheLastProcessToCloseRemovesTheLockFileAndTheEmptyJournal)
{
    {
        Database db = openDb();
        db.stepCounter("ChoiceNumber");  // a write leaves the journal empty, not gone
        Child other([&](Child& c) {
            Database mine = Database::open(path(), false, false, defaultConnect());
            mine.stepCounter("ChoiceNumber");
            c.report(0);
        });
        ASSERT_EQ(other.receive(), 0);
        ASSERT_TRUE(other.finish());
        // This process still has it open: the lock file stays.
        EXPECT_NE(std::find(filesBeside().begin(), filesBeside().end(), "cat.mdb-lock"), filesBeside().end());
    }
    EXPECT_EQ(filesBeside(), std::vector<std::string>{"cat.mdb"});
    // And the next open makes it anew and works.
    Database db = openDb();
    EXPECT_EQ(db.stepCounter("ChoiceNumber"), 3);
}

TEST_F(Writers, ARefusedOpenLeavesNoLockFile)
{
    // A copy cut short: its header is intact, the rest is missing.
    fs::copy_file(dir.path() / "cat.mdb", dir.path() / "cut.mdb");
    fs::resize_file(dir.path() / "cut.mdb", 1024);
    EXPECT_NE(errorOf([&] { openDb("cut"); }), 0);
    // A wrong password is refused after the file is opened.
    EXPECT_EQ(errorOf([&] { Database::open(path(), false, false, ";pwd=wrong;"); }), errc::WrongPassword);
    EXPECT_EQ(filesBeside(), (std::vector<std::string>{"cat.mdb", "cut.mdb"}));
}

// Processes that open and close the database over and over beside one that
// keeps it open and one that writes: every open succeeds and every write is
// kept, whoever removes the lock file when.
TEST_F(Writers, OpensAndClosesRacingTheRemovalOfTheLockFileNeverMissALock)
{
    constexpr int cycles = 150;
    std::vector<std::unique_ptr<Child>> children;
    for (int p = 0; p < 3; ++p)
        children.push_back(std::make_unique<Child>([&](Child& c) {
            c.receive();
            int failures = 0;
            for (int i = 0; i < cycles; ++i)
                failures += errorOf([&] {
                    Database db = Database::open(path(), false, false, defaultConnect());
                    db.stepCounter("ChoiceNumber");
                });
            c.report(failures);
        }));
    for (auto& c : children)
        c->send(0);
    for (auto& c : children) {
        EXPECT_EQ(c->receive(), 0);
        EXPECT_TRUE(c->finish());
    }
    Database db = openDb();
    EXPECT_EQ(db.stepCounter("ChoiceNumber"), 3 * cycles + 1);
}


// What one worker of the row hammer counted: the increments it was told
// are stored (an Update that returned outside a transaction, two for a
// transaction whose commit returned), and the refusals it met.
struct HammerTally {
    int answered = 0;
    int conflicts = 0;   // 3197: the row changed since Edit read it
    int rowHeld = 0;     // 3260: the row was in edit elsewhere
    int lockedOut = 0;   // 3218: the file stayed held
    int overwritten = 0; // 3420: the file taken for overwritten
    int other = 0;       // any other error
};

// Four threads of one process, each with a handle of its own that it closes
// and opens again every few rounds, take turns in transactions of one row
// each: a call that waited for another thread's transaction checks its own
// handle's path, never one of a handle that was closed while it waited
// (which took the file for moved away, 3420, or read freed memory).
TEST_F(Writers, ThreadsWaitingForEachOthersTransactionsCheckTheirOwnPaths)
{
    {
        Database db = openDb();
        addKeywords(db, 4);
    }
    constexpr int threads = 4, rounds = 150;
    std::atomic<int> refused{0}, stored{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::optional<Database> db;
            for (int r = 0; r < rounds; ++r) {
                if (r % 5 == 0)
                    db.emplace(openDb());
                const int err = errorOf([&] {
                    Transaction tr(*db);
                    Recordset rs = db->openRecordset("SELECT * FROM tblKeyword WHERE WordID = " + std::to_string(t + 1));
                    rs.edit();
                    rs.setField("WordNum", rs.field("WordNum").toInt() + 1);
                    rs.update();
                    rs.close();
                    tr.commit();
                });
                if (err == 0)
                    ++stored;
                else if (err != errc::CouldNotUpdateLocked)
                    ++refused;
                if (r % 5 == 4)
                    db.reset();
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(refused.load(), 0);
    Database db = openDb();
    int sum = 0;
    for (Recordset rs = db.openRecordset("SELECT * FROM tblKeyword"); !rs.eof(); rs.moveNext())
        sum += rs.field("WordNum").toInt() - 10 * rs.field("WordID").toInt();
    EXPECT_EQ(sum, stored.load());
}

// One worker: on a dynaset of rows 1-3 of tblKeyword kept open, steps of
// Edit, +1, Update of a row; every fourth step the row and its neighbour in
// one transaction. A step refused is counted and left (a transaction
// rolled back). Ends after `steps` steps, or at `until` (a bound only a
// stuck run meets).
void hammerRows(const std::string& path, int seed, int steps, std::chrono::steady_clock::time_point until,
                HammerTally& tally)
{
    Database db = Database::open(path, false, false, defaultConnect());
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID <= 3");
    std::mt19937 random(static_cast<unsigned>(seed));
    auto bump = [&](int id) {
        rs.findFirst("WordID = ?", {Value(id)});
        rs.edit();
        rs.setField("WordNum", rs.field("WordNum").toInt() + 1);
        rs.update();
    };
    std::string message;
    const auto errorOf = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            message = e.what();
            return e.number();
        }
        return 0;
    };
    for (int step = 0; step < steps && std::chrono::steady_clock::now() < until; ++step) {
        const int id = 1 + static_cast<int>(random() % 3);
        int err = 0;
        if (step % 4 == 3) {
            err = errorOf([&] {
                Transaction t(db);
                bump(id);
                bump(id % 3 + 1);
                t.commit();
            });
            if (err == 0)
                tally.answered += 2;
        } else {
            err = errorOf([&] { bump(id); });
            if (err == 0)
                ++tally.answered;
        }
        if (rs.editMode() != EditMode::None)
            rs.cancelUpdate();
        if (err == errc::WriteConflict)
            ++tally.conflicts;
        else if (err == errc::RowLocked)
            ++tally.rowHeld;
        else if (err == errc::CouldNotUpdateLocked)
            ++tally.lockedOut;
        else if (err == errc::ObjectClosed) {
            std::fprintf(stderr, "step refused as overwritten: %s\n", message.c_str());
            ++tally.overwritten;
        } else if (err != 0) {
            std::fprintf(stderr, "step refused: %d\n", err);
            ++tally.other;
        }
    }
}

// Processes, each with threads of their own handle, hammer three rows
// (Edit, +1, Update; every fourth step a row and its neighbour in one
// transaction): every increment answered is stored, no Update is refused as
// changed since its Edit (each Edit holds its row, so none can be), and
// nothing is refused as the file overwritten (no other program touches it).
// Two processes of two threads take a number of steps; three of eight
// hammer for a while (ORV_HAMMER_SECONDS, 12 by default), long enough for
// their commits to cross every look of another process's. The counts are
// the test's; how fast they come is not.
struct HammerShape {
    int processes;
    int threads;
    int steps;    // each thread's
    int seconds;  // each thread stops after them (0: after its steps only)
};

void PrintTo(const HammerShape& s, std::ostream* os)
{
    *os << s.processes << " processes of " << s.threads << " threads";
}

class Hammer : public Writers, public ::testing::WithParamInterface<HammerShape> {};

TEST_P(Hammer, LosesNoAnsweredIncrement)
{
    const HammerShape shape = GetParam();
    {
        Database db = openDb();
        addKeywords(db, 3);
        Recordset rs = db.openRecordset("tblKeyword");
        for (; !rs.eof(); rs.moveNext()) {
            rs.edit();
            rs.setField("WordNum", 0);
            rs.update();
        }
    }
    int seconds = shape.seconds;
    if (const char* s = std::getenv("ORV_HAMMER_SECONDS"); s && shape.seconds > 0)
        seconds = std::max(1, std::atoi(s));
    const int steps = shape.steps > 0 ? shape.steps : std::numeric_limits<int>::max();
    // Each process reports its threads' tallies, six numbers each.
    auto process = [&](Child& c, int p) {
        c.receive();  // start together
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds > 0 ? seconds : 60);
        std::vector<HammerTally> tallies(static_cast<std::size_t>(shape.threads));
        std::vector<std::thread> workers;
        for (int t = 0; t < shape.threads; ++t)
            workers.emplace_back([&, t] {
                try {
                    hammerRows(path(), 17 * p + t, steps, until, tallies[static_cast<std::size_t>(t)]);
                } catch (...) {
                    ++tallies[static_cast<std::size_t>(t)].other;
                }
            });
        for (auto& w : workers)
            w.join();
        for (const HammerTally& t : tallies)
            for (int v : {t.answered, t.conflicts, t.rowHeld, t.lockedOut, t.overwritten, t.other})
                c.report(v);
    };
    std::vector<std::unique_ptr<Child>> children;
    for (int p = 1; p <= shape.processes; ++p)
        children.push_back(std::make_unique<Child>([&, p](Child& c) { process(c, p); }));
    for (auto& c : children)
        c->send(0);
    int answered = 0;
    for (std::size_t p = 0; p < children.size(); ++p)
        for (int t = 0; t < shape.threads; ++t) {
            Child& c = *children[p];
            SCOPED_TRACE("process " + std::to_string(p + 1) + ", thread " + std::to_string(t));
            const auto a = c.receiveWithin(std::chrono::seconds(seconds + 120));
            ASSERT_TRUE(a.has_value()) << "no answer";
            const int conflicts = c.receive(), rowHeld = c.receive(), lockedOut = c.receive(),
                      overwritten = c.receive(), other = c.receive();
            EXPECT_GT(*a, 0);
            EXPECT_EQ(conflicts, 0);
            EXPECT_EQ(overwritten, 0);
            EXPECT_EQ(other, 0);
            std::printf("process %zu thread %d: %d answered, %d refused as changed (3197), %d row held (3260), "
                        "%d locked out (3218), %d refused as overwritten (3420), %d other\n",
                        p + 1, t, *a, conflicts, rowHeld, lockedOut, overwritten, other);
            answered += *a;
        }
    for (auto& c : children)
        EXPECT_TRUE(c->finish());
    Database db = openDb();
    int stored = 0;
    for (Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID <= 3"); !rs.eof(); rs.moveNext())
        stored += rs.field("WordNum").toInt();
    std::printf("%d increments answered, %d stored\n", answered, stored);
    EXPECT_EQ(stored, answered);
}

INSTANTIATE_TEST_SUITE_P(Writers, Hammer,
                         ::testing::Values(HammerShape{2, 2, 1200, 0}, HammerShape{3, 8, 0, 12}),
                         [](const ::testing::TestParamInfo<HammerShape>& i) {
                             return std::to_string(i.param.processes) + "ProcessesOf" +
                                    std::to_string(i.param.threads) + "Threads";
                         });

}  // namespace
}  // namespace orv::dao::testing
