#include "platform/dao/headerpage.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>

namespace orv::dao {
namespace {

// The guarded pages, as addresses; 0 marks a free slot. Read by the signal
// handler, so a plain array of atomics (no locks, no allocation).
constexpr int MaxPages = 1024;
std::atomic<std::uintptr_t> guarded[MaxPages];
struct sigaction previous {};
std::once_flag installed;

void onBusError(int sig, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (auto& slot : guarded) {
        const std::uintptr_t page = slot.load(std::memory_order_acquire);
        if (page == 0 || address < page || address >= page + HeaderPageBytes)
            continue;
        // The file beneath was cut short: a page of our own takes its place
        // at the same address, marked as WAL so its counter is never used.
        void* p = ::mmap(reinterpret_cast<void*>(page), HeaderPageBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (p != MAP_FAILED) {
            static_cast<unsigned char*>(p)[18] = 2;
            ::mprotect(p, HeaderPageBytes, PROT_READ);
            return;  // the read is made again, on the new page
        }
        break;
    }
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(sig, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(sig);
    } else {
        // Not one of ours: the fault happens again under the default action.
        ::signal(SIGBUS, SIG_DFL);
    }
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

const unsigned char* mapHeaderPage(int fd)
{
    std::call_once(installed, install);
    void* page = ::mmap(nullptr, HeaderPageBytes, PROT_READ, MAP_SHARED, fd, 0);
    if (page == MAP_FAILED)
        return nullptr;
    for (auto& slot : guarded) {
        std::uintptr_t expected = 0;
        if (slot.compare_exchange_strong(expected, reinterpret_cast<std::uintptr_t>(page), std::memory_order_acq_rel))
            return static_cast<const unsigned char*>(page);
    }
    ::munmap(page, HeaderPageBytes);  // no room to guard it: the store asks SQLite instead
    return nullptr;
}

void unmapHeaderPage(const unsigned char* page)
{
    if (!page)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(page);
    for (auto& slot : guarded) {
        std::uintptr_t expected = address;
        if (slot.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
            break;
    }
    ::munmap(const_cast<unsigned char*>(page), HeaderPageBytes);
}

}  // namespace orv::dao
