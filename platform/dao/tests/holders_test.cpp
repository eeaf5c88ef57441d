// What keeps a database file open, and who is named when an exclusive open
// is refused: a closed recordset holds nothing of the file, and the refusal
// names the programs that have it open, at once, whatever other file
// systems their descriptors are on.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

#include "platform/dao/lockfile.h"
#include "platform/dao/tests/fixture.h"
#include "platform/dao/writelock.h"
#include "platform/testsupport/childprocess.h"

namespace orv::dao::testing {
namespace {

using orv::testing::Child;

// This process's own descriptions of the file and of its lock file (as a
// library with its own copy of the layer holds them), with the file's open
// lock held shared on the first; closed by the destructor.
struct OwnOpenLock {
    int lockFd = -1, fd = -1;
    bool locked = false;
    explicit OwnOpenLock(const std::string& file)
        : lockFd(::open((file + "-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)),
          fd(::open(file.c_str(), O_RDWR | O_CLOEXEC))
    {
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = static_cast<off_t>(detail::LockFile::OpenByte);
        lock.l_len = 1;
        locked = lockFd >= 0 && fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    }
    OwnOpenLock(const OwnOpenLock&) = delete;
    OwnOpenLock& operator=(const OwnOpenLock&) = delete;
    ~OwnOpenLock()
    {
        if (fd >= 0)
            ::close(fd);
        if (lockFd >= 0)
            ::close(lockFd);
    }
};

class HoldersTest : public DaoTest {
protected:
    HoldersTest()
    {
        Database db = createDb();
        createTables(db, {"tblKeyword"});
        addKeywords(db, 3);
    }
    std::string native() const { return (dir.path() / "cat.mdb").string(); }
    // Entries of /proc/self/fd that name the database file or its lock file.
    int descriptorsOnTheFile() const
    {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
            if (!ec && (target == native() || target == native() + "-lock"))
                ++n;
        }
        return n;
    }
    // What another process's exclusive open answers (0: it opened).
    int exclusiveOpenElsewhere()
    {
        Child child([&](Child& c) {
            c.report(errorOf([&] { Database::open(path(), true, false, defaultConnect()); }));
        });
        return child.receive();
    }
};

TEST_F(HoldersTest, AClosedRecordsetHoldsNothingOfTheFile)
{
    struct Case {
        const char* what;
        RecordsetType type;
        bool closeRecordsetFirst;  // else the handle's close closes it
        bool dropHandle;           // the handle given up rather than closed
    };
    const Case cases[] = {
        {"dynaset closed by its handle", RecordsetType::Dynaset, false, false},
        {"snapshot closed by its handle", RecordsetType::Snapshot, false, false},
        {"forward-only, mid-read, closed by its handle", RecordsetType::ForwardOnly, false, false},
        {"dynaset closed, then its handle", RecordsetType::Dynaset, true, false},
        {"dynaset closed, then its handle given up", RecordsetType::Dynaset, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Database db = openDb();
        Recordset rs = db.openRecordset("SELECT * FROM tblKeyword", c.type);
        rs.moveNext();
        ASSERT_GT(descriptorsOnTheFile(), 0);
        ASSERT_EQ(exclusiveOpenElsewhere(), errc::ExclusiveOpenRefused);
        if (c.closeRecordsetFirst)
            rs.close();
        if (c.dropHandle)
            db = Database();
        else
            db.close();

        EXPECT_EQ(descriptorsOnTheFile(), 0);
        EXPECT_EQ(exclusiveOpenElsewhere(), 0);
        // The recordset answers as a closed one, and goes quietly.
        EXPECT_FALSE(rs.isOpen());
        EXPECT_EQ(errorOf([&] { rs.moveNext(); }), errc::ObjectClosed);
        EXPECT_EQ(errorOf([&] { rs.field("KeyWord"); }), errc::ObjectClosed);
        EXPECT_EQ(errorOf([&] { rs.close(); }), 0);
        EXPECT_EQ(errorOf([&] { rs = Recordset(); }), 0);
    }

    // A handle still open keeps the file for itself alone.
    Database kept = openDb();
    {
        Recordset rs = kept.openRecordset("tblKeyword");
        rs.close();
    }
    EXPECT_EQ(exclusiveOpenElsewhere(), errc::ExclusiveOpenRefused);
    EXPECT_EQ(kept.openRecordset("tblKeyword").recordCount(), 3);
}

// The number and description an open raises (0 and "" when it opens).
std::pair<int, std::string> refusalOf(const std::function<void()>& open)
{
    try {
        open();
    } catch (const Error& e) {
        return {e.number(), e.description()};
    }
    return {0, {}};
}


TEST_F(HoldersTest, AnOpenRefusedForAnotherHolderNamesIt)
{
    struct Row {
        const char* what;
        bool holderExclusive;  // how the other process has it open
        bool exclusive;        // how this one opens it
        int refused;
        const char* says;
    };
    const Row rows[] = {
        {"exclusive open, another process has it open", false, true, errc::ExclusiveOpenRefused,
         "' cannot be opened exclusively: "},
        {"shared open, another process has it exclusively", true, false, errc::InUseExclusively,
         "'; file already in use by "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Child holder([&](Child& c) {
            Database other = Database::open(path(), r.holderExclusive, false, defaultConnect());
            c.report(static_cast<int>(::getpid()));
            c.receive();
        });
        const int pid = holder.receive();
        ASSERT_GT(pid, 0);
        const auto [number, text] = refusalOf([&] { openDb("cat", r.exclusive); });
        EXPECT_EQ(number, r.refused);
        EXPECT_NE(text.find(r.says), std::string::npos) << text;
        EXPECT_NE(text.find(" (process " + std::to_string(pid) + ")"), std::string::npos) << text;
        EXPECT_EQ(text.find("this program"), std::string::npos) << text;
        holder.send(0);
        EXPECT_TRUE(holder.finish());
    }

    // This process, through descriptions of the file and its lock file of
    // its own (as a library with its own copy of the layer holds them): the
    // open lock on the file, shared.
    // (The last holder's close removed the lock file: it is made again.)
    {
        const OwnOpenLock own(native());
        ASSERT_TRUE(own.locked);
        const auto [number, text] = refusalOf([&] { openDb("cat", true); });
        EXPECT_EQ(number, errc::ExclusiveOpenRefused);
        EXPECT_NE(text.find("this program ("), std::string::npos) << text;
        EXPECT_NE(text.find(", process " + std::to_string(::getpid()) + ") has it open."), std::string::npos) << text;
    }
    EXPECT_EQ(errorOf([&] { openDb("cat", true); }), 0);
}

// A process newer than the holder holds many locks on a file of its own
// through many descriptors (the kernel writes out every lock of a
// descriptor's open file description at each read of its note, so a look at
// each of them is slow): a refusal names the holder, and this program
// through a description of its own, all the same.
TEST_F(HoldersTest, ARefusalBesideAProcessWithManyLocksNamesTheHolder)
{
    Child holder([&](Child& c) {
        Database other = Database::open(path(), false, false, defaultConnect());
        c.report(static_cast<int>(::getpid()));
        c.receive();
    });
    const int pid = holder.receive();
    ASSERT_GT(pid, 0);
    constexpr int Locks = 2000, Descriptors = 256;
    Child many([&](Child& c) {
        const int fd = ::open((dir.path() / "many").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        int held = 0;
        for (int b = 0; fd >= 0 && b < Locks; ++b) {
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 2 * b;  // apart: one lock each
            lock.l_len = 1;
            held += ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
        }
        int descriptors = 1;
        while (fd >= 0 && descriptors < Descriptors && ::fcntl(fd, F_DUPFD_CLOEXEC, 0) >= 0)
            ++descriptors;
        c.report(held == Locks && descriptors == Descriptors ? 1 : 0);
        c.receive();
    });
    ASSERT_EQ(many.receive(), 1);
    const auto [number, text] = refusalOf([&] { openDb("cat", true); });
    EXPECT_EQ(number, errc::ExclusiveOpenRefused);
    EXPECT_NE(text.find(" (process " + std::to_string(pid) + ")"), std::string::npos) << text;
    holder.send(0);
    EXPECT_TRUE(holder.finish());

    // (As above: the lock file is made again, and the file's open lock held.)
    {
        const OwnOpenLock own(native());
        ASSERT_TRUE(own.locked);
        const auto [again, mine] = refusalOf([&] { openDb("cat", true); });
        EXPECT_EQ(again, errc::ExclusiveOpenRefused);
        EXPECT_NE(mine.find(", process " + std::to_string(::getpid()) + ") has it open."), std::string::npos) << mine;
    }
    many.send(0);
    EXPECT_TRUE(many.finish());
}

// Another process has a file open on a mount whose server has stopped
// answering (a network share whose server went away), and a third has the
// catalogue open: an exclusive open is refused at once, naming the third.
// Nothing of the stalled mount is asked for: a look at that descriptor's
// file would wait for as long as the server does.
TEST_F(HoldersTest, ARefusalBesideAStalledMountComesAtOnceNamingTheHolder)
{
    if (!std::filesystem::exists("/dev/fuse"))
        GTEST_SKIP() << "this machine has no /dev/fuse, so no file system that stops answering can be mounted";
    const std::filesystem::path at = dir.path() / "stalled";
    FuseMount mount(ORV_STALLFS, {at.string()}, at);
    ASSERT_TRUE(mount.mounted()) << "the FUSE file system (" ORV_STALLFS ", fuse3) could not be mounted";
    Child onTheMount([&](Child& c) {
        c.report(::open((at / "held").c_str(), O_RDONLY | O_CLOEXEC) >= 0 ? 1 : 0);
        c.receive();
    });
    ASSERT_EQ(onTheMount.receive(), 1);
    Child holder([&](Child& c) {
        Database other = Database::open(path(), false, false, defaultConnect());
        c.report(static_cast<int>(::getpid()));
        c.receive();
    });
    const int pid = holder.receive();
    ASSERT_GT(pid, 0);
    // The server's last answer: every request after it waits.
    struct stat st {};
    ASSERT_NE(::stat((at / "stall").c_str(), &st), 0);

    Child opener([&](Child& c) {
        const auto [number, text] = refusalOf([&] { openDb("cat", true); });
        c.report(number);
        c.report(text.find(" (process " + std::to_string(pid) + ") has it open") != std::string::npos ? 1 : 0);
    });
    // The bound only ends a wait that would last as long as the stall.
    const std::optional<int> number = opener.receiveWithin(std::chrono::seconds(20));
    mount.signal(SIGUSR1);  // the server answers again
    ASSERT_TRUE(number.has_value()) << "the refused open waited on the stalled mount";
    EXPECT_EQ(*number, errc::ExclusiveOpenRefused);
    EXPECT_EQ(opener.receive(), 1) << "the holder was not named";
    holder.send(0);
    onTheMount.send(0);
    EXPECT_TRUE(holder.finish());
    EXPECT_TRUE(onTheMount.finish());
}

// A process that closes the catalogue last holds its closing bytes around
// its look at the journal and the lock file's removal; one that holds on
// there (stopped, as here, or stalled in an unlink on a share) keeps every
// opener out. An open waits for it as a writer waits for the writer byte:
// until the caller's deadline, or the layer's wait without one, then answers
// 3045 naming the holder; the holder is never waited for to the end.
TEST_F(HoldersTest, AnOpenBesideAClosingProcessThatHoldsOnAnswersNamingIt)
{
    using Lock = detail::LockFile;
    struct ClosingCase {
        const char* name;
        bool lockFileBytes;  // the lock file's closing and use bytes as well
        bool deadline;       // a caller's deadline (a member's) rather than the layer's wait
    };
    const ClosingCase cases[] = {
        {"the open and closing bytes held", false, false},
        {"the open and closing bytes held, a caller's deadline", false, true},
        {"the lock file's closing and use bytes held too", true, false},
    };
    auto lockByte = [](int fd, std::uint64_t byte) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = static_cast<off_t>(byte);
        lock.l_len = 1;
        return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    };
    for (const ClosingCase& k : cases) {
        SCOPED_TRACE(k.name);
        Child holder([&](Child& c) {
            const int fd = ::open(native().c_str(), O_RDWR | O_CLOEXEC);
            const int lockFd = ::open((native() + "-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            const bool held = lockByte(fd, Lock::ClosingByte) && lockByte(fd, Lock::OpenByte) &&
                              (!k.lockFileBytes ||
                               (lockByte(lockFd, Lock::LockFileClosingByte) && lockByte(lockFd, Lock::UseByte)));
            c.report(held ? static_cast<int>(::getpid()) : -1);
            ::raise(SIGSTOP);
            c.receive();
        });
        const int pid = holder.receive();
        ASSERT_GT(pid, 0) << "the holder could not take the bytes";
        auto answer = std::async(std::launch::async, [&] {
            std::optional<OutsideWaitScope> scope;
            if (k.deadline)
                scope.emplace(std::chrono::steady_clock::now() + std::chrono::seconds(1));
            try {
                Database db = openDb();
                return std::make_pair(0, std::string());
            } catch (const Error& e) {
                return std::make_pair(e.number(), e.description());
            }
        });
        // A bound that only ends a wait that would never end.
        if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "no answer while the holder holds on";
            holder.kill();
        }
        const auto [number, description] = answer.get();
        EXPECT_EQ(number, errc::InUseExclusively) << description;
        EXPECT_NE(description.find("(process " + std::to_string(pid) + ")"), std::string::npos) << description;
        holder.kill();
    }
    // Once the holder is gone the catalogue opens.
    EXPECT_EQ(errorOf([&] { Database db = openDb(); }), 0);
}

}  // namespace
}  // namespace orv::dao::testing
