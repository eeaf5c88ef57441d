// Opening and creating databases: file names, passwords, foreign files.

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>

#include <sqlite3.h>

#include "platform/dao/tests/fixture.h"
#include "platform/settings/settings.h"

namespace orv::dao::testing {
namespace {

class OpenTest : public DaoTest {};

TEST(DatabaseFileName, AddsMdbUnlessTheNameEndsInIt)
{
    struct Case {
        const char* given;
        const char* file;
    } cases[] = {
        {"C:\\cat\\manufact", "C:\\cat\\manufact.mdb"},
        {"C:\\cat\\manufact.mdb", "C:\\cat\\manufact.mdb"},
        {"C:\\cat\\manufact.MDB", "C:\\cat\\manufact.MDB"},
        {"C:\\cat\\cat.old", "C:\\cat\\cat.old.mdb"},
        {"C:\\cat.dir\\standard", "C:\\cat.dir\\standard.mdb"},
        {"C:/cat/x.mdb", "C:/cat/x.mdb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(databaseFileName(c.given), c.file) << c.given;
}

TEST_F(OpenTest, NamesWithAndWithoutExtensionOpenTheSameFile)
{
    createDb("cat.old").execute("CREATE TABLE tblA ( [X] INTEGER )");
    EXPECT_TRUE(dir.read("cat.old.mdb").size() > 0);
    for (const std::string& name : {path("cat.old"), path("cat.old") + ".mdb"}) {
        Database db = Database::open(name, false, false, defaultConnect());
        EXPECT_TRUE(db.tableDef("tblA").has_value()) << name;
        EXPECT_EQ(db.name(), path("cat.old") + ".mdb");
    }
}

TEST_F(OpenTest, PasswordIsCheckedWithOrWithoutClosingSemicolon)
{
    createDb().close();
    const std::string pw = orv::settings::databasePassword();
    for (const std::string& connect : {";pwd=" + pw, ";pwd=" + pw + ";", ";PWD=" + pw + ";"})
        EXPECT_EQ(errorOf([&] { Database::open(path(), false, false, connect); }), 0) << connect;

    struct Case {
        std::string connect;
    } refused[] = {{";pwd=" + pw + "x;"}, {";pwd=mosswheatfin;"}, {""}, {";pwd=;"}};
    for (const auto& c : refused) {
        try {
            Database::open(path(), false, false, c.connect);
            ADD_FAILURE() << "opened with " << c.connect;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), errc::WrongPassword);
            EXPECT_EQ(std::string(e.what()).find("wheat"), std::string::npos);
            EXPECT_EQ(std::string(e.what()).find("WHEAT"), std::string::npos);
        }
    }
}

TEST_F(OpenTest, PasswordIsNotStoredInTheClear)
{
    createDb().close();
    const std::string bytes = dir.read("cat.mdb");
    EXPECT_EQ(bytes.find(orv::settings::databasePassword()), std::string::npos);
}

TEST_F(OpenTest, DatabaseWithoutPasswordOpensWithAnyConnectString)
{
    Database::create(path("export"), "").close();
    EXPECT_EQ(errorOf([&] { Database::open(path("export"), false, false, ""); }), 0);
    EXPECT_EQ(errorOf([&] { Database::open(path("export"), false, false, defaultConnect()); }), 0);
}

TEST_F(OpenTest, FilesThatAreNotOurDatabasesAreRefusedClearly)
{
    dir.write("notes.mdb", "This is a text file, not a database.\r\n");
    dir.write("empty.mdb", "");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() / "foreign.mdb").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    for (const char* stem : {"notes", "empty", "foreign"}) {
        for (const bool readOnly : {false, true}) {
            try {
                openDb(stem, false, readOnly);
                ADD_FAILURE() << stem;
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), errc::NotADatabase) << stem;
                EXPECT_NE(e.description().find(stem), std::string::npos) << e.description();
            }
        }
        // Nothing is created beside a file that is not ours.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / (std::string(stem) + ".mdb-lock"))) << stem;
    }
}

