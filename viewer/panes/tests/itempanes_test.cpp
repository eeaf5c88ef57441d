/*
 * Drives the viewer window through the two pages that show an opened item and through the contacts
 * pane, comparing positions, texts and enabled states with fixed values. A small catalogue is
 * written first; each test then calls open() and works on the panes with clicks and synthesised
 * mouse events. The item's kind decides which page appears: kind 3 gives the item page, kinds 1
 * and 2 the large item pane. Commands from a watched page collect in one list of the fixture, so a
 * test must clear it, or start watching late, before comparing it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "shared/recordset/recordset.h"
#include "viewer/panes/tests/viewerwindow.h"

namespace orv::viewer {
namespace {

using namespace testing;
using orv::testing::expectReadable;
namespace rs = orv::recordset;

// Quotes each field on its own before joining, so every field of the record is quoted, including
// those that hold plain words.
std::string quotedRecord(const std::vector<std::string>& fields)
{
    std::vector<std::string> quoted;
    for (const std::string& f : fields)
        quoted.push_back(rs::quotedText(f));
    return rs::joinFields(quoted);
}

// A choice list page: the image choice "oak" first, then `colours` colours.
std::vector<std::string> choices(int colours)
{
    // The picture of this choice is the file mats/oak.jpg that SetUp writes: the folder and the
    // extension stand in the record, and the code gives the name. With it in front the list has
    // `colours` + 1 entries.
    std::vector<std::string> out = {"oak,I,\"Oak wood\",mats,jpg,1"};
    // Each colour is "00", the decimal number 10 + i and "FF": c1 gets 0011FF and c12 gets 0022FF.
    // The colours differ, so a tile's colour tells which choice it shows. The middle part keeps
    // its two digits up to i = 89.
    for (int i = 1; i <= colours; ++i)
        out.push_back("c" + std::to_string(i) + ",C,\"Colour " + std::to_string(i) + "\",00" +
                      std::to_string(10 + i) + "FF,," + std::to_string(1 + i));
    return out;
}

// Tables: two items with components (kinds 1 and 2); Prints: one picture
// (kind 3) with a note and a picture smaller than its page, without an
// extra-large image. Three contacts, two with an e-mail address.
class ItemPages : public ViewerWindow {
protected:
    // Only writes the catalogue; the window is opened by the test itself, after everything it is
    // to read is in place. The pages hang together by codes: category p40 leads to P40.htm, an
    // item's c1 to C1.htm, and a component's m1 to M1.htm.
    void SetUp() override
    {
        cat.page("Searches/Ranges/TopRanges.htm",
                 {categoryRecord("Tables", "", 40, "p40"), categoryRecord("Prints", "", 50, "p50")});
        std::vector<ItemLine> tables = itemLines("Table", 2, "tables", 1);
        tables[0].special = "c1";
        tables[1].kind = 2;
        tables[1].special = "c2";
        cat.items("Searches/Products/P40.htm", tables);
        cat.page("Searches/CompList/C1.htm", {"\"Frame\",1,m1", "\"Shade\",2,m2"});
        cat.page("Searches/CompList/C2.htm", {"\"Seat\",3,m3"});
        // The strip has 12 tiles, so 13 choices are the fewest that need paging and 12 the most
        // that do not. Changing either number takes the tests off that boundary.
        cat.page("Searches/MatLists/M1.htm", choices(12));  // 13 choices
        cat.page("Searches/MatLists/M2.htm", choices(11));  // 12
        std::vector<std::string> seat = choices(1);
        seat.push_back("long,C,\"MAHOGANY WOODGRAIN, MATT WAXED\",000000,,9");  // cut to 27 characters
        cat.page("Searches/MatLists/M3.htm", seat);
        jpeg("mats/oak.jpg", 32, 32);
        // Only the first table gets a large picture; the second is there to show what the pane
        // does without one.
        jpeg("tables/large/00_Table1.jpg", 300, 200);

        std::vector<ItemLine> prints = itemLines("Print", 1, "prints", 3);
        prints[0].memo = "notes.txt";
        prints[0].memoEnd = 5;
        cat.items("Searches/Products/P50.htm", prints);
        cat.file("Searches/MemoFiles/notes.txt", "Hello world");
        jpeg("prints/large/00_Print1.jpg", 100, 80);

        cat.page("Contacts.htm",
                 {quotedRecord({"Sales", "Ann", "1 High St"}),
                  quotedRecord({"Support", "Bob", "2 Low Rd", "*Mail", "Mail  bob@y.org"}),
                  quotedRecord({"Trade", "Cy", "3 Mid Way", "@Mail", "Mail  cy@y.org"})},
                 "Tables & Co");
    }

    CItemPagePane& itemPage() const { return *window->rightPane()->m_itemPage; }
    CLargeItemPane& largeItem() const { return *window->rightPane()->m_largeItem; }
    CChoiceStripPane& strip() const { return *largeItem().choiceStrip(); }
    QListWidget& componentList() const { return *largeItem().components()->componentList(); }

    // Opens item `tile` of top-level category `category`.
    void openItem(int category, int tile)
    {
        // Works from the grid of tiles, so a page opened earlier has to be closed with its return
        // button first. The tile must be selected before the open button is clicked, since the
        // button acts on the selection.
        choose(0, category);
        app->SelectTile(tile);
        viewMode().m_openItemButton->click();
    }
    // Records the commands a page routes to the application.
    void watch(ItemPageBase& page)
    {
        page.SetCommandObserver([this](ItemCommand c) { commands.push_back(c); });
    }
    // Delivers the event straight to `w` before returning, with `at` in the widget's own
    // coordinates. No hit test takes place, so a page can receive an event at a point that one of
    // its children covers. On a release the button is already up, hence the empty set of held
    // buttons.
    static void send(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        QMouseEvent e(type, at, w->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void chooseComponent(int row) { componentList().setCurrentRow(row); }
    void clickChoice(int tile) { send(strip().tile(tile), QEvent::MouseButtonPress, Qt::LeftButton, {30, 30}); }
    template <class W>
    W* control(QWidget& pane, const char* name) const
    {
        // Finds the child by its object name and type. ASSERT_NE cannot be used in a function that
        // returns a value, so a wrong name is reported here and the null pointer still goes back
        // to the caller.
        W* w = pane.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Filled in the order in which the watched pages send their commands. Each test has a fixture
    // of its own and so starts with an empty list.
    std::vector<ItemCommand> commands;
};

TEST_F(ItemPages, ItemPageShowsTheItemAndRoutesItsButtons)
{
    CViewerDlg& w = open();
    openItem(1, 0);
    ASSERT_TRUE(itemPage().isVisible());
    EXPECT_FALSE(grid().isVisible());

    struct Place {
        const char* id;
        QRect at;
        const char* caption;
    };
    const Place places[] = {{"id1031", {75, 466, 100, 20}, "Return to selection"},
                            {"id1072", {317, 466, 20, 20}, ""},
                            {"id1063", {337, 466, 60, 20}, "XL Image"},
                            {"id1062", {397, 466, 20, 20}, ""}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.id);
        QAbstractButton* b = control<QAbstractButton>(itemPage(), p.id);
        EXPECT_EQ(b->geometry(), p.at);
        EXPECT_EQ(b->text(), p.caption);
        // Fails only if a button has neither icon nor caption, which is how a picture that did not
        // load would show on id1072 and id1062.
        EXPECT_FALSE(b->icon().isNull() && b->text().isEmpty()) << "a picture button shows its picture";
    }
    QLineEdit* title = control<QLineEdit>(itemPage(), "id1014");
    EXPECT_EQ(title->geometry(), QRect(178, 466, 136, 20));
    EXPECT_EQ(title->text(), "Print 1");
    EXPECT_TRUE(title->isReadOnly());
    EXPECT_TRUE(itemPage().picture().m_pBits) << "the large picture";
    EXPECT_FALSE(control<QPushButton>(itemPage(), "id1063")->isEnabled()) << "no extra-large image";
    EXPECT_FALSE(control<QAbstractButton>(itemPage(), "id1062")->isEnabled()) << "no documents";
    EXPECT_TRUE(w.leftPane()->m_memo->isVisible()) << "the item's note";
    expectReadable(w, "item page");
    shot("itempage");

    // F1 on the page asks for the item page's topic.
    key(&itemPage(), Qt::Key_F1);
    EXPECT_EQ(prompter.lastHelp().context, 2002080);

    control<QPushButton>(itemPage(), "id1031")->click();
    EXPECT_TRUE(grid().isVisible());
    EXPECT_FALSE(itemPage().isVisible());
    EXPECT_FALSE(w.leftPane()->m_memo->isVisible());
    EXPECT_TRUE(w.leftPane()->m_category->isVisible()) << "the middle pane is back";
    EXPECT_FALSE(app->Navigation().itemPageOpen);
    EXPECT_FALSE(app->Navigation().memoShown);

    // Called again with no page open it still leaves the grid showing.
    app->ReturnToSelection();
    EXPECT_TRUE(grid().isVisible());
    EXPECT_FALSE(w.leftPane()->m_memo->isVisible());
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

// Both pages: the menu on a right click anywhere, the extra-large image on
// a double click on the picture only.
TEST_F(ItemPages, MenuAnywhereAndDoubleClickOnThePictureOnly)
{
    // The same steps run on both pages, because the menu and the double click are reached through
    // their common base class.
    open();
    // The print dialog is cancelled and the e-mail form never made: the
    // commands reach the application and end there without a message.
    struct CancelledPrint : SheetPrinter {
        PrinterChoice ChoosePrinter() override { return {}; }
    } cancelled;
    app->SetSheetPrinter(&cancelled);
    struct Case {
        const char* page;
        int category;
        QPoint onPicture;   // the picture is smaller than its area
        QPoint onMargin;
    };
    const Case cases[] = {{"item page", 1, {243, 233}, {8, 8}}, {"large item pane", 0, {140, 144}, {140, 15}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        openItem(c.category, 0);
        // Both branches of the conditional need one common type; casting the first to the base
        // class lets the second convert to it.
        ItemPageBase& page = c.category == 1 ? static_cast<ItemPageBase&>(itemPage()) : largeItem();
        ASSERT_TRUE(page.isVisible());
        watch(page);
        QPushButton* extraLarge = control<QPushButton>(page, "id1063");
        // A precondition for the double click further down, which has to send ExtraLarge although
        // this button is disabled.
        ASSERT_FALSE(extraLarge->isEnabled());

        commands.clear();
        send(&page, QEvent::MouseButtonDblClick, Qt::LeftButton, c.onMargin);
        // Height 476 is the middle of the button row, which spans 466 to 485. The event goes to
        // the page itself, not to a button there.
        send(&page, QEvent::MouseButtonDblClick, Qt::LeftButton, {c.onMargin.x(), 476});  // the buttons' row
        EXPECT_EQ(commands, std::vector<ItemCommand>{}) << "nothing off the picture";
        send(&page, QEvent::MouseButtonDblClick, Qt::LeftButton, c.onPicture);
        EXPECT_EQ(commands, std::vector<ItemCommand>{ItemCommand::ExtraLarge}) << "even with XL Image disabled";

        // The last three spots are child widgets, which get the release themselves; the menu has
        // to appear for them as well, even for the disabled button.
        struct Spot {
            const char* what;
            QWidget* receiver;
            QPoint at;
        };
        const Spot spots[] = {{"picture", &page, c.onPicture},
                              {"margin", &page, c.onMargin},
                              {"disabled XL Image button", extraLarge, {5, 5}},
                              {"return button", control<QPushButton>(page, "id1031"), {5, 5}},
                              {"title", control<QLineEdit>(page, "id1014"), {5, 5}}};
        for (const Spot& s : spots) {
            SCOPED_TRACE(s.what);
            send(s.receiver, QEvent::MouseButtonRelease, Qt::RightButton, s.at);
            EXPECT_TRUE(page.menu()->isVisible());
            // Hidden again so that the next spot has to bring the menu up by itself.
            page.menu()->hide();
        }
        // A press of the return button would have closed the page.
        EXPECT_TRUE(page.isVisible()) << "no button was pressed by the right clicks";
        const QList<QAction*> actions = page.menu()->actions();
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[0]->text(), "Print");
        EXPECT_EQ(actions[1]->text(), "Email");
        commands.clear();
        actions[0]->trigger();
        actions[1]->trigger();
        EXPECT_EQ(commands, (std::vector<ItemCommand>{ItemCommand::Print, ItemCommand::Email}));
        // Closes the page, so the next case starts from the grid again.
        control<QPushButton>(page, "id1031")->click();
    }
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(ItemPages, LargeItemPaneWithComponentsAndChoices)
{
    CViewerDlg& w = open();
    openItem(0, 0);
    ASSERT_TRUE(largeItem().isVisible());
    EXPECT_EQ(largeItem().title(), "Table 1");
    EXPECT_TRUE(largeItem().picture().m_pBits);
    EXPECT_EQ(largeItem().components()->geometry(), QRect(72, 288, 140, 149));
    EXPECT_EQ(strip().geometry(), QRect(295, 2, 156, 488));
    EXPECT_EQ(largeItem().scrollPane()->geometry(), QRect(452, 2, 20, 488));
    EXPECT_EQ(control<QPushButton>(largeItem(), "id1031")->geometry(), QRect(2, 466, 100, 20));
    EXPECT_EQ(control<QLineEdit>(largeItem(), "id1014")->geometry(), QRect(103, 466, 91, 20));
    QLabel* caption = control<QLabel>(largeItem(), "id1052");
    EXPECT_EQ(caption->text(), "Object Components");
    EXPECT_TRUE(caption->isVisible());
    // isVisibleTo asks whether the list itself is hidden within the pane, whatever the state of
    // the windows above it.
    EXPECT_FALSE(control<QListWidget>(largeItem(), "id1055")->isVisibleTo(&largeItem())) << "material list";
    ASSERT_EQ(componentList().count(), 2);
    EXPECT_EQ(componentList().item(0)->text(), "Frame");
    EXPECT_EQ(componentList().item(1)->text(), "Shade");
    for (int t = 0; t < CChoiceStripPane::Tiles; ++t) {
        SCOPED_TRACE(t);
        // Two columns of 76 by 72 tiles, filled row by row: tile 3 is in column 1 of row 1, at
        // (76, 74), and tile 11 in the last row, at (76, 362).
        EXPECT_EQ(strip().tile(t)->geometry(), QRect(76 * (t % 2), 2 + 72 * (t / 2), 76, 72));
        EXPECT_FALSE(strip().tile(t)->picture().m_pBits);
    }
    EXPECT_FALSE(largeItem().scrollPane()->barEnabled());
    EXPECT_FALSE(strip().viewButton()->isEnabled());
    key(&largeItem(), Qt::Key_F1);
    EXPECT_EQ(prompter.lastHelp().context, 2002070);

    chooseComponent(0);  // Frame: 13 choices
    EXPECT_TRUE(strip().tile(0)->picture().m_pBits) << "the oak picture";
    // The value has the red and blue ends swapped against the record: 0011FF in the page becomes
    // 0xFF1100 here.
    EXPECT_EQ(strip().tile(1)->picture().m_backColour, 0xFF1100u) << "a colour choice";
    EXPECT_EQ(strip().tile(11)->picture().m_backColour, 0xFF2100u) << "the twelfth choice";
    EXPECT_TRUE(largeItem().scrollPane()->barEnabled()) << "13 choices";
    // Going from 13 choices to 12 and back shows that the bar is set anew for each component and
    // does not keep its earlier state.
    chooseComponent(1);  // Shade: 12 choices
    EXPECT_FALSE(largeItem().scrollPane()->barEnabled()) << "12 choices fit the strip";
    chooseComponent(0);
    ASSERT_TRUE(largeItem().scrollPane()->barEnabled());

    clickChoice(1);
    EXPECT_EQ(strip().highlightedTile(), 1);
    EXPECT_EQ(strip().tile(1)->palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_EQ(strip().choiceName()->text(), "Colour 1");
    EXPECT_FALSE(strip().viewButton()->isEnabled()) << "a colour has no picture to view";
    expectReadable(w, "large item, a colour chosen");
    shot("largeitem");

    clickChoice(0);
    EXPECT_FALSE(strip().tile(1)->highlighted());
    EXPECT_EQ(strip().choiceName()->text(), "Oak wood");
    ASSERT_TRUE(strip().viewButton()->isEnabled());
    // Watching starts only now, so the list holds nothing but the command of the next click.
    watch(largeItem());
    strip().viewButton()->click();
    EXPECT_EQ(commands, std::vector<ItemCommand>{ItemCommand::ViewChoice});

    // The page bar pages the choices: the last page starts at the second.
    CPageScrollPane& bar = *largeItem().scrollPane();
    // With 13 choices and 12 tiles the highest start is 13 - 12 = 1, so a whole page down stops
    // there, and tile 11 shows choice 12, counted from 0.
    bar.OnVScroll(CPageScrollPane::PageDown);
    bar.OnVScroll(CPageScrollPane::EndScroll);
    EXPECT_EQ(bar.position(), 1);
    EXPECT_EQ(strip().tile(0)->picture().m_backColour, 0xFF1100u) << "the second choice first";
    EXPECT_EQ(strip().tile(11)->picture().m_backColour, 0xFF2200u) << "the thirteenth last";
    // The highlight belongs to a tile, and after paging that tile shows another choice; so
    // highlight, name and view button are all reset. -1 means no tile.
    EXPECT_EQ(strip().highlightedTile(), -1);
    EXPECT_EQ(strip().choiceName()->text(), "");
    EXPECT_FALSE(strip().viewButton()->isEnabled());

    // Changing the component puts the bar back to 0. The choice clicked next is left standing on
    // purpose, so that the second item has something to clear.
    chooseComponent(1);  // Shade
    chooseComponent(0);
    ASSERT_EQ(bar.position(), 0);
    clickChoice(0);
    control<QPushButton>(largeItem(), "id1031")->click();

    // The second item: components and choices left from the first go first.
    openItem(0, 1);
    ASSERT_TRUE(largeItem().isVisible());
    EXPECT_EQ(largeItem().title(), "Table 2");
    ASSERT_EQ(componentList().count(), 1);
    EXPECT_EQ(componentList().item(0)->text(), "Seat");
    // Both kinds of choice have to be gone: the picture bits of an image and the background of a
    // colour.
    for (int t = 0; t < CChoiceStripPane::Tiles; ++t)
        EXPECT_FALSE(strip().tile(t)->picture().m_pBits || strip().tile(t)->picture().m_backColour != CImagePane::NoColour)
            << t;
    EXPECT_EQ(strip().highlightedTile(), -1);
    EXPECT_EQ(strip().choiceName()->text(), "");
    EXPECT_FALSE(strip().viewButton()->isEnabled());
    EXPECT_FALSE(bar.barEnabled()) << "nothing to page";
    EXPECT_FALSE(largeItem().picture().m_pBits) << "no large picture";
    EXPECT_TRUE(largeItem().picture().m_bTextMode) << "the three words instead";

    chooseComponent(0);  // Seat: 3 choices
    // Seat has oak, Colour 1 and the long name on tiles 0 to 2. The name has 30 characters, of
    // which the first 27 are shown.
    clickChoice(2);
    EXPECT_EQ(strip().choiceName()->text(), "MAHOGANY WOODGRAIN, MATT WA");
    expectReadable(w, "large item, the longest choice name");
    clickChoice(1);
    ASSERT_EQ(strip().highlightedTile(), 1);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(30, 30), QPointF(30, 30), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent to tile 0 while tile 1 is highlighted; if a double click chose a tile, the highlight
    // would move to 0.
    QApplication::sendEvent(strip().tile(0), &twice);
    EXPECT_EQ(strip().highlightedTile(), 1) << "a double click adds nothing to its first click";
    // An empty tile is not ignored: clicking it takes the highlight, the name and the view button
    // away.
    clickChoice(5);  // behind the last choice
    EXPECT_EQ(strip().highlightedTile(), -1);
    EXPECT_EQ(strip().choiceName()->text(), "");
    EXPECT_FALSE(strip().viewButton()->isEnabled());
    expectReadable(w, "large item, second item");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(ItemPages, ContactsPane)
{
    CViewerDlg& w = open();
    CContactsPane& pane = *w.leftPane()->m_contacts;
    viewMode().m_contactsChoice->click();
    ASSERT_TRUE(pane.isVisible());
    EXPECT_FALSE(w.leftPane()->m_category->isVisible());
    EXPECT_EQ(pane.contactCombo()->geometry(), QRect(5, 5, 280, 20));
    EXPECT_EQ(pane.contactText()->geometry(), QRect(5, 30, 280, 179));
    EXPECT_EQ(pane.relationText()->geometry(), QRect(5, 214, 280, 20));
    ASSERT_EQ(pane.contactCombo()->count(), 3);
    EXPECT_EQ(pane.contactCombo()->currentText(), "Ann");
    // The text starts at the record's second field; the first, "Sales", appears in the relation
    // box instead.
    EXPECT_EQ(pane.contactText()->toPlainText(), "Ann\n1 High St");
    EXPECT_EQ(pane.relationText()->text(), "Sales");
    expectReadable(w, "contacts");
    shot("contacts");

    // With true the combo is filled again with only the contacts that have an e-mail address, and
    // the first of them is shown.
    w.leftPane()->ShowContactsPane(true);
    ASSERT_EQ(pane.contactCombo()->count(), 2) << "Ann has no e-mail address";
    EXPECT_EQ(pane.contactCombo()->itemText(0), "Bob");
    EXPECT_EQ(pane.contactCombo()->itemText(1), "Cy");
    EXPECT_EQ(pane.contactCombo()->currentText(), "Bob") << "the default recipient";
    EXPECT_EQ(pane.relationText()->text(), "Support");

    pane.contactCombo()->setCurrentIndex(1);
    // Qt sends activated only when the user picks an entry, not after setCurrentIndex, so the test
    // sends it to stand in for the user.
    emit pane.contactCombo()->activated(1);
    EXPECT_EQ(pane.contactText()->toPlainText(), "Cy\n3 Mid Way\nMail  cy@y.org");
    EXPECT_EQ(pane.relationText()->text(), "Trade");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

// Uses the plain window fixture, because the catalogue must have no contact with an e-mail
// address. The pane is filled with all contacts first, so that there are texts for the second,
// empty filling to remove.
TEST_F(ViewerWindow, ContactsWithoutEmailLeaveTheTextsEmpty)
{
    cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Tables", "", 40, "p40")});
    cat.page("Contacts.htm", {quotedRecord({"Sales", "Ann", "1 High St"})}, "Tables & Co");
    CViewerDlg& w = open();
    CContactsPane& pane = *w.leftPane()->m_contacts;
    w.leftPane()->ShowContactsPane(false);
    ASSERT_EQ(pane.relationText()->text(), "Sales");
    w.leftPane()->ShowContactsPane(true);
    EXPECT_EQ(pane.contactCombo()->count(), 0);
    EXPECT_EQ(pane.contactText()->toPlainText(), "");
    EXPECT_EQ(pane.relationText()->text(), "") << "nothing left from the last filling";
}

}  // namespace
}  // namespace orv::viewer
