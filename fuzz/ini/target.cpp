// Fuzz target: the settings file parser. Any text parses; what it parses to
// is stable once written: parse(serialize(x)) holds the same groups and
// entries as x.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/settings/inifile.h"

using orv::settings::IniFile;

namespace {

bool sameContent(const IniFile& a, const IniFile& b)
{
    if (a.groups().size() != b.groups().size())
        return false;
    for (std::size_t g = 0; g < a.groups().size(); ++g) {
        const auto& ga = a.groups()[g];
        const auto& gb = b.groups()[g];
        if (ga.name != gb.name || ga.entries.size() != gb.entries.size())
            return false;
        for (std::size_t e = 0; e < ga.entries.size(); ++e)
            if (ga.entries[e].name != gb.entries[e].name || ga.entries[e].value != gb.entries[e].value)
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const IniFile first = IniFile::parse(text);
    const IniFile again = IniFile::parse(first.serialize());
    if (!sameContent(first, again))
        std::abort();
    // Every entry can be found by its own names.
    for (const auto& g : first.groups())
        for (const auto& e : g.entries)
            if (!first.value(g.name, e.name))
                std::abort();
    return 0;
}
