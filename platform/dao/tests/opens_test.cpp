// Opens of a catalogue by what is at its path and by its other names: a
// FIFO, a socket or a device named like a catalogue, the file moved away
// and back while another handle of the process keeps it open, one file
// opened by two paths that then lead apart, and opens that fail, whose
// errors name their cause. Each test runs the real other program (mkfifo,
// mv, cp, ln, a FUSE file system without a lock service) or a real second
// process.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dao/tests/fixture.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::dao::testing {
namespace {

using orv::testing::Child;
using orv::testing::runProgram;
using orv::testing::windowsForm;
namespace fs = std::filesystem;

class Opens : public DaoTest {
protected:
    Opens()
    {
        Database db = createDb();
        createTables(db, {"tblKeyword"});
        addKeywords(db, 3);
    }
    fs::path file() const { return dir.path() / "cat.mdb"; }
    static Database openAt(const fs::path& native, OpenOptions options = {})
    {
        return Database::open(windowsForm(native), options, defaultConnect());
    }
    // Row 1's WordNum as the handle reads it.
    static int firstNum(Database& db)
    {
        return db.openRecordset("SELECT WordNum FROM tblKeyword WHERE WordID = 1").field("WordNum").toInt();
    }
    static void add(Database& db, int id)
    {
        Recordset rs = db.openRecordset("tblKeyword");
        rs.addNew();
        rs.setField("WordID", id);
        rs.setField("KeyWord", "added");
        rs.update();
    }
    static std::string stored(const fs::path& at, const std::string& sql)
    {
        return sqliteTool(at, sql).value_or("(tool failed)");
    }
};

// What an open of `native` raised: its number, and whether its description
// holds `words`; the open runs in a child, so one that waits for ever is
// seen as one (the bound only ends a wait that would never end).
struct Raised {
    int number = -1;
    bool named = false;
};
std::optional<Raised> openInChild(const std::string& windows, OpenOptions options, const std::string& words)
{
    const std::string connect = defaultConnect();
    Child child([&](Child& c) {
        try {
            Database::open(windows, options, connect);
            c.report(0);
            c.report(0);
        } catch (const Error& e) {
            c.report(e.number());
            c.report(e.description().find(words) != std::string::npos ? 1 : 0);
        }
    });
    const std::optional<int> number = child.receiveWithin(std::chrono::seconds(60));
    if (!number)
        return std::nullopt;
    return Raised{*number, child.receive() == 1};
}

// ---------------------------------------------------------------- not a file at the name

// A FIFO, a socket or a device named like a catalogue is no catalogue: every
// kind of open is refused at once with 3051 ("not a file"), as a folder is;
// none of them waits for a writer of the FIFO.
TEST_F(Opens, WhatIsNotAFileAtTheNameIsRefusedAtOnce)
{
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;
    };
    int socketFd = -1;
    const Case cases[] = {
        {"a FIFO", [](const fs::path& at) { return runProgram({"mkfifo", at.string()}); }},
        {"a link to a FIFO",
         [&](const fs::path& at) {
             return runProgram({"mkfifo", (dir.path() / "fifo").string()}) &&
                    runProgram({"ln", "-s", "fifo", at.string()});
         }},
        {"a socket",
         [&](const fs::path& at) {
             socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             at.string().copy(address.sun_path, sizeof address.sun_path - 1);
             return ::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         }},
        {"a device (a link to /dev/null)",
         [](const fs::path& at) { return runProgram({"ln", "-s", "/dev/null", at.string()}); }},
        {"a folder", [](const fs::path& at) { return fs::create_directory(at); }},
    };
    const std::pair<const char*, OpenOptions> opens[] = {
        {"shared", {}}, {"exclusive", {.exclusive = true}}, {"read-only", {.readOnly = true}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove_all(file());
        fs::remove(dir.path() / "fifo");
        ASSERT_TRUE(k.make(file()));
        for (const auto& [how, options] : opens) {
            SCOPED_TRACE(how);
            const std::optional<Raised> raised = openInChild(path(), options, "It is not a file");
            ASSERT_TRUE(raised.has_value()) << "the open did not come back";
            EXPECT_EQ(raised->number, errc::CannotOpenFile);
            EXPECT_TRUE(raised->named);
        }
        EXPECT_FALSE(fs::exists(dir.path() / "cat.mdb-lock"));
        if (socketFd >= 0)
            ::close(socketFd);
        socketFd = -1;
    }
}

// ---------------------------------------------------------------- moved away and back

// A backup script moves the catalogue away and back (or its folder) while
// another handle of the process keeps it open and sees it gone: a handle
// opened once it is back at its path reads and writes it. The handle that
// saw it gone stays closed to it.
TEST_F(Opens, AFileMovedAwayAndBackOpensAgain)
{
    const fs::path shelf = dir.path() / "shelf", moved = dir.path() / "moved";
    fs::create_directory(shelf);
    fs::copy_file(file(), shelf / "cat.mdb");
    const fs::path cat = shelf / "cat.mdb", away = shelf / "away.mdb";
    struct Case {
        const char* name;
        std::vector<std::string> out, in;
    };
    const Case cases[] = {
        {"the file moved away and back", {"mv", cat.string(), away.string()}, {"mv", away.string(), cat.string()}},
        {"its folder moved away and back", {"mv", shelf.string(), moved.string()}, {"mv", moved.string(), shelf.string()}},
    };
    int next = 100;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Database kept = openAt(cat);
        Recordset rs = kept.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
        ASSERT_EQ(rs.field("WordNum").toInt(), 10);
        ASSERT_TRUE(runProgram(k.out));
        EXPECT_EQ(errorOf([&] { rs.moveNext(); }), errc::ObjectClosed);
        ASSERT_TRUE(runProgram(k.in));

        for (const bool otherThread : {false, true}) {
            SCOPED_TRACE(otherThread ? "opened on another thread" : "opened on the same thread");
            const int id = next++;
            int error = -1;
            auto again = [&] {
                error = errorOf([&] {
                    Database db = openAt(cat);
                    EXPECT_EQ(firstNum(db), 10);
                    add(db, id);
                });
            };
            if (otherThread)
                std::thread(again).join();
            else
                again();
            EXPECT_EQ(error, 0);
            EXPECT_EQ(stored(cat, "SELECT KeyWord FROM tblKeyword WHERE WordID = " + std::to_string(id) + ";"),
                      "added\n");
        }
        EXPECT_EQ(errorOf([&] { (void)firstNum(kept); }), errc::ObjectClosed);
    }
}

