// The upload window on a real X server (Xvfb with openbox,
// platform/testsupport/xdisplay.h), driven by real mouse and keyboard input,
// with the program's real message boxes: a logon that fails says why in its
// box; a host typed that the connection cannot use is refused with a word and
// the old one kept; and while a long file goes to a server that takes it
// slowly, the bar moves, the author's click on "Cancel copy after current
// file" and the window manager's close are answered at once, before the file
// is through, and the author's going to another window of the program and
// back leaves the connection the copy uses alone.
//
// Each step waits for what it needs (the window active with the X input
// focus, a box on the screen, the server holding the file part way until the
// test lets it go on), never for a moment of the clock, so that a busy
// machine changes only how long the steps take. A box is failed when it
// comes while no watch of the test awaits one, not when it has been up a
// while; and the server's hold, which the test ends itself, is no stall for
// the window to give up on however long the steps take.

#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "authoring/upload/tests/uploadwindowtest.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/realinput.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/qt_prompter.h"

namespace orv::upload {
namespace {

using namespace windowtest;
using orv::testing::click;
using orv::testing::FtpTestServer;
using orv::testing::shot;
using orv::testing::waitFor;
using ui::Answer;

// A box the program showed, as the author saw it.
struct SeenBox {
    std::string text;
    bool fits = false;  // wholly on the 1366x768 screen
};

// How many box watches (answerNextBox) wait for a box now; a box that comes
// while none does has nobody to answer it.
int& boxesAwaited()
{
    static int awaited = 0;
    return awaited;
}

// Set on a box a watch has answered, while it goes.
constexpr const char* Answered = "answeredByTheTest";

// The end of a run in the window's label: "Copy Complete", "Copy Cancelled",
// "Copy stopped", or the connection gone.
bool runEnded(const QString& label)
{
    return label.startsWith("Copy ") || label.startsWith("The Connection to the host has been Lost");
}

// What the screen shows a step that waits: the box up (if any), and which
// window the window manager has active and which has the X input focus.
std::string screenState(QWidget& w)
{
    std::string state;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        state += "a box is up (window " + std::to_string(box->winId()) + "): \"" + box->text().toStdString() + "\"; ";
    else
        state += "no box is up; ";
    const orv::testing::ToolResult active = orv::testing::runXTool("xdotool", {"getactivewindow"});
    const orv::testing::ToolResult focus = orv::testing::runXTool("xdotool", {"getwindowfocus"});
    auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    return state + "the window is " + std::to_string(w.winId()) + (w.isActiveWindow() ? " (active for Qt)" : "") +
           ", the active window " + firstLine(active.output) + ", the focus " + firstLine(focus.output);
}

// Called from a test's step watch on each tick: once the copy has ended
// while the steps still wait (`waiting`), or `stuck` names a step that has
// waited a very long time for what it needs, the test is failed, every box
// that comes is closed, `release` is called (it lets a held file go on), and
// `off` is set, so that the test ends at once instead of waiting for answers
// nobody gives.
void failIfTheCopyRanOut(QObject& owner, frmFileTransfer& w, bool waiting, bool& off, const char* stuck = nullptr,
                         const std::function<void()>& release = {})
{
    if (off || !waiting)
        return;
    if (stuck)
        ADD_FAILURE() << "the step \"" << stuck << "\" never got what it waits for; the window says "
                      << w.lblFileCopy->text().toStdString() << "; " << screenState(w);
    else if (runEnded(w.lblFileCopy->text()))
        ADD_FAILURE() << "the copy ended before its steps were taken: " << w.lblFileCopy->text().toStdString();
    else
        return;
    off = true;
    if (release)
        release();
    auto* close = new QTimer(&owner);
    QObject::connect(close, &QTimer::timeout, close, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->reject();
    });
    close->start(50);
}

// True when `w` is the program's active window and has the X input focus
// (what the window manager's keys act on, and where real keys go).
bool hasTheFocus(QWidget& w)
{
    if (!w.isActiveWindow())
        return false;
    const orv::testing::ToolResult focus = orv::testing::runXTool("xdotool", {"getwindowfocus"});
    return focus.ok && std::strtoull(focus.output.c_str(), nullptr, 10) == w.winId();
}

// True when the window manager has `w` as the active window; when it has
// another, it is asked again to activate `w` (a request it let pass, as a
// person would click the window again). Back once the window manager has
// acted on the request, or has let it pass once more.
bool activeOrAskedAgain(QWidget& w)
{
    const orv::testing::ToolResult active = orv::testing::runXTool("xdotool", {"getactivewindow"});
    if (active.ok && std::strtoull(active.output.c_str(), nullptr, 10) == w.winId())
        return true;
    orv::testing::runXTool("xdotool", {"windowactivate", "--sync", std::to_string(w.winId())});
    return false;
}

// The ticks of a test's step watch that one step has waited for what it
// needs: a step that has waited this many (two minutes at the least, longer
// on a busy machine, whose ticks come later) will never get it.
class StepWait {
public:
    bool tooLong(int now)
    {
        if (now != step_) {
            step_ = now;
            ticks_ = 0;
        }
        return ++ticks_ > 6000;
    }

private:
    int step_ = -1;
    int ticks_ = 0;
};

// The window's bound for a transfer that stalls (two minutes for the
// author), lifted for a server whose hold the test itself ends: on a busy
// machine the steps taken while the file is held may take longer than that,
// and a step that never comes ends the hold (StepWait).
constexpr long HeldByTheTest = 24L * 3600;

// Watches for the program's next message box (the real one, QtPrompter),
// takes a picture of the screen with it (`shotName`), and presses its
// `button` ("btnOK", "btnNo" ...) with the mouse. `seen` is filled once
// the box was there. The click waits until the window manager has placed the
// box and given it the focus: a box just shown may still move, and a click
// at where it was shown goes to the window behind it, which the box blocks.
// A box without `button` fails the test and is closed, so that nothing
// waits for an answer that cannot come.
// The watch belongs to `owner` and waits until the box comes, however long
// that takes; it ends with `owner`.
void answerNextBox(QObject& owner, std::shared_ptr<SeenBox> seen, const std::string& button,
                   const std::string& shotName)
{
    auto* poll = new QTimer(&owner);
    ++boxesAwaited();
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->objectName() != "msgBox" || box->property(Answered).toBool())
            return;
        auto* b = box->findChild<QPushButton*>(QString::fromStdString(button));
        if (b && !hasTheFocus(*box)) {
            // A box the window manager left without the focus is asked
            // for again, as the author would click on it.
            activeOrAskedAgain(*box);
            return;
        }
        poll->stop();
        poll->deleteLater();
        box->setProperty(Answered, true);
        --boxesAwaited();
        seen->text = box->text().toStdString();
        seen->fits = QApplication::primaryScreen()->geometry().contains(box->frameGeometry());
        shot(shotName);
        if (b) {
            click(*b);
        } else {
            ADD_FAILURE() << "no " << button << " on the box " << seen->text;
            box->reject();
        }
    });
    poll->start(50);
}

