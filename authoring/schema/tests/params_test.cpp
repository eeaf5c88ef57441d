/*
 * Checks the counters and settings kept by name in a catalogue's parameter table. Taking from a
 * counter returns its present value and stores the next one, so many tests check both the result
 * and what is left in the row. The first tests work in one process and cover first values, steps,
 * missing rows, reserved names and defaults. The last ones let several processes take from one
 * counter at the same time, each through a handle of its own, and examine the sorted values for
 * repeats and gaps.
 */
#include "authoring/schema/params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "authoring/schema/fixedrows.h"
#include "authoring/schema/tables.h"
#include "platform/dao/database.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/tempdir.h"

namespace orv::schema {
namespace {

// Gives each test a new file with the parameter table. Each call of open() makes another handle on
// that file, which is how a test looks at it as a second user would.
class ParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = dir_.windowsPath() + "\\cat.mdb";
        auto db = dao::Database::create(path_, dao::defaultConnect());
        createTable(db, Table::tblParams);
    }
    dao::Database open() { return dao::Database::open(path_, false, false, dao::defaultConnect()); }

    testing::TempDir dir_;
    std::string path_;
};

TEST_F(ParamsTest, UploadHostsAreNumberedInStepsOfTwo)
{
    Params p(open());
    // The value is handed out before the step of two is added: 1, 3 and 5 are returned and 7 is
    // left for the next caller.
    EXPECT_EQ(p.take(params::FTPHostID), 1);
    EXPECT_EQ(p.take(params::FTPHostID), 3);
    EXPECT_EQ(p.take(params::FTPHostID), 5);
    EXPECT_EQ(p.intValue("FTPHostID"), 7);
}

TEST_F(ParamsTest, FirstCatalogueOfAMasterGetsOne)
{
    Params p(open());
    EXPECT_EQ(p.take(params::MastCatID), 1);
    EXPECT_EQ(p.intValue("MastCatID"), 2);
}

TEST_F(ParamsTest, MissingCountersStartAtTheirFirstValue)
{
    struct Case {
        IntCounter counter;
        std::int32_t first;
        std::int32_t stored;
    };
    const Case cases[] = {
        {params::WordNumber, 101, 102},
        {params::WordNumberRenumber, 100, 101},
        {params::ChoiceNumber, 1, 2},
        {params::DocNumber, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.counter.name));
        Params p(open());
        // The row is removed first, so that each case starts without one whatever the table or an
        // earlier case holds.
        p.remove(c.counter.name);
        EXPECT_EQ(p.take(c.counter), c.first);
        EXPECT_EQ(p.intValue(c.counter.name), c.stored);
    }
}

TEST_F(ParamsTest, ExistingCounterHandsOutItsValue)
{
    Params p(open());
    p.setInt("docnumber", 41);  // names compare without regard to case
    EXPECT_EQ(p.take(params::DocNumber), 41);
    EXPECT_EQ(p.take(params::DocNumber), 42);
    EXPECT_EQ(p.intValue("DocNumber"), 43);
}

TEST_F(ParamsTest, RowsNoCodeAddsMustExist)
{
    Params p(open());
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one list.
    for (auto take : {+[](Params& q) { q.take(params::WordGroupNumber); },
                      +[](Params& q) { q.takeCode(params::ProductNumber); },
                      +[](Params& q) { q.takeCode(params::MapNumber); }}) {
        try {
            take(p);
            ADD_FAILURE() << "a missing row was taken";
        } catch (const dao::Error& e) {
            EXPECT_EQ(e.number(), dao::errc::NoCurrentRecord);
        }
    }
    // A failed take must not leave a new row behind, or the next call would succeed with an
    // invented number.
    EXPECT_FALSE(p.exists("WordGroupNumber"));
    EXPECT_FALSE(p.exists("ProductNumber"));
}

