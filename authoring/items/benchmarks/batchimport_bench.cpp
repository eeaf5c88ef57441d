// The batch import (the item editor's Import button: BatchImportImages and
// the editor's own save) beside a plain program doing the same work with
// libjpeg-turbo and raw prepared SQLite statements.
//
// Each round imports a folder of photographs of 4000 x 3000 pixels, every
// second one given a quarter turn to the right, into a category that
// already holds 5,000 items. Per file our side makes an item: its rows (the
// item number counter, the category's item count, the item and its long
// description, in one transaction) and its three pictures: extra-large
// (1024, quality 75), large (480, quality 50) and thumbnail (90, quality 50),
// turned, after a check that no item of the category has the file's name.
// The plain side does the same for the same files into a copy of the
// catalogue made before the first round: it reads each file, decodes it
// once at the smallest of the decoder's fast scales that covers 1024
// pixels, scales each picture smoothly with Qt, turns it, encodes it and
// writes it by rename after a sync (as our side writes), and writes the same
// rows with raw prepared statements, one transaction per file, in the same
// journal mode and with the same synchronous setting as our layer.
//
// Both sides run interleaved in one process, round by round (which side goes
// first alternates), pinned to one core. Before it prints anything the
// program checks that both sides did the same work: the same rows in every
// table of the two catalogues, and the same picture files, each of the same
// size in pixels, in the same folders. It then prints the median of each
// side over the rounds, wall clock (the syncs included) and processor time,
// the spread (lowest to highest) and the ratio of the medians:
//
//   build-bench/authoring/items/benchmarks/orv_batchimport_bench [rounds]
//
// Both sides make the same syncs per photograph (counted with strace): each
// of its three pictures synced, file and folder, and one synced commit. Our
// side's large picture and thumbnail are first written, unsynced, to the
// catalogue's temporary folders (_Tlarge_, _Tsmall_; they are derived again
// when lost) and then copied into place by the item's save with a synced
// copy; the plain side writes its three pictures in place directly.
//
// Measured so (RelWithDebInfo, 7 rounds of 10 photographs, pinned to core 5
// of 8, other developers' builds and tests running on the other cores, load
// average 4.0): per photograph the batch import took 55.0 ms (52.0-71.2) on
// the wall clock against 49.3 ms (47.8-52.6), ratio 1.12, and 50.4 ms
// (48.1-65.1) of processor time against 44.5 ms (43.2-48.4), ratio 1.13.
// Twelve other runs of the same build (load average 4 to 6) gave wall clock
// ratios from 1.07 to 1.16 and processor ratios from 1.05 to 1.17. The build
// before, which synced the two temporary pictures as well, gave wall clock
// ratios of 1.18 to 1.20 in four runs interleaved with four of this one
// (1.09 to 1.16), at load average 4.5 to 5.
//
// Each item keeps its own transaction. In a trial, our side committing ten
// items per transaction (the plain side still one per file) gave wall clock
// ratios of 1.05 to 1.08 against 1.09 to 1.13 in three alternating runs:
// some 2 ms a photograph, the syncs of a commit (five, about 0.5 ms each as
// strace timed them). An honest anchor would
// batch as well, so the ratio would hardly move, while the batch would hold
// the catalogue's write lock through ten items' picture work, put the
// window's turns of the event loop and the savers' notices inside an open
// write transaction, and let a failure or a kill take back rows of items
// whose pictures are already in place. An item is what an author deletes
// (undoes) as one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sched.h>
#include <sqlite3.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTransform>

#include "authoring/base/code36.h"
#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/imageparams.h"
#include "authoring/core/listfill.h"
#include "authoring/items/directorylist.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/schema/blank.h"
#include "platform/dao/database.h"
#include "platform/dao/textcollation.h"
#include "platform/image/jpeg.h"
#include "platform/image/photrim.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/benchfigures.h"
#include "platform/ui/scripted_prompter.h"

