// Other programs at work on a catalogue's files while it is open here: the
// lock file cut short (a copy over the folder, a sync tool, a clean-up
// script), a row changed by the sqlite3 tool between Edit and Update or its
// rowid handed to another row, the catalogue replaced by another file, and
// another catalogue copied over it. Each test runs the real program or a
// real second process of the layer.

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dao/lockfile.h"
#include "platform/dao/tests/fixture.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/program.h"
#include "platform/testsupport/tempdir.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::dao::testing {
namespace {

using orv::testing::Child;
using orv::testing::runProgram;
namespace fs = std::filesystem;

class Beside : public DaoTest {
protected:
    Beside()
    {
        Database db = createDb();
        createTables(db, {"tblKeyword"});
        addKeywords(db, 3);
    }
    fs::path file() const { return dir.path() / "cat.mdb"; }
    fs::path lockFile() const { return dir.path() / "cat.mdb-lock"; }
    static Recordset word(Database& db, int id)
    {
        return db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {Value(id)});
    }
    // Another catalogue beside it, "other.mdb", holding row 7 only.
    void makeOther()
    {
        Database other = createDb("other");
        createTables(other, {"tblKeyword"});
        Recordset rs = other.openRecordset("tblKeyword");
        rs.addNew();
        rs.setField("WordID", 7);
        rs.setField("KeyWord", "other");
        rs.update();
    }
    // What the file at the path holds, read by the sqlite3 tool.
    std::string stored(const std::string& sql) const { return sqliteTool(file(), sql).value_or("(tool failed)"); }
};

// ---------------------------------------------------------------- the lock file cut short

// Commands to a process of the layer: add row n (n >= 100), Edit row n and
// hold it (1..99, negative: Edit and cancel), Update the held row, quit.
constexpr int Leave = 0;
constexpr int UpdateHeld = 1000;

void serve(Child& c, const std::string& path)
{
    Database db = Database::open(path, false, false, defaultConnect());
    Recordset held;
    c.report(0);
    for (int cmd = c.receive(); cmd != Leave && cmd != -999; cmd = c.receive()) {
        c.report(errorOf([&] {
            if (cmd == UpdateHeld) {
                held.setField("KeyWord", "held");
                held.update();
            } else if (cmd >= 100) {
                Recordset rs = db.openRecordset("tblKeyword");
                rs.addNew();
                rs.setField("WordID", cmd);
                rs.setField("KeyWord", "added");
                rs.update();
            } else {
                Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {Value(cmd < 0 ? -cmd : cmd)});
                rs.edit();
                if (cmd < 0)
                    rs.cancelUpdate();
                else
                    held = std::move(rs);
            }
        }));
    }
}

struct CutCase {
    const char* name;
    std::uintmax_t length;
    bool madeAnew;  // the file loses the table's page: the one process left makes it anew
};

// The lock file cut short under two processes of the layer, one of them
// holding a row in edit: neither ends; writes go on and are stored; the row
// held stays held and other rows can be taken; once one process is left,
// its next write makes the table whole.
TEST_F(Beside, ALockFileCutShortEndsNoProcessAndLosesNothing)
{
    const CutCase cases[] = {{"cut to nothing", 0, true}, {"cut within its page", 1000, false}};
    for (const CutCase& k : cases) {
        SCOPED_TRACE(k.name);
        Child holder([&](Child& c) { serve(c, path()); });
        Child writer([&](Child& c) { serve(c, path()); });
        ASSERT_EQ(holder.receive(), 0);
        ASSERT_EQ(writer.receive(), 0);
        holder.send(1);
        ASSERT_EQ(holder.receive(), 0);  // row 1 in edit
        writer.send(-1);
        ASSERT_EQ(writer.receive(), errc::RowLocked);

        ASSERT_TRUE(runProgram({"truncate", "-s", std::to_string(k.length), lockFile().string()}));

        writer.send(100);
        EXPECT_EQ(writer.receive(), 0) << "a write after the cut";
        writer.send(-2);
        EXPECT_EQ(writer.receive(), 0) << "a row lock after the cut";
        writer.send(-1);
        EXPECT_EQ(writer.receive(), errc::RowLocked) << "the row held since before the cut";
        holder.send(UpdateHeld);
        EXPECT_EQ(holder.receive(), 0) << "the Update of the row held before the cut";
        writer.send(101);
        EXPECT_EQ(writer.receive(), 0);
        holder.send(Leave);
        EXPECT_TRUE(holder.finish()) << "the holder ended by a signal";

        writer.send(102);
        EXPECT_EQ(writer.receive(), 0);
        if (k.madeAnew) {
            EXPECT_EQ(fs::file_size(lockFile()), detail::LockFile::TableBytes);
        }
        writer.send(2);
        EXPECT_EQ(writer.receive(), 0);
        {
            Database db = openDb();
            Recordset two = word(db, 2);
            EXPECT_EQ(errorOf([&] { two.edit(); }), errc::RowLocked);
            Recordset three = word(db, 3);
            EXPECT_EQ(errorOf([&] { three.edit(); three.cancelUpdate(); }), 0);
        }
        writer.send(Leave);
        EXPECT_TRUE(writer.finish()) << "the writer ended by a signal";

        EXPECT_EQ(stored("SELECT WordID, KeyWord FROM tblKeyword WHERE WordID = 1 OR WordID >= 100 ORDER BY WordID;"),
                  "1|held\n100|added\n101|added\n102|added\n");
        sqliteTool(file(), "UPDATE tblKeyword SET KeyWord = 'w1' WHERE WordID = 1; DELETE FROM tblKeyword WHERE WordID >= 100;");
    }
}

using Programs = std::vector<std::vector<std::string>>;

struct LockFileChange {
    const char* name;
    std::function<Programs()> programs;  // run in turn on the lock file
};

