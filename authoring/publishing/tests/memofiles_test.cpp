/*
 * Checks how item notes are packed into numbered memo files and how each item finds its note
 * again. Notes and their links to items are added as rows, WriteMemoFiles is run over a list of
 * items, and the builder's MemoCache then holds a file name with a start and end position per item
 * that has a note. The cache covers one list, while the file number in the builder runs on from
 * list to list.
 */
#include "authoring/publishing/memofiles.h"

#include <gtest/gtest.h>

#include "authoring/publishing/tests/publishingfixture.h"

namespace orv::publishing {
namespace {

class MemoFiles : public testing::PublishingTest {
protected:
    MemoFiles() { lamps = category("Lamps", "0A"); }

    // An item linked to the note memoId.
    std::int32_t noted(std::int32_t memoId)
    {
        // The counter gives each item its own part number: L1, L2 and so on.
        const std::int32_t id = item(lamps, "L" + std::to_string(++items));
        addRow("tblXmemo", {{"ProductID", id}, {"MemoId", memoId}});
        return id;
    }
    void note(std::int32_t memoId, const dao::Value& text)
    {
        addRow("tblMemo", {{"MemoID", memoId}, {"MemoText", text}});
    }
    // The note of an item as a reader takes it: the bytes between its
    // positions in its memo file.
    std::string readBack(std::int32_t productId)
    {
        // Works only after WriteMemoFiles, and only for items of the latest list, as the cache is
        // filled anew for each one.
        const MemoEntry* entry = builder.findMemo(productId);
        if (!entry)
            return "<no entry>";
        const std::string file = bytes("Searches\\MemoFiles\\" + entry->MemoFileName);
        // EndPos is the position just past the note. The bytes are cut before they are converted,
        // because positions count bytes of the file and a character can take more than one byte in
        // UTF-8.
        return text::fromCp1252(file.substr(entry->StartPos, entry->EndPos - entry->StartPos));
    }
    std::vector<std::string> memoFiles() { return paths::listDirectory("C:\\Cat\\Searches\\MemoFiles"); }

