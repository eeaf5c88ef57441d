// Runs the real program as a child process, the way a script would.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "platform/settings/inifile.h"
#include "platform/testsupport/tempdir.h"
#include "tables/tests/fixtures.h"

namespace orv::tables {
namespace {

using schema::Table;
using testing::Keyword;

// The default of -1000 lies outside the 0 to 255 a process can return here, so the empty Outcome
// of a run that timed out never matches an expected exit code.
struct Outcome {
    int exitCode = -1000;
    std::string err;
};

class OvtablesProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key written here names the database in three parts. substr(3) drops the drive
        // letter, the colon and the backslash from the Windows form, since dbDrive supplies the
        // drive separately. The two tests that loop over cases write a single DataBase value
        // instead.
        settingsFile = (dir.path() / "settings.ini").string();
        target = dir.windowsPath() + "\\cat.mdb";
        source = dir.windowsPath() + "\\dict.mdb";
        writeSettings({{"TvkDataEntry", "dbDrive", "Z"},
                       {"TvkDataEntry", "dbPath", dir.windowsPath().substr(3)},
                       {"TvkDataEntry", "dbName", "cat.mdb"}});
    }

    struct Setting {
        std::string key, name, value;
    };
    void writeSettings(const std::vector<Setting>& values)
    {
        // The text is built from an empty IniFile, so it holds just the values passed in. A test
        // that switches to DataBase therefore does not carry along the dbDrive, dbPath and dbName
        // that SetUp wrote.
        settings::IniFile ini;
        for (const Setting& s : values)
            ini.setValue(s.key, s.name, s.value);
        dir.write("settings.ini", ini.serialize());
    }

