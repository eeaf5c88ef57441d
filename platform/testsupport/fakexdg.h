#pragma once

// Stand-ins for the desktop's xdg tools, first on PATH while the object
// lives: an xdg-open that records the arguments of each call and opens
// nothing, and an xdg-mime that answers "query filetype" and "query
// default" from the tables a test sets.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/fakeprograms.h"

namespace orv::testing {

class FakeXdgTools {
public:
    FakeXdgTools()
    {
        dir_.write("types", "");
        dir_.write("defaults", "");
        std::filesystem::create_directories(dir_.path() / "opened");
        tools_.script("xdg-open",
                      "#!/bin/sh\n"
                      "dir=$(dirname \"$0\")\n"
                      "f=$(mktemp \"$dir/opened/.call.XXXXXX\")\n"
                      "printf '%s\\n' \"$@\" > \"$f\"\n"
                      "mv \"$f\" \"$dir/opened/call.$$\"\n");
        tools_.script("xdg-mime",
                      "#!/bin/sh\n"
                      "dir=$(dirname \"$0\")\n"
                      "printf '%s\\n' \"$*\" >> \"$dir/mime.log\"\n"
                      "[ -e \"$dir/mime.fail\" ] && exit 4\n"
                      "case \"$1 $2\" in\n"
                      "'query filetype')\n"
                      "  while IFS='|' read -r suffix type; do\n"
                      "    case \"$3\" in *\"$suffix\") printf '%s\\n' \"$type\"; exit 0;; esac\n"
                      "  done < \"$dir/types\"\n"
                      "  exit 0;;\n"
                      "'query default')\n"
                      "  while IFS='|' read -r type app; do\n"
                      "    [ \"$type\" = \"$3\" ] && { printf '%s\\n' \"$app\"; exit 0; }\n"
                      "  done < \"$dir/defaults\"\n"
                      "  exit 0;;\n"
                      "esac\n"
                      "exit 1\n");
    }

    // xdg-mime names `type` for files whose name ends in `suffix`; other
    // files get an empty answer.
    void setType(const std::string& suffix, const std::string& type) { append("types", suffix + "|" + type); }
    // xdg-mime names `application` as the default program of `type`; other
    // types get an empty answer.
    void setDefault(const std::string& type, const std::string& application)
    {
        append("defaults", type + "|" + application);
    }
    // From now on xdg-mime fails (status 4) for every question.
    void failMime() const { dir_.write("mime.fail", ""); }

    // The questions xdg-mime was asked, one line each.
    std::vector<std::string> mimeQuestions() const { return lines(dir_.path() / "mime.log"); }

    // The argument lists of the xdg-open calls so far, after waiting (at
    // most a minute, for a busy machine) until there are at least `calls`.
    std::vector<std::vector<std::string>> opened(std::size_t calls = 0) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (;;) {
            std::vector<std::vector<std::string>> out;
            for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "opened"))
                if (entry.path().filename().string().rfind("call.", 0) == 0)
                    out.push_back(lines(entry.path()));
            if (out.size() >= calls || std::chrono::steady_clock::now() > deadline)
                return out;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const std::filesystem::path& folder() const { return dir_.path(); }

private:
    void append(const std::string& table, const std::string& line) const
    {
        std::ofstream(dir_.path() / table, std::ios::app) << line << "\n";
    }
    static std::vector<std::string> lines(const std::filesystem::path& file)
    {
        std::vector<std::string> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    FakePrograms tools_;
    const TempDir& dir_ = tools_.dir();
};

}  // namespace orv::testing
