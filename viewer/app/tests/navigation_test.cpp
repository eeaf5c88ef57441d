/*
 * Drives the viewer's application object over a catalogue written to disk and checks what reaches
 * the recorded panes and message boxes. Pages are written first, start() then opens the catalogue,
 * and the tests call the app's methods as a user's clicks would. Data runs from category pages to
 * item pages to the grid's tiles, and from the selected tile to the item, movie or component pane.
 * The steps of a test share the navigation state in app and the records in panes and prompter, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testsupport/tempdir.h"
#include "viewer/app/tests/browsefixture.h"

namespace ui = orv::ui;
using namespace orv::viewer;
using namespace orv::viewer::testing;

namespace {

// Lamps (items and the sub-categories Desk of 17 items and Floor of 3) and
// Chairs (20 items, no sub-categories).
class Catalogue : public Browse {
protected:
    // Ids tie the pages together: "r1" in the Lamps record leads to Ranges/R1.htm and "p10" to
    // Products/P10.htm, while an empty second field means no sub-categories. The counts and tile
    // positions in the tests are worked out from the sizes 2, 17, 3 and 20, so changing one means
    // redoing those sums.
    void SetUp() override
    {
        cat.page("Searches/Ranges/TopRanges.htm",
                 {categoryRecord("Lamps", "r1", 10, "p10"), categoryRecord("Chairs", "", 20, "p20")});
        cat.page("Searches/Ranges/R1.htm", {categoryRecord("Desk", "", 11, "p11"), categoryRecord("Floor", "", 12, "p12")});
        cat.items("Searches/Products/P10.htm", itemLines("Lamp", 2, "lamps"));
        cat.items("Searches/Products/P11.htm", itemLines("Desk", 17, "lamps/desk"));
        cat.items("Searches/Products/P12.htm", itemLines("Floor", 3, "lamps/floor"));
        cat.items("Searches/Products/P20.htm", itemLines("Chair", 20, "chairs"));
    }
};

TEST_F(Catalogue, StartShowsTheTopLevel)
{
    start();
    EXPECT_EQ(panes.levelBoxes[0], (std::vector<std::string>{"Lamps", "Chairs"}));
    EXPECT_TRUE(panes.levelShown[0]);
    EXPECT_FALSE(panes.levelShown[1]);
    EXPECT_TRUE(panes.isEnabled(Button::ViewAll));
    EXPECT_FALSE(panes.isEnabled(Button::ContactsChoice)) << "no contacts";
    EXPECT_FALSE(panes.catalogueButtons[LevelButton::Documents]);
    EXPECT_EQ(panes.occupiedTiles(), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(Catalogue, SeventeenItemsMakeTwoPages)
{
    jpeg("lamps/desk/small/00_Desk1.jpg");
    start();
    app->OnSelectLevel(0, 0);
    app->OnSelectLevel(1, 0);

    EXPECT_EQ(panes.occupiedTiles(), 16);
    EXPECT_EQ(panes.countText, "17");
    EXPECT_EQ(panes.firstItemText, "1");
    // The bar holds the index of the last item and of the first one shown: 17 items give 17 - 1 =
    // 16.
    EXPECT_EQ(panes.scroll[ScrollBar::ItemGrid], std::make_pair(16, 0));
    EXPECT_EQ(panes.tile(0), "picture 8x6 fit 1");
    EXPECT_EQ(panes.tile(1), "words no image found") << "Desk 2 has no small picture";

    // The argument is the index of the first item to show, not a page number. 16 puts Desk 17 in
    // tile 0, and the other fifteen tiles must be emptied of the page before.
    app->ShowItemPage(16);
    EXPECT_EQ(panes.tileCaptions[0], "Desk 17");
    EXPECT_EQ(panes.occupiedTiles(), 1);
    for (int t = 1; t < 16; ++t)
        EXPECT_EQ(panes.tile(t), "") << t;
    EXPECT_EQ(panes.firstItemText, "17");
    EXPECT_EQ(panes.countText, "17") << "the count stays";

    // An item without its pictures still opens.
    app->ShowItemPage(0);
    app->SelectTile(1);
    EXPECT_EQ(panes.highlightedTile, 1);
    EXPECT_EQ(panes.summary[SummaryText::PartNo], "L-1");
    EXPECT_TRUE(panes.isEnabled(Button::OpenItem));
    EXPECT_EQ(panes.openItemCaption, "Large image");
    app->OpenItem();
    EXPECT_EQ(panes.right, RightPane::ItemPage);
    EXPECT_EQ(panes.itemTitles[RightPane::ItemPage], "Desk 2");
    EXPECT_EQ(panes.picture(PictureSlot::ItemPage), "words no image found");
    EXPECT_TRUE(app->Navigation().itemPageOpen);
    EXPECT_EQ(panes.waitDepth, 0);
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(Catalogue, ChoosingACategoryWithSubCategoriesAndItems)
{
    start();
    app->OnSelectLevel(0, 0);
    EXPECT_EQ(panes.levelBoxes[1], (std::vector<std::string>{"Desk", "Floor"}));
    EXPECT_TRUE(panes.levelShown[1]);
    EXPECT_TRUE(panes.logged("openLevelList 1"));
    EXPECT_TRUE(panes.levelButton(0, LevelButton::Items));
    EXPECT_EQ(panes.countText, "2") << "its own items are shown at once";
    EXPECT_EQ(panes.tileCaptions[1], "Lamp 2");

    // A category without sub-categories hides the deeper level and lists
    // its items.
    app->OnSelectLevel(0, 1);
    EXPECT_FALSE(panes.levelShown[1]);
    EXPECT_FALSE(panes.levelButton(0, LevelButton::Items));
    EXPECT_EQ(panes.countText, "20");
    EXPECT_EQ(panes.tileCaptions[0], "Chair 1");
}

TEST_F(Catalogue, ViewAllCountsTheWholeCatalogueAndComesBack)
{
    start();
    app->ViewAll();
    // Lamps' own items, its sub-categories, then Chairs: 2 + 17 + 3 + 20.
    EXPECT_EQ(panes.countText, "42");
    // The last index again, 42 - 1. Tiles follow the order of the walk: indexes 0 and 1 are Lamps'
    // own items, so tile 2 is Desk 1 and tile 15 is Desk 14.
    EXPECT_EQ(panes.scroll[ScrollBar::ItemGrid], std::make_pair(41, 0));
    EXPECT_EQ(panes.tileCaptions[0], "Lamp 1");
    EXPECT_EQ(panes.tileCaptions[2], "Desk 1");
    EXPECT_EQ(panes.tileCaptions[15], "Desk 14");

    // Lamps and its subtree take 2 + 17 + 3 = 22 places, so Chair 1 has index 22 and index 26 is
    // Chair 5. The page ends at index 26 + 15 = 41, which is Chair 20, the last item.
    app->ShowItemPage(26);
    EXPECT_EQ(panes.tileCaptions[0], "Chair 5");
    EXPECT_EQ(panes.tileCaptions[15], "Chair 20");

    // A search, then back to the categories: the same page again.
    app->ReturnToSearchResults();
    EXPECT_EQ(panes.occupiedTiles(), 0);
    // Going back must restore the view-all list and its position, not just the pane; the first
    // index 26 is shown to the user as 27.
    app->SelectCatalogue(0);
    EXPECT_EQ(panes.left, LeftPane::Categories);
    EXPECT_EQ(panes.countText, "42");
    EXPECT_EQ(panes.scroll[ScrollBar::ItemGrid], std::make_pair(41, 26));
    EXPECT_EQ(panes.firstItemText, "27");
    EXPECT_EQ(panes.tileCaptions[0], "Chair 5");
    EXPECT_EQ(panes.tileCaptions[15], "Chair 20");

    // The tile counts from the restored page start: 26 + 3 = 29, and 29 - 22 = 7 makes it the
    // eighth chair.
    app->SelectTile(3);
    EXPECT_EQ(app->Navigation().selectedItem->ShortDescription, "Chair 8");
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(Catalogue, ViewAllOnACategoryWithoutSubCategoriesIsItsItemsButton)
{
    start();
    app->OnSelectLevel(0, 1);
    // Moves off the first page, so that the "1" expected below proves that ViewAll starts the list
    // again.
    app->ShowItemPage(4);
    app->ViewAll();
    EXPECT_EQ(app->Navigation().listSource, ListSource::CategoryItems);
    EXPECT_EQ(app->Navigation().viewAllTotal, -1);
    EXPECT_EQ(panes.countText, "20");
    EXPECT_EQ(panes.firstItemText, "1");
    EXPECT_EQ(panes.tileCaptions[0], "Chair 1");

    // Below a chosen category with sub-categories, only its subtree.
    app->OnSelectLevel(0, 0);
    app->ViewAll();
    EXPECT_EQ(panes.countText, "22");
    EXPECT_EQ(panes.tileCaptions[2], "Desk 1");
}

TEST_F(Catalogue, CategoryDocumentsAndDownloads)
{
    // Replaces the R1 page of SetUp before the catalogue is opened. Desk's last two fields name
    // RangeDocs/DD.htm and RangeDocs/DL.htm; Floor has neither.
    cat.page("Searches/Ranges/R1.htm",
             {categoryRecord("Desk", "", 11, "p11", "dd", "dl"), categoryRecord("Floor", "", 12, "p12")});
    cat.page("Searches/RangeDocs/DD.htm", {"manual.pdf"});
    cat.page("Searches/RangeDocs/DL.htm", {"\"plans/desk.dwg\",\"Drawing\""});
    start();
    app->OnSelectLevel(0, 0);
    // Floor is chosen before Desk so that the buttons are seen off and then on: they must follow
    // the category chosen, not the level it is in.
    app->OnSelectLevel(1, 1);
    EXPECT_FALSE(panes.levelButton(1, LevelButton::Documents));
    EXPECT_FALSE(panes.levelButton(1, LevelButton::Downloads));
    app->OnSelectLevel(1, 0);
    EXPECT_TRUE(panes.levelButton(1, LevelButton::Documents));
    EXPECT_TRUE(panes.levelButton(1, LevelButton::Downloads));
    EXPECT_FALSE(panes.levelButton(1, LevelButton::Items)) << "no sub-categories: its items show at once";

    app->ShowCategoryDocuments(1);
    ASSERT_EQ(panes.documentViewer.size(), 1u);
    EXPECT_EQ(panes.documentViewer[0], std::vector<std::string>{"manual.pdf"});
    EXPECT_EQ(app->Navigation().categoryPathText, "Lamps\\Desk\\");
    EXPECT_EQ(app->Navigation().documentKind, 3);

    app->ShowCategoryDownloads(1);
    EXPECT_EQ(panes.downloadNames, std::vector<std::string>{"plans/desk.dwg"});
    EXPECT_EQ(panes.downloadTexts, std::vector<std::string>{"Drawing"});
    EXPECT_TRUE(panes.downloadListShown);

    // Choosing at the level above again: the deeper level's buttons go with
    // its choice.
    app->OnSelectLevel(0, 0);
    EXPECT_TRUE(panes.levelShown[1]);
    EXPECT_FALSE(panes.levelButton(1, LevelButton::Documents));
    EXPECT_FALSE(panes.levelButton(1, LevelButton::Downloads));
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(Catalogue, ItemSummaryAndNote)
{
    namespace rs = orv::recordset;
    // Appends one more quoted field to the Lamps record, a pound sign in UTF-8, which the summary
    // puts before the prices of this category's items.
    cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Lamps", "r1", 10, "p10") + "," + rs::quotedText("\xC2\xA3"),
                                               categoryRecord("Chairs", "", 20, "p20")});
    std::vector<ItemLine> lamps = itemLines("Lamp", 2, "lamps");
    lamps[0].price = "19.99";
    lamps[0].units = "each";
    lamps[0].dates = "1990";
    lamps[0].longDescription = "Brass lamp";
    lamps[0].memo = "notes.txt";
    // The note stops at offset 5 of its file, so "Hello world" is shown as "Hello".
    lamps[0].memoEnd = 5;
    cat.items("Searches/Products/P10.htm", lamps);
    cat.file("Searches/MemoFiles/notes.txt", "Hello world");
    jpeg("lamps/ExtraLge/00_Lamp1.jpg");
    start();
    app->OnSelectLevel(0, 0);

    app->SelectTile(0);
    // The literal is split because a hex escape takes every hex digit that follows it: joined to
    // the price, \xA3 would swallow the 19 and no longer fit a char.
    EXPECT_EQ(panes.summary[SummaryText::Price], "\xC2\xA3" "19.99");
    EXPECT_EQ(panes.summary[SummaryText::Units], "each");
    EXPECT_EQ(panes.summary[SummaryText::Dates], "1990");
    EXPECT_EQ(panes.summary[SummaryText::Description], "Brass lamp");
    EXPECT_TRUE(panes.isEnabled(Button::ExtraLarge));

    app->SelectTile(1);
    EXPECT_EQ(panes.summary[SummaryText::Price], "");
    EXPECT_FALSE(panes.isEnabled(Button::ExtraLarge));

    // The page holds two items, so tile 5 has none. Choosing it must drop the earlier selection
    // along with its summary and buttons, which is why tile 0 is selected again before OpenItem.
    app->SelectTile(5);
    EXPECT_EQ(panes.highlightedTile, -1) << "an empty tile";
    EXPECT_EQ(panes.summary[SummaryText::PartNo], "");
    EXPECT_FALSE(panes.isEnabled(Button::OpenItem));

    app->SelectTile(0);
    app->OpenItem();
    EXPECT_TRUE(panes.memoShown);
    EXPECT_EQ(panes.memoText, "Hello");
    app->ReturnToSelection();
    EXPECT_FALSE(panes.memoShown);
    EXPECT_EQ(panes.right, RightPane::ItemGrid);
    EXPECT_FALSE(app->Navigation().itemPageOpen);
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(Catalogue, ContactsAndLogos)
{
    namespace rs = orv::recordset;
    const auto record = [](const std::vector<std::string>& fields) {
        std::vector<std::string> quoted;
        for (const std::string& f : fields)
            quoted.push_back(rs::quotedText(f));
        return rs::joinFields(quoted);
    };
    cat.page("Contacts.htm",
             {record({"Sales", "Ann", "1 High St"}), record({"Support", "Bob", "2 Low Rd", "*Mail", "Mail  bob@y.org"})},
             "Lamps & Co");
    jpeg("logo1.jpg");
    start();
    EXPECT_EQ(panes.catalogueName, "Lamps & Co");
    EXPECT_TRUE(panes.logoLeft);
    EXPECT_FALSE(panes.logoRight) << "no logo2.jpg";
    EXPECT_TRUE(panes.isEnabled(Button::ContactsChoice));

    app->ShowContacts();
    EXPECT_EQ(panes.left, LeftPane::Contacts);
    EXPECT_EQ(app->Navigation().leftMode, 3);

    const ContactChoices all = app->FillContactList(false);
    // Each pair holds the name and the contact's index in the catalogue, while selected is a
    // position in this list. The two differ once the list is filtered: Bob alone is at position 0
    // but keeps index 1, the number GetContactText takes.
    EXPECT_EQ(all.entries, (std::vector<std::pair<std::string, int>>{{"Ann", 0}, {"Bob", 1}}));
    EXPECT_EQ(all.selected, 0);
    const ContactChoices mail = app->FillContactList(true);
    EXPECT_EQ(mail.entries, (std::vector<std::pair<std::string, int>>{{"Bob", 1}}));
    EXPECT_EQ(mail.selected, 0) << "the default recipient";

    const CViewerApp::ContactText bob = app->GetContactText(1);
    EXPECT_EQ(bob.relationship, "Support");
    // The text leaves out the relationship, which is returned on its own, and the "*Mail" field.
    // The other fields are joined by CR LF, with none at the end.
    EXPECT_EQ(bob.text, "Bob\r\n2 Low Rd\r\nMail  bob@y.org");
    EXPECT_EQ(app->GetContactText(0).text, "Ann\r\n1 High St");
}

TEST_F(Browse, WarningsWhileNavigating)
{
    start();
    // No top page has been written, so opening reports one message and leaves the buttons off.
    // Reading messages() also empties the prompter, which is why the next step can expect exactly
    // one.
    EXPECT_EQ(messages(), std::vector<std::string>{"Couldn't open catalogue database\r\n" + cat.root() +
                                                   "searches/ranges/topranges.htm"});
    EXPECT_FALSE(panes.isEnabled(Button::ViewAll));
    EXPECT_FALSE(panes.isEnabled(Button::SearchChoice));
    EXPECT_FALSE(panes.levelShown[0]);

    app->SelectCategory(0, 0);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "SelRange No RangeList set up");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Exclamation);
    prompter.clear();

    // Writing the page is not enough: OpenCatalogue has to run again before the level has a list.
    // That list has one entry, so index 3 is past its end, which gives a different warning from
    // having no list.
    cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Lamps", "", 10, "p10")});
    app->OpenCatalogue();
    app->SelectCategory(0, 3);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "SelRange Invalid Range Index");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Exclamation);
}

// A chain of seven levels, each with one sub-category and two items.
TEST_F(Browse, TheSeventhLevelHasNoItemsButton)
{
    // Level 1 is the top page and level k is in R(k-1).htm, the page its parent names as child:
    // level 1 names r1, which holds level 2. Level 7 gets an empty child, which ends the chain.
    for (int level = 1; level <= 7; ++level) {
        const std::string k = std::to_string(level);
        const std::string child = level < 7 ? "r" + k : "";
        const std::string page = level == 1 ? "Searches/Ranges/TopRanges.htm"
                                            : "Searches/Ranges/R" + std::to_string(level - 1) + ".htm";
        cat.page(page, {categoryRecord("Level " + k, child, level, "p" + k)});
        cat.items("Searches/Products/P" + k + ".htm", itemLines("L" + k + "-", 2, "l" + k));
    }
    start();
    for (int level = 0; level < 6; ++level) {
        app->OnSelectLevel(level, 0);
        EXPECT_TRUE(panes.levelButton(level, LevelButton::Items)) << level;
        EXPECT_TRUE(panes.levelShown[level + 1]) << level;
    }
    // Cleared so that only the choice at index 6, the seventh level, is examined. The log must
    // hold no entry for that button at all, not even one that hides it.
    panes.log.clear();
    app->OnSelectLevel(6, 0);
    EXPECT_TRUE(panes.logOf("showLevelButton 6 items").empty()) << "level 7 has no items button";
    EXPECT_EQ(panes.tileCaptions[0], "L7- 1") << "its items are listed at once";
    EXPECT_EQ(panes.countText, "2");
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

// A page that lists its own category again cannot make view all descend
// for ever.
TEST_F(Browse, ViewAllStopsAtTheDeepestLevel)
{
    cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Loop", "r1", 1, "p1")});
    // This record names its own page as child, so following it leads to the same page each time.
    // Both records share the one-item list P1, so the count equals the number of levels visited, 1
    // + 6 = 7.
    cat.page("Searches/Ranges/R1.htm", {categoryRecord("Again", "r1", 2, "p1")});
    cat.items("Searches/Products/P1.htm", itemLines("Item", 1, "loop"));
    start();
    app->ViewAll();
    EXPECT_EQ(panes.countText, "7") << "the top level and six levels below it";
}

// Items of every kind in one category "Mixed".
class Kinds : public Browse {
protected:
    // An entry's index is the tile number the tests pass to open(). For kind 100 the special field
    // tells a colour, with its RRGGBB digits in directory, from an image. For kind 3000 it is the
    // file name, looked up under the item's directory.
    void SetUp() override
    {
        cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Mixed", "", 30, "p30")});
        std::vector<ItemLine> l = itemLines("Thing", 7, "mixed");
        l[0].kind = 100;  // a colour sample
        l[0].directory = "FF8000";
        l[0].special = "C";
        l[1].kind = 5;
        l[2].kind = 3000;  // a movie without a file name
        l[3].kind = 3000;
        l[3].special = "clip.avi";
        l[4].kind = 3000;
        l[4].special = "../../x";
        l[5].documents = "d6";
        l[6].kind = 100;  // an image sample, its picture in "small", shown as a row
        l[6].directory = "samples";
        l[6].special = "M";
        l[6].fit = "2";
        cat.items("Searches/Products/P30.htm", l);
        cat.page("Searches/ProdDocs/D6.htm", {"guide.pdf", "bell.wav"});
        jpeg("samples/small/00_Thing7.jpg");
        start();
        app->OnSelectLevel(0, 0);
    }
    void open(int tile)
    {
        app->SelectTile(tile);
        app->OpenItem();
    }
};

TEST_F(Kinds, SamplesMoviesAndUnknownKinds)
{
    // The colour value has red in its lowest byte, as in a Windows COLORREF, so FF8000 in the
    // record comes out as 0080FF.
    EXPECT_EQ(panes.tile(0), "colour 0x0080FF") << "red FF, green 80, blue 00";
    open(0);
    EXPECT_EQ(panes.picture(PictureSlot::ItemPage), "colour 0x0080FF");
    EXPECT_EQ(panes.tile(6), "picture 8x6 fit 1");
    open(6);
    EXPECT_EQ(panes.picture(PictureSlot::ItemPage), "picture 8x6 fit 2");

    open(1);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Not Set Up For Kind 5");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Exclamation);
    prompter.clear();

    app->SelectTile(2);
    EXPECT_EQ(panes.openItemCaption, "Movie");
    app->OpenItem();
    EXPECT_EQ(panes.right, RightPane::Movie);
    EXPECT_EQ(panes.itemTitles[RightPane::Movie], "Thing 3");
    EXPECT_TRUE(panes.played.empty()) << "a movie without a name plays nothing";

    open(3);
    ASSERT_EQ(panes.played.size(), 1u);
    EXPECT_EQ(panes.played[0], cat.root() + "mixed/clip.avi");

    open(4);
    // Still the one entry from open(3) above. The message quotes the path as it was joined, with
    // its dots unresolved.
    EXPECT_EQ(panes.played.size(), 1u) << "a name leaving the category directory is not played";
    EXPECT_EQ(messages(), std::vector<std::string>{"Couldn't Open \r\n" + cat.root() + "mixed/../../x"});

    app->Navigation().movieAvailable = false;
    // The movies opened above showed the pane too, so their log entries must go before checking
    // that this attempt does not.
    panes.log.clear();
    open(3);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text,
              "Microsoft Internet Explorer Multi Media Control not installed.\r\n See readme.txt");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::None);
    EXPECT_TRUE(panes.logOf("showRightPane 2").empty()) << "no movie pane";
}

TEST_F(Kinds, DocumentsAndSounds)
{
    app->SelectTile(5);
    EXPECT_TRUE(panes.isEnabled(Button::ItemDocuments));
    EXPECT_TRUE(panes.isEnabled(Button::ItemSounds));
    app->ShowItemDocuments();
    ASSERT_EQ(panes.documentViewer.size(), 1u);
    // The item's page D6 lists a PDF and a WAV file. The sound is kept out of the viewer's list
    // and is left to PlayItemSounds.
    EXPECT_EQ(panes.documentViewer[0], std::vector<std::string>{"guide.pdf"});
    EXPECT_EQ(app->Navigation().documentKind, 1);

    app->PlayItemSounds();
    ASSERT_EQ(panes.played.size(), 1u);
    EXPECT_EQ(panes.played[0], cat.root() + "documents/bell.wav");

    app->PlaySound("../../x");
    EXPECT_EQ(panes.played.size(), 1u);

    // Without a player the one sound plays nothing and says nothing.
    app->Navigation().movieAvailable = false;
    // The refused name above has left its message in the prompter, so the count is compared with
    // this value and not with zero.
    const std::size_t before = prompter.messages().size();
    app->PlayItemSounds();
    EXPECT_EQ(panes.played.size(), 1u);
    EXPECT_EQ(prompter.messages().size(), before);
    app->Navigation().movieAvailable = true;
    // Backslashes in a name become this machine's separators. The second name would stay inside
    // the catalogue, but it climbs out of the documents folder, and that is enough to get no path
    // and a message.
    EXPECT_EQ(app->DocumentFile("sub\\guide.pdf"), cat.root() + "documents/sub/guide.pdf");
    EXPECT_EQ(app->DocumentFile("..\\contacts.htm"), std::nullopt);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Couldn't Open \r\n" + cat.root() + "documents\\../../x",
                                                    "Couldn't Open \r\n" + cat.root() + "documents\\..\\contacts.htm"}));
}

// Two items with components; the first one's Frame has an image choice and
// a colour choice.
class Components : public Browse {
protected:
    void SetUp() override
    {
        cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Furniture", "", 40, "p40")});
        std::vector<ItemLine> l = itemLines("Table", 2, "furniture");
        l[0].kind = 1;
        l[0].special = "c1";
        l[1].kind = 2;
        l[1].special = "c2";
        cat.items("Searches/Products/P40.htm", l);
        cat.page("Searches/CompList/C1.htm", {"\"Frame\",1,m1", "\"Shade\",2,m2"});
        cat.page("Searches/CompList/C2.htm", {"\"Seat\",3,m3"});
        cat.page("Searches/MatLists/M1.htm",
                 {"oak,I,\"Oak wood\",mats,jpg,7", "red,C,\"Bright red\",FF0000,,8"});
        jpeg("mats/oak.jpg", 4, 4);
        start();
        app->OnSelectLevel(0, 0);
    }
};

TEST_F(Components, ChoicesOfAComponent)
{
    app->SelectTile(0);
    app->OpenItem();
    EXPECT_EQ(panes.right, RightPane::LargeItem);
    EXPECT_EQ(panes.components, (std::vector<std::string>{"Frame", "Shade"}));

    app->SelectComponent(0);
    EXPECT_EQ(panes.picture(PictureSlot::Choice, 0), "picture 4x4 fit 1");
    EXPECT_EQ(panes.picture(PictureSlot::Choice, 1), "colour 0x0000FF");
    EXPECT_EQ(panes.picture(PictureSlot::Choice, 2), "");
    EXPECT_EQ(panes.scroll[ScrollBar::ChoiceStrip], std::make_pair(1, 0));

    app->SelectChoice(1);
    EXPECT_EQ(panes.highlightedChoice, 1);
    EXPECT_EQ(panes.choiceName, "Bright red");
    EXPECT_FALSE(panes.isEnabled(Button::ChoiceView)) << "a colour has no picture to view";
    app->SelectChoice(0);
    EXPECT_TRUE(panes.isEnabled(Button::ChoiceView));
    // Only indexes 0 and 1 have a choice behind them. The highlight, name and view button must all
    // be reset rather than keep those of oak.
    app->SelectChoice(5);
    EXPECT_EQ(panes.highlightedChoice, -1);
    EXPECT_EQ(panes.choiceName, "");
    EXPECT_FALSE(panes.isEnabled(Button::ChoiceView));

    // The second item empties the lists and the strip before its own
    // components are listed.
    app->ReturnToSelection();
    app->SelectTile(1);
    // std::find returns the first match, so the entries from opening the first item have to go;
    // otherwise the order checked would be theirs.
    panes.log.clear();
    app->OpenItem();
    const auto cleared = std::find(panes.log.begin(), panes.log.end(), "clearComponentLists");
    const auto filled = std::find(panes.log.begin(), panes.log.end(), "fillComponentList");
    ASSERT_NE(cleared, panes.log.end());
    EXPECT_LT(cleared, filled);
    EXPECT_EQ(panes.components, std::vector<std::string>{"Seat"});
    EXPECT_EQ(panes.picture(PictureSlot::Choice, 0), "");
    // Opening lists the components without choosing one. Frame, chosen for the first item, must
    // not linger, or its choices could still be selected here.
    EXPECT_EQ(app->SelectedComponent(), nullptr);
    app->SelectChoice(0);
    EXPECT_EQ(panes.highlightedChoice, -1) << "no component chosen yet";
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

// Downloads of the catalogue, copied where the user says.
class Downloads : public Browse {
protected:
    // DownManu.htm lists the downloads of the whole catalogue. The name sub/file.pdf differs in
    // letter case from the file written, Sub/File.pdf, so a successful save also relies on the two
    // being matched regardless of case.
    void SetUp() override
    {
        cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Lamps", "", 10, "p10")});
        cat.page("Searches/DownManu.htm", {"\"sub/file.pdf\",\"Price list\""});
        cat.file("DownLoad/Sub/File.pdf", "new price list");
        start();
    }
    orv::testing::TempDir target;
};

TEST_F(Downloads, SaveACopy)
{
    EXPECT_TRUE(panes.catalogueButtons[LevelButton::Downloads]);
    app->ShowCatalogueDownloads();
    EXPECT_EQ(panes.downloadNames, std::vector<std::string>{"sub/file.pdf"});
    EXPECT_EQ(panes.downloadTexts, std::vector<std::string>{"Price list"});

    target.write("old.pdf", "old price list");
    // The answer is set before the call, as SaveDownload asks for the target while it runs. That
    // file already exists: the dialog's overwrite prompt is what asks the user, and the copy then
    // replaces the content.
    prompter.answerFile(target.windowsPath() + "\\old.pdf");
    app->SaveDownload("sub/file.pdf");
    EXPECT_EQ(target.read("old.pdf"), "new price list");
    EXPECT_EQ(prompter.lastFileDialog().fileName, "file.pdf");
    EXPECT_EQ(prompter.lastFileDialog().flags & ui::fd::OverwritePrompt, ui::fd::OverwritePrompt);
    EXPECT_EQ(messages(), std::vector<std::string>{}) << "success is silent";

    // The target's folder does not exist, so the copy fails, and SaveDownload must not create the
    // folder to make it work.
    prompter.answerFile(target.windowsPath() + "\\missing\\copy.pdf");
    app->SaveDownload("sub/file.pdf");
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::None);
    EXPECT_EQ(prompter.lastMessage().text.rfind("Couldn't copy \r\nsub/file.pdf", 0), 0u)
        << prompter.lastMessage().text;
    // The paths in the box are this machine's, not their Windows form.
    EXPECT_NE(prompter.lastMessage().text.find("\r\nto " + target.path().string() + "/missing/copy.pdf\r\n"),
              std::string::npos)
        << prompter.lastMessage().text;
    EXPECT_EQ(prompter.lastMessage().text.find(":\\"), std::string::npos) << prompter.lastMessage().text;
    EXPECT_FALSE(std::filesystem::exists(target.path() / "missing"));
    prompter.clear();

    prompter.cancelFile();
    app->SaveDownload("sub/file.pdf");
    EXPECT_EQ(messages(), std::vector<std::string>{}) << "a cancel is quiet";

    // The name is checked before the user is asked for a target. messages() above has also emptied
    // the record of dialogs, so the cancelled one does not count here.
    app->SaveDownload("../../x");
    EXPECT_TRUE(prompter.fileDialogs().empty()) << "no dialog for a name outside DownLoad";
    EXPECT_EQ(messages(), std::vector<std::string>{"Couldn't Open \r\n" + cat.root() + "DownLoad\\../../x"});
}

}  // namespace
