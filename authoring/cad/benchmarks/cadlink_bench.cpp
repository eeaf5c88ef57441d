// The CAD link on a private bus: the cost of a GetInsert request beside a
// bare method of the same shape, the time from a release to the client's
// answer, a queue drained, and the CPU the program spends while a request
// waits.
//
// One run on the development machine (8 cores, load average about 24 from
// other builds, RelWithDebInfo, --benchmark_min_time=1):
//   GetInsert answering 98      1.435 ms per call
//   bare method () -> n         1.432 ms per call     ratio 1.00 (aim <= 1.3)
//   release to client           p50 0.48 ms, p99 15.2 ms (the p99 is the
//                               loaded machine's scheduling)
//   queue [19, 20, 2000, 21, 20, 2001] started and drained (2 answers and
//   the map walk): 4.48 ms
//   CPU of the whole process over a 10 s wait: 3.5 ms (aim near zero)
//
// SavePoint, 1,000 calls beside the same rows through the database layer and
// through raw prepared SQLite inserts, each row its own transaction (load
// average about 17, RelWithDebInfo):
//   catalogue on disk (ext4): bus 34342 ms, dao 26715 ms, raw 13371 ms;
//     bus/dao 1.29 (aim <= 2), bus/raw 2.57
//   catalogue on tmpfs (TMPDIR=/dev/shm): bus 468 ms, dao 301 ms, raw 139 ms;
//     bus/dao 1.56, bus/raw 3.37
// On disk every call waits for its own commit's sync (about 27 ms a row
// through the layer, 13 ms raw): the layer's commit costs about two raw
// ones. What the layer could change: fewer syncs per commit (synchronous
// NORMAL; a journal kept rather than truncated after each commit, which
// saves the truncate and its sync), or an append of many rows in one
// transaction where a caller has them all at once.

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include "authoring/cad/cadcodes.h"
#include "authoring/cad/dataservice.h"
#include "authoring/core/appstate.h"
#include "authoring/schema/blank.h"
#include "platform/bus/privatebus.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the benchmark's waits do: each wait is released at once (the
// release time is kept), or a queue is filled and started.
enum class OnWait { Nothing, Release, Queue };

struct Control {
    std::atomic<OnWait> onWait{OnWait::Nothing};
    std::atomic<Clock::rep> releasedAt{0};
    std::atomic<bool> waiting{false};
};

Control& control()
{
    static Control c;
    return c;
}

class BenchHost final : public orv::cad::CadLinkHost {
public:
    void StartUp() override {}
    void DoFileLoad() override {}
    void ShowApplyExit() override {}
    void ResetApplyFormForNewDrawing() override {}
    void ShowCadButtons() override
    {
        control().waiting = true;
        switch (control().onWait.load()) {
        case OnWait::Nothing: break;
        case OnWait::Release:
            QTimer::singleShot(0, [] {
                control().waiting = false;
                control().releasedAt = Clock::now().time_since_epoch().count();
                orv::core::ReleaseCadWait(orv::cad::code::Regen);
            });
            break;
        case OnWait::Queue:
            QTimer::singleShot(0, [] {
                control().waiting = false;
                orv::core::CadLinkState& link = orv::core::cadLink();
                const std::int16_t codes[] = {19, 20, 2000, 21, 20, 2001};
                std::copy(std::begin(codes), std::end(codes), link.CadCommandQueue.begin());
                link.CadQueueLast = 5;
                link.CadQueuePos = 0;
                link.CadQueueActive = -1;
                orv::core::ReleaseCadWait(orv::cad::code::StartQueue);
            });
            break;
        }
    }
};

// The bare method: () -> n, answered at once.
class Bare final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"Bench.Bare\"><method name=\"Get\"><arg type=\"n\" "
                              "direction=\"out\"/></method></interface>");
    }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override
    {
        c.send(m.createReply(QVariant::fromValue(short(98))));
        return true;
    }
};

// The program's side on a thread with its own event loop.
class ServiceThread final : public QThread {
public:
    explicit ServiceThread(std::string address) : address_(std::move(address)) {}
    void waitReady()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ready_; });
    }
    // An object living in the service's thread, to run work there.
    QObject* context() const { return context_; }