// Whatever another program does to the lock file while a row is held in
// edit, a process that opens afterwards is refused that row and may take
// others; the holder is refused the newcomer's row, and its Update stands.
TEST_F(Beside, AHeldRowStaysHeldWhateverIsDoneToTheLockFile)
{
    const std::string lock = lockFile().string();
    const std::string copy = (dir.path() / "copy-lock").string();
    // The whole file overwritten in place, as long as it is.
    auto overwrite = [&](const char* source) {
        return Programs{{"dd", std::string("if=") + source, "of=" + lock,
                         "bs=" + std::to_string(fs::file_size(lockFile())), "count=1", "iflag=fullblock",
                         "conv=notrunc"}};
    };
    const LockFileChange changes[] = {
        {"moved over", [&] { return Programs{{"cp", lock, copy}, {"mv", copy, lock}}; }},
        {"removed", [&] { return Programs{{"rm", lock}}; }},
        {"overwritten with random bytes", [&] { return overwrite("/dev/urandom"); }},
        {"overwritten with zeros", [&] { return overwrite("/dev/zero"); }},
        {"cut, and grown again by the newcomer", [&] { return Programs{{"truncate", "-s", "0", lock}}; }},
    };
    for (const LockFileChange& change : changes) {
        SCOPED_TRACE(change.name);
        Child holder([&](Child& c) { serve(c, path()); });
        ASSERT_EQ(holder.receive(), 0);
        holder.send(1);
        ASSERT_EQ(holder.receive(), 0);  // row 1 in edit

        for (const auto& program : change.programs())
            ASSERT_TRUE(runProgram(program)) << program.front();

        Child newcomer([&](Child& c) { serve(c, path()); });
        ASSERT_EQ(newcomer.receive(), 0);
        newcomer.send(-1);
        EXPECT_EQ(newcomer.receive(), errc::RowLocked) << "the row held before";
        newcomer.send(2);
        EXPECT_EQ(newcomer.receive(), 0) << "another row";
        holder.send(-2);
        EXPECT_EQ(holder.receive(), errc::RowLocked) << "the newcomer's row, to the holder";
        holder.send(UpdateHeld);
        EXPECT_EQ(holder.receive(), 0) << "the holder's Update";
        newcomer.send(-1);
        EXPECT_EQ(newcomer.receive(), 0) << "the row once its Update is stored";
        holder.send(Leave);
        newcomer.send(Leave);
        EXPECT_TRUE(holder.finish());
        EXPECT_TRUE(newcomer.finish());
        EXPECT_EQ(stored("SELECT KeyWord FROM tblKeyword WHERE WordID = 1;"), "held\n");
        sqliteTool(file(), "UPDATE tblKeyword SET KeyWord = 'w1' WHERE WordID = 1;");
    }
}

// A copy of the lock file taken while a row was held and put back after its
// release: the row is free to a process that opens afterwards, and the row
// held now is still refused.
TEST_F(Beside, ALockFileCopiedBackRefusesNoRowThatNobodyHolds)
{
    const std::string saved = (dir.path() / "saved-lock").string();
    Child holder([&](Child& c) { serve(c, path()); });
    ASSERT_EQ(holder.receive(), 0);
    holder.send(1);
    ASSERT_EQ(holder.receive(), 0);
    ASSERT_TRUE(runProgram({"cp", lockFile().string(), saved}));
    holder.send(UpdateHeld);
    ASSERT_EQ(holder.receive(), 0);  // row 1 free again
    holder.send(2);
    ASSERT_EQ(holder.receive(), 0);  // row 2 held
    ASSERT_TRUE(runProgram({"cp", saved, lockFile().string()}));

    Child newcomer([&](Child& c) { serve(c, path()); });
    ASSERT_EQ(newcomer.receive(), 0);
    newcomer.send(-1);
    EXPECT_EQ(newcomer.receive(), 0) << "the row released before the copy was put back";
    newcomer.send(-2);
    EXPECT_EQ(newcomer.receive(), errc::RowLocked) << "the row held now";
    holder.send(Leave);
    newcomer.send(Leave);
    EXPECT_TRUE(holder.finish());
    EXPECT_TRUE(newcomer.finish());
}

// The first row lock after a cut that this process has not met yet: taken
// whether the process is alone on the catalogue or another has it open, and
// it excludes the other.
TEST_F(Beside, TheFirstRowLockAfterACutIsTaken)
{
    for (bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "beside another process" : "alone");
        std::optional<Child> other;
        if (beside) {
            other.emplace([&](Child& c) { serve(c, path()); });
            ASSERT_EQ(other->receive(), 0);
        }
        {
            Database db = openDb();
            Recordset rs = word(db, 1);
            ASSERT_TRUE(runProgram({"truncate", "-s", "0", lockFile().string()}));
            ASSERT_EQ(errorOf([&] { rs.edit(); }), 0);
            if (other) {
                other->send(-1);
                EXPECT_EQ(other->receive(), errc::RowLocked);
            }
            rs.setField("KeyWord", beside ? "beside" : "alone");
            rs.update();
        }
        EXPECT_EQ(stored("SELECT KeyWord FROM tblKeyword WHERE WordID = 1;"), beside ? "beside\n" : "alone\n");
        if (other) {
            other->send(Leave);
            EXPECT_TRUE(other->finish());
        }
    }
}

// ---------------------------------------------------------------- links at the lock file's name

struct LinkCase {
    const char* name;
    bool hard;
    bool dangling;
    const char* cause;
};

// A link at "<catalogue>-lock" (another user's file in a shared folder) is
// never followed: the open is refused with the lock file and the cause
// named, the link's target keeps its 32 bytes (a dangling link's target is
// not created), and the link stays.
TEST_F(Beside, ALinkAtTheLockFilesNameIsNeverFollowed)
{
    const fs::path target = dir.path() / "someone-elses.txt";
    const std::string content = "thirty-two bytes of another file";
    ASSERT_EQ(content.size(), 32u);
    const LinkCase cases[] = {
        {"a symbolic link", false, false, "symbolic link"},
        {"a hard link", true, false, "hard link"},
        {"a dangling symbolic link", false, true, "symbolic link"},
    };
    for (const LinkCase& k : cases) {
        SCOPED_TRACE(k.name);
        if (!k.dangling) {
            std::ofstream(target, std::ios::binary) << content;
        }
        ASSERT_TRUE(runProgram(k.hard ? std::vector<std::string>{"ln", target.string(), lockFile().string()}
                                      : std::vector<std::string>{"ln", "-s", target.string(), lockFile().string()}));
        for (bool readOnly : {false, true}) {
            try {
                Database db = openDb("cat", false, readOnly);
                ADD_FAILURE() << "opened through the link" << (readOnly ? " (read-only)" : "");
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), errc::CannotLockFile);
                EXPECT_NE(e.description().find(lockFile().string()), std::string::npos) << e.description();
                EXPECT_NE(e.description().find(k.cause), std::string::npos) << e.description();
            }
        }
        if (k.dangling) {
            EXPECT_FALSE(fs::exists(target)) << "the dangling link's target was created";
        } else {
            EXPECT_EQ(fs::file_size(target), content.size()) << "the link's target grew";
            std::ifstream in(target, std::ios::binary);
            std::string kept(content.size(), '\0');
            in.read(kept.data(), static_cast<std::streamsize>(kept.size()));
            EXPECT_EQ(kept, content);
        }
        EXPECT_TRUE(fs::exists(fs::symlink_status(lockFile()))) << "the link was removed";
        fs::remove(lockFile());
        fs::remove(target);
    }

    // A symbolic link put at the name while the catalogue is open, to the
    // lock file moved aside: the close removes neither.
    {
        Database db = openDb();
        ASSERT_FALSE(word(db, 1).eof());
        const fs::path aside = dir.path() / "aside-lock";
        ASSERT_TRUE(runProgram({"mv", lockFile().string(), aside.string()}));
        ASSERT_TRUE(runProgram({"ln", "-s", aside.string(), lockFile().string()}));
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(lockFile()))) << "the close removed the link";
}

