#include "platform/dao/holders.h"

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// True when process `pid` has a descriptor on the file (dev, ino), `skipFd`
// of this process aside.
bool hasOpen(const std::string& pid, dev_t dev, ino_t ino, bool self, int skipFd)
{
    const std::string folder = "/proc/" + pid + "/fd";
    Dir fds(::opendir(folder.c_str()));
    if (!fds)
        return false;  // gone, or another user's
    while (const dirent* e = ::readdir(fds.get())) {
        if (!allDigits(e->d_name))
            continue;
        if (self && std::atoi(e->d_name) == skipFd)
            continue;
        struct stat st {};
        if (::stat((folder + "/" + e->d_name).c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino)
            return true;
    }
    return false;
}

std::string programName(const std::string& pid)
{
    std::ifstream in("/proc/" + pid + "/comm");
    std::string name;
    std::getline(in, name);
    return name.empty() ? std::string("a program") : name;
}

}  // namespace

std::string lockFileHolders(int ownFd)
{
    struct stat own {};
    if (ownFd < 0 || ::fstat(ownFd, &own) != 0)
        return {};
    Dir proc(::opendir("/proc"));
    if (!proc)
        return {};
    const std::string self = std::to_string(::getpid());
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(proc.get())) {
        if (!allDigits(e->d_name))
            continue;
        const std::string pid = e->d_name;
        const bool isSelf = pid == self;
        if (!hasOpen(pid, own.st_dev, own.st_ino, isSelf, ownFd))
            continue;
        const std::string name = programName(pid);
        names.push_back(isSelf ? "this program (" + name + ", process " + pid + ")"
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
