#pragma once

// A real vsftpd for tests: the Debian server run as a child process on
// 127.0.0.1, a free port, with its configuration, certificates, anonymous
// root and log in a temporary folder. TLS is forced for the logon and the
// data, and data connections must resume the command connection's TLS
// session (vsftpd's default require_ssl_reuse=YES). Anonymous logons
// ("anonymous", any password) write below "/up". Nothing of the machine is
// changed; vsftpd needs root (it chroots) and its package's "ftp" account.
// The constructor returns once the server accepts connections; the
// destructor stops it.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

#include "platform/testsupport/tempdir.h"

namespace orv::testing {

class VsftpdTestServer {
public:
    enum class Certificate {
        FromAuthority,  // signed by the test's own authority (caFile), for 127.0.0.1
        SelfSigned,     // its own issuer, trusted by nobody
        OtherName,      // signed by the test's authority, for another host name
    };

    // Empty when the server can run here, else why not (for GTEST_SKIP).
    static std::string unavailable();

    explicit VsftpdTestServer(Certificate certificate = Certificate::FromAuthority);
    ~VsftpdTestServer();
    VsftpdTestServer(const VsftpdTestServer&) = delete;
    VsftpdTestServer& operator=(const VsftpdTestServer&) = delete;

    int port() const { return port_; }
    // The folder that the server path "/up" is.
    std::filesystem::path uploads() const;
    // The bytes of a file below "/up" ("" when there is none).
    std::string uploaded(const std::string& relative) const;
    // The test authority (FromAuthority and OtherName).
    std::string caFile() const;
    // SHA-256 fingerprint of the server's certificate, as openssl prints it.
    std::string fingerprint() const { return fingerprint_; }
    // The server's log: every command and reply, and one line per TLS
    // handshake ("SSL version: TLSv1.3, ..., reused").
    std::string log() const;
    std::size_t logCount(std::string_view what) const;
    void stop();

private:
    TempDir work_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string fingerprint_;
};

// Runs a program (an argument vector, no shell) to its end; its standard
// output, or an exception when it fails.
std::string runProgram(const std::vector<std::string>& args);

}  // namespace orv::testing
