// CJpegLoader::Load beside plain libjpeg-turbo on the viewer's two kinds of
// work: a page of 16 item tiles (JPEG files of about 150 x 150) and one
// extra-large picture of 3000 x 2000. The plain side decodes the same files
// with one decompressor of its own into a buffer of the picture's size,
// each row straight into place as RGB (no repacking, no scanline buffer).
// Both sides allocate their picture block per file, and both open each file
// by its Windows-form path through platform/paths, as every file open of
// the program does (that costs about 25 microseconds a file here; with a
// plain fopen of the native path on the plain side the tile ratio was 1.5).
//
// Memory: malloc and free of this program are counted (the library's own
// working memory included), and each benchmark reports the peak of the heap
// above its level before one load as peak_bytes; over_plain_bytes is that
// peak less the plain side's.
//
// Measured in one run (RelWithDebInfo, `--benchmark_repetitions=3
// --benchmark_report_aggregates_only`, medians, shared 8-core virtual
// machine with other builds running, load average about 16):
//
//                     loader              plain libjpeg-turbo   ratio (wall)
//   16 tiles          1.64 ms (1.27 CPU)   1.31 ms (1.05 CPU)    1.25
//   3000 x 2000      12.4 ms (10.0 CPU)   10.7 ms (8.96 CPU)     1.17
//   peak heap, tiles  96,968 bytes         96,912 bytes          +56
//   peak heap, large  18.13 MB             18.13 MB              +56
//
// Five runs after it gave 1.14 to 1.44 for the tiles and 0.85 to 1.10 for
// the large picture; on this loaded machine the wall times carry much
// noise, the CPU times less: the large picture decodes at the plain
// library's speed (CPU ratio 0.8 to 1.1 over all runs), since the library
// writes each row straight into the bitmap in its blue-first order and
// nothing is repacked. The tiles stay above the goal of 1.15 in CPU time
// (1.2 to 1.3): some 15 microseconds a file more than the plain side,
// outside the loader's own code as far as was found (one more system call
// a file, the same decoding calls; a profile shows the extra time inside
// one of libjpeg-turbo's vector upsampling routines; why was not found in
// the time there was). The 56 bytes above plain are the header block (44
// bytes, rounded up by malloc); three-component pictures need no row
// buffer at all.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include <jpeglib.h>

#include "platform/paths/paths.h"
#include "viewer/imaging/jpegloader.h"
#include "viewer/imaging/tests/testjpeg.h"

// ---- Heap accounting -------------------------------------------------------

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

namespace {
std::atomic<std::int64_t> heapNow{0};
std::atomic<std::int64_t> heapPeak{0};

void counted(void* p)
{
    if (!p)
        return;
    const std::int64_t now = heapNow += static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}
void uncounted(void* p)
{
    if (p)
        heapNow -= static_cast<std::int64_t>(malloc_usable_size(p));
}
}  // namespace

extern "C" void* malloc(std::size_t n)
{
    void* p = __libc_malloc(n);
    counted(p);
    return p;
}
extern "C" void* calloc(std::size_t n, std::size_t size)
{
    void* p = __libc_calloc(n, size);
    counted(p);
    return p;
}
extern "C" void* realloc(void* old, std::size_t n)
{
    uncounted(old);
    void* p = __libc_realloc(old, n);
    counted(p ? p : (n ? old : nullptr));
    return p;
}
extern "C" void free(void* p)
{
    uncounted(p);
    __libc_free(p);
}

namespace {

using orv::viewer::BITMAPINFO;
using orv::viewer::CJpegLoader;
namespace testing = orv::viewer::testing;

struct Files {
    std::filesystem::path folder;
    std::vector<std::string> tiles;  // Windows form
    std::string large;

