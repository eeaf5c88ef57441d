/*
 * Checks the search pane's text rules on their own, then the same search driven through the
 * application. The text tests call free functions with tables of inputs; the fixture tests write
 * catalogue files, start the application, and read back what it did to recording panes and a
 * scripted prompter. The files have to be written before start(), and a test clears the pane log
 * before a step when it checks which calls that step makes. The last tests follow a search hit
 * back to its category, where the page start, the highlighted tile and the level boxes must agree.
 */
#include <gtest/gtest.h>

#include "viewer/app/searchtext.h"
#include "viewer/app/tests/browsefixture.h"
#include "viewer/app/tests/deskcatalogue.h"
#include "viewer/search/evaluation.h"
#include "viewer/search/tests/vocabulary.h"

namespace ui = orv::ui;
namespace vs = orv::viewer::search;
using namespace orv::viewer;
using namespace orv::viewer::testing;

namespace {

TEST(SearchText, Cleaning)
{
    struct Row {
        const char* what;
        std::string typed;
        std::string cleaned;
    };
    // The pound sign's bytes and "25" are separate literals because a hex escape takes in every
    // hex digit that follows it; joined, the 2 and 5 would become part of the escape. In the first
    // row the two leading blanks shrink to one blank, not to none.
    const Row rows[] = {
        {"runs collapse, quotes vanish, nothing trimmed", "  oak   \"table\" ", " oak table "},
        {"tabs and line breaks are blanks", "oak\t\r\ntable", "oak table"},
        {"a dropped quote does not end a run", "oak \" table", "oak table"},
        {"letters above 127 stay", "\xC2\xA3" "25", "\xC2\xA3" "25"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(CleanQueryText(r.typed), r.cleaned);
    }
}

// In each request the first string is the cleaned text for the box and the second is the query
// that runs. Search drops a comma only where it stands directly between two digits, so ",1,2,"
// runs as ",12,", while the box keeps the comma. Refine keeps every comma and puts "refinelist "
// in front.
TEST(SearchText, Buttons)
{
    struct Row {
        const char* what;
        std::string box;
        std::optional<SearchRequest> search;
        std::optional<SearchRequest> refine;
    };
    // An empty box gives no request at all, for either button. In the last row the leading blank
    // survives cleaning, which is why the refine query has two blanks after "refinelist".
    const Row rows[] = {
        {"empty box", "", std::nullopt, std::nullopt},
        {"comma between digits", "price < 1,500", SearchRequest{"price < 1,500", "price < 1500"},
         SearchRequest{"price < 1,500", "refinelist price < 1,500"}},
        {"comma between letters", "a,b", SearchRequest{"a,b", "a,b"}, SearchRequest{"a,b", "refinelist a,b"}},
        {"commas at the ends", ",1,2,", SearchRequest{",1,2,", ",12,"}, SearchRequest{",1,2,", "refinelist ,1,2,"}},
        {"comma after a word", "oak, 2", SearchRequest{"oak, 2", "oak, 2"}, SearchRequest{"oak, 2", "refinelist oak, 2"}},
        {"cleaned and written back", " \"oak\"  5,0", SearchRequest{" oak 5,0", " oak 50"},
         SearchRequest{" oak 5,0", "refinelist  oak 5,0"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(SearchFromBox(r.box), r.search);
        EXPECT_EQ(RefineFromBox(r.box), r.refine);
    }
    // A double click runs the words as Search runs them typed.
    EXPECT_EQ(RefineWithWord("red", "lamps"), (SearchRequest{"red lamps", "red lamps"}));
    // The word, one joining blank and the raw text are put together: the text's own two blanks
    // make three, and its quotes stay.
    EXPECT_EQ(RefineWithWord("red", "  \"lamps\""), (SearchRequest{"red   \"lamps\"", "red   \"lamps\""}))
        << "not cleaned";
    // Although the text is not cleaned here, the comma between digits is still taken out of the
    // query that runs.
    EXPECT_EQ(RefineWithWord("bathroom", "lamp every price < 1,500"),
              (SearchRequest{"bathroom lamp every price < 1,500", "bathroom lamp every price < 1500"}));
    // With no word chosen the result is a request of two empty strings, not an absent one, and the
    // text "lamps" is not used.
    EXPECT_EQ(RefineWithWord(std::nullopt, "lamps"), (SearchRequest{"", ""}));
}

// The outcome shown for each code: label, help, word lists, mode.
TEST(SearchText, OutcomeTable)
{
    struct Row {
        int code, detail, count;
        const char* label;
        // Null where the row only requires that some help is shown, whatever its wording.
        const char* help;
        bool fill;
        int mode;
    };
    // Code -8 takes its label from the detail: 11 and 12 speak of a date, 4 of a numeric phrase.
    // Code 4 takes it from the count, with separate wording for none, one and several. Codes 7, 0
    // and -13 share one general failure text. Code 2 is not in this table; the pane test below
    // shows it.
    const Row rows[] = {
        {1, 0, 3, "Select an item", "", true, AreaWordsMode},
        {3, 0, 3, "Select a word to refine the search", "", true, AreaWordsMode},
        // The count in the pane, as the help page says.
        {4, 0, 2, "2 items found", "", false, NoWordsMode},
        {4, 0, 1, "1 item found", "", false, NoWordsMode},
        {4, 0, 0, "No items matching the search found", "", false, NoWordsMode},
        {-2, 0, 0, "Unknown Words", "", true, AreaWordsMode},
        {-5, 0, 0, "Error in search expression",
         "Mismatch between open and close brackets\r\nPlease ensure '(' matched by ')'", false, AreaWordsMode},
        {-8, 11, 0, "Error in Date format", nullptr, false, AreaWordsMode},
        {-8, 12, 0, "Error in Date format",
         "Too many days in the month.\r\nJan, Mar, May, Jul, Aug, Oct, Dec have 31\r\nApr, Jun, Sep, Nov have 30\r\n"
         "Feb has 28 or 29.",
         false, AreaWordsMode},
        {-8, 4, 0, "Error in numeric phrase", nullptr, false, AreaWordsMode},
        {-14, 0, 0, "Error in search expression", "Date search not valid for this item type", false, AreaWordsMode},
        {-16, 0, 0, "Error in search expression", "Size search invalid for this item type", false, AreaWordsMode},
        {7, 0, 0, "Error in search expression", "Problem With Search Database, search failed", false, AreaWordsMode},
        {0, 0, 0, "Error in search expression", "Problem With Search Database, search failed", false, AreaWordsMode},
        {-13, 0, 0, "Error in search expression", "Problem With Search Database, search failed", false,
         AreaWordsMode},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "code " << r.code << " detail " << r.detail);
        const OutcomeDisplay d = DescribeOutcome(r.code, r.detail, r.count);
        EXPECT_EQ(d.label, r.label);
        if (r.help)
            EXPECT_EQ(d.help, r.help);
        else
            EXPECT_FALSE(d.help.empty());
        EXPECT_EQ(d.fillWordLists, r.fill);
        EXPECT_EQ(d.resultMode, r.mode);
        // Codes 1 to 4 are results, and anything outside that range is an error. A search that
        // finds nothing is code 4 and so is no error.
        EXPECT_EQ(d.isError, r.code < 1 || r.code > 4);
    }
}

// Builds an outcome as the engine would hand it over. The words come by value, so moving them into
// the outcome takes nothing from the caller.
vs::SearchOutcome outcome(int code, int detail, int count, std::vector<std::string> words = {})
{
    vs::SearchOutcome o;
    o.Code = code;
    o.Detail = detail;
    o.Count = count;
    for (std::string& w : words)
        o.Words.push_back({std::move(w)});
    return o;
}

// Feeds made-up outcomes straight to the application, so codes that are hard to provoke with a
// real database can be shown too.
class Dispatch : public Browse {
protected:
    // The outcome is taken by value because ShowSearchOutcome needs a modifiable object and the
    // tests pass temporaries. Clearing the log first means each check sees the calls of one
    // outcome only.
    void show(vs::SearchOutcome o)
    {
        panes.log.clear();
        app->ShowSearchOutcome(o);
    }
};

TEST_F(Dispatch, OutcomesInThePane)
{
    cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Lamps", "", 10, "p10")});
    start();
    // The row of asterisks divides the words: those before it go to the area list, those after it
    // to the style list, and it appears in neither. The count of 3 leaves it out as well.
    show(outcome(2, 0, 3, {"brass", "oak", "********", "modern"}));
    EXPECT_EQ(panes.wordLists[WordListId::Area], (std::vector<std::string>{"brass", "oak"}));
    EXPECT_EQ(panes.wordLists[WordListId::Style], std::vector<std::string>{"modern"});
    EXPECT_EQ(panes.searchLabel, "Select a word to refine the search");
    EXPECT_EQ(panes.resultMode, BothChoicesMode);
    EXPECT_TRUE(panes.refineWords);

    show(outcome(-8, 12, 0));
    EXPECT_EQ(panes.searchLabel, "Error in Date format");
    // A result of 0 from rfind with position 0 means that the help starts with this text.
    EXPECT_EQ(panes.searchHelp.rfind("Too many days in the month.", 0), 0u);
    EXPECT_TRUE(panes.logOf("fillWordList").empty());

    show(outcome(7, 0, 0));
    EXPECT_EQ(panes.searchLabel, "Error in search expression");
    EXPECT_EQ(panes.searchHelp, "Problem With Search Database, search failed");

    // The whole log is compared, so an empty result must make this single logged call and fill or
    // show no word list.
    show(outcome(4, 0, 0));
    EXPECT_EQ(panes.log, std::vector<std::string>{"showSearchResult No items matching the search found | 2"});

    // Unknown words: the engine's list in the area words list, no help.
    show(outcome(-2, 0, 1, {"zzz"}));
    EXPECT_EQ(panes.log, (std::vector<std::string>{"fillWordList 0", "showSearchResult Unknown Words | 0",
                                                   "showWordList 0"}));
    EXPECT_FALSE(panes.refineWords) << "unknown words are no refine words";
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

// Three tiles are filled first, so that the later checks for empty tiles prove the failed search
// cleared them.
TEST_F(Dispatch, NoSearchDatabase)
{
    cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Lamps", "", 10, "p10")});
    cat.items("Searches/Products/P10.htm", itemLines("Lamp", 3, "lamps"));
    start();
    app->OnSelectLevel(0, 0);
    ASSERT_EQ(panes.occupiedTiles(), 3);
    app->ReturnToSearchResults();
    app->RunSearch("lamp");
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Failed to open search database");
    EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::OK);
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::None);
    EXPECT_EQ(panes.occupiedTiles(), 0);
    EXPECT_EQ(panes.tile(0), "");
    EXPECT_EQ(panes.countText, " ");
    // Each wait cursor that was begun has also been ended, although the search stopped early.
    EXPECT_EQ(panes.waitDepth, 0);
}

// Home > Lighting > Desk (20 items) and Small (5 items), with the search
// database, the category tables and the category link table; chairs 17 and
// 18 of Desk are found by "all chair", and a chair 99 that its page lacks.
class GotoRange : public Browse {
protected:
    // Desk has more items than the 16 tiles of a page and Small has fewer, which gives the tests
    // both a list that scrolls and one that does not. Their item pages P30 and P31 belong to
    // categories 30 and 31.
    void SetUp() override
    {
        namespace w = vs::testing::w;
        writeDeskCatalogue(cat, {{17, w::kitchen}, {18, w::kitchen}, {99, w::kitchen}});
        cat.items("Searches/Products/P30.htm", itemLines("Desk", 20, "home/lighting/desk"));
        cat.items("Searches/Products/P31.htm", itemLines("Small", 5, "home/lighting/small"));
        start();
    }
};

TEST_F(GotoRange, FromASearchHitToItsPage)
{
    app->ReturnToSearchResults();
    app->RunSearch("all chair");
    // The lost chair still counts as a hit: the count is 3, and the third tile shows words in
    // place of an item.
    ASSERT_EQ(panes.countText, "3") << panes.searchLabel << " " << panes.searchHelp << prompter.transcript();
    EXPECT_EQ(panes.tileCaptions[0], "Desk 17");
    EXPECT_EQ(panes.tileCaptions[1], "Desk 18");
    EXPECT_EQ(panes.tile(2), "words lost item information");
    EXPECT_EQ(panes.tile(3), "");
    EXPECT_EQ(messages(), std::vector<std::string>{"Product Not Found"});

    app->SelectTile(1);
    EXPECT_TRUE(panes.isEnabled(Button::GotoRange));
    panes.log.clear();
    app->GotoSelectedItemCategory();

    EXPECT_EQ(panes.left, LeftPane::Categories);
    EXPECT_EQ(panes.viewChoice, ViewChoice::Categories);
    // Home, Lighting and Desk are each the first entry of their list, hence three zeros; the four
    // deeper boxes have no choice.
    EXPECT_EQ(panes.levelSelection, (std::array<int, 7>{0, 0, 0, -1, -1, -1, -1}));
    EXPECT_TRUE(panes.logOf("openLevelList").empty()) << "no level box opens its list on the way";
    // With 20 items and 16 tiles the last full page starts at index 4, shown to the user as 5.
    // Desk 18 has index 17, so it lies on tile 17 - 4 = 13. The scroll bar runs to the last index,
    // 19, and stands at 4.
    EXPECT_EQ(panes.firstItemText, "5");
    EXPECT_EQ(panes.scroll[ScrollBar::ItemGrid], std::make_pair(19, 4));
    EXPECT_EQ(panes.highlightedTile, 13);
    EXPECT_EQ(panes.tileCaptions[13], "Desk 18");
    EXPECT_EQ(app->Navigation().selectedTile, 13);
    EXPECT_TRUE(app->Navigation().navigationIdle);
    EXPECT_EQ(app->Navigation().listSource, ListSource::CategoryItems);
    EXPECT_EQ(messages(), std::vector<std::string>{});

    // A new search replaces the hits: the item selected among the old ones
    // is gone with them.
    app->ReturnToSearchResults();
    app->SelectTile(1);
    ASSERT_NE(app->Navigation().selectedItem, nullptr);
    app->RunSearch("all chair");
    EXPECT_EQ(app->Navigation().selectedItem, nullptr);
    // The boxes are emptied so that any move would show. With no item selected, Goto Range must
    // leave them alone.
    panes.levelSelection.fill(-1);
    app->GotoSelectedItemCategory();
    EXPECT_EQ(panes.levelSelection[0], -1);
}

TEST_F(GotoRange, PagePositions)
{
    struct Row {
        const char* what;
        std::int32_t range;
        std::int32_t product;
        std::string firstItem;
        int tile;
    };
    // Positions in the list count from 1, tiles from 0. The 16th item is the last that fits on the
    // page starting at the first item, on tile 15; the 18th needs the page that starts at 5. For
    // the list of 5, 5 - 16 would be below zero, so the page starts at the first item.
    const Row rows[] = {
        {"18th of 20", 30, 18, "5", 13},
        {"1st of 20", 30, 1, "1", 0},
        {"16th of 20", 30, 16, "1", 15},
        {"3rd of 5: the start is not negative", 31, 3, "1", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // GotoItemCategory is called directly here, so the test itself marks navigation busy for
        // the call and idle afterwards.
        app->Navigation().navigationIdle = false;
        app->GotoItemCategory(r.range, 20, r.product);
        app->Navigation().navigationIdle = true;
        EXPECT_EQ(panes.firstItemText, r.firstItem);
        EXPECT_EQ(panes.highlightedTile, r.tile);
    }
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(GotoRange, NotFoundLeavesTheTiles)
{
    struct Row {
        const char* what;
        std::int32_t range, parent, product;
        std::array<int, 7> selected;
    };
    // The boxes show how far each search got. Item 99 fails only after its category is chosen, so
    // three levels are set. Category 35 fails one step earlier, leaving its two ancestors chosen.
    // Categories 40 and 41 lead to each other and never to the top, so no box is set, and the call
    // must still return.
    const Row rows[] = {
        {"an item not in its category", 30, 20, 99, {0, 0, 0, -1, -1, -1, -1}},
        {"a category not in the tree", 35, 20, 1, {0, 0, -1, -1, -1, -1, -1}},
        {"a cycle in the link table", 40, 41, 1, {-1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Reset for each row, since a choice left by the row before would pass for one made by
        // this row.
        panes.levelSelection.fill(-1);
        panes.log.clear();
        app->Navigation().navigationIdle = false;
        app->GotoItemCategory(r.range, r.parent, r.product);
        app->Navigation().navigationIdle = true;
        EXPECT_EQ(panes.levelSelection, r.selected);
        EXPECT_EQ(panes.highlightedTile, -1);
    }
}

}  // namespace
