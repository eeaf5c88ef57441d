/*
 * Drives the search pane, the summary strip and the item grid together, through the same buttons,
 * lists and keys a user has. The fixture writes a catalogue and a small search database, and
 * openSearch() must come first in a test, since it creates the window and switches it to search
 * mode. A query then goes from the query box to either hits in the grid or a label with word lists
 * or help in the pane; selecting a hit fills the strip, and Goto Range leads from there to the
 * item's category. The tests end by checking that no message box was needed.
 */
#include <gtest/gtest.h>

#include "viewer/app/searchtext.h"

#include <cstring>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "viewer/app/tests/deskcatalogue.h"
#include "viewer/panes/tests/viewerwindow.h"

namespace orv::viewer {
namespace {

using namespace testing;
using orv::testing::expectReadable;
namespace vs = orv::viewer::search;

// Home > Lighting > Desk (20 items, the 17th priced at 12.50 each and with
// a document) and Small (5 items), with a search database in which "chair"
// finds Desk 17 under the kitchen area and Desk 18 under the office area.
class SearchWindow : public ViewerWindow {
protected:
    void SetUp() override
    {
        namespace w = vs::testing::w;
        // The pairs tie product 17 to the kitchen area and product 18 to the office area, so
        // adding an area word to "chair" leaves exactly one of the two hits.
        writeDeskCatalogue(cat, {{17, w::kitchen}, {18, w::office}}, "\u00A3");
        std::vector<ItemLine> desk = itemLines("Desk", 20, "home/lighting/desk");
        for (ItemLine& l : desk)
            l.partNo = "D-" + std::to_string(l.productId);
        // Index 16 is Desk 17, as the items count from 1. Desk 18, the other hit, gets no price or
        // units, so that moving from one hit to the other shows whether the strip clears those
        // fields.
        desk[16].price = "12.50";
        desk[16].units = "each";
        desk[16].dates = "1990-1999";
        desk[16].documents = "doc17";
        // The raw string keeps the inner quotes: they are part of the line written to the page.
        cat.page("Searches/ProdDocs/Doc17.htm", {R"("sheet.htm")"});
        cat.items("Searches/Products/P30.htm", desk);
        cat.items("Searches/Products/P31.htm", itemLines("Small", 5, "home/lighting/small"));
    }

    CSearchPane& search() const { return *window->leftPane()->m_search; }
    CGotoRangePane& strip() const { return *viewMode().m_gotoRange; }

