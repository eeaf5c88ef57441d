// The upload engine against a real FTP server on loopback, with its copy
// history in a real catalogue database.

#include "authoring/upload/uploadengine.h"

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "authoring/schema/tables.h"
#include "platform/dao/error.h"
#include "platform/dao/recordset.h"
#include "platform/dao/writelock.h"
#include "platform/ftp/tests/ftpserver.h"
#include "authoring/upload/tests/tlsoptions.h"
#include "platform/ftp/tests/tlsftpserver.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/rows.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/prompter.h"

namespace orv::upload {
namespace {

namespace fs = std::filesystem;
using orv::testing::FtpTestServer;
using orv::testing::TempDir;

void place(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A plain FTP session's options for the server's port.
ftp::Options sessionOptions(int port)
{
    ftp::Options options;
    options.port = port;
    return options;
}

// The window's part, as a test sees it.
struct Host : EngineHost {
    dao::Database db;
    std::string path;
    bool checkOnSite = false;
    std::vector<std::string> lines;
    std::vector<std::string> messages;
    std::function<void()> afterFile;

    void progress(const std::string& text) override { lines.push_back(text); }
    void yield() override
    {
        if (afterFile)
            afterFile();
    }
    bool checkFilesOnSite() override { return checkOnSite; }
    dao::Database& historyDb() override { return db; }
    std::string& currentInetPath() override { return path; }
    void message(const std::string& text) override
    {
        messages.push_back(text);
        boxInTransaction = boxInTransaction || db.inTransaction();
    }
    // A box came up while the history had a write transaction open.
    bool boxInTransaction = false;
};

// A published catalogue folder, a database for the history, a server and a
// logged-on session.
class Engine : public ::testing::Test {
protected:
    void SetUp() override { start(FtpTestServer::Setup{}); }

    void start(const FtpTestServer::Setup& setup)
    {
        server = std::make_unique<FtpTestServer>(setup);
        fs::create_directories(server->root() / "pub");
        if (!host.db.isOpen())
            host.db = dao::Database::create(paths::join(data.windowsPath(), "cat.mdb"), dao::defaultConnect());
        connect();
        CopyDirID() = 7;
        CancelCopy() = false;
    }

    void connect()
    {
        session = std::make_unique<ftp::FtpSession>(sessionOptions(server->port()));
        session->connect("127.0.0.1", server->setup().user, server->setup().password);
        site = std::make_unique<SessionSite>(*session);
        engine = std::make_unique<UploadEngine>(*site, host);
    }

    std::string local() const { return paths::withTrailingSeparator(cat.windowsPath()); }

    // One complete run: the top files and the tree of the catalogue into
    // /pub/cat1, then the delete check.
    bool run()
    {
        engine->ResetCopyFlags(host.db, "", 0);
        if (!engine->EnterRemoteDirectory("/pub", "Cat1"))
            return false;
        if (!engine->CopyFileGroup(local(), "*.htm", false))
            return CancelCopy();
        if (!engine->CopyDirectoryTree("/pub/cat1", local()))
            return false;
        if (CancelCopy())
            return true;
        engine->DeleteRemovedFiles("/pub/cat1");
        return true;
    }

    std::vector<std::string> rows(const std::string& where = "")
    {
        std::vector<std::string> out;
        dao::Recordset rs = host.db.openRecordset("SELECT * FROM tblCopiedFileDates" + where + " ORDER BY FileName");
        for (; !rs.eof(); rs.moveNext())
            out.push_back(rs.field("FileName").toText() + "=" + std::to_string(rs.field("CopyFlag").toInt()));
        return out;
    }

    size_t stores() const { return server->logCount(" STOR "); }

    // Every column of every history row.
    std::map<std::string, std::string> history()
    {
        std::map<std::string, std::string> out;
        dao::Recordset rs = host.db.openRecordset("SELECT * FROM tblCopiedFileDates");
        for (; !rs.eof(); rs.moveNext())
            out[rs.field("FileName").toText() + "/" + rs.field("FileGroup").toText()] =
                rs.field("FileDate").toText() + " " + rs.field("Search").toText() + " " +
                rs.field("CopyFlag").toText();
        return out;
    }

    // The history database's change counter: every committed write moves it.
    std::uint32_t commits() const
    {
        const std::uint32_t counter = testing::databaseChangeCounter(data.path() / "cat.mdb");
        EXPECT_NE(counter, 0u);
        return counter;
    }

    TempDir data;
    TempDir cat;
    Host host;
    std::unique_ptr<FtpTestServer> server;
    std::unique_ptr<ftp::FtpSession> session;
    std::unique_ptr<SessionSite> site;
    std::unique_ptr<UploadEngine> engine;
};

TEST(UploadRules, KeysSkipsAndDates)
{
    EXPECT_EQ(HistoryKey("/pub/cat1", "Contacts.HTM"), "\\pub\\cat1\\Contacts.HTM");
    EXPECT_EQ(HistoryKey("//cat1", "a.htm"), "\\cat1\\a.htm") << "a walk from the root folds the double slash";

    struct Row {
        const char* name;
        bool skipped;
    };
    for (const Row& row : {Row{"FlatFileDb", true}, Row{"flatfiledb3", true}, Row{"Searches2", true},
                           Row{"_Release_", true}, Row{"_TLarge_", true}, Row{"_tsmall_", true},
                           Row{"__hlv_back__", true}, Row{"Searches", false}, Row{"small", false},
                           Row{"Release", false}})
        EXPECT_EQ(SkippedByTreeWalk(row.name), row.skipped) << row.name;
    EXPECT_TRUE(IsBackupFile("old.BAK"));
    EXPECT_FALSE(IsBackupFile("bak"));

    TempDir dir;
    const fs::path f = dir.write("x.htm", "x");
    // 2 January 2001 12:00:30 local time: day 36893 and a half, 30 seconds on.
    fs::last_write_time(f, fs::file_time_type::clock::from_sys(orv::testing::localTime(2001, 1, 2, 12, 0, 30) +
                                                                std::chrono::milliseconds(700)));
    // The history keeps the sub-second part; older histories have whole
    // seconds, and a row of theirs stands for a file of the same second.
    const std::string x = paths::join(dir.windowsPath(), "x.htm");
    EXPECT_NEAR(FileDate(x), 36893.5 + 30.7 / 86400.0, 1e-6 / 86400.0);
    EXPECT_EQ(WholeSecondFileDate(x), 36893.5 + 30.0 / 86400.0);
    EXPECT_TRUE(SameFileDate(FileDate(x), FileDate(x), WholeSecondFileDate(x)));
    EXPECT_TRUE(SameFileDate(WholeSecondFileDate(x), FileDate(x), WholeSecondFileDate(x)));
    EXPECT_FALSE(SameFileDate(FileDate(x) - 0.2 / 86400.0, FileDate(x), WholeSecondFileDate(x)));
}

TEST_F(Engine, SendsOnlyWhatChangedAndDeletesWhatVanished)
{
    cat.write("Index.htm", "index");
    cat.write("Contacts.HTM", "contacts");
    cat.write("old.bak", "never");
    cat.write("Searches/Ranges/TopRanges.htm", "top");
    cat.write("Searches/Ranges/R1.htm.bak", "never");
    cat.write("Searches1/x.htm", "skipped");
    cat.write("FlatFileDb/tblkeyword.tbl", "skipped");
    cat.write("_TLarge_/big.jpg", "skipped");
    cat.write("Small/A1.jpg", "small picture");

    ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
    const fs::path pub = server->root() / "pub/cat1";
    EXPECT_TRUE(fs::exists(pub / "index.htm"));
    EXPECT_TRUE(fs::exists(pub / "contacts.htm"));
    EXPECT_TRUE(fs::exists(pub / "searches/ranges/topranges.htm"));
    EXPECT_TRUE(fs::exists(pub / "small/a1.jpg"));
    for (const char* absent : {"old.bak", "searches1", "flatfiledb", "_tlarge_", "searches/ranges/r1.htm.bak"})
        EXPECT_FALSE(fs::exists(pub / absent)) << absent;
    EXPECT_EQ(stores(), 4u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"\\pub\\cat1\\Contacts.HTM=1", "\\pub\\cat1\\Index.htm=1",
                                                "\\pub\\cat1\\searches\\ranges\\TopRanges.htm=1",
                                                "\\pub\\cat1\\small\\A1.jpg=1"}));
    EXPECT_EQ(host.lines.front(), "Checking Contacts.HTM ");
    EXPECT_EQ(host.lines[1], "Copying Contacts.HTM 8");

