// The CAD link inside the running program: the automation service on a
// private bus, the real start-up and main window, a client on its own
// thread.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QPushButton>

#include "authoring/app/installation.h"
#include "authoring/app/tests/programlink.h"
#include "authoring/cad/cadcodes.h"
#include "authoring/cad/cadservice.h"
#include "authoring/cad/ddecommands.h"
#include "authoring/cad/tests/busclient.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/core/startup.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "platform/bus/privatebus.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::app {
namespace {

using cad::testing::answered;
using cad::testing::Call;
using cad::testing::spinUntil;

class CadLinkInProgram : public testing::ProgramWithCadLink {};

TEST_F(CadLinkInProgram, FirstRequestStartsTheProgramUp)
{
    core::Main(core::StartMode::Automation);
    EXPECT_EQ(mainWindow(), nullptr);

    Call first(bus->address(), QStringLiteral("GetInsert"));
    EXPECT_EQ(answered(first), cad::code::NoVersion);
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());
    orv::testing::expectReadable(*mainWindow(), "started for the client");

    Call second(bus->address(), QStringLiteral("GetInsert"));
    EXPECT_EQ(answered(second), cad::code::NoVersion);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(CadLinkInProgram, ExitHandsControlBackThenEndsOnlyAfterTheClientLetGo)
{
    core::Main(core::StartMode::Automation);
    core::RunPendingStartUp();
    ASSERT_NE(mainWindow(), nullptr);
    core::cadLink().AcadVersion = 13;

    Call waiting(bus->address(), QStringLiteral("GetInsert"));
    ASSERT_TRUE(spinUntil([&] { return service->waiting(); }));
    mainWindow()->cmdExit->click();
    EXPECT_EQ(answered(waiting), 0);
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_FALSE(prompter.endRequested());

    // Served, but nothing waits: Exit does nothing.
    mainWindow()->cmdExit->click();
    EXPECT_FALSE(prompter.endRequested());

    Call unload(bus->address(), QStringLiteral("DoUnload"));
    ASSERT_TRUE(spinUntil([&] { return unload.done(); }));
    mainWindow()->cmdExit->click();
    EXPECT_TRUE(prompter.endRequested());
}

// The catalogue the settings name is no catalogue at start-up: a file of
// another kind at its name, or a FIFO (whose open for reading would wait
// for a writer for ever). Start-up comes back: a box names the file and why,
// System Settings shows it could not be opened and answers, and the bus
// answers; the members meet the open's own error (3343, 3051), not 3420.
// No part of the program opens the FIFO for reading.
TEST_F(CadLinkInProgram, ACatalogueThatIsNoCatalogueIsNamedAtStartAndTheMembersSayWhy)
{
    const std::filesystem::path file = temp.path() / "orvanta" / "Catalogues" / "manufact.mdb";
    struct Case {
        const char* name;
        bool fifo;
        const char* cause;  // in the start-up box and the member's
        int number;
    };
    const Case cases[] = {
        {"a file that is no catalogue", false, "the file is not a database of this system", 3343},
        {"a FIFO", true, "It is not a file", 3051},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::filesystem::remove(file);
        if (k.fifo)
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else
            temp.write("orvanta/Catalogues/manufact.mdb", std::string(8192, 'x'));
        // A reader of the FIFO that waits for a writer is let go (and seen).
        std::atomic<bool> started{false}, waitedOn{false};
        std::thread writer([&] {
            while (k.fifo && !started) {
                const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    waitedOn = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        core::Main(core::StartMode::Ordinary);
        started = true;
        writer.join();
        EXPECT_FALSE(waitedOn) << "the program opened the FIFO for reading and waited for a writer";

        auto* settingsWindow = core::LoadedForm<core::FrmSystemUtils>();
        ASSERT_NE(settingsWindow, nullptr);
        EXPECT_TRUE(settingsWindow->isVisible());
        EXPECT_EQ(settingsWindow->lblDbName->text().toStdString(), "Couldn't open manufact.mdb");
        orv::testing::expectReadable(*settingsWindow, k.name);
        ASSERT_EQ(prompter.calls().size(), 1u) << prompter.transcript();
        const ui::MessageRequest& box = prompter.calls()[0].message;
        EXPECT_EQ(box.title, "Opendatabase");
        EXPECT_NE(box.text.find("manufact.mdb"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(k.cause), std::string::npos) << box.text;

        Call save(bus->address(), QStringLiteral("SavePoint"),
                  {QStringLiteral("P1"), 1.0, 2.0, 3.0, 0.0, 0.0, 1.0, 0.5, 1});
        ASSERT_TRUE(spinUntil([&] { return save.done() && prompter.calls().size() == 2; })) << prompter.transcript();
        EXPECT_EQ(save.reply().type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(save.reply().arguments().value(0).toInt(), 0);
        const std::string said = prompter.calls()[1].message.text;
        EXPECT_NE(said.find(std::to_string(k.number)), std::string::npos) << said;
        EXPECT_NE(said.find(k.cause), std::string::npos) << said;
        EXPECT_EQ(said.find("3420"), std::string::npos) << said;
        prompter.clear();
        settingsWindow->hide();
        core::resetAppState();
    }
}

}  // namespace
}  // namespace orv::app
