// Other programs' files where the layer's file was: a catalogue of the same
// base copied over the open file with the header this process's own commit
// writes (or had), a dead writer's journal beside a file that another
// program moved or copied over it, and a writer killed under one hard link
// of a file opened next by another. Each test runs the real program (cp, mv,
// truncate, ln) and kills a real process with SIGKILL.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/dao/tests/fixture.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/program.h"
#include "platform/testsupport/tempdir.h"

namespace orv::dao::testing {
namespace {

using orv::testing::Child;
using orv::testing::runProgram;
namespace fs = std::filesystem;

std::string bytesOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string headerOf(const fs::path& p) { return bytesOf(p).substr(0, 100); }

// The 4,096-byte pages in which two files differ (a longer file's pages
// past the other's end count).
std::size_t pagesApart(const std::string& a, const std::string& b)
{
    std::size_t n = 0;
    for (std::size_t at = 0; at < std::max(a.size(), b.size()); at += 4096)
        n += a.compare(std::min(at, a.size()), 4096, b, std::min(at, b.size()), 4096) != 0;
    return n;
}

class Foreign : public DaoTest {
protected:
    fs::path file(const std::string& stem = "cat") const { return dir.path() / (stem + ".mdb"); }
    std::string stored(const fs::path& f, const std::string& sql) const
    {
        return sqliteTool(f, sql).value_or("(tool failed)");
    }
    // tblBig: ID, N, Body.
    void createBig(Database& db)
    {
        db.execute("CREATE TABLE tblBig ([ID] LONG, [N] LONG, [Body] MEMO, CONSTRAINT PrimaryKey PRIMARY KEY ([ID]))");
    }
    // Rows first..first+count-1 of tblBig, each its Body of `body`, in the
    // transaction open (or one of their own when none is).
    static void addBig(Database& db, int first, int count, const std::string& body)
    {
        Recordset rs = db.openRecordset("tblBig");
        for (int id = first; id < first + count; ++id) {
            rs.addNew();
            rs.setField("ID", id);
            rs.setField("N", 0);
            rs.setField("Body", body);
            rs.update();
        }
    }
    static void expectOverwrittenNamed(const Error& e)
    {
        EXPECT_EQ(e.number(), errc::ObjectClosed);
        EXPECT_NE(e.description().find("overwritten"), std::string::npos) << e.description();
    }
};

// ---------------------------------------------------------------- a copy with an equal header

// Another program's catalogue of the same base, one commit ahead: the same
// 60,000 rows with other text of the same length, so its header is the one
// this process's commit of its rows writes, byte for byte. `cp` copies it
// over the file while the commit writes its pages (started once the file
// has grown a chosen part of the way). The commit is refused (3420) or was
// stored before the copy came; the file is the copy byte for byte either
// way, never the copy with a tail of the transaction's pages (a refused
// commit's write that the copy came during may stay, below).
TEST_F(Foreign, ACopyWithTheCommitsOwnHeaderDuringTheCommitNeverBlendsIntoIt)
{
    constexpr int Rows = 60000;
    const std::string mine(200, 'm'), theirs(200, 'o');
    {
        Database db = createDb();
        createBig(db);
    }
    const fs::path base = dir.path() / "base.mdb", other = dir.path() / "other.mdb", ours = dir.path() / "ours.mdb";
    fs::copy_file(file(), base);
    fs::copy_file(base, other);
    fs::copy_file(base, ours);
    for (const auto& [stem, body] : {std::pair{"other", theirs}, std::pair{"ours", mine}}) {
        Database db = openDb(stem);
        db.beginTrans();
        addBig(db, 1, Rows, body);
        db.commitTrans();
    }
    const std::string copy = bytesOf(other);
    ASSERT_EQ(headerOf(ours), headerOf(other)) << "the copy's header is not the one the commit writes";
    ASSERT_NE(bytesOf(ours), copy);
    const auto baseSize = fs::file_size(base), fullSize = fs::file_size(ours);

    constexpr int Tries = 30;
    std::mt19937 pick(92);
    int refused = 0, committedBefore = 0;
    for (int t = 0; t < Tries; ++t) {
        SCOPED_TRACE("try " + std::to_string(t + 1));
        fs::copy_file(base, file(), fs::copy_options::overwrite_existing);
        std::atomic<bool> committing{false};
        std::atomic<bool> copied{false};
        int answer = 0;
        {
            Database db = openDb();
            db.beginTrans();
            addBig(db, 1, Rows, mine);
            // The copy starts once the commit has grown the file past a
            // point between where its spills left it and its full size.
            const auto spilled = std::max<std::uintmax_t>(fs::file_size(file()), baseSize);
            const auto startAt = spilled + (fullSize - spilled) * (pick() % 101) / 100;
            std::thread copier([&] {
                while (!committing.load())
                    std::this_thread::yield();
                std::error_code ec;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // hang guard
                while (fs::file_size(file(), ec) < startAt && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                copied = runProgram({"cp", other.string(), file().string()});
            });
            committing = true;
            answer = errorOf([&] { db.commitTrans(); });
            copier.join();
            if (answer != 0) {
                EXPECT_EQ(errorOf([&] { db.rollback(); }), 0);
            }
        }
        ASSERT_TRUE(copied);
        EXPECT_TRUE(answer == 0 || answer == errc::ObjectClosed) << answer;
        (answer == 0 ? committedBefore : refused) += 1;
        // A commit refused may leave the one page whose write the copy came
        // during (the kernel had it; the copy may have passed its place by
        // then, on a busy machine): never a second, and none when stored.
        const std::string now = bytesOf(file());
        EXPECT_EQ(now.size(), copy.size());
        const std::size_t apart = pagesApart(now, copy);
        const std::size_t most = answer == 0 ? 0 : 1;
        EXPECT_LE(apart, most) << "a blend: the commit " << (answer == 0 ? "answered stored" : "refused");
        if (apart > most)
            break;
    }
    std::printf("[ tries    ] %d copies during a %d-row commit: %d refused (3420), %d stored before the copy\n",
                Tries, Rows, refused, committedBefore);
    EXPECT_EQ(stored(file(), "PRAGMA integrity_check;"), "ok\n");
}

// Two catalogues of the same base whose last commits changed one row each
// to a text of the same length ("mine", "copy"): the same header, other
// contents. The other one is put where the open file was, in place (the
// file cut to nothing, then `cp`), while this process holds what SQLite
// read of the old one: a read held across calls, or only the pages of a
// read before. One Edit of another row then: the row the other program
// wrote stays (no old page written back over it), the held read's next
// move is refused with the overwrite named.
TEST_F(Foreign, AnEditAfterACopyWithTheSameHeaderWritesNoOldPageOverIt)
{
    {
        Database db = createDb();
        createTables(db, {"tblKeyword"});
        addKeywords(db, 40);
    }
    const fs::path base = dir.path() / "base.mdb", other = dir.path() / "other.mdb";
    fs::copy_file(file(), base);
    const auto setWord = [](Database& db, int id, const char* word) {
        Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {Value(id)});
        rs.edit();
        rs.setField("KeyWord", word);
        rs.update();
    };
    {
        fs::copy_file(base, other);
        Database db = openDb("other");
        setWord(db, 2, "copy");
    }
    const fs::path pristine = dir.path() / "pristine.mdb";
    {
        Database db = openDb();
        setWord(db, 2, "mine");
    }
    fs::copy_file(file(), pristine);
    ASSERT_EQ(headerOf(file()), headerOf(other));
    ASSERT_NE(bytesOf(file()), bytesOf(other));
    struct Case {
        const char* what;
        bool holdRead;
    };
    for (const Case& k : {Case{"a read held across the copy", true}, Case{"the pages of a read before it", false}}) {
        SCOPED_TRACE(k.what);
        fs::copy_file(pristine, file(), fs::copy_options::overwrite_existing);
        {
            Database db = openDb();
            Recordset held;
            if (k.holdRead) {
                held = heldKeywordRead(db);
            } else {
                Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2");
                ASSERT_EQ(rs.field("KeyWord").toText(), "mine");
            }
            ASSERT_TRUE(runProgram({"truncate", "-s", "0", file().string()}));
            ASSERT_TRUE(runProgram({"cp", other.string(), file().string()}));
            EXPECT_EQ(errorOf([&] { setWord(db, 3, "edited"); }), 0);
            if (k.holdRead) {
                try {
                    held.moveNext();
                    ADD_FAILURE() << "the held read went on with row " << held.field("WordID").toText();
                } catch (const Error& e) {
                    expectOverwrittenNamed(e);
                }
            }
        }
        EXPECT_EQ(stored(file(), "SELECT WordID, KeyWord FROM tblKeyword WHERE WordID IN (2, 3) ORDER BY WordID;"),
                  "2|copy\n3|edited\n");
        EXPECT_EQ(stored(file(), "SELECT count(*) FROM tblKeyword;"), "40\n");
        EXPECT_EQ(stored(file(), "PRAGMA integrity_check;"), "ok\n");
    }
}

// ---------------------------------------------------------------- a dead writer's journal

// A writer of the layer in another process, in a transaction SQLite has
// spilled into the file (the journal holds the old pages); another program
// moves a catalogue over the name (a sync tool's rename) or copies one over
// the file; the writer is killed (SIGKILL). The next open finds the
// writer's hot journal beside the other program's file: it is set aside
// under a name of its own and named in the open's message (3051), never
// played; the other file stays byte for byte as the other program made it,
// and the next open answers from it.
TEST_F(Foreign, ADeadWritersJournalIsNeverPlayedIntoAnotherProgramsFile)
{
    {
        Database db = createDb();
        createBig(db);
        Database other = createDb("other");
        createTables(other, {"tblKeyword"});
        addKeywords(other, 40);
    }
    const fs::path pristine = dir.path() / "pristine.mdb", incoming = dir.path() / "incoming.mdb",
                   otherKept = dir.path() / "otherkept.mdb";
    fs::copy_file(file(), pristine);
    fs::copy_file(file("other"), otherKept);
    const fs::path journal = dir.path() / "cat.mdb-journal";
    struct Way {
        const char* what;
        const char* program;
    };
    for (const Way& way : {Way{"moved over the name (mv)", "mv"}, Way{"copied over the file (cp)", "cp"}}) {
        SCOPED_TRACE(way.what);
        fs::copy_file(pristine, file(), fs::copy_options::overwrite_existing);
        fs::copy_file(otherKept, incoming, fs::copy_options::overwrite_existing);
        const auto before = fs::file_size(file());
        Child writer([&](Child& c) {
            Database db = Database::open(path(), false, false, defaultConnect());
            db.beginTrans();
            addBig(db, 1, 60000, std::string(200, 'w'));
            c.report(1);
            c.receive();  // never answered: killed here
        });
        ASSERT_EQ(writer.receiveWithin(std::chrono::seconds(120)), 1);
        ASSERT_GT(fs::file_size(journal), 4096u) << "nothing journaled";
        ASSERT_GT(fs::file_size(file()), before + 1'000'000) << "the transaction was not spilled into the file";
        ASSERT_TRUE(runProgram({way.program, incoming.string(), file().string()}));
        writer.kill();

        try {
            Database db = openDb();
            ADD_FAILURE() << "the open did not tell of the journal";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), errc::CannotOpenFile) << e.description();
            EXPECT_NE(e.description().find("cat.mdb-journal-of-another-file-"), std::string::npos)
                << e.description();
            // The file as this machine knows it, not by its drive letter.
            EXPECT_NE(e.description().find("file '" + file().string() + "'"), std::string::npos) << e.description();
        }
        EXPECT_EQ(pagesApart(bytesOf(file()), bytesOf(otherKept)), 0u)
            << "pages of the other program's file changed (its integrity check: "
            << stored(file(), "PRAGMA integrity_check;") << ")";
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind("cat.mdb-journal-of-another-file-", 0) == 0)
                aside.push_back(entry.path());
        EXPECT_EQ(aside.size(), 1u);
        for (const fs::path& p : aside)
            EXPECT_GT(fs::file_size(p), 4096u) << "the journal set aside lost what it held";
        EXPECT_TRUE(!fs::exists(journal) || fs::file_size(journal) == 0);
        {
            Database db = openDb();
            Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 40");
            EXPECT_FALSE(rs.eof());
        }
        EXPECT_EQ(pagesApart(bytesOf(file()), bytesOf(otherKept)), 0u);
        EXPECT_EQ(stored(file(), "PRAGMA integrity_check;"), "ok\n");
        for (const fs::path& p : aside)
            fs::remove(p);
    }
}

