// A database password set by the user: kept out of the settings file in the
// clear, and a database protected with it opens again in a new process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dao/database.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/tempdir.h"

// Passed to posix_spawn() so that the child sees the variables set just before.
extern char** environ;

namespace {

using orv::dao::Database;
using orv::dao::Value;

// These two variables carry the arguments to the child process. Their absence tells the child test
// that it is running in an ordinary run and should skip.
constexpr const char* ChildSettingsVar = "ORV_TEST_PASSWORD_SETTINGS";
constexpr const char* ChildDatabaseVar = "ORV_TEST_PASSWORD_DATABASE";

// A file that cannot be opened reads as "", so a search for a password in it finds nothing; a
// check that needs the file to exist has to compare content.
std::string fileBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs this test program again as a new process, with only the child test
// selected; the child reports through `result`.
int runChild(const std::string& settingsFile, const std::string& database)
{
    // readlink() writes no terminating NUL and returns the length, so the buffer is cut to n
    // before it is used as a path.
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0)
        return -1;
    self.resize(static_cast<std::size_t>(n));
    ::setenv(ChildSettingsVar, settingsFile.c_str(), 1);
    ::setenv(ChildDatabaseVar, database.c_str(), 1);
    // A std::string rather than a literal, because argv needs writable char pointers.
    std::string filter = "--gtest_filter=DatabasePasswordChild.OpensTheDatabase";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    // The child gets its own copy of the environment at this call, so both variables can be
    // removed at once; left set, they would make the child test run in this process as well.
    const int spawned = ::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ);
    ::unsetenv(ChildSettingsVar);
    ::unsetenv(ChildDatabaseVar);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1. A skipped test also exits with 0, so the caller has to
    // check the result file too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(DatabasePassword, UserSetPasswordStaysOutOfTheFileAndOpensAfterARestart)
{
    const std::string password = "Gr33n-Lantern";
    orv::settings::setDatabasePassword(password);
    ASSERT_EQ(fileBytes(orv::settings::settingsFilePath()).find(password), std::string::npos);

    orv::testing::TempDir dir;
    const std::string path = dir.windowsPath() + "\\cat";
    {
        // The block closes the recordset and the database before the file is opened again below,
        // and before the child opens it.
        Database db = Database::create(path, orv::dao::defaultConnect());
        db.execute("CREATE TABLE tblParams (Parameter TEXT(50), StrVal TEXT(255))");
        auto rs = db.openRecordset("tblParams");
        rs.addNew();
        rs.setField("Parameter", Value("Probe"));
        rs.setField("StrVal", Value("written before the restart"));
        rs.update();
    }
    // Opening with the built-in password has to fail; otherwise the child's success would not show
    // that the user's password was needed.
    EXPECT_THROW(Database::open(path, {}, ";pwd=MOSSWHEATFIN;"), orv::dao::Error)
        << "the database is protected with the user's password, not the default";

    const std::string result = (dir.path() / "child-result").string();
    // Database path and result path travel in one variable, split at the first '|', so the
    // database path must not contain that character.
    EXPECT_EQ(runChild(orv::settings::settingsFilePath(), path + "|" + result), 0);
    EXPECT_EQ(fileBytes(result), "written before the restart");
    // Checked again because the child has read the password through the same settings file in the
    // meantime.
    EXPECT_EQ(fileBytes(orv::settings::settingsFilePath()).find(password), std::string::npos);
    // Setting the default removes the stored value, so later tests in this process start without a
    // user password.
    orv::settings::setDatabasePassword("MOSSWHEATFIN");
}

// The second half, run only as the child of the test above.
TEST(DatabasePasswordChild, OpensTheDatabase)
{
    const char* settingsFile = std::getenv(ChildSettingsVar);
    const char* database = std::getenv(ChildDatabaseVar);
    if (!settingsFile || !database)
        GTEST_SKIP() << "runs as the child of the restart test";
    ::setenv("ORVANTA_SETTINGS", settingsFile, 1);
    const std::string arg = database;
    // For "P|R" this gives "P", and the next line "R".
    const std::string path = arg.substr(0, arg.find('|'));
    const std::string result = arg.substr(arg.find('|') + 1);

    // This process knows the password only through the settings file, so a successful open shows
    // that it was stored and unsealed correctly. ORVANTA_SETTINGS has to be set before this, since
    // the path is worked out anew at each settings call.
    Database db = Database::open(path, {}, orv::dao::defaultConnect());
    auto rs = db.openRecordset("SELECT StrVal FROM tblParams WHERE Parameter = 'Probe'");
    ASSERT_FALSE(rs.eof());
    // The temporary stream is closed at the end of the statement, so the text is on file before
    // the process exits.
    std::ofstream(result, std::ios::binary) << rs.field("StrVal").toText();
}