class UploadAtADisplay : public UploadWindow {
protected:
    // Real boxes, as the author meets them.
    ui::QtPrompter real;
    std::optional<ui::ScopedPrompter> scoped;
    // The box watches of the test, ended with it.
    std::optional<QObject> watches;

    void SetUp() override
    {
        UploadWindow::SetUp();
        scoped.emplace(real);
        watches.emplace();
        boxesAwaited() = 0;
        // A box that comes while no watch awaits one fails the test instead
        // of holding it up.
        auto* guard = new QTimer(&*watches);
        QObject::connect(guard, &QTimer::timeout, guard, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible() && boxesAwaited() == 0 && !box->property(Answered).toBool()) {
                ADD_FAILURE() << "a box nobody answered: " << box->text().toStdString();
                box->setProperty(Answered, true);
                box->reject();
            }
        });
        guard->start(50);
    }
    void TearDown() override
    {
        watches.reset();
        scoped.reset();
        UploadWindow::TearDown();
    }

    // Clicks `box` and types `text` into it, replacing what it held; back
    // once the keys have arrived.
    void typeInto(QLineEdit& box, const std::string& text)
    {
        click(box);
        ASSERT_TRUE(waitFor([&] { return box.hasFocus(); }));
        orv::testing::key("ctrl+a");
        orv::testing::type(text);
        EXPECT_TRUE(waitFor([&] { return box.text().toStdString() == text; })) << box.text().toStdString();
    }

    // A new host typed in with "add a new host" and saved; back once the
    // list shows it chosen.
    void addHost(frmFileTransfer& w, const std::string& name)
    {
        click(*w.cmdNewHost);
        ASSERT_TRUE(waitFor([&] { return w.txtHost->isVisible(); }));
        typeInto(*w.txtHost, name);
        click(*w.cmdUpdateHost);
        ASSERT_TRUE(waitFor([&] { return w.CmbHostNames->isVisible() &&
                                         w.CmbHostNames->currentText().toStdString() == name; }));
    }

    // What the box shown after a click on `control` said; the box is closed
    // with its OK button.
    SeenBox boxAfter(QWidget& control, const std::string& shotName)
    {
        auto seen = std::make_shared<SeenBox>();
        answerNextBox(*watches, seen, "btnOK", shotName);
        click(control);
        EXPECT_TRUE(waitFor([&] { return !seen->text.empty() && QApplication::activeModalWidget() == nullptr; }))
            << "no box came";
        return *seen;
    }
};

