/*
 * Checks how checkCommandLine judges a program's arguments, with one table run against three kinds
 * of program. Each row goes through a helper that builds an argument vector, captures both output
 * streams and returns them with the optional exit code. No code means that the program carries on,
 * 0 that help was printed, and 2 that the command line was refused.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/commandline.h"

namespace {

// The callback for forms that a program accepts beyond its listed options. It lets the table show
// that a slash form and a single-dash form pass without being named in the options.
bool automationSwitch(std::string_view a)
{
    return a == "/Embedding" || a == "-Automation";
}

struct Outcome {
    std::optional<int> code;
    std::string out, err;
};

// Puts a program name in front, as argv[0] has it, so the rows list just what a user would type.
// For {"-x", "dir"} the checked function gets a count of 3. String streams take the place of the
// standard ones, so both texts can be compared afterwards.
Outcome check(std::vector<const char*> args, const orv::process::ProgramUsage& usage)
{
    args.insert(args.begin(), "prog");
    std::ostringstream out, err;
    Outcome o;
    o.code = orv::process::checkCommandLine(static_cast<int>(args.size()), args.data(), usage, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

}  // namespace

TEST(CommandLine, HelpUnknownOptionsAndPlainArguments)
{
    // Takes its own options and Qt's, but no plain argument at all: "file" alone is already too
    // many.
    const orv::process::ProgramUsage windowed{
        .name = "prog", .text = "usage: prog [--automation]\n", .options = {"--automation"},
        .ownOption = automationSwitch, .qtOptions = true, .maxPlain = 0};
    // Takes one or two plain arguments: an empty list is one short, and "a", "1", "2" is one over.
    // Qt options are left off, so "-platform" counts as unknown here.
    const orv::process::ProgramUsage folderTool{
        .name = "prog", .text = "usage: prog <folder> [items]\n", .minPlain = 1, .maxPlain = 2};
    // Options are looked for only ahead of the first plain argument. After "Key", the later
    // "-old.mdb" is therefore text, while "--key" in first place is still refused.
    const orv::process::ProgramUsage freeText{
        .name = "prog", .text = "usage: prog <key> [source]\n", .optionsFirst = true};

    // The usage is held by reference, so the three descriptions above must outlive the table.
    struct Row {
        const char* what;
        const orv::process::ProgramUsage& usage;
        std::vector<const char*> args;
        std::optional<int> code;
        const char* errHas;  // nullptr: nothing on the error stream
    };
    const Row rows[] = {
        {"nothing", windowed, {}, std::nullopt, nullptr},
        {"--help", folderTool, {"--help"}, 0, nullptr},
        {"-h before a bad option", folderTool, {"-h", "--bogus"}, 0, nullptr},
        {"help never taken for a folder", folderTool, {"--help", "x"}, 0, nullptr},
        {"own option", windowed, {"--automation"}, std::nullopt, nullptr},
        {"unknown long option", windowed, {"--automaton"}, 2, "unknown option '--automaton'"},
        {"unknown short option", folderTool, {"-x", "dir"}, 2, "unknown option '-x'"},
        {"own form with a slash", windowed, {"/Embedding"}, std::nullopt, nullptr},
        {"own form with a dash", windowed, {"-Automation"}, std::nullopt, nullptr},
        {"Qt option with its value", windowed, {"-platform", "offscreen", "--style=fusion", "-reverse"}, std::nullopt,
         nullptr},
        {"Qt option missing its value", windowed, {"-platform"}, 2, "needs a value"},
        {"Qt options refused by a tool", folderTool, {"-platform", "x", "dir"}, 2, "unknown option '-platform'"},
        {"plain argument where none is taken", windowed, {"file"}, 2, "too many arguments"},
        {"folder missing", folderTool, {}, 2, "an argument is missing"},
        {"too many", folderTool, {"a", "1", "2"}, 2, "too many arguments"},
        {"a lone dash is plain", folderTool, {"-"}, std::nullopt, nullptr},
        {"after -- a dash is plain", folderTool, {"--", "-odd-folder"}, std::nullopt, nullptr},
        {"free text keeps its dashes", freeText, {"Key", "my", "-", "-old.mdb"}, std::nullopt, nullptr},
        {"free text still takes --help first", freeText, {"--help"}, 0, nullptr},
        {"free text refuses an option first", freeText, {"--key", "x"}, 2, "unknown option '--key'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Outcome o = check(r.args, r.usage);
        EXPECT_EQ(o.code, r.code);
        // An empty optional does not equal 0, so rows where the program carries on take the second
        // branch along with the refused ones: neither may write to standard output.
        if (r.code == 0) {
            EXPECT_EQ(o.out, r.usage.text);
        } else {
            EXPECT_EQ(o.out, "");
        }
        // A refusal must name its cause and also point to the help. The match is on a part of the
        // text, so the rest of the wording can change without breaking the table.
        if (r.errHas) {
            EXPECT_NE(o.err.find(r.errHas), std::string::npos) << o.err;
            EXPECT_NE(o.err.find("Try 'prog --help'"), std::string::npos) << o.err;
        } else {
            EXPECT_EQ(o.err, "");
        }
    }
}
