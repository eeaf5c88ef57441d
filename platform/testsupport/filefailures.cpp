/*
 * Makes writes into a folder fail, either by removing write permission or by mounting a filled
 * tmpfs on it. UnwritableFolder changes the mode first and then drops the thread's overriding
 * capabilities; its destructor undoes the two in reverse order. FullDisk depends on a process-wide
 * flag set by enterPrivateMountNamespace, so that call has to succeed before a FullDisk is built.
 */
#include "platform/testsupport/filefailures.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orv::testing {

namespace {

// These are capabilities 1, 2 and 3, so the mask is 14 and fits in the low word, data[0].
constexpr unsigned OverrideBits =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool readCapabilities(__user_cap_header_struct& header, __user_cap_data_struct (&data)[2])
{
    header = {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

void setEffective(unsigned clear, unsigned set)
{
    __user_cap_header_struct header;
    __user_cap_data_struct data[2];
    if (!readCapabilities(header, data))
        return;
    // The permitted set is written back as it was read, which is what lets a cleared bit be raised
    // again later.
    data[0].effective = (data[0].effective & ~clear) | set;
    ::syscall(SYS_capset, &header, data);
}

bool& privateMounts()
{
    static bool entered = false;
    return entered;
}

}  // namespace

UnwritableFolder::UnwritableFolder(const std::filesystem::path& folder) : folder_(folder)
{
    struct stat st;
    if (::stat(folder_.c_str(), &st) != 0)
        throw std::runtime_error("No folder " + folder_.string() + ": " + std::strerror(errno));
    mode_ = st.st_mode & 07777;
    if (::chmod(folder_.c_str(), 0555) != 0)
        throw std::runtime_error("Cannot make " + folder_.string() + " read-only: " + std::strerror(errno));
    __user_cap_header_struct header;
    __user_cap_data_struct data[2];
    if (readCapabilities(header, data)) {
        // Only bits the thread really held are remembered, so the destructor raises no others.
        effective_ = data[0].effective & OverrideBits;
        setEffective(effective_, 0);
    }
}

UnwritableFolder::~UnwritableFolder()
{
    // Capabilities come back first, since chmod on a folder owned by another user needs
    // CAP_FOWNER.
    setEffective(0, effective_);
    ::chmod(folder_.c_str(), mode_);
}

bool enterPrivateMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    // Mounts made here reach no other namespace, and none reach this one.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    privateMounts() = true;
    return true;
}

bool havePrivateMounts()
{
    return privateMounts();
}

FullDisk::FullDisk(const std::filesystem::path& folder, std::size_t bytes) : folder_(folder)
{
    if (!privateMounts())
        throw std::runtime_error("No private mount namespace for a full disk");
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("orv-full", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        throw std::runtime_error("Cannot mount a tmpfs on " + folder_.string() + ": " + std::strerror(errno));
    // Filled up: no byte more fits, whatever size a test's file has.
    const std::string filler = (folder_ / "filler").string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("Cannot fill " + folder_.string() + ": " + std::strerror(errno));
    const std::string block(4096, 'f');
    // With 8192 bytes and 4096-byte pages, two writes succeed and the third fails, ending the
    // loop.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

// A detaching unmount works even while a file in the folder is still open.
FullDisk::~FullDisk()
{
    ::umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace orv::testing