// A wrong password typed by the author, and a port where no server listens:
// "Logon Failed" and the cause, in the box the author reads.
TEST_F(UploadAtADisplay, AFailedLogonSaysWhyInItsBox)
{
    FtpTestServer server;
    frmFileTransfer& w = open();
    ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
    w.FtpOptions.port = server.port();
    w.txtHost->setText("127.0.0.1");
    typeInto(*w.txtLogonName, server.setup().user);
    typeInto(*w.txtPwrd, "wrong password");
    const SeenBox wrong = boxAfter(*w.cmdConnect, "upload-logon-failed");
    EXPECT_EQ(wrong.text,
              "Logon Failed\nThe server at 127.0.0.1 refused the logon name or password:\n530 Authentication failed.");
    EXPECT_TRUE(wrong.fits);
    EXPECT_FALSE(w.FtpConnection);
    EXPECT_FALSE(on(w.cmdCopyAll));

    int closedPort = 0;
    {
        FtpTestServer gone;
        closedPort = gone.port();
    }
    w.FtpOptions.port = closedPort;
    typeInto(*w.txtPwrd, server.setup().password);
    const SeenBox refused = boxAfter(*w.cmdConnect, "upload-logon-refused");
    EXPECT_EQ(refused.text, "Logon Failed\nNo FTP server answered at 127.0.0.1 on port " + std::to_string(closedPort) +
                                ": the connection was refused.");
    EXPECT_TRUE(refused.fits);
    EXPECT_FALSE(w.FtpConnection);

    // The right port: the same logon goes through, no box.
    w.FtpOptions.port = server.port();
    click(*w.cmdConnect);
    ASSERT_TRUE(waitFor([&] { return w.FtpConnection != nullptr && on(w.cmdCopyAll); }));
}

// A host edited to an address with a scheme and a port is refused with a
// word, and the host keeps its name, in the list and in the database.
TEST_F(UploadAtADisplay, AHostTypedThatTheConnectionCannotUseIsRefused)
{
    frmFileTransfer& w = open();
    ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
    ASSERT_NO_FATAL_FAILURE(addHost(w, "files.example.com"));

    click(*w.cmdEditHostName);
    ASSERT_TRUE(waitFor([&] { return w.txtHost->isVisible(); }));
    typeInto(*w.txtHost, "ftp://127.0.0.1:2131");
    const SeenBox said = boxAfter(*w.cmdUpdateHost, "upload-host-refused");
    EXPECT_TRUE(said.text.starts_with("\"ftp://127.0.0.1:2131\" is not a host name the upload can use.\n"))
        << said.text;
    EXPECT_NE(said.text.find("port 21"), std::string::npos) << said.text;
    EXPECT_TRUE(said.fits);
    EXPECT_EQ(w.CmbHostNames->currentText(), "files.example.com");
    EXPECT_EQ(w.txtHost->text(), "files.example.com");
    EXPECT_EQ(field("SELECT * FROM tblFTPHosts", {}, "FTPHost"), "files.example.com");
}