    Files()
    {
        folder = std::filesystem::temp_directory_path() / ("orv-viewer-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Settings of our own (the drive table paths reads), never the user's.
        ::setenv("ORVANTA_SETTINGS", (folder / "settings.ini").c_str(), 1);
        auto write = [&](const std::string& name, const std::string& bytes) {
            const std::filesystem::path path = folder / name;
            std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return path.string();
        };
        for (int i = 0; i < 16; ++i) {
            const int w = 140 + i, h = 160 - i;
            tiles.push_back(orv::paths::fromNative(write(
                "tile" + std::to_string(i) + ".jpg",
                testing::makeJpeg(w, h, testing::JpegKind::Colour, testing::photograph(w, h), 75))));
        }
        large = orv::paths::fromNative(write(
            "large.jpg", testing::makeJpeg(3000, 2000, testing::JpegKind::Colour, testing::photograph(3000, 2000), 85)));
    }
    ~Files() { std::filesystem::remove_all(folder); }
};

Files& files()
{
    static Files f;
    return f;
}

CJpegLoader& loader()
{
    static CJpegLoader l;
    return l;
}

void loadOne(const std::string& path)
{
    BITMAPINFO* info = nullptr;
    void* bits = nullptr;
    if (loader().Load(path, info, bits) != CJpegLoader::Loaded)
        std::abort();
    benchmark::DoNotOptimize(bits);
    std::free(info);
    std::free(bits);
}

// Plain libjpeg-turbo: one decompressor, rows straight into the buffer.
struct Plain {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    Plain()
    {
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
    }
    ~Plain() { jpeg_destroy_decompress(&cinfo); }

    void decode(const std::string& path)
    {
        std::FILE* file = std::fopen(orv::paths::toNative(path).c_str(), "rb");
        if (!file)
            std::abort();
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        const std::size_t stride = std::size_t(cinfo.output_width) * 3;
        auto* buffer = static_cast<unsigned char*>(std::malloc(stride * cinfo.output_height));
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = buffer + stride * cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        std::fclose(file);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
};

Plain& plain()
{
    static Plain p;
    return p;
}

// The heap's peak above its level before `work`.
template <class Work>
std::int64_t peakOf(Work work)
{
    const std::int64_t before = heapNow.load();
    heapPeak = before;
    work();
    return heapPeak.load() - before;
}

std::int64_t plainTilesPeak = 0, plainLargePeak = 0;

void BM_PlainTiles(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state)
        for (const std::string& tile : f.tiles)
            plain().decode(tile);
    plainTilesPeak = peakOf([&] { plain().decode(f.tiles[0]); });
    state.counters["peak_bytes"] = double(plainTilesPeak);
}

void BM_LoaderTiles(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state)
        for (const std::string& tile : f.tiles)
            loadOne(tile);
    const std::int64_t peak = peakOf([&] { loadOne(f.tiles[0]); });
    state.counters["peak_bytes"] = double(peak);
    state.counters["over_plain_bytes"] = double(peak - plainTilesPeak);
}

void BM_PlainLarge(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state)
        plain().decode(f.large);
    plainLargePeak = peakOf([&] { plain().decode(f.large); });
    state.counters["peak_bytes"] = double(plainLargePeak);
}

void BM_LoaderLarge(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state)
        loadOne(f.large);
    const std::int64_t peak = peakOf([&] { loadOne(f.large); });
    state.counters["peak_bytes"] = double(peak);
    state.counters["over_plain_bytes"] = double(peak - plainLargePeak);
}

BENCHMARK(BM_PlainTiles)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LoaderTiles)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlainLarge)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LoaderLarge)->Unit(benchmark::kMillisecond)->MinTime(2);

// Prints the loader's time over the plain library's for each kind of work.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const std::string name = run.benchmark_name();
            const double seconds = run.GetAdjustedRealTime();
            if (name.starts_with("BM_PlainTiles"))
                plainTiles_ = seconds;
            else if (name.starts_with("BM_LoaderTiles"))
                loaderTiles_ = seconds;
            else if (name.starts_with("BM_PlainLarge"))
                plainLarge_ = seconds;
            else if (name.starts_with("BM_LoaderLarge"))
                loaderLarge_ = seconds;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (plainTiles_ > 0 && loaderTiles_ > 0)
            std::printf("16 tiles: loader / plain libjpeg-turbo: %.3f\n", loaderTiles_ / plainTiles_);
        if (plainLarge_ > 0 && loaderLarge_ > 0)
            std::printf("3000 x 2000: loader / plain libjpeg-turbo: %.3f\n", loaderLarge_ / plainLarge_);
    }

private:
    double plainTiles_ = 0, loaderTiles_ = 0, plainLarge_ = 0, loaderLarge_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
