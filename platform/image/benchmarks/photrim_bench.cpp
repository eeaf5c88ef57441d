// Photrim beside plain libjpeg-turbo on the work of one photograph: a
// 4000 x 3000 JPEG loaded, turned a quarter to the right, and written as a
// large image (1024, quality 75), a 480 image and a thumbnail (90, quality
// 50). The plain side decodes the same file at full size and encodes three
// buffers of the output sizes, made before the timing. Both write through
// paths::writeFileAtomically into one temporary folder.
//
// Measured in one run (RelWithDebInfo, `--benchmark_repetitions=3
// --benchmark_report_aggregates_only`, medians, shared 8-core virtual
// machine with other builds running, load average about 5):
//
//   Photrim          38.5 ms wall (33.8 ms CPU)
//   plain TurboJPEG  26.7 ms wall (22.1 ms CPU)
//   ratio            1.44 (wall)
//
// Runs just before and after gave 1.41 and 1.32; under heavier load (about
// 8) one gave 1.92, the Photrim side suffering more from the busy memory.
//
// What keeps the ratio down: the load checks the stream by decoding it at
// the decoder's smallest scale (1/8), which reads the whole stream; a save
// decodes again at the smallest scale that covers its output (3/8 for the
// 1024 image), so no pass ever runs over the 12 million full-size pixels;
// the picture is scaled before it is turned, so only the small result is
// turned; each smaller output is scaled from the last reduction; a
// reduction by two or more starts with a k by k block average. What remains
// above the plain side is the second, smaller decoding and the smooth
// scaling of 1500 x 1125 to 1024 x 768.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <turbojpeg.h>

#include <QImage>
#include <QPainter>

#include "platform/image/jpeg.h"
#include "platform/image/photrim.h"
#include "platform/paths/paths.h"

namespace {

using orv::image::Photrim;

struct Output {
    int quality;
    int size;
    const char* name;
};
constexpr Output Outputs[] = {{75, 1024, "large.jpg"}, {50, 480, "medium.jpg"}, {50, 90, "small.jpg"}};

// A photograph-like picture: gradients and shapes, so the coder has detail
// to work on.
QImage photograph()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 255) / 4000, (y * 255) / 3000, ((x ^ y) >> 3) & 0xff);
    }
    QPainter p(&image);
    for (int i = 0; i < 60; ++i)
        p.fillRect((i * 397) % 3800, (i * 211) % 2800, 200, 150, QColor::fromHsv((i * 37) % 360, 200, 220));
    return image;
}

struct Setup {
    std::filesystem::path folder;
    std::string windowsFolder;
    std::string source;   // Windows form
    std::string bytes;
    QImage outputs[3];    // the plain side's buffers, turned, at the output sizes

    Setup()
    {
        folder = std::filesystem::temp_directory_path() / ("orv-image-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        windowsFolder = orv::paths::fromNative(folder.string());
        bytes = orv::image::encodeJpeg(photograph(), 90);
        source = orv::paths::join(windowsFolder, "photo.jpg");
        orv::paths::writeFileAtomically(source, bytes);
        const QImage turned = orv::image::orient(orv::image::decodeJpeg(bytes), 8);
        for (int i = 0; i < 3; ++i)
            outputs[i] = turned.scaled(Outputs[i].size, Outputs[i].size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    ~Setup() { std::filesystem::remove_all(folder); }
};

Setup& setup()
{
    static Setup s;
    return s;
}

double photrimSeconds = 0;
double plainSeconds = 0;

void BM_Photrim(benchmark::State& state)
{
    Setup& s = setup();
    Photrim photrim;
    for (auto _ : state) {
        if (photrim.LoadFromJpg(s.source) != 0)
            state.SkipWithError("load failed");
        photrim.SetRotation(8);
        for (const Output& o : Outputs)
            if (photrim.SaveToJpg(o.quality, o.size, orv::paths::join(s.windowsFolder, o.name)) != 0)
                state.SkipWithError("save failed");
    }
}

void BM_PlainTurboJpeg(benchmark::State& state)
{
    Setup& s = setup();
    tjhandle decompress = tjInitDecompress();
    tjhandle compress = tjInitCompress();
    QImage full(4000, 3000, QImage::Format_RGB32);
    for (auto _ : state) {
        const std::string bytes = orv::paths::readFile(s.source);
        if (tjDecompress2(decompress, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          full.bits(), full.width(), static_cast<int>(full.bytesPerLine()), full.height(),
                          TJPF_BGRA, 0) != 0)
            state.SkipWithError("decode failed");
        for (int i = 0; i < 3; ++i) {
            const QImage& out = s.outputs[i];
            unsigned char* jpeg = nullptr;
            unsigned long size = 0;
            if (tjCompress2(compress, out.constBits(), out.width(), static_cast<int>(out.bytesPerLine()),
                            out.height(), TJPF_BGRA, &jpeg, &size, TJSAMP_420, Outputs[i].quality, 0) != 0)
                state.SkipWithError("encode failed");
            orv::paths::writeFileAtomically(orv::paths::join(s.windowsFolder, Outputs[i].name),
                                            std::string_view(reinterpret_cast<const char*>(jpeg), size));
            tjFree(jpeg);
        }
    }
    tjDestroy(compress);
    tjDestroy(decompress);
}

BENCHMARK(BM_Photrim)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PlainTurboJpeg)->Unit(benchmark::kMillisecond)->MinTime(3);

// Prints Photrim's time over the plain library's after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            // With repetitions only the medians count.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const double seconds = run.GetAdjustedRealTime();
            if (run.benchmark_name().starts_with("BM_Photrim"))
                photrimSeconds = seconds;
            else if (run.benchmark_name().starts_with("BM_PlainTurboJpeg"))
                plainSeconds = seconds;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (photrimSeconds > 0 && plainSeconds > 0)
            std::printf("Photrim / plain libjpeg-turbo: %.2f\n", photrimSeconds / plainSeconds);
    }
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
