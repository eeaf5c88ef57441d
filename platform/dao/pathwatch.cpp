#include "platform/dao/pathwatch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace orv::dao::detail {

std::uint64_t newThreadNumber() noexcept
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed) & 0xFFFFFFFFu;
}

namespace {

// SIGURG: a signal whose default action is to ignore it, so a signal that
// comes after another handler has taken the place of ours ends nothing.
constexpr int WatchSignal = SIGURG;

// The descriptors of this process's watches, plus one (0: a free slot);
// read by the handler, so atomics only.
constexpr int MaxWatches = 1024;
std::atomic<int> watchFds[MaxWatches];
struct sigaction previousHandler {};
std::once_flag handlerInstalled;

bool ours(int fd)
{
    for (const auto& slot : watchFds)
        if (slot.load(std::memory_order_acquire) == fd + 1)
            return true;
    return false;
}

void onWatchSignal(int sig, siginfo_t* info, void* context)
{
    const int saved = errno;
    const bool mine = info && info->si_code > 0 && ours(info->si_fd);
    errno = saved;
    if (mine) {
        // Taken by the thread that started the watch: its count, kept
        // within the word's low half.
        const std::uint64_t word = threadWatchWord.load(std::memory_order_relaxed);
        threadWatchWord.store((word & ~std::uint64_t(0xFFFFFFFFu)) | ((word + 1) & 0xFFFFFFFFu),
                              std::memory_order_relaxed);
        return;
    }
    // Not a watch's: to the handler there was before (the default ignores it).
    if (previousHandler.sa_flags & SA_SIGINFO)
        previousHandler.sa_sigaction(sig, info, context);
    else if (previousHandler.sa_handler != SIG_DFL && previousHandler.sa_handler != SIG_IGN)
        previousHandler.sa_handler(sig);
}

void installHandler()
{
    struct sigaction action {};
    action.sa_sigaction = onWatchSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(WatchSignal, &action, &previousHandler);
}

bool registerFd(int fd)
{
    for (auto& slot : watchFds) {
        int expected = 0;
        if (slot.compare_exchange_strong(expected, fd + 1, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

void unregisterFd(int fd)
{
    for (auto& slot : watchFds) {
        int expected = fd + 1;
        if (slot.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
            return;
    }
}

// File systems of local disks and memory, whose every change passes
// through this kernel (a network file system's changes by other hosts
// raise no event here).
bool localFileSystem(const std::string& folder)
{
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // XFS
    case 0x9123683EUL:  // Btrfs
    case 0x01021994UL:  // tmpfs
    case 0xF2F52010UL:  // F2FS
    case 0x2FC12FC1UL:  // ZFS
    case 0x3153464AUL:  // JFS
    case 0x52654973UL:  // ReiserFS
        return true;
    default:
        return false;
    }
}

}  // namespace

PathWatch::~PathWatch()
{
    stop();
}

bool PathWatch::start(const std::string& path)
{
    stop();
    if (path.empty() || path[0] != '/')
        return false;
    std::vector<std::string> parts;
    for (std::size_t at = 1; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end > at)
            parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    if (parts.empty())
        return false;
    // Links on the way would make the names watched lead elsewhere.
    std::vector<std::string> folders{"/"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == "." || parts[i] == "..")
            return false;
        const std::string sofar = (folders.back() == "/" ? "" : folders.back()) + "/" + parts[i];
        struct stat st {};
        if (::lstat(sofar.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
            return false;
        if (i + 1 < parts.size())
            folders.push_back(sofar);
    }
    if (!localFileSystem(folders.back()))
        return false;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A folder on the way can only stop leading on by the name being
        // moved away (a folder holding the path cannot be removed); the
        // file's own name also by a rename over it or its removal.
        const bool last = i + 1 == parts.size();
        const std::uint32_t mask =
            IN_ONLYDIR | IN_DONT_FOLLOW | IN_MOVED_FROM | (last ? IN_MOVED_TO | IN_DELETE : 0u);
        const int wd = ::inotify_add_watch(fd_, folders[i].c_str(), mask);
        bool again = false;
        for (const auto& [w, name] : names_)
            again = again || w == wd;
        if (wd < 0 || again) {
            stop();
            return false;
        }
        names_.emplace_back(wd, parts[i]);
    }
    // The queue signals the thread that starts the watch, when that thread
    // takes the signal.
    std::call_once(handlerInstalled, installHandler);
    sigset_t blocked;
    sigemptyset(&blocked);
    ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    f_owner_ex owner{F_OWNER_TID, static_cast<pid_t>(::gettid())};
    if (!sigismember(&blocked, WatchSignal) && registerFd(fd_)) {
        const int flags = ::fcntl(fd_, F_GETFL);
        const bool signalled = flags >= 0 && ::fcntl(fd_, F_SETSIG, WatchSignal) == 0 &&
                     ::fcntl(fd_, F_SETOWN_EX, &owner) == 0 && ::fcntl(fd_, F_SETFL, flags | O_ASYNC) == 0;
        if (!signalled)
            unregisterFd(fd_);
        signalled_.store(signalled, std::memory_order_relaxed);
    }
    if (threadWatchWord.load(std::memory_order_relaxed) == 0)
        threadWatchWord.store(newThreadNumber() << 32, std::memory_order_relaxed);
    owner_ = threadWatchWord.load(std::memory_order_relaxed) >> 32;
    fresh_ = true;
    seen_.store(~std::uint64_t(0), std::memory_order_relaxed);
    return true;
}

bool PathWatch::drain()
{
    if (fd_ < 0)
        return false;
    bool named = fresh_;
    bool lost = false;
    fresh_ = false;
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t got = ::read(fd_, events, sizeof events);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        if (got <= 0) {
            lost = true;
            break;
        }
        for (const char* p = events; p < events + got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->mask & IN_Q_OVERFLOW)
                named = true;  // events were lost: any of them may have
            else if (e->mask & (IN_IGNORED | IN_UNMOUNT))
                lost = true;
            else
                for (const auto& [wd, name] : names_)
                    if (wd == e->wd && e->len > 0 && name == e->name)
                        named = true;
            p += sizeof(inotify_event) + e->len;
        }
    }
    if (lost) {
        stop();
        return false;
    }
    return !named;
}

void PathWatch::stop()
{
    if (fd_ < 0)
        return;
    if (signalled_.exchange(false, std::memory_order_relaxed))
        unregisterFd(fd_);
    ::close(fd_);
    fd_ = -1;
    names_.clear();
    seen_.store(~std::uint64_t(0), std::memory_order_relaxed);
}

}  // namespace orv::dao::detail