// A snapshot of the catalogue's folder made of hard links (cp -al, a quick
// backup) links the lock file too: while the snapshot stands, another
// author's open answers beside a process that has the catalogue open and
// holds a row in edit (the row still refused to it) and after that process
// was killed (its row then free); the lock file keeps the snapshot's name.
// Another catalogue's lock file linked at the name is still refused.
TEST_F(Beside, AHardLinkSnapshotOfTheFolderLocksNobodyOut)
{
    struct SnapshotCase {
        const char* name;
        bool killed;
    };
    const SnapshotCase cases[] = {{"beside an open", false}, {"after a kill -9", true}};
    for (const SnapshotCase& k : cases) {
        SCOPED_TRACE(k.name);
        orv::testing::TempDir snapshots;
        const fs::path snapshot = snapshots.path() / "snapshot";
        Child author([&](Child& c) { serve(c, path()); });
        ASSERT_EQ(author.receive(), 0);
        author.send(1);  // row 1 held in edit
        ASSERT_EQ(author.receive(), 0);
        if (k.killed)
            author.kill();
        ASSERT_TRUE(runProgram({"cp", "-al", dir.path().string(), snapshot.string()}));
        ASSERT_TRUE(fs::exists(snapshot / "cat.mdb-lock"));
        ASSERT_GE(fs::hard_link_count(lockFile()), 2u);
        int err = 0;
        try {
            Database db = openDb();
            Recordset one = word(db, 1);
            EXPECT_EQ(errorOf([&] { one.edit(); }), k.killed ? 0 : errc::RowLocked);
            Recordset two = word(db, 2);
            two.edit();
            two.setField("KeyWord", k.name);
            two.update();
        } catch (const Error& e) {
            err = e.number();
            ADD_FAILURE() << e.description();
        }
        EXPECT_EQ(err, 0);
        EXPECT_EQ(stored("SELECT KeyWord FROM tblKeyword WHERE WordID = 2;"), std::string(k.name) + "\n");
        if (!k.killed) {
            author.send(Leave);
            EXPECT_TRUE(author.finish());
        }
        EXPECT_TRUE(fs::exists(snapshot / "cat.mdb-lock")) << "the snapshot's name was removed";
    }

    // Another catalogue's lock file, linked at this one's name while that
    // catalogue is open: refused as a hard link, and left as it is.
    makeOther();
    Database other = openDb("other");
    ASSERT_FALSE(word(other, 7).eof());
    fs::remove(lockFile());
    ASSERT_TRUE(runProgram({"ln", (dir.path() / "other.mdb-lock").string(), lockFile().string()}));
    try {
        Database db = openDb();
        ADD_FAILURE() << "opened with another catalogue's lock file";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), errc::CannotLockFile);
        EXPECT_NE(e.description().find("hard link"), std::string::npos) << e.description();
    }
    EXPECT_TRUE(fs::exists(lockFile()));
    EXPECT_FALSE(word(other, 7).eof());
}

// ---------------------------------------------------------------- a bus signal sent

// In a process of its own (the test binary run again), a SIGBUS disposition
// set before the catalogue is opened, then a SIGBUS sent with kill, then the
// lock file cut and a read. It notes each step in ORV_BUS_NOTES.
TEST(BusSignalChild, DISABLED_SentThenCut)
{
    const char* how = std::getenv("ORV_BUS_DISPOSITION");
    const char* catalogue = std::getenv("ORV_BUS_CATALOGUE");
    const char* notes = std::getenv("ORV_BUS_NOTES");
    if (!how || !catalogue || !notes)
        GTEST_SKIP() << "run by ASignalSentIsLeftToTheDispositionBeforeAndTheGuardStays";
    static std::atomic<int> handled{0};
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (std::string(how) == "handler")
        action.sa_handler = [](int) { handled.fetch_add(1); };
    else
        action.sa_handler = std::string(how) == "ignored" ? SIG_IGN : SIG_DFL;
    ::sigaction(SIGBUS, &action, nullptr);
    std::ofstream note(notes, std::ios::app);
    auto step = [&](const char* what) { note << what << "\n" << std::flush; };

    Database db = Database::open(catalogue, false, false, defaultConnect());
    ASSERT_FALSE(db.openRecordset("tblKeyword").eof());
    step("opened");
    ::kill(::getpid(), SIGBUS);
    step(handled.load() == 1 ? "handled" : "after the signal");
    fs::path lock = std::string(std::getenv("ORV_BUS_LOCK"));
    fs::resize_file(lock, 0);
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
    rs.edit();
    rs.setField("KeyWord", "after the cut");
    rs.update();
    step("after the cut");
}

struct BusCase {
    const char* disposition;
    bool ends;           // ends by the signal sent, as it would without the guard
    const char* notes;   // the steps it noted
};

