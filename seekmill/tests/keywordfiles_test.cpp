/*
 * Runs the two keyword passes and the character sort table writer against a test database, then
 * reads the written files back and compares them with the rows that went in. A test adds rows
 * through the fixture, calls a writer, and checks the file content together with the reported
 * errors and the abort flag. The passes are linked by work.keywords: the AllWords pass comes
 * first, words are then marked in it, and completeWordsInUse runs before the WordsInUse pass. The
 * failure tests bring back what they broke and clear the errors before they provoke the next
 * failure.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "seekmill/keywordfiles.h"
#include "seekmill/tests/catalogue.h"
#include "shared/searchdb/byteorder.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/records.h"
#include "shared/searchdb/tests/dbcharorder.h"

using namespace orv::seekmill;
using orv::searchdb::KeywordRecord;
using orv::searchdb::WordNumIndexRecord;

namespace {

class KeywordFilesTest : public buildtest::CatalogueTest {
protected:
    void pass(KeywordPass p) { writeKeywordFiles(db, work, report, p); }

    // Gives the spellings in file order, so a comparison with a plain list also checks how the
    // records are sorted.
    std::vector<std::string> spellings()
    {
        std::vector<std::string> out;
        for (const KeywordRecord& r : records<KeywordRecord>(orv::searchdb::KeywordFile.name))
            out.push_back(r.KeyWord);
        return out;
    }
    // Every index record leads to a keyword record of its WordNum, and the
    // index is in WordNum order.
    void expectIndexPointsIntoKeywordFile()
    {
        const auto keywords = records<KeywordRecord>(orv::searchdb::KeywordFile.name);
        const auto index = records<WordNumIndexRecord>(orv::searchdb::WordNumIndexFile.name);
        EXPECT_EQ(index.size(), keywords.size());
        for (std::size_t k = 0; k < index.size(); ++k) {
            // These two range checks are ASSERTs because the next line uses recordNumber as a
            // subscript; going on with a bad number would read outside the vector.
            ASSERT_GE(index[k].recordNumber, 0);
            ASSERT_LT(static_cast<std::size_t>(index[k].recordNumber), keywords.size());
            EXPECT_EQ(keywords[static_cast<std::size_t>(index[k].recordNumber)].WordNum, index[k].WordNum);
            if (k > 0) {
                // Equal neighbours are allowed, because synonyms share a WordNum and have an index
                // record each.
                EXPECT_LE(index[k - 1].WordNum, index[k].WordNum);
            }
        }
    }
};

TEST_F(KeywordFilesTest, OneWordGivesOneRecordInEachFile)
{
    word(7, "Lamp", 2, 120);
    pass(KeywordPass::AllWords);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(report.aborted());
    EXPECT_EQ(countsOne, std::vector<std::int32_t>{1});
    // One keyword record takes 58 bytes and one index record 8, so a second record or padding
    // would show up here.
    EXPECT_EQ(size("tblkeyword.tbl"), 58u);
    EXPECT_EQ(size("tblWordNumIndex.tbl"), 8u);
    EXPECT_EQ(records<KeywordRecord>("tblkeyword.tbl"), (std::vector<KeywordRecord>{{120, 2, "Lamp"}}));
    // Word number 120 is found at record 0; record numbers count from zero.
    EXPECT_EQ(records<WordNumIndexRecord>("tblWordNumIndex.tbl"), (std::vector<WordNumIndexRecord>{{120, 0}}));
    // The pass remembers the WordID, 7, and not the word number, 120. Marking by WordID in a later
    // step depends on that difference.
    EXPECT_EQ(work.keywords.wordIds, std::vector<std::int32_t>{7});
}

TEST_F(KeywordFilesTest, SynonymsAreSeparateRecordsWithAdjacentIndexRecords)
{
    word(1, "sofa", 2, 150);
    word(2, "Armchair", 2, 140);
    word(3, "couch", 2, 150);
    pass(KeywordPass::AllWords);
    EXPECT_TRUE(errors.empty());
    // Keyword order of the database, letter case aside.
    EXPECT_EQ(spellings(), (std::vector<std::string>{"Armchair", "couch", "sofa"}));
    const auto index = records<WordNumIndexRecord>("tblWordNumIndex.tbl");
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index[0], (WordNumIndexRecord{140, 0}));
    EXPECT_EQ(index[1].WordNum, 150);
    EXPECT_EQ(index[2].WordNum, 150);
    // The two index records for 150 may come in either order, so the record numbers are compared
    // as a set. Record 0 is already taken by "Armchair" with 140, which leaves 1 and 2 for "couch"
    // and "sofa".
    EXPECT_EQ((std::set<std::int32_t>{index[1].recordNumber, index[2].recordNumber}), (std::set<std::int32_t>{1, 2}));
    expectIndexPointsIntoKeywordFile();
}

TEST_F(KeywordFilesTest, InUsePassKeepsSystemAndMarkedWordsAndTheirSynonyms)
{
    struct Word {
        std::int32_t id;
        const char* text;
        std::int32_t flags;
        std::int32_t wordNum;
        bool kept;
    };
    // The rows sit in pairs around the limits. With equal flags, 100 stays and 101 goes unless
    // something marks it. Flags 4096 alone keeps a word, but 4097, which is 4096 plus 1, does not.
    const Word words[] = {
        {1, "hundred", 2, 100, true},       // a system word number
        {2, "minus", 2, -1, true},          // signed comparison
        {3, "made of", 4096, 300, true},    // a part phrase alone
        {4, "unused", 2, 101, false},       // nothing uses it
        {5, "half phrase", 4097, 301, false},  // a part phrase with a type bit, unused
        {6, "cheap", 32, 302, true},        // a price word
        {7, "and", 8192, 303, true},        // a connective
        {8, "settee", 2, 400, true},        // marked
        {9, "divan", 2, 400, true},         // its synonym
        {10, "stool", 2, 401, false},
        {11, "bench", 2, 402, true},        // marked by its WordID
    };
    for (const Word& w : words)
        word(w.id, w.text, w.flags, w.wordNum);
    pass(KeywordPass::AllWords);
    ASSERT_TRUE(errors.empty());
    // markMeaning takes a word number and markWordId a WordID; both return false when no word has
    // the given value. 400 belongs to both "settee" and "divan", so one call is enough for the
    // pair.
    EXPECT_TRUE(work.keywords.markMeaning(400));
    EXPECT_FALSE(work.keywords.markMeaning(999));
    EXPECT_TRUE(work.keywords.markWordId(11));
    EXPECT_FALSE(work.keywords.markWordId(99));
    // Has to come after the last mark and before the second pass, which writes the words found to
    // be in use.
    completeWordsInUse(work.keywords);
    pass(KeywordPass::WordsInUse);
    EXPECT_TRUE(errors.empty());

    const auto kept = spellings();
    for (const Word& w : words) {
        SCOPED_TRACE(w.text);
        EXPECT_EQ(std::find(kept.begin(), kept.end(), w.text) != kept.end(), w.kept);
    }
    // The loop above looks only for listed words; the count also catches a record written twice.
    // WordIDs 1, 2, 3, 6, 7, 8, 9 and 11 make 8.
    EXPECT_EQ(kept.size(), 8u);
    expectIndexPointsIntoKeywordFile();
    EXPECT_EQ(countsOne, std::vector<std::int32_t>{11});  // pass 1 reports no total
}

TEST_F(KeywordFilesTest, EmptyDictionaryEndsTheBuild)
{
    pass(KeywordPass::AllWords);
    EXPECT_EQ(errors, std::vector<std::string>{"No Keywords Defined"});
    EXPECT_TRUE(report.aborted());
    // The build stops before the keyword file is created, so not even an empty one is left behind.
    EXPECT_FALSE(exists("tblkeyword.tbl"));
}

TEST_F(KeywordFilesTest, MissingTableAndUncreatableFileAreReported)
{
    db.execute("DROP TABLE tblKeyword");
    pass(KeywordPass::AllWords);
    EXPECT_EQ(errors, std::vector<std::string>{"Failed to open tblKeyWords BY WordID"});
    EXPECT_TRUE(report.aborted());

    errors.clear();
    // Without this the flag from the first failure would still be set, and the last check could
    // not show that the second failure aborts the build as well.
    report.clearAbort();
    db.execute(orv::schema::createText(orv::schema::Table::tblKeyword));
    word(1, "Lamp", 2, 120);
    // This directory is never created. The table can be read again by now, so the failure comes
    // from creating the file.
    work.searchDirectory = temp.path() / "missing";
    pass(KeywordPass::AllWords);
    EXPECT_EQ(errors, std::vector<std::string>{"Failed to create tblkeyword.tbl"});
    EXPECT_TRUE(report.aborted());
}

TEST_F(KeywordFilesTest, CharSortTableHoldsTheWindows1252BytesInDatabaseOrder)
{
    for (const char* c : {"b", "\xC3\xA9", "A", ""})  // "é" in UTF-8
        addRow("tblCharSortOrder", {{"Character", c}});
    EXPECT_TRUE(writeCharSortTable(db, work, report));
    EXPECT_TRUE(errors.empty());
    // The length is given because the expected bytes contain a zero, where a plain literal would
    // end. Four marker bytes are followed by one byte for each of the four rows; the two UTF-8
    // bytes of "é" become the single byte E9.
    EXPECT_EQ(bytes("tblCharSortTable.tbl"), std::string("\x04\x03\x02\x01\0Ab\xE9", 8));
}

TEST_F(KeywordFilesTest, CharSortTableOfTheCataloguesCharactersIsTheDatabaseOrder)
{
    // The rows a catalogue gets for the codes 32 to 255: each character once,
    // a character equal to one already there (letter case aside) refused.
    db.beginTrans();
    for (int c = 32; c <= 255; ++c) {
        try {
            addRow("tblCharSortOrder", {{"Character", orv::text::fromCp1252(std::string(1, static_cast<char>(c)))}});
        } catch (const orv::dao::Error& e) {
            // A refusal as a duplicate is expected here, for instance for "a" once "A" is in the
            // table. Another error number ends the test and names the code.
            ASSERT_EQ(e.number(), orv::dao::errc::DuplicateKey) << c;
        }
    }
    db.commitTrans();
    ASSERT_TRUE(writeCharSortTable(db, work, report));
    const std::string written = bytes("tblCharSortTable.tbl");
    const auto marker = orv::searchdb::ByteOrderMarker::encode();
    // The marker is compared apart from the rest, so a mismatch shows whether the header or the
    // character order is wrong.
    EXPECT_EQ(written.substr(0, 4), std::string(marker.data(), 4));
    EXPECT_EQ(written.substr(4), orv::searchdb::testing::databaseCharOrder());
}

TEST_F(KeywordFilesTest, CharSortTableFailuresAreReported)
{
    db.execute("DROP TABLE tblCharSortOrder");
    EXPECT_FALSE(writeCharSortTable(db, work, report));
    EXPECT_EQ(errors, std::vector<std::string>{"Failed to open tblCharSortOrder"});

    errors.clear();
    db.execute(orv::schema::createText(orv::schema::Table::tblCharSortOrder));
    work.searchDirectory = temp.path() / "missing";
    EXPECT_FALSE(writeCharSortTable(db, work, report));
    EXPECT_EQ(errors, std::vector<std::string>{"Failed to create file tblCharSortOrder.tbl"});
    EXPECT_TRUE(report.aborted());
}

}  // namespace