    // Nothing changed: nothing is sent, every row flagged again.
    ASSERT_TRUE(run());
    EXPECT_EQ(stores(), 4u);
    for (const std::string& row : rows())
        EXPECT_EQ(row.back(), '1') << row;

    // A changed time sends that file alone, even at the same size.
    fs::last_write_time(cat.path() / "Small/A1.jpg", fs::last_write_time(cat.path() / "Small/A1.jpg") - std::chrono::hours(1));
    ASSERT_TRUE(run());
    EXPECT_EQ(stores(), 5u);

    // "Check Files On Site": a file missing on the server is sent again.
    fs::remove(pub / "contacts.htm");
    host.checkOnSite = true;
    ASSERT_TRUE(run());
    EXPECT_EQ(stores(), 6u);
    EXPECT_TRUE(fs::exists(pub / "contacts.htm"));
    host.checkOnSite = false;

    // Renamed locally in another case only: neither sent nor deleted.
    fs::rename(cat.path() / "Contacts.HTM", cat.path() / "contacts.htm");
    ASSERT_TRUE(run());
    EXPECT_EQ(stores(), 6u);
    EXPECT_TRUE(fs::exists(pub / "contacts.htm"));

    // A cancelled run deletes nothing; the next complete run deletes the
    // vanished file on the server and its row.
    fs::remove(cat.path() / "Index.htm");
    host.afterFile = [] { CancelCopy() = true; };
    ASSERT_TRUE(run());
    EXPECT_TRUE(fs::exists(pub / "index.htm"));
    host.afterFile = nullptr;
    CancelCopy() = false;
    ASSERT_TRUE(run());
    EXPECT_FALSE(fs::exists(pub / "index.htm"));
    EXPECT_EQ(rows(" WHERE FileName LIKE '*Index*'"), std::vector<std::string>{});
}

// The same site with its files gone behind the history's back. A server
// whose folders had to be made again (a new provider, the folder deleted by
// another client) gets every file the history remembers for them, byte for
// byte, and no folder is listed for it; a folder that is there but emptied
// gets them too, found by one listing of the folder.
TEST_F(Engine, FoldersMadeAgainGetEveryFileAndTheRunSaysWhatItDid)
{
    const std::map<std::string, std::string> catalogue = {{"Index.htm", "index page"},
                                                          {"Contacts.HTM", "contacts"},
                                                          {"Small/A1.jpg", std::string(70000, 'p')},
                                                          {"Searches/Ranges/TopRanges.htm", "top"}};
    for (const auto& [name, bytes] : catalogue)
        cat.write(name, bytes);
    auto onServer = [&](const std::string& name) {
        std::ifstream in(server->root() / "pub/cat1" / text::toLower(name), std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(missing)");
    };
    auto tallied = [&] {
        const RunTally& t = engine->tally();
        return std::to_string(t.sent) + " sent " + std::to_string(t.unchanged) + " left " +
               std::to_string(t.failed) + " failed";
    };
    ASSERT_TRUE(run());
    EXPECT_EQ(tallied(), "4 sent 0 left 0 failed");

    // A new, empty server behind the same host: every folder is made again.
    const int port = server->port();
    server.reset();
    start(FtpTestServer::with([&](auto& s) { s.port = port; }));
    connect();
    ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(tallied(), "4 sent 0 left 0 failed");
    for (const auto& [name, bytes] : catalogue)
        EXPECT_EQ(onServer(name), bytes) << name;
    EXPECT_EQ(TallyText(engine->tally()), "4 files sent");
    EXPECT_EQ(server->logCount(" MLSD "), 0u) << "no folder made again is listed";

    // The folder emptied, itself kept (by another client, or by hand):
    // every file goes again, the top folder's too, without "Check Files On
    // Site".
    for (const fs::directory_entry& entry : fs::directory_iterator(server->root() / "pub/cat1"))
        fs::remove_all(entry.path());
    connect();
    ASSERT_TRUE(run());
    EXPECT_EQ(tallied(), "4 sent 0 left 0 failed");
    for (const auto& [name, bytes] : catalogue)
        EXPECT_EQ(onServer(name), bytes) << name;
    EXPECT_EQ(TallyText(engine->tally()), "4 files sent");
}

// What the end of a run says, in each case, and what the server was asked
// for it: unchanged files found by one listing per folder visited (no
// look-up per file, ticked or not), a file the server lacks or holds at
// another size, deletions sent and refused, a deleted file the server no
// longer has, and a server that lists nothing.
TEST_F(Engine, TheEndSaysWhatWasSentDeletedAndComparedAndWhy)
{
    const std::map<std::string, std::string> catalogue = {{"Index.htm", "index page"},
                                                          {"Contacts.HTM", "contacts"},
                                                          {"Old.htm", "old page"},
                                                          {"Small/A1.jpg", std::string(70000, 'p')},
                                                          {"Small/A2.jpg", std::string(500, 'q')},
                                                          {"Gone/G.htm", "a folder that goes"},
                                                          {"Searches/Ranges/TopRanges.htm", "top"}};
    for (const auto& [name, bytes] : catalogue)
        cat.write(name, bytes);
    const fs::path pub = server->root() / "pub/cat1";
    ASSERT_TRUE(run());
    ASSERT_EQ(TallyText(engine->tally()), "7 files sent");
    // The commands of the next run, counted from the server's log.
    struct Counts {
        size_t listings, lookUps, stores, deletes;
    };
    Counts before{};
    auto mark = [&] {
        before = {server->logCount(" MLSD "), server->logCount(" SIZE "), stores(), server->logCount(" DELE ")};
        connect();  // a new engine: its tally is this run's
    };
    auto asked = [&] {
        return std::to_string(server->logCount(" MLSD ") - before.listings) + " listings " +
               std::to_string(server->logCount(" SIZE ") - before.lookUps) + " look-ups " +
               std::to_string(stores() - before.stores) + " stores " +
               std::to_string(server->logCount(" DELE ") - before.deletes) + " deletes";
    };
    const std::string sameOnSite =
        " not sent: unchanged since the last upload, and on the server (\"Check Files On Site\" also compares "
        "sizes)";
    const std::string sameSize = " not sent: unchanged since the last upload, and on the server at the same size";

    struct Step {
        const char* what;
        bool ticked;
        std::function<void()> change;
        std::string said;
        std::string commands;
    };
    const Step steps[] = {
        {"nothing changed: one listing for each of the 4 folders with files, none for \"searches\"", false, [] {},
         "0 files sent\r\n7 files" + sameOnSite, "4 listings 0 look-ups 0 stores 0 deletes"},
        {"ticked, nothing changed: the same listings compare the sizes", true, [] {}, "0 files sent\r\n7 files" + sameSize,
         "4 listings 0 look-ups 0 stores 0 deletes"},
        {"a file gone from the server is sent, unticked",
         false, [&] { fs::remove(pub / "contacts.htm"); }, "1 file sent\r\n6 files" + sameOnSite,
         "4 listings 0 look-ups 1 stores 0 deletes"},
        {"another size on the server: sent when ticked",
         true, [&] { place(pub / "small/a2.jpg", "cut"); }, "1 file sent\r\n6 files" + sameSize,
         "4 listings 0 look-ups 1 stores 0 deletes"},
        {"a file and a folder deleted here are deleted on the server",
         false, [&] {
             fs::remove(cat.path() / "Old.htm");
             fs::remove_all(cat.path() / "Gone");
         },
         "0 files sent, 2 files deleted on the server (gone from the folder sent)\r\n5 files" + sameOnSite,
         "3 listings 0 look-ups 0 stores 2 deletes"},
        {"a file deleted here that the server lost too: nothing to delete",
         false, [&] {
             fs::remove(cat.path() / "Index.htm");
             fs::remove(pub / "index.htm");
         },
         "0 files sent\r\n4 files" + sameOnSite + "\r\n1 file gone from the folder sent, and not on the server either",
         "3 listings 0 look-ups 0 stores 0 deletes"},
        {"a deletion the server refuses is told",
         false, [&] {
             cat.write("Gone/G.htm", "back");
             ASSERT_TRUE(run());
             fs::remove_all(cat.path() / "Gone");
             fs::remove(pub / "gone/g.htm");
             fs::create_directory(pub / "gone/g.htm");  // DELE answered 550
         },
         "0 files sent\r\n4 files" + sameOnSite + "\r\n1 file gone from the folder sent, not deleted on the server: "
                                                  "it refused",
         "3 listings 0 look-ups 0 stores 1 deletes"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        host.checkOnSite = step.ticked;
        mark();
        ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
        EXPECT_EQ(TallyText(engine->tally()), step.said);
        EXPECT_EQ(asked(), step.commands);
    }
    const std::pair<const char*, const char*> kept[] = {{"Contacts.HTM", "contacts.htm"},
                                                        {"Small/A1.jpg", "small/a1.jpg"},
                                                        {"Small/A2.jpg", "small/a2.jpg"},
                                                        {"Searches/Ranges/TopRanges.htm", "searches/ranges/topranges.htm"}};
    for (const auto& [here, there] : kept) {
        std::ifstream a(cat.path() / here, std::ios::binary), b(pub / there, std::ios::binary);
        EXPECT_TRUE(b.good()) << there;
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}))
            << there;
    }
    EXPECT_FALSE(fs::exists(pub / "old.htm"));
    EXPECT_TRUE(host.messages.empty()) << ::testing::PrintToString(host.messages);
}

