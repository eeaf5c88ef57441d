/*
 * Takes a list page apart in two stages: the bytes into lines, then one record line into fields.
 * ReadListPage drives a single LineReader through the head, the count line, the records and the
 * closing line, in that order, since each step leaves the reader where the next one starts. The
 * field functions share only the FieldCursor that the caller passes from call to call, so fields
 * come off in the order they stand in the record.
 */
#include "shared/recordset/reader.h"

#include <algorithm>
#include <limits>

#include "platform/text/codepage.h"

namespace orv::recordset {

namespace {

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only the line is put into upper case, so `tag` must be given in upper case. The whole line has
// to match: "<body>" equals "<BODY>", one with a trailing blank does not.
bool equalsTag(std::string_view line, std::string_view tag)
{
    if (line.size() != tag.size())
        return false;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (upperAscii(line[i]) != tag[i])
            return false;
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isControl(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass as below 0x20 without
    // this cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// A decimal number as the readers take it: leading blanks, an optional sign,
// digits up to the first other character. Nothing when it does not fit 32
// bits.
std::int32_t decimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // One above the maximum is let through so that "-2147483648" still reads; the positive
        // 2147483648 is refused after the sign is applied. Leaving here also keeps a long run of
        // digits from overflowing the 64-bit value.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return 0;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(value);
}

// Step 1 of every field: over one comma or blank and the blanks after it.
void stepOverSeparator(FieldCursor& at)
{
    if (at.atEnd() || (at.line[at.pos] != ',' && at.line[at.pos] != ' '))
        return;
    ++at.pos;
    while (!at.atEnd() && at.line[at.pos] == ' ')
        ++at.pos;
}

// Up to the next comma or the end of the line; the cursor stays on the comma.
std::string_view upToComma(FieldCursor& at)
{
    const std::size_t start = at.pos;
    const std::size_t comma = at.line.find(',', start);
    at.pos = comma == std::string_view::npos ? at.line.size() : comma;
    return at.line.substr(start, at.pos - start);
}

int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    return upperAscii(c) - 'A' + 10;
}

}  // namespace

std::optional<std::string_view> LineReader::next()
{
    if (atEnd())
        return std::nullopt;
    const std::size_t start = pos_;
    std::size_t end = start;
    while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n')
        ++end;
    pos_ = end;
    if (pos_ < bytes_.size()) {
        // CR LF counts as one line end; taken singly, the LF would give an empty line after each
        // record.
        if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n')
            pos_ += 2;
        else
            ++pos_;
    }
    // A view into the bytes the reader was made with, so they must outlive it.
    return bytes_.substr(start, end - start);
}

std::optional<std::string_view> LineReader::peek() const
{
    LineReader copy = *this;
    return copy.next();
}

bool SkipToBody(LineReader& lines)
{
    while (const auto line = lines.next())
        if (equalsTag(*line, "<BODY>"))
            return true;
    return false;
}

namespace {

// The head's lines up to "<BODY>": the title line whole, and whether a line
// declares UTF-8 (a META line whose charset is UTF-8, letter case ignored).
bool readHead(LineReader& lines, std::string& title, bool& utf8)
{
    title.clear();
    utf8 = false;
    while (const auto line = lines.next()) {
        if (equalsTag(*line, "<BODY>"))
            return true;
        if (line->size() > 5 && equalsTag(line->substr(0, 5), "<META")) {
            std::string upper(*line);
            std::transform(upper.begin(), upper.end(), upper.begin(), upperAscii);
            if (const std::size_t at = upper.find("CHARSET="); at != std::string::npos) {
                std::string_view set = std::string_view(upper).substr(at + 8);
                if (!set.empty() && (set.front() == '"' || set.front() == '\''))
                    set.remove_prefix(1);
                // Each META line with a charset sets this anew, so the last one in the head
                // decides.
                utf8 = set.starts_with("UTF-8");
            }
            continue;
        }
        if (!equalsTag(*line, "<TITLE>"))
            continue;
        // Peeked at first, because a line refused as title must stay for the loop: a "<BODY>"
        // right after "<TITLE>" would otherwise be lost.
        const auto next = lines.peek();
        if (next && !next->empty() && next->front() != ' ' && next->front() != '<' && !isControl(next->front())) {
            title = std::string(*next);
            lines.next();
        }
    }
    return false;
}

// The first `n` characters of a UTF-8 text.
std::string_view firstCharacters(std::string_view utf8, std::size_t n)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < utf8.size(); ++i)
        text::nextCodePoint(utf8, pos);
    return utf8.substr(0, pos);
}

}  // namespace

bool ReadTitleAndSkipToBody(LineReader& lines, std::string& title, bool* utf8)
{
    bool declared = false;
    const bool body = readHead(lines, title, declared);
    // A UTF-8 title is cut by characters, since a cut by bytes could split one; otherwise one byte
    // is one character.
    title = std::string(declared ? firstCharacters(title, MaxTitleLength) : std::string_view(title).substr(0, MaxTitleLength));
    if (utf8)
        *utf8 = declared;
    return body;
}

