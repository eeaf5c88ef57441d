// Photrim beside a plain TurboJPEG program doing the same work on one
// picture: a 4000 x 3000 JPEG read and decoded at the smallest of the
// decoder's fast scales that covers the largest output (1/2 here), scaled
// smoothly to a large image (1024, quality 75), a 480 image and a
// thumbnail (90, quality 50), each turned a quarter to the right, encoded
// and written through paths::writeFileAtomically (the same syncs as
// Photrim's saves). Two pictures: a camera-like one (detail and noise) and a
// smooth one (gradients only).
//
// The plain side scales each output from the one before it, as a plain
// program does when it makes several sizes: the large image from the
// half-size decoding, the 480 image from the large one, the thumbnail from
// the 480 one, each with Qt's smooth scaling and turned after. (Photrim too
// starts each save from its last reduction.)
//
// Both sides run interleaved in one process, round by round (which side goes
// first alternates), the process pinned to one core. The program checks
// that both sides wrote every output at the expected size before it prints,
// per picture, the median time of each side over the rounds on the wall
// clock (the syncs of the writes included) and on the processor, their
// spread (lowest to highest) and the ratio of the medians:
//
//   build/platform/image/benchmarks/orv_image_bench [rounds]
//
// Measured so (RelWithDebInfo, `taskset -c 2 orv_image_bench 31`, three
// runs, on the 8-core development machine busy with other developers'
// builds, load average 31.6-35.6), Photrim against the plain program,
// ratios of the medians of processor time: camera-like 0.98, 0.99, 1.00
// (Photrim 57.2-58.7 ms against 58.5-59.0 ms), smooth 0.98, 1.01, 1.01
// (23.1-24.8 ms against 22.9-25.3 ms); wall clock 1.06, 1.01, 1.18 and
// 1.21, 1.00, 1.01. The wall clock spread is wide there (single rounds from
// 20.9 to 246.1 ms: the syncs wait for a disk the whole machine shares); the
// processor times are the steadier figures. Three more runs once the
// builds had stopped (load average 5.7-6.8): processor time 1.01, 1.01,
// 1.02 (Photrim 51.3-52.8 ms against 50.9-52.3 ms) and 1.02, 1.05, 1.04
// (17.0-22.8 ms against 16.7-21.8 ms); wall clock 1.10, 1.00, 1.03 and
// 1.02, 1.08, 1.06. Photrim is as fast as the plain program, within a few
// per cent, not faster. (An earlier plain side scaled every output from the
// half-size decoding, more work than a plain program does; against it the
// same runs gave 0.92-0.96 and 0.84-0.88.)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include <turbojpeg.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include "platform/image/jpeg.h"
#include "platform/image/photrim.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/benchfigures.h"

namespace {

using orv::testing::median;
using orv::testing::pinToOneCore;
using orv::testing::printLoad;

using orv::image::Photrim;
using Clock = std::chrono::steady_clock;

struct Output {
    int quality;
    int size;
    const char* name;
};
constexpr Output Outputs[] = {{75, 1024, "large.jpg"}, {50, 480, "medium.jpg"}, {50, 90, "small.jpg"}};

// Detail, edges and sensor-like noise.
QImage cameraLike()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    std::mt19937 noise(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = static_cast<int>(noise() % 25) - 12;
            line[x] = qRgb(std::clamp((x * 255) / 4000 + n, 0, 255), std::clamp((y * 255) / 3000 + n, 0, 255),
                           std::clamp((((x ^ y) >> 3) & 0xff) + n, 0, 255));
        }
    }
    QPainter p(&image);
    for (int i = 0; i < 60; ++i)
        p.fillRect((i * 397) % 3800, (i * 211) % 2800, 200, 150, QColor::fromHsv((i * 37) % 360, 200, 220));
    return image;
}

// Gradients only, as a studio shot against a plain background.
QImage smooth()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(180 + (x * 60) / 4000, 170 + (y * 60) / 3000, 200 - (x + y) * 40 / 7000);
    }
    return image;
}

// Milliseconds of a job: on the wall clock (the syncs of the writes
// included) and on the processor (the time the process ran, which a busy
// machine disturbs far less; the whole process, as Qt may scale on
// helper threads).
struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
};

struct Picture {
    const char* name;
    std::string source;  // Windows form
    std::string photrimFolder;
    std::string plainFolder;
    Times photrim;
    Times plain;
};

int photrimJob(const Picture& p)
{
    Photrim photrim;
    if (photrim.LoadFromJpg(p.source) != 0)
        return 1;
    photrim.SetRotation(8);
    for (const Output& o : Outputs)
        if (photrim.SaveToJpg(o.quality, o.size, orv::paths::join(p.photrimFolder, o.name)) != 0)
            return 1;
    return 0;
}

