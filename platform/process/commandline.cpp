/*
 * Decides from the arguments alone whether a program may go on or must end at once, and with which
 * exit code. One pass sorts the arguments into options and plain ones, ending early on help or on
 * the first refusal; the count of plain arguments is judged after the loop. The caller's usage
 * structure sets the rules, and nothing is kept between calls.
 */
#include "platform/process/commandline.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <string>

namespace orv::process {
namespace {

// QGuiApplication's and QApplication's own options; the first list takes a
// value (the next argument, or "=value" joined to it).
constexpr std::array<std::string_view, 14> QtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "display",  "geometry",           "title",         "name",    "style",           "stylesheet",  "session"};
constexpr std::array<std::string_view, 7> QtFlags = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability",
                                                      "qmljsdebugger"};

// "-style=x" / "--style x": the option's name without dashes and value.
std::string_view qtName(std::string_view argument)
{
    // Needs an argument of at least two characters that starts with a dash; the caller has already
    // dealt with a bare "--".
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    return argument.substr(0, argument.find('='));
}

bool contains(auto const& list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

std::optional<int> checkCommandLine(int argc, const char* const* argv, const ProgramUsage& usage, std::ostream& out,
                                    std::ostream& err)
{
    const auto refuse = [&](const std::string& why) {
        err << usage.name << ": " << why << "\nTry '" << usage.name << " --help' for more information.\n";
        return std::optional<int>(2);
    };
    int plain = 0;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool option = !optionsEnded && a.size() > 1 && a.front() == '-';
        // An option without a dash that ownOption knows is skipped before the count, so it neither
        // adds to the plain arguments nor ends the options.
        if (!option) {
            // "/Embedding": an option in the program's own form
            if (!optionsEnded && usage.ownOption && usage.ownOption(a))
                continue;
            ++plain;
            optionsEnded = optionsEnded || usage.optionsFirst;
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // The first decisive argument wins: "--help --bad" returns 0, "--bad --help" returns 2
        // when "--bad" is unknown. After "--" this line is not reached, and "--help" counts as
        // plain.
        if (a == "--help" || a == "-h" || a == "-help") {
            out << usage.text;
            return 0;
        }
        // Asked before Qt's lists, so a program's own option never swallows the argument after it.
        if (contains(usage.options, a) || (usage.ownOption && usage.ownOption(a)))
            continue;
        if (usage.qtOptions) {
            const std::string_view name = qtName(a);
            if (contains(QtFlags, name))
                continue;
            if (contains(QtOptionsWithValue, name)) {
                // For "-style fusion" the index moves past "fusion", which is then not counted as
                // plain. The value is not examined, so it may start with a dash; "-style=fusion"
                // already carries its own.
                if (a.find('=') == std::string_view::npos) {
                    if (i + 1 >= argc)
                        return refuse("option '" + std::string(a) + "' needs a value");
                    ++i;
                }
                continue;
            }
        }
        return refuse("unknown option '" + std::string(a) + "'");
    }
    if (plain < usage.minPlain)
        return refuse(usage.minPlain == 1 ? "an argument is missing" : "arguments are missing");
    // A negative maximum means no limit.
    if (usage.maxPlain >= 0 && plain > usage.maxPlain)
        return refuse("too many arguments");
    return std::nullopt;
}

std::optional<int> checkCommandLine(int argc, const char* const* argv, const ProgramUsage& usage)
{
    return checkCommandLine(argc, argv, usage, std::cout, std::cerr);
}

}  // namespace orv::process
