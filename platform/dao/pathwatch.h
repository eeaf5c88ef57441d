#pragma once

// Whether a path still leads to the file a handle opened, told without a
// look-up of the path on each call. Internal to the database layer.
//
// Every entry that the look-up of the path passes through is watched
// (inotify) in its folder, by its name, links followed as the look-up
// follows them: a rename of a folder on the way, and a rename over, a
// rename away or a removal of a link on the way or of the file's own name. The kernel
// queues such an event, and signals it (SIGURG, through the descriptor's
// owner: the thread that started the watch), inside the other program's
// rename or unlink, before that call returns there:
//  - quiet(): on the thread that started the watch, a signal of its
//    watches that came since the last look has run its handler before the
//    thread can have learnt that the other program's call returned (every
//    return from the kernel to the thread runs it first), so "no signal
//    since the last look" is exact there, and costs two loads.
//  - drain(): on any thread, one read of the queued events tells exactly
//    whether one named the path since the last look (one system call).
// A store asks quiet() first and drain() when it cannot tell; an event that
// names the path is then confirmed by a look-up of the path (device and
// inode), as a store without a watch makes at every check.
//
// The watches of one thread share one inotify descriptor, opened at the
// thread's first watch and kept until the thread ends (closing such a
// descriptor waits in the kernel for every other reader of the file system
// events to pass, milliseconds on a busy machine; an open and close of a
// catalogue closes none). A folder that several watches pass through is
// watched once; whichever of them drains the queue hands each of the others
// the events that named its path. A folder that no watch passes through any
// more stays watched for its own removal only (up to 64 such folders), so
// neither a watch's stop (a removed kernel watch queues an event) nor what
// its store removes afterwards (the lock file, an empty journal) raises an
// event: an open and close of a catalogue signals no thread.
//
// No watch is set (start() is false; the caller looks the path up each
// time) for a path that is not absolute, that passes through more than 40
// links or through a folder on a file system whose changes by other hosts
// the kernel does not see (only local disk file systems are watched), or
// when inotify is not at hand. Shortcut: a file system mounted over a
// folder on the way raises no event.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orv::dao::detail {

// The calling thread's watch word: a number of the thread, unique for the
// process's life (a thread id may be used again once its thread has ended),
// in the high 32 bits, and the count of watch signals the thread has taken
// in the low 32 (the signal handler counts them; a watch signals only the
// thread that started it). Zero until the thread starts a watch.
inline thread_local std::atomic<std::uint64_t> threadWatchWord{0};
std::uint64_t newThreadNumber() noexcept;

struct Watcher;  // one thread's inotify descriptor and the watches on it

class PathWatch {
public:
    PathWatch() = default;
    ~PathWatch();
    PathWatch(const PathWatch&) = delete;
    PathWatch& operator=(const PathWatch&) = delete;

    // Watches the folders along `path`; false when the path cannot be
    // watched so (see above). The first drain() after it reports the path
    // as named, so the caller compares the file once after the watch stands.
    bool start(const std::string& path);
    bool active() const { return watcher_ != nullptr; }

    // True only where the signal makes it exact: the thread that started the
    // watch, no signal taken since its last settle(). No lock, no system
    // call: one load of the thread's word, one of the watch's.
    bool quiet() const
    {
        // seen_ is settled only to the starting thread's word while the
        // descriptor signals (~0 otherwise, no thread's word).
        return threadWatchWord.load(std::memory_order_relaxed) == seen_.load(std::memory_order_relaxed);
    }
    // The calling thread's word before a drain, to settle() with once the
    // path is known to lead to the file.
    static std::uint64_t wordNow() { return threadWatchWord.load(std::memory_order_relaxed); }
    // Reads the queued events: true when none named the path (nor was lost)
    // since the last drain. False without a watch. A watch that the kernel
    // dropped (its folder gone, its file system unmounted) ends here: from
    // then on the caller looks the path up.
    bool drain();
    // Called, as stop(), under the owner's lock; a word of another thread
    // than the one that started the watch settles nothing.
    void settle(std::uint64_t word)
    {
        if (signalled_ && (word >> 32) == owner_)
            seen_.store(word, std::memory_order_relaxed);
    }
    void stop();
    // Lets go of the watch without a call to the kernel: a child made by
    // fork() shares its parent's inotify descriptor, whose watches stay
    // the parent's (store.h, invariant 9).
    void forget();

private:
    friend struct Watcher;
    std::shared_ptr<Watcher> watcher_;
    bool signalled_ = false;   // the descriptor signals its owner thread
    std::uint64_t owner_ = 0;  // the starting thread's number
    std::atomic<std::uint64_t> seen_{~std::uint64_t(0)};
    std::vector<std::pair<int, std::string>> names_;  // watch descriptor, the name it leads on by
    // Set by whichever watch of the descriptor drains its queue (under the
    // watcher's lock): an event named the path, or its watch was dropped.
    bool named_ = true;
    bool lost_ = false;
};

}  // namespace orv::dao::detail
