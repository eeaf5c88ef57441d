#include "platform/testsupport/xdisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orv::testing {

namespace {

// A child running `program` with `args` (found in PATH); its standard output
// goes to `out` when that is not -1, its standard error is discarded.
// `keepFd` stays open in the child under the same number.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, int out = -1, int keepFd = -1)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(out >= 0 ? out : null, 1);
        ::dup2(null, 2);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd)
                ::close(fd);
        // Its own process group, so that a test run's Ctrl+C reaches the
        // test, which stops it in order; and it ends with the test process
        // when that ends without stopping it (a crash, exit(), a time-out).
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() == 1)
            ::_exit(126);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// Ends a child: SIGTERM, and SIGKILL when it has not ended after a while.
void stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int turn = 0; turn < 500; ++turn) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// True while the child runs; one that ended is reaped and forgotten (its
// number may soon be another process's).
bool running(pid_t& pid)
{
    if (pid <= 0)
        return false;
    const pid_t ended = ::waitpid(pid, nullptr, WNOHANG);
    if (ended == pid)
        pid = -1;
    return ended == 0;
}

}  // namespace

RealDisplay::RealDisplay(int width, int height)
{
    // Xvfb picks the first free display itself and writes its number to the
    // descriptor given, once it accepts connections.
    int ready[2];
    if (::pipe(ready) != 0)
        throw std::runtime_error("pipe failed");
    server_ = spawn("Xvfb",
                    {"-displayfd", std::to_string(ready[1]), "-screen", "0",
                     std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"},
                    -1, ready[1]);
    ::close(ready[1]);
    std::string number;
    for (;;) {
        pollfd p{ready[0], POLLIN, 0};
        const int got = ::poll(&p, 1, 60000);
        if (got < 0 && errno == EINTR)
            continue;  // a signal (the database layer's folder watch) is no end of the wait
        if (got <= 0)
            break;
        char c = 0;
        if (::read(ready[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(ready[0]);
    if (number.empty()) {
        stop(server_);
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed? bash tools/deps.sh)");
    }
    name_ = ":" + number;
    ::setenv("DISPLAY", name_.c_str(), 1);

    manager_ = spawn("openbox", {});
    // The window manager has taken the screen once the root window names it.
    for (int turn = 0; turn < 6000; ++turn) {
        const ToolResult r = runXTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        if (r.ok && r.output.find("window id") != std::string::npos)
            return;
        if (!running(manager_))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop(manager_);
    stop(server_);
    throw std::runtime_error("openbox did not start on " + name_ +
                             " (are the openbox and x11-utils packages installed? bash tools/deps.sh)");
}

RealDisplay::~RealDisplay()
{
    stop(manager_);
    stop(server_);
}

void RealDisplay::useForThisProcess() const
{
    ::setenv("DISPLAY", name_.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
}

ToolResult runXTool(const std::string& tool, const std::vector<std::string>& args)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const pid_t pid = spawn(tool, args, out[1]);
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, text};
}

double processCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace orv::testing
