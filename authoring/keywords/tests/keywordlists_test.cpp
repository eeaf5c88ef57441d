/*
 * Fills a scratch catalogue database row by row and checks the entries that the keyword list
 * functions read back from it. An entry pairs the text shown with a number, the WordID, so the
 * expected values pin both the order and the row behind each text. Brackets in the text tell where
 * a word comes from: none for a word set directly, round ones for an inherited word, angle ones
 * for a component's own description. The last test reads the table index shared with the word use
 * walk, which has to be idle at that point.
 */
#include "authoring/keywords/keywordlists.h"

#include "authoring/keywords/tests/catalogue.h"

namespace orv::keywords {
namespace {

using core::ListEntries;

class KeywordLists : public orv::testing::CatalogueDbTest {};

TEST_F(KeywordLists, DictionaryWordsOfOneType)
{
    // The arguments are WordID, spelling, Flags and WordNum. Flags holds the word type as a bit
    // and WordNum the meaning, so rows with the same WordNum other than 0 are synonyms.
    word(10001, "sofa", 2, 500);
    word(10002, "Settee", 2, 500);       // a synonym next to "sofa" in the sort
    word(10003, "bench", 2 + 4096, 0);   // an item word that is also a Part Phrase
    word(10004, "of the", 4096, 0);      // a Part Phrase only
    word(10005, "armchair", 2, 0);
    word(10006, "Armchair", 2, 0);       // WordNum 0: never merged with its neighbour
    word(10007, "chaise", 2, 700);
    word(10008, "couch", 2, 700);        // same meaning as chaise, right after it: left out
    word(10009, "daybed", 2, 0);
    word(10010, "lounger", 2, 700);      // same meaning again, daybed between: listed
    word(10011, "red", 16, 0);           // another type

    // The type is tested as a bit: "bench" with 4098 (2 + 4096) is listed, while "of the" with
    // 4096 alone and "red" with 16 are not.
    const ListEntries got = KeywordListEntries(db, 2);
    std::vector<std::string> texts;
    for (const auto& e : got)
        texts.push_back(e.text);
    // The sort ignores case, so "Settee" and "sofa" end up side by side with meaning 500 and only
    // the first of them is kept. Only the entry just before counts: "couch" goes because it
    // follows "chaise", but "lounger" stays because "daybed" separates it from the other words of
    // meaning 700.
    EXPECT_EQ(texts, (std::vector<std::string>{"armchair", "Armchair", "bench", "chaise", "daybed", "lounger",
                                               "Settee"}));
    EXPECT_EQ(got[2].itemData, 10003);
}

TEST_F(KeywordLists, InheritedWordsClimbFromTheCategoryUpwards)
{
    // The third argument of category is the parent, so the chain here runs from mid up to top.
    const std::int32_t top = category("Furniture", "0A");
    const std::int32_t mid = category("Seating", "0A.01", top);
    word(10001, "wood", 8);
    word(10002, "home", 1);
    word(10003, "chair", 2);
    word(10004, "oak", 8 + 4096);
    link("tblKeywordRange", top, 10001);
    link("tblKeywordRange", top, 10002);
    link("tblKeywordRange", mid, 10004);
    link("tblKeywordRange", mid, 10003);

    // Words linked to the starting category itself are bracketed as well. Type 8 keeps "oak" (8 +
    // 4096) and "wood", and drops "home" and "chair".
    EXPECT_EQ(InheritedRangeKeywordEntries(db, mid, 8), (ListEntries{{"(oak)", 10004}, {"(wood)", 10001}}));
    // The walk goes up only: "chair" hangs on the child category, so asking from the top finds
    // nothing of type 2.
    EXPECT_EQ(InheritedRangeKeywordEntries(db, top, 2), ListEntries{});
    // A category without a row ends the walk after its own words.
    link("tblKeywordRange", 999, 10003);
    EXPECT_EQ(InheritedRangeKeywordEntries(db, 999, 2), (ListEntries{{"(chair)", 10003}}));
}

TEST_F(KeywordLists, EntityWordsThroughTheNamedLinkTable)
{
    word(10001, "lamp", 2);
    word(10002, "brass", 16);
    word(10003, "desk", 2);
    link("tblKeywordDescribes", 7, 10003);
    link("tblKeywordDescribes", 7, 10001);
    link("tblKeywordDescribes", 7, 10002);
    link("tblMaterialKwds", 7, 10002);

    // A last argument of 0 means no component, so the named link table is read. "brass" is linked
    // there too but is of type 16.
    EXPECT_EQ(EntityKeywordEntries(db, 7, 2, KeywordLink::tblKeywordDescribes, 0),
              (ListEntries{{"desk", 10003}, {"lamp", 10001}}));
    EXPECT_EQ(EntityKeywordEntries(db, 7, 16, KeywordLink::tblMaterialKwds, 0), (ListEntries{{"brass", 10002}}));
    EXPECT_EQ(EntityKeywordEntries(db, 7, 2, KeywordLink::tblKeywordRange, 0), ListEntries{});

    // Component keywords: by entity and component, whatever the link table.
    auto rs = db.openRecordset("tblComponentKeywords");
    rs.addNew();
    rs.setField("EntityID", 7);
    rs.setField("ComponentID", 3);
    rs.setField("WordID", 10001);
    rs.update();
    // With a component given, "desk" no longer appears although tblKeywordDescribes still links it
    // to entity 7. The rows come from tblComponentKeywords and must match both ids, which is why
    // component 4 gives an empty list.
    EXPECT_EQ(EntityKeywordEntries(db, 7, 2, KeywordLink::tblKeywordDescribes, 3), (ListEntries{{"lamp", 10001}}));
    EXPECT_EQ(EntityKeywordEntries(db, 7, 2, KeywordLink::tblKeywordDescribes, 4), ListEntries{});
}

TEST_F(KeywordLists, SpellingsOfOneMeaning)
{
    // Needs the seeded dictionary, which this fixture leaves in place.
    const ListEntries orWords = WordsOfMeaningEntries(db, 2);  // the seeded connective meaning "or"
    ASSERT_EQ(orWords.size(), 1u);
    EXPECT_EQ(orWords[0].text, "Or");
    word(10001, "sofa", 2, 500);
    word(10002, "Settee", 2, 500);
    // Unlike the list by type, this one shows every spelling of the meaning, and "sofa" comes
    // before "Settee", so it is not in alphabetical order.
    EXPECT_EQ(WordsOfMeaningEntries(db, 500), (ListEntries{{"sofa", 10001}, {"Settee", 10002}}));
}

TEST_F(KeywordLists, InheritedIdsGrowByTen)
{
    const std::int32_t top = category("Furniture", "0A");
    const std::int32_t mid = category("Seating", "0A.01", top);
    // Twelve words go to the nearer category and the other thirteen to its parent.
    for (std::int32_t i = 0; i < 25; ++i) {
        word(40000 + i, "word" + std::to_string(100 + i), 2);
        link("tblKeywordRange", i < 12 ? mid : top, 40000 + i);
    }
    const WordIdList ids = GetInheritedRangeWordIDs(db, mid, 2);
    EXPECT_EQ(ids.Count, 25);
    // Room is added ten at a time, so 25 ids need 30 places. The vector holds one element more
    // than Capacity, hence 31.
    EXPECT_EQ(ids.Capacity, 30);
    EXPECT_EQ(ids.Ids.size(), 31u);
    EXPECT_EQ(ids.Ids[0], 40000);   // the nearest category first, ids above 32767 kept whole
    EXPECT_EQ(ids.Ids[12], 40012);
    EXPECT_EQ(ids.Ids[24], 40024);

    WordIdList grown;
    // Growth happens on the append that finds the list full: the tenth id still fits in 10, the
    // eleventh raises Capacity to 20.
    for (std::int32_t i = 0; i < 10; ++i)
        grown.Append(i);
    EXPECT_EQ(grown.Capacity, 10);  // full, not grown yet
    grown.Append(10);
    EXPECT_EQ(grown.Capacity, 20);
    EXPECT_EQ(grown.Count, 11);
}

TEST_F(KeywordLists, ComponentStyleWords)
{
    const std::int32_t top = category("Furniture", "0A");
    const std::int32_t mid = category("Seating", "0A.01", top);
    word(10001, "oak", 8);
    word(10002, "pine", 8);
    word(10003, "castor", 4);
    word(10004, "carved", 8 + 4096);
    addRow("TblRangeCompStyle", {{"RangeID", mid}, {"ComponentID", 7}, {"WordID", 10001}});
    addRow("TblRangeCompStyle", {{"RangeID", top}, {"ComponentID", 7}, {"WordID", 10002}});
    addRow("TblRangeCompStyle", {{"RangeID", top}, {"ComponentID", 8}, {"WordID", 10001}});
    addRow("tblComponentKeywords", {{"EntityID", top}, {"ComponentID", 7}, {"WordID", 10003}});
    addRow("tblComponentKeywords", {{"EntityID", top}, {"ComponentID", 7}, {"WordID", 10004}});
    addRow("tblComponentKeywords", {{"EntityID", 0}, {"ComponentID", 7}, {"WordID", 10001}});
    addRow("TblProdCompStyle", {{"ProductID", 5}, {"ComponentID", 7}, {"WordID", 10002}});

    // With true, the category's own "oak" stands bare, the parent's "pine" is in round brackets
    // and the top category's component word in angle ones. "castor" is left out for its type, 4,
    // and the row for component 8 does not count.
    EXPECT_EQ(RangeCompStyleEntries(db, mid, 7, true, top),
              (ListEntries{{"oak", 10001}, {"(pine)", 10002}, {"<carved>", 10004}}));
    // With false the category's own words are bracketed like inherited ones, and nothing else
    // changes.
    EXPECT_EQ(RangeCompStyleEntries(db, mid, 7, false, top),
              (ListEntries{{"(oak)", 10001}, {"(pine)", 10002}, {"<carved>", 10004}}));
    // Catalogue-wide component keywords (EntityID 0) are not those of the top
    // category: above, "oak" stored under 0 was left out.
    EXPECT_EQ(ComponentDescriptionEntries(db, 7, 0), (ListEntries{{"<oak>", 10001}}));
    EXPECT_EQ(ProductCompStyleEntries(db, 5, 7), (ListEntries{{"pine", 10002}}));
    EXPECT_EQ(ProductCompStyleEntries(db, 5, 8), ListEntries{});
}

TEST_F(KeywordLists, WordUseWalkStartsIdle)
{
    // The index outlives a single walk, so a test that moves it has to put it back to -1.
    EXPECT_EQ(WordUseTable(), -1);
}

}  // namespace
}  // namespace orv::keywords
