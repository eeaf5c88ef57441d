/*
 * Turns settings text into groups of name/value pairs and back. parse() splits the text into lines
 * and unescapes names and values after finding the raw delimiters; serialize() escapes them again,
 * so a delimiter inside a name cannot be taken for structure. Look-ups are linear and ignore case,
 * and parse() and setValue() both search before they append, which keeps one group per name and
 * one entry per name in a group. Comments and lines outside this form are dropped on parsing, so
 * they are gone after the next write.
 */
#include "platform/settings/inifile.h"

#include "platform/text/collate.h"
#include "platform/text/lines.h"

namespace orv::settings {

// The delimiters become letter codes instead of a backslash before the same character, because
// parse() searches the raw line for '=' and ']' before it unescapes. "a=b" becomes "a\eb", which
// holds no '=' to split at.
std::string escapeIniText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // A line that begins with ';' or '#' is a comment to the reader, so such
    // a first character is escaped; "\;" and "\#" read back as themselves.
    if (!text.empty() && (text.front() == ';' || text.front() == '#'))
        out += '\\';
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\0': out += "\\0"; break;
        case '=': out += "\\e"; break;
        case '[': out += "\\b"; break;
        case ']': out += "\\c"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescapeIniText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A lone backslash at the end has nothing to escape and is kept as text.
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        // Stepping past the escaped character here keeps it from being read again: in "\\e" the
        // two backslashes give one, and the 'e' is then plain text, not '='.
        switch (text[++i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case '0': out += '\0'; break;
        case 'e': out += '='; break;
        case 'b': out += '['; break;
        case 'c': out += ']'; break;
        default: out += text[i];
        }
    }
    return out;
}

// Lenient by design of its branches: nothing is reported as an error. A repeated header continues
// the earlier group, and a repeated name takes the last value but keeps its first place and
// spelling.
IniFile IniFile::parse(std::string_view text)
{
    IniFile ini;
    // Points into ini.groups_, which push_back may move; it is set again straight after each push
    // for that reason.
    Group* current = nullptr;
    for (const std::string& line : text::splitLines(text)) {
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // The last ']' closes the name, so an unescaped ']' within it survives; without any,
            // the rest of the line is the name. For "[Test\\Sub]" close is 10, the nine characters
            // from index 1 are taken, and they unescape to "Test\Sub".
            const std::size_t close = line.rfind(']');
            const std::string name = unescapeIniText(
                std::string_view(line).substr(1, close == std::string::npos ? std::string::npos : close - 1));
            current = ini.findGroupMutable(name);
            if (!current) {
                ini.groups_.push_back(Group{name, {}});
                current = &ini.groups_.back();
            }
            continue;
        }
        if (!current)
            continue;
        // The first '=' separates, since names are written with theirs escaped. Further ones
        // belong to the value: "a=b=c" gives "a" and "b=c".
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string name = unescapeIniText(std::string_view(line).substr(0, eq));
        const std::string value = unescapeIniText(std::string_view(line).substr(eq + 1));
        bool replaced = false;
        for (Entry& e : current->entries)
            if (text::equalNoCase(e.name, name)) {
                e.value = value;
                replaced = true;
                break;
            }
        if (!replaced)
            current->entries.push_back(Entry{name, value});
    }
    return ini;
}

// A group without entries still gets its header, so it exists after the next parse. The blank line
// after each group is skipped there.
std::string IniFile::serialize() const
{
    std::string out;
    for (const Group& g : groups_) {
        out += '[';
        out += escapeIniText(g.name);
        out += "]\n";
        for (const Entry& e : g.entries) {
            out += escapeIniText(e.name);
            out += '=';
            out += escapeIniText(e.value);
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

// The pointer leads into groups_ and is good only until a group is added or removed.
const IniFile::Group* IniFile::findGroup(std::string_view name) const
{
    for (const Group& g : groups_)
        if (text::equalNoCase(g.name, name))
            return &g;
    return nullptr;
}

IniFile::Group* IniFile::findGroupMutable(std::string_view name)
{
    // The cast removes only the const added on this line; the object itself is not const here.
    return const_cast<Group*>(static_cast<const IniFile*>(this)->findGroup(name));
}

std::optional<std::string> IniFile::value(std::string_view group, std::string_view name) const
{
    const Group* g = findGroup(group);
    if (!g)
        return std::nullopt;
    for (const Entry& e : g->entries)
        if (text::equalNoCase(e.name, name))
            return e.value;
    return std::nullopt;
}

void IniFile::setValue(std::string_view group, std::string_view name, std::string_view value)
{
    Group* g = findGroupMutable(group);
    if (!g) {
        groups_.push_back(Group{std::string(group), {}});
        g = &groups_.back();
    }
    for (Entry& e : g->entries)
        if (text::equalNoCase(e.name, name)) {
            e.value = std::string(value);
            return;
        }
    g->entries.push_back(Entry{std::string(name), std::string(value)});
}

// Stopping at the first match is enough because names are unique in a group, and the iterator is
// invalid after erase(). The group stays, even when this was its last entry.
bool IniFile::removeValue(std::string_view group, std::string_view name)
{
    Group* g = findGroupMutable(group);
    if (!g)
        return false;
    for (auto it = g->entries.begin(); it != g->entries.end(); ++it)
        if (text::equalNoCase(it->name, name)) {
            g->entries.erase(it);
            return true;
        }
    return false;
}

bool IniFile::removeGroup(std::string_view name)
{
    for (auto it = groups_.begin(); it != groups_.end(); ++it)
        if (text::equalNoCase(it->name, name)) {
            groups_.erase(it);
            return true;
        }
    return false;
}

}  // namespace orv::settings