// A server that lists nothing: the history alone decides, and the end says
// the files were not compared; ticked, each file is looked up instead.
TEST_F(Engine, AServerThatListsNothingIsJudgedByTheHistoryAndSaysSo)
{
    start(FtpTestServer::with([](auto& s) { s.refuseList = true; }));
    cat.write("Index.htm", "index page");
    cat.write("Small/A1.jpg", "picture");
    ASSERT_TRUE(run());
    connect();
    ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(TallyText(engine->tally()),
              "0 files sent\r\n2 files not sent: unchanged since the last upload by the copy history alone (the "
              "server did not list the folder to compare with)");
    EXPECT_EQ(server->logCount(" SIZE "), 0u);
    fs::remove(server->root() / "pub/cat1/index.htm");
    host.checkOnSite = true;
    connect();
    ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(TallyText(engine->tally()),
              "1 file sent\r\n1 file not sent: unchanged since the last upload, and on the server at the same size");
    EXPECT_EQ(server->logCount(" SIZE "), 2u);
    EXPECT_TRUE(fs::exists(server->root() / "pub/cat1/index.htm"));
    EXPECT_TRUE(host.messages.empty()) << ::testing::PrintToString(host.messages);
}

// A page changed within the same second as its recorded date, to the same
// size, is sent; a history written in whole seconds (by an older build)
// keeps working: its files are not all sent again.
TEST_F(Engine, SameSecondSameSizeChangeIsSent)
{
    const fs::path page = cat.write("Index.htm", "version 1");
    const auto second = fs::file_time_type::clock::from_sys(orv::testing::localTime(2026, 3, 2, 10, 0, 0));
    fs::last_write_time(page, second + std::chrono::milliseconds(200));
    ASSERT_TRUE(run());
    EXPECT_EQ(stores(), 1u);

    // Same second, same size, other bytes.
    std::ofstream(page, std::ios::binary) << "version 2";
    fs::last_write_time(page, second + std::chrono::milliseconds(700));
    connect();
    ASSERT_TRUE(run());
    EXPECT_EQ(stores(), 2u);
    std::ifstream in(server->root() / "pub/cat1/index.htm", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "version 2");
    EXPECT_EQ(engine->tally().sent, 1);

    // Unchanged: not sent.
    connect();
    ASSERT_TRUE(run());
    EXPECT_EQ(stores(), 2u);

    // The row as an older build wrote it (whole seconds): the file of that
    // second counts as unchanged, and its row takes the precise date.
    engine.reset();
    {
        dao::Recordset old = host.db.openRecordset("SELECT * FROM tblCopiedFileDates");
        old.edit();
        old.setField("FileDate", dao::Value(WholeSecondFileDate(paths::join(cat.windowsPath(), "Index.htm"))));
        old.update();
    }
    connect();
    ASSERT_TRUE(run());
    EXPECT_EQ(stores(), 2u);
    engine->flush();
    dao::Recordset rs = host.db.openRecordset("SELECT FileDate FROM tblCopiedFileDates");
    EXPECT_EQ(rs.field("FileDate").toDouble(), FileDate(paths::join(cat.windowsPath(), "Index.htm")));
}

