/*
 * Drives the organiser and its dialogs through clicks, keys, mouse and drop events, then compares
 * the controls with the database rows and the directories on disk. The fixture Organiser builds
 * three categories and opens the window from the main window; OrganiserMoves adds what moves and
 * deletes need. Messages and questions go to a scripted prompter, so answers are queued before the
 * action that asks. Code that works a modal dialog is likewise registered before the click that
 * opens it, because that click does not return until the dialog closes.
 */
#include "authoring/organiser/frmmoveitems.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/qtestspontaneevent.h>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/forms.h"
#include "authoring/items/tests/whenmodal.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "authoring/organiser/frmaddpublishingset.h"
#include "authoring/organiser/frmaddrange.h"
#include "authoring/organiser/frmchangedirname.h"
#include "authoring/organiser/frmmovedelreports.h"
#include "authoring/organiser/pictures.h"
#include "authoring/organiser/treebranch.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "platform/image/jpeg.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/units.h"

namespace orv::organiser {
namespace {

using items::testing::whenModal;
using items::testing::whenNestedModal;
using mainwindow::testing::Names;
using orv::testing::expectReadable;

// The close box of the window system (a spontaneous close).
class CloseBox : public QCloseEvent {
public:
    // A close event built by hand is not spontaneous and QEvent has no public setter for it, so Qt
    // Test's helper class sets the flag.
    CloseBox() { QSpontaneKeyEvent::setSpontaneous(this); }
};

// The catalogue of the main window's tests ("Kitchen World") with Lamps >
// Desk and Chairs, the organiser behind the main window's button.
class Organiser : public mainwindow::testing::WindowTest {
protected:
    void SetUp() override
    {
        // The base fixture provides the database that add() writes to, so it comes first; Lamps
        // must exist before Desk, which is added below it.
        WindowTest::SetUp();
        FrmMoveItems::Install();
        lamps = add("Lamps");
        desk = add("Desk", &lamps);
        chairs = add("Chairs");
    }
    void TearDown() override
    {
        // A form stays loaded when it is merely hidden, so the forms are unloaded here, before the
        // base fixture takes its parts down.
        core::UnloadForm<FrmMoveItems>();
        core::UnloadForm<FrmAddRange>();
        core::UnloadForm<frmAddPublishingSet>();
        core::UnloadForm<frmChangeDirName>();
        mainwindow::FrmMoveItems::Install({});
        WindowTest::TearDown();
    }

    // The organiser opened from the main window, as the author does.
    FrmMoveItems& open()
    {
        shown().cmdMoveItems->click();
        settle();
        FrmMoveItems& o = core::Form<FrmMoveItems>();
        // EXPECT and not ASSERT: the fatal macros of GoogleTest need a function returning void.
        EXPECT_TRUE(o.isVisible());
        return o;
    }
    // The same with Desk the main window's current category.
    FrmMoveItems& openAtDesk()
    {
        shown();
        // Lamps is picked first because the second box offers the categories below the choice in
        // the first.
        pick(0, "Lamps");
        pick(1, "Desk");
        return open();
    }
    // Writes straight to tblProduct, so a window already open does not show the item until it
    // reads the category again. Kind is 1 unless a test gives 100, as it does for items that take
    // a material's picture.
    std::int32_t item(std::int32_t rangeId, const std::string& partNo, const std::string& shortDesc,
                      const std::string& dbName = "", int kind = 1)
    {
        auto rs = db.openRecordset("tblProduct");
        rs.addNew();
        // The id is read between addNew and update, while the new record is the one in hand.
        const std::int32_t id = rs.field("ProductID").toInt();
        rs.setField("RangeID", rangeId);
        rs.setField("PartNo", partNo);
        rs.setField("ShortDescription", shortDesc);
        rs.setField("DbName", dbName);
        rs.setField("Kind", kind);
        rs.update();
        return id;
    }
    static Names listTexts(const FrmMoveItems& o)
    {
        Names out;
        for (int i = 0; i < o.ListView1->count(); ++i)
            out.push_back(o.ListView1->item(i)->text().toStdString());
        return out;
    }
    // Searches the nodes present in the tree, with a stack in place of recursion. A category below
    // a node that was not opened yet gives nullptr although the database has it, and so does a
    // tree without a root.
    static QTreeWidgetItem* node(const FrmMoveItems& o, const std::string& key)
    {
        std::vector<QTreeWidgetItem*> open{o.Root()};
        while (!open.empty()) {
            QTreeWidgetItem* n = open.back();
            open.pop_back();
            if (n == nullptr)
                continue;
            if (FrmMoveItems::KeyOf(n) == key)
                return n;
            for (int i = 0; i < n->childCount(); ++i)
                open.push_back(n->child(i));
        }
        return nullptr;
    }
    // A category's node carries its code behind an R, so the code 03 gives "R03".
    static std::string key(const Added& a) { return "R" + a.code; }
    // Makes a one-colour JPEG in the directory "small" below the given folder, where the organiser
    // looks for an item's picture.
    static void smallPicture(const std::string& folder, const std::string& name, const QColor& colour)
    {
        QImage picture(80, 60, QImage::Format_RGB32);
        picture.fill(colour);
        paths::createDirectories(folder + "\\small");
        paths::writeFileAtomically(folder + "\\small\\" + name, image::encodeJpeg(picture, 90));
    }
    static QColor centre(const QListWidgetItem* entry)
    {
        return entry->icon().pixmap(50, 50).toImage().pixelColor(25, 25);
    }
    // JPEG is lossy, so a colour does not come back exactly. A difference of up to 11 in a channel
    // passes, 12 does not.
    static bool near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
               std::abs(a.blue() - b.blue()) < 12;
    }