// A SIGBUS sent to a process that has a catalogue open is no fault of a
// guarded mapping: a handler set before gets it, an ignored one stays
// ignored, the default action ends the process by it; a process that goes
// on has the guard still, and a cut of the lock file after it ends nothing.
TEST_F(Beside, ASignalSentIsLeftToTheDispositionBeforeAndTheGuardStays)
{
    const BusCase cases[] = {
        {"handler", false, "opened\nhandled\nafter the cut\n"},
        {"ignored", false, "opened\nafter the signal\nafter the cut\n"},
        {"default", true, "opened\n"},
    };
    for (const BusCase& k : cases) {
        SCOPED_TRACE(k.disposition);
        const fs::path notes = dir.path() / (std::string(k.disposition) + ".notes");
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("ORV_BUS_DISPOSITION", k.disposition, 1);
            ::setenv("ORV_BUS_CATALOGUE", path().c_str(), 1);
            ::setenv("ORV_BUS_LOCK", lockFile().c_str(), 1);
            ::setenv("ORV_BUS_NOTES", notes.c_str(), 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            const rlimit noCore{0, 0};  // the default action's end leaves no core file
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::execl("/proc/self/exe", "orv_dao_tests", "--gtest_filter=BusSignalChild.DISABLED_SentThenCut",
                    "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (k.ends) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) << "status " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        std::ifstream in(notes);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), k.notes);
        sqliteTool(file(), "UPDATE tblKeyword SET KeyWord = 'w1' WHERE WordID = 1;");
    }
}

// ---------------------------------------------------------------- a row changed between Edit and Update

struct OutsideCase {
    const char* name;
    const char* outside;      // what the sqlite3 tool commits between Edit and Update
    bool inTransaction;       // Update inside a transaction begun after the Edit
    int expected;             // the Update's error number
    const char* storedAfter;  // row 2 as stored after the Update
};

// The sqlite3 tool knows nothing of the layer's row locks: a commit of it
// between Edit and Update is never written over. The Update fails, the
// outside change stands, the edit ends and the row reads as stored; an Edit
// made again stores on top of it.
TEST_F(Beside, AnUpdateOfARowChangedOutsideSinceItsEditFails)
{
    const OutsideCase cases[] = {
        {"the field being changed", "UPDATE tblKeyword SET KeyWord = 'tool' WHERE WordID = 2;", false,
         errc::WriteConflict, "tool|20"},
        {"another field of the row", "UPDATE tblKeyword SET WordNum = 99 WHERE WordID = 2;", false,
         errc::WriteConflict, "w2|99"},
        {"inside a transaction begun later", "UPDATE tblKeyword SET WordNum = 99 WHERE WordID = 2;", true,
         errc::WriteConflict, "w2|99"},
        {"another row only", "UPDATE tblKeyword SET WordNum = 99 WHERE WordID = 3;", false, 0, "mine|20"},
        {"the same values again", "UPDATE tblKeyword SET KeyWord = 'w2', WordNum = 20 WHERE WordID = 2;", false,
         0, "mine|20"},
        {"the row deleted", "DELETE FROM tblKeyword WHERE WordID = 2;", false, errc::RecordDeleted, ""},
    };
    for (const OutsideCase& k : cases) {
        SCOPED_TRACE(k.name);
        {
            Database db = openDb();
            Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
            rs.moveNext();
            rs.edit();
            rs.setField("KeyWord", "mine");
            ASSERT_TRUE(sqliteTool(file(), k.outside).has_value())
                << "the sqlite3 command-line tool (tools/deps.sh) did not run";
            if (k.inTransaction)
                db.beginTrans();
            EXPECT_EQ(errorOf([&] { rs.update(); }), k.expected);
            if (k.inTransaction)
                db.commitTrans();
            EXPECT_EQ(stored("SELECT KeyWord, WordNum FROM tblKeyword WHERE WordID = 2;"),
                      *k.storedAfter ? std::string(k.storedAfter) + "\n" : "");
            if (k.expected == errc::WriteConflict) {
                EXPECT_EQ(rs.editMode(), EditMode::None);
                EXPECT_EQ(rs.field("KeyWord").toText() + "|" + rs.field("WordNum").toText(), k.storedAfter);
                const int num = rs.field("WordNum").toInt();
                rs.edit();
                rs.setField("WordNum", num + 1);
                rs.update();
                EXPECT_EQ(stored("SELECT WordNum FROM tblKeyword WHERE WordID = 2;"), std::to_string(num + 1) + "\n");
            }
        }
        sqliteTool(file(), "DELETE FROM tblKeyword; INSERT INTO tblKeyword (WordID, KeyWord, WordNum) VALUES "
                           "(1, 'w1', 10), (2, 'w2', 20), (3, 'w3', 30);");
    }
}

// ---------------------------------------------------------------- a rowid handed to another row

enum class Then { Update, Edit, Delete, Read };

// Does `then` to the recordset's row (an Edit sets `field` to `value`).
void act(Recordset& rs, Then then, const char* field, int value)
{
    switch (then) {
    case Then::Update: rs.update(); break;
    case Then::Edit:
        rs.edit();
        rs.setField(field, value);
        rs.update();
        break;
    case Then::Delete: rs.deleteRecord(); break;
    case Then::Read:
        rs.moveFirst();
        (void)rs.field(field);
        break;
    }
}

struct ReusedCase {
    const char* name;
    const char* source;  // the recordset: every field, or EntityID only
    bool editFirst;      // Edit (setting EntityID 7) before the sqlite3 tool runs
    const char* tool;    // what the tool commits meanwhile
    Then then;           // what the recordset does afterwards
    int expected;        // its error number
};

// A table whose key is not its rowid: the sqlite3 tool deletes the row the
// recordset read and inserts another, which SQLite gives the same rowid (or
// changes the row's key in place). The recordset never takes that row for
// the one it read: its Update, Edit, Delete and re-read fail, and the other
// row stays as the tool stored it.
TEST_F(Beside, ARowidHandedToAnotherRowIsNeverTakenForTheRowRead)
{
    const char* replace = "DELETE FROM tblKeywordRange WHERE EntityID = 1 AND WordID = 5; "
                          "INSERT INTO tblKeywordRange (EntityID, WordID) VALUES (1, 9);";
    const char* rekey = "UPDATE tblKeywordRange SET WordID = 9 WHERE EntityID = 1 AND WordID = 5;";
    const char* all = "SELECT * FROM tblKeywordRange WHERE EntityID = ?";
    const char* entity = "SELECT EntityID FROM tblKeywordRange WHERE EntityID = ?";
    const ReusedCase cases[] = {
        {"replaced between Edit and Update", all, true, replace, Then::Update, errc::RecordDeleted},
        {"key changed between Edit and Update", all, true, rekey, Then::Update, errc::RecordDeleted},
        {"replaced between Edit and Update, the key not shown", entity, true, replace, Then::Update,
         errc::RecordDeleted},
        {"replaced before Edit", all, false, replace, Then::Edit, errc::RecordDeleted},
        {"replaced before Delete", all, false, replace, Then::Delete, errc::RecordDeleted},
        {"replaced before the row is read again", all, false, replace, Then::Read, errc::RecordDeleted},
        {"replaced before Edit, the key not shown", entity, false, replace, Then::Edit, errc::RecordDeleted},
        {"replaced before Delete, the key not shown", entity, false, replace, Then::Delete, errc::RecordDeleted},
        {"key changed before Delete, the key not shown", entity, false, rekey, Then::Delete, errc::RecordDeleted},
        {"replaced before the row is read again, the key not shown", entity, false, replace, Then::Read,
         errc::RecordDeleted},
    };
    {
        Database db = openDb();
        createTables(db, {"tblKeywordRange"});
    }
    for (const ReusedCase& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(sqliteTool(file(), "DELETE FROM tblKeywordRange; INSERT INTO tblKeywordRange (EntityID, WordID) "
                                       "VALUES (2, 3), (1, 5);")
                        .has_value())
            << "the sqlite3 command-line tool (tools/deps.sh) did not run";
        const std::string rowid = stored("SELECT rowid FROM tblKeywordRange WHERE EntityID = 1;");
        {
            Database db = openDb();
            Recordset rs = db.openRecordset(k.source, {Value(1)});
            ASSERT_EQ(rs.field("EntityID").toInt(), 1);
            if (k.editFirst) {
                rs.edit();
                rs.setField("EntityID", 7);
            }
            ASSERT_TRUE(sqliteTool(file(), k.tool).has_value());
            ASSERT_EQ(stored("SELECT rowid FROM tblKeywordRange WHERE WordID = 9;"), rowid)
                << "SQLite did not hand the rowid on";
            const int error = errorOf([&] { act(rs, k.then, "EntityID", 7); });
            EXPECT_EQ(error, k.expected);
            EXPECT_EQ(rs.editMode(), EditMode::None);
        }
        EXPECT_EQ(stored("SELECT EntityID, WordID FROM tblKeywordRange ORDER BY rowid;"), "2|3\n1|9\n");
    }
}

struct KeylessCase {
    const char* name;
    const char* source;                    // the recordset, reading (2, 2)
    bool editFirst;                        // Edit (setting Red 99) before the other program runs
    std::function<void(Database&)> other;  // the other program's (or this process's other) change
    Then then;
    int expected;
    const char* storedAfter;  // MaterialID|AmbDifSpec|Red|Green of every row, in rowid order
};

// A table without a key (tblColour): nothing but its values tells one row
// from another. The sqlite3 tool deletes the row read and inserts another,
// which SQLite gives the same rowid, or changes a value of it: the
// recordset's Update, Edit, Delete and re-read fail with 3167 and the row
// stays as the tool stored it, whichever fields the recordset shows. A
// change of another row, the same values written again, and this process's
// own Update through another recordset leave the row the one read.
TEST_F(Beside, ARowidHandedToAnotherRowOfATableWithoutAKeyIsNeverTakenForTheRowRead)
{
    const auto tool = [this](const char* sql) {
        return [this, sql](Database&) {
            ASSERT_TRUE(sqliteTool(file(), sql).has_value()) << "the sqlite3 command-line tool did not run";
        };
    };
    const auto replace = tool("DELETE FROM tblColour WHERE MaterialID = 2 AND AmbDifSpec = 2; "
                              "INSERT INTO tblColour (MaterialID, AmbDifSpec, Red, Green, Blue, weight) "
                              "VALUES (4, 1, 30, 3, 3, 1);");
    const char* all = "SELECT * FROM tblColour WHERE MaterialID = ? AND AmbDifSpec = ?";
    const char* red = "SELECT Red FROM tblColour WHERE MaterialID = ? AND AmbDifSpec = ?";
    const char* replaced = "1|1|10|1\n2|1|20|2\n4|1|30|3\n";
    const KeylessCase cases[] = {
        {"replaced between Edit and Update", all, true, replace, Then::Update, errc::RecordDeleted, replaced},
        {"replaced between Edit and Update, Red alone shown", red, true, replace, Then::Update, errc::RecordDeleted,
         replaced},
        {"replaced before Edit", all, false, replace, Then::Edit, errc::RecordDeleted, replaced},
        {"replaced before Delete", all, false, replace, Then::Delete, errc::RecordDeleted, replaced},
        {"replaced before Delete, Red alone shown", red, false, replace, Then::Delete, errc::RecordDeleted, replaced},
        {"replaced before the row is read again", red, false, replace, Then::Read, errc::RecordDeleted, replaced},
        {"another value of it changed between Edit and Update", red, true,
         tool("UPDATE tblColour SET Green = 5 WHERE MaterialID = 2 AND AmbDifSpec = 2;"), Then::Update,
         errc::RecordDeleted, "1|1|10|1\n2|1|20|2\n2|2|30|5\n"},
        {"its values written again", red, true,
         tool("UPDATE tblColour SET Red = 30, Green = 3 WHERE MaterialID = 2 AND AmbDifSpec = 2;"), Then::Update, 0,
         "1|1|10|1\n2|1|20|2\n2|2|99|3\n"},
        {"another row changed", all, true, tool("UPDATE tblColour SET Green = 7 WHERE MaterialID = 1;"),
         Then::Update, 0, "1|1|10|7\n2|1|20|2\n2|2|99|3\n"},
        {"changed here through another recordset", red, false,
         [](Database& db) {
             Recordset other = db.openRecordset("SELECT * FROM tblColour WHERE MaterialID = 2 AND AmbDifSpec = 2");
             other.edit();
             other.setField("Green", 8);
             other.update();
         },
         Then::Edit, 0, "1|1|10|1\n2|1|20|2\n2|2|99|8\n"},
    };
    {
        Database db = openDb();
        createTables(db, {"tblColour"});
    }
    for (const KeylessCase& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(sqliteTool(file(), "DELETE FROM tblColour; INSERT INTO tblColour (MaterialID, AmbDifSpec, Red, "
                                       "Green, Blue, weight) VALUES (1, 1, 10, 1, 1, 1), (2, 1, 20, 2, 2, 1), "
                                       "(2, 2, 30, 3, 3, 1);")
                        .has_value())
            << "the sqlite3 command-line tool (tools/deps.sh) did not run";
        const std::string rowid = stored("SELECT rowid FROM tblColour WHERE MaterialID = 2 AND AmbDifSpec = 2;");
        {
            Database db = openDb();
            Recordset rs = db.openRecordset(k.source, {Value(2), Value(2)});
            ASSERT_EQ(rs.field("Red").toInt(), 30);
            if (k.editFirst) {
                rs.edit();
                rs.setField("Red", 99);
            }
            k.other(db);
            if (std::string(k.storedAfter) == replaced) {
                ASSERT_EQ(stored("SELECT rowid FROM tblColour WHERE MaterialID = 4;"), rowid)
                    << "SQLite did not hand the rowid on";
            }
            const int error = errorOf([&] { act(rs, k.then, "Red", 99); });
            EXPECT_EQ(error, k.expected);
            EXPECT_EQ(rs.editMode(), EditMode::None);
        }
        EXPECT_EQ(stored("SELECT MaterialID, AmbDifSpec, Red, Green FROM tblColour ORDER BY rowid;"), k.storedAfter);
    }
}

// A row this process added to a table without a key through a recordset
// that shows only some of its columns is known by every value it was added
// with: after the sqlite3 tool changed another row it is edited as usual;
// once the tool replaced it by a row of the same shown values under the
// same rowid, its Edit fails with 3167 and the tool's row stays.
TEST_F(Beside, ARowAddedToATableWithoutAKeyIsKnownByWhatItWasAddedWith)
{
    {
        Database db = openDb();
        createTables(db, {"tblColour"});
    }
    ASSERT_TRUE(sqliteTool(file(), "INSERT INTO tblColour (MaterialID, AmbDifSpec, Red, Green, Blue, weight) "
                                   "VALUES (1, 1, 10, 1, 1, 1);")
                    .has_value())
        << "the sqlite3 command-line tool (tools/deps.sh) did not run";
    Database db = openDb();
    Recordset rs = db.openRecordset("SELECT Red, Green FROM tblColour");
    rs.addNew();
    rs.setField("Red", 40);
    rs.setField("Green", 4);
    rs.update();
    rs.moveLast();
    ASSERT_TRUE(sqliteTool(file(), "UPDATE tblColour SET Blue = 2 WHERE MaterialID = 1;").has_value());
    rs.edit();
    rs.setField("Red", 41);
    EXPECT_EQ(errorOf([&] { rs.update(); }), 0);
    EXPECT_EQ(stored("SELECT quote(MaterialID), Red, Green FROM tblColour ORDER BY rowid;"), "1|10|1\nNULL|41|4\n");

    ASSERT_TRUE(sqliteTool(file(), "DELETE FROM tblColour WHERE MaterialID IS NULL; INSERT INTO tblColour "
                                   "(MaterialID, AmbDifSpec, Red, Green, Blue, weight) VALUES (9, 9, 41, 4, 9, 9);")
                    .has_value());
    ASSERT_EQ(stored("SELECT rowid FROM tblColour WHERE MaterialID = 9;"), "2\n") << "SQLite did not hand the rowid on";
    EXPECT_EQ(errorOf([&] {
                  rs.edit();
                  rs.setField("Red", 42);
                  rs.update();
              }),
              errc::RecordDeleted);
    EXPECT_EQ(stored("SELECT MaterialID, Red, Green FROM tblColour ORDER BY rowid;"), "1|10|1\n9|41|4\n");
}

// ---------------------------------------------------------------- the catalogue replaced

// Another catalogue moved over the open one's name: every call that would
// answer from, or write to, the file moved away fails with the path named;
// the catalogue opened again is the new file.
TEST_F(Beside, ACatalogueReplacedWhileOpenIsNamedAndNeverAnsweredFrom)
{
    makeOther();
    Database db = openDb();
    Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
    rs.moveNext();
    db.beginTrans();
    {
        Recordset add = db.openRecordset("tblKeyword");
        add.addNew();
        add.setField("WordID", 4);
        add.update();
    }
    fs::rename(dir.path() / "other.mdb", file());
    ASSERT_TRUE(sqliteTool(file(), "UPDATE tblKeyword SET WordNum = 70 WHERE WordID = 7;").has_value());

    try {
        db.commitTrans();
        ADD_FAILURE() << "a commit to the file moved away was answered as stored";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), errc::ObjectClosed);
        EXPECT_NE(e.description().find(file().string()), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("replaced by another file"), std::string::npos) << e.description();
    }
    EXPECT_EQ(errorOf([&] { db.rollback(); }), 0);

    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"open a recordset", [&] { (void)db.openRecordset("tblKeyword"); }},
        {"a keyed lookup", [&] { (void)word(db, 1).eof(); }},
        {"the table names", [&] { (void)db.tableNames(); }},
        {"Edit of the current row", [&] { rs.edit(); }},
        {"AddNew and Update",
         [&] {
             Recordset add = db.openRecordset("tblKeyword");
             add.addNew();
             add.setField("WordID", 5);
             add.update();
         }},
        {"a transaction", [&] { db.beginTrans(); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(errorOf(call), errc::ObjectClosed) << name;

    Database again = openDb();
    Recordset now = again.openRecordset("SELECT WordID, WordNum FROM tblKeyword");
    ASSERT_FALSE(now.eof());
    EXPECT_EQ(now.field("WordID").toInt(), 7);
    EXPECT_EQ(now.field("WordNum").toInt(), 70);
}

// `call` (a commit) raises 3420 naming the overwrite; `what` names it when
// it was answered as stored instead.
void expectRefusedAsOverwritten(const std::function<void()>& call, const char* what)
{
    try {
        call();
        ADD_FAILURE() << what << " was answered as stored";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), errc::ObjectClosed);
        EXPECT_NE(e.description().find("overwritten"), std::string::npos) << e.description();
    }
}