// ---------------------------------------------------------------- two paths to one file

// One file opened by two paths in one process (a link to its folder, a hard
// link), one handle by each; then one path is pointed at another file. The
// handle whose path leads elsewhere answers nothing more (3420); the other
// reads and writes the file at its own path, whichever of the two opened the
// file first, and no journal of it is left beside the other file.
TEST_F(Opens, EachHandleAnswersFromTheFileAtItsOwnPath)
{
    const fs::path real = dir.path() / "real", other = dir.path() / "other", via = dir.path() / "via";
    fs::create_directory(real);
    fs::create_directory(other);
    const fs::path cat = real / "cat.mdb", hard = real / "hard.mdb", otherCat = other / "cat.mdb";
    fs::copy_file(file(), cat);
    {
        Database o = createDb("other");
        createTables(o, {"tblKeyword"});
        Recordset rs = o.openRecordset("tblKeyword");
        rs.addNew();
        rs.setField("WordID", 7);
        rs.setField("KeyWord", "other");
        rs.update();
    }
    fs::rename(dir.path() / "other.mdb", otherCat);
    const fs::path otherKept = dir.path() / "other-kept.mdb";
    fs::copy_file(otherCat, otherKept);

    struct Case {
        const char* name;
        fs::path first, second;  // opened in this order
        bool firstLeadsAway;     // else the second
        std::function<bool()> pointElsewhere;
        fs::path otherJournal;   // the journal SQLite would keep beside the other file
    };
    const auto relink = [&] { return runProgram({"ln", "-sfn", "other", via.string()}); };
    const auto replaceHard = [&] {
        const fs::path incoming = real / "incoming.mdb";
        return runProgram({"cp", otherKept.string(), incoming.string()}) &&
               runProgram({"mv", incoming.string(), hard.string()});
    };
    const Case cases[] = {
        {"a link to its folder pointed elsewhere, opened second", cat, via / "cat.mdb", false, relink,
         other / "cat.mdb-journal"},
        {"a link to its folder pointed elsewhere, opened first", via / "cat.mdb", cat, true, relink,
         other / "cat.mdb-journal"},
        {"a hard link renamed over, opened second", cat, hard, false, replaceHard, real / "hard.mdb-journal"},
        {"a hard link renamed over, opened first", hard, cat, true, replaceHard, real / "hard.mdb-journal"},
    };
    int next = 100;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove(via);
        fs::create_directory_symlink("real", via);
        fs::remove(hard);
        fs::create_hard_link(cat, hard);
        fs::copy_file(otherKept, otherCat, fs::copy_options::overwrite_existing);
        fs::remove(k.otherJournal);
        {
            Database first = openAt(k.first);
            Database second = openAt(k.second);
            ASSERT_EQ(firstNum(first), 10);
            ASSERT_EQ(firstNum(second), 10);
            Recordset beforeFirst = first.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
            Recordset beforeSecond = second.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
            ASSERT_TRUE(k.pointElsewhere());

            Database& away = k.firstLeadsAway ? first : second;
            Database& stays = k.firstLeadsAway ? second : first;
            Recordset& awayRs = k.firstLeadsAway ? beforeFirst : beforeSecond;
            Recordset& staysRs = k.firstLeadsAway ? beforeSecond : beforeFirst;
            EXPECT_EQ(errorOf([&] { (void)firstNum(away); }), errc::ObjectClosed);
            EXPECT_EQ(errorOf([&] { awayRs.moveNext(); }), errc::ObjectClosed);
            EXPECT_EQ(errorOf([&] { add(away, next++); }), errc::ObjectClosed);

            EXPECT_EQ(errorOf([&] { staysRs.moveNext(); }), 0);
            EXPECT_EQ(staysRs.field("WordNum").toInt(), 20);
            int read = -1;
            EXPECT_EQ(errorOf([&] { read = firstNum(stays); }), 0);
            EXPECT_EQ(read, 10);
            const int id = next++;
            EXPECT_EQ(errorOf([&] { add(stays, id); }), 0);
            EXPECT_EQ(stored(cat, "SELECT KeyWord FROM tblKeyword WHERE WordID = " + std::to_string(id) + ";"),
                      "added\n");
            EXPECT_FALSE(fs::exists(k.otherJournal)) << "a journal of the file beside another file";
        }
        EXPECT_EQ(stored(otherCat, "SELECT group_concat(WordID) FROM tblKeyword;"), "7\n");
    }
}

