/*
 * Starts vsftpd as a child process for a test and gives access to the files it receives and the
 * log it writes. The constructor prepares folders and certificates once, then tries up to five
 * times to pick a port, write the configuration for it, fork and wait for a connection to succeed.
 * pid_ is above zero while a started server is held, and stop() and the destructor rely on it. The
 * other readers work on files in the work_ folder, which the server fills while it runs, so their
 * results can grow from call to call.
 */
#include "platform/ftp/tests/vsftpdserver.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orv::testing {

namespace {

constexpr const char* Vsftpd = "/usr/sbin/vsftpd";
constexpr const char* OpenSsl = "/usr/bin/openssl";

// Lets the kernel choose by binding to port 0, then asks for the number with getsockname. The port
// is free again on return and not reserved, so the caller must be ready to find it taken.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (s >= 0)
            ::close(s);
        throw std::runtime_error("no free port");
    }
    ::close(s);
    return ntohs(a.sin_port);
}

// True once a TCP connection to the loopback address succeeds; nothing is sent and no TLS
// handshake is tried, so this shows a listening server and not a working certificate.
bool accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port));
    const bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (s >= 0)
        ::close(s);
    return ok;
}

// Overwrites an existing file, so a retry leaves no lines of the previous configuration behind.
void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// Expects a full path as the first argument, as execve does no PATH search. Standard output goes
// through a pipe into the returned string, and the call blocks until the program ends.
std::string runProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        // Error output is thrown away and does not mix with the text that is returned, which the
        // fingerprint is cut from.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(out[0]);
        ::close(out[1]);
        char* env[] = {nullptr};
        ::execve(argv[0], argv.data(), env);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    // Emptying the pipe comes before waitpid, since a child stuck on a full pipe would never exit.
    // The loop ends when the write end is closed everywhere, in this process too.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Covers a nonzero exit code, a death by signal and a program that could not be started (127).
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the helper " + args.front() + " failed");
    return text;
}

// Checks what the constructor needs and names the first thing lacking; the constructor calls it
// too and throws with the same text.
std::string VsftpdTestServer::unavailable()
{
    if (::access(Vsftpd, X_OK) != 0)
        return "vsftpd is not installed (tools/deps.sh installs it)";
    if (::access(OpenSsl, X_OK) != 0)
        return "openssl is not installed";
    if (::geteuid() != 0)
        return "vsftpd needs root";
    if (!::getpwnam("ftp"))
        return "the ftp account of the vsftpd package is missing";
    return {};
}