    std::int32_t lamps = 0;
    int items = 0;
};

TEST_F(MemoFiles, NotesPastTheLimitStartANewFile)
{
    // Either note fits into a file of its own, but 3000 and 1500 together pass the limit, so the
    // second one opens M2 at position 0.
    note(1, std::string(3000, 'a'));
    note(2, std::string(1500, 'b'));
    const std::int32_t first = noted(1);
    const std::int32_t second = noted(2);

    WriteMemoFiles(builder, {first, second});
    expectSucceeded();
    ASSERT_EQ(builder.MemoCache.size(), 2u);
    const MemoEntry& a = builder.MemoCache[0];
    const MemoEntry& b = builder.MemoCache[1];
    EXPECT_EQ((std::tuple(a.MemoFileName, a.StartPos, a.EndPos)), (std::tuple("M1", 0, 3000)));
    EXPECT_EQ((std::tuple(b.MemoFileName, b.StartPos, b.EndPos)), (std::tuple("M2", 0, 1500)));
    // The CR LF after the note is in the file but not in its range: the end stays at 3000.
    EXPECT_EQ(bytes("Searches\\MemoFiles\\M1"), std::string(3000, 'a') + "\r\n");
    EXPECT_EQ(readBack(second), std::string(1500, 'b'));
}

TEST_F(MemoFiles, NotesPackIntoOneFileWhileTheyFit)
{
    note(1, "First note");
    note(2, "Second\r\nnote");
    const std::int32_t first = noted(1);
    const std::int32_t second = noted(2);
    WriteMemoFiles(builder, {first, second});
    ASSERT_EQ(builder.MemoCache.size(), 2u);
    EXPECT_EQ(builder.MemoCache[1].MemoFileName, "M1");
    EXPECT_EQ(builder.MemoCache[1].StartPos, 12);  // "First note" and CR LF
    EXPECT_EQ(readBack(first), "First note");
    EXPECT_EQ(readBack(second), "Second\r\nnote");  // written as stored
}

TEST_F(MemoFiles, SharedNoteIsWrittenOnce)
{
    note(7, "Shared");
    const std::int32_t a = noted(7);
    const std::int32_t plain = item(lamps, "P");
    const std::int32_t b = noted(7);
    const std::int32_t c = noted(7);

    // The item without a note sits between two that share one, so reuse does not depend on the
    // items being neighbours. Four items give three entries.
    WriteMemoFiles(builder, {a, plain, b, c});
    ASSERT_EQ(builder.MemoCache.size(), 3u);
    for (const MemoEntry& entry : builder.MemoCache) {
        EXPECT_EQ(entry.MemoFileName, "M1");
        EXPECT_EQ(entry.StartPos, 0);
        EXPECT_EQ(entry.EndPos, 6);
    }
    // Items sharing a note still have an entry each, with the same file and positions.
    EXPECT_EQ(builder.findMemo(c)->ProductID, c);
    EXPECT_EQ(builder.findMemo(plain), nullptr);
    EXPECT_EQ(bytes("Searches\\MemoFiles\\M1"), "Shared\r\n");
}

TEST_F(MemoFiles, ListWithoutNotesOpensNoFile)
{
    const std::int32_t a = item(lamps, "A");
    const std::int32_t b = item(lamps, "B");
    WriteMemoFiles(builder, {a, b});
    expectSucceeded();
    EXPECT_TRUE(builder.MemoCache.empty());
    EXPECT_TRUE(memoFiles().empty());
    // No file was opened, so number 1 is still free for the next list.
    EXPECT_EQ(builder.MemoFileNumber, 1);
}

TEST_F(MemoFiles, EveryListStartsANewFileAndNumbersRunOn)
{
    note(1, "One");
    note(2, "Two");
    const std::int32_t a = noted(1);
    const std::int32_t b = noted(2);
    WriteMemoFiles(builder, {a});
    WriteMemoFiles(builder, {b, a});  // the cache lives for one list: note 1 is written again
    ASSERT_EQ(builder.MemoCache.size(), 2u);
    EXPECT_EQ(builder.findMemo(b)->MemoFileName, "M2");
    EXPECT_EQ(builder.findMemo(a)->MemoFileName, "M2");
    EXPECT_EQ(readBack(a), "One");
    // M1 and M2 are used up, and the builder holds the number the next file will get.
    EXPECT_EQ(builder.MemoFileNumber, 3);
}

TEST_F(MemoFiles, OddNotes)
{
    note(1, dao::Value());                    // Null text: an empty note
    const std::string big(40000, 'x');
    // 40000 is above 32767, the largest signed 16-bit value. The note also stays in one piece,
    // although it is far longer than the notes that forced a new file above.
    note(2, big);                             // past any 16-bit position
    note(3, "\xC2\xA3" "5 caf\xC3\xA9");      // "£5 café": one byte per character
    const std::int32_t empty = noted(1);
    const std::int32_t lost = noted(99);      // no tblMemo row
    const std::int32_t large = noted(2);
    const std::int32_t priced = noted(3);

    WriteMemoFiles(builder, {empty, lost, large, priced});
    // A link to a note that does not exist is no build failure; a fixed text is written in its
    // place.
    expectSucceeded();
    EXPECT_EQ(readBack(empty), "");
    EXPECT_EQ(readBack(lost), "Lost The Memo Record!!!!!!!!!!!!!!!!");
    EXPECT_EQ(readBack(large), big);
    EXPECT_EQ(builder.findMemo(large)->EndPos - builder.findMemo(large)->StartPos, 40000);
    EXPECT_EQ(readBack(priced), "\xC2\xA3" "5 caf\xC3\xA9");
    // Seven characters give seven bytes in the file, where the UTF-8 text has nine.
    EXPECT_EQ(builder.findMemo(priced)->EndPos - builder.findMemo(priced)->StartPos, 7);
}

TEST_F(MemoFiles, FromTheItemRecordset)
{
    note(1, "One");
    const std::int32_t a = noted(1);
    dao::Recordset items = db.openRecordset("SELECT * FROM tblProduct WHERE RangeID = ? ORDER BY PartNo",
                                            {dao::Value(lamps)}, dao::RecordsetType::Snapshot);
    // The writer walks through the recordset itself, so it has to move back to the first row for a
    // caller that goes on reading it.
    WriteMemoFiles(builder, items);
    ASSERT_NE(builder.findMemo(a), nullptr);
    EXPECT_EQ(items.field("ProductID").toInt(), a);  // left on the first row
}

TEST_F(MemoFiles, UnwritableFolderFails)
{
    note(1, "One");
    const std::int32_t a = noted(1);
    // The fixture's constructor made this folder, so it has to be removed after that and before
    // the write.
    paths::removeDirectory("C:\\Cat\\Searches\\MemoFiles");
    WriteMemoFiles(builder, {a});
    expectFailed();
}

}  // namespace
}  // namespace orv::publishing