TEST_F(ParamsTest, CodeCountersStepInBaseThirtySixKeepingTheirWidth)
{
    struct Case {
        std::string stored;
        std::string next;
    };
    // The digits run from 0 to 9 and then A to Z. A Z turns to 0 and carries to the left, so
    // "00ZZ" becomes "0100"; the dot keeps its place, so "01.0Z" becomes "01.10".
    const Case cases[] = {{"0001", "0002"}, {"0009", "000A"}, {"00ZZ", "0100"}, {"01.0Z", "01.10"}};
    Params p(open());
    for (const auto& c : cases) {
        p.setText("ProductNumber", c.stored);
        EXPECT_EQ(p.takeCode(params::ProductNumber), c.stored);
        EXPECT_EQ(p.textValue("ProductNumber"), c.next);
    }
}

TEST_F(ParamsTest, FirstComponentDrawingCodeIsAddedWithItsSuccessor)
{
    Params p(open());
    // Given a first code, takeCode adds a missing row instead of throwing. It returns "0001" and
    // stores "0002" in the text column, while the number column reads 0.
    EXPECT_EQ(p.takeCode(params::CompNumber, params::CompNumberFirst), "0001");
    EXPECT_EQ(p.textValue("CompNumber"), "0002");
    EXPECT_EQ(p.intValue("CompNumber"), 0);
    EXPECT_EQ(p.takeCode(params::CompNumber, params::CompNumberFirst), "0002");
}

TEST_F(ParamsTest, ItemPartCounterStartsAtOneAndCanBeReset)
{
    Params p(open());
    EXPECT_EQ(p.takeItemPart("00_0007"), 1);
    EXPECT_EQ(p.takeItemPart("00_0007"), 2);
    // The count is kept in the number column; the text column of the new row holds a single space.
    EXPECT_EQ(p.textValue("00_0007"), " ");
    p.resetItemPart("00_0007");
    EXPECT_EQ(p.takeItemPart("00_0007"), 1);
    p.resetItemPart("00_0008");  // no row: nothing is added
    EXPECT_FALSE(p.exists("00_0008"));
    // A component description with the characters of a statement is only a name.
    EXPECT_EQ(p.takeComponentVersion("Leg' OR '1'='1"), 1);
    // Getting 2 shows that the row added under this name was found again, quotes included.
    EXPECT_EQ(p.takeComponentVersion("Leg' OR '1'='1"), 2);
}

