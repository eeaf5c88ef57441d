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

namespace {

std::vector<std::string> pathNames(const std::string& path)
{
    std::vector<std::string> names;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end > at)
            names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

std::string folderAbove(const std::string& folder)
{
    const std::size_t slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

}  // namespace

bool PathWatch::start(const std::string& path)
{
    stop();
    if (path.empty() || path[0] != '/')
        return false;
    // Every entry the kernel's look-up of the path passes through: the
    // folder it is in (a folder reached without links) and its name. A link
    // is followed as the look-up follows it: its own name is watched in its
    // folder, then the entries its target passes through.
    struct Step {
        std::string folder, name;
        bool replaceable;  // a link or the file itself: renamed over, removed
    };
    std::vector<Step> steps;
    std::vector<std::string> pending = pathNames(path);
    std::string at = "/";
    int links = 0;
    bool reachedFile = false;
    while (!pending.empty()) {
        const std::string name = pending.front();
        pending.erase(pending.begin());
        reachedFile = false;
        if (name == ".")
            continue;
        if (name == "..") {
            at = folderAbove(at);
            continue;
        }
        const std::string entry = (at == "/" ? "" : at) + "/" + name;
        struct stat st {};
        if (::lstat(entry.c_str(), &st) != 0)
            return false;
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = ::readlink(entry.c_str(), target, sizeof target);
            if (++links > 40 || n <= 0 || n >= static_cast<ssize_t>(sizeof target))
                return false;
            steps.push_back({at, name, true});
            std::vector<std::string> more = pathNames(std::string(target, static_cast<std::size_t>(n)));
            pending.insert(pending.begin(), more.begin(), more.end());
            if (target[0] == '/')
                at = "/";
            continue;
        }
        const bool last = pending.empty();
        steps.push_back({at, name, last});
        if (last) {
            reachedFile = true;
        } else {
            if (!S_ISDIR(st.st_mode))
                return false;
            at = entry;
        }
    }
    if (!reachedFile)
        return false;
    for (const Step& step : steps)
        if (!localFileSystem(step.folder))
            return false;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        return false;
    for (const Step& step : steps) {
        // A folder on the way can only stop leading on by its name being
        // moved away (a folder holding the path cannot be removed); a link
        // and the file's own name also by a rename over them or a removal.
        // Two steps in one folder share its watch (the masks add up).
        const std::uint32_t mask = IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD | IN_MOVED_FROM |
                                   (step.replaceable ? IN_MOVED_TO | IN_DELETE : 0u);
        const int wd = ::inotify_add_watch(fd_, step.folder.c_str(), mask);
        if (wd < 0) {
            stop();
            return false;
        }
        names_.emplace_back(wd, step.name);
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