protected:
    void run() override
    {
        const QString name = QStringLiteral("bench-service");
        {
            QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(address_), name);
            QObject context;
            context_ = &context;
            BenchHost host;
            orv::cad::DataInterfaceService service(host, c);
            service.start();
            Bare bare;
            c.registerVirtualObject(QStringLiteral("/Bare"), &bare);
            c.registerService(QStringLiteral("Bench.Bare"));
            {
                std::lock_guard lock(mutex_);
                ready_ = true;
            }
            changed_.notify_all();
            exec();
            c.unregisterObject(QStringLiteral("/Bare"));
        }
        QDBusConnection::disconnectFromBus(name);
    }

private:
    std::string address_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    QObject* context_ = nullptr;
};

orv::bus::testing::PrivateBus* privateBus = nullptr;
ServiceThread* serviceThread = nullptr;

QDBusConnection client()
{
    static QDBusConnection c =
        QDBusConnection::connectToBus(QString::fromStdString(privateBus->address()), QStringLiteral("bench-client"));
    return c;
}

QDBusMessage getInsert()
{
    return QDBusMessage::createMethodCall(QStringLiteral("DataEntry.DataInterface"), QStringLiteral("/DataInterface"),
                                          QStringLiteral("DataEntry._DataInterface"), QStringLiteral("GetInsert"));
}

void setVersion(std::int16_t v)
{
    QMetaObject::invokeMethod(serviceThread->context(), [v] { orv::core::cadLink().AcadVersion = v; },
                              Qt::BlockingQueuedConnection);
}

void BM_GetInsertAnswering98(benchmark::State& state)
{
    control().onWait = OnWait::Nothing;
    setVersion(0);
    QDBusConnection c = client();
    const QDBusMessage m = getInsert();
    for (auto _ : state) {
        const QDBusMessage r = c.call(m, QDBus::Block, INT_MAX);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_GetInsertAnswering98)->UseRealTime();

void BM_BareMethod(benchmark::State& state)
{
    QDBusConnection c = client();
    const QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("Bench.Bare"), QStringLiteral("/Bare"),
                                                          QStringLiteral("Bench.Bare"), QStringLiteral("Get"));
    for (auto _ : state) {
        const QDBusMessage r = c.call(m, QDBus::Block, INT_MAX);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_BareMethod)->UseRealTime();

// Each request waits and is released at once; the time from the release to
// the client holding the answer, as percentiles.
void BM_ReleaseToClient(benchmark::State& state)
{
    control().onWait = OnWait::Release;
    setVersion(13);
    QDBusConnection c = client();
    const QDBusMessage m = getInsert();
    std::vector<double> micros;
    for (auto _ : state) {
        const QDBusMessage r = c.call(m, QDBus::Block, INT_MAX);
        const auto answered = Clock::now().time_since_epoch().count();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::duration(answered - control().releasedAt))
                             .count());
    }
    control().onWait = OnWait::Nothing;
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
}
BENCHMARK(BM_ReleaseToClient)->UseRealTime();