// A writer of the layer that opened the file by one hard link is killed
// (SIGKILL) inside a transaction SQLite has spilled into the file; the next
// process opens it by the other link, where no journal lies beside the
// name. It reads none of the dead transaction's rows, and the Edit it
// stores stays when the file is opened by the writer's name again.
TEST_F(Foreign, ADeadWritersTransactionIsUndoneWhicheverNameOpensTheFile)
{
    constexpr int Rows = 60000;
    {
        Database db = createDb();
        createBig(db);
        db.beginTrans();
        addBig(db, 1, Rows, std::string(200, 'b'));
        db.commitTrans();
    }
    if (::setxattr(file().c_str(), "user.orv.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "the file system keeps no extended attributes (" << std::strerror(errno) << ")";
    ::removexattr(file().c_str(), "user.orv.probe");
    const fs::path link = dir.path() / "link.mdb";
    ASSERT_TRUE(runProgram({"ln", file().string(), link.string()}));
    const std::string linkPath = dir.windowsPath() + "\\link";

    Child writer([&](Child& c) {
        Database db = Database::open(path(), false, false, defaultConnect());
        db.beginTrans();
        Recordset rs = db.openRecordset("SELECT * FROM tblBig ORDER BY ID");
        for (; !rs.eof(); rs.moveNext()) {
            rs.edit();
            rs.setField("N", 1);
            rs.update();
        }
        c.report(1);
        c.receive();  // never answered: killed here
    });
    ASSERT_EQ(writer.receiveWithin(std::chrono::seconds(120)), 1);
    ASSERT_GT(fs::file_size(dir.path() / "cat.mdb-journal"), 1'000'000u) << "the transaction was not spilled";
    ASSERT_FALSE(fs::exists(dir.path() / "link.mdb-journal"));
    writer.kill();

    {
        Database db = Database::open(linkPath, false, false, defaultConnect());
        int changed = 0;
        Recordset all = db.openRecordset("SELECT * FROM tblBig WHERE N = 1");
        for (; !all.eof(); all.moveNext())
            ++changed;
        EXPECT_EQ(changed, 0) << "rows of the dead transaction read by the other name";
        Recordset five = db.openRecordset("SELECT * FROM tblBig WHERE ID = 5");
        five.edit();
        five.setField("N", 101);
        five.update();
    }
    {
        Database db = openDb();
        Recordset five = db.openRecordset("SELECT * FROM tblBig WHERE ID = 5");
        EXPECT_EQ(five.field("N").toInt(), 101) << "the stored Edit was undone";
    }
    EXPECT_EQ(stored(file(), "SELECT count(*) FROM tblBig WHERE N = 1;"), "0\n");
    EXPECT_EQ(stored(file(), "SELECT N FROM tblBig WHERE ID = 5;"), "101\n");
    EXPECT_EQ(stored(file(), "PRAGMA integrity_check;"), "ok\n");
}

// ---------------------------------------------------------------- a change of metadata

// What backup scripts, indexers and sync clients do to a catalogue without
// changing a byte of it, each run as the real program on the file.
struct MetadataChange {
    const char* what;
    std::vector<std::string> program;  // its arguments name the file
    std::vector<std::string> undo;     // puts the file back
};

std::vector<MetadataChange> metadataChanges(const fs::path& f)
{
    const std::string cat = f.string(), link = cat + ".bak";
    return {
        {"chmod g+w", {"chmod", "g+w", cat}, {"chmod", "g-w", cat}},
        {"touch", {"touch", cat}, {"true"}},
        {"a backup hard link (ln)", {"ln", cat, link}, {"rm", "-f", link}},
        {"a user extended attribute (os.setxattr)",
         {"/usr/bin/python3", "-c", "import os, sys; os.setxattr(sys.argv[1], 'user.backup.seen', b'1')", cat},
         {"/usr/bin/python3", "-c", "import os, sys; os.removexattr(sys.argv[1], 'user.backup.seen')", cat}},
    };
}

// During a write transaction, and during a forward-only read held across
// calls, another program changes the catalogue's mode, times, names or
// extended attributes: no byte of it. The commit is stored, and the read
// reads on to its last row.
TEST_F(Foreign, AChangeOfTheFilesMetadataRefusesNoCommitAndStopsNoRead)
{
    constexpr int Rows = 3000;
    {
        Database db = createDb();
        createBig(db);
        db.beginTrans();
        addBig(db, 1, Rows, std::string(100, 'r'));
        db.commitTrans();
    }
    int id = Rows;
    for (const MetadataChange& change : metadataChanges(file())) {
        SCOPED_TRACE(change.what);
        {
            Database db = openDb();
            db.beginTrans();
            addBig(db, ++id, 1, "small");
            ASSERT_TRUE(runProgram(change.program));
            EXPECT_EQ(errorOf([&] { db.commitTrans(); }), 0) << "the commit was refused";
        }
        EXPECT_EQ(stored(file(), "SELECT count(*) FROM tblBig WHERE ID = " + std::to_string(id) + ";"), "1\n");
        ASSERT_TRUE(runProgram(change.undo));
        {
            // Opened afresh, so the read takes its pages from the file.
            Database db = openDb();
            Recordset rs = db.openRecordset("SELECT ID FROM tblBig WHERE ID <= 3000 ORDER BY ID",
                                            RecordsetType::ForwardOnly);
            int read = 0;
            for (; read < 50; ++read, rs.moveNext())
                ASSERT_EQ(rs.field("ID").toInt(), read + 1);
            ASSERT_TRUE(runProgram(change.program));
            const int error = errorOf([&] {
                for (; !rs.eof(); rs.moveNext())
                    ++read;
            });
            EXPECT_EQ(error, 0) << "the read stopped";
            EXPECT_EQ(read, Rows);
        }
        ASSERT_TRUE(runProgram(change.undo));
    }
    EXPECT_EQ(stored(file(), "PRAGMA integrity_check;"), "ok\n");
}

// A catalogue more than twice as large as SQLite's page cache (28 MB), read
// whole: SQLite holds a few of its pages only, and lets go of them (with
// the guard's knowledge of every page read) as the next transaction
// begins. During that transaction another program writes one page of the
// keyword table in place (dd, conv=notrunc), the word 17 changed:
//  - a page SQLite holds, read by the transaction: the commit is refused
//    (SQLite would go on from its old copy of it);
//  - a page read only before the whole read: SQLite holds it no longer,
//    the commit is stored, and the next read of the word reads it from the
//    file as the other program wrote it (no old copy of it is answered).
TEST_F(Foreign, AWriteIntoAPageSQLiteHoldsIsProvedBesideAFileLargerThanItsCache)
{
    {
        Database db = createDb();
        createBig(db);
        db.beginTrans();
        addBig(db, 1, 7000, std::string(1500, 'b'));
        db.commitTrans();
        db.beginTrans();
        addBig(db, 7001, 7000, std::string(1500, 'b'));
        db.commitTrans();
        createTables(db, {"tblKeyword"});
        addKeywords(db, 40);
    }
    ASSERT_GT(fs::file_size(file()), 2u * 8000 * 1024 + 4 * 1024 * 1024);
    const int root = std::atoi(stored(file(), "SELECT rootpage FROM sqlite_master WHERE name = 'tblKeyword';").c_str());
    ASSERT_GT(root, 1);
    const fs::path original = dir.path() / "original.bin", changed = dir.path() / "changed.bin";
    {
        std::string bytes = bytesOf(file()).substr(static_cast<std::size_t>(root - 1) * 4096, 4096);
        std::ofstream(original, std::ios::binary) << bytes;
        const auto at = bytes.find("w17");
        ASSERT_NE(at, std::string::npos);
        bytes[at] = 'x';
        std::ofstream(changed, std::ios::binary) << bytes;
    }
    const auto writePage = [&](const fs::path& page) {
        return runProgram({"dd", "if=" + page.string(), "of=" + file().string(), "bs=4096", "count=1",
                           "seek=" + std::to_string(root - 1), "conv=notrunc"});
    };
    const auto word17 = [](Database& db) {
        return db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 17").field("KeyWord").toText();
    };
    const auto readWhole = [](Database& db) {
        int n = 0;
        for (Recordset rs = db.openRecordset("SELECT ID, Body FROM tblBig", RecordsetType::ForwardOnly); !rs.eof();
             rs.moveNext())
            ++n;
        return n;
    };
    struct Case {
        const char* what;
        bool readInTransaction;  // else before the whole read only
        bool refused;
    };
    for (const Case& c : {Case{"a page the transaction read", true, true},
                          Case{"a page read before the whole read", false, false}}) {
        SCOPED_TRACE(c.what);
        {
            Database db = openDb();
            if (!c.readInTransaction) {
                ASSERT_EQ(word17(db), "w17");
            }
            ASSERT_EQ(readWhole(db), 14000);
            db.beginTrans();
            if (c.readInTransaction) {
                ASSERT_EQ(word17(db), "w17");
            }
            {
                Recordset rs = db.openRecordset("SELECT * FROM tblBig WHERE ID = 1");
                rs.edit();
                rs.setField("N", 1);
                rs.update();
            }
            ASSERT_TRUE(writePage(changed));
            if (c.refused) {
                try {
                    db.commitTrans();
                    ADD_FAILURE() << "the commit was stored beside an old copy of the page written";
                } catch (const Error& e) {
                    expectOverwrittenNamed(e);
                }
                db.rollback();
            } else {
                EXPECT_EQ(errorOf([&] { db.commitTrans(); }), 0) << "the commit was refused";
                EXPECT_EQ(word17(db), "x17") << "an old copy of the page was answered";
            }
        }
        EXPECT_EQ(stored(file(), "SELECT N FROM tblBig WHERE ID = 1;"), c.refused ? "0\n" : "1\n");
        EXPECT_EQ(stored(file(), "SELECT KeyWord FROM tblKeyword WHERE WordID = 17;"), "x17\n");
        ASSERT_TRUE(writePage(original));
    }
}

// 6,000 committed rows of 1,500 bytes; one transaction rewrites every row,
// so SQLite writes changed pages into the file before its end (the journal
// holds the old ones). After row 5,000 another program runs `chmod` or
// `touch` on the file. The rollback then puts every row back, in this
// process, and, with the writer killed (SIGKILL) instead, in the next
// process to open the file, which plays the dead writer's journal: it is
// this file's own.
class SpilledRewrite : public Foreign {
protected:
    static constexpr int Rows = 6000;
    static constexpr int ChangeAfter = 5000;
    void SetUp() override
    {
        Database db = createDb();
        createBig(db);
        db.beginTrans();
        addBig(db, 1, Rows, std::string(1500, 'b'));
        db.commitTrans();
    }
    // Rewrites each row from the one `rs` is on to row `until`, in the
    // transaction open.
    static void rewrite(Recordset& rs, int until)
    {
        for (; !rs.eof() && rs.field("ID").toInt() <= until; rs.moveNext()) {
            rs.edit();
            rs.setField("Body", std::string(1500, 'r'));
            rs.update();
        }
    }
    // Rows that keep the rewrite's text, as the sqlite3 tool reads the file.
    std::string rewritten() const { return stored(file(), "SELECT count(*) FROM tblBig WHERE instr(Body, 'r') > 0;"); }
    // A writer of the layer in a process of its own (`c`'s): rewrites to
    // row 5,000 and reports 1; told to go on, rewrites the rest and reports
    // 2; killed there. `first` is read before the transaction; `stem`
    // names the catalogue.
    void rewriteUntilKilled(Child& c, const char* first = nullptr, const std::string& stem = "cat") const
    {
        Database db = Database::open(path(stem), false, false, defaultConnect());
        if (first)
            (void)db.openRecordset(first).eof();
        db.beginTrans();
        Recordset rs = db.openRecordset("SELECT * FROM tblBig ORDER BY ID");
        rewrite(rs, ChangeAfter);
        c.report(1);
        c.receive();
        rewrite(rs, Rows);
        c.report(2);
        c.receive();  // never answered: killed here
    }
    // The keyword table's root page (from 0), with a copy of it in
    // `page` in which "w17" is "x17", for dd to write in place.
    std::size_t keywordPageWithWordChanged(const fs::path& page) const
    {
        const int root =
            std::atoi(stored(file(), "SELECT rootpage FROM sqlite_master WHERE name = 'tblKeyword';").c_str());
        EXPECT_GT(root, 1);
        const auto at = static_cast<std::size_t>(std::max(root - 1, 0));
        std::string bytes = bytesOf(file()).substr(at * 4096, 4096);
        const auto word = bytes.find("w17");
        EXPECT_NE(word, std::string::npos);
        if (word != std::string::npos)
            bytes[word] = 'x';
        std::ofstream(page, std::ios::binary) << bytes;
        return at;
    }
    // Another program's write of `page` at page `at` of the file, in place.
    bool writeInPlace(const fs::path& page, std::size_t at) const
    {
        return runProgram({"dd", "if=" + page.string(), "of=" + file().string(), "bs=4096", "count=1",
                           "seek=" + std::to_string(at), "conv=notrunc"});
    }
};

TEST_F(SpilledRewrite, ARollbackAcrossAMetadataChangeIsPlayedIntoTheFile)
{
    const std::string before = bytesOf(file());
    for (const char* program : {"chmod", "touch"}) {
        SCOPED_TRACE(program);
        Database db = openDb();
        db.beginTrans();
        Recordset rs = db.openRecordset("SELECT * FROM tblBig ORDER BY ID");
        rewrite(rs, ChangeAfter);
        ASSERT_GT(pagesApart(bytesOf(file()), before), 100u) << "the transaction was not spilled into the file";
        ASSERT_TRUE(std::string(program) == "chmod" ? runProgram({"chmod", "g+w", file().string()})
                                                    : runProgram({"touch", file().string()}));
        EXPECT_EQ(errorOf([&] { rewrite(rs, Rows); }), 0);
        rs.close();
        EXPECT_EQ(errorOf([&] { db.rollback(); }), 0);
        db.close();
        EXPECT_EQ(rewritten(), "0\n") << "rows keep the rolled-back value";
        EXPECT_EQ(stored(file(), "SELECT count(*) FROM tblBig;"), "6000\n");
        EXPECT_EQ(stored(file(), "PRAGMA integrity_check;"), "ok\n");
    }
}

// The same rewrite, and after row 5,000 another program writes one page of
// another table in place (dd, conv=notrunc): a write into the file,
// proved by that page's bytes, which leaves every page of the transaction
// where it wrote it. The commit is refused; the rollback's playback is
// withheld from the file that program wrote, so the rows the transaction
// spilled stay in it, and the rollback says so instead of answering done.
TEST_F(SpilledRewrite, ARollbackThatCannotBePlayedSaysSo)
{
    {
        Database db = openDb();
        createTables(db, {"tblKeyword"});
        addKeywords(db, 40);
    }
    const fs::path page = dir.path() / "page.bin";
    const std::size_t root = keywordPageWithWordChanged(page);
    Database db = openDb();
    ASSERT_EQ(db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 17").field("KeyWord").toText(), "w17");
    db.beginTrans();
    Recordset rs = db.openRecordset("SELECT * FROM tblBig ORDER BY ID");
    rewrite(rs, ChangeAfter);
    ASSERT_TRUE(writeInPlace(page, root));
    const int rest = errorOf([&] { rewrite(rs, Rows); });
    EXPECT_TRUE(rest == 0 || rest == errc::ObjectClosed) << rest;
    rs.close();
    EXPECT_EQ(errorOf([&] { db.commitTrans(); }), errc::ObjectClosed) << "the commit was not refused";
    try {
        db.rollback();
        ADD_FAILURE() << "the rollback answered done, with rows of the transaction left in the file: "
                      << rewritten();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), errc::ObjectClosed);
        EXPECT_NE(e.description().find("not all of its changes could be taken out"), std::string::npos)
            << e.description();
    }
    db.close();
    EXPECT_EQ(stored(file(), "SELECT KeyWord FROM tblKeyword WHERE WordID = 17;"), "x17\n")
        << "the other program's write was undone";
}

TEST_F(SpilledRewrite, ADeadWritersJournalOfThisFileIsPlayedWhateverItsMetadataDid)
{
    const std::string before = bytesOf(file());
    const fs::path journal = dir.path() / "cat.mdb-journal";
    for (const char* program : {"chmod", "touch"}) {
        SCOPED_TRACE(program);
        Child writer([&](Child& c) { rewriteUntilKilled(c); });
        ASSERT_EQ(writer.receiveWithin(std::chrono::seconds(120)), 1);
        ASSERT_GT(pagesApart(bytesOf(file()), before), 100u) << "the transaction was not spilled into the file";
        ASSERT_TRUE(std::string(program) == "chmod" ? runProgram({"chmod", "g+w", file().string()})
                                                    : runProgram({"touch", file().string()}));
        writer.send(1);
        ASSERT_EQ(writer.receiveWithin(std::chrono::seconds(120)), 2);
        ASSERT_GT(fs::file_size(journal), 1'000'000u);
        writer.kill();

        EXPECT_EQ(errorOf([&] {
                      Database db = openDb();
                      (void)db.openRecordset("SELECT * FROM tblBig WHERE ID = 1").eof();
                  }),
                  0)
            << "the next open did not play the journal";
        EXPECT_EQ(rewritten(), "0\n") << "rows keep the dead transaction's value";
        EXPECT_EQ(stored(file(), "SELECT count(*) FROM tblBig;"), "6000\n");
        EXPECT_EQ(stored(file(), "PRAGMA integrity_check;"), "ok\n");
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find("-of-another-file-"), std::string::npos)
                << entry.path() << " set aside";
    }
}

