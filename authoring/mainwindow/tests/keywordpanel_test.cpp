// The keyword sub-panels of the main window: the category keyword lists with
// the words inherited from above and the keyword assignment window opened on
// the category, the component word lists, adding (with the move-up question)
// and removing component words, the typing scroll of the new-word box, and
// the word-use walk's buttons.

#include <algorithm>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/keywords/frm_keywords_assign.h"
#include "authoring/keywords/frmkwdreplace.h"
#include "authoring/keywords/keywordusequery.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/mainwindow/tests/panelfixture.h"
#include "authoring/schema/params.h"
#include "authoring/settings/frmutilities.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/readable.h"

namespace orv::mainwindow::testing {
namespace {

using orv::testing::expectReadable;

// Home > Study > Corner, and Garden. Home carries the context words "house"
// and "open plan" (a part phrase) and the descriptive word "bright"; Study
// "kitchen" and "bright" again; Corner "office" and the noun "desk".
class KeywordPanel : public PanelTest {
protected:
    // The base class comes first, since all the rows below go into the database it provides.
    void SetUp() override
    {
        PanelTest::SetUp();
        {
            // A catalogue with 3D items, so the component words have their tab.
            if (rows("SELECT * FROM tblSetOfKinds WHERE KindID = 1") == 0)
                addRow("tblSetOfKinds", {{"KindID", dao::Value(1)}});
        }
        // Each category after the first of its branch names its parent, so Home, Study and Corner
        // lie on levels 0, 1 and 2, and Garden is a second top category.
        home = add("Home");
        study = add("Study", &home);
        corner = add("Corner", &study);
        garden = add("Garden");
        link(home.id, word("house", 1));
        // The flags add up: 1 is a context word, 2 a noun, 8 a descriptive word, and 4096 on top
        // marks a part phrase, so "open plan" is stored as 4097.
        link(home.id, word("open plan", 1 + 4096));
        // One dictionary word linked to two categories, so that the same word can turn up both as
        // inherited and as own.
        bright = word("bright", 8);
        link(home.id, bright);
        kitchen = word("kitchen", 1);
        link(study.id, kitchen);
        link(study.id, bright);
        link(corner.id, word("office", 1));
        link(corner.id, word("desk", 2));
    }

    // The keyword windows are unloaded before the base class takes down what they work on.
    void TearDown() override
    {
        core::UnloadForm<keywords::frmKwdReplace>();
        core::UnloadForm<keywords::KeyWordUseQuery>();
        core::UnloadForm<keywords::Frm_Keywords_Assign>();
        PanelTest::TearDown();
    }

    // Adds a dictionary row and returns its id. The id serves as WordNum too, so no two words made
    // here share a meaning. Ids count up from 9001: "house" gets 9001, "open plan" 9002, "bright"
    // 9003 and "kitchen" 9004.
    std::int32_t word(const std::string& text, int flags)
    {
        const std::int32_t id = nextWord_++;
        addRow("tblKeyword", {{"WordID", dao::Value(id)},
                              {"KeyWord", dao::Value(text)},
                              {"Flags", dao::Value(flags)},
                              {"WordNum", dao::Value(id)}});
        return id;
    }

    // Attaches a word to a category directly in the table. The window does not notice by itself;
    // it shows the word when it next fills its lists.
    void link(std::int32_t rangeId, std::int32_t wordId)
    {
        addRow("tblKeywordRange", {{"EntityID", dao::Value(rangeId)}, {"WordID", dao::Value(wordId)}});
    }

    // Keeps the row order, so comparing with a list of names checks the sorting as well as the
    // content.
    static Names entries(const QListWidget* list)
    {
        Names out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }

    // Requires exactly one entry with this text, so a doubled entry fails as well as a missing
    // one. The assertion leaves only this helper: the calling test goes on with its earlier
    // selection.
    static void select(QListWidget* list, const std::string& text)
    {
        const auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        list->setCurrentItem(found.front());
    }