// The author edits a host's name with the mouse and the keyboard: the new
// name is stored on the host's row, the list and the host box show it, and
// the logon shown stays. A password typed and not saved is gone at the next
// opening, and "Save Password" is not ticked for it.
TEST_F(UploadAtADisplay, AnEditedHostIsStoredAndItsLogonStays)
{
    frmFileTransfer& w = open();
    ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
    ASSERT_NO_FATAL_FAILURE(addHost(w, "oldhost.example"));
    typeInto(*w.txtLogonName, "ann");
    typeInto(*w.txtPwrd, "pw-of-ann");
    click(*w.chkSavePwd);
    ASSERT_TRUE(waitFor([&] { return w.chkSavePwd->isChecked(); }));
    click(*w.cmdSaveLogon);
    ASSERT_TRUE(waitFor([&] { return settings::value(LogonKey, "HTTPUSER1") == std::optional<std::string>("ann"); }));

    click(*w.cmdEditHostName);
    ASSERT_TRUE(waitFor([&] { return w.txtHost->isVisible(); }));
    typeInto(*w.txtHost, "127.0.0.1");
    click(*w.cmdUpdateHost);
    ASSERT_TRUE(waitFor([&] { return w.CmbHostNames->isVisible(); }));
    settle();
    shot("upload-host-edited");
    EXPECT_EQ(w.CmbHostNames->currentText(), "127.0.0.1");
    EXPECT_EQ(w.txtHost->text(), "127.0.0.1");
    EXPECT_EQ(w.txtLogonName->text(), "ann");
    EXPECT_EQ(w.txtPwrd->text(), "pw-of-ann");
    EXPECT_TRUE(w.chkSavePwd->isChecked());
    EXPECT_EQ(rows("SELECT * FROM tblFTPHosts"), 1);
    EXPECT_EQ(field("SELECT * FROM tblFTPHosts WHERE HostID = 1", {}, "FTPHost"), "127.0.0.1");
    orv::testing::expectReadable(w, "a host edited at a display");

    // A second host, a password typed for it and not saved; back, and the
    // window opened again the same day.
    ASSERT_NO_FATAL_FAILURE(addHost(w, "other.example"));
    EXPECT_FALSE(w.chkSavePwd->isChecked());
    typeInto(*w.txtPwrd, "typed");
    click(*w.CmdExit);
    // Back at the main window, active before it is left again: a window
    // left before its activation came has the program take that late
    // activation for it, hidden by then, and not for the one shown instead.
    ASSERT_TRUE(waitFor([&] { return !w.isVisible() && shown().isActiveWindow(); }));
    open();
    ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
    settle();
    shot("upload-opened-again");
    EXPECT_TRUE(w.txtLogonName->text().isEmpty());
    EXPECT_TRUE(w.txtPwrd->text().isEmpty());
    EXPECT_FALSE(w.chkSavePwd->isChecked());
}

