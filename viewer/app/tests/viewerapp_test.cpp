/*
 * Checks what the application holds after start-up, then how it builds and walks the category
 * tree. Each test writes the files it needs into a temporary catalogue, starts an application on
 * that root and reads its state; a scripted prompter collects the messages that would otherwise be
 * shown. Files written after start() are seen only by calls that look at the disk again, and the
 * tests rely on this difference.
 */
#include <gtest/gtest.h>

#include "platform/ui/prompter.h"
#include "platform/ui/scripted_prompter.h"
#include "shared/recordset/recordset.h"
#include "viewer/app/viewerapp.h"
#include "viewer/model/tests/cataloguefixture.h"

namespace rs = orv::recordset;
namespace ui = orv::ui;
using namespace orv::viewer;
using orv::viewer::testing::CatalogueDir;
using orv::viewer::testing::categoryRecord;
using orv::viewer::testing::ItemLine;

namespace {

class StartUp : public ::testing::Test {
protected:
    // The program file's name is put after the root, so the application has to cut it off again to
    // find its files.
    std::unique_ptr<CViewerApp> start()
    {
        auto app = std::make_unique<CViewerApp>(cat.root() + "ovview");
        app->StartUp();
        return app;
    }

    // Declaration order matters: the prompter is built before the scope object that refers to it
    // and outlives it.
    CatalogueDir cat;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};
};

TEST_F(StartUp, StateOfARootWithoutContacts)
{
    const auto app = start();
    EXPECT_EQ(app->RootDirectory(), cat.root());
    EXPECT_EQ(app->ApplicationTitle(), "o|v Viewer");
    EXPECT_EQ(ui::programTitle(), "o|v Viewer") << "the title of every message box";
    // The path is plain text added to the root, so its backslashes stay even where the root uses
    // another separator.
    EXPECT_EQ(app->HelpFilePath(), cat.root() + "_ovview_\\ovview.hlp");
    EXPECT_EQ(app->TileWords(), (std::array<std::string, 6>{"no", "image", "found", "lost", "item", "information"}));
    EXPECT_FALSE(app->SearchAvailable());

    ASSERT_EQ(app->Catalogues().GetSize(), 1);
    CCatalogue* entry = app->Catalogues().GetAt(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(app->CurrentCatalogue(), entry);
    EXPECT_EQ(app->ChosenCatalogue(), 0);
    EXPECT_EQ(entry->CatalogueId, 0);
    EXPECT_EQ(entry->filePrefix, "00_");
    EXPECT_EQ(entry->root, cat.root());
    // No contacts page gives no title, and start-up then replaces its first placeholder name with
    // this one.
    EXPECT_EQ(entry->name, "Unknown");
    EXPECT_EQ(entry->contactCount, 0);
    EXPECT_EQ(entry->documentCount, -1) << "not read yet";
    EXPECT_EQ(entry->downloadCount, -1);
    EXPECT_EQ(app->GetCatalogueRoot(), cat.root());
    EXPECT_EQ(app->FindCatalogue(0), entry);
    EXPECT_EQ(app->FindCatalogue(3), nullptr);
    EXPECT_EQ(app->SearchResults().CurrentCatalogue(), entry);
    EXPECT_EQ(app->SearchResults().CurrentRoot(), cat.root());
    EXPECT_EQ(app->SearchResults().GetSize(), 0);

    const NavigationState& nav = app->Navigation();
    EXPECT_EQ(nav.listSource, ListSource::CategoryItems);
    EXPECT_EQ(nav.pageStart, -1);
    EXPECT_EQ(nav.viewAllTotal, -1);
    EXPECT_EQ(nav.searchHitCount, 0);
    EXPECT_EQ(nav.searchPageStart, -1);
    EXPECT_EQ(nav.currentCategory, nullptr);
    EXPECT_EQ(nav.levelLists[0], nullptr);
    EXPECT_EQ(nav.selectedTile, -1);
    EXPECT_FALSE(nav.itemPageOpen);
    EXPECT_TRUE(nav.navigationIdle);
    EXPECT_EQ(app->TopLevelList(), nullptr);
    // A missing contacts page is not reported to the user.
    EXPECT_EQ(prompter.messages().size(), 0u);
}

TEST_F(StartUp, CatalogueNameFromTheContactsTitle)
{
    struct Row {
        const char* what;
        std::string page;
        std::string name;
    };
    // The title text stands on a line of its own between the tag lines, and the rows vary just
    // that line or drop the body.
    const auto withTitle = [](const std::string& titleLine) {
        return "<HTML>\r\n<HEAD>\r\n<TITLE>\r\n" + titleLine + "\r\n</TITLE>\r\n</HEAD>\r\n<BODY>\r\nCOUNT = 0\r\n</BODY>\r\n";
    };
    const Row rows[] = {
        {"the title", withTitle("Lamps & Co"), "Lamps & Co"},
        {"a title line starting with <", withTitle("<i>Lamps</i>"), "Unknown"},
        {"an empty title line", withTitle(""), "Unknown"},
        {"no <BODY> line", "<HTML>\r\n<HEAD>\r\n<TITLE>\r\nLamps\r\n</TITLE>\r\n", "Unknown"},
    };
    // Each row overwrites the page and starts a new application, so no title is carried over from
    // the row before.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        cat.file("contacts.htm", r.page);
        const auto app = start();
        EXPECT_EQ(app->CurrentCatalogue()->name, r.name);
    }
}