namespace {

using orv::testing::median;
using orv::testing::pinToOneCore;
using orv::testing::printLoad;

using namespace orv;
using Clock = std::chrono::steady_clock;

constexpr int StoredItems = 5000;
constexpr int FilesPerRound = 10;
constexpr int TurnCode = 8;  // a quarter turn to the right
// The item kind picked in the panel's kind list, and the kind its rows store.
constexpr int KindData = 6;
constexpr int StoredKind = 2000;

struct Output {
    const char* folder;
    int quality;
    int size;
};
constexpr Output Outputs[] = {{"ExtraLge", 75, 1024}, {"Large", 50, 480}, {"Small", 50, 90}};

// A photograph-like picture: gradients, a fine pattern, shapes and sensor
// noise, different for each seed.
QImage photograph(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    std::mt19937 noise(static_cast<unsigned>(seed));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = static_cast<int>(noise() % 17) - 8;
            line[x] = qRgb(std::clamp((x * 255) / 4000 + n, 0, 255), std::clamp((y * 255) / 3000 + n, 0, 255),
                           std::clamp(((((x + seed * 7) ^ y) >> 3) & 0xff) + n, 0, 255));
        }
    }
    QPainter p(&image);
    for (int i = 0; i < 60; ++i)
        p.fillRect((i * 397 + seed * 31) % 3800, (i * 211) % 2800, 200, 150,
                   QColor::fromHsv((i * 37 + seed) % 360, 200, 220));
    return image;
}

// The run's temporary folder, removed also when the run fails.
std::filesystem::path runFolder;

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "%s: no figures\n", why.c_str());
    if (!runFolder.empty())
        std::filesystem::remove_all(runFolder);
    std::_Exit(1);
}

