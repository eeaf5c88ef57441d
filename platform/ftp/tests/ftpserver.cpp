/*
 * Runs a Python FTP server as a child process and steers it from the tests. The constructor turns
 * the `Setup` into command-line arguments, forks, and blocks on a pipe until the child prints its
 * port. From then on the two sides share only files in `work_`: the child's command log, which
 * `log` and `logCount` read afresh on each call, and the gate file that `releaseUpload` writes.
 * `stop` ends the child, and the destructor relies on it.
 */
#include "platform/ftp/tests/ftpserver.h"
#include "platform/ftp/tests/tlsftpserver.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orv::testing {

namespace {

// The Python the Debian package belongs to: a python3 earlier on PATH may
// not see it.
constexpr const char* Python = "/usr/bin/python3";

}  // namespace

FtpTestServer::FtpTestServer() : FtpTestServer(Setup{}) {}

FtpTestServer::FtpTestServer(Setup setup) : setup_(std::move(setup))
{
    const std::string script = ORV_FTP_TEST_SERVER_SCRIPT;
    if (!setup_.home.empty())
        std::filesystem::create_directories(root_.path() / setup_.home);
    // Later options are added only when set: an empty string, false or 0 leaves the flag out, so
    // the script's own default holds.
    std::vector<std::string> args = {Python, script, "--root", root_.path().string(),
                                     "--user", setup_.user, "--password", setup_.password,
                                     "--log", (work_.path() / "commands.log").string()};
    if (!setup_.home.empty())
        args.insert(args.end(), {"--home", setup_.home});
    if (setup_.reverse)
        args.push_back("--reverse");
    if (setup_.noMlsd)
        args.push_back("--no-mlsd");
    if (setup_.refuseRenameOnto)
        args.push_back("--refuse-rename-onto");
    if (!setup_.refuseName.empty())
        args.insert(args.end(), {"--refuse-name", setup_.refuseName});
    if (setup_.refuseRename)
        args.push_back("--refuse-rename");
    if (setup_.cutUploadAfter > 0)
        args.insert(args.end(), {"--cut-upload-after", std::to_string(setup_.cutUploadAfter)});
    if (setup_.dropDataAfter > 0)
        args.insert(args.end(), {"--drop-data-after", std::to_string(setup_.dropDataAfter)});
    if (setup_.quota > 0)
        args.insert(args.end(), {"--quota", std::to_string(setup_.quota)});
    if (setup_.refuseNameTimes > 0)
        args.insert(args.end(), {"--refuse-name-times", std::to_string(setup_.refuseNameTimes)});
    if (setup_.stor421)
        args.push_back("--stor-421");
    for (const std::string& fake : setup_.fakeEntries)
        args.insert(args.end(), {"--fake", fake});
    if (setup_.port > 0)
        args.insert(args.end(), {"--port", std::to_string(setup_.port)});
    if (setup_.readLimit > 0)
        args.insert(args.end(), {"--read-limit", std::to_string(setup_.readLimit)});
    if (setup_.refuseList)
        args.push_back("--refuse-list");
    if (setup_.holdUploadAfter > 0)
        args.insert(args.end(), {"--hold-upload-after", std::to_string(setup_.holdUploadAfter), "--hold-gate",
                                 (work_.path() / "release").string()});
    if (setup_.tls) {
        // Comes before the fork because the certificate and key named next are made by this run.
        runProgram({Python, script, "--make-certs", work_.path().string()});
        args.insert(args.end(), {"--cert", (work_.path() / "server.pem").string(), "--key",
                                 (work_.path() / "server.key").string()});
    }

    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("pipe");
    // The pointers reach into the strings of `args`, so `args` must not change from here on. The
    // array is built before the fork, leaving the child only system calls to make before `execve`.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork");
    if (pid_ == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        // With an empty environment, no Python variables of the test process reach the server.
        char* env[] = {nullptr};
        ::execve(argv[0], argv.data(), env);
        ::_exit(127);
    }
    ::close(out[1]);
    // The server prints its port once it listens; a busy machine may take
    // long to start Python, so the wait is generous.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    // The line may arrive in pieces, so reading goes on until the newline. The 120 seconds start
    // anew with each poll. A child that exits early closes its end of the pipe, which ends the
    // loop at once.
    while (line.find('\n') == std::string::npos) {
        const int ready = ::poll(&p, 1, 120000);
        if (ready < 0 && errno == EINTR)
            continue;  // a signal (the database layer's folder watch) is no end of the wait
        if (ready <= 0)
            break;
        char buf[64];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, size_t(n));
    }
    ::close(out[0]);
    // "40123\n" gives 40123; an empty line, after a timeout or an early exit, gives 0 and so the
    // failure below.
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) {
        // A constructor that throws gets no destructor call, so the child is ended here.
        stop();
        throw std::runtime_error("the FTP test server did not start (is python3-pyftpdlib installed?)");
    }
}

FtpTestServer::~FtpTestServer()
{
    stop();
}

void FtpTestServer::stop()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Makes a second call do nothing; the guard also keeps -1 from `kill`, where it would mean
        // every process that may be signalled.
        pid_ = -1;
    }
}

std::string FtpTestServer::log() const
{
    // A log that cannot be opened reads as empty text.
    std::ifstream in(work_.path() / "commands.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t FtpTestServer::logCount(std::string_view what) const
{
    const std::string text = log();
    std::size_t n = 0;
    // Stepping by one character counts overlapping matches too: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

void FtpTestServer::releaseUpload()
{
    // The temporary stream closes at the end of the statement, so the gate file is written when
    // the call returns.
    std::ofstream((work_.path() / "release").string()) << "go\n";
}

std::string FtpTestServer::caFile() const
{
    return (work_.path() / "ca.pem").string();
}

}  // namespace orv::testing