TEST_F(StartUp, SearchOfferedOnlyWithASearchTable)
{
    // The name does not match "tblSearch*.tbl", so the folder alone is not enough.
    cat.file("flatfiledb/tblkeyword.tbl", "x");
    EXPECT_FALSE(start()->SearchAvailable()) << "only tblkeyword.tbl";

    cat.file("flatfiledb/tblsearchlamps.tbl", "x");
    const auto app = start();
    EXPECT_TRUE(app->SearchAvailable()) << "FlatFileDb in another case holds tblsearchlamps.tbl";
}

TEST_F(StartUp, SearchProbedOnce)
{
    // The application starts before the table is written. SearchAvailable returns the answer
    // stored at start-up, while HasSearchDatabase looks in the folder again.
    const auto app = start();
    cat.file("FlatFileDb/tblSearchChairs.tbl", "x");
    EXPECT_FALSE(app->SearchAvailable());
    EXPECT_TRUE(app->HasSearchDatabase());
}

TEST_F(StartUp, RootFromTheModulePath)
{
    // The root is everything up to and including the last slash or backslash. A path that ends in
    // a separator is kept whole, and a bare file name gives an empty root.
    const std::pair<const char*, const char*> rows[] = {
        {"/opt/cat/ovview", "/opt/cat/"},
        {"/opt/cat/", "/opt/cat/"},
        {"Z:\\cat\\OvView_Pm.Exe", "Z:\\cat\\"},
        {"ovview", ""},
    };
    // StartUp is not called: the constructor already sets the root.
    for (const auto& [module, root] : rows) {
        CViewerApp app(module);
        EXPECT_EQ(app.RootDirectory(), root) << module;
    }
}

TEST_F(StartUp, CreditsPage)
{
    EXPECT_FALSE(start()->HasCredits());
    cat.file("Documents/Credits/Credits.htm", "<p>thanks</p>");
    // The file is found although the application asks for it in lower case and with backslashes.
    EXPECT_TRUE(start()->HasCredits());
}