// ---------------------------------------------------------------------------
// The plain side

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            fail(std::string("prepare: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Runs the statement once with the values bound; the first column of
    // its first row as text when it returns one.
    template <typename... Values>
    std::string run(const Values&... values)
    {
        int i = 0;
        (bind(++i, values), ...);
        std::string first;
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            if (const auto* text = sqlite3_column_text(s, 0))
                first = reinterpret_cast<const char*>(text);
            rc = sqlite3_step(s);
        }
        if (rc != SQLITE_DONE)
            fail(std::string("step: ") + sqlite3_errmsg(sqlite3_db_handle(s)));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return first;
    }

private:
    void bind(int i, int value) { sqlite3_bind_int(s, i, value); }
    void bind(int i, double value) { sqlite3_bind_double(s, i, value); }
    void bind(int i, const std::string& value)
    {
        sqlite3_bind_text(s, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
};

// The plain program: one connection and its statements, TurboJPEG handles.
sqlite3* openPlain(const std::string& nativeDb, const std::string& journalMode)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(nativeDb.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("open the plain catalogue");
    // Text columns compare by the catalogue's own collation, as in every
    // program that opens one.
    dao::registerTextCollation(db);
    sqlite3_exec(db, ("PRAGMA journal_mode=" + journalMode + "; PRAGMA synchronous=FULL").c_str(), nullptr, nullptr,
                 nullptr);
    return db;
}

struct Plain {
    sqlite3* db;
    tjhandle decompress = tjInitDecompress();
    tjhandle compress = tjInitCompress();
    std::string catIdent;
    std::int32_t rangeId = 0;
    std::string rangeFolder;  // Windows form

    Plain(const std::string& nativeDb, const std::string& journalMode) : db(openPlain(nativeDb, journalMode)) {}
    ~Plain()
    {
        tjDestroy(compress);
        tjDestroy(decompress);
        sqlite3_close_v2(db);
    }

    // The item of one photograph; false when a step failed.
    bool importFile(const std::string& folder, const std::string& name, bool turned)
    {
        const std::string bytes = paths::readFile(paths::join(folder, name));
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        int width = 0, height = 0, subsampling = 0, colours = 0;
        if (tjDecompressHeader3(decompress, data, bytes.size(), &width, &height, &subsampling, &colours) != 0)
            return false;
        // The smallest halving that still covers the extra-large picture.
        int denominator = 1;
        while (denominator < 8 && std::max(width, height) / (denominator * 2) >= Outputs[0].size)
            denominator *= 2;
        const tjscalingfactor scale{1, denominator};
        QImage decoded(TJSCALED(width, scale), TJSCALED(height, scale), QImage::Format_RGB32);
        if (tjDecompress2(decompress, data, bytes.size(), decoded.bits(), decoded.width(),
                          static_cast<int>(decoded.bytesPerLine()), decoded.height(), TJPF_BGRX, 0) != 0)
            return false;

        // A file whose name an item of the category already has is passed
        // over, as our side does (none is, here).
        if (!findDuplicate.run(rangeId, name).empty())
            return false;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const std::string code = readCounter.run(std::string("ProductNumber"));
        std::string next = code;
        core::NextCode36(next);
        writeCounter.run(next, std::string("ProductNumber"));
        countItem.run(rangeId);
        const std::string dbName = catIdent + code;
        // The item's number is the next of the catalogue's counter (kept in
        // the file beside the tables), never below the highest in use.
        const int productId = std::stoi(nextProduct.run());
        storeNextProduct.run(productId + 1);
        addItem.run(productId, rangeId, dbName, name.substr(0, 15), name.substr(0, 20), StoredKind);
        addLongDescription.run(productId, name);

        for (const Output& o : Outputs) {
            // The longer side exactly the size, the shorter rounded.
            const int longer = std::max(width, height);
            const auto side = [&](int length) {
                return length == longer ? o.size : std::max(1, static_cast<int>(std::lround(1.0 * length * o.size / longer)));
            };
            QImage out = decoded.scaled(side(width), side(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (turned)
                out = out.transformed(QTransform().rotate(90));
            unsigned char* jpeg = nullptr;
            unsigned long size = 0;
            if (tjCompress2(compress, out.constBits(), out.width(), static_cast<int>(out.bytesPerLine()), out.height(),
                            TJPF_BGRX, &jpeg, &size, TJSAMP_420, o.quality, 0) != 0)
                return false;
            paths::writeFileAtomically(paths::join(paths::join(rangeFolder, o.folder), dbName + ".jpg"),
                                       std::string_view(reinterpret_cast<const char*>(jpeg), size));
            tjFree(jpeg);
        }
        return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    Statement findDuplicate{db,
                            "SELECT tblProduct.ProductID FROM tblLongDescription INNER JOIN tblProduct "
                            "ON tblLongDescription.ProductID = tblProduct.ProductID "
                            "WHERE tblProduct.RangeID = ?1 AND tblLongDescription.LongDescription = ?2"};
    Statement readCounter{db, "SELECT StrVal FROM tblParams WHERE Parameter = ?1"};
    Statement writeCounter{db, "UPDATE tblParams SET StrVal = ?1 WHERE Parameter = ?2"};
    Statement countItem{db, "UPDATE tblSubRange SET ProductCount = COALESCE(ProductCount, 0) + 1 WHERE RangeID = ?1"};
    Statement nextProduct{db,
                          "SELECT max(COALESCE((SELECT next FROM orv_counters WHERE tbl = 'tblProduct' "
                          "AND col = 'ProductID'), 1), (SELECT COALESCE(max(ProductID), 0) + 1 FROM tblProduct))"};
    Statement storeNextProduct{db,
                               "INSERT INTO orv_counters (tbl, col, next) VALUES ('tblProduct', 'ProductID', ?1) "
                               "ON CONFLICT (tbl, col) DO UPDATE SET next = excluded.next"};
    Statement addItem{db,
                      "INSERT INTO tblProduct (ProductID, RangeID, DbName, PartNo, ShortDescription, Kind, X, Y, Z, "
                      "LocationFlag, URL) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, 0, 0, 0, ' ')"};
    Statement addLongDescription{db, "INSERT INTO tblLongDescription (ProductID, LongDescription) VALUES (?1, ?2)"};
};

// ---------------------------------------------------------------------------
// The catalogue both sides start from

struct Catalogue {
    std::filesystem::path root;
    std::int32_t lamps = 0;
    std::vector<std::string> rounds;  // one folder of photographs per round
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};

    explicit Catalogue(int roundCount)
    {
        char pattern[] = "/tmp/orv-batch-bench-XXXXXX";
        root = mkdtemp(pattern);
        runFolder = root;
        // A settings file of the run's own: the drive table lives there.
        setenv("ORVANTA_SETTINGS", (root / "settings.ini").c_str(), 1);
        paths::setDriveRoot('C', root.string());
        for (const char* folder : {"C:\\Cat\\Lamps", "C:\\Plain\\Lamps\\ExtraLge", "C:\\Plain\\Lamps\\Large",
                                   "C:\\Plain\\Lamps\\Small"})
            paths::createDirectories(folder);
        schema::buildStandardDatabase("C:\\Cat\\cat.mdb");
        {
            dao::Database db = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
            fill(db);
        }
        // The plain side's copy, made while no handle is open.
        std::filesystem::copy_file(root / "Cat" / "cat.mdb", root / "Plain" / "cat.mdb");

        dao::Database db = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        auto& catalogue = core::appState().CurrentCatalogue;
        catalogue.CatDb = db;
        catalogue.CatDrive = "C";
        catalogue.CatDir = "Cat";
        catalogue.CatIdent = "00_";
        core::imageSettings() = core::ImageSettings{};
        categories::CurrentRange().CurrentRangeID = lamps;
        categories::CurrentRange().TopRangeID = lamps;
        categories::CurrentRange().CurrentRangePath = "C:\\Cat\\Lamps";

        // Distinct photographs, copied under each round's own names (a
        // second import of one name would meet its duplicate).
        std::vector<std::string> pictures;
        for (int i = 0; i < FilesPerRound; ++i)
            pictures.push_back(image::encodeJpeg(photograph(i), 90));
        for (int r = 0; r < roundCount; ++r) {
            const std::string folder = "C:\\Photos\\r" + std::to_string(r);
            paths::createDirectories(folder);
            for (int i = 0; i < FilesPerRound; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "r%02dphoto%02d.jpg", r, i);
                paths::writeFileAtomically(paths::join(folder, name), pictures[static_cast<std::size_t>(i)]);
            }
            rounds.push_back(folder);
        }
    }

    void fill(dao::Database& db)
    {
        dao::Transaction fill(db);
        std::int32_t location = 0;
        {
            auto rs = db.openRecordset("tblRangeLocation");
            rs.addNew();
            location = rs.field("LocationID").toInt();
            rs.setField("Path", "C:\\Cat\\Lamps");
            rs.update();
        }
        {
            auto range = db.openRecordset("tblSubRange");
            range.addNew();
            lamps = range.field("RangeID").toInt();
            range.setField("ParentID", 0);
            range.setField("Structure", "0A");
            range.setField("Description", "Lamps");
            range.setField("LocationID", location);
            range.setField("ProductCount", StoredItems);
            range.update();
        }
        categories::CurrentRange().CurrentLocationID = location;
        auto items = db.openRecordset("tblProduct");
        auto texts = db.openRecordset("tblLongDescription");
        for (int i = 0; i < StoredItems; ++i) {
            char stem[16];
            std::snprintf(stem, sizeof stem, "st%05d", i);
            items.addNew();
            const std::int32_t id = items.field("ProductID").toInt();
            items.setField("RangeID", lamps);
            items.setField("PartNo", stem);
            items.setField("ShortDescription", stem);
            items.setField("DbName", stem);
            items.setField("Kind", 2000);
            items.update();
            texts.addNew();
            texts.setField("ProductID", id);
            texts.setField("LongDescription", std::string(stem) + ".jpg");
            texts.update();
        }
        fill.commit();
    }

    ~Catalogue()
    {
        core::UnloadForm<items::frmProductAddEdit>();
        core::resetAppState();
        paths::removeDriveRoot('C');
        std::filesystem::remove_all(root);
    }
};

// Our side: the editor's batch panel on a folder, every second file
// turned; Import. False after printing the first error line.
bool importFolder(const std::string& folder)
{
    items::frmProductAddEdit& w = core::Form<items::frmProductAddEdit>();
    w.SetUpKinds();
    w.Show();
    // The window's activation runs before the author's first click.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    w.cmdBatch->click();
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, KindData));
    w.Dir1->setPath(folder);
    for (int row = 1; row < w.JpgFileListView->count(); row += 2)
        w.JpgFileListView->item(row)->setData(items::frmProductAddEdit::BatchTagRole, TurnCode);
    w.JpgFileListView->selectAll();
    w.cmdImport->click();
    if (w.lstErrors->count() > 0) {
        std::fprintf(stderr, "%s\n", w.lstErrors->item(0)->text().toStdString().c_str());
        return false;
    }
    return true;
}

bool plainFolder(Plain& plain, const std::string& folder)
{
    // The order of the panel's list, which numbers the items.
    const std::vector<std::string> names = paths::listDirectory(folder, "*.jpg", paths::Files);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!plain.importFile(folder, names[i], i % 2 == 1))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// The checks

// Every row of every table of the catalogue, as text, by table; the layer's
// own bookkeeping tables left out.
std::map<std::string, std::vector<std::string>> rowsOf(const std::string& nativeDb)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(nativeDb.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    dao::registerTextCollation(db);
    std::vector<std::string> tables;
    {
        Statement list(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                           "AND name NOT LIKE 'orv%' ORDER BY name");
        while (sqlite3_step(list.s) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.s, 0)));
    }
    std::map<std::string, std::vector<std::string>> rows;
    for (const std::string& table : tables) {
        Statement all(db, ("SELECT * FROM \"" + table + "\"").c_str());
        auto& lines = rows[table];
        while (sqlite3_step(all.s) == SQLITE_ROW) {
            std::string line;
            for (int c = 0; c < sqlite3_column_count(all.s); ++c) {
                const auto* text = sqlite3_column_text(all.s, c);
                line += std::string(sqlite3_column_name(all.s, c)) + "=" +
                        (text ? reinterpret_cast<const char*>(text) : "NULL") + "|";
            }
            lines.push_back(std::move(line));
        }
        std::sort(lines.begin(), lines.end());
    }
    sqlite3_close_v2(db);
    return rows;
}

