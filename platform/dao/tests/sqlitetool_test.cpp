// The sqlite3 command-line tool on a catalogue file: without the collation
// extension it cannot check the file's indexes; with it the check passes.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "authoring/schema/blank.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

namespace {

// The tool's output (both streams) for the SQL on the file. The SQL goes in
// through a file on standard input; the paths are the test's own, quoted for
// the shell that popen uses.
std::string sqliteTool(const std::filesystem::path& file, const std::string& preload, const std::string& sql)
{
    const std::filesystem::path input = file.parent_path() / "input.sql";
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(input.c_str(), "w"), std::fclose);
        std::fputs(sql.c_str(), f.get());
    }
    std::string command = "sqlite3 -batch '" + file.string() + "'";
    if (!preload.empty())
        command += " -cmd '.load " + preload + "'";
    command += " <'" + input.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    std::array<char, 4096> buffer;
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get()))
        out += buffer.data();
    return out;
}

}  // namespace

TEST(SqliteTool, ChecksACatalogueWithTheCollationExtension)
{
    orv::testing::TempDir dir;
    orv::schema::buildBlankDatabases(dir.windowsPath());
    const std::filesystem::path file = dir.path() / std::string(orv::schema::BlankMasterDbName);
    ASSERT_TRUE(std::filesystem::exists(file));

    EXPECT_NE(sqliteTool(file, "", "PRAGMA integrity_check;").find("no such collation sequence: ORVTEXT"),
              std::string::npos);
    EXPECT_EQ(sqliteTool(file, ORVTEXT_EXTENSION, "PRAGMA integrity_check;"), "ok\n");
    // The tool orders by the same collation as the programs: letter case aside.
    EXPECT_EQ(sqliteTool(file, ORVTEXT_EXTENSION, "SELECT 'lamp' = 'LAMP' COLLATE ORVTEXT, 'é' < 'Z' COLLATE ORVTEXT;"),
              "1|0\n");
}