    Added lamps;
    Added desk;
    Added chairs;
};

TEST_F(Organiser, OpensAtTheMainWindowsCategory)
{
    // The items go in against their part number order, so the list A1, B2 can come from sorting
    // and not from the order of entry.
    item(desk.id, "B2", "zeta");
    item(desk.id, "A1", "alpha");
    FrmMoveItems& o = openAtDesk();
    // While the organiser is up the main window is hidden and the database is held exclusively.
    EXPECT_TRUE(window().isHidden());
    EXPECT_TRUE(o.Db.exclusive());

    // Desk lies one level down, so finding its node shows that opening the window also read the
    // children of Lamps.
    QTreeWidgetItem* shownDesk = node(o, key(desk));
    ASSERT_NE(shownDesk, nullptr);
    EXPECT_EQ(o.SelectedNode(), shownDesk);
    EXPECT_TRUE(shownDesk->parent()->isExpanded());
    EXPECT_TRUE(o.Root()->isExpanded());
    EXPECT_EQ(listTexts(o), (Names{"A1", "B2"}));
    EXPECT_EQ(o.windowTitle().toStdString(), "Kitchen World  :- Lamps\\Desk");
    EXPECT_TRUE(o.CmdDelRange->isEnabled());
    EXPECT_TRUE(o.OptManuRef->isChecked());
    // The top level in name order, Chairs not yet read below.
    ASSERT_EQ(o.Root()->childCount(), 2);
    EXPECT_EQ(o.Root()->child(0)->text(0).toStdString(), "Chairs");
    EXPECT_EQ(o.Root()->child(0)->childCount(), 0);
    expectReadable(o, "a category shown");
    // Opening must not ask or tell the author anything; the transcript is printed if it does.
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(Organiser, WithoutACurrentCategoryTheRootStaysSelected)
{
    FrmMoveItems& o = open();
    EXPECT_EQ(o.SelectedNode(), o.Root());
    // The selected node and the node whose items are listed are kept separately; at the start both
    // are the root.
    EXPECT_EQ(o.ShownNode, o.Root());
    EXPECT_EQ(o.windowTitle().toStdString(), "Kitchen World");
    EXPECT_FALSE(o.CmdDelRange->isEnabled());
    EXPECT_FALSE(o.cmdGotoProductAddEdit->isEnabled());
    EXPECT_EQ(o.Root()->text(0).toStdString(), "\\");
    // Lamps waits with its placeholder until it is opened.
    QTreeWidgetItem* shownLamps = node(o, key(lamps));
    ASSERT_EQ(shownLamps->childCount(), 1);
    EXPECT_EQ(shownLamps->child(0)->text(0).toStdString(), "Dummy");
    // The placeholder's key is D and the category's id, not its code, so it cannot be mistaken for
    // a category's key, which begins with R.
    EXPECT_EQ(FrmMoveItems::KeyOf(shownLamps->child(0)), "D" + std::to_string(lamps.id));
    expectReadable(o, "the root shown");

    // Opening it reads its children once, selects it and lists its items.
    shownLamps->setExpanded(true);
    // The count is 1 before and after, but the node is another: the placeholder has been replaced
    // by Desk, not joined by it.
    ASSERT_EQ(shownLamps->childCount(), 1);
    EXPECT_EQ(FrmMoveItems::KeyOf(shownLamps->child(0)), key(desk));
    EXPECT_EQ(o.ShownNode, shownLamps);
    EXPECT_EQ(o.windowTitle().toStdString(), "Kitchen World  :- Lamps");
}

TEST_F(Organiser, SortOrdersAndReloads)
{
    // By description the items come as B2, C3, A1, the same as in order of entry. The two sorts
    // are told apart by their texts: one lists descriptions, the other part numbers.
    item(desk.id, "B2", "alpha");
    item(desk.id, "C3", "beta");
    item(desk.id, "A1", "gamma");
    FrmMoveItems& o = openAtDesk();
    EXPECT_EQ(listTexts(o), (Names{"A1", "B2", "C3"}));
    o.OptShort->click();
    EXPECT_EQ(listTexts(o), (Names{"alpha", "beta", "gamma"}));
    expectReadable(o, "sorted by short description");
    o.OptEntryOrder->click();
    EXPECT_EQ(listTexts(o), (Names{"B2", "C3", "A1"}));

    // Clicking the category shown does not read it again; a sort option does.
    item(desk.id, "D4", "delta");
    o.TreeView1_NodeClick(o.ShownNode);
    EXPECT_EQ(o.ListView1->count(), 3);
    o.OptManuRef->click();
    EXPECT_EQ(listTexts(o), (Names{"A1", "B2", "C3", "D4"}));

    // A sort option on an empty list does nothing.
    QTreeWidgetItem* shownChairs = node(o, key(chairs));
    o.TreeView1_NodeClick(shownChairs);
    EXPECT_EQ(o.ListView1->count(), 0);
    // The item is in the database but not in the list, so a reload would show up as a count of 1.
    item(chairs.id, "E5", "epsilon");
    o.OptShort->click();
    EXPECT_EQ(o.ListView1->count(), 0);
    EXPECT_EQ(o.ShownNode, shownChairs);
}

TEST_F(Organiser, ItemPictures)
{
    // An item finds its material by its DbName with an M added: 00_3 leads to 00_3M. The yellow
    // row with AmbDifSpec 2 is entered first and must be passed over for the green one with 1.
    addRow("tblMaterial", {{"MaterialID", 7}, {"MaterialName", "00_3M"}});
    addRow("tblColour", {{"MaterialID", 7}, {"AmbDifSpec", 2}, {"Red", 250}, {"Green", 250}, {"Blue", 0}});
    addRow("tblColour", {{"MaterialID", 7}, {"AmbDifSpec", 1}, {"Red", 0}, {"Green", 160}, {"Blue", 0}});
    // Material 8 has no row in tblColour, so item 5 has a material but no colour to show.
    addRow("tblMaterial", {{"MaterialID", 8}, {"MaterialName", "00_5M"}});
    smallPicture(desk.path, "00_1.jpg", QColor(200, 0, 0));
    item(desk.id, "1 picture", "", "00_1");
    item(desk.id, "2 none", "", "00_2");
    item(desk.id, "3 colour", "", "00_3", 100);
    item(desk.id, "4 no material", "", "00_4", 100);
    item(desk.id, "5 no colour", "", "00_5", 100);
    // For an item of kind 100 the picture file is looked for with an m after the DbName, here
    // 00_6m.jpg.
    smallPicture(desk.path, "00_6m.jpg", QColor(0, 0, 200));
    item(desk.id, "6 material picture", "", "00_6", 100);
    // Two steps up from the directory of Desk; such a name must end at the placeholder and not at
    // a file elsewhere.
    item(desk.id, "7 climbs out", "", "..\\..\\00_1");
    FrmMoveItems& o = openAtDesk();
    ASSERT_EQ(o.ListView1->count(), 7);
    // The expected colour comes from the drawing itself, so the table follows a change there. At x
    // = 25 the mountain's outline lies at about y = 28, so the pixel (25, 25) is background grey.
    const QColor placeholder = PlaceholderPicture().toImage().pixelColor(25, 25);
    struct Row {
        const char* what;
        int picture;
        QColor centre;
    };
    // Number 1 is the placeholder, shared by the items without a picture. Further pictures are
    // numbered as they are met: items 1, 3 and 6 get 2, 3 and 4, which is why ImageList2 ends with
    // four.
    const Row rows[] = {
        {"its small picture", 2, QColor(200, 0, 0)},  {"no picture file", 1, placeholder},
        {"a colour swatch", 3, QColor(0, 160, 0)},    {"no material row", 1, placeholder},
        {"no colour row", 1, placeholder},            {"a material's picture", 4, QColor(0, 0, 200)},
        {"a name leading out", 1, placeholder},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(rows[i].what);
        const QListWidgetItem* entry = o.ListView1->item(i);
        EXPECT_EQ(entry->data(FrmMoveItems::ImageRole).toInt(), rows[i].picture);
        EXPECT_TRUE(near(centre(entry), rows[i].centre)) << centre(entry).name().toStdString();
    }
    EXPECT_EQ(o.ImageList2.size(), 4u);
    expectReadable(o, "items with pictures");

    // Colour 0 is black, not the absence of a colour; two opposite corners show that the fill
    // covers the whole picture.
    const QImage black = CreateColourPicture(50, 50, 0).toImage();
    EXPECT_EQ(black.size(), QSize(50, 50));
    EXPECT_EQ(black.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(black.pixelColor(49, 49), QColor(0, 0, 0));
}

TEST_F(Organiser, SizeAndDivider)
{
    FrmMoveItems& o = open();
    const int startWidth = o.width();
    const int startHeight = o.height();
    // Far too small a size is brought up to 1500 twips each way. The tolerance of 20 allows for
    // rounding to whole pixels.
    o.resize(10, 10);
    EXPECT_NEAR(o.WidthTwips(), 1500, 20);
    EXPECT_NEAR(o.HeightTwips(), 1500, 20);
    o.resize(startWidth, startHeight);
    expectReadable(o, "back at its size");

    const int W = o.WidthTwips();
    auto divider = [&] { return core::designTwips(*o.GrpDivider).left(); };
    const int start = divider();
    EXPECT_EQ(start, 3930);
    // Every side follows the divider.
    auto followed = [&] {
        return core::designTwips(*o.GrpListView).left() == divider() + 90 &&
               core::designTwips(*o.grpTreeView).width() == divider() - 15 &&
               core::designTwips(*o.grpListCmds).left() == divider() + 90;
    };

    // Dropped on a list-side button: moved by the distance to the drop point.
    const int buttonLeft = core::designTwips(*o.cmdDelItem).left();
    o.DividerDrop(*o.cmdDelItem, 100);
    EXPECT_EQ(divider(), start + 75 + buttonLeft + 100);
    EXPECT_TRUE(followed());
    // On the publishing-set box, or on the divider itself: it stays.
    const int before = divider();
    o.DividerDrop(*o.grpPublishSets, 50);
    o.DividerDrop(*o.cmbPublishSet, 50);
    o.DividerDrop(*o.GrpDivider, 30);
    EXPECT_EQ(divider(), before);
    // Within 800 twips of either edge: 800 twips from it.
    o.DividerDrop(*o.ListView1, core::designTwips(*o.ListView1).width() - 10);
    EXPECT_EQ(divider(), W - 800);
    EXPECT_TRUE(followed());
    o.DividerDrop(*o.TreeView1, 10);
    EXPECT_EQ(divider(), 800);
    EXPECT_TRUE(followed());

    // Narrowing the window past the divider takes the divider along.
    o.MoveDivider(W);
    o.resize(o.width() - 200, o.height());
    EXPECT_EQ(divider(), o.WidthTwips() - 800);

    // The author's drag: pressed on the divider, let go over the list.
    o.resize(startWidth, startHeight);
    o.MoveDivider(start - divider());
    // Both points are fixed on the screen before the press, so nothing that moves during the drag
    // can shift them.
    const QPoint grab = o.GrpDivider->mapToGlobal(QPoint(2, 100));
    const QPoint drop = o.ListView1->mapToGlobal(QPoint(40, 300));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 100), QPointF(grab), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(o.GrpDivider, &press);
    EXPECT_EQ(o.DragLastX, 0);
    // Qt sends the release to the widget that took the press, even with the pointer elsewhere. The
    // drop point is therefore given in the divider's coordinates, where it lies outside the
    // divider.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(o.GrpDivider->mapFromGlobal(drop)), QPointF(drop),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(o.GrpDivider, &release);
    EXPECT_GT(divider(), start + 300);
    EXPECT_TRUE(followed());
}

TEST_F(Organiser, PublishingSetsFromTheWindow)
{
    // Without its two tables the catalogue still opens, with the whole catalogue as the one
    // choice, and making the first set has to create them.
    db.execute(schema::dropText(schema::Table::tblPublishingSets));
    db.execute(schema::dropText(schema::Table::tblRangeXPubset));
    FrmMoveItems& o = open();
    ASSERT_EQ(o.cmbPublishSet->count(), 1);
    EXPECT_EQ(o.cmbPublishSet->itemText(0).toStdString(), "*** ALL ***");

    // A new set: an empty name and a name in use are refused, the dialog
    // stays; the set made is chosen when the organiser is back.
    whenModal<frmAddPublishingSet>([&](frmAddPublishingSet& d) {
        expectReadable(d, "naming a set");
        d.cmdDoSetCreate->click();
        EXPECT_TRUE(d.isVisible());
        d.txtPubSetName->setText("Garden");
        d.cmdDoSetCreate->click();
    });
    o.cmdAddPubSet->click();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Name of publication set required");
    EXPECT_EQ(prompter.lastMessage().title, "Add publication set");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(o.cmbPublishSet->currentText().toStdString(), "Garden");
    // The counter hands out its present value and then moves on: the set gets 1 and the counter
    // stands at 2.
    EXPECT_EQ(o.cmbPublishSet->currentData().toInt(), 1);
    EXPECT_EQ(schema::Params(db).intValue("PublishingSetNo"), 2);
    prompter.clear();
    whenModal<frmAddPublishingSet>([&](frmAddPublishingSet& d) {
        // GARDEN differs from the stored Garden in letter case alone, and still counts as in use.
        // Cancel is needed because the refusal leaves the dialog open.
        d.txtPubSetName->setText("GARDEN");
        d.cmdDoSetCreate->click();
        EXPECT_TRUE(d.isVisible());
        d.cmdCancel->click();
    });
    o.cmdAddPubSet->click();
    EXPECT_EQ(prompter.messageTexts(), (Names{"Name of publication set allready in use"}));
    EXPECT_EQ(o.cmbPublishSet->count(), 2);
    // An id no entry carries chooses the whole catalogue.
    o.FillPublishSetList(99);
    EXPECT_EQ(o.cmbPublishSet->currentIndex(), 0);
    o.FillPublishSetList(1);
    EXPECT_EQ(o.cmbPublishSet->currentIndex(), 1);

    // The set menu: on the root only the items with sub-categories.
    o.ShowBuildOptions(o.Root(), o.mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(o.mnuExcludeRange->isEnabled());
    EXPECT_FALSE(o.mnuIncludeRange->isEnabled());
    EXPECT_TRUE(o.mnuExcludeBranch->isEnabled());
    // The menu is closed and its action triggered directly, in place of a choice with the mouse.
    o.MnuBldOPts->hide();
    o.mnuExcludeBranch->trigger();
    // Three rows for Lamps, Desk and Chairs. The root takes part in the walk but gets no row, and
    // its picture stays 1 below.
    EXPECT_EQ(rows("SELECT * FROM tblRangeXPubset WHERE PubSetId = 1"), 3);
    QTreeWidgetItem* shownLamps = node(o, key(lamps));
    EXPECT_EQ(FrmMoveItems::ImageOf(shownLamps), 4);
    EXPECT_EQ(FrmMoveItems::SelectedImageOf(shownLamps), 5);
    EXPECT_EQ(FrmMoveItems::ImageOf(o.Root()), 1);
    expectReadable(o, "a set chosen");
    // The branch not read yet shows its exclusions when it opens.
    shownLamps->setExpanded(true);
    EXPECT_EQ(FrmMoveItems::ImageOf(node(o, key(desk))), 4);

    // Including one category only.
    o.ShowBuildOptions(node(o, key(desk)), o.mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(o.mnuIncludeRange->isEnabled());
    o.MnuBldOPts->hide();
    o.mnuIncludeRange->trigger();
    EXPECT_EQ(FrmMoveItems::ImageOf(node(o, key(desk))), 1);
    // One of the three rows is gone. Lamps keeps its own although Desk below it is back in the
    // set: a category's row does not depend on its parent's.
    EXPECT_EQ(rows("SELECT * FROM tblRangeXPubset WHERE PubSetId = 1"), 2);
    // The whole catalogue shows every category as in.
    o.cmbPublishSet->setCurrentIndex(0);
    // Switching the set changes the pictures and not the rows, so going back to Garden brings
    // picture 4 back.
    EXPECT_EQ(FrmMoveItems::ImageOf(shownLamps), 1);
    o.cmbPublishSet->setCurrentIndex(1);
    EXPECT_EQ(FrmMoveItems::ImageOf(shownLamps), 4);

    // Deleting the set, asked first.
    prompter.clear();
    // The answer No must leave the set in place, so the count is still 2 when the deletion is
    // asked for again.
    prompter.answerMessage(ui::Answer::No);
    o.cmdDelPubSet->click();
    EXPECT_EQ(o.cmbPublishSet->count(), 2);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Delete set :- \r\nGarden");
    EXPECT_EQ(prompter.lastMessage().style(), 292);
    EXPECT_EQ(prompter.lastMessage().title, "Publishing sets");
    prompter.answerMessage(ui::Answer::Yes);
    o.cmdDelPubSet->click();
    EXPECT_EQ(o.cmbPublishSet->count(), 1);
    EXPECT_EQ(o.cmbPublishSet->currentIndex(), 0);
    EXPECT_EQ(FrmMoveItems::ImageOf(shownLamps), 1);
    // The query has no condition on the set, so it also shows that no exclusion was left under
    // another id.
    EXPECT_EQ(rows("SELECT * FROM tblRangeXPubset"), 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Organiser, AddingACategory)
{
    FrmMoveItems& o = open();
    whenModal<FrmAddRange>([&](FrmAddRange& d) {
        expectReadable(d, "adding a category");
        struct Row {
            const char* name;
            const char* directory;
            const char* told;
        };
        // Each row breaks one rule, in the order AddRange checks them. Three spaces count as no
        // name, so the dialog trims before it checks; "lamps" clashes with the directory Lamps,
        // letter case aside.
        const Row rows[] = {
            {"   ", "Kitchens", "Category Name required"},
            {"Kitchen units", "a\\b", "Give a directory name only, without added sub-directories in the path"},
            {"Kitchen units", "..", "Give a directory name only, without added sub-directories in the path"},
            {"Kitchen units", "lamps", "Directory name already in use by another category"},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.directory);
            prompter.clear();
            d.TxtRangeName->setText(r.name);
            d.TxtRangeDir->setText(r.directory);
            d.CmdAddRange->click();
            EXPECT_EQ(prompter.messageTexts(), (Names{r.told}));
            EXPECT_TRUE(d.isVisible());
        }
        // A refusal must leave the typed text in the box, so the author corrects it and does not
        // start again.
        EXPECT_EQ(d.TxtRangeName->text().toStdString(), "Kitchen units");
        prompter.clear();
        d.TxtRangeDir->setText("Kitchens");
        // This one is accepted and closes the dialog, which lets the click on CmdAddNewRange
        // return.
        d.CmdAddRange->click();
    });
    o.CmdAddNewRange->click();
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
    EXPECT_TRUE(paths::isDirectory("C:\\Cat\\Kitchens"));
    // Lamps and Chairs came first at the top level, so the new category is the third and has the
    // code 03.
    QTreeWidgetItem* added = node(o, "R03");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->parent(), o.Root());
    EXPECT_EQ(added->text(0).toStdString(), "Kitchen units");
    // This mark makes the main window read its category boxes again when the organiser is left, as
    // the end of the test shows.
    EXPECT_TRUE(o.TreeChanged);

    // Under a category whose children are not read yet: they are read, the
    // new one among them.
    o.TreeView1_NodeClick(node(o, key(lamps)));
    o.SelectNode(node(o, key(lamps)));
    // Enter in the name box with no directory yet does not add; Enter in
    // the directory box with a name adds.
    whenModal<FrmAddRange>([&](FrmAddRange& d) {
        d.TxtRangeName->setText("Floor");
        press(*d.TxtRangeName, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        d.TxtRangeDir->setText("Floor");
        press(*d.TxtRangeDir, Qt::Key_Return);
    });
    o.CmdAddNewRange->click();
    QTreeWidgetItem* shownLamps = node(o, key(lamps));
    // Two children and not three: the placeholder is gone, and Floor was not added a second time
    // after the reading.
    ASSERT_EQ(shownLamps->childCount(), 2);
    EXPECT_EQ(shownLamps->child(0)->text(0).toStdString(), "Desk");
    EXPECT_EQ(shownLamps->child(1)->text(0).toStdString(), "Floor");
    EXPECT_TRUE(paths::isDirectory("C:\\Cat\\Lamps\\Floor"));

    // Back: the main window's boxes show the new tree.
    o.cmdExit->click();
    settle();
    EXPECT_TRUE(o.isHidden());
    EXPECT_FALSE(window().isHidden());
    EXPECT_EQ(texts(0), (Names{"Chairs", "Kitchen units", "Lamps"}));
}

TEST_F(Organiser, LeavingMakesTheSelectedCategoryCurrent)
{
    FrmMoveItems& o = open();
    // Without a change the main window's boxes are not refilled.
    add("Tables");
    node(o, key(lamps))->setExpanded(true);
    o.SelectNode(node(o, key(desk)));
    o.cmdExit->click();
    settle();
    EXPECT_FALSE(window().isHidden());
    // Going back gives up the exclusive hold on the database that the organiser had.
    EXPECT_FALSE(catDb().exclusive());
    EXPECT_EQ(categories::CurrentRange().CurrentRangeID, desk.id);
    EXPECT_EQ(texts(0), (Names{"Chairs", "Lamps"}));

    // The close box does what Back does; the root leaves the current
    // category as it was.
    window().cmdMoveItems->click();
    settle();
    ASSERT_TRUE(o.isVisible());
    // Opened again, the organiser starts at the category that leaving it made current.
    EXPECT_EQ(o.SelectedNode(), node(o, key(desk)));
    o.SelectNode(o.Root());
    // Delivered as the window system does, keeping it spontaneous.
    CloseBox box;
    // QCoreApplication::sendEvent would clear the spontaneous flag, so the event is handed over
    // directly. The cast is needed because event() is public in QObject but protected in QWidget.
    static_cast<QObject&>(o).event(&box);
    settle();
    // The event is refused, since the organiser hides itself and stays loaded; the same form
    // object is still there afterwards, with its tree emptied.
    EXPECT_FALSE(box.isAccepted());
    EXPECT_TRUE(o.isHidden());
    EXPECT_EQ(core::LoadedForm<FrmMoveItems>(), &o);
    EXPECT_FALSE(window().isHidden());
    EXPECT_EQ(categories::CurrentRange().CurrentRangeID, desk.id);
    EXPECT_EQ(o.Root(), nullptr);
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
}

TEST_F(Organiser, ListClicksAndSelectAll)
{
    item(desk.id, "A1", "a");
    item(desk.id, "B2", "b");
    FrmMoveItems& o = openAtDesk();
    // An item click followed by a list click sets the state to 2, the mark of a click on an item.
    // A list click without an item click before it puts the state back to 0.
    o.ListView1_ItemClick();
    o.ListView1_Click();
    EXPECT_EQ(o.ListClickState, 2);
    o.ListView1_Click();
    EXPECT_EQ(o.ListClickState, 0);
    // The text is the control character 1, which a keyboard sends with Ctrl+A.
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    QApplication::sendEvent(o.ListView1, &ctrlA);
    EXPECT_EQ(o.ListView1->selectedItems().size(), 2);
    expectReadable(o, "all items selected");
}

TEST_F(Organiser, HelpAndTheWayToTheItemEditor)
{
    const std::int32_t b2 = item(desk.id, "B2", "b");
    FrmMoveItems& o = open();
    o.cmdHelp->click();
    ASSERT_EQ(prompter.helpRequests().size(), 1u);
    EXPECT_EQ(prompter.lastHelp().context, 3515);

    // No new item on the root.
    o.cmdGotoProductAddEdit_Click();
    EXPECT_EQ(prompter.messageTexts(), (Names{"Select a Category to add items to"}));
    EXPECT_EQ(prompter.lastMessage().style(), 16);
    EXPECT_EQ(prompter.lastMessage().title, "Add item to category");
    EXPECT_TRUE(o.isVisible());

    // A double click on an item opens it, with its category current; the
    // item editor takes over from the hidden organiser.
    node(o, key(lamps))->setExpanded(true);
    o.TreeView1_NodeClick(node(o, key(desk)));
    o.SelectNode(node(o, key(desk)));
    o.ListView1->item(0)->setSelected(true);
    o.ListView1->setCurrentItem(o.ListView1->item(0));
    // No item click came before this double click, so it must not open anything although an item
    // is selected.
    o.ListView1_DblClick();
    EXPECT_TRUE(o.isVisible());
    // Now the two clicks come first, as they do with a mouse on an item, and the double click is
    // taken.
    o.ListView1_ItemClick();
    o.ListView1_Click();
    o.ListView1_DblClick();
    EXPECT_TRUE(o.isHidden());
    EXPECT_EQ(mainwindow::frmProductAddEdit::SelItem(), b2);
    EXPECT_EQ(categories::CurrentRange().CurrentRangeID, desk.id);
    EXPECT_FALSE(catDb().exclusive());
}

TEST_F(Organiser, DirectoryNameDialog)
{
    // The dialog takes its window title from this global, so it is set before the dialog is shown.
    core::globals().CatTitle = "Kitchen World";
    auto& d = core::Form<frmChangeDirName>();
    whenModal<frmChangeDirName>([&](frmChangeDirName& shownDialog) {
        expectReadable(shownDialog, "a directory name asked for");
        EXPECT_EQ(shownDialog.windowTitle().toStdString(), "Kitchen World");
        // One name for each refusal: blanks only, a separator, dots only, and a space inside the
        // name. Each must leave the dialog open and show one message, four in total.
        for (const char* name : {"  ", "a/b", "...", "desk lamps"}) {
            shownDialog.txtSourceDirName->setText(name);
            shownDialog.cmdOK->click();
            EXPECT_TRUE(shownDialog.isVisible()) << name;
        }
        // The blanks around the name are trimmed before the checks, so the caller reads "Desk_2".
        shownDialog.txtSourceDirName->setText(" Desk_2 ");
        shownDialog.cmdOK->click();
    });
    d.ShowModal(nullptr);
    // 0 means that a name was accepted; the close box gives -1 below, and the caller has to look
    // at this before it uses the name.
    EXPECT_EQ(d.FrmCancel, 0);
    EXPECT_EQ(d.txtSourceDirName->text().toStdString(), "Desk_2");
    ASSERT_EQ(prompter.messages().size(), 4u) << prompter.transcript();
    EXPECT_EQ(prompter.messages()[0].text, "Directory name required");
    EXPECT_EQ(prompter.messages()[0].title, "Change directory name");
    EXPECT_EQ(prompter.messages()[1].text,
              "Give a directory name only, without added sub-directories in the path");
    EXPECT_EQ(prompter.messages()[2].text, prompter.messages()[1].text);

    // The close box abandons the move.
    whenModal<frmChangeDirName>([](frmChangeDirName& shownDialog) {
        shownDialog.txtSourceDirName->setText("Desk_3");
        shownDialog.close();
    });
    d.ShowModal(nullptr);
    EXPECT_EQ(d.FrmCancel, -1);
}

TEST_F(Organiser, RemovingABranch)
{
    QTreeWidget tree;
    // The branch has two children below top and two more below the first of them. Items made with
    // a parent belong to the tree.
    auto* top = new QTreeWidgetItem(&tree);
    auto* child = new QTreeWidgetItem(top);
    new QTreeWidgetItem(child);
    new QTreeWidgetItem(child);
    new QTreeWidgetItem(top);
    // With false the node itself stays and loses what is below it; with true the node goes too.
    RemoveTreeBranch(tree, top, false);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(top->childCount(), 0);
    // Gives top a child and a grandchild again, so the second call also has a branch to take down.
    new QTreeWidgetItem(new QTreeWidgetItem(top));
    RemoveTreeBranch(tree, top, true);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

// ---- moves and deletes

class OrganiserMoves : public Organiser {
protected:
    void SetUp() override
    {
        Organiser::SetUp();
        // Starts at 2 so that a test can tell the cases apart: a move or delete that was carried
        // out sets 0, a refused one leaves 2.
        schema::Params(db).write(schema::params::SeekmillState, 2);
    }
    void TearDown() override
    {
        // The worker window holds a pointer to its owner, so it goes before the organiser is
        // unloaded.
        core::UnloadForm<FrmMoveDelReports>();
        Organiser::TearDown();
    }
    // Five items A1..A5 in Desk.
    std::vector<std::int32_t> fiveInDesk()
    {
        // The part numbers rise with the order of entry, so in the list's first order row 0 is A1
        // and row 4 is A5.
        std::vector<std::int32_t> ids;
        for (int i = 1; i <= 5; ++i)
            ids.push_back(item(desk.id, "A" + std::to_string(i), "item " + std::to_string(i)));
        return ids;
    }
    static void select(FrmMoveItems& o, std::initializer_list<int> rows)
    {
        // Cleared first, so that the rows given are the whole selection.
        o.ListView1->clearSelection();
        for (int r : rows)
            o.ListView1->item(r)->setSelected(true);
    }
    static std::vector<bool> selection(const FrmMoveItems& o)
    {
        std::vector<bool> out;
        for (int i = 0; i < o.ListView1->count(); ++i)
            out.push_back(o.ListView1->item(i)->isSelected());
        return out;
    }
    // Counts in the database, so it can disagree with the list when the window was not brought up
    // to date.
    int itemsIn(std::int32_t rangeId) { return rows("SELECT * FROM tblProduct WHERE RangeID = ?", {rangeId}); }
    static void ctrlKey(QWidget& control, int k)
    {
        QKeyEvent event(QEvent::KeyPress, k, Qt::ControlModifier);
        QApplication::sendEvent(&control, &event);
    }
    static void deleteKey(QWidget& control)
    {
        // The organiser acts on Delete when the key is let go, unlike the Ctrl keys above, which
        // act on the press.
        QKeyEvent event(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(&control, &event);
    }
    // A drag over and a drop at the centre of a node, as the window system
    // delivers them.
    static void dropOn(FrmMoveItems& o, QTreeWidgetItem* target, const QString& data)
    {
        // The three events keep a pointer to this object, so it has to outlive them.
        QMimeData mime;
        mime.setText(data);
        // The rectangle is in the coordinates of the viewport, which is also where an item view
        // receives its drag events.
        const QPoint at = o.TreeView1->visualItemRect(target).center();
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(o.TreeView1->viewport(), &enter);
        QDragMoveEvent over(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(o.TreeView1->viewport(), &over);
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(o.TreeView1->viewport(), &drop);
        // No real drag is running that could end by itself, so its end is reported by hand.
        o.OLECompleteDrag();
    }
};

TEST_F(OrganiserMoves, DeletingItemsAsksAndReadsTheListAgain)
{
    fiveInDesk();
    FrmMoveItems& o = openAtDesk();
    // Rows 1 and 3 are A2 and A4, which leaves A1, A3 and A5 once the deletion is agreed to.
    select(o, {1, 3});
    prompter.answerMessage(ui::Answer::No);
    o.cmdDelItem->click();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text,
              "Delete the 2 selected items\r\n\r\nFrom\r\n   \\Lamps\\Desk\r\n\r\nNOTE, they cannot be restored later");
    EXPECT_EQ(prompter.lastMessage().title, "Item Deletes");
    EXPECT_EQ(prompter.lastMessage().style(), 276);
    EXPECT_EQ(itemsIn(desk.id), 5);
    EXPECT_EQ(seekmillState(), 2);

    prompter.answerMessage(ui::Answer::Yes);
    // The Delete key now does what the button did before, and nothing but the answer differs.
    deleteKey(*o.ListView1);
    EXPECT_EQ(listTexts(o), (Names{"A1", "A3", "A5"}));
    EXPECT_EQ(itemsIn(desk.id), 3);
    // The deletion changed the catalogue, so the state drops from 2 to 0; after the answer No it
    // was still 2.
    EXPECT_EQ(seekmillState(), 0);
    EXPECT_TRUE(core::Form<FrmMoveDelReports>().isHidden());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(OrganiserMoves, DeletingEveryCategory)
{
    item(desk.id, "A1", "one");
    item(chairs.id, "B1", "two");
    FrmMoveItems& o = open();
    // With the root selected, Delete means the whole catalogue and not one category.
    ASSERT_EQ(o.SelectedNode(), o.Root());
    prompter.answerMessage(ui::Answer::No);
    deleteKey(*o.TreeView1);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Delete all categories and items in the catalogue");
    EXPECT_EQ(prompter.lastMessage().title, "Delete Categories");
    EXPECT_EQ(prompter.lastMessage().style(), 276);
    EXPECT_EQ(rows("SELECT * FROM tblSubRange"), 3);
    EXPECT_EQ(seekmillState(), 2);

    prompter.answerMessage(ui::Answer::Yes);
    deleteKey(*o.TreeView1);
    EXPECT_EQ(rows("SELECT * FROM tblSubRange"), 0);
    EXPECT_EQ(rows("SELECT * FROM tblProduct"), 0);
    EXPECT_EQ(seekmillState(), 0);
    // The tree keeps an empty root, although the categories, the items and the directories are
    // gone.
    ASSERT_NE(o.Root(), nullptr);
    EXPECT_EQ(o.Root()->childCount(), 0);
    EXPECT_FALSE(paths::exists(lamps.path));
    EXPECT_TRUE(o.TreeChanged);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(OrganiserMoves, RefusalsAndMovesThatDoNothing)
{
    fiveInDesk();
    FrmMoveItems& o = openAtDesk();
    QTreeWidgetItem* shownLamps = node(o, key(lamps));
    QTreeWidgetItem* shownDesk = node(o, key(desk));
    // The first argument is the node to move, the second its new parent. Putting Lamps below its
    // own child Desk would close a circle in the tree.
    o.MoveCategoryNode(o.Root(), shownDesk);
    o.MoveCategoryNode(shownLamps, shownDesk);
    EXPECT_EQ(prompter.messageTexts(), (Names{"Can't Move the root node", "Can't move category to one of its children"}));
    EXPECT_EQ(prompter.lastMessage().title, "Move Categories");
    EXPECT_EQ(prompter.lastMessage().style(), 16);
    prompter.clear();

    // A category dropped on its parent or itself, items dropped on the root
    // or on the category shown, Ctrl+V with nothing cut.
    const auto mouseDown = [&](QTreeWidgetItem* n) {
        const QPoint at = o.TreeView1->visualItemRect(n).center();
        // The handler expects twips, so the pixel position is multiplied by the twips per pixel
        // and divided by the window's scale.
        const auto twips = [](int pixels) { return qRound(pixels * ui::TwipsPerPixel / ui::windowScale()); };
        o.TreeView1_MouseDown(Qt::LeftButton, twips(at.x()), twips(at.y()));
        ASSERT_EQ(o.DragNode, n);
    };
    mouseDown(shownDesk);
    // Lamps is already the parent of Desk, so this drop would change nothing and must not even
    // ask.
    dropOn(o, shownLamps, o.TreeView1_OLEStartDrag());
    dropOn(o, shownDesk, o.TreeView1_OLEStartDrag());
    select(o, {0, 1});
    dropOn(o, o.Root(), FrmMoveItems::ListView1_OLEStartDrag());
    dropOn(o, shownDesk, FrmMoveItems::ListView1_OLEStartDrag());
    ctrlKey(*o.TreeView1, Qt::Key_V);
    ctrlKey(*o.ListView1, Qt::Key_V);
    // The root cannot be dragged.
    mouseDown(o.Root());
    // Empty drag data is how the organiser says that there is nothing to drag.
    EXPECT_TRUE(o.TreeView1_OLEStartDrag().isEmpty());

    // No answer was queued for this part, so a question would be recorded here.
    EXPECT_EQ(prompter.calls().size(), 0u) << prompter.transcript();
    EXPECT_EQ(itemsIn(desk.id), 5);
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = ?", {desk.id}, "Structure"), desk.code);
    EXPECT_EQ(o.DropHighlight(), nullptr);
    EXPECT_EQ(seekmillState(), 2);
}

TEST_F(OrganiserMoves, CutThreeItemsAndPasteThemInTheTree)
{
    const std::vector<std::int32_t> ids = fiveInDesk();
    item(chairs.id, "C1", "chair");
    FrmMoveItems& o = openAtDesk();
    select(o, {0, 2, 4});
    ctrlKey(*o.ListView1, Qt::Key_X);
    // The index of the last item cut: three items are numbered 0 to 2.
    EXPECT_EQ(o.CutItemLast, 2);
    QTreeWidgetItem* shownChairs = node(o, key(chairs));
    // The list now shows Chairs and no longer holds the cut items, so the paste has to work from
    // what was remembered at the cut.
    o.TreeView1->setCurrentItem(shownChairs);
    ASSERT_EQ(o.ShownNode, shownChairs);
    prompter.answerMessage(ui::Answer::Yes);
    ctrlKey(*o.TreeView1, Qt::Key_V);

    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text,
              "Move the 3 selected items\r\nFrom\r\n   \\Lamps\\Desk\r\nTo\r\n   \\Chairs");
    EXPECT_EQ(prompter.lastMessage().title, "Item Moves");
    EXPECT_EQ(prompter.lastMessage().style(), 292);
    // The moved items are added after C1 in the order they were cut. Sorted by part number, C1
    // would come last.
    EXPECT_EQ(listTexts(o), (Names{"C1", "A1", "A3", "A5"}));
    EXPECT_EQ(itemsIn(chairs.id), 4);
    EXPECT_EQ(itemsIn(desk.id), 2);
    EXPECT_EQ(o.CutItemsNode, nullptr);
    EXPECT_EQ(seekmillState(), 0);
    // A second Ctrl+V pastes nothing.
    ctrlKey(*o.TreeView1, Qt::Key_V);
    EXPECT_EQ(prompter.messages().size(), 1u);
}

TEST_F(OrganiserMoves, CancelFinishesTheCurrentItemOnly)
{
    fiveInDesk();
    FrmMoveItems& o = openAtDesk();
    select(o, {0, 1, 2, 3, 4});
    FrmMoveDelReports& w = core::Form<FrmMoveDelReports>();
    bool seen = false;
    // The author presses Cancel while the first item is being finished.
    QObject::connect(o.ListView1->model(), &QAbstractItemModel::rowsRemoved, &w, [&] {
        if (seen)
            return;
        seen = true;
        expectReadable(w, "moving items");
        EXPECT_EQ(w.lblAction->text().toStdString(), "Moving Item");
        // The click is put off to the next turn of the event loop, so it does not run inside the
        // list's own removal of the row.
        QTimer::singleShot(0, w.cmdCancel, [&w] { w.cmdCancel->click(); });
    });
    prompter.answerMessage(ui::Answer::Yes);
    dropOn(o, node(o, key(chairs)), FrmMoveItems::ListView1_OLEStartDrag());

    EXPECT_EQ(itemsIn(chairs.id), 1);
    EXPECT_EQ(listTexts(o), (Names{"A2", "A3", "A4", "A5"}));
    // One item was moved and four remain. A2, the next in line, has lost its selection, while A3
    // to A5 keep theirs and could be moved by asking again.
    EXPECT_EQ(selection(o), (std::vector<bool>{false, true, true, true}));
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(OrganiserMoves, ComponentChoicesGiveTheLongerQuestion)
{
    const std::int32_t material = item(desk.id, "M1", "material", "00_M", 100);
    const std::int32_t plain = item(desk.id, "P1", "plain", "00_P", 1);
    // The choice refers to Lamps, the parent of Desk, and moving to Chairs takes the item out from
    // below it.
    addRow("tblOptions", {{"ProductID", material}, {"ComponentID", 1}, {"RangeID", lamps.id}});
    FrmMoveItems& o = openAtDesk();
    QTreeWidgetItem* shownChairs = node(o, key(chairs));

    select(o, {0});  // the material item alone: no warning
    prompter.answerMessage(ui::Answer::No);
    o.MoveSelectedItems(o.ShownNode, shownChairs, false);
    EXPECT_EQ(prompter.lastMessage().text, "Move the 1 selected items\r\nFrom\r\n   \\Lamps\\Desk\r\nTo\r\n   \\Chairs");

    // The second item is of kind 1, and with a choice of its own it is enough to bring the warning
    // for the whole selection.
    addRow("tblOptions", {{"ProductID", plain}, {"ComponentID", 1}, {"RangeID", lamps.id}});
    select(o, {0, 1});
    prompter.answerMessage(ui::Answer::Yes);
    o.MoveSelectedItems(o.ShownNode, shownChairs, false);
    EXPECT_EQ(prompter.messages()[1].text,
              "Move the 2 selected items\r\nFrom\r\n   \\Lamps\\Desk\r\nTo\r\n   \\Chairs\r\n\r\nSome items have "
              "components defined against them\r\nThese definitions will be deleted by the move\r\nContinue with the "
              "move?");
    // The agreed removal takes the component item's choices of Lamps.
    EXPECT_EQ(rows("SELECT * FROM tblOptions WHERE ProductID = ?", {plain}), 0);
    EXPECT_EQ(rows("SELECT * FROM tblOptions WHERE ProductID = ?", {material}), 1);
    EXPECT_EQ(itemsIn(chairs.id), 2);
    EXPECT_EQ(o.ListView1->count(), 0);
}

TEST_F(OrganiserMoves, ACategoryDroppedOnAnotherMovesWithItsBranch)
{
    item(desk.id, "A1", "one");
    FrmMoveItems& o = openAtDesk();
    QTreeWidgetItem* shownChairs = node(o, key(chairs));
    // Set directly, in place of the mouse press that would choose the node to drag.
    o.DragNode = node(o, key(desk));
    prompter.answerMessage(ui::Answer::Yes);
    dropOn(o, shownChairs, o.TreeView1_OLEStartDrag());

    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text,
              "Move Category \r\n    Desk\r\nFROM\r\n    \\Lamps\\\r\nTO\r\n    \\Chairs\\");
    EXPECT_EQ(prompter.lastMessage().title, "Move a category");
    EXPECT_EQ(prompter.lastMessage().style(), 36);
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = ?", {desk.id}, "ParentID"),
              std::to_string(chairs.id));
    EXPECT_TRUE(paths::isDirectory(chairs.path + "\\Desk"));
    // Chairs was collapsed: it waits with a placeholder; opening it shows
    // Desk, its new child.
    shownChairs = node(o, key(chairs));
    ASSERT_EQ(shownChairs->childCount(), 1);
    EXPECT_TRUE(FrmMoveItems::KeyOf(shownChairs->child(0)).starts_with("D"));
    shownChairs->setExpanded(true);
    ASSERT_EQ(shownChairs->childCount(), 1);
    EXPECT_EQ(shownChairs->child(0)->text(0).toStdString(), "Desk");
    // Desk was its one child, so Lamps is left without even a placeholder.
    EXPECT_EQ(node(o, key(lamps))->childCount(), 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(OrganiserMoves, TheWorkerWindow)
{
    FrmMoveDelReports& w = core::Form<FrmMoveDelReports>();
    w.lblAction->setText("Deleting Category");
    w.textID->setText("Lamps");
    w.LblProdName->setText("Desk lamp");
    w.LblTrace->setText("deleteing keywords");
    w.show();
    expectReadable(w, "deleting a category");
    w.grab().save("/tmp/org45-frmmovedelreports.png");
    w.hide();
    // Nothing left to hand over ends the run at once.
    w.Action = 1;
    // An owner with nothing to hand over: it counts the request and sets DoCancel to -1, which
    // ends the run.
    struct NoItems : MoveDelOwner {
        FrmMoveDelReports* w;
        int asked = 0;
        void GetNextSelItem() override { ++asked; w->DoCancel = -1; }
        void SetMoveResult(int) override {}
        void UpDateForRangeMove(std::int32_t, std::int32_t) override {}
    } owner;
    owner.w = &w;
    w.Owner = &owner;
    // Returns without a click on Cancel. The count of 1 shows that the window asked once and did
    // not go on asking.
    w.ShowModal(nullptr);
    EXPECT_EQ(owner.asked, 1);
    EXPECT_TRUE(w.isHidden());
}

TEST_F(OrganiserMoves, AFailedItemStaysInTheListDeselected)
{
    item(desk.id, "A1", "first", "00_1");
    item(desk.id, "A2", "second", "00_2");
    paths::createDirectories(desk.path + "\\Large");
    // The content is no picture; the move renames the file and does not need to read it.
    paths::writeFileAtomically(desk.path + "\\Large\\00_2.jpg", "x");
    // A directory with the file's name at the target makes the rename fail for the second item,
    // while the first has no file and moves freely.
    paths::createDirectories(chairs.path + "\\Large\\00_2.jpg");  // in the way
    FrmMoveItems& o = openAtDesk();
    select(o, {0, 1});
    // Yes agrees to the move, and OK closes the message about the item that failed.
    prompter.answerMessages({ui::Answer::Yes, ui::Answer::OK});
    dropOn(o, node(o, key(chairs)), FrmMoveItems::ListView1_OLEStartDrag());

    EXPECT_EQ(prompter.messages().back().text,
              "Failed to rename File for item\r\nProbably due to a sharing violation\r\nMove Cancelled for second");
    // The failure stops neither the run nor the first item's move. A2 keeps its row, its file and
    // its category.
    EXPECT_EQ(listTexts(o), (Names{"A2"}));
    EXPECT_EQ(selection(o), (std::vector<bool>{false}));
    EXPECT_TRUE(paths::isFile(desk.path + "\\Large\\00_2.jpg"));
    EXPECT_EQ(itemsIn(chairs.id), 1);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(OrganiserMoves, DraggingOverTheTree)
{
    // Forty more categories make the tree longer than its view, so that there is something to
    // scroll.
    for (int i = 0; i < 40; ++i)
        add("Room " + std::to_string(i));
    FrmMoveItems& o = open();
    const auto twips = [](int pixels) { return qRound(pixels * ui::TwipsPerPixel / ui::windowScale()); };
    QWidget* view = o.TreeView1->viewport();
    const int width = twips(view->width());
    const int height = twips(view->height());
    QTreeWidgetItem* shownChairs = node(o, key(chairs));
    const QRect row = o.TreeView1->visualItemRect(shownChairs);
    // Right of the node's text, on its row: the node.
    EXPECT_TRUE(o.TreeView1_OLEDragOver(width - 300, twips(row.center().y())));
    EXPECT_EQ(o.DropHighlight(), shownChairs);

    // Near the bottom: one line down per drag-over; near the top: back up.
    QScrollBar* bar = o.TreeView1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 2);
    const int before = bar->value();
    o.TreeView1_OLEDragOver(500, height - 100);
    o.TreeView1_OLEDragOver(500, height - 100);
    // Two drag-overs near the bottom move down two steps; the one near the top then takes one
    // back, which leaves one step from the start.
    EXPECT_EQ(bar->value(), before + 2 * bar->singleStep());
    o.TreeView1_OLEDragOver(500, 50);
    EXPECT_EQ(bar->value(), before + bar->singleStep());
    o.OLECompleteDrag();
    EXPECT_EQ(o.DropHighlight(), nullptr);
}

TEST_F(OrganiserMoves, ADirectoryClashAsksForAnotherName)
{
    // Chairs has a child Stool whose directory is called Desk.
    const Added stool = add("Stool", &chairs);
    // The directory is renamed on disk here and its location record below, so that disk and
    // database agree on the clash.
    paths::renamePath(stool.path, chairs.path + "\\Desk");
    {
        auto rs = db.openRecordset("SELECT * FROM tblRangeLocation WHERE LocationID = ?",
                                   {dao::Value(std::stoi(field("SELECT * FROM tblSubRange WHERE RangeID = ?",
                                                               {stool.id}, "LocationID")))});
        rs.edit();
        rs.setField("Path", chairs.path + "\\Desk");
        rs.update();
    }
    FrmMoveItems& o = openAtDesk();
    // This dialog opens while the worker window is already modal, so it has to be waited for as a
    // nested one.
    whenNestedModal<frmChangeDirName>([](frmChangeDirName& d) {
        EXPECT_EQ(d.TxtDestCatName->text().toStdString(), "Stool");
        EXPECT_EQ(d.txtDestDirName->text().toStdString(), "Desk");
        EXPECT_EQ(d.TxtSourceCatName->text().toStdString(), "Desk");
        d.txtSourceDirName->setText("Writing_desk");
        d.cmdOK->click();
        // A name refused here would leave the dialog open and the test hanging, so the failure is
        // recorded and the dialog cancelled.
        if (d.isVisible()) {
            ADD_FAILURE() << "the new name was refused";
            d.cmdCancel->click();
        }
    });
    prompter.answerMessage(ui::Answer::Yes);
    o.MoveCategoryNode(node(o, key(desk)), node(o, key(chairs)));

    EXPECT_TRUE(paths::isDirectory(chairs.path + "\\Writing_desk"));
    EXPECT_FALSE(paths::exists(desk.path));
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = ?", {desk.id}, "ParentID"), std::to_string(chairs.id));
    // Back at 0 once the run is over, and the worker window is hidden although another dialog came
    // up in between.
    EXPECT_EQ(core::Form<FrmMoveDelReports>().SkipActivate, 0);
    EXPECT_TRUE(core::Form<FrmMoveDelReports>().isHidden());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::organiser
