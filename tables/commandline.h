#pragma once

#include <string>
#include <string_view>

namespace orv::tables {

// The two tokens of the table builder's command line: the settings key that
// locates the target database, and the optional source database whose
// keyword dictionary is copied in.
struct CommandLine {
    std::string regKeyName;
    std::string sourceDb;

    bool operator==(const CommandLine&) const = default;
};

// Splits the text after the program name.
//  1. The key name: a leading double quote is skipped, then characters are
//     taken up to the end, a blank or a double quote. It never holds a blank.
//  2. The source: from there every blank and double quote is skipped, then
//     characters are taken up to the end or the next double quote. Blanks
//     inside stay, so a path with blanks needs no quotes; text after a
//     closing quote is ignored.
CommandLine parseCommandLine(std::string_view text);

// The text after the program name as the parser expects it: the arguments
// joined by single blanks (the shell has already removed their quotes).
std::string joinArguments(int argc, const char* const* argv);

}  // namespace orv::tables
