#pragma once

// List pages: the plain text files of the Publishing Recordset that ovmaker
// writes under a catalogue's Searches folder and ovview reads back. The
// format lives here once; authoring/publishing writes it, the viewer reads it
// through reader.h.
//
// A list page is a sequence of lines, each ended by CR LF, in UTF-8:
//
//     <HTML>
//     <HEAD>
//     <META http-equiv="Content-Type" content="text/html; charset=utf-8">
//     <TITLE>        (these three lines only when the title is not empty)
//     title text
//     </TITLE>
//     </HEAD>
//     <BODY>
//     COUNT = n
//     n records, one per line
//     </BODY>
//
// Nothing follows "</BODY>". Pages published before the META line (the
// Utf8Declaration) are Windows-1252, and a reader takes a page without it
// so. tblRangeLinkById.tbl has the same lines without the META line and is
// Windows-1252, as the memo files are.
//
// A record is fields joined by single commas. The field forms:
//   quoted text   "text"   names, descriptions, contact lines
//   bare number   12       ids; an empty database value gives an empty field
//   bare word     oak      kind letters, file references, paths, colours
//   empty                  nothing between two commas
//
// Invariants:
//  (1) A record is one line, written whole however long it is.
//  (2) A quoted text reads back as one field: the writer turns every double
//      quote into ' and every CR, LF and other control character (a tab
//      aside) into a blank. Bare words are written as stored (a comma in one
//      splits it for a reader).
//  (3) COUNT is a 16-bit value, at most MaxRecordCount, because the readers
//      of these pages rely on it; only tblRangeLinkById.tbl carries a 32-bit
//      count.
//  (4) A page's text is valid UTF-8 (a malformed sequence of a text is
//      written as U+FFFD). In the Windows-1252 files each character is one
//      byte, a character outside the code page written as '?'; positions
//      inside files (memo files) count bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::recordset {

inline constexpr std::int32_t MaxRecordCount = 32767;

// ---- Field forms ----------------------------------------------------------

// A quoted text field of a UTF-8 text (invariant (2)).
std::string quotedText(std::string_view text);
// A bare number field.
std::string bareNumber(std::int64_t value);
// Fields joined into one record.
std::string joinFields(const std::vector<std::string>& fields);

// Every "\" turned into "/", nothing else changed (paths inside records).
std::string webPath(std::string_view path);

// ---- Writing ----------------------------------------------------------------

// The line of a page's head that declares its character set.
inline constexpr std::string_view Utf8Declaration =
    R"(<META http-equiv="Content-Type" content="text/html; charset=utf-8">)";

// The bytes of a page or memo file as they are written: each line is taken as
// UTF-8, encoded (Windows-1252 until WriteRecordsetHeader makes the file a
// page, UTF-8 from there) and ended by CR LF.
class PageWriter {
public:
    void line(std::string_view utf8);
    // From here on lines are written as UTF-8.
    void writeUtf8() { utf8_ = true; }
    // The bytes written so far.
    const std::string& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

private:
    std::string bytes_;
    bool utf8_ = false;
};

// The header lines of a page up to and including the count line, the
// Utf8Declaration among them; the page is UTF-8 (called first, on an empty
// writer). An empty title gives no title lines; a title's CR and LF become
// blanks so that it stays one line.
void WriteRecordsetHeader(PageWriter& out, std::int16_t count, std::string_view title);
// The same with a 32-bit count, without the declaration and in
// Windows-1252 (tblRangeLinkById.tbl only).
void WriteRecordsetHeaderLong(PageWriter& out, std::int32_t count, std::string_view title);
// The closing line.
void WriteRecordsetEnd(PageWriter& out);

// ---- The tree ---------------------------------------------------------------
//
// Under the publication folder (the catalogue root followed by SearchesDir):
//   DocsManu.htm, DownManu.htm              the catalogue's documents, downloads
//   Ranges\TopRanges.htm, Ranges\R<n>.htm   categories
//   Products\P<n>.htm                       the items of a category
//   CompList\C<n>.htm                       the components of an item
//   MatLists\M<n>.htm                       the choices of one component
//   Proddocs\D<n>.htm, Proddocs\L<n>.htm    an item's documents, downloads
//   Rangedocs\D<n>.htm, Rangedocs\L<n>.htm  a category's documents, downloads
//   MemoFiles\M<n>                          notes (plain text, no extension)
//   tblRangeLinkById.tbl                    the parent of every category
// and Contacts.htm in the catalogue root itself. A record names another page
// by its base name in lower case ("d7" for D7.htm); the reader puts the kind's
// folder before it and ".htm" after it. The viewer looks names up without
// regard to letter case.

namespace tree {
inline constexpr std::string_view Ranges = "Ranges";
inline constexpr std::string_view CompList = "CompList";
inline constexpr std::string_view MatLists = "MatLists";
inline constexpr std::string_view Products = "Products";
inline constexpr std::string_view Proddocs = "Proddocs";
inline constexpr std::string_view Rangedocs = "Rangedocs";
inline constexpr std::string_view MemoFiles = "MemoFiles";
// The sub-folders in the order a build creates them.
inline constexpr std::string_view Folders[] = {Ranges, CompList, MatLists, Products, Proddocs, Rangedocs, MemoFiles};

inline constexpr std::string_view TopRanges = "TopRanges";
inline constexpr std::string_view DocsManu = "DocsManu";
inline constexpr std::string_view DownManu = "DownManu";
inline constexpr std::string_view PageExtension = ".htm";
inline constexpr std::string_view ContactsPage = "Contacts.htm";
inline constexpr std::string_view RangeLinkTable = "tblRangeLinkById.tbl";
}  // namespace tree

// "\Searches" for the whole catalogue (set 0), "\Searches<n>" for set n.
std::string SearchesDirOf(std::int32_t pubSetId);

// The base name of a numbered page or memo file: the letter and the number
// ("C", 3 -> "C3").
std::string baseName(char letter, std::int32_t number);

// A page's path relative to the publication folder: "CompList\C3.htm";
// without a folder "DocsManu.htm".
std::string pagePath(std::string_view folder, std::string_view base);

}  // namespace orv::recordset
