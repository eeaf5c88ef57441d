// The cost of the catalogue's owner rule (schema::KeepOwnerRules): an item's
// save as the item editor's Update writes it (its tblProduct row, its long
// description and its price, each write its own transaction) and a
// category's default price as the defaults panel's Update writes it, with
// the rule and, as the anchor, the same saves without it (the build before
// the rule did exactly that work). The two sides run interleaved, their
// order turned every repetition, on one core, in a catalogue in /dev/shm
// (no disk wait to hide the rule's cost behind). Prints each side's median
// time per save over the repetitions and the spread (slowest / fastest).
//
// Before the timed saves each side writes once to look whether it keeps
// the rule; with the rule that write is refused, and its rollback takes
// the rules it ran with it, so one untimed save runs them again (as the
// first write after a refusal does). Timed with them inside the loop, that
// one run of the rules for 87 tables (a few milliseconds) stood in the
// item save's figure with the rule as about 7 %.
//
// RelWithDebInfo build, pinned to one core of the shared 15-core machine
// (taskset -c 13, load average 2.7-3.1 while other builds ran), five runs,
// 9 repetitions of 300 saves a side, median per save (spread):
//
//   item save        without 0.483 (1.07)  0.451 (1.40)  0.447 (1.08)  0.455 (1.10)  0.469 (1.54) ms
//                    with    0.479 (1.06)  0.463 (1.32)  0.455 (1.10)  0.467 (1.09)  0.470 (1.10) ms
//   category price   without 0.166 (1.13)  0.156 (1.42)  0.156 (1.11)  0.157 (1.13)  0.164 (1.12) ms
//                    with    0.164 (1.09)  0.160 (1.24)  0.153 (1.11)  0.159 (1.07)  0.164 (1.11) ms
//   blank catalogue  without 30.3 (1.08)   29.5 (1.28)   28.1 (1.16)   28.3 (1.11)   27.9 (1.18) ms
//                    with    38.5 (1.14)   37.5 (1.21)   35.5 (1.07)   36.5 (1.07)   36.8 (1.10) ms
//
// Each save's medians lie within the other side's spread (the item save's
// with the rule 2 % higher at the median of the runs): an update runs the
// rule only where it sets an owner column, and the item save's one such
// write (tblProduct.RangeID, written as it was) costs a compare. A blank
// catalogue runs the rules once, after its last table's DDL: about 8 ms
// more than without them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/rangedefaults.h"
#include "authoring/core/appstate.h"
#include "authoring/items/itemrecords.h"
#include "authoring/schema/blank.h"
#include "authoring/schema/owners.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/benchfigures.h"

namespace {

using namespace orv;
using Clock = std::chrono::steady_clock;

constexpr int Saves = 300;
constexpr int Repetitions = 9;

struct Catalogue {
    std::filesystem::path root;
    dao::Database db;
    std::int32_t lamps = 0;
    std::int32_t lamp = -1;