    void openSearch()
    {
        open();
        viewMode().m_searchChoice->click();
        // A failed ASSERT here leaves this helper and not the calling test, which would go on with
        // its next step.
        ASSERT_TRUE(search().isVisible());
    }
    void type(const QString& text) const { search().queryBox()->setPlainText(text); }
    static std::vector<std::string> entries(const QListWidget* list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    // Which of the label, the two word lists and the help box show.
    std::string showing() const
    {
        // Builds one string of names in the fixed order of parts, each followed by a space, so a
        // single comparison checks both what shows and what is hidden. For example, a label with
        // the help box gives "label help ". The last entry stands for the choice buttons and looks
        // at the area one alone.
        std::string out;
        const std::pair<const char*, QWidget*> parts[] = {
            {"label ", search().resultLabel()}, {"area ", search().areaWords()}, {"style ", search().styleWords()},
            {"help ", search().helpBox()},       {"choices ", search().areaChoice()}};
        for (const auto& [name, w] : parts)
            if (w->isVisibleTo(&search()))
                out += name;
        return out;
    }
};

TEST_F(SearchWindow, ControlsInTheirStartPlaces)
{
    openSearch();
    EXPECT_EQ(search().geometry(), QRect(3, 56, 290, 244));
    struct Row {
        const char* id;
        QRect at;  // the choices may be wider, to hold their captions
        const char* caption;  // nullptr: none
        bool shown;
    };
    const Row rows[] = {
        {"id1038", {25, 10, 235, 20}, nullptr, false},  {"id1039", {25, 35, 235, 40}, nullptr, true},
        {"id1040", {25, 80, 235, 20}, nullptr, false},  {"id1043", {25, 105, 235, 103}, nullptr, false},
        {"id1045", {25, 105, 235, 103}, nullptr, false}, {"id1046", {25, 105, 235, 103}, nullptr, false},
        {"id1047", {25, 80, 35, 20}, "Area", false},    {"id1048", {226, 80, 35, 20}, "Style", false},
        {"id1044", {191, 213, 93, 20}, "Search", true}, {"id1061", {6, 213, 93, 20}, "Refine", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        QWidget* control = search().findChild<QWidget*>(r.id);
        // Stops the test if the control has no such object name, since the lines below use the
        // pointer.
        ASSERT_NE(control, nullptr);
        // The radio buttons keep their given top and height but may grow sideways, because a
        // caption can need more than 35 pixels in the font in use. The other controls must match
        // their rectangle exactly.
        if (qobject_cast<QRadioButton*>(control)) {
            const QRect at = control->geometry();
            EXPECT_EQ(at.top(), r.at.top());
            EXPECT_EQ(at.height(), r.at.height());
            EXPECT_GE(at.width(), std::max(r.at.width(), control->sizeHint().width()));
            // QRect::right() is left + width - 1, so the Style choice at its given place ends at
            // 226 + 35 - 1 = 260. A wider button therefore has to grow to the left.
            EXPECT_LE(at.right(), 260) << "within the lists' width";
            EXPECT_GE(at.left(), 25);
        } else {
            EXPECT_EQ(control->geometry(), r.at);
        }
        EXPECT_EQ(control->isVisibleTo(&search()), r.shown);
        // Captions are given for buttons only; for another kind of widget the cast would yield
        // null.
        if (r.caption) {
            EXPECT_EQ(qobject_cast<QAbstractButton*>(control)->text(), r.caption);
        }
    }
    EXPECT_EQ(search().catalogueBox()->count(), 0);
    expectReadable(*window, "search pane, empty");
    shot("search-empty");

    // Refine with an empty box runs nothing; Search (or Enter) says what to
    // type, in the pane.
    search().refineButton()->click();
    EXPECT_EQ(showing(), "") << "an empty box runs nothing";
    // Blanks and line breaks count as an empty query, so both texts must bring the same label and
    // help.
    for (const char* typed : {"", "  \n "}) {
        type(typed);
        search().searchButton()->click();
        EXPECT_EQ(showing(), "label help ");
        EXPECT_EQ(search().resultLabel()->text(), EmptySearchLabel);
        EXPECT_TRUE(search().helpBox()->toPlainText().contains(QStringLiteral("all every lamp")))
            << search().helpBox()->toPlainText().toStdString();
        expectReadable(*window, "search pane, Search with an empty box");
    }
    shot("search-empty-box-told");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(SearchWindow, RefineListThenHits)
{
    openSearch();
    type("chair");
    search().searchButton()->click();
    EXPECT_EQ(search().resultLabel()->text(), "Select a word to refine the search");
    search().areaChoice()->click();
    // The list starts with "all", which puts kitchen at row 1 and office at row 2; the double
    // clicks in these tests rely on that order.
    EXPECT_EQ(entries(search().areaWords()), (std::vector<std::string>{"all", "kitchen", "office"}));
    EXPECT_EQ(showing(), "label area choices ");
    expectReadable(*window, "refine list");
    shot("search-refine");

    // A double click on an area puts it before the typed words and refines.
    search().areaWords()->setCurrentRow(1);
    // The signal is emitted directly instead of sending mouse events, so the row is made current
    // first, as a real double click would do.
    emit search().areaWords()->itemDoubleClicked(search().areaWords()->item(1));
    EXPECT_EQ(search().queryBox()->toPlainText(), "kitchen chair");
    EXPECT_EQ(grid().countText()->text(), "1") << "the kitchen's chair";
    EXPECT_EQ(grid().tile(0)->caption(), "Desk 17");

    // Enter in the query box is the Search button.
    type("all  every \"chair\"");
    key(search().queryBox(), Qt::Key_Return);
    // The box is rewritten in the form that was searched: the double space and the quotes are
    // gone.
    EXPECT_EQ(search().queryBox()->toPlainText(), "all every chair");
    EXPECT_EQ(grid().countText()->text(), "2");
    EXPECT_EQ(grid().tile(0)->caption(), "Desk 17");
    EXPECT_EQ(grid().tile(1)->caption(), "Desk 18");
    EXPECT_EQ(occupiedTiles(), 2);
    EXPECT_EQ(showing(), "label ") << "the count in the pane, no list for hits";
    EXPECT_EQ(search().resultLabel()->text(), "2 items found");
    expectReadable(*window, "search result");
    shot("search-result");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(SearchWindow, ErrorsShowInThePane)
{
    openSearch();
    struct Row {
        const char* query;
        const char* label;
        const char* help;  // nullptr: none
        std::string showing;
        std::vector<std::string> area;
    };
    // The three rows take different ways out: two item words in one query bring help text, an
    // unknown word is listed in the area list without the choice buttons, and an impossible date
    // brings help about the date. The rows run in one window, so each also shows that the previous
    // error's list or help has gone.
    const Row rows[] = {
        {"chair clock", "Error in search expression", "Please search for one item\nat a time", "label help ", {}},
        {"kitchen zzz", "Unknown Words", nullptr, "label area ", {"zzz"}},
        {"all clock 30 Feb 2000", "Error in Date format", "Too many days in the month.", "label help ", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.query);
        type(r.query);
        search().searchButton()->click();
        EXPECT_EQ(search().resultLabel()->text(), r.label);
        EXPECT_EQ(showing(), r.showing);
        if (r.help) {
            // Compares the start of the help text only, so whatever follows it may change. The
            // byte count of strlen() serves as a character count because these texts are plain
            // ASCII.
            EXPECT_EQ(search().helpBox()->toPlainText().left(int(std::strlen(r.help))), r.help);
        }
        if (!r.area.empty()) {
            EXPECT_EQ(entries(search().areaWords()), r.area);
        }
        expectReadable(*window, r.query);
    }
    shot("search-error");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(SearchWindow, SummaryStripAndGotoRange)
{
    openSearch();
    const QRect places[] = {{3, 3, 125, 20},  {128, 3, 153, 20}, {3, 25, 68, 20},  {71, 25, 57, 20},
                            {151, 25, 20, 20}, {171, 25, 20, 20}, {191, 25, 20, 20}, {211, 25, 70, 20}};
    const QWidget* controls[] = {strip().m_partNoText,      strip().m_datesText,     strip().m_priceText,
                                 strip().m_unitsText,       strip().m_downloadsButton, strip().m_soundsButton,
                                 strip().m_documentsButton, strip().m_gotoButton};
    // Pairs the two arrays by index, so their entries must stay in the same order.
    for (std::size_t i = 0; i < std::size(places); ++i)
        EXPECT_EQ(controls[i]->geometry(), places[i]) << controls[i]->objectName().toStdString();
    EXPECT_EQ(strip().geometry(), QRect(3, 74, 284, 48));
    EXPECT_EQ(strip().m_gotoButton->text(), "Goto Range");

    type("all every chair");
    search().searchButton()->click();
    ASSERT_EQ(occupiedTiles(), 2);
    clickTile(0);
    EXPECT_EQ(strip().m_partNoText->text(), "D-17");
    // The page holds the bare "12.50"; the pound sign comes from the currency given to
    // writeDeskCatalogue() in SetUp.
    EXPECT_EQ(strip().m_priceText->text(), "\u00A312.50");
    EXPECT_EQ(strip().m_unitsText->text(), "each");
    EXPECT_EQ(strip().m_datesText->text(), "1990-1999");
    EXPECT_TRUE(strip().m_documentsButton->isEnabled());
    EXPECT_FALSE(strip().m_soundsButton->isEnabled());
    EXPECT_FALSE(strip().m_downloadsButton->isEnabled());
    EXPECT_TRUE(strip().m_gotoButton->isEnabled()) << "a search hit";
    expectReadable(*window, "summary of a hit");
    shot("gotorange");

    clickTile(1);
    // An item without a price leaves the field blank, with no lone pound sign and nothing left
    // over from Desk 17.
    EXPECT_EQ(strip().m_priceText->text(), "") << "no price";
    EXPECT_EQ(strip().m_unitsText->text(), "");
    clickTile(5);
    EXPECT_FALSE(strip().m_gotoButton->isEnabled()) << "an empty tile selects nothing";
    // Selects Desk 17 again, because the click on the empty tile dropped the selection and with it
    // the Goto Range button.
    clickTile(0);

    strip().m_gotoButton->click();
    EXPECT_TRUE(viewMode().m_categoriesChoice->isChecked());
    // The category holds 20 items and the grid 16 tiles, so the last full view starts at index 4,
    // Desk 5. Desk 17 has index 16 and so stands on tile 16 - 4 = 12.
    EXPECT_EQ(grid().tile(12)->caption(), "Desk 17");
    EXPECT_TRUE(grid().tile(12)->highlighted());
    EXPECT_EQ(strip().m_priceText->text(), "\u00A312.50") << "the item stays selected";
    EXPECT_FALSE(strip().m_gotoButton->isEnabled()) << "the item is listed in its category now";

    // The first argument is the category level and the second the row in it, so this picks Small.
    // Goto Range has already opened the two levels above, which is why one call is enough here.
    choose(2, 1);
    for (const QString& text : {strip().m_partNoText->text(), strip().m_priceText->text(),
                                strip().m_unitsText->text(), strip().m_datesText->text()})
        EXPECT_EQ(text, "");
    EXPECT_FALSE(strip().m_documentsButton->isEnabled());
    EXPECT_FALSE(strip().m_gotoButton->isEnabled());
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

// Leaving the search for the categories (and back) empties the tiles; the
// summary strip and the description go with the selection, so no number
// or price of an item that is no longer listed stays in view.
TEST_F(SearchWindow, SwitchingModesLeavesNoStaleSummary)
{
    openSearch();
    type("all every chair");
    search().searchButton()->click();
    clickTile(0);
    // Makes sure that the strip is filled before the switch; otherwise the checks for empty fields
    // would pass without showing anything.
    ASSERT_EQ(strip().m_partNoText->text(), "D-17");
    ASSERT_EQ(strip().m_priceText->text(), "\u00A312.50");
    // Used after a switch in either direction. Besides the strip it looks at the description text
    // and the open button, which depend on the same selection.
    const auto expectNoItem = [&](const char* state) {
        SCOPED_TRACE(state);
        for (const QString& text : {strip().m_partNoText->text(), strip().m_priceText->text(),
                                    strip().m_unitsText->text(), strip().m_datesText->text(),
                                    window->rightPane()->m_description->findChild<QPlainTextEdit*>("id1016")->toPlainText()})
            EXPECT_EQ(text.toStdString(), "");
        EXPECT_FALSE(strip().m_documentsButton->isEnabled());
        EXPECT_FALSE(strip().m_gotoButton->isEnabled());
        EXPECT_FALSE(viewMode().m_openItemButton->isEnabled());
        expectReadable(*window, state);
    };

    viewMode().m_categoriesChoice->click();
    EXPECT_EQ(occupiedTiles(), 0);
    expectNoItem("search -> categories");
    shot("search-to-categories");

    // A selection among the categories' items, then the hits again.
    choose(0, 0);
    // The levels are chosen from the top down, since each choice decides what the next list
    // offers: Home, Lighting, then Desk.
    choose(1, 0);
    choose(2, 0);
    clickTile(0);
    ASSERT_EQ(strip().m_partNoText->text(), "D-1");
    viewMode().m_searchChoice->click();
    // No new search is run here: the earlier hits return to the tiles, but the tile selected
    // before does not, so the strip stays empty.
    EXPECT_EQ(occupiedTiles(), 2) << "the hits come back";
    expectNoItem("categories -> search");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

// The refine path as the pane offers it: a double click adds the word and
// searches; a word only selected is not searched for, and the label says
// how to add it; Search runs the query box as it stands. The unknown words
// of an error are no refine words: selecting one changes nothing.
TEST_F(SearchWindow, ASelectedWordSaysHowToAddIt)
{
    openSearch();
    type("chair");
    search().searchButton()->click();
    ASSERT_EQ(search().resultLabel()->text(), "Select a word to refine the search");
    search().areaChoice()->click();
    // Selects kitchen without a double click, which may change the label but not the query box.
    search().areaWords()->setCurrentRow(1);
    EXPECT_EQ(search().resultLabel()->text(), CSearchPane::WordChosenHint);
    expectReadable(*window, "refine word selected");
    shot("search-word-selected");

    // Runs the box as it stands while kitchen is still selected. The label going back to the first
    // prompt shows that the selection ended with the new search.
    search().searchButton()->click();
    EXPECT_EQ(search().queryBox()->toPlainText(), "chair") << "Search adds no word";
    EXPECT_EQ(search().resultLabel()->text(), "Select a word to refine the search");
    // Row 0 must exist, or setting it would select nothing and the hint would be missing for the
    // wrong reason.
    ASSERT_GT(search().styleWords()->count(), 0);
    search().styleWords()->setCurrentRow(0);
    EXPECT_EQ(search().resultLabel()->text(), CSearchPane::WordChosenHint) << "a style word too";

    // Goes back to the area words, as the last selection was made in the style list.
    search().areaChoice()->click();
    search().areaWords()->setCurrentRow(2);
    emit search().areaWords()->itemDoubleClicked(search().areaWords()->item(2));
    EXPECT_EQ(search().queryBox()->toPlainText(), "office chair");
    EXPECT_EQ(grid().tile(0)->caption(), "Desk 18") << "the double click searched";

    type("kitchen zzz");
    search().searchButton()->click();
    ASSERT_EQ(search().resultLabel()->text(), "Unknown Words");
    // The area list now holds "zzz", an unknown word and not an area. Selecting it must leave the
    // error label in place, so the pane has to tell the two uses of this list apart.
    search().areaWords()->setCurrentRow(0);
    EXPECT_EQ(search().resultLabel()->text(), "Unknown Words");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::viewer
