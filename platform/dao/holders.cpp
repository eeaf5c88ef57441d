#include "platform/dao/holders.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/dao/lockfile.h"

namespace orv::dao::detail {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

bool allDigits(const char* name)
{
    if (*name == '\0')
        return false;
    for (const char* c = name; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

using Clock = std::chrono::steady_clock;

// The search's bound (holders.h): SearchMs of the searching thread's own
// time, and SearchWallMs at most however long a busy machine keeps it from
// running.
class Bound {
public:
    Bound() : wallEnd_(Clock::now() + std::chrono::milliseconds(SearchWallMs)), started_(threadMs()) {}
    bool over() const { return threadMs() - started_ >= SearchMs || Clock::now() >= wallEnd_; }

private:
    static double threadMs()
    {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    }
    Clock::time_point wallEnd_;
    double started_;
};

// True when a lock line of /proc/<pid>/fdinfo/<fd> ("lock:\t1: OFDLCK
// ADVISORY READ -1 fe:00:1234 2305843009213693952 2305843009213693952") is
// a lock on the file `device` ("fe:00:1234", as the kernel writes it) that
// covers its open lock or its exclusive byte.
bool locksTheOpen(const char* line, const std::string& device)
{
    char file[64] = {}, end[32] = {};
    unsigned long long start = 0;
    if (std::sscanf(line, "lock: %*s %*s %*s %*s %*s %63s %llu %31s", file, &start, end) != 3 || device != file)
        return false;
    const unsigned long long last = std::strcmp(end, "EOF") == 0 ? ~0ULL : std::strtoull(end, nullptr, 10);
    const auto covers = [&](std::uint64_t byte) { return start <= byte && byte <= last; };
    return covers(LockFile::OpenByte) || covers(LockFile::ExclusiveByte);
}

// The text of descriptor `name`'s link in the /proc folder `fds` (the file
// it refers to, as the kernel names it); empty for one that refers to no
// file of a folder (sockets, pipes and the like: "socket:[...]").
std::string linkText(int fds, const char* name)
{
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(fds, name, target, sizeof target);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof target) || target[0] != '/')
        return {};
    return std::string(target, static_cast<std::size_t>(n));
}

// True when descriptor `name` of the process whose fdinfo folder is `infos`
// holds the open lock of `device`. Only the kernel's note of the
// descriptor is read: nothing of its file.
bool holdsOpenLock(int infos, const char* name, const std::string& device)
{
    const int info = ::openat(infos, name, O_RDONLY | O_CLOEXEC);
    if (info < 0)
        return false;
    char text[4096];
    ssize_t got = 0;
    for (ssize_t r; got < static_cast<ssize_t>(sizeof text) - 1 &&
                    (r = ::read(info, text + got, sizeof text - 1 - static_cast<std::size_t>(got))) > 0;)
        got += r;
    ::close(info);
    text[std::max<ssize_t>(got, 0)] = '\0';
    for (const char* line = std::strstr(text, "lock:"); line; line = std::strstr(line + 1, "\nlock:"))
        if (locksTheOpen(*line == '\n' ? line + 1 : line, device))
            return true;
    return false;
}

// Which descriptors a look takes: those whose link reads as the file's own
// name does, or every other one that refers to a file.
enum class Names { Own, Other };

// True when process `pid` holds the open lock of `device` through one of
// the descriptors `names` takes (`ownName`: the file's own link text), but
// for `skipFd` (-1: none skipped). Stops when `bound` is over.
bool holdsOpen(const std::string& pid, const std::string& device, const std::string& ownName, Names names,
               int skipFd, const Bound& bound)
{
    Dir fds(::opendir(("/proc/" + pid + "/fd").c_str()));
    if (!fds)
        return false;  // gone, or another user's
    const int infos = ::open(("/proc/" + pid + "/fdinfo").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (infos < 0)
        return false;
    bool held = false;
    int seen = 0;
    while (const dirent* e = ::readdir(fds.get())) {
        if (!allDigits(e->d_name) || std::atoi(e->d_name) == skipFd)
            continue;
        const std::string text = linkText(::dirfd(fds.get()), e->d_name);
        if (!text.empty() && (text == ownName) == (names == Names::Own) &&
            holdsOpenLock(infos, e->d_name, device)) {
            held = true;
            break;
        }
        if (++seen % 64 == 0 && bound.over())
            break;
    }
    ::close(infos);
    return held;
}

std::string programName(const std::string& pid)
{
    std::ifstream in("/proc/" + pid + "/comm");
    std::string name;
    std::getline(in, name);
    return name.empty() ? std::string("a program") : name;
}

// When process `pid` started (clock ticks since the machine started: the
// 22nd field of /proc/<pid>/stat, after the name in parentheses, which may
// hold anything); nothing for a process gone.
std::optional<unsigned long long> startTime(const char* pid)
{
    const int fd = ::open(("/proc/" + std::string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[1024];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return std::nullopt;
    text[got] = '\0';
    const char* after = std::strrchr(text, ')');
    if (!after)
        return std::nullopt;
    // Fields 3 to 21 (the state to the timer value), a word each, then the
    // start time.
    const char* c = after + 1;
    for (int field = 3; field <= 21; ++field) {
        while (*c == ' ')
            ++c;
        while (*c != ' ' && *c != '\0')
            ++c;
    }
    char* end = nullptr;
    const unsigned long long at = std::strtoull(c, &end, 10);
    if (end == c)
        return std::nullopt;
    return at;
}

// The processes of this machine, the most recently started first. Their
// numbers do not tell: they wrap around (at 32768 on many machines), after
// which a new process may have a lower number than every old one.
std::vector<int> processes()
{
    std::vector<std::pair<unsigned long long, int>> started;
    Dir proc(::opendir("/proc"));
    if (!proc)
        return {};
    while (const dirent* e = ::readdir(proc.get()))
        if (allDigits(e->d_name))
            if (const std::optional<unsigned long long> at = startTime(e->d_name))
                started.emplace_back(*at, std::atoi(e->d_name));
    std::sort(started.begin(), started.end(), std::greater<>());
    std::vector<int> pids;
    pids.reserve(started.size());
    for (const auto& [at, pid] : started)
        pids.push_back(pid);
    return pids;
}

}  // namespace

std::string openLockHolders(int ownFd)
{
    const Bound bound;
    struct stat own {};
    if (ownFd < 0 || ::fstat(ownFd, &own) != 0)
        return {};
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", ::major(own.st_dev), ::minor(own.st_dev),
                  static_cast<unsigned long long>(own.st_ino));
    const int self = ::getpid();
    const std::string ownName = linkText(AT_FDCWD, ("/proc/self/fd/" + std::to_string(ownFd)).c_str());
    const std::vector<int> all = processes();
    std::vector<int> found;
    // The descriptors that name the file as this one does first: their
    // link's text alone tells them from the rest, so no descriptor of
    // another file costs a read of its locks (a process that holds many
    // locks on files of its own costs no more than any other). Then, as
    // long as the bound lasts, the others (another name of the file: a hard
    // link, a folder mounted at another place).
    for (const Names names : {Names::Own, Names::Other}) {
        if (names == Names::Own && ownName.empty())
            continue;
        for (const int p : all) {
            if (bound.over())
                break;
            if (std::find(found.begin(), found.end(), p) == found.end() &&
                holdsOpen(std::to_string(p), device, ownName, names, p == self ? ownFd : -1, bound))
                found.push_back(p);
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const int p : found) {
        const std::string pid = std::to_string(p);
        const std::string name = programName(pid);
        names.push_back(p == self ? "this program (" + name + ", process " + pid + ")"
                                  : name + " (process " + pid + ")");
    }
    constexpr std::size_t Named = 4;
    if (names.size() > Named + 1) {
        const std::size_t more = names.size() - Named;
        names.resize(Named);
        names.push_back(std::to_string(more) + " more");
    }
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (k > 0)
            text += k + 1 == names.size() ? " and " : ", ";
        text += names[k];
    }
    return text;
}

}  // namespace orv::dao::detail
