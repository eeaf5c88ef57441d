#include "authoring/upload/frmfiletransfer.h"
#include "authoring/upload/tests/uploadwindowtest.h"
#include "platform/dao/recordset.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QApplication>
#include <QtTest/qtestspontaneevent.h>

#include "authoring/core/forms.h"
#include "authoring/items/tests/whenmodal.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "authoring/publishing/frmbuildhtml.h"
#include "authoring/upload/frmrangeselforcopy.h"
#include "authoring/upload/uploadhosts.h"
#include "authoring/core/appstate.h"
#include "authoring/schema/params.h"
#include "platform/settings/settings.h"
#include "platform/ftp/tests/ftpserver.h"
#include "platform/ftp/tests/tlsftpserver.h"
#include "platform/testsupport/sqlitetool.h"
#include "platform/ui/qt_prompter.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/tempdir.h"

namespace orv::upload {
namespace {

namespace fs = std::filesystem;
using namespace windowtest;
using orv::testing::expectReadable;
using orv::testing::FtpTestServer;
using ui::Answer;

TEST_F(UploadWindow, LogonListsTheLogonFolder)
{
    FtpTestServer server(FtpTestServer::with([](auto& s) { s.home = "data/u"; s.reverse = true; }));
    const fs::path home = server.root() / "data/u";
    fs::create_directories(home / "a/deeper");
    fs::create_directories(home / "b");
    fs::create_directories(home / "ro");
    fs::permissions(home / "ro", fs::perms(0555));
    spit(home / "f1.htm", "1");
    spit(home / "f2.htm", "22");

    frmFileTransfer& w = open();
    EXPECT_EQ(w.lblTitle->text(), "FTP Transfer");
    EXPECT_FALSE(on(w.cmdDisconnect));
    expectReadable(w, "disconnected");
    logOn(w, server);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();

    EXPECT_EQ(w.RemoteRootDir, "/data/u/");
    EXPECT_TRUE(on(w.cmdDisconnect));
    EXPECT_TRUE(on(w.TreeView1));
    QTreeWidgetItem* r = root(w);
    EXPECT_EQ(r->text(0), "/");
    EXPECT_EQ(children(r), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(children(r, Qt::UserRole), (std::vector<std::string>{"r.0", "r.1"}));
    EXPECT_EQ(children(r->child(0), Qt::UserRole), (std::vector<std::string>{";r.0"}));
    EXPECT_EQ(children(r->child(1)), (std::vector<std::string>{"Reading Directories"}));
    // A directory the owner may not write is no tree node.
    EXPECT_EQ(files(*w.lstfiles), (std::vector<std::string>{"ro", "f2.htm", "f1.htm"}));
    expectReadable(w, "connected");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/ftp53_connected.png");
    fs::permissions(home / "ro", fs::perms(0755));

    // Expanding reads once; a click reads again.
    QTreeWidgetItem* a = r->child(1);
    const size_t before = server.logCount("MLSD");
    a->setExpanded(true);
    EXPECT_EQ(children(a), (std::vector<std::string>{"deeper"}));
    EXPECT_EQ(children(a, Qt::UserRole), (std::vector<std::string>{"r.1.0"}));
    EXPECT_EQ(w.CurrentInetPath, "/data/u/a");
    a->setExpanded(false);
    a->setExpanded(true);
    EXPECT_EQ(server.logCount("MLSD"), before + 1);
    w.TreeView1->setCurrentItem(a->child(0));
    w.SkipTreeClick = false;
    w.ShowSelectedDirectory();
    EXPECT_EQ(server.logCount("MLSD"), before + 2);
    EXPECT_EQ(w.RemotePathOfNode(a->child(0)), "/data/u/a\\deeper");
    EXPECT_EQ(w.CurrentInetPath, "/data/u/a\\deeper");
    EXPECT_TRUE(w.FtpConnection && w.FtpConnection->currentDirectory() == "/data/u/a/deeper");

    // The root of a server whose logon folder is "/" stays "/".
    FtpTestServer plain;
    logOn(w, plain);
    EXPECT_EQ(w.RemoteRootDir, "/");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(UploadWindow, RefusedLogons)
{
    FtpTestServer server;
    frmFileTransfer& w = open();
    prompter.answerMessage(Answer::OK);
    logOn(w, server, "wrong");
    EXPECT_EQ(prompter.lastMessage().text,
              "Logon Failed\r\nThe server at 127.0.0.1 refused the logon name or password:\r\n530 Authentication "
              "failed.");
    EXPECT_FALSE(on(w.TreeView1));
    EXPECT_FALSE(on(w.cmdNewDirectory));
    EXPECT_FALSE(on(w.cmdCopyAFile));
    EXPECT_TRUE(on(w.cmdConnect));
    EXPECT_FALSE(on(w.cmdDisconnect));

    const std::string logBefore = server.log();
    prompter.answerMessage(Answer::OK);
    w.txtPwrd->clear();
    w.cmdConnect->click();
    EXPECT_EQ(prompter.lastMessage().text, "Fill Connection Details Before Connecting");
    EXPECT_EQ(server.log(), logBefore) << "no connection was made";

    // A server offering TLS with a certificate nobody trusts: the author
    // declines it.
    FtpTestServer tls(FtpTestServer::with([](auto& s) { s.tls = true; }));
    prompter.answerMessage(Answer::No);
    logOn(w, tls);
    EXPECT_EQ(prompter.lastMessage().title, UntrustedCertificateTitle);
    EXPECT_FALSE(on(w.cmdCopyAFile));
    EXPECT_EQ(tls.logCount("PASS"), 0u);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A logon that fails says why, under "Logon Failed": the server's reply,
// or that no server answered at the host and port.
TEST_F(UploadWindow, AFailedLogonSaysWhy)
{
    frmFileTransfer& w = open();
    int closedPort = 0;
    {
        FtpTestServer gone;
        closedPort = gone.port();
    }
    struct Row {
        const char* what;
        std::string host;
        std::string text;
    };
    const std::string port = std::to_string(closedPort);
    const Row rows[] = {
        {"a closed port", "127.0.0.1",
         "Logon Failed\r\nNo FTP server answered at 127.0.0.1 on port " + port + ": the connection was refused."},
        {"a name that is not found", "nosuch.invalid",
         "Logon Failed\r\nNo FTP server answered at nosuch.invalid on port " + port +
             ": the host name nosuch.invalid was not found."},
        {"a port in the host box", "127.0.0.1:2131",
         "Logon Failed\r\n\"127.0.0.1:2131\" is not a host name the upload can use.\r\nType the server's name or "
         "address alone (files.example.com or 192.0.2.10), without \"ftp://\", a port, a folder or a logon name: the "
         "upload always connects to port 21 of the host."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        w.FtpOptions.port = closedPort;
        w.txtHost->setText(QString::fromStdString(r.host));
        w.txtLogonName->setText("ann");
        w.txtPwrd->setText("pw");
        prompter.answerMessage(Answer::OK);
        w.cmdConnect->click();
        EXPECT_EQ(prompter.lastMessage().text, r.text);
        EXPECT_FALSE(w.FtpConnection);
        EXPECT_FALSE(on(w.cmdCopyAll));
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A host the connection cannot use is refused with a word when it is
// entered or edited; an edited host keeps its old name.
TEST_F(UploadWindow, AHostTheConnectionCannotUseIsRefused)
{
    frmFileTransfer& w = open();
    w.cmdNewHost->click();
    w.txtHost->setText("files.example.com");
    w.cmdUpdateHost->click();
    ASSERT_EQ(w.CmbHostNames->currentText(), "files.example.com");
    for (const char* typed : {"127.0.0.1:2131", "ftp://127.0.0.1:2131", "ann@files.example.com", "files.example.com/pub"}) {
        SCOPED_TRACE(typed);
        // Edited: refused, the old name stays, in the list and in the box.
        w.cmdEditHostName->click();
        w.txtHost->setText(typed);
        prompter.answerMessage(Answer::OK);
        w.cmdUpdateHost->click();
        EXPECT_TRUE(prompter.lastMessage().text.starts_with("\"" + std::string(typed) +
                                                            "\" is not a host name the upload can use.\r\n"))
            << prompter.lastMessage().text;
        EXPECT_EQ(prompter.lastMessage().title, "Create new ftp host");
        EXPECT_EQ(w.CmbHostNames->currentText(), "files.example.com");
        EXPECT_EQ(w.txtHost->text(), "files.example.com");
        EXPECT_FALSE(w.CmbHostNames->isHidden());
        // New: refused and nothing stored; the entry box keeps the text to
        // be put right.
        w.cmdNewHost->click();
        w.txtHost->setText(typed);
        prompter.answerMessage(Answer::OK);
        w.cmdUpdateHost->click();
        EXPECT_FALSE(w.txtHost->isHidden());
        EXPECT_EQ(w.txtHost->text().toStdString(), typed);
        EXPECT_EQ(rows("SELECT * FROM tblFTPHosts"), 1);
        expectReadable(w, "a host refused");
        w.cmdCanHost->click();
    }
    EXPECT_EQ(field("SELECT * FROM tblFTPHosts", {}, "FTPHost"), "files.example.com");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A certificate the system does not trust is shown, and the author may trust
// it for the host: the same certificate then logs on without a question, a
// changed one is asked about again, and no logon name or password goes out
// before the author trusts the certificate.
TEST_F(UploadWindow, UntrustedCertificateAskedAndTrustedOnce)
{
    FtpTestServer tls(FtpTestServer::with([](auto& s) { s.tls = true; }));
    frmFileTransfer& w = open();
    prompter.answerMessage(Answer::Yes);
    logOn(w, tls);
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    const ui::MessageRequest box = prompter.lastMessage();
    const std::string print = TrustedCertificate("127.0.0.1");
    const std::string certificate = (fs::path(tls.caFile()).parent_path() / "server.pem").string();
    std::string openssl =
        orv::testing::runProgram({"/usr/bin/openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in", certificate});
    openssl = openssl.substr(openssl.find('=') + 1, 95);
    EXPECT_EQ(print, openssl) << "the fingerprint kept is the server's";
    EXPECT_EQ(box.title, "Certificate Not Trusted");
    EXPECT_EQ(box.style(), ui::mb::YesNo | ui::mb::Exclamation | ui::mb::DefaultButton2);
    const std::string date = "20[0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] UTC";
    const std::regex text("The certificate of the FTP host 127\\.0\\.0\\.1 is not trusted by this system "
                          "\\(unable to get local issuer certificate\\)\\.\r\n\r\n"
                          "Subject: CN = 127\\.0\\.0\\.1\r\n"
                          "Issuer: CN = orvanta test authority\r\n"
                          "Valid from: " + date + "\r\n"
                          "Valid until: " + date + "\r\n"
                          "SHA-256 fingerprint:\r\n" + print + "\r\n\r\n"
                          "Nothing has been sent to the host yet, neither the logon name nor the password\\.\r\n"
                          "Trust this certificate for 127\\.0\\.0\\.1 and log on\\?");
    EXPECT_TRUE(std::regex_match(box.text, text)) << box.text;
    EXPECT_EQ(tls.logCount("plain USER") + tls.logCount("plain PASS"), 0u) << tls.log();

    // Trusted once: the logon stands and an upload goes.
    EXPECT_TRUE(on(w.cmdCopyAFile));
    orv::testing::TempDir local;
    local.write("page.htm", "sent over TLS");
    w.TreeView1->setCurrentItem(root(w));
    prompter.answerFile(orv::testing::windowsForm(local.path() / "page.htm"));
    prompter.answerMessage(Answer::Yes);
    w.cmdCopyAFile->click();
    std::ifstream in(tls.root() / "page.htm");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "sent over TLS");

    // The same certificate again: no question.
    const std::size_t asked = prompter.messages().size();
    w.cmdDisconnect->click();
    logOn(w, tls);
    EXPECT_EQ(prompter.messages().size(), asked);
    EXPECT_TRUE(on(w.cmdCopyAFile));

    // Another certificate for the host: asked again; declined, nothing goes.
    FtpTestServer changed(FtpTestServer::with([](auto& s) { s.tls = true; }));
    prompter.answerMessage(Answer::No);
    logOn(w, changed);
    EXPECT_TRUE(prompter.lastMessage().text.starts_with(
        "The certificate of the FTP host 127.0.0.1 has changed since you trusted it, and this system does not "
        "trust the new one (unable to get local issuer certificate).\r\n"))
        << prompter.lastMessage().text;
    EXPECT_EQ(prompter.lastMessage().text.find(print), std::string::npos);
    EXPECT_FALSE(on(w.cmdCopyAFile));
    EXPECT_EQ(TrustedCertificate("127.0.0.1"), print) << "a declined certificate replaces nothing";
    EXPECT_EQ(changed.logCount("USER"), 0u) << changed.log();
    EXPECT_EQ(changed.logCount("PASS"), 0u) << changed.log();
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();

    // The box as the author sees it, when asked for (ORV_SHOTS=folder).
    if (const char* shots = std::getenv("ORV_SHOTS")) {
        ui::QtPrompter real;
        ui::ScopedPrompter scoped(real);
        QTimer::singleShot(0, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            shown->grab().save(QString::fromStdString((fs::path(shots) / "untrusted-certificate.png").string()));
            shown->findChild<QPushButton*>("btnNo")->click();
        });
        ui::msgBox(box.text, box.style(), box.title);
    }
}

TEST_F(UploadWindow, NewDirectoryAndCopyFile)
{
    FtpTestServer server;
    fs::create_directories(server.root() / "x");
    frmFileTransfer& w = open();
    logOn(w, server);
    w.TreeView1->setCurrentItem(root(w));
    w.cmdNewDirectory->click();
    ASSERT_TRUE(w.DirCreatePending);

    prompter.answerMessage(Answer::OK);
    w.TreeView1_AfterLabelEdit("");
    EXPECT_EQ(prompter.lastMessage().text, "Diretory name can't be blank");
    EXPECT_TRUE(w.DirCreatePending);

    prompter.answerMessage(Answer::No);
    w.cmdConnect->click();
    EXPECT_EQ(prompter.lastMessage().text, "Cancel Directory Create");
    EXPECT_EQ(prompter.lastMessage().style(), ui::mb::YesNo | ui::mb::Critical | ui::mb::DefaultButton2);
    EXPECT_TRUE(w.DirCreatePending);

    w.TreeView1_AfterLabelEdit("Images");
    EXPECT_FALSE(w.DirCreatePending);
    EXPECT_TRUE(fs::is_directory(server.root() / "images"));
    EXPECT_EQ(children(root(w)), (std::vector<std::string>{"images", "x"}));

    // One local file, its name in capitals with a blank.
    orv::testing::TempDir local;
    local.write("My File.TXT", "contents");
    w.TreeView1->setCurrentItem(root(w));
    prompter.answerFile(orv::testing::windowsForm(local.path() / "My File.TXT"));
    prompter.answerMessage(Answer::Yes);
    w.cmdCopyAFile->click();
    EXPECT_EQ(local.read("My File.TXT"), "contents");
    EXPECT_TRUE(fs::exists(server.root() / "my file.txt"));
    EXPECT_EQ(files(*w.lstfiles), (std::vector<std::string>{"my file.txt"}));
    EXPECT_EQ(prompter.lastMessage().title, "Copy A File");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Copy A File over a page the server will not let be replaced (it refuses
// every rename onto the name, the put-back of the old page too): the box
// names where the old page lies, as the upload's does.
TEST_F(UploadWindow, CopyAFileThatLeavesThePageMissingSaysWhereTheOldOneIs)
{
    FtpTestServer server(FtpTestServer::with([](auto& s) { s.refuseName = "page.txt"; }));
    spit(server.root() / "page.txt", "published");
    frmFileTransfer& w = open();
    logOn(w, server);
    orv::testing::TempDir local;
    local.write("page.txt", "new page");
    w.TreeView1->setCurrentItem(root(w));
    prompter.answerFile(orv::testing::windowsForm(local.path() / "page.txt"));
    prompter.answerMessages({Answer::Yes, Answer::OK});
    w.cmdCopyAFile->click();
    std::string aside;
    for (const auto& e : fs::directory_iterator(server.root()))
        if (e.path().extension() == ".old")
            aside = e.path().filename().string();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(prompter.lastMessage().text,
              "failed to copy file\r\n/page.txt\r\n553 Upload of page.txt refused. 12003 1\r\nThe file is missing on "
              "the server; its previous version is /" + aside);
    EXPECT_TRUE(w.FtpConnection) << "the logon stays";
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(UploadWindow, LostConnectionAndCloseDuringARun)
{
    FtpTestServer server;
    fs::create_directories(server.root() / "d");
    spit(server.root() / "f.htm", "x");
    frmFileTransfer& w = open();
    logOn(w, server);
    ASSERT_EQ(w.lstfiles->count(), 1);
    w.lstfiles->setCurrentRow(0);
    server.stop();
    prompter.answerMessage(Answer::Yes);
    w.cmdDelFile->click();
    EXPECT_EQ(prompter.lastMessage().text, "Delete f.htm");
    EXPECT_EQ(w.lblFileCopy->text(), "The Connection to the host has been Lost");
    EXPECT_EQ(w.lblFileCopy->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(root(w)->childCount(), 0);
    EXPECT_TRUE(on(w.cmdConnect));
    EXPECT_FALSE(on(w.cmdCancelCopy));
    expectReadable(w, "connection lost");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/ftp53_lost.png");

    // A close request while a run keeps the window busy: asked; No keeps
    // the run going, Yes stops it after the current file and the window
    // closes once it is idle, saying so.
    w.SetBusyControls();
    EXPECT_TRUE(w.CmdExit->isHidden());
    expectReadable(w, "busy");
    prompter.answerMessage(Answer::No);
    CloseBox no;
    QApplication::sendEvent(&w, &no);
    EXPECT_TRUE(prompter.lastMessage().text.starts_with("A copy to the server is running.\r\n"))
        << prompter.lastMessage().text;
    EXPECT_EQ(prompter.lastMessage().style(), ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2);
    EXPECT_FALSE(CancelCopy());
    prompter.answerMessage(Answer::Yes);
    CloseBox box;
    QApplication::sendEvent(&w, &box);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(CancelCopy());
    EXPECT_FALSE(on(w.cmdCancelCopy)) << "the cancel is taken";
    EXPECT_EQ(w.cmdCancelCopy->text(), "Cancel taken: the copy stops after the current file");
    prompter.answerMessage(Answer::OK);
    CloseBox again;
    QApplication::sendEvent(&w, &again);
    EXPECT_EQ(prompter.lastMessage().text, "The copy stops after the current file; the window closes then.");
    w.lblFileCopy->setText("Copy Cancelled\n1 file sent");
    prompter.answerMessage(Answer::OK);
    w.SetIdleControls();
    settle();
    EXPECT_EQ(prompter.lastMessage().text, "The window closes; the copy stopped.\r\n\r\nCopy Cancelled\n1 file sent");
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(shown().isVisible());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(UploadWindow, TitleHistoryAndWebPageParameters)
{
    FtpTestServer server(FtpTestServer::with([](auto& s) { s.home = "data/u"; }));
    fs::create_directories(server.root() / "data/u/cgi-bin");
    frmFileTransfer& w = open("Set A", "C:\\Cat\\SetA\\");
    EXPECT_EQ(w.lblTitle->text(), "FTP Transfer Publishing set Set A");
    EXPECT_TRUE(w.cmdCopyMasterJava->isHidden());
    EXPECT_TRUE(w.cmdCopyMasterSearch->isHidden());

    w.cmdClear->click();  // no history table: nothing to say
    EXPECT_TRUE(prompter.messages().empty());

    logOn(w, server);
    w.OptGetDirs->click();
    EXPECT_FALSE(w.grpGetDirs->isHidden());
    EXPECT_TRUE(w.chkFileOnSite->isHidden());
    expectReadable(w, "web page parameters");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/ftp53_webparams.png");
    w.TreeView1->setCurrentItem(root(w)->child(0));
    w.cmdCgiDir->click();
    w.TreeView1->setCurrentItem(root(w));
    w.cmdCatDir->click();
    EXPECT_EQ(w.lblCgiDir->text(), "/data/u/cgi-bin");
    EXPECT_EQ(w.lblCatDir->text(), "/data/u/");

    items::testing::whenModal<publishing::FrmBuildHTML>([](publishing::FrmBuildHTML& b) { b.cmdCancel_Click(); });
    w.cmdSetUp->click();
    settle();
    auto& builder = core::Form<publishing::FrmBuildHTML>();
    EXPECT_TRUE(builder.ForWeb);
    EXPECT_EQ(builder.CgiPath, "HTTP://www.127.0.0.1/data/u/cgi-bin/");
    EXPECT_EQ(builder.RelPath, "");
    // Back from the builder: still connected, the tree as it was.
    EXPECT_TRUE(w.FtpConnection != nullptr);
    EXPECT_EQ(children(root(w)), (std::vector<std::string>{"cgi-bin"}));
    EXPECT_TRUE(on(w.cmdDisconnect));
    EXPECT_TRUE(w.cmdCopyMasterJava->isHidden());

    // Leaving closes the connection and shows the main window again.
    w.CmdExit->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.FtpConnection == nullptr);
    EXPECT_TRUE(shown().isVisible());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(UploadWindow, DeleteCommands)
{
    FtpTestServer server;
    fs::create_directories(server.root() / "d/e");
    spit(server.root() / "d/1.htm", "1");
    spit(server.root() / "d/2.htm", "2");
    spit(server.root() / "d/3.htm", "3");
    frmFileTransfer& w = open();
    logOn(w, server);
    QTreeWidgetItem* d = root(w)->child(0);
    w.TreeView1->setCurrentItem(d);
    w.ShowSelectedDirectory();
    ASSERT_EQ(files(*w.lstfiles), (std::vector<std::string>{"1.htm", "2.htm", "3.htm"}));

    // The second file has gone behind the list's back: the run stops there.
    fs::remove(server.root() / "d/2.htm");
    prompter.answerMessages({Answer::Yes, Answer::OK});
    w.cmdDelAll->click();
    EXPECT_EQ(prompter.messages()[0].text, "Delete All Files In Directory");
    EXPECT_EQ(prompter.lastMessage().text.rfind("failed 550", 0), 0u) << prompter.lastMessage().text;
    EXPECT_FALSE(fs::exists(server.root() / "d/1.htm"));
    EXPECT_TRUE(fs::exists(server.root() / "d/3.htm"));
    EXPECT_EQ(w.lstfiles->count(), 3) << "not read again";

    // A directory that is not empty is refused; an empty one goes.
    w.TreeView1->setCurrentItem(d);
    prompter.answerMessage(Answer::OK);
    w.cmdDelDir->click();
    EXPECT_EQ(prompter.lastMessage().text.rfind("failed to delete directory550", 0), 0u) << prompter.lastMessage().text;
    EXPECT_TRUE(fs::exists(server.root() / "d"));
    EXPECT_EQ(w.CurrentInetPath, "/d");
    w.ShowSelectedDirectory();
    QTreeWidgetItem* e = w.NodeOfKey("r.0.0");
    ASSERT_NE(e, nullptr);
    w.TreeView1->setCurrentItem(e);
    w.cmdDelDir->click();
    EXPECT_FALSE(fs::exists(server.root() / "d/e"));
    EXPECT_EQ(w.NodeOfKey("r.0")->childCount(), 0);

    // Shown again from the main window (not back from the page builder):
    // disconnected, the session closed.
    w.CmdExit->click();
    open();
    EXPECT_TRUE(w.FtpConnection == nullptr);
    EXPECT_EQ(root(w)->childCount(), 0);
    EXPECT_FALSE(on(w.cmdDisconnect));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A server whose listings hold names that are paths: each is shown, none
// is acted on by path; deletes go to the shown folder by exact name.
TEST_F(UploadWindow, ListedNamesAreNamesNeverPaths)
{
    FtpTestServer server(FtpTestServer::with([](auto& s) {
        s.fakeEntries = {"file:../victim.txt", "file:/abs/x", "file:sub/inner.txt", "dir:../up"};
    }));
    const fs::path pub = server.root() / "pub";
    fs::create_directories(server.root() / "abs");
    fs::create_directories(pub / "up");
    fs::create_directories(pub / "cat/sub");
    spit(server.root() / "abs/x", "x");
    spit(pub / "victim.txt", "victim");
    spit(pub / "win.txt", "win");
    spit(pub / "cat/ok.htm", "ok");
    spit(pub / "cat/..\\win.txt", "an honest odd name");
    spit(pub / "cat/sub/inner.txt", "inner");

    frmFileTransfer& w = open();
    logOn(w, server);
    auto child = [](QTreeWidgetItem* node, const char* name) -> QTreeWidgetItem* {
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->text(0) == QLatin1String(name))
                return node->child(i);
        return nullptr;
    };
    QTreeWidgetItem* pubNode = child(root(w), "pub");
    ASSERT_NE(pubNode, nullptr);
    w.TreeView1->setCurrentItem(pubNode);
    w.ShowSelectedDirectory();
    QTreeWidgetItem* cat = child(pubNode, "cat");
    ASSERT_NE(cat, nullptr);
    w.TreeView1->setCurrentItem(cat);
    w.ShowSelectedDirectory();
    EXPECT_EQ(files(*w.lstfiles), (std::vector<std::string>{"..\\win.txt", "ok.htm", "../victim.txt", "/abs/x",
                                                           "sub/inner.txt"}));
    QTreeWidgetItem* up = child(cat, "../up");
    ASSERT_NE(up, nullptr) << "shown";
    EXPECT_EQ(up->childCount(), 0) << "never read";

    prompter.answerMessage(Answer::Yes);
    w.cmdDelAll->click();
    EXPECT_FALSE(fs::exists(pub / "cat/ok.htm"));
    for (const fs::path& kept : {server.root() / "abs/x", pub / "victim.txt", pub / "win.txt",
                                 pub / "cat/..\\win.txt", pub / "cat/sub/inner.txt"})
        EXPECT_TRUE(fs::exists(kept)) << kept;

    // One of them alone: no question, nothing sent.
    w.lstfiles->setCurrentRow(1);
    ASSERT_EQ(w.lstfiles->currentItem()->text(), "../victim.txt");
    w.cmdDelFile->click();

    // The folder "../up": neither entered nor deleted nor a target.
    up = child(w.NodeOfKey(cat->data(0, Qt::UserRole).toString().toStdString()), "../up");
    ASSERT_NE(up, nullptr);
    w.TreeView1->setCurrentItem(up);
    w.ShowSelectedDirectory();
    up->setExpanded(true);
    w.cmdDelDir->click();
    w.cmdNewDirectory->click();
    EXPECT_FALSE(w.DirCreatePending);
    EXPECT_TRUE(fs::is_directory(pub / "up"));

    const std::string log = server.log();
    EXPECT_EQ(server.logCount(" DELE "), 1u) << log;
    EXPECT_NE(log.find("DELE /pub/cat/ok.htm"), std::string::npos) << log;
    EXPECT_EQ(server.logCount(" RMD "), 0u) << log;
    EXPECT_EQ(log.find("CWD /pub/up"), std::string::npos) << log;
    EXPECT_EQ(log.find("CWD /up"), std::string::npos) << log;
    EXPECT_EQ(log.find("CWD /abs"), std::string::npos) << log;
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A host that took a TLS logon once never gets the password in clear.
TEST_F(UploadWindow, NoSilentTlsDowngrade)
{
    frmFileTransfer& w = open();
    {
        FtpTestServer secure(FtpTestServer::with([](auto& s) { s.tls = true; }));
        w.FtpOptions.caFile = secure.caFile();
        logOn(w, secure);
        ASSERT_TRUE(w.FtpConnection && w.FtpConnection->secured()) << prompter.transcript();
        EXPECT_EQ(root(w)->childCount(), 0);
        EXPECT_TRUE(HostUsesTls("127.0.0.1"));
        w.cmdDisconnect->click();
    }
    FtpTestServer plain;
    prompter.answerMessage(Answer::OK);
    logOn(w, plain);
    EXPECT_TRUE(w.FtpConnection == nullptr);
    EXPECT_EQ(prompter.lastMessage().text,
              "Logon Failed\r\n127.0.0.1 has taken a secure (TLS) logon before and now refuses one.\r\n"
              "The password was not sent.");
    EXPECT_EQ(plain.logCount("PASS"), 0u) << plain.log();
    EXPECT_EQ(plain.logCount("USER"), 0u) << plain.log();
    EXPECT_FALSE(HostUsesTls("another.host"));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A host that takes only TLS 1.3 is told as such, not as a failed logon
// or certificate; nothing but AUTH TLS went to it.
TEST_F(UploadWindow, HostTakingOnlyTls13IsTold)
{
    using orv::testing::TlsFtpTestServer;
    if (const std::string why = TlsFtpTestServer::unavailable(TlsFtpTestServer::Program::ProFtpd); !why.empty())
        GTEST_SKIP() << why;
    TlsFtpTestServer server(TlsFtpTestServer::Program::ProFtpd, TlsFtpTestServer::Certificate::FromAuthority,
                            TlsFtpTestServer::Versions::OnlyTls13);
    frmFileTransfer& w = open();
    w.FtpOptions.port = server.port();
    w.FtpOptions.caFile = server.caFile();
    w.txtHost->setText("127.0.0.1");
    w.txtLogonName->setText(QString::fromStdString(server.user()));
    w.txtPwrd->setText(QString::fromStdString(server.password()));
    prompter.answerMessage(Answer::OK);
    w.cmdConnect->click();
    EXPECT_TRUE(w.FtpConnection == nullptr);
    EXPECT_EQ(prompter.lastMessage().text,
              "Logon Failed\r\n127.0.0.1 accepts only TLS 1.3 for a secure logon, which uploads here do not use "
              "(they use TLS 1.2).\r\nThe password was not sent.");
    EXPECT_EQ(prompter.lastMessage().style(), ui::mb::Critical);
    EXPECT_FALSE(on(w.cmdCopyAFile));
    EXPECT_EQ(server.logCount("USER"), 0u) << server.log();
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();

    // The box as the author sees it, when asked for (ORV_SHOTS=folder).
    if (const char* shots = std::getenv("ORV_SHOTS")) {
        const ui::MessageRequest box = prompter.lastMessage();
        ui::QtPrompter real;
        ui::ScopedPrompter scoped(real);
        QTimer::singleShot(0, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            shown->grab().save(QString::fromStdString((fs::path(shots) / "only-tls13.png").string()));
            shown->findChild<QPushButton*>("btnOK")->click();
        });
        ui::msgBox(box.text, box.style(), box.title);
    }
}

TEST_F(UploadWindow, ServerTextReachesThePageEscaped)
{
    FtpTestServer server;
    fs::create_directories(server.root() / "cgi&<x");
    frmFileTransfer& w = open();
    logOn(w, server);
    w.OptGetDirs->click();
    w.TreeView1->setCurrentItem(root(w)->child(0));
    w.cmdCgiDir->click();
    items::testing::whenModal<publishing::FrmBuildHTML>([this](publishing::FrmBuildHTML& b) {
        settle();  // its activation first
        b.findChild<QLineEdit*>("txFileName")->setText("web");
        b.findChild<QLineEdit*>("txtPageTitle")->setText("Title");
        b.findChild<QLineEdit*>("txtJavaTitle")->setText("Java");
        prompter.answerMessage(Answer::Yes);  // a catalogue not built for searching yet
        b.cmdDoIt_Click();
        if (b.isVisible())
            b.cmdCancel_Click();
    });
    w.cmdSetUp->click();
    settle();
    EXPECT_EQ(core::Form<publishing::FrmBuildHTML>().CgiPath, "HTTP://www.127.0.0.1/cgi&<x/");
    ASSERT_TRUE(paths::isFile("C:\\Cat\\_Release_\\Web\\web.htm")) << prompter.transcript();
    const std::string page = paths::readFile("C:\\Cat\\_Release_\\Web\\web.htm");
    EXPECT_NE(page.find("HTTP://www.127.0.0.1/cgi&amp;&lt;x"), std::string::npos) << page;
    EXPECT_EQ(page.find("cgi&<x"), std::string::npos);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(UploadWindow, CategoryPicker)
{
    auto& picker = core::Form<frmRangeSelForCopy>();
    picker.theDb = catDb();
    picker.show();
    settle();
    EXPECT_TRUE(picker.cmbRangesel[0]->isHidden());
    EXPECT_FALSE(on(picker.cmdOK));
    picker.hide();

    const Added lamps = add("Lamps");
    const Added desk = add("Desk", &lamps);
    add("Floor", &lamps);
    const Added chairs = add("Chairs");
    const Added stools = add("Stools", &chairs);
    add("Bar", &stools);
    picker.cmbRangesel[0]->clear();
    picker.show();
    settle();
    ASSERT_EQ(picker.cmbRangesel[0]->count(), 2);
    expectReadable(picker, "top level");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        picker.grab().save("/tmp/ftp53_picker.png");
    picker.cmbRangesel[0]->setCurrentIndex(0);  // Chairs
    picker.cmbRangesel_Click(0);
    picker.cmbRangesel[1]->setCurrentIndex(0);  // Stools
    picker.cmbRangesel_Click(1);
    EXPECT_FALSE(picker.cmbRangesel[2]->isHidden());
    EXPECT_EQ(picker.SelRangeID, stools.id);
    picker.cmbRangesel[0]->setCurrentIndex(1);  // Lamps
    picker.cmbRangesel_Click(0);
    EXPECT_EQ(picker.SelRangeID, lamps.id);
    EXPECT_EQ(picker.cmbRangesel[1]->count(), 2);
    EXPECT_EQ(picker.cmbRangesel[1]->itemText(0), "Desk");
    for (int i = 2; i < 7; ++i)
        EXPECT_TRUE(picker.cmbRangesel[i]->isHidden()) << i;
    EXPECT_TRUE(on(picker.cmdOK));
    picker.cmbRangesel[1]->setCurrentIndex(0);
    picker.cmbRangesel_Click(1);
    EXPECT_EQ(picker.SelRangeID, desk.id);
    EXPECT_TRUE(picker.cmbRangesel[2]->isHidden());
    picker.cmdOK->click();
    EXPECT_TRUE(picker.RangeSelected);
    EXPECT_FALSE(picker.isVisible());

    // The upload window's back button empties box 0.
    frmFileTransfer& w = open();
    w.CmdExit->click();
    EXPECT_EQ(picker.cmbRangesel[0]->count(), 0);
}


TEST_F(UploadWindow, UploadUpdateAllSendsTheCatalogueAndItsSearches)
{
    FtpTestServer server;
    fs::create_directories(server.root() / "Pub");
    publishCatalogue();
    frmFileTransfer& w = open();
    setState(2);
    logOn(w, server);
    w.TreeView1->setCurrentItem(root(w)->child(0));
    ASSERT_EQ(w.TreeView1->currentItem()->text(0), "Pub");

    prompter.answerMessages({Answer::Yes, Answer::Yes});
    w.cmdCopyAll->click();
    const std::vector<std::string> texts = prompter.messageTexts();
    ASSERT_EQ(texts.size(), 2u) << prompter.transcript();
    EXPECT_EQ(texts[0], "Copy Catalogue to /Pub/cat");
    EXPECT_EQ(prompter.messages()[0].title, "COPY TO WEDSITE");
    EXPECT_EQ(texts[1], "Copy Keyword database to /Pub/cat");
    EXPECT_EQ(prompter.messages()[1].title, "COPY TO WEBSITE");
    EXPECT_TRUE(w.DatabaseCopySuccess);
    EXPECT_EQ(w.lblFileCopy->text(), "Finished Copying\n8 files sent");

    // The parent the author picked keeps its case; what the upload makes is
    // lower case.
    const fs::path cat = server.root() / "Pub/cat";
    for (const char* sent : {"index.htm", "photo.jpg", "readme.txt", "page.html", "help/help.htm",
                             "searches/ranges/topranges.htm", "lamps/small/a1.jpg", "flatfiledb/tblkeyword.tbl"})
        EXPECT_TRUE(fs::exists(cat / sent)) << sent;
    for (const char* left : {"help/help.htm.bak", "searches1", "_tlarge_", "_release_", "flatfiledb/old.bak"})
        EXPECT_FALSE(fs::exists(cat / left)) << left;
    EXPECT_EQ(rows("SELECT * FROM tblDirPathXPubset"), 1);
    EXPECT_EQ(field("SELECT * FROM tblDirPathXPubset", {}, "FTPDir"), "/Pub/cat");
    expectReadable(w, "after an upload");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/ftp54_uploaded.png");

    // Again, nothing changed: no file is sent, and the catalogue is not
    // written (one engine holds the run from its reset to its end).
    const size_t stores = server.logCount(" STOR ");
    const std::uint32_t commits = orv::testing::databaseChangeCounter(paths::toNative(DatabasePath));
    prompter.answerMessages({Answer::Yes, Answer::Yes});
    w.TreeView1->setCurrentItem(root(w)->child(0));
    w.cmdCopyAll->click();
    EXPECT_EQ(server.logCount(" STOR "), stores);
    EXPECT_EQ(orv::testing::databaseChangeCounter(paths::toNative(DatabasePath)), commits);
    EXPECT_EQ(rows("SELECT * FROM tblCopiedFileDates WHERE CopyFlag = 0"), 0);
    EXPECT_EQ(server.logCount(" USER "), 1u) << "the Connect's logon serves both uploads, new folders and all";
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The catalogue uploaded, then the same host name answered by an empty
// server (a new provider, or the site's folders deleted by another client):
// Upload / Update All makes the folders again and sends every file into
// them, byte for byte, and its end says how many it sent.
TEST_F(UploadWindow, AnEmptiedServerBehindTheSameHostGetsEveryFile)
{
    publishCatalogue();
    frmFileTransfer& w = open();
    setState(2);
    auto upload = [&] {
        w.TreeView1->setCurrentItem(root(w)->child(0));
        prompter.answerMessages({Answer::Yes, Answer::Yes});
        w.cmdCopyAll->click();
        EXPECT_TRUE(w.DatabaseCopySuccess);
    };
    int port = 0;
    {
        FtpTestServer first;
        fs::create_directories(first.root() / "Pub");
        logOn(w, first);
        upload();
        port = first.port();
    }
    FtpTestServer emptied(FtpTestServer::with([&](auto& s) { s.port = port; }));
    fs::create_directories(emptied.root() / "Pub");
    logOn(w, emptied);
    upload();
    EXPECT_EQ(w.lblFileCopy->text(), "Finished Copying\n8 files sent");
    const fs::path local = paths::toNative("C:\\Cat");
    const std::pair<const char*, const char*> sent[] = {
        {"Index.htm", "index.htm"}, {"Photo.JPG", "photo.jpg"}, {"_Release_/ReadMe.txt", "readme.txt"},
        {"_Release_/web/Page.html", "page.html"}, {"_Release_/javahelp/Help.htm", "help/help.htm"},
        {"Searches/Ranges/TopRanges.htm", "searches/ranges/topranges.htm"},
        {"Lamps/Small/A1.jpg", "lamps/small/a1.jpg"}, {"FlatFileDb/tblkeyword.tbl", "flatfiledb/tblkeyword.tbl"}};
    auto everyFileThere = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const auto& [from, to] : sent) {
            std::ifstream a(local / from, std::ios::binary), b(emptied.root() / "Pub/cat" / to, std::ios::binary);
            EXPECT_TRUE(b.good()) << to;
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
                      std::string(std::istreambuf_iterator<char>(b), {}))
                << to;
        }
    };
    everyFileThere("a new server");
    expectReadable(w, "after an upload that sent every file");
    if (const char* shots = std::getenv("ORV_SHOTS"))
        w.grab().save(QString::fromStdString((fs::path(shots) / "upload-sent-every-file.png").string()));

    // Nothing changed since: nothing sent, and the end says why, naming
    // "Check Files On Site".
    upload();
    const QString sameOnSite = " files not sent: unchanged since the last upload, and on the server (\"Check Files On "
                               "Site\" also compares sizes)";
    EXPECT_EQ(w.lblFileCopy->text(), "Finished Copying\n0 files sent\n8" + sameOnSite);
    expectReadable(w, "after an upload that sent nothing");
    if (const char* shots = std::getenv("ORV_SHOTS"))
        w.grab().save(QString::fromStdString((fs::path(shots) / "upload-sent-nothing.png").string()));

    // Clear Copy History says what it forgot; the next upload sends every
    // file again.
    w.cmdClear->click();
    EXPECT_EQ(w.lblFileCopy->text().toStdString(),
              "Copy history cleared: 8 files sent to /Pub/cat.\nThe next upload sends every file again.");
    expectReadable(w, "the copy history cleared");
    upload();
    EXPECT_EQ(w.lblFileCopy->text(), "Finished Copying\n8 files sent");

    // The server's folder emptied, the folder itself kept: every file goes
    // again, the top folder's own pages too, without the tick.
    for (const fs::directory_entry& entry : fs::directory_iterator(emptied.root() / "Pub/cat"))
        fs::remove_all(entry.path());
    upload();
    EXPECT_EQ(w.lblFileCopy->text(), "Finished Copying\n8 files sent");
    everyFileThere("the server's folder emptied");

    // Ticked: the folders' listings compare the sizes, no file is looked up.
    w.chkFileOnSite->setChecked(true);
    const size_t lookUps = emptied.logCount(" SIZE ");
    upload();
    EXPECT_EQ(w.lblFileCopy->text(), "Finished Copying\n0 files sent\n8 files not sent: unchanged since the last "
                                     "upload, and on the server at the same size");
    EXPECT_EQ(emptied.logCount(" SIZE "), lookUps);
    w.chkFileOnSite->setChecked(false);

    // A picture deleted here is deleted there, and the end counts it.
    fs::remove(local / "Photo.JPG");
    upload();
    EXPECT_EQ(w.lblFileCopy->text(), "Finished Copying\n0 files sent, 1 file deleted on the server (gone from the "
                                     "folder sent)\n7" +
                                         sameOnSite);
    EXPECT_FALSE(fs::exists(emptied.root() / "Pub/cat/photo.jpg")) << w.lblFileCopy->text().toStdString();
    expectReadable(w, "after an upload that deleted a file");

    // A publish record sent, and there as sent: the next upload trusts
    // the history for the files beside it, and its end says why.
    std::ofstream(local / "Searches/publish.rec", std::ios::binary) << "the list pages' record";
    upload();
    EXPECT_EQ(w.lblFileCopy->text(), "Finished Copying\n1 file sent\n7" + sameOnSite);
    upload();
    // The keyword search files have no record of their own here: their
    // folder is listed.
    EXPECT_EQ(w.lblFileCopy->text(), "Finished Copying\n0 files sent\n1 file not sent: unchanged since the last "
                                     "upload, and on the server (\"Check Files On Site\" also compares sizes)\n7 "
                                     "files not sent: unchanged since the last upload, and the server holds the "
                                     "publish records sent");
    expectReadable(w, "after an upload that trusted the history");
    if (const char* shots = std::getenv("ORV_SHOTS"))
        w.grab().save(QString::fromStdString((fs::path(shots) / "upload-trusted-records.png").string()));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A long file to a server that takes it at a limited rate: the bar shows the
// bytes sent as they go, at least once for each second the server's rate
// makes the file last, and the label the run's place; a close request
// during the file is asked about, the cancel request is taken at once, and
// the run's end says what was and was not sent.
TEST_F(UploadWindow, ALongFileShowsItsProgressAndTheRunItsEnd)
{
    constexpr int Rate = 1024 * 1024;  // bytes a second
    constexpr int Size = 4 * Rate;
    FtpTestServer server(FtpTestServer::with([](auto& s) { s.readLimit = Rate; }));
    fs::create_directories(server.root() / "Pub");
    publishCatalogue();
    spit(paths::toNative("C:\\Cat") + "/_Release_/Manual.zip", std::string(Size, 'm'));
    frmFileTransfer& w = open();
    setState(2);
    logOn(w, server);
    w.TreeView1->setCurrentItem(root(w)->child(0));

    std::vector<int> shown;  // bar values while manual.zip goes
    std::vector<std::uintmax_t> received;  // what the server had of it at each
    auto serverHas = [&]() -> std::uintmax_t {
        std::error_code e;
        for (const auto& entry : fs::directory_iterator(server.root() / "Pub/cat", e))
            if (entry.path().extension() == ".part")
                return entry.file_size(e);
        return fs::exists(server.root() / "Pub/cat/manual.zip") ? fs::file_size(server.root() / "Pub/cat/manual.zip")
                                                                 : 0;
    };
    std::string place, barText, askedToClose, cancelCaption;
    bool askedWhileSending = false;
    QObject::connect(w.prgFileCopy, &QProgressBar::valueChanged, &w, [&](int value) {
        if (!w.lblFileCopy->text().startsWith("Copying Manual.zip") || value == 0)
            return;
        shown.push_back(value);
        received.push_back(serverHas());
        place = w.lblFileCopy->text().toStdString();
        if (value > 0 && barText.empty())
            barText = w.prgFileCopy->format().toStdString();
        if (value >= 2500 && !askedWhileSending) {
            askedWhileSending = true;
            prompter.answerMessage(Answer::No);
            CloseBox box;
            QApplication::sendEvent(&w, &box);
            askedToClose = prompter.lastMessage().text;
        }
        if (value >= 5000 && cancelCaption.empty()) {
            w.cmdCancelCopy->click();
            cancelCaption = w.cmdCancelCopy->text().toStdString();
            expectReadable(w, "a long file going, its cancel taken");
            if (const char* shots = std::getenv("ORV_SHOTS"))
                w.grab().save(QString::fromStdString((fs::path(shots) / "upload-long-file.png").string()));
        }
    });
    prompter.answerMessage(Answer::Yes);
    w.cmdCopyAll->click();

    // At least one update for each second of the server's rate: between two
    // updates, and before the first, the server took at most Rate bytes
    // (and one of its reads), counted on the server's side, not timed.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 10000);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    received.back() = std::uintmax_t(Size);  // the last is shown once the file is in
    std::uintmax_t widest = received.front();
    for (size_t i = 1; i < received.size(); ++i)
        widest = std::max(widest, received[i] - std::min(received[i], received[i - 1]));
    EXPECT_LE(widest, std::uintmax_t(Rate + Rate / 20)) << ::testing::PrintToString(received);
    EXPECT_GE(shown.size(), size_t(Size / Rate)) << ::testing::PrintToString(shown);
    EXPECT_EQ(place, "Copying Manual.zip 4194304\nfile 3 of 8");
    EXPECT_TRUE(std::regex_match(barText, std::regex("[0-9,]+ of 4,194,304 bytes sent \\([0-9]+%\\)"))) << barText;
    EXPECT_TRUE(askedToClose.starts_with("A copy to the server is running (file 3 of 8).\r\n")) << askedToClose;
    EXPECT_EQ(cancelCaption, "Cancel taken: the copy stops after the current file");
    // The file in hand was finished; the run stopped after it.
    EXPECT_EQ(fs::file_size(server.root() / "Pub/cat/manual.zip"), std::uintmax_t(Size));
    EXPECT_EQ(w.lblFileCopy->text(), "Copy Cancelled\n3 files sent, 5 files not sent: the copy stopped before them");
    EXPECT_EQ(w.cmdCancelCopy->text(), "Cancel copy after current file");
    EXPECT_FALSE(w.DatabaseCopySuccess);
    EXPECT_TRUE(w.isVisible());
    expectReadable(w, "a copy cancelled");
    if (const char* shots = std::getenv("ORV_SHOTS"))
        w.grab().save(QString::fromStdString((fs::path(shots) / "upload-cancelled.png").string()));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The copy history cannot be written (another program's trigger refuses its
// rows): the run ends with the database's error in a box, and the logon
// stays, for the connection is not what failed.
TEST_F(UploadWindow, AHistoryThatCannotBeWrittenIsToldAndTheLogonStays)
{
    FtpTestServer server;
    fs::create_directories(server.root() / "Pub");
    publishCatalogue();
    ASSERT_TRUE(orv::testing::sqliteTool(paths::toNative(DatabasePath),
                                         "CREATE TRIGGER refuse BEFORE INSERT ON tblCopiedFileDates "
                                         "BEGIN SELECT RAISE(ABORT, 'history refused'); END;"));
    frmFileTransfer& w = open();
    setState(2);
    logOn(w, server);
    w.TreeView1->setCurrentItem(root(w)->child(0));
    prompter.answerMessages({Answer::Yes, Answer::OK});
    w.cmdCopyAll->click();
    const std::vector<std::string> texts = prompter.messageTexts();
    ASSERT_EQ(texts.size(), 2u) << prompter.transcript();
    EXPECT_EQ(texts[1].find("Connection"), std::string::npos) << texts[1];
    EXPECT_NE(w.lblFileCopy->text(), "The Connection to the host has been Lost");
    EXPECT_TRUE(w.FtpConnection) << "the logon stays";
    EXPECT_TRUE(on(w.cmdCopyAll));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A step of "Upload / Update All" the server refuses: the box gives the
// step, the server path and the server's reply on lines of their own, the
// run asks nothing more, no label claims the copy complete, and the logon
// stays.
TEST_F(UploadWindow, FailedStepsNameTheServerPathAndTheReply)
{
    publishCatalogue();
    struct Row {
        const char* what;
        const char* fileInTheWay;  // below the server's Pub, where a folder goes
        const char* refusedName;   // a file whose upload the server refuses
        std::vector<Answer> answers;
        std::string box;
        std::string label;
    };
    const Row rows[] = {
        {"the catalogue folder", "cat", "", {Answer::Yes, Answer::OK},
         "failed to create or change destination directory\r\n/Pub/cat\r\n550 File exists. 12003 1", ""},
        {"the help folder", "cat/help", "", {Answer::Yes, Answer::OK},
         "Failed in creating subdir\r\n/Pub/cat/help\r\n550 File exists. 12003 1", ""},
        {"the search database folder", "cat/flatfiledb", "", {Answer::Yes, Answer::Yes, Answer::OK},
         "failed to Create or Change flatfiledb\r\n/Pub/cat/flatfiledb\r\n550 File exists. 12003 1",
         "failed to Create or Change flatfiledb\n7 files sent, 1 file not sent: the copy stopped before it"},
        {"a file", "", "index.htm", {Answer::Yes, Answer::OK},
         "failed to copy file\r\n/Pub/cat/index.htm\r\n553 Upload of index.htm refused. 12003 1", ""},
    };
    frmFileTransfer& w = open();
    setState(2);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FtpTestServer server(FtpTestServer::with([&](auto& s) { s.refuseName = r.refusedName; }));
        fs::create_directories(server.root() / "Pub");
        if (*r.fileInTheWay) {
            fs::create_directories((server.root() / "Pub" / r.fileInTheWay).parent_path());
            spit(server.root() / "Pub" / r.fileInTheWay, "a file");
        }
        logOn(w, server);
        w.cmdClear->click();  // each server is a new site
        w.TreeView1->setCurrentItem(root(w)->child(0));
        const size_t before = prompter.messageTexts().size();
        for (const Answer a : r.answers)
            prompter.answerMessage(a);
        w.cmdCopyAll->click();
        const std::vector<std::string> all = prompter.messageTexts();
        const std::vector<std::string> texts(all.begin() + std::ptrdiff_t(before), all.end());
        ASSERT_EQ(texts.size(), r.answers.size()) << prompter.transcript();
        EXPECT_EQ(texts.back(), r.box);
        EXPECT_FALSE(w.DatabaseCopySuccess && r.label.empty());
        if (!r.label.empty()) {
            EXPECT_EQ(w.lblFileCopy->text().toStdString(), r.label);
        }
        EXPECT_FALSE(w.lblFileCopy->text().startsWith("Copy Complete"));
        EXPECT_TRUE(w.FtpConnection) << "the logon stays";
        EXPECT_TRUE(on(w.cmdCopyAll));
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }
}

// A server that breaks off one transfer (426) and keeps the command
// connection: the file is sent again, the run goes to its end, the logon
// stays; a full disk is the server's reply in the box, nothing more.
TEST_F(UploadWindow, BrokenOffTransferIsTriedAgainAndAFullDiskSaysSo)
{
    publishCatalogue();
    std::string big(2 * 1024 * 1024, 'b');
    spit(paths::toNative("C:\\Cat") + "/Large.htm", big);
    frmFileTransfer& w = open();
    setState(2);
    {
        FtpTestServer server(FtpTestServer::with([](auto& s) { s.dropDataAfter = 256 * 1024; }));
        fs::create_directories(server.root() / "Pub");
        logOn(w, server);
        w.TreeView1->setCurrentItem(root(w)->child(0));
        prompter.answerMessages({Answer::Yes, Answer::Yes});
        w.cmdCopyAll->click();
        EXPECT_EQ(server.logCount("BROKE 426"), 1u);
        EXPECT_EQ(prompter.messageTexts().size(), 2u) << prompter.transcript();
        EXPECT_TRUE(w.DatabaseCopySuccess);
        EXPECT_EQ(w.lblFileCopy->text(), "Finished Copying\n9 files sent");
        std::ifstream in(server.root() / "Pub/cat/large.htm", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), big);
        EXPECT_TRUE(w.FtpConnection);
    }
    {
        FtpTestServer server(FtpTestServer::with([](auto& s) { s.quota = 1024 * 1024; }));
        fs::create_directories(server.root() / "Pub");
        logOn(w, server);
        w.cmdClear->click();
        w.TreeView1->setCurrentItem(root(w)->child(0));
        prompter.answerMessages({Answer::Yes, Answer::OK});
        w.cmdCopyAll->click();
        EXPECT_EQ(prompter.lastMessage().text,
                  "failed to copy file\r\n/Pub/cat/large.htm\r\n452 Insufficient storage space; transfer aborted. "
                  "12003 1");
        EXPECT_FALSE(w.DatabaseCopySuccess);
        EXPECT_TRUE(w.FtpConnection) << "the logon stays";
        EXPECT_EQ(rows("SELECT * FROM tblCopiedFileDates WHERE FileName LIKE '*large.htm'"), 0);
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(UploadWindow, UploadRefusals)
{
    FtpTestServer server;
    frmFileTransfer& w = open();
    logOn(w, server);

    // Nothing built for the internet yet.
    prompter.answerMessage(Answer::OK);
    w.cmdCopyAll->click();
    EXPECT_EQ(prompter.lastMessage().text,
              "No internet database to copy\r\nBuild database before copying to the website");
    EXPECT_EQ(prompter.lastMessage().title, "Copy keywords");

    // Out of date: asked; No stops.
    publishCatalogue();
    setState(3);
    prompter.answerMessage(Answer::No);
    w.cmdCopyAll->click();
    EXPECT_EQ(prompter.lastMessage().text, "Internet database is out of date. Continue with copy?");
    EXPECT_EQ(prompter.lastMessage().title, "Copy to site");

    // With the CGI option selected nothing is recorded before the refusal.
    setState(1);
    w.chkCgiPlacement->setChecked(true);
    w.optCGIServer->setChecked(true);
    logOn(w, server);
    w.TreeView1->setCurrentItem(root(w));
    prompter.answerMessage(Answer::OK);
    w.cmdCopyAll->click();
    EXPECT_EQ(prompter.lastMessage().text, "Select and Logon To the HTTP server before copying files");
    EXPECT_EQ(rows("SELECT * FROM tblDirPathXPubset"), 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(UploadWindow, HostsAndLogons)
{
    frmFileTransfer& w = open();
    expectReadable(w, "no hosts");
    auto addHost = [&](const char* name) {
        w.cmdNewHost->click();
        EXPECT_TRUE(w.txtHost->isVisibleTo(&w));
        expectReadable(w, "entering a host");
        w.txtHost->setText(name);
        w.cmdUpdateHost->click();
    };
    addHost("  ftp.\"one\".example ");
    EXPECT_EQ(w.CmbHostNames->currentText(), "ftp.one.example");
    EXPECT_EQ(w.HtpSiteID, 1);
    addHost("ftp.two");
    EXPECT_EQ(w.HtpSiteID, 3);
    prompter.answerMessage(Answer::OK);
    addHost("FTP.TWO");
    EXPECT_EQ(prompter.lastMessage().text, "HostName Already in List Of Hosts");
    EXPECT_EQ(prompter.lastMessage().title, "Create new ftp host");

    // Host 1 with a CGI server.
    w.CmbHostNames->setCurrentIndex(w.CmbHostNames->findData(1));
    w.CmbHostNames_Click();
    w.chkCgiPlacement->setChecked(true);
    w.optCGIServer->setChecked(true);
    addHost("cgi.one");
    EXPECT_EQ(w.CgiSiteID, 2);
    EXPECT_EQ(field("SELECT * FROM tblFTPHosts WHERE HostID = 1", {}, "SiteSplit"), "1");

    // Logons: saved per host, the password protected.
    w.txtLogonName->setText("cgi-user");
    w.txtPwrd->setText("pw-of-cgi");
    w.chkSavePwd->setChecked(true);
    w.cmdSaveLogon->click();
    EXPECT_EQ(settings::value(LogonKey, "HTTPUSER2"), "cgi-user");
    EXPECT_NE(settings::value(LogonKey, "CONFIGData2").value_or(""), "pw-of-cgi");
    // Read back when the author chooses the server again.
    w.optHTTPserver->setChecked(true);
    w.optCGIServer->setChecked(true);
    w.txtLogonName->clear();
    w.txtPwrd->clear();
    w.CmbHostNames->setCurrentIndex(w.CmbHostNames->findText("cgi.one"));
    w.CmbHostNames_Click();
    EXPECT_EQ(w.CgiSiteID, 2);
    EXPECT_EQ(w.txtLogonName->text(), "cgi-user");
    EXPECT_EQ(w.txtPwrd->text(), "pw-of-cgi");
    EXPECT_EQ(w.txtPwrd->echoMode(), QLineEdit::Password);

    // Deleting the CGI server: its row and logon go, host 1's SiteSplit is 0.
    w.cmdEditHostName->click();
    prompter.answerMessage(Answer::Yes);
    w.cmdDeleteHost->click();
    EXPECT_EQ(prompter.lastMessage().text, "Delete host site info for\r\ncgi.one");
    EXPECT_EQ(rows("SELECT * FROM tblFTPHosts"), 2);
    EXPECT_EQ(field("SELECT * FROM tblFTPHosts WHERE HostID = 1", {}, "SiteSplit"), "0");
    EXPECT_FALSE(settings::value(LogonKey, "HTTPUSER2"));

    // Without a chosen host nothing is saved.
    w.optHTTPserver->setChecked(true);
    w.chkCgiPlacement->setChecked(false);
    w.HtpSiteID = 0;
    prompter.answerMessage(Answer::OK);
    w.cmdSaveLogon->click();
    EXPECT_EQ(prompter.lastMessage().text, "No site selected");
    expectReadable(w, "hosts");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/ftp54_hosts.png");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A row as another program (or an older version) stored it.
void putRow(dao::Database& db, const char* table, std::initializer_list<std::pair<const char*, dao::Value>> fields)
{
    dao::Recordset rs = db.openRecordset(table);
    rs.addNew();
    for (const auto& [name, value] : fields)
        rs.setField(name, value);
    rs.update();
}

// Editing a host stores the new name on the host's own row: the id, and with
// it the logon, stays, no row is added, and the list and the host box show
// the new name. A name another host has is refused and the old one kept. A
// host stored with a port by an older version is put right this way.
TEST_F(UploadWindow, EditingAHostStoresItOnItsRow)
{
    frmFileTransfer& w = open();
    putRow(db, "tblFTPHosts", {{"HostID", 1}, {"SiteSplit", 0}, {"CGISite", 0}, {"FTPHost", "127.0.0.1:2121"}});
    putRow(db, "tblFTPHosts", {{"HostID", 3}, {"SiteSplit", 0}, {"CGISite", 0}, {"FTPHost", "other.example"}});
    putRow(db, "tblFTPHostsXPubset", {{"HostID", 1}, {"PubSetID", 0}});
    SaveLogon(1, "ann", "pw-of-ann", true);
    w.CmdExit->click();
    open();
    ASSERT_EQ(w.CmbHostNames->currentText(), "127.0.0.1:2121");
    struct Case {
        const char* typed;
        const char* stored;  // the row's name afterwards
        const char* told;    // the box, or nothing
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", nullptr},
        {" \"oldhost\".example ", "oldhost.example", nullptr},
        {"OTHER.example", "oldhost.example", "HostName Already in List Of Hosts"},
        {"OLDHOST.example", "OLDHOST.example", nullptr},  // its own name, other case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w.cmdEditHostName->click();
        EXPECT_FALSE(w.txtHost->isHidden());
        w.txtHost->setText(c.typed);
        if (c.told)
            prompter.answerMessage(Answer::OK);
        w.cmdUpdateHost->click();
        if (c.told) {
            EXPECT_EQ(prompter.lastMessage().text, c.told);
        }
        EXPECT_EQ(field("SELECT * FROM tblFTPHosts WHERE HostID = 1", {}, "FTPHost"), c.stored);
        EXPECT_EQ(rows("SELECT * FROM tblFTPHosts"), 2);
        EXPECT_EQ(w.HtpSiteID, 1);
        EXPECT_FALSE(w.CmbHostNames->isHidden());
        EXPECT_TRUE(w.txtHost->isHidden());
        EXPECT_EQ(w.CmbHostNames->currentText(), c.stored);
        EXPECT_EQ(w.CmbHostNames->count(), 2);
        EXPECT_EQ(w.txtHost->text(), c.stored);
        EXPECT_EQ(w.txtLogonName->text(), "ann");
        EXPECT_EQ(w.txtPwrd->text(), "pw-of-ann");
        EXPECT_TRUE(w.chkSavePwd->isChecked());
        EXPECT_TRUE(on(w.cmdEditHostName));
    }
    expectReadable(w, "a host edited");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/upload_edit_offscreen.png");
    EXPECT_EQ(settings::value(LogonKey, "HTTPUSER1"), "ann");
    EXPECT_FALSE(settings::value(LogonKey, "HTTPUSER3"));
    // A CGI server is edited on its own row; its HTTP host keeps its name.
    w.chkCgiPlacement->setChecked(true);
    w.optCGIServer->setChecked(true);
    w.cmdNewHost->click();
    w.txtHost->setText("cgi.old");
    w.cmdUpdateHost->click();
    ASSERT_EQ(w.CgiSiteID, 2);
    w.cmdEditHostName->click();
    w.txtHost->setText("cgi.new");
    w.cmdUpdateHost->click();
    EXPECT_EQ(field("SELECT * FROM tblFTPHosts WHERE HostID = 2", {}, "FTPHost"), "cgi.new");
    EXPECT_EQ(field("SELECT * FROM tblFTPHosts WHERE HostID = 2", {}, "CGISite"), "1");
    EXPECT_EQ(field("SELECT * FROM tblFTPHosts WHERE HostID = 1", {}, "FTPHost"), "OLDHOST.example");
    EXPECT_EQ(w.CmbHostNames->currentText(), "cgi.new");
    EXPECT_EQ(rows("SELECT * FROM tblFTPHosts"), 3);
    // A host another program deleted meanwhile is told, and nothing added.
    w.cmdEditHostName->click();
    db.openRecordset("SELECT * FROM tblFTPHosts WHERE HostID = 2").deleteRecord();
    w.txtHost->setText("cgi.newer");
    prompter.answerMessage(Answer::OK);
    w.cmdUpdateHost->click();
    EXPECT_EQ(prompter.lastMessage().text,
              "The host \"cgi.new\" is no longer in the list of hosts: its name was not changed.");
    EXPECT_EQ(rows("SELECT * FROM tblFTPHosts"), 2);
    EXPECT_EQ(w.CmbHostNames->count(), 0);
    EXPECT_EQ(w.CgiSiteID, 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A host's name typed and not saved is asked about at Exit and at the close
// box ("Save Changes", as the item editor asks): Cancel stays with the name
// typed, No drops it, Yes stores it as the save button does; a Yes the save
// refuses keeps the window.
TEST_F(UploadWindow, LeavingAsksAboutAHostNotSaved)
{
    frmFileTransfer& w = open();
    w.cmdNewHost->click();
    w.txtHost->setText("old.example");
    w.cmdUpdateHost->click();
    ASSERT_EQ(rows("SELECT * FROM tblFTPHosts"), 1);
    w.CmdExit->click();
    ASSERT_TRUE(w.isHidden());
    struct Row {
        bool closeBox;
        Answer answer;
        const char* typed;
        bool stays;
        int hosts;
    };
    const Row rows_[] = {
        {false, Answer::Cancel, "new.example", true, 1},  {true, Answer::No, "new.example", false, 1},
        {false, Answer::Yes, "old.example", true, 1},    {true, Answer::Yes, "new.example", false, 2},
    };
    for (const Row& r : rows_) {
        SCOPED_TRACE(std::string(r.closeBox ? "close box, " : "Exit, ") + std::string(ui::answerName(r.answer)) +
                     " " + r.typed);
        if (w.isHidden())
            open();
        if (w.txtHost->isHidden())
            w.cmdNewHost->click();
        w.txtHost->setText(r.typed);
        prompter.clear();
        prompter.answerMessage(r.answer);
        if (std::string(r.typed) == "old.example")
            prompter.answerMessage(Answer::OK);  // the save's own refusal
        if (r.closeBox)
            w.close();
        else
            w.CmdExit->click();
        ASSERT_GE(prompter.messages().size(), 1u) << prompter.transcript();
        const ui::MessageRequest asked = prompter.messages()[0];
        EXPECT_EQ(asked.text, "Save Changes");
        EXPECT_EQ(asked.title, "Create new ftp host");
        EXPECT_EQ(asked.buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(asked.defaultButton, 3);
        EXPECT_EQ(w.isHidden(), !r.stays);
        EXPECT_EQ(rows("SELECT * FROM tblFTPHosts"), r.hosts);
        if (r.answer == Answer::Cancel) {
            EXPECT_FALSE(w.txtHost->isHidden());
            EXPECT_EQ(w.txtHost->text(), r.typed);
        }
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }
    EXPECT_EQ(rows("SELECT * FROM tblFTPHosts WHERE FTPHost = 'new.example'"), 1);
}

// "Save Password" is ticked exactly when the password box shows a saved
// password: at every opening and whenever a host's logon is shown.
TEST_F(UploadWindow, SavePasswordFollowsTheSavedPassword)
{
    frmFileTransfer& w = open();
    putRow(db, "tblFTPHosts", {{"HostID", 1}, {"SiteSplit", 0}, {"CGISite", 0}, {"FTPHost", "saved.example"}});
    putRow(db, "tblFTPHosts", {{"HostID", 3}, {"SiteSplit", 0}, {"CGISite", 0}, {"FTPHost", "unsaved.example"}});
    SaveLogon(1, "ann", "pw-of-ann", true);
    SaveLogon(3, "bob", "", false);
    auto choose = [&](const char* host) {
        w.CmbHostNames->setCurrentIndex(w.CmbHostNames->findText(host));
        w.CmbHostNames_Click();
    };
    // First opening of the day: the set has no host, nothing is shown.
    w.CmdExit->click();
    open();
    EXPECT_EQ(w.CmbHostNames->currentIndex(), -1);
    EXPECT_EQ(w.CmbHostNames->count(), 2);
    EXPECT_TRUE(w.txtPwrd->text().isEmpty());
    EXPECT_FALSE(w.chkSavePwd->isChecked());
    choose("saved.example");
    EXPECT_EQ(w.txtPwrd->text(), "pw-of-ann");
    EXPECT_TRUE(w.chkSavePwd->isChecked());
    choose("unsaved.example");
    EXPECT_EQ(w.txtLogonName->text(), "bob");
    EXPECT_FALSE(w.chkSavePwd->isChecked());
    // A password typed and not saved is not there at the next opening.
    w.txtPwrd->setText("typed");
    w.CmdExit->click();
    open();
    EXPECT_TRUE(w.txtLogonName->text().isEmpty());
    EXPECT_TRUE(w.txtPwrd->text().isEmpty());
    EXPECT_FALSE(w.chkSavePwd->isChecked());
    // Nor is a saved one of a host no longer chosen.
    choose("saved.example");
    w.CmdExit->click();
    open();
    EXPECT_TRUE(w.txtPwrd->text().isEmpty());
    EXPECT_FALSE(w.chkSavePwd->isChecked());
    // The set's host preselected with its saved password: ticked.
    putRow(db, "tblFTPHostsXPubset", {{"HostID", 1}, {"PubSetID", 0}});
    w.CmdExit->click();
    open();
    EXPECT_EQ(w.txtPwrd->text(), "pw-of-ann");
    EXPECT_TRUE(w.chkSavePwd->isChecked());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::upload