    Catalogue()
    {
        char pattern[] = "/dev/shm/orv-ownerrule-bench-XXXXXX";
        root = mkdtemp(pattern);
        paths::setDriveRoot('C', root.string());
        paths::createDirectories("C:\\Cat");
        schema::buildStandardDatabase("C:\\Cat\\cat.mdb");
        db = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        core::appState().CurrentCatalogue.CatDb = db;
        {
            auto range = db.openRecordset("tblSubRange");
            range.addNew();
            lamps = range.field("RangeID").toInt();
            range.setField("ParentID", 0);
            range.setField("Structure", "0A");
            range.setField("Description", "Lamps");
            range.update();
        }
        categories::CurrentRange().CurrentRangeID = lamps;
        categories::CurrentRange().CurrentRangeName = "Lamps";
        items::SaveProductRecord(db, "desk lamp", "lamp", 1, "K1", "1", "2", "3", 0, lamp);
    }
    ~Catalogue()
    {
        core::appState().CurrentCatalogue.CatDb = {};
        db.close();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// Milliseconds per save of `saves` saves.
template <class Save>
double timed(Save save)
{
    const auto start = Clock::now();
    for (int i = 0; i < Saves; ++i)
        save(i);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / Saves;
}

void rule(bool on)
{
    dao::ConnectionRules rules;
    if (on)
        rules.statements = schema::ownerRuleStatements;
    dao::setConnectionRules(std::move(rules));
}

// Whether the connection keeps the rule now: a price row under a category
// that does not exist is refused with it and stored without it (and taken
// out again).
bool ruleKept(dao::Database& db)
{
    constexpr std::int32_t gone = 999999;
    try {
        auto rs = db.openRecordset("tblRangePrice");
        rs.addNew();
        rs.setField("RangeID", gone);
        rs.setField("UnitsID", 1);
        rs.setField("Price", 1);
        rs.update();
    } catch (const dao::Error&) {
        return true;
    }
    for (auto rs = db.openRecordset("SELECT * FROM tblRangePrice WHERE RangeID = " + std::to_string(gone));
         !rs.eof(); rs.moveNext())
        rs.deleteRecord();
    return false;
}

// The side's last saves are stored: the item's description and the
// category's price as the last repetition wrote them.
bool lastSavesStored(dao::Database& db, std::int32_t lamp, std::int32_t lamps)
{
    const std::string last = std::to_string(Saves - 1);
    auto text = db.openRecordset("SELECT * FROM tblLongDescription WHERE ProductID = " + std::to_string(lamp),
                                 dao::RecordsetType::Snapshot);
    auto price = db.openRecordset("SELECT * FROM tblRangePrice WHERE RangeID = " + std::to_string(lamps),
                                  dao::RecordsetType::Snapshot);
    return !text.eof() && text.field("LongDescription").toText().ends_with(" " + last) && !price.eof() &&
           price.field("Price").toInt() == 40 + (Saves - 1) % 50;
}

void SavesBesideTheOwnerRule(benchmark::State& state)
{
    const int core = testing::pinToOneCore();
    Catalogue cat;
    std::int32_t lamp = cat.lamp;
    auto itemSave = [&](int i) {
        const std::string n = std::to_string(i);
        items::SaveProductRecord(cat.db, "desk lamp", "lamp " + n, 1, "K1", "1", "2", "3", 0, lamp);
        items::SaveLongDescription(cat.db, "polished brass " + n, lamp);
        items::SaveItemPrice(cat.db, lamp, std::to_string(10 + i % 50) + ".50", 1);
    };
    auto priceSave = [&](int i) {
        categories::SaveRangePrice(cat.db, cat.lamps, std::to_string(40 + i % 50), 1);
    };
    std::vector<double> item[2], price[2];  // [0] without the rule, [1] with it
    for (auto _ : state) {
        for (int r = 0; r < Repetitions; ++r) {
            for (int k = 0; k < 2; ++k) {
                const int side = (r + k) % 2;
                rule(side == 1);
                // The look whether the rule is kept writes, and with the
                // rule its refusal rolls back the rules it ran: one save
                // untimed runs them again, as the first write after a
                // refusal does (once, not for each save; the blank
                // catalogue's figure below holds that cost).
                const bool kept = ruleKept(cat.db);
                itemSave(0);
                priceSave(0);
                item[side].push_back(timed(itemSave));
                price[side].push_back(timed(priceSave));
                if (kept != (side == 1) || ruleKept(cat.db) != (side == 1) ||
                    !lastSavesStored(cat.db, lamp, cat.lamps)) {
                    rule(false);
                    state.SkipWithError("a side did not do the work it is timed for");
                    return;
                }
            }
        }
    }
    rule(false);
    std::printf("core %d, %d repetitions of %d saves a side, ms per save\n", core, Repetitions, Saves);
    std::printf("item save        without %.3f ms (spread %.2f)   with %.3f ms (%.2f)\n", testing::median(item[0]),
                testing::spread(item[0]), testing::median(item[1]), testing::spread(item[1]));
    std::printf("category price   without %.3f ms (spread %.2f)   with %.3f ms (%.2f)\n", testing::median(price[0]),
                testing::spread(price[0]), testing::median(price[1]), testing::spread(price[1]));
    testing::printLoad("after");
}
BENCHMARK(SavesBesideTheOwnerRule)->Iterations(1)->Unit(benchmark::kMillisecond);

// A blank catalogue made (schema::buildStandardDatabase: every table's DDL,
// then its fixed rows, in one transaction) with the rule and, as the
// anchor, without it; interleaved, the order turned every repetition, in
// /dev/shm. Each side checks that the catalogue it made keeps the rule or
// not. Prints each side's median time and spread.
void BlankCatalogueBesideTheOwnerRule(benchmark::State& state)
{
    constexpr int Blanks = 9;
    const int core = testing::pinToOneCore();
    char pattern[] = "/dev/shm/orv-ownerrule-blank-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    paths::setDriveRoot('C', root.string());
    std::vector<double> made[2];  // [0] without the rule, [1] with it
    int n = 0;
    for (auto _ : state) {
        for (int r = 0; r < Blanks; ++r) {
            for (int k = 0; k < 2; ++k) {
                const int side = (r + k) % 2;
                rule(side == 1);
                const std::string path = "C:\\blank" + std::to_string(++n) + ".mdb";
                const auto start = Clock::now();
                schema::buildStandardDatabase(path);
                made[side].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                dao::Database db = dao::Database::open(path, false, false, dao::defaultConnect());
                const bool kept = ruleKept(db);
                db.close();
                std::filesystem::remove(paths::toNative(path));
                if (kept != (side == 1)) {
                    rule(false);
                    state.SkipWithError("a side did not do the work it is timed for");
                    return;
                }
            }
        }
    }
    rule(false);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::printf("core %d, %d blank catalogues a side, ms each\n", core, Blanks);
    std::printf("blank catalogue  without %.1f ms (spread %.2f)   with %.1f ms (%.2f)\n", testing::median(made[0]),
                testing::spread(made[0]), testing::median(made[1]), testing::spread(made[1]));
    testing::printLoad("after");
}
BENCHMARK(BlankCatalogueBesideTheOwnerRule)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
