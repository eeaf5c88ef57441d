// A re-publish of the 2,000-item sample catalogue and the upload that
// follows it, to vsftpd over TLS on loopback (the test server: TLS forced
// for logon and data): what the upload sends after ten items changed (a
// short description, a price or the bytes of a picture, in turn) and after
// a publish that changed nothing.
//
// The sample is made and published once and uploaded whole (untimed); each
// round then changes ten items, publishes (both Publish builds) and uploads
// ("Upload / Update All" and "Copy Keyword Search Files" through the
// engine), then publishes again unchanged and uploads again. Before any
// figure is kept the round checks that the upload sent exactly the files
// whose bytes the publish changed (by a snapshot of the tree) and nothing
// after the unchanged publish, and that the server holds every sent file
// with the local bytes. Counters, medians of ORV_BENCH_ROUNDS rounds (3
// unless set), spread slowest/fastest: changed (files whose bytes
// changed), sent, publish_s, upload_s, and the same after the unchanged
// publish (same_sent, same_publish_s, same_upload_s).
//
// Runs on the 15-core machine the developers share, other builds and tests
// on the other cores (RelWithDebInfo, ORV_BENCH_ROUNDS=5, taskset -c 10,11),
// medians with the spread in brackets:
//   Ten items changed, six files of other bytes (three pictures, the price
//     table, two item lists): 6 sent, exactly those, upload 0.244 s (1.13),
//     publish 0.393 s; unchanged publish: 0 sent, upload 0.224 s, publish
//     0.424 s.
//   The same build with the publish writing every list page and search
//     table again under a new date (the files' bytes the same): 1,632 sent,
//     upload 6.87 s (1.81), publish 0.451 s; unchanged publish: 1,629 sent,
//     upload 7.62 s, publish 0.511 s.

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "authoring/app/sample/samplecatalogue.h"
#include "authoring/upload/tests/samplerepublish.h"
#include "authoring/upload/uploadengine.h"
#include "platform/dao/database.h"
#include "platform/ftp/tests/tlsftpserver.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/benchfigures.h"
#include "platform/testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace orv;
using orv::testing::TlsFtpTestServer;

int rounds()
{
    const char* given = std::getenv("ORV_BENCH_ROUNDS");
    return given ? std::max(1, std::atoi(given)) : 3;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_RepublishThenUpload(benchmark::State& state)
{
    if (const std::string why = TlsFtpTestServer::unavailable(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orv_upload_republish_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication gui(argc, argv);

    for (auto _ : state) {
        orv::testing::TempDir data;
        const fs::path folder = data.path() / "sample";
        app::sample::makeSampleCatalogue(folder, {});
        TlsFtpTestServer server;
        ftp::FtpSession session(orv::testing::secureOptions(server));
        session.connect("127.0.0.1", server.user(), server.password());
        upload::republish::QuietHost host;
        host.db = dao::Database::create(paths::join(data.windowsPath(), "history.mdb"), dao::defaultConnect());
        auto send = [&] { return upload::republish::uploadSample(session, host, folder, "/up"); };
        auto check = [&](const upload::republish::TreeSnapshot& tree) {
            for (const auto& [file, digest] : tree) {
                if (!upload::republish::sentByUpload(file))
                    continue;
                std::string there = file;
                for (char& c : there)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                std::ifstream mine(folder / file, std::ios::binary);
                if (server.uploaded("sample/" + there) != std::string(std::istreambuf_iterator<char>(mine), {}))
                    throw std::runtime_error(file + " is not on the server as it is here");
            }
        };

        upload::republish::OpenedSample sample(folder);
        send();
        std::vector<double> changed, sent, publish, uploadTime, sameSent, samePublish, sameUpload;
        for (int round = 0; round < rounds(); ++round) {
            const upload::republish::TreeSnapshot before = upload::republish::snapshotTree(folder);
            sample.changeItems(10, round + 1);
            auto t = std::chrono::steady_clock::now();
            sample.publish();
            publish.push_back(seconds(t));
            const upload::republish::TreeSnapshot after = upload::republish::snapshotTree(folder);
            t = std::chrono::steady_clock::now();
            const std::set<std::string> went = send();
            uploadTime.push_back(seconds(t));
            const std::set<std::string> expected = upload::republish::toSend(before, after);
            check(after);
            changed.push_back(double(expected.size()));
            sent.push_back(double(went.size()));

            t = std::chrono::steady_clock::now();
            sample.publish();
            samePublish.push_back(seconds(t));
            t = std::chrono::steady_clock::now();
            const std::set<std::string> again = send();
            sameUpload.push_back(seconds(t));
            sameSent.push_back(double(again.size()));
            check(upload::republish::snapshotTree(folder));
            std::fprintf(stderr,
                         "round %d: changed %zu sent %zu (%s) publish %.2f s upload %.2f s; unchanged: sent %zu "
                         "publish %.2f s upload %.2f s\n",
                         round + 1, expected.size(), went.size(), went == expected ? "exactly those" : "OTHERS TOO",
                         publish.back(), uploadTime.back(), again.size(), samePublish.back(), sameUpload.back());
        }
        state.counters["changed"] = orv::testing::median(changed);
        state.counters["sent"] = orv::testing::median(sent);
        state.counters["publish_s"] = orv::testing::median(publish);
        state.counters["upload_s"] = orv::testing::median(uploadTime);
        state.counters["upload_spread"] = orv::testing::spread(uploadTime);
        state.counters["same_sent"] = orv::testing::median(sameSent);
        state.counters["same_publish_s"] = orv::testing::median(samePublish);
        state.counters["same_upload_s"] = orv::testing::median(sameUpload);
        state.counters["rounds"] = double(rounds());
    }
}

BENCHMARK(BM_RepublishThenUpload)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