// A transaction the window's events begin between two files (another
// window's save, say) is a commit of its own: no history transaction is
// open then, and the run's rows are written after it.
TEST_F(Engine, TransactionBetweenFilesIsNotPartOfTheHistoryBatch)
{
    cat.write("a.htm", "a");
    cat.write("b.htm", "b");
    std::vector<bool> lockAfterOwnCommit;
    host.db.execute("CREATE TABLE tblOwn (Id INTEGER)");
    host.afterFile = [&] {
        dao::Transaction own(host.db);
        dao::Recordset rs = host.db.openRecordset("tblOwn");
        rs.addNew();
        rs.setField("Id", 1);
        rs.update();
        rs.close();
        own.commit();
        lockAfterOwnCommit.push_back(dao::writeTransactionOpen());
    };
    ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(lockAfterOwnCommit, (std::vector<bool>{false, false}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"\\pub\\cat1\\a.htm=1", "\\pub\\cat1\\b.htm=1"}));
    EXPECT_EQ(stores(), 2u);
}

// A box another part of the program raises between two files comes up with
// no history transaction open (the test set-up fails any box shown under a
// write lock).
TEST_F(Engine, BoxBetweenFilesComesUpWithTheHistoryBatchCommitted)
{
    cat.write("a.htm", "a");
    cat.write("b.htm", "b");
    host.afterFile = [] { ui::msgBox("A notice from another window"); };
    ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(rows(), (std::vector<std::string>{"\\pub\\cat1\\a.htm=1", "\\pub\\cat1\\b.htm=1"}));
    EXPECT_EQ(stores(), 2u);
}

// A re-run over an unchanged tree sends nothing and writes nothing; a
// changed file among unchanged ones is sent and its row alone changes.
TEST_F(Engine, ReRunWritesOnlyWhatChanged)
{
    for (const char* name : {"a.htm", "b.htm", "Small/A1.jpg", "Small/A2.jpg", "Large/A1.jpg"})
        cat.write(name, name);
    ASSERT_TRUE(run());
    const std::map<std::string, std::string> first = history();
    ASSERT_EQ(first.size(), 5u);
    const size_t sent = stores();
    const std::uint32_t before = commits();
    const size_t logged = server->log().size();

    ASSERT_TRUE(run());
    EXPECT_EQ(stores(), sent);
    EXPECT_EQ(history(), first);
    EXPECT_EQ(commits(), before) << "a run that finds nothing changed writes nothing";
    // On the server: each folder entered and listed once (the listing's own
    // commands beside its MLSD), nothing per file.
    std::vector<std::string> entered;
    size_t listings = 0;
    std::istringstream commands(server->log().substr(logged));
    for (std::string line; std::getline(commands, line);) {
        const std::string command = line.substr(6, line.find(' ', 6) - 6);
        EXPECT_TRUE(command == "CWD" || command == "OPTS" || command == "EPRT" || command == "TYPE" ||
                    command == "MLSD")
            << line;
        listings += command == "MLSD";
        if (line.rfind("plain CWD /pub/", 0) == 0 && (entered.empty() || entered.back() != line.substr(10)))
            entered.push_back(line.substr(10));
    }
    EXPECT_EQ(listings, 3u);
    EXPECT_EQ(entered, (std::vector<std::string>{"/pub/cat1", "/pub/cat1/large", "/pub/cat1/small"}));

    testing::setLocalModificationTime(cat.path() / "Small/A2.jpg", 2001, 1, 2, 12, 0, 30);
    ASSERT_TRUE(run());
    EXPECT_EQ(stores(), sent + 1);
    std::map<std::string, std::string> second = history();
    const std::string changed = "\\pub\\cat1\\small\\A2.jpg/7";
    EXPECT_NE(second[changed], first.at(changed));
    EXPECT_EQ(second[changed].substr(second[changed].find(' ')), " 0 1");
    second[changed] = first.at(changed);
    EXPECT_EQ(second, first) << "the other rows stay as they were";

    // A cancelled run: when its engine goes, the rows it did not reach are
    // left cleared, as its reset left them.
    host.afterFile = [] { CancelCopy() = true; };
    ASSERT_TRUE(run());
    host.afterFile = nullptr;
    CancelCopy() = false;
    engine.reset();
    EXPECT_EQ(rows(), (std::vector<std::string>{"\\pub\\cat1\\a.htm=1", "\\pub\\cat1\\b.htm=0",
                                                "\\pub\\cat1\\large\\A1.jpg=0", "\\pub\\cat1\\small\\A1.jpg=0",
                                                "\\pub\\cat1\\small\\A2.jpg=0"}));
    EXPECT_EQ(stores(), sent + 1);
}

// A file found unchanged by a run of another search value is not sent; its
// row takes the run's value and is not deleted by the run's check.
TEST_F(Engine, UnchangedFileTakesTheRunsSearchValue)
{
    cat.write("a.htm", "a");
    ASSERT_TRUE(run());
    engine->ResetCopyFlags(host.db, "", 1);
    ASSERT_TRUE(engine->EnterRemoteDirectory("/pub", "cat1"));
    ASSERT_TRUE(engine->CopyFileGroup(local(), "*.htm", false));
    engine->DeleteRemovedFiles("/pub/cat1");
    EXPECT_EQ(stores(), 1u);
    const std::map<std::string, std::string> rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.begin()->second.substr(rows.begin()->second.find(' ')), " 1 1");
    EXPECT_TRUE(fs::exists(server->root() / "pub/cat1/a.htm"));
}

TEST_F(Engine, RefusedTwiceIsReportedAndNotRecorded)
{
    start(FtpTestServer::with([](auto& s) { s.refuseName = "b.htm"; }));
    cat.write("a.htm", "a");
    cat.write("b.htm", "bb");
    cat.write("c.htm", "c");
    EXPECT_FALSE(run());
    EXPECT_EQ(std::vector<std::string>(host.lines.end() - 3, host.lines.end()),
              (std::vector<std::string>{"Checking b.htm ", "Copying b.htm 2", "Retrying Copying b.htm 2"}));
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string& text = host.messages[0];
    EXPECT_EQ(text.rfind("failed to copy file\r\n/pub/cat1/b.htm\r\n5", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 8), " 12003 1") << "the server's reply, the error number, the reply flag";
    EXPECT_EQ(rows(), std::vector<std::string>{"\\pub\\cat1\\a.htm=1"}) << "no row for b.htm; c.htm never tried";
    EXPECT_FALSE(host.boxInTransaction) << "a.htm's row is committed before the box";
}

