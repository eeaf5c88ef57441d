#pragma once

#include <string>
#include <string_view>

namespace orv::text {

// The one Windows-1252 codec. In memory text is UTF-8; files that other
// programs or the viewer read are Windows-1252.

// UTF-8 to Windows-1252. A character outside the code page (or a malformed
// UTF-8 sequence) becomes '?'.
std::string toCp1252(std::string_view utf8);

// UTF-8 as it is, a malformed sequence replaced by U+FFFD: text that is
// written as UTF-8 for other programs is always well formed.
std::string wellFormedUtf8(std::string_view utf8);

// Windows-1252 to UTF-8. The five unassigned bytes (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control of the same value, so every byte round-trips.
std::string fromCp1252(std::string_view bytes);

// The Unicode code point of one Windows-1252 byte.
char32_t cp1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code point, or '?' when the code page lacks it.
unsigned char unicodeToCp1252(char32_t cp);
// True when the code point has a Windows-1252 byte.
bool inCp1252(char32_t cp);

// Decodes one UTF-8 code point at text[pos], advancing pos. A malformed
// sequence yields U+FFFD and advances one byte.
char32_t nextCodePoint(std::string_view text, std::size_t& pos);
// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace orv::text