bool sameRows(const std::string& ours, const std::string& plain)
{
    const auto a = rowsOf(ours);
    const auto b = rowsOf(plain);
    bool same = true;
    for (const auto& [table, lines] : a) {
        const auto other = b.find(table);
        if (other == b.end() || other->second != lines) {
            same = false;
            std::fprintf(stderr, "table %s differs (%zu rows against %zu)\n", table.c_str(), lines.size(),
                         other == b.end() ? 0 : other->second.size());
            std::vector<std::string> onlyOurs, onlyPlain;
            const std::vector<std::string> empty;
            const auto& theirs = other == b.end() ? empty : other->second;
            std::set_difference(lines.begin(), lines.end(), theirs.begin(), theirs.end(), std::back_inserter(onlyOurs));
            std::set_difference(theirs.begin(), theirs.end(), lines.begin(), lines.end(), std::back_inserter(onlyPlain));
            for (std::size_t i = 0; i < std::min<std::size_t>(onlyOurs.size(), 3); ++i)
                std::fprintf(stderr, "  ours:  %s\n", onlyOurs[i].c_str());
            for (std::size_t i = 0; i < std::min<std::size_t>(onlyPlain.size(), 3); ++i)
                std::fprintf(stderr, "  plain: %s\n", onlyPlain[i].c_str());
        }
    }
    return same && a.size() == b.size();
}

