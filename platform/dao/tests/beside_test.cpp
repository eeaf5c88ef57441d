// Other programs at work on a catalogue's files while it is open here: the
// lock file cut short (a copy over the folder, a sync tool, a clean-up
// script), a row changed by the sqlite3 tool between Edit and Update, and
// the catalogue replaced by another file. Each test runs the real program
// or a real second process of the layer.

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dao/lockfile.h"
#include "platform/dao/tests/fixture.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/runprogram.h"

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
};

// The lock file cut short under two processes of the layer, one of them
// holding a row in edit: neither ends; writes go on and are stored; row
// locks are refused with the lock file named while the table cannot be
// trusted, and work across processes again once the one process left has
// made the table whole.
TEST_F(Beside, ALockFileCutShortEndsNoProcessAndLosesNothing)
{
    const CutCase cases[] = {{"cut to nothing", 0}, {"cut within its table", 1000}};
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

        fs::resize_file(lockFile(), k.length);

        writer.send(100);
        EXPECT_EQ(writer.receive(), 0) << "a write after the cut";
        writer.send(-2);
        EXPECT_EQ(writer.receive(), errc::CannotLockFile) << "a row lock while another process has the table";
        holder.send(UpdateHeld);
        EXPECT_EQ(holder.receive(), 0) << "the Update of the row held before the cut";
        writer.send(101);
        EXPECT_EQ(writer.receive(), 0);
        holder.send(Leave);
        EXPECT_TRUE(holder.finish()) << "the holder ended by a signal";

        // Alone now: the writer makes the table whole, and its row lock
        // holds against this process.
        writer.send(2);
        EXPECT_EQ(writer.receive(), 0);
        EXPECT_EQ(fs::file_size(lockFile()), detail::LockFile::TableBytes);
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
                  "1|held\n100|added\n101|added\n");
        sqliteTool(file(), "UPDATE tblKeyword SET KeyWord = 'w1' WHERE WordID = 1; DELETE FROM tblKeyword WHERE WordID >= 100;");
    }
}

// This process itself, beside another that keeps the catalogue open: the
// refused row lock names the lock file and the cause; reads and writes go
// on; once the other has closed, the next Edit makes the table whole.
TEST_F(Beside, ARowLockRefusedAfterTheCutNamesTheLockFile)
{
    Child other([&](Child& c) { serve(c, path()); });
    ASSERT_EQ(other.receive(), 0);
    Database db = openDb();
    Recordset rs = word(db, 1);
    fs::resize_file(lockFile(), 0);

    try {
        rs.edit();
        ADD_FAILURE() << "Edit after the cut was not refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), errc::CannotLockFile);
        EXPECT_NE(e.description().find(lockFile().string()), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("cut it short"), std::string::npos) << e.description();
    }
    EXPECT_EQ(rs.editMode(), EditMode::None);
    other.send(100);
    EXPECT_EQ(other.receive(), 0);
    EXPECT_FALSE(word(db, 100).eof()) << "a write of the other process not seen";
    {
        Recordset add = db.openRecordset("tblKeyword");
        add.addNew();
        add.setField("WordID", 200);
        add.update();
    }
    other.send(Leave);
    ASSERT_TRUE(other.finish());

    rs.edit();
    rs.setField("KeyWord", "after");
    rs.update();
    EXPECT_EQ(stored("SELECT KeyWord FROM tblKeyword WHERE WordID = 1;"), "after\n");
    EXPECT_EQ(stored("SELECT count(*) FROM tblKeyword WHERE WordID IN (100, 200);"), "2\n");
}

// A row lock lost with a cut lock file: another process opening afresh
// finds the table empty and edits the row that this one still holds. Of the
// two Updates the second fails and the first stands.
TEST_F(Beside, ARowLockLostWithACutLockFileNeverLetsAnUpdateWriteOver)
{
    Child holder([&](Child& c) { serve(c, path()); });
    ASSERT_EQ(holder.receive(), 0);
    holder.send(1);
    ASSERT_EQ(holder.receive(), 0);  // row 1 in edit
    fs::resize_file(lockFile(), 0);

    Database db = openDb();
    Recordset one = word(db, 1);
    ASSERT_EQ(errorOf([&] { one.edit(); }), 0) << "the cut lock file still held the row";
    one.setField("KeyWord", "second");
    one.update();

    holder.send(UpdateHeld);
    EXPECT_EQ(holder.receive(), errc::WriteConflict);
    holder.send(Leave);
    EXPECT_TRUE(holder.finish());
    EXPECT_EQ(stored("SELECT KeyWord FROM tblKeyword WHERE WordID = 1;"), "second\n");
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
        EXPECT_NE(e.description().find(path()), std::string::npos) << e.description();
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
