/*
 * Converts between UTF-8 and Windows-1252 with the Unicode code point as the common middle form.
 * Whole texts go through a loop that copies ASCII bytes directly and decodes the rest one code
 * point at a time, handing each to a writer for the target encoding. Bad input does not stop a
 * conversion: malformed UTF-8 becomes U+FFFD, and a character the code page lacks becomes '?'.
 */
#include "platform/text/codepage.h"

#include <array>

namespace orv::text {

namespace {

// Code points of the bytes 0x80..0x9F; the unassigned ones keep the C1 value.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char32_t cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return HighControls[byte - 0x80];
    // Outside 0x80..0x9F the code page agrees with Latin-1, so the byte value is already the code
    // point.
    return byte;
}

unsigned char unicodeToCp1252(char32_t cp)
{
    // Code points 0x80..0x9F must not pass straight through, because those bytes mean other
    // characters. The table search below settles them: U+0081 finds its own byte, while U+0080 is
    // not in the table and becomes '?', byte 0x80 being U+20AC.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    return '?';
}

bool inCp1252(char32_t cp)
{
    // '?' is both a real character and the mark for "not found", so it has to be accepted before
    // the conversion result can be trusted.
    return cp == '?' || unicodeToCp1252(cp) != '?';
}

char32_t nextCodePoint(std::string_view text, std::size_t& pos)
{
    // There is no bounds check here: the caller must pass a pos below text.size().
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this sequence length. It exposes overlong forms: C0 80
    // decodes to 0, which is below 0x80, and is rejected.
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // pos + extra is the index of the last byte needed. For a text ending in E2 82 that is index 2
    // of 2 bytes, so E2 yields U+FFFD, and the next call yields another for the stray 82.
    if (pos + extra >= text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            // Skipping just the lead byte keeps what follows: C3 41 gives U+FFFD and then 'A'.
            ++pos;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Surrogates (0xD800..0xDFFF) are not characters and have no valid UTF-8 form, even though
    // their bit pattern decodes.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += extra + 1;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

// The text with each character other than ASCII (a malformed sequence as
// U+FFFD) written by `put`; ASCII bytes are copied as they are.
template <class Put>
std::string recodeUtf8(std::string_view utf8, Put put)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[pos]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++pos;
            continue;
        }
        // nextCodePoint moves pos on by at least one byte, also for malformed input, which is what
        // ends this loop.
        put(out, nextCodePoint(utf8, pos));
    }
    return out;
}

}  // namespace

std::string toCp1252(std::string_view utf8)
{
    return recodeUtf8(utf8, [](std::string& out, char32_t cp) { out.push_back(static_cast<char>(unicodeToCp1252(cp))); });
}

std::string wellFormedUtf8(std::string_view utf8)
{
    return recodeUtf8(utf8, [](std::string& out, char32_t cp) { appendUtf8(out, cp); });
}

std::string fromCp1252(std::string_view bytes)
{
    std::string out;
    // A starting guess, not a limit: a byte from 0x80 up grows to two or three bytes, and the
    // string reallocates when there are many.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out.push_back(c);
        else
            appendUtf8(out, cp1252ToUnicode(b));
    }
    return out;
}

}  // namespace orv::text