// ---------------------------------------------------------------- errors that name their cause

// A catalogue on a file system that has no lock service (a network file
// system whose lock service does not run): no open takes it for one that
// another process holds; each says that locks are not available there.
TEST_F(Opens, AnOpenWhereFileLocksAreNotAvailableSaysSo)
{
    const fs::path backing = dir.path() / "backing", mountPoint = dir.path() / "mounted";
    fs::create_directory(backing);
    fs::copy_file(file(), backing / "cat.mdb");
    if (!fs::exists("/dev/fuse"))
        GTEST_SKIP() << "this machine has no /dev/fuse, so no file system without locks can be mounted";
    FuseMount mount(ORV_NOLOCKFS, {backing.string(), mountPoint.string()}, mountPoint);
    ASSERT_TRUE(mount.mounted()) << "the FUSE file system (" ORV_NOLOCKFS ", fuse3) could not be mounted";
    const std::pair<const char*, OpenOptions> opens[] = {
        {"shared", {}}, {"exclusive", {.exclusive = true}}, {"read-only", {.readOnly = true}}};
    for (const auto& [how, options] : opens) {
        SCOPED_TRACE(how);
        try {
            openAt(mountPoint / "cat.mdb", options);
            ADD_FAILURE() << "opened where no lock can be taken";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), errc::CannotLockFile) << e.description();
            EXPECT_NE(e.description().find("file locks are not available on the file system it is on"),
                      std::string::npos)
                << e.description();
            EXPECT_EQ(e.description().find("already in use"), std::string::npos) << e.description();
        }
    }
}