// While a long file goes (the server holds it part way, until the test
// lets it go on): the author goes to another window of the program and back,
// the window manager's close is asked about and answered No, and the click
// on "Cancel copy after current file" is taken, each before the file is
// through; then the file goes on, whole, and the run stops after it.
TEST_F(UploadAtADisplay, ALongFileShowsItsProgressAndCancelAndCloseAreAnswered)
{
    constexpr int Rate = 512 * 1024;  // bytes a second
    constexpr int Size = 4 * Rate;
    FtpTestServer server(FtpTestServer::with([](auto& s) {
        s.readLimit = Rate;
        s.holdUploadAfter = Size / 4;
    }));
    fs::create_directories(server.root() / "Pub");
    publishCatalogue();
    spit(paths::toNative("C:\\Cat") + "/_Release_/Manual.zip", std::string(Size, 'm'));
    frmFileTransfer& w = open();
    ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
    core::globals().CurSeekmillState = 2;
    // Another window of the program, to go to and come back from.
    QWidget other;
    other.setWindowTitle("Another window");
    other.resize(300, 200);
    other.show();
    ASSERT_TRUE(waitFor([&] { return other.isActiveWindow(); }));
    const std::string otherId = std::to_string(other.winId());
    const std::string id = std::to_string(w.winId());
    // Coming back from it outside a copy starts the window disconnected, as
    // any activation does; the author logs on then.
    ASSERT_TRUE(orv::testing::runXTool("xdotool", {"windowactivate", "--sync", id}).ok);
    ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
    settle();
    w.FtpOptions.lowSpeedSeconds = HeldByTheTest;
    {
        ui::ScopedPrompter quiet(prompter);
        logOn(w, server);
    }
    ASSERT_TRUE(w.FtpConnection);
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0)->child(0));

    int updates = 0;
    QObject::connect(w.prgFileCopy, &QProgressBar::valueChanged, &w, [&](int value) {
        if (w.lblFileCopy->text().startsWith("Copying Manual.zip") && value > 0 && value < 10000)
            ++updates;
    });
    // The steps while the server holds the file, each taken once the one
    // before has been answered (the copy runs inside the click's handling,
    // so they are watched from a timer).
    enum class Step { Held, Away, Back, Close, Cancel, CancelTaken, Released };
    constexpr const char* StepNames[] = {"the file held", "away", "back", "close", "cancel", "cancel taken"};
    Step step = Step::Held;
    std::string captionDuringFile, placeDuringFile;
    auto closeBox = std::make_shared<SeenBox>();
    bool offPath = false;
    StepWait waited;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, &w, [&] {
        const bool stuck = step != Step::Released && waited.tooLong(int(step));
        failIfTheCopyRanOut(*watches, w, step != Step::Released, offPath, stuck ? StepNames[int(step)] : nullptr,
                            [&] { server.releaseUpload(); });
        if (offPath)
            return;
        switch (step) {
        case Step::Held:
            if (server.uploadHeld() && w.lblFileCopy->text().startsWith("Copying Manual.zip"))
                step = Step::Away;
            break;
        case Step::Away:
            EXPECT_TRUE(orv::testing::runXTool("xdotool", {"windowactivate", "--sync", otherId}).ok);
            step = Step::Back;
            break;
        case Step::Back:
            if (!other.isActiveWindow()) {
                activeOrAskedAgain(other);
                break;
            }
            EXPECT_TRUE(orv::testing::runXTool("xdotool", {"windowactivate", "--sync", id}).ok);
            step = Step::Close;
            break;
        case Step::Close:
            if (!hasTheFocus(w)) {
                activeOrAskedAgain(w);
                break;
            }
            placeDuringFile = w.lblFileCopy->text().toStdString();
            shot("upload-long-file");
            // The window manager's close, as its key for it sends it; the
            // author answers No on the box.
            answerNextBox(*watches, closeBox, "btnNo", "upload-close-asked");
            orv::testing::key("alt+F4");
            step = Step::Cancel;
            break;
        case Step::Cancel:
            if (closeBox->text.empty() || QApplication::activeModalWidget())
                break;
            click(*w.cmdCancelCopy);
            step = Step::CancelTaken;
            break;
        case Step::CancelTaken:
            if (w.cmdCancelCopy->isEnabled())
                break;
            captionDuringFile = w.cmdCancelCopy->text().toStdString();
            shot("upload-cancel-taken");
            EXPECT_FALSE(server.logCount("RELEASED")) << "all of it while the file is held";
            server.releaseUpload();
            step = Step::Released;
            break;
        case Step::Released:
            break;
        }
    });
    steps.start(20);
    // What the label said, in order (for a failure's message).
    std::string said;
    QTimer watchLabel;
    QObject::connect(&watchLabel, &QTimer::timeout, &w, [&] {
        const std::string now = w.lblFileCopy->text().toStdString() + " | " + w.prgFileCopy->format().toStdString();
        if (said.empty() || !said.ends_with(now + "\n"))
            said += now + "\n";
    });
    watchLabel.start(20);
    // "Copy Catalogue to ..." answered Yes with the mouse.
    auto question = std::make_shared<SeenBox>();
    answerNextBox(*watches, question, "btnYes", "upload-copy-question");
    click(*w.cmdCopyAll);
    ASSERT_TRUE(waitFor([&] { return !question->text.empty(); }));
    ASSERT_TRUE(waitFor([&] { return offPath || (!w.lblFileCopy->text().startsWith("Copying") && on(w.cmdCopyAll)); }))
        << said << server.log();
    ASSERT_FALSE(offPath) << said << server.log();

    EXPECT_EQ(step, Step::Released) << said;
    EXPECT_TRUE(question->text.starts_with("Copy Catalogue to ")) << question->text;
    EXPECT_GE(updates, Size / Rate) << "the bar moved while the file went";
    EXPECT_EQ(placeDuringFile, "Copying Manual.zip 2097152\nfile 3 of 8");
    EXPECT_TRUE(closeBox->text.starts_with("A copy to the server is running (file 3 of 8).")) << closeBox->text;
    EXPECT_TRUE(closeBox->fits);
    EXPECT_EQ(captionDuringFile, "Cancel taken: the copy stops after the current file");
    ASSERT_TRUE(fs::exists(server.root() / "Pub/cat/manual.zip"));
    EXPECT_EQ(fs::file_size(server.root() / "Pub/cat/manual.zip"), std::uintmax_t(Size));
    EXPECT_EQ(w.lblFileCopy->text(), "Copy Cancelled\n3 files sent, 5 files not sent: the copy stopped before them");
    EXPECT_TRUE(w.isVisible()) << "the author chose to let the copy go on";
    EXPECT_TRUE(w.FtpConnection) << "the logon stays";
    EXPECT_TRUE(on(w.cmdCopyAll));
    orv::testing::expectReadable(w, "a copy cancelled, at a real display");
    shot("upload-cancelled-end");
}

