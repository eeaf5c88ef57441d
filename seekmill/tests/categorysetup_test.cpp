/*
 * Fills a small catalogue with words, categories, components and materials, runs the category
 * setup stage, and checks the records it leaves in work.categories and the texts and counts it
 * reported. The rows must be in place before setUp is called, because that writes the keyword
 * files from the dictionary first and then runs the stage on the same BuildWork. Rows name a word
 * by its WordID while most checks look at its WordNum, so with the common dictionary word 4 shows
 * up as 104. Cases that end the stage inside a loop build a separate catalogue each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "seekmill/categorysetup.h"
#include "seekmill/keywordfiles.h"
#include "seekmill/recordsets.h"
#include "seekmill/tests/catalogue.h"

using namespace orv::seekmill;

namespace {

class CategorySetupTest : public buildtest::CatalogueTest {
public:
    // The dictionary of the tests: WordID n has WordNum 100 + n.
    void words()
    {
        word(1, "hall", wordtype::Area, 101);
        // This word has two kinds but is filed once: the area section takes it, and it does not
        // appear again among the nouns.
        word(2, "kitchen", wordtype::Area | wordtype::Product, 102);
        word(3, "lamp", wordtype::Product, 103);
        // Words flagged 16 or 8 end up in the section called other when they are linked to a
        // category.
        word(4, "brass", 16, 104);
        word(5, "shade", wordtype::Component, 105);
        word(6, "round", 8, 106);
        word(7, "oak", 16, 107);
        word(8, "door", wordtype::Component, 108);
        word(9, "glass", 16, 109);
    }
    // This is not GoogleTest's SetUp hook, which differs in case. A test calls it itself, once its
    // rows are added.
    void setUp()
    {
        writeKeywordFiles(db, work, report, KeywordPass::AllWords);
        // A failed ASSERT returns from this helper only; the calling test body still runs on.
        ASSERT_TRUE(errors.empty());
        // Drops the counts sent while the keyword files were written, so that countsOne holds just
        // those of the category stage.
        countsOne.clear();
        setUpCategories(db, work, report);
    }
    const CategoryRecord& record(std::int32_t rangeId)
    {
        // A category that is not found gives a negative index. The check only records that, and
        // at() then throws on the huge converted value instead of reading outside the vector. The
        // returned reference points into work.categories and lasts only while that vector is
        // unchanged.
        const std::ptrdiff_t i = work.findCategory(rangeId);
        EXPECT_GE(i, 0) << rangeId;
        return work.categories.at(static_cast<std::size_t>(i));
    }
    // A rangeId of 0 attaches the component to the root, that is, to the whole catalogue.
    void component(std::int32_t rangeId, std::int32_t componentId)
    {
        addRow("tblComponentRange", {{"RangeID", rangeId}, {"ComponentID", componentId}});
    }
    // In this table the category goes into the column EntityID, not RangeID as in the other
    // component tables.
    void componentWord(std::int32_t rangeId, std::int32_t componentId, std::int32_t wordId)
    {
        addRow("tblComponentKeywords", {{"EntityID", rangeId}, {"ComponentID", componentId}, {"WordID", wordId}});
    }
    // Ties a material choice to a component. The words of the choice come from tblMaterialKwds, so
    // a test adds those with link, using choiceId as the entity.
    void material(std::int32_t rangeId, std::int32_t componentId, std::int32_t choiceId)
    {
        addRow("tblMaterialForRange", {{"RangeID", rangeId}, {"ChoiceID", choiceId}, {"ComponentID", componentId}});
    }
    void description(std::int32_t rangeId, std::int32_t componentId, std::int32_t wordId)
    {
        addRow("TblRangeCompStyle", {{"RangeID", rangeId}, {"ComponentID", componentId}, {"WordID", wordId}});
    }
};

// A second catalogue inside a test, for tables of cases that each end the stage.
struct FreshCatalogue : CategorySetupTest {
    // GoogleTest declares TestBody pure virtual, so without this empty override the fixture could
    // not be created as a plain local object. The constructor does all the preparation, so no test
    // runner is needed.
    void TestBody() override {}
};

using Nums = std::vector<std::int32_t>;

TEST_F(CategorySetupTest, CategoryKeywordsAreSortedIntoThreeSections)
{
    words();
    const std::int32_t lamps = category();
    const std::int32_t desk = category(lamps);
    // The rows are added out of order to show that each section comes out by WordID. The unknown
    // word 77 is passed over without an error here, whereas on a component or material it ends the
    // stage.
    for (std::int32_t w : {4, 3, 1, 2, 77, 6})  // 77 is no word of the dictionary
        link("tblKeywordRange", lamps, w);
    link("tblKeywordRange", 0, 7);  // the root's keywords
    setUp();

    EXPECT_TRUE(errors.empty());
    // Two rows in tblSubRange give the count 2, yet there are three records, because the root with
    // RangeID 0 takes the first place.
    EXPECT_EQ(countsOne, Nums{2});
    ASSERT_EQ(work.categories.size(), 3u);
    EXPECT_EQ(work.categories[0].RangeID, 0);
    EXPECT_EQ(work.categories[0].words.other.wordNums, Nums{107});

    const CategoryRecord& r = record(lamps);
    EXPECT_EQ(r.ParentID, 0);
    // Of the linked words 4, 3, 1, 2 and 6, the area words 1 and 2 go here, 3 is the only noun,
    // and 4 and 6 remain for other. wordNums and wordIds run in parallel, so equal positions mean
    // the same word.
    EXPECT_EQ(r.words.area.wordNums, (Nums{101, 102}));
    EXPECT_EQ(r.words.area.wordIds, (Nums{1, 2}));
    EXPECT_EQ(r.words.nouns.wordNums, Nums{103});
    EXPECT_EQ(r.words.nouns.wordIds, Nums{3});
    EXPECT_EQ(r.words.other.wordNums, (Nums{104, 106}));
    EXPECT_EQ(r.words.other.wordIds, (Nums{4, 6}));
    EXPECT_EQ(record(desk).ParentID, lamps);
    // A category does not take over the keywords of its parent: those of lamps stay out of desk.
    EXPECT_TRUE(record(desk).words.empty());
}

// Guards against a section with a fixed capacity that drops or refuses words; all forty must
// arrive.
TEST_F(CategorySetupTest, ManyWordsOfOneKindAreAllKept)
{
    for (std::int32_t id = 1; id <= 40; ++id)
        word(id, "noun" + std::to_string(id), wordtype::Product, 100 + id);
    const std::int32_t lamps = category();
    for (std::int32_t id = 1; id <= 40; ++id)
        link("tblKeywordRange", lamps, id);
    setUp();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(record(lamps).words.nouns.size(), 40u);
}

TEST_F(CategorySetupTest, ComponentsGetMaterialWordsThenTheirOwnWords)
{
    words();
    const std::int32_t lamps = category();
    const std::int32_t desk = category(lamps);
    component(0, 300);  // a catalogue-wide component
    component(lamps, 1);
    component(lamps, 2);
    component(desk, 1);
    // Component 1 of Lamps: two materials, one Component word, two others.
    material(lamps, 1, 50);
    material(lamps, 1, 51);
    link("tblMaterialKwds", 50, 7);
    link("tblMaterialKwds", 51, 9);
    componentWord(lamps, 1, 4);
    componentWord(lamps, 1, 5);
    componentWord(lamps, 1, 6);
    // Component 2 of Lamps: materials but no keyword rows.
    material(lamps, 2, 50);
    setUp();

    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(work.categories[0].components.size(), 1u);
    EXPECT_EQ(work.categories[0].components[0].ComponentID, 300);
    const auto& comps = record(lamps).components;
    ASSERT_EQ(comps.size(), 2u);
    EXPECT_EQ(comps[0].ComponentID, 1);
    EXPECT_EQ(comps[0].componentWord, 105);
    // Choice 50 gives 107 and choice 51 gives 109, then the component's own words 4 and 6 add 104
    // and 106. Word 5 is the Component word, so it is kept apart in componentWord and left out of
    // this list.
    EXPECT_EQ(comps[0].words, (Nums{107, 109, 104, 106}));
    // A component without keyword rows is allowed to have no Component word. It gets no material
    // words either, although choice 50 is attached to it.
    EXPECT_EQ(comps[1].componentWord, 0);
    EXPECT_TRUE(comps[1].words.empty());
    ASSERT_EQ(record(desk).components.size(), 1u);
    // The pointer moved from the root to Lamps (1) and on to Desk (2).
    EXPECT_EQ(countsTwo, (Nums{1, 2}));
}

// The keyword, material and component rows of several categories lie mixed
// in their tables (rows added out of key order, choices out of number
// order): each category and component gets the rows the query of that one
// category, component or choice gives, in its order.
TEST_F(CategorySetupTest, RowsOfManyCategoriesMixedInATableGoToEachAsItsOwnQueryGivesThem)
{
    words();
    const std::int32_t lamps = category();
    const std::int32_t chairs = category();
    const std::int32_t desk = category(lamps);
    for (const auto& [entity, w] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {chairs, 6}, {lamps, 4}, {lamps, 2}, {desk, 9}, {chairs, 1}, {lamps, 3}, {lamps, 1}, {0, 7}})
        link("tblKeywordRange", entity, w);
    component(lamps, 1);
    component(lamps, 2);
    component(chairs, 1);
    material(chairs, 1, 52);
    material(lamps, 1, 53);
    material(lamps, 2, 52);
    material(lamps, 1, 50);
    material(lamps, 1, 51);
    for (const auto& [choice, w] :
         std::vector<std::pair<std::int32_t, std::int32_t>>{{52, 6}, {51, 9}, {50, 7}, {53, 4}, {50, 1}})
        link("tblMaterialKwds", choice, w);
    for (const auto& [range, comp, w] : std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>>{
             {lamps, 1, 6}, {chairs, 1, 8}, {lamps, 1, 5}, {lamps, 2, 8}, {lamps, 1, 4}, {chairs, 1, 9}})
        componentWord(range, comp, w);
    setUp();
    ASSERT_TRUE(errors.empty());

    // Runs one query with its parameters and returns a single column in row order. The order is
    // kept because it is part of what the test compares.
    const auto ids = [&](std::string_view sql, const std::vector<dao::Value>& params, const char* column) {
        Nums out;
        for (dao::Recordset rs = db.openRecordset(sql, params, dao::RecordsetType::Snapshot); !rs.eof(); rs.moveNext())
            out.push_back(rs.field(column).toInt());
        return out;
    };
    // Repeats the dictionary's sorting by hand: words 1 and 2 are area, 3 is the noun, the others
    // fall into the last section. A change to words() has to be followed here.
    const auto isArea = [](std::int32_t id) { return id == 1 || id == 2; };
    // The root is checked as well; it has a keyword but no components. The category desk likewise
    // has a keyword only.
    for (const std::int32_t range : {0, lamps, chairs, desk}) {
        SCOPED_TRACE(range);
        Nums area, nouns, other;
        for (const std::int32_t id : ids(query::KeywordRange, {range}, "WordID"))
            (isArea(id) ? area : id == 3 ? nouns : other).push_back(id);
        const CategoryRecord& r = record(range);
        EXPECT_EQ(r.words.area.wordIds, area);
        EXPECT_EQ(r.words.nouns.wordIds, nouns);
        EXPECT_EQ(r.words.other.wordIds, other);
        for (const ComponentRecord& c : r.components) {
            SCOPED_TRACE(c.ComponentID);
            Nums expected;
            // Choices are taken in the order of the first query, and the words of one choice stay
            // together before the next choice begins.
            for (const std::int32_t choice : ids(query::MaterialForRange, {range, c.ComponentID}, "ChoiceID"))
                for (const std::int32_t id : ids(query::MaterialKwds, {choice}, "WordID"))
                    expected.push_back(100 + id);
            // Own words follow the material words. Words 5 and 8 are skipped because the stage
            // keeps the Component word in a field of its own.
            for (const std::int32_t id : ids(query::ComponentKeywords, {range, c.ComponentID}, "WordID"))
                if (id != 5 && id != 8)  // the Component words
                    expected.push_back(100 + id);
            EXPECT_EQ(c.words, expected);
        }
    }
    // What the queries give, as the author sees it.
    EXPECT_EQ(record(lamps).words.area.wordIds, (Nums{1, 2}));  // by WordID, not as added
    ASSERT_EQ(record(lamps).components.size(), 2u);
    // Choice 53 gives 104, choice 50 gives 101 and 107 although word 7 was added first, and choice
    // 51 gives 109. The own words 4 and 6 then add 104 and 106. Word 104 appears twice, so repeats
    // between materials and own words are kept.
    EXPECT_EQ(record(lamps).components[0].words, (Nums{104, 101, 107, 109, 104, 106}));  // choices 53, 50, 51
}

TEST_F(CategorySetupTest, ComponentKeywordProblemsEndTheStage)
{
    struct Row {
        const char* what;
        std::vector<std::int32_t> keywordRows;
        const char* error;
    };
    // As soon as a component has a keyword row it needs exactly one Component word, here WordID 5
    // or 8. Having no keyword rows at all is not an error and is covered by an earlier test.
    const Row rows[] = {
        {"no Component word", {4, 6}, "No Component Word for Component"},
        {"one other word only", {4}, "No Component Word for Component"},
        {"two Component words", {5, 8, 4}, "More Than One Component Word on Component"},
        {"word missing from the dictionary", {5, 77}, "Lost Component Keyword in Dictionary Tables"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new catalogue per case, because the error text and the aborted state stay in the
        // report once a stage has ended.
        FreshCatalogue fresh;
        fresh.words();
        const std::int32_t lamps = fresh.category();
        fresh.component(lamps, 1);
        for (std::int32_t w : r.keywordRows)
            fresh.componentWord(lamps, 1, w);
        fresh.setUp();
        // Comparing the whole vector also shows that a single error is sent, with no further ones
        // after it.
        EXPECT_EQ(fresh.errors, std::vector<std::string>{r.error});
        EXPECT_TRUE(fresh.report.aborted());
    }
}

// A component row of a category that is gone (another program's write) is
// named and skipped; the build goes on.
TEST_F(CategorySetupTest, ComponentRowOfAMissingCategoryIsNamedAndSkipped)
{
    words();
    const std::int32_t lamps = category();
    component(lamps, 1);
    // lamps is the only category, so lamps + 5 is a number that no row of tblSubRange has.
    component(lamps + 5, 1);
    setUp();
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_FALSE(report.aborted());
    // A skipped row is announced through stringTwo and counted by skipped(), while errors stays
    // empty; an entry there would go with an ended build.
    EXPECT_EQ(secondTexts, std::vector<std::string>{"Skipped tblComponentRange (RangeID " + std::to_string(lamps + 5) +
                                                    "): category " + std::to_string(lamps + 5) +
                                                    " is not in the build"});
    EXPECT_EQ(report.skipped(), 1);
    EXPECT_EQ(record(lamps).components.size(), 1u);
}

TEST_F(CategorySetupTest, MaterialWordsAreLimitedToAThousand)
{
    // One transaction around the 2002 inserts spares a commit for each row.
    db.beginTrans();
    for (std::int32_t id = 1; id <= 1001; ++id) {
        word(id, "m" + std::to_string(id), 16, 100 + id);
        // Choice 50 gets 600 words and choice 51 gets 401. Neither passes the limit alone, so the
        // error shows that the words are counted over all choices of the component.
        link("tblMaterialKwds", id <= 600 ? 50 : 51, id);
    }
    db.commitTrans();
    const std::int32_t lamps = category();
    // The component has no keyword rows, and still the limit applies: material words are counted
    // even where they would not be kept.
    component(lamps, 1);
    material(lamps, 1, 50);
    material(lamps, 1, 51);
    setUp();
    EXPECT_EQ(errors, std::vector<std::string>{"More than 1000 Material Keywords for a Component"});
}

TEST_F(CategorySetupTest, MaterialKeywordMissingFromTheDictionaryEndsTheStage)
{
    words();
    const std::int32_t lamps = category();
    component(lamps, 1);
    material(lamps, 1, 50);
    // Word 77 is not in the dictionary. Unlike an unknown keyword of a category, which is left out
    // silently, this one stops the build, even though the component has no keyword rows.
    link("tblMaterialKwds", 50, 77);
    setUp();
    EXPECT_EQ(errors, std::vector<std::string>{"Lost Material Keyword in Dictionary Tables"});
}

TEST_F(CategorySetupTest, ComponentDescriptionsAreGroupedByCategoryAndComponent)
{
    words();
    const std::int32_t lamps = category();
    const std::int32_t desk = category(lamps);
    // No rows are added to tblComponentRange: descriptions form their own list and do not need the
    // component to be attached to the category.
    description(lamps, 1, 4);
    description(lamps, 1, 6);
    description(lamps, 2, 7);
    description(desk, 1, 9);
    setUp();

    EXPECT_TRUE(errors.empty());
    const auto& own = record(lamps).descriptions;
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].ComponentID, 1);
    // The two rows of component 1 are joined into one record with words 4 and 6, and component 2
    // starts a new one.
    EXPECT_EQ(own[0].words, (Nums{104, 106}));
    EXPECT_EQ(own[1].ComponentID, 2);
    EXPECT_EQ(own[1].words, Nums{107});
    ASSERT_EQ(record(desk).descriptions.size(), 1u);
    EXPECT_EQ(record(desk).descriptions[0].words, Nums{109});
}

TEST_F(CategorySetupTest, ComponentDescriptionProblemsEndTheStageAndAMissingCategoryIsSkipped)
{
    struct Row {
        const char* what;
        int words;          // descriptive rows for one component
        bool missingRange;  // a row for a category that does not exist
        bool unknownWord;
        const char* error;  // none when empty
    };
    // The limit includes 25: that many words pass and the 26th ends the stage. An unknown word is
    // an error, but a missing category only causes a skip.
    const Row rows[] = {
        {"25 words", 25, false, false, ""},
        {"26 words", 26, false, false, "More Than 25 Descriptive Words for a Component in Category Component Desc."},
        {"missing category (skipped)", 1, true, false, ""},
        {"unknown word", 1, false, true, "Lost Component Category Comp. Desc. Word in Dictionary Tables"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FreshCatalogue fresh;
        fresh.db.beginTrans();
        for (std::int32_t id = 1; id <= r.words; ++id)
            fresh.word(id, "d" + std::to_string(id), 16, 100 + id);
        const std::int32_t lamps = fresh.category();
        // No category has the number lamps + 9, so the description row is left without an owner.
        const std::int32_t owner = r.missingRange ? lamps + 9 : lamps;
        // With unknownWord set the row names word 501, while the dictionary holds only word 1.
        for (std::int32_t id = 1; id <= r.words; ++id)
            fresh.description(owner, 1, r.unknownWord ? id + 500 : id);
        fresh.db.commitTrans();
        fresh.setUp();
        // Looks at the first character, so an empty text means that no error is expected.
        if (*r.error) {
            EXPECT_EQ(fresh.errors, std::vector<std::string>{r.error});
        } else if (r.missingRange) {
            EXPECT_TRUE(fresh.errors.empty());
            // One description row was added for the missing category, and it is counted as one
            // skipped row.
            EXPECT_EQ(fresh.report.skipped(), 1);
            EXPECT_TRUE(fresh.record(lamps).descriptions.empty());
        } else {
            EXPECT_TRUE(fresh.errors.empty());
            ASSERT_EQ(fresh.record(lamps).descriptions.size(), 1u);
            EXPECT_EQ(fresh.record(lamps).descriptions[0].words.size(), 25u);
        }
    }
}

TEST_F(CategorySetupTest, CatalogueWithoutCategoriesEndsTheStage)
{
    // The dictionary is filled so that the keyword pass before the stage has something to write;
    // what is lacking is a row in tblSubRange. The root does not count as a category here.
    words();
    setUp();
    EXPECT_EQ(errors, std::vector<std::string>{"No Categories Defined"});
    EXPECT_TRUE(report.aborted());
}

}  // namespace
