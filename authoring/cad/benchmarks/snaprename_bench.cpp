// A snap point rename and the in-use test over 100,000 tblModelPoints rows
// of 5,000 items (points P0..P19 on each item): renameSnapName moves P7
// (5,000 model rows) to Q7 and back, snapUses lists the items using P7;
// beside one raw SQLite UPDATE of the same rows and one raw prefix SELECT
// joined to tblProduct, in the same run. Aim: at most 2x each.
//
// One run on the development machine (8 cores, load average about 27 from
// other builds, RelWithDebInfo): rename 82.5 ms against a raw update of
// 62.3 ms, ratio 1.3; in-use 36.4 ms against a raw select of 14.6 ms, ratio
// 2.5 (an earlier run of the same build, busier still: 2.2 and 4.8). Both
// sides scan tblModelPoints: the catalogue declares no index on its
// PointAbbrev and LineAbbrev (the layer's DDL takes CREATE INDEX; a
// case-insensitive index there would be a change of the catalogue's
// tables). The in-use side pays for the dialect's own LIKE function (linear in
// pattern and text) where the raw select uses SQLite's.

#include <chrono>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "authoring/cad/benchmarks/rawsqlite.h"
#include "authoring/cad/snapnames.h"
#include "authoring/core/appstate.h"
#include "authoring/schema/blank.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

namespace {

constexpr int Items = 5000;
constexpr int PointsPerItem = 20;

struct Catalogue {
    orv::testing::TempDir temp;
    std::string native;
    orv::dao::Database db;
    Catalogue()
    {
        db = orv::benchsupport::openNewCatalogue(temp, native);
        orv::dao::Transaction t(db);
        auto names = db.openRecordset("tblPointNames");
        for (int p = 0; p < PointsPerItem; ++p) {
            names.addNew();
            names.setField("PointAbbrev", "P" + std::to_string(p));
            names.setField("PointDescription", "point " + std::to_string(p));
            names.update();
        }
        auto products = db.openRecordset("tblProduct");
        auto points = db.openRecordset("tblModelPoints");
        for (int i = 0; i < Items; ++i) {
            products.addNew();
            const std::int32_t id = products.field("ProductID").toInt();
            products.setField("RangeID", 1);
            products.setField("DbName", "00_" + std::to_string(i));
            products.update();
            for (int p = 0; p < PointsPerItem; ++p) {
                points.addNew();
                points.setField("ProductID", id);
                points.setField("PointAbbrev", "P" + std::to_string(p));
                points.update();
            }
        }
        names.close();
        products.close();
        points.close();
        t.commit();
    }
    ~Catalogue()
    {
        db.close();
        orv::core::resetAppState();
        orv::paths::removeDriveRoot('C');
    }
};

double renameSeconds = 0, usesSeconds = 0, updateSeconds = 0, selectSeconds = 0;

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RenameAndInUse(benchmark::State& state)
{
    Catalogue c;
    long rows = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        orv::cad::renameSnapName(c.db, "P7", {"Q7", "point 7", orv::cad::SnapKind::Point});
        orv::cad::renameSnapName(c.db, "Q7", {"P7", "point 7", orv::cad::SnapKind::Point});
        renameSeconds = since(start) / 2;
        start = std::chrono::steady_clock::now();
        orv::dao::Recordset uses = orv::cad::snapUses(c.db, {"P7", orv::cad::SnapKind::Point});
        for (; !uses.eof(); uses.moveNext())
            ++rows;
        usesSeconds = since(start);
    }
    state.counters["uses"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenameAndInUse)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RawStatements(benchmark::State& state)
{
    Catalogue c;
    c.db.close();
    sqlite3* raw = orv::benchsupport::openRaw(c.native);
    auto run = [&](const char* sql) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &q, nullptr);
        long n = 0;
        while (sqlite3_step(q) == SQLITE_ROW)
            ++n;
        sqlite3_finalize(q);
        return n;
    };
    long rows = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        run("UPDATE tblModelPoints SET PointAbbrev = 'Q7' WHERE PointAbbrev = 'P7' COLLATE ORVTEXT");
        run("UPDATE tblModelPoints SET PointAbbrev = 'P7' WHERE PointAbbrev = 'Q7' COLLATE ORVTEXT");
        updateSeconds = since(start) / 2;
        start = std::chrono::steady_clock::now();
        rows += run("SELECT d.DbName, d.ProductID FROM tblModelPoints p JOIN tblProduct d ON p.ProductID = d.ProductID "
                    "WHERE p.PointAbbrev LIKE 'P7%'");
        selectSeconds = since(start);
    }
    sqlite3_close(raw);
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
    // The rename ran first (registration order).
    if (updateSeconds > 0 && selectSeconds > 0) {
        std::printf("rename %.1f ms, raw update %.1f ms, ratio %.1f; in-use %.1f ms, raw select %.1f ms, "
                    "ratio %.1f (aim <= 2 each)\n",
                    renameSeconds * 1000, updateSeconds * 1000, renameSeconds / updateSeconds, usesSeconds * 1000,
                    selectSeconds * 1000, usesSeconds / selectSeconds);
    }
}
BENCHMARK(BM_RawStatements)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