TEST_F(StartUp, CategoryListsAttachTopLevelFirstThenChildren)
{
    cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Lamps", "r1", 10, "p1")});
    cat.page("Searches/Ranges/R1.htm", {categoryRecord("Desk", "", 11, "p2")});
    const auto app = start();
    ASSERT_TRUE(app->LoadCategoryList(0));
    ASSERT_NE(app->TopLevelList(), nullptr);
    CCategory* lamps = app->TopLevelList()->GetAt(0);
    // The child page is read for the current category, so this must be set first; without it
    // LoadCategoryList(1) returns false.
    app->Navigation().currentCategory = lamps;
    ASSERT_TRUE(app->LoadCategoryList(1));
    ASSERT_NE(lamps->Children(), nullptr);
    EXPECT_EQ(lamps->Children()->GetAt(0)->name, "Desk");
    EXPECT_EQ(app->TopLevelList()->GetAt(0), lamps) << "the top-level list stays";

    // The view-all walker covers the whole catalogue from the top-level list.
    LoadItemList(*app->CurrentCatalogue(), *lamps);
    app->Walker().Reset(nullptr);
    EXPECT_EQ(app->Walker().Next(), nullptr) << "no item pages written";
    // The one message comes from loading the items of "Lamps" above, whose page does not exist.
    // The items of "Desk" are not loaded, so p2 is not reported.
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Couldn't Open \r\n" + cat.root() + "searches/products/p1.htm"});
}

TEST_F(StartUp, ViewAllWalksASevenLevelCatalogueInPageOrder)
{
    // Top: "Level 1" (children r1, items p1) and "Other" (items p8); each
    // level k has one child down to level 7 and two items on page pk.
    cat.page("Searches/Ranges/TopRanges.htm",
             {categoryRecord("Level 1", "r1", 1, "p1"), categoryRecord("Other", "", 8, "p8")});
    std::vector<std::string> expected;
    // Pages R1 to R6 each list one category: R1 holds "Level 2" with child page r2, and R6 holds
    // "Level 7" with none. Levels 1 and 8 get item pages only, because the top page already lists
    // their categories. The expected order is thus 1a, 1b, 2a and so on to 8b: a category's own
    // items, then those below it, then the next top-level category.
    for (int level = 1; level <= 8; ++level) {
        const std::string k = std::to_string(level);
        if (level >= 2 && level <= 7)
            cat.page("Searches/Ranges/R" + std::to_string(level - 1) + ".htm",
                     {categoryRecord("Level " + k, level < 7 ? "r" + k : "", level, "p" + k)});
        ItemLine a, b;
        a.dbName = "00_" + k + "a";
        b.dbName = "00_" + k + "b";
        cat.items("Searches/Products/P" + k + ".htm", {a, b});
        expected.push_back(a.dbName);
        expected.push_back(b.dbName);
    }

    const auto app = start();
    ASSERT_TRUE(app->LoadCategoryList(0));
    CCategory* node = app->TopLevelList()->GetAt(0);
    // Each pass loads the items of one category, makes it current so that the child list is
    // attached to it, and steps down to the first child.
    for (int level = 1; level <= 7; ++level) {
        ASSERT_NE(node, nullptr) << level;
        LoadItemList(*app->CurrentCatalogue(), *node);
        app->Navigation().currentCategory = node;
        // At level 7 this still has to succeed: a category without a child page is no failure, it
        // just gets no children.
        ASSERT_TRUE(app->LoadCategoryList(1));
        node = node->Children() ? node->Children()->GetAt(0) : nullptr;
    }
    EXPECT_EQ(node, nullptr) << "level 7 has no child page";
    // The loop follows only the first branch, so the second top-level category needs its items
    // loaded here.
    LoadItemList(*app->CurrentCatalogue(), *app->TopLevelList()->GetAt(1));

    CCategoryWalker& walker = app->Walker();
    walker.Reset(nullptr);
    std::vector<std::string> walked;
    while (CItemRecord* item = walker.Next())
        walked.push_back(item->DbName);
    EXPECT_EQ(walked, expected);
    // Positions count from 0: 13 is "7b" and 3 is "2b". ItemAt also moves the walker, so Prev then
    // gives "2a", position 2.
    EXPECT_EQ(walker.ItemAt(13)->DbName, expected[13]);
    EXPECT_EQ(walker.ItemAt(3)->DbName, expected[3]) << "SeekTo backwards";
    EXPECT_EQ(walker.Prev()->DbName, expected[2]);
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

}  // namespace
