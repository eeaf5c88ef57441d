// ovmaker started by the bus: no ovmaker runs, the client asks for the
// service, the bus starts the program with --automation and the request
// runs start-up.

#include <csignal>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "authoring/app/installation.h"
#include "authoring/cad/cadcodes.h"
#include "authoring/cad/tests/busclient.h"
#include "platform/bus/privatebus.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/tempdir.h"

namespace orv::app {
namespace {

using cad::testing::answered;
using cad::testing::Call;

TEST(CadActivation, FirstRequestStartsOvmaker)
{
    orv::testing::TempDir temp;
    settings::removeKey(settings::DataEntryKey);
    settings::removeKey(paths::DrivesKey);
    ASSERT_EQ(PrepareInstallation((temp.path() / "orvanta").string()), PrepareResult::Prepared);

    bus::testing::PrivateBus bus;
    bus.addService("DataEntry.DataInterface", std::string(OVMAKER_PATH) + " --automation");

    Call first(bus.address(), QStringLiteral("GetInsert"));
    EXPECT_EQ(answered(first), cad::code::NoVersion);
    Call second(bus.address(), QStringLiteral("GetInsert"));
    EXPECT_EQ(answered(second), cad::code::NoVersion);

    // The answering program is another process, which the test ends.
    const QString name = QStringLiteral("orv-activation-test");
    {
        QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), name);
        const uint pid = c.interface()->servicePid(QStringLiteral("DataEntry.DataInterface")).value();
        ASSERT_NE(pid, 0u);
        EXPECT_NE(static_cast<pid_t>(pid), ::getpid());
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
    QDBusConnection::disconnectFromBus(name);
    settings::removeKey(settings::DataEntryKey);
    settings::removeKey(paths::DrivesKey);
}

}  // namespace
}  // namespace orv::app
