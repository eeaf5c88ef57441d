/*
 * Reduces blanks in spellings and reads the spelling of a keyword record in place, copying into a
 * buffer only when a blank run has to be reduced.
 */
#include "shared/searchdb/keywordtable.h"

namespace orv::searchdb {

std::string_view normaliseSpelling(std::string_view text, char* buffer)
{
    std::size_t n = 0;
    bool inBlanks = false;
    for (const char c : text) {
        if (c == ' ') {
            inBlanks = true;
            continue;
        }
        // A blank is written only once another character follows, which drops a trailing run: "
        // Oak  Table " gives " Oak Table".
        if (inBlanks)
            buffer[n++] = ' ';
        inBlanks = false;
        buffer[n++] = c;
    }
    return {buffer, n};
}

std::string normaliseSpelling(std::string_view text)
{
    // The result is never longer than the text, so this size is enough and is then shrunk.
    std::string out(text.size(), '\0');
    out.resize(normaliseSpelling(text, out.data()).size());
    return out;
}

std::string_view KeywordTable::spelling(std::size_t i, SpellingBuffer& buffer) const
{
    std::string_view field = keyWordField(i);
    // Without a NUL, find gives npos and the whole field stays.
    field = field.substr(0, field.find('\0'));
    std::size_t end = field.size();
    while (end > 0 && field[end - 1] == ' ')
        --end;
    field = field.substr(0, end);
    // Usually there is no blank run left to reduce: the field is the spelling.
    bool run = false;
    for (std::size_t k = 1; k < end && !run; ++k)
        run = field[k] == ' ' && field[k - 1] == ' ';
    if (!run)
        return field;
    return normaliseSpelling(field, buffer.data());
}

std::string KeywordTable::spelling(std::size_t i) const
{
    SpellingBuffer buffer;
    // Copied before the local buffer, which the view may point into, goes away.
    return std::string(spelling(i, buffer));
}

}  // namespace orv::searchdb
