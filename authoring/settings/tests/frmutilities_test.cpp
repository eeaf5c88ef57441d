/*
 * Drives the utilities window through its own controls and checks the lists, the prompts and the
 * keyword tables behind them. Tests first put words and links into the catalogue, because the
 * window reads the dictionary when it is shown and when a word type is chosen. A word has an ID,
 * type flags and a WordNum; words sharing a WordNum are synonyms, and much of the behaviour here
 * acts on that number instead of the single spelling. The prompter records the messages, so a test
 * can also require that nothing was asked.
 */
#include "authoring/settings/frmutilities.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>

#include "authoring/core/forms.h"
#include "authoring/keywords/dictionary.h"
#include "authoring/keywords/keywordlists.h"
#include "authoring/keywords/tests/catalogue.h"
#include "authoring/settings/tests/utilitiesfixture.h"
#include "platform/testsupport/readable.h"

namespace orv::utilities {
namespace {

using testing::settle;
using testing::Texts;

// Fixture that starts with an empty dictionary, so the word IDs and list contents in a test are
// exactly those it adds itself.
class DictionaryTab : public testing::UtilitiesTest {
protected:
    DictionaryTab() { clearDictionary(); }

    FrmUtilities& shown() { return shownWindow(); }
    // Returns the rows from top to bottom, so comparisons check the sorting too.
    static Texts texts(const QListWidget& list)
    {
        Texts out;
        for (int r = 0; r < list.count(); ++r)
            out.push_back(list.item(r)->text().toStdString());
        return out;
    }
    // Requires exactly one match for the full text. The ASSERT leaves only this helper, so after a
    // failed pick the test itself goes on with the former selection.
    static void pick(QListWidget& list, const std::string& text)
    {
        const auto found = list.findItems(QString::fromStdString(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        list.setCurrentItem(found[0]);
    }
    // Gives a word as "flags/number", for example "2/301", or "<gone>" once its row is deleted.
    std::string row(std::int32_t id)
    {
        auto r = keywords::GetWordRow(db, id);
        return r ? std::to_string(r->Flags) + "/" + std::to_string(r->WordNum) : "<gone>";
    }
    void noUnscripted() { EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript(); }
};

TEST_F(DictionaryTab, OffersItsTabsAndTellsAnEmptyDictionary)
{
    FrmUtilities& w = shown();
    EXPECT_EQ(w.windowTitle(), "Kitchen World");
    EXPECT_EQ(tabs(*w.TabStrip1), (Texts{"Dictionary Maintainance", "Jpeg Settings", "Currency | Units"}));
    EXPECT_EQ(tabs(*w.tabDictTypes), (Texts{"Descriptive", "Other Words"}));
    // This message comes from loading the window; choosing a word type in the same empty
    // dictionary gives a different one further down.
    EXPECT_EQ(prompter.messageTexts(), Texts{"No Words Found"});
    EXPECT_FALSE(w.grpDescriptive->isHidden());
    EXPECT_TRUE(w.grpInHouse->isHidden());
    // These commands act on a chosen word, and with an empty list there is none.
    for (QPushButton* b : {w.cmdShowUse, w.cmdDelWord, w.cmdEdit, w.cmdLinkForce, w.cmdAddSynonym})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    orv::testing::expectReadable(w, "descriptive, no type chosen");
    w.cmdHelpKeywordUtils->click();
    EXPECT_EQ(prompter.lastHelp().context, 1100005000);

    prompter.clear();
    w.optProdWords->setChecked(true);
    EXPECT_EQ(prompter.messageTexts(), Texts{"No words in dictionary"});
    EXPECT_EQ(w.lstword->count(), 0);

    w.tabDictTypes->setCurrentIndex(1);
    EXPECT_TRUE(w.grpDescriptive->isHidden());
    EXPECT_FALSE(w.grpOtherWords->isHidden());
    EXPECT_TRUE(w.OptNull->isChecked());
    orv::testing::expectReadable(w, "other words");
}

// The in-house repair of duplicate file names gets the catalogue and its
// directory without a closing backslash.
TEST_F(DictionaryTab, RenumberButtonRunsTheInstalledRepair)
{
    core::appState().CurrentCatalogue.CatDrive = "C";
    core::appState().CurrentCatalogue.CatDir = "Cat";
    std::vector<std::string> directories;
    // The repair is installed for the class, not for one window, and captures a local vector by
    // reference. It has to be taken out again before the test ends.
    FrmUtilities::InstallDuplicateNameRepair(
        [&directories](dao::Database&, const std::string& Directory) { directories.push_back(Directory); });
    FrmUtilities& w = shown();
    prompter.clear();
    EXPECT_EQ(w.cmdRenumCheck->text(), "Do Check and Renumber");
    EXPECT_EQ(w.cmdRenumCheck->toolTip(), "Recover from duplicate item dbnames");
    w.grpInHouse->show();
    orv::testing::expectReadable(*w.grpInHouse, "in-house panel");
    w.cmdRenumCheck->click();
    FrmUtilities::InstallDuplicateNameRepair({});
    // With no repair installed the button does nothing, so the list still holds the single call
    // from the first click.
    w.cmdRenumCheck->click();
    EXPECT_EQ(directories, Texts{"C:\\Cat"});
    noUnscripted();
}

TEST_F(DictionaryTab, ListsAWordTypeWithSynonymsAndSearch)
{
    // 4098 is 4096 + 2. The further bit does not keep the word out of the list of type 2.
    word(1, "table", 4098, 300);
    word(2, "desk", 2, 300);
    word(3, "Chair", 2, 301);
    word(4, "oak", 8, 302);
    word(5, "bureau", 2, 300);
    FrmUtilities& w = shown();
    w.optProdWords->setChecked(true);
    // Sorting ignores case, so "Chair" stands between "bureau" and "desk". "oak" has type 8 and is
    // left out.
    EXPECT_EQ(texts(*w.lstword), (Texts{"bureau", "Chair", "desk", "table"}));
    EXPECT_EQ(texts(*w.lstFlag), (Texts{"Product", "Product", "Product", "Product"}));

    // Typing selects the first word that is not sorted before the text, here "desk".
    w.txtSearch->setText("d");
    EXPECT_EQ(w.lstword->currentItem()->text(), "desk");
    // The synonyms are the words with number 300, the chosen word included. "Chair" has 301 and is
    // missing.
    EXPECT_EQ(texts(*w.lstSynonyms), (Texts{"bureau", "desk", "table"}));
    EXPECT_EQ(w.SelectedWordID, 2);
    EXPECT_EQ(w.SelectedWordType, 2);
    EXPECT_EQ(w.SelectedWordNum, 300);
    EXPECT_TRUE(w.cmdDelWord->isEnabled());
    EXPECT_FALSE(w.cmdLinkForce->isEnabled());
    w.txtSearch->setText("zz");  // sorts after every word: nothing changes
    EXPECT_EQ(w.lstword->currentItem()->text(), "desk");
    orv::testing::expectReadable(w, "descriptive, word chosen");

    // A synonym, added to the meaning of the word clicked last.
    w.txtSynonym->setText("  writing  table ");
    EXPECT_TRUE(w.cmdAddSynonym->isEnabled());
    w.cmdAddSynonym->click();
    // The new word is stored with its spaces tidied and takes number 300 from the chosen word,
    // which makes it a synonym.
    EXPECT_EQ(field("SELECT * FROM tblKeyword WHERE KeyWord = 'writing table'", {}, "WordNum"), "300");
    EXPECT_EQ(texts(*w.lstword), (Texts{"bureau", "Chair", "desk", "table", "writing table"}));
    noUnscripted();

    // The spelling edit.
    pick(*w.lstword, "Chair");
    w.cmdEdit->click();
    EXPECT_TRUE(w.cmdEdit->isHidden());
    EXPECT_EQ(w.txtSpell->text(), "Chair");
    orv::testing::expectReadable(w, "spelling edit");
    w.txtSpell->setText("   ");
    w.cmdUpdate->click();
    EXPECT_EQ(prompter.lastMessage().text, "Word Cannot be Zero Length String");
    // A spelling of blanks is refused and the edit stays open, so the text can be corrected.
    EXPECT_FALSE(w.cmdUpdate->isHidden());
    w.txtSpell->setText("seat");
    w.cmdUpdate->click();
    // Changing the spelling leaves flags and number alone, so the word keeps its type and its
    // synonyms.
    EXPECT_EQ(row(3), "2/301");
    EXPECT_EQ(field("SELECT * FROM tblKeyword WHERE WordID = 3", {}, "KeyWord"), "seat");
    EXPECT_EQ(w.lstword->currentItem()->text(), "seat");
    EXPECT_TRUE(w.cmdUpdate->isHidden());
    EXPECT_FALSE(w.cmdEdit->isHidden());
}

// A spelling typed and not updated is asked about at Exit ("Save Changes",
// as the item editor asks): Cancel stays with the word typed, No drops it,
// Yes stores it as Update does; nothing pending asks nothing.
TEST_F(DictionaryTab, ExitAsksAboutASpellingNotUpdated)
{
    word(3, "Chair", 2, 301);
    FrmUtilities& w = shown();
    w.optProdWords->setChecked(true);
    struct Row {
        ui::Answer answer;
        const char* stored;
        bool stays;
    };
    // The order matters. Cancel leaves the edit pending for the next row, No drops it and hides
    // the window, and Yes comes last because it replaces the spelling "Chair" that the earlier
    // rows look for.
    const Row rows_[] = {{ui::Answer::Cancel, "Chair", true}, {ui::Answer::No, "Chair", false},
                         {ui::Answer::Yes, "seat", false}};
    for (const Row& r : rows_) {
        SCOPED_TRACE(std::string(ui::answerName(r.answer)));
        if (w.isHidden())
            w.show();
        // True for the first row and again after No. After Cancel the edit is still open with
        // "seat" typed, and is used as it stands.
        if (w.cmdUpdate->isHidden()) {
            pick(*w.lstword, "Chair");
            w.cmdEdit->click();
            w.txtSpell->setText("seat");
        }
        prompter.clear();
        // The answer must be queued before Exit, because the question is put and answered inside
        // that call.
        prompter.answerMessage(r.answer);
        w.cmdExit_Click();
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        EXPECT_EQ(prompter.lastMessage().text, "Save Changes");
        EXPECT_EQ(prompter.lastMessage().title, "Keyword Edit");
        EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::YesNoCancel);
        // The third of Yes, No and Cancel: pressing Enter without reading keeps the edit.
        EXPECT_EQ(prompter.lastMessage().defaultButton, 3);
        EXPECT_EQ(field("SELECT * FROM tblKeyword WHERE WordID = 3", {}, "KeyWord"), r.stored);
        EXPECT_EQ(w.isHidden(), !r.stays);
        if (r.stays) {
            EXPECT_EQ(w.txtSpell->text(), "seat");
            EXPECT_FALSE(w.cmdUpdate->isHidden());
        }
        noUnscripted();
    }
    w.show();
    prompter.clear();
    w.cmdExit_Click();
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    EXPECT_TRUE(w.isHidden());
}

TEST_F(DictionaryTab, DeletesOnlyWordsNothingUses)
{
    const std::int32_t lamps = category("Lamps", "0A");
    word(1, "lamp", 2, 300);
    word(2, "light", 2, 301);
    // A link to a category counts as use, so "lamp" may not be deleted.
    link("tblKeywordRange", lamps, 1);
    // "light" appears only here, as the product word of an item's adjective link, which does not
    // count as use.
    addRow("tblProductStyleLink", {{"ProductID", 9}, {"ProdKwd", 2}, {"StyleKwd", 7}});
    FrmUtilities& w = shown();
    w.optProdWords->setChecked(true);
    prompter.clear();

    pick(*w.lstword, "lamp");
    // Both answers must leave the word in place; the question offers to look at its use, not to
    // delete it anyway.
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        prompter.answerMessage(answer);
        w.cmdDelWord->click();
        const ui::MessageRequest& q = prompter.lastMessage();
        EXPECT_EQ(q.text, "WORD IN USE\r\nCheck and edit use of the word");
        EXPECT_EQ(q.buttons, ui::Buttons::YesNo);
        EXPECT_EQ(row(1), "2/300");
        // Brings the window back to the same starting point, so that the second answer meets the
        // same state as the first.
        w.DoCancelChecks();
        w.show();
        settle();
        pick(*w.lstword, "lamp");
    }

