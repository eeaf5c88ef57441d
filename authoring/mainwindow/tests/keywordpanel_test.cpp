// The keyword sub-panels of the main window: the category keyword lists with
// the words inherited from above, the component word lists, the typing
// scroll of the new-word box, and the word-use walk's buttons.

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QComboBox>

#include "authoring/categories/currentrange.h"
#include "authoring/core/forms.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/mainwindow/tests/panelfixture.h"
#include "authoring/settings/frmutilities.h"
#include "platform/testsupport/readable.h"

namespace orv::mainwindow::testing {
namespace {

using orv::testing::expectReadable;

// Home > Study > Corner, and Garden. Home carries the context words "house"
// and "open plan" (a part phrase) and the descriptive word "bright"; Study
// "kitchen" and "bright" again; Corner "office" and the noun "desk".
class KeywordPanel : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        {
            // A catalogue with 3D items, so the component words have their tab.
            if (rows("SELECT * FROM tblSetOfKinds WHERE KindID = 1") == 0)
                addRow("tblSetOfKinds", {{"KindID", dao::Value(1)}});
        }
        home = add("Home");
        study = add("Study", &home);
        corner = add("Corner", &study);
        garden = add("Garden");
        link(home.id, word("house", 1));
        link(home.id, word("open plan", 1 + 4096));
        bright = word("bright", 8);
        link(home.id, bright);
        kitchen = word("kitchen", 1);
        link(study.id, kitchen);
        link(study.id, bright);
        link(corner.id, word("office", 1));
        link(corner.id, word("desk", 2));
    }

    std::int32_t word(const std::string& text, int flags)
    {
        const std::int32_t id = nextWord_++;
        addRow("tblKeyword", {{"WordID", dao::Value(id)},
                              {"KeyWord", dao::Value(text)},
                              {"Flags", dao::Value(flags)},
                              {"WordNum", dao::Value(id)}});
        return id;
    }

    void link(std::int32_t rangeId, std::int32_t wordId)
    {
        addRow("tblKeywordRange", {{"EntityID", dao::Value(rangeId)}, {"WordID", dao::Value(wordId)}});
    }

    static Names entries(const QListWidget* list)
    {
        Names out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }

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
        for (std::size_t level = 0; level < r.picks.size(); ++level)
            pick(static_cast<int>(level), r.picks[level]);
        EXPECT_EQ(entries(w.lstSpace), r.space);
        EXPECT_EQ(entries(w.lstProduct), r.product);
        EXPECT_EQ(entries(w.lstStyle), r.style);
    }
    pick(0, "Home");
    pick(1, "Study");
    EXPECT_EQ(w.lstSpace->item(2)->data(Qt::UserRole).toInt(), kitchen);
    EXPECT_EQ(w.lstStyle->item(0)->data(Qt::UserRole).toInt(), bright);
    w.TabStrip1->selectTab(1);
    expectReadable(w, "category keywords");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The components of the top category and the catalogue's own; a component's