int plainJob(const Picture& p, tjhandle decompress, tjhandle compress)
{
    const std::string bytes = orv::paths::readFile(p.source);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0, height = 0, subsampling = 0, colours = 0;
    if (tjDecompressHeader3(decompress, data, bytes.size(), &width, &height, &subsampling, &colours) != 0)
        return 1;
    const tjscalingfactor half{1, 2};
    const int w = TJSCALED(width, half);
    const int h = TJSCALED(height, half);
    QImage decoded(w, h, QImage::Format_RGB32);
    if (tjDecompress2(decompress, data, bytes.size(), decoded.bits(), w, static_cast<int>(decoded.bytesPerLine()), h,
                      TJPF_BGRX, 0) != 0)
        return 1;
    // Each output is scaled from the one before it (the outputs come largest
    // first), as a plain program does: the large image from the half-size
    // decoding, the 480 image from the large one, the thumbnail from the 480
    // one, each before its turn.
    QImage previous = decoded;
    for (const Output& o : Outputs) {
        previous = previous.scaled(o.size, o.size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QImage out = previous.transformed(QTransform().rotate(90));
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        if (tjCompress2(compress, out.constBits(), out.width(), static_cast<int>(out.bytesPerLine()), out.height(),
                        TJPF_BGRX, &jpeg, &size, TJSAMP_420, o.quality, 0) != 0)
            return 1;
        orv::paths::writeFileAtomically(orv::paths::join(p.plainFolder, o.name),
                                        std::string_view(reinterpret_cast<const char*>(jpeg), size));
        tjFree(jpeg);
    }
    return 0;
}

double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void measure(const std::function<int()>& job, Times& times, bool& failed)
{
    const double cpuStart = cpuMilliseconds();
    const auto start = Clock::now();
    failed = job() != 0 || failed;
    times.wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    times.cpu.push_back(cpuMilliseconds() - cpuStart);
}

// Both sides wrote each output, turned (taller than wide), at its size.
bool outputsLanded(const Picture& p)
{
    for (const char* folder : {p.photrimFolder.c_str(), p.plainFolder.c_str()}) {
        for (const Output& o : Outputs) {
            const QImage out = orv::image::decodeJpeg(orv::paths::readFile(orv::paths::join(folder, o.name)));
            if (out.height() != o.size || std::abs(out.width() * 4 - o.size * 3) > 4) {
                std::fprintf(stderr, "%s %s: %d x %d\n", folder, o.name, out.width(), out.height());
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 15;
    const int core = pinToOneCore();
    printLoad("at the start");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orv-image-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "photrim");
    std::filesystem::create_directories(folder / "plain");
    const std::string windows = orv::paths::fromNative(folder.string());

    std::vector<Picture> pictures;
    for (const auto& [name, image] : {std::pair{"camera-like", cameraLike()}, std::pair{"smooth", smooth()}}) {
        Picture p;
        p.name = name;
        p.source = orv::paths::join(windows, std::string(name) + ".jpg");
        p.photrimFolder = orv::paths::join(windows, "photrim");
        p.plainFolder = orv::paths::join(windows, "plain");
        orv::paths::writeFileAtomically(p.source, orv::image::encodeJpeg(image, 90));
        pictures.push_back(std::move(p));
    }

    tjhandle decompress = tjInitDecompress();
    tjhandle compress = tjInitCompress();
    bool failed = false;
    bool landed = true;
    for (Picture& p : pictures) {
        // One unmeasured job of each warms the caches and the allocator.
        if (photrimJob(p) != 0 || plainJob(p, decompress, compress) != 0)
            std::fprintf(stderr, "%s: a first job failed\n", p.name);
        for (int r = 0; r < rounds; ++r) {
            // Alternate which side goes first.
            auto photrim = [&] { return photrimJob(p); };
            auto plain = [&] { return plainJob(p, decompress, compress); };
            if (r % 2 == 0) {
                measure(photrim, p.photrim, failed);
                measure(plain, p.plain, failed);
            } else {
                measure(plain, p.plain, failed);
                measure(photrim, p.photrim, failed);
            }
            benchmark::ClobberMemory();
        }
        landed = landed && outputsLanded(p);
    }
    tjDestroy(compress);
    tjDestroy(decompress);
    std::filesystem::remove_all(folder);
    if (failed || !landed) {
        std::fprintf(stderr, "a job failed or its outputs are wrong: no figures\n");
        return 1;
    }
    printLoad("at the end");
    std::printf("%d interleaved rounds per picture, pinned to core %d (%ld cores online); "
                "median ms (lowest-highest)\n",
                rounds, core, ::sysconf(_SC_NPROCESSORS_ONLN));
    for (const Picture& p : pictures) {
        const auto line = [&p](const char* clock, const std::vector<double>& ours, const std::vector<double>& plain) {
            const auto [oMin, oMax] = std::minmax_element(ours.begin(), ours.end());
            const auto [aMin, aMax] = std::minmax_element(plain.begin(), plain.end());
            std::printf("%-12s %-4s Photrim %6.1f (%.1f-%.1f)  plain TurboJPEG %6.1f (%.1f-%.1f)  ratio %.2f\n", p.name,
                        clock, median(ours), *oMin, *oMax, median(plain), *aMin, *aMax, median(ours) / median(plain));
        };
        line("wall", p.photrim.wall, p.plain.wall);
        line("cpu", p.photrim.cpu, p.plain.cpu);
    }
    return 0;
}
