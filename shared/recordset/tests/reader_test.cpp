/*
 * Checks the list page reader on literal bytes: what it takes from a page, how it classes a
 * damaged one, and how it splits a record into fields, numbers and colours. Most tests walk a
 * table of rows, each with an input and the wanted result, and SCOPED_TRACE puts the row's name
 * into a failure message. The tests share no state, so a case can be added as a row without
 * touching the others.
 */
#include "shared/recordset/reader.h"

#include <gtest/gtest.h>

namespace orv::recordset {
namespace {

// Keeps the records and drops the page's fault, so a page whose bytes end early passes here on its
// records alone.
std::vector<std::string> records(std::string_view bytes)
{
    return ReadListPage(bytes).records;
}

// The count is an upper limit: COUNT = 3 with two records gives two, COUNT = 1 with two gives one.
// Without a "<BODY>" line nothing is read, even when a count line and a record follow.
TEST(ListPageReader, Pages)
{
    using Records = std::vector<std::string>;
    struct Row {
        const char* what;
        std::string bytes;
        Records want;
    };
    const std::string head = "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n";
    // 1,500 letters, two quotes and ",1" make 1,504 characters; the short record behind it must
    // still come out as the second.
    const std::string longRecord = "\"" + std::string(1500, 'x') + "\",1";
    const Row rows[] = {
        {"count 3, two records, end", head + "COUNT = 3\r\na,1\r\nb,2\r\n</BODY>\r\n", {"a,1", "b,2"}},
        {"count 3, two records, end in lower case", head + "COUNT = 3\r\na,1\r\nb,2\r\n</body>\r\n", {"a,1", "b,2"}},
        {"count 3, bytes end after two", head + "COUNT = 3\r\na,1\r\nb,2", {"a,1", "b,2"}},
        {"count 0 ignores records", head + "COUNT = 0\r\na,1\r\n</BODY>\r\n", {}},
        {"negative count", head + "COUNT = -2\r\na,1\r\n</BODY>\r\n", {}},
        {"lines after the count-th are not read", head + "COUNT = 1\r\na,1\r\nb,2\r\n</BODY>\r\n", {"a,1"}},
        {"no body", "<HTML>\r\n<HEAD>\r\n</HEAD>\r\nCOUNT = 1\r\na,1\r\n</BODY>\r\n", {}},
        {"body in lower case", "<html>\r\n<head>\r\n</head>\r\n<body>\r\nCOUNT = 1\r\na,1\r\n</body>\r\n", {"a,1"}},
        {"LF line ends", "<HTML>\n<HEAD>\n</HEAD>\n<BODY>\nCOUNT = 2\na,1\nb,2\n</BODY>\n", {"a,1", "b,2"}},
        {"CR line ends", "<HTML>\r<HEAD>\r</HEAD>\r<BODY>\rCOUNT = 2\ra,1\rb,2\r</BODY>\r", {"a,1", "b,2"}},
        {"a 1,500-character record is one record", head + "COUNT = 2\r\n" + longRecord + "\r\nb,2\r\n</BODY>\r\n",
         {longRecord, "b,2"}},
        {"empty bytes", "", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(records(r.bytes), r.want);
    }
}

TEST(ListPageReader, Counts)
{
    struct Row {
        const char* what;
        std::string line;
        std::int32_t want;
    };
    // Digits are read up to the first other character, so "12abc" gives 12. A number too large for
    // 32 bits gives 0, not the nearest limit, while 40000 is kept although it is more than a
    // page's 16-bit count can hold.
    const Row rows[] = {
        {"plain", "COUNT = 12", 12},
        {"no blanks", "COUNT=7", 7},
        {"stops at a non-digit", "COUNT = 12abc", 12},
        {"no equals sign", "COUNT 12", 0},
        {"32-bit count", "COUNT = 40000", 40000},
        {"beyond 32 bits", "COUNT = 99999999999", 0},
        {"empty", "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LineReader lines(r.line);
        EXPECT_EQ(ReadCount(lines), r.want);
    }
    LineReader ended("");
    EXPECT_EQ(ReadCount(ended), 0);
}

TEST(ListPageReader, Titles)
{
    struct Row {
        const char* what;
        std::string head;
        std::string want;
    };
    // The title is the line after the tag. One that starts with "<" or a blank is dropped whole,
    // not trimmed, and a long one keeps its first 98 characters.
    const Row rows[] = {
        {"title", "<HTML>\r\n<HEAD>\r\n<TITLE>\r\nMy Catalogue\r\n</TITLE>\r\n</HEAD>\r\n", "My Catalogue"},
        {"lower-case tag", "<title>\nLamps\n</title>\n", "Lamps"},
        {"starts with <", "<TITLE>\r\n<b>Lamps\r\n</TITLE>\r\n", ""},
        {"starts with a blank", "<TITLE>\r\n Lamps\r\n</TITLE>\r\n", ""},
        {"empty line", "<TITLE>\r\n\r\n</TITLE>\r\n", ""},
        {"cut to 98", "<TITLE>\r\n" + std::string(120, 't') + "\r\n</TITLE>\r\n", std::string(98, 't')},
        {"no title", "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n", ""},
        {"pound sign stays one byte", "<TITLE>\r\n\xA3 Lamps\r\n</TITLE>\r\n", "\xA3 Lamps"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Every head is completed with an empty body, so hasBody must hold in the rows without a
        // title too.
        const ListPage page = ReadListPage(r.head + "<BODY>\r\nCOUNT = 0\r\n</BODY>\r\n");
        EXPECT_TRUE(page.hasBody);
        EXPECT_EQ(page.title, r.want);
    }
    // A "<BODY>" right after "<TITLE>" is still the body.
    const ListPage bodyAfterTag = ReadListPage("<TITLE>\r\n<BODY>\r\nCOUNT = 1\r\nx\r\n");
    EXPECT_TRUE(bodyAfterTag.hasBody);
    EXPECT_EQ(bodyAfterTag.records, std::vector<std::string>{"x"});
}

// A page that declares UTF-8 (a META line of its head, in any letter case)
// reaches callers in Windows-1252, as a page published before the
// declaration does, whose bytes are taken as they are.
TEST(ListPageReader, DeclaredUtf8PagesReadAsWindows1252)
{
    struct Row {
        const char* what;
        std::string head;
        bool utf8;
        std::string title;
        std::vector<std::string> records;
    };
    // Three characters tell the encodings apart. C3 A9 and C2 A3 become the single bytes E9 and A3
    // in Windows-1252, while E2 98 83 has no place there and becomes "?". Without a UTF-8
    // declaration all these bytes come back unchanged.
    const std::string records = "COUNT = 2\r\n\"Caf\xC3\xA9\",\xC2\xA3\r\n\"\xE2\x98\x83\"\r\n</BODY>\r\n";
    // The limit of 98 counts characters of the result, not bytes of the page: a converted pound
    // sign and blank take 2 and leave 96 letters, the unconverted bytes take 3 and leave 95.
    const std::string title = "<TITLE>\r\n\xC2\xA3 " + std::string(120, 't') + "\r\n</TITLE>\r\n";
    const Row rows[] = {
        {"as written", "<HTML>\r\n<HEAD>\r\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n" + title,
         true, "\xA3 " + std::string(96, 't'), {"\"Caf\xE9\",\xA3", "\"?\""}},
        {"short form, upper case", "<html>\n<head>\n<meta charset=\"UTF-8\">\n" + title, true,
         "\xA3 " + std::string(96, 't'), {"\"Caf\xE9\",\xA3", "\"?\""}},
        {"another character set is no UTF-8", "<HTML>\r\n<HEAD>\r\n<META charset=\"windows-1252\">\r\n" + title,
         false, "\xC2\xA3 " + std::string(95, 't'), {"\"Caf\xC3\xA9\",\xC2\xA3", "\"\xE2\x98\x83\""}},
        {"published before the declaration", "<HTML>\r\n<HEAD>\r\n" + title, false,
         "\xC2\xA3 " + std::string(95, 't'), {"\"Caf\xC3\xA9\",\xC2\xA3", "\"\xE2\x98\x83\""}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const ListPage page = ReadListPage(r.head + "</HEAD>\r\n<BODY>\r\n" + records);
        EXPECT_EQ(page.fault, PageFault::None);
        EXPECT_EQ(page.utf8, r.utf8);
        EXPECT_EQ(page.title, r.title);
        EXPECT_EQ(page.records, r.records);
    }
    // Cut inside a character of its last record: the record is known as cut.
    const ListPage cut = ReadListPage("<HEAD>\r\n<META charset=utf-8>\r\n<BODY>\r\nCOUNT = 2\r\na,1\r\n\"caf\xC3");
    // The lone lead byte C3 becomes "?" and stays in the record; lastRecordCut is what tells a
    // caller that the text is incomplete.
    EXPECT_EQ(cut.fault, PageFault::CutShort);
    EXPECT_TRUE(cut.lastRecordCut);
    EXPECT_EQ(cut.records, (std::vector<std::string>{"a,1", "\"caf?"}));
}

// What the structure of a page says about it: a whole page has its
// "</BODY>" after at most COUNT records and no control character in them.
TEST(ListPageReader, Faults)
{
    const std::string head = "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n";
    struct Row {
        const char* what;
        std::string bytes;
        PageFault fault;
        std::size_t records;
        bool lastCut;
    };
    // The end line decides: with it, one record out of a counted three is still a whole page;
    // without it, a page holding all its records is cut short. The last record counts as cut only
    // when the bytes stop before its line break, as after "b,".
    const Row rows[] = {
        {"whole", head + "COUNT = 2\r\na,1\r\nb,2\r\n</BODY>\r\n", PageFault::None, 2, false},
        {"fewer records than counted, ended (drawings counted)", head + "COUNT = 3\r\na,1\r\n</BODY>\r\n",
         PageFault::None, 1, false},
        {"an empty list", head + "COUNT = 0\r\n</BODY>\r\n", PageFault::None, 0, false},
        {"a tab in a record", head + "COUNT = 1\r\n\"a\tb\",1\r\n</BODY>\r\n", PageFault::None, 1, false},
        {"empty bytes", "", PageFault::Empty, 0, false},
        {"no body", "\x01\x9f garbage \x00 here", PageFault::NoBody, 0, false},
        {"cut after a record's end", head + "COUNT = 3\r\na,1\r\nb,2\r\n", PageFault::CutShort, 2, false},
        {"cut inside a record", head + "COUNT = 3\r\na,1\r\nb,", PageFault::CutShort, 2, true},
        {"cut before the end line", head + "COUNT = 2\r\na,1\r\nb,2\r\n", PageFault::CutShort, 2, false},
        {"cut inside the count line", head + "COUN", PageFault::CutShort, 0, false},
        {"more lines than counted", head + "COUNT = 1\r\na,1\r\nb,2\r\n</BODY>\r\n", PageFault::ExtraLines, 1,
         false},
        {"a control character", head + "COUNT = 2\r\na,1\r\nb\x02\x17,2\r\n</BODY>\r\n", PageFault::BadBytes, 2,
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const ListPage page = ReadListPage(r.bytes);
        EXPECT_EQ(page.fault, r.fault);
        EXPECT_EQ(page.records.size(), r.records);
        EXPECT_EQ(page.lastRecordCut, r.lastCut);
        if (r.fault == PageFault::BadBytes) {
            // Records are numbered from 0, so 1 is the second one, which holds the bytes 02 and
            // 17.
            EXPECT_EQ(page.badRecord, 1u);
        }
    }
}

TEST(ListPageReader, TextFields)
{
    using Fields = std::vector<std::string>;
    struct Row {
        const char* what;
        std::string record;
        Fields want;
    };
    // A closing quote ends a field just as a comma does, so a word right behind it is a field of
    // its own. Empty fields are kept except at the start of a record, where ",x" gives one field,
    // not two. The digit 5 is written \x35 because a plain 5 after \xA3 would be read as part of
    // that escape.
    const Row rows[] = {
        {"quoted text with a comma, number, word", "\"a,b\",12,word", {"a,b", "12", "word"}},
        {"two commas give an empty field", "w1,,w2", {"w1", "", "w2"}},
        {"word after a closing quote", "\"q\"word", {"q", "word"}},
        {"trailing empty field", "\"Door\",5,", {"Door", "5", ""}},
        {"colour record", "red,M,\"Red\",FF0000,,13", {"red", "M", "Red", "FF0000", "", "13"}},
        {"leading empty field is stepped over", ",x", {"x"}},
        {"blanks after a comma", "a,  b", {"a", "b"}},
        {"blanks inside quotes stay", "\" a b \",c", {" a b ", "c"}},
        {"unclosed quote runs to the end", "\"abc,d", {"abc,d"}},
        {"high bytes stay", "\"\xA3\x35 caf\xE9\",x", {"\xA3\x35 caf\xE9", "x"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ReadFields(r.record), r.want);
    }
}

TEST(ListPageReader, NumberFields)
{
    struct Row {
        const char* what;
        std::string field;
        std::int32_t want;
    };
    // Length is limited as well as value: twelve padded with zeros to 15 characters is read,
    // padded to 16 it gives 0. A value outside 32 bits also gives 0.
    const Row rows[] = {
        {"plain", "12", 12},
        {"negative", "-7", -7},
        {"leading blanks", "  42", 42},
        {"stops at a non-digit", "12ab", 12},
        {"quoted reads as 0", "\"12\"", 0},
        {"empty", "", 0},
        {"largest 32-bit", "2147483647", 2147483647},
        {"smallest 32-bit", "-2147483648", -2147483647 - 1},
        {"beyond 32 bits", "2147483648", 0},
        {"15 characters", "000000000000012", 12},
        {"16 characters", "0000000000000012", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FieldCursor at{r.field};
        EXPECT_EQ(ReadLongField(at), r.want);
        FieldCursor again{r.field};
        EXPECT_EQ(ReadIntField(again), r.want);
    }
    // Fields in a row: the cursor moves on to the next.
    const std::string record = "\"Lamps\",d3,17,,5";
    FieldCursor at{record};
    EXPECT_EQ(ReadTextField(at), "Lamps");
    EXPECT_EQ(ReadTextField(at), "d3");
    EXPECT_EQ(ReadLongField(at), 17);
    // The empty field reads as 0 and is used up, so the next call gets 5.
    EXPECT_EQ(ReadLongField(at), 0);
    EXPECT_EQ(ReadLongField(at), 5);
    EXPECT_TRUE(at.atEnd());
}

TEST(ListPageReader, Colours)
{
    // The text runs red, green, blue, while the value holds red in its lowest byte: FF8000 gives
    // 0x0080FF, which is 33023. Two digits alone set red and leave the other two 0.
    EXPECT_EQ(ParseColour("FF8000"), 33023u);
    EXPECT_EQ(ParseColour("ff8000"), 33023u);
    EXPECT_EQ(ParseColour("0A00FF"), 0xFF000Au);
    EXPECT_EQ(ParseColour("000000"), 0u);
    EXPECT_EQ(ParseColour("FF"), 0xFFu);
}

}  // namespace
}  // namespace orv::recordset
