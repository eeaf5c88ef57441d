/*
 * Starts one of three FTP daemons as a child process for a test, waits until it answers, and then
 * lets the test read back uploads and count events in the log. The constructor works in a fixed
 * order: folders, certificates made through runProgram, user files, then up to five rounds of
 * picking a port, building the command line for it and forking. pid_ tells whether a server runs:
 * the constructor sets it after the first accepted connection, stop() puts it back to -1, and
 * uploads() picks its path by it. The logs lie in the work_ folder, and log(), logCount() and
 * logons() read them afresh at each call.
 */
#include "platform/ftp/tests/tlsftpserver.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orv::testing {

namespace {

constexpr const char* Vsftpd = "/usr/sbin/vsftpd";
constexpr const char* OpenSsl = "/usr/bin/openssl";
// These strings are built during static initialisation, so no server may be created from the
// initialiser of a global in another file, where they could still be empty.
const std::string PureFtpd = std::string(ThirdPartyServers) + "/usr/sbin/pure-ftpd";
const std::string PurePw = std::string(ThirdPartyServers) + "/usr/bin/pure-pw";
const std::string ProFtpd = std::string(ThirdPartyServers) + "/usr/sbin/proftpd";
const std::string ProFtpdModules = std::string(ThirdPartyServers) + "/usr/lib/proftpd";
constexpr const char* TestUser = "tester";
// Holds a space on purpose of no quoting: runProgram hands it to openssl as one argument, since no
// shell splits it.
constexpr const char* TestPassword = "secret word";

// Binds to port 0 (left zero by a{}), so the kernel picks an unused port, and getsockname reads
// back which one. The socket is closed before the return so that the server can bind the port
// itself; until then another process may take it, which is why the constructor retries.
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

// Probes by making a real connection and closing it at once, so the server sees a short session
// without a logon. A failure to create the socket counts as "not yet", and the caller simply polls
// again.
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

// Replaces what the file held before. commandLine relies on this when a later attempt writes the
// same configuration file with another port.
void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// The first argument must be there and must be a path, because execve does not search PATH. The
// argument pointers refer to the strings in args, which outlive the child's use of them; the array
// is built before the fork so that the child needs no allocation before execve.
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
        // The program's error messages are dropped, so the exception below can name the helper but
        // not its reason.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(out[0]);
        ::close(out[1]);
        // An empty environment keeps settings of the caller, such as OPENSSL_CONF, from changing
        // what the helper does.
        char* env[] = {nullptr};
        ::execve(argv[0], argv.data(), env);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    // Read to the end before waiting: a child with more output than the pipe holds would block in
    // write and never exit. The end is seen only once no write end is open, hence the parent's
    // copy is closed first.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A failed execve arrives here as exit code 127, and a death by signal fails the WIFEXITED
    // test; both throw, and the text read so far is discarded.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the helper " + args.front() + " failed");
    return text;
}

const char* TlsFtpTestServer::name(Program program)
{
    switch (program) {
    case Program::Vsftpd:
        return "vsftpd";
    case Program::PureFtpd:
        return "pure-ftpd";
    case Program::ProFtpd:
        return "proftpd";
    }
    return "?";
}

// Reports the first obstacle found, so a later one shows up only after the earlier is removed. The
// "ftp" account is asked for with all three programs, because the logons of pure-ftpd and proftpd
// are mapped to its user and group ids too.
std::string TlsFtpTestServer::unavailable(Program program)
{
    const std::string binary = program == Program::Vsftpd     ? std::string(Vsftpd)
                               : program == Program::PureFtpd ? PureFtpd
                                                              : ProFtpd;
    if (::access(binary.c_str(), X_OK) != 0)
        return std::string(name(program)) + " is not installed (tools/deps.sh installs it)";
    if (program == Program::PureFtpd && ::access(PurePw.c_str(), X_OK) != 0)
        return "pure-pw is not installed (tools/deps.sh installs it)";
    if (::access(OpenSsl, X_OK) != 0)
        return "openssl is not installed";
    if (::geteuid() != 0)
        return std::string(name(program)) + " needs root";
    if (!::getpwnam("ftp"))
        return "the ftp account of the vsftpd package is missing";
    return {};
}

