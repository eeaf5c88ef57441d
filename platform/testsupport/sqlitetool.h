#pragma once

// The sqlite3 command-line tool as another program that writes a catalogue
// file while ours has it open. Header only.

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::testing {

// Runs the sqlite3 command-line tool on `file` with `sql` (one argument,
// never through a shell) and returns what it printed; nothing when it could
// not run or failed. `extension`: a loadable extension it loads first (the
// catalogue's text collation, which a write to an indexed text column needs).
inline std::optional<std::string> sqliteTool(const std::filesystem::path& file, const std::string& sql,
                                             const std::string& extension = {})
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

}  // namespace orv::testing
