// A re-published sample catalogue uploaded again to real servers: the
// upload sends exactly the files whose bytes the publish changed (counted
// against a snapshot of the tree), and nothing after a publish that
// changed nothing.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/app/sample/samplecatalogue.h"
#include "authoring/upload/tests/samplerepublish.h"
#include "authoring/upload/uploadengine.h"
#include "platform/dao/database.h"
#include "platform/ftp/tests/ftpserver.h"
#include "platform/ftp/tests/tlsftpserver.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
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

enum class Server { Pyftpdlib, Vsftpd, ProFtpd, PureFtpd };

TlsFtpTestServer::Program programOf(Server server)
{
    return server == Server::ProFtpd    ? TlsFtpTestServer::Program::ProFtpd
           : server == Server::PureFtpd ? TlsFtpTestServer::Program::PureFtpd
                                        : TlsFtpTestServer::Program::Vsftpd;
}

class RepublishUpload : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        if (GetParam() != Server::Pyftpdlib) {
            if (const std::string why = TlsFtpTestServer::unavailable(programOf(GetParam())); !why.empty())
                GTEST_SKIP() << why;
            tls = std::make_unique<TlsFtpTestServer>(programOf(GetParam()));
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
    // The upload window's part, "Check Files On Site" as set.
    struct Host : republish::QuietHost {
        bool ticked = false;
        bool checkFilesOnSite() override { return ticked; }
    } host;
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

// The commands in a server's log, in order: each command's name and its
// argument, as the server logged it (pyftpdlib, vsftpd and proftpd log
// every command; pure-ftpd logs none).
struct Command {
    std::string name, argument;
};
std::vector<Command> commandsIn(const std::string& log)
{
    std::vector<Command> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::string text;
        if (line.rfind("plain ", 0) == 0 || line.rfind("secure ", 0) == 0) {
            text = line.substr(line.find(' ') + 1);
        } else if (const size_t at = line.find("FTP command: Client \""); at != std::string::npos) {
            const size_t open = line.find(", \"", at);
            if (open == std::string::npos)
                continue;
            text = line.substr(open + 3);
            if (!text.empty() && text.back() == '"')
                text.pop_back();
        } else if (line.size() > 4 && std::isupper(static_cast<unsigned char>(line[0])) &&
                   line.find(' ') != std::string::npos && std::isdigit(static_cast<unsigned char>(line.back()))) {
            text = line.substr(0, line.rfind(' '));  // proftpd: "CWD /up 250"
        } else {
            continue;
        }
        const size_t space = text.find(' ');
        out.push_back({text.substr(0, space), space == std::string::npos ? "" : text.substr(space + 1)});
    }
    return out;
}

// The sample uploaded to each real server with its folders emptied behind
// the copy history's back, in part or whole, without "Check Files On Site"
// and with it; and the order in which the publish records arrive.
class RefillUpload : public RepublishUpload {
protected:
    fs::path there() const { return (tls ? tls->uploads() : plain->root() / "up") / "sample"; }
    // The commands the server received, from the `from`-th on.
    std::vector<Command> commands(size_t from = 0) const
    {
        std::vector<Command> all = commandsIn(tls ? tls->log() : plain->log());
        return std::vector<Command>(all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end());
    }
    bool logsCommands() const { return GetParam() != Server::PureFtpd; }
    void emptyFolder(const fs::path& dir)
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            fs::remove_all(entry.path());
    }
};

