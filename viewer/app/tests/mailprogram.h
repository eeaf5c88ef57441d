#pragma once

// A mail program of the test's own in place of the desktop's: for a scope,
// PATH holds only a folder with an xdg-email script that records the
// arguments of every run and ends with the exit code asked for, or (Missing)
// no xdg-email at all. PATH is restored at the end of the scope.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/testsupport/tempdir.h"

namespace orv::viewer::testing {

class MailProgramOnPath {
public:
    enum class Kind { Recording, Failing, Missing };

    explicit MailProgramOnPath(Kind kind)
    {
        if (const char* path = std::getenv("PATH"))
            savedPath_ = path;
        if (kind != Kind::Missing) {
            // Each argument ends in RS (036), each run in GS (035); only
            // shell built-ins, as PATH holds nothing else.
            const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\036' \"$a\"; done >> '" +
                                       record().string() + "'\nprintf '\\035' >> '" + record().string() + "'\n" +
                                       (kind == Kind::Failing ? "exit 1\n" : "exit 0\n");
            const std::filesystem::path program = dir_.write("bin/xdg-email", script);
            std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        } else {
            std::filesystem::create_directories(dir_.path() / "bin");
        }
        setenv("PATH", (dir_.path() / "bin").c_str(), 1);
    }
    ~MailProgramOnPath()
    {
        if (savedPath_)
            setenv("PATH", savedPath_->c_str(), 1);
        else
            unsetenv("PATH");
    }
    MailProgramOnPath(const MailProgramOnPath&) = delete;
    MailProgramOnPath& operator=(const MailProgramOnPath&) = delete;

    // The arguments of each run, in order.
    std::vector<std::vector<std::string>> runs() const
    {
        std::ifstream in(record(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::vector<std::string>> out;
        std::vector<std::string> run;
        std::string arg;
        for (char c : bytes) {
            if (c == '\036') {
                run.push_back(arg);
                arg.clear();
            } else if (c == '\035') {
                out.push_back(run);
                run.clear();
            } else {
                arg += c;
            }
        }
        return out;
    }

private:
    std::filesystem::path record() const { return dir_.path() / "runs"; }

    orv::testing::TempDir dir_;
    std::optional<std::string> savedPath_;
};

}  // namespace orv::viewer::testing
