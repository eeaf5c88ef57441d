// The automation service as a process of its own, for the tests that kill
// it or write beside it. Drive C: is <folder>; the catalogue C:\Cat\cat.mdb.
//
//   orv_cad_snapserver serve <folder> <item> <members per batch>
//       serves the current item <item> on the session bus until killed;
//       prints "ready" once the name is held. A batch is committed by the
//       member count and the other members, never by the clock.
//   orv_cad_snapserver write <folder> <item>
//       adds one orientation point "W" for <item> and prints "written".

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>

#include "authoring/cad/dataservice.h"
#include "authoring/cad/tests/cadhost.h"
#include "authoring/core/appstate.h"
#include "platform/bus/sessionbus.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"

int main(int argc, char** argv)
{
    using namespace orv;
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const std::string mode = argv[1];
    paths::setDriveRoot('C', argv[2]);
    const std::int32_t item = std::atoi(argv[3]);
    dao::Database db = dao::Database::open("C:\\Cat\\cat.mdb", dao::OpenOptions{}, dao::defaultConnect());

    if (mode == "write") {
        dao::Recordset rs = db.openRecordset("tblModelOrient");
        rs.addNew();
        rs.setField("ProductID", item);
        rs.setField("PointAbbrev", "W");
        rs.update();
        std::printf("written\n");
        return 0;
    }
    if (mode != "serve" || argc < 5)
        return 2;
    core::appState().CurrentCatalogue.CatDb = db;
    core::appState().CurrentItem.ItemProductID = item;
    core::cadLink().AutomationMode = 1;
    QDBusConnection connection = bus::sessionBus(QStringLiteral("orv-snap-server"));
    cad::testing::RecordingHost host;
    cad::DataInterfaceService service(host, connection);
    service.setSaveBatching(std::atoi(argv[4]), std::chrono::hours(1), std::chrono::hours(1));
    if (!service.start())
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