// Opens that fail for want of what the process or the user may have: a
// place in the process's table of guarded mappings (the 513th catalogue
// open at once), a descriptor (the limit reached), the right to write in
// the catalogue's folder (the lock file is made there). Each is named.
TEST_F(Opens, AnOpenThatCannotBeMadeNamesWhatItLacks)
{
    const std::string connect = defaultConnect();
    {
        Database plain = Database::create(path("plain"), "");
        createTables(plain, {"tblKeyword"});
    }
    struct Case {
        const char* name;
        std::function<Raised()> run;  // in a child process: the error and whether it named the cause
        int number;
    };
    // The thread's folder watch and what else stays open once a catalogue
    // was opened and closed: the descriptors counted below are the open's.
    const auto openAndClosePlain = [&] { Database::open(path("plain"), {}, "").close(); };
    // A limit of 64 descriptors, all of them taken; the last one taken
    // (the highest) is handed back.
    const auto takeEveryDescriptor = [] {
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = 64;
        ::setrlimit(RLIMIT_NOFILE, &files);
        int last = -1;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
            last = fd;
        return last;
    };
    const auto raisedBy = [](const std::function<void()>& f, const std::string& words) {
        try {
            f();
        } catch (const Error& e) {
            return Raised{e.number(), e.description().find(words) != std::string::npos};
        }
        return Raised{0, false};
    };
    const Case cases[] = {
        {"the 513th catalogue open",
         [&] {
             rlimit files{};
             ::getrlimit(RLIMIT_NOFILE, &files);
             files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
             ::setrlimit(RLIMIT_NOFILE, &files);
             std::vector<Database> open;
             for (int i = 0; i <= 512; ++i) {
                 const fs::path copy = dir.path() / ("copy" + std::to_string(i) + ".mdb");
                 fs::copy_file(dir.path() / "plain.mdb", copy, fs::copy_options::overwrite_existing);
                 const Raised r = raisedBy([&] { open.push_back(Database::open(windowsForm(copy), {}, "")); },
                                           "as many databases open as it can have at once (512)");
                 if (r.number != 0)
                     return i == 512 ? r : Raised{-2, false};
             }
             return Raised{0, false};
         },
         errc::CannotLockFile},
        {"no descriptor left for the file",
         [&] {
             openAndClosePlain();
             takeEveryDescriptor();
             return raisedBy([&] { Database::open(path(), {}, connect); }, "Too many open files");
         },
         errc::CannotOpenFile},
        {"no descriptor left for SQLite",
         [&] {
             openAndClosePlain();
             // The locks' own of the file and the lock file's; the file
             // SQLite opens finds none.
             const int last = takeEveryDescriptor();
             ::close(last);
             ::close(last - 1);
             return raisedBy([&] { Database::open(path(), {}, connect); }, "Too many open files");
         },
         errc::CannotOpenFile},
        {"a folder the user cannot write in",
         [&] {
             if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                 return Raised{-3, false};
             return raisedBy([&] { Database::open(path(), {}, connect); },
                             "the folder '" + dir.path().string() + "' cannot be written (Permission denied)");
         },
         errc::CannotLockFile},
    };
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Child child([&](Child& c) {
            const Raised r = k.run();
            c.report(r.number);
            c.report(r.named ? 1 : 0);
        });
        const std::optional<int> number = child.receiveWithin(std::chrono::seconds(120));
        ASSERT_TRUE(number.has_value());
        EXPECT_EQ(*number, k.number);
        EXPECT_EQ(child.receive(), 1) << "the description does not name the cause";
        EXPECT_FALSE(fs::exists(dir.path() / "cat.mdb-lock"));
    }
}

// ---------------------------------------------------------------- what a refusal says

