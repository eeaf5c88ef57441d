// The automation service as a process of its own, for the tests that kill
// it or write beside it. Drive C: is <folder>; the catalogue C:\Cat\cat.mdb.
//
//   orv_cad_snapserver serve <folder> <item>
//       serves the current item <item> on the session bus until killed;
//       prints "ready" once the name is held.
//   orv_cad_snapserver write <folder> <item>
//       adds one orientation point "W" for <item> and prints "written".
//   orv_cad_snapserver read <folder> <item> <seconds>
//       holds a read of the catalogue (SQLite's shared lock, as a program
//       outside the layer reading the file would) until a line comes on its
//       input and for at least <seconds>, then lets go and ends; prints
//       "reading" once it holds it.
//   orv_cad_snapserver hold <folder> <item> <seconds>
//       holds a read of the catalogue as "read" does until another process
//       waits to write the file (holds SQLite's pending lock byte, as a
//       commit does while readers hold the file), then for <seconds> more;
//       prints "reading" once it holds the read, "held" when it lets go.
//   orv_cad_snapserver writing <folder> <item> <seconds>
//       inside a write transaction of the layer that adds an orientation
//       point "W" for <item>, until a line comes on its input or for
//       <seconds> at most, then commits; prints "writing" once the
//       transaction holds the writer lock, "committed" after the commit.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>

#include <sqlite3.h>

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
    if ((mode == "read" || mode == "hold") && argc >= 5) {
        sqlite3* raw = nullptr;
        const std::string file = paths::toNative("C:\\Cat\\cat.mdb");
        if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return 4;
        // Open before the read and closed after it: closing a descriptor of
        // the file drops every lock this process holds on it.
        const int probe = ::open(file.c_str(), O_RDONLY);
        if (probe < 0)
            return 4;
        sqlite3_stmt* count = nullptr;
        if (sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(raw, "SELECT count(*) FROM tblModelPoints", -1, &count, nullptr) != SQLITE_OK ||
            sqlite3_step(count) != SQLITE_ROW)
            return 5;
        const auto began = std::chrono::steady_clock::now();
        std::printf("reading\n");
        std::fflush(stdout);
        if (mode == "read") {
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 6;
            std::this_thread::sleep_until(began + std::chrono::seconds(std::atoi(argv[4])));
        } else {
            // A write lock of another process on the pending byte: a writer
            // waits for this read (a read lock there is only a reader's
            // passing step, which the read-lock probe does not see).
            const auto writerWaits = [probe] {
                struct flock l {};
                l.l_type = F_RDLCK;
                l.l_whence = SEEK_SET;
                l.l_start = 0x40000000;  // SQLite's pending byte
                l.l_len = 1;
                return ::fcntl(probe, F_GETLK, &l) == 0 && l.l_type == F_WRLCK;
            };
            while (!writerWaits())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[4])));
        }
        sqlite3_finalize(count);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        ::close(probe);
        if (mode == "hold") {
            std::printf("held\n");
            std::fflush(stdout);
        }
        return 0;
    }
    dao::Database db = dao::Database::open("C:\\Cat\\cat.mdb", dao::OpenOptions{}, dao::defaultConnect());

    const auto addW = [&] {
        dao::Recordset rs = db.openRecordset("tblModelOrient");
        rs.addNew();
        rs.setField("ProductID", item);
        rs.setField("PointAbbrev", "W");
        rs.update();
    };
    if (mode == "writing" && argc >= 5) {
        dao::Transaction t(db);
        addW();
        std::printf("writing\n");
        std::fflush(stdout);
        pollfd in{0, POLLIN, 0};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[4]));
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(&in, 1, static_cast<int>(left.count())) > 0)
                break;
        }
        t.commit();
        std::printf("committed\n");
        std::fflush(stdout);
        return 0;
    }
    if (mode == "write") {
        addW();
        std::printf("written\n");
        return 0;
    }
    if (mode != "serve")
        return 2;
    core::appState().CurrentCatalogue.CatDb = db;
    core::appState().CurrentItem.ItemProductID = item;
    core::cadLink().AutomationMode = 1;
    QDBusConnection connection = bus::sessionBus(QStringLiteral("orv-snap-server"));
    cad::testing::RecordingHost host;
    cad::DataInterfaceService service(host, connection);
    if (!service.start())
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
