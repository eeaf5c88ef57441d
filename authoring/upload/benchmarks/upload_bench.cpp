// The incremental upload against real FTP servers on loopback, beside curl
// sending the same tree to the same server.
//
// BM_UploadBesideCurl: plain FTP to the pyftpdlib test server, published
// catalogues in their real shape (category folders with small, large,
// ExtraLge and Searches, and _Release_) of 1,290 and 5,040 files. The
// anchor is curl in its plain form: one call per folder with -T "{...}"
// and --ftp-create-dirs (it makes the folders it needs, its connection
// reused within the folder), with active data connections (-P -) because
// the engine makes active ones on plain FTP. Each repetition sends both
// sides to fresh folders, in alternating order, then checks that every
// file arrived on each side with the local bytes before any time is
// counted; the engine's re-run with nothing changed follows, checked to
// send nothing. Counters: medians of the repetitions, the spread
// (slowest / fastest) and the slowest repetition of each side.
//
// ORV_BENCH_ROUNDS sets the repetitions of each benchmark (five unless
// set). Each is printed on standard error as it ends: each side's seconds
// and processor time (this process with the curl processes it waited for,
// and the server's), the engine's seconds in calls to the server with its
// longest call, and the connections waiting in TIME_WAIT at each side's
// start. With two cores allowed (taskset -c 10,11) the server runs on the
// second, the engine and curl on the first; with one, all share it.
//
// The re-run has no anchor (there is no plain form of doing nothing): it is
// printed as a time, files per second, the commands the server received
// (rerun_cmds) and the commits of the history database (rerun_commits, from
// the file's change counter).
//
// The counters also give the commands the server received per file sent:
// curl sends EPRT and STOR per file (with its logons and folders), the
// engine EPRT, STOR, RNFR and RNTO (with its one logon and its folders): it
// sends under a temporary name and renames, so a live file is never cut
// short.
//
// Each side starts (untimed) once the closed connections that wait in
// TIME_WAIT leave room for its own within 9,000: every file is a data
// connection whose port waits a minute after it closed, and when the ports
// a listening socket is given from (half the ephemeral range, about 14,100)
// are nearly all waiting, the system searches the whole range for each
// one: every file's listening socket, on both sides, then costs
// milliseconds of system time (a bind to port 0 took 0.02 ms with 18,700
// connections waiting on this machine, 1.1 ms with 19,200 and 4.7 ms with
// 19,600), and a round takes several times as long without any wait of its
// own. The count at each side's start is printed with the round.
//
// BM_UploadOverTls: the same kind of tree, smaller (one category of 20
// pictures a folder, 110 files), over TLS 1.2 to vsftpd, pure-ftpd and
// proftpd (the test servers: TLS forced for logon and data; vsftpd and
// proftpd refuse a data connection that does not resume the command
// connection's TLS session), beside curl with the same TLS settings
// (--ssl-reqd --tlsv1.2 --tls-max 1.2, passive, --cacert the same store),
// interleaved as above. Stores: the test authority alone, or the system's
// store with the test authority added (a copy of
// /etc/ssl/certs/ca-certificates.crt: what a host with a publicly trusted
// certificate, or one trusted by its fingerprint, has read).
// BM_SystemStoreBesideOneAuthority runs the engine with each store against
// one vsftpd, interleaved, for the ratio of the two.
//
// curl is far slower here, for two reasons of its library (the platform's
// libcurl 7.88, the same the engine uses) that the engine avoids:
//  - It reads the whole store again for every connection, one per file
//    (with the system store its 110 files took 84.8 s against 35.5 s with
//    one authority in the run below); the engine reads it once per logon
//    and gives it to every connection.
//  - Its loop sleeps up to a second whenever the library waits on no
//    socket. When the server's passive reply is taken in the same round in
//    which EPSV went out (over TLS it comes out of OpenSSL's buffer, which
//    poll cannot see), the library sets up the data connection but reports
//    no socket to wait on, and curl sleeps a full second before it
//    connects (its trace: "229 ...", "Connecting to ...", "ftp_perform
//    ends with SECONDARY: 0", a second, then "Trying"): for many of the
//    files, against each of the three servers. The engine
//    drives the library through its multi interface and runs the next
//    round at once when the library waits on no socket or leaves bytes in
//    the TLS buffer; no wait is longer than 20 ms.
// So the ratios against curl over TLS are mostly curl's waits; the figures
// that matter are the engine's own: the system store against one
// authority, and pure-ftpd and proftpd against vsftpd.
//
// Runs of this build (RelWithDebInfo) on the 15-core machine the developers
// share, other developers' builds and tests on the other cores (load
// average 4 to 11), each pinned with taskset; round lines on standard
// error, counters the medians, spread slowest/fastest in brackets:
//   Plain FTP, 1,290 files, the benchmark, the server and curl on one core
//     (taskset -c 10, ORV_BENCH_ROUNDS=50): engine 1.52 s (1.96), curl
//     1.39 s (1.95), ratio 1.17 (the median of the rounds' ratios). The
//     slowest round was 1.40 times the median for the engine (2.13 s) and
//     1.38 times for curl (1.91 s); the longest single call of the engine
//     to the server in all 50 rounds took 15 ms. Processor time a round:
//     the engine 0.45 s and the server 1.02 s for it, curl 0.71 s and the
//     server 0.65 s for it: on one core the server's work for the engine's
//     RNFR and RNTO (4.12 commands a file against curl's 2.24) is what
//     makes the engine the slower side. Re-run with nothing changed:
//     0.021 s (2.33), 62,000 files/s, 28 server commands, 0 commits.
//   Plain FTP, the server on a core of its own (taskset -c 10,11: the
//     benchmark and curl on 10, the server on 11), five rounds: 1,290
//     files engine 1.82 s (1.32), curl 1.53 s (1.18), ratio 1.22 (the
//     engine 0.54 s of processor time and the server 1.23 s for it, curl
//     0.75 s and the server 0.78 s); 5,040 files engine 18.4 s (2.67),
//     curl 23.9 s (4.49), ratio 1.53, a noisy run (load average 11 at its
//     start, a build on the other cores; both sides' processor time two to
//     three times the one-core run's). Neither side gains from the second
//     core: each command and reply then wakes the other core.
//   Plain FTP, 5,040 files, all on one core (taskset -c 10), five rounds:
//     engine 7.30 s (1.72), curl 6.99 s (2.20), ratio 1.00; the engine
//     2.07 s of processor time and the server 4.64 s for it, curl 4.04 s
//     and the server 2.81 s for it. Re-run: 0.069 s (2.13), 72,800
//     files/s, 103 commands, 0 commits.
//   The same benchmark with each side let start while up to 22,000 ports
//     waited (24 rounds): engine 3.68 s median, slowest 11.55 s (3.1
//     times), curl 3.13 s, slowest 14.48 s (4.6 times); the engine's time
//     was all in its calls to the server, spread over every call (the
//     longest 55 ms): the search for free ports described above, on both
//     sides alike.
//   TLS, 110 files, one authority (taskset -c 9, five rounds): vsftpd
//     engine 0.347 s (2.01), curl 35.5 s (2.20); pure-ftpd engine 0.159 s
//     (1.85), curl 45.6 s (1.14); proftpd engine 0.224 s (1.33), curl
//     32.9 s (3.46). So pure-ftpd took 0.46 and proftpd 0.65 times
//     vsftpd's time (runs one after the other, not interleaved with each
//     other). With the system store: vsftpd engine 0.329 s (1.54), curl
//     84.8 s (1.42).
//   TLS, the system store beside one authority (BM_SystemStoreBesideOne-
//     Authority, ORV_BENCH_ROUNDS=50): 110 files (taskset -c 9) 0.326 s
//     against 0.322 s, ratio 1.02, slowest rounds 0.772 s and 0.661 s (2.4
//     and 2.1 times the median); 390 files (taskset -c 12) 1.059 s against
//     1.072 s, ratio 0.99, slowest 2.39 s and 1.81 s (2.3 and 1.7 times).
//     In the slowest 390-file round the engine's own processor time rose
//     with it (1.68 s against 0.68 s in the round before, its longest call
//     to the server 11 ms): the core ran slower then; the slowest 110-file
//     rounds (a third of a second each) lost 0.1 to 0.3 s outside the
//     calls to the server (the history's commits on the shared disk) or in
//     one call (162 ms once).
//   Again after the session reads the final reply of a broken-off upload
//     (a poll of the data connection per piece of a file, a look at the
//     command connection as a TLS data connection closes), both with
//     ORV_BENCH_ROUNDS=50, taskset -c 10,11, load average 6 to 3, the
//     project's tests running on the other cores for part of it: plain
//     FTP, 1,290 files: engine 1.830 s (4.16, slowest round 5.31 s), curl
//     1.541 s (3.54, slowest 3.99 s), ratio 1.19; re-run 0.021 s, 28
//     commands, 0 commits. TLS, vsftpd, 110 files, one authority: engine
//     0.219 s (1.85, slowest 0.318 s), curl 1.480 s (2.49, slowest 3.53 s),
//     ratio 0.148. The same build before that change, in a run under
//     heavier load (load average 15 to 1.5): plain engine 1.883 s (6.11,
//     slowest 6.92 s), curl 1.517 s (4.73, slowest 5.44 s), ratio 1.14;
//     TLS engine 0.240 s (1.72, slowest 0.322 s), curl 1.477 s (1.06).
// Every file arrived on both sides with its bytes.
//
// A second benchmark runs the engine over an in-memory site with 12,500 to
// 50,000 files to show how the work per file scales, with five re-runs
// over the unchanged tree: 0.097 s, 0.201 s and 0.410 s (spread 1.03,
// 1.08, 1.07; taskset -c 9, load average 6.8).
//
// A third has another process write the catalogue while the engine sends a
// 12 MB file at 1 MB/s (BM_OtherWriterDuringUpload): its longest wait for
// a write was 22 ms (median of five; 34 ms the longest; 439 writes during
// the 10.0 s upload), where a history batch kept open across the transfer
// would hold it up for the whole file.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "authoring/upload/benchmarks/freeports.h"
#include "authoring/upload/uploadengine.h"
#include "platform/dao/database.h"
#include "platform/ftp/tests/ftpserver.h"
#include "platform/ftp/tests/tlsftpserver.h"
#include "platform/paths/paths.h"
#include "platform/dao/recordset.h"
#include "platform/testsupport/benchfigures.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/tempdir.h"

