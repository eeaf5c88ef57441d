#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::text {

inline constexpr std::string_view CrLf = "\r\n";

// Splits text into lines at CR LF, CR or LF. A final line ending does not
// start an empty last line.
std::vector<std::string> splitLines(std::string_view text);

// The one line-ending writer: each line followed by CR LF.
std::string joinCrLf(const std::vector<std::string>& lines);

// A text file as other programs read it: UTF-8 lines encoded to
// Windows-1252, each ended by CR LF.
std::string encodeTextFile(const std::vector<std::string>& utf8Lines);
// The same for a page that declares UTF-8: the lines as well-formed UTF-8
// (wellFormedUtf8), each ended by CR LF.
std::string encodeUtf8TextFile(const std::vector<std::string>& utf8Lines);
// Reads such a file back: Windows-1252 bytes to UTF-8 lines, any ending.
std::vector<std::string> decodeTextFile(std::string_view bytes);

}  // namespace orv::text