// The verdict on a dead writer's journal, through the guarded file on the
// real file: a writer rewrites every row in one transaction (its pages
// spilled into the file) and is killed (SIGKILL) after row 5,000; other
// programs then do what each row says with the file and its journal, and
// the file where it now is is opened through the layer. A journal whose
// record holds the file's header is the file's, wherever it now lies (a
// copy of both files, on this file system or in memory, a removable disk
// of another device number alike), and is played: none of the killed
// transaction's rows stay. One whose record holds another header, or marks
// a foreign write proved during the transaction, is set aside and named
// (3051, saying what was found), and the file is left as it is. A journal
// without a record (python3's sqlite3 killed as it wrote) is SQLite's.
TEST_F(SpilledRewrite, ADeadWritersJournalIsJudgedByWhatTheFileHolds)
{
    {
        Database db = openDb();
        createTables(db, {"tblKeyword"});
        addKeywords(db, 40);
        Database other = createDb("other");
        createTables(other, {"tblKeyword"});
        addKeywords(other, 40);
    }
    const fs::path pristine = dir.path() / "pristine.mdb", otherKept = dir.path() / "otherkept.mdb",
                   incoming = dir.path() / "incoming.mdb";
    fs::copy_file(file(), pristine);
    fs::copy_file(file("other"), otherKept);
    const fs::path wordPage = dir.path() / "page.bin";
    const std::size_t root = keywordPageWithWordChanged(wordPage);
    orv::testing::TempDir memory(orv::testing::memoryFolder());
    const fs::path copied = dir.path() / "copied";
    const std::string cat = file().string(), journal = cat + "-journal";
    const auto copyBoth = [&](const std::vector<std::string>& cp, const fs::path& to) {
        fs::create_directories(to);
        std::vector<std::string> argv = cp;
        argv.insert(argv.end(), {cat, journal, to.string()});
        EXPECT_TRUE(runProgram(argv));
        return to / "cat.mdb";
    };
    enum class Verdict { Played, SetAside };
    struct Row {
        const char* what;
        // The writer: a process of the layer (false: python3's sqlite3).
        bool layer;
        // Another program's move while the writer's transaction is open.
        std::function<void()> during;
        // What other programs do once it is killed; the file to open.
        std::function<fs::path()> after;
        Verdict want;
        const char* says;  // in the refusal, when set aside
    };
    const Row rows[] = {
        {"opened in place", true, {}, [&] { return file(); }, Verdict::Played, ""},
        {"both copied with cp -a to another folder of this file system", true, {},
         [&] { return copyBoth({"cp", "-a"}, copied / "a"); }, Verdict::Played, ""},
        {"both copied with cp -a to tmpfs (/dev/shm)", true, {},
         [&] { return copyBoth({"cp", "-a"}, memory.path() / "a"); }, Verdict::Played, ""},
        {"both copied with cp (new inodes, times and modes)", true, {},
         [&] { return copyBoth({"cp"}, copied / "plain"); }, Verdict::Played, ""},
        {"a journal without a record (python3's sqlite3 killed)", false, {}, [&] { return file(); },
         Verdict::Played, ""},
        {"another catalogue moved over the name (mv)", true, {},
         [&] {
             EXPECT_TRUE(runProgram({"mv", incoming.string(), cat}));
             return file();
         },
         Verdict::SetAside, "left beside it a journal of another file: the file's first page is neither"},
        {"another catalogue copied over the file (cp)", true, {},
         [&] {
             EXPECT_TRUE(runProgram({"cp", incoming.string(), cat}));
             return file();
         },
         Verdict::SetAside, "left beside it a journal of another file: the file's first page is neither"},
        {"a page written in place during the transaction (dd conv=notrunc)", true,
         [&] { EXPECT_TRUE(writeInPlace(wordPage, root)); },
         [&] { return file(); }, Verdict::SetAside,
         "left beside it a journal whose transaction met another program's write into the file"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::copy_file(pristine, file(), fs::copy_options::overwrite_existing);
        fs::copy_file(otherKept, incoming, fs::copy_options::overwrite_existing);
        if (r.layer) {
            // A page of another table the writer knows, for dd's row; its
            // spills after row 5,000 meet dd's write.
            Child writer([&](Child& c) { rewriteUntilKilled(c, "SELECT * FROM tblKeyword WHERE WordID = 17"); });
            ASSERT_EQ(writer.receiveWithin(std::chrono::seconds(120)), 1);
            if (r.during) {
                r.during();
                writer.send(1);
                ASSERT_EQ(writer.receiveWithin(std::chrono::seconds(120)), 2);
            }
            writer.kill();
        } else {
            // Killed by itself once the statement has spilled its pages.
            ASSERT_FALSE(runProgram(
                {"/usr/bin/python3", "-c",
                 "import os, signal, sqlite3, sys\n"
                 "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                 "c.execute('BEGIN')\n"
                 "c.execute(\"UPDATE tblBig SET Body = replace(Body, 'b', 'r') WHERE ID <= 5000\")\n"
                 "os.kill(os.getpid(), signal.SIGKILL)\n",
                 cat}));
        }
        ASSERT_GT(fs::file_size(journal), 1'000'000u) << "nothing journaled";
        ASSERT_GT(pagesApart(bytesOf(file()), bytesOf(pristine)), 100u) << "the transaction was not spilled";
        const fs::path opened = r.after();
        const std::string openPath = orv::testing::windowsForm(opened.parent_path()) + "\\cat";
        const auto storedThere = [&](const std::string& sql) { return stored(opened, sql); };
        const std::string before = bytesOf(opened);
        std::string refusal;
        int first = 0;
        try {
            Database db = Database::open(openPath, false, false, defaultConnect());
            (void)db.openRecordset("SELECT * FROM tblBig WHERE ID = 1").eof();
        } catch (const Error& e) {
            first = e.number();
            refusal = e.description();
        }
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(opened.parent_path()))
            if (entry.path().filename().string().find("-of-another-file-") != std::string::npos)
                aside.push_back(entry.path());
        if (r.want == Verdict::Played) {
            EXPECT_EQ(first, 0) << refusal;
            EXPECT_TRUE(aside.empty()) << aside.front();
            EXPECT_EQ(storedThere("SELECT count(*) FROM tblBig WHERE instr(Body, 'r') > 0;"), "0\n")
                << "rows keep the killed transaction's value";
            EXPECT_EQ(storedThere("SELECT count(*) FROM tblBig;"), "6000\n");
            EXPECT_EQ(storedThere("PRAGMA integrity_check;"), "ok\n");
        } else {
            std::printf("[ says     ] %s: %d %s\n", r.what, first, refusal.c_str());
            EXPECT_EQ(first, errc::CannotOpenFile) << refusal;
            EXPECT_NE(refusal.find(r.says), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("set aside as '" + journal + "-of-another-file-1'"), std::string::npos)
                << refusal;
            EXPECT_EQ(refusal.find("moved"), std::string::npos) << "a move that nothing saw: " << refusal;
            EXPECT_EQ(aside.size(), 1u);
            EXPECT_EQ(bytesOf(opened), before) << "the journal was played into the file";
            EXPECT_EQ(errorOf([&] {
                          Database db = Database::open(openPath, false, false, defaultConnect());
                          (void)db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 40").eof();
                      }),
                      0);
            EXPECT_EQ(bytesOf(opened), before);
        }
        for (const fs::path& p : aside)
            fs::remove(p);
        std::error_code ec;
        fs::remove_all(copied, ec);
        fs::remove_all(memory.path() / "a", ec);
        fs::remove(journal, ec);
    }
}