struct CopyCase {
    const char* name;
    bool holdRead;  // a forward-only recordset not read to its end across the copy
    // What the process does once `cp` has copied "other.mdb" over the open
    // catalogue; `before` is a recordset of tblKeyword opened before it.
    std::function<void(Database&, Recordset& before)> after;
    const char* storedAfter;  // tblKeyword as the file then holds it
};

// `cp other.mdb cat.mdb` over the open catalogue rewrites the file in place,
// outside SQLite's locks. A read held across it (SQLite's shared lock and
// its pages of the old contents stay) or a transaction open across it never
// writes those pages back: what follows reads and writes the copy as it now
// stands, the held read's next row is refused with the overwrite named, and
// a transaction's commit is refused; nothing of the copy is lost.
TEST_F(Beside, ACopyOverAnOpenCatalogueIsNeverWrittenBackWithOldPages)
{
    makeOther();
    {
        // Eight rows, each in a commit of its own (a file unlike cat.mdb).
        Database other = openDb("other");
        for (int id = 11; id <= 17; ++id) {
            Recordset rs = other.openRecordset("tblKeyword");
            rs.addNew();
            rs.setField("WordID", id);
            rs.setField("KeyWord", "other");
            rs.update();
        }
    }
    const fs::path pristine = dir.path() / "pristine.mdb";
    fs::copy_file(file(), pristine);
    const auto editWord = [](Database& db, int id) {
        Recordset rs = word(db, id);
        ASSERT_FALSE(rs.eof()) << "row " << id << " of the copy not found";
        rs.edit();
        rs.setField("KeyWord", "edited");
        rs.update();
    };
    const auto addWord = [](Recordset& rs, int id) {
        rs.addNew();
        rs.setField("WordID", id);
        rs.setField("KeyWord", "added");
        rs.update();
    };
    const CopyCase cases[] = {
        {"two Edits and Updates beside a held read", true,
         [&](Database& db, Recordset&) {
             editWord(db, 7);
             editWord(db, 12);
         },
         "7|edited 11|other 12|edited 13|other 14|other 15|other 16|other 17|other "},
        {"an AddNew through a recordset opened before the copy", true,
         [&](Database& db, Recordset& before) {
             addWord(before, 50);
             editWord(db, 7);
         },
         "7|edited 11|other 12|other 13|other 14|other 15|other 16|other 17|other 50|added "},
        {"a transaction open across the copy", false,
         [&](Database& db, Recordset&) {
             expectRefusedAsOverwritten([&] { db.commitTrans(); }, "a commit over the copy");
             db.rollback();
             editWord(db, 7);
         },
         "7|edited 11|other 12|other 13|other 14|other 15|other 16|other 17|other "},
    };
    for (const CopyCase& k : cases) {
        SCOPED_TRACE(k.name);
        fs::copy_file(pristine, file(), fs::copy_options::overwrite_existing);
        {
            Database db = openDb();
            Recordset held = k.holdRead ? heldKeywordRead(db) : Recordset();
            Recordset before = db.openRecordset("tblKeyword");
            if (!k.holdRead) {
                db.beginTrans();
                addWord(before, 60);
            }
            ASSERT_TRUE(runProgram({"cp", (dir.path() / "other.mdb").string(), file().string()}));
            k.after(db, before);
            if (k.holdRead) {
                try {
                    held.moveNext();
                    ADD_FAILURE() << "the held read went on with row " << held.field("WordID").toText();
                } catch (const Error& e) {
                    EXPECT_EQ(e.number(), errc::ObjectClosed);
                    EXPECT_NE(e.description().find("overwritten"), std::string::npos) << e.description();
                    EXPECT_NE(e.description().find(file().string()), std::string::npos) << e.description();
                }
                EXPECT_TRUE(held.eof());
            }
        }
        std::string rows = stored("SELECT WordID, KeyWord FROM tblKeyword ORDER BY WordID;");
        std::replace(rows.begin(), rows.end(), '\n', ' ');
        EXPECT_EQ(rows, k.storedAfter);
        EXPECT_EQ(stored("PRAGMA integrity_check;"), "ok\n");
    }
}

