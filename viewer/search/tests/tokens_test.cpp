/*
 * Checks how query text becomes a word list, one stage at a time, against a small vocabulary
 * written to disk for each test. The fixture's helpers run the early stages in order: tokenise
 * splits the text, then classified takes out unknown words and marks and classifies the rest.
 * Tests of the later checks on connectives, brackets and grouping start from that classified list,
 * which those calls change in place.
 */
#include <gtest/gtest.h>

#include "viewer/search/tokens.h"
#include "viewer/search/tests/vocabulary.h"

using namespace orv::viewer::search;
using namespace orv::viewer::search::testing;

namespace {

std::vector<std::string> texts(const WordList& list)
{
    std::vector<std::string> out;
    for (const WordNode& n : list)
        out.push_back(n.Text);
    return out;
}

class Parser : public ::testing::Test {
protected:
    void SetUp() override
    {
        vocabulary().write(root.dir());
        db = OpenSearchDatabase(root.root());
        ASSERT_TRUE(db);
    }
    // A failed expectation here does not stop the test; the caller still gets whatever tokens were
    // made.
    WordList tokenise(std::string_view q)
    {
        WordList tokens;
        EXPECT_EQ(TokeniseQuery(*db, tokens, q), 0);
        return tokens;
    }
    // Tokenised, unknown words out, classified.
    WordList classified(std::string_view q)
    {
        WordList tokens = tokenise(q);
        WordList unknown;
        // Overwritten by each call, so a test must read marks before it classifies another query.
        marks = SeparateUnknownWords(tokens, unknown, *db);
        // Queries passed here must hold known words only; an unknown one fails the test and names
        // the query.
        EXPECT_TRUE(unknown.empty()) << q;
        ClassifyWords(*db, tokens);
        return tokens;
    }
    // Declared before db so that it is destroyed after it: the database goes first, then the
    // folder it was opened from.
    TempRoot root;
    std::unique_ptr<SearchDatabase> db;
    int marks = 0;
};

TEST_F(Parser, TokensOfTheQueryText)
{
    struct Row {
        const char* name;
        const char* query;
        std::vector<std::string> tokens;
    };
    // The pound sign row splits its literal because a hex escape would otherwise take in the
    // digits 50 as well. The dining rows show the longest match: "dining table" is one token,
    // while "dining xyz" matches no longer keyword and gives two.
    const Row rows[] = {
        {"longer keyword", "dining table", {"dining table"}},
        {"falls back to its leading part", "dining xyz", {"dining", "xyz"}},
        {"spaced range is one number", "1995 - 2000", {"1995-2000"}},
        {"pound sign alone", "\xA3" "50", {"\xA3", "50"}},
        {"decade and date", "1960s 7-21/1/2000", {"1960s", "7-21/1/2000"}},
        {"operators", ">=25 < 3", {">=", "25", "<", "3"}},
        {"operators without blanks", "price<837.99", {"price", "<", "837.99"}},
        {"each operator against a word", "price>5 width<=30 depth>=2 height=4",
         {"price", ">", "5", "width", "<=", "30", "depth", ">=", "2", "height", "=", "4"}},
        {"equal with blanks", "price = 4", {"price", "=", "4"}},
        {"delimiters skipped", "chair, \"red\"!", {"chair", "red"}},
        {"bracket ends a word", "(red blue)", {"(", "red", "blue", ")"}},
        {"two dots are a word", "1.2.3", {"1.2.3"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(texts(tokenise(r.query)), r.tokens) << r.name;

    // A number has no entry among the keywords: its word number is 0, and the Number flag is what
    // tells it apart.
    WordList t = tokenise("1995 - 2000");
    EXPECT_EQ(t.front().WordNum, 0);
    EXPECT_TRUE(t.front().Flags & flags::Number);
}

TEST_F(Parser, UnknownWordsOfALongerKeyword)
{
    // The leading part of a longer keyword is not itself a word, so "dining" ends up among the
    // unknown words along with "xyz".
    WordList tokens = tokenise("dining xyz");
    WordList unknown;
    SeparateUnknownWords(tokens, unknown, *db);
    EXPECT_EQ(texts(unknown), (std::vector<std::string>{"dining", "xyz"}));
    EXPECT_TRUE(tokens.empty());
}

TEST_F(Parser, PluralsFindTheirWords)
{
    struct Row { const char* typed; std::int32_t word; };
    // Each row needs a different ending undone: ves to f, ies to y, es dropped, and a plain s
    // dropped, also after ey. Tokenising alone already finds the word number.
    for (Row r : {Row{"Shelves", w::shelf}, Row{"lorries", w::lorry}, Row{"boxes", w::box},
                  Row{"trolleys", w::trolley}, Row{"chairs", w::chair}}) {
        WordList t = tokenise(r.typed);
        ASSERT_EQ(t.size(), 1u) << r.typed;
        EXPECT_EQ(t.front().WordNum, r.word) << r.typed;
    }
    // When no variant is found the node keeps the text as typed, not the last form tried.
    WordNode unknown;
    unknown.Text = "zebras";
    TryWordVariants(unknown, *db);
    EXPECT_EQ(unknown.WordNum, -1);
    EXPECT_EQ(unknown.Text, "zebras");
}

TEST_F(Parser, MarksAreTakenOutWithTheirConnective)
{
    // The "and" goes with the mark beside it, and the plural is replaced by the keyword's own
    // spelling.
    EXPECT_EQ(texts(classified("all and chairs")), (std::vector<std::string>{"chair"}));
    EXPECT_EQ(marks, marks::All);
    // Marks are bits, so two in one query are both reported.
    classified("chairs every refinelist");
    EXPECT_EQ(marks, marks::Every | marks::RefineList);
}

TEST_F(Parser, StyleAndAppearanceWordBecomesAppearanceOrStyle)
{
    WordList t = classified("chair antique");
    std::vector<std::pair<std::int32_t, std::int32_t>> got;
    for (const WordNode& n : t)
        got.emplace_back(n.WordNum, n.Flags);
    // Two typed words give four nodes: the ambiguous one is split into its appearance sense (16)
    // and style sense (8), joined by the system word Or, number 2 with flag 8192.
    EXPECT_EQ(got, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                       {w::chair, 2}, {w::antiqueLook, 16}, {2, 8192}, {w::antiqueStyle, 8}}));
}

TEST_F(Parser, AndIsKeptOnlyBetweenWordsOfOneClass)
{
    // An item and a colour are of different classes, so "and" between them is dropped; between two
    // colours it stays. A connective with nothing before it makes the check return 1.
    WordList a = classified("chair and red");
    EXPECT_EQ(CheckAndOr(a), 0);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"chair", "red"}));
    WordList b = classified("red and blue chair");
    EXPECT_EQ(CheckAndOr(b), 0);
    EXPECT_EQ(texts(b), (std::vector<std::string>{"red", "and", "blue", "chair"}));
    WordList c = classified("or red chair");
    EXPECT_EQ(CheckAndOr(c), 1);
}