    // Linked only through an item's adjective link: no use to show, and
    // deleted with the link.
    pick(*w.lstword, "light");
    prompter.answerMessage(ui::Answer::OK);
    w.cmdShowUse->click();
    EXPECT_EQ(prompter.lastMessage().text, "This word Not Directly referenced by any table as a keyord");
    EXPECT_TRUE(w.isVisible());
    w.cmdDelWord->click();
    EXPECT_EQ(row(2), "<gone>");
    // The adjective link goes with its word; otherwise it would name a word that no longer exists.
    EXPECT_EQ(rows("SELECT * FROM tblProductStyleLink"), 0);
    EXPECT_EQ(texts(*w.lstword), Texts{"lamp"});
    EXPECT_FALSE(w.cmdDelWord->isEnabled());
    noUnscripted();
}

TEST_F(DictionaryTab, SwitchesTheTypeShownOnly)
{
    const std::int32_t lamps = category("Lamps", "0A");
    word(1, "table", 4098, 300);
    word(2, "lamp", 2, 301);
    const std::int32_t drawing = item(lamps, "D1");
    {
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(drawing)});
        rs.edit();
        rs.setField("Kind", 2000);
        rs.update();
    }
    // Links "lamp" to the item, which is what makes its change of word group fail below.
    link("tblKeywordDescribes", drawing, 2);
    FrmUtilities& w = shown();
    w.optProdWords->setChecked(true);
    prompter.clear();