// Each refusal says what happened, and nothing that did not: another
// process's exclusive open names the file as this machine knows it; a call
// that waited behind another thread's transaction says so; a page of a
// table that another program filled with random bytes (dd, the file
// closed) is a damaged file, not another format; a page written in place
// under a write transaction (dd conv=notrunc) is no copy made over the
// file. The numbers stay the ones callers branch on.
TEST_F(Opens, EachRefusalSaysWhatHappened)
{
    const std::string root = stored(file(), "SELECT rootpage FROM sqlite_master WHERE name = 'tblKeyword';");
    ASSERT_GT(std::atoi(root.c_str()), 1) << root;
    const auto rootPage = static_cast<std::size_t>(std::atoi(root.c_str()) - 1);
    const std::string pristine = [&] {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    // Puts `page` at the keyword table's page with dd, in place.
    const auto ddKeywordPage = [&](const std::string& page) {
        const fs::path bin = dir.path() / "page.bin";
        std::ofstream(bin, std::ios::binary) << page;
        return runProgram({"dd", "if=" + bin.string(), "of=" + file().string(), "bs=4096", "count=1",
                           "seek=" + std::to_string(rootPage), "conv=notrunc"});
    };
    const auto errorFrom = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return e;
        }
        return Error(0, "(nothing raised)");
    };
    struct Case {
        const char* what;
        std::function<Error()> run;
        int number;
        std::string says;
        std::vector<std::string> never;
    };
    const Case cases[] = {
        {"another process has it open exclusively",
         [&] {
             Child holder([&](Child& c) {
                 Database other = Database::open(path(), true, false, defaultConnect());
                 c.report(1);
                 c.receive();
             });
             EXPECT_EQ(holder.receiveWithin(std::chrono::seconds(60)), 1);
             const Error e = errorFrom([&] { openDb(); });
             holder.send(0);
             EXPECT_TRUE(holder.finish());
             return e;
         },
         errc::InUseExclusively, "Could not use '" + file().string() + "'; file already in use by ", {"Z:\\"}},
        {"another thread's read behind a transaction of this program",
         [&] {
             Database db = openDb();
             std::atomic<int> step{0};
             std::thread owner([&] {
                 db.beginTrans();
                 add(db, 10);
                 step = 1;
                 step.notify_all();
                 step.wait(1);
                 db.rollback();
             });
             step.wait(0);
             const Error e = errorFrom([&] { (void)firstNum(db); });
             step = 2;
             step.notify_all();
             owner.join();
             return e;
         },
         errc::CouldNotUpdateLocked, "waited for a transaction of this program, begun on another of its threads",
         {"Could not update; currently locked."}},
        {"a page of random bytes inside a table (dd, the file closed)",
         [&] {
             std::mt19937 random(102);
             std::string page(4096, '\0');
             for (char& c : page)
                 c = static_cast<char>(random());
             EXPECT_TRUE(ddKeywordPage(page));
             const Error e = errorFrom([&] {
                 Database db = openDb();
                 Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID");
                 for (; !rs.eof(); rs.moveNext())
                     (void)rs.field("KeyWord").toText();
             });
             std::ofstream(file(), std::ios::binary | std::ios::trunc) << pristine;
             return e;
         },
         errc::NotADatabase, "The database file '" + file().string() + "' is damaged", {"Unrecognized"}},
        {"a page written in place under a write transaction (dd conv=notrunc)",
         [&] {
             Database db = openDb();
             EXPECT_EQ(firstNum(db), 10);
             db.beginTrans();
             add(db, 11);
             std::string page = pristine.substr(rootPage * 4096, 4096);
             const auto at = page.find("w2");
             EXPECT_NE(at, std::string::npos);
             page[at] = 'x';
             EXPECT_TRUE(ddKeywordPage(page));
             const Error e = errorFrom([&] { db.commitTrans(); });
             (void)errorFrom([&] { db.rollback(); });
             db.close();
             std::ofstream(file(), std::ios::binary | std::ios::trunc) << pristine;
             return e;
         },
         errc::ObjectClosed, "' was overwritten by another program while it was open (a page of it that this program "
         "had read or written changed)", {"copy"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Error e = k.run();
        std::printf("[ says     ] %s: %s\n", k.what, e.what());
        EXPECT_EQ(e.number(), k.number) << e.description();
        EXPECT_NE(e.description().find(k.says), std::string::npos) << e.description();
        for (const std::string& w : k.never)
            EXPECT_EQ(e.description().find(w), std::string::npos) << e.description();
    }
}

}  // namespace
}  // namespace orv::dao::testing
