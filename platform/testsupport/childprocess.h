#pragma once

// A real second process for tests of locks and of work done by several
// processes at once: a forked child running `body`, talking to the test
// through two pipes of small integers (the child reports, the test sends
// commands). A child that throws reports -1; one still running when the
// object goes is killed.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::testing {

class Child {
public:
    explicit Child(const std::function<void(Child&)>& body)
    {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            out_ = up[1];
            in_ = down[0];
            int status = 0;
            try {
                body(*this);
            } catch (...) {
                report(-1);
                status = 1;
            }
            ::_exit(status);
        }
        ::close(up[1]);
        ::close(down[0]);
        in_ = up[0];
        out_ = down[1];
    }
    ~Child()
    {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(in_);
        ::close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void report(int v) { send(v); }
    void send(int v)
    {
        if (::write(out_, &v, sizeof v) != sizeof v)
            ::_exit(3);
    }
    // The next integer from the other side; -999 once it has gone.
    int receive()
    {
        int v = -999;
        if (::read(in_, &v, sizeof v) != sizeof v)
            return -999;
        return v;
    }
    // The next integer when one comes within `limit` (a generous bound that
    // only ends a wait that would otherwise never end); nothing otherwise.
    // A signal that interrupts the wait (the database layer's folder watch
    // signals the thread that opened a catalogue) does not end it.
    std::optional<int> receiveWithin(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{in_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return std::nullopt;
            return receive();
        }
    }
    void kill()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }
    // Waits for the child to end; true when it ended normally with status 0.
    bool finish()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    bool reaped_ = false;
};

}  // namespace orv::testing
