#pragma once

// Reading list pages (recordset.h has the format). Plain functions over the
// bytes of a page: find the body, read the count, take fields off each
// record. Nothing here reports an error: a page without "<BODY>" holds
// nothing, a malformed count reads as 0, a short page gives fewer records
// than its count and a malformed field gives an empty text or 0. Each caller
// decides what to say.
//
// Lines end in CR LF, LF or CR and are read whole, whatever their length.
// Texts reach callers as Windows-1252 bytes, whatever the page's own
// character set: ReadListPage turns those of a page that declares UTF-8
// (recordset.h) into Windows-1252 (a character outside the code page
// becomes '?'), and a page without the declaration is Windows-1252 already
// (published before pages were UTF-8). Callers convert them for display
// (text::fromCp1252).
//
//   const ListPage page = ReadListPage(bytes);
//   for (const std::string& record : page.records) {
//       FieldCursor at{record};
//       std::string name = ReadTextField(at);
//       std::int32_t id = ReadLongField(at);
//   }

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::recordset {

// The title is cut to this many characters (what a caption shows).
inline constexpr std::size_t MaxTitleLength = 98;
// A number field longer than this reads as 0.
inline constexpr std::size_t MaxNumberLength = 15;

// The lines of a page, one after another, each without its line end.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes) {}
    // The next line; nothing at the end of the bytes.
    std::optional<std::string_view> next();
    // The next line without taking it.
    std::optional<std::string_view> peek() const;
    bool atEnd() const { return pos_ >= bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// Takes lines up to and including one equal to "<BODY>" (letter case
// ignored). False when the bytes end first.
bool SkipToBody(LineReader& lines);
// As SkipToBody; the line after a "<TITLE>" line becomes the title when its
// first character is neither a blank, a control character nor "<" (cut to
// MaxTitleLength characters); otherwise the title stays empty. The title is
// in the page's own character set; `utf8`, when given, tells whether a line
// of the head declares UTF-8.
bool ReadTitleAndSkipToBody(LineReader& lines, std::string& title, bool* utf8 = nullptr);
// The record or title of a page in its own character set, as Windows-1252.
std::string PageTextToCp1252(std::string_view text, bool utf8);
// Takes one line and returns the decimal number after its first "=" (leading
// blanks skipped, an optional sign, reading up to the first non-digit); 0
// when the line has no "=", the bytes have ended, or the number does not fit
// 32 bits.
std::int32_t ReadCount(LineReader& lines);

// A position inside one record line.
struct FieldCursor {
    std::string_view line;
    std::size_t pos = 0;
    bool atEnd() const { return pos >= line.size(); }
};

// The next field of a record:
//  1. a comma or blank at the cursor is stepped over, with the blanks after
//     it; a comma that follows is not (two commas in a row give an empty
//     field);
//  2. a double quote starts a quoted text: everything up to the next double
//     quote (or the end of the line), the cursor after the closing quote;
//  3. otherwise everything up to the next comma or the end of the line, the
//     cursor on the comma.
// So a record's empty first field cannot be read as such, and text right
// after a closing quote is a field of its own.
std::string ReadTextField(FieldCursor& at);
// The next field as a decimal number (optional sign, leading blanks skipped,
// up to the first non-digit): a quoted or empty field reads as 0, and so
// does one longer than MaxNumberLength characters or outside 32 bits.
std::int32_t ReadLongField(FieldCursor& at);
int ReadIntField(FieldCursor& at);

// Six characters, three pairs of hexadecimal digits red, green, blue, as a
// colour value: red in bits 0-7, green 8-15, blue 16-23. Letters count from
// "A" = 10 in either case; nothing else is checked (missing characters count
// as 0).
std::uint32_t ParseColour(std::string_view digits);

// Every field of a record, as ReadTextField takes them one by one.
std::vector<std::string> ReadFields(std::string_view record);

// What the structure of a page says about the page as a whole. Every writer
// ends a page with "</BODY>" after at most COUNT records (an item page
// counts its drawings but lists none, so fewer is whole), and no record of a
// written page holds a control character other than a tab (the writer turns
// line breaks and other control characters of a text into blanks). A page
// copied or downloaded short, emptied or overwritten breaks one of these.
enum class PageFault {
    None,
    Empty,       // no bytes at all
    NoBody,      // bytes, but no "<BODY>" line: not a list page
    CutShort,    // the bytes end before the "</BODY>" line
    ExtraLines,  // the line after the COUNT-th record is not "</BODY>"
    BadBytes,    // a record holds a control character (other than a tab)
};

// A page as every reader takes it: the title (when it has one), then the
// records after the count line, at most `count` of them, ending early at a
// "</BODY>" line (letter case ignored) or the end of the bytes. A page
// without "<BODY>" or with a count of 0 or less has no records.
struct ListPage {
    bool hasBody = false;
    bool utf8 = false;  // the page declares UTF-8; title and records converted
    std::string title;
    std::int32_t count = 0;            // as the page states it
    std::vector<std::string> records;  // the record lines actually read
    PageFault fault = PageFault::None;
    // With CutShort: the last record read has no line end (the cut went
    // through it).
    bool lastRecordCut = false;
    // With BadBytes: the 0-based index of the first record that holds one.
    std::size_t badRecord = 0;
};
ListPage ReadListPage(std::string_view bytes);

}  // namespace orv::recordset
