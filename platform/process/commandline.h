#pragma once

// The project's programs' own command lines: "--help" (or "-h") prints the
// program's usage and ends it with 0; an option it does not know ends it with
// 2 and a message naming the option. Either happens before the program reads
// or writes anything (no settings, no installation, no display).
//
// An option is an argument that starts with '-' and is more than "-"; "--"
// ends the options, everything after it is a plain argument. With
// OptionsFirst the options end at the first plain argument too, for programs
// whose plain arguments are free text that may hold a '-' (ovtables joins
// them into one command line).
//
// Programs with windows also accept Qt's own options (-platform offscreen,
// -style fusion, -reverse, ...) with one or two dashes, as QApplication does;
// QApplication takes them out of the argument list itself.

#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

namespace orv::process {

struct ProgramUsage {
    std::string_view name;  // the program's name in messages: "ovmaker"
    std::string_view text;  // printed for --help, as written (ends with a newline)
    // Options the program takes, with their dashes, each without a value:
    // "--automation". Compared exactly unless the program's own rule below
    // says otherwise.
    std::vector<std::string_view> options = {};
    // For programs whose own options ignore letter case or take another
    // lead-in (ovview's "-Automation" and "/Embedding"): true when the
    // argument is one of them.
    bool (*ownOption)(std::string_view argument) = nullptr;
    bool qtOptions = false;     // a windowed program: Qt's options are accepted
    bool optionsFirst = false;  // options end at the first plain argument
    int minPlain = 0;           // plain arguments: at least ...
    int maxPlain = -1;          // ... and at most (-1: any number)
};

// Checks the arguments (argv[1..]) against the usage. Returns the exit code
// when the program must end now (0 after --help, 2 for a refused command
// line), having written the usage to out or the refusal to err; nullopt when
// the program goes on.
std::optional<int> checkCommandLine(int argc, const char* const* argv, const ProgramUsage& usage, std::ostream& out,
                                    std::ostream& err);

// The same, writing to the standard streams.
std::optional<int> checkCommandLine(int argc, const char* const* argv, const ProgramUsage& usage);

}  // namespace orv::process
