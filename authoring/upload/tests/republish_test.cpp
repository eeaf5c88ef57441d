// A re-published sample catalogue uploaded again to real servers: the
// upload sends exactly the files whose bytes the publish changed (counted
// against a snapshot of the tree), and nothing after a publish that
// changed nothing.

#include <algorithm>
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
using testing::changedFiles;
using testing::snapshotTree;

// The upload window's part; the history goes to a database of its own.
struct Host : EngineHost {
    dao::Database db;
    std::string path;
    std::vector<std::string> messages;
    void progress(const std::string&) override {}
    void yield() override {}
    bool checkFilesOnSite() override { return false; }
    dao::Database& historyDb() override { return db; }
    std::string& currentInetPath() override { return path; }
    void message(const std::string& text) override { messages.push_back(text); }
};

// The session as a RemoteSite that notes the local file of every put.
struct NotingSite : SessionSite {
    using SessionSite::SessionSite;
    std::set<std::string> sent;  // native local paths
    void putFile(const std::string& localPath, const std::string& remoteName) override
    {
        sent.insert(localPath);
        SessionSite::putFile(localPath, remoteName);
    }
};

// True for a file of the catalogue folder that "Upload / Update All" and
// "Copy Keyword Search Files" send (the top folder's pages and pictures, the
// walked tree, the search database).
bool uploaded(const std::string& relative)
{
    const fs::path p(relative);
    const std::string name = p.filename().string();
    if (IsBackupFile(name))
        return false;
    auto it = p.begin();
    if (std::next(it) == p.end()) {
        const std::string ext = p.extension().string();
        return ext == ".htm" || ext == ".jpg";
    }
    if (it->string() == "FlatFileDb")
        return std::next(it, 2) == p.end();
    for (; std::next(it) != p.end(); ++it)
        if (SkippedByTreeWalk(it->string()))
            return false;
    return true;
}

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
            ftp::Options o;
            o.port = tls->port();
            o.requireTls = true;
            o.caFile = tls->caFile();
            session = std::make_unique<ftp::FtpSession>(o);
            session->connect("127.0.0.1", tls->user(), tls->password());
            remote = "/up";
        } else {
            plain = std::make_unique<FtpTestServer>();
            fs::create_directories(plain->root() / "up");
            ftp::Options o;
            o.port = plain->port();
            session = std::make_unique<ftp::FtpSession>(o);
            session->connect("127.0.0.1", plain->setup().user, plain->setup().password);
            remote = "/up";
        }
        host.db = dao::Database::create(paths::join(data.windowsPath(), "history.mdb"), dao::defaultConnect());
        CopyDirID() = 1;
        CancelCopy() = false;
        folder = data.path() / "sample";
        app::sample::makeSampleCatalogue(folder, {.items = 60});
    }

    fs::path serverFolder() const
    {
        return (tls ? tls->uploads() : plain->root() / "up") / "sample";
    }

    // "Upload / Update All", then "Copy Keyword Search Files", of the whole
    // catalogue into /up/sample; the local files sent, relative to the
    // catalogue folder.
    std::set<std::string> upload()
    {
        NotingSite site(*session);
        {
            UploadEngine engine(site, host);
            const std::string local = paths::withTrailingSeparator(paths::fromNative(folder.string()));
            engine.ResetCopyFlags(host.db, "", 0);
            EXPECT_TRUE(engine.EnterRemoteDirectory(remote, "sample"));
            EXPECT_TRUE(engine.CopyFileGroup(local, "*.htm", false));
            EXPECT_TRUE(engine.CopyFileGroup(local, "*.jpg", false));
            EXPECT_TRUE(engine.CopyDirectoryTree(remote + "/sample", local));
            engine.DeleteRemovedFiles(remote + "/sample");
            engine.ResetCopyFlags(host.db, "", 1);
            EXPECT_TRUE(engine.EnterRemoteDirectory(remote, "sample"));
            EXPECT_TRUE(engine.EnterRemoteDirectory(remote + "/sample", "flatfiledb"));
            EXPECT_TRUE(engine.CopyFileGroup(local + "FlatFileDb/", "*.*", true));
            engine.DeleteRemovedFiles(remote + "/sample");
        }
        EXPECT_TRUE(host.messages.empty()) << ::testing::PrintToString(host.messages);
        std::set<std::string> out;
        for (const std::string& native : site.sent)
            out.insert(fs::path(native).lexically_relative(folder).generic_string());
        return out;
    }

    // What the upload sends of the files changed between two snapshots.
    static std::set<std::string> toSend(const testing::TreeSnapshot& before, const testing::TreeSnapshot& after)
    {
        std::set<std::string> out;
        for (const std::string& name : changedFiles(before, after))
            if (after.count(name) && uploaded(name))
                out.insert(name);
        return out;
    }

    // Every file the upload sends is on the server with the local bytes.
    void expectServerHoldsTheTree(const testing::TreeSnapshot& local)
    {
        for (const auto& [name, digest] : local) {
            if (!uploaded(name))
                continue;
            std::string there = name;
            for (char& c : there)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            const fs::path remoteFile = serverFolder() / there;
            ASSERT_TRUE(fs::exists(remoteFile)) << there;
            std::ifstream in(remoteFile, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            std::ifstream mine(folder / name, std::ios::binary);
            EXPECT_EQ(bytes, std::string((std::istreambuf_iterator<char>(mine)), {})) << name;
        }
    }

    TempDir data;
    fs::path folder;
    std::unique_ptr<FtpTestServer> plain;
    std::unique_ptr<TlsFtpTestServer> tls;
    std::unique_ptr<ftp::FtpSession> session;
    std::string remote;
    Host host;
};

TEST_P(RepublishUpload, SendsTheFilesWhoseBytesChanged)
{
    testing::OpenedSample sample(folder);
    // The first upload happened a while after the first publish.
    backdate(folder);
    const std::set<std::string> first = upload();
    const testing::TreeSnapshot published = snapshotTree(folder);
    EXPECT_EQ(first, toSend({}, published));

    const std::set<fs::path> pictures = sample.changeItems(10);
    sample.publish();
    const testing::TreeSnapshot changed = snapshotTree(folder);
    const std::set<std::string> expected = toSend(published, changed);
    // The pictures, the price table and the item lists of the changed
    // short descriptions, a few of the hundreds of files.
    for (const fs::path& picture : pictures)
        EXPECT_TRUE(expected.count(picture.lexically_relative(folder).generic_string())) << picture;
    EXPECT_TRUE(expected.count("FlatFileDb/tblProductPrice.tbl"));
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [](const std::string& f) { return f.starts_with("Searches/Products/"); }));
    EXPECT_LT(expected.size(), first.size() / 20);
    EXPECT_EQ(upload(), expected);
    expectServerHoldsTheTree(changed);

    // A publish that changes nothing: nothing to send.
    backdate(folder);
    upload();
    sample.publish();
    EXPECT_EQ(toSend(changed, snapshotTree(folder)), std::set<std::string>{});
    EXPECT_EQ(upload(), std::set<std::string>{});
    expectServerHoldsTheTree(changed);
}

INSTANTIATE_TEST_SUITE_P(Servers, RepublishUpload, ::testing::Values(Server::Pyftpdlib, Server::Vsftpd),
                         [](const auto& info) { return info.param == Server::Vsftpd ? "vsftpd" : "pyftpdlib"; });

}  // namespace
}  // namespace orv::upload