namespace {

using orv::testing::median;
using orv::testing::spread;

namespace fs = std::filesystem;
using namespace orv;

constexpr int PicturesPerFolder = 80;
constexpr int SearchPages = 8;
// The repetitions of each benchmark: ORV_BENCH_ROUNDS, 5 unless set.
int repetitions()
{
    static const int n = [] {
        const char* given = std::getenv("ORV_BENCH_ROUNDS");
        return given ? std::max(1, std::atoi(given)) : 5;
    }();
    return n;
}

// The cores of a run. With one core allowed (taskset -c 7) the engine, the
// anchor and the server share it; with two or more (taskset -c 6,7) the
// server runs on the second and the engine and the anchor on the first.
struct Cores {
    int client = -1;
    int server = -1;
};

// Read once, before the first benchmark holds the program to one core.
const Cores& allowedCores()
{
    static const Cores cores = [] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        Cores c;
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return c;
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (!CPU_ISSET(core, &allowed))
                continue;
            if (c.client < 0)
                c.client = core;
            else if (c.server < 0)
                c.server = core;
        }
        if (c.server < 0)
            c.server = c.client;
        return c;
    }();
    return cores;
}

// Holds the calling thread, and the processes it starts from now on, to
// one core.
void pinTo(int core)
{
    if (core < 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// A site that counts the time the engine spends in its calls to the server
// and the longest single call, so that a slow round tells whether one call
// or every call took the time.
struct TimedSite : upload::RemoteSite {
    explicit TimedSite(upload::RemoteSite& site) : inner(site) {}
    upload::RemoteSite& inner;
    double seconds = 0;
    double longest = 0;
    // The figures of the last engine side, kept by `keep` before a re-run.
    double calls = 0;
    double longestCall = 0;
    void reset() { seconds = longest = 0; }
    void keep()
    {
        calls = seconds;
        longestCall = longest;
    }
    template <class Call>
    auto timed(Call call)
    {
        const auto t0 = std::chrono::steady_clock::now();
        struct Count {
            TimedSite& site;
            std::chrono::steady_clock::time_point t0;
            ~Count()
            {
                const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                site.seconds += s;
                site.longest = std::max(site.longest, s);
            }
        } count{*this, t0};
        return call();
    }
    void setCurrentDirectory(const std::string& path) override
    {
        timed([&] { inner.setCurrentDirectory(path); });
    }
    void makeDirectory(const std::string& name) override
    {
        timed([&] { inner.makeDirectory(name); });
    }
    std::optional<ftp::Entry> findFile(const std::string& name) override
    {
        return timed([&] { return inner.findFile(name); });
    }
    void putFile(const std::string& localPath, const std::string& remoteName,
                 const ftp::FtpSession::SendProgress& progress = {}) override
    {
        timed([&] { inner.putFile(localPath, remoteName, progress); });
    }
    void deleteFile(const std::string& name) override
    {
        timed([&] { inner.deleteFile(name); });
    }
    std::vector<ftp::Entry> list() override
    {
        return timed([&] { return inner.list(); });
    }
    ftp::Response lastResponse() const override { return inner.lastResponse(); }
};

// The figures of the last round's sides (see interleaved): the processor
// seconds of this process with the programs it waited for, the server's,
// and the connections waiting in TIME_WAIT at the side's start.
struct SideFigures {
    double processor = 0;
    double server = 0;
    std::size_t waiting = 0;
};
struct RoundFigures {
    SideFigures engine;
    SideFigures anchor;
} roundFigures;

// Each repetition's seconds on standard error, as they come, so that a
// round far from the others is seen with its neighbours: the engine's, the
// part of them in calls to the server, the longest call and the processor
// time, then the anchor's with its processor time.
// `mine` and `other` are the figures of the two sides as timed (the engine
// and the anchor of the last round, or the other way round when the
// engine was the anchor's side).
void printRound(const char* what, int rep, double engine, const TimedSite& site, double anchor,
                const SideFigures& mine = roundFigures.engine, const SideFigures& other = roundFigures.anchor)
{
    std::fprintf(stderr,
                 "%s round %d: engine %.3f s (server calls %.3f s, longest %.1f ms, processor %.3f s, server's "
                 "%.3f s, %zu waiting), anchor %.3f s (processor %.3f s, server's %.3f s, %zu waiting)\n",
                 what, rep + 1, engine, site.calls, site.longestCall * 1000, mine.processor, mine.server,
                 mine.waiting, anchor, other.processor, other.server, other.waiting);
}

// The slowest repetition's seconds.
double slowest(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

void spit(const fs::path& p, std::size_t bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
}

// `categories` x (3 x `pictures` + 8 list pages + 2 pages) + 40 release
// files: 5 categories of 80 pictures 1,290 files, 20 categories 5,040.
void publish(const fs::path& root, int categories, int pictures = PicturesPerFolder)
{
    for (int c = 0; c < categories; ++c) {
        const fs::path cat = root / ("Cat" + std::to_string(c));
        for (int i = 0; i < pictures; ++i) {
            spit(cat / "small" / ("A" + std::to_string(i) + ".jpg"), 1500 + i);
            spit(cat / "large" / ("A" + std::to_string(i) + ".jpg"), 8000 + i);
            spit(cat / "ExtraLge" / ("A" + std::to_string(i) + ".jpg"), 16000 + i);
        }
        for (int i = 0; i < SearchPages; ++i)
            spit(cat / "Searches" / ("R" + std::to_string(i) + ".htm"), 3000 + i);
        spit(cat / "index.htm", 2000);
        spit(cat / "contacts.htm", 1000);
    }
    for (int i = 0; i < 40; ++i)
        spit(root / "_Release_" / ("r" + std::to_string(i) + ".txt"), 500 + i);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The files below a folder: lower-case relative path -> bytes.
std::map<std::string, std::string> filesBelow(const fs::path& root)
{
    std::map<std::string, std::string> out;
    if (!fs::exists(root))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        out[lower(fs::relative(entry.path(), root).string())] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

struct Host : upload::EngineHost {
    dao::Database db;
    std::string path;
    void progress(const std::string&) override {}
    void yield() override {}
    bool checkFilesOnSite() override { return false; }
    dao::Database& historyDb() override { return db; }
    std::string& currentInetPath() override { return path; }
    void message(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

// One engine run of the whole tree into <base>/<name>.
void engineRun(upload::UploadEngine& engine, Host& host, const std::string& local, const std::string& name,
               const std::string& base = "/pub")
{
    engine.ResetCopyFlags(host.db, "", 0);
    engine.EnterRemoteDirectory(base, name);
    engine.CopyFileGroup(local, "*.htm", false);
    engine.EnterRemoteDirectory(base + "/" + name, "_Release_");
    engine.CopyFileGroup(local + "_Release_/", "*.*", false);
    engine.CopyDirectoryTree(base + "/" + name, local);
    engine.DeleteRemovedFiles(base + "/" + name);
}

int runCurl(const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp("curl", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// curl, one call per folder, into `base` (an address ending in "/"), with
// the options `extra` before the files.
void curlRun(const fs::path& root, const std::string& base, const std::vector<std::string>& extra)
{
    std::map<fs::path, std::vector<std::string>> folders;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            folders[entry.path().parent_path()].push_back(entry.path().filename().string());
    for (const auto& [folder, names] : folders) {
        std::string list = "{";
        for (std::size_t i = 0; i < names.size(); ++i)
            list += (i ? "," : "") + names[i];
        list += "}";
        std::string rel = fs::relative(folder, root).string();
        rel = rel == "." ? "" : rel + "/";
        const std::string cwd = fs::current_path().string();
        fs::current_path(folder);
        std::vector<std::string> args{"curl", "-s", "-S", "--ftp-create-dirs"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"-T", list, base + rel});
        runCurl(args);
        fs::current_path(cwd);
    }
}

using orv::upload::bench::waitForFreePorts;

// One side of a repetition: its run, timed, and what is read just before
// and after it, untimed.
struct Side {
    std::function<void()> run;
    std::function<void()> before = [] {};
    std::function<void()> after = [] {};
    // The connections it leaves waiting: one a file and a few more.
    std::size_t connections = 500;
};

// Processor seconds of this process and of the programs it has run and
// waited for (curl; the servers are waited for only at their end).
double processorSeconds()
{
    auto of = [](int who) {
        rusage use{};
        getrusage(who, &use);
        return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
               double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    };
    return of(RUSAGE_SELF) + of(RUSAGE_CHILDREN);
}

// Processor seconds of the programs this process started that still run:
// the server (with the processes of its own it has waited for).
double serverProcessorSeconds()
{
    double seconds = 0;
    std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
    for (long pid = 0; children >> pid;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // The fields after the program's name, which is in brackets: state
        // is the 3rd field, utime..cstime the 14th to 17th.
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 17 && fields >> field; ++i)
            if (i >= 14)
                ticks += std::atof(field.c_str());
        seconds += ticks / double(sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

// The seconds a side takes, once (untimed) the ports the side before left
// are free; its processor seconds, the server's and the connections still
// waiting at its start into `figures`.
double timed(const Side& side, SideFigures& figures)
{
    figures.waiting = waitForFreePorts(side.connections);
    side.before();
    const double cpu0 = processorSeconds();
    const double server0 = serverProcessorSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    side.run();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    figures.processor = processorSeconds() - cpu0;
    figures.server = serverProcessorSeconds() - server0;
    side.after();
    return s;
}

// The engine's and the anchor's seconds of repetition `rep`, the two run in
// alternating order.
std::pair<double, double> interleaved(int rep, const Side& engine, const Side& anchor)
{
    if (rep % 2 == 0) {
        const double e = timed(engine, roundFigures.engine);
        return {e, timed(anchor, roundFigures.anchor)};
    }
    const double a = timed(anchor, roundFigures.anchor);
    return {timed(engine, roundFigures.engine), a};
}

void BM_UploadBesideCurl(benchmark::State& state)
{
    // The server on the engine's core, or on the next one allowed (Cores).
    const Cores& cores = allowedCores();
    orv::testing::printLoad("at the start");
    const int categories = int(state.range(0));
    testing::TempDir cat;
    testing::TempDir data;
    publish(cat.path(), categories);
    const std::map<std::string, std::string> sent = filesBelow(cat.path());
    // A data connection a file, a logon a folder for curl.
    const std::size_t connections = sent.size() + 100;
    pinTo(cores.server);
    testing::FtpTestServer server;
    pinTo(cores.client);
    fs::create_directories(server.root() / "pub");
    Host host;
    host.db = dao::Database::create(paths::join(data.windowsPath(), "cat.mdb"), dao::defaultConnect());
    ftp::FtpSession session(ftp::Options{server.port()});
    session.connect("127.0.0.1", server.setup().user, server.setup().password);
    upload::SessionSite sessionSite(session);
    TimedSite site(sessionSite);
    upload::UploadEngine engine(site, host);
    const std::string local = paths::withTrailingSeparator(cat.windowsPath());
    using clock = std::chrono::steady_clock;
    auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    for (auto _ : state) {
        std::vector<double> first, rerun, curl, ratio, engineCommands, curlCommands, rerunCommands, rerunCommits;
        for (int rep = 0; rep < repetitions(); ++rep) {
            const std::string mine = "engine" + std::to_string(rep);
            const std::string theirs = "curl" + std::to_string(rep);
            upload::CopyDirID() = rep + 1;
            // The commands the server received during each side.
            std::size_t commandsAtStart = 0;
            auto count = [&] { commandsAtStart = server.logCount("\n"); };
            auto perFile = [&](std::vector<double>& into) {
                return [&] { into.push_back(double(server.logCount("\n") - commandsAtStart) / double(sent.size())); };
            };
            const auto [engineSeconds, curlSeconds] = interleaved(
                rep,
                Side{[&] { engineRun(engine, host, local, mine); },
                     [&] {
                         count();
                         site.reset();
                     },
                     [&] {
                         perFile(engineCommands)();
                         site.keep();
                     },
                     connections},
                Side{[&] {
                         curlRun(cat.path(),
                                 "ftp://" + server.setup().user + ":" + server.setup().password + "@127.0.0.1:" +
                                     std::to_string(server.port()) + "/pub/" + theirs + "/",
                                 {"-P", "-"});
                     },
                     count, perFile(curlCommands), connections});
            // Both sides did the work: every file there, with its bytes.
            if (filesBelow(server.root() / "pub" / mine) != sent) {
                state.SkipWithError("the engine's upload is not complete");
                return;
            }
            if (filesBelow(server.root() / "pub" / theirs) != sent) {
                state.SkipWithError("curl's upload is not complete");
                return;
            }
            // The re-run over the unchanged tree: nothing to send, and
            // nothing to write to the history.
            const std::size_t before = server.logCount(" STOR ");
            const std::size_t commandsBefore = server.logCount("\n");
            const std::uint32_t commitsBefore = testing::databaseChangeCounter(data.path() / "cat.mdb");
            const auto t0 = clock::now();
            engineRun(engine, host, local, mine);
            rerun.push_back(seconds(clock::now() - t0));
            if (server.logCount(" STOR ") != before) {
                state.SkipWithError("the re-run sent files");
                return;
            }
            rerunCommands.push_back(double(server.logCount("\n") - commandsBefore));
            rerunCommits.push_back(double(testing::databaseChangeCounter(data.path() / "cat.mdb") - commitsBefore));
            printRound("plain FTP", rep, engineSeconds, site, curlSeconds);
            first.push_back(engineSeconds);
            curl.push_back(curlSeconds);
            ratio.push_back(engineSeconds / curlSeconds);
        }
        state.counters["files"] = double(sent.size());
        state.counters["first_s"] = median(first);
        state.counters["curl_s"] = median(curl);
        state.counters["rerun_s"] = median(rerun);
        state.counters["rerun_spread"] = spread(rerun);
        state.counters["rerun_files_per_s"] = double(sent.size()) / median(rerun);
        // What the re-run asked of the server (its folder changes) and the
        // history commits it made.
        state.counters["rerun_cmds"] = median(rerunCommands);
        state.counters["rerun_commits"] = median(rerunCommits);
        state.counters["ratio"] = median(ratio);
        state.counters["first_spread"] = spread(first);
        state.counters["curl_spread"] = spread(curl);
        state.counters["first_max_s"] = slowest(first);
        state.counters["curl_max_s"] = slowest(curl);
        state.counters["rounds"] = double(first.size());
        // Commands the server received per file sent (logons included).
        state.counters["engine_cmds_per_file"] = median(engineCommands);
        state.counters["curl_cmds_per_file"] = median(curlCommands);
        state.counters["core"] = cores.client;
        state.counters["server_core"] = cores.server;
    }
    orv::testing::printLoad("at the end");
}
BENCHMARK(BM_UploadBesideCurl)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A copy of the system's store with `authority` added, in `folder`: what a
// host with a publicly trusted certificate has read.
std::string systemStoreWith(const std::string& authority, const testing::TempDir& folder)
{
    std::ifstream system("/etc/ssl/certs/ca-certificates.crt");
    std::ifstream ours(authority);
    std::string text(std::istreambuf_iterator<char>(system), {});
    text.append(std::istreambuf_iterator<char>(ours), {});
    return folder.write("store.pem", text).string();
}

// The medians and spreads of two sides' seconds (<name>_s, <name>_spread)
// and the median of their ratios, repetition by repetition.
void pairCounters(benchmark::State& state, const std::string& a, const std::vector<double>& as, const std::string& b,
                  const std::vector<double>& bs)
{
    std::vector<double> ratio;
    for (std::size_t i = 0; i < as.size(); ++i)
        ratio.push_back(as[i] / bs[i]);
    state.counters[a + "_s"] = median(as);
    state.counters[a + "_spread"] = spread(as);
    state.counters[b + "_s"] = median(bs);
    state.counters[b + "_spread"] = spread(bs);
    state.counters["ratio"] = median(ratio);
}

// What an upload over TLS needs: the tree (110 files unless more categories
// are asked for), a running TLS test server, the history database and the
// system's store.
struct OverTls {
    testing::TempDir cat;
    testing::TempDir data;
    std::map<std::string, std::string> sent;
    testing::TlsFtpTestServer server;
    std::string systemStore;
    Host host;
    std::string local;

    // `categories` of 20 pictures a folder: 1 gives 110 files, 5 gives 390.
    explicit OverTls(testing::TlsFtpTestServer::Program program, int categories = 1) : server(program)
    {
        publish(cat.path(), categories, 20);
        sent = filesBelow(cat.path());
        systemStore = systemStoreWith(server.caFile(), data);
        host.db = dao::Database::create(paths::join(data.windowsPath(), "cat.mdb"), dao::defaultConnect());
        local = paths::withTrailingSeparator(cat.windowsPath());
    }
    ftp::Options options(const std::string& caFile) const
    {
        ftp::Options o;
        o.port = server.port();
        o.requireTls = true;
        o.caFile = caFile;
        return o;
    }
    bool arrived(const std::string& name) const { return filesBelow(server.uploads() / name) == sent; }
};

// The same upload over TLS to vsftpd, pure-ftpd and proftpd (the test
// servers, TLS forced, vsftpd and proftpd insisting on resumed sessions for
// data connections) beside curl with the same TLS settings (TLS 1.2,
// passive, the same trusted authorities): a smaller tree (1 category of
// 20 pictures a folder, 110 files), since curl pays a second for about
// every other file against pure-ftpd and proftpd. Arguments: the server
// (0 vsftpd, 1 pure-ftpd, 2 proftpd) and the store (0: the test authority
// alone, 1: the system's store with the test authority added, read from a
// copy as a host with a publicly trusted certificate has it read).
void BM_UploadOverTls(benchmark::State& state)
{
    using testing::TlsFtpTestServer;
    const auto program = TlsFtpTestServer::Program(state.range(0));
    const bool systemStore = state.range(1) == 1;
    if (const std::string why = TlsFtpTestServer::unavailable(program); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const Cores& cores = allowedCores();
    orv::testing::printLoad("at the start");
    pinTo(cores.server);
    OverTls run(program);
    pinTo(cores.client);
    const TlsFtpTestServer& server = run.server;
    Host& host = run.host;
    const std::string& local = run.local;
    const std::string store = systemStore ? run.systemStore : server.caFile();
    ftp::FtpSession session(run.options(store));
    session.connect("127.0.0.1", server.user(), server.password());
    upload::SessionSite sessionSite(session);
    TimedSite site(sessionSite);
    upload::UploadEngine engine(site, host);
    const std::vector<std::string> curlTls{"--ssl-reqd", "--tlsv1.2",  "--tls-max", "1.2", "--cacert",
                                           store,        "-u",         server.user() + ":" + server.password()};
    for (auto _ : state) {
        std::vector<double> first, curl;
        for (int rep = 0; rep < repetitions(); ++rep) {
            const std::string mine = "engine" + std::to_string(rep);
            const std::string theirs = "curl" + std::to_string(rep);
            upload::CopyDirID() = rep + 1;
            const auto [engineSeconds, curlSeconds] = interleaved(
                rep, Side{[&] { engineRun(engine, host, local, mine, "/up"); }, [&] { site.reset(); }, [&] { site.keep(); }},
                Side{[&] {
                    curlRun(run.cat.path(), "ftp://127.0.0.1:" + std::to_string(server.port()) + "/up/" + theirs + "/",
                            curlTls);
                }});
            if (!run.arrived(mine)) {
                state.SkipWithError("the engine's upload is not complete");
                return;
            }
            if (!run.arrived(theirs)) {
                state.SkipWithError("curl's upload is not complete");
                return;
            }
            printRound(TlsFtpTestServer::name(program), rep, engineSeconds, site, curlSeconds);
            first.push_back(engineSeconds);
            curl.push_back(curlSeconds);
        }
        const double files = double(run.sent.size());
        state.counters["files"] = files;
        pairCounters(state, "engine", first, "curl", curl);
        state.counters["engine_files_per_s"] = files / median(first);
        state.counters["curl_files_per_s"] = files / median(curl);
        state.counters["engine_max_s"] = slowest(first);
        state.counters["curl_max_s"] = slowest(curl);
        state.counters["rounds"] = double(first.size());
        state.counters["core"] = cores.client;
        state.counters["server_core"] = cores.server;
    }
    state.SetLabel(std::string(TlsFtpTestServer::name(program)) + (systemStore ? ", system store" : ", one authority"));
    orv::testing::printLoad("at the end");
}
BENCHMARK(BM_UploadOverTls)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The engine over TLS to vsftpd trusting the server through the system's
// store (a copy with the test authority added) beside the same engine
// trusting it through the test authority alone: two sessions, interleaved,
// the same tree: 110 files, and 390 (five categories) for rounds long
// enough that a hiccup of the shared disk under the history's commits does
// not double one. The goal is the system store within 1.3 times.
void BM_SystemStoreBesideOneAuthority(benchmark::State& state)
{
    using testing::TlsFtpTestServer;
    if (const std::string why = TlsFtpTestServer::unavailable(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const Cores& cores = allowedCores();
    orv::testing::printLoad("at the start");
    pinTo(cores.server);
    OverTls run(TlsFtpTestServer::Program::Vsftpd, int(state.range(0)));
    pinTo(cores.client);
    const TlsFtpTestServer& server = run.server;
    Host& host = run.host;
    const std::string& local = run.local;
    ftp::FtpSession oneSession(run.options(server.caFile()));
    ftp::FtpSession systemSession(run.options(run.systemStore));
    oneSession.connect("127.0.0.1", server.user(), server.password());
    systemSession.connect("127.0.0.1", server.user(), server.password());
    upload::SessionSite oneSessionSite(oneSession);
    upload::SessionSite systemSessionSite(systemSession);
    TimedSite oneSite(oneSessionSite);
    TimedSite systemSite(systemSessionSite);
    upload::UploadEngine one(oneSite, host);
    upload::UploadEngine withSystem(systemSite, host);
    for (auto _ : state) {
        std::vector<double> systemTimes, oneTimes;
        for (int rep = 0; rep < repetitions(); ++rep) {
            upload::CopyDirID() = rep + 1;
            const std::string a = "system" + std::to_string(rep), b = "one" + std::to_string(rep);
            const auto [systemSeconds, oneSeconds] =
                interleaved(rep,
                            Side{[&] { engineRun(withSystem, host, local, a, "/up"); }, [&] { systemSite.reset(); },
                                 [&] { systemSite.keep(); }},
                            Side{[&] { engineRun(one, host, local, b, "/up"); }, [&] { oneSite.reset(); },
                                 [&] { oneSite.keep(); }});
            if (!run.arrived(a) || !run.arrived(b)) {
                state.SkipWithError("an upload is not complete");
                return;
            }
            printRound("system store", rep, systemSeconds, systemSite, oneSeconds);
            printRound("one authority", rep, oneSeconds, oneSite, systemSeconds, roundFigures.anchor,
                       roundFigures.engine);
            systemTimes.push_back(systemSeconds);
            oneTimes.push_back(oneSeconds);
        }
        state.counters["files"] = double(run.sent.size());
        pairCounters(state, "system", systemTimes, "one", oneTimes);
        state.counters["system_max_s"] = slowest(systemTimes);
        state.counters["one_max_s"] = slowest(oneTimes);
        state.counters["rounds"] = double(systemTimes.size());
        state.counters["core"] = cores.client;
        state.counters["server_core"] = cores.server;
    }
    orv::testing::printLoad("at the end");
}
BENCHMARK(BM_SystemStoreBesideOneAuthority)->Arg(1)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Another process writing the same catalogue while the engine sends a
// 12 MB file to a server that reads 1 MB a second (pyftpdlib's throttle),
// with small files before and after it so that history rows wait to be
// written when the large file starts. The other process adds a row and
// commits, again and again, from the engine's first file to its last; its
// longest single write is the figure (other_wait_ms: the median over the
// repetitions of each repetition's longest; other_wait_max_ms: the longest
// of all). No anchor: the goal is a wait far below the transfer's time.
void BM_OtherWriterDuringUpload(benchmark::State& state)
{
    testing::TempDir cat;
    testing::TempDir data;
    for (const char* name : {"a.htm", "b.htm", "c.htm"})
        spit(cat.path() / name, 2000);
    spit(cat.path() / "d.htm", 12 * 1024 * 1024);
    for (const char* name : {"e.htm", "f.htm"})
        spit(cat.path() / name, 2000);
    testing::FtpTestServer server(testing::FtpTestServer::with([](auto& s) { s.readLimit = 1024 * 1024; }));
    fs::create_directories(server.root() / "pub");
    Host host;
    const std::string dbPath = paths::join(data.windowsPath(), "cat.mdb");
    host.db = dao::Database::create(dbPath, dao::defaultConnect());
    host.db.execute("CREATE TABLE tblOther (Id INTEGER)");
    ftp::FtpSession session(ftp::Options{server.port()});
    session.connect("127.0.0.1", server.setup().user, server.setup().password);
    upload::SessionSite site(session);
    const std::string local = paths::withTrailingSeparator(cat.windowsPath());
    using clock = std::chrono::steady_clock;
    auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    for (auto _ : state) {
        std::vector<double> longest, upload, writes;
        for (int rep = 0; rep < repetitions(); ++rep) {
            // Writes until told to stop, then reports its longest write in
            // microseconds and how many it made.
            testing::Child other([&](testing::Child& me) {
                dao::Database own = dao::Database::open(dbPath, false, false, dao::defaultConnect());
                me.report(0);
                long worst = 0;
                int made = 0;
                while (!me.receiveWithin(std::chrono::milliseconds(20))) {
                    const auto t0 = clock::now();
                    dao::Recordset rs = own.openRecordset("tblOther");
                    rs.addNew();
                    rs.setField("Id", dao::Value(std::int32_t(++made)));
                    rs.update();
                    rs.close();
                    worst = std::max(worst, long(std::chrono::duration_cast<std::chrono::microseconds>(
                                                     clock::now() - t0)
                                                     .count()));
                }
                me.report(int(worst));
                me.report(made);
            });
            if (other.receive() != 0) {
                state.SkipWithError("the other process did not start");
                return;
            }
            upload::CopyDirID() = rep + 1;
            upload::UploadEngine engine(site, host);
            const std::string name = "big" + std::to_string(rep);
            const auto t0 = clock::now();
            engine.ResetCopyFlags(host.db, "", 0);
            engine.EnterRemoteDirectory("/pub", name);
            engine.CopyFileGroup(local, "*.htm", false);
            upload.push_back(seconds(clock::now() - t0));
            other.send(1);
            longest.push_back(other.receive() / 1000.0);
            writes.push_back(other.receive());
            other.finish();
            if (filesBelow(server.root() / "pub" / name) != filesBelow(cat.path())) {
                state.SkipWithError("the upload is not complete");
                return;
            }
        }
        state.counters["upload_s"] = median(upload);
        state.counters["other_wait_ms"] = median(longest);
        state.counters["other_wait_max_ms"] = *std::max_element(longest.begin(), longest.end());
        state.counters["other_writes"] = median(writes);
    }
}
BENCHMARK(BM_OtherWriterDuringUpload)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A site that keeps what it is sent in memory: the engine's own cost.
struct MemorySite : upload::RemoteSite {
    std::string cwd = "/";
    std::map<std::string, std::size_t> files;
    void setCurrentDirectory(const std::string& path) override { cwd = path; }
    void makeDirectory(const std::string&) override {}
    std::optional<ftp::Entry> findFile(const std::string&) override { return std::nullopt; }
    void putFile(const std::string&, const std::string& remoteName, const ftp::FtpSession::SendProgress& = {}) override
    {
        files[cwd + "/" + remoteName] = 1;
    }
    void deleteFile(const std::string& name) override { files.erase(name); }
    std::vector<ftp::Entry> list() override
    {
        std::vector<ftp::Entry> out;
        const std::string prefix = cwd + "/";
        for (auto it = files.lower_bound(prefix); it != files.end() && it->first.starts_with(prefix); ++it)
            if (it->first.find('/', prefix.size()) == std::string::npos)
                out.push_back(ftp::Entry{it->first.substr(prefix.size()), ftp::Normal, std::int64_t(it->second)});
        return out;
    }
    ftp::Response lastResponse() const override { return {}; }
};

void BM_EngineInMemory(benchmark::State& state)
{
    const int n = int(state.range(0));
    testing::TempDir cat;
    testing::TempDir data;
    const int perFolder = 250;
    for (int i = 0; i < n; ++i)
        spit(cat.path() / ("F" + std::to_string(i / perFolder)) / ("f" + std::to_string(i) + ".jpg"), 10);
    Host host;
    host.db = dao::Database::create(paths::join(data.windowsPath(), "cat.mdb"), dao::defaultConnect());
    MemorySite site;
    upload::UploadEngine engine(site, host);
    const std::string local = paths::withTrailingSeparator(cat.windowsPath());
    upload::CopyDirID() = 1;
    auto run = [&] {
        engine.ResetCopyFlags(host.db, "", 0);
        engine.CopyDirectoryTree("/pub", local);
        engine.DeleteRemovedFiles("/pub");
    };
    for (auto _ : state)
        run();
    state.SetComplexityN(n);
    state.counters["files"] = double(site.files.size());
    // Re-runs with nothing changed, outside the timed loop.
    std::vector<double> rerun;
    for (int rep = 0; rep < repetitions(); ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        rerun.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["rerun_s"] = median(rerun);
    state.counters["rerun_spread"] = spread(rerun);
}
BENCHMARK(BM_EngineInMemory)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

}  // namespace
