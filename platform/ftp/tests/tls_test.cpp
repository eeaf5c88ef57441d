// FTP over TLS against real servers (vsftpd, pure-ftpd, proftpd): forced
// TLS, and data connections that must resume the command connection's TLS
// session (vsftpd, proftpd). Certificates the system does not trust, the
// trusted authorities read once, a server that takes only TLS 1.3.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/ftp/ftpsession.h"
#include "platform/ftp/tests/tlsftpserver.h"
#include "platform/testsupport/tempdir.h"

using namespace orv::ftp;
using orv::testing::TlsFtpTestServer;
using Program = TlsFtpTestServer::Program;
using ServerCertificate = TlsFtpTestServer::Certificate;
namespace fs = std::filesystem;

namespace {

#define SKIP_WITHOUT(program)                                                          \
    if (const std::string why = TlsFtpTestServer::unavailable(program); !why.empty()) \
    GTEST_SKIP() << why
#define SKIP_WITHOUT_VSFTPD() SKIP_WITHOUT(Program::Vsftpd)

Options at(const TlsFtpTestServer& server)
{
    Options o;
    o.port = server.port();
    o.requireTls = true;
    return o;
}

// Bytes that differ from file to file, some of them large.
std::string contentOf(int folder, int file)
{
    std::string out = "folder " + std::to_string(folder) + " file " + std::to_string(file) + "\n";
    const size_t size = file % 10 == 0 ? 200 * 1024 : 100 + size_t(file) * 37;
    while (out.size() < size)
        out += char('a' + (out.size() * 7 + size_t(file) + size_t(folder)) % 26);
    return out;
}

}  // namespace

// Every data connection resumes the command connection's TLS session and
// every upload arrives whole, over one logon, with each server: over TLS 1.3
// vsftpd and proftpd refused the second or a later data connection ("522
// SSL connection failed: session reuse required", "client did not reuse TLS
// session") or lost the end of a larger file ("426 Failure reading network
// stream").
class FtpTlsServers : public ::testing::TestWithParam<Program> {};

namespace orv::testing {
void PrintTo(TlsFtpTestServer::Program program, std::ostream* out)
{
    *out << TlsFtpTestServer::name(program);
}
}  // namespace orv::testing

TEST_P(FtpTlsServers, TreeUploadArrivesWholeOverOneLogon)
{
    SKIP_WITHOUT(GetParam());
    TlsFtpTestServer server(GetParam());
    orv::testing::TempDir local;
    constexpr int Folders = 12, FilesEach = 25;
    for (int d = 0; d < Folders; ++d)
        for (int f = 0; f < FilesEach; ++f)
            local.write("d" + std::to_string(d) + "/f" + std::to_string(f) + ".htm", contentOf(d, f));

    Options o = at(server);
    o.caFile = server.caFile();
    FtpSession s(o);
    ASSERT_EQ(s.connect("127.0.0.1", server.user(), server.password()), "/");
    ASSERT_TRUE(s.secured());
    int sent = 0;
    for (int d = 0; d < Folders; ++d) {
        const std::string folder = "d" + std::to_string(d);
        s.setCurrentDirectory("/up");
        s.makeDirectory(folder);
        s.setCurrentDirectory(folder);
        for (int f = 0; f < FilesEach; ++f) {
            const std::string name = "f" + std::to_string(f) + ".htm";
            ASSERT_NO_THROW(s.putFile((local.path() / folder / name).string(), name))
                << folder << "/" << name << " after " << sent << " files\n"
                << s.lastResponse().text << "\n"
                << server.log().substr(server.log().size() > 3000 ? server.log().size() - 3000 : 0);
            ++sent;
        }
    }
    s.setCurrentDirectory("/up/d3");
    EXPECT_EQ(s.list().size(), size_t(FilesEach)) << "a listing resumes the session too";
    s.close();

    int onServer = 0, same = 0;
    for (const auto& e : fs::recursive_directory_iterator(server.uploads()))
        if (e.is_regular_file())
            ++onServer;
    for (int d = 0; d < Folders; ++d)
        for (int f = 0; f < FilesEach; ++f)
            if (server.uploaded("d" + std::to_string(d) + "/f" + std::to_string(f) + ".htm") == contentOf(d, f))
                ++same;
    EXPECT_EQ(sent, Folders * FilesEach);
    EXPECT_EQ(onServer, Folders * FilesEach) << "no temporary file left";
    EXPECT_EQ(same, Folders * FilesEach) << "byte for byte";
    EXPECT_EQ(server.logons(), 1u) << "one logon";
    switch (GetParam()) {
    case Program::Vsftpd:
        EXPECT_EQ(server.logCount("OK UPLOAD"), size_t(Folders * FilesEach));
        EXPECT_EQ(server.logCount("session reuse required"), 0u);
        EXPECT_EQ(server.logCount("not reused"), 1u) << "only the command connection's own handshake";
        EXPECT_EQ(server.logCount("TLSv1.3"), 0u);
        break;
    case Program::ProFtpd:
        // The renames onto the targets and the listing, each accepted.
        EXPECT_EQ(server.logCount("RNTO "), size_t(Folders * FilesEach));
        EXPECT_EQ(server.logCount("client did not reuse TLS session"), 0u);
        EXPECT_EQ(server.logCount("client reused TLS session for data connection"), size_t(Folders * FilesEach + 1));
        break;
    case Program::PureFtpd:
        EXPECT_EQ(server.logCount(" U "), size_t(Folders * FilesEach)) << "files received";
        break;
    }
    std::cout << "[ " << TlsFtpTestServer::name(GetParam()) << ": sent " << sent << " files, " << onServer
              << " on the server, " << same << " equal byte for byte; logons: " << server.logons() << " ]\n";
}