// The queue [19, 20, 2000, 21, 20, 2001] started and drained: the map walk
// finds nothing to map, so the client receives 19 and 20 and the next
// request waits (and starts the queue again).
void BM_QueueDrained(benchmark::State& state)
{
    control().onWait = OnWait::Queue;
    setVersion(13);
    QDBusConnection c = client();
    const QDBusMessage m = getInsert();
    for (auto _ : state) {
        c.call(m, QDBus::Block, INT_MAX);  // waits, then 19
        c.call(m, QDBus::Block, INT_MAX);  // 20
    }
    control().onWait = OnWait::Nothing;
}
BENCHMARK(BM_QueueDrained)->UseRealTime();

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// A request kept waiting for 10 s: the CPU the process spends meanwhile.
void BM_CpuDuringTenSecondWait(benchmark::State& state)
{
    control().onWait = OnWait::Nothing;
    setVersion(13);
    for (auto _ : state) {
        control().waiting = false;
        std::thread requester([] {
            QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(privateBus->address()),
                                                              QStringLiteral("bench-waiting-client"));
            c.call(getInsert(), QDBus::Block, INT_MAX);
        });
        while (!control().waiting)
            std::this_thread::yield();
        const double before = processCpuMs();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        state.counters["cpu_ms_per_10s"] = processCpuMs() - before;
        QMetaObject::invokeMethod(serviceThread->context(), [] { orv::core::ReleaseCadWait(0); }, Qt::QueuedConnection);
        requester.join();
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-waiting-client"));
    }
}
BENCHMARK(BM_CpuDuringTenSecondWait)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// SavePoint: 1,000 calls end to end over the bus, beside the same 1,000
// rows added through the database layer and through raw prepared SQLite
// inserts (each row its own transaction, as each call is).
constexpr int SavedPoints = 1000;
std::string catalogueFile;  // native path of the benchmark's catalogue
double busMs = 0, daoMs = 0, rawMs = 0;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_SavePointOverBus(benchmark::State& state)
{
    QDBusConnection c = client();
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("DataEntry.DataInterface"),
                                                    QStringLiteral("/DataInterface"),
                                                    QStringLiteral("DataEntry._DataInterface"), QStringLiteral("SavePoint"));
    m.setArguments({QStringLiteral("AB"), 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, QVariant::fromValue(1)});
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int k = 0; k < SavedPoints; ++k)
            c.call(m, QDBus::Block, INT_MAX);
        busMs = msSince(start);
    }
}
BENCHMARK(BM_SavePointOverBus)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SavePointThroughDao(benchmark::State& state)
{
    // The service thread is idle between calls: the handle is used from one
    // thread at a time.
    orv::dao::Database db = orv::core::catDb();
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int k = 0; k < SavedPoints; ++k) {
            orv::dao::Recordset rs = db.openRecordset("SELECT * FROM tblModelPoints WHERE PointID IS NULL");
            rs.addNew();
            rs.setField("ProductID", 1);
            rs.setField("PointAbbrev", "AB");
            for (const char* f : {"PX", "PY", "PZ", "VX", "VY", "VZ", "Radius"})
                rs.setField(f, 1.0);
            rs.setField("OrientID", 1);
            rs.update();
        }
        daoMs = msSince(start);
    }
}
BENCHMARK(BM_SavePointThroughDao)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SavePointRawSqlite(benchmark::State& state)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(catalogueFile.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(raw, 60000);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO tblModelPoints (PointID, ProductID, PointAbbrev, PX, PY, PZ, VX, VY, VZ, Radius, "
                       "OrientID) VALUES ((SELECT COALESCE(MAX(PointID), 0) + 1 FROM tblModelPoints), 1, 'AB', 1, 1, "
                       "1, 1, 1, 1, 1, 1)",
                       -1, &insert, nullptr);
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int k = 0; k < SavedPoints; ++k) {
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        rawMs = msSince(start);
    }
    sqlite3_finalize(insert);
    sqlite3_close(raw);
    if (busMs > 0 && daoMs > 0 && rawMs > 0)
        std::printf("SavePoint x%d: bus %.1f ms, dao %.1f ms, raw %.1f ms; bus/dao %.2f (aim <= 2), bus/raw %.2f\n",
                    SavedPoints, busMs, daoMs, rawMs, busMs / daoMs, busMs / rawMs);
}
BENCHMARK(BM_SavePointRawSqlite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A catalogue for SavePoint: the snap points go to item 1.
    orv::testing::TempDir folder;
    orv::paths::setDriveRoot('C', folder.path().string());
    orv::schema::buildStandardDatabase("C:\\cat.mdb");
    catalogueFile = (folder.path() / "cat.mdb").string();
    orv::core::appState().CurrentCatalogue.CatDb =
        orv::dao::Database::open("C:\\cat.mdb", false, false, orv::dao::defaultConnect());
    orv::core::appState().CurrentItem.ItemProductID = 1;

    orv::bus::testing::PrivateBus bus;
    privateBus = &bus;
    ServiceThread service(bus.address());
    serviceThread = &service;
    service.start();
    service.waitReady();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    service.quit();
    service.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("bench-client"));
    orv::core::resetAppState();
    orv::paths::removeDriveRoot('C');
    return 0;
}
