#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"
#include "platform/dao/error.h"
#include "platform/testsupport/program.h"
#include "platform/testsupport/sqlitetool.h"
#include "platform/testsupport/tempdir.h"

namespace orv::dao::testing {

struct SchemaText {
    std::string table;
    std::string create;
};
// Every catalogue table's CREATE text as the system runs it, taken from the
// schema module so the layer is tested on the real texts.
const std::vector<SchemaText>& schemaTexts();
std::string schemaText(std::string_view table);

// The error number a call raises; 0 when it raises none.
inline int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

// Rows 1 to `count` of tblKeyword: WordID n, KeyWord "w<n>", WordNum 10 n.
void addKeywords(Database& db, int count);

using orv::testing::sqliteTool;

using orv::testing::runProgram;

// A FUSE file system of the tests' own (the program `server`, given
// `args`) mounted at `at`, made if need be; unmounted at the end.
class FuseMount {
public:
    FuseMount(const char* server, const std::vector<std::string>& args, const std::filesystem::path& at);
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;
    // True once the mount point is on another device than its folder.
    bool mounted() const { return mounted_; }
    void signal(int number);

private:
    std::filesystem::path at_;
    int pid_ = -1;
    bool mounted_ = false;
};

// A fresh database in a temporary folder, opened with the system's password.
class DaoTest : public ::testing::Test {
protected:
    std::string path(const std::string& stem = "cat") const { return dir.windowsPath() + "\\" + stem; }
    Database createDb(const std::string& stem = "cat") { return Database::create(path(stem), defaultConnect()); }
    Database openDb(const std::string& stem = "cat", bool exclusive = false, bool readOnly = false)
    {
        return Database::open(path(stem), exclusive, readOnly, defaultConnect());
    }
    // Creates the named catalogue tables in `db`.
    static void createTables(Database& db, std::initializer_list<const char*> tables)
    {
        for (const char* t : tables)
            db.execute(schemaText(t));
    }

    // tblKeyword read forward-only in WordID order, held open on its first
    // row: SQLite's shared lock stays held across calls while it lives.
    static Recordset heldKeywordRead(Database& db)
    {
        Recordset held = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID", RecordsetType::ForwardOnly);
        EXPECT_EQ(held.field("WordID").toInt(), 1) << "the held read is not on the first row";
        return held;
    }

    orv::testing::TempDir dir;
};

}  // namespace orv::dao::testing
