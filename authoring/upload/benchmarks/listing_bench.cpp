// What it costs to find what the server lacks: the sample catalogue
// (app::sample, ORV_BENCH_ITEMS items, 2,000 unless set) uploaded whole to
// the pyftpdlib test server (plain FTP on loopback; ORV_BENCH_SERVER=vsftpd:
// vsftpd over TLS), untimed, then uploaded again with nothing changed,
// "Check Files On Site" off and on in turn (timed, ORV_BENCH_ROUNDS rounds
// of each, five unless set), and once with the server's folder emptied
// (untimed; every file must arrive again with the local bytes). With
// ORV_BENCH_DELAY_MS the timed rounds log on through a relay that holds
// the command connection's bytes that long each way (delayrelay.py), a
// server that far away; ORV_BENCH_LOG names a file for the server's log.
//
// Each round line on standard error gives the seconds, this process's
// processor seconds, the files sent, and the commands the server received
// (all of them, and of them the listings (MLSD, or LIST where the server
// has no MLSD), SIZE and CWD), read from the server's command log. Each
// timed round starts once the connections waiting in TIME_WAIT leave room
// for 9,000 (a listing is a data connection). The counters are the medians
// of the rounds, the spread slowest/fastest.
//
// Runs of this build beside the build before (RelWithDebInfo both, the
// same source of this benchmark), interleaved, taskset -c 12,13 on the
// 15-core machine the developers share, load average 3 to 23; medians of
// the rounds, the fastest and slowest in brackets:
//   200 items (1,015 files, 57 folders), 15 rounds a side:
//     Unticked: 60 commands (no listing, 2 SIZE, 56 CWD) 0.026 s (0.024,
//       0.042); before: 271 (43 MLSD, 142 CWD) 0.085 s (0.070, 0.118).
//     Ticked: 142 commands (43 MLSD, 56 CWD) 0.065 s (0.055, 0.085);
//       before: 271, 0.086 s (0.068, 0.118).
//   2,000 items (9,001 files, 424 folders), 10 rounds a side:
//     Unticked: 428 commands (no listing, 2 SIZE, 424 CWD) 0.253 s (0.189,
//       0.313); before: 1,989 (313 MLSD, 1,050 CWD) 0.919 s (0.671, 1.022).
//     Ticked: 1,050 commands (313 MLSD, 424 CWD) 0.570 s (0.447, 0.823);
//       before: 1,989, 0.829 s (0.651, 1.000).
//   The folder emptied: every file sent again with the local bytes (one
//     listing, of the top folder), both builds.
//   vsftpd over TLS, 200 items, ORV_BENCH_DELAY_MS=50 (a round trip 100
//     ms), one round a run, three runs a side: unticked 6.15 s (6.14,
//     6.19; 60 commands), before 25.9 s (25.8, 26.1; 231); ticked 17.2 s
//     (17.2, 17.2; 146), before 25.5 s (25.5, 25.6; 228).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "authoring/app/sample/samplecatalogue.h"
#include "authoring/upload/benchmarks/freeports.h"
#include "authoring/upload/tests/samplerepublish.h"
#include "authoring/upload/uploadengine.h"
#include "platform/dao/database.h"
#include "authoring/upload/tests/tlsoptions.h"
#include "platform/ftp/tests/ftpserver.h"
#include "platform/ftp/tests/tlsftpserver.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/benchfigures.h"
#include "platform/testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace orv;
using orv::testing::FtpTestServer;

int items()
{
    const char* given = std::getenv("ORV_BENCH_ITEMS");
    return given ? std::max(1, std::atoi(given)) : 2000;
}

int rounds()
{
    const char* given = std::getenv("ORV_BENCH_ROUNDS");
    return given ? std::max(1, std::atoi(given)) : 5;
}

double processorSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

using orv::upload::bench::waitForFreePorts;

// The upload window's part with "Check Files On Site" as set.
struct Host : upload::republish::QuietHost {
    bool ticked = false;
    bool checkFilesOnSite() override { return ticked; }
};