// The cases as a review runs them: a dead writer's journal (killed, SIGKILL,
// after row 5,000 of a rewrite of every row, its pages spilled) beside the
// file; then other programs copy both elsewhere (cp -a, tar, rsync -a),
// restore an older backup of the file over it (cp keeps the inode, mv does
// not; the backup older by one row changed, or by 3,000 deletes and adds),
// or bring another catalogue's journal beside it; a reboot is simulated by
// zeroing the boot the journal's record names. A journal whose record holds
// the file's header is played, whatever the boot; one tied to the file by
// its device and inode alone (a backup copied over it, after a reboot) is
// played only once the file as it was has been kept beside it, byte for
// byte, and the author is told both names (3051, once), so either can be
// kept; every other is set aside and named, the file left as it was. Each
// case prints what is left: the rows, PRAGMA integrity_check, and the files
// the refusal names.
TEST_F(SpilledRewrite, AJournalTiedToTheFileByItsPlaceAloneIsPlayedOnlyOnceTheFileIsKept)
{
    {
        Database other = createDb("other");
        createBig(other);
        other.beginTrans();
        addBig(other, 1, Rows, std::string(1500, 'o'));
        other.commitTrans();
        // Not of the same base: another header.
        createTables(other, {"tblKeyword"});
        addKeywords(other, 40);
    }
    const fs::path pristine = dir.path() / "pristine.mdb", otherPristine = dir.path() / "otherpristine.mdb",
                   backup = dir.path() / "backup.mdb", copied = dir.path() / "copied";
    fs::copy_file(file(), pristine);
    fs::copy_file(file("other"), otherPristine);
    const std::string cat = file().string(), journal = cat + "-journal";
    const auto copyBoth = [&](const std::string& how) {
        const fs::path to = copied / how;
        fs::create_directories(to);
        if (how == "tar") {
            const std::string archive = (copied / "both.tar").string();
            EXPECT_TRUE(runProgram({"tar", "-C", dir.path().string(), "-cf", archive, "cat.mdb", "cat.mdb-journal"}));
            EXPECT_TRUE(runProgram({"tar", "-C", to.string(), "-xf", archive}));
        } else if (how == "rsync") {
            EXPECT_TRUE(runProgram({"rsync", "-a", cat, journal, to.string() + "/"}));
        } else {
            EXPECT_TRUE(runProgram({"cp", "-a", cat, journal, to.string()}));
        }
        return to / "cat.mdb";
    };
    const auto restore = [&](const char* program) {
        EXPECT_TRUE(runProgram({program, backup.string(), cat}));
        return file();
    };
    // A reboot: the journal's record names no boot of this machine.
    const auto zeroBoot = [&] {
        std::fstream j(journal, std::ios::in | std::ios::out | std::ios::binary);
        std::string head(512, '\0');
        j.read(head.data(), static_cast<std::streamsize>(head.size()));
        const auto at = head.find("ORVJRNL1");
        ASSERT_NE(at, std::string::npos) << "no record in the journal";
        j.seekp(static_cast<std::streamoff>(at + 24));
        j.write(std::string(16, '\0').data(), 16);
        ASSERT_TRUE(j.good());
    };
    enum class Older { None, OneRow, Rebuilt };
    enum class Outcome { Played, SetAside, Kept };
    struct Row {
        const char* what;
        // The backup restored is older than the file the writer began on.
        Older older;
        bool otherCatalogue;  // the journal is of "other", moved beside the file
        bool reboot;
        std::function<fs::path()> after;
        Outcome want;
    };
    const auto inPlace = [&] { return file(); };
    const Row rows[] = {
        {"the crash, opened in place, same boot", Older::None, false, false, inPlace, Outcome::Played},
        {"the crash, opened in place, after a reboot", Older::None, false, true, inPlace, Outcome::Played},
        {"both copied with cp -a after the crash", Older::None, false, false, [&] { return copyBoth("cp"); },
         Outcome::Played},
        {"both copied with tar after the crash", Older::None, false, false, [&] { return copyBoth("tar"); },
         Outcome::Played},
        {"both copied with rsync -a after the crash", Older::None, false, false, [&] { return copyBoth("rsync"); },
         Outcome::Played},
        {"an older backup (one row) restored by cp, same boot", Older::OneRow, false, false,
         [&] { return restore("cp"); }, Outcome::SetAside},
        {"an older backup (one row) restored by cp, after a reboot", Older::OneRow, false, true,
         [&] { return restore("cp"); }, Outcome::Kept},
        {"an older backup (3,000 deletes and adds) restored by cp, same boot", Older::Rebuilt, false, false,
         [&] { return restore("cp"); }, Outcome::SetAside},
        {"an older backup (3,000 deletes and adds) restored by cp, after a reboot", Older::Rebuilt, false, true,
         [&] { return restore("cp"); }, Outcome::Kept},
        {"an older backup (one row) restored by mv, same boot", Older::OneRow, false, false,
         [&] { return restore("mv"); }, Outcome::SetAside},
        {"an older backup (one row) restored by mv, after a reboot", Older::OneRow, false, true,
         [&] { return restore("mv"); }, Outcome::SetAside},
        {"another catalogue's journal moved beside the file, same boot", Older::None, true, false, inPlace,
         Outcome::SetAside},
        {"another catalogue's journal moved beside the file, after a reboot", Older::None, true, true, inPlace,
         Outcome::SetAside},
    };
    // What the sqlite3 tool reads of a file: rows, the sum of N, rows that
    // keep the killed rewrite's text; PRAGMA integrity_check's first line.
    const auto rowsOf = [&](const fs::path& f) {
        const auto t = sqliteTool(f, "SELECT count(*) || ' rows, N ' || total(N) || ', rewritten ' || "
                                     "total(instr(Body, 'r') > 0) FROM tblBig;");
        return t ? t->substr(0, t->find('\n')) : std::string("(unreadable)");
    };
    const auto integrityOf = [&](const fs::path& f) {
        const auto t = sqliteTool(f, "PRAGMA integrity_check;");
        return t ? t->substr(0, t->find('\n')) : std::string("(fails)");
    };
    std::printf("[ case     ] what | first open | the file: rows, integrity | its copy kept | files named\n");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::copy_file(pristine, file(), fs::copy_options::overwrite_existing);
        fs::copy_file(otherPristine, file("other"), fs::copy_options::overwrite_existing);
        if (r.older != Older::None) {
            ASSERT_TRUE(runProgram({"cp", "-a", cat, backup.string()}));
            Database db = openDb();
            if (r.older == Older::OneRow) {
                Recordset rs = db.openRecordset("SELECT * FROM tblBig WHERE ID = 1");
                rs.edit();
                rs.setField("N", 7);
                rs.update();
            } else {
                db.beginTrans();
                for (Recordset rs = db.openRecordset("SELECT * FROM tblBig WHERE ID <= 3000"); !rs.eof();
                     rs.moveNext())
                    rs.deleteRecord();
                addBig(db, 1, 3000, std::string(1000, 'b'));
                db.commitTrans();
            }
        }
        const std::string stem = r.otherCatalogue ? "other" : "cat";
        const std::string before = bytesOf(file(stem));
        {
            Child writer([&](Child& c) { rewriteUntilKilled(c, nullptr, stem); });
            ASSERT_EQ(writer.receiveWithin(std::chrono::seconds(120)), 1);
            writer.kill();
        }
        const std::string itsJournal = file(stem).string() + "-journal";
        ASSERT_GT(fs::file_size(itsJournal), 1'000'000u) << "nothing journaled";
        ASSERT_GT(pagesApart(bytesOf(file(stem)), before), 100u) << "the transaction was not spilled";
        if (r.otherCatalogue) {
            ASSERT_TRUE(runProgram({"mv", itsJournal, journal}));
        }
        if (r.reboot)
            zeroBoot();
        const fs::path opened = r.after();
        const std::string openPath = orv::testing::windowsForm(opened.parent_path()) + "\\cat";
        const std::string found = bytesOf(opened);
        std::string refusal;
        int first = 0;
        try {
            Database db = Database::open(openPath, false, false, defaultConnect());
            (void)db.openRecordset("SELECT * FROM tblBig WHERE ID = 4000").eof();
        } catch (const Error& e) {
            first = e.number();
            refusal = e.description();
        }
        std::vector<fs::path> aside, kept, temps;
        std::string named;
        for (const auto& entry : fs::directory_iterator(opened.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.find("-of-another-file-") != std::string::npos)
                aside.push_back(entry.path());
            if (name.find("-before-journal-") != std::string::npos)
                kept.push_back(entry.path());
            if (name.find(".keeping-") != std::string::npos)
                temps.push_back(entry.path());
            if (refusal.find("'" + entry.path().string() + "'") != std::string::npos)
                named += (named.empty() ? "" : ", ") + name;
        }
        std::printf("[ case     ] %s | %d | %s, %s | %s | %s\n", r.what, first, rowsOf(opened).c_str(),
                    integrityOf(opened).c_str(),
                    kept.empty() ? "-" : (rowsOf(kept.front()) + ", " + integrityOf(kept.front())).c_str(),
                    named.empty() ? "-" : named.c_str());
        if (!refusal.empty())
            std::printf("[ says     ] %s\n", refusal.c_str());
        EXPECT_TRUE(temps.empty()) << temps.front();
        switch (r.want) {
        case Outcome::Played:
            EXPECT_EQ(first, 0) << refusal;
            EXPECT_TRUE(aside.empty() && kept.empty());
            EXPECT_EQ(rowsOf(opened), "6000 rows, N 0.0, rewritten 0.0") << "the killed transaction's rows stay";
            EXPECT_EQ(integrityOf(opened), "ok");
            break;
        case Outcome::SetAside:
            EXPECT_EQ(first, errc::CannotOpenFile) << refusal;
            EXPECT_NE(refusal.find("set aside as '" + journal + "-of-another-file-1'"), std::string::npos)
                << refusal;
            EXPECT_EQ(aside.size(), 1u);
            EXPECT_TRUE(kept.empty());
            EXPECT_TRUE(bytesOf(opened) == found) << "the journal was played into the file";
            EXPECT_EQ(integrityOf(opened), "ok");
            break;
        case Outcome::Kept: {
            EXPECT_EQ(first, errc::CannotOpenFile) << refusal;
            EXPECT_TRUE(aside.empty());
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept.front().filename(), "cat.mdb-before-journal-1");
            EXPECT_NE(refusal.find("only the file's place ties to it"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("kept as '" + kept.front().string() + "'"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("played into '" + cat + "'"), std::string::npos) << refusal;
            EXPECT_TRUE(bytesOf(kept.front()) == found) << "the copy is not the file as it was";
            EXPECT_FALSE(bytesOf(opened) == found) << "nothing was played";
            EXPECT_FALSE(fs::exists(journal)) << "the journal stays";
            EXPECT_EQ(fs::status(kept.front()).permissions(), fs::status(opened).permissions());
            // The backup as it was, whole, beside the file the journal left.
            EXPECT_EQ(rowsOf(kept.front()), "6000 rows, N 0.0, rewritten 0.0");
            EXPECT_EQ(integrityOf(kept.front()), "ok");
            if (r.older == Older::OneRow) {
                EXPECT_EQ(stored(opened, "SELECT N FROM tblBig WHERE ID = 1;"), "7\n");
                EXPECT_EQ(errorOf([&] {
                              Database db = Database::open(openPath, false, false, defaultConnect());
                              (void)db.openRecordset("SELECT * FROM tblBig WHERE ID = 1").eof();
                          }),
                          0)
                    << "told once, the next open answers";
            }
            break;
        }
        }
        std::error_code ec;
        for (const auto& p : aside)
            fs::remove(p, ec);
        for (const auto& p : kept)
            fs::remove(p, ec);
        fs::remove_all(copied, ec);
        fs::remove(journal, ec);
        fs::remove(backup, ec);
    }
}

