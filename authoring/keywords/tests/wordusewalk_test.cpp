/*
 * Checks the walk that shows the author each place where a word is used, one place per step. The
 * walk reads the link tables and drives the windows through an interface, which a recorder
 * implements here, so each step can be compared as a list of calls. Start shows the first use,
 * NextWordUse each further one, and the step after the last use brings the utilities window back.
 * The table being walked is kept in an index shared beyond the walk object, so it has to be reset
 * after every test.
 */
#include "authoring/keywords/wordusewalk.h"

#include "authoring/keywords/keywordlists.h"
#include "authoring/keywords/tests/catalogue.h"

namespace orv::keywords {
namespace {

// Records what the walk asks of the windows, one line a call.
class Recorder : public WordUseWindows {
public:
    std::vector<std::string> calls;

    static const char* name(WordUseWindow w)
    {
        switch (w) {
        case WordUseWindow::Utilities: return "utilities";
        case WordUseWindow::MainWindow: return "main";
        case WordUseWindow::ItemEditor: return "editor";
        case WordUseWindow::Components: return "components";
        }
        return "?";
    }
    void showWindow(WordUseWindow w) override { calls.push_back(std::string("show ") + name(w)); }
    void hideWindow(WordUseWindow w) override { calls.push_back(std::string("hide ") + name(w)); }
    void SetRangesForRangeKeywords(std::int32_t r) override { add("range", r); }
    void SetRangesForRangeCompKeywords(std::int32_t r, std::int32_t c) override { add("rangecomp", r, c); }
    void SetRangesForProduct(std::int32_t p) override { add("rangeofitem", p); }
    void SetRangesForMaterialsKwds(std::int32_t r) override { add("rangeforcomp", r); }
    void SetDefaultRangeForMatKeywords() override { calls.push_back("defaultrange"); }
    void SetUpForProductKwds(std::int32_t p) override { add("item", p); }
    void SetUpForPCSkwds(std::int32_t p, std::int32_t c) override { add("itemcomp", p, c); }
    void SetUpCompKwd(std::int32_t c) override { add("comp", c); }
    void SetUpMatKwd(std::int32_t m) override { add("material", m); }

private:
    void add(const char* what, std::int32_t a, std::int32_t b = -1)
    {
        // The second number is written only when it is given: -1 marks it as absent, while an id
        // of 0 would still show.
        calls.push_back(std::string(what) + " " + std::to_string(a) + (b >= 0 ? "," + std::to_string(b) : ""));
    }
};

class WordUse : public orv::testing::CatalogueDbTest {
protected:
    // A test may end in the middle of a walk, and the index would then carry over into the next
    // one.
    ~WordUse() override { WordUseTable() = -1; }
    // The calls of one step, forgetting them.
    std::vector<std::string> step(const std::function<void()>& action)
    {
        // Emptied first, so the result holds the calls of this step alone.
        windows.calls.clear();
        action();
        return windows.calls;
    }
    using V = std::vector<std::string>;
    Recorder windows;
    WordUseWalk walk;
};

TEST_F(WordUse, TwoMaterialsNeverShowTheMainWindow)
{
    link("tblMaterialKwds", 41, 7);
    link("tblMaterialKwds", 42, 7);
    // Belongs to another word, so the walk must end after 42 without showing 43.
    link("tblMaterialKwds", 43, 8);
    // The utilities window gives way to the components window before the first material is set up.
    EXPECT_EQ(step([&] { walk.Start(db, 7, windows); }),
              (V{"hide utilities", "show components", "defaultrange", "material 41"}));
    // The material table has index 5.
    EXPECT_EQ(WordUseTable(), 5);
    // A further use in the same table sets up the new material without hiding or showing a window
    // again.
    EXPECT_EQ(step([&] { walk.NextWordUse(db, windows); }), (V{"defaultrange", "material 42"}));
    // At the end the editor is hidden as well, although this walk never opened it.
    EXPECT_EQ(step([&] { walk.NextWordUse(db, windows); }),
              (V{"hide components", "hide editor", "show utilities"}));
    EXPECT_EQ(WordUseTable(), -1);
}

TEST_F(WordUse, GoesThroughTheTablesInWalkOrder)
{
    // The rows are added in a different order from the one in which the tables are visited:
    // categories, their components, items, their components, then component keywords.
    link("tblKeywordDescribes", 31, 7);
    link("tblKeywordRange", 21, 7);
    addRow("TblRangeCompStyle", {{"RangeID", 22}, {"ComponentID", 3}, {"WordID", 7}});
    addRow("TblProdCompStyle", {{"ProductID", 32}, {"ComponentID", 4}, {"WordID", 7}});
    addRow("tblComponentKeywords", {{"EntityID", 23}, {"ComponentID", 5}, {"WordID", 7}});
    EXPECT_EQ(step([&] { walk.Start(db, 7, windows); }), (V{"hide utilities", "show main", "range 21"}));
    // On a change of table the window is hidden and shown again even when the next use needs the
    // same one.
    EXPECT_EQ(step([&] { walk.NextWordUse(db, windows); }),
              (V{"hide main", "show main", "rangecomp 22,3"}));
    // The item's category is selected before the item itself.
    EXPECT_EQ(step([&] { walk.NextWordUse(db, windows); }),
              (V{"hide main", "show editor", "rangeofitem 31", "item 31"}));
    EXPECT_EQ(step([&] { walk.NextWordUse(db, windows); }),
              (V{"hide editor", "show editor", "rangeofitem 32", "itemcomp 32,4"}));
    // For a component keyword the EntityID, 23, selects the category, and the ComponentID, 5, is
    // set up after it.
    EXPECT_EQ(step([&] { walk.NextWordUse(db, windows); }),
              (V{"hide editor", "show components", "rangeforcomp 23", "comp 5"}));
    EXPECT_EQ(step([&] { walk.NextWordUse(db, windows); }),
              (V{"hide components", "hide editor", "show utilities"}));
}

TEST_F(WordUse, RemovedLinksAndCancelsDoNotDisturbIt)
{
    link("tblKeywordRange", 21, 7);
    link("tblKeywordRange", 24, 7);
    link("tblKeywordDescribes", 31, 7);
    walk.Start(db, 7, windows);
    // The author removes the link shown and the next one.
    auto rs = db.openRecordset("SELECT * FROM tblKeywordRange");
    for (; !rs.eof(); rs.moveNext())
        rs.deleteRecord();
    // Link 24 is still shown although its row has gone: the uses of the current table were
    // collected before the deletion, so removing rows does not upset the step.
    EXPECT_EQ(step([&] { walk.NextWordUse(db, windows); }), (V{"range 24"}));

    walk.DoCancelChecks();
    walk.DoCancelChecks();  // twice is harmless
    // Cancelling leaves the index on the table in progress, here 0 for the category links.
    EXPECT_EQ(WordUseTable(), 0);
    // Started again, from the first table that still carries the word.
    WordUseTable() = -1;
    // The category links are gone by now, so the new walk skips that table and opens the editor on
    // item 31.
    EXPECT_EQ(step([&] { walk.Start(db, 7, windows); }),
              (V{"hide utilities", "show editor", "rangeofitem 31", "item 31"}));
}

}  // namespace
}  // namespace orv::keywords
