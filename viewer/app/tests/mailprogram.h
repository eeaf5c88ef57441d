#pragma once

// A mail program of the test's own in place of the desktop's: for a scope,
// PATH holds only a folder with an xdg-email script that records the
// arguments of every run and ends with the exit code asked for, or (Missing)
// no xdg-email at all, so that a real one is not found either.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testsupport/fakeprograms.h"

namespace orv::viewer::testing {

class MailProgramOnPath {
public:
    enum class Kind { Recording, Failing, Missing };

    explicit MailProgramOnPath(Kind kind)
    {
        // Each argument ends in RS (036), each run in GS (035), as bodies
        // hold line breaks; only shell built-ins, as PATH holds nothing else.
        if (kind != Kind::Missing)
            programs_.script("xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\036' \"$a\"; done >> '" +
                                              record().string() + "'\nprintf '\\035' >> '" + record().string() +
                                              "'\n" + (kind == Kind::Failing ? "exit 1\n" : "exit 0\n"));
    }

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
    std::filesystem::path record() const { return programs_.dir().path() / "runs"; }

    orv::testing::FakePrograms programs_{orv::testing::FakePrograms::Path::Replace};
};

}  // namespace orv::viewer::testing
