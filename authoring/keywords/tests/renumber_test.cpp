/*
 * Checks the pass that numbers the dictionary and the word splitter that goes with it. Renumbering
 * gives a meaning number to descriptive words that have none, stores the next free number in
 * tblParams, and adds the leading phrases of longer entries as Part Phrases. The tests compare
 * rows as "Flags/WordNum" text before and after a run, and check that a run has nothing to ask or
 * tell unless the dictionary is empty.
 */
#include "authoring/keywords/renumber.h"

#include "authoring/keywords/tests/catalogue.h"

namespace orv::keywords {
namespace {

class Renumbering : public orv::testing::CatalogueDbTest {
protected:
    // "Flags/WordNum" of the first row of a spelling.
    std::string row(const std::string& spelling)
    {
        auto rs = db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = ?", {dao::Value(spelling)},
                                   dao::RecordsetType::Snapshot);
        if (rs.eof())
            return "<none>";
        return rs.field("Flags").toText() + "/" + rs.field("WordNum").toText();
    }
    std::string wordNumber()
    {
        // A missing row comes back as the text "<no row>", so a test can also check that the
        // counter does not exist yet.
        return field("SELECT IntVal FROM tblParams WHERE Parameter = 'WordNumber'", {}, "IntVal");
    }
    // Every row as "KeyWord Flags/WordNum", in WordID order.
    std::vector<std::string> dictionary()
    {
        auto rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID", dao::RecordsetType::Snapshot);
        std::vector<std::string> out;
        for (; !rs.eof(); rs.moveNext())
            out.push_back(rs.field("KeyWord").toText() + " " + rs.field("Flags").toText() + "/" +
                          rs.field("WordNum").toText());
        return out;
    }
};

TEST(NextWord, WalksTheBlanks)
{
    std::string w;
    // Positions count from 1, so "oak" takes 1 to 3 and the blank is at 4.
    std::size_t pos = 1;
    EXPECT_TRUE(GetNextWord(pos, "oak dining table", w));
    EXPECT_EQ(w, "oak");
    EXPECT_EQ(pos, 4u);  // on the blank
    // The splitter stops on the blank, and the caller steps over it before asking for the next
    // word.
    pos = 5;
    EXPECT_TRUE(GetNextWord(pos, "oak dining table", w));
    EXPECT_EQ(w, "dining");
    pos = 12;
    EXPECT_TRUE(GetNextWord(pos, "oak dining table", w));
    EXPECT_EQ(w, "table");
    EXPECT_EQ(pos, 17u);  // one past the end
    // From one past the end there is no word left: the result is false and the output string is
    // emptied, so no old word lingers in it.
    EXPECT_FALSE(GetNextWord(pos, "oak dining table", w));
    EXPECT_EQ(w, "");
    pos = 1;
    EXPECT_FALSE(GetNextWord(pos, "", w));
}

TEST_F(Renumbering, NumbersDescriptiveWordsOnly)
{
    word(500, "sofa", 2, 0);
    word(501, "settee", 2, 0);     // an unnumbered synonym gets a number of its own
    word(502, "thee", 16384, 0);   // a null word keeps 0
    word(503, "lest", 8192, 0);    // a connective keeps 0
    word(504, "oak", 4096, 0);     // a Part Phrase keeps 0
    word(505, "chair", 2, 300);    // numbered words keep their number
    ASSERT_EQ(wordNumber(), "<no row>");

    RenumberDictionary(db);
    // With no counter stored, numbering begins at 100. Each unnumbered word takes the next value,
    // and the counter ends at 102, the first number still free. The existing 300 of "chair" does
    // not push the start upwards.
    EXPECT_EQ(row("settee"), "2/100");  // KeyWord order: settee before sofa
    EXPECT_EQ(row("sofa"), "2/101");
    EXPECT_EQ(wordNumber(), "102");
    EXPECT_EQ(row("thee"), "16384/0");
    EXPECT_EQ(row("lest"), "8192/0");
    EXPECT_EQ(row("oak"), "4096/0");
    EXPECT_EQ(row("chair"), "2/300");
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(Renumbering, LeadingPhrasesBecomePartPhrases)
{
    word(500, "oak", 8, 200);
    word(501, "oak dining table", 2, 201);
    word(502, "red", 16, 202);
    RenumberDictionary(db);
    // "oak" opens "oak dining table", so it gains the 4096 bit and keeps its type and meaning: 8 +
    // 4096 = 4104.
    EXPECT_EQ(row("oak"), "4104/200");
    // Only the flags are compared, as the number given to the new row is not fixed here.
    EXPECT_EQ(row("oak dining").substr(0, 5), "4096/");  // added with a meaning of its own
    EXPECT_EQ(row("oak dining table"), "2/201");
    EXPECT_EQ(row("red"), "16/202");

    // A second run must change nothing: no phrase is added twice and no number is used up.
    const std::vector<std::string> once = dictionary();
    const std::string counter = wordNumber();
    RenumberDictionary(db);
    EXPECT_EQ(dictionary(), once);
    EXPECT_EQ(wordNumber(), counter);
}

TEST_F(Renumbering, EmptyDictionaryIsTold)
{
    // Making the table anew leaves it present but without rows, the seeded words included.
    db.execute("DROP TABLE tblKeyword");
    db.execute("CREATE TABLE tblKeyword ( [WordID] INTEGER, [KeyWord] TEXT (50), [Flags] INTEGER, "
               "[WordNum] INTEGER, CONSTRAINT ThePrimaryKey PRIMARY KEY ([WordID]) )");
    RenumberDictionary(db);
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"No Words Found"});
}

}  // namespace
}  // namespace orv::keywords
