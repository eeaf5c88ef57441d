/*
 * Checks the operations that change dictionary words together with the rows that point at them:
 * deleting, moving to another type, repointing links, and adding connectives and null words. Words
 * are named by WordID in the link tables but by WordNum in group membership, so an operation may
 * have to tend both. Most tests lay down words and links, run one operation, then read back the
 * rows and check what the user was told or asked. Where a question is expected, its answer must be
 * queued before the call. One test goes on to run the search build over the resulting catalogue.
 */
#include "authoring/keywords/wordupkeep.h"

#include <filesystem>
#include <string_view>

#include "authoring/base/textchecks.h"
#include "authoring/keywords/keywordlists.h"
#include "authoring/keywords/tests/catalogue.h"
#include "seekmill/seekmillbuild.h"

namespace orv::keywords {
namespace {

class DictionaryUpkeep : public orv::testing::CatalogueDbTest {
protected:
    // The seeded words are removed, so each test works with just the rows it adds.
    DictionaryUpkeep() { clearDictionary(); }
    // "Flags/WordNum" of a WordID; "<gone>" when deleted.
    std::string row(std::int32_t id)
    {
        auto r = GetWordRow(db, id);
        return r ? std::to_string(r->Flags) + "/" + std::to_string(r->WordNum) : "<gone>";
    }
    std::int32_t product(std::int32_t range, const std::string& partNo, int kind)
    {
        // The item is made first and its Kind set by a second edit, because the shared helper
        // takes only the category and part number.
        const std::int32_t id = item(range, partNo);
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(id)});
        rs.edit();
        rs.setField("Kind", kind);
        rs.update();
        return id;
    }
    // The owners carrying a word in a link table of one owner column.
    std::vector<std::int32_t> owners(const std::string& table, std::int32_t wordId)
    {
        std::vector<std::int32_t> out;
        // Sorting by owner makes the result independent of the order in which links were added or
        // moved. The table name is joined into the SQL since a parameter can only stand for a
        // value.
        auto rs = db.openRecordset("SELECT * FROM " + table + " WHERE WordID = ? ORDER BY EntityID",
                                   {dao::Value(wordId)}, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            out.push_back(rs.field("EntityID").toInt());
        return out;
    }
    void clear(const std::string& table)
    {
        auto rs = db.openRecordset(table);
        for (; !rs.eof(); rs.moveNext())
            rs.deleteRecord();
    }
};

TEST_F(DictionaryUpkeep, DeletingAWordTakesItsStyleLinksAndLastMembership)
{
    const std::int32_t lamps = category("Lamps", "0A");
    const std::int32_t drawing = product(lamps, "D1", 2000);
    word(1, "lamp", 2, 300);
    word(2, "brass", 8, 301);
    word(3, "brassy", 8, 301);
    word(4, "shade", 2, 302);
    // ProdKwd holds the noun and StyleKwd the adjective, both as WordIDs. The two rows reach the
    // deletion from either side.
    addRow("tblProductStyleLink", {{"ProductID", drawing}, {"ProdKwd", 1}, {"StyleKwd", 2}});
    addRow("tblProductStyleLink", {{"ProductID", drawing}, {"ProdKwd", 4}, {"StyleKwd", 3}});
    addRow("tblGroupForWord", {{"WordGroupID", 7}, {"WordNum", 301}});
    addRow("tblGroupForWord", {{"WordGroupID", 7}, {"WordNum", 302}});

    // Word 2 is an adjective, so the row with StyleKwd 2 goes and the other stays. Meaning 301
    // keeps its group membership because "brassy" still carries it.
    DeleteWordByID(db, 2);  // its meaning keeps "brassy"
    EXPECT_EQ(row(2), "<gone>");
    EXPECT_EQ(rows("SELECT * FROM tblProductStyleLink WHERE StyleKwd = 2"), 0);
    EXPECT_EQ(rows("SELECT * FROM tblProductStyleLink"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblGroupForWord WHERE WordNum = 301"), 1);

    // "shade" is the last word of meaning 302, so the membership row would otherwise point at a
    // meaning that no word has.
    DeleteWordByID(db, 4);  // a noun: its links as noun go, its meaning's membership too
    EXPECT_EQ(rows("SELECT * FROM tblProductStyleLink"), 0);
    EXPECT_EQ(rows("SELECT * FROM tblGroupForWord WHERE WordNum = 302"), 0);
    DeleteWordByID(db, 99);  // none: nothing
    EXPECT_EQ(row(1), "2/300");
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

// A style word used only as the adjective of an item's noun leaves no link
// behind once deleted: the search build that follows reads the catalogue
// through to the end.
TEST_F(DictionaryUpkeep, SearchBuildRunsAfterDeletingAWordLinkedOnlyAsAnAdjective)
{
    const std::int32_t lamps = category("Lamps", "0A");
    const std::int32_t lamp = product(lamps, "L1", 0);
    word(1, "lamp", 2, 300);
    word(2, "brass", 8, 301);
    link("tblKeywordRange", lamps, 1);
    link("tblKeywordDescribes", lamp, 1);
    // This is the only row that refers to "brass": it has no link of its own to the category or
    // the item.
    addRow("tblProductStyleLink", {{"ProductID", lamp}, {"ProdKwd", 1}, {"StyleKwd", 2}});

    DeleteWordByID(db, 2);
    ASSERT_EQ(row(2), "<gone>");
    ASSERT_EQ(rows("SELECT * FROM tblProductStyleLink"), 0);

    // The build holds the catalogue exclusively: close it first, as a host does.
    db.close();
    const auto searchDirectory = temp.path() / "FlatFileDb";
    std::filesystem::create_directory(searchDirectory);
    std::vector<std::string> stages;
    std::vector<std::string> errors;
    seekmill::BuildReport report;
    // The texts arrive as views, so they are copied into strings that outlast the call.
    report.stringOne = [&](std::string_view t) { stages.emplace_back(t); };
    report.error = [&](std::string_view t) { errors.emplace_back(t); };
    seekmill::DoSeekmill({"C:\\Cat\\cat.mdb", searchDirectory.string(), -1}, report);

    // Both checks are needed: no error was reported, and the last stage shows that the build ran
    // to its end.
    EXPECT_EQ(errors, std::vector<std::string>{});
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.back(), "Finished Building Searches");
}

TEST_F(DictionaryUpkeep, InUseLooksAtTheSixTablesOnly)
{
    struct Row {
        const char* table;
        std::vector<std::pair<const char*, dao::Value>> fields;
        bool inUse;
    };
    // Six of the tables count as use. The last case names word 10 only as the adjective of a style
    // link, which does not.
    const std::vector<Row> cases = {
        {"tblKeywordDescribes", {{"EntityID", 1}, {"WordID", 10}}, true},
        {"tblKeywordRange", {{"EntityID", 1}, {"WordID", 10}}, true},
        {"tblComponentKeywords", {{"EntityID", 1}, {"ComponentID", 2}, {"WordID", 10}}, true},
        {"tblMaterialKwds", {{"EntityID", 1}, {"WordID", 10}}, true},
        {"TblRangeCompStyle", {{"RangeID", 1}, {"ComponentID", 2}, {"WordID", 10}}, true},
        {"TblProdCompStyle", {{"ProductID", 1}, {"ComponentID", 2}, {"WordID", 10}}, true},
        {"tblProductStyleLink", {{"ProductID", 1}, {"ProdKwd", 11}, {"StyleKwd", 10}}, false},
    };
    word(10, "oak", 8, 300);
    for (const Row& r : cases) {
        SCOPED_TRACE(r.table);
        auto rs = db.openRecordset(r.table);
        rs.addNew();
        for (const auto& [name, value] : r.fields)
            rs.setField(name, value);
        rs.update();
        // Any value other than -1 would do. It shows that the check leaves the shared walk index
        // idle, whatever it held before.
        WordUseTable() = 3;
        EXPECT_EQ(IsWordInUse(db, 10), r.inUse);
        EXPECT_EQ(WordUseTable(), -1);
        // Word 11 is the noun in the style link case and still does not count as used.
        EXPECT_FALSE(IsWordInUse(db, 11));
        // Emptied so that the next case sees the effect of its own table only.
        clear(r.table);
    }
}

TEST_F(DictionaryUpkeep, SwitchKeepsThePartPhraseBitAndTheMeaning)
{
    word(1, "table", 4098, 300);
    word(2, "desk", 2, 300);
    word(3, "chair", 2, 301);
    // The arguments are the meaning, the present type as a flag value and the target type as a bit
    // position. Position 3 stands for flag 8, so "table" goes from 4098 (4096 + 2) to 4104 (4096 +
    // 8). Both words of meaning 300 move, and "chair" with 301 does not.
    EXPECT_TRUE(SwitchWordType(db, 300, 2, 3));  // to Style
    EXPECT_EQ(row(1), "4104/300");
    EXPECT_EQ(row(2), "8/300");
    EXPECT_EQ(row(3), "2/301");
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(DictionaryUpkeep, NounsOfMultiProductItemsAndLinkedAdjectivesKeepTheirType)
{
    const std::int32_t lamps = category("Lamps", "0A");
    struct Row {
        const char* what;
        int kind;
        bool refused;
    };
    // The Kind of the item that carries the noun decides: of the values tried, 1 and 100 let the
    // word move, while 1000, 2000 and 3000 hold it back.
    const Row cases[] = {
        {"3D product", 1, false}, {"material", 100, false}, {"CAD drawing", 1000, true},
        {"images", 2000, true},   {"movie", 3000, true},
    };
    std::int32_t id = 10;
    for (const Row& r : cases) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        ++id;
        // The id serves as WordNum too, so each case switches a meaning of a single word.
        word(id, "lamp" + std::to_string(id), 2, id);
        link("tblKeywordDescribes", product(lamps, "P" + std::to_string(id), r.kind), id);
        // Position 0 stands for flag 1, so a word that moves reads "1/" and one that is refused
        // still reads "2/".
        SwitchWordType(db, id, 2, 0);
        EXPECT_EQ(row(id), r.refused ? "2/" + std::to_string(id) : "1/" + std::to_string(id));
        if (r.refused) {
            ASSERT_EQ(prompter.messages().size(), 1u);
            const ui::MessageRequest& m = prompter.lastMessage();
            EXPECT_EQ(m.title, "Change word group");
            EXPECT_EQ(m.icon, ui::Icon::Critical);
            EXPECT_EQ(m.text,
                      "This noun keyword has linked adjectives.\r\n"
                      "Its word group cannot be changed while these links exist\r\n"
                      "Either remove the links and move the word, or delete the word.\r\n\r\n"
                      "In either case you can find all occurances of the word, and remove links or delete the "
                      "word,\r\nby running the 'Show Word Use' function on this form.");
        } else {
            EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
        }
    }

    // An adjective that a noun of an item uses.
    prompter.clear();
    // Both words share meaning 50, but only word 50 is named in a style link.
    word(50, "brass", 8, 50);
    word(51, "brassy", 8, 50);
    addRow("tblProductStyleLink", {{"ProductID", 1}, {"ProdKwd", 11}, {"StyleKwd", 50}});
    SwitchWordType(db, 50, 8, 4);
    // The refusal applies to the single word, so the synonyms end up with different types: 8 for
    // one and 16, which is position 4, for the other.
    EXPECT_EQ(row(50), "8/50");
    EXPECT_EQ(row(51), "16/50");  // its synonym moves all the same
    EXPECT_EQ(prompter.lastMessage().text.substr(0, 40), "This adjective keyword has linked nouns.");
}

TEST_F(DictionaryUpkeep, SameSpellingInTheTargetTypeWithoutUse)
{
    word(1, "oak", 8, 300);
    word(2, "oaken", 8, 300);
    word(3, "oak", 1, 400);  // the target type has the first spelling
    // "oak" is already there under type 1, so the moving row is deleted rather than stored a
    // second time. "oaken" has no double and moves with its number 300. No question is asked
    // because no link uses these words.
    EXPECT_TRUE(SwitchWordType(db, 300, 8, 0));
    EXPECT_EQ(row(1), "<gone>");
    EXPECT_EQ(row(2), "1/300");  // keeps its own meaning
    EXPECT_EQ(row(3), "1/400");
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(DictionaryUpkeep, SameSpellingInTheTargetTypeWithUseAsksFirst)
{
    const std::int32_t lamps = category("Lamps", "0A");
    const std::int32_t desks = category("Desks", "0B");
    const std::int32_t beds = category("Beds", "0C");
    word(1, "pine", 8, 300);
    word(2, "pinewood", 8, 300);
    word(3, "pinewood", 1, 400);
    word(4, "pine tree", 1, 400);
    // Word 2 is the one whose spelling exists in the target type, so its links need a new home
    // before it is deleted.
    link("tblKeywordRange", lamps, 2);
    link("tblKeywordRange", desks, 2);
    link("tblKeywordRange", desks, 1);  // already carries the first synonym
    link("tblKeywordRange", beds, 3);

    // After No the call returns false and neither row has changed, not even "pine", which has no
    // double.
    prompter.answerMessage(ui::Answer::No);
    EXPECT_FALSE(SwitchWordType(db, 300, 8, 0));
    const ui::MessageRequest& q = prompter.lastMessage();
    EXPECT_EQ(q.text, "A word with same spelling exist as Area of use or activity\r\nSwitch to this Use");
    EXPECT_EQ(q.buttons, ui::Buttons::YesNo);
    // The second of the two buttons is No, so accepting the default changes nothing.
    EXPECT_EQ(q.defaultButton, 2);
    EXPECT_EQ(row(1), "8/300");
    EXPECT_EQ(row(2), "8/300");

    prompter.answerMessage(ui::Answer::Yes);
    // With Yes, "pinewood" of meaning 300 is dropped and "pine" takes over 400, the meaning of the
    // target word.
    EXPECT_TRUE(SwitchWordType(db, 300, 8, 0));
    EXPECT_EQ(row(1), "1/400");  // joins the target meaning
    EXPECT_EQ(row(2), "<gone>");
    // Both links of the deleted word go to the first synonym. "desks" already had one there, so it
    // ends with a single row, and the target word keeps just its own link to "beds".
    EXPECT_EQ(owners("tblKeywordRange", 1), (std::vector<std::int32_t>{lamps, desks}));
    EXPECT_EQ(owners("tblKeywordRange", 3), std::vector<std::int32_t>{beds});
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(DictionaryUpkeep, LinksOfADeletedFirstSynonymEndOnTheTargetWord)
{
    const std::int32_t lamps = category("Lamps", "0A");
    const std::int32_t desks = category("Desks", "0B");
    // Here the first synonym is itself the word to be deleted, so it cannot take over the links as
    // in the test above.
    word(1, "walnut", 8, 300);  // first synonym; its spelling exists as Area
    word(2, "nut brown", 8, 300);
    word(3, "walnut", 1, 400);
    link("tblKeywordRange", lamps, 1);
    link("tblKeywordRange", desks, 3);
    link("tblKeywordRange", desks, 1);

    prompter.answerMessage(ui::Answer::Yes);
    EXPECT_TRUE(SwitchWordType(db, 300, 8, 0));
    EXPECT_EQ(row(1), "<gone>");
    EXPECT_EQ(row(2), "1/400");
    // The links pass to word 3 instead. "desks" carried both words and is left with one row.
    EXPECT_EQ(owners("tblKeywordRange", 3), (std::vector<std::int32_t>{lamps, desks}));
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange WHERE WordID = 1"), 0);  // nothing on the deleted word
}

TEST_F(DictionaryUpkeep, RepointingMovesEveryTableAndDropsDuplicates)
{
    word(1, "sofa", 2, 300);
    word(2, "settee", 2, 300);
    // The owner of a component row is the pair of EntityID and ComponentID. The row for 5 and 1
    // can simply change its word, while the one for 5 and 2 would double an existing row and is
    // dropped.
    addRow("tblComponentKeywords", {{"EntityID", 5}, {"ComponentID", 1}, {"WordID", 2}});
    addRow("tblComponentKeywords", {{"EntityID", 5}, {"ComponentID", 2}, {"WordID", 2}});
    addRow("tblComponentKeywords", {{"EntityID", 5}, {"ComponentID", 2}, {"WordID", 1}});
    addRow("TblProdCompStyle", {{"ProductID", 8}, {"ComponentID", 1}, {"WordID", 2}});
    link("tblMaterialKwds", 9, 2);
    RepointWordLinks(db, 2, 1);
    EXPECT_EQ(rows("SELECT * FROM tblComponentKeywords WHERE WordID = 2"), 0);
    // Two rows remain of three: one moved and one that was there before.
    EXPECT_EQ(rows("SELECT * FROM tblComponentKeywords WHERE WordID = 1"), 2);
    EXPECT_EQ(rows("SELECT * FROM TblProdCompStyle WHERE WordID = 1"), 1);
    EXPECT_EQ(owners("tblMaterialKwds", 1), std::vector<std::int32_t>{9});
}

TEST_F(DictionaryUpkeep, ForcingLinksLeavesOneLinkToTheChosenWord)
{
    const std::int32_t lamps = category("Lamps", "0A");
    word(1, "sofa", 2, 300);
    word(2, "settee", 2, 300);
    word(3, "couch", 2, 300);
    link("tblKeywordRange", lamps, 1);
    link("tblKeywordRange", lamps, 2);
    // The chosen word may be in the list itself: its own link survives and those of the other
    // words are folded into it. "couch" has no links and causes no trouble.
    ForceLinksToWord(db, 2, {1, 2, 3});
    EXPECT_EQ(owners("tblKeywordRange", 2), std::vector<std::int32_t>{lamps});
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange"), 1);
    EXPECT_EQ(row(1), "2/300");  // the others stay in the dictionary
}

TEST_F(DictionaryUpkeep, UnlinkedStyleWordsLeaveMultiProductItems)
{
    const std::int32_t lamps = category("Lamps", "0A");
    const std::int32_t drawing = product(lamps, "D1", 1000);
    const std::int32_t chair = product(lamps, "C1", 1);
    word(1, "lamp", 2, 300);
    word(2, "brass", 8, 301);
    word(3, "steel", 8, 302);
    // The two items get the same three words and differ only in Kind, 1000 against 1, so a
    // difference in the result comes from the Kind.
    for (std::int32_t w : {1, 2, 3}) {
        link("tblKeywordDescribes", drawing, w);
        link("tblKeywordDescribes", chair, w);
    }
    link("tblKeywordDescribes", drawing, 77);  // a word that is gone stays
    addRow("tblProductStyleLink", {{"ProductID", drawing}, {"ProdKwd", 1}, {"StyleKwd", 2}});
    DeleteUnlinkedProductStyles(db);
    // The drawing starts with four rows and loses one. The noun "lamp" stays, "brass" is held by
    // its style link, and the row for word 77 is untouched, which leaves "steel" as the only one
    // removed.
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes WHERE EntityID = ?", {dao::Value(drawing)}), 3);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes WHERE EntityID = ? AND WordID = 3", {dao::Value(drawing)}),
              0);
    // An item of Kind 1 keeps its style words even with no style link.
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes WHERE EntityID = ?", {dao::Value(chair)}), 3);
    EXPECT_EQ(prompter.calls().size(), 0u);
}

TEST_F(DictionaryUpkeep, SpecialWordsAreRefusedWhenTheSpellingExists)
{
    word(1, "Oak", 8, 300);
    struct Row {
        const char* what;
        std::string typed;
        SpecialWord kind;
        bool added;
        std::string stored;  // "Flags/WordNum"
    };
    // The cases run in order on the same dictionary: the last one is refused only because the
    // first has stored "plus". And is stored as meaning 1 and Or as meaning 2, both with flag
    // 8192, while a null word has flag 16384 and no meaning.
    const Row cases[] = {
        {"and word", "  plus ", SpecialWord::And, true, "8192/1"},
        {"or word", "either", SpecialWord::Or, true, "8192/2"},
        {"null word", "the", SpecialWord::Null, true, "16384/0"},
        {"descriptive word, other case", "OAK", SpecialWord::Null, false, ""},
        {"existing connective", "Plus", SpecialWord::Or, false, ""},
    };
    for (const Row& r : cases) {
        SCOPED_TRACE(r.what);
        // Cleared so that the silence check on an added word does not see messages from an earlier
        // case.
        prompter.clear();
        const int before = rows("SELECT * FROM tblKeyword");
        EXPECT_EQ(AddSpecialWord(db, r.typed, r.kind), r.added);
        if (r.added) {
            EXPECT_EQ(rows("SELECT * FROM tblKeyword"), before + 1);
            // The row is looked up by the cleaned text, since "  plus " is stored without its
            // outer blanks.
            EXPECT_EQ(field("SELECT * FROM tblKeyword WHERE KeyWord = ?", {dao::Value(core::CleanText(r.typed))},
                            "Flags") +
                          "/" +
                          field("SELECT * FROM tblKeyword WHERE KeyWord = ?",
                                {dao::Value(core::CleanText(r.typed))}, "WordNum"),
                      r.stored);
            EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
        } else {
            // A refusal must leave the row count as it was. Spellings are compared without regard
            // to case, so "OAK" meets the stored "Oak".
            EXPECT_EQ(rows("SELECT * FROM tblKeyword"), before);
            const ui::MessageRequest& m = prompter.lastMessage();
            EXPECT_EQ(m.text, "Word allready defined in dictionary");
            EXPECT_EQ(m.title, "Add special word");
            EXPECT_EQ(m.icon, ui::Icon::Exclamation);
        }
    }
}

}  // namespace
}  // namespace orv::keywords
