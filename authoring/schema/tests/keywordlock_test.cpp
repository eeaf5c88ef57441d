/*
 * Checks the lock that guards updates of the master keywords: taking it, being refused it, freeing
 * it and failing to take it. The fixture creates the database file, each test opens it as the
 * application's master database, and a scripted prompter records the message boxes shown. Where a
 * second program is needed, a forked child makes its own attempt on the same path and sends its
 * result and boxes back as text. Such a child is forked before the parent opens the database and
 * started only when the lock is in the state under test.
 */
#include "authoring/core/keywordlock.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "authoring/core/appstate.h"
#include "authoring/schema/fixedrows.h"
#include "authoring/schema/tables.h"
#include "platform/dao/database.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::core {
namespace {

// What one lock attempt showed and returned.
struct Attempt {
    bool locked = false;
    std::string messages;  // "<icon>|<title>|<text>" per box, one per line
};

std::string describe(const ui::ScriptedPrompter& prompter)
{
    std::string out;
    for (const auto& m : prompter.messages())
        out += std::string(ui::iconName(m.icon)) + "|" + m.title + "|" + m.text + "\n";
    return out;
}

// A lock attempt in a separate process, started before this process opens
// the master catalogue, so it shares no database handle with it. It waits
// for run() and reports back through a pipe.
class OtherProcess {
public:
    explicit OtherProcess(std::string masterPath)
    {
        // Both pipes must exist before the fork, so that the two processes inherit their ends. go_
        // carries the start signal to the child and result_ carries its report back.
        if (pipe(go_) != 0 || pipe(result_) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ < 0)
            throw std::runtime_error("fork");
        if (pid_ == 0) {
            close(go_[1]);
            close(result_[0]);
            char c;
            (void)!read(go_[0], &c, 1);
            std::string report;
            try {
                // The child installs its own prompter, so its report holds only the boxes of its
                // own attempt.
                ui::ScriptedPrompter prompter;
                ui::ScopedPrompter use(prompter);
                appState().MasterDb = dao::Database::open(masterPath, false, false, dao::defaultConnect());
                const bool locked = LockMasterKeywordUpdate();
                // The first character is the outcome and the rest is the text of the boxes. A
                // refusal reads "0Exclamation|..." and a quiet success is just "1".
                report = (locked ? "1" : "0") + describe(prompter);
            } catch (const std::exception& e) {
                report = std::string("E") + e.what();
            }
            (void)!write(result_[1], report.data(), report.size());
            // _exit ends the child here, without returning into the copied test and without
            // running exit handlers on state inherited from the parent.
            _exit(0);
        }
        close(go_[0]);
        // The parent must drop its write end, or the read loop in run() would never see the end of
        // the pipe.
        close(result_[1]);
    }

    // Usable once for each object: it closes the remaining pipe ends and reaps the child.
    Attempt run()
    {
        (void)!write(go_[1], "g", 1);
        close(go_[1]);
        std::string report;
        char buf[512];
        for (ssize_t n; (n = read(result_[0], buf, sizeof buf)) > 0;)
            report.append(buf, static_cast<std::size_t>(n));
        close(result_[0]);
        waitpid(pid_, nullptr, 0);
        // An empty report means that the child ended before it wrote anything; "E" is followed by
        // the text of its exception.
        if (report.empty() || report[0] == 'E')
            throw std::runtime_error("the other process failed: " + report);
        return {report[0] == '1', report.substr(1)};
    }

private:
    pid_t pid_ = -1;
    int go_[2]{};
    int result_[2]{};
};

class KeywordLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = dir_.windowsPath() + "\\manufact.mdb";
        dao::Database::create(path_, dao::defaultConnect()).close();
    }
    void TearDown() override
    {
        UnlockMasterKeywordUpdate();
        appState().MasterDb.close();
    }
    void openMaster() { appState().MasterDb = dao::Database::open(path_, false, false, dao::defaultConnect()); }

    testing::TempDir dir_;
    std::string path_;
    ui::ScriptedPrompter prompter_;
    // Declared after prompter_, which it refers to, so that it is also destroyed first.
    ui::ScopedPrompter use_{prompter_};
};

TEST_F(KeywordLockTest, FirstLockCreatesTheTableWithItsRow)
{
    openMaster();
    ASSERT_FALSE(appState().MasterDb.tableDef("tblKeyWordUpdateLock"));

    EXPECT_TRUE(LockMasterKeywordUpdate());
    EXPECT_TRUE(prompter_.messages().empty());
    auto rs = appState().MasterDb.openRecordset("tblKeyWordUpdateLock", dao::RecordsetType::Snapshot);
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.field("Key").toInt(), 1);
}

TEST_F(KeywordLockTest, SecondProcessIsToldSomeoneElseIsUpdating)
{
    OtherProcess other(path_);
    openMaster();
    ASSERT_TRUE(LockMasterKeywordUpdate());

    const Attempt attempt = other.run();
    EXPECT_FALSE(attempt.locked);
    EXPECT_EQ(attempt.messages,
              "Exclamation|Update master keywords|Someone else is updating  the master keyword searches\r\n"
              "Try again latter\n");
    EXPECT_TRUE(prompter_.messages().empty());
}

TEST_F(KeywordLockTest, UnlockFreesTheLockAndUnlockingTwiceDoesNothing)
{
    OtherProcess other(path_);
    openMaster();
    ASSERT_TRUE(LockMasterKeywordUpdate());
    // The second call runs with no lock held and must stay silent.
    UnlockMasterKeywordUpdate();
    UnlockMasterKeywordUpdate();
    EXPECT_TRUE(prompter_.messages().empty());

    const Attempt attempt = other.run();
    EXPECT_TRUE(attempt.locked);
    EXPECT_EQ(attempt.messages, "");
}

TEST_F(KeywordLockTest, TableWithoutTheRowReportsTheErrorAndFails)
{
    {
        // This handle is closed at the end of the block, before the master is opened. The table
        // then exists without its row, so the lock cannot take the path that creates both.
        auto db = dao::Database::open(path_, false, false, dao::defaultConnect());
        db.execute(schema::createText(schema::Table::tblKeyWordUpdateLock));
    }
    openMaster();
    EXPECT_FALSE(LockMasterKeywordUpdate());
    ASSERT_EQ(prompter_.messages().size(), 1u);
    const auto& box = prompter_.lastMessage();
    // rfind with position 0 tests for a prefix: the text must begin with the error number and a
    // space, and what follows is left open.
    EXPECT_EQ(box.text.rfind(std::to_string(dao::errc::NoCurrentRecord) + " ", 0), 0u) << box.text;
    EXPECT_EQ(box.title, "");
    EXPECT_EQ(box.buttons, ui::Buttons::OK);
}

}  // namespace
}  // namespace orv::core