std::string PageTextToCp1252(std::string_view text, bool utf8)
{
    return utf8 ? text::toCp1252(text) : std::string(text);
}

std::int32_t ReadCount(LineReader& lines)
{
    // The line is taken even when it holds no "=", so the records are read from the line after it.
    const auto line = lines.next();
    if (!line)
        return 0;
    const std::size_t equals = line->find('=');
    if (equals == std::string_view::npos)
        return 0;
    return decimal(line->substr(equals + 1));
}

std::string ReadTextField(FieldCursor& at)
{
    stepOverSeparator(at);
    if (!at.atEnd() && at.line[at.pos] == '"') {
        const std::size_t start = at.pos + 1;
        const std::size_t close = at.line.find('"', start);
        if (close == std::string_view::npos) {
            at.pos = at.line.size();
            return std::string(at.line.substr(start));
        }
        // The cursor rests on what follows the quote, and the next call steps over it: "Bolt,
        // M6",42 gives the text Bolt, M6 with its comma, then 42.
        at.pos = close + 1;
        return std::string(at.line.substr(start, close - start));
    }
    return std::string(upToComma(at));
}

std::int32_t ReadLongField(FieldCursor& at)
{
    stepOverSeparator(at);
    const std::string_view field = upToComma(at);
    // The cursor is already past the field, so the next one reads correctly after a refused
    // number.
    if (field.size() > MaxNumberLength)
        return 0;
    return decimal(field);
}

int ReadIntField(FieldCursor& at)
{
    return ReadLongField(at);
}

std::uint32_t ParseColour(std::string_view digits)
{
    std::uint32_t colour = 0;
    for (std::size_t pair = 0; pair < 3; ++pair) {
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            const std::size_t i = pair * 2 + k;
            const int digit = i < digits.size() ? hexDigit(digits[i]) : 0;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        // The first pair goes to the lowest byte: "FF8000" gives 255 + (128 << 8) + 0 = 33023, or
        // 0x0080FF.
        colour += value << (8 * pair);
    }
    return colour;
}

std::vector<std::string> ReadFields(std::string_view record)
{
    std::vector<std::string> fields;
    FieldCursor at{record};
    // Each call moves the cursor on, so the loop ends. "a,,b" gives a, an empty text and b; "a,"
    // gives a and an empty text.
    while (!at.atEnd())
        fields.push_back(ReadTextField(at));
    return fields;
}

ListPage ReadListPage(std::string_view bytes)
{
    ListPage page;
    LineReader lines(bytes);
    page.hasBody = ReadTitleAndSkipToBody(lines, page.title, &page.utf8);
    page.title = PageTextToCp1252(page.title, page.utf8);
    if (!page.hasBody) {
        page.fault = bytes.empty() ? PageFault::Empty : PageFault::NoBody;
        return page;
    }
    page.count = ReadCount(lines);
    bool ended = false;
    // Compared as signed numbers, so a negative count reads no records instead of turning into a
    // huge one.
    while (static_cast<std::int64_t>(page.records.size()) < page.count) {
        const auto line = lines.next();
        if (!line)
            break;
        if (equalsTag(*line, "</BODY>")) {
            ended = true;
            break;
        }
        page.records.emplace_back(*line);
    }
    // The structure checked: the closing line after the records, whole
    // records without control characters.
    if (!ended) {
        // Reached when the count is used up or the bytes have ended; only in the second case, or
        // when nothing follows the last record, is there no line here.
        const auto after = lines.next();
        if (!after)
            page.fault = PageFault::CutShort;
        else if (!equalsTag(*after, "</BODY>"))
            page.fault = PageFault::ExtraLines;
    }
    // Must run before the records are converted below, as the last record is compared with the raw
    // tail of the page. Bytes ending in a line end were cut between lines, so the last record is
    // whole.
    if (page.fault == PageFault::CutShort && !page.records.empty() && !bytes.empty() && bytes.back() != '\n' &&
        bytes.back() != '\r' && lines.atEnd()) {
        const std::string& last = page.records.back();
        page.lastRecordCut = bytes.size() >= last.size() &&
                             bytes.compare(bytes.size() - last.size(), last.size(), last) == 0;
    }
    // Looked for only in a page of sound structure, so an earlier fault is not replaced.
    if (page.fault == PageFault::None)
        for (std::size_t i = 0; i < page.records.size(); ++i)
            if (std::any_of(page.records[i].begin(), page.records[i].end(),
                            [](char c) { return isControl(c) && c != '\t'; })) {
                page.fault = PageFault::BadBytes;
                page.badRecord = i;
                break;
            }
    if (page.utf8)
        for (std::string& record : page.records)
            record = PageTextToCp1252(record, true);
    return page;
}

}  // namespace orv::recordset