TlsFtpTestServer::TlsFtpTestServer(Program program, Certificate certificate, Versions versions,
                                   std::uint64_t diskBytes)
    : program_(program), diskBytes_(diskBytes)
{
    // Points to storage that getpwnam reuses. unavailable() looks up the same account, so the
    // entry stays right, but a look-up of another account must not come before the last use of ftp
    // in the retry loop below.
    const passwd* ftp = ::getpwnam("ftp");
    if (!unavailable(program).empty() || !ftp)
        throw std::runtime_error(std::string(name(program)) + " cannot run here: " + unavailable(program));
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
    if (certificate == Certificate::SelfSigned) {
        runProgram({OpenSsl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                    "7", "-subj", "/O=Orvanta Test/CN=self-signed.test", "-addext", "subjectAltName=IP:127.0.0.1"});
    } else {
        runProgram({OpenSsl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", ca, "-days",
                    "7", "-subj", "/CN=Orvanta test authority"});
        // The server's key and request, signed further down by the authority. With OtherName the
        // chain is as good as with FromAuthority and just the name differs, so a test can tell the
        // two checks apart.
        runProgram({OpenSsl, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", req, "-subj",
                    certificate == Certificate::OtherName ? "/CN=other.test" : "/CN=127.0.0.1"});
        writeFile(ext, certificate == Certificate::OtherName ? "subjectAltName=DNS:other.test\n"
                                                             : "subjectAltName=IP:127.0.0.1\n");
        // The alternative name has to come from the extension file, as this command does not take
        // it from the request by itself. -CAcreateserial makes the serial number file that a new
        // authority does not have yet.
        runProgram({OpenSsl, "x509", "-req", "-in", req, "-CA", ca, "-CAkey", caKey, "-CAcreateserial", "-out", cert,
                    "-days", "7", "-extfile", ext});
    }
    fingerprint_ = runProgram({OpenSsl, "x509", "-noout", "-fingerprint", "-sha256", "-in", cert});
    // Cuts the label off: "sha256 Fingerprint=AB:CD:EF" becomes "AB:CD:EF". Without a "=", npos +
    // 1 wraps to 0 and the whole text stays.
    fingerprint_ = fingerprint_.substr(fingerprint_.find('=') + 1);
    while (!fingerprint_.empty() && (fingerprint_.back() == '\n' || fingerprint_.back() == '\r'))
        fingerprint_.pop_back();

    // The logon of pure-ftpd and proftpd: one user of their own user files,
    // working as the ftp account, at home in "root" (its chroot).
    const std::string home = (w / "root").string();
    // -6 gives a salted SHA-512 crypt hash, the form that both user files below hold in place of
    // the password. The line end is cut off next, since it would split the user's line in two.
    const std::string hash = runProgram({OpenSsl, "passwd", "-6", TestPassword});
    const std::string crypted = hash.substr(0, hash.find('\n'));
    const std::string ids = std::to_string(ftp->pw_uid) + ":" + std::to_string(ftp->pw_gid);
    if (program == Program::PureFtpd) {
        // With user id 104 and group id 112 the line reads "tester:<hash>:104:112::<home>/./"
        // followed by empty fields for limits that are not set. mkdb turns this text into
        // users.pdb, the file that the -l option of the command line names, so both steps must
        // come before the server starts.
        writeFile(w / "users.txt", std::string(TestUser) + ":" + crypted + ":" + ids + "::" + home + "/./::::::::::::\n");
        runProgram({PurePw, "mkdb", (w / "users.pdb").string(), "-f", (w / "users.txt").string()});
    } else if (program == Program::ProFtpd) {
        // The seven fields of a passwd line: name, hash, user id, group id, an empty comment, home
        // and shell. The home is what "DefaultRoot ~" in the configuration locks the session into.
        writeFile(w / "users", std::string(TestUser) + ":" + crypted + ":" + ids + "::" + home + ":/bin/sh\n");
        // The work folder is open to others for reading, and proftpd refuses a user file that
        // everyone can read.
        fs::permissions(w / "users", fs::perms::owner_read | fs::perms::owner_write);
    }

    // A port taken between the probe and the server's bind makes it exit:
    // try again on another.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        // Must be set before commandLine, which reads port_ and writes it into the configuration
        // or the arguments.
        port_ = freePort();
        const std::vector<std::string> args = commandLine(cert, key, versions);
        const std::string upFolder = (work_.path() / "root/up").string();
        // For 1048576 bytes this gives "size=1048576,mode=0755,uid=104,gid=112" with the ids of
        // the example above. The ids are needed again here because the mount hides the folder that
        // was given to the ftp account with chown.
        const std::string tmpfsOptions = "size=" + std::to_string(diskBytes_) + ",mode=0755,uid=" +
                                    std::to_string(ftp->pw_uid) + ",gid=" + std::to_string(ftp->pw_gid);
        const pid_t pid = ::fork();
        if (pid < 0)
            throw std::runtime_error("fork");
        // Child and parent both call setpgid, so the group exists whichever of them runs first.
        // The kills by -pid here and in stop() depend on the server leading a group of its own;
        // without it they would miss the session processes.
        if (pid == 0) {
            ::setpgid(0, 0);
            // The private remount has to come before the tmpfs mount, or the mount could spread
            // back to the machine's namespace. A failure ends the child with 126, which the parent
            // treats like a server that exits early.
            if (diskBytes_ > 0) {
                // A full disk of the server's own: a small memory file
                // system over "/up", in a mount namespace of its own.
                if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    ::mount("tmpfs", upFolder.c_str(), "tmpfs", 0, tmpfsOptions.c_str()) != 0)
                    ::_exit(126);
            }
            // Opened for reading and writing, as the one descriptor serves as input and as both
            // outputs.
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            char* env[] = {nullptr};
            ::execve(argv[0], argv.data(), env);
            ::_exit(127);
        }
        ::setpgid(pid, pid);
        // Wait until it listens or exits; a busy machine may be slow.
        bool up = false;
        // 1200 rounds with a pause of 100 ms make about 120 seconds for one attempt, plus the time
        // of the probes.
        for (int i = 0; i < 1200 && !up; ++i) {
            int status = 0;
            // WNOHANG returns 0 while the child lives and its pid once it has exited. Leaving with
            // up still false leads to the next attempt on a new port.
            if (::waitpid(pid, &status, WNOHANG) == pid)
                break;
            up = accepts(port_);
            if (!up)
                ::poll(nullptr, 0, 100);
        }
        if (up) {
            // Set only for a server that has accepted a connection, which also ends the retry
            // loop. If the constructor throws, the destructor does not run, so a child that never
            // came up is killed and collected right here.
            pid_ = pid;
        } else {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    if (pid_ < 0)
        throw std::runtime_error(std::string(name(program)) + " did not start");
}

