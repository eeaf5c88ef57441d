// The batch import (the item editor's Import button, BatchImportImages and
// the editor's own save) of 50 photographs of 4000 x 3000 pixels, half of
// them given a quarter turn in the panel, into a category that already holds
// 5,000 items, beside plain libjpeg-turbo doing the pixel work of the same
// files: each file read and decoded at full size, then the same three
// outputs encoded at the same qualities (extra-large 1024 at 75, large 480
// at 50, thumbnail 90 at 50) from buffers made before the timing. The run
// prints the seconds per file and the peak memory of a run of 10 files and
// of 50 (the peak resident set, reset before each run).
//
// No ratio is stated here: the plain side decodes at full size and encodes
// from buffers scaled before the timing, so it is not the same work as the
// import's (a reduced decode, scaling and turning inside the run), and the
// two sides run one after the other, not interleaved. The per-picture work
// is compared fairly by platform/image's orv_image_bench; the figures this
// program prints are the seconds per file and the peak memory.
//
// Each file's size is read from its header at the load; the pixels are
// decoded once, at the smallest of the decoder's fast scales that covers
// the 1024 extra-large image. The rest is the item's save (rows in one
// transaction, the three pictures written by rename) and the editor's
// new-item set-up. The item list is refilled once at the end of a run. The
// pixels of one photograph are replaced by the next one's, so the peak does
// not grow with the number of files.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <turbojpeg.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/imageparams.h"
#include "authoring/core/listfill.h"
#include "authoring/items/directorylist.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/schema/blank.h"
#include "platform/dao/database.h"
#include "platform/image/jpeg.h"
#include "platform/image/photrim.h"
#include "platform/paths/paths.h"
#include "platform/ui/scripted_prompter.h"

namespace {

using namespace orv;

constexpr int StoredItems = 5000;
constexpr int Files = 50;
constexpr int FewFiles = 10;
constexpr int TurnCode = 8;

struct Output {
    int quality;
    int size;
};
constexpr Output Outputs[] = {{75, 1024}, {50, 480}, {50, 90}};

// A photograph-like picture: gradients and shapes, different for each seed.
QImage photograph(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 255) / 4000, (y * 255) / 3000, (((x + seed * 7) ^ y) >> 3) & 0xff);
    }
    QPainter p(&image);
    for (int i = 0; i < 60; ++i)
        p.fillRect((i * 397 + seed * 31) % 3800, (i * 211) % 2800, 200, 150,
                   QColor::fromHsv((i * 37 + seed) % 360, 200, 220));
    return image;
}

// A figure of /proc/self/status in kilobytes ("VmHWM:" the peak resident
// set since the last reset, "VmRSS:" the present one); -1 without it.
long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = key;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// Sets the peak back to the present resident set (Linux: clear_refs 5).
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Catalogue {
    std::filesystem::path root;
    std::int32_t lamps = 0;
    // Windows-form paths of the photographs, and the plain side's outputs.
    std::vector<std::string> all, few;
    std::vector<std::array<QImage, 3>> outputs;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};

    Catalogue()
    {
        char pattern[] = "/tmp/orv-batch-bench-XXXXXX";
        root = mkdtemp(pattern);
        // A settings file of the run's own: the drive table lives there.
        setenv("ORVANTA_SETTINGS", (root / "settings.ini").c_str(), 1);
        paths::setDriveRoot('C', root.string());
        for (const char* folder : {"C:\\Cat\\Lamps", "C:\\Photos\\all", "C:\\Photos\\few", "C:\\Plain"})
            paths::createDirectories(folder);
        schema::buildStandardDatabase("C:\\Cat\\cat.mdb");
        dao::Database db = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        auto& catalogue = core::appState().CurrentCatalogue;
        catalogue.CatDb = db;
        catalogue.CatDrive = "C";
        catalogue.CatDir = "Cat";
        catalogue.CatIdent = "00_";
        core::imageSettings() = core::ImageSettings{};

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

        categories::CurrentRange().CurrentRangeID = lamps;
        categories::CurrentRange().TopRangeID = lamps;
        categories::CurrentRange().CurrentLocationID = location;
        categories::CurrentRange().CurrentRangePath = "C:\\Cat\\Lamps";

        for (int i = 0; i < Files; ++i) {
            const QImage picture = photograph(i);
            const std::string bytes = image::encodeJpeg(picture, 90);
            char name[32];
            std::snprintf(name, sizeof name, "photo%02d.jpg", i);
            all.push_back(paths::join("C:\\Photos\\all", name));
            paths::writeFileAtomically(all.back(), bytes);
            if (i < FewFiles) {
                std::snprintf(name, sizeof name, "early%02d.jpg", i);
                few.push_back(paths::join("C:\\Photos\\few", name));
                paths::writeFileAtomically(few.back(), bytes);
            }
            const QImage turned = i % 2 == 1 ? image::orient(picture, TurnCode) : picture;
            std::array<QImage, 3> made;
            for (int k = 0; k < 3; ++k)
                made[static_cast<std::size_t>(k)] =
                    turned.scaled(Outputs[k].size, Outputs[k].size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            outputs.push_back(std::move(made));
        }
    }
    ~Catalogue()
    {
        core::UnloadForm<items::frmProductAddEdit>();
        core::resetAppState();
        paths::removeDriveRoot('C');
        std::filesystem::remove_all(root);
    }
};