TEST_P(RefillUpload, RecordsGoLastAndEmptiedFoldersComeBack)
{
    backdate(folder);
    size_t mark = commands().size();
    const std::set<std::string> whole = upload();
    const republish::TreeSnapshot local = snapshotTree(folder);
    EXPECT_EQ(whole, toSend({}, local));
    expectServerHoldsTheTree(local);

    // The server's renames onto the files' names, in order: each publish
    // record after every file below its folder.
    if (logsCommands()) {
        std::vector<std::string> arrived;
        for (const Command& c : commands(mark))
            if (c.name == "RNTO")
                arrived.push_back(c.argument);
        for (const char* record : {"/up/sample/searches/publish.rec", "/up/sample/flatfiledb/publish.rec"}) {
            const auto at = std::find(arrived.begin(), arrived.end(), record);
            ASSERT_NE(at, arrived.end()) << record;
            const std::string below = std::string(record).substr(0, std::string(record).rfind('/') + 1);
            const auto later = std::find_if(std::next(at), arrived.end(),
                                            [&](const std::string& path) { return path.starts_with(below); });
            EXPECT_EQ(later, arrived.end()) << record << " arrived before " << *later;
            EXPECT_GT(std::count_if(arrived.begin(), at, [&](const std::string& p) { return p.starts_with(below); }),
                      1)
                << record;
        }
    }

    auto filesBelow = [&](const std::string& prefix) {
        std::set<std::string> out;
        for (const std::string& name : whole)
            if (name.starts_with(prefix) && (prefix.ends_with('/') || name.find('/') == std::string::npos))
                out.insert(name);
        return out;
    };
    // A folder of pictures, with its files.
    std::string pictures;
    for (const std::string& name : whole)
        if (name.find("/large/") != std::string::npos) {
            pictures = name.substr(0, name.rfind('/') + 1);
            break;
        }
    ASSERT_FALSE(pictures.empty());
    const std::string picturesThere = text::toLower(pictures);

    struct Step {
        const char* what;
        bool ticked;
        std::function<void()> change;
        std::set<std::string> sent;
        bool listed;  // folders listed (else none)
        bool holdsAll = true;  // the server holds every file after the step
    };
    std::set<std::string> searchesAndIndex = filesBelow("Searches/");
    searchesAndIndex.insert("Contacts.htm");
    const Step steps[] = {
        {"nothing changed: the records looked up, no folder listed", false, [] {}, {}, false},
        {"the folder emptied, itself kept: every file back", false, [&] { emptyFolder(there()); }, whole, true},
        {"partly emptied: the list pages' folder emptied, a top page gone: those back", false,
         [&] {
             emptyFolder(there() / "searches");
             fs::remove(there() / "contacts.htm");
         },
         searchesAndIndex, true},
        {"a folder of pictures emptied, the records there: the history trusted", false,
         [&] { emptyFolder(there() / picturesThere); }, {}, false, false},
        {"ticked: each folder listed once, the pictures back", true, [] {}, filesBelow(pictures), true},
        {"another publish's list pages' record there: listed, the record sent again", false,
         [&] { std::ofstream(there() / "searches/publish.rec", std::ios::binary) << "another record"; },
         {"Searches/publish.rec"}, true},
    };
    ASSERT_TRUE(whole.count("Contacts.htm")) << "the sample's top page";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        host.ticked = step.ticked;
        mark = commands().size();
        EXPECT_EQ(upload(), step.sent);
        if (step.holdsAll)
            expectServerHoldsTheTree(local);
        else
            EXPECT_TRUE(fs::is_empty(there() / picturesThere));
        if (!logsCommands())
            continue;
        std::map<std::string, int> listings, entered;
        int lookUps = 0;
        for (const Command& c : commands(mark)) {
            if (c.name == "MLSD" || c.name == "LIST")
                ++listings[c.name + " " + c.argument];
            if (c.name == "CWD")
                ++entered[c.argument];
            lookUps += c.name == "SIZE";
        }
        for (const auto& [path, n] : listings)
            EXPECT_EQ(n, 1) << path << " listed " << n << " times";
        EXPECT_EQ(!listings.empty(), step.listed) << listings.size() << " folders listed";
        if (!step.listed && !step.ticked) {
            EXPECT_EQ(lookUps, 2) << "one look-up per publish record";
        }
        // Nothing to send: each folder entered once, the run's top folder
        // once for each of the two commands.
        if (step.sent.empty()) {
            for (const auto& [path, n] : entered)
                EXPECT_LE(n, path == "/up/sample" ? 2 : 1) << path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, RefillUpload,
                         ::testing::Values(Server::Pyftpdlib, Server::Vsftpd, Server::ProFtpd, Server::PureFtpd),
                         [](const auto& server) {
                             switch (server.param) {
                             case Server::Vsftpd: return "vsftpd";
                             case Server::ProFtpd: return "proftpd";
                             case Server::PureFtpd: return "pureftpd";
                             default: return "pyftpdlib";
                             }
                         });

INSTANTIATE_TEST_SUITE_P(Servers, RepublishUpload, ::testing::Values(Server::Pyftpdlib, Server::Vsftpd),
                         [](const auto& server) { return server.param == Server::Vsftpd ? "vsftpd" : "pyftpdlib"; });

}  // namespace
}  // namespace orv::upload