VsftpdTestServer::VsftpdTestServer(Certificate certificate)
{
    // The entry lies in storage shared by getpwnam calls; here it is last used for the chown,
    // before any other account could be looked up.
    const passwd* ftp = ::getpwnam("ftp");
    if (!unavailable().empty() || !ftp)
        throw std::runtime_error("vsftpd cannot run here: " + unavailable());
    const fs::path w = work_.path();
    // vsftpd drops to the ftp account inside its chroot; the folders it
    // enters are root's and not writable, but "up".
    fs::permissions(w, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(w / "empty");
    fs::create_directories(w / "root/up");
    if (::chown((w / "root/up").c_str(), ftp->pw_uid, ftp->pw_gid) != 0)
        throw std::runtime_error("chown");

    // Certificates, made with the openssl tool.
    const std::string ca = (w / "ca.pem").string(), caKey = (w / "ca.key").string();
    const std::string cert = (w / "server.pem").string(), key = (w / "server.key").string();
    const std::string req = (w / "server.csr").string(), ext = (w / "server.ext").string();
    // Each kind but FromAuthority is meant to fail one check: SelfSigned has the right address but
    // no known issuer, OtherName a known issuer but the wrong host. With SelfSigned no ca.pem is
    // written, so caFile() leads to no file.
    if (certificate == Certificate::SelfSigned) {
        runProgram({OpenSsl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                    "7", "-subj", "/O=Orvanta Test/CN=self-signed.test", "-addext", "subjectAltName=IP:127.0.0.1"});
    } else {
        runProgram({OpenSsl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", ca, "-days",
                    "7", "-subj", "/CN=Orvanta test authority"});
        runProgram({OpenSsl, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", req, "-subj",
                    certificate == Certificate::OtherName ? "/CN=other.test" : "/CN=127.0.0.1"});
        writeFile(ext, certificate == Certificate::OtherName ? "subjectAltName=DNS:other.test\n"
                                                             : "subjectAltName=IP:127.0.0.1\n");
        // Signs the request with the authority made above, so it needs ca.pem, ca.key, the request
        // and the extension file to be there already. The name that clients compare is the one in
        // the extension file.
        runProgram({OpenSsl, "x509", "-req", "-in", req, "-CA", ca, "-CAkey", caKey, "-CAcreateserial", "-out", cert,
                    "-days", "7", "-extfile", ext});
    }
    fingerprint_ = runProgram({OpenSsl, "x509", "-noout", "-fingerprint", "-sha256", "-in", cert});
    // Keeps what follows the "=": from "sha256 Fingerprint=01:AB" with its line end, "01:AB"
    // remains after the loop below.
    fingerprint_ = fingerprint_.substr(fingerprint_.find('=') + 1);
    while (!fingerprint_.empty() && (fingerprint_.back() == '\n' || fingerprint_.back() == '\r'))
        fingerprint_.pop_back();

    // A port taken between the probe and vsftpd's bind makes it exit: try
    // again on another.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        // Each attempt takes a new port and rewrites the configuration, because the port is part
        // of it.
        port_ = freePort();
        const fs::path conf = w / "vsftpd.conf";
        std::ostringstream c;
        // background=NO keeps the forked process as the listener, which the waiting loop and
        // stop() count on. xferlog_std_format=NO is needed for log_ftp_protocol to record commands
        // and replies, the text that logCount() searches.
        c << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port_ << "\n"
          << "background=NO\nrun_as_launching_user=NO\n"
          << "anonymous_enable=YES\nlocal_enable=NO\n"
          << "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
          << "anon_other_write_enable=YES\nanon_umask=022\n"
          << "anon_root=" << (w / "root").string() << "\nftp_username=ftp\n"
          << "secure_chroot_dir=" << (w / "empty").string() << "\n"
          << "seccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
          << "pasv_enable=YES\npasv_address=127.0.0.1\nport_enable=YES\n"
          << "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n"
          << "require_ssl_reuse=YES\ndebug_ssl=YES\n"
          << "rsa_cert_file=" << cert << "\nrsa_private_key_file=" << key << "\n"
          << "xferlog_enable=YES\nxferlog_std_format=NO\nlog_ftp_protocol=YES\ndual_log_enable=NO\n"
          << "vsftpd_log_file=" << (w / "vsftpd.log").string() << "\n";
        writeFile(conf, c.str());
        const std::string confPath = conf.string();
        const pid_t pid = ::fork();
        if (pid < 0)
            throw std::runtime_error("fork");
        // The process group is set on both sides of the fork, so it is in place before either side
        // depends on it, and a kill by -pid then reaches the session processes as well.
        if (pid == 0) {
            ::setpgid(0, 0);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            char* argv[] = {const_cast<char*>(Vsftpd), const_cast<char*>(confPath.c_str()), nullptr};
            char* env[] = {nullptr};
            ::execve(Vsftpd, argv, env);
            ::_exit(127);
        }
        ::setpgid(pid, pid);
        // Wait until it listens or exits; a busy machine may be slow.
        bool up = false;
        // Allows about 120 seconds per attempt (1200 pauses of 100 ms), but leaves at once when
        // the child has exited, for instance because its port was taken.
        for (int i = 0; i < 1200 && !up; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                break;
            up = accepts(port_);
            if (!up)
                ::poll(nullptr, 0, 100);
        }
        if (up) {
            // Taken over after a successful connection only, so a failed attempt leaves pid_ at -1
            // and the loop goes on.
            pid_ = pid;
        } else {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    if (pid_ < 0)
        throw std::runtime_error("vsftpd did not start");
}

VsftpdTestServer::~VsftpdTestServer()
{
    stop();
}

// Kills without a shutdown, so open sessions are cut off. A second call does nothing, and the
// files in the work folder are not touched, so log() and uploaded() can still be used.
void VsftpdTestServer::stop()
{
    if (pid_ > 0) {
        // The listener and the processes that serve its sessions.
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

fs::path VsftpdTestServer::uploads() const
{
    return work_.path() / "root/up";
}

// Reads the bytes unchanged (binary mode). A file that cannot be opened yields "", the same as an
// empty one.
std::string VsftpdTestServer::uploaded(const std::string& relative) const
{
    std::ifstream in(uploads() / relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string VsftpdTestServer::caFile() const
{
    return (work_.path() / "ca.pem").string();
}

// Reads the whole file at each call; a line the server is about to write may still be missing, so
// a test may have to ask again.
std::string VsftpdTestServer::log() const
{
    return work_.read("vsftpd.log");
}

std::size_t VsftpdTestServer::logCount(std::string_view what) const
{
    const std::string text = log();
    std::size_t n = 0;
    // Counts every position where the text starts, overlapping ones included, as the search
    // resumes one character further on.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace orv::testing
