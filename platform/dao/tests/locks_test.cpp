// The locks a catalogue's processes take on it, as the kernel holds them
// (its lock query on the file) and as a real second process of the layer
// meets them: what a transaction of many rows holds, an exclusive open,
// other names of one file (symbolic and hard links made with ln), a write
// under a caller's deadline beside another writer of the layer, and a write
// or read without one (a window's) beside other writers of the layer.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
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

// The ranges of `file` from `first` to `last` that locks of other open
// file descriptions cover, each as the kernel keeps it, found with the
// kernel's lock query on that file (F_OFD_GETLK, the range cut around each
// lock it answers). The machine's lock table (/proc/locks) is no way to
// look: it is made whole at every read, as slowly as the locks every
// process holds on every file, and one read in pieces may miss a lock.
// Stops after `most` (each look walks the file's locks).
struct HeldRange {
    std::uint64_t first = 0, last = 0;
};
std::vector<HeldRange> heldRanges(const fs::path& file, std::uint64_t first, std::uint64_t last,
                                  std::size_t most = 1000)
{
    std::vector<HeldRange> held;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return held;
    std::vector<HeldRange> left{{first, last}};
    while (!left.empty() && held.size() < most) {
        const HeldRange r = left.back();
        left.pop_back();
        struct flock fl {};
        fl.l_type = F_WRLCK;  // met by every lock
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(r.first);
        fl.l_len = static_cast<off_t>(r.last - r.first + 1);
        if (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK)
            continue;
        const auto start = static_cast<std::uint64_t>(fl.l_start);
        const std::uint64_t end = fl.l_len == 0 ? std::numeric_limits<std::int64_t>::max()
                                                : start + static_cast<std::uint64_t>(fl.l_len) - 1;
        held.push_back({start, end});
        if (start > r.first)
            left.push_back({r.first, start - 1});
        if (end < r.last)
            left.push_back({end + 1, r.last});
    }
    ::close(fd);
    return held;
}

// The row locks held on the file (each range the kernel keeps is one
// entry; a thousand at most).
int rowLockEntries(const fs::path& file)
{
    return static_cast<int>(
        heldRanges(file, detail::LockFile::RowLockBase, std::numeric_limits<std::int64_t>::max()).size());
}

// The writers' line of a lock file (its shared table): the ticket the next
// writer draws, the places held (a writer that drew the ticket is in line,
// or holds the writer lock), and whether the place of a ticket is taken
// (held, or left by a writer that gave up).
std::uint64_t tableWord(const fs::path& lockFile, std::uint64_t word)
{
    std::uint64_t value = 0;
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (::pread(fd, &value, sizeof value, static_cast<off_t>(word * 8)) != sizeof value)
            value = 0;
        ::close(fd);
    }
    return value;
}

std::uint64_t nextTicket(const fs::path& lockFile)
{
    return tableWord(lockFile, detail::LockFile::TicketWord);
}

int placesHeld(const fs::path& lockFile)
{
    using detail::LockFile;
    const std::uint64_t last = LockFile::QueueBase + LockFile::QueueSlots - 1;
    return static_cast<int>(heldRanges(lockFile, LockFile::QueueBase, last).size());
}

bool placeTaken(const fs::path& lockFile, std::uint64_t ticket)
{
    using detail::LockFile;
    const std::uint64_t q = ticket % LockFile::QueueSlots;
    if (!heldRanges(lockFile, LockFile::QueueBase + q, LockFile::QueueBase + q).empty())
        return true;
    return (tableWord(lockFile, LockFile::LeftBase + q / 64) >> (q % 64)) & 1;
}

