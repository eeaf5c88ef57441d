/*
 * Opens the whole viewer window over a small catalogue written to disk and checks its layout,
 * category lists, tile grid, help requests and closing. Each test puts its catalogue files in
 * place before open(), because the window decides from them which lists and buttons it offers. The
 * tests then act through clicks, synthetic events or direct calls of pane handlers, and read the
 * panes' state straight afterwards. Message boxes and help requests end up in the fixture's
 * prompter, where an unexpected one shows up in the counts.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <QTextBrowser>

#include <fstream>
#include <sstream>

#include "platform/ui/helpwindow.h"
#include "shared/recordset/recordset.h"
#include "viewer/panes/listpanes.h"
#include "viewer/panes/tests/viewerwindow.h"

namespace orv::viewer {
namespace {

using namespace testing;
using orv::testing::expectReadable;
namespace rs = orv::recordset;

// Binary mode keeps the bytes, line ends included, as they are on disk. A file that cannot be
// opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Lamps (2 items; sub-categories Desk of 17 items and Floor of 40) and
// Chairs (16 items, no sub-categories); contacts titled "Lamps & Co".
class Lamps : public ViewerWindow {
protected:
    void SetUp() override
    {
        // A category record names the page of its sub-categories and the page of its items: "r1"
        // leads to R1.htm and "p10" to P10.htm. An empty first name, as for Chairs, means no
        // sub-categories.
        cat.page("Searches/Ranges/TopRanges.htm",
                 {categoryRecord("Lamps", "r1", 10, "p10"), categoryRecord("Chairs", "", 20, "p20")});
        cat.page("Searches/Ranges/R1.htm", {categoryRecord("Desk", "", 11, "p11"), categoryRecord("Floor", "", 12, "p12")});
        // The item counts sit around the grid's 16 tiles: 2 leave tiles empty, 16 fill the grid
        // exactly, 17 are one too many and 40 need several pages.
        cat.items("Searches/Products/P10.htm", itemLines("Lamp", 2, "lamps"));
        cat.items("Searches/Products/P11.htm", itemLines("Desk", 17, "lamps/desk"));
        cat.items("Searches/Products/P12.htm", itemLines("Floor", 40, "lamps/floor"));
        cat.items("Searches/Products/P20.htm", itemLines("Chair", 16, "chairs"));
        cat.page("Contacts.htm", {rs::joinFields({rs::quotedText("Sales"), rs::quotedText("Ann"), rs::quotedText("1 High St")})},
                 "Lamps & Co");
        // Only the first lamp gets a small picture.
        jpeg("lamps/small/00_Lamp1.jpg", 40, 30);
    }
};

TEST_F(Lamps, StartLayout)
{
    CViewerDlg& w = open();
    EXPECT_EQ(w.size(), QSize(800, 575));
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    // The two panes stand side by side without a gap: the left one ends at 296, where the right
    // one begins, and together they take 296 + 498 = 794 of the window's 800.
    EXPECT_EQ(w.leftPane()->geometry(), QRect(0, 0, 296, 550));
    EXPECT_EQ(w.rightPane()->geometry(), QRect(296, 0, 498, 550));
    EXPECT_EQ(w.windowTitle(), "Lamps & Co");
    EXPECT_EQ(w.findChild<QLabel*>("m_title")->text(), "Lamps & Co");

    struct Row {
        const char* pane;
        QRect at;
    };
    // The four panes are stacked without gaps, each starting where the one above ends: 3 + 53 =
    // 56, 56 + 244 = 300, 300 + 224 = 524, and 524 + 26 = 550, the height of the left pane.
    const Row left[] = {{"CHeaderPane", {3, 3, 290, 53}},    {"CCategoryPane", {3, 56, 290, 244}},
                        {"CViewModePane", {3, 300, 290, 224}}, {"CToolbarPane", {3, 524, 290, 26}}};
    for (const Row& r : left) {
        SCOPED_TRACE(r.pane);
        // The panes carry their class names as object names. Searching direct children only keeps
        // a widget nested deeper from being taken for one of them.
        QWidget* pane = w.leftPane()->findChild<QWidget*>(r.pane, Qt::FindDirectChildrenOnly);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->geometry(), r.at);
        EXPECT_TRUE(pane->isVisible());
    }
    for (const char* hidden : {"CMemoPane", "CSearchPane", "CContactsPane"})
        EXPECT_FALSE(w.leftPane()->findChild<QWidget*>(hidden)->isVisible()) << hidden;
    EXPECT_EQ(w.rightPane()->m_description->geometry(), QRect(3, 1, 492, 55));
    // Directly under the description, which ends at 1 + 55 = 56.
    EXPECT_EQ(grid().geometry(), QRect(3, 56, 492, 492));
    for (const char* hidden : {"CItemPagePane", "CMoviePane", "CLargeItemPane"})
        EXPECT_FALSE(w.rightPane()->findChild<QWidget*>(hidden)->isVisible()) << hidden;

    // View All can be used from the start, while the two buttons that act on an item wait until
    // one is selected.
    EXPECT_TRUE(viewMode().m_viewAllButton->isEnabled());
    EXPECT_FALSE(viewMode().m_openItemButton->isEnabled());
    EXPECT_FALSE(viewMode().m_extraLargeButton->isEnabled());
    EXPECT_TRUE(viewMode().m_categoriesChoice->isChecked());
    EXPECT_TRUE(viewMode().m_contactsChoice->isEnabled());
    EXPECT_FALSE(viewMode().m_searchChoice->isEnabled()) << "no search database";
    EXPECT_FALSE(w.leftPane()->m_toolbar->creditsButton()->isEnabled()) << "no credits page";
    EXPECT_EQ(visibleLevels(), std::vector<std::string>{"0"});
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
    expectReadable(w, "start");
    shot("start");
}

TEST_F(Lamps, SearchAndCreditsWhenTheirFilesExist)
{
    // The content does not matter here: the presence of the file is enough to enable searching.
    cat.file("FlatFileDb/tblsearchlamps.tbl", "x");
    cat.file("documents/credits/credits.htm", "<html></html>");
    jpeg("logo1.jpg", 94, 47);
    CViewerDlg& w = open();
    EXPECT_TRUE(viewMode().m_searchChoice->isEnabled());
    EXPECT_TRUE(w.leftPane()->m_toolbar->creditsButton()->isEnabled());
    const CHeaderPane& header = *w.leftPane()->m_header;
    // The logo is 94 x 47 and the space inside the frame is 47 wide, so it is shrunk to half size.
    // The frame adds 2 on each side, which makes 51.
    EXPECT_TRUE(header.leftLogo().m_pBits) << "logo1.jpg";
    EXPECT_EQ(header.leftLogo().m_frameRect.right - header.leftLogo().m_frameRect.left, 2 + 47 + 2)
        << "shrunk to fit, in its frame";
    EXPECT_FALSE(header.rightLogo().m_pBits) << "no logo2.jpg";
    shot("logo");
}

TEST_F(Lamps, SoundListSharesItsPlaceWithTheDocumentList)
{
    CViewerDlg& w = open();
    CViewModePane& mode = viewMode();
    EXPECT_EQ(mode.m_soundList->geometry(), QRect(3, 122, 284, 102));
    EXPECT_EQ(mode.m_documentList->geometry(), QRect(3, 122, 284, 102));
    EXPECT_EQ(mode.m_soundList->list()->geometry(), QRect(2, 2, 280, 98));
    // Given out of order on purpose, so that the list has to sort the names.
    w.showSoundList({"wind.wav", "bell.wav"});
    EXPECT_TRUE(mode.m_soundList->isVisible());
    EXPECT_FALSE(mode.m_documentList->isVisible());
    ASSERT_EQ(mode.m_soundList->list()->count(), 2);
    EXPECT_EQ(mode.m_soundList->list()->item(0)->text(), "bell.wav") << "alphabetical";
    expectReadable(w, "sound list");
    // An empty list clears the entries of the previous one; hiding the pane is a separate call.
    w.showSoundList({});
    EXPECT_EQ(mode.m_soundList->list()->count(), 0);
    w.hideSoundAndDocumentLists();
    EXPECT_FALSE(mode.m_soundList->isVisible());
}

TEST_F(Lamps, ChoosingCategoriesOpensListsAndFillsTheGrid)
{
    CViewerDlg& w = open();
    for (int k = 0; k < CCategoryPane::Levels; ++k) {
        SCOPED_TRACE(k);
        // Rows are 23 apart and 20 high, which leaves a gap of 3. The seventh row starts at 45 +
        // 23 * 6 = 183.
        const int y = 45 + 23 * k;
        EXPECT_EQ(category().levelCombo(k)->geometry(), QRect(45, y, 215, 20));
        EXPECT_EQ(category().downloadButton(k)->geometry(), QRect(3, y, 20, 20));
        EXPECT_EQ(category().documentButton(k)->geometry(), QRect(23, y, 20, 20));
        // The last level has no items button, so asking for its geometry is left out.
        if (k < CCategoryPane::Levels - 1) {
            EXPECT_EQ(category().itemsButton(k)->geometry(), QRect(261, y, 20, 20));
        }
    }
    EXPECT_EQ(category().findChildren<QAbstractButton*>().size(), 2 + 7 + 7 + 6) << "level 7 has no items button";

    choose(0, 0);  // Lamps: sub-categories and items of its own
    EXPECT_EQ(visibleLevels(), (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(category().levelCombo(1)->view()->isVisible()) << "the next list opens";
    // isVisibleTo asks whether the button would show if the category pane did, so the answer does
    // not depend on the windows above it.
    EXPECT_TRUE(category().itemsButton(0)->isVisibleTo(&category()));
    EXPECT_EQ(grid().tile(0)->caption(), "Lamp 1");
    EXPECT_EQ(occupiedTiles(), 2);
    EXPECT_TRUE(grid().tile(0)->picture().m_pBits) << "the small picture";
    EXPECT_EQ(grid().countText()->text(), "2");
    expectReadable(w, "a category with sub-categories and items");
    shot("lamps");

    choose(1, 0);  // Desk: 17 items, no sub-categories
    // Still two levels: Desk has no sub-categories, so no third list appears.
    EXPECT_EQ(visibleLevels(), (std::vector<std::string>{"0", "1"}));
    // The grid shows the first 16 of the 17 items, while the count text gives the full number.
    EXPECT_EQ(occupiedTiles(), 16);
    EXPECT_EQ(grid().countText()->text(), "17");
    EXPECT_EQ(grid().firstItemText()->text(), "1");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(Lamps, TilesAndThePageBar)
{
    CViewerDlg& w = open();
    for (int t = 0; t < CItemGridPane::Tiles; ++t) {
        SCOPED_TRACE(t);
        // Four tiles to a row. Tile 5 is in column 1 of row 1, at (2 + 108, 2 + 122) = (110, 124).
        EXPECT_EQ(grid().tile(t)->geometry(), QRect(2 + 108 * (t % 4), 2 + 122 * (t / 4), 108, 122));
    }
    EXPECT_EQ(grid().scrollPane()->geometry(), QRect(454, 26, 20, 440));
    CPageScrollPane& bar = *grid().scrollPane();
    EXPECT_FALSE(bar.barEnabled()) << "nothing listed";

    choose(0, 1);  // Chairs: 16 items
    EXPECT_EQ(occupiedTiles(), 16);
    EXPECT_FALSE(bar.barEnabled()) << "16 items fit one page";

    choose(0, 0);
    choose(1, 0);  // Desk: 17 items
    EXPECT_TRUE(bar.barEnabled());
    // The largest position is the number of items less the 16 tiles: 17 - 16 = 1.
    EXPECT_EQ(bar.maximumPosition(), 1);

    choose(1, 1);  // Floor: 40 items
    struct Step {
        const char* what;
        int request;
        int position;
        const char* firstItem;
        const char* lastCaption;
    };
    // Each step starts from where the one before left the bar, so their order matters. With 40
    // items the last position is 40 - 16 = 24: the second page down would reach 32 and stops at
    // 24. A line is one row of four tiles, 24 - 4 = 20.
    const Step steps[] = {
        {"page down", CPageScrollPane::PageDown, 16, "17", "Floor 32"},
        {"page down again stops at the last page", CPageScrollPane::PageDown, 24, "25", "Floor 40"},
        {"line up", CPageScrollPane::LineUp, 20, "21", "Floor 36"},
        {"top", CPageScrollPane::Top, 0, "1", "Floor 16"},
        {"page up at the top", CPageScrollPane::PageUp, 0, "1", "Floor 16"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // A request moves the bar at once, but the tiles are read only after EndScroll, which
        // brings them to the new position.
        bar.OnVScroll(s.request);
        EXPECT_EQ(bar.position(), s.position);
        bar.OnVScroll(CPageScrollPane::EndScroll);
        // The text counts from 1, so position 16 shows "17", and the last tile then holds item 16
        // + 16 = 32.
        EXPECT_EQ(grid().firstItemText()->text(), s.firstItem);
        EXPECT_EQ(grid().tile(15)->caption(), s.lastCaption);
    }

    bar.OnVScroll(CPageScrollPane::ThumbTrack, 8);
    EXPECT_EQ(grid().firstItemText()->text(), "1") << "dragging the thumb leaves the tiles";
    bar.OnVScroll(CPageScrollPane::EndScroll);
    // The thumb was left at position 8, so the first item is number 9.
    EXPECT_EQ(grid().firstItemText()->text(), "9");
    expectReadable(w, "second page of 40 items");
}

TEST_F(Lamps, SelectingAndTheTileMenu)
{
    CViewerDlg& w = open();
    choose(0, 0);  // Lamps: two items
    // Only tiles 0 and 1 are filled, so tile 3 has no item to select or to offer a menu for.
    grid().tile(3)->OnRightButtonUp({10, 10});
    EXPECT_FALSE(grid().tile(3)->menu()->isVisible()) << "an empty tile has no menu";
    EXPECT_FALSE(grid().tile(3)->highlighted());

    grid().tile(1)->OnRightButtonUp({10, 10});
    EXPECT_TRUE(grid().tile(1)->highlighted()) << "selected before the menu opens";
    EXPECT_TRUE(grid().tile(1)->menu()->isVisible());
    // Other tests trigger these actions by index, so the order matters as well as the number.
    QList<QAction*> actions = grid().tile(1)->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Print");
    EXPECT_EQ(actions[1]->text(), "Email");
    grid().tile(1)->menu()->hide();
    // Read as a property, so the test need not know the widget's class.
    EXPECT_EQ(w.rightPane()->m_description->findChild<QWidget*>("id1016")->property("plainText").toString(),
              "The Lamp number 2");
    EXPECT_TRUE(viewMode().m_openItemButton->isEnabled());

    QMouseEvent click(QEvent::MouseButtonPress, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the selection can be checked on the next
    // line.
    QApplication::sendEvent(grid().tile(0), &click);
    EXPECT_TRUE(grid().tile(0)->highlighted());
    // One tile is highlighted at a time: selecting tile 0 takes the highlight from tile 1.
    EXPECT_FALSE(grid().tile(1)->highlighted());
    EXPECT_EQ(grid().tile(0)->palette().color(QPalette::Window), QColor(0, 0, 128));
    expectReadable(w, "a tile selected");
    shot("selected");

    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    // The caption is a child widget of the tile and takes the focus itself, so the tile has to
    // notice this to become selected.
    QApplication::sendEvent(grid().tile(1)->findChild<QWidget*>("id1014"), &focus);
    EXPECT_TRUE(grid().tile(1)->highlighted()) << "clicking into the caption selects the tile";

    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid().tile(1), &twice);
    EXPECT_TRUE(w.rightPane()->m_itemPage->isVisible()) << "a double click opens the item";
    EXPECT_FALSE(grid().isVisible());
}

TEST_F(Lamps, TitleClickReturnsToTheStart)
{
    CViewerDlg& w = open();
    choose(0, 0);
    choose(1, 0);
    ASSERT_EQ(occupiedTiles(), 16);
    QLabel* title = w.findChild<QLabel*>("m_title");
    // The title acts when the button is released, so a release event alone is enough.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(title, &up);
    EXPECT_EQ(visibleLevels(), std::vector<std::string>{"0"});
    // Nothing is chosen any more, but the list still offers both top categories.
    EXPECT_EQ(category().levelCombo(0)->currentIndex(), -1);
    EXPECT_EQ(category().levelCombo(0)->count(), 2);
    EXPECT_EQ(occupiedTiles(), 0);
    EXPECT_TRUE(viewMode().m_categoriesChoice->isChecked());

    // No logo1.jpg or logo2.jpg: two empty etched frames on the logo areas.
    const CHeaderPane& header = *w.leftPane()->m_header;
    EXPECT_TRUE(header.leftLogo().m_bFrame);
    // Both frames are 50 - 3 = 47 wide. The right one ends at 287, which leaves the same margin of
    // 3 in the 290 wide pane as on the left.
    EXPECT_EQ(header.leftLogo().m_frameRect, (RECT{3, 3, 50, 50}));
    EXPECT_TRUE(header.rightLogo().m_bFrame);
    EXPECT_EQ(header.rightLogo().m_frameRect, (RECT{240, 3, 287, 50}));
    expectReadable(w, "after the title click");
}

TEST_F(Lamps, HelpTopics)
{
    cat.file("FlatFileDb/tblSearchLamps.tbl", "x");
    // Replaces the Chairs page written by SetUp with three items of kind 100. This has to happen
    // before the category is chosen, because its items are listed then.
    cat.items("Searches/Products/P20.htm", itemLines("Sample", 3, "chairs", 100));
    CViewerDlg& w = open();
    EXPECT_TRUE(prompter.helpRequests().empty());

    w.leftPane()->m_toolbar->helpButton()->click();
    EXPECT_EQ(prompter.lastHelp().command, ui::HelpCommand::Finder);
    EXPECT_TRUE(prompter.lastHelp().helpFile.ends_with("\\_ovview_\\ovview.hlp")) << prompter.lastHelp().helpFile;

    // F1 in a left-hand pane asks for the topic of what the right pane shows, not for a topic of
    // the pane itself.
    key(&category(), Qt::Key_F1);
    EXPECT_EQ(prompter.lastHelp().context, 2001000) << "the grid in category mode";
    key(&w, Qt::Key_F1);
    EXPECT_EQ(prompter.lastHelp().context, CViewerDlg::HelpForWindow) << "the window itself";

    viewMode().m_searchChoice->click();
    ASSERT_TRUE(w.leftPane()->m_search->isVisible());
    // The search pane is an exception and has a topic of its own.
    key(w.leftPane()->m_search, Qt::Key_F1);
    EXPECT_EQ(prompter.lastHelp().command, ui::HelpCommand::Context);
    EXPECT_EQ(prompter.lastHelp().context, 11600);
    // lastHelp would still return the previous request, so only the count can show that no new one
    // was made.
    const std::size_t asked = prompter.helpRequests().size();
    key(&grid(), Qt::Key_F1);
    EXPECT_EQ(prompter.helpRequests().size(), asked) << "the grid answers F1 itself";

    // Back to category mode first, so that the category lists can be used again.
    viewMode().m_categoriesChoice->click();
    choose(0, 1);  // three samples (kind 100)
    app->SelectTile(0);
    viewMode().m_openItemButton->click();
    ASSERT_TRUE(w.rightPane()->m_itemPage->isVisible());
    // The same kind of key press as in the first case gives another topic now, because the right
    // pane shows a sample's item page instead of the grid.
    key(&viewMode(), Qt::Key_F1);
    EXPECT_EQ(prompter.lastHelp().context, 2002060);

    w.WinHelp(CViewerDlg::HelpForPane, ui::HelpCommand::Context);
    EXPECT_EQ(prompter.lastHelp().context, 2002060) << "a pane's request maps to the right pane's topic";
    w.done(0);
    EXPECT_EQ(prompter.lastHelp().command, ui::HelpCommand::Quit) << "help closes with the window";
}

// Help as the viewer's user gets it: the shipped page in the help window, or a
// box naming the page's file and why it is not shown.
TEST_F(Lamps, HelpShowsThePageOrNamesItsFile)
{
    // Only these two pages are put into the catalogue, so the request for the window's own topic
    // further down finds no file.
    for (const char* page : {"index.htm", "2001000.htm"})
        cat.file(std::string("_ovview_/") + page, readFile(std::string(ORV_VIEWER_HELP_PAGES) + "/" + page));
    // Passes the recorded requests on to the real help window, which the other tests leave closed.
    prompter.passHelpTo(ui::showHelpPage);
    CViewerDlg& w = open();

    w.leftPane()->m_toolbar->helpButton()->click();
    QWidget* help = ui::helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // Reads the text anew at each call, because the same browser shows one page after another.
    const auto shown = [&] { return help->findChild<QTextBrowser*>("txtHelpPage")->toPlainText().toStdString(); };
    EXPECT_NE(shown().find("Catalogue viewer help"), std::string::npos) << shown();
    orv::testing::expectReadable(*help, "contents");
    key(&category(), Qt::Key_F1);  // the grid in category mode
    EXPECT_EQ(ui::helpWindow(), help) << "one help window";
    EXPECT_EQ(help->windowTitle(), "Help - The item grid: browsing a category") << shown();
    // A picture is saved only when ORV_SHOTS names a directory; the checks do not depend on it.
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        help->grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/help_ovview.png"));
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();

    // The answer must be ready before the key press, since the message box comes up while the key
    // is being handled.
    prompter.answerMessage(ui::Answer::OK);
    key(&w, Qt::Key_F1);  // the window's topic, not shipped here
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text,
              "The help page for this topic (2003010) cannot be shown.\r\nFile: " + cat.root() +
                  "_ovview_/2003010.htm\r\nCause: the file does not exist\r\nThe contents page opens instead.");
    // After the box is answered, the window has gone from the grid's page back to the contents
    // page.
    EXPECT_NE(shown().find("Catalogue viewer help"), std::string::npos) << shown();

    w.done(0);
    // Lets pending events run, so that the closing of the help window is complete before it is
    // looked for.
    QApplication::processEvents();
    EXPECT_EQ(ui::helpWindow(), nullptr) << "help closes with the window";
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The download list of the item chosen last goes when another category is
// chosen, also one that lists no items of its own (only its sub-categories):
// it belonged to an item no longer shown.
TEST_F(Lamps, ChangingCategoryClearsTheItemsDownloadList)
{
    // Unlike in SetUp, Lamps has no items page here. Choosing it opens its sub-categories without
    // listing items, which is the case this test is about.
    cat.page("Searches/Ranges/TopRanges.htm",
             {categoryRecord("Lamps", "r1", 10, ""), categoryRecord("Chairs", "", 20, "p20")});
    std::vector<ItemLine> chairs = itemLines("Chair", 2, "chairs");
    // "d1" leads to D1.htm, whose record names sheet.pdf, and that file is then put into the
    // DownLoad directory.
    chairs[0].downloads = "d1";
    cat.items("Searches/Products/P20.htm", chairs);
    cat.page("Searches/ProdDocs/D1.htm", {R"("sheet.pdf","Price list")"});
    cat.file("DownLoad/sheet.pdf", "%PDF");
    CViewerDlg& w = open();
    choose(0, 1);  // Chairs
    app->SelectTile(0);
    QToolButton* downloads = viewMode().m_gotoRange->m_downloadsButton;
    // Enabled by selecting a chair that has downloads; the second half of the test expects this to
    // be undone.
    ASSERT_TRUE(downloads->isEnabled());
    downloads->click();
    CDocumentListPane& list = *viewMode().m_documentList;
    ASSERT_TRUE(list.isVisible());
    expectReadable(w, "item downloads");

    choose(0, 0);  // Lamps: its sub-categories, no items
    EXPECT_EQ(visibleLevels(), (std::vector<std::string>{"0", "1"}));
    EXPECT_FALSE(list.isVisible());
    EXPECT_FALSE(viewMode().m_soundList->isVisible());
    // The button has to go dead along with the list, or it could open the downloads of the chair
    // again.
    EXPECT_FALSE(downloads->isEnabled());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Lamps, AboutButtonAndMemo)
{
    CViewerDlg& w = open();
    CAboutButtonPane& about = *w.rightPane()->m_description->aboutPane();
    // The button pane begins at 438, just right of the text, which ends at 2 + 433 = 435.
    EXPECT_EQ(about.geometry(), QRect(438, 2, 51, 51));
    EXPECT_EQ(about.button()->geometry(), QRect(15, 15, 20, 20));
    EXPECT_EQ(w.rightPane()->m_description->findChild<QWidget*>("id1016")->geometry(), QRect(2, 2, 433, 51));

    CLeftPane& left = *w.leftPane();
    left.ShowMemo(true);
    // The second call must change nothing: showing is neither a toggle nor counted, so the single
    // ShowMemo(false) below brings the other panes back.
    left.ShowMemo(true);
    EXPECT_TRUE(left.m_memo->isVisible());
    EXPECT_FALSE(left.m_header->isVisible());
    EXPECT_FALSE(left.m_category->isVisible());
    expectReadable(w, "memo shown");
    left.ShowMemo(false);
    EXPECT_FALSE(left.m_memo->isVisible());
    EXPECT_TRUE(left.m_header->isVisible());
    EXPECT_TRUE(left.m_category->isVisible());
}

TEST_F(Lamps, EnterAndEscape)
{
    CViewerDlg& w = open();
    // Both keys go to a pane on each side of the window, and neither may close it.
    for (int k : {Qt::Key_Return, Qt::Key_Escape}) {
        key(&category(), k);
        key(&grid(), k);
        EXPECT_TRUE(w.isVisible()) << "panes ignore Enter and Escape";
    }
    key(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible()) << "the window ends";
}

TEST_F(Lamps, FirstMouseOverOpensTheFirstListOnce)
{
    // The window covers 800 x 575 from the top left corner. A pointer resting there could send an
    // enter event of its own and use up the one-time opening.
    QCursor::setPos(1500, 1000);  // away from the window
    CViewerDlg& w = open();
    QComboBox* first = category().levelCombo(0);
    ASSERT_FALSE(first->view()->isVisible());
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(first->view()->isVisible());
    first->hidePopup();
    ASSERT_FALSE(first->view()->isVisible());
    // The same event again: the list the user has closed must not spring open at each later visit
    // of the mouse.
    QApplication::sendEvent(&w, &enter);
    EXPECT_FALSE(first->view()->isVisible());
}

// Uses the plain fixture, so none of the Lamps pages are written and the top category page is
// missing. The window still opens, with one message and its choices disabled.
TEST_F(ViewerWindow, ACatalogueWithoutItsDatabase)
{
    CViewerDlg& w = open();
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Couldn't open catalogue database\r\n" + cat.root() +
                                                                "searches/ranges/topranges.htm"});
    EXPECT_FALSE(viewMode().m_viewAllButton->isEnabled());
    EXPECT_FALSE(viewMode().m_contactsChoice->isEnabled());
    EXPECT_FALSE(viewMode().m_searchChoice->isEnabled());
    EXPECT_EQ(visibleLevels(), std::vector<std::string>{});
    // The title otherwise comes from the contacts page, which is missing as well.
    EXPECT_EQ(w.windowTitle(), "Unknown");
    expectReadable(w, "no catalogue database");
    shot("nodatabase");
    w.done(0);
    EXPECT_FALSE(w.isVisible());
    // The window goes before the application object. The message count afterwards shows that
    // closing without a database raises no further box.
    window.reset();
    app.reset();
    EXPECT_EQ(prompter.messages().size(), 1u);
}

TEST_F(ViewerWindow, SeventhLevelHasNoItemsButton)
{
    // Builds a chain of pages with one category each. Level 3, for example, stands in R2.htm and
    // names "r3" for its sub-categories and "p3" for its items. Level 7 names no further page, so
    // the chain ends there.
    for (int level = 1; level <= 7; ++level) {
        const std::string k = std::to_string(level);
        const std::string page = level == 1 ? "Searches/Ranges/TopRanges.htm"
                                            : "Searches/Ranges/R" + std::to_string(level - 1) + ".htm";
        cat.page(page, {categoryRecord("Level " + k, level < 7 ? "r" + k : "", level, "p" + k)});
        cat.items("Searches/Products/P" + k + ".htm", itemLines("L" + k + "-", 2, "l" + k));
    }
    CViewerDlg& w = open();
    // From the top down, because a level's list is filled only by the choice made above it.
    for (int k = 0; k < CCategoryPane::Levels; ++k)
        choose(k, 0);
    EXPECT_EQ(visibleLevels().size(), 7u);
    // Each level has items of its own, so this caption proves that the grid follows the deepest
    // choice.
    EXPECT_EQ(grid().tile(0)->caption(), "L7- 1") << "level 7 shows its items";
    // Levels 1 to 6 only; the last one has no such button.
    for (int k = 0; k < CCategoryPane::Levels - 1; ++k)
        EXPECT_TRUE(category().itemsButton(k)->isVisibleTo(&category())) << k;
    expectReadable(w, "seven levels");
    shot("sevenlevels");
}

}  // namespace
}  // namespace orv::viewer
