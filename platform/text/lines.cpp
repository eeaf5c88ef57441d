/*
 * Turns file bytes into UTF-8 lines and back. Reading decodes first and then splits at any line
 * ending; writing joins with CR LF first and encodes the whole text in one pass. Line endings are
 * ASCII, which the codecs pass through unchanged, so neither order disturbs them.
 */
#include "platform/text/lines.h"

#include "platform/text/codepage.h"

namespace orv::text {

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF is consumed as one ending, while each further ending makes an empty line:
            // "a\r\n\nb" gives "a", "" and "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Text after the last ending is a line of its own; "a\n" leaves nothing here, and an empty
    // text gives no lines.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string joinCrLf(const std::vector<std::string>& lines)
{
    std::string out;
    std::size_t size = 0;
    // The 2 is the CR LF that follows each line, the last one included.
    for (const auto& line : lines)
        size += line.size() + 2;
    out.reserve(size);
    for (const auto& line : lines) {
        out += line;
        out += CrLf;
    }
    return out;
}

std::string encodeTextFile(const std::vector<std::string>& utf8Lines)
{
    return toCp1252(joinCrLf(utf8Lines));
}

std::string encodeUtf8TextFile(const std::vector<std::string>& utf8Lines)
{
    return wellFormedUtf8(joinCrLf(utf8Lines));
}

std::vector<std::string> decodeTextFile(std::string_view bytes)
{
    return splitLines(fromCp1252(bytes));
}

}  // namespace orv::text
