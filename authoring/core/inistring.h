#pragma once

#include <string>
#include <string_view>

namespace orv::core {

// One value of an INI file (Windows-form path; the file is Windows-1252, or
// UTF-8 when it begins with the UTF-8 byte-order mark).
// Section and key names compare without regard to case; the first matching
// section and key win. The value is what follows the key's "=", without the
// blanks around it and without one pair of enclosing quotes, at most 254
// characters, cut at its first NUL and without trailing blanks. Empty for a
// missing file, section or key.
std::string ReadIniString(std::string_view iniPath, std::string_view section, std::string_view key);

// The text before its first NUL character; the whole text when it has none.
std::string TrimAtNul(std::string_view text);

}  // namespace orv::core
