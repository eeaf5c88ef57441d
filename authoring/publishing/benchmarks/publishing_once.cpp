// One Publishing Recordset build in a process of its own, for figures a
// benchmark inside one long process cannot give: the build's peak memory
// (the process's maximum resident size, of a process that did nothing
// before but open the catalogue) and the system calls it makes (under
// strace). Two steps, each its own run:
//
//   orv_publishing_once make <folder> <items>   makes the viewer's sample
//       catalogue of that size in <folder> (published once by its maker)
//   orv_publishing_once pages <folder>          builds the list pages of
//       the catalogue in <folder> again, as "Build Internet Files" does,
//       and prints one line: wall and processor seconds (user, system) of
//       the build, the process's peak resident size, the files below
//       Searches
//
// publishing_interleaved.sh runs `pages` of two builds by turns on one
// catalogue, pinned with taskset, checks that both wrote the same tree and
// takes the medians; a build that fails exits 1.
//
// Figures (15-core machine shared with other developers' builds and tests,
// pinned to core 13, load average 1.4 to 6.8; medians, spread slowest /
// fastest in brackets; processor time user plus system of the build, peak
// the process's maximum resident size), this build against the one before
// it, whose record was written by reading every file again and which
// resolved each file's path through every folder above it (16,260 failed
// readlink calls for the 2,000-item sample's list pages, 4 now):
//   catalogue in /dev/shm, 10,000 items, 9 pairs: processor 1.176 s (1.41)
//     -> 0.998 s (1.29), 0.85; peak 32.7 -> 29.1 MiB, 0.89
//   catalogue in /dev/shm, 100,000 items, 7 pairs: processor 13.51 s (1.14)
//     -> 10.91 s (1.28), 0.81; peak 79.8 -> 63.4 MiB, 0.80
//   catalogue on disk (/tmp), 100,000 items, 5 pairs: processor 16.97 s
//     (1.26) -> 14.78 s (1.14), 0.87; wall 26.5 -> 24.6 s; peak 79.8 ->
//     63.4 MiB, 0.80
// and against the build before publish records were written at all:
//   /dev/shm, 10,000 items, 9 pairs: processor 0.864 s (1.18) there, 0.893 s
//     (1.20) here, 1.03; peak 29.7 -> 29.1 MiB
//   /dev/shm, 100,000 items, 7 pairs: processor 10.45 s (1.14) there,
//     10.34 s (1.40) here, 0.99; peak 63.3 -> 63.5 MiB
// On disk the processor time moves with the other developers' writes (the
// 10,000-item pairs there spread 1.8 to 3.0), so /dev/shm gives the build's
// own part.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>

#include "authoring/core/appstate.h"
#include "authoring/publishing/publishcatalogue.h"
#include "authoring/publishing/internetfilebuilder.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "viewer/sample/benchmarks/samplecatalogue.h"

namespace {

namespace fs = std::filesystem;
using namespace orv;

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

int pages(const fs::path& folder)
{
    core::CatalogueState& current = core::appState().CurrentCatalogue;
    const std::string root = paths::fromNative(fs::absolute(folder).string());
    const auto colon = root.find(":\\");
    current.CatDrive = root.substr(0, colon);
    current.CatDir = root.substr(colon + 2);
    current.CatDbFullPath = paths::fromNative((fs::absolute(folder) / "catalogue.mdb").string());
    current.CatDbName = "catalogue.mdb";
    dao::Database db =
        dao::Database::open(current.CatDbFullPath, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
    current.CatDb = db;

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto t0 = std::chrono::steady_clock::now();
    publishing::StatusLine status;
    const publishing::RecordsetBuildResult built = publishing::RunPublishingRecordsetBuild(db, status, 0);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    if (!built.contactsWritten || !built.built) {
        std::fprintf(stderr, "the build failed: %s\n", status.text.c_str());
        return 1;
    }
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "Searches"))
        files += entry.is_regular_file() ? 1 : 0;
    std::printf("wall %.3f user %.3f sys %.3f maxrss_kb %ld files %zu\n", wall,
                seconds(after.ru_utime) - seconds(before.ru_utime), seconds(after.ru_stime) - seconds(before.ru_stime),
                after.ru_maxrss, files);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string step = argc > 1 ? argv[1] : "";
    try {
        if (step == "make" && argc == 4) {
            viewer::sample::SampleShape shape;
            shape.items = std::atoi(argv[3]);
            viewer::sample::makeSampleCatalogue(argv[2], shape);
            return 0;
        }
        if (step == "pages" && argc == 3)
            return pages(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s make <folder> <items> | pages <folder>\n", argv[0]);
    return 2;
}
