/*
 * Maintains an HTML page that lists catalogues, one line per entry with id, quoted name, directory
 * and an optional currency. An update reads the page into entries, leaves out the one with the
 * given id, inserts the new entry when adding, and writes the whole page again. Adding an id that
 * is already listed therefore replaces its line. The reader and the writer rely on the same
 * layout, so a change to one needs the same change in the other.
 */
#include "seekmill/manulist.h"

#include <string>
#include <vector>

#include "seekmill/masterfiles.h"
#include "shared/searchdb/fileio.h"

namespace orv::seekmill {

namespace {

constexpr std::string_view PageName = "manulist.htm";

// One catalogue line, with its texts already passed through fieldText.
struct Entry {
    std::string id;
    std::string name;
    std::string directory;
    std::string currency;
};

// The field as the page can carry it.
std::string fieldText(std::string_view text, std::size_t limit)
{
    std::string out;
    // Quotes and commas delimit the fields for readField, so they are replaced here. Each
    // replacement is one byte for one byte, and the limit therefore counts the same bytes before
    // and after.
    for (char c : text)
        out.push_back(c == '"' ? '\'' : c == ',' ? ' ' : c);
    if (out.size() > limit) {
        std::size_t cut = limit;
        // Moves back over UTF-8 continuation bytes so that no character is split. With a limit of
        // 50 and a two-byte character at bytes 49 and 50, the cut moves to 49 and the character
        // goes entirely.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i]))
            return false;
    }
    return true;
}

// A field after an optional opening quote, up to a quote, a comma or the
// end; a closing quote is skipped.
std::string readField(std::string_view line, std::size_t& at)
{
    if (at < line.size() && line[at] == '"')
        ++at;
    // Leaves the position on the delimiter, or past a closing quote, so that the caller can test
    // for the comma. In 7,"Tools",tools the name is read from position 2 and leaves the position
    // at 9, on the next comma.
    const std::size_t end = std::min(line.find_first_of("\",", at), line.size());
    std::string field(line.substr(at, end - at));
    at = end;
    if (at < line.size() && line[at] == '"')
        ++at;
    return field;
}

bool parseLine(std::string_view line, const std::string& dropId, std::vector<Entry>& entries)
{
    Entry e;
    const std::size_t comma = line.find(',');
    e.id = std::string(line.substr(0, std::min(comma, line.size())));
    // The id is compared as text and before it is shortened. The dropped entry and a line without
    // a comma are both left out of the list.
    if (e.id == dropId || comma == std::string_view::npos)
        return false;
    std::size_t at = comma + 1;
    e.name = readField(line, at);
    if (at >= line.size() || line[at] != ',')
        return false;
    ++at;
    e.directory = readField(line, at);
    // The currency is optional; without it the field stays empty and the line still counts.
    if (at < line.size() && line[at] == ',') {
        ++at;
        e.currency = readField(line, at);
    }
    // Fields of a page written elsewhere are cut like added ones.
    e.id = fieldText(e.id, 10);
    e.name = fieldText(e.name, 50);
    e.directory = fieldText(e.directory, 254);
    e.currency = fieldText(e.currency, 50);
    entries.push_back(std::move(e));
    return true;
}

// Lines are taken whole however long they are.
std::vector<Entry> readPage(const std::string& text, const std::string& dropId)
{
    std::vector<Entry> entries;
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The views point into text, which has to outlive them; the entries hold copies of their
        // own.
        lines.push_back(line);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    std::size_t i = 0;
    // The opening tag must match exactly, while the closing one may be in either letter case.
    // Without an opening tag the index reaches the end and the list stays empty.
    while (i < lines.size() && lines[i] != "<BODY>")
        ++i;
    // Skips the tag line and the COUNT line after it. The count is not read; it is worked out
    // again when the page is written.
    for (i += 2; i < lines.size() && !equalsNoCase(lines[i], "</BODY>"); ++i)
        parseLine(lines[i], dropId, entries);
    return entries;
}

}  // namespace

bool UpdateCatalogueListPage(bool add, const std::filesystem::path& masterCatalogueDir, std::int32_t catalogueId,
                             std::string_view name, std::string_view directory, std::string_view currency)
{
    try {
        const std::string idText = fieldText(std::to_string(catalogueId), 10);
        const std::filesystem::path page = fileIn(masterCatalogueDir, PageName);
        std::string text;
        std::vector<Entry> entries;
        if (searchdb::readWholeFile(page, text) == searchdb::ReadStatus::Ok)
            entries = readPage(text, idText);
        if (add) {
            Entry e{idText, fieldText(name, 50), fieldText(directory, 254), fieldText(currency, 50)};
            auto it = entries.begin();
            // Goes before the first larger name, and so after equal ones. The comparison is by
            // bytes, which puts capitals before small letters, and it expects the page to be in
            // that order already.
            while (it != entries.end() && !(e.name < it->name))
                ++it;
            entries.insert(it, std::move(e));
        }
        std::string out = "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n";
        out += "COUNT = " + std::to_string(entries.size()) + "\r\n";
        for (const Entry& e : entries) {
            out += e.id + ",\"" + e.name + "\"," + e.directory;
            // An empty currency is left out together with its comma, which parseLine accepts.
            if (!e.currency.empty())
                out += "," + e.currency;
            out += "\r\n";
        }
        out += "</BODY>\r\n";
        return detail::rewriteFile(
                   page, [&](searchdb::RecordFileWriter& w) { return w.writeBytes(out); }, 1, 2) == 0;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace orv::seekmill
