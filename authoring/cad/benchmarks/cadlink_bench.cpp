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
// A model's snap geometry saved and read back (BM_SnapModelSaved), 221
// rows: ClearPoints, SaveOrient, 200 SavePoint and 20 SaveLine calls, then
// SetUpPoints and the GetPoint/MoveNextPoint walk, 623 calls from one
// connection. Every save is committed before its answer (an answer means
// stored), so the model costs 224 synced commits: one per row and one per
// table ClearPoints clears. Beside it: raw prepared SQLite with the same
// commits (the same rows, one BEGIN IMMEDIATE ... COMMIT each, journal
// TRUNCATE, synchronous FULL), raw SQLite with one commit for the whole
// model (what the earlier batching of saves across calls came near, at the
// price of answers given before their commit), and 623 calls of the bare
// method. The four take turns, 7 times each; the rows of the three writing
// sides are compared before anything is printed. Runs on the 8-core
// development machine, build-test's Release -O1, catalogue on ext4 (virtio
// disk) at load average 3.5 to 5.5 from other builds, median [low, high] ms
// of 7 turns:
//                              run 1              run 2              run 3
//   bus, a commit per row      795 [674, 1171]    587 [540, 621]     687 [510, 749]
//   raw SQLite, same commits   445 [370, 754]     233 [216, 306]     281 [221, 518]
//   raw SQLite, one commit     2.6 [2.3, 4.0]     2.2 [1.7, 2.4]     2.3 [1.7, 3.3]
//   bare calls                 120 [114, 155]     144 [117, 186]     162 [133, 184]
// So a model of 221 rows takes 0.5 to 0.8 s to save and read back, about
// 2.5 ms a row, nearly all of it the commits. Both writing sides with a
// commit per row make the same syncs (strace of one run, 7 models a side:
// 7,885 fsync/fdatasync calls in the service's thread, 7,826 in the thread
// of both raw sides, about 5 a commit); the bus side less its bare calls
// still takes 1.5 to 1.9 times the raw side: the layer's and the service's
// work around each commit, not taken apart here. One commit for the whole
// model takes 2 to 3 ms: what the earlier batching of saves across calls
// came near, with answers that ran ahead of their commits (withdrawn).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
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
#include "platform/dao/textcollation.h"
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

// A model's snap geometry saved as the client saves it: ClearPoints, one
// SaveOrient, ModelPoints SavePoint and ModelLines SaveLine calls over the
// bus from one connection, then SetUpPoints and the walk of the points
// (GetPoint, MoveNextPoint) that reads them back. The anchors do the same
// work in plain prepared SQLite on the same file: one side with the
// service's commits (one per cleared table and one per row), one with a
// single commit for everything; then a SELECT of the points. The sides take
// turns, Repetitions times; each writes its own item, and the rows of the
// items are compared before anything is printed.
constexpr int ModelPoints = 200;
constexpr int ModelLines = 20;
constexpr int Repetitions = 7;
std::string catalogueFile;  // native path of the benchmark's catalogue

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QVariantList sevenValues(double base)
{
    QVariantList out;
    for (int k = 0; k < 7; ++k)
        out << base + k;
    return out;
}

QDBusMessage member(const QString& name, const QVariantList& args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("DataEntry.DataInterface"),
                                                    QStringLiteral("/DataInterface"),
                                                    QStringLiteral("DataEntry._DataInterface"), name);
    m.setArguments(args);
    return m;
}

// Runs `f` in the service's thread, between its calls.
void inService(const std::function<void()>& f)
{
    QMetaObject::invokeMethod(serviceThread->context(), f, Qt::BlockingQueuedConnection);
}

// The model through the bus for `product`; the points read back.
int saveModelOverBus(std::int32_t product)
{
    inService([&] {
        orv::core::appState().CurrentItem.ItemProductID = product;
        orv::core::cadLink().CadModelProductID = product;
    });
    QDBusConnection c = client();
    c.call(member(QStringLiteral("ClearPoints")), QDBus::Block, INT_MAX);
    const int orient = c.call(member(QStringLiteral("SaveOrient"), QVariantList{QStringLiteral("O")} + sevenValues(0.5)),
                              QDBus::Block, INT_MAX)
                           .arguments()
                           .value(0)
                           .toInt();
    for (int k = 0; k < ModelPoints; ++k)
        c.call(member(QStringLiteral("SavePoint"),
                      QVariantList{QStringLiteral("P%1").arg(k)} + sevenValues(k) + QVariantList{QVariant::fromValue(orient)}),
               QDBus::Block, INT_MAX);
    for (int k = 0; k < ModelLines; ++k) {
        QVariantList args{QStringLiteral("L%1").arg(k)};
        for (int v = 0; v < 6; ++v)
            args << double(k + v);
        args << QVariant::fromValue(orient);
        c.call(member(QStringLiteral("SaveLine"), args), QDBus::Block, INT_MAX);
    }
    int read = 0;
    if (c.call(member(QStringLiteral("SetUpPoints")), QDBus::Block, INT_MAX).arguments().value(0).toInt() == 1) {
        const QVariantList getArgs = sevenValues(0) + QVariantList{QVariant::fromValue(0)};
        do {
            c.call(member(QStringLiteral("GetPoint"), getArgs), QDBus::Block, INT_MAX);
            ++read;
        } while (c.call(member(QStringLiteral("MoveNextPoint")), QDBus::Block, INT_MAX).arguments().value(0).toInt() == 1);
    }
    return read;
}

