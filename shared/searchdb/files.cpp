/*
 * Forms the names of search tables and their cross-reference files, and finds a named file in a
 * directory. Both kinds of name share the part after the prefix, so a cross-reference name is
 * derived from the finished search table name and not from the noun again.
 */
#include "shared/searchdb/files.h"

#include "platform/paths/paths.h"
#include "platform/text/codepage.h"
#include "shared/searchdb/keywordtable.h"

namespace orv::searchdb {

std::string searchTableFileName(std::string_view nounSpelling)
{
    // Blank runs are reduced before blanks turn into '_': "Oak  Table " becomes "Oak Table", then
    // "oak_table".
    std::string noun = normaliseSpelling(text::toCp1252(nounSpelling));
    for (char& c : noun) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == ' ' || c == '*' || c == '/' || c == '\\' || c == ':' || c == '\0')
            c = '_';
    }
    // Cut while each character is still one byte, so no UTF-8 sequence is split.
    if (noun.size() > SearchTableNounLength)
        noun.resize(SearchTableNounLength);
    return std::string(SearchTablePrefix) + text::fromCp1252(noun) + ".tbl";
}

std::string crossReferenceFileName(CrossReference kind, std::string_view searchTableFileName)
{
    std::string_view prefix;
    switch (kind) {
    case CrossReference::AndArea: prefix = "tblxandarea"; break;
    case CrossReference::AndStyle: prefix = "tblxandstyle"; break;
    case CrossReference::AreaStyle: prefix = "tblxareastyle"; break;
    case CrossReference::StyleArea: prefix = "tblxstylearea"; break;
    }
    // The prefix is removed by length, without comparing it: "tblsearchoak.tbl" gives
    // "tblxandareaoak.tbl" for AndArea. A shorter name is kept whole.
    std::string_view rest = searchTableFileName;
    if (rest.size() >= SearchTablePrefix.size())
        rest.remove_prefix(SearchTablePrefix.size());
    return std::string(prefix) + std::string(rest);
}

std::optional<std::filesystem::path> findFile(const std::filesystem::path& directory, std::string_view name)
{
    // Checked before the join, so a refused name never becomes part of a path.
    if (!paths::isSafeComponent(name))
        return std::nullopt;
    try {
        const std::string windowsDir = paths::fromNative(std::filesystem::absolute(directory).string());
        const std::string windowsPath = paths::join(windowsDir, name);
        if (!paths::isFile(windowsPath))
            return std::nullopt;
        return std::filesystem::path(paths::toNative(windowsPath));
    } catch (const paths::PathError&) {
        // A path that cannot be formed counts as a file that is not there.
        return std::nullopt;
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
}

}  // namespace orv::searchdb
