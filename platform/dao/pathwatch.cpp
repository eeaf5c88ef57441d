#include "platform/dao/pathwatch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <fcntl.h>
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

// One thread's inotify descriptor: every watch the thread starts is on it,
// and it signals that thread. Kept while the thread runs and a watch
// started on it stands.
struct Watcher {
    int fd = -1;
    bool signalled = false;
    std::uint64_t owner = 0;
    pid_t pid = 0;
    std::mutex mutex;
    struct User {
        PathWatch* watch;
        std::string name;
    };
    // A watched folder (one watch descriptor): the path it was watched by,
    // the events asked for, and the watches through it with the name each
    // leads on by there. A folder no watch passes through any more is kept
    // idle, asking only for its own removal (which no rename or removal of
    // a file in it raises), so that a catalogue opened and closed again and
    // again adds and removes no kernel watch (a removal queues an event of
    // its own, which would signal the thread).
    struct Folder {
        std::string path;
        std::uint32_t mask = 0;
        std::vector<User> users;
    };
    std::unordered_map<int, Folder> folders;  // by watch descriptor
    std::size_t idle = 0;
    static constexpr std::size_t MostIdle = 64;
    static constexpr std::uint32_t IdleMask = IN_ONLYDIR | IN_DONT_FOLLOW | IN_DELETE_SELF;

    ~Watcher()
    {
        if (fd < 0)
            return;
        if (signalled)
            unregisterFd(fd);
        ::close(fd);
    }

    // The calling thread's descriptor, opened at its first watch; null when
    // inotify is not at hand.
    static std::shared_ptr<Watcher> ofThisThread()
    {
        thread_local std::shared_ptr<Watcher> mine;
        // A child made by fork() shares the parent's descriptor and queue:
        // it opens its own.
        if (mine && mine->pid == ::getpid())
            return mine;
        auto w = std::make_shared<Watcher>();
        w->pid = ::getpid();
        w->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (w->fd < 0)
            return nullptr;
        // The queue signals the thread that opens it, when that thread
        // takes the signal.
        std::call_once(handlerInstalled, installHandler);
        sigset_t blocked;
        sigemptyset(&blocked);
        ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        f_owner_ex owner{F_OWNER_TID, static_cast<pid_t>(::gettid())};
        if (!sigismember(&blocked, WatchSignal) && registerFd(w->fd)) {
            const int flags = ::fcntl(w->fd, F_GETFL);
            w->signalled = flags >= 0 && ::fcntl(w->fd, F_SETSIG, WatchSignal) == 0 &&
                           ::fcntl(w->fd, F_SETOWN_EX, &owner) == 0 &&
                           ::fcntl(w->fd, F_SETFL, flags | O_ASYNC) == 0;
            if (!w->signalled)
                unregisterFd(w->fd);
        }
        if (threadWatchWord.load(std::memory_order_relaxed) == 0)
            threadWatchWord.store(newThreadNumber() << 32, std::memory_order_relaxed);
        w->owner = threadWatchWord.load(std::memory_order_relaxed) >> 32;
        mine = w;
        return w;
    }

    // Under the lock: watches `folder` for `mask` (added to what it asks
    // already) for `watch`, which leads on there by `name`; the watch
    // descriptor, or -1.
    int join(PathWatch* watch, const std::string& folder, std::uint32_t mask, const std::string& name)
    {
        const int wd = ::inotify_add_watch(fd, folder.c_str(), IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD | mask);
        if (wd < 0)
            return -1;
        const bool known = folders.count(wd) > 0;
        Folder& f = folders[wd];
        if (known && f.users.empty() && idle > 0)
            --idle;
        f.path = folder;  // the path that leads to it now
        f.mask |= mask;
        f.users.push_back(User{watch, name});
        return wd;
    }

    // Under the lock: `watch` leaves the folder of `wd`; a folder left by
    // its last watch goes idle.
    void leave(PathWatch* watch, int wd)
    {
        const auto it = folders.find(wd);
        if (it == folders.end())
            return;
        auto& list = it->second.users;
        const std::size_t before = list.size();
        list.erase(std::remove_if(list.begin(), list.end(), [&](const User& u) { return u.watch == watch; }),
                   list.end());
        if (list.empty() && list.size() != before)
            goIdle(it);
    }

