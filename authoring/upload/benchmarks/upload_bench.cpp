// The incremental upload against a real FTP server on loopback (the
// pyftpdlib test server): a published catalogue of 5,000 files in its real
// shape (category folders with small, large, ExtraLge and Searches, and
// _Release_), a first upload and a re-run with nothing changed, beside the
// curl program sending the same tree to the same server in the same run (one
// curl per folder with -T "{...}", its connection reused for the folder).
// A second benchmark runs the engine over an in-memory site with 12,500 to
// 50,000 files to show how the work per file scales.
//
// One run on the development machine (8 cores, load average about 22 from
// other builds, RelWithDebInfo; curl with --ftp-method nocwd): first upload
// 5,040 STOR in 146 s against curl's 5,040 STOR in 271 s, ratio 0.54 (aim
// 1.5); the re-run sends nothing (0 STOR) in 2.6 s, ratio 0.0096. Every file
// goes up under a temporary name and is renamed, and the history row of each
// file sent is committed (one synced write) before the next file starts.
// In memory, wall and CPU time: 12,500 files 125 s / 17.9 s, 25,000
// 189 s / 29.6 s, 50,000 365 s / 55.7 s; linear (RMS 8 %), the wall time
// being the synced commit per file sent.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "authoring/upload/uploadengine.h"
#include "platform/dao/database.h"
#include "platform/ftp/tests/ftpserver.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace orv;

constexpr int Categories = 20;
constexpr int PicturesPerFolder = 80;
constexpr int SearchPages = 8;

void spit(const fs::path& p, std::size_t bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
}

// 20 categories x (3 x 80 pictures + 8 list pages + 2 pages) + 40 release
// files = 5,000 files.
void publish(const fs::path& root)
{
    for (int c = 0; c < Categories; ++c) {
        const fs::path cat = root / ("Cat" + std::to_string(c));
        for (int i = 0; i < PicturesPerFolder; ++i) {
            spit(cat / "small" / ("A" + std::to_string(i) + ".jpg"), 1500);
            spit(cat / "large" / ("A" + std::to_string(i) + ".jpg"), 8000);
            spit(cat / "ExtraLge" / ("A" + std::to_string(i) + ".jpg"), 16000);
        }
        for (int i = 0; i < SearchPages; ++i)
            spit(cat / "Searches" / ("R" + std::to_string(i) + ".htm"), 3000);
        spit(cat / "index.htm", 2000);
        spit(cat / "contacts.htm", 1000);
    }
    for (int i = 0; i < 40; ++i)
        spit(root / "_Release_" / ("r" + std::to_string(i) + ".txt"), 500);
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

// One engine run of the whole tree into /pub/<name>.
void engineRun(upload::UploadEngine& engine, Host& host, const std::string& local, const std::string& name)
{
    engine.ResetCopyFlags(host.db, "", 0);
    engine.EnterRemoteDirectory("/pub", name);
    engine.CopyFileGroup(local, "*.htm", false);
    engine.EnterRemoteDirectory("/pub/" + name, "_Release_");
    engine.CopyFileGroup(local + "_Release_/", "*.*", false);
    engine.CopyDirectoryTree("/pub/" + name, local);
    engine.DeleteRemovedFiles();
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

// curl, one call per folder, into /pub/curl.
void curlRun(const fs::path& root, const testing::FtpTestServer& server)
{
    const std::string base = "ftp://" + server.setup().user + ":" + server.setup().password +
                             "@127.0.0.1:" + std::to_string(server.port()) + "/pub/curl/";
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
        runCurl({"curl", "-s", "--ftp-create-dirs", "--ftp-method", "nocwd", "-T", list, base + rel});
        fs::current_path(cwd);
    }
}

void BM_UploadBesideCurl(benchmark::State& state)
{
    testing::TempDir cat;
    testing::TempDir data;
    publish(cat.path());
    testing::FtpTestServer server;
    fs::create_directories(server.root() / "pub");
    Host host;
    host.db = dao::Database::create(paths::join(data.windowsPath(), "cat.mdb"), dao::defaultConnect());
    ftp::FtpSession session(ftp::Options{server.port()});
    session.connect("127.0.0.1", server.setup().user, server.setup().password);
    upload::SessionSite site(session);
    upload::UploadEngine engine(site, host);
    const std::string local = paths::withTrailingSeparator(cat.windowsPath());
    upload::CopyDirID() = 1;
    using clock = std::chrono::steady_clock;
    auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    for (auto _ : state) {
        const std::size_t s0 = server.logCount(" STOR ");
        auto t0 = clock::now();
        engineRun(engine, host, local, "engine");
        const double first = seconds(clock::now() - t0);
        const std::size_t s1 = server.logCount(" STOR ");
        t0 = clock::now();
        engineRun(engine, host, local, "engine");
        const double again = seconds(clock::now() - t0);
        const std::size_t s2 = server.logCount(" STOR ");
        t0 = clock::now();
        curlRun(cat.path(), server);
        const double curl = seconds(clock::now() - t0);
        const std::size_t s3 = server.logCount(" STOR ");
        state.counters["first_s"] = first;
        state.counters["rerun_s"] = again;
        state.counters["curl_s"] = curl;
        state.counters["first_STOR"] = double(s1 - s0);
        state.counters["rerun_STOR"] = double(s2 - s1);
        state.counters["curl_STOR"] = double(s3 - s2);
        state.counters["first_ratio"] = first / curl;
        state.counters["rerun_ratio"] = again / curl;
    }
}
BENCHMARK(BM_UploadBesideCurl)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A site that keeps what it is sent in memory: the engine's own cost.
struct MemorySite : upload::RemoteSite {
    std::string cwd = "/";
    std::map<std::string, std::size_t> files;
    void setCurrentDirectory(const std::string& path) override { cwd = path; }
    void makeDirectory(const std::string&) override {}
    std::optional<ftp::Entry> findFile(const std::string&) override { return std::nullopt; }
    void putFile(const std::string&, const std::string& remoteName) override { files[cwd + "/" + remoteName] = 1; }
    void deleteFile(const std::string& name) override { files.erase(name); }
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
    for (auto _ : state) {
        engine.ResetCopyFlags(host.db, "", 0);
        engine.CopyDirectoryTree("/pub", local);
        engine.DeleteRemovedFiles();
    }
    state.SetComplexityN(n);
    state.counters["files"] = double(site.files.size());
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
