/*
 * Writes the range table, the directory map and the character sort table from a small catalogue,
 * then checks the results as raw bytes, decoded records and table rows. The fixture's helpers fill
 * the source tables first, a writer is called with a publication number and a target folder, and
 * the outcome is read from the file, the status line and the scripted message prompter.
 * Publication 0 is the whole catalogue. The target folder has to exist before a writer runs, so
 * the fixture creates it.
 */
#include "authoring/publishing/kwdsearchtables.h"

#include <gtest/gtest.h>

#include "authoring/publishing/recordsetbuild.h"
#include "authoring/publishing/tests/publishingfixture.h"
#include "authoring/schema/params.h"
#include "shared/searchdb/byteorder.h"
#include "shared/searchdb/records.h"

namespace orv::publishing {
namespace {

class KwdSearchTables : public testing::PublishingTest {
protected:
    KwdSearchTables() { paths::createDirectory(Folder); }

    static constexpr const char* Folder = "C:\\Cat\\FlatFileDb";
    static constexpr const char* RangeTable = "FlatFileDb\\tblrangetableforkwdsearch.tbl";
    static constexpr const char* DirMap = "FlatFileDb\\rangedirmap.tbl";

    // The keyword search table as a build of `pubSetId` leaves it.
    void rangeTableRows(std::int32_t pubSetId, std::initializer_list<std::pair<std::int32_t, const char*>> rows)
    {
        // Old rows go first, so a second call within one test replaces the table instead of adding
        // to it.
        deleteRows("SELECT * FROM tblRangeTableForKwdSearch");
        for (const auto& [id, name] : rows)
            addRow("tblRangeTableForKwdSearch", {{"RangeID", id}, {"ProdFile", name}});
        // The rows don't say which publication they were built for; this parameter does, and a
        // mismatch with the publication asked for makes the writer treat the table as missing.
        schema::Params(db).setInt(RangeTableSetParameter, pubSetId);
    }
    void setCounts(std::int32_t rangeId, std::int32_t children, std::int32_t items)
    {
        // Edits the row in place, so the category must have been added before.
        auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(rangeId)});
        rs.edit();
        rs.setField("SubRangeCount", children);
        rs.setField("ProductCount", items);
        rs.update();
    }
    template <class Record>
    std::vector<Record> decoded(const std::string& relative)
    {
        const std::string image = bytes(relative);
        std::vector<Record> out;
        // Starts at 4 to skip the marker at the head of the file. A trailing piece shorter than a
        // record is dropped without notice, which is why tests that care about the exact length
        // check the image size as well.
        for (std::size_t at = 4; at + Record::Size <= image.size(); at += Record::Size)
            out.push_back(Record::decode(std::span<const char, Record::Size>(image.data() + at, Record::Size)));
        return out;
    }
};