// Rows first..first+count-1 of tblKeyword, KeyWord `word`, in one transaction.
void fillKeywords(Database& db, int first, int count, const std::string& word)
{
    db.beginTrans();
    Recordset rs = db.openRecordset("tblKeyword");
    for (int id = first; id < first + count; ++id) {
        rs.addNew();
        rs.setField("WordID", id);
        rs.setField("KeyWord", word);
        rs.setField("WordNum", id);
        rs.update();
    }
    db.commitTrans();
}

// A forward-only read held across a copy made over the file, then only its
// own moves and field reads (the search build and the upload's history read
// so): SQLite keeps some pages of the old contents and reads the rest from
// the copy. The first move after the copy is refused with the overwrite
// named; no row of the copy is answered as a row of the read. Inside a write
// transaction the transaction is refused too, and the file stays as the
// other program made it.
TEST_F(Beside, AHeldForwardOnlyReadNoticesACopyOnItsOwnSteps)
{
    {
        Database db = openDb();
        fillKeywords(db, 4, 2997, "mine");
        Database other = createDb("other");
        createTables(other, {"tblKeyword"});
        fillKeywords(other, 10001, 3000, "copied");
    }
    const fs::path pristine = dir.path() / "pristine.mdb";
    fs::copy_file(file(), pristine);
    struct Way {
        const char* what;
        std::vector<std::string> program;
        const char* rowsAfter;  // tblKeyword afterwards, as the sqlite3 tool reads it
    };
    const Way ways[] = {
        {"another catalogue copied over it", {"cp", (dir.path() / "other.mdb").string(), file().string()},
         "3000|10001|13000\n"},
        {"cut to nothing", {"truncate", "-s", "0", file().string()}, ""},
    };
    for (const Way& way : ways) {
        for (const bool inTransaction : {false, true}) {
            SCOPED_TRACE(std::string(way.what) + (inTransaction ? ", inside a write transaction" : ""));
            fs::copy_file(pristine, file(), fs::copy_options::overwrite_existing);
            {
                Database db = openDb();
                if (inTransaction) {
                    db.beginTrans();
                    Recordset add = db.openRecordset("tblKeyword");
                    add.addNew();
                    add.setField("WordID", 5000);
                    add.setField("KeyWord", "added");
                    add.update();
                }
                Recordset rs = db.openRecordset("SELECT WordID, KeyWord FROM tblKeyword ORDER BY WordID",
                                                RecordsetType::ForwardOnly);
                for (int i = 0; i < 50; ++i, rs.moveNext())
                    ASSERT_EQ(rs.field("WordID").toInt(), i + 1);
                ASSERT_TRUE(runProgram(way.program));
                int read = 0;
                int copied = 0;
                int error = 0;
                try {
                    for (; !rs.eof(); rs.moveNext(), ++read)
                        copied += rs.field("KeyWord").toText() == "copied" ? 1 : 0;
                } catch (const Error& e) {
                    error = e.number();
                    EXPECT_NE(e.description().find("overwritten"), std::string::npos) << e.description();
                    EXPECT_NE(e.description().find(file().string()), std::string::npos) << e.description();
                }
                EXPECT_EQ(error, errc::ObjectClosed)
                    << read << " rows moved to after the copy, " << copied << " of them the copy's";
                EXPECT_EQ(read, 0) << "rows moved to after the copy";
                EXPECT_EQ(copied, 0);
                EXPECT_TRUE(rs.eof());
                if (inTransaction) {
                    expectRefusedAsOverwritten([&] { db.commitTrans(); }, "the transaction");
                    EXPECT_EQ(errorOf([&] { db.rollback(); }), 0);
                }
            }
            if (*way.rowsAfter)
                EXPECT_EQ(stored("SELECT count(*), min(WordID), max(WordID) FROM tblKeyword;"), way.rowsAfter);
            else
                EXPECT_EQ(fs::file_size(file()), 0u);
        }
    }
}

