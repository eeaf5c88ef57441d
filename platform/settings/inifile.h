#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::settings {

// The settings file in memory: groups of name/value pairs, in file order.
// Group and value names compare without regard to case and keep the
// spelling they were first written with.
class IniFile {
public:
    struct Entry {
        std::string name;
        std::string value;
    };
    struct Group {
        std::string name;
        std::vector<Entry> entries;
    };

    static IniFile parse(std::string_view text);
    std::string serialize() const;

    const Group* findGroup(std::string_view name) const;
    std::optional<std::string> value(std::string_view group, std::string_view name) const;
    void setValue(std::string_view group, std::string_view name, std::string_view value);
    bool removeValue(std::string_view group, std::string_view name);
    bool removeGroup(std::string_view name);
    const std::vector<Group>& groups() const { return groups_; }

private:
    Group* findGroupMutable(std::string_view name);
    std::vector<Group> groups_;
};

// Escaping used for names and values so that any text round-trips through
// one line: backslash, CR, LF, NUL, '=' (names), '[' and ']' (group names),
// and a leading ';' or '#' (a name that would read as a comment). Any other
// character after a backslash reads as itself, so files written before an
// escape was added read the same.
std::string escapeIniText(std::string_view text);
std::string unescapeIniText(std::string_view text);

}  // namespace orv::settings