TEST_F(Parser, BracketsAroundOneWordOrTheItemAreDropped)
{
    WordList a = classified("all (chair) red");
    EXPECT_EQ(CheckBrackets(a), 0);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"chair", "red"}));
    // Brackets that group two words carry meaning and are kept.
    WordList b = classified("all chair (red blue)");
    EXPECT_EQ(CheckBrackets(b), 0);
    EXPECT_EQ(texts(b), (std::vector<std::string>{"chair", "(", "red", "blue", ")"}));
    WordList c = classified("all chair ) red");
    EXPECT_EQ(CheckBrackets(c), 1);
    // Fifteen brackets open and none closes; the result is 1, as for the stray closing bracket
    // above.
    std::string deep = "chair ";
    for (int i = 0; i < 15; ++i)
        deep += "(";
    deep += "red blue";
    WordList d = classified(deep);
    EXPECT_EQ(CheckBrackets(d), 1);
}

TEST_F(Parser, AreaWordsThenItemThenItsWords)
{
    // The "or" moves along with the two areas it joins, and the word typed before the item ends up
    // after it. Every node, the connective too, gets Mark 1.
    WordList t = classified("red chair kitchen or office");
    GroupAreaAndItemWords(t);
    EXPECT_EQ(texts(t), (std::vector<std::string>{"kitchen", "or", "office", "chair", "red"}));
    for (const WordNode& n : t)
        EXPECT_EQ(n.Mark, 1) << n.Text;
}

}  // namespace