    pick(*w.lstword, "table");
    // The button index is the power of two of the type: index 1 is type 2, the one shown, and
    // index 3 is type 8.
    w.cmdSwitchGroup[1]->click();  // the type shown: nothing
    EXPECT_EQ(row(1), "4098/300");
    w.cmdSwitchGroup[3]->click();
    // 4098 - 2 + 8 = 4104: the type shown is exchanged, while the 4096 bit and the number stay.
    EXPECT_EQ(row(1), "4104/300");
    EXPECT_EQ(texts(*w.lstword), Texts{"lamp"});
    noUnscripted();

    pick(*w.lstword, "lamp");
    w.cmdSwitchGroup[0]->click();
    EXPECT_EQ(row(2), "2/301");
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().title, "Change word group");
    // rfind with position 0 tests only the beginning of the text, so the rest of the message is
    // left open.
    EXPECT_EQ(prompter.lastMessage().text.rfind("This noun keyword has linked adjectives.", 0), 0u);
}

TEST_F(DictionaryTab, OneSpellingTakesOverTheLinksOfItsSynonyms)
{
    const std::int32_t lamps = category("Lamps", "0A");
    word(1, "sofa", 2, 300);
    word(2, "settee", 2, 300);
    link("tblKeywordRange", lamps, 1);
    link("tblKeywordRange", lamps, 2);
    FrmUtilities& w = shown();
    w.optProdWords->setChecked(true);
    prompter.clear();
    // "sofa" is the chosen word and "settee" the synonym picked beside it; the picked one is to
    // take over the links.
    pick(*w.lstword, "sofa");
    pick(*w.lstSynonyms, "settee");
    ASSERT_TRUE(w.cmdLinkForce->isEnabled());
    w.cmdLinkForce->click();
    // Both words were linked to the same category. Moving the link of "sofa" would repeat the one
    // "settee" has, so a single row remains.
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordRange WHERE WordID = 2"), 1);
    noUnscripted();
}

