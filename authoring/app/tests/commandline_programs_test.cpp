// Every program of the project, started for real: "--help" prints its usage
// and ends with 0, an unknown option ends with 2 and names the option; both
// without writing anything (no settings file, no installation, no file
// named after the argument), whatever the home folder and with no display.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

std::string slurp(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program with the arguments in `home` as its working, home, config
// and data folder, with no display and no settings file of the caller's.
Outcome run(const std::string& program, const std::vector<std::string>& args, const fs::path& home,
        const fs::path& outputs)
{
    const fs::path out = outputs / "out", err = outputs / "err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::chdir(home.c_str());
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                        "XDG_DATA_HOME=" + (home / "data").string(),
                                        "XDG_RUNTIME_DIR=" + (home / "run").string(),
                                        "ORVANTA_SETTINGS=" + (home / "settings.ini").string(), "PATH=/usr/bin:/bin"};
        std::vector<char*> envp, argv;
        for (auto& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string name = program;
        argv.push_back(name.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

std::vector<std::string> entriesBelow(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(e.path(), folder).string());
    return names;
}

}  // namespace

TEST(ProgramCommandLines, HelpPrintsUsageAndUnknownOptionsAreRefusedWritingNothing)
{
    struct Program {
        const char* name;
        std::string path;
    };
    const Program programs[] = {
        {"ovmaker", OVMAKER_PATH},
        {"ovview", OVVIEW_PATH},
        {"ovtables", OVTABLES_PATH},
        {"orv_prepare_installation", PREPARE_PATH},
        {"orv_make_sample", MAKE_SAMPLE_PATH},
        {"orv_makeblank", MAKEBLANK_PATH},
        {"orv_shots", SHOTS_PATH},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        orv::testing::TempDir home, outputs;
        for (const char* help : {"--help", "-h"}) {
            const Outcome r = run(p.path, {help}, home.path(), outputs.path());
            EXPECT_EQ(r.exitCode, 0) << help << "\n" << r.err;
            EXPECT_EQ(r.out.rfind(std::string("usage: ") + p.name, 0), 0u) << r.out;
            EXPECT_EQ(r.err, "");
        }
        const Outcome bad = run(p.path, {"--no-such-option"}, home.path(), outputs.path());
        EXPECT_EQ(bad.exitCode, 2) << bad.err;
        EXPECT_NE(bad.err.find(std::string(p.name) + ": unknown option '--no-such-option'"), std::string::npos)
            << bad.err;
        EXPECT_EQ(bad.out, "");
        EXPECT_EQ(entriesBelow(home.path()), std::vector<std::string>{}) << "the program wrote into its home";
    }
}
