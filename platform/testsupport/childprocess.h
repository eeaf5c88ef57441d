#pragma once

// A real second process for tests of locks and of work done by several
// processes at once: a forked child running `body`, or a program of its own
// (the test program run again with other arguments, so that the second
// process starts from main() as a program does, with its own settings and
// its own QApplication), talking to the test through two pipes of small
// integers (the child reports, the test sends commands). A forked child
// that throws reports -1; a program that ends reads as -999 on the test's
// side; one still running when the object goes is killed.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace orv::testing {

// One side's ends of the two pipes.
class Channel {
public:
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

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

protected:
    Channel() = default;
    ~Channel()
    {
        if (in_ >= 0)
            ::close(in_);
        if (out_ >= 0)
            ::close(out_);
    }

    int in_ = -1;
    int out_ = -1;
};

// The environment value that hands a program started as a Child its pipe
// ends: "<read end> <write end>".
inline constexpr const char* ChildPipesVariable = "ORV_CHILD_PIPES";

// A program run as a child: `argv` (argv[0] a path, run with execve, never
// through a shell), with the test's environment and `environment` added.
// The test's GTEST_* variables are left out, so that a test program run
// again runs what its arguments say.
struct ChildProgram {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> environment;
};

// The path of the running program, to run it again as a ChildProgram.
inline std::string thisProgram()
{
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0)
        throw std::runtime_error("readlink /proc/self/exe");
    self.resize(static_cast<std::size_t>(n));
    return self;
}

class Child : public Channel {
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
    // Starts `program`; it finds its ends of the pipes with Parent.
    explicit Child(const ChildProgram& program)
    {
        if (program.argv.empty())
            throw std::invalid_argument("a child program needs its path");
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            throw std::runtime_error("pipe");
        // Everything the exec needs is made before the fork: the child of a
        // process with threads calls nothing but exec and _exit.
        std::vector<std::string> env;
        for (char** e = environ; e && *e; ++e)
            if (std::strncmp(*e, "GTEST_", 6) != 0 && std::strncmp(*e, ChildPipesVariable, std::strlen(ChildPipesVariable)) != 0)
                env.emplace_back(*e);
        for (const auto& [name, value] : program.environment)
            env.push_back(name + "=" + value);
        env.push_back(std::string(ChildPipesVariable) + "=" + std::to_string(down[0]) + " " + std::to_string(up[1]));
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = program.argv;
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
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
    }

    // Ends the child now. Once it is reaped its number may be another
    // process's (numbers wrap around), so a reaped child is left alone.
    void kill()
    {
        if (pid_ <= 0 || reaped_)
            return;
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
    bool reaped_ = false;
};

// In a program started as a Child: its ends of the pipes to the test that
// started it. present() is false in a program started otherwise.
class Parent : public Channel {
public:
    Parent()
    {
        const char* pipes = std::getenv(ChildPipesVariable);
        if (pipes == nullptr || std::sscanf(pipes, "%d %d", &in_, &out_) != 2) {
            in_ = out_ = -1;
            return;
        }
        // A program this one starts in turn is no child of the test.
        ::unsetenv(ChildPipesVariable);
    }
    bool present() const { return in_ >= 0 && out_ >= 0; }
};

}  // namespace orv::testing