// Lets `count` writers go (`start`) and waits until each has its place in
// line (or has left it). The bound only ends a wait that would never end.
bool startInLine(const fs::path& lockFile, const std::function<void()>& start, int count = 1)
{
    const std::uint64_t first = nextTicket(lockFile);
    start();
    for (int k = 0; k < 6000; ++k) {
        bool all = true;
        for (int n = 0; n < count && all; ++n)
            all = placeTaken(lockFile, first + static_cast<std::uint64_t>(n));
        if (all)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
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
    fs::path lockFile() const { return dir.path() / "cat.mdb-lock"; }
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
    // One transaction's Edit (Flags 9) of every odd row, in order: the rows
    // refused (3260) and the rows edited; `meanwhile` is called with both
    // before the commit.
    struct Edits {
        int refused = 0, edited = 0;
    };
    static Edits editOddRows(Database& db, const std::function<void(int, int)>& meanwhile = {})
    {
        Edits n;
        Transaction t(db);
        for (Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID Mod 2 = 1 ORDER BY WordID");
             !rs.eof(); rs.moveNext()) {
            const int e = errorOf([&] {
                rs.edit();
                rs.setField("Flags", 9);
                rs.update();
            });
            n.refused += e == errc::RowLocked;
            n.edited += e == 0;
        }
        if (meanwhile)
            meanwhile(n.refused, n.edited);
        t.commit();
        return n;
    }
    // A write transaction that sets row 2's WordNum to 21.
    static void editRowTwo(Database& db)
    {
        Transaction t(db);
        Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2");
        rs.edit();
        rs.setField("WordNum", 21);
        rs.update();
        t.commit();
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

// A row another process holds is left out of the transaction's stretch:
// the held one is refused, and the others are stored.
TEST_F(DaoLocks, ARowHeldElsewhereIsLeftOutOfTheStretch)
{
    Child holder([&](Child& c) {
        Database db = Database::open(path(), false, false, defaultConnect());
        Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1001");
        c.report(errorOf([&] { rs.edit(); }));
        c.receive();
    });
    ASSERT_EQ(holder.receive(), 0);
    Database db = openDb();
    const auto [refused, edited] = editOddRows(db);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(edited, Rows / 2 - 1);
    holder.send(0);
    EXPECT_EQ(db.openRecordset("SELECT count(*) AS n FROM tblKeyword WHERE Flags = 9").field("n").toInt(), edited);
}

// One transaction edits 40,000 rows apart (every second row of 80,000)
// while another process holds rows of the table in edit, some of them among
// the transaction's: the transaction's stretch is taken around them, so the
// kernel keeps a few ranges for it (one per row, each lock call walking all
// the others, before) and every other process's lock call walks as few.
// The rows the other process holds stay refused to the transaction and to
// everyone else, the rows of the table nobody held are refused during the
// transaction, another table's row is not; after the commit only the
// holder's rows are held.
TEST_F(DaoLocks, ATransactionOfRowsApartBesideAnotherProcesssRowsHoldsAFewKernelRanges)
{
    constexpr int Apart = 40000;
    {
        Database db = openDb();
        Transaction t(db);
        Recordset rs = db.openRecordset("tblKeyword");
        for (int id = Rows + 1; id <= 2 * Apart; ++id) {
            rs.addNew();
            rs.setField("WordID", id);
            rs.setField("KeyWord", "w" + std::to_string(id));
            rs.update();
        }
        t.commit();
    }
    // Two of the transaction's rows (odd) and one it leaves (even).
    const int theirs[] = {1001, 40000, 50001};
    Child holder([&](Child& c) {
        Database db = Database::open(path(), false, false, defaultConnect());
        std::vector<Recordset> held;
        for (int id : theirs) {
            held.push_back(db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {Value(id)}));
            held.back().edit();
        }
        c.report(0);
        c.receive();
    });
    ASSERT_EQ(holder.receive(), 0);
    auto other = prober();
    Database db = openDb();
    const auto [refused, edited] = editOddRows(db, [&](int refusedThen, int editedThen) {
        EXPECT_EQ(refusedThen, 2);
        EXPECT_EQ(editedThen, Apart - 2);
        // The holder's three rows, and the transaction's stretch in as many
        // ranges as the rows held cut it into, and a few.
        EXPECT_LE(rowLockEntries(file()), 12);
        for (int id : theirs)
            EXPECT_EQ(probe(*other, id), errc::RowLocked) << "row " << id;
        EXPECT_EQ(probe(*other, 3), errc::RowLocked) << "a row the transaction holds";
        EXPECT_EQ(probe(*other, 40002), errc::RowLocked) << "a row of the table nobody held";
        EXPECT_EQ(probe(*other, -1), 0) << "another table's row";
    });
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(rowLockEntries(file()), 3);
    for (int id : theirs)
        EXPECT_EQ(probe(*other, id), errc::RowLocked) << "row " << id;
    EXPECT_EQ(probe(*other, 3), 0);
    EXPECT_EQ(probe(*other, 40002), 0);
    other->send(0);
    EXPECT_TRUE(other->finish());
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
// holds the writer lock (it is seen in line, as a writer by the same name
// is), then stores: no 3218. A reader by another name learns of the
// commits.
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
    // Both take their places in line (the one by the symbolic link behind
    // the holder, in the file's own line; the one by the hard link at the
    // head of that name's line, waiting for the writer lock) and wait there
    // while the holder's transaction lasts; a writer that does not wait
    // answers first. The bound only ends a wait that would never end.
    const fs::path ownLine = dir.path() / "cat.mdb-lock";
    const fs::path hardLine = dir.path() / "hard.mdb-lock";
    std::optional<int> early;
    bool inLine = false;
    for (int k = 0; k < 3000 && !inLine && !early; ++k) {
        inLine = placesHeld(ownLine) == 2 && placesHeld(hardLine) == 1;
        early = byLink->receiveWithin(std::chrono::milliseconds(5));
        if (!early)
            early = byHardLink->receiveWithin(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(early.has_value()) << "a writer answered " << early.value_or(0) << " while the holder held";
    EXPECT_TRUE(inLine) << "places held: " << placesHeld(ownLine) << " in the file's line, " << placesHeld(hardLine)
                        << " in the hard link's";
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
    auto write = [&] { editRowTwo(db); };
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


// ---------------------------------------------------------------- writes and reads without a deadline

// Another process of the layer holds a write transaction (until told, or
// for a minute: long past the layer's wait, on a busy machine too): a
// write with no deadline of its caller (a window's) waits for it while no
// writer of the layer finishes for the layer's wait, then fails with 3218
// while the other still holds, with nothing of it stored and no
// transaction left open; the other's commit stands. So does a read that the
// other's transaction keeps from the file (grown past SQLite's cache, it
// holds SQLite's exclusive lock until its commit).
TEST_F(DaoLocks, AWriteOrReadWithoutADeadlineEndsWith3218WhileNoWriterOfTheLayerFinishes)
{
    {
        Database db = openDb();
        db.execute("CREATE TABLE tblBig ([ID] LONG, [Body] MEMO, CONSTRAINT PrimaryKey PRIMARY KEY ([ID]))");
    }
    struct Case {
        const char* what;
        bool spills;  // the other's transaction grows past SQLite's cache
        std::function<void(Database&)> call;
    };
    const Case cases[] = {
        {"a transaction's Edit and Update", false, editRowTwo},
        {"a read behind a transaction past SQLite's cache", true,
         [](Database& db) { (void)db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2").field("WordNum"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Database db = openDb();
        const int stored = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2").field("WordNum").toInt();
        Child holder([&](Child& self) {
            if (!c.spills) {
                holdAWrite(self, std::chrono::minutes(1));
                return;
            }
            Database own = Database::open(path(), false, false, defaultConnect());
            Transaction t(own);
            Recordset rs = own.openRecordset("tblBig");
            const std::string body(2000, 'b');
            for (int id = 1; id <= 6300; ++id) {
                rs.addNew();
                rs.setField("ID", id);
                rs.setField("Body", body);
                rs.update();
            }
            self.report(1);
            self.receiveWithin(std::chrono::minutes(1));
            t.commit();
            self.report(2);
        });
        ASSERT_EQ(holder.receive(), 1);
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(errorOf([&] { c.call(db); }), errc::CouldNotUpdateLocked);
        const auto waited = std::chrono::steady_clock::now() - began;
        EXPECT_FALSE(writeTransactionOpen());
        // The layer's wait, loosely: longer than 4 s, and over while the
        // other still holds.
        EXPECT_GT(waited, std::chrono::seconds(4));
        const std::optional<int> committed = holder.receiveWithin(std::chrono::milliseconds(0));
        EXPECT_FALSE(committed.has_value()) << "the other writer had committed";
        if (!committed) {
            holder.send(0);
            EXPECT_EQ(holder.receive(), 2);
        }
        EXPECT_TRUE(holder.finish());
        EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2").field("WordNum").toInt(), stored);
        if (c.spills) {
            EXPECT_EQ(db.openRecordset("SELECT count(*) AS n FROM tblBig").field("n").toInt(), 6300);
        } else {
            EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1").field("WordNum").toInt(), 11);
            Recordset one = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
            one.edit();
            one.setField("WordNum", 10);
            one.update();
        }
    }
}

// Writers of other processes, each a short transaction of its own, one
// after another for longer than the layer's wait: a write with no deadline
// that asked after all of them waits its turn, on a thread of its own, and
// is stored after them, without 3218.
TEST_F(DaoLocks, AWriteWithoutADeadlineWaitsItsTurnWhileOtherWritersFinish)
{
    constexpr int Writers = 7;
    // The writers start and open before the holder takes its write, and are
    // let go together, so that only their places in line are taken while it
    // holds (no writer of the layer finishing meanwhile): on a busy machine
    // starting seven processes, or letting them go one by one, can take
    // longer than the layer's wait. They come in in any order.
    std::vector<std::unique_ptr<Child>> writers;
    for (int w = 0; w < Writers; ++w) {
        writers.push_back(std::make_unique<Child>([this, w](Child& c) {
            Database db = Database::open(path(), false, false, defaultConnect());
            c.report(0);
            c.receive();
            c.report(errorOf([&] {
                Transaction t(db);
                Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {Value(100 + w)});
                rs.edit();
                rs.setField("Flags", 1);
                rs.update();
                c.receiveWithin(std::chrono::milliseconds(900));  // a short transaction
                t.commit();
            }));
        }));
        ASSERT_EQ(writers.back()->receive(), 0);
    }
    Child holder([&](Child& c) { holdAWrite(c, std::chrono::minutes(1)); });
    ASSERT_EQ(holder.receive(), 1);
    ASSERT_TRUE(startInLine(
        lockFile(),
        [&] {
            for (auto& w : writers)
                w->send(0);
        },
        Writers))
        << "the writers are not in line";
    int error = -1;
    int before = -1;
    std::chrono::steady_clock::duration waited{};
    Database db = openDb();
    std::thread last;
    EXPECT_TRUE(startInLine(lockFile(), [&] {
        last = std::thread([&] {
            const auto began = std::chrono::steady_clock::now();
            error = errorOf([&] {
                Transaction t(db);
                before = db.openRecordset("SELECT count(*) AS n FROM tblKeyword WHERE Flags = 1").field("n").toInt();
                Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2");
                rs.edit();
                rs.setField("WordNum", 21);
                rs.update();
                t.commit();
            });
            waited = std::chrono::steady_clock::now() - began;
        });
    })) << "the last writer is not in line";
    holder.send(0);
    EXPECT_EQ(holder.receive(), 2);
    last.join();
    for (auto& w : writers) {
        EXPECT_EQ(w->receive(), 0);
        EXPECT_TRUE(w->finish());
    }
    EXPECT_EQ(error, 0);
    EXPECT_EQ(before, Writers) << "the writers that asked first were let in first";
    EXPECT_GT(waited, std::chrono::seconds(5)) << "the wait was no longer than the layer's";
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2").field("WordNum").toInt(), 21);
    EXPECT_EQ(db.openRecordset("SELECT count(*) AS n FROM tblKeyword WHERE Flags = 1").field("n").toInt(), Writers);
}

// Four writers in line: the first holds, the second and fourth have no
// deadline, the third's deadline comes while it is in line (3218). The
// fourth is not let in before the second, who asked before it.
TEST_F(DaoLocks, AWriterThatLeavesTheLineLetsNoOneBehindItPassTheWritersAheadOfIt)
{
    // Reports how many of the writers in line were let in before it.
    auto writer = [this](int id, std::chrono::milliseconds deadline) {
        return std::make_unique<Child>([this, id, deadline](Child& c) {
            Database db = Database::open(path(), false, false, defaultConnect());
            c.report(0);
            c.receive();
            std::optional<OutsideWaitScope> scope;
            if (deadline.count() > 0)
                scope.emplace(std::chrono::steady_clock::now() + deadline);
            int before = -1;
            const int error = errorOf([&] {
                Transaction t(db);
                before = db.openRecordset("SELECT count(*) AS n FROM tblKeyword WHERE Flags = 1").field("n").toInt();
                Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {Value(id)});
                rs.edit();
                rs.setField("Flags", 1);
                rs.update();
                t.commit();
            });
            c.report(error != 0 ? error : before);
        });
    };
    std::vector<std::unique_ptr<Child>> line;
    line.push_back(writer(2, std::chrono::milliseconds(0)));
    line.push_back(writer(3, std::chrono::milliseconds(1000)));
    line.push_back(writer(4, std::chrono::milliseconds(0)));
    // Started and open before the holder takes its write (as above).
    for (auto& w : line)
        ASSERT_EQ(w->receive(), 0);
    Child holder([&](Child& c) { holdAWrite(c, std::chrono::minutes(1)); });
    ASSERT_EQ(holder.receive(), 1);
    for (std::size_t k = 0; k < line.size(); ++k)
        ASSERT_TRUE(startInLine(lockFile(), [&] { line[k]->send(0); })) << "writer " << k << " is not in line";
    EXPECT_EQ(line[1]->receive(), errc::CouldNotUpdateLocked);
    holder.send(0);
    EXPECT_EQ(holder.receive(), 2);
    EXPECT_EQ(line[0]->receive(), 0) << "the second writer was let in after the fourth";
    EXPECT_EQ(line[2]->receive(), 1);
    for (auto& w : line)
        EXPECT_TRUE(w->finish());
}

}  // namespace
}  // namespace orv::dao::testing