// The copy of the file kept before a journal tied to it by place alone is
// played: an older backup (one row) copied over the file after the writer's
// kill, after a simulated reboot. The copy takes a name no file has: names
// taken by a file or a link are passed over, and no link is followed (the
// temporary name too); where every name is taken, nothing of the journal is
// played and the author is told why; once a name is free, the next open
// keeps the file and plays it. A playback by place that a process began and
// did not end (its record marked, its copy there) is played again without
// another copy, and the author told of that copy.
TEST_F(SpilledRewrite, AFileIsKeptUnderANameNoFileHasOrItsJournalIsNotPlayed)
{
    const fs::path pristine = dir.path() / "pristine.mdb", backup = dir.path() / "backup.mdb",
                   victim = dir.path() / "victim.txt";
    fs::copy_file(file(), pristine);
    const std::string cat = file().string(), journal = cat + "-journal";
    const auto kept = [&](int n) { return fs::path(cat + "-before-journal-" + std::to_string(n)); };
    const auto temp = [&](int k) {
        return fs::path(cat + ".keeping-" + std::to_string(::getpid()) + "-" + std::to_string(k));
    };
    // The journal's record, at `field` bytes past its mark.
    const auto recordAt = [&](std::size_t field) {
        const std::string head = bytesOf(journal).substr(0, 512);
        const auto at = head.find("ORVJRNL1");
        EXPECT_NE(at, std::string::npos) << "no record in the journal";
        return static_cast<std::streamoff>(at + field);
    };
    const auto writeJournal = [&](std::streamoff at, const std::string& bytes) {
        std::fstream j(journal, std::ios::in | std::ios::out | std::ios::binary);
        j.seekp(at);
        j.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(j.good());
    };
    const auto refusalOfOpen = [&](const std::string& stem = "cat") {
        try {
            Database db = Database::open(path(stem), false, false, defaultConnect());
            (void)db.openRecordset("SELECT * FROM tblBig WHERE ID = 1").eof();
        } catch (const Error& e) {
            return std::to_string(e.number()) + " " + e.description();
        }
        return std::string("0");
    };
    struct Row {
        const char* what;
        bool olderBackup;  // else the crash in place, its playback marked begun
        // Opened by another name (a hard link made before the writer ran).
        bool byAnotherName;
        std::function<void()> plant;
        std::function<void(const std::string& refusal, const std::string& found)> check;
    };
    const Row rows[] = {
        {"names taken by a file and a link, the temporary name by a link", true, false,
         [&] {
             std::ofstream(kept(1)) << "mine";
             fs::create_symlink(victim, kept(2));
             fs::create_symlink(victim, temp(1));
         },
         [&](const std::string& refusal, const std::string& found) {
             EXPECT_EQ(refusal.rfind("3051 ", 0), 0u) << refusal;
             EXPECT_NE(refusal.find("kept as '" + kept(3).string() + "'"), std::string::npos) << refusal;
             EXPECT_TRUE(bytesOf(kept(3)) == found) << "the copy is not the file as it was";
             EXPECT_EQ(bytesOf(kept(1)), "mine");
             EXPECT_TRUE(fs::is_symlink(kept(2)) && fs::is_symlink(temp(1)));
             EXPECT_EQ(bytesOf(victim), "victim") << "a link was followed";
             EXPECT_EQ(stored(file(), "SELECT N FROM tblBig WHERE ID = 1;"), "7\n") << "not played";
         }},
        {"every name taken", true, false,
         [&] {
             for (int n = 1; n < 1000; ++n)
                 std::ofstream{kept(n)};
         },
         [&](const std::string& refusal, const std::string& found) {
             EXPECT_EQ(refusal.rfind("3051 ", 0), 0u) << refusal;
             EXPECT_NE(refusal.find("It was not played, as the file as it was could not be kept beside it: the "
                                    "copy could not be named (File exists). The file and the journal '" +
                                    journal + "' stay as they are"),
                       std::string::npos)
                 << refusal;
             EXPECT_TRUE(bytesOf(file()) == found) << "played without a copy";
             EXPECT_GT(fs::file_size(journal), 1'000'000u) << "the journal did not stay";
             EXPECT_EQ(fs::file_size(kept(1)), 0u);
             for (const auto& entry : fs::directory_iterator(dir.path()))
                 EXPECT_EQ(entry.path().filename().string().find(".keeping-"), std::string::npos) << entry.path();
             EXPECT_EQ(refusalOfOpen().rfind("3051 ", 0), 0u) << "played without a copy at the next open";
             // A name free again: kept, played.
             fs::remove(kept(500));
             const std::string next = refusalOfOpen();
             EXPECT_NE(next.find("kept as '" + kept(500).string() + "'"), std::string::npos) << next;
             EXPECT_TRUE(bytesOf(kept(500)) == found);
             EXPECT_EQ(stored(file(), "SELECT N FROM tblBig WHERE ID = 1;"), "7\n") << "not played";
         }},
        {"opened by another name (a hard link): played by the writer's name, kept beside it", true, true, [] {},
         [&](const std::string& refusal, const std::string& found) {
             EXPECT_EQ(refusal.rfind("3051 ", 0), 0u) << refusal;
             EXPECT_NE(refusal.find("kept as '" + kept(1).string() + "'"), std::string::npos) << refusal;
             EXPECT_TRUE(bytesOf(kept(1)) == found) << "the copy is not the file as it was";
             EXPECT_FALSE(fs::exists(journal)) << "the journal stays";
             EXPECT_EQ(stored(file(), "SELECT N FROM tblBig WHERE ID = 1;"), "7\n") << "not played";
             EXPECT_EQ(refusalOfOpen("linked"), "0") << "told once, the next open answers";
         }},
        {"a playback by place begun, its copy there", false, false,
         [&] {
             // As the process that kept the file left it: copy 1 there, the
             // record marked, then killed as it played.
             fs::copy_file(file(), kept(1));
             const std::uint32_t mark[2] = {2, 1};
             writeJournal(recordAt(40), std::string(reinterpret_cast<const char*>(mark), sizeof mark));
         },
         [&](const std::string& refusal, const std::string&) {
             EXPECT_EQ(refusal.rfind("3051 ", 0), 0u) << refusal;
             EXPECT_NE(refusal.find("a program began and did not end"), std::string::npos) << refusal;
             EXPECT_NE(refusal.find("kept as '" + kept(1).string() + "'"), std::string::npos) << refusal;
             EXPECT_FALSE(fs::exists(kept(2))) << "kept twice";
             EXPECT_EQ(stored(file(), "SELECT count(*) FROM tblBig WHERE instr(Body, 'r') > 0;"), "0\n");
             EXPECT_EQ(stored(file(), "PRAGMA integrity_check;"), "ok\n");
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::copy_file(pristine, file(), fs::copy_options::overwrite_existing);
        std::ofstream(victim) << "victim";
        if (r.byAnotherName)
            fs::create_hard_link(file(), file("linked"));
        if (r.olderBackup) {
            ASSERT_TRUE(runProgram({"cp", "-a", cat, backup.string()}));
            Database db = openDb();
            Recordset rs = db.openRecordset("SELECT * FROM tblBig WHERE ID = 1");
            rs.edit();
            rs.setField("N", 7);
            rs.update();
        }
        {
            Child writer([&](Child& c) { rewriteUntilKilled(c); });
            ASSERT_EQ(writer.receiveWithin(std::chrono::seconds(120)), 1);
            writer.kill();
        }
        ASSERT_GT(fs::file_size(journal), 1'000'000u) << "nothing journaled";
        if (r.olderBackup) {
            ASSERT_TRUE(runProgram({"cp", backup.string(), cat}));
            writeJournal(recordAt(24), std::string(16, '\0'));  // a reboot
        }
        r.plant();
        const std::string found = bytesOf(file());
        const std::string refusal = refusalOfOpen(r.byAnotherName ? "linked" : "cat");
        std::printf("[ says     ] %s: %s\n", r.what, refusal.c_str());
        r.check(refusal, found);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.find("-before-journal-") != std::string::npos || name.find(".keeping-") != std::string::npos)
                fs::remove(entry.path(), ec);
        }
        fs::remove(journal, ec);
        fs::remove(backup, ec);
        fs::remove(file("linked"), ec);
    }
}

}  // namespace
}  // namespace orv::dao::testing
