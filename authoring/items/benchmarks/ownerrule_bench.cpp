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
// Measured in three runs of the test build (lightly optimised) on the
// shared 15-core development machine while other builds ran (load average
// 25), 9 repetitions of 300 saves a side, median per save (spread):
//
//                    without the rule       with it
//   item save        0.248 ms (1.75)        0.245 ms (1.50)
//                    0.269 ms (1.31)        0.267 ms (1.20)
//   category price   0.106 ms (1.22)        0.107 ms (1.20)
//                    0.082 ms (1.75)        0.082 ms (1.40)
//                    0.085 ms (1.24)        0.084 ms (1.55)
//
// Three more runs on the same machine, quiet (load average below 1), each
// side checked to keep the rule or not and to have stored its saves:
//
//   item save        0.243 (1.27) / 0.229 (1.34) / 0.241 (1.40) ms without,
//                    0.260 (1.28) / 0.248 (1.03) / 0.260 (1.35) ms with
//   category price   0.084 (1.20) / 0.078 (1.08) / 0.084 (1.49) ms without,
//                    0.083 (1.18) / 0.080 (1.03) / 0.084 (1.22) ms with
//
// Each side's medians lie within the other's spread; the item save's with
// the rule stand about 7 % higher in each quiet run (its three writes each
// look up their owner's key), the category price's equal: one look-up of
// the owner's key per owner column written, beside a commit.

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
                item[side].push_back(timed(itemSave));
                price[side].push_back(timed(priceSave));
                if (ruleKept(cat.db) != (side == 1) || !lastSavesStored(cat.db, lamp, cat.lamps)) {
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

}  // namespace
