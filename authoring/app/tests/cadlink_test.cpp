// The CAD link inside the running program: the automation service on a
// private bus, the real start-up and main window, a client on its own
// thread.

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

}  // namespace
}  // namespace orv::app
