#pragma once

// Real FTP-over-TLS servers for tests: the Debian vsftpd, pure-ftpd or
// proftpd run as a child process on 127.0.0.1, a free port, with its
// configuration, certificates, root and logs in a temporary folder. TLS is
// forced for the logon and the data, and data connections must resume the
// command connection's TLS session (vsftpd's and proftpd's default; pure-ftpd
// does not ask). Logons (`user()`, `password()`) write below "/up". Nothing
// of the machine is changed; the servers need root (they chroot) and the
// "ftp" account that the vsftpd package makes. pure-ftpd and proftpd are
// the Debian packages' programs unpacked below ThirdPartyServers (their
// packages cannot be installed beside vsftpd's; tools/deps.sh unpacks
// them). The constructor returns once the server accepts connections; the
// destructor stops it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

#include "platform/testsupport/tempdir.h"

namespace orv::testing {

inline constexpr const char* ThirdPartyServers = "/opt/orvanta-ftpd";

class TlsFtpTestServer {
public:
    enum class Program { Vsftpd, PureFtpd, ProFtpd };
    enum class Certificate {
        FromAuthority,  // signed by the test's own authority (caFile), for 127.0.0.1
        SelfSigned,     // its own issuer, trusted by nobody
        OtherName,      // signed by the test's authority, for another host name
    };
    enum class Versions {
        Usual,         // TLS 1.2 and 1.3
        OnlyTls13,     // nothing older than TLS 1.3 (proftpd)
    };

    // Empty when the server can run here, else why not (for GTEST_SKIP).
    static std::string unavailable(Program program = Program::Vsftpd);
    static const char* name(Program program);

    // With `diskBytes`, "/up" is a memory file system of that size (mounted
    // in a mount namespace of the server's own, so nothing of the machine
    // changes): uploads past it find the disk full.
    explicit TlsFtpTestServer(Program program = Program::Vsftpd,
                              Certificate certificate = Certificate::FromAuthority,
                              Versions versions = Versions::Usual, std::uint64_t diskBytes = 0);
    ~TlsFtpTestServer();
    TlsFtpTestServer(const TlsFtpTestServer&) = delete;
    TlsFtpTestServer& operator=(const TlsFtpTestServer&) = delete;

    Program program() const { return program_; }
    int port() const { return port_; }
    std::string user() const;
    std::string password() const;
    // The folder that the server path "/up" is (seen through the server's
    // mount namespace with `diskBytes`).
    std::filesystem::path uploads() const;
    // The bytes of a file below "/up" ("" when there is none).
    std::string uploaded(const std::string& relative) const;
    // The test authority (FromAuthority and OtherName).
    std::string caFile() const;
    // SHA-256 fingerprint of the server's certificate, as openssl prints it.
    std::string fingerprint() const { return fingerprint_; }
    // The server's log. vsftpd: every command and reply, and one line per
    // TLS handshake ("SSL version: TLSv1.3, ..., reused"); proftpd: every
    // command with its reply number, then its TLS log; pure-ftpd: one line
    // per file received, with the session that sent it.
    std::string log() const;
    std::size_t logCount(std::string_view what) const;
    // The logons the server accepted (vsftpd, proftpd), or for pure-ftpd
    // the sessions that sent files.
    std::size_t logons() const;
    void stop();

private:
    std::vector<std::string> commandLine(const std::string& cert, const std::string& key, Versions versions);

    Program program_;
    TempDir work_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string fingerprint_;
    std::uint64_t diskBytes_ = 0;
};

// Runs a program (an argument vector, no shell) to its end; its standard
// output, or an exception when it fails.
std::string runProgram(const std::vector<std::string>& args);

}  // namespace orv::testing