// The server paths files arrived under, in the order of the server's log
// (each upload goes under a temporary name and is renamed onto its own).
std::vector<std::string> arrivals(const std::string& log)
{
    std::vector<std::string> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("plain RNTO ", 0) == 0)
            out.push_back(line.substr(11));
    return out;
}

// A folder's publish record arrives after every file below the folder,
// which it names; a run that stops first (a refused page, a cancel) leaves
// it unsent, and the next run sends the page and then the record.
TEST_F(Engine, APublishRecordArrivesAfterTheFilesItNames)
{
    start(FtpTestServer::with([](auto& s) {
        s.refuseName = "p2.htm";
        s.refuseNameTimes = 2;  // the first run's send and its retry
    }));
    cat.write("Index.htm", "index");
    cat.write("Searches/publish.rec", "the list pages' record");
    cat.write("Searches/A1.htm", "a");
    cat.write("Searches/Products/P1.htm", "p1");
    cat.write("Searches/Products/P2.htm", "p2");
    cat.write("Searches/Ranges/R1.htm", "r1");
    cat.write("Small/S1.jpg", "s1");
    const fs::path pub = server->root() / "pub/cat1";

    EXPECT_FALSE(run()) << "p2.htm refused twice";
    EXPECT_FALSE(fs::exists(pub / "searches/publish.rec")) << "no record naming a page the server lacks";
    host.messages.clear();
    ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
    std::vector<std::string> order = arrivals(server->log());
    EXPECT_EQ(std::vector<std::string>(order.end() - 4, order.end()),
              (std::vector<std::string>{"/pub/cat1/searches/products/p2.htm", "/pub/cat1/searches/ranges/r1.htm",
                                        "/pub/cat1/searches/publish.rec", "/pub/cat1/small/s1.jpg"}));
    EXPECT_EQ(std::count(order.begin(), order.end(), "/pub/cat1/searches/publish.rec"), 1);

    // A new publish: a page below and the record changed. The record comes
    // last again, after the walk of the folders below (and the folder
    // entered again for it); a cancel before then leaves it unsent.
    auto touch = [&](const char* name, const char* bytes) {
        cat.write(name, bytes);
        fs::last_write_time(cat.path() / name, fs::last_write_time(cat.path() / name) + std::chrono::seconds(5));
    };
    touch("Searches/Products/P1.htm", "p1 changed");
    touch("Searches/publish.rec", "the list pages' new record");
    touch("Small/S1.jpg", "s1 changed");
    host.afterFile = [&] { CancelCopy() = arrivals(server->log()).back() == "/pub/cat1/searches/products/p1.htm"; };
    ASSERT_TRUE(run());
    EXPECT_TRUE(CancelCopy());
    EXPECT_EQ(arrivals(server->log()).back(), "/pub/cat1/searches/products/p1.htm");
    host.afterFile = nullptr;
    CancelCopy() = false;
    ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
    order = arrivals(server->log());
    EXPECT_EQ(order.back(), "/pub/cat1/small/s1.jpg");
    EXPECT_EQ(order[order.size() - 2], "/pub/cat1/searches/publish.rec");
    std::ifstream record(pub / "searches/publish.rec");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}), "the list pages' new record");

    // Nothing changed: the server holds the record sent, so the history
    // stands for every file, and the end says so.
    connect();
    const size_t listings = server->logCount(" MLSD ");
    ASSERT_TRUE(run());
    EXPECT_EQ(TallyText(engine->tally()),
              "0 files sent\r\n7 files not sent: unchanged since the last upload, and the server holds the "
              "publish records sent");
    EXPECT_EQ(server->logCount(" MLSD "), listings);
}

// A sub-folder the walk cannot make on the server is named with the
// server's reply (here a file holds its name); one whose local name cannot
// be a server folder's name is named with the reason.
TEST_F(Engine, AFolderThatCannotBeMadeIsNamedWithTheReply)
{
    cat.write("a.htm", "a");
    cat.write("Small/b.jpg", "b");
    place(server->root() / "pub/cat1/small", "a file where the folder goes");
    EXPECT_FALSE(run());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Failed in creating sub-directory\r\n/pub/cat1/small\r\n550 File exists. 12003 1");

    fs::remove(server->root() / "pub/cat1/small");
    fs::remove_all(cat.path() / "Small");
    cat.write("odd\\name/c.jpg", "c");
    host.messages.clear();
    EXPECT_FALSE(run());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Failed in creating sub-directory\r\n/pub/cat1/odd\\name\r\n"
                                "The name is not a name a server folder can have.");
    EXPECT_EQ(server->logCount("odd"), 0u) << server->log();
}

TEST(UploadRules, KeysInsideTheRunFolder)
{
    struct Row {
        const char* key;
        bool inside;
    };
    for (const Row& row : {Row{"\\pub\\cat1\\a.htm", true}, Row{"\\PUB\\Cat1\\sub\\b.htm", true},
                           Row{"\\pub\\cat1\\x\\..\\c.htm", true}, Row{"\\pub\\other\\victim.txt", false},
                           Row{"\\pub\\cat1\\..\\..\\top.txt", false}, Row{"\\pub\\cat10\\x.htm", false},
                           Row{"\\pub\\cat1", false}, Row{"\\..\\pub\\cat1\\a.htm", false},
                           Row{"\\pub\\cat1\\c:x", false}})
        EXPECT_EQ(KeyLiesInFolder("/pub/cat1", row.key), row.inside) << row.key;
    EXPECT_TRUE(KeyLiesInFolder("/pub//cat1/", "\\pub\\cat1\\a.htm"));
    EXPECT_TRUE(KeyLiesInFolder("/", "\\a.htm"));
}

TEST_F(Engine, DeletionsStayInTheRunFolder)
{
    cat.write("a.htm", "a");
    ASSERT_TRUE(run());
    // Rows of this directory id that no file of the run flags, some of them
    // pointing outside the run's folder (a crafted or stale history).
    for (const char* outside : {"pub/other/victim.txt", "top.txt", "pub/cat10/x.htm"})
        place(server->root() / outside, "keep");
    place(server->root() / "pub/cat1/gone.htm", "gone");
    for (const char* key : {"\\pub\\other\\victim.txt", "\\pub\\cat1\\..\\..\\top.txt", "\\pub\\cat10\\x.htm",
                            "\\pub\\cat1\\gone.htm"}) {
        dao::Recordset rs = host.db.openRecordset("SELECT * FROM tblCopiedFileDates WHERE FileName = ''");
        rs.addNew();
        rs.setField("FileName", dao::Value(std::string(key)));
        rs.setField("FileGroup", dao::Value(CopyDirID()));
        rs.setField("FileDate", dao::Value(1.0));
        rs.setField("Search", dao::Value(std::int32_t(0)));
        rs.setField("CopyFlag", dao::Value(std::int32_t(1)));
        rs.update();
    }
    ASSERT_TRUE(run());
    for (const char* outside : {"pub/other/victim.txt", "top.txt", "pub/cat10/x.htm"})
        EXPECT_TRUE(fs::exists(server->root() / outside)) << outside;
    EXPECT_FALSE(fs::exists(server->root() / "pub/cat1/gone.htm"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"\\pub\\cat10\\x.htm=0", "\\pub\\cat1\\..\\..\\top.txt=0",
                                                "\\pub\\cat1\\a.htm=1", "\\pub\\other\\victim.txt=0"}));
    EXPECT_EQ(server->logCount("DELE"), 1u) << server->log();

    // Names that are not one plain name never become folders.
    EXPECT_FALSE(engine->EnterRemoteDirectory("/pub", ".."));
    EXPECT_FALSE(engine->EnterRemoteDirectory("/pub", "a\\..\\..\\b"));
    EXPECT_EQ(server->logCount("MKD"), 1u) << "cat1 only";
}

