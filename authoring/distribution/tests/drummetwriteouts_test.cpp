/*
 * Checks the text files written into the catalogue folder: the keyword list, the check report and
 * the memo list. Each test stores categories, items and links, runs a write-out for publication
 * set 0 or for a numbered set with exclusions, and compares the whole file, so blank lines and the
 * order of items count too. The progress box is shared by the runs of a test and holds the closing
 * message of the latest one. The last test sends the same looped category tree through these
 * write-outs and the export build.
 */
#include <string>

#include <gtest/gtest.h>

#include "authoring/distribution/tests/drummetfixture.h"

namespace orv::distribution::testing {
namespace {

class DrummetWriteOuts : public DrummetTest {
protected:
    // The write-outs take no target path; they write under fixed names in the catalogue folder,
    // C:\Cat in the fixture.
    static std::string catalogueFile(const char* name) { return std::string("C:\\Cat\\") + name; }
};

// Whole files are compared as bytes: Windows-1252, CR LF.
TEST_F(DrummetWriteOuts, KeywordsOfTheCategoryChainThenTheItem)
{
    clearDictionary();
    const std::int32_t wall = category("Wall lamps", "0A.01", lamps);
    const std::int32_t bracket = category("Brackets", "0A.01.01", wall);
    word(1, "hall", 1);
    word(2, "lamp", 2);
    word(3, "both", 3);
    // The last argument is tested by its bits: among the words linked to items, 2, 3 and 2 + 4096
    // are written, while "style" with 8 is left out.
    word(4, "part", 2 + 4096);
    word(5, "style", 8);
    word(6, "caf\xC3\xA9", 1);
    link("tblKeywordRange", lamps, 1);
    const std::int32_t first = itemIn(bracket, "B1", "00_1A");
    link("tblKeywordDescribes", first, 2);
    const std::int32_t second = itemIn(bracket, "B2", "00_1B");
    link("tblKeywordDescribes", second, 3);
    link("tblKeywordDescribes", second, 4);
    link("tblKeywordDescribes", second, 5);
    link("tblKeywordRange", wall, 6);
    itemIn(wall, "W1", "00_1C");
    writeFile(catalogueFile("DrummetKwds.txt"), "old content");

    WriteDrummetKeywords(box, 0);

    // The words of the nearest category come first, then those of its parents, then the item's
    // own. So "caf\xE9" from Wall lamps precedes "hall" from Lamps. W1 was stored last but is
    // listed first, because a category's own items go before those of its subcategories. The
    // accented letter is two bytes in the database text and one in the file.
    EXPECT_EQ(paths::readFile(catalogueFile("DrummetKwds.txt")),
              "00_1C\r\n       caf\xE9 ; hall ; \r\n\r\n"
              "00_1A\r\n       caf\xE9 ; hall ; lamp ; \r\n\r\n"
              "00_1B\r\n       caf\xE9 ; hall ; both ; part ; \r\n\r\n");
    EXPECT_EQ(box.text, "Kwd Write Complete");

    // Excluding "Wall lamps" leaves the items below it.
    exclude(wall, 2);
    WriteDrummetKeywords(box, 2);
    // The remaining items still carry the word of Wall lamps: exclusion drops a category's items,
    // not the keywords it passes down.
    EXPECT_EQ(paths::readFile(catalogueFile("DrummetKwds.txt")),
              "00_1A\r\n       caf\xE9 ; hall ; lamp ; \r\n\r\n"
              "00_1B\r\n       caf\xE9 ; hall ; both ; part ; \r\n\r\n");
}

TEST_F(DrummetWriteOuts, KeywordsOfAThirdLevelItem)
{
    clearDictionary();
    const std::int32_t wall = category("Wall lamps", "0A.01", lamps);
    const std::int32_t bracket = category("Brackets", "0A.01.01", wall);
    word(1, "hall", 1);
    word(2, "lamp", 2);
    link("tblKeywordRange", lamps, 1);
    // Neither Brackets nor Wall lamps has keywords here, so "hall" has to be found two levels up.
    link("tblKeywordDescribes", itemIn(bracket, "B1", "00_1A"), 2);

    WriteDrummetKeywords(box, 0);

    EXPECT_EQ(paths::readFile(catalogueFile("DrummetKwds.txt")), "00_1A\r\n       hall ; lamp ; \r\n\r\n");
}

TEST_F(DrummetWriteOuts, CheckReportWithoutItems)
{
    writeFile(catalogueFile("DrummetReport.txt"), "old content");

    CheckDrummetExport(box, 1);

    // With no items, the count of records with memos stays blank, whereas the count of unique
    // memos is written as 0.
    EXPECT_EQ(paths::readFile(catalogueFile("DrummetReport.txt")),
              "\r\n\r\n"
              "Records (in publication set) with memos attached = \r\n"
              "Unique memos for publication set = 0\r\n"
              "\r\n\r\n");
    EXPECT_EQ(box.text, "Drummet Check Completed No Errors");
}

// Gives a text of exactly n words, the unit in which the report measures a memo: 79 words are too
// short, 80 pass. For 0 the text is empty.
std::string words(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += i == 0 ? "word" : " word";
    return text;
}

TEST_F(DrummetWriteOuts, CheckReportProblemLines)
{
    const std::int32_t wall = category("Wall lamps", "0A.01", lamps);
    const std::int32_t outside = category("Ceiling", "0B");
    // Wall lamps keeps its items in the Lamps folder.
    change("SELECT * FROM tblSubRange WHERE RangeID = ?", wall, {{"LocationID", locationId}});
    const std::int32_t shortMemo = itemIn(wall, "LX-200", "00_1A");
    // A .gif in ExtraLge is enough, and it is found in the Lamps folder because the category's
    // location was changed above.
    writeFile("C:\\Cat\\Lamps\\ExtraLge\\00_1A.gif");
    memo(1, "Short", words(79), {shortMemo});
    const std::int32_t noImage = itemIn(wall, "LX-300", "00_1B");
    memo(2, "Long", words(80), {noImage});
    const std::int32_t material = itemIn(lamps, "M-1", "00_1C", 100);
    writeFile("C:\\Cat\\Lamps\\00_1Cm.jpg");
    // This link is stored before the one to memo 3, and the first link decides: M-1 is reported
    // without a memo although the later one is valid.
    addRow("tblXmemo", {{"ProductID", material}, {"MemoId", 99}});  // names no memo
    memo(3, "Later", words(100), {material});
    // The movie has no image file and yet gets no line in the report.
    const std::int32_t movie = itemIn(lamps, "MV", "00_1D", 3000);
    memo(4, "Shared", words(90), {movie});
    addRow("tblXmemo", {{"ProductID", noImage}, {"MemoId", 4}});
    itemIn(outside, "OUT", "00_1E");

    CheckDrummetExport(box, 0);

    // The five memos in use are the distinct numbers among the links: 1, 2, 3, 4 and 99, which has
    // no memo behind it. Records with memos are three, LX-200, LX-300 and MV, since M-1 fails on
    // its first link and OUT has none.
    EXPECT_EQ(paths::readFile(catalogueFile("DrummetReport.txt")),
              "Number of items in database = 5\r\n"
              "Number of unique in use memos = 5\r\n"
              " \r\n \r\n"
              "Lamps\\M-1 Missing MEMO\r\n"
              "Lamps\\Wall lamps\\LX-200 Memo length < 80\r\n"
              "Lamps\\Wall lamps\\LX-300 Misssing Extra Large Image\r\n"
              "Ceiling\\OUT Misssing Extra Large Image\r\n"
              "Ceiling\\OUT Missing MEMO\r\n"
              "\r\n\r\n"
              "Records (in publication set) with memos attached = 3\r\n"
              "\r\n\r\n");
    EXPECT_EQ(box.text, "Drummet Check Found Errors");

    // A set without Ceiling and Lamps' own items.
    exclude(outside, 1);
    exclude(lamps, 1);
    CheckDrummetExport(box, 1);
    // The first two counts still cover the whole database. The set's unique memos are 2, not 3,
    // because LX-300 counts with its first memo and not with the shared one.
    EXPECT_EQ(paths::readFile(catalogueFile("DrummetReport.txt")),
              "Number of items in database = 5\r\n"
              "Number of unique in use memos = 5\r\n"
              " \r\n \r\n"
              "Number of items in publication set = 2\r\n"
              " \r\n \r\n"
              "Lamps\\Wall lamps\\LX-200 Memo length < 80\r\n"
              "Lamps\\Wall lamps\\LX-300 Misssing Extra Large Image\r\n"
              "\r\n\r\n"
              "Records (in publication set) with memos attached = 2\r\n"
              "Unique memos for publication set = 2\r\n"
              "\r\n\r\n");
}

TEST_F(DrummetWriteOuts, MemoBlocks)
{
    const std::int32_t wall = category("Wall lamps", "0A.01", lamps);
    const std::int32_t ceiling = category("Ceiling", "0B");
    const std::int32_t lx = itemIn(wall, "LX-200", "00_1A");
    const std::int32_t other = itemIn(lamps, "P2", "00_1B");
    const std::int32_t hidden = itemIn(ceiling, "C1", "00_1C");
    memo(1, "Fitting", "Line one\r\nLine two", {lx, other});
    memo(2, "Unused", "never written", {});
    // C1 is linked first although P2 was stored earlier, so the order of the links, not of the
    // items, decides whose path heads the memo.
    memo(3, "Ceiling first", "text 3", {hidden, other});
    writeFile(catalogueFile("DrummetMemos.txt"), "old content");

    WriteDrummetMemos(box, 0);
    EXPECT_EQ(paths::readFile(catalogueFile("DrummetMemos.txt")),
              "\r\n\r\n\r\nLamps\\Wall lamps\\LX-200\r\n\r\nFitting\r\n\r\nLine one\r\nLine two\r\n"
              "\r\n\r\n\r\nCeiling\\C1\r\n\r\nCeiling first\r\n\r\ntext 3\r\n");
    EXPECT_EQ(box.text, "Write out complete");

    exclude(ceiling, 1);
    WriteDrummetMemos(box, 1);
    // With Ceiling excluded, memo 3 moves to its next linked item, P2. Memo 1 stays under LX-200
    // and is not repeated for P2.
    EXPECT_EQ(paths::readFile(catalogueFile("DrummetMemos.txt")),
              "\r\n\r\n\r\nLamps\\Wall lamps\\LX-200\r\n\r\nFitting\r\n\r\nLine one\r\nLine two\r\n"
              "\r\n\r\n\r\nLamps\\P2\r\n\r\nCeiling first\r\n\r\ntext 3\r\n");

    exclude(lamps, 1);
    exclude(wall, 1);
    WriteDrummetMemos(box, 1);
    // When no linked item is left in the set, the file is emptied rather than kept from the run
    // before, and the run still counts as complete.
    EXPECT_EQ(paths::readFile(catalogueFile("DrummetMemos.txt")), "");
    EXPECT_EQ(box.text, "Write out complete");
}

// Two categories that name each other as parent.
TEST_F(DrummetWriteOuts, ParentCycleEndsEveryWriteOut)
{
    clearDictionary();
    const std::int32_t a = category("Loop A", "0C");
    const std::int32_t b = category("Loop B", "0C.01", a);
    // The loop can be closed only now, because Loop B needed the ID of Loop A when it was stored.
    change("SELECT * FROM tblSubRange WHERE RangeID = ?", a, {{"ParentID", b}});
    word(1, "hall", 1);
    link("tblKeywordRange", a, 1);
    const std::int32_t looped = itemIn(b, "L1", "00_1L");
    memo(1, "Looped", "text", {looped});

    WriteDrummetKeywords(box, 0);
    CheckDrummetExport(box, 0);
    WriteDrummetMemos(box, 0);
    BuildDrummetExport(box, "C:\\Out", 0);

    // Each category on the loop is visited once: "hall" appears a single time, and the path in the
    // memo file names Loop A and Loop B once each.
    EXPECT_EQ(paths::readFile(catalogueFile("DrummetKwds.txt")), "00_1L\r\n       hall ; \r\n\r\n");
    EXPECT_EQ(paths::readFile(catalogueFile("DrummetMemos.txt")),
              "\r\n\r\n\r\nLoop A\\Loop B\\L1\r\n\r\nLooped\r\n\r\ntext\r\n");
    EXPECT_EQ(box.text, "Drummet Build Completed");
}

}  // namespace
}  // namespace orv::distribution::testing