// The file looked at while another program had cut it to nothing (the
// start of a slow copy over it): that transaction is refused, and once the
// file is whole again a copy over it during a later transaction is seen as
// well: refused, the copy's rows all stored.
TEST_F(Beside, ACopyOverAfterALookAtTheEmptyFileIsRefusedToo)
{
    makeOther();
    {
        Database other = createDb("forty");
        createTables(other, {"tblKeyword"});
        for (int id = 1; id <= 40; ++id)  // a commit each: a header unlike other.mdb's
            fillKeywords(other, 100 + id, 1, "forty");
    }
    const auto addWord = [](Database& db, int id) {
        Recordset rs = db.openRecordset("tblKeyword");
        rs.addNew();
        rs.setField("WordID", id);
        rs.setField("KeyWord", "added");
        rs.update();
    };
    {
        Database db = openDb();
        db.beginTrans();
        addWord(db, 60);
        ASSERT_TRUE(runProgram({"truncate", "-s", "0", file().string()}));
        expectRefusedAsOverwritten([&] { db.commitTrans(); }, "a commit into the empty file");
        db.rollback();
        ASSERT_TRUE(runProgram({"cp", (dir.path() / "other.mdb").string(), file().string()}));
        EXPECT_EQ(word(db, 7).field("KeyWord").toText(), "other");

        db.beginTrans();
        addWord(db, 61);
        ASSERT_TRUE(runProgram({"cp", (dir.path() / "forty.mdb").string(), file().string()}));
        expectRefusedAsOverwritten([&] { db.commitTrans(); }, "a commit over the second copy");
        db.rollback();
    }
    EXPECT_EQ(stored("SELECT count(*), min(WordID), max(WordID) FROM tblKeyword;"), "40|101|140\n");
    EXPECT_EQ(stored("PRAGMA integrity_check;"), "ok\n");
}

// A transaction larger than SQLite's page cache writes pages into the file
// before its commit. A copy made over the file (or the file cut to nothing)
// meanwhile: more rows, then the commit, is refused whatever the
// transaction's size, and the file stays as the other program made it: no
// page of the transaction, nor of the rollback, is written into it, and no
// journal is left for the next program that opens it to play back into it
// (the sqlite3 tool, opening it after the close, would).
TEST_F(Beside, ACopyOrACutDuringASpilledTransactionIsRefusedAndTheFileStaysAsMade)
{
    {
        Database db = openDb();
        db.execute("CREATE TABLE tblBig ([ID] LONG, [Body] MEMO, CONSTRAINT PrimaryKey PRIMARY KEY ([ID]))");
        Database other = createDb("other");
        createTables(other, {"tblKeyword"});
        for (int id = 1; id <= 40; ++id)
            fillKeywords(other, 100 + id, 1, "copied");
    }
    const fs::path pristine = dir.path() / "pristine.mdb";
    fs::copy_file(file(), pristine);
    struct Way {
        const char* what;
        std::vector<std::string> program;
        const char* rowsAfter;  // tblKeyword of the file afterwards, as the sqlite3 tool reads it
    };
    const Way ways[] = {
        {"another catalogue copied over it", {"cp", (dir.path() / "other.mdb").string(), file().string()},
         "40|101|140\n"},
        {"cut to nothing", {"truncate", "-s", "0", file().string()}, ""},
    };
    const std::string body(2000, 'b');
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        fs::copy_file(pristine, file(), fs::copy_options::overwrite_existing);
        {
            Database db = openDb();
            const auto before = fs::file_size(file());
            db.beginTrans();
            Recordset rs = db.openRecordset("tblBig");
            int id = 1;
            for (; id <= 6300; ++id) {
                rs.addNew();
                rs.setField("ID", id);
                rs.setField("Body", body);
                rs.update();
            }
            ASSERT_GT(fs::file_size(file()), before + 4'000'000) << "the transaction's pages stayed in memory";
            ASSERT_TRUE(runProgram(way.program));
            for (int more = 0; more < 10; ++more, ++id) {
                const int error = errorOf([&] {
                    rs.addNew();
                    rs.setField("ID", id);
                    rs.setField("Body", body);
                    rs.update();
                });
                ASSERT_TRUE(error == 0 || error == errc::ObjectClosed) << error;
            }
            expectRefusedAsOverwritten([&] { db.commitTrans(); }, "the transaction");
            EXPECT_EQ(errorOf([&] { db.rollback(); }), 0);
        }
        EXPECT_EQ(stored("PRAGMA integrity_check;"), "ok\n");
        if (*way.rowsAfter) {
            EXPECT_EQ(stored("SELECT count(*), min(WordID), max(WordID) FROM tblKeyword;"), way.rowsAfter);
            EXPECT_EQ(stored("SELECT count(*) FROM sqlite_master WHERE name = 'tblBig';"), "0\n");
            EXPECT_EQ(fs::file_size(file()), fs::file_size(dir.path() / "other.mdb"));
        } else {
            EXPECT_EQ(fs::file_size(file()), 0u);
        }
    }
}