TEST_F(Engine, DroppedUploadLeavesNoPartAndNoClaim)
{
    start(FtpTestServer::with([](auto& s) { s.cutUploadAfter = 256 * 1024; }));
    const std::string big(2 * 1024 * 1024, 'q');
    cat.write("a.htm", "a");
    cat.write("b.htm", big);
    cat.write("c.htm", "c");
    bool through = false;
    try {
        through = run();
    } catch (const ftp::Error& e) {
        EXPECT_TRUE(ftp::connectionGone(e)) << e.what();
    }
    EXPECT_FALSE(through);
    ASSERT_EQ(server->logCount("CUT"), 1u);
    // The history claims only what is on the server.
    for (const std::string& row : rows()) {
        const std::string name = text::toLower(row.substr(row.rfind('\\') + 1, row.find('=') - row.rfind('\\') - 1));
        EXPECT_TRUE(fs::exists(server->root() / "pub/cat1" / name)) << row;
    }
    connect();
    ASSERT_TRUE(run());
    std::vector<std::string> there;
    for (const auto& entry : fs::directory_iterator(server->root() / "pub/cat1"))
        there.push_back(entry.path().filename().string());
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, (std::vector<std::string>{"a.htm", "b.htm", "c.htm"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"\\pub\\cat1\\a.htm=1", "\\pub\\cat1\\b.htm=1", "\\pub\\cat1\\c.htm=1"}));
}

// A host that limits logons per address must not see one per folder: the
// run keeps the session it was given, new folders, refused commands and
// files missing on the server included.
TEST_F(Engine, OneLogonForATreeOfFiftyFolders)
{
    for (int c = 0; c < 10; ++c)
        for (const char* sub : {"", "/Small", "/Large", "/Searches", "/Searches/Ranges"})
            cat.write("Cat" + std::to_string(c) + sub + "/a.htm", "page " + std::to_string(c) + sub);
    const size_t before = server->logCount(" USER ");
    ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(server->logCount(" MKD "), 51u) << "cat1 and the 50 folders below it";
    EXPECT_EQ(stores(), 50u);
    EXPECT_EQ(server->logCount(" USER ") - before, 0u) << "the logon the session began with serves the run";
    EXPECT_EQ(server->logCount("CONNECT"), 1u) << server->log();

    // Files missing on the server (each a refused SIZE) and a folder the
    // server refuses to enter cost no logon either.
    host.checkOnSite = true;
    for (int c = 0; c < 10; c += 2)
        fs::remove(server->root() / ("pub/cat1/cat" + std::to_string(c) + "/small/a.htm"));
    ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(stores(), 55u);
    EXPECT_FALSE(engine->EnterRemoteDirectory("/pub/cat1/nowhere", "x"));
    EXPECT_EQ(server->logCount("CONNECT"), 1u) << server->log();
}

TEST_F(Engine, RefusedRenameKeepsThePublishedPage)
{
    start(FtpTestServer::with([](auto& s) { s.refuseRename = true; }));
    place(server->root() / "pub/cat1/index.htm", "published");
    cat.write("index.htm", "new");
    EXPECT_FALSE(run());
    std::ifstream in(server->root() / "pub/cat1/index.htm");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "published");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "failed to copy file\r\n/pub/cat1/index.htm\r\n553 Rename refused. 12003 1");
    EXPECT_EQ(server->logCount(" DELE /pub/cat1/index.htm"), 0u) << server->log();
    EXPECT_TRUE(rows().empty());
}

// The upload's temporary names (".orv...part", ".orv...old") left in a
// server folder.
std::vector<std::string> leftovers(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().rfind(".orv", 0) == 0)
            out.push_back(entry.path().filename().string());
    return out;
}

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A server that refuses the rename onto the live file's own name, and the
// put-back of the old file with it, but takes the rename aside: the live
// file is never left missing without the box saying where it lies, and no
// temporary name outlasts a finished run.
TEST_F(Engine, RefusedRenameOntoTheNameLosesNoLiveFile)
{
    struct Row {
        const char* what;
        int refusals;  // 0: every one
        bool through;
    };
    for (const Row& r : {Row{"one refusal", 1, true}, Row{"three refusals", 3, true}, Row{"every one", 0, false}}) {
        SCOPED_TRACE(r.what);
        start(FtpTestServer::with([&](auto& s) {
            s.refuseName = "index.htm";
            s.refuseNameTimes = r.refusals;
        }));
        host.messages.clear();
        try {
            host.db.execute("DROP TABLE tblCopiedFileDates");
        } catch (const dao::Error&) {
        }
        const fs::path pub = server->root() / "pub/cat1";
        place(pub / "index.htm", "published");
        cat.write("index.htm", "new page");
        EXPECT_EQ(run(), r.through);
        if (r.through) {
            EXPECT_EQ(bytesOf(pub / "index.htm"), "new page");
            EXPECT_EQ(host.messages, std::vector<std::string>{});
            EXPECT_EQ(leftovers(pub), std::vector<std::string>{});
            continue;
        }
        // Neither file could go back under the name: the box says so and
        // where the old one is.
        const std::vector<std::string> left = leftovers(pub);
        ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
        EXPECT_EQ(left[0].substr(left[0].size() - 4), ".old");
        EXPECT_EQ(bytesOf(pub / left[0]), "published");
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], "failed to copy file\r\n/pub/cat1/index.htm\r\n553 Upload of index.htm refused. "
                                    "12003 1\r\nThe file is missing on the server; its previous version is /pub/cat1/" +
                                        left[0]);
        // A later run, the server taking the rename now, puts the page in
        // place and removes what the failed one left.
        const std::unique_ptr<FtpTestServer> failed = std::move(server);
        start(FtpTestServer::Setup{});
        fs::copy(failed->root() / "pub", server->root() / "pub", fs::copy_options::recursive);
        host.messages.clear();
        EXPECT_TRUE(run()) << ::testing::PrintToString(host.messages);
        EXPECT_EQ(bytesOf(server->root() / "pub/cat1/index.htm"), "new page");
        EXPECT_EQ(leftovers(server->root() / "pub/cat1"), std::vector<std::string>{});
        EXPECT_EQ(rows(), std::vector<std::string>{"\\pub\\cat1\\index.htm=1"});
    }
}