// Returns the program's path and its arguments, and for vsftpd and proftpd first writes the
// configuration file they are pointed to. Each server has to stay in the foreground
// (background=NO, -n): if it detached itself, the constructor would take the exit of the first
// process for a failed start, and pid_ would not be the listener. versions has an effect with
// proftpd alone.
std::vector<std::string> TlsFtpTestServer::commandLine(const std::string& cert, const std::string& key,
                                                      Versions versions)
{
    const fs::path w = work_.path();
    const std::string root = (w / "root").string();
    std::ostringstream c;
    switch (program_) {
    case Program::Vsftpd:
        // The log settings belong together: the protocol lines that logCount() and logons() search
        // reach vsftpd_log_file only with xferlog_std_format=NO. The folder "empty" for
        // secure_chroot_dir was made by the constructor.
        c << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port_ << "\n"
          << "background=NO\nrun_as_launching_user=NO\n"
          << "anonymous_enable=YES\nlocal_enable=NO\n"
          << "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
          << "anon_other_write_enable=YES\nanon_umask=022\n"
          << "anon_root=" << root << "\nftp_username=ftp\n"
          << "secure_chroot_dir=" << (w / "empty").string() << "\n"
          << "seccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
          << "pasv_enable=YES\npasv_address=127.0.0.1\nport_enable=YES\n"
          << "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n"
          << "require_ssl_reuse=YES\ndebug_ssl=YES\n"
          << "rsa_cert_file=" << cert << "\nrsa_private_key_file=" << key << "\n"
          << "xferlog_enable=YES\nxferlog_std_format=NO\nlog_ftp_protocol=YES\ndual_log_enable=NO\n"
          << "vsftpd_log_file=" << (w / "vsftpd.log").string() << "\n";
        writeFile(w / "vsftpd.conf", c.str());
        return {Vsftpd, (w / "vsftpd.conf").string()};
    case Program::PureFtpd:
        // -Y 2: TLS required for the logon and the data; -A: everyone
        // chrooted; -E: no anonymous logons; -H: no name look-ups; -O: a
        // line per file received.
        return {PureFtpd, "-S", "127.0.0.1," + std::to_string(port_), "-l", "puredb:" + (w / "users.pdb").string(),
                "-Y", "2", "-2", cert + "," + key, "-A", "-E", "-H", "-O", "stats:" + (w / "files.log").string()};
    case Program::ProFtpd:
        // The run files and logs are all directed into the work folder, away from the system's
        // places. The format "%m %J %s" writes command, arguments and reply code, so an accepted
        // password appears as "PASS (hidden) 230", the text that logons() counts; change the two
        // together.
        c << "ServerType standalone\nDefaultServer on\nPort " << port_ << "\n"
          << "DefaultAddress 127.0.0.1\nSocketBindTight on\nUseIPv6 off\n"
          << "User nobody\nGroup nogroup\n"
          << "ModulePath " << ProFtpdModules << "\nLoadModule mod_tls.c\n"
          << "PidFile " << (w / "proftpd.pid").string() << "\n"
          << "ScoreboardFile " << (w / "proftpd.scoreboard").string() << "\n"
          << "DelayTable " << (w / "proftpd.delay").string() << "\n"
          << "WtmpLog off\nUseReverseDNS off\n"
          << "SystemLog " << (w / "system.log").string() << "\n"
          << "LogFormat commands \"%m %J %s\"\n"
          << "ExtendedLog " << (w / "commands.log").string() << " ALL commands\n"
          << "AuthUserFile " << (w / "users").string() << "\nAuthOrder mod_auth_file.c\n"
          << "RequireValidShell off\nDefaultRoot ~\nUmask 022\nAllowOverwrite on\n"
          << "TLSEngine on\nTLSRequired on\n"
          << "TLSProtocol " << (versions == Versions::OnlyTls13 ? "TLSv1.3" : "TLSv1.2 TLSv1.3") << "\n"
          << "TLSRSACertificateFile " << cert << "\nTLSRSACertificateKeyFile " << key << "\n"
          << "TLSLog " << (w / "tls.log").string() << "\nTLSVerifyClient off\n";
        writeFile(w / "proftpd.conf", c.str());
        return {ProFtpd, "-n", "-q", "-c", (w / "proftpd.conf").string()};
    }
    return {};
}