Catalogue* catalogue = nullptr;
std::map<std::string, double> secondsPerFile;
// Per run: the resident set at its start and its peak, in kilobytes.
std::map<std::string, std::pair<long, long>> peaks;

// The editor's batch panel on a folder, every second file turned; Import.
void importFolder(const std::string& folder)
{
    items::frmProductAddEdit& w = core::Form<items::frmProductAddEdit>();
    w.SetUpKinds();
    w.Show();
    // The window's activation runs before the author's first click.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    w.cmdBatch->click();
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 6));
    w.Dir1->setPath(folder);
    for (int row = 1; row < w.JpgFileListView->count(); row += 2)
        w.JpgFileListView->item(row)->setData(items::frmProductAddEdit::BatchTagRole, TurnCode);
    w.JpgFileListView->selectAll();
    w.cmdImport->click();
}

std::int64_t itemCount()
{
    dao::Recordset rs = core::catDb().openRecordset("SELECT COUNT(*) AS N FROM tblProduct", {},
                                                    dao::RecordsetType::Snapshot);
    return rs.field("N").toInt();
}

void BM_BatchImport(benchmark::State& state)
{
    const bool fewFiles = state.range(0) == FewFiles;
    const std::string folder = fewFiles ? "C:\\Photos\\few" : "C:\\Photos\\all";
    long start = 0;
    const std::int64_t before = itemCount();
    for (auto _ : state) {
        resetPeak();
        start = statusKb("VmRSS:");
        importFolder(folder);
        items::frmProductAddEdit& w = core::Form<items::frmProductAddEdit>();
        if (w.lstErrors->count() > 0)
            state.SkipWithError(w.lstErrors->item(0)->text().toStdString().c_str());
        else if (itemCount() != before + state.range(0))
            state.SkipWithError("the files were not all imported");
    }
    peaks[fewFiles ? "10" : "50"] = {start, statusKb("VmHWM:")};
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// One iteration each: a second run of a folder would meet its duplicates.
BENCHMARK(BM_BatchImport)->Arg(FewFiles)->Arg(Files)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_PlainTurboJpeg(benchmark::State& state)
{
    tjhandle decompress = tjInitDecompress();
    tjhandle compress = tjInitCompress();
    QImage full(4000, 3000, QImage::Format_RGB32);
    for (auto _ : state) {
        for (int i = 0; i < Files; ++i) {
            const std::string bytes = paths::readFile(catalogue->all[static_cast<std::size_t>(i)]);
            if (tjDecompress2(decompress, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                              full.bits(), full.width(), static_cast<int>(full.bytesPerLine()), full.height(),
                              TJPF_BGRA, 0) != 0)
                state.SkipWithError("decode failed");
            for (int k = 0; k < 3; ++k) {
                const QImage& out = catalogue->outputs[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
                unsigned char* jpeg = nullptr;
                unsigned long size = 0;
                if (tjCompress2(compress, out.constBits(), out.width(), static_cast<int>(out.bytesPerLine()),
                                out.height(), TJPF_BGRA, &jpeg, &size, TJSAMP_420, Outputs[k].quality, 0) != 0)
                    state.SkipWithError("encode failed");
                paths::writeFileAtomically("C:\\Plain\\out" + std::to_string(k) + ".jpg",
                                           std::string_view(reinterpret_cast<const char*>(jpeg), size));
                tjFree(jpeg);
            }
        }
    }
    tjDestroy(compress);
    tjDestroy(decompress);
    state.SetItemsProcessed(state.iterations() * Files);
}
BENCHMARK(BM_PlainTurboJpeg)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            const double files = name.find("/10") != std::string::npos ? FewFiles : Files;
            secondsPerFile[name] = run.real_accumulated_time / static_cast<double>(run.iterations) / files;
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Catalogue built;
    catalogue = &built;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, seconds] : secondsPerFile)
        std::printf("%-36s %.3f s per file\n", name.c_str(), seconds);
    for (const auto& [files, kb] : peaks)
        std::printf("peak memory, %s files: %.1f MB (%.1f MB over the start of the run)\n", files.c_str(),
                    kb.second / 1024.0, (kb.second - kb.first) / 1024.0);
    catalogue = nullptr;
    benchmark::Shutdown();
    return 0;
}