INSTANTIATE_TEST_SUITE_P(FtpTls, FtpTlsServers, ::testing::Values(Program::Vsftpd, Program::PureFtpd, Program::ProFtpd),
                         [](const auto& param) {
                             std::string n = TlsFtpTestServer::name(param.param);
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

// A certificate the system does not trust: the logon stops after AUTH TLS
// and tells the certificate; its fingerprint, once trusted, lets the same
// certificate through, and only that one.
TEST(FtpTls, UntrustedCertificateIsToldAndCanBeTrusted)
{
    SKIP_WITHOUT_VSFTPD();
    orv::testing::TempDir local;
    local.write("page.htm", "a page sent over TLS");
    std::string firstPrint;
    {
        TlsFtpTestServer server(Program::Vsftpd, ServerCertificate::SelfSigned);
        FtpSession s(at(server));
        try {
            s.connect("127.0.0.1", "anonymous", "guest@");
            FAIL() << "a self-signed certificate was accepted";
        } catch (const UntrustedCertificate& e) {
            const Certificate& c = e.certificate();
            EXPECT_EQ(e.number(), CertificateFailed);
            EXPECT_EQ(c.subject, "O = Orvanta Test, CN = self-signed.test");
            EXPECT_EQ(c.issuer, c.subject);
            EXPECT_TRUE(sameFingerprint(c.sha256, server.fingerprint())) << c.sha256 << " " << server.fingerprint();
            EXPECT_EQ(c.sha256.size(), 95u);
            EXPECT_EQ(c.problem, "self-signed certificate");
            EXPECT_TRUE(c.validFrom.ends_with(" UTC") && c.validUntil > c.validFrom) << c.validFrom << c.validUntil;
            firstPrint = c.sha256;
        }
        EXPECT_FALSE(s.isOpen());
        EXPECT_EQ(server.logCount("USER"), 0u) << server.log();
        EXPECT_EQ(server.logCount("PASS"), 0u) << server.log();

        Options o = at(server);
        o.trustedCertificate = firstPrint;
        FtpSession trusted(o);
        trusted.connect("127.0.0.1", "anonymous", "guest@");
        trusted.setCurrentDirectory("/up");
        trusted.putFile((local.path() / "page.htm").string(), "page.htm");
        EXPECT_EQ(server.uploaded("page.htm"), "a page sent over TLS");
    }
    // The host shows another certificate: the old fingerprint lets nothing
    // through.
    TlsFtpTestServer changed(Program::Vsftpd, ServerCertificate::SelfSigned);
    Options o = at(changed);
    o.trustedCertificate = firstPrint;
    FtpSession s(o);
    try {
        s.connect("127.0.0.1", "anonymous", "guest@");
        FAIL() << "a changed certificate was accepted";
    } catch (const UntrustedCertificate& e) {
        EXPECT_TRUE(sameFingerprint(e.certificate().sha256, changed.fingerprint()));
        EXPECT_FALSE(sameFingerprint(e.certificate().sha256, firstPrint));
    }
    EXPECT_EQ(changed.logCount("USER"), 0u) << changed.log();
}

// The host name is still checked although the library leaves it to OpenSSL:
// a certificate from a trusted authority for another name is not trusted.
TEST(FtpTls, CertificateForAnotherNameIsNotTrusted)
{
    SKIP_WITHOUT_VSFTPD();
    TlsFtpTestServer server(Program::Vsftpd, ServerCertificate::OtherName);
    Options o = at(server);
    o.caFile = server.caFile();
    FtpSession s(o);
    try {
        s.connect("127.0.0.1", "anonymous", "guest@");
        FAIL() << "a certificate for another name was accepted";
    } catch (const UntrustedCertificate& e) {
        EXPECT_EQ(e.certificate().problem, "IP address mismatch");
        EXPECT_EQ(e.certificate().issuer, "CN = Orvanta test authority");
    }
    EXPECT_EQ(server.logCount("USER"), 0u) << server.log();
}

TEST(FtpTls, Fingerprints)
{
    EXPECT_TRUE(sameFingerprint("AB:cd:01", "ab cd 01"));
    EXPECT_FALSE(sameFingerprint("AB:CD:01", "AB:CD:02"));
    EXPECT_FALSE(sameFingerprint("", ""));
}

// A server that takes only TLS 1.3 is told as such, not as a certificate
// failure, and gets nothing but AUTH TLS; a certificate failure stays one.
TEST(FtpTls, ServerTakingOnlyTls13IsToldApart)
{
    SKIP_WITHOUT(Program::ProFtpd);
    TlsFtpTestServer server(Program::ProFtpd, ServerCertificate::FromAuthority,
                            TlsFtpTestServer::Versions::OnlyTls13);
    Options o = at(server);
    o.caFile = server.caFile();
    FtpSession s(o);
    try {
        s.connect("127.0.0.1", server.user(), server.password());
        FAIL() << "a TLS 1.3 logon went through";
    } catch (const OnlyNewerTls& e) {
        EXPECT_EQ(e.number(), SecureChannelRefused);
    } catch (const Error& e) {
        FAIL() << e.number() << " " << e.what();
    }
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(server.logCount("USER"), 0u) << server.log();
    EXPECT_EQ(server.logCount("PASS"), 0u) << server.log();

    // With a certificate nobody trusts the answer is the same: the version
    // fails before any certificate is shown.
    TlsFtpTestServer selfSigned(Program::ProFtpd, ServerCertificate::SelfSigned,
                                TlsFtpTestServer::Versions::OnlyTls13);
    FtpSession other(at(selfSigned));
    EXPECT_THROW(other.connect("127.0.0.1", selfSigned.user(), selfSigned.password()), OnlyNewerTls);
    EXPECT_EQ(selfSigned.logCount("USER"), 0u) << selfSigned.log();
}

// The trusted authorities are read once per logon, not once per connection:
// with the system's store (here a copy of it with the test authority added,
// as large as a real host's) that read cost about 20 ms a file. Both ways a
// certificate is trusted read the store: through the authority and through
// the author's fingerprint.
TEST(FtpTls, TrustedAuthoritiesAreReadOncePerLogon)
{
    SKIP_WITHOUT_VSFTPD();
    struct Case {
        const char* name;
        ServerCertificate certificate;
    };
    for (const Case& c : {Case{"authority", ServerCertificate::FromAuthority},
                          Case{"fingerprint", ServerCertificate::SelfSigned}}) {
        SCOPED_TRACE(c.name);
        TlsFtpTestServer server(Program::Vsftpd, c.certificate);
        orv::testing::TempDir local;
        std::ifstream system("/etc/ssl/certs/ca-certificates.crt");
        std::string store(std::istreambuf_iterator<char>(system), {});
        if (c.certificate == ServerCertificate::FromAuthority) {
            std::ifstream in(server.caFile());
            store.append(std::istreambuf_iterator<char>(in), {});
        }
        const fs::path storeFile = local.write("store.pem", store);
        constexpr int Files = 20;
        for (int f = 0; f < Files; ++f)
            local.write("f" + std::to_string(f) + ".htm", contentOf(0, f));

        const int watch = ::inotify_init1(IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        // Closes too: identical events in a row would be told as one.
        ASSERT_GE(::inotify_add_watch(watch, storeFile.c_str(), IN_OPEN | IN_CLOSE), 0);
        Options o = at(server);
        o.caFile = storeFile.string();
        if (c.certificate == ServerCertificate::SelfSigned)
            o.trustedCertificate = server.fingerprint();
        FtpSession s(o);
        s.connect("127.0.0.1", server.user(), server.password());
        s.setCurrentDirectory("/up");
        for (int f = 0; f < Files; ++f)
            s.putFile((local.path() / ("f" + std::to_string(f) + ".htm")).string(), "f" + std::to_string(f) + ".htm");
        EXPECT_EQ(s.list().size(), size_t(Files));
        s.close();

        int opens = 0;
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                opens += (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ? 1 : 0;
        ::close(watch);
        EXPECT_EQ(opens, 1) << "reads of the store for " << Files << " files and a listing";
        EXPECT_EQ(server.uploaded("f7.htm"), contentOf(0, 7));
        EXPECT_EQ(server.logons(), 1u);
    }
}
