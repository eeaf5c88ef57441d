#pragma once

// Folders that refuse what a program writes into them, for the tests of
// what it tells the author then: a folder without write permission (also
// when the tests run as root, as CI does) and a full disk.

#include <filesystem>
#include <sys/types.h>

namespace orv::testing {

// A folder without write permission (mode 0555) while the object lives, and
// this thread without root's permission to override it: CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH and CAP_FOWNER are taken from the thread's effective
// capabilities and given back when the object goes (a user who is not root
// has none to take). Capabilities belong to a thread: the writes under test
// must run on the thread that made the object, as a window test's do.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const std::filesystem::path& folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

private:
    std::filesystem::path folder_;
    mode_t mode_ = 0;
    unsigned effective_ = 0;  // the effective capability bits taken (low word)
};

// Gives this process a mount namespace of its own whose mounts propagate
// nowhere: what it mounts is seen by nobody else and goes with it, also when
// it is killed. It must run while the process has one thread: call it from a
// test file's static initializer (before main). False where the system
// refuses it (no CAP_SYS_ADMIN), and the tests that need it skip.
bool enterPrivateMountNamespace();
// Whether enterPrivateMountNamespace succeeded.
bool havePrivateMounts();

// A full disk in a folder: a tmpfs of `bytes` mounted on it while the object
// lives (in the private mount namespace) and filled by a file "filler", so
// that any further write fails with "No space left on device". Throws
// std::runtime_error when it cannot mount.
class FullDisk {
public:
    FullDisk(const std::filesystem::path& folder, std::size_t bytes);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    std::filesystem::path folder_;
};

}  // namespace orv::testing