// The pictures of each folder by name, with their size in pixels.
std::map<std::string, QSize> picturesIn(const std::string& folder)
{
    std::map<std::string, QSize> sizes;
    for (const std::string& name : paths::listDirectory(folder, "*.jpg", paths::Files)) {
        int width = 0, height = 0;
        image::jpegSize(paths::readFile(paths::join(folder, name)), width, height);
        sizes[name] = QSize(width, height);
    }
    return sizes;
}

bool samePictures(int expected)
{
    bool same = true;
    for (const Output& o : Outputs) {
        const auto ours = picturesIn(paths::join("C:\\Cat\\Lamps", o.folder));
        const auto plain = picturesIn(paths::join("C:\\Plain\\Lamps", o.folder));
        int turned = 0;
        for (const auto& [name, size] : ours)
            turned += size.height() > size.width() ? 1 : 0;
        if (ours != plain || static_cast<int>(ours.size()) != expected || turned != expected / 2) {
            same = false;
            std::fprintf(stderr, "%s: %zu pictures against %zu (%d turned)\n", o.folder, ours.size(), plain.size(),
                         turned);
            for (const auto& [name, size] : ours)
                if (plain.count(name) == 0 || plain.at(name) != size) {
                    std::fprintf(stderr, "  %s: %d x %d\n", name.c_str(), size.width(), size.height());
                    break;
                }
        }
    }
    return same;
}