// The commands in the server's log since `from` (a length of it): the
// pyftpdlib test server's lines ("plain CWD /up"), or vsftpd's ("FTP
// command: Client "127.0.0.1", "CWD /up""). Listings are MLSD, or LIST
// where the server has no MLSD (vsftpd).
struct Commands {
    std::size_t all = 0, mlsd = 0, size = 0, cwd = 0;
};
Commands commandsSince(const std::string& log, std::size_t from)
{
    Commands c;
    std::istringstream lines(log.substr(from));
    for (std::string line; std::getline(lines, line);) {
        std::string command;
        if (line.rfind("plain ", 0) == 0) {
            command = line.substr(6);
        } else if (const std::size_t at = line.find("FTP command: Client \""); at != std::string::npos) {
            const std::size_t open = line.find(", \"", at);
            if (open == std::string::npos)
                continue;
            command = line.substr(open + 3);
        } else {
            continue;
        }
        ++c.all;
        c.mlsd += command.rfind("MLSD", 0) == 0 || command.rfind("LIST", 0) == 0;
        c.size += command.rfind("SIZE", 0) == 0;
        c.cwd += command.rfind("CWD", 0) == 0;
    }
    return c;
}

// ORV_BENCH_SERVER=vsftpd: the rounds go to vsftpd over TLS instead.
bool toVsftpd()
{
    const char* given = std::getenv("ORV_BENCH_SERVER");
    return given && std::string(given) == "vsftpd";
}

// ORV_BENCH_DELAY_MS: the timed rounds log on through a relay on loopback
// that holds every chunk of the command connection this many milliseconds
// in each direction (delayrelay.py; a round trip costs it twice); 0, the
// default, for none. The data connections go straight to the server.
int delayMs()
{
    const char* given = std::getenv("ORV_BENCH_DELAY_MS");
    return given ? std::max(0, std::atoi(given)) : 0;
}