// The server breaks off the data connection in the middle of a file once
// (426), the command connection staying: the file is tried again and the
// run goes on to its end.
TEST_F(Engine, DataConnectionDroppedOnceIsTriedAgain)
{
    start(FtpTestServer::with([](auto& s) { s.dropDataAfter = 256 * 1024; }));
    std::string big(2 * 1024 * 1024, 'q');
    big += "end";
    cat.write("a.htm", "a");
    cat.write("b.htm", big);
    cat.write("c.htm", "c");
    ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(server->logCount("BROKE 426"), 1u);
    EXPECT_EQ(stores(), 4u) << "b.htm twice";
    EXPECT_TRUE(std::find(host.lines.begin(), host.lines.end(), "Retrying Copying b.htm " + std::to_string(big.size())) !=
                host.lines.end());
    const fs::path pub = server->root() / "pub/cat1";
    EXPECT_EQ(bytesOf(pub / "a.htm"), "a");
    EXPECT_EQ(bytesOf(pub / "b.htm"), big);
    EXPECT_EQ(bytesOf(pub / "c.htm"), "c");
    EXPECT_EQ(leftovers(pub), std::vector<std::string>{});
    EXPECT_EQ(rows(), (std::vector<std::string>{"\\pub\\cat1\\a.htm=1", "\\pub\\cat1\\b.htm=1",
                                                "\\pub\\cat1\\c.htm=1"}));
}

// A full disk: the box quotes the server's reply; the history claims only
// what arrived, and no part is left.
TEST_F(Engine, FullDiskIsReportedAndNothingClaimed)
{
    start(FtpTestServer::with([](auto& s) { s.quota = 1024 * 1024; }));
    cat.write("a.htm", "a");
    cat.write("b.htm", std::string(2 * 1024 * 1024, 'b'));
    EXPECT_FALSE(run());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0],
              "failed to copy file\r\n/pub/cat1/b.htm\r\n452 Insufficient storage space; transfer aborted. 12003 1");
    EXPECT_EQ(server->logCount("BROKE 452"), 2u) << "tried twice";
    EXPECT_EQ(rows(), std::vector<std::string>{"\\pub\\cat1\\a.htm=1"});
    EXPECT_FALSE(fs::exists(server->root() / "pub/cat1/b.htm"));
    EXPECT_EQ(leftovers(server->root() / "pub/cat1"), std::vector<std::string>{});
}

// A server that answers STOR with 421 is closing the connection: that is
// what the failure says, not a timeout.
TEST_F(Engine, StorAnswered421IsTheServerClosing)
{
    start(FtpTestServer::with([](auto& s) { s.stor421 = true; }));
    cat.write("a.htm", "a");
    try {
        run();
        ADD_FAILURE() << "no failure";
    } catch (const ftp::Error& e) {
        EXPECT_EQ(e.number(), ftp::ConnectionLost);
        EXPECT_EQ(std::string(e.what()), "421 Service not available, closing control connection.");
    }
    EXPECT_TRUE(rows().empty());
}

// The same against vsftpd over TLS, "/up" a small memory file system: the
// server's own reply is in the box, the history claims what arrived, the
// session goes on to the next file after it.
TEST(EngineOnARealServer, FullDiskIsReportedAndNothingClaimed)
{
    using orv::testing::TlsFtpTestServer;
    if (const std::string why = TlsFtpTestServer::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    TlsFtpTestServer server(TlsFtpTestServer::Program::Vsftpd, TlsFtpTestServer::Certificate::FromAuthority,
                            TlsFtpTestServer::Versions::Usual, 1024 * 1024);
    ftp::FtpSession session(orv::testing::secureOptions(server));
    session.connect("127.0.0.1", server.user(), server.password());
    SessionSite site(session);
    TempDir data;
    TempDir cat;
    Host host;
    host.db = dao::Database::create(paths::join(data.windowsPath(), "cat.mdb"), dao::defaultConnect());
    CopyDirID() = 7;
    CancelCopy() = false;
    cat.write("a.htm", "a");
    cat.write("b.htm", std::string(3 * 1024 * 1024, 'b'));
    UploadEngine engine(site, host);
    engine.ResetCopyFlags(host.db, "", 0);
    ASSERT_TRUE(engine.EnterRemoteDirectory("/up", "cat1"));
    EXPECT_FALSE(engine.CopyFileGroup(paths::withTrailingSeparator(cat.windowsPath()), "*.htm", false));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("failed to copy file\r\n/up/cat1/b.htm\r\n45", 0), 0u) << host.messages[0];
    EXPECT_EQ(host.messages[0].substr(host.messages[0].size() - 8), " 12003 1") << host.messages[0];
    EXPECT_EQ(host.messages[0].find("150 "), std::string::npos) << host.messages[0];
    engine.flush();
    dao::Recordset rs = host.db.openRecordset("SELECT FileName FROM tblCopiedFileDates");
    std::vector<std::string> claimed;
    for (; !rs.eof(); rs.moveNext())
        claimed.push_back(rs.field("FileName").toText());
    EXPECT_EQ(claimed, std::vector<std::string>{"\\up\\cat1\\a.htm"});
    EXPECT_EQ(server.uploaded("cat1/a.htm"), "a");
    EXPECT_FALSE(fs::exists(server.uploads() / "cat1/b.htm"));
    EXPECT_EQ(leftovers(server.uploads() / "cat1"), std::vector<std::string>{});
    // The logon still serves: a small file goes.
    cat.write("c.htm", "c");
    host.messages.clear();
    EXPECT_TRUE(engine.CopyFileIfChanged(paths::withTrailingSeparator(cat.windowsPath()), "c.htm"))
        << ::testing::PrintToString(host.messages);
    EXPECT_EQ(server.uploaded("cat1/c.htm"), "c");
}

TEST_F(Engine, HistoryTableIsMadeWhenMissingOrOutdated)
{
    // Missing: made by the reset.
    engine->ResetCopyFlags(host.db, "", 3);
    EXPECT_EQ(CopySearch(), 3);
    EXPECT_TRUE(host.db.tableDef("tblCopiedFileDates"));
    // An older layout without Search: dropped and made again.
    host.db.execute("DROP TABLE tblCopiedFileDates");
    host.db.execute("CREATE TABLE tblCopiedFileDates ( [FileName] TEXT (255), [FileDate] Double, "
                    "[FileGroup]Integer, [CopyFlag] Integer )");
    engine->ResetCopyFlags(host.db, "", 0);
    EXPECT_TRUE(host.db.tableDef("tblCopiedFileDates")->field("Search"));
    EXPECT_TRUE(host.messages.empty());

    // A prefix clears only the keys that begin with it ("/" never matches).
    cat.write("a.htm", "a");
    ASSERT_TRUE(run());
    // (The run's flags reach the table when it settles them.)
    engine->ResetCopyFlags(host.db, "/pub", 0);
    engine->flush();
    EXPECT_EQ(rows(), std::vector<std::string>{"\\pub\\cat1\\a.htm=1"});
    engine->ResetCopyFlags(host.db, "\\pub", 0);
    engine->flush();
    EXPECT_EQ(rows(), std::vector<std::string>{"\\pub\\cat1\\a.htm=0"});
}

