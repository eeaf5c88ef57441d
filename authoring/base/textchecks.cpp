/*
 * Cleans, measures and splits typed texts, and refuses those that break a fixed rule. The
 * functions keep no state and walk the text byte by byte, testing for ASCII characters, so
 * multibyte UTF-8 characters pass through whole. CheckTextLength() and IsValidKeyword() show their
 * own box on refusal, IsValidFileName() only when asked.
 */
#include "authoring/base/textchecks.h"

#include "platform/ui/prompter.h"


namespace orv::core {

namespace {

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isWordBreak(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

}  // namespace

int characterCount(std::string_view text)
{
    int n = 0;
    for (const char c : text) {
        // The top two bits of a continuation byte are 10, so "é", stored as C3 A9, adds one and
        // not two.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

std::string CleanText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool atStart = true;
    // A blank is held back until a kept character follows, so blanks at the end are never written.
    // In "a \" b" the quote leaves the flag alone, and the result has one blank.
    bool blankPending = false;
    for (const char c : text) {
        // Without the cast, bytes above 127 would be negative where char is signed, and would be
        // taken for blanks.
        if (static_cast<unsigned char>(c) <= ' ') {
            if (!atStart)
                blankPending = true;
        } else if (c == '"') {
            // dropped, flags unchanged
        } else {
            if (blankPending) {
                out += ' ';
                blankPending = false;
            }
            out += c;
            atStart = false;
        }
    }
    return out;
}

std::string CleanText(std::string& text)
{
    // The string_view picks the other overload; passing text itself would call this function again
    // without end.
    text = CleanText(std::string_view(text));
    return text;
}

bool CheckTextLength(std::string& text, int maxLength)
{
    // Cleaning comes first, so dropped blanks do not use up the limit; the text stays cleaned even
    // when the result is false.
    CleanText(text);
    const int length = characterCount(text);
    if (length <= maxLength)
        return true;
    ui::msgBox("Entry Too Long at " + std::to_string(length) + " ; Max Length = " + std::to_string(maxLength) + " chars",
               ui::mb::OKOnly);
    return false;
}

int CountWords(std::string_view text)
{
    int count = 1;
    for (std::size_t i = 1; i < text.size(); ++i) {
        // Counts each step from a word to a break: "red lamp" gives 2, and "red lamp " gives 3.
        if (isWordBreak(text[i]) && !isWordBreak(text[i - 1]))
            ++count;
    }
    return count;
}

std::string GetExtension(std::string_view fileName)
{
    // The test comes before the decrement, so the unsigned index reaches 0 without wrapping round.
    for (std::size_t i = fileName.size(); i-- > 0;) {
        const char c = fileName[i];
        if (c == '.')
            return std::string(fileName.substr(i + 1));
        if (c == '\\' || c == '/')
            break;
    }
    return {};
}

std::string GetField(std::string_view text, std::string_view delimiter, int index)
{
    std::string field;
    if (delimiter.empty())
        return field;
    int counter = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, delimiter.size(), delimiter) == 0) {
            // Stops at the delimiter that ends the wanted field: in "a,b,,c" field 2 is empty and
            // field 3 is "c". A negative index matches no field.
            if (counter == index)
                break;
            ++counter;
            i += delimiter.size();
        } else {
            if (counter == index)
                field += text[i];
            ++i;
        }
    }
    return field;
}

bool IsValidFileName(std::string_view name, bool showMessage)
{
    for (const char c : name) {
        if (isAsciiLetterOrDigit(c) || c == '/' || c == '\\' || c == '-' || c == '_' || c == '.')
            continue;
        if (showMessage)
            ShowFileNameRules();
        return false;
    }
    return true;
}

void ShowFileNameRules()
{
    ui::msgBox("File and directory names should only contain \r\n"
               "a to z A to Z 0 to 9 and \\ / - _ . \r\n"
               "Spaces not allowed in names as they cause troubles on some servers",
               ui::mb::OKOnly | ui::mb::Critical, "Check for Valid File and Directory Name");
}

bool IsValidDirName(std::string_view path)
{
    // Only one separator is set aside, and only the last name is checked: for "my docs\lamps\"
    // that is "lamps", and the blank before it is not looked at.
    if (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.remove_suffix(1);
    const std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string_view::npos)
        return true;
    return IsValidFileName(path.substr(sep + 1), false);
}

bool IsValidKeyword(std::string_view text)
{
    if (text.find_first_of("()&<>") == std::string_view::npos)
        return true;
    ui::msgBox("Keywords and phrases  should not contain :-\r\n\r\n( ) < > &\r\n\r\nas these characters cause search failures",
               ui::mb::OKOnly | ui::mb::Critical, "Keywords");
    return false;
}

}  // namespace orv::core