// ---------------------------------------------------------------------------
// Timing

struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
};

double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void measure(const std::function<bool()>& job, Times& times, const char* side)
{
    const double cpuStart = cpuMilliseconds();
    const auto start = Clock::now();
    if (!job())
        fail(std::string(side) + " failed");
    times.wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / FilesPerRound);
    times.cpu.push_back((cpuMilliseconds() - cpuStart) / FilesPerRound);
}

// The journal mode our layer left the catalogue in: write-ahead logging
// stays with the file; otherwise the layer's rollback journal.
std::string journalModeOf(const std::string& nativeDb)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(nativeDb.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string mode;
    {
        Statement s(db, "PRAGMA journal_mode");
        if (sqlite3_step(s.s) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0));
    }
    sqlite3_close_v2(db);
    return mode == "wal" ? "WAL" : "TRUNCATE";
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    const int core = pinToOneCore();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Catalogue built(rounds);
    const std::string ourDb = (built.root / "Cat" / "cat.mdb").string();
    const std::string plainDb = (built.root / "Plain" / "cat.mdb").string();

    Plain plain(plainDb, journalModeOf(ourDb));
    plain.catIdent = core::appState().CurrentCatalogue.CatIdent;
    plain.rangeId = built.lamps;
    plain.rangeFolder = "C:\\Plain\\Lamps";

    printLoad("at the start");
    Times ours, theirs;
    for (int r = 0; r < rounds; ++r) {
        const std::string& folder = built.rounds[static_cast<std::size_t>(r)];
        auto ourJob = [&] { return importFolder(folder); };
        auto plainJob = [&] { return plainFolder(plain, folder); };
        if (r % 2 == 0) {
            measure(ourJob, ours, "the batch import");
            measure(plainJob, theirs, "the plain side");
        } else {
            measure(plainJob, theirs, "the plain side");
            measure(ourJob, ours, "the batch import");
        }
        benchmark::ClobberMemory();
    }
    printLoad("at the end");

    if (!sameRows(ourDb, plainDb))
        fail("the two catalogues hold different rows");
    if (!samePictures(rounds * FilesPerRound))
        fail("the two sides wrote different pictures");

    std::printf("%d interleaved rounds of %d photographs (4000 x 3000, every second turned) into %d items, "
                "pinned to core %d (%ld cores online); median ms per photograph (lowest-highest)\n",
                rounds, FilesPerRound, StoredItems, core, ::sysconf(_SC_NPROCESSORS_ONLN));
    const auto line = [](const char* clock, const std::vector<double>& a, const std::vector<double>& b) {
        const auto [aMin, aMax] = std::minmax_element(a.begin(), a.end());
        const auto [bMin, bMax] = std::minmax_element(b.begin(), b.end());
        std::printf("%-4s batch import %7.1f (%.1f-%.1f)  plain TurboJPEG + SQLite %7.1f (%.1f-%.1f)  ratio %.2f\n",
                    clock, median(a), *aMin, *aMax, median(b), *bMin, *bMax, median(a) / median(b));
    };
    line("wall", ours.wall, theirs.wall);
    line("cpu", ours.cpu, theirs.cpu);
    return 0;
}