// As many calls of the bare method as the model takes over the bus: the
// bus's own share of the time.
int bareCalls()
{
    QDBusConnection c = client();
    const QDBusMessage bare =
        QDBusMessage::createMethodCall(QStringLiteral("Bench.Bare"), QStringLiteral("/Bare"), QStringLiteral("Bench.Bare"),
                                       QStringLiteral("Get"));
    const int calls = 2 + ModelPoints + ModelLines + 1 + 2 * ModelPoints;
    for (int k = 0; k < calls; ++k)
        c.call(bare, QDBus::Block, INT_MAX);
    return calls;
}

// The same rows in plain SQLite.
class RawModel {
public:
    RawModel()
    {
        sqlite3_open_v2(catalogueFile.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        orv::dao::registerTextCollation(db_);
        sqlite3_busy_timeout(db_, 60000);
        sqlite3_exec(db_, "PRAGMA journal_mode=TRUNCATE", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        for (const char* table : {"tblModelPoints", "tblModelLines", "tblModelOrient"})
            clear_.push_back(prepare(std::string("DELETE FROM ") + table + " WHERE ProductID = ?1"));
        nextOrient_ = prepare("SELECT COALESCE(MAX(PointID), 0) + 1 FROM tblModelOrient");
        orient_ = prepare("INSERT INTO tblModelOrient (PointID, ProductID, PointAbbrev, PX, PY, PZ, VX, VY, VZ, Radius) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        point_ = prepare("INSERT INTO tblModelPoints (PointID, ProductID, PointAbbrev, PX, PY, PZ, VX, VY, VZ, Radius, "
                         "OrientID) VALUES ((SELECT COALESCE(MAX(PointID), 0) + 1 FROM tblModelPoints), ?1, ?2, ?3, ?4, "
                         "?5, ?6, ?7, ?8, ?9, ?10)");
        line_ = prepare("INSERT INTO tblModelLines (LineID, ProductID, LineAbbrev, SX, SY, SZ, EX, EY, EZ, OrientID) "
                        "VALUES ((SELECT COALESCE(MAX(LineID), 0) + 1 FROM tblModelLines), ?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                        "?8, ?9)");
        read_ = prepare("SELECT * FROM tblModelPoints WHERE ProductID = ?1");
    }
    ~RawModel()
    {
        for (sqlite3_stmt* s : all_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    // `perRow`: a commit per cleared table and per row, as the service
    // makes them; else one commit for the whole model.
    int save(std::int32_t product, bool perRow)
    {
        perRow_ = perRow;
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (sqlite3_stmt* s : clear_) {
            sqlite3_bind_int(s, 1, product);
            run(s);
            commitRow();
        }
        sqlite3_step(nextOrient_);
        const int orient = sqlite3_column_int(nextOrient_, 0);
        sqlite3_reset(nextOrient_);
        sqlite3_bind_int(orient_, 1, orient);
        sqlite3_bind_int(orient_, 2, product);
        sqlite3_bind_text(orient_, 3, "O", -1, SQLITE_STATIC);
        for (int v = 0; v < 7; ++v)
            sqlite3_bind_double(orient_, 4 + v, 0.5 + v);
        run(orient_);
        commitRow();
        for (int k = 0; k < ModelPoints; ++k) {
            const std::string name = "P" + std::to_string(k);
            sqlite3_bind_int(point_, 1, product);
            sqlite3_bind_text(point_, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            for (int v = 0; v < 7; ++v)
                sqlite3_bind_double(point_, 3 + v, k + v);
            sqlite3_bind_int(point_, 10, orient);
            run(point_);
            commitRow();
        }
        for (int k = 0; k < ModelLines; ++k) {
            const std::string name = "L" + std::to_string(k);
            sqlite3_bind_int(line_, 1, product);
            sqlite3_bind_text(line_, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            for (int v = 0; v < 6; ++v)
                sqlite3_bind_double(line_, 3 + v, k + v);
            sqlite3_bind_int(line_, 9, orient);
            run(line_);
            commitRow();
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        int read = 0;
        sqlite3_bind_int(read_, 1, product);
        while (sqlite3_step(read_) == SQLITE_ROW)
            ++read;
        sqlite3_reset(read_);
        return read;
    }

private:
    // Per row: the row's commit, and the next row's transaction begun.
    void commitRow()
    {
        if (!perRow_)
            return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
        all_.push_back(s);
        return s;
    }
    static void run(sqlite3_stmt* s)
    {
        sqlite3_step(s);
        sqlite3_reset(s);
    }

    sqlite3* db_ = nullptr;
    bool perRow_ = false;
    std::vector<sqlite3_stmt*> all_, clear_;
    sqlite3_stmt *nextOrient_ = nullptr, *orient_ = nullptr, *point_ = nullptr, *line_ = nullptr, *read_ = nullptr;
};

// The item's rows of the three tables, ids aside, as text.
std::vector<std::string> modelRows(std::int32_t product)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(catalogueFile.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    orv::dao::registerTextCollation(raw);
    sqlite3_busy_timeout(raw, 60000);
    std::vector<std::string> rows;
    for (const char* sql :
         {"SELECT PointAbbrev, PX, PY, PZ, VX, VY, VZ, Radius FROM tblModelOrient WHERE ProductID = ?1",
          "SELECT PointAbbrev, PX, PY, PZ, VX, VY, VZ, Radius FROM tblModelPoints WHERE ProductID = ?1",
          "SELECT LineAbbrev, SX, SY, SZ, EX, EY, EZ FROM tblModelLines WHERE ProductID = ?1"}) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &s, nullptr);
        sqlite3_bind_int(s, 1, product);
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int col = 0; col < sqlite3_column_count(s); ++col)
                row += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, col))) + "|";
            rows.push_back(row);
        }
        sqlite3_finalize(s);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

struct Spread {
    double median, low, high;
};

Spread spreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

void BM_SnapModelSaved(benchmark::State& state)
{
    constexpr std::int32_t Bus = 1, RawPerRow = 2, RawOnce = 3;
    RawModel raw;
    std::vector<double> busMs, rawPerRowMs, rawOnceMs, bareMs;
    bool allRead = true;
    for (auto _ : state) {
        for (int rep = 0; rep < Repetitions; ++rep) {
            auto start = Clock::now();
            allRead &= saveModelOverBus(Bus) == ModelPoints;
            busMs.push_back(msSince(start));
            start = Clock::now();
            allRead &= raw.save(RawPerRow, true) == ModelPoints;
            rawPerRowMs.push_back(msSince(start));
            start = Clock::now();
            allRead &= raw.save(RawOnce, false) == ModelPoints;
            rawOnceMs.push_back(msSince(start));
            start = Clock::now();
            bareCalls();
            bareMs.push_back(msSince(start));
        }
    }
    const std::vector<std::string> want = modelRows(RawOnce);
    if (!allRead || want.size() != 1 + ModelPoints + ModelLines || modelRows(Bus) != want ||
        modelRows(RawPerRow) != want) {
        state.SkipWithError("the sides did not store and read the same rows");
        return;
    }
    const Spread b = spreadOf(busMs), p = spreadOf(rawPerRowMs), o = spreadOf(rawOnceMs), e = spreadOf(bareMs);
    std::printf("Model of %d rows saved and read back, %d turns each (median [low, high] ms):\n"
                "  bus, a commit per row     %.1f [%.1f, %.1f]\n"
                "  raw SQLite, the same      %.1f [%.1f, %.1f]\n"
                "  raw SQLite, one commit    %.1f [%.1f, %.1f]\n"
                "  bare calls                %.1f [%.1f, %.1f] (%d)\n"
                "  bus/raw same commits %.2f, (bus - bare)/raw same commits %.2f\n",
                1 + ModelPoints + ModelLines, Repetitions, b.median, b.low, b.high, p.median, p.low, p.high,
                o.median, o.low, o.high, e.median, e.low, e.high, 3 + ModelPoints * 3 + ModelLines,
                b.median / p.median, (b.median - e.median) / p.median);
    state.counters["bus_ms"] = b.median;
    state.counters["raw_same_commits_ms"] = p.median;
    state.counters["raw_one_commit_ms"] = o.median;
    state.counters["bare_ms"] = e.median;
}
BENCHMARK(BM_SnapModelSaved)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A catalogue for the snap geometry, and settings of the run's own (the
    // user's are never touched).
    orv::testing::TempDir folder;
    setenv("ORVANTA_SETTINGS", (folder.path() / "settings.ini").c_str(), 1);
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