// descriptive words here, from above and its own.
TEST_F(KeywordPanel, ComponentWordsShowWhereTheyWereAttached)
{
    addRow("tblComponentRange", {{"RangeID", dao::Value(0)}, {"ComponentID", dao::Value(1)}, {"Description", dao::Value("Worktop")}});
    addRow("tblComponentRange", {{"RangeID", dao::Value(home.id)}, {"ComponentID", dao::Value(2)}, {"Description", dao::Value("Handle")}});
    addRow("tblComponentRange", {{"RangeID", dao::Value(garden.id)}, {"ComponentID", dao::Value(3)}, {"Description", dao::Value("Leg")}});
    const std::int32_t oak = word("oak", 8);
    const std::int32_t brushed = word("brushed", 8);
    const std::int32_t matt = word("matt", 8 + 4096);
    const std::int32_t porch = word("porch", 1);
    const auto style = [this](const char* table, std::int32_t rangeId, std::int32_t wordId) {
        addRow(table, {{table == std::string("tblComponentKeywords") ? "EntityID" : "RangeID", dao::Value(rangeId)},
                    {"ComponentID", dao::Value(2)},
                    {"WordID", dao::Value(wordId)}});
    };
    style("TblRangeCompStyle", home.id, oak);
    style("TblRangeCompStyle", study.id, brushed);
    style("TblRangeCompStyle", garden.id, word("rustic", 8));
    style("tblComponentKeywords", home.id, matt);
    style("tblComponentKeywords", home.id, porch);

    Frm_Select_a_Range& w = shown();
    pick(0, "Home");
    EXPECT_EQ(entries(w.lstRangeComps), (Names{"Handle", "Worktop **"}));
    EXPECT_EQ(w.lstRangeComps->item(0)->data(Qt::UserRole).toInt(), 2);
    pick(1, "Study");
    w.TabStrip1->selectTab(3);
    EXPECT_FALSE(w.txtNewStyleWord->isEnabled());
    EXPECT_FALSE(w.lstCompStyle->isEnabled());

    select(w.lstRangeComps, "Handle");
    EXPECT_EQ(entries(w.lstCompStyleWords), (Names{"brushed", "(oak)", "<matt>"}));
    EXPECT_EQ(w.lstCompStyleWords->item(1)->data(Qt::UserRole).toInt(), oak);
    EXPECT_TRUE(w.txtNewStyleWord->isEnabled());
    EXPECT_TRUE(w.lstCompStyle->isEnabled());
    EXPECT_FALSE(w.cmdAddCmpWord->isEnabled());
    // Every descriptive word of the dictionary is on offer.
    for (const char* offered : {"bright", "brushed", "matt", "oak", "rustic"})
        EXPECT_EQ(w.lstCompStyle->findItems(offered, Qt::MatchExactly).size(), 1) << offered;

    select(w.lstCompStyle, "oak");
    EXPECT_TRUE(w.cmdAddCmpWord->isEnabled());
    EXPECT_FALSE(w.cmdRemoveWd->isEnabled());
    select(w.lstCompStyleWords, "brushed");
    EXPECT_TRUE(w.cmdRemoveWd->isEnabled());
    expectReadable(w, "component words");

    // Selecting a category leaves no component chosen.
    pick(0, "Home");
    EXPECT_TRUE(w.lstRangeComps->selectedItems().isEmpty());
    EXPECT_EQ(w.lstCompStyleWords->count(), 0);
    EXPECT_FALSE(w.txtNewStyleWord->isEnabled());
    EXPECT_FALSE(w.cmdAddCmpWord->isEnabled());
    EXPECT_FALSE(w.cmdRemoveWd->isEnabled());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(KeywordPanel, TypingScrollsTheWordListAndEscapeEmptiesTheBox)
{
    addRow("tblComponentRange", {{"RangeID", dao::Value(0)}, {"ComponentID", dao::Value(1)}, {"Description", dao::Value("Worktop")}});
    for (int i = 0; i < 40; ++i)
        word("w" + std::string(i < 10 ? "0" : "") + std::to_string(i), 8);
    Frm_Select_a_Range& w = shown();
    pick(0, "Home");
    w.TabStrip1->selectTab(3);
    select(w.lstRangeComps, "Worktop **");
    select(w.lstCompStyle, "bright");
    ASSERT_GE(w.lstCompStyle->count(), 40);

    const auto topVisible = [&w] {
        const QModelIndex top = w.lstCompStyle->indexAt(QPoint(2, 2));
        return top.isValid() ? w.lstCompStyle->item(top.row())->text().toStdString() : std::string("<none>");
    };
    w.txtNewStyleWord->setFocus();
    w.txtNewStyleWord->setText("W2");
    EXPECT_EQ(topVisible(), "w20");
    EXPECT_TRUE(w.lstCompStyle->selectedItems().isEmpty());
    EXPECT_TRUE(w.cmdAddCmpWord->isEnabled());
    EXPECT_EQ(w.EscapeAction, 15);
    EXPECT_TRUE(w.KeyPreview);
    w.txtNewStyleWord->setText("W15x");
    EXPECT_EQ(topVisible(), "w16");
    expectReadable(w, "a word typed");

    press(*w.txtNewStyleWord, Qt::Key_Escape);
    EXPECT_TRUE(w.txtNewStyleWord->text().isEmpty());
    EXPECT_FALSE(w.cmdAddCmpWord->isEnabled());
    EXPECT_FALSE(w.KeyPreview);

    // A typed word over 50 characters is refused when the box is left.
    w.txtNewStyleWord->setFocus();
    settle();
    w.txtNewStyleWord->setText(QString(51, QLatin1Char('x')));
    w.lstCompStyle->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(prompter.messageTexts(), Names{"Entry Too Long at 51 ; Max Length = 50 chars"});
    EXPECT_EQ(w.focusWidget(), w.txtNewStyleWord);
}

TEST_F(KeywordPanel, WalkButtonsRestoreThePanelAndHandBackToTheWalk)
{
    Frm_Select_a_Range& w = shown();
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
        utilities.hide();
        if (r.components)
            w.SetRangesForRangeCompKeywords(study.id, 0);
        else
            w.SetRangesForRangeKeywords(study.id);
        settle();
        ASSERT_FALSE(r.button->isHidden());
        EXPECT_FALSE(w.cmbCompany->isEnabled());
        expectReadable(w, r.components ? "walk showing a component word" : "walk showing a category keyword");
        r.button->click();
        for (QPushButton* b : {w.cmdRKWDnextUse, w.cmdCancelWordChecks, w.cmdRCSnextUse, w.cmdProdWordConcel})
            EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
        EXPECT_FALSE(w.cmdHelpCatItemKwd->isHidden());
        EXPECT_TRUE(w.cmbCompany->isEnabled());
        // With no further use the walk shows the Utilities window again.
        EXPECT_EQ(utilities.isVisible(), r.walkGoesOn);
    }
    utilities.hide();
}

}  // namespace
}  // namespace orv::mainwindow::testing