// The window manager's close during a long file (held by the server part
// way until the close is answered), answered Yes: the file in hand is
// finished, and before the window goes a box says what was and was not
// sent; then the main window is back.
TEST_F(UploadAtADisplay, ClosedDuringAFileItSaysWhatWasSentBeforeItGoes)
{
    constexpr int Size = 3 * 512 * 1024;
    FtpTestServer server(FtpTestServer::with([](auto& s) { s.holdUploadAfter = Size / 4; }));
    fs::create_directories(server.root() / "Pub");
    publishCatalogue();
    spit(paths::toNative("C:\\Cat") + "/_Release_/Manual.zip", std::string(Size, 'm'));
    frmFileTransfer& w = open();
    ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
    settle();
    core::globals().CurSeekmillState = 2;
    w.FtpOptions.lowSpeedSeconds = HeldByTheTest;
    {
        ui::ScopedPrompter quiet(prompter);
        logOn(w, server);
    }
    ASSERT_TRUE(w.FtpConnection);
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0)->child(0));

    enum class Step { Held, Close, Answered, Released };
    constexpr const char* StepNames[] = {"the file held", "close", "answered"};
    Step step = Step::Held;
    auto asked = std::make_shared<SeenBox>(), said = std::make_shared<SeenBox>();
    bool offPath = false;
    StepWait waited;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, &w, [&] {
        const bool stuck = step != Step::Released && waited.tooLong(int(step));
        failIfTheCopyRanOut(*watches, w, step != Step::Released, offPath, stuck ? StepNames[int(step)] : nullptr,
                            [&] { server.releaseUpload(); });
        if (offPath)
            return;
        switch (step) {
        case Step::Held:
            if (server.uploadHeld() && w.lblFileCopy->text().startsWith("Copying Manual.zip"))
                step = Step::Close;
            break;
        case Step::Close:
            // The key goes to the window manager once the window has the
            // focus (it closes the focused window).
            if (!hasTheFocus(w)) {
                activeOrAskedAgain(w);
                break;
            }
            answerNextBox(*watches, asked, "btnYes", "upload-close-yes");
            orv::testing::key("alt+F4");
            step = Step::Answered;
            break;
        case Step::Answered:
            if (asked->text.empty() || QApplication::activeModalWidget())
                break;
            // The next box is the one said before the window goes.
            answerNextBox(*watches, said, "btnOK", "upload-closing-says-what-was-sent");
            EXPECT_FALSE(server.logCount("RELEASED")) << "asked while the file is held";
            server.releaseUpload();
            step = Step::Released;
            break;
        case Step::Released:
            break;
        }
    });
    steps.start(20);
    auto question = std::make_shared<SeenBox>();
    answerNextBox(*watches, question, "btnYes", "upload-copy-question");
    click(*w.cmdCopyAll);
    ASSERT_TRUE(waitFor([&] { return offPath || !w.isVisible(); })) << w.lblFileCopy->text().toStdString() << server.log();
    ASSERT_FALSE(offPath) << server.log();

    EXPECT_EQ(step, Step::Released);
    EXPECT_TRUE(asked->text.starts_with("A copy to the server is running (file 3 of 8).")) << asked->text;
    EXPECT_EQ(said->text, "The window closes; the copy stopped.\n\nCopy Cancelled\n3 files sent, 5 files not sent: "
                          "the copy stopped before them");
    EXPECT_TRUE(said->fits);
    ASSERT_TRUE(fs::exists(server.root() / "Pub/cat/manual.zip"));
    EXPECT_EQ(fs::file_size(server.root() / "Pub/cat/manual.zip"), std::uintmax_t(Size)) << "the file in hand is whole";
    EXPECT_FALSE(w.FtpConnection);
    EXPECT_TRUE(waitFor([&] { return shown().isVisible(); }));
}

}  // namespace
}  // namespace orv::upload
