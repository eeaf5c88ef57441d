/*
 * Checks the writing functions byte for byte and, where a reader depends on the result, by reading
 * it back through the list page reader. Each page test starts with a new PageWriter, because the
 * encoding and the bytes written so far live in it. A change to the format therefore shows up here
 * both as different bytes and as a page that no longer reads back.
 */
#include "shared/recordset/recordset.h"

#include <gtest/gtest.h>

#include "shared/recordset/reader.h"

namespace orv::recordset {
namespace {

TEST(RecordsetHeader, EmptyPageIsExactlySevenLines)
{
    PageWriter page;
    WriteRecordsetHeader(page, 0, "");
    WriteRecordsetEnd(page);
    EXPECT_EQ(page.bytes(), "<HTML>\r\n<HEAD>\r\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                            "\r\n</HEAD>\r\n<BODY>\r\nCOUNT = 0\r\n</BODY>\r\n");
}

// The end line is not written here, so the expected bytes stop after the count line.
TEST(RecordsetHeader, TitleLinesFollowTheDeclaration)
{
    PageWriter page;
    WriteRecordsetHeader(page, 2, "My Catalogue");
    EXPECT_EQ(page.bytes(), "<HTML>\r\n<HEAD>\r\n" + std::string(Utf8Declaration) +
                                "\r\n<TITLE>\r\nMy Catalogue\r\n</TITLE>\r\n</HEAD>\r\n<BODY>\r\nCOUNT = 2\r\n");
}

TEST(RecordsetHeader, TitleWithLineBreakStaysOneLine)
{
    PageWriter page;
    WriteRecordsetHeader(page, 0, "Lamps\r\nand shades");
    WriteRecordsetEnd(page);
    const ListPage read = ReadListPage(page.bytes());
    // CR and LF are replaced one for one, which is why two blanks stand between the words.
    EXPECT_EQ(read.title, "Lamps  and shades");
    EXPECT_TRUE(read.hasBody);
}

// 40000 does not fit the 16-bit count of a page. The long header leaves the writer in
// Windows-1252, so the two bytes C3 A9 come out as the single byte E9.
TEST(RecordsetHeader, TheLinkTableIsWindows1252WithoutADeclaration)
{
    PageWriter page;
    WriteRecordsetHeaderLong(page, 40000, "");
    page.line("caf\xC3\xA9");
    EXPECT_EQ(page.bytes(), "<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\nCOUNT = 40000\r\ncaf\xE9\r\n");
}

TEST(RecordsetFields, Forms)
{
    struct Row {
        const char* what;
        std::string written;
        std::string want;
    };
    // The literal is split after \x01 because the letter b is a hex digit and would otherwise join
    // the escape.
    const Row rows[] = {
        {"quoted text", quotedText("Oak veneer"), "\"Oak veneer\""},
        {"double quote becomes apostrophe", quotedText("6\" shade"), "\"6' shade\""},
        {"line breaks become blanks", quotedText("a\r\nb\nc\rd"), "\"a  b c d\""},
        {"other control characters become blanks, a tab stays", quotedText("a\x01" "b\x1f\x7f\tc"), "\"a b  \tc\""},
        {"empty quoted", quotedText(""), "\"\""},
        {"bare number", bareNumber(-12), "-12"},
        {"32-bit number", bareNumber(2147483647), "2147483647"},
        {"record", joinFields({"oak", "I", quotedText("Oak"), "", "12"}), "oak,I,\"Oak\",,12"},
        {"web path", webPath("Lamps\\Desk\\small"), "Lamps/Desk/small"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.written, r.want);
    }
}

TEST(RecordsetFields, QuotedTextReadsBackAsOneField)
{
    const std::string awkward = "He said \"go, now\"\r\nthen left";
    const std::string record = joinFields({quotedText(awkward), std::string("7")});
    const auto fields = ReadFields(record);
    // Stops the test on a wrong number of fields, before the lines below index into them.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], "He said 'go, now'  then left");
    EXPECT_EQ(fields[1], "7");
}

// No header is written, so the writer stays in the Windows-1252 it starts with.
TEST(RecordsetWriter, MemoLinesAreWindows1252)
{
    PageWriter page;
    page.line("\"\xC2\xA3" "5 caf\xC3\xA9\"");  // "£5 café"
    page.line("\xE2\x98\x83");                // a snowman: not in the code page
    EXPECT_EQ(page.bytes(), "\"\xA3" "5 caf\xE9\"\r\n?\r\n");
}

// A page's lines are UTF-8, every character kept and a malformed sequence
// written as U+FFFD; read back, its texts are Windows-1252 as an older
// page's are.
TEST(RecordsetWriter, PageLinesAreUtf8AndReadBackAsAnOlderPagesAre)
{
    PageWriter page;
    // The count matches the three lines below; a smaller one would make the reader report extra
    // lines instead of no fault.
    WriteRecordsetHeader(page, 3, "Caf\xC3\xA9 \xC2\xA3");
    page.line("\"\xC2\xA3" "5 caf\xC3\xA9\",r1");
    page.line("\"\xE2\x98\x83\"");
    // C3 announces a second byte, but a quote follows. Only the C3 is replaced, by EF BF BD, and
    // the closing quote survives; read back, the replacement character becomes "?".
    page.line("\"a\xC3\"");
    WriteRecordsetEnd(page);
    EXPECT_NE(page.bytes().find("\r\n\"\xC2\xA3" "5 caf\xC3\xA9\",r1\r\n\"\xE2\x98\x83\"\r\n\"a\xEF\xBF\xBD\"\r\n"),
              std::string::npos);
    const ListPage read = ReadListPage(page.bytes());
    EXPECT_TRUE(read.utf8);
    EXPECT_EQ(read.fault, PageFault::None);
    EXPECT_EQ(read.title, "Caf\xE9 \xA3");
    EXPECT_EQ(read.records, (std::vector<std::string>{"\"\xA3" "5 caf\xE9\",r1", "\"?\"", "\"a?\""}));
}

TEST(RecordsetTree, Names)
{
    EXPECT_EQ(SearchesDirOf(0), "\\Searches");
    EXPECT_EQ(SearchesDirOf(12), "\\Searches12");
    EXPECT_EQ(baseName('C', 3), "C3");
    EXPECT_EQ(pagePath(tree::CompList, "C3"), "CompList\\C3.htm");
    EXPECT_EQ(pagePath("", tree::DocsManu), "DocsManu.htm");
}

}  // namespace
}  // namespace orv::recordset