TEST_F(DictionaryTab, OtherWordsKeepConnectivesAndNullWords)
{
    // Type 8192 holds the connectives, told apart by their number: 1 for "and" words and 2 for
    // "or" words. Type 16384 holds the null words.
    word(1, "and", 8192, 1);
    word(2, "or", 8192, 2);
    word(3, "the", 16384, 0);
    word(4, "Oak", 8, 300);
    FrmUtilities& w = shown();
    prompter.clear();
    w.tabDictTypes->setCurrentIndex(1);
    EXPECT_EQ(texts(*w.lstAndWords), Texts{"and"});
    EXPECT_EQ(texts(*w.lstOrWords), Texts{"or"});
    EXPECT_EQ(texts(*w.lstNullWords), Texts{"the"});

    w.optAnd->setChecked(true);
    // "Oak" exists with another type and another case. The check covers the whole dictionary and
    // ignores case, so the word is refused and the table keeps its four rows.
    w.txtNewWord->setText("oak");
    ASSERT_TRUE(w.cmdAddExtras->isEnabled());
    w.cmdAddExtras->click();
    const ui::MessageRequest& m = prompter.lastMessage();
    EXPECT_EQ(m.text, "Word allready defined in dictionary");
    EXPECT_EQ(m.title, "Add special word");
    EXPECT_EQ(m.icon, ui::Icon::Exclamation);
    EXPECT_EQ(texts(*w.lstAndWords), Texts{"and"});
    EXPECT_EQ(rows("SELECT * FROM tblKeyword"), 4);

    w.txtNewWord->setText("plus");
    w.cmdAddExtras->click();
    EXPECT_EQ(texts(*w.lstAndWords), (Texts{"and", "plus"}));
    EXPECT_TRUE(w.txtNewWord->text().isEmpty());

    pick(*w.lstNullWords, "the");
    // Selecting in one list clears the others, so the delete command has a single list to act on.
    w.lstAndWords->item(0)->setSelected(true);  // picking here lets go of the other lists
    EXPECT_TRUE(w.lstNullWords->selectedItems().isEmpty());
    ASSERT_TRUE(w.cmdDeleteExtra->isEnabled());
    w.cmdDeleteExtra->click();
    EXPECT_EQ(texts(*w.lstAndWords), Texts{"plus"});
    // The only message is the refusal of "oak"; deleting an extra word asks nothing.
    EXPECT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
}