    // Runs ovtables with its own settings file and without any display, so
    // every message can only reach the error stream.
    // `fileSizeLimit`: the largest file the program may make (0: none), as a
    // full disk refuses what goes beyond.
    Outcome run(const QStringList& args, rlim_t fileSizeLimit = 0)
    {
        QProcess p;
        // The modifier runs in the child between fork and exec, so the limit binds the program and
        // not the test process. Both the ignored signal and the limit survive exec.
        if (fileSizeLimit > 0)
            p.setChildProcessModifier([fileSizeLimit] {
                std::signal(SIGXFSZ, SIG_IGN);  // a refused write fails with EFBIG instead
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                // Only the soft limit is lowered; the hard limit keeps the value getrlimit
                // returned, because setrlimit sets both at once.
                limit.rlim_cur = fileSizeLimit;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVANTA_SETTINGS", QString::fromStdString(settingsFile));
        // QT_QPA_PLATFORM is removed along with the display names, because a test runner that sets
        // it would otherwise choose the child's platform plugin.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        p.setProcessEnvironment(env);
        p.start(OVTABLES_EXE, args);
        // waitForFinished also returns false when the program could not be started, so a wrong
        // OVTABLES_EXE ends up here as well as a run of more than two minutes. The second wait
        // after kill() lets the child end before the QProcess is destroyed.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "ovtables did not finish";
            return {};
        }
        // The exit code means something only after a normal exit, so a crash is recorded as a
        // failure of its own.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        return {p.exitCode(), p.readAllStandardError().toStdString()};
    }

    orv::testing::TempDir dir;
    std::string settingsFile;
    std::string target;
    std::string source;
};

TEST_F(OvtablesProgram, BuildsTheTableSetAndLeavesItAloneTheSecondTime)
{
    testing::makeDatabase(target, {Table::tblParams});

    Outcome first = run({"TvkDataEntry"});
    EXPECT_EQ(first.exitCode, 255);  // -1 as a shell sees it
    EXPECT_EQ(first.err, "");

    const auto& set = testing::expectedTableSet();
    {
        // The inner block closes this handle before the second run starts, so that run does not
        // meet a database the test still holds open.
        dao::Database db = testing::openDatabase(target);
        for (const auto& t : set) {
            const auto def = db.tableDef(t.name);
            ASSERT_TRUE(def) << t.name;
            EXPECT_EQ(testing::layout(*def), t.layout);
        }
        EXPECT_EQ(testing::locationRows(db).size(), 7u);
    }

    Outcome second = run({"TvkDataEntry"});
    EXPECT_EQ(second.exitCode, 255);
    EXPECT_EQ(second.err, "");
    dao::Database db = testing::openDatabase(target);
    // The set plus the tblParams made by the test: 34 + 1 = 35 tables. A second build would show
    // as a different count here or as more than seven location rows below.
    EXPECT_EQ(db.tableNames().size(), set.size() + 1);
    EXPECT_EQ(testing::locationRows(db).size(), 7u);
}

TEST_F(OvtablesProgram, ImportsTheDictionaryOfTheSecondArgument)
{
    testing::makeDatabase(target, {Table::tblParams});
    testing::makeDatabase(source, {Table::tblKeyword});
    // The gaps in the word ids are deliberate input: 17, 40 and 41 must arrive as 1, 2 and 3 with
    // the other fields unchanged. The WordID parameter then holds the next free number, 4.
    testing::addKeywords(source, {{17, "Lamp", 2, 5}, {40, "Kitchen", 1, 9}, {41, "Shelf", 4, 9}});

    Outcome out = run({"TvkDataEntry", QString::fromStdString(source)});
    EXPECT_EQ(out.exitCode, 255);
    EXPECT_EQ(out.err, "");

    dao::Database db = testing::openDatabase(target);
    EXPECT_EQ(testing::keywords(db),
              (std::vector<Keyword>{{1, "Lamp", 2, 5}, {2, "Kitchen", 1, 9}, {3, "Shelf", 4, 9}}));
    EXPECT_EQ(testing::wordIdParam(db), 4);
}

TEST_F(OvtablesProgram, ReportsOnTheErrorStreamAndExitsAsDocumented)
{
    struct Case {
        const char* what;
        QStringList args;
        bool makeTarget;
        std::vector<Table> tables;
        int exitCode;
        const char* said;
    };
    // Of these cases only the failing create exits with 0. It fails because
    // tbl3D_Product_Location, the first table of the set, already exists, so nothing is added and
    // the count stays at the two tables it started with.
    const Case cases[] = {
        {"no arguments", {}, true, {Table::tblParams}, 255, "no settings key given"},
        {"missing key", {"NoSuchKey"}, true, {Table::tblParams}, 255, "does not exist"},
        {"refused key", {"..\\TvkDataEntry"}, true, {Table::tblParams}, 255, "is refused"},
        {"refused key with a trailing separator", {"TvkDataEntry/"}, true, {Table::tblParams}, 255, "is refused"},
        {"missing database", {"TvkDataEntry"}, false, {}, 255, "(error 3024)"},
        {"failing create", {"TvkDataEntry"}, true, {Table::tblParams, Table::tbl3D_Product_Location}, 0,
         "(error 3010)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a directory of its own, so the missing database really is missing and no
        // tables remain from the case before. The settings file stays in `dir`, where run() points
        // the program.
        orv::testing::TempDir here;
        target = here.windowsPath() + "\\cat.mdb";
        writeSettings({{"TvkDataEntry", "DataBase", target}});
        if (c.makeTarget)
            testing::makeDatabase(target, c.tables);

        const Outcome out = run(c.args);
        EXPECT_EQ(out.exitCode, c.exitCode);
        EXPECT_NE(out.err.find(c.said), std::string::npos) << out.err;
        // rfind with position 0 can match only at the very start, which makes this a prefix test:
        // the stream must open with the program's name.
        EXPECT_EQ(out.err.rfind("ovtables: ", 0), 0u) << out.err;
        if (c.makeTarget) {
            dao::Database db = testing::openDatabase(target);
            EXPECT_EQ(db.tableNames().size(), c.tables.size());
        }
    }
}

// A source database the program refuses or finds damaged is left with
// nothing beside it (no lock file, no journal) and its bytes unchanged; the
// target still gets its table set.
TEST_F(OvtablesProgram, ARefusedOrTruncatedSourceLeavesNoLockFile)
{
    testing::makeDatabase(source, {Table::tblKeyword});
    testing::addKeywords(source, {{17, "Lamp", 2, 5}, {40, "Kitchen", 1, 9}});
    // The bytes are taken once the words are in, so every shortened copy below is cut from a
    // complete, filled database.
    const std::string whole = dir.read("dict.mdb");
    dao::Database::create(dir.windowsPath() + "\\other.mdb", ";pwd=another;").close();
    struct Case {
        const char* what;
        std::string bytes;
        const char* said;
    };
    // The damaged files need only produce some error number, while the wrong password must give
    // exactly 3031. The cuts at half, at 1024 bytes and at 60 bytes break the file at different
    // depths.
    const Case cases[] = {
        {"truncated to half", whole.substr(0, whole.size() / 2), "(error "},
        {"truncated to its first page", whole.substr(0, 1024), "(error "},
        {"cut inside its header", whole.substr(0, 60), "(error "},
        {"no database at all", "a text file, not a catalogue", "(error "},
        {"another password", dir.read("other.mdb"), "(error 3031)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orv::testing::TempDir here;
        target = here.windowsPath() + "\\cat.mdb";
        writeSettings({{"TvkDataEntry", "DataBase", target}});
        testing::makeDatabase(target, {Table::tblParams});
        const std::filesystem::path tr = here.path() / "tr.mdb";
        here.write("tr.mdb", c.bytes);

        const Outcome out = run({"TvkDataEntry", QString::fromStdString(tr.string())});
        EXPECT_NE(out.err.find(c.said), std::string::npos) << out.err;
        EXPECT_FALSE(std::filesystem::exists(here.path() / "tr.mdb-lock"));
        EXPECT_FALSE(std::filesystem::exists(here.path() / "tr.mdb-journal"));
        EXPECT_EQ(here.read("tr.mdb"), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(here.path() / "cat.mdb-lock")) << "the target's is gone too";
        // The target is opened only after the lock file checks, because an open handle has a lock
        // file of its own, as the check on `held` further down shows.
        dao::Database db = testing::openDatabase(target);
        EXPECT_EQ(db.tableNames().size(), 35u);
    }

    // A file-size limit of 1 MB, as on a nearly full disk (the lock file's
    // table, one page, still fits): the source, opened for reading, is read,
    // the target, whose lock file the test holds open, gets the words, and
    // nothing is left beside the source.
    target = dir.windowsPath() + "\\cat.mdb";
    writeSettings({{"TvkDataEntry", "DataBase", target}});
    // With tblKeyword already present the run creates no tables and goes straight to the import,
    // which keeps what it writes under the size limit small.
    testing::makeDatabase(target, {Table::tblParams, Table::tblKeyword});
    {
        dao::Database held = testing::openDatabase(target);
        // This proves that the test's handle has its lock file in place before the child starts;
        // without it the run would not exercise a shared target.
        ASSERT_TRUE(std::filesystem::exists(dir.path() / "cat.mdb-lock"));
        orv::testing::TempDir sources;
        sources.write("tr.mdb", whole);
        const Outcome out = run({"TvkDataEntry", QString::fromStdString((sources.path() / "tr.mdb").string())}, 1'000'000);
        EXPECT_EQ(out.err, "");
        EXPECT_FALSE(std::filesystem::exists(sources.path() / "tr.mdb-lock"));
        // The words are read through the handle opened before the run, so this also checks that a
        // connection already open sees what the other process wrote.
        EXPECT_EQ(testing::keywords(held), (std::vector<Keyword>{{1, "Lamp", 2, 5}, {2, "Kitchen", 1, 9}}));
    }
}

}  // namespace
}  // namespace orv::tables