// How this process has the file open: O_RDONLY, O_RDWR, or -1 when it has
// no descriptor for it.
int accessModeOf(const std::filesystem::path& file)
{
    const auto wanted = std::filesystem::canonical(file);
    int mode = -1;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(e.path(), ec);
        if (ec || target != wanted)
            continue;
        const int flags = ::fcntl(std::stoi(e.path().filename().string()), F_GETFL);
        if (flags >= 0)
            mode = std::max(mode, flags & O_ACCMODE);
    }
    return mode;
}

TEST_F(OpenTest, ReadOnlyOpenReadsTheFileWithoutOpeningItForWriting)
{
    {
        Database db = createDb();
        db.execute(schemaText("tblKeyword"));
        Recordset rs = db.openRecordset("tblKeyword");
        rs.addNew();
        rs.setField("WordID", 1);
        rs.setField("KeyWord", "Lamp");
        rs.update();
    }
    const auto file = dir.path() / "cat.mdb";
    ASSERT_EQ(accessModeOf(file), -1);
    Database ro = openDb("cat", false, true);
    EXPECT_EQ(ro.openRecordset("tblKeyword").field("KeyWord").toText(), "Lamp");
    EXPECT_EQ(accessModeOf(file), O_RDONLY);

    // A writing handle of the same process writes; the read-only one sees it.
    Database rw = openDb();
    Recordset rs = rw.openRecordset("tblKeyword");
    rs.edit();
    rs.setField("KeyWord", "Lantern");
    rs.update();
    EXPECT_EQ(ro.openRecordset("tblKeyword").field("KeyWord").toText(), "Lantern");
    EXPECT_EQ(errorOf([&] { ro.execute("DROP TABLE tblKeyword"); }), errc::ReadOnly);
}

TEST_F(OpenTest, MissingFilesAndFoldersAndExistingTargets)
{
    EXPECT_EQ(errorOf([&] { openDb("nothing"); }), errc::FileNotFound);
    EXPECT_EQ(errorOf([&] { Database::open(path("no\\such\\folder\\cat"), false, false, defaultConnect()); }),
              errc::InvalidPath);
    EXPECT_EQ(errorOf([&] { Database::create(path("no\\such\\cat"), defaultConnect()); }), errc::InvalidPath);
    EXPECT_EQ(errorOf([&] { Database::open("Q:\\unmapped\\cat", false, false, defaultConnect()); }),
              errc::InvalidPath);
    createDb().close();
    EXPECT_EQ(errorOf([&] { createDb(); }), errc::DatabaseExists);
}

TEST_F(OpenTest, ReadOnlyHandleRefusesChanges)
{
    {
        Database db = createDb();
        db.execute(schemaText("tblKeyword"));
    }
    Database ro = openDb("cat", false, true);
    EXPECT_EQ(errorOf([&] { ro.execute("DROP TABLE tblKeyword"); }), errc::ReadOnly);
    EXPECT_EQ(errorOf([&] { ro.deleteRelation("AnyRelation"); }), errc::ReadOnly);
    Recordset rs = ro.openRecordset("tblKeyword");
    EXPECT_FALSE(rs.updatable());
    EXPECT_EQ(errorOf([&] { rs.addNew(); }), errc::ReadOnly);
}

TEST_F(OpenTest, ClosedHandleClosesItsRecordsets)
{
    Database db = createDb();
    db.execute(schemaText("tblKeyword"));
    Recordset rs = db.openRecordset("tblKeyword");
    db.close();
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(errorOf([&] { rs.recordCount(); }), errc::ObjectClosed);
    EXPECT_EQ(errorOf([&] { db.openRecordset("tblKeyword"); }), errc::ObjectClosed);
}

}  // namespace
}  // namespace orv::dao::testing
