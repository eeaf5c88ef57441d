// A catalogue built by the search build, merged into the master searches
// under two ids and deleted again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "seekmill/master.h"
#include "seekmill/seekmillbuild.h"
#include "seekmill/tests/catalogue.h"
#include "shared/searchdb/files.h"

namespace orv::seekmill {
namespace {

namespace fs = std::filesystem;
using searchdb::SearchTableRecord;

// The record helpers read the master's files back from disk, so the test checks what was stored
// and not only what the merge reported.
class MasterBuildTest : public buildtest::CatalogueTest {
public:
    void runBuild()
    {
        // DoSeekmill opens the catalogue exclusively, so the fixture's own handle must be closed
        // first. Rows have to be added before this point.
        db.close();
        BuildReport r;
        r.error = [this](std::string_view t) { errors.emplace_back(t); };
        DoSeekmill({dbPath, work.searchDirectory.string(), -1}, r);
        ASSERT_TRUE(errors.empty()) << errors.front();
    }
    BuildReport masterReport()
    {
        BuildReport r;
        r.stringOne = [this](std::string_view t) { texts.emplace_back(t); };
        r.error = [this](std::string_view t) { errors.emplace_back(t); };
        return r;
    }
    template <class R>
    std::vector<R> masterRecords(std::string_view name) const
    {
        std::string b;
        // ASSERT cannot be used in a function that returns a value, so a failed read is recorded
        // and decoding goes on with whatever b holds.
        EXPECT_EQ(searchdb::readWholeFile(master / std::string(name), b), searchdb::ReadStatus::Ok) << name;
        return searchdb::decodeAll<R>(b);
    }
    std::int32_t masterNumber(std::string_view text) const
    {
        // Texts are compared exactly, case included; -1 means that the master has no such word.
        for (const auto& k : masterRecords<searchdb::KeywordRecord>("tblkeyword.tbl"))
            if (k.KeyWord == text)
                return k.WordNum;
        return -1;
    }

    fs::path master = temp.path() / "FlatFileDb_master";
    std::vector<std::string> texts;
};

TEST_F(MasterBuildTest, BuiltCatalogueMergedTwiceWithCrossReferencesThenDeleted)
{
    word(1, "Chair", wordtype::Product, 201);
    word(2, "hall", wordtype::Area, 203);
    word(3, "oak", wordtype::Style, 205);
    word(4, "small", wordtype::Area, 7);
    const std::int32_t c = category();
    link("tblKeywordRange", c, 1);
    const std::int32_t a = item(c);
    link("tblKeywordDescribes", a, 2);
    link("tblKeywordDescribes", a, 3);
    link("tblKeywordDescribes", a, 4);
    runBuild();

    // Id 6 goes in before id 4, so the order checked below cannot come from the order of the
    // merges.
    for (std::int32_t id : {6, 4}) {
        BuildReport r = masterReport();
        MergeCatalogueIntoMaster(master, work.searchDirectory, id, true, r);
        ASSERT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(texts.back(), "Copy keywords to master completed");
    }
    EXPECT_EQ(masterNumber("small"), 7);
    // The catalogue's number for Chair is 201, but the master may give another, so later checks
    // use the number looked up by text.
    const std::int32_t chair = masterNumber("Chair");
    const std::int32_t hall = masterNumber("hall");
    EXPECT_GE(chair, 100);
    const auto records = masterRecords<SearchTableRecord>("tblsearchchair.tbl");
    // One item with three descriptive words gives three records under Chair, and two merges give
    // six.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records.front().catalogueId, 4);
    EXPECT_EQ(records.back().catalogueId, 6);
    for (const auto& rec : records)
        EXPECT_EQ(rec.headWord, chair);
    EXPECT_TRUE(fs::exists(master / "tblxandareachair.tbl"));
    // Neither of the top two bits may still be set in an entry once the merges are done.
    for (const auto& t : masterRecords<searchdb::SearchTableEntry>("tbltables.tbl"))
        EXPECT_EQ(t.flagByte & 0xC0, 0) << t.fileName;
    const auto pairs = masterRecords<searchdb::WordPairRecord>("tblproductxarea.tbl");
    // The pair is held with the area word first, in the master's own numbers.
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), searchdb::WordPairRecord{hall, chair}), pairs.end());

    texts.clear();
    BuildReport r = masterReport();
    DeleteCatalogueFromMaster(4, master, r);
    EXPECT_EQ(texts.back(), "Delete catalogue from searches completed");
    EXPECT_FALSE(IsCatalogueInMaster(master, 4));
    EXPECT_TRUE(IsCatalogueInMaster(master, 6));
    // Deleting id 4 takes its three records and leaves the three of id 6 in the same file.
    EXPECT_EQ(masterRecords<SearchTableRecord>("tblsearchchair.tbl").size(), 3u);
}

}  // namespace
}  // namespace orv::seekmill