TEST_F(ParamsTest, ComponentCountersNeverTakeASystemRow)
{
    struct Row {
        const char* name;
        bool system;
    };
    // Besides the fixed names, an R followed by two base 36 digits is reserved, with further pairs
    // each after a dot, in either case. "Rim" therefore counts as a system name, because "im" is
    // such a pair. "Rail" has three characters after the R, "R01.0" ends in half a pair and
    // "R01-02" has the wrong separator. Fixed names must match as a whole, so "DBversion 2" is
    // free.
    const Row rows[] = {
        {"DBversion", true},         {"dbversion", true},       {"CatalogueTitle", true},
        {"WordID", true},            {"CompNumber", true},      {"MapNumber", true},
        {"FTPHostID", true},         {"jpgmatthumbqual", true}, {"JpgExtraLargeX", true},
        {"RangeTableForKwdSearchSet", true},
        {"R00", true},               {"R01", true},             {"r0a.01", true},
        {"R01.0A.ZZ", true},         {"Seat", false},           {"Shade", false},
        {"DBversion 2", false},      {"Rim", true},             {"Rail", false},
        {"R", false},                {"R0", false},             {"R01.", false},
        {"R01.0", false},            {"R01-02", false},         {"00_1A", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(isSystemParameter(r.name), r.system);
    }

    // The counter itself refuses such a name and leaves the row alone.
    Params p(open());
    // The row is given a known value, so that a refused call that still counted it up would show.
    p.setInt("DBversion", 2);
    EXPECT_THROW(p.takeComponentVersion("DBversion"), std::invalid_argument);
    EXPECT_THROW(p.takeComponentVersion("R01"), std::invalid_argument);
    EXPECT_EQ(p.intValue("DBversion"), 2);
    EXPECT_FALSE(p.exists("R01"));
}

TEST_F(ParamsTest, SettingsTakeTheirDefaultsUntilWritten)
{
    Params p(open());
    EXPECT_EQ(p.read(params::FilePrefix), "00_");
    EXPECT_EQ(p.read(params::SeekmillState), 0);
    // A setting carries its own name and default: this one reads 90 while it has no stored value,
    // and 120 after the write below.
    const IntSetting width{"JpgSmallX", 90};
    EXPECT_EQ(p.read(width), 90);
    EXPECT_EQ(p.read(params::CurrencySymbol), "");

    p.write(params::CurrencySymbol, "€");
    p.write(width, 120);
    p.setInt("CurrencySymbol", 7);  // the other column of the same row
    EXPECT_EQ(p.read(params::CurrencySymbol), "€");
    EXPECT_EQ(p.read(width), 120);
    EXPECT_EQ(p.intValue("currencysymbol"), 7);

    // Text and number were written under one name, so a second handle must find one row and not
    // one for each column.
    auto db = open();
    EXPECT_EQ(db.openRecordset("SELECT * FROM tblParams WHERE Parameter = 'CurrencySymbol'").recordCount(), 1);
}

// Runs `take` `perProcess` times in each of `processes` processes at once and
// returns every value they received, sorted.
std::vector<std::int32_t> takeInProcesses(int processes, const std::function<dao::Database()>& open, int perProcess,
                                          std::int32_t (*take)(Params&))
{
    std::vector<std::unique_ptr<orv::testing::Child>> children;
    for (int n = 0; n < processes; ++n)
        children.push_back(std::make_unique<orv::testing::Child>([&](orv::testing::Child& c) {
            // Each process opens its own handle before it waits, so the time spent opening does
            // not reduce the overlap of the takes.
            Params p(open());
            c.receive();  // start together
            for (int i = 0; i < perProcess; ++i)
                c.report(take(p));
        }));
    // The start signals go out only after every process has been created.
    for (auto& child : children)
        child->send(0);
    std::vector<std::int32_t> all;
    for (auto& child : children) {
        for (int i = 0; i < perProcess; ++i) {
            // The counters under test hand out positive numbers, so these two values cannot be
            // mistaken for an id.
            const int id = child->receive();
            if (id == -1 || id == -999)
                break;  // it failed (or died) before taking all its values
            all.push_back(id);
        }
        EXPECT_TRUE(child->finish()) << "a process failed to take its values";
    }
    // Sorting puts a value handed out twice side by side and lets callers compare each value with
    // its position.
    std::sort(all.begin(), all.end());
    return all;
}

std::vector<std::int32_t> takeInTwoProcesses(const std::function<dao::Database()>& open, int perProcess,
                                             std::int32_t (*take)(Params&))
{
    return takeInProcesses(2, open, perProcess, take);
}

// A busy machine beside a test: processes that spin and processes that
// write a file with a synced write each round, at the lowest priority. Each
// ends by itself after two minutes at most; all are killed when the object
// goes.
class MachineLoad {
public:
    MachineLoad(const std::filesystem::path& dir, int spinners, int syncers)
    {
        for (int i = 0; i < spinners + syncers; ++i) {
            // The first indexes spin and the rest write: with 2 and 2, processes 0 and 1 spin
            // while 2 and 3 sync.
            const bool sync = i >= spinners;
            const std::string file = (dir / ("load" + std::to_string(i))).string();
            const pid_t pid = fork();
            if (pid < 0)
                throw std::runtime_error("fork");
            if (pid == 0) {
                // The destructor does not run if the test process is killed, so the kernel is
                // asked to end the child with its parent. The alarm is a second limit.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                alarm(120);
                // Lowest priority: the load takes what the test leaves, so
                // the test stays short on a small machine.
                (void)!nice(19);
                // The empty asm statement claims to change n, which keeps the optimiser from
                // removing a loop that has no other effect.
                if (!sync)
                    for (std::uint64_t n = 0;; ++n)
                        asm volatile("" : "+r"(n));
                const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                std::vector<char> block(64 * 1024, 'x');
                // The offset wraps at 16 MiB, after 256 blocks of 64 KiB, so the file stops
                // growing however long the load runs.
                for (off_t at = 0;; at = (at + 64 * 1024) % (16 * 1024 * 1024)) {
                    if (pwrite(fd, block.data(), block.size(), at) < 0 || fdatasync(fd) != 0)
                        _exit(1);
                }
            }
            // Only the parent gets here, as the child's branch loops until it is killed or exits.
            pids_.push_back(pid);
        }
    }
    ~MachineLoad()
    {
        // All are signalled before any is waited for, so they stop together; the waits then leave
        // no zombie processes.
        for (pid_t pid : pids_)
            kill(pid, SIGKILL);
        for (pid_t pid : pids_)
            waitpid(pid, nullptr, 0);
    }
    // A copy would kill and wait for the same processes a second time, when their ids might
    // already belong to others.
    MachineLoad(const MachineLoad&) = delete;
    MachineLoad& operator=(const MachineLoad&) = delete;

private:
    std::vector<pid_t> pids_;
};

TEST_F(ParamsTest, EightProcessesOnABusyMachineTakeEveryChoiceIdOnce)
{
    constexpr int processes = 8;
    constexpr int perProcess = 500;
    // The synced writes go to the disk; the catalogue lives in a memory-backed
    // folder so that its 4,000 commits take seconds.
    orv::testing::TempDir memory(orv::testing::memoryFolder());
    const std::string path = memory.windowsPath() + "\\cat.mdb";
    {
        auto db = dao::Database::create(path, dao::defaultConnect());
        createTable(db, Table::tblParams);
    }
    // The load writes into the fixture's folder, away from the catalogue. It is destroyed when the
    // test ends, before that folder goes.
    MachineLoad load(dir_.path(), 2, 2);
    const auto ids = takeInProcesses(
        processes, [&] { return dao::Database::open(path, false, false, dao::defaultConnect()); }, perProcess,
        [](Params& p) { return p.take(params::ChoiceNumber); });
    ASSERT_EQ(ids.size(), std::size_t{processes * perProcess});
    // Sorted ids that equal their position plus one, from 1 to 4000, leave no room for a repeat or
    // a gap.
    for (std::size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], static_cast<std::int32_t>(i + 1)) << "ids are not exactly 1.." << processes * perProcess;
}

