#pragma once

// ovmaker inside the test's process as the CAD-side client meets it: an
// installation prepared in a temporary folder, the real start-up (not yet
// run), the main window and the automation service on a private bus that
// the test suite starts. The client's calls run on threads of their own
// (authoring/cad/tests/busclient.h).

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>

#include "authoring/app/installation.h"
#include "authoring/app/tests/nowaitclock.h"
#include "authoring/cad/cadservice.h"
#include "authoring/cad/ddecommands.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/startup.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "platform/bus/privatebus.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::app::testing {

class ProgramWithCadLink : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bus = new bus::testing::PrivateBus(); }
    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
    }

    void SetUp() override
    {
        settings::removeKey(settings::DataEntryKey);
        settings::removeKey(paths::DrivesKey);
        ASSERT_EQ(PrepareInstallation(data()), PrepareResult::Prepared);
        previousClock = core::setStartUpClock(&clock);
        core::resetAppState();
        core::setMainWindowFactory([] { return new mainwindow::Frm_Select_a_Range(); });
        service = cad::StartCadService(host);
        ASSERT_NE(service, nullptr);
    }
    void TearDown() override
    {
        service.reset();
        cad::setDdeLink(nullptr);
        QDBusConnection::disconnectFromBus(QStringLiteral("orv-session"));
        core::UnloadMainWindow();
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        core::resetAppState();
        core::setStartUpClock(previousClock);
        settings::removeKey(settings::DataEntryKey);
        settings::removeKey(paths::DrivesKey);
    }

    mainwindow::Frm_Select_a_Range* mainWindow()
    {
        return dynamic_cast<mainwindow::Frm_Select_a_Range*>(core::LoadedMainWindow());
    }
    // The installation's data folder (native path).
    std::string data() const { return (temp.path() / "orvanta").string(); }

    inline static bus::testing::PrivateBus* bus = nullptr;
    orv::testing::TempDir temp;
    NoWaitClock clock;
    core::StartUpClock* previousClock = nullptr;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};
    cad::ProgramCadHost host;
    std::unique_ptr<cad::DataInterfaceService> service;
};

}  // namespace orv::app::testing
