// ovmaker at a real display (Xvfb with openbox) while a CAD client's member
// waits for another program that holds the catalogue (the sqlite3 tool
// inside a read): the main window goes on answering the window manager's
// ping (_NET_WM_PING, sent and answered through the X server as openbox
// does it), the calls are answered in the order they came, each as it would
// be without the wait (ClearPoints, then the saves of the new model), and a
// member whose deadline passes answers 0, shows its box and stores nothing.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <climits>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sqlite3.h>

// Before X11's headers, whose macros (Bool) clash with its names.
#include "platform/dao/database.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QProcess>

#include "authoring/app/installation.h"
#include "authoring/app/tests/modelpoints.h"
#include "authoring/cad/cadcodes.h"
#include "authoring/cad/tests/busclient.h"
#include "platform/bus/privatebus.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/typeahead.h"

namespace orv::app {
namespace {

using orv::app::testing::pointsIn;

using Clock = std::chrono::steady_clock;
using orv::testing::runXTool;

// A picture of the whole screen (the program runs in another process),
// saved as <name>.png in the folder ORV_SHOTS names; nothing without it.
void screenOfServer(const std::string& name)
{
    const char* folder = std::getenv("ORV_SHOTS");
    if (!folder || !*folder)
        return;
    runXTool("import", {"-window", "root", std::string(folder) + "/" + name + ".png"});
}

// The member's deadline of the ovmaker under test (its environment): short,
// so that a hold past it keeps the test well under a minute.
constexpr int MemberWaitMs = 4000;


// The sqlite3 tool inside a read of the catalogue (SQLite's shared lock, held
// to the end of its transaction) until end().
class ReadingTool {
public:
    explicit ReadingTool(const std::string& catalogue)
    {
        tool_.setProgram(QStringLiteral("sqlite3"));
        tool_.setArguments({QStringLiteral("-batch"), QString::fromStdString(catalogue)});
        tool_.start();
        tool_.write("BEGIN;\nSELECT 'reading', count(*) FROM tblModelPoints;\n");
        while (!tool_.canReadLine() && tool_.waitForReadyRead(60000)) {
        }
        reading_ = QString::fromUtf8(tool_.readLine()).startsWith(QStringLiteral("reading"));
    }
    ~ReadingTool() { end(); }
    bool reading() const { return reading_; }
    void end()
    {
        if (tool_.state() == QProcess::NotRunning)
            return;
        tool_.write("COMMIT;\n.quit\n");
        tool_.closeWriteChannel();
        if (!tool_.waitForFinished(60000))
            tool_.kill();
    }

private:
    QProcess tool_;
    bool reading_ = false;
};

// The window manager's ping of one window, as openbox sends it: a
// WM_PROTOCOLS client message _NET_WM_PING that the program answers by
// sending it back to the root window.
class Pinger {
public:
    Pinger() : display_(XOpenDisplay(nullptr))
    {
        if (!display_)
            return;
        root_ = DefaultRootWindow(display_);
        protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        ping_ = XInternAtom(display_, "_NET_WM_PING", False);
        XSelectInput(display_, root_, StructureNotifyMask | SubstructureNotifyMask);
        XFlush(display_);
    }
    ~Pinger()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }

    // Pings `window` and waits for its answer (up to `limit`); the time the
    // answer took, or `limit` when none came.
    Clock::duration ping(unsigned long window, Clock::duration limit)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = protocols_;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(ping_);
        e.xclient.data.l[1] = ++serial_;  // the time stamp: ours only name the ping
        e.xclient.data.l[2] = static_cast<long>(window);
        const Clock::time_point sent = Clock::now();
        XSendEvent(display_, window, False, NoEventMask, &e);
        XFlush(display_);
        while (Clock::now() - sent < limit) {
            while (XPending(display_)) {
                XEvent in{};
                XNextEvent(display_, &in);
                if (in.type == ClientMessage && in.xclient.message_type == protocols_ &&
                    static_cast<Atom>(in.xclient.data.l[0]) == ping_ && in.xclient.data.l[1] == serial_ &&
                    static_cast<unsigned long>(in.xclient.data.l[2]) == window)
                    return Clock::now() - sent;
            }
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&p, 1, 5);
        }
        return limit;
    }

private:
    Display* display_ = nullptr;
    Window root_ = 0;
    Atom protocols_ = 0;
    Atom ping_ = 0;
    long serial_ = 0;
};

