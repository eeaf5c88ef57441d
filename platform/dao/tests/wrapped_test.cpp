// Who is named when an exclusive open is refused, once the machine's
// process numbers have wrapped around. Its test loads the machine (older
// processes with thousands of descriptors, which every search for holders
// beside it would look through), so it runs alone.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "platform/dao/tests/fixture.h"
#include "platform/testsupport/childprocess.h"

namespace orv::dao::testing {
namespace {

using orv::testing::Child;

class WrappedNumbersTest : public DaoTest {
protected:
    WrappedNumbersTest()
    {
        Database db = createDb();
        createTables(db, {"tblKeyword"});
        addKeywords(db, 3);
    }
};

// The machine's process numbers have wrapped around (at 32768 on many
// machines, soon on a busy one): the holder, the most recent process, has a
// lower number than older processes that hold many descriptors each. The
// refusal names it, searched first as the newest, however long a look at
// the older ones would take.
TEST_F(WrappedNumbersTest, AHolderNumberedBelowOlderProcessesIsNamed)
{
    const char* const LastPid = "/proc/sys/kernel/ns_last_pid";
    auto setLastPid = [&](long pid) {
        std::FILE* f = std::fopen(LastPid, "w");
        const bool done = f && std::fprintf(f, "%ld", pid) > 0;
        return (f && std::fclose(f) == 0) && done;
    };
    long pidMax = 0;
    if (std::FILE* f = std::fopen("/proc/sys/kernel/pid_max", "r")) {
        if (std::fscanf(f, "%ld", &pidMax) != 1)
            pidMax = 0;
        std::fclose(f);
    }
    if (pidMax < 4096 || !setLastPid(pidMax - 1000))
        GTEST_SKIP() << "the next process number cannot be set here (" << LastPid << " needs root)";

    // The older processes, numbered near the top, each with many
    // descriptors of a file of its own.
    constexpr int Older = 40, Descriptors = 4000;
    std::vector<std::unique_ptr<Child>> older;
    int lowestOlder = INT_MAX;
    for (int k = 0; k < Older; ++k) {
        older.push_back(std::make_unique<Child>([&](Child& c) {
            struct rlimit limit {};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, Descriptors + 1024);
            ::setrlimit(RLIMIT_NOFILE, &limit);
            const int fd = ::open((dir.path() / "other").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            int descriptors = fd >= 0 ? 1 : 0;
            while (fd >= 0 && descriptors < Descriptors && ::fcntl(fd, F_DUPFD_CLOEXEC, 0) >= 0)
                ++descriptors;
            c.report(descriptors == Descriptors ? static_cast<int>(::getpid()) : -descriptors - 1);
            c.receive();
        }));
        const int pid = older.back()->receive();
        ASSERT_GT(pid, 0) << "an older process opened " << -pid - 1 << " descriptors of " << Descriptors;
        lowestOlder = std::min(lowestOlder, pid);
    }
    // The numbers wrap: the next process gets a low one.
    ASSERT_TRUE(setLastPid(300));
    Child holder([&](Child& c) {
        Database other = Database::open(path(), false, false, defaultConnect());
        c.report(static_cast<int>(::getpid()));
        c.receive();
    });
    const int pid = holder.receive();
    ASSERT_GT(pid, 0);
    ASSERT_LT(pid, lowestOlder) << "the holder's number is not below the older processes'";

    int number = 0;
    std::string text;
    try {
        Database db = openDb("cat", true);
    } catch (const Error& e) {
        number = e.number();
        text = e.description();
    }
    EXPECT_EQ(number, errc::ExclusiveOpenRefused);
    EXPECT_NE(text.find(" (process " + std::to_string(pid) + ")"), std::string::npos) << text;
    holder.send(0);
    EXPECT_TRUE(holder.finish());
    for (const auto& c : older) {
        c->send(0);
        EXPECT_TRUE(c->finish());
    }
}

}  // namespace
}  // namespace orv::dao::testing