TEST_F(ParamsTest, TwoProcessesNeverReceiveTheSameChoiceId)
{
    constexpr int perProcess = 1000;
    const auto ids = takeInTwoProcesses([this] { return open(); }, perProcess,
                                        [](Params& p) { return p.take(params::ChoiceNumber); });
    ASSERT_EQ(ids.size(), 2u * perProcess);
    // 2000 different whole numbers with 1 as the lowest and 2000 as the highest must be all of
    // them, so the checks together also rule out gaps.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id was handed out twice";
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), 2 * perProcess);
    EXPECT_EQ(Params(open()).intValue("ChoiceNumber"), 2 * perProcess + 1);
}

TEST_F(ParamsTest, TwoProcessesNeverReceiveTheSameItemCode)
{
    constexpr int perProcess = 300;
    // This counter is taken without a first code, so its row must exist before the processes
    // start.
    Params(open()).setText("ProductNumber", "0001");
    // Codes are turned into numbers so that they can be reported and sorted: "000A" becomes 10,
    // and the 600th code, "00GO", becomes 16 * 36 + 24 = 600.
    const auto codes = takeInTwoProcesses([this] { return open(); }, perProcess, [](Params& p) {
        return static_cast<std::int32_t>(std::stoi(p.takeCode(params::ProductNumber), nullptr, 36));
    });
    ASSERT_EQ(codes.size(), 2u * perProcess);
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << "a code was handed out twice";
    EXPECT_EQ(codes.front(), 1);
    EXPECT_EQ(codes.back(), 2 * perProcess);
}

}  // namespace
}  // namespace orv::schema