TlsFtpTestServer::~TlsFtpTestServer()
{
    stop();
}

// May be called more than once: with pid_ at -1 it does nothing, so the destructor can follow an
// explicit call. The logs stay readable afterwards, but with diskBytes_ the uploads go away with
// the server's mount namespace and must be read before.
void TlsFtpTestServer::stop()
{
    if (pid_ > 0) {
        // The listener and the processes that serve its sessions.
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

fs::path TlsFtpTestServer::uploads() const
{
    // The memory file system is visible only inside the server's namespace, which /proc/<pid>/root
    // leads into. With pid 4711 and the work folder /tmp/x the result is
    // /proc/4711/root/tmp/x/root/up. relative_path() drops the leading slash; joined with an
    // absolute path, the /proc part would be thrown away.
    if (diskBytes_ > 0 && pid_ > 0)
        return fs::path("/proc/" + std::to_string(pid_) + "/root") / (work_.path() / "root/up").relative_path();
    return work_.path() / "root/up";
}

// A missing file and an empty one both give "", so a test that must tell them apart has to look
// for the file below uploads().
std::string TlsFtpTestServer::uploaded(const std::string& relative) const
{
    std::ifstream in(uploads() / relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TlsFtpTestServer::caFile() const
{
    return (work_.path() / "ca.pem").string();
}

std::string TlsFtpTestServer::log() const
{
    // A log that the server has not created yet counts as empty, so tests can poll for a line from
    // the start.
    auto read = [&](const char* name) { return fs::exists(work_.path() / name) ? work_.read(name) : std::string(); };
    switch (program_) {
    case Program::Vsftpd:
        return read("vsftpd.log");
    case Program::PureFtpd:
        return read("files.log");
    case Program::ProFtpd:
        // The two logs are joined, so logCount() finds matches from either, and the order of the
        // text is not the order in time.
        return read("commands.log") + read("tls.log");
    }
    return {};
}

// vsftpd and proftpd are counted by the log line of an accepted logon. The pure-ftpd log has lines
// for received files alone, so there a session without an upload is not counted, and one with
// several counts once.
std::size_t TlsFtpTestServer::logons() const
{
    switch (program_) {
    case Program::Vsftpd:
        return logCount("OK LOGIN");
    case Program::ProFtpd:
        return logCount("PASS (hidden) 230");
    case Program::PureFtpd:
        break;
    }
    // "<time> <session> <user> <address> U <size> <seconds> <file>"
    std::set<std::string> sessions;
    std::istringstream lines(log());
    // Takes the first two words of a line and skips the rest with getline, which also keeps blanks
    // in file names from shifting the fields. Three lines with the sessions a, a and b give 2.
    for (std::string time, session, rest; lines >> time >> session && std::getline(lines, rest);)
        sessions.insert(session);
    return sessions.size();
}

// Has to match the logons set up above: vsftpd is configured for anonymous sessions and no local
// users, while the other two know the single user of their own file.
std::string TlsFtpTestServer::user() const
{
    return program_ == Program::Vsftpd ? "anonymous" : TestUser;
}

std::string TlsFtpTestServer::password() const
{
    return program_ == Program::Vsftpd ? "guest@" : TestPassword;
}

std::size_t TlsFtpTestServer::logCount(std::string_view what) const
{
    const std::string text = log();
    std::size_t n = 0;
    // Moves on by one character after a match, so overlapping matches count: "aa" is found twice
    // in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace orv::testing
