/*
 * Compares and converts text without regard to case, working on code points rather than bytes.
 * Both comparisons reduce characters to the same folded key, one by decoding UTF-8 as it goes, the
 * other by looking up Windows-1252 bytes in a table computed from that same folding. Their orders
 * therefore agree, and a change to the folding changes both. ASCII takes a short path that skips
 * decoding and Qt's tables.
 */
#include "platform/text/collate.h"

#include <QChar>

#include "platform/text/codepage.h"

namespace orv::text {

namespace {

inline char32_t foldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char32_t>(c + ('a' - 'A')) : c;
}

// Folded code points of the 256 Windows-1252 bytes.
struct Cp1252Folds {
    char32_t fold[256];
    Cp1252Folds()
    {
        for (int b = 0; b < 256; ++b)
            fold[b] = foldCase(cp1252ToUnicode(static_cast<unsigned char>(b)));
    }
};

const Cp1252Folds& cp1252Folds()
{
    // Built on the first call and shared afterwards; the language makes this initialisation safe
    // between threads.
    static const Cp1252Folds folds;
    return folds;
}

}  // namespace

char32_t foldCase(char32_t cp)
{
    if (cp < 0x80)
        return foldAscii(static_cast<unsigned char>(cp));
    // Folding maps one code point to one, so a sharp s does not equal "ss".
    return QChar::toCaseFolded(cp);
}

int compareNoCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        char32_t fa;
        char32_t fb;
        if (ca < 0x80) {
            fa = foldAscii(ca);
            ++i;
        } else {
            // The two indexes advance separately, since characters that fold alike may differ in
            // byte length. Malformed bytes take part as U+FFFD, so two different ones compare
            // equal.
            fa = foldCase(nextCodePoint(a, i));
        }
        if (cb < 0x80) {
            fb = foldAscii(cb);
            ++j;
        } else {
            fb = foldCase(nextCodePoint(b, j));
        }
        // The first difference decides, on folded values: "B" against "a" is 0x62 against 0x61 and
        // gives 1.
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    // With all shared characters equal, the text with something left sorts later: "ab" comes
    // before "abc".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return compareNoCase(a, b) == 0;
}

int compareNoCaseCp1252(std::string_view a, std::string_view b)
{
    const auto& folds = cp1252Folds().fold;
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t k = 0; k < n; ++k) {
        const char32_t fa = folds[static_cast<unsigned char>(a[k])];
        const char32_t fb = folds[static_cast<unsigned char>(b[k])];
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    // One byte is one character here, so the byte lengths can decide between a text and its
    // prefix.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string toUpper(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>((c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c));
            ++i;
        } else {
            // The mapping is one code point to one, but the byte length can change: U+0131 takes
            // two bytes and its upper case "I" takes one.
            appendUtf8(out, QChar::toUpper(nextCodePoint(utf8, i)));
        }
    }
    return out;
}

std::string toLower(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(foldAscii(c)));
            ++i;
        } else {
            appendUtf8(out, QChar::toLower(nextCodePoint(utf8, i)));
        }
    }
    return out;
}

}  // namespace orv::text