// The relay to `port`, run by the system's Python until this process ends.
struct DelayRelay {
    pid_t pid = -1;
    int port = 0;
    DelayRelay(int target, int ms)
    {
        int out[2];
        if (::pipe(out) != 0)
            throw std::runtime_error("no pipe for the relay");
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            const std::string t = std::to_string(target), d = std::to_string(ms);
            ::execlp("python3", "python3", ORV_DELAY_RELAY_SCRIPT, t.c_str(), d.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        port = std::atoi(line.c_str());
        if (pid < 0 || port <= 0)
            throw std::runtime_error("the delay relay did not start");
        std::fprintf(stderr, "command connection through a relay holding each chunk %d ms each way\n", ms);
    }
    ~DelayRelay()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The server the rounds go to: the pyftpdlib test server, or vsftpd; its
// folder "/up" on disk, its log, and a logged-on session.
struct Server {
    std::unique_ptr<FtpTestServer> plain;
    std::unique_ptr<orv::testing::TlsFtpTestServer> tls;
    Server()
    {
        if (toVsftpd()) {
            if (const std::string why = orv::testing::TlsFtpTestServer::unavailable(); !why.empty())
                throw std::runtime_error(why);
            tls = std::make_unique<orv::testing::TlsFtpTestServer>();
        } else {
            plain = std::make_unique<FtpTestServer>();
            fs::create_directories(plain->root() / "up");
        }
    }
    fs::path up() const { return tls ? tls->uploads() : plain->root() / "up"; }
    std::string log() const { return tls ? tls->log() : plain->log(); }
    int port() const { return tls ? tls->port() : plain->port(); }
    // A session logged on at `via` (a relay's port), or at the server's.
    std::unique_ptr<ftp::FtpSession> logOn(int via = 0) const
    {
        ftp::Options options;
        if (tls)
            options = orv::testing::secureOptions(*tls);
        options.port = via > 0 ? via : port();
        auto session = std::make_unique<ftp::FtpSession>(options);
        session->connect("127.0.0.1", tls ? tls->user() : plain->setup().user,
                         tls ? tls->password() : plain->setup().password);
        return session;
    }
};

void BM_UnchangedUploadWithListings(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orv_upload_listing_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication gui(argc, argv);

    for (auto _ : state) {
        orv::testing::TempDir data;
        const fs::path folder = data.path() / "sample";
        app::sample::SampleShape shape;
        shape.items = items();
        app::sample::makeSampleCatalogue(folder, shape);
        Server server;
        std::unique_ptr<ftp::FtpSession> logon = server.logOn();
        ftp::FtpSession* session = logon.get();
        Host host;
        host.db = dao::Database::create(paths::join(data.windowsPath(), "history.mdb"), dao::defaultConnect());
        auto send = [&] { return upload::republish::uploadSample(*session, host, folder, "/up"); };

        waitForFreePorts(2000);
        const std::set<std::string> whole = send();
        std::fprintf(stderr, "whole upload: %zu files sent\n", whole.size());

        // The server's folder emptied, itself kept: every file again.
        for (const fs::directory_entry& entry : fs::directory_iterator(server.up() / "sample"))
            fs::remove_all(entry.path());
        waitForFreePorts(2000);
        std::size_t logged = server.log().size();
        const std::set<std::string> again = send();
        const Commands emptied = commandsSince(server.log(), logged);
        std::size_t missing = 0;
        for (const std::string& file : whole) {
            std::string there = file;
            for (char& c : there)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            std::ifstream mine(folder / file, std::ios::binary), theirs(server.up() / "sample" / there,
                                                                        std::ios::binary);
            if (!theirs || std::string(std::istreambuf_iterator<char>(mine), {}) !=
                               std::string(std::istreambuf_iterator<char>(theirs), {}))
                ++missing;
        }
        std::fprintf(stderr, "emptied folder: %zu files sent, %zu of %zu not on the server with the local bytes, "
                             "%zu commands (%zu MLSD)\n",
                     again.size(), missing, whole.size(), emptied.all, emptied.mlsd);
        if (missing > 0) {
            // The engine before lists nothing: the emptied folder's own files
            // stay missing. Put them there for the timed rounds.
            host.db.execute("DROP TABLE tblCopiedFileDates");
            send();
        }

        std::unique_ptr<DelayRelay> relay;
        std::unique_ptr<ftp::FtpSession> relayed;
        if (delayMs() > 0) {
            relay = std::make_unique<DelayRelay>(server.port(), delayMs());
            relayed = server.logOn(relay->port);
            session = relayed.get();
        }
        std::vector<double> seconds[2], cpu[2], all[2], mlsd[2], size[2];
        for (int round = 0; round < rounds(); ++round)
            for (int ticked = 0; ticked < 2; ++ticked) {
                host.ticked = ticked != 0;
                const std::size_t waiting = waitForFreePorts(500);
                logged = server.log().size();
                const double cpuBefore = processorSeconds();
                const auto t = std::chrono::steady_clock::now();
                const std::set<std::string> sent = send();
                const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
                const double used = processorSeconds() - cpuBefore;
                const Commands c = commandsSince(server.log(), logged);
                if (!sent.empty())
                    throw std::runtime_error("an unchanged upload sent files");
                seconds[ticked].push_back(took);
                cpu[ticked].push_back(used);
                all[ticked].push_back(double(c.all));
                mlsd[ticked].push_back(double(c.mlsd));
                size[ticked].push_back(double(c.size));
                std::fprintf(stderr,
                             "round %d %s: %.3f s, %.3f s processor, 0 sent, %zu commands (%zu MLSD, %zu SIZE, %zu "
                             "CWD, the listings MLSD or LIST), %zu connections waiting at the start\n",
                             round + 1, ticked ? "ticked  " : "unticked", took, used, c.all, c.mlsd, c.size, c.cwd,
                             waiting);
            }
        if (const char* keep = std::getenv("ORV_BENCH_LOG")) {
            std::ofstream(keep, std::ios::binary) << server.log();
            std::ofstream(std::string(keep) + ".tree") << [&] {
                std::string tree;
                for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
                    tree += e.path().lexically_relative(folder).generic_string() + (e.is_directory() ? "/\n" : "\n");
                return tree;
            }();
        }
        state.counters["files"] = double(whole.size());
        state.counters["items"] = double(items());
        state.counters["emptied_missing"] = double(missing);
        const char* names[2] = {"unticked", "ticked"};
        for (int ticked = 0; ticked < 2; ++ticked) {
            const std::string n = names[ticked];
            state.counters[n + "_s"] = orv::testing::median(seconds[ticked]);
            state.counters[n + "_spread"] = orv::testing::spread(seconds[ticked]);
            state.counters[n + "_cpu_s"] = orv::testing::median(cpu[ticked]);
            state.counters[n + "_cmds"] = orv::testing::median(all[ticked]);
            state.counters[n + "_mlsd"] = orv::testing::median(mlsd[ticked]);
            state.counters[n + "_size"] = orv::testing::median(size[ticked]);
        }
        state.counters["rounds"] = double(rounds());
    }
}

BENCHMARK(BM_UnchangedUploadWithListings)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
