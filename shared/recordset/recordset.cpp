/*
 * Builds the bytes of list pages, the link table and memo files, and the field texts, names and
 * paths that go into them. Fields are formed one by one, joined into a record and handed to a
 * PageWriter, which encodes each line and adds CR LF. A page takes its header first, then its
 * records, then the end line. The count is written ahead of the records, so a caller has to know
 * it beforehand.
 */
#include "shared/recordset/recordset.h"

#include <algorithm>
#include <cassert>

#include "platform/text/codepage.h"

namespace orv::recordset {

namespace {

// The text with its line breaks and other control characters (a tab
// aside) turned into blanks: a reader takes a control character in a record
// for a damaged page.
std::string oneLine(std::string_view text)
{
    std::string out(text);
    std::replace_if(
        out.begin(), out.end(),
        [](char c) {
            // Plain char may be signed; without the cast the bytes of a UTF-8 character, 0x80 and
            // up, could compare below 0x20 and be blanked.
            const auto u = static_cast<unsigned char>(c);
            return (u < 0x20 && c != '\t') || u == 0x7F;
        },
        ' ');
    return out;
}

void writeHeader(PageWriter& out, std::int64_t count, std::string_view title, bool declared)
{
    out.line("<HTML>");
    out.line("<HEAD>");
    if (declared)
        out.line(Utf8Declaration);
    if (!title.empty()) {
        out.line("<TITLE>");
        out.line(oneLine(title));
        out.line("</TITLE>");
    }
    out.line("</HEAD>");
    out.line("<BODY>");
    out.line("COUNT = " + std::to_string(count));
}

}  // namespace

std::string quotedText(std::string_view text)
{
    std::string out = oneLine(text);
    std::replace(out.begin(), out.end(), '"', '\'');
    return '"' + out + '"';
}

std::string bareNumber(std::int64_t value)
{
    return std::to_string(value);
}

std::string joinFields(const std::vector<std::string>& fields)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += fields[i];
    }
    return out;
}

std::string webPath(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

void PageWriter::line(std::string_view utf8)
{
    // The encoding is picked line by line, so bytes already written keep theirs when the writer
    // switches to UTF-8.
    bytes_ += utf8_ ? text::wellFormedUtf8(utf8) : text::toCp1252(utf8);
    bytes_ += "\r\n";
}

void WriteRecordsetHeader(PageWriter& out, std::int16_t count, std::string_view title)
{
    assert(out.size() == 0);
    out.writeUtf8();
    writeHeader(out, count, title, true);
}

void WriteRecordsetHeaderLong(PageWriter& out, std::int32_t count, std::string_view title)
{
    writeHeader(out, count, title, false);
}

void WriteRecordsetEnd(PageWriter& out)
{
    out.line("</BODY>");
}

std::string SearchesDirOf(std::int32_t pubSetId)
{
    return pubSetId == 0 ? std::string("\\Searches") : "\\Searches" + std::to_string(pubSetId);
}

std::string baseName(char letter, std::int32_t number)
{
    return letter + std::to_string(number);
}

std::string pagePath(std::string_view folder, std::string_view base)
{
    std::string out;
    if (!folder.empty()) {
        out = folder;
        out += '\\';
    }
    out += base;
    out += tree::PageExtension;
    return out;
}

}  // namespace orv::recordset
