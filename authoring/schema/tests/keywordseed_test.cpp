/*
 * Checks how the system keywords are added to a catalogue's dictionary, by the seeding function
 * alone and as part of a whole upgrade. The tests start from a dictionary that is empty, partly
 * filled, missing or ahead of its id counter. They then compare the stored rows, the counter and
 * the messages shown, since new words take their ids from a counter kept apart from the dictionary
 * table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/schema/keywordseed.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tests/upgradetestdb.h"
#include "authoring/schema/upgrade.h"

namespace orv::schema {
namespace {

using testing::UpgradeTestDb;

// A dictionary with only the given rows (WordID, KeyWord, Flags, WordNum)
// and the WordID counter at `counter`.
void makeDictionary(UpgradeTestDb& t, const std::vector<std::tuple<int, std::string, int, int>>& words, int counter)
{
    // Dropping and creating the table leaves only the rows given here. They carry explicit ids, so
    // the counter is set separately and may disagree with them on purpose.
    t.drop(Table::tblKeyword);
    t.execute(createText(Table::tblKeyword));
    for (const auto& [id, word, flags, num] : words)
        t.addRow("tblKeyword", {{"WordID", id}, {"KeyWord", word}, {"Flags", flags}, {"WordNum", num}});
    Params(t.db).setInt("WordID", counter);
}

TEST(SeedSystemKeywords, EmptyDictionaryGetsTheWordsFromTheCounter)
{
    UpgradeTestDb t;
    makeDictionary(t, {}, 500);

    SeedSystemKeywords(t.db);

    const std::vector<std::string> rows =
        t.rows("SELECT * FROM tblKeyword ORDER BY WordID", {"WordID", "KeyWord", "Flags", "WordNum"});
    ASSERT_EQ(rows.size(), 66u);
    // The rows are sorted by id and the first id is 500, so the row at index i has id 500 + i:
    // index 44 is 544. The spots therefore check the order of the words as well as their values.
    const std::pair<std::size_t, std::string> spots[] = {
        {0, "500|'='|32|10"},          {6, "506|'height'|32|21"},   {12, "512|'\xC2\xA3'|32|23"},
        {16, "516|'*'|32|99"},         {17, "517|'And'|8192|1"},    {22, "522|'a'|16384|0"},
        {32, "532|'all'|512|90"},      {34, "534|'refinelist'|512|92"}, {35, "535|'Year'|64|50"},
        {44, "544|'May'|64|55"},       {45, "545|'Jun'|64|56"},     {65, "565|'BC'|64|69"},
    };
    for (const auto& [index, row] : spots)
        EXPECT_EQ(rows[index], row);
    // The counter holds the next free id: 66 words from 500 use 500 to 565 and leave 566.
    EXPECT_EQ(Params(t.db).intValue("WordID"), 566);
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
}

TEST(SeedSystemKeywords, ExistingWordsStayAndDateWordJGoes)
{
    UpgradeTestDb t;
    makeDictionary(t,
                   {
                       {1, "HEIGHT", 32, 21},  // present in another case: no "height"
                       {2, "Width", 32, 7},    // present with another number: stays so
                       {3, "Or", 2, 150},      // an author's word: the connective is still added
                       {4, "J", 64, 51},
                       {5, "j", 64, 51},
                       {6, "J", 2, 160},       // not a date word: stays
                   },
                   10);

    UpgradeDatabase(t.db, t.catPath());

    // The query finds a word in any case, so asking for "height" returns the stored "HEIGHT" and
    // would also show a second spelling added beside it.
    const auto spelled = [&](const std::string& word) {
        return t.rows("SELECT * FROM tblKeyword WHERE KeyWord = '" + word + "' ORDER BY WordID",
                      {"WordID", "KeyWord", "Flags", "WordNum"});
    };
    EXPECT_EQ(spelled("height"), std::vector<std::string>{"1|'HEIGHT'|32|21"});
    EXPECT_EQ(spelled("width"), std::vector<std::string>{"2|'Width'|32|7"});
    const std::vector<std::string> ors = spelled("or");
    ASSERT_EQ(ors.size(), 2u);
    EXPECT_EQ(ors[0], "3|'Or'|2|150");
    // Only the end of the row is compared, so the id given to the added connective is left open.
    EXPECT_NE(ors[1].find("|'Or'|8192|2"), std::string::npos) << ors[1];
    EXPECT_EQ(spelled("j"), std::vector<std::string>{"6|'J'|2|160"});
    EXPECT_EQ(t.rows("tblKeyword", {"WordID"}).size(), 4u + 64u);  // four kept, 66 less the two present added

    // A second upgrade must find nothing left to do, so the dumps before and after it have to be
    // equal.
    const std::string after = t.dump();
    UpgradeDatabase(t.db, t.catPath());
    EXPECT_EQ(testing::changes(after, t.dump()), "");
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
}

TEST(SeedSystemKeywords, MissingDictionaryIsReportedOnce)
{
    UpgradeTestDb t;
    t.drop(Table::tblKeyword);

    SeedSystemKeywords(t.db);

    const std::vector<std::string> shown = t.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("3078 ", 0), 0u) << shown[0];
    // The failure must not create the missing table as a side effect.
    EXPECT_FALSE(t.hasTable("tblKeyword"));
}

// A counter behind the stored WordIDs moves past the highest one in use:
// the seeded words take the ids after it.
TEST(SeedSystemKeywords, CounterBehindTheWordsMovesPastThem)
{
    UpgradeTestDb t;
    // The stored word already has id 1 and the counter would hand out 1 again, so the first seeded
    // word must get 2.
    makeDictionary(t, {{1, "lamp", 2, 101}}, 1);
    UpgradeDatabase(t.db, t.catPath());

    auto words = t.db.openRecordset("SELECT WordID FROM tblKeyword ORDER BY WordID", dao::RecordsetType::Snapshot);
    // The ids must run from 1 without a gap. After the loop, expected is one past the last id,
    // which is what the counter must hold.
    std::int32_t expected = 1;
    for (; !words.eof(); words.moveNext())
        EXPECT_EQ(words.field("WordID").toInt(), expected++);
    // With "lamp" alone the loop would end at 2, so a larger value proves that words were added.
    EXPECT_GT(expected, 2);
    auto counter = t.db.openRecordset("SELECT IntVal FROM tblParams WHERE Parameter = 'WordID'",
                                      dao::RecordsetType::Snapshot);
    ASSERT_FALSE(counter.eof());
    EXPECT_EQ(counter.field("IntVal").toInt(), expected);
    EXPECT_TRUE(t.messages().empty()) << t.prompter.transcript();
}

}  // namespace
}  // namespace orv::schema
