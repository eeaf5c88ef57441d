// The locks a catalogue's processes take on it, as the kernel holds them
// (its lock table, /proc/locks) and as a real second process of the layer
// meets them: what a transaction of many rows holds, an exclusive open,
// other names of one file (symbolic and hard links made with ln), and a
// write under a caller's deadline beside another writer of the layer.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dao/lockfile.h"
#include "platform/dao/tests/fixture.h"
#include "platform/dao/writelock.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/program.h"

namespace orv::dao::testing {
namespace {

using orv::testing::Child;
using orv::testing::runProgram;
namespace fs = std::filesystem;

// One entry of the kernel's lock table.
struct KernelLock {
    bool blocked = false;  // a request waiting for a lock, not a lock held
    std::uint64_t ino = 0;
    std::uint64_t start = 0;
};

std::vector<KernelLock> kernelLocks()
{
    std::vector<KernelLock> out;
    std::ifstream in("/proc/locks");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string id, kind, advisory, type, pid, device, start;
        words >> id >> kind;
        KernelLock l;
        if (kind == "->") {
            l.blocked = true;
            words >> kind;
        }
        words >> advisory >> type >> pid >> device >> start;
        const auto colon = device.rfind(':');
        if (colon == std::string::npos || start.empty())
            continue;
        l.ino = std::stoull(device.substr(colon + 1));
        l.start = std::stoull(start);
        out.push_back(l);
    }
    return out;
}

std::uint64_t inodeOf(const fs::path& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The row locks held on the file (each range the kernel keeps is one entry).
int rowLockEntries(const fs::path& file)
{
    const std::uint64_t ino = inodeOf(file);
    int n = 0;
    for (const KernelLock& l : kernelLocks())
        n += !l.blocked && l.ino == ino && l.start >= detail::LockFile::RowLockBase;
    return n;
}

// Requests waiting in the kernel for a lock on any of the files.
int waitingOn(const std::vector<fs::path>& files)
{
    std::set<std::uint64_t> inos;
    for (const fs::path& f : files)
        inos.insert(inodeOf(f));
    int n = 0;
    for (const KernelLock& l : kernelLocks())
        n += l.blocked && inos.count(l.ino);
    return n;
}

class DaoLocks : public DaoTest {
protected:
    DaoLocks()
    {
        Database db = createDb();
        createTables(db, {"tblKeyword", "tblParams"});
        Transaction t(db);
        addKeywords(db, Rows);
        Recordset params = db.openRecordset("tblParams");
        params.addNew();
        params.setField("Parameter", "P");
        params.setField("IntVal", 1);
        params.update();
        t.commit();
    }
    fs::path file() const { return dir.path() / "cat.mdb"; }
    static constexpr int Rows = 2000;

    // A second process of the layer that answers, for each row id it is
    // sent, the error an Edit of that row meets (0: none; the edit is
    // cancelled); -1 asks for tblParams' row. 0 ends it.
    std::unique_ptr<Child> prober()
    {
        auto c = std::make_unique<Child>([this](Child& self) {
            Database db = Database::open(path(), false, false, defaultConnect());
            self.report(0);
            for (int id = self.receive(); id != 0 && id != -999; id = self.receive()) {
                Recordset rs = id < 0 ? db.openRecordset("tblParams")
                                      : db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {Value(id)});
                self.report(errorOf([&] {
                    rs.edit();
                    rs.cancelUpdate();
                }));
            }
        });
        if (c->receive() != 0)
            ADD_FAILURE() << "the second process did not open the catalogue";
        return c;
    }
    static int probe(Child& c, int id)
    {
        c.send(id);
        return c.receive();
    }
    // In a second process: a write transaction that sets row 1's WordNum to
    // 11, reports 1, is held until told (or for `most`), commits, reports 2.
    void holdAWrite(Child& c, std::chrono::milliseconds most) const
    {
        Database db = Database::open(path(), false, false, defaultConnect());
        Transaction t(db);
        Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
        rs.edit();
        rs.setField("WordNum", 11);
        rs.update();
        c.report(1);
        c.receiveWithin(most);
        t.commit();
        c.report(2);
    }
};

// ---------------------------------------------------------------- many rows in one transaction

// One transaction edits (or deletes) every second row, or the rows in a
// scattered order: the kernel keeps a few ranges for them however they lie,
// not one per row. Meanwhile another process is refused the rows held and
// the rows of the table between them, and not another table's row; a row a
// recordset of this process still holds in edit after the commit stays
// refused, the others are free.
TEST_F(DaoLocks, ATransactionOfRowsApartHoldsAFewKernelRanges)
{
    struct Shape {
        const char* name;
        std::string select;
        bool deletes;
        int held, between;  // a row the transaction holds, one of the table it does not
    } shapes[] = {
        {"Edit, every second row", "SELECT * FROM tblKeyword WHERE WordID Mod 2 = 0 ORDER BY WordID", false, 4, 5},
        {"Edit, scattered", "SELECT * FROM tblKeyword WHERE WordID <= 1990 ORDER BY (WordID * 7919) Mod 2003", false,
         5, 1995},
        {"Delete, every second row", "SELECT * FROM tblKeyword WHERE WordID Mod 2 = 1 ORDER BY WordID", true, 5, 4},
    };
    Database db = openDb();
    auto other = prober();
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        // Row 2 of another handle's recordset in edit across the transaction.
        Database second = openDb();
        Recordset pending = second.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2");
        pending.edit();
        int done = 0;
        {
            Transaction t(db);
            for (Recordset rs = db.openRecordset(s.select); !rs.eof(); rs.moveNext()) {
                if (rs.field("WordID").toInt() == 2)
                    continue;
                if (s.deletes) {
                    rs.deleteRecord();
                } else {
                    rs.edit();
                    rs.setField("Flags", 7);
                    rs.update();
                }
                ++done;
            }
            EXPECT_GE(done, Rows / 2 - 1);
            EXPECT_LE(rowLockEntries(file()), 80) << "rows held: " << done;
            EXPECT_EQ(probe(*other, s.held), errc::RowLocked);
            EXPECT_EQ(probe(*other, s.between), errc::RowLocked);
            EXPECT_EQ(probe(*other, -1), 0);
            t.commit();
        }
        EXPECT_EQ(probe(*other, 2), errc::RowLocked) << "the row still in edit";
        EXPECT_EQ(probe(*other, s.between), 0);
        if (!s.deletes) {
            EXPECT_EQ(probe(*other, s.held), 0);
        }
        pending.cancelUpdate();
        EXPECT_EQ(probe(*other, 2), 0);
        EXPECT_EQ(rowLockEntries(file()), 0);
    }
    other->send(0);
    EXPECT_TRUE(other->finish());
    // The edits and the deletes were stored: the even rows but row 2 are
    // marked, and of the odd rows those up to 1990 were marked too before
    // every odd row was deleted.
    EXPECT_EQ(db.openRecordset("SELECT count(*) AS n FROM tblKeyword WHERE Flags = 7").field("n").toInt(),
              Rows / 2 - 1);
    EXPECT_EQ(db.openRecordset("SELECT count(*) AS n FROM tblKeyword").field("n").toInt(), Rows / 2);
}

