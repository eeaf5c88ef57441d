/*
 * Drives FTP sessions against a test server whose root is a local directory. A session test starts
 * a server, with settings changed through a lambda, takes the port from it, connects and gives
 * commands. Results are judged from several sides: return values, error numbers caught by a
 * helper, the files found under the server's root, and the server's log, which marks commands as
 * plain or secure. Files meant for listing or replacing are put straight on disk, past the
 * session, so that a fault in uploading cannot hide one in listing. The last test checks a name
 * rule and needs no server.
 */
#include "platform/ftp/ftpsession.h"
#include "platform/ftp/tests/ftpserver.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace orv::ftp;
using orv::testing::FtpTestServer;
namespace fs = std::filesystem;

namespace {

// The server must be running already, as its port is copied here. TLS settings keep their
// defaults; a test that needs them sets them on the returned copy.
Options at(const FtpTestServer& server)
{
    Options o;
    o.port = server.port();
    o.connectTimeoutSeconds = 120;
    return o;
}

// Binary mode keeps line ends as they are. A file that cannot be opened reads as empty, so a
// comparison with expected content fails for a missing file too.
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates or overwrites the file; its folder must exist. The unnamed stream is closed at the end
// of the statement, so the bytes can be read as soon as this returns.
void spit(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// Turns a thrown Error, or a class derived from it, into its number so that a test can compare it;
// 0 means that nothing was thrown. Exceptions of other types pass through and fail the test.
int numberOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

// Keeps the order of the entries, so comparing the result checks the order of a listing as well as
// its names.
std::vector<std::string> names(const std::vector<Entry>& entries)
{
    std::vector<std::string> out;
    for (const Entry& e : entries)
        out.push_back(e.name);
    return out;
}

}  // namespace

TEST(FtpSession, LogonReadsEntryPathAndListsInServerOrder)
{
    // The home is given relative to the root, and connect returns it as the absolute /data/u. With
    // reverse set the names come as ro, f2, f1, b, a, so a client that sorted them itself would
    // fail.
    FtpTestServer server(FtpTestServer::with([](auto& s) { s.home = "data/u"; s.reverse = true; }));
    const fs::path home = server.root() / "data/u";
    fs::create_directories(home / "a");
    fs::create_directories(home / "b");
    fs::create_directories(home / "ro");
    // Mode 0555 has no write bit for the owner, which the listing must report as ReadOnly.
    fs::permissions(home / "ro", fs::perms(0555));
    spit(home / "f1", "one");
    spit(home / "f2", "two!");

    FtpSession s(at(server));
    EXPECT_EQ(s.connect("127.0.0.1", "ann", "s3cret-pw"), "/data/u");
    EXPECT_EQ(s.currentDirectory(), "/data/u");
    const std::vector<Entry> entries = s.list();
    EXPECT_EQ(names(entries), (std::vector<std::string>{"ro", "f2", "f1", "b", "a"}));
    EXPECT_EQ(entries[0].attributes, Directory | ReadOnly);
    // A read-only directory does not count as a tree directory, while b, with Directory as its
    // sole attribute, does.
    EXPECT_FALSE(entries[0].isTreeDirectory());
    EXPECT_EQ(entries[1].attributes, Normal);
    EXPECT_EQ(entries[1].size, 4);
    EXPECT_TRUE(entries[3].isTreeDirectory());
    fs::permissions(home / "ro", fs::perms(0755));

    s.close();
    // Closing a session that is already closed must do no harm.
    s.close();
    EXPECT_FALSE(s.isOpen());
}

TEST(FtpSession, ListFallsBackToList)
{
    // This server refuses MLSD, so the session has to get the same entries out of the text lines
    // of LIST.
    FtpTestServer server(FtpTestServer::with([](auto& s) { s.noMlsd = true; }));
    fs::create_directories(server.root() / "d");
    spit(server.root() / "x.txt", "12345");
    FtpSession s(at(server));
    s.connect("127.0.0.1", "ann", "s3cret-pw");
    const std::vector<Entry> entries = s.list();
    // Stops the test on a wrong count, since the entries are indexed below.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "d");
    EXPECT_TRUE(entries[0].isTreeDirectory());
    EXPECT_EQ(entries[1].name, "x.txt");
    EXPECT_EQ(entries[1].size, 5);
    // Shows that the entries really came by way of LIST; the names and sizes alone would not tell.
    EXPECT_NE(server.log().find("plain LIST"), std::string::npos);
}

TEST(FtpSession, ConnectFailures)
{
    FtpTestServer server;
    FtpSession s(at(server));
    EXPECT_EQ(numberOf([&] { s.connect("127.0.0.1", "ann", "wrong"); }), BadLogon);
    EXPECT_FALSE(s.isOpen());
    // Uses the session whose logon has just failed: a failed connect must leave it fit for another
    // try.
    EXPECT_EQ(numberOf([&] { s.connect("no such host", "ann", "s3cret-pw"); }), UnknownHost);
    // Read before the stop, so that the last session tries a port where nothing listens any more.
    const int port = server.port();
    server.stop();
    Options o;
    o.port = port;
    FtpSession gone(o);
    EXPECT_EQ(numberOf([&] { gone.connect("127.0.0.1", "ann", "s3cret-pw"); }), NoConnection);
}

TEST(FtpSession, DirectoryChangesAreChecked)
{
    FtpTestServer server(FtpTestServer::with([](auto& s) { s.home = "data/u"; }));
    fs::create_directories(server.root() / "data/u/b/c");
    FtpSession s(at(server));
    s.connect("127.0.0.1", "ann", "s3cret-pw");
    // A relative name is resolved against the current directory: b under /data/u gives /data/u/b.
    s.setCurrentDirectory("b");
    EXPECT_EQ(s.currentDirectory(), "/data/u/b");
    EXPECT_EQ(numberOf([&] { s.setCurrentDirectory("nope"); }), Refused);
    // A refused change must leave the known directory alone, or later relative names would resolve
    // against a folder that does not exist.
    EXPECT_EQ(s.currentDirectory(), "/data/u/b");
    const Response r = s.lastResponse();
    EXPECT_EQ(r.number, Refused);
    EXPECT_EQ(r.result, 1);
    // The text starts with the server's own reply code; 550 is FTP's answer for a file or folder
    // that is not available.
    EXPECT_EQ(r.text.substr(0, 3), "550");
    // Backslashes count as slashes, and a leading one makes the path absolute, so the current
    // /data/u/b is not put in front.
    s.setCurrentDirectory("\\data\\u\\b\\c");
    EXPECT_EQ(s.currentDirectory(), "/data/u/b/c");
    s.setCurrentDirectory("/");
    EXPECT_EQ(names(s.list()), (std::vector<std::string>{"data"}));
}

TEST(FtpSession, RemoteFileCommands)
{
    FtpTestServer server;
    FtpSession s(at(server));
    s.connect("127.0.0.1", "ann", "s3cret-pw");

    // Space, # and % have a meaning in URLs. The name must reach the server unchanged: %20 stays
    // three characters and does not become a space.
    const std::string odd = "my dir #1 %20";
    s.makeDirectory(odd);
    EXPECT_TRUE(fs::is_directory(server.root() / odd));
    s.setCurrentDirectory(odd);
    EXPECT_TRUE(s.list().empty());
    s.setCurrentDirectory("/");
    s.removeDirectory(odd);
    EXPECT_FALSE(fs::exists(server.root() / odd));

    spit(server.root() / "gone.txt", "x");
    EXPECT_EQ(s.findFile("gone.txt")->size, 1);
    s.deleteFile("gone.txt");
    EXPECT_FALSE(fs::exists(server.root() / "gone.txt"));
    // A missing file is an empty result for findFile but an error for deleteFile.
    EXPECT_FALSE(s.findFile("gone.txt").has_value());
    EXPECT_EQ(numberOf([&] { s.deleteFile("gone.txt"); }), Refused);
    EXPECT_EQ(s.lastResponse().text.substr(0, 3), "550");

    // A name with a line break would smuggle a second command.
    EXPECT_EQ(numberOf([&] { s.makeDirectory("x\r\nDELE keep"); }), Refused);
    // The length 3 keeps the zero byte inside the name; without it the string would end after the
    // a.
    EXPECT_EQ(numberOf([&] { s.deleteFile(std::string("a\0b", 3)); }), Refused);
    // The refusal has to come before anything is sent: the second half of the name must not show
    // up in the log.
    EXPECT_EQ(server.log().find("DELE keep"), std::string::npos);
}

// An upload is stored under another name and then renamed onto the target, so a transfer that
// breaks off cannot damage the old file. The second round uses a server that refuses a rename onto
// an existing name; the result must be the same.
TEST(FtpSession, PutFileReplacesOnlyWholeFiles)
{
    for (bool refuseRenameOnto : {false, true}) {
        SCOPED_TRACE(refuseRenameOnto ? "server refuses rename onto a name" : "plain rename");
        FtpTestServer server(FtpTestServer::with([&](auto& s) { s.refuseRenameOnto = refuseRenameOnto; }));
        orv::testing::TempDir local;
        fs::create_directories(server.root() / "sub");
        spit(server.root() / "sub/page.htm", "old");
        const std::string big(300000, 'z');
        local.write("page.htm", big);
        // A zero byte, a line end and 0x1a would be cut or changed by a transfer in text mode. The
        // explicit length 4 keeps the zero byte from ending the string.
        local.write("new one.bin", std::string("\0\r\n\x1a", 4));

        FtpSession s(at(server));
        s.connect("127.0.0.1", "ann", "s3cret-pw");
        s.setCurrentDirectory("sub");
        s.putFile((local.path() / "page.htm").string(), "page.htm");
        s.putFile((local.path() / "new one.bin").string(), "new one.bin");
        EXPECT_EQ(slurp(server.root() / "sub/page.htm"), big);
        EXPECT_EQ(slurp(server.root() / "sub/new one.bin"), std::string("\0\r\n\x1a", 4));
        // Expects page.htm and new one.bin; a temporary file left behind would make it 3.
        int files = 0;
        for (const auto& e : fs::directory_iterator(server.root() / "sub")) {
            (void)e;
            ++files;
        }
        EXPECT_EQ(files, 2) << "no temporary file is left";
        const std::string log = server.log();
        // The target's name must not appear in a STOR, only as the goal of the rename checked
        // next.
        EXPECT_EQ(log.find("STOR page.htm"), std::string::npos) << log;
        EXPECT_NE(log.find("RNTO /sub/page.htm"), std::string::npos) << log;

        EXPECT_EQ(numberOf([&] { s.putFile((local.path() / "missing").string(), "m"); }), 2);
    }
}

TEST(FtpSession, LostConnection)
{
    FtpTestServer server;
    spit(server.root() / "f", "x");
    FtpSession s(at(server));
    s.connect("127.0.0.1", "ann", "s3cret-pw");
    server.stop();
    // The file exists on the server, so the failure is due to the line. The number must differ
    // from Refused, so that a caller can tell a lost line from a server that said no.
    const int n = numberOf([&] { s.deleteFile("f"); });
    EXPECT_NE(n, 0);
    EXPECT_NE(n, Refused);
}

TEST(FtpSession, ExplicitTlsWhenOffered)
{
    FtpTestServer server(FtpTestServer::with([](auto& s) { s.tls = true; }));
    {
        // No authority file is set here, so the test server's certificate cannot be verified and
        // the logon must stop.
        FtpSession untrusted(at(server));
        EXPECT_EQ(numberOf([&] { untrusted.connect("127.0.0.1", "ann", "s3cret-pw"); }), CertificateFailed);
    }
    Options o = at(server);
    o.caFile = server.caFile();
    FtpSession s(o);
    EXPECT_EQ(s.connect("127.0.0.1", "ann", "s3cret-pw"), "/");
    const std::string log = server.log();
    // AUTH TLS itself has to go in the clear, since it is the request that starts TLS. The user
    // name and password must follow inside it, even though requireTls was not set.
    EXPECT_NE(log.find("plain AUTH TLS"), std::string::npos) << log;
    EXPECT_NE(log.find("secure PASS"), std::string::npos) << log;
    EXPECT_EQ(log.find("plain PASS"), std::string::npos) << log;
    EXPECT_EQ(log.find("plain USER"), std::string::npos) << log;
}

TEST(FtpSession, RefusedRenameLeavesTheLiveFileAndNamesTheRefusal)
{
    FtpTestServer server(FtpTestServer::with([](auto& s) { s.refuseRename = true; }));
    orv::testing::TempDir local;
    spit(server.root() / "page.htm", "live");
    local.write("page.htm", "new");
    FtpSession s(at(server));
    s.connect("127.0.0.1", "ann", "s3cret-pw");
    EXPECT_EQ(numberOf([&] { s.putFile((local.path() / "page.htm").string(), "page.htm"); }), Refused);
    EXPECT_EQ(slurp(server.root() / "page.htm"), "live");
    // Removing the temporary file takes a further command after the refused rename, yet the last
    // response must still be the refusal, as that is what explains the failure.
    EXPECT_EQ(s.lastResponse().text, "553 Rename refused.");
    int files = 0;
    for (const auto& e : fs::directory_iterator(server.root())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file is left";
    // The session must not delete the live file to make room for the rename: with renames refused
    // altogether, neither the old nor the new page would remain.
    EXPECT_EQ(server.logCount("DELE /page.htm"), 0u) << server.log();
}

TEST(FtpSession, DroppedUploadLeavesNoPart)
{
    // The server drops the line after 262144 bytes, one sixteenth of the 4 MiB file, so the upload
    // is well under way when it breaks.
    FtpTestServer server(FtpTestServer::with([](auto& s) { s.cutUploadAfter = 256 * 1024; }));
    orv::testing::TempDir local;
    const std::string big(4 * 1024 * 1024, 'b');
    local.write("big.bin", big);
    FtpSession s(at(server));
    s.connect("127.0.0.1", "ann", "s3cret-pw");
    EXPECT_NE(numberOf([&] { s.putFile((local.path() / "big.bin").string(), "big.bin"); }), 0);
    // Makes sure the failure above came from the planned cut and not from something earlier.
    ASSERT_EQ(server.logCount("CUT"), 1u);
    // Reads the server's folder on disk rather than through the session, so looking cannot cause a
    // logon that would upset the count below. It hides the helper of the same name.
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(server.root()))
            out.push_back(e.path().filename().string());
        return out;
    };
    EXPECT_TRUE(names().empty()) << "the part is removed once the line is back";
    // The next upload of the file goes through.
    s.putFile((local.path() / "big.bin").string(), "big.bin");
    EXPECT_EQ(names(), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(slurp(server.root() / "big.bin"), big);
    // The first is from connect. The second is from the clean-up after the cut, and the next
    // upload goes on using that line.
    EXPECT_EQ(server.logCount(" USER "), 2u) << "one logon again, after the line was lost";
}

TEST(FtpSession, RequiredTlsSendsNoLogonToAServerWithout)
{
    FtpTestServer plain;
    Options o = at(plain);
    o.requireTls = true;
    FtpSession s(o);
    EXPECT_EQ(numberOf([&] { s.connect("127.0.0.1", "ann", "s3cret-pw"); }), SecureChannelRefused);
    EXPECT_FALSE(s.isOpen());
    // Failing is not enough: neither the name nor the password may have been sent before the
    // session gave up.
    EXPECT_EQ(plain.logCount("USER"), 0u) << plain.log();
    EXPECT_EQ(plain.logCount("PASS"), 0u) << plain.log();

    // The same server is accepted when TLS is not required, and secured() is how a caller learns
    // that the line is in the clear.
    FtpSession open(at(plain));
    open.connect("127.0.0.1", "ann", "s3cret-pw");
    EXPECT_FALSE(open.secured());
}

TEST(FtpSession, ListingsAndUploadsOverAProtectedDataChannel)
{
    // The server refuses a data connection without TLS once the logon had it.
    FtpTestServer server(FtpTestServer::with([](auto& s) { s.tls = true; }));
    fs::create_directories(server.root() / "d");
    spit(server.root() / "d/old.htm", "old");
    orv::testing::TempDir local;
    local.write("new.htm", "new page");
    Options o = at(server);
    o.caFile = server.caFile();
    o.requireTls = true;
    FtpSession s(o);
    s.connect("127.0.0.1", "ann", "s3cret-pw");
    EXPECT_TRUE(s.secured());
    s.setCurrentDirectory("d");
    s.putFile((local.path() / "new.htm").string(), "new.htm");
    EXPECT_EQ(names(s.list()), (std::vector<std::string>{"new.htm", "old.htm"}));
    EXPECT_EQ(slurp(server.root() / "d/new.htm"), "new page");
    const std::string log = server.log();
    // PROT P asks for encrypted data connections. Encrypting the command line alone does not cover
    // listings and file contents, which travel over connections of their own.
    EXPECT_NE(log.find("secure PROT P"), std::string::npos) << log;
    EXPECT_NE(log.find("secure MLSD"), std::string::npos) << log;
    EXPECT_NE(log.find("secure STOR"), std::string::npos) << log;
    EXPECT_EQ(log.find("plain PASS"), std::string::npos) << log;
}

// Hosts that limit logons per address refuse a client that logs on for
// every command: a session keeps its one logon through refusals of every
// kind, with or without TLS, and logs on again only when the line is gone.
TEST(FtpSession, OneLogonThroughRefusals)
{
    struct Row {
        const char* what;
        bool tls;
        bool noMlsd;
    };
    for (const Row& row : {Row{"plain", false, false}, Row{"TLS", true, false}, Row{"no MLSD", false, true}}) {
        SCOPED_TRACE(row.what);
        FtpTestServer server(FtpTestServer::with([&](auto& s) {
            s.tls = row.tls;
            s.noMlsd = row.noMlsd;
        }));
        orv::testing::TempDir local;
        local.write("a.htm", "page a");
        Options o = at(server);
        if (row.tls)
            o.caFile = server.caFile();
        FtpSession s(o);
        s.connect("127.0.0.1", "ann", "s3cret-pw");
        EXPECT_EQ(s.secured(), row.tls);
        // The paths start with a slash because each round ends inside its folder; a plain "two"
        // would be looked for under /one.
        for (const char* folder : {"one", "two", "three"}) {
            // The folder does not exist yet, so this is refused. Creating it twice and deleting a
            // missing file add two more, which makes nine refusals over the three folders.
            EXPECT_EQ(numberOf([&] { s.setCurrentDirectory(std::string("/") + folder); }), Refused);
            s.makeDirectory(std::string("/") + folder);
            EXPECT_EQ(numberOf([&] { s.makeDirectory(std::string("/") + folder); }), Refused);
            s.setCurrentDirectory(std::string("/") + folder);
            EXPECT_FALSE(s.findFile("a.htm"));
            s.putFile((local.path() / "a.htm").string(), "a.htm");
            ASSERT_TRUE(s.findFile("a.htm"));
            EXPECT_EQ(s.findFile("a.htm")->size, 6);
            EXPECT_EQ(names(s.list()), std::vector<std::string>{"a.htm"});
            EXPECT_EQ(numberOf([&] { s.deleteFile("nothing.htm"); }), Refused);
            EXPECT_EQ(s.lastResponse().text.substr(0, 3), "550");
        }
        EXPECT_EQ(slurp(server.root() / "three/a.htm"), "page a");
        // Counts command connections: a session that connected afresh after a refusal would show
        // more than one.
        EXPECT_EQ(server.logCount("CONNECT"), 1u) << server.log();
        EXPECT_EQ(server.logCount(" USER "), 1u);
        // Each folder is listed once, which makes three MLSD; the findFile calls add none. Where
        // MLSD is refused, the session remembers that after the first and uses LIST for the other
        // two folders.
        EXPECT_EQ(server.logCount(" MLSD"), row.noMlsd ? 1u : 3u) << "a refused MLSD is not asked again";
    }
}

// The line of a session that logged on over TLS is lost, and what answers
// at the same address offers no TLS: the session does not log on there.
TEST(FtpSession, SecuredSessionNeverLogsOnAgainInTheClear)
{
    // Held by pointer so that it can be destroyed halfway through the test, which frees its port
    // for the second server.
    auto tls = std::make_unique<FtpTestServer>(FtpTestServer::with([](auto& s) { s.tls = true; }));
    Options o = at(*tls);
    o.caFile = tls->caFile();
    FtpSession s(o);
    s.connect("127.0.0.1", "ann", "s3cret-pw");
    ASSERT_TRUE(s.secured());
    const int port = tls->port();
    tls.reset();
    FtpTestServer plain(FtpTestServer::with([&](auto& settings) { settings.port = port; }));
    // The command finds the line gone and connects again. requireTls was never set; that the first
    // logon was over TLS is enough to demand it now.
    EXPECT_EQ(numberOf([&] { s.makeDirectory("d"); }), SecureChannelRefused);
    // Proves that the session did reach the second server and asked for TLS there; otherwise the
    // two zero counts below would mean nothing.
    EXPECT_NE(plain.logCount("AUTH TLS"), 0u) << plain.log();
    EXPECT_EQ(plain.logCount("USER"), 0u) << plain.log();
    EXPECT_EQ(plain.logCount("PASS"), 0u) << plain.log();
}

TEST(FtpSession, PlainNames)
{
    // A plain name is one path component: not empty, not . or .., with no slash, backslash or
    // control character. Dots inside a name are fine, as in a..b. The names are std::string so
    // that the row with a zero byte keeps all five characters.
    const struct {
        std::string name;
        bool plain;
    } rows[] = {
        {"index.htm", true},       {"my file #1.txt", true}, {"a..b", true},
        {"", false},               {".", false},             {"..", false},
        {"../victim.txt", false},  {"/abs/x", false},        {"..\\win.txt", false},
        {"sub/inner.txt", false},  {"tab\there", false},     {std::string("nul\0x", 5), false},
        {"del\x7f", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(isPlainName(r.name), r.plain) << r.name;
}