// Recordsets opened before another program replaced the catalogue (another
// file moved over its name, a sync tool's new version written beside it and
// renamed over it, the file moved away or removed): each move and each field
// read, as the first call after the program has ended, fails with 3420, on
// the thread that opened the catalogue and on another; none answers a row
// of the file moved away. Other files of the folder renamed or removed
// change nothing.
TEST_F(Beside, RecordsetsOpenedBeforeAReplacementAnswerNothingFromTheOldFile)
{
    makeOther();
    const fs::path pristine = dir.path() / "pristine.mdb";
    const fs::path otherKept = dir.path() / "other-kept.mdb";
    fs::copy_file(file(), pristine);
    fs::copy_file(dir.path() / "other.mdb", otherKept);
    const std::string cat = file().string();
    const std::string other = (dir.path() / "other.mdb").string();
    const std::string partial = (dir.path() / ".cat.mdb.partial").string();
    const std::string away = (dir.path() / "away.mdb").string();

    struct Way {
        const char* what;
        std::function<bool()> run;
        int error;
    };
    const Way ways[] = {
        {"another catalogue moved over it", [&] { return runProgram({"mv", other, cat}); }, errc::ObjectClosed},
        {"a new version written beside it and renamed over it",
         [&] {
             return runProgram({"cp", cat, partial}) &&
                    sqliteTool(partial, "UPDATE tblKeyword SET WordNum = 99;").has_value() &&
                    runProgram({"mv", partial, cat});
         },
         errc::ObjectClosed},
        {"moved away", [&] { return runProgram({"mv", cat, away}); }, errc::ObjectClosed},
        {"removed", [&] { return runProgram({"rm", cat}); }, errc::ObjectClosed},
        {"another file of the folder renamed and removed",
         [&] { return runProgram({"mv", other, away}) && runProgram({"rm", away}); }, 0},
    };
    struct Open {
        Recordset dynaset, forward, snapshot;
    };
    const std::pair<const char*, std::function<void(Open&)>> calls[] = {
        {"dynaset moveNext", [](Open& o) { o.dynaset.moveNext(); }},
        {"dynaset moveFirst", [](Open& o) { o.dynaset.moveFirst(); }},
        {"dynaset moveLast", [](Open& o) { o.dynaset.moveLast(); }},
        {"dynaset field read", [](Open& o) { (void)o.dynaset.field("WordNum"); }},
        {"forward-only moveNext", [](Open& o) { o.forward.moveNext(); }},
        {"forward-only field read", [](Open& o) { (void)o.forward.field("WordNum"); }},
        {"snapshot moveNext", [](Open& o) { o.snapshot.moveNext(); }},
        {"snapshot field read", [](Open& o) { (void)o.snapshot.field("WordNum"); }},
    };
    const std::string sql = "SELECT * FROM tblKeyword ORDER BY WordID";
    for (const Way& way : ways) {
        for (const bool otherThread : {false, true}) {
            for (const auto& [name, call] : calls) {
                SCOPED_TRACE(std::string(way.what) + ", " + name + (otherThread ? ", another thread" : ""));
                fs::remove(away);
                fs::copy_file(pristine, file(), fs::copy_options::overwrite_existing);
                fs::copy_file(otherKept, other, fs::copy_options::overwrite_existing);
                Database db = openDb();
                Open o{db.openRecordset(sql), db.openRecordset(sql, RecordsetType::ForwardOnly),
                       db.openRecordset(sql, RecordsetType::Snapshot)};
                for (Recordset* rs : {&o.dynaset, &o.forward, &o.snapshot})
                    ASSERT_EQ(rs->field("WordNum").toInt(), 10);
                ASSERT_TRUE(way.run());
                int error = -1;
                if (otherThread)
                    std::thread([&] { error = errorOf([&] { call(o); }); }).join();
                else
                    error = errorOf([&] { call(o); });
                EXPECT_EQ(error, way.error);
            }
        }
    }
}

// A catalogue opened through a link to its folder: the link pointed at
// another folder holding a catalogue of the same name (ln -sfn), or the
// folder it points to renamed, leaves the path leading to another file or
// none; the recordsets opened before answer nothing more.
TEST_F(Beside, RecordsetsOpenedThroughALinkAnswerNothingOnceItLeadsElsewhere)
{
    const fs::path real = dir.path() / "real", other = dir.path() / "other", via = dir.path() / "via";
    fs::create_directory(real);
    fs::create_directory(other);
    fs::copy_file(file(), real / "cat.mdb");
    fs::copy_file(file(), other / "cat.mdb");
    fs::create_directory_symlink("real", via);
    const std::string sql = "SELECT * FROM tblKeyword ORDER BY WordID";
    const std::pair<const char*, std::vector<std::string>> ways[] = {
        {"the link pointed elsewhere", {"ln", "-sfn", "other", via.string()}},
        {"the folder it points to renamed", {"mv", real.string(), (dir.path() / "moved").string()}},
    };
    for (const auto& [what, program] : ways) {
        SCOPED_TRACE(what);
        Database db = Database::open(orv::testing::windowsForm(via) + "\\cat", false, false, defaultConnect());
        Recordset dynaset = db.openRecordset(sql);
        Recordset forward = db.openRecordset(sql, RecordsetType::ForwardOnly);
        ASSERT_EQ(dynaset.field("WordNum").toInt(), 10);
        dynaset.moveNext();
        ASSERT_EQ(forward.field("WordNum").toInt(), 10);
        ASSERT_TRUE(runProgram(program));
        EXPECT_EQ(errorOf([&] { dynaset.moveNext(); }), errc::ObjectClosed);
        EXPECT_EQ(errorOf([&] { (void)forward.field("WordNum"); }), errc::ObjectClosed);
        db.close();
        fs::remove(via);
        fs::create_directory_symlink("real", via);
    }
}

// A copy made over the open catalogue keeps its inode and rewrites its
// contents: the layer reads what the file now holds.
TEST_F(Beside, ACatalogueCopiedOverWhileOpenIsReadAsItNowStands)
{
    makeOther();
    Database db = openDb();
    ASSERT_FALSE(word(db, 1).eof());
    fs::copy_file(dir.path() / "other.mdb", file(), fs::copy_options::overwrite_existing);
    EXPECT_TRUE(word(db, 1).eof());
    EXPECT_EQ(word(db, 7).field("KeyWord").toText(), "other");
}

}  // namespace
}  // namespace orv::dao::testing