TEST_F(DictionaryTab, WordGroupsThroughTheirControls)
{
    word(1, "table", 2, 300);
    word(2, "desk", 2, 300);
    word(3, "bench", 2, 301);
    FrmUtilities& w = shown();
    prompter.clear();
    // The sub-tab is removed at load; its controls are reached directly.
    w.cmdAddGroup->click();
    EXPECT_EQ(prompter.lastMessage().text, "Select Word Types For Group");
    w.optProduct->setChecked(true);
    EXPECT_EQ(texts(*w.LstDictWords), (Texts{"bench", "desk", "table"}));
    for (const char* name : {"Tables", "Seats"}) {
        w.txtGroupName->setText(name);
        w.cmdAddGroup->click();
    }
    EXPECT_EQ(texts(*w.LstGrpWords), (Texts{"Seats", "Tables"}));
    // Group names are unique across word types: "Tables" belongs to the product words and is
    // refused for style words too.
    w.optStyle->setChecked(true);
    w.txtGroupName->setText("Tables");
    w.cmdAddGroup->click();
    EXPECT_EQ(prompter.lastMessage().text, "Group Name Tables Already in use");

    w.optProduct->setChecked(true);
    w.LstGrpWords->item(1)->setSelected(true);  // Tables
    w.LstDictWords->item(2)->setSelected(true);  // table
    w.cmdAddToGroup->click();
    // The list keeps its earlier selection when a further item is selected, so it is cleared to
    // add "bench" alone.
    w.LstDictWords->clearSelection();
    w.LstDictWords->item(0)->setSelected(true);  // bench
    w.cmdAddToGroup->click();
    // Only "table" and "bench" were added. "desk" appears as well because a group stores numbers,
    // and it shares 300 with "table".
    EXPECT_EQ(texts(*w.LstInGroup), (Texts{"bench", "desk", "table"}));

    // Flags are only shown when a group is picked.
    w.chkMakeKeyword->click();
    EXPECT_EQ(field("SELECT * FROM tblWordGroup WHERE GroupName = 'Tables'", {}, "GroupFlags"), "1");
    w.LstGrpWords->clearSelection();
    w.LstGrpWords->item(0)->setSelected(true);  // Seats
    EXPECT_FALSE(w.chkMakeKeyword->isChecked());
    w.LstGrpWords->clearSelection();
    w.LstGrpWords->item(1)->setSelected(true);
    EXPECT_TRUE(w.chkMakeKeyword->isChecked());
    EXPECT_EQ(field("SELECT * FROM tblWordGroup WHERE GroupName = 'Tables'", {}, "GroupFlags"), "1");

    // Removing while another group is selected: the meaning leaves its own.
    w.LstInGroup->item(0)->setSelected(true);  // bench
    {
        // With the signals blocked, selecting Seats does not refill the member list, so "bench"
        // from Tables stays selected in it.
        const QSignalBlocker keepMembers(w.LstGrpWords);
        w.LstGrpWords->clearSelection();
        w.LstGrpWords->item(0)->setSelected(true);  // Seats
    }
    w.cmdDelFromGroup->click();
    EXPECT_EQ(rows("SELECT * FROM tblGroupForWord WHERE WordNum = 301"), 0);
    // One row stands for both "desk" and "table", since membership is kept by number.
    EXPECT_EQ(rows("SELECT * FROM tblGroupForWord WHERE WordNum = 300"), 1);
    // The two messages are the missing word type and the name already in use; adding and removing
    // members asks nothing.
    EXPECT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::utilities
