/*
 * Joins the program's arguments into one text and splits such a text into a key name and a source
 * path, with one index moving forward through both.
 */
#include "tables/commandline.h"

namespace orv::tables {

CommandLine parseCommandLine(std::string_view text)
{
    CommandLine line;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '"')
        ++i;
    while (i < text.size() && text[i] != ' ' && text[i] != '"')
        line.regKeyName += text[i++];

    while (i < text.size() && (text[i] == ' ' || text[i] == '"'))
        ++i;
    while (i < text.size() && text[i] != '"')
        line.sourceDb += text[i++];
    // A text holding only a key name leaves sourceDb empty.
    return line;
}

std::string joinArguments(int argc, const char* const* argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

}  // namespace orv::tables