// A row another process holds keeps the transaction from taking its
// table's stretch: the rows are then locked one by one, the held one is
// refused, and the others are stored.
TEST_F(DaoLocks, ARowHeldElsewhereKeepsTheStretchFromBeingTaken)
{
    Child holder([&](Child& c) {
        Database db = Database::open(path(), false, false, defaultConnect());
        Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1001");
        c.report(errorOf([&] { rs.edit(); }));
        c.receive();
    });
    ASSERT_EQ(holder.receive(), 0);
    Database db = openDb();
    int refused = 0, edited = 0;
    {
        Transaction t(db);
        for (Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID Mod 2 = 1 ORDER BY WordID");
             !rs.eof(); rs.moveNext()) {
            const int e = errorOf([&] {
                rs.edit();
                rs.setField("Flags", 9);
                rs.update();
            });
            refused += e == errc::RowLocked;
            edited += e == 0;
        }
        t.commit();
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(edited, Rows / 2 - 1);
    holder.send(0);
    EXPECT_EQ(db.openRecordset("SELECT count(*) AS n FROM tblKeyword WHERE Flags = 9").field("n").toInt(), edited);
}

// While a handle of this process has the file open exclusively no other
// process can open it, so an Edit takes no lock of the kernel. When the
// exclusive handle closes and another stays, the rows it holds are locked
// before another process can open the file.
TEST_F(DaoLocks, AnExclusiveOpenTakesNoRowLockUntilItEnds)
{
    Database exclusive = openDb("cat", true);
    Database shared = openDb();
    {
        Child refused([&](Child& c) { c.report(errorOf([&] { Database::open(path(), false, false, defaultConnect()); })); });
        EXPECT_EQ(refused.receive(), errc::InUseExclusively);
    }
    Recordset held = shared.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 3");
    held.edit();
    {
        Transaction t(exclusive);
        for (Recordset rs = exclusive.openRecordset("SELECT * FROM tblKeyword WHERE WordID Mod 2 = 0"); !rs.eof();
             rs.moveNext()) {
            rs.edit();
            rs.setField("Flags", 5);
            rs.update();
        }
        EXPECT_EQ(rowLockEntries(file()), 0);
        t.commit();
    }
    Recordset alsoHeld = shared.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 8");
    alsoHeld.edit();
    EXPECT_EQ(rowLockEntries(file()), 0);
    exclusive.close();
    auto other = prober();
    EXPECT_EQ(probe(*other, 3), errc::RowLocked);
    EXPECT_EQ(probe(*other, 8), errc::RowLocked);
    EXPECT_EQ(probe(*other, 4), 0);
    held.cancelUpdate();
    alsoHeld.setField("Flags", 6);
    alsoHeld.update();
    EXPECT_EQ(probe(*other, 3), 0);
    EXPECT_EQ(probe(*other, 8), 0);
    other->send(0);
    EXPECT_TRUE(other->finish());
    EXPECT_EQ(shared.openRecordset("SELECT count(*) AS n FROM tblKeyword WHERE Flags = 5").field("n").toInt(),
              Rows / 2 - 1);
}

// An exclusive open through a handle that only reads (its descriptor of
// the file takes no exclusive lock) keeps other processes out as well, by
// every name, and is refused while another process has the file open.
TEST_F(DaoLocks, AnExclusiveOpenThatOnlyReadsExcludesToo)
{
    {
        Child holder([&](Child& c) {
            Database db = Database::open(path(), true, true, defaultConnect());
            c.report(0);
            c.receive();
        });
        ASSERT_EQ(holder.receive(), 0);
        EXPECT_EQ(errorOf([&] { openDb(); }), errc::InUseExclusively);
        EXPECT_EQ(errorOf([&] { openDb("cat", false, true); }), errc::InUseExclusively);
        EXPECT_EQ(errorOf([&] { openDb("cat", true, true); }), errc::InUseExclusively);
        holder.send(0);
        EXPECT_TRUE(holder.finish());
    }
    Database open = openDb("cat", false, true);
    Child exclusive([&](Child& c) { c.report(errorOf([&] { Database::open(path(), true, true, defaultConnect()); })); });
    EXPECT_EQ(exclusive.receive(), errc::ExclusiveOpenRefused);
}

// A process forked while the catalogue is open here holds copies of its
// descriptors (a helper the program starts): when this process closes the
// catalogue, nothing it held stays locked because of them, neither its open
// lock nor the rows of a transaction the close rolls back. A third process
// can then open it exclusively and edit those rows.
TEST_F(DaoLocks, LocksEndAtTheCloseThoughAForkedProcessHoldsTheDescriptors)
{
    std::optional<Database> db = openDb();
    db->beginTrans();
    {
        Recordset rs = db->openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
        rs.edit();
        rs.setField("WordNum", 12);
        rs.update();
    }
    Child forked([](Child& c) { c.receive(); });
    db.reset();
    Child newcomer([&](Child& c) {
        Database mine = Database::open(path(), true, false, defaultConnect());
        Recordset one = mine.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
        c.report(errorOf([&] {
            one.edit();
            one.cancelUpdate();
        }));
    });
    // The bound only ends a wait that would never end.
    EXPECT_EQ(newcomer.receiveWithin(std::chrono::seconds(30)), std::optional<int>(0));
    forked.send(0);
}

// ---------------------------------------------------------------- other names of one file

// A symbolic link to the catalogue, a hard link to it (made by ln), and a
// symbolic link to its folder: each name is the same file.
class DaoOtherNames : public DaoLocks {
protected:
    DaoOtherNames()
    {
        const std::string real = file().string();
        made = runProgram({"ln", "-s", real, (dir.path() / "link.mdb").string()}) &&
               runProgram({"ln", real, (dir.path() / "hard.mdb").string()}) &&
               runProgram({"ln", "-s", dir.path().string(), (dir.path() / "here").string()});
    }
    struct Name {
        const char* what;
        std::string path;
    };
    std::vector<Name> names() const
    {
        return {{"symbolic link", path("link")}, {"hard link", path("hard")}, {"link to the folder", path("here\\cat")}};
    }
    bool made = false;
};

// An exclusive open by one name keeps out an open by any other, and an open
// by one name refuses an exclusive open by another, as by the same name.
TEST_F(DaoOtherNames, AnExclusiveOpenExcludesEveryNameOfTheFile)
{
    ASSERT_TRUE(made) << "ln did not run";
    for (const Name& n : names()) {
        SCOPED_TRACE(n.what);
        for (bool exclusiveByLink : {false, true}) {
            SCOPED_TRACE(exclusiveByLink ? "exclusive by the other name" : "exclusive by the file's own name");
            Child holder([&](Child& c) {
                Database db = Database::open(exclusiveByLink ? n.path : path(), true, false, defaultConnect());
                c.report(0);
                c.receive();
            });
            ASSERT_EQ(holder.receive(), 0);
            const std::string other = exclusiveByLink ? path() : n.path;
            EXPECT_EQ(errorOf([&] { Database::open(other, false, false, defaultConnect()); }), errc::InUseExclusively);
            EXPECT_EQ(errorOf([&] { Database::open(other, false, true, defaultConnect()); }), errc::InUseExclusively);
            holder.send(0);
            EXPECT_TRUE(holder.finish());
        }
        Database open = Database::open(n.path, false, false, defaultConnect());
        Child exclusive([&](Child& c) { c.report(errorOf([&] { Database::open(path(), true, false, defaultConnect()); })); });
        EXPECT_EQ(exclusive.receive(), errc::ExclusiveOpenRefused);
    }
}

// A writer by another name of the file waits its turn behind the one that
// holds the writer lock (it is seen waiting in the kernel's lock table, as
// a writer by the same name waits), then stores: no 3218. A reader by
// another name learns of the commits.
TEST_F(DaoOtherNames, AWriterByAnotherNameWaitsItsTurn)
{
    ASSERT_TRUE(made) << "ln did not run";
    Database reader = openDb("link");
    Recordset shown = reader.openRecordset("SELECT * FROM tblKeyword WHERE WordID <= 3 ORDER BY WordID");
    ASSERT_EQ(shown.field("WordNum").toInt(), 10);

    Child holder([&](Child& c) { holdAWrite(c, std::chrono::minutes(10)); });
    ASSERT_EQ(holder.receive(), 1);
    auto writer = [&](const std::string& name, int id) {
        return std::make_unique<Child>([name, id](Child& c) {
            Database db = Database::open(name, false, false, defaultConnect());
            c.report(0);
            c.report(errorOf([&] {
                Transaction t(db);
                Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {Value(id)});
                rs.edit();
                rs.setField("WordNum", id * 10 + 1);
                rs.update();
                t.commit();
            }));
        });
    };
    auto byLink = writer(path("link"), 2);
    auto byHardLink = writer(path("hard"), 3);
    ASSERT_EQ(byLink->receive(), 0);
    ASSERT_EQ(byHardLink->receive(), 0);
    // Both wait in the kernel (for the holder's place in line, or for the
    // writer lock) while the holder's transaction lasts; a writer that does
    // not wait there answers first. The bound only ends a wait that would
    // never end.
    const std::vector<fs::path> files = {file(), dir.path() / "cat.mdb-lock", dir.path() / "hard.mdb-lock"};
    std::optional<int> early;
    for (int k = 0; k < 6000 && waitingOn(files) < 2 && !early; ++k) {
        early = byLink->receiveWithin(std::chrono::milliseconds(5));
        if (!early)
            early = byHardLink->receiveWithin(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(early.has_value()) << "a writer answered " << early.value_or(0) << " while the holder held";
    EXPECT_EQ(waitingOn(files), 2);
    holder.send(0);
    EXPECT_EQ(holder.receive(), 2);
    if (!early) {
        EXPECT_EQ(byLink->receive(), 0);
        EXPECT_EQ(byHardLink->receive(), 0);
    }
    EXPECT_TRUE(byLink->finish());
    EXPECT_TRUE(byHardLink->finish());
    std::vector<int> nums;
    for (shown.moveFirst(); !shown.eof(); shown.moveNext())
        nums.push_back(shown.field("WordNum").toInt());
    EXPECT_EQ(nums, (std::vector<int>{11, 21, 31}));
}

// ---------------------------------------------------------------- a writer under a caller's deadline

// Another process of the layer inside a write transaction: a write under a
// scope that gives way gives way at once (OutsideHolderMet, nothing left
// open); one that waits under a deadline is refused at the deadline (3218),
// while the other still holds; once the other has committed, the write is
// stored.
TEST_F(DaoLocks, AWriteUnderADeadlineGivesWayToAnotherWriterOfTheLayer)
{
    // Held until told, or for a while: long enough that a wait for it is
    // told from one that gives way.
    Child holder([&](Child& c) { holdAWrite(c, std::chrono::seconds(10)); });
    ASSERT_EQ(holder.receive(), 1);
    Database db = openDb();
    auto write = [&] {
        Transaction t(db);
        Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2");
        rs.edit();
        rs.setField("WordNum", 21);
        rs.update();
        t.commit();
    };
    {
        WritesOpened writes;
        const OutsideWaitScope givingWay{std::chrono::steady_clock::now() + std::chrono::minutes(1),
                                         OutsideWaitScope::Holders::GiveWay};
        EXPECT_THROW(write(), OutsideHolderMet);
        writes.rollBackNewOnes();
        EXPECT_FALSE(writeTransactionOpen());
    }
    {
        const OutsideWaitScope waiting{std::chrono::steady_clock::now() + std::chrono::milliseconds(300)};
        EXPECT_EQ(errorOf(write), errc::CouldNotUpdateLocked);
        EXPECT_FALSE(writeTransactionOpen());
    }
    const std::optional<int> committed = holder.receiveWithin(std::chrono::milliseconds(0));
    EXPECT_FALSE(committed.has_value()) << "the other writer had committed";
    if (!committed) {
        holder.send(0);
        EXPECT_EQ(holder.receive(), 2);
    }
    {
        const OutsideWaitScope givingWay{std::chrono::steady_clock::now() + std::chrono::minutes(1),
                                         OutsideWaitScope::Holders::GiveWay};
        EXPECT_EQ(errorOf(write), 0);
    }
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2").field("WordNum").toInt(), 21);
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1").field("WordNum").toInt(), 11);
}

}  // namespace
}  // namespace orv::dao::testing
