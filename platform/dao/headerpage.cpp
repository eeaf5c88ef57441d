#include "platform/dao/headerpage.h"

#include <csignal>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>

namespace orv::dao {
namespace {

// The guarded mappings; a start of 0 marks a free slot. Read by the signal
// handler, so plain arrays of atomics (no locks, no allocation): a slot's
// other fields are set before its start is published and read after it.
constexpr std::size_t MaxGuards = MaxGuardedMappings;
struct Guard {
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::size_t> length{0};
    std::atomic<std::atomic<bool>*> cut{nullptr};
    std::atomic<std::size_t> markAt{0};
    std::atomic<unsigned char> mark{0};
    std::atomic<bool> writable{false};
};
Guard guards[MaxGuards];
struct sigaction previous {};
std::once_flag installed;

// A SIGBUS that is not a fault of a guarded mapping: what the disposition
// before the guard would have done with it. The guard stays installed for
// the next fault of its own unless the process ends here.
void passOn(int sig, siginfo_t* info, void* context)
{
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction)
            previous.sa_sigaction(sig, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(sig);
        return;
    }
    // A fault (si_code > 0) happens again as soon as this returns: under the
    // default action it ends the process as it would have; an ignored one
    // the kernel ends it for as well. A signal sent (kill, sigqueue, tgkill:
    // si_code <= 0) is ignored when it was, and otherwise sent again under
    // the default action.
    const bool sent = info->si_code <= 0;
    if (sent && previous.sa_handler == SIG_IGN)
        return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
    if (sent) {
        sigset_t bus;
        sigemptyset(&bus);
        sigaddset(&bus, SIGBUS);
        ::pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
        ::raise(SIGBUS);
    }
}

void onBusError(int sig, siginfo_t* info, void* context)
{
    // A signal sent by a process carries no fault address (si_addr overlays
    // the sender's pid): never taken for a cut.
    if (info->si_code <= 0) {
        passOn(sig, info, context);
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (auto& g : guards) {
        const std::uintptr_t start = g.start.load(std::memory_order_acquire);
        const std::size_t length = g.length.load(std::memory_order_acquire);
        if (start == 0 || address < start || address >= start + length)
            continue;
        // The file beneath was cut short: pages of our own take the
        // mapping's place at the same address, marked as not to be trusted.
        void* p = ::mmap(reinterpret_cast<void*>(start), length, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (p != MAP_FAILED) {
            static_cast<unsigned char*>(p)[g.markAt.load(std::memory_order_relaxed)] =
                g.mark.load(std::memory_order_relaxed);
            if (!g.writable.load(std::memory_order_relaxed))
                ::mprotect(p, length, PROT_READ);
            if (std::atomic<bool>* cut = g.cut.load(std::memory_order_acquire))
                cut->store(true, std::memory_order_release);
            return;  // the access is made again, on the new pages
        }
        break;
    }
    passOn(sig, info, context);
}

void install()
{
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous);
}

}  // namespace

bool guardMapping(void* start, std::size_t length, std::atomic<bool>* cut, std::size_t markAt, unsigned char mark,
                  bool writable)
{
    std::call_once(installed, install);
    static std::mutex claiming;  // slots are claimed one at a time; the handler never takes it
    std::lock_guard<std::mutex> lock(claiming);
    for (auto& g : guards) {
        if (g.start.load(std::memory_order_acquire) != 0)
            continue;
        g.length.store(length, std::memory_order_relaxed);
        g.cut.store(cut, std::memory_order_relaxed);
        g.markAt.store(markAt, std::memory_order_relaxed);
        g.mark.store(mark, std::memory_order_relaxed);
        g.writable.store(writable, std::memory_order_relaxed);
        g.start.store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_release);
        return true;
    }
    return false;
}

void unguardMapping(const void* start)
{
    if (!start)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    for (auto& g : guards) {
        std::uintptr_t expected = address;
        if (g.start.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
            break;
    }
}

const unsigned char* mapHeaderPage(int fd, std::atomic<bool>* cut)
{
    void* page = ::mmap(nullptr, HeaderPageBytes, PROT_READ, MAP_SHARED, fd, 0);
    if (page == MAP_FAILED)
        return nullptr;
    if (guardMapping(page, HeaderPageBytes, cut, 18, 2, false))
        return static_cast<const unsigned char*>(page);
    ::munmap(page, HeaderPageBytes);  // no room to guard it: the store asks SQLite instead
    return nullptr;
}

bool remapHeaderPage(const unsigned char* page, int fd)
{
    // The guard stays on the address: a later cut is caught as the first.
    void* at = const_cast<unsigned char*>(page);
    if (::mmap(at, HeaderPageBytes, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) == at)
        return true;
    // A mapping that failed may have taken the page away: zeroed pages
    // marked as not to be trusted go back there, as after a cut.
    void* p = ::mmap(at, HeaderPageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (p == at) {
        static_cast<unsigned char*>(p)[18] = 2;
        ::mprotect(p, HeaderPageBytes, PROT_READ);
    }
    return false;
}

void unmapHeaderPage(const unsigned char* page)
{
    if (!page)
        return;
    unguardMapping(page);
    ::munmap(const_cast<unsigned char*>(page), HeaderPageBytes);
}

}  // namespace orv::dao
