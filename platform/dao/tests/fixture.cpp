/*
 * Gives the DAO tests catalogue tables, keyword rows and a mounted FUSE server. The schema
 * module's CREATE texts are gathered once, on first use, and then looked up by table name. A mount
 * lives as long as its object: the constructor starts the server and waits for the mount, the
 * destructor unmounts it and reaps the process.
 */
#include "platform/dao/tests/fixture.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "authoring/schema/tables.h"

namespace orv::dao::testing {

const std::vector<SchemaText>& schemaTexts()
{
    static const std::vector<SchemaText> texts = [] {
        std::vector<SchemaText> all;
        for (const schema::Table t : schema::allTables())
            all.push_back({std::string(schema::tableName(t)), std::string(schema::createText(t))});
        return all;
    }();
    return texts;
}

std::string schemaText(std::string_view table)
{
    for (const auto& t : schemaTexts())
        if (table == t.table)
            return t.create;
    throw std::logic_error("no schema text for " + std::string(table));
}

FuseMount::FuseMount(const char* server, const std::vector<std::string>& args, const std::filesystem::path& at)
    : at_(at)
{
    std::filesystem::create_directories(at);
    // Filled before the fork, so the child allocates nothing; the pointers borrow from `args`,
    // which outlives the execv.
    std::vector<char*> argv{const_cast<char*>(server)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(server, argv.data());
        ::_exit(127);
    }
    // Mounted once the mount point is on another device.
    struct stat before {};
    ::stat(at.parent_path().c_str(), &before);
    // Waits about 30 s at least (3,000 sleeps of 10 ms). A server that never mounts raises nothing
    // here: mounted() stays false, and the test must check it.
    for (int i = 0; i < 3000 && !mounted_; ++i) {
        struct stat now {};
        mounted_ = ::stat(at.c_str(), &now) == 0 && now.st_dev != before.st_dev;
        if (!mounted_)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FuseMount::~FuseMount()
{
    if (mounted_)
        runProgram({"fusermount3", "-u", at_.string()});
    ::kill(pid_, SIGTERM);
    // Blocks until the server has ended, so no zombie is left behind.
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

void FuseMount::signal(int number)
{
    ::kill(pid_, number);
}

void addKeywords(Database& db, int count)
{
    Recordset rs = db.openRecordset("tblKeyword");
    for (int id = 1; id <= count; ++id) {
        rs.addNew();
        rs.setField("WordID", id);
        rs.setField("KeyWord", "w" + std::to_string(id));
        rs.setField("WordNum", 10 * id);
        rs.update();
    }
}

}  // namespace orv::dao::testing