    void goIdle(std::unordered_map<int, Folder>::iterator it)
    {
        const int wd = it->first;
        // Asked by the path it was watched by: the answer names the folder
        // the path leads to now.
        const int got = ::inotify_add_watch(fd, it->second.path.c_str(), IdleMask);
        if (got == wd) {
            it->second.mask = IdleMask;
            if (++idle > MostIdle)
                dropOneIdle(wd);
            return;
        }
        // The path leads to another folder now (renamed since): that one's
        // watch is put back as it was, and this one removed.
        if (got >= 0) {
            const auto other = folders.find(got);
            if (other == folders.end())
                ::inotify_rm_watch(fd, got);
            else if (::inotify_add_watch(fd, other->second.path.c_str(),
                                         IN_ONLYDIR | IN_DONT_FOLLOW | other->second.mask) != got)
                for (User& u : other->second.users)
                    u.watch->named_ = u.watch->lost_ = true;
        }
        ::inotify_rm_watch(fd, wd);
        folders.erase(it);
    }

    // Removes an idle folder's watch other than `keep` (its removal raises
    // an event: rare, once as many folders are idle).
    void dropOneIdle(int keep)
    {
        for (auto it = folders.begin(); it != folders.end(); ++it)
            if (it->first != keep && it->second.users.empty()) {
                ::inotify_rm_watch(fd, it->first);
                folders.erase(it);
                --idle;
                return;
            }
    }

    // Under the lock: reads every queued event and hands each to the
    // watches whose path it names.
    void readQueue()
    {
        alignas(inotify_event) char events[4096];
        for (;;) {
            const ssize_t got = ::read(fd, events, sizeof events);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && errno == EAGAIN)
                return;
            if (got <= 0) {
                // The queue cannot be read: no watch on it can tell any more.
                for (auto& [wd, f] : folders)
                    for (User& u : f.users)
                        u.watch->named_ = u.watch->lost_ = true;
                return;
            }
            for (const char* p = events; p < events + got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                p += sizeof(inotify_event) + e->len;
                if (e->mask & IN_Q_OVERFLOW) {
                    // Events were lost: any of them may have named any path.
                    for (auto& [wd, f] : folders)
                        for (User& u : f.users)
                            u.watch->named_ = true;
                    continue;
                }
                const auto it = folders.find(e->wd);
                if (it == folders.end())
                    continue;  // a folder's watch removed here
                if (e->mask & (IN_IGNORED | IN_UNMOUNT)) {
                    // The kernel dropped the folder's watch (the folder
                    // removed, its file system unmounted).
                    for (User& u : it->second.users)
                        u.watch->named_ = u.watch->lost_ = true;
                    if (e->mask & IN_IGNORED) {
                        if (it->second.users.empty() && idle > 0)
                            --idle;
                        folders.erase(it);
                    }
                    continue;
                }
                if (e->len == 0)
                    continue;
                for (User& u : it->second.users)
                    if (u.name == e->name)
                        u.watch->named_ = true;
            }
        }
    }
};

PathWatch::~PathWatch()
{
    stop();
}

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
    std::shared_ptr<Watcher> watcher = Watcher::ofThisThread();
    if (!watcher)
        return false;
    {
        std::lock_guard<std::mutex> lock(watcher->mutex);
        for (const Step& step : steps) {
            // A folder on the way can only stop leading on by its name being
            // moved away (a folder holding the path cannot be removed); a
            // link and the file's own name also by a rename over them or a
            // removal. Watches through one folder share its watch (the
            // masks add up).
            const std::uint32_t mask = IN_MOVED_FROM | (step.replaceable ? IN_MOVED_TO | IN_DELETE : 0u);
            const int wd = watcher->join(this, step.folder, mask, step.name);
            if (wd < 0) {
                for (const auto& [added, name] : names_)
                    watcher->leave(this, added);
                names_.clear();
                return false;
            }
            names_.emplace_back(wd, step.name);
        }
        named_ = true;
        lost_ = false;
    }
    watcher_ = std::move(watcher);
    signalled_ = watcher_->signalled;
    owner_ = watcher_->owner;
    seen_.store(~std::uint64_t(0), std::memory_order_relaxed);
    return true;
}

bool PathWatch::drain()
{
    if (!watcher_)
        return false;
    bool named = false;
    bool lost = false;
    {
        std::lock_guard<std::mutex> lock(watcher_->mutex);
        watcher_->readQueue();
        named = named_;
        lost = lost_;
        named_ = false;
    }
    if (lost) {
        stop();
        return false;
    }
    return !named;
}

void PathWatch::forget()
{
    names_.clear();
    watcher_.reset();
    signalled_ = false;
}

void PathWatch::stop()
{
    if (!watcher_)
        return;
    {
        std::lock_guard<std::mutex> lock(watcher_->mutex);
        for (const auto& [wd, name] : names_)
            watcher_->leave(this, wd);
    }
    names_.clear();
    watcher_.reset();
    signalled_ = false;
    seen_.store(~std::uint64_t(0), std::memory_order_relaxed);
}

}  // namespace orv::dao::detail