// The engine's commands, each checked for a history transaction left open
// while it goes to the server.
struct WatchedSite : RemoteSite {
    RemoteSite& real;
    dao::Database& history;
    std::vector<std::string> underLock;  // commands sent while a write was open
    std::function<void(const std::string&)> beforePut;

    WatchedSite(RemoteSite& site, dao::Database& db) : real(site), history(db) {}
    void check(const std::string& what)
    {
        if (dao::writeTransactionOpen() || history.inTransaction())
            underLock.push_back(what);
    }
    void setCurrentDirectory(const std::string& path) override
    {
        check("CWD " + path);
        real.setCurrentDirectory(path);
    }
    void makeDirectory(const std::string& name) override
    {
        check("MKD " + name);
        real.makeDirectory(name);
    }
    std::optional<ftp::Entry> findFile(const std::string& name) override
    {
        check("SIZE " + name);
        return real.findFile(name);
    }
    void putFile(const std::string& localPath, const std::string& remoteName,
                 const ftp::FtpSession::SendProgress& progress = {}) override
    {
        check("STOR " + remoteName);
        if (beforePut)
            beforePut(remoteName);
        real.putFile(localPath, remoteName, progress);
    }
    void deleteFile(const std::string& name) override
    {
        check("DELE " + name);
        real.deleteFile(name);
    }
    std::vector<ftp::Entry> list() override
    {
        check("MLSD");
        return real.list();
    }
    ftp::Response lastResponse() const override { return real.lastResponse(); }
};

// Another process writing the catalogue is not held up while a file goes
// to a slow server: no history transaction is open while any command goes
// to the server, the rows of the files sent before waiting included; when
// the large file is about to go, the other process commits at once.
TEST_F(Engine, AnotherWriterIsNotHeldUpByTheUpload)
{
    start(FtpTestServer::with([](auto& s) { s.readLimit = 1024 * 1024; }));
    const std::string large(3 * 1024 * 1024, 'L');
    cat.write("a.htm", "a");
    cat.write("b.htm", "b");
    cat.write("c.htm", large);
    cat.write("d.htm", "d");
    cat.write("Small/e.jpg", "e");
    host.db.execute("CREATE TABLE tblOther (Id INTEGER)");
    const std::string dbPath = paths::join(data.windowsPath(), "cat.mdb");
    testing::Child writer([&](testing::Child& me) {
        dao::Database own = dao::Database::open(dbPath, false, false, dao::defaultConnect());
        me.report(0);
        int written = 0;
        while (me.receive() == 1) {
            testing::addRow(own, "tblOther", {{"Id", dao::Value(std::int32_t(++written))}});
            me.report(written);
        }
    });
    ASSERT_EQ(writer.receiveWithin(std::chrono::minutes(2)), 0);

    WatchedSite watched(*site, host.db);
    std::vector<int> answered;
    watched.beforePut = [&](const std::string& name) {
        writer.send(1);
        // Generous: the other process's write waits for the disk only;
        // were the history holding the write lock, it would never come.
        answered.push_back(writer.receiveWithin(std::chrono::seconds(60)).value_or(-1));
        (void)name;
    };
    engine = std::make_unique<UploadEngine>(watched, host);
    ASSERT_TRUE(run()) << ::testing::PrintToString(host.messages);
    EXPECT_EQ(answered, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(watched.underLock, std::vector<std::string>{});
    writer.send(0);
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(rows(), (std::vector<std::string>{"\\pub\\cat1\\a.htm=1", "\\pub\\cat1\\b.htm=1",
                                                "\\pub\\cat1\\c.htm=1", "\\pub\\cat1\\d.htm=1",
                                                "\\pub\\cat1\\small\\e.jpg=1"}));
    std::ifstream in(server->root() / "pub/cat1/c.htm", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), large);
    dao::Recordset other = host.db.openRecordset("SELECT COUNT(*) AS n FROM tblOther");
    EXPECT_EQ(other.field("n").toInt(), 5);
}

// A run killed mid-file by another process: the history claims no file that
// is not whole on the server, no catalogue file on the server is ever cut
// short, and the next run sends what the history does not claim.
TEST_F(Engine, KilledRunResumesWithoutResending)
{
    start(FtpTestServer::with([](auto& s) { s.readLimit = 64 * 1024; }));
    const std::string body(96 * 1024, 'x');
    for (const char* name : {"f1.htm", "f2.htm", "f3.htm", "f4.htm"})
        cat.write(name, body + name);
    const std::string dbPath = paths::join(data.windowsPath(), "cat.mdb");
    host.db.close();

    testing::Child driver([&](testing::Child& me) {
        ftp::FtpSession s(sessionOptions(server->port()));
        s.connect("127.0.0.1", server->setup().user, server->setup().password);
        SessionSite remote(s);
        struct Reporting : Host {
            testing::Child* child = nullptr;
            int files = 0;
            void progress(const std::string& text) override
            {
                if (text.rfind("Copying ", 0) == 0)
                    child->report(++files);
            }
        } rh;
        rh.db = dao::Database::open(dbPath, false, false, dao::defaultConnect());
        rh.child = &me;
        UploadEngine e(remote, rh);
        CopyDirID() = 7;
        e.ResetCopyFlags(rh.db, "", 0);
        e.EnterRemoteDirectory("/pub", "cat1");
        e.CopyFileGroup(local(), "*.htm", false);
        me.report(0);
    });
    // Killed while the third file is on its way: two have arrived.
    while (driver.receive() != 3) {
    }
    driver.kill();

    host.db = dao::Database::open(dbPath, false, false, dao::defaultConnect());
    const fs::path pub = server->root() / "pub/cat1";
    auto whole = [&] {
        for (const auto& entry : fs::directory_iterator(pub)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".orv", 0) == 0)
                continue;  // an upload's temporary part, never a catalogue name
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(bytes, body + name) << name;
        }
    };
    whole();
    const std::vector<std::string> claimed = rows();
    for (const std::string& row : claimed) {
        const std::string name = row.substr(row.rfind('\\') + 1, row.find('=') - row.rfind('\\') - 1);
        EXPECT_TRUE(fs::exists(pub / name)) << row;
    }
    EXPECT_LE(claimed.size(), 2u);

    const size_t storesBefore = stores();
    ASSERT_TRUE(run());
    EXPECT_EQ(stores(), storesBefore + 4 - claimed.size());
    for (const char* name : {"f1.htm", "f2.htm", "f3.htm", "f4.htm"})
        EXPECT_TRUE(fs::exists(pub / name)) << name;
    whole();
}

}  // namespace
}  // namespace orv::upload