// The visible top-level windows of a process, by xdotool. A search that
// meets a window as it goes (a box just answered) ends with an X error and
// finds nothing: it is made again (the program always shows its main
// window, so a search that finds none has failed).
std::vector<unsigned long> windowsOf(uint pid)
{
    orv::testing::ToolResult r;
    for (int turn = 0; turn < 50 && !r.ok; ++turn)
        r = runXTool("xdotool", {"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", ""});
    std::vector<unsigned long> out;
    std::size_t at = 0;
    while (at < r.output.size()) {
        const std::size_t end = r.output.find('\n', at);
        const std::string line = r.output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty())
            out.push_back(std::stoul(line));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return out;
}

std::string windowName(unsigned long window)
{
    std::string name = runXTool("xdotool", {"getwindowname", std::to_string(window)}).output;
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

QVariantList pointArgs(const QString& name, int k)
{
    QVariantList args{name};
    for (int v = 0; v < 7; ++v)
        args << QVariant::fromValue(double(k + v));
    return args << QVariant::fromValue(1);
}

class OvmakerWaits : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings::removeKey(settings::DataEntryKey);
        settings::removeKey(paths::DrivesKey);
        const std::string data = (temp.path() / "orvanta").string();
        ASSERT_EQ(PrepareInstallation(data), PrepareResult::Prepared);
        catalogue = data + "/Catalogues/manufact.mdb";
        bus = std::make_unique<bus::testing::PrivateBus>(
            std::map<std::string, std::string>{{"ORVANTA_MEMBER_WAIT_MS", std::to_string(MemberWaitMs)},
                                               {"QT_QPA_PLATFORM", "xcb"}});
        bus->addService("DataEntry.DataInterface", OVMAKER_PATH " --automation");
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(bus->address()), ClientName));
    }
    void TearDown() override
    {
        if (client && client->interface()) {
            const uint pid = client->interface()->servicePid(QStringLiteral("DataEntry.DataInterface")).value();
            if (pid != 0)
                ::kill(static_cast<pid_t>(pid), SIGTERM);
        }
        client.reset();
        QDBusConnection::disconnectFromBus(ClientName);
        bus.reset();
        settings::removeKey(settings::DataEntryKey);
        settings::removeKey(paths::DrivesKey);
    }

    QDBusPendingCall send(const QString& member, const QVariantList& args = {})
    {
        return client->asyncCall(cad::testing::serviceCall(member, args), INT_MAX);
    }
    QVariantList callNow(const QString& member, const QVariantList& args = {})
    {
        const QDBusMessage reply = client->call(cad::testing::serviceCall(member, args), QDBus::Block, INT_MAX);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments()
                                                          : QVariantList{QStringLiteral("<error> ") + reply.errorMessage()};
    }

    // Pings the main window until `done` holds (runs this test's event loop
    // between the pings, where the answers arrive); the longest answer.
    template <class F>
    Clock::duration pingUntil(Pinger& pinger, unsigned long window, F done)
    {
        Clock::duration longest{};
        int unanswered = 0;
        while (!done()) {
            const Clock::duration took = pinger.ping(window, std::chrono::seconds(30));
            longest = std::max(longest, took);
            if (took >= std::chrono::seconds(30) && ++unanswered > 2)
                break;  // the program is gone or stuck: the check fails below
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ++pingRuns;
        return longest;
    }

    static constexpr const char* ClientName = "orv-cadwait-client";
    orv::testing::TempDir temp;
    std::string catalogue;
    std::unique_ptr<bus::testing::PrivateBus> bus;
    std::unique_ptr<QDBusConnection> client;
    int pingRuns = 0;

    // Starts ovmaker through the bus (the first call; start-up shows its
    // window), finds its main window (`pid` and `windows`, one, set) and
    // begins a new model (ClearPoints).
    void startOnANewModel()
    {
        ASSERT_EQ(callNow(QStringLiteral("GetInsert")).value(0).toInt(), cad::code::NoVersion);
        pid = client->interface()->servicePid(QStringLiteral("DataEntry.DataInterface")).value();
        ASSERT_NE(pid, 0u);
        for (int k = 0; k < 600 && windows.empty(); ++k) {
            windows = windowsOf(pid);
            if (windows.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(windows.size(), 1u);
        ASSERT_TRUE(pinger.ok());
        ASSERT_LT(pinger.ping(windows[0], std::chrono::seconds(30)), std::chrono::seconds(30)) << "never answers a ping";
        ASSERT_EQ(callNow(QStringLiteral("ClearPoints")), QVariantList{});
    }
    // The id a finished save answered (-1 for an error reply, which fails
    // the test).
    static int savedId(const QDBusPendingCall& save)
    {
        const QDBusMessage reply = QDBusPendingReply<int>(save).reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            ADD_FAILURE() << reply.errorMessage().toStdString();
            return -1;
        }
        return reply.arguments().value(0).toInt();
    }
    // The box that comes up beside the main window (0 when none comes).
    unsigned long boxUp()
    {
        std::vector<unsigned long> now;
        for (int k = 0; k < 600 && now.size() < 2; ++k) {
            now = windowsOf(pid);
            if (now.size() < 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (now.size() != 2)
            return 0;
        boxSeen = Clock::now();
        return now[0] == windows[0] ? now[1] : now[0];
    }
    // Answers the box with Enter and waits until the main window alone is
    // shown (the box gone; a search that found none is no answer). The key goes
    // as typed keys go (the X server's test extension, to the window with
    // the input focus): one sent to the box's window directly carries no
    // time, and the box's type-ahead guard drops it. So the box gets the
    // focus first, and the key comes once the guard's quiet since the box
    // came up has passed (the X server's clock runs no faster than this
    // one).
    void dismiss(unsigned long box)
    {
        const std::string id = std::to_string(box);
        runXTool("xdotool", {"windowactivate", "--sync", id});
        for (int k = 0; k < 600 && focusedWindow() != box; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(focusedWindow(), box) << "the box never had the focus";
        std::this_thread::sleep_until(boxSeen + std::chrono::milliseconds(ui::TypeAheadRule::QuietMs + 200));
        runXTool("xdotool", {"key", "Return"});
        for (int k = 0; k < 600 && windowsOf(pid).size() != 1; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(windowsOf(pid).size(), 1u) << "Enter did not answer the box";
    }
    static unsigned long focusedWindow()
    {
        const auto r = runXTool("xdotool", {"getwindowfocus"});
        return r.ok ? std::strtoul(r.output.c_str(), nullptr, 10) : 0;
    }
    // When boxUp() last found a box.
    Clock::time_point boxSeen{};

    uint pid = 0;
    std::vector<unsigned long> windows;
    Pinger pinger;
};

TEST_F(OvmakerWaits, TheMainWindowAnswersWhileASaveWaitsForAnotherProgramsRead)
{
    startOnANewModel();
    if (HasFatalFailure())
        return;
    const unsigned long mainWindow = windows[0];
    ASSERT_GT(callNow(QStringLiteral("SavePoint"), pointArgs(QStringLiteral("OLD"), 0)).value(0).toInt(), 0);

    const auto bound = std::chrono::milliseconds(1000);  // generous: the freeze was the whole hold
    {
        SCOPED_TRACE("the read ends within the member's wait");
        ReadingTool reader(catalogue);
        ASSERT_TRUE(reader.reading());
        // A new model on one connection, the calls sent one after the other:
        // ClearPoints waits for the read, the saves wait behind it.
        std::vector<QDBusPendingCall> calls{send(QStringLiteral("ClearPoints"))};
        for (int k = 1; k <= 3; ++k)
            calls.push_back(send(QStringLiteral("SavePoint"), pointArgs(QStringLiteral("P%1").arg(k), k)));
        std::vector<int> finishedOrder;
        const auto noteFinished = [&] {
            for (int k = 0; k < 4; ++k)
                if (calls[static_cast<std::size_t>(k)].isFinished() &&
                    std::find(finishedOrder.begin(), finishedOrder.end(), k) == finishedOrder.end())
                    finishedOrder.push_back(k);
        };
        // While the read lasts (half the member's wait) nothing can commit.
        const Clock::time_point readEnds = Clock::now() + std::chrono::milliseconds(MemberWaitMs / 2);
        const Clock::duration whileHeld = pingUntil(pinger, mainWindow, [&] {
            noteFinished();
            return Clock::now() >= readEnds;
        });
        EXPECT_TRUE(finishedOrder.empty());
        screenOfServer("ovmaker-during-wait");
        reader.end();
        const Clock::duration afterRead = pingUntil(pinger, mainWindow, [&] {
            noteFinished();
            return finishedOrder.size() == 4;
        });
        RecordProperty("longest ping answer while the read lasted (ms)",
                       static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(whileHeld).count()));
        EXPECT_LT(whileHeld, bound);
        EXPECT_LT(afterRead, bound);
        EXPECT_EQ(finishedOrder, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(QDBusPendingReply<>(calls[0]).reply().type(), QDBusMessage::ReplyMessage);
        std::vector<int> ids;
        for (std::size_t k = 1; k < calls.size(); ++k) {
            const QDBusMessage reply = QDBusPendingReply<int>(calls[k]).reply();
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
            ids.push_back(reply.arguments().value(0).toInt());
        }
        EXPECT_GT(ids[0], 0);
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()) && ids[0] < ids[1] && ids[1] < ids[2]);
        EXPECT_EQ(pointsIn(catalogue), (std::vector<std::string>{"P1", "P2", "P3"}));
        EXPECT_EQ(windowsOf(pid), windows);  // no box
    }
    {
        SCOPED_TRACE("the read lasts past the member's deadline");
        ReadingTool reader(catalogue);
        ASSERT_TRUE(reader.reading());
        QDBusPendingCall save = send(QStringLiteral("SavePoint"), pointArgs(QStringLiteral("LATE"), 9));
        const Clock::duration whileHeld = pingUntil(pinger, mainWindow, [&] { return save.isFinished(); });
        EXPECT_LT(whileHeld, bound);
        EXPECT_EQ(savedId(save), 0);
        // Its box comes up after the answer.
        const unsigned long box = boxUp();
        ASSERT_NE(box, 0u);
        screenOfServer("ovmaker-box-after-deadline");
        RecordProperty("box title", windowName(box));
        reader.end();
        dismiss(box);
        // Nothing was stored after the deadline, also once the read ended.
        EXPECT_EQ(callNow(QStringLiteral("GetInsert")).value(0).toInt(), cad::code::NoVersion);
        EXPECT_EQ(pointsIn(catalogue), (std::vector<std::string>{"P1", "P2", "P3"}));
    }
}

// The same beside another process of the layer inside a write transaction
// (a second program of the system saving): the save gives way to it and
// runs again, the main window answers meanwhile; stored once the other has
// committed within the member's wait, answered 0 with its box (and nothing
// stored) when the other still holds at the deadline.
TEST_F(OvmakerWaits, TheMainWindowAnswersWhileASaveWaitsForAnotherWriterOfTheLayer)
{
    startOnANewModel();
    if (HasFatalFailure())
        return;
    const unsigned long mainWindow = windows[0];
    const std::string layerPath = paths::fromNative(catalogue);
    // The other process: a write transaction of the layer, held until told
    // (or for `most` at most).
    auto otherWriter = [&](std::chrono::milliseconds most) {
        return std::make_unique<orv::testing::Child>([layerPath, most](orv::testing::Child& c) {
            dao::Database db = dao::Database::open(layerPath, dao::OpenOptions{}, dao::defaultConnect());
            dao::Transaction t(db);
            db.stepCounter("OtherWriter");
            c.report(1);
            c.receiveWithin(most);
            t.commit();
            c.report(2);
        });
    };
    const auto bound = std::chrono::milliseconds(1000);
    {
        SCOPED_TRACE("the other writer commits within the member's wait");
        auto writer = otherWriter(std::chrono::milliseconds(MemberWaitMs * 3 / 2));
        ASSERT_EQ(writer->receive(), 1);
        QDBusPendingCall save = send(QStringLiteral("SavePoint"), pointArgs(QStringLiteral("W1"), 1));
        const Clock::time_point holdEnds = Clock::now() + std::chrono::milliseconds(MemberWaitMs / 2);
        const Clock::duration whileHeld = pingUntil(pinger, mainWindow, [&] { return Clock::now() >= holdEnds; });
        EXPECT_FALSE(save.isFinished());
        // A frozen window answers its ping only once the other has committed.
        const std::optional<int> committed = writer->receiveWithin(std::chrono::milliseconds(0));
        EXPECT_FALSE(committed.has_value()) << "the other writer's longest hold passed while the window was pinged";
        if (!committed) {
            writer->send(0);
            EXPECT_EQ(writer->receive(), 2);
        }
        const Clock::duration after = pingUntil(pinger, mainWindow, [&] { return save.isFinished(); });
        EXPECT_LT(whileHeld, bound);
        EXPECT_LT(after, bound);
        EXPECT_GT(savedId(save), 0);
        EXPECT_EQ(pointsIn(catalogue), std::vector<std::string>{"W1"});
        EXPECT_EQ(windowsOf(pid), windows);  // no box
    }
    {
        SCOPED_TRACE("the other writer still holds at the member's deadline");
        auto writer = otherWriter(std::chrono::milliseconds(MemberWaitMs * 3));
        ASSERT_EQ(writer->receive(), 1);
        QDBusPendingCall save = send(QStringLiteral("SavePoint"), pointArgs(QStringLiteral("LATE"), 9));
        const Clock::duration whileHeld = pingUntil(pinger, mainWindow, [&] { return save.isFinished(); });
        const std::optional<int> committed = writer->receiveWithin(std::chrono::milliseconds(0));
        EXPECT_FALSE(committed.has_value()) << "answered only after the other writer's commit";
        EXPECT_LT(whileHeld, bound);
        EXPECT_EQ(savedId(save), 0);
        const unsigned long box = boxUp();
        ASSERT_NE(box, 0u);
        RecordProperty("box title beside the writer", windowName(box));
        if (!committed) {
            writer->send(0);
            EXPECT_EQ(writer->receive(), 2);
        }
        dismiss(box);
        EXPECT_EQ(pointsIn(catalogue), std::vector<std::string>{"W1"});
    }
}

}  // namespace
}  // namespace orv::app
