// A re-published sample catalogue uploaded again to real servers: the
// upload sends exactly the files whose bytes the publish changed (counted
// against a snapshot of the tree), and nothing after a publish that
// changed nothing.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "authoring/app/sample/samplecatalogue.h"
#include "authoring/upload/tests/samplerepublish.h"
#include "authoring/upload/uploadengine.h"
#include "platform/dao/database.h"
#include "platform/ftp/tests/ftpserver.h"
#include "platform/ftp/tests/tlsftpserver.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

namespace orv::upload {
namespace {

namespace fs = std::filesystem;
using orv::testing::FtpTestServer;
using orv::testing::TempDir;
using orv::testing::TlsFtpTestServer;
using republish::sentByUpload;
using republish::snapshotTree;
using republish::toSend;

// Every file's date two hours back: the sample as it was when it was
// published a while before.
void backdate(const fs::path& root)
{
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            fs::last_write_time(e.path(), e.last_write_time() - std::chrono::hours(2));
}

enum class Server { Pyftpdlib, Vsftpd };

class RepublishUpload : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        if (GetParam() == Server::Vsftpd) {
            if (const std::string why = TlsFtpTestServer::unavailable(); !why.empty())
                GTEST_SKIP() << why;
            tls = std::make_unique<TlsFtpTestServer>();
            session = std::make_unique<ftp::FtpSession>(orv::testing::secureOptions(*tls));
            session->connect("127.0.0.1", tls->user(), tls->password());
        } else {
            plain = std::make_unique<FtpTestServer>();
            fs::create_directories(plain->root() / "up");
            ftp::Options o;
            o.port = plain->port();
            session = std::make_unique<ftp::FtpSession>(o);
            session->connect("127.0.0.1", plain->setup().user, plain->setup().password);
        }
        host.db = dao::Database::create(paths::join(data.windowsPath(), "history.mdb"), dao::defaultConnect());
        folder = data.path() / "sample";
        app::sample::makeSampleCatalogue(folder, {.items = 60});
    }

    // A run that stops is told with the session's last reply and the end of
    // the server's own log, where what went wrong on the line shows.
    std::set<std::string> upload()
    {
        try {
            return republish::uploadSample(*session, host, folder, "/up");
        } catch (const std::exception& e) {
            std::string log = tls ? tls->log() : std::string();
            size_t from = log.size();
            for (int lines = 0; from > 0 && lines < 40; ++lines) {
                const size_t before = log.rfind('\n', from - 1);
                from = before == std::string::npos ? 0 : before;
            }
            ADD_FAILURE() << "the upload stopped: " << e.what() << "\nthe session's last reply: "
                          << session->lastResponse().text << "\nthe server's log ends:\n"
                          << log.substr(from);
            throw;
        }
    }

    // Every file the upload sends is on the server with the local bytes.
    void expectServerHoldsTheTree(const republish::TreeSnapshot& local)
    {
        const fs::path there = (tls ? tls->uploads() : plain->root() / "up") / "sample";
        for (const auto& [name, digest] : local) {
            if (!sentByUpload(name))
                continue;
            std::string lower = name;
            for (char& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            std::ifstream in(there / lower, std::ios::binary);
            std::ifstream mine(folder / name, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
                      std::string(std::istreambuf_iterator<char>(mine), {}))
                << name;
        }
    }

    TempDir data;
    fs::path folder;
    std::unique_ptr<FtpTestServer> plain;
    std::unique_ptr<TlsFtpTestServer> tls;
    std::unique_ptr<ftp::FtpSession> session;
    republish::QuietHost host;
};

TEST_P(RepublishUpload, SendsTheFilesWhoseBytesChanged)
{
    republish::OpenedSample sample(folder);
    backdate(folder);
    const std::set<std::string> first = upload();
    const republish::TreeSnapshot published = snapshotTree(folder);
    EXPECT_EQ(first, toSend({}, published));

    const std::set<fs::path> pictures = sample.changeItems(10);
    sample.publish();
    const republish::TreeSnapshot changed = snapshotTree(folder);
    const std::set<std::string> expected = toSend(published, changed);
    // The pictures, the price table and the item lists of the changed
    // short descriptions: a few of the hundreds of files.
    for (const fs::path& picture : pictures)
        EXPECT_TRUE(expected.count(picture.lexically_relative(folder).generic_string())) << picture;
    EXPECT_TRUE(expected.count("FlatFileDb/tblProductPrice.tbl"));
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [](const std::string& f) { return f.starts_with("Searches/Products/"); }));
    EXPECT_LT(expected.size(), first.size() / 20);
    EXPECT_EQ(upload(), expected);
    expectServerHoldsTheTree(changed);

    // A publish that changes nothing: nothing to send. (The dates put back
    // first, so that a file written again within the same second as before
    // could not pass unseen.)
    backdate(folder);
    upload();
    sample.publish();
    EXPECT_EQ(toSend(changed, snapshotTree(folder)), std::set<std::string>{});
    EXPECT_EQ(upload(), std::set<std::string>{});
    expectServerHoldsTheTree(changed);
}

INSTANTIATE_TEST_SUITE_P(Servers, RepublishUpload, ::testing::Values(Server::Pyftpdlib, Server::Vsftpd),
                         [](const auto& server) { return server.param == Server::Vsftpd ? "vsftpd" : "pyftpdlib"; });

}  // namespace
}  // namespace orv::upload