TEST_F(KwdSearchTables, RangeTableInRangeIdOrder)
{
    rangeTableRows(0, {{5, "p2"}, {2, "p12"}, {9, "p1"}});
    WriteRangeTableForKwdSearch(db, status, 0, Folder);
    EXPECT_FALSE(status.backColour.has_value()) << status.text;
    const std::string image = bytes(RangeTable);
    // 4 marker bytes and three records of 54 bytes, each a 4-byte id and a 50-byte name: 4 + 3 *
    // 54 = 166.
    ASSERT_EQ(image.size(), 166u);
    EXPECT_EQ(image.substr(0, 4), std::string("\x04\x03\x02\x01", 4));
    // The first name starts at 8, after the marker and the id. The writer adds ".htm" to the
    // stored name and pads with spaces to 50: 7 + 43.
    EXPECT_EQ(image.substr(8, 50), "p12.htm" + std::string(43, ' '));
    const auto records = decoded<searchdb::RangeTableRecord>(RangeTable);
    ASSERT_EQ(records.size(), 3u);
    // The rows were added as 5, 2, 9, so neither insertion order nor its reverse would pass.
    EXPECT_EQ((std::vector<std::int32_t>{records[0].RangeID, records[1].RangeID, records[2].RangeID}),
              (std::vector<std::int32_t>{2, 5, 9}));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(KwdSearchTables, RangeTableOfAnotherPublicationCountsAsMissing)
{
    struct Row {
        const char* what;
        bool table;
        std::int32_t filledFor;
    };
    // The order matters: the unbuilt case has to come first, because the second row fills the
    // table and sets the parameter for the rest of the test.
    const Row rows[] = {
        {"never built (no publication named)", false, 0},
        {"filled by set 4, asked for the whole catalogue", true, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.table)
            rangeTableRows(r.filledFor, {{1, "p1"}});
        // The answer is queued before the call, since the writer shows its message while it runs.
        prompter.answerMessage(ui::Answer::OK);
        WriteRangeTableForKwdSearch(db, status, 0, Folder);
        ASSERT_FALSE(prompter.messages().empty());
        EXPECT_EQ(prompter.lastMessage().text, NoRangeTableMessage);
        EXPECT_EQ(prompter.lastMessage().title, NoRangeTableTitle);
        EXPECT_FALSE(exists(RangeTable));
        // A missing table is reported by the message alone; the status line does not turn to the
        // failure colour.
        EXPECT_FALSE(status.backColour.has_value());
    }
    // Empty: no file, no message.
    deleteRows("SELECT * FROM tblRangeTableForKwdSearch");
    schema::Params(db).setInt(RangeTableSetParameter, 0);
    // Messages of the loop above are still in the list, so the check compares counts rather than
    // expecting none.
    const std::size_t shown = prompter.messages().size();
    WriteRangeTableForKwdSearch(db, status, 0, Folder);
    EXPECT_EQ(prompter.messages().size(), shown);
    EXPECT_FALSE(exists(RangeTable));
}

TEST_F(KwdSearchTables, DirMapRecordsAndTheSetRule)
{
    const std::int32_t lamps = placedCategory("Lamps", "0L", "#\\lamps");
    const std::int32_t desk = placedCategory("Desk", "0L.01", "#\\lamps\\desk", lamps);
    const std::int32_t shelves = placedCategory("Shelves", "0S", "#\\shelves");
    setCounts(lamps, 1, 0);
    setCounts(desk, 0, 4);
    setCounts(shelves, 0, 2);

    WriteRangeDirMap(db, status, 0, Folder);
    EXPECT_FALSE(status.backColour.has_value()) << status.text;
    const std::string image = bytes(DirMap);
    // A record is four 4-byte numbers and a 200-byte path, 216 bytes in all, after the 4-byte
    // marker.
    ASSERT_EQ(image.size(), 4u + 3 * 216);
    // Desk is the second record: it starts at 4 + 216 = 220 and its path 16 bytes later. The
    // leading "#\" of the stored path is gone.
    EXPECT_EQ(image.substr(4 + 216 + 16, 200), "lamps\\desk" + std::string(190, ' '));
    const auto records = decoded<searchdb::RangeDirRecord>(DirMap);
    EXPECT_EQ(records[1], (searchdb::RangeDirRecord{desk, lamps, 0, 4, "lamps\\desk"}));

    // Set 2 excludes Lamps (kept for Desk) and Shelves with everything below.
    addRow("tblRangeXPubset", {{"RangeID", lamps}, {"PubSetId", 2}});
    addRow("tblRangeXPubset", {{"RangeID", shelves}, {"PubSetId", 2}});
    paths::createDirectory("C:\\Cat\\FlatFileDb2");
    WriteRangeDirMap(db, status, 2, "C:\\Cat\\FlatFileDb2");
    const auto inSet = decoded<searchdb::RangeDirRecord>("FlatFileDb2\\rangedirmap.tbl");
    // Shelves is dropped. Lamps is excluded too but stays, because Desk's record names it as
    // parent and would otherwise point to an id without a record.
    ASSERT_EQ(inSet.size(), 2u);
    EXPECT_EQ(inSet[0].RangeID, lamps);
    EXPECT_EQ(inSet[1].RangeID, desk);
}

TEST_F(KwdSearchTables, DirMapWithoutCategoriesIsTheMarkerAlone)
{
    WriteRangeDirMap(db, status, 0, Folder);
    EXPECT_EQ(bytes(DirMap), std::string("\x04\x03\x02\x01", 4));
}

TEST_F(KwdSearchTables, AFailingWriterLeavesNoFileAndTheErrorState)
{
    const std::int32_t lamps = placedCategory("Lamps", "0L", "#\\lamps");
    setCounts(lamps, 0, 0);
    // Lamps has its location, so the failure can only come from this category.
    category("Lost", "0X");  // no location row
    WriteRangeDirMap(db, status, 0, Folder);
    EXPECT_EQ(status.backColour, FailureColour);
    EXPECT_FALSE(status.text.empty());
    EXPECT_FALSE(exists(DirMap));

    // A folder that is not there: the range table fails the same way.
    rangeTableRows(0, {{1, "p1"}});
    // Clears the first failure, so the colour checked below must come from the second writer.
    status = {};
    WriteRangeTableForKwdSearch(db, status, 0, "C:\\Cat\\Missing");
    EXPECT_EQ(status.backColour, FailureColour);
    EXPECT_FALSE(exists("Missing\\tblrangetableforkwdsearch.tbl"));
}

TEST_F(KwdSearchTables, CharSortOrderIsFilledOnce)
{
    BuildCharSortOrder(db);
    EXPECT_TRUE(db.tableDef("tblCharSortOrder").has_value());
    const int first = rows("SELECT * FROM tblCharSortOrder");
    EXPECT_GT(first, 150);
    EXPECT_LE(first, 224);
    EXPECT_EQ(rows("SELECT * FROM tblCharSortOrder WHERE Character = ?", {dao::Value("é")}), 1);
    // The second call finds the table filled and must leave the row count as it was.
    BuildCharSortOrder(db);
    EXPECT_EQ(rows("SELECT * FROM tblCharSortOrder"), first);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::publishing
