#include "authoring/core/inistring.h"

#include "platform/paths/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/collate.h"
#include "platform/text/lines.h"

#include <optional>
#include <vector>

namespace orv::core {

namespace {

// The longest value the reader hands back: its buffer holds 255 characters,
// the last of them the terminating NUL.
constexpr std::size_t MaxValueChars = 254;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The first `count` characters of a UTF-8 text.
std::string_view firstChars(std::string_view s, std::size_t count)
{
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < s.size(); ++n)
        text::nextCodePoint(s, pos);
    return s.substr(0, pos);
}

// The raw value of a key as the platform's reader finds it, or nothing.
std::optional<std::string> findValue(const std::vector<std::string>& lines, std::string_view section,
                                     std::string_view key)
{
    bool inSection = false;
    bool sectionSeen = false;
    for (const std::string& raw : lines) {
        const std::string_view line = trim(raw);
        if (!line.empty() && line.front() == '[') {
            if (sectionSeen)
                return std::nullopt;  // only the first matching section is read
            const std::size_t close = line.find(']');
            const std::string_view name = trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            inSection = text::equalNoCase(name, trim(section));
            sectionSeen = inSection;
            continue;
        }
        if (!inSection)
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        if (!text::equalNoCase(trim(line.substr(0, eq)), trim(key)))
            continue;
        std::string_view value = trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

}  // namespace

std::string TrimAtNul(std::string_view text)
{
    return std::string(text.substr(0, text.find('\0')));
}

std::string ReadIniString(std::string_view iniPath, std::string_view section, std::string_view key)
{
    std::vector<std::string> lines;
    try {
        const std::string bytes = paths::readFile(iniPath);
        // A file that opens with the UTF-8 mark is UTF-8; any other is Windows-1252.
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
            lines = text::splitLines(std::string_view(bytes).substr(3));
        else
            lines = text::decodeTextFile(bytes);
    } catch (const std::exception&) {
        return {};
    }
    const auto found = findValue(lines, section, key);
    if (!found || found->empty())
        return {};
    std::string value = TrimAtNul(firstChars(*found, MaxValueChars));
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return value;
}

}  // namespace orv::core
