#include "platform/dao/tests/fixture.h"

#include <cerrno>
#include <stdexcept>
#include <sys/wait.h>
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

std::optional<std::string> sqliteTool(const std::filesystem::path& file, const std::string& sql, const std::string& extension)
{
    int out[2];
    if (::pipe(out) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        const std::string load = ".load " + extension;
        if (extension.empty())
            ::execlp("sqlite3", "sqlite3", "-batch", "-cmd", ".timeout 30000", file.c_str(), sql.c_str(),
                     static_cast<char*>(nullptr));
        else
            ::execlp("sqlite3", "sqlite3", "-batch", "-cmd", ".timeout 30000", "-cmd", load.c_str(), file.c_str(),
                     sql.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;)
        if (n > 0)
            text.append(buf, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

}  // namespace orv::dao::testing
