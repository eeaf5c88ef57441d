/*
 * Tests the dictionary routines without a window: rows are planted with the fixture's helpers, a
 * routine is called, and the table rows, counters and scripted messages are compared. Spellings
 * are checked as "KeyWord:Flags/WordNum" text, which shows type and meaning in one comparison. The
 * question about another definition is answered by Answering, whose record of questions also
 * proves when none was asked. Several expected numbers depend on the steps before them in the same
 * test, so the order of calls matters.
 */
#include "authoring/keywords/dictionary.h"

#include <stdexcept>
#include <vector>

#include "authoring/keywords/tests/catalogue.h"

namespace orv::keywords {
namespace {

// Answers KeyWordUseQuery's question and keeps what it was shown.
class Answering : public KeywordUseQuestion {
public:
    explicit Answering(bool answer) : answer_(answer) {}
    bool addExtraDefinition(const NewDefinitionQuestion& question) override
    {
        // The question is copied, so the tests can look at it after the call has returned.
        asked.push_back(question);
        return answer_;
    }
    std::vector<NewDefinitionQuestion> asked;

private:
    bool answer_;
};

class Dictionary : public orv::testing::CatalogueDbTest {
protected:
    // "Flags/WordNum" of every row of a spelling, in table order.
    std::string rowsOf(const std::string& spelling)
    {
        // The comparison ignores case: a search for "oak" also returns a row stored as "Oak", and
        // the output shows the stored spelling.
        auto rs = db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = ?", {dao::Value(spelling)},
                                   dao::RecordsetType::Snapshot);
        std::string out;
        for (; !rs.eof(); rs.moveNext())
            out += (out.empty() ? "" : " ") + rs.field("KeyWord").toText() + ":" + rs.field("Flags").toText() +
                   "/" + rs.field("WordNum").toText();
        return out;
    }
    // Reads a counter row of tblParams as text; "<no row>" means the counter has not been created
    // yet.
    std::string counter(const std::string& name)
    {
        return field("SELECT IntVal FROM tblParams WHERE Parameter = ?", {dao::Value(name)}, "IntVal");
    }
    int words() { return rows("SELECT WordID FROM tblKeyword"); }
};

TEST_F(Dictionary, AddedSpellingsAreCleanedAndStoredAsTyped)
{
    struct Row { const char* what; std::string typed; std::string stored; };
    const Row rows[] = {
        {"blanks around and between", "  three   blank   words ", "three blank words"},
        {"apostrophe", "children's", "children's"},
        {"quotes removed", "\"walnut\"", "walnut"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string word = r.typed;
        AddKeyword(db, word, word::Product, 0);
        EXPECT_EQ(word, r.stored);
        // Compares the spelling, the colon and one flag digit ("walnut:2"). The meaning number is
        // left out because it rises with each word added.
        EXPECT_EQ(rowsOf(r.stored).substr(0, r.stored.size() + 2), r.stored + ":2");
    }
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();

    const int before = words();
    std::string blanks = "   \t ";
    AddKeyword(db, blanks, word::Product, 0);
    // Blanks and a tab clean down to an empty word, which is why nothing stands between the bars
    // of the message.
    EXPECT_EQ(prompter.lastMessage().text, "Invalid word ||");
    EXPECT_EQ(words(), before);
}

TEST_F(Dictionary, CountersNumberNewMeaningsAndIds)
{
    // A new catalogue has no "WordNumber" row. The first word that needs a meaning creates it,
    // takes 101 and leaves 102 as the next number.
    ASSERT_EQ(counter("WordNumber"), "<no row>");
    const std::string nextId = counter("WordID");

    std::string ignorable = "thee";
    AddKeyword(db, ignorable, word::Ignorable, 0);
    EXPECT_EQ(rowsOf("thee"), "thee:16384/0");
    EXPECT_EQ(counter("WordNumber"), "<no row>");  // a null word takes no meaning

    std::string sofa = "sofa";
    AddKeyword(db, sofa, word::Product, 0);
    EXPECT_EQ(rowsOf("sofa"), "sofa:2/101");
    EXPECT_EQ(counter("WordNumber"), "102");
    // "thee" took the id nextId although it got no meaning, so sofa has nextId + 1 and the counter
    // stands on nextId + 2.
    EXPECT_EQ(field("SELECT WordID FROM tblKeyword WHERE KeyWord = 'sofa'", {}, "WordID"),
              std::to_string(std::stoi(nextId) + 1));
    EXPECT_EQ(counter("WordID"), std::to_string(std::stoi(nextId) + 2));

    std::string settee = "settee";
    AddKeyword(db, settee, word::Product, 101);  // a synonym keeps the meaning given
    EXPECT_EQ(rowsOf("settee"), "settee:2/101");
    // Still 102: a meaning passed in by the caller draws nothing from the counter.
    EXPECT_EQ(counter("WordNumber"), "102");
}

TEST_F(Dictionary, LaggingWordIdCounterMovesPastTheHighestId)
{
    // Planted directly, so the id counter knows nothing of 500.
    word(500, "oak", word::Style, 200);
    auto rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = 'WordID'");
    rs.edit();
    rs.setField("IntVal", 5);  // behind every id in use
    rs.update();

    std::string ash = "ash";
    AddKeyword(db, ash, word::Style, 0);
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
    // The counter says 5 but the highest id is 500, so ash gets 501 and the counter is set to 502.
    // Elm then takes 502 straight from the counter.
    EXPECT_EQ(field("SELECT WordID FROM tblKeyword WHERE KeyWord = 'ash'", {}, "WordID"), "501");
    EXPECT_EQ(counter("WordID"), "502");
    std::string elm = "elm";
    AddKeyword(db, elm, word::Style, 0);
    EXPECT_EQ(field("SELECT WordID FROM tblKeyword WHERE KeyWord = 'elm'", {}, "WordID"), "502");
}

TEST_F(Dictionary, ASpellingExistsOncePerType)
{
    word(500, "Oak", word::Area, 200);
    std::string oak = "oak";
    AddKeyword(db, oak, word::Area, 0);
    // "oak" collides with the stored "Oak" of the same type. The message quotes the typed
    // spelling; the row keeps its own.
    EXPECT_EQ(prompter.lastMessage().text, "Word Already In Dictionary oak");
    EXPECT_EQ(rowsOf("oak"), "Oak:1/200");

    // A Part Phrase row asked for again stays as it is, without a message.
    word(501, "oak dining", word::PartPhrase, 0);
    // Clears the message of the first half, so that the count of 0 below speaks for the Part
    // Phrase call alone.
    prompter.clear();
    std::string phrase = "Oak Dining";
    AddKeyword(db, phrase, word::PartPhrase, 0);
    EXPECT_EQ(prompter.calls().size(), 0u);
    EXPECT_EQ(rowsOf("oak dining"), "oak dining:4096/0");
}

TEST_F(Dictionary, LookUpsByType)
{
    word(500, "Oak", word::Area, 200);
    word(501, "oak", word::Product + word::PartPhrase, 201);
    // The flags of all rows of the spelling are combined: 1 + 2 + 4096 = 4099.
    EXPECT_EQ(GetWordTypeFlags(db, "OAK"), 4099);
    EXPECT_EQ(GetWordTypeFlags(db, "beech"), 0);
    EXPECT_EQ(GetWordIDForType(db, "oak", word::Product), 501);
    EXPECT_EQ(GetWordIDForType(db, "oak", word::Style), 0);
    EXPECT_EQ(GetWordNumForType(db, "oak", word::Area), 200);
    EXPECT_EQ(GetWordNumForType(db, "oak", word::Product), 201);
    EXPECT_EQ(GetWordNumForType(db, "oak", word::Style), 0);
    // Asking for the number of an absent type shows a message besides returning 0. The 8 in the
    // text is the Style flag that was asked for.
    EXPECT_EQ(prompter.lastMessage().text, "No Word Found!!! 8\r\noak 8");
}

TEST_F(Dictionary, RespellingKeepsOneSpellingPerTypeAndMeaning)
{
    word(500, "sofa", word::Product, 200);
    word(501, "couch", word::Product, 300);
    struct Row { const char* what; std::int32_t id; std::string word; std::string message; std::string after; };
    // The rows run in order on the same word. The change of case comes last because it is the one
    // that alters the stored spelling the others compare with.
    const Row rows[] = {
        {"onto another meaning of the type", 500, "Couch", "Can't change the spelling of an already existing word",
         "sofa:2/200"},
        {"empty", 500, "", "Invalid word ||", "sofa:2/200"},
        {"unknown id", 999, "settee", "Word Not In Dictionary", "sofa:2/200"},
        {"only the case", 500, "Sofa", "", "Sofa:2/200"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        ChangeKeywordSpelling(db, r.id, r.word, word::Product, 200);
        EXPECT_EQ(prompter.messageTexts(), r.message.empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{r.message});
        EXPECT_EQ(rowsOf("sofa"), r.after);
    }
    // Repeats the refused change, now from "Sofa", to check title and icon: "couch" has the same
    // type but meaning 300, not 200.
    ChangeKeywordSpelling(db, 500, "couch", word::Product, 200);
    EXPECT_EQ(prompter.lastMessage().title, "Change word spelling");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);

    // The type and meaning the window listed the word under are not written
    // back: another program's change of them since stays.
    word(502, "armchair", word::Product | word::PartPhrase, 410);
    prompter.clear();
    ChangeKeywordSpelling(db, 502, "arm chair", word::Product, 400);
    EXPECT_TRUE(prompter.messageTexts().empty());
    // 4098 is Product 2 plus Part Phrase 4096, and 410 is the stored meaning. The call passed
    // Product and 400, and neither replaced what was in the row.
    EXPECT_EQ(rowsOf("arm chair"), "arm chair:4098/410");
}

TEST_F(Dictionary, EntrySequence)
{
    word(500, "Oak", word::Area, 200);
    Answering yes(true);

    // An existing word of the type is used as it is.
    std::string typed = " OAK ";
    KeywordEntry e = EnterKeyword(db, typed, word::Area, yes);
    EXPECT_EQ(e.outcome, EntryOutcome::Existing);
    EXPECT_EQ(e.wordId, 500);
    // The caller's text is trimmed but keeps its own case; it is not replaced by the stored "Oak".
    EXPECT_EQ(typed, "OAK");

    // Known under another type only: the question, then a new definition.
    typed = "oak";
    e = EnterKeyword(db, typed, word::Product, yes);
    EXPECT_EQ(e.outcome, EntryOutcome::Added);
    ASSERT_EQ(yes.asked.size(), 1u);
    EXPECT_EQ(yes.asked[0].word, "oak");
    EXPECT_EQ(yes.asked[0].existingDefinitions,
              "Area\r\nContext word: the area of use or the activity an item belongs to");
    EXPECT_EQ(yes.asked[0].newType, "Product\r\nItem noun: what the item is");
    // The Area row is untouched. The new row takes 101, the first meaning number, since word 500
    // was planted without using the counter.
    EXPECT_EQ(rowsOf("oak"), "Oak:1/200 oak:2/101");
    EXPECT_EQ(GetWordTypeFlags(db, "oak"), 3);
    EXPECT_EQ(e.wordId, GetWordIDForType(db, "oak", word::Product));

    // Declined: nothing added.
    Answering no(false);
    typed = "oak";
    e = EnterKeyword(db, typed, word::Style, no);
    EXPECT_EQ(e.outcome, EntryOutcome::Declined);
    EXPECT_EQ(e.wordId, 0);
    // By now oak has two definitions; the dialog text lists both, separated by an empty line.
    EXPECT_EQ(no.asked[0].existingDefinitions,
              "Area\r\nContext word: the area of use or the activity an item belongs to\r\n\r\n"
              "Product\r\nItem noun: what the item is");
    EXPECT_EQ(rowsOf("oak"), "Oak:1/200 oak:2/101");

    // Forbidden characters: IsValidKeyword's message, nothing written.
    const int before = words();
    typed = "(oak)";
    e = EnterKeyword(db, typed, word::Product, yes);
    EXPECT_EQ(e.outcome, EntryOutcome::Refused);
    // A refused text comes back unchanged, so the author can correct it in the box.
    EXPECT_EQ(typed, "(oak)");
    EXPECT_EQ(prompter.lastMessage().title, "Keywords");
    EXPECT_EQ(words(), before);
    EXPECT_EQ(yes.asked.size(), 1u);
}

// The typed word's link written with it: a new word and its link stand or
// fall together; a word already there is the caller's to link.
TEST_F(Dictionary, ANewWordAndItsLinkAreOneWrite)
{
    word(500, "Oak", word::Area, 200);
    Answering yes(true);
    struct Row {
        const char* what;
        std::string typed;
        bool linkRefused;
        EntryOutcome outcome;
        bool linked;  // the link write was called
        bool stored;  // the spelling is in the dictionary afterwards
    };
    // The last row sets linkRefused although nothing throws: the link write is not called for an
    // existing word.
    const Row rows[] = {
        {"new word, link refused", "antique", true, EntryOutcome::Added, true, false},
        {"new word, link written", "walnut", false, EntryOutcome::Added, true, true},
        {"a word already there", "oak", true, EntryOutcome::Existing, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int before = words();
        std::string typed = r.typed;
        std::vector<std::int32_t> linked;
        const KeywordLinkWrite link = [&](std::int32_t id) {
            // The callback runs inside the open transaction with the word row already visible, so
            // a throw from it takes the word back as well.
            EXPECT_TRUE(db.inTransaction());
            EXPECT_EQ(GetWordIDForType(db, typed, word::Area), id) << "the word is there for its link";
            linked.push_back(id);
            if (r.linkRefused)
                throw std::runtime_error("the item is gone");
        };
        KeywordEntry e;
        // An exception is expected just where a new word meets a refusing link. It passes through
        // EnterKeyword to the caller, and e keeps its default values.
        if (r.linkRefused && r.outcome == EntryOutcome::Added) {
            EXPECT_THROW(EnterKeyword(db, typed, word::Area, yes, link), std::runtime_error);
        } else {
            e = EnterKeyword(db, typed, word::Area, yes, link);
            EXPECT_EQ(e.outcome, r.outcome);
            EXPECT_EQ(e.wordId, GetWordIDForType(db, typed, word::Area));
        }
        // Holds after the exception too: the transaction must not stay open once the call is left.
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(linked.size(), r.linked ? 1u : 0u);
        EXPECT_EQ(GetWordTypeFlags(db, r.typed) != 0, r.stored);
        // One more row only for "walnut"; "antique" was rolled back and "oak" was there before.
        EXPECT_EQ(words(), before + (r.stored && r.outcome == EntryOutcome::Added ? 1 : 0));
    }
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(Dictionary, SystemAndNullWordsAreNeverGivenAnotherDefinition)
{
    // A lookup that judged the spelling by its first row would see only the Part Phrase type; the
    // Area row behind it has to count as well.
    word(500, "Zebra", word::PartPhrase, 0);  // a pure Part Phrase row first
    word(501, "zebra", word::Area, 300);
    Answering yes(true);
    struct Row { const char* what; std::string word; std::string message; };
    // These words come with the new catalogue, so the test does not plant them.
    const Row rows[] = {
        {"connective", "and", "and is a reserved word\r\nand cannot be used as a keyword"},
        {"null word", "The", "The is defined as a null word\r\nand cannot be used as a keyword"},
        {"date word", "march", "march is a reserved word\r\nand cannot be used as a keyword"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int before = words();
        std::string typed = r.word;
        // The outcome is Declined, as when the author says no; Refused is what a text with
        // forbidden characters gives.
        EXPECT_EQ(EnterKeyword(db, typed, word::Product, yes).outcome, EntryOutcome::Declined);
        EXPECT_EQ(prompter.lastMessage().text, r.message);
        EXPECT_EQ(prompter.lastMessage().title, "Add new keyword");
        EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
        EXPECT_EQ(words(), before);
    }
    EXPECT_TRUE(yes.asked.empty());

    // A Part Phrase row ahead of an assignable one refuses nothing.
    prompter.clear();
    std::string typed = "zebra";
    EXPECT_EQ(EnterKeyword(db, typed, word::Product, yes).outcome, EntryOutcome::Added);
    EXPECT_EQ(yes.asked.size(), 1u);
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();

    // Known only as a Part Phrase: added for the type at once; the phrase row stays.
    word(502, "dining", word::PartPhrase, 0);
    typed = "dining";
    const KeywordEntry e = EnterKeyword(db, typed, word::Product, yes);
    EXPECT_EQ(e.outcome, EntryOutcome::Added);
    EXPECT_EQ(yes.asked.size(), 1u);
    // Meaning 102, because zebra's Product definition above took 101. The Part Phrase row keeps 0.
    EXPECT_EQ(rowsOf("dining"), "dining:4096/0 dining:2/102");
    EXPECT_NE(e.wordId, 502);
}

}  // namespace
}  // namespace orv::keywords
