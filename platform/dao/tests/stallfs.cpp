// A file system that stops answering on request, as a network file system
// does whose server has gone away: one file, "held", that can be opened and
// read. A look-up of the name "stall" is the last request it answers: every
// request after it waits until the server is sent SIGUSR1. Nothing is cached
// by the kernel, so every stat of "held" asks the server. Runs in the
// foreground until it is unmounted.
//
//   orv_stallfs MOUNTPOINT

#define FUSE_USE_VERSION 31

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> stalled{false};

extern "C" void onResume(int)
{
    stalled.store(false);
}

void answerWhenResumed()
{
    while (stalled.load())
        ::usleep(10000);
}

constexpr char Held[] = "/held";
constexpr char Contents[] = "x";

void* onInit(fuse_conn_info*, fuse_config* config)
{
    config->attr_timeout = 0;
    config->entry_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

int onGetattr(const char* path, struct stat* st, fuse_file_info*)
{
    answerWhenResumed();
    *st = {};
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, Held) == 0) {
        st->st_mode = S_IFREG | 0644;
        st->st_nlink = 1;
        st->st_size = sizeof Contents - 1;
        return 0;
    }
    if (std::strcmp(path, "/stall") == 0)
        stalled.store(true);
    return -ENOENT;
}

int onReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    answerWhenResumed();
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    for (const char* name : {".", "..", Held + 1})
        fill(buffer, name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

int onOpen(const char* path, fuse_file_info*)
{
    answerWhenResumed();
    return std::strcmp(path, Held) == 0 ? 0 : -ENOENT;
}

int onRead(const char*, char* buffer, std::size_t size, off_t offset, fuse_file_info*)
{
    answerWhenResumed();
    const auto length = static_cast<off_t>(sizeof Contents - 1);
    if (offset >= length)
        return 0;
    const std::size_t n = std::min(size, static_cast<std::size_t>(length - offset));
    std::memcpy(buffer, Contents + offset, n);
    return static_cast<int>(n);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MOUNTPOINT\n", argv[0]);
        return 2;
    }
    struct sigaction resume {};
    resume.sa_handler = onResume;
    sigemptyset(&resume.sa_mask);
    ::sigaction(SIGUSR1, &resume, nullptr);
    static const fuse_operations ops{
        .getattr = onGetattr, .open = onOpen, .read = onRead, .readdir = onReaddir, .init = onInit};
    // In the foreground: the test that started the server signals it.
    char foreground[] = "-f";
    char* args[] = {argv[0], foreground, argv[1], nullptr};
    return fuse_main(3, args, &ops, nullptr);
}