    Added home, study, corner, garden;
    std::int32_t bright = 0, kitchen = 0;
    std::int32_t nextWord_ = 9001;
};

TEST_F(KeywordPanel, CategoryListsShowInheritedWordsInParenthesesBeforeOwnOnes)
{
    Frm_Select_a_Range& w = shown();
    struct Row {
        const char* what;
        std::vector<std::string> picks;
        Names space, product, style;
    };
    // Inherited words are not merged with each other or with own ones. Since "bright" is linked at
    // Home and at Study, Study shows "(bright)" and "bright", while Corner, which has no link of
    // its own, shows "(bright)" twice.
    const Row rows[] = {
        {"top level: own words only", {"Home"}, {"house", "open plan"}, {}, {"bright"}},
        {"level 2: the parent's words first", {"Home", "Study"}, {"(house)", "(open plan)", "kitchen"}, {}, {"(bright)", "bright"}},
        {"level 3: parent, then top, then own",
         {"Home", "Study", "Corner"},
         {"(kitchen)", "(house)", "(open plan)", "office"},
         {"desk"},
         {"(bright)", "(bright)"}},
        {"a category without words", {"Garden"}, {}, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Picks from the top down, as each level offers the categories below the one chosen before
        // it.
        for (std::size_t level = 0; level < r.picks.size(); ++level)
            pick(static_cast<int>(level), r.picks[level]);
        EXPECT_EQ(entries(w.lstSpace), r.space);
        EXPECT_EQ(entries(w.lstProduct), r.product);
        EXPECT_EQ(entries(w.lstStyle), r.style);
    }
    pick(0, "Home");
    pick(1, "Study");
    // Entry 2 follows the two inherited words of Home. The id is kept as item data, so it can be
    // had without taking the parentheses off the text.
    EXPECT_EQ(w.lstSpace->item(2)->data(Qt::UserRole).toInt(), kitchen);
    EXPECT_EQ(w.lstStyle->item(0)->data(Qt::UserRole).toInt(), bright);
    // The lists are filled whichever tab is in front, but the readability check needs their panel
    // on view.
    w.TabStrip1->selectTab(1);
    expectReadable(w, "category keywords");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The components of the top category and the catalogue's own; a component's
// descriptive words here, from above and its own.
TEST_F(KeywordPanel, ComponentWordsShowWhereTheyWereAttached)
{
    // RangeID 0 makes a component catalogue-wide, Handle belongs to Home, and Leg belongs to
    // another branch and must not be listed.
    addRow("tblComponentRange", {{"RangeID", dao::Value(0)}, {"ComponentID", dao::Value(1)}, {"Description", dao::Value("Worktop")}});
    addRow("tblComponentRange", {{"RangeID", dao::Value(home.id)}, {"ComponentID", dao::Value(2)}, {"Description", dao::Value("Handle")}});
    addRow("tblComponentRange", {{"RangeID", dao::Value(garden.id)}, {"ComponentID", dao::Value(3)}, {"Description", dao::Value("Leg")}});
    const std::int32_t oak = word("oak", 8);
    const std::int32_t brushed = word("brushed", 8);
    const std::int32_t matt = word("matt", 8 + 4096);
    // A context word on the component. It has to stay out of the list below, which takes
    // descriptive words only.
    const std::int32_t porch = word("porch", 1);
    // The two kinds of table name their category column differently, EntityID or RangeID. The name
    // is compared as a std::string, because comparing two char pointers would compare addresses.
    const auto style = [this](const char* table, std::int32_t rangeId, std::int32_t wordId) {
        addRow(table, {{table == std::string("tblComponentKeywords") ? "EntityID" : "RangeID", dao::Value(rangeId)},
                    {"ComponentID", dao::Value(2)},
                    {"WordID", dao::Value(wordId)}});
    };
    style("TblRangeCompStyle", home.id, oak);
    style("TblRangeCompStyle", study.id, brushed);
    // Attached to the same component but in the other branch, so it may be offered from the
    // dictionary yet not shown as attached under Study.
    style("TblRangeCompStyle", garden.id, word("rustic", 8));
    style("tblComponentKeywords", home.id, matt);
    style("tblComponentKeywords", home.id, porch);

    Frm_Select_a_Range& w = shown();
    pick(0, "Home");
    // The two stars mark the catalogue-wide component. They are part of the text only; the item
    // data holds the plain component id.
    EXPECT_EQ(entries(w.lstRangeComps), (Names{"Handle", "Worktop **"}));
    EXPECT_EQ(w.lstRangeComps->item(0)->data(Qt::UserRole).toInt(), 2);
    pick(1, "Study");
    w.TabStrip1->selectTab(3);
    // Without a chosen component there is nothing to attach a word to, so the word controls are
    // off.
    EXPECT_FALSE(w.txtNewStyleWord->isEnabled());
    EXPECT_FALSE(w.lstCompStyle->isEnabled());

    select(w.lstRangeComps, "Handle");
    // The form of an entry tells where the link is: plain for the category shown, here Study, in
    // parentheses for one above it, here Home, and in angle brackets for a word kept on the
    // component itself.
    EXPECT_EQ(entries(w.lstCompStyleWords), (Names{"brushed", "(oak)", "<matt>"}));
    EXPECT_EQ(w.lstCompStyleWords->item(1)->data(Qt::UserRole).toInt(), oak);
    EXPECT_TRUE(w.txtNewStyleWord->isEnabled());
    EXPECT_TRUE(w.lstCompStyle->isEnabled());
    // A chosen component is not enough for Add; it also needs a word, typed or picked.
    EXPECT_FALSE(w.cmdAddCmpWord->isEnabled());
    // Every descriptive word of the dictionary is on offer.
    for (const char* offered : {"bright", "brushed", "matt", "oak", "rustic"})
        EXPECT_EQ(w.lstCompStyle->findItems(offered, Qt::MatchExactly).size(), 1) << offered;

    // The two lists drive different buttons: a word of the dictionary enables Add, an attached
    // word enables Remove.
    select(w.lstCompStyle, "oak");
    EXPECT_TRUE(w.cmdAddCmpWord->isEnabled());
    EXPECT_FALSE(w.cmdRemoveWd->isEnabled());
    select(w.lstCompStyleWords, "brushed");
    EXPECT_TRUE(w.cmdRemoveWd->isEnabled());
    expectReadable(w, "component words");

    // Selecting a category leaves no component chosen.
    pick(0, "Home");
    EXPECT_TRUE(w.lstRangeComps->selectedItems().isEmpty());
    // With no component chosen, everything that depends on one is emptied or disabled again, so no
    // word can be added to or removed from the component chosen before.
    EXPECT_EQ(w.lstCompStyleWords->count(), 0);
    EXPECT_FALSE(w.txtNewStyleWord->isEnabled());
    EXPECT_FALSE(w.cmdAddCmpWord->isEnabled());
    EXPECT_FALSE(w.cmdRemoveWd->isEnabled());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(KeywordPanel, TypingScrollsTheWordListAndEscapeEmptiesTheBox)
{
    addRow("tblComponentRange", {{"RangeID", dao::Value(0)}, {"ComponentID", dao::Value(1)}, {"Description", dao::Value("Worktop")}});
    // Makes "w00" to "w39". The leading zero keeps alphabetical and numerical order the same, and
    // forty entries give the list something to scroll.
    for (int i = 0; i < 40; ++i)
        word("w" + std::string(i < 10 ? "0" : "") + std::to_string(i), 8);
    Frm_Select_a_Range& w = shown();
    pick(0, "Home");
    w.TabStrip1->selectTab(3);
    select(w.lstRangeComps, "Worktop **");
    // Selected beforehand so that the test can see typing take the selection away.
    select(w.lstCompStyle, "bright");
    ASSERT_GE(w.lstCompStyle->count(), 40);

    // Reads the entry under a point two pixels inside the top left corner, which is the first one
    // visible and not the first of the list.
    const auto topVisible = [&w] {
        const QModelIndex top = w.lstCompStyle->indexAt(QPoint(2, 2));
        return top.isValid() ? w.lstCompStyle->item(top.row())->text().toStdString() : std::string("<none>");
    };
    w.txtNewStyleWord->setFocus();
    // Case is ignored, and the list moves to the first entry not before the text: "w2" sorts after
    // "w19" and before "w20".
    w.txtNewStyleWord->setText("W2");
    EXPECT_EQ(topVisible(), "w20");
    EXPECT_TRUE(w.lstCompStyle->selectedItems().isEmpty());
    // The typed text now stands in for the selection that was lost, so Add stays available.
    EXPECT_TRUE(w.cmdAddCmpWord->isEnabled());
    // Typing also arms the Escape key. The key press further down relies on this, and KeyPreview
    // is off again once the box is empty.
    EXPECT_EQ(w.EscapeAction, 15);
    EXPECT_TRUE(w.KeyPreview);
    // No entry begins with this text. It sorts after "w15", so the next one, "w16", comes to the
    // top.
    w.txtNewStyleWord->setText("W15x");
    EXPECT_EQ(topVisible(), "w16");
    expectReadable(w, "a word typed");

    press(*w.txtNewStyleWord, Qt::Key_Escape);
    EXPECT_TRUE(w.txtNewStyleWord->text().isEmpty());
    EXPECT_FALSE(w.cmdAddCmpWord->isEnabled());
    EXPECT_FALSE(w.KeyPreview);

    // A typed word over 50 characters is refused when the box is left.
    w.txtNewStyleWord->setFocus();
    // Lets the focus arrive in the box first; the length is checked on leaving, and a box that
    // never had the focus cannot be left.
    settle();
    // One character over the limit of 50.
    w.txtNewStyleWord->setText(QString(51, QLatin1Char('x')));
    w.lstCompStyle->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(prompter.messageTexts(), Names{"Entry Too Long at 51 ; Max Length = 50 chars"});
    // The focus goes back to the box, so the author cannot move on with the refused text.
    EXPECT_EQ(w.focusWidget(), w.txtNewStyleWord);
}

TEST_F(KeywordPanel, WalkButtonsRestoreThePanelAndHandBackToTheWalk)
{
    Frm_Select_a_Range& w = shown();
    // Fetched before the rows run, since whether this window is visible is how the test tells the
    // two kinds of button apart.
    auto& utilities = core::Form<utilities::FrmUtilities>();
    struct Row {
        const char* what;
        bool components;
        QPushButton* button;
        bool walkGoesOn;
    };
    const Row rows[] = {
        {"category keyword: next use", false, w.cmdRKWDnextUse, true},
        {"category keyword: cancel", false, w.cmdCancelWordChecks, false},
        {"component word: next use", true, w.cmdRCSnextUse, true},
        {"component word: cancel", true, w.cmdProdWordConcel, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Hidden before each row, so that its being visible afterwards can only come from that
        // row's button.
        utilities.hide();
        // Stands in for the walk: it puts the main window on Study in the state the walk uses,
        // with the buttons for a component word or for a category word.
        if (r.components)
            w.SetRangesForRangeCompKeywords(study.id, 0);
        else
            w.SetRangesForRangeKeywords(study.id);
        settle();
        ASSERT_FALSE(r.button->isHidden());
        // The catalogue cannot be changed in the middle of a walk. Either button has to enable the
        // list again.
        EXPECT_FALSE(w.cmbCompany->isEnabled());
        expectReadable(w, r.components ? "walk showing a component word" : "walk showing a category keyword");
        r.button->click();
        // All four are checked, not just the one clicked, since the panel must return to its
        // ordinary state whichever kind of word was shown.
        for (QPushButton* b : {w.cmdRKWDnextUse, w.cmdCancelWordChecks, w.cmdRCSnextUse, w.cmdProdWordConcel})
            EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
        EXPECT_FALSE(w.cmdHelpCatItemKwd->isHidden());
        EXPECT_TRUE(w.cmbCompany->isEnabled());
        // With no further use the walk shows the Utilities window again.
        EXPECT_EQ(utilities.isVisible(), r.walkGoesOn);
    }
    utilities.hide();
}

// The assignment window opens on the current category with its parent's
// words inherited; coming back refreshes the three lists.
TEST_F(KeywordPanel, EditButtonOpensTheAssignmentWindowAndTheListsFollowOnReturn)
{
    Frm_Select_a_Range& w = shown();
    struct Row {
        const char* what;
        std::vector<std::string> picks;
        std::int32_t current, owner;
    };
    // The owner is the category directly above, not the top one: for Corner it is Study. At the
    // top level there is none and the id is 0.
    const Row rows[] = {
        {"top level: nothing above", {"Home"}, home.id, 0},
        {"level 1: the top category", {"Home", "Study"}, study.id, home.id},
        {"level 2: the category one level up", {"Home", "Study", "Corner"}, corner.id, study.id},
    };
    // The same window serves every row, so each opening has to overwrite the ids left by the one
    // before.
    auto& assign = core::Form<keywords::Frm_Keywords_Assign>();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (std::size_t level = 0; level < r.picks.size(); ++level)
            pick(static_cast<int>(level), r.picks[level]);
        w.cmdEditKeyWords->click();
        settle();
        EXPECT_TRUE(w.isHidden());
        EXPECT_TRUE(assign.isVisible());
        EXPECT_EQ(assign.windowTitle().toStdString(), core::appState().CurrentCatalogue.CatName);
        EXPECT_EQ(assign.TheLinkTable, keywords::KeywordLink::tblKeywordRange);
        // 11 is 1 + 2 + 8, the flags of the context, noun and descriptive words that the three
        // lists show.
        EXPECT_EQ(assign.WordTypes, 11);
        EXPECT_EQ(assign.ThisID, r.current);
        EXPECT_EQ(assign.OwnerRange, r.owner);
        EXPECT_EQ(assign.Component, 0);
        EXPECT_EQ(assign.PSControl, 1);
        EXPECT_FALSE(assign.MultiProduct);
        EXPECT_EQ(assign.CalledFor, 1);
        EXPECT_TRUE(assign.findChild<QWidget*>("ssColour")->isHidden());
        EXPECT_FALSE(assign.findChild<QWidget*>("imgProduct")->isHidden());

        // A word set meanwhile shows once the author is back.
        link(r.current, word("loft " + std::to_string(r.current), 1));
        // Called directly; leaving the assignment window brings the main window back and has it
        // fill its lists again.
        assign.cmdExit_Click();
        settle();
        EXPECT_FALSE(w.isHidden());
        const Names listed = entries(w.lstSpace);
        // The category id in the word keeps the rounds apart. A word inherited from an earlier
        // round is listed in parentheses, so it does not match the plain text counted here.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "loft " + std::to_string(r.current)), 1);
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Component 2 "Handle" of Home with "oak" attached at Home, "brushed" at
// Study and "matt" kept on the component; Worktop is catalogue-wide.
class ComponentWords : public KeywordPanel {
protected:
    void SetUp() override
    {
        KeywordPanel::SetUp();
        addRow("tblComponentRange", {{"RangeID", dao::Value(0)}, {"ComponentID", dao::Value(1)}, {"Description", dao::Value("Worktop")}});
        addRow("tblComponentRange", {{"RangeID", dao::Value(home.id)}, {"ComponentID", dao::Value(Handle)}, {"Description", dao::Value("Handle")}});
        oak = word("oak", 8);
        brushed = word("brushed", 8);
        matt = word("matt", 8);
        // Left without any link, so the tests can add it as a word the dictionary already has.
        rustic = word("rustic", 8);
        attach(home.id, oak);
        attach(study.id, brushed);
        addRow("tblComponentKeywords", {{"EntityID", dao::Value(home.id)}, {"ComponentID", dao::Value(Handle)}, {"WordID", dao::Value(matt)}});
    }

    void attach(std::int32_t rangeId, std::int32_t wordId)
    {
        addRow("TblRangeCompStyle", {{"RangeID", dao::Value(rangeId)}, {"ComponentID", dao::Value(Handle)}, {"WordID", dao::Value(wordId)}});
    }
    // The same link one step further down, for a single item. Adding a word to a category looks at
    // these rows too.
    void attachToItem(std::int32_t productId, std::int32_t wordId)
    {
        addRow("TblProdCompStyle", {{"ProductID", dao::Value(productId)}, {"ComponentID", dao::Value(Handle)}, {"WordID", dao::Value(wordId)}});
    }
    // Counts rows and so tells a doubled link from a single one. The 2 in the query is the id of
    // the Handle.
    int attached(std::int32_t rangeId, std::int32_t wordId)
    {
        return rows("SELECT * FROM TblRangeCompStyle WHERE RangeID = ? AND ComponentID = 2 AND WordID = ?",
                    {dao::Value(rangeId), dao::Value(wordId)});
    }

    // The window on a category (picked level by level) with the Handle chosen.
    Frm_Select_a_Range& onHandle(const std::vector<std::string>& picks)
    {
        Frm_Select_a_Range& w = shown();
        // The categories come before the component, because picking a category clears the chosen
        // component.
        for (std::size_t level = 0; level < picks.size(); ++level)
            pick(static_cast<int>(level), picks[level]);
        w.TabStrip1->selectTab(3);
        select(w.lstRangeComps, "Handle");
        return w;
    }

    static constexpr std::int32_t Handle = 2;
    std::int32_t oak = 0, brushed = 0, matt = 0, rustic = 0;
};

TEST_F(ComponentWords, ATypedNewWordBecomesADescriptiveWordAndIsAttached)
{
    Frm_Select_a_Range& w = onHandle({"Home", "Study"});
    // The surrounding blanks have to be trimmed, and the apostrophe has to reach the table as
    // typed. The lookups pass the word as a parameter, so it cannot end the SQL string.
    w.txtNewStyleWord->setText("  children's ");
    w.cmdAddCmpWord->click();

    const std::string id = field("SELECT * FROM tblKeyword WHERE KeyWord = ?", {dao::Value("children's")}, "WordID");
    // field() gives this text when no row matches. Stopping here keeps std::stoi from throwing on
    // it.
    ASSERT_NE(id, "<no row>");
    const std::int32_t wordId = std::stoi(id);
    EXPECT_EQ(field("SELECT * FROM tblKeyword WHERE WordID = ?", {dao::Value(wordId)}, "Flags"), "8");
    const std::string wordNum = field("SELECT * FROM tblKeyword WHERE WordID = ?", {dao::Value(wordId)}, "WordNum");
    EXPECT_NE(wordNum, "0");
    EXPECT_EQ(rows("SELECT * FROM tblKeyword WHERE WordNum = ?", {dao::Value(std::stoi(wordNum))}), 1);  // a meaning of its own
    EXPECT_EQ(attached(study.id, wordId), 1);
    // Own words in the table's order, then those from above and the component's.
    const Names listed = entries(w.lstCompStyleWords);
    // "brushed" and the new word come first in an order the test does not fix, so only the last
    // two entries are compared by position.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ((Names{listed[2], listed[3]}), (Names{"(oak)", "<matt>"}));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "children's"), 1);
    EXPECT_EQ(w.lstCompStyle->findItems("children's", Qt::MatchExactly).size(), 1);
    EXPECT_TRUE(w.txtNewStyleWord->text().isEmpty());
    // A stored change takes the search state from 2 to 1. The tests below in which nothing is
    // attached expect it still at 2.
    EXPECT_EQ(seekmillState(), 1);
    expectReadable(w, "a component word added");

    // A word of the list, picked, is attached the same way.
    select(w.lstCompStyle, "rustic");
    w.cmdAddCmpWord->click();
    EXPECT_EQ(attached(study.id, rustic), 1);
    EXPECT_EQ(entries(w.lstCompStyleWords).back(), "<matt>");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Another author's process deletes the category the window shows. A typed
// style word is refused with its link: a new word and its link are one
// write, so the dictionary stays as it was; a word the dictionary has gets
// no link. The typed word stays in its box, and the box comes after the
// write.
TEST_F(ComponentWords, AWordForACategoryAnotherAuthorDeletedIsRefusedWithItsLink)
{
    // Study is already on screen before it is deleted, so the window goes on working with an id
    // whose row is gone.
    Frm_Select_a_Range& w = onHandle({"Home", "Study"});
    const std::int32_t gone = study.id;
    orv::testing::Child other([gone](orv::testing::Child& c) {
        // The child process opens the file for itself, as another author's program would, instead
        // of using the fixture's handle.
        dao::Database own = dao::Database::open(DatabasePath, false, false, dao::defaultConnect());
        own.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(gone)}).deleteRecord();
        c.report(1);
    });
    // Waits for the report sent after the deletion, and then for the child to end, so the row is
    // certainly gone before the window tries to write.
    ASSERT_EQ(other.receive(), 1);
    ASSERT_TRUE(other.finish());
    // Puts every column that word() fills into one text per row, ordered by id. Two equal results
    // mean that no word was added, removed or altered.
    const auto dictionary = [this] {
        Names words;
        auto rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID", {}, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            words.push_back(rs.field("WordID").toText() + " " + rs.field("KeyWord").toText() + " " +
                            rs.field("Flags").toText() + " " + rs.field("WordNum").toText());
        return words;
    };
    const Names before = dictionary();
    // This stored number is compared too, since a refused new word must not leave it moved on.
    const std::string wordNumber = field("SELECT * FROM tblParams WHERE Parameter = ?", {dao::Value("WordNumber")},
                                         "IntVal");
    const int links = rows("SELECT * FROM TblRangeCompStyle");
    const std::string refusal = "The category \"Study\" has been deleted by another author or program; the style "
                                "word is not stored.\r\nWhat you typed stays in the window for you to copy.";
    // "walnut" is not in the dictionary and would need a word and a link; "rustic" is there and
    // would need only the link. Both must end in the same refusal.
    for (const char* typed : {"walnut", "rustic"}) {
        SCOPED_TRACE(typed);
        prompter.clear();
        w.txtNewStyleWord->setText(typed);
        w.cmdAddCmpWord->click();
        EXPECT_EQ(prompter.messageTexts(), Names{refusal});
        EXPECT_EQ(dictionary(), before);
        EXPECT_EQ(field("SELECT * FROM tblParams WHERE Parameter = ?", {dao::Value("WordNumber")}, "IntVal"),
                  wordNumber);
        EXPECT_EQ(rows("SELECT * FROM TblRangeCompStyle"), links);
        EXPECT_EQ(w.txtNewStyleWord->text().toStdString(), typed);
        // The list of words on offer must not show a word whose write was taken back.
        EXPECT_TRUE(w.lstCompStyle->findItems("walnut", Qt::MatchExactly).isEmpty());
    }
    expectReadable(w, "a style word refused");
}

TEST_F(ComponentWords, AWordAlreadyShownAttachesNothingAndSaysNothing)
{
    struct Row {
        const char* what;
        const char* typed;   // empty: picked in lstCompStyle
        const char* picked;
    };
    const Row rows[] = {
        {"attached here, picked", "", "brushed"},
        {"attached above, picked", "", "oak"},
        {"kept on the component, picked", "", "matt"},
        {"attached above, typed in other case", "OAK", ""},
        {"kept on the component, typed", "matt", ""},
    };
    Frm_Select_a_Range& w = onHandle({"Home", "Study"});
    // The local array hides the fixture's rows(), so the method has to be called through this.
    const int before = this->rows("SELECT * FROM TblRangeCompStyle");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Typing takes the selection away, so in the last two rows the word comes from the box
        // alone.
        if (*r.typed != 0)
            w.txtNewStyleWord->setText(r.typed);
        else
            select(w.lstCompStyle, r.picked);
        w.cmdAddCmpWord->click();
        EXPECT_EQ(this->rows("SELECT * FROM TblRangeCompStyle"), before);
        // A word counts as already there whether its link is on this category, on one above or on
        // the component. "OAK" also matches "(oak)", so case makes no second link.
        EXPECT_EQ(entries(w.lstCompStyleWords), (Names{"brushed", "(oak)", "<matt>"}));
        EXPECT_EQ(seekmillState(), 2);
    }
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
}

// Study attaches "rustic" to the Handle, and so does an item in Corner; a
// category and an item of another branch do too and are never touched.
TEST_F(ComponentWords, AWordCarriedBelowIsMovedUpOnlyAfterYes)
{
    attach(study.id, rustic);
    // Lies two levels below Home, which shows that the search for uses covers the whole branch and
    // not only the next level.
    const std::int32_t desk = addItem(corner.id);
    attachToItem(desk, rustic);
    attach(garden.id, rustic);
    const std::int32_t bench = addItem(garden.id);
    attachToItem(bench, rustic);

    Frm_Select_a_Range& w = onHandle({"Home"});
    // The click on Add does not return while the question is open, so the answer is queued
    // beforehand and runs inside the dialog's event loop. The texts are written through
    // references, so the strings must outlive the timer.
    const auto answer = [](const char* button, std::string& shown, std::string& title) {
        QTimer::singleShot(0, [button, &shown, &title] {
            auto* d = core::LoadedForm<keywords::frmKwdReplace>();
            ASSERT_NE(d, nullptr);
            shown = d->findChild<QLabel*>("lblMessages")->text().toStdString();
            title = d->windowTitle().toStdString();
            d->findChild<QPushButton*>(button)->click();
        });
    };
    std::string shown, title;
    answer("cmdNo", shown, title);
    select(w.lstCompStyle, "rustic");
    w.cmdAddCmpWord->click();
    EXPECT_EQ(shown, "rustic is set against one or more item components and against sub-categories belonging to "
                     "this category\n\nMove keyword to this higher category?");
    EXPECT_EQ(title, "Add component keyword to category");
    // After No nothing has changed: no link at Home, the one at Study still there, and both item
    // rows kept.
    EXPECT_EQ(attached(home.id, rustic), 0);
    EXPECT_EQ(attached(study.id, rustic), 1);
    EXPECT_EQ(rows("SELECT * FROM TblProdCompStyle WHERE WordID = ?", {dao::Value(rustic)}), 2);
    EXPECT_EQ(entries(w.lstCompStyleWords), (Names{"oak", "<matt>"}));

    // Emptied so that text left from the first question cannot pass for a second one.
    shown.clear();
    answer("cmdYes", shown, title);
    select(w.lstCompStyle, "rustic");
    w.cmdAddCmpWord->click();
    EXPECT_FALSE(shown.empty());
    // After Yes the link at Home replaces those below it: the one at Study and the one on the item
    // in Corner are gone. Of the two item rows one is left, and the next check shows it is the
    // bench in Garden.
    EXPECT_EQ(attached(home.id, rustic), 1);
    EXPECT_EQ(attached(study.id, rustic), 0);
    EXPECT_EQ(attached(garden.id, rustic), 1);
    EXPECT_EQ(rows("SELECT * FROM TblProdCompStyle WHERE WordID = ?", {dao::Value(rustic)}), 1);
    EXPECT_EQ(rows("SELECT * FROM TblProdCompStyle WHERE ProductID = ?", {dao::Value(bench)}), 1);
    // Seen from Home both links are its own, so neither word has parentheses.
    EXPECT_EQ(entries(w.lstCompStyleWords), (Names{"oak", "rustic", "<matt>"}));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ComponentWords, OnlyAWordAttachedHereIsRemoved)
{
    struct Row {
        const char* what;
        const char* entry;
        Names left;
        int state;  // the search state afterwards, from 2
    };
    // "brushed" comes last because the rows before it expect it still in the list. The state
    // separates the first two, whose lists look alike: an inherited word is passed over and leaves
    // 2, while a word kept on the component goes on to 1 though the list stays the same.
    const Row rows[] = {
        {"attached above: left alone", "(oak)", {"brushed", "(oak)", "<matt>"}, 2},
        {"kept on the component: no row here", "<matt>", {"brushed", "(oak)", "<matt>"}, 1},
        {"attached here: detached", "brushed", {"(oak)", "<matt>"}, 1},
    };
    Frm_Select_a_Range& w = onHandle({"Home", "Study"});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Set again for each row, since a row that ends at 1 would hide what the next one does.
        schema::Params(db).write(schema::params::SeekmillState, 2);
        select(w.lstCompStyleWords, r.entry);
        w.cmdRemoveWd->click();
        EXPECT_EQ(entries(w.lstCompStyleWords), r.left);
        EXPECT_EQ(seekmillState(), r.state);
    }
    EXPECT_EQ(attached(study.id, brushed), 0);
    EXPECT_EQ(attached(home.id, oak), 1);
    // The removed entry took the selection with it, so Remove has nothing to act on.
    EXPECT_FALSE(w.cmdRemoveWd->isEnabled());
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
}

TEST_F(ComponentWords, RefusedTypedWordsAttachNothing)
{
    // Flag 32 marks a system word, which cannot be used as a keyword.
    word("cheaper", 32);
    Frm_Select_a_Range& w = onHandle({"Home", "Study"});
    const int before = rows("SELECT * FROM TblRangeCompStyle");

    // A character that breaks searches: told, and the text stays to be mended.
    prompter.answerMessage(ui::Answer::OK);
    w.txtNewStyleWord->setText("oak & ash");
    w.cmdAddCmpWord->click();
    EXPECT_EQ(prompter.lastMessage().text,
              "Keywords and phrases  should not contain :-\r\n\r\n( ) < > &\r\n\r\nas these characters cause "
              "search failures");
    // The text can be corrected, so it stays. The two refusals that follow empty the box instead.
    EXPECT_EQ(w.txtNewStyleWord->text(), "oak & ash");

    // A system word: told, and the box is emptied.
    prompter.answerMessage(ui::Answer::OK);
    w.txtNewStyleWord->setText("cheaper");
    w.cmdAddCmpWord->click();
    EXPECT_EQ(prompter.lastMessage().text, "cheaper is a reserved word\r\nand cannot be used as a keyword");
    EXPECT_TRUE(w.txtNewStyleWord->text().isEmpty());

    // A context word offered as a descriptive one, and the author cancels.
    QTimer::singleShot(0, [] {
        // Runs from the event loop of the query window, which is open by then because the click on
        // Add waits for it.
        auto* d = core::LoadedForm<keywords::KeyWordUseQuery>();
        ASSERT_NE(d, nullptr);
        d->findChild<QAbstractButton*>("cmdCancel")->click();
    });
    w.txtNewStyleWord->setText("kitchen");
    w.cmdAddCmpWord->click();
    EXPECT_TRUE(w.txtNewStyleWord->text().isEmpty());
    // Still the one row from SetUp: cancelling neither adds a second "kitchen" nor leaves the word
    // half stored.
    EXPECT_EQ(rows("SELECT * FROM tblKeyword WHERE KeyWord = ?", {dao::Value("kitchen")}), 1);

    // Checked once for all three refusals, as none of them may leave a link or touch the search
    // state.
    EXPECT_EQ(rows("SELECT * FROM TblRangeCompStyle"), before);
    EXPECT_EQ(seekmillState(), 2);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::mainwindow::testing
