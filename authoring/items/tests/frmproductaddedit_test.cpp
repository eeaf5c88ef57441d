// The item editor window, offscreen, with the scripted Prompter.

#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/frmmemoaddeditselect.h"
#include "authoring/items/movieplayer.h"

#include <array>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaPlayer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/categories/frmcopyright.h"
#include "authoring/categories/frmdates.h"
#include "authoring/core/forms.h"
#include "authoring/core/listfill.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/items/tests/itemcatalogue.h"
#include "authoring/items/tests/itemeditorfixture.h"
#include "authoring/items/tests/mediachecks.h"
#include "authoring/items/tests/categoryrowheld.h"
#include "authoring/items/tests/moviefixture.h"
#include "authoring/items/tests/whenmodal.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/units.h"

namespace orv::items {
namespace {

using testing::whenModal;

using testing::ItemEditor;
using testing::MainWindowStandIn;

// Sizes are compared through windowPixels(), so the test does not depend on the pixel size of a
// twip, of which there are 1440 to an inch.
TEST_F(ItemEditor, LoadedSizesInTwips)
{
    frmProductAddEdit& w = editor();
    EXPECT_EQ(w.height(), ui::windowPixels(10290));
    EXPECT_EQ(w.width(), ui::windowPixels(12255));
    EXPECT_TRUE(w.grpImageChecks->isHidden());
    // The wide state adds 585 twips, 12840 against 12255, and NormalWidth() must take exactly that
    // away again.
    w.CheckWidth();
    EXPECT_EQ(w.width(), ui::windowPixels(12840));
    w.NormalWidth();
    EXPECT_EQ(w.width(), ui::windowPixels(12255));
}

// The names are added out of order and in mixed case. The expected list ignores case: "bulb" comes
// before "Candle", where a plain byte comparison would put all capitals first.
TEST_F(ItemEditor, FullSetUpListsItemsAndCorrectsTheCount)
{
    for (const char* name : {"desk lamp", "Arc lamp", "bulb", "Candle", "ceiling light"})
        item(lamps, name);
    const std::int32_t other = category("Chairs", "0B");
    const std::int32_t chair = item(other, "Chair");
    frmProductAddEdit& w = editor();
    // The requested item belongs to another category, so it is not in the list: no row is selected
    // and the request is reset to 0.
    w.SelItem = chair;
    w.Form_Activate();
    EXPECT_EQ(listed(*w.lstProductID),
              (std::vector<std::string>{"Arc lamp", "bulb", "Candle", "ceiling light", "desk lamp"}));
    // The stored count must match the five lamps; the chair in the other category is not counted.
    EXPECT_EQ(field("SELECT ProductCount FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps)}, "ProductCount"),
              "5");
    EXPECT_EQ(w.lstProductID->currentRow(), -1);
    EXPECT_EQ(w.SelItem, 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The item's attachment buttons run the routines at the item level: the
// lists follow the item, a description is saved, a download whose file has
// vanished still goes with its row, and a document loses only its link.
TEST_F(ItemEditor, AttachmentButtonsWorkOnTheSelectedItem)
{
    core::appState().CurrentCatalogue.CatDrive = "C";
    core::appState().CurrentCatalogue.CatDir = "Cat";
    const std::int32_t lamp = item(lamps, "desk lamp");
    addRow("tblDownloadFiles", {{"FileNo", 5}, {"FileName", "lamp.zip"}, {"Description", "lamp.zip"}});
    addRow("tblProductDownloads", {{"FileNo", 5}, {"ProductID", lamp}});
    addRow("tblDocument", {{"DocID", 2}, {"FileName", "lamp.htm"}});
    addRow("tblDocumentRef", {{"DocID", 2}, {"ProductID", lamp}, {"DocType", 1}});
    frmProductAddEdit& w = editor();
    w.Form_Activate();
    // SelSkip is raised just for the change of row. The test then sets CurrProdID and fills both
    // lists itself, so the buttons start from a known item.
    w.SelSkip = true;
    w.lstProductID->setCurrentRow(0);
    w.SelSkip = false;
    w.CurrProdID = lamp;
    FillProductDocuments(db, w);
    FillProductDownloads(db, w);
    ASSERT_EQ(w.cmbDocuments->count(), 1);
    EXPECT_TRUE(w.cmdDelSpec->isEnabled());
    EXPECT_TRUE(w.cmdViewProdDoc->isEnabled());
    ASSERT_EQ(w.cmbDownLoadList->count(), 1);
    EXPECT_EQ(w.txtDownLoadDescription->text(), "lamp.zip");
    EXPECT_TRUE(w.cmdDeleteDownload->isEnabled());

    typeAtEnd(*w.txtDownLoadDescription, " manual");
    // textEdited is the signal Qt uses for typing by the user. It is sent here with the text now
    // in the box, so the Update button reacts as it would to the author.
    emit w.txtDownLoadDescription->textEdited(w.txtDownLoadDescription->text());
    ASSERT_TRUE(w.cmdUpdateDownloadDescription->isEnabled());
    w.cmdUpdateDownloadDescription->click();
    EXPECT_EQ(field("SELECT Description FROM tblDownloadFiles", {}, "Description"), "lamp.zip manual");
    EXPECT_FALSE(w.cmdCancelDownloadDescription->isEnabled());

    w.cmdDeleteDownload->click();
    EXPECT_EQ(w.cmbDownLoadList->count(), 0);
    EXPECT_FALSE(w.cmdDeleteDownload->isEnabled());
    EXPECT_EQ(rows("SELECT * FROM tblDownloadFiles"), 0);

    w.cmdDelSpec->click();
    EXPECT_EQ(w.cmbDocuments->count(), 0);
    EXPECT_FALSE(w.cmdViewProdDoc->isEnabled());
    EXPECT_EQ(rows("SELECT * FROM tblDocumentRef"), 0);
    EXPECT_EQ(rows("SELECT * FROM tblDocument"), 1);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The notes button shows the notes window modally, owned by the editor.
TEST_F(ItemEditor, NotesButtonShowsTheNotesWindowOverTheEditor)
{
    frmProductAddEdit& w = editor();
    bool seen = false;
    // Registered before the click, because the click does not return until the modal window has
    // closed.
    whenModal<frmMemoAddEditSelect>([&](frmMemoAddEditSelect& notes) {
        seen = true;
        EXPECT_EQ(notes.windowTitle(), "Notes for Item");
        EXPECT_EQ(notes.parentWidget(), &w);
        notes.cmdExit->click();
    });
    // Enabled by hand, since click() on a disabled button does nothing and the callback would
    // never run.
    w.cmdNotes->setEnabled(true);
    w.cmdNotes->click();
    // Without this check the test would pass even if no window had opened, as the other checks sit
    // inside the callback.
    EXPECT_TRUE(seen);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Three cases: no kind chosen gives topic 3520, kind 1 gives 5200, and kind 4 opens no help, so
// the count stays at 2.
TEST_F(ItemEditor, HelpContextFollowsTheKind)
{
    frmProductAddEdit& w = editor();
    w.cmdHelp1->click();
    ASSERT_EQ(prompter.helpRequests().size(), 1u);
    EXPECT_EQ(prompter.lastHelp().context, 3520);
    // The list is searched by the kind number stored with each entry, because a row's position
    // need not equal its kind.
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 1));
    w.cmdHelp1->click();
    EXPECT_EQ(prompter.lastHelp().context, 5200);
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 4));
    w.cmdHelp1->click();
    EXPECT_EQ(prompter.helpRequests().size(), 2u);
}

TEST_F(ItemEditor, KindsSetTheirPages)
{
    frmProductAddEdit& w = editor();
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 1));
    EXPECT_EQ(w.TypeSel, 1);
    EXPECT_FALSE(w.grp3dproduct->isHidden());
    EXPECT_TRUE(w.grpMovies->isHidden());
    EXPECT_TRUE(w.cmdBatch->isEnabled());
    // Called directly instead of through the list, so the pages are checked apart from the list's
    // own handler.
    w.SwitchItemKind(db, 7);
    EXPECT_EQ(w.TypeSel, 7);
    EXPECT_TRUE(w.grp3dproduct->isHidden());
    EXPECT_FALSE(w.grpMovies->isHidden());
    EXPECT_FALSE(w.cmdBatch->isEnabled());
    EXPECT_EQ(w.KeywordCaption, "Kitchen World");

    // A kind the kinds table lacks changes no page.
    w.SwitchItemKind(db, 42);
    EXPECT_FALSE(w.grpMovies->isHidden());
    EXPECT_EQ(w.TypeSel, 7);

    // The batch page: picking kind 7 there is refused and the list drops
    // down again; the page stays.
    int popups = 0;
    // The hook counts the requests to drop the list down. Changing to the batch page makes none;
    // the refused kind 7 makes one.
    w.cmbKindSelect->onShowPopup = [&] { ++popups; };
    w.SwitchItemKind(db, 99);
    EXPECT_FALSE(w.grpBatch->isHidden());
    EXPECT_EQ(popups, 0);
    // Kind 1 is accepted on the batch page without a message, so the refusal below belongs to kind
    // 7 and not to any choice made there.
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 1));
    EXPECT_TRUE(prompter.messages().empty());
    // The message appears while setCurrentIndex() is running, so its answer has to be ready
    // beforehand.
    prompter.answerMessage(ui::Answer::OK);
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 7));
    EXPECT_FALSE(w.grpBatch->isHidden());
    EXPECT_TRUE(w.grp3dproduct->isHidden());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Batch input not available for movie type");
    EXPECT_EQ(prompter.lastMessage().title, "Batch input");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(popups, 1);
    w.cmbKindSelect->hidePopup();
}

TEST_F(ItemEditor, ExitAsksAboutChangesAndHidesNeverDestroys)
{
    // Exit hands over to the main window, so that window is requested first and the calls it
    // records are checked at the end.
    core::MainWindow();
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
    // ProductChanged is what makes Exit ask. entry gets a value other than 0 so that its reset can
    // be seen.
    w.ProductChanged = true;
    w.entry = 3;
    prompter.answerMessage(ui::Answer::Cancel);
    w.CmdExit->click();
    EXPECT_TRUE(w.isVisible());
    const ui::MessageRequest& asked = prompter.lastMessage();
    EXPECT_EQ(asked.text, "Save Changes");
    EXPECT_EQ(asked.title, "Product Edit");
    EXPECT_EQ(asked.buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(asked.defaultButton, 3);

    // No drops the changes and lets the window go, which also clears ProductChanged and sets entry
    // back to 0.
    prompter.answerMessage(ui::Answer::No);
    w.close();  // the close box is Exit
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.entry, 0);
    EXPECT_FALSE(w.ProductChanged);
    // The window is hidden but still loaded, so references to it remain valid and the next opening
    // uses the same object.
    EXPECT_NE(core::LoadedForm<frmProductAddEdit>(), nullptr);
    // A single call is recorded for two attempts: the exit answered with Cancel never reached the
    // main window.
    EXPECT_EQ(main->calls, (std::vector<std::string>{"ShowWindow"}));
    EXPECT_FALSE(main->isHidden());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, EscapeAsksToCancelTheMode)
{
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
    // The key goes to a text box. With KeyPreview on, the window has to take it before the box
    // does.
    const auto escape = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w.txtShort, &key);
    };
    w.KeyPreview = true;
    // EscapeAction selects the question: 2 asks about the item edit, and 1 with InBatcImport set
    // asks about the batch.
    w.EscapeAction = 2;
    prompter.answerMessage(ui::Answer::No);
    escape();
    EXPECT_EQ(prompter.lastMessage().text, "Cancel item edit");
    EXPECT_EQ(prompter.lastMessage().title, "Item edit");

    w.EscapeAction = 1;
    w.InBatcImport = true;
    prompter.answerMessage(ui::Answer::Yes);
    escape();
    EXPECT_EQ(prompter.lastMessage().text, "Cancel batch");
    EXPECT_EQ(prompter.lastMessage().title, "Batch import");
    // Yes raises a flag for the batch and switches key preview off, so a second Escape is not
    // caught again.
    EXPECT_TRUE(w.JpgBatchCancel);
    EXPECT_FALSE(w.KeyPreview);
    EXPECT_EQ(w.EscapeAction, 1);  // the edit was not cancelled

    // Key preview off: the key reaches the control.
    struct Seen : QObject {
        int escapes = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                ++escapes;
            return false;
        }
    } seen;
    w.txtShort->installEventFilter(&seen);
    const auto asked = prompter.messages().size();
    escape();
    EXPECT_EQ(prompter.messages().size(), asked);
    EXPECT_EQ(seen.escapes, 1);
    // With preview on and no action set, the key is swallowed: the box sees no second Escape. A
    // question here would have no scripted answer and would show in the last check.
    w.KeyPreview = true;
    w.EscapeAction = 0;
    escape();
    EXPECT_EQ(seen.escapes, 1);
    w.txtShort->removeEventFilter(&seen);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, KindsSetThePagesOfTheirTable)
{
    frmProductAddEdit& w = editor();
    // Shown (1), hidden (0) or left as it was (-1), panel by panel.
    struct Row {
        int kind;
        int movieTools, imageTools, p3d, material, image, movies, finish, tiles, profile;
        const char* caption;
    };
    // Kinds 3, 4 and 5 leave the profile page as it was, and kind 4 leaves the tiles page too. The
    // other cells must be set on each switch, whatever the kind before them showed.
    const Row rows[] = {
        {1, 0, 1, 1, 0, 0, 0, 1, 0, 0, nullptr},
        {2, 0, 1, 0, 1, 0, 0, 1, 0, 0, nullptr},
        {3, 0, 1, 0, 0, 1, 0, 0, 0, -1, "Profile Images"},
        {4, 0, 1, 0, 0, 1, 0, 1, -1, -1, "3D Tiles etc."},
        {5, 0, 1, 0, 0, 1, 0, 1, 0, -1, "Drawing Images"},
        {6, 0, 1, 0, 0, 1, 0, 0, 0, 0, "Image"},
        {7, 1, 0, 0, 0, 0, 1, 0, 0, 0, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // Every panel the kind may leave alone is shown first, so "left as it
        // was" and "shown" differ from "hidden".
        for (QWidget* p : {static_cast<QWidget*>(w.grp3dTileProducts), static_cast<QWidget*>(w.grpProfileProducts)})
            p->show();
        // The rows run on one window in turn, so each switch must also undo the pages of the row
        // before it.
        w.SwitchItemKind(db, r.kind);
        EXPECT_EQ(w.TypeSel, r.kind);
        const std::pair<QWidget*, int> pages[] = {
            {w.grp0MovieAddandThumb, r.movieTools}, {w.grpImageAddCopyBatch, r.imageTools}, {w.grp3dproduct, r.p3d},
            {w.grpMaterialProduct, r.material},     {w.grpImageProduct, r.image},          {w.grpMovies, r.movies},
            {w.grpKeywordMaterialFinish, r.finish}, {w.grp3dTileProducts, r.tiles},        {w.grpProfileProducts, r.profile}};
        for (const auto& [page, want] : pages) {
            SCOPED_TRACE(page->objectName().toStdString());
            // Only 0 means hidden. A -1 page was shown just before the switch, so left alone it
            // still counts as shown.
            EXPECT_EQ(page->isHidden(), want == 0);
        }
        if (r.caption) {
            EXPECT_EQ(w.grpImageProduct->title().toStdString(), r.caption);
        }
        // Kind 7 is the one kind without batch input, matching the refusal on the batch page.
        EXPECT_EQ(w.cmdBatch->isEnabled(), r.kind != 7);
        EXPECT_EQ(w.KeywordCaption, "Kitchen World");
    }

    // With chkNew ticked the switch leaves cmdBatch alone.
    w.chkNew->setChecked(true);
    w.cmdBatch->setEnabled(true);
    // The same switch to kind 7 disabled the button in the table above; here it was enabled by
    // hand and must stay so.
    w.SwitchItemKind(db, 7);
    EXPECT_TRUE(w.cmdBatch->isEnabled());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, ReadableInEachPanelState)
{
    const std::int32_t desk = item(lamps, "Desk lamp");
    frmProductAddEdit& w = editor();
    // Names the item to select, so the first state checked is a window with an item's data in it.
    w.SelItem = desk;
    w.Show();
    settle();
    orv::testing::expectReadable(w, "browsing an item");
    for (int kind = 1; kind <= 7; ++kind) {
        w.SwitchItemKind(db, kind);
        const std::string state = "kind " + std::to_string(kind);
        orv::testing::expectReadable(w, state.c_str());
    }
    w.cmbKindSelect->onShowPopup = [] {};
    w.SwitchItemKind(db, 99);
    w.cmbKindSelect->hidePopup();
    orv::testing::expectReadable(w, "batch page");
    // This opens the keyword check column, which widens the window; NormalWidth() below puts the
    // width back for the states that follow.
    w.SetUpForProductKwds(desk);
    orv::testing::expectReadable(w, "keyword check column");
    w.NormalWidth();

    // A category without items: the defaults and no page.
    categories::CurrentRange().CurrentRangeID = category("Chairs", "0B");
    // entry goes back to 0, the value Exit leaves behind, so the activation below counts as a new
    // opening.
    w.entry = 0;
    w.Form_Activate();
    orv::testing::expectReadable(w, "empty category");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, ACategoryRowLockedByAnotherProcessEndsTheActivationWithItsError)
{
    for (const char* name : {"desk lamp", "Arc lamp", "bulb", "Candle", "ceiling light"})
        item(lamps, name);
    // Another user has the category row in edit (its ProductCount 7 is wrong,
    // so the item list must correct it).
    orv::testing::CategoryRowHeld other(lamps);
    // Checked before the window opens: if the row were not really held, the activation would
    // correct the count and the test would prove nothing.
    ASSERT_TRUE(other.held());

    frmProductAddEdit& w = editor();
    prompter.answerMessage(ui::Answer::OK);
    w.Form_Activate();
    ASSERT_EQ(prompter.messages().size(), 1u);
    const ui::MessageRequest& error = prompter.lastMessage();
    // Only the ending, the error number, is compared, so the wording in front of it may differ.
    EXPECT_TRUE(error.text.ends_with(" 3260")) << error.text;
    EXPECT_EQ(error.buttons, ui::Buttons::OK);
    EXPECT_EQ(error.title, "");
    // What was done before the error stays: the items are listed.
    EXPECT_EQ(w.lstProductID->count(), 5);
    EXPECT_EQ(field("SELECT ProductCount FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps)}, "ProductCount"),
              "7");

    // The window stays usable; once the row is free the next opening
    // corrects the count.
    ASSERT_TRUE(other.release());
    // A button that needs no database access shows that the error did not leave the window
    // blocked.
    w.cmdHelp1->click();
    EXPECT_EQ(prompter.lastHelp().context, 3520);
    w.entry = 0;
    w.Form_Activate();
    EXPECT_EQ(field("SELECT ProductCount FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps)}, "ProductCount"),
              "5");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, CategoryPriceIsShownInParenthesesUntilTheAuthorTypes)
{
    unit(1, "metre");
    unit(2, "each");
    // The category is priced in unit 2 while unit 1 is also in the list, so showing "each" proves
    // that the unit is looked up and not simply the first.
    addRow("tblRangePrice", {{"RangeID", lamps}, {"UnitsID", 2}, {"Price", 12.5f}});
    const std::int32_t desk = item(lamps, "Desk lamp");
    frmProductAddEdit& w = editor();
    w.Form_Activate();

    // PriceCheckBr is 2 while the box is filled and 1 once the category's price stands in it.
    // Typing turns it back to 2, which marks the price as the item's own.
    w.PriceCheckBr = 2;
    w.ShowInheritedPrice(db, lamps);
    w.PriceCheckBr = 1;
    EXPECT_EQ(w.txtPrice->text(), "(12.50)");
    // With red in the low byte, 0xFFFFC0 is red 192, green 255, blue 255: a light cyan that marks
    // a value taken from the category.
    EXPECT_EQ(colour(w.txtPrice), 0xFFFFC0);
    EXPECT_EQ(w.Lst_Units->currentText(), "each");
    EXPECT_FALSE(w.Lst_Units->isEnabled());

    // A digit typed at the end: the parentheses go, and the digit itself is
    // refused by the two-decimals rule.
    typeAtEnd(*w.txtPrice, "5");
    EXPECT_EQ(w.txtPrice->text(), "12.50");
    EXPECT_EQ(colour(w.txtPrice), windowColour());
    // The unit list is locked while the category's price is shown and opens as soon as the price
    // becomes the item's own.
    EXPECT_TRUE(w.Lst_Units->isEnabled());
    EXPECT_EQ(w.PriceCheckBr, 2);

    // The item's own price, typed with thousands commas.
    w.lblDbName->setText("KW00AB");
    w.CurrProdID = desk;
    w.txtPrice->clear();
    // The comma is accepted when typed and left out of the stored value: "1,250.5" is saved as
    // 1250.5 and shown again as "1,250.50".
    typeAtEnd(*w.txtPrice, "1,250.5");
    EXPECT_TRUE(w.SaveItemPrice(db));
    EXPECT_EQ(field("SELECT Price FROM tblPoductPrice WHERE ProductID = ?", {dao::Value(desk)}, "Price"), "1250.5");
    // No unit was picked by hand: the one shown with the category's price stayed selected and is
    // stored with the item's own.
    EXPECT_EQ(field("SELECT UnitsID FROM tblPoductPrice WHERE ProductID = ?", {dao::Value(desk)}, "UnitsID"), "2");
    EXPECT_EQ(w.txtPrice->text(), "1,250.50");

    // No unit: refused, nothing stored.
    w.Lst_Units->setCurrentIndex(-1);
    w.txtPrice->clear();
    typeAtEnd(*w.txtPrice, "99");
    prompter.answerMessage(ui::Answer::OK);
    // The save reports false and keeps the earlier row, so the price stays 1250.5 and not 99.
    EXPECT_FALSE(w.SaveItemPrice(db));
    EXPECT_EQ(prompter.lastMessage().text, "Please Select Pricing units");
    EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::OK);
    EXPECT_EQ(field("SELECT Price FROM tblPoductPrice WHERE ProductID = ?", {dao::Value(desk)}, "Price"), "1250.5");

    // A price shown from the category is never stored.
    w.ShowInheritedPrice(db, lamps);
    // Nothing to store counts as success, so the save returns true. The one row is the item's
    // price from before.
    EXPECT_TRUE(w.SaveItemPrice(db));
    EXPECT_EQ(rows("SELECT * FROM tblPoductPrice"), 1);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, APriceTypedAfterClearingIsSavedNotDeleted)
{
    unit(2, "each");
    addRow("tblRangePrice", {{"RangeID", lamps}, {"UnitsID", 2}, {"Price", 12.5f}});
    frmProductAddEdit& w = editor();
    w.Form_Activate();
    // Enabled by hand because click() does nothing on a disabled button.
    w.cmdDelPrice->setEnabled(true);
    w.cmdDelPrice->click();
    // The click sets a flag and shows the category's price again. The flag must not outlive a
    // price typed afterwards.
    EXPECT_TRUE(w.DeletePrice);
    EXPECT_EQ(w.txtPrice->text(), "(12.50)");
    EXPECT_EQ(w.PriceCheckBr, 1);
    EXPECT_FALSE(w.cmdDelPrice->isEnabled());

    // A fill from code is no typing: the flag stays.
    w.ShowInheritedPrice(db, lamps);
    EXPECT_TRUE(w.DeletePrice);

    // Position 1 is just behind the opening parenthesis, so the text becomes "(312.50)" and loses
    // its parentheses to read "312.50".
    w.txtPrice->setCursorPosition(1);
    w.txtPrice->insert("3");
    EXPECT_EQ(w.txtPrice->text(), "312.50");
    // Typing takes the deletion back; with the flag still set, the new price would be lost at the
    // save.
    EXPECT_FALSE(w.DeletePrice);
    EXPECT_TRUE(w.cmdDelPrice->isEnabled());
}

TEST_F(ItemEditor, CategorySizeIsShownUntilTheAuthorTypesInAnyBox)
{
    addRow("tblRangeSize", {{"RangeID", lamps}, {"X", 1200.0}, {"Y", 300.0}, {"Z", 450.5}});
    frmProductAddEdit& w = editor();
    w.Form_Activate();
    // The size boxes follow the same pattern as the price: 2 during the fill, 1 once the
    // category's size is shown.
    w.SizeCheckBr = 2;
    w.ShowInheritedSize(db, lamps);
    w.SizeCheckBr = 1;
    // Whole numbers are shown without decimals and others with two: 1200 gives "1,200" and 450.5
    // gives "450.50".
    EXPECT_EQ(w.txtX->text(), "(1,200)");
    EXPECT_EQ(w.txtY->text(), "(300)");
    EXPECT_EQ(w.txtZ->text(), "(450.50)");
    for (QLineEdit* b : {w.txtX, w.txtY, w.txtZ})
        EXPECT_EQ(colour(b), 0xFFFFC0);

    // One keystroke in txtY makes all three the item's own.
    typeAtEnd(*w.txtY, "0");
    EXPECT_EQ(w.txtX->text(), "1,200");
    EXPECT_EQ(w.txtY->text(), "3000");
    for (QLineEdit* b : {w.txtX, w.txtY, w.txtZ})
        EXPECT_EQ(colour(b), windowColour());
    EXPECT_TRUE(w.cmdDelSize->isEnabled());

    // Cleared in a category without a default size: "0" in each box.
    categories::CurrentRange().CurrentRangeID = category("Chairs", "0B");
    // The current category is now Chairs, which has no size row, so clearing has nothing to fall
    // back on.
    w.cmdDelSize->click();
    for (QLineEdit* b : {w.txtX, w.txtY, w.txtZ})
        EXPECT_EQ(b->text(), "0");
    EXPECT_FALSE(w.cmdDelSize->isEnabled());
    EXPECT_EQ(w.SizeCheckBr, 1);
}

TEST_F(ItemEditor, ItemCopyrightDialog)
{
    copyright("tblRangeCopyright", "RangeID", lamps, "(c) Lamps Ltd");
    const std::int32_t desk = item(lamps, "Desk lamp");
    core::appState().CurrentItem.ItemProductID = desk;
    categories::FrmCopyRight& d = core::Form<categories::FrmCopyRight>();
    // The dialog works on whatever its caller puts in these fields, so they have to be filled
    // before it is shown. ForRange false makes it write the item's row and not the category's.
    d.RangeID = lamps;
    d.ProductID = desk;
    d.ForRange = false;
    d.theDb = db;
    d.show();
    // The category's text is wrapped in parentheses even though it begins with one itself, hence
    // the doubled "((".
    EXPECT_EQ(d.txtCopyRight->text(), "((c) Lamps Ltd)");
    EXPECT_EQ(colour(d.txtCopyRight), 0xFFFFC0);
    // The text shown is the category's, so the item has nothing of its own to delete.
    EXPECT_FALSE(d.cmdDel->isEnabled());

    // Update of the text as shown writes nothing.
    d.cmdUpdate_Click();
    EXPECT_TRUE(d.isHidden());
    EXPECT_EQ(rows("SELECT * FROM tblProductCopyright"), 0);

    // 101 characters are refused and the dialog stays.
    d.show();
    // One character more than the limit of 100; the message names the length found, 101.
    d.txtCopyRight->setText(QString(101, QChar('x')));
    prompter.answerMessage(ui::Answer::OK);
    d.cmdUpdate_Click();
    EXPECT_EQ(prompter.lastMessage().text, "Entry Too Long at 101 ; Max Length = 100 chars");
    EXPECT_FALSE(d.isHidden());
    EXPECT_EQ(rows("SELECT * FROM tblProductCopyright"), 0);

    // A text that begins with "(" is never the item's own; any other is.
    d.txtCopyRight->setText("(c) 2024 Desk Co");
    d.cmdUpdate_Click();
    EXPECT_EQ(rows("SELECT * FROM tblProductCopyright"), 0);
    // Update has hidden the dialog, so it is shown again before the next text is tried.
    d.show();
    d.txtCopyRight->setText("Desk Co 2024");
    d.cmdUpdate_Click();
    EXPECT_EQ(field("SELECT * FROM tblProductCopyright WHERE ProductID = ?", {dao::Value(desk)}, "CopyRight"),
              "Desk Co 2024");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, CancellingTheEditPutsADeletedCopyrightBack)
{
    const std::int32_t desk = item(lamps, "Desk lamp");
    const std::int32_t arc = item(lamps, "Arc lamp");
    // The stored text begins with "(". The dialog would not accept such a text as typed, but the
    // restore must bring it back unchanged.
    copyright("tblProductCopyright", "ProductID", desk, "(c) Desk Co");
    frmProductAddEdit& w = editor();
    w.SelItem = desk;
    w.Form_Activate();
    ASSERT_EQ(core::appState().CurrentItem.ItemProductID, desk);
    // Registered before the handler runs, because the handler returns only after the modal dialog
    // has closed.
    whenModal<categories::FrmCopyRight>([](categories::FrmCopyRight& d) { d.cmdDel->click(); });
    w.cmdEditCopyright_Click();
    EXPECT_EQ(w.entry, 99);
    // The dialog deletes the row at once and does not wait for the item to be saved, which is why
    // Cancel has something to put back.
    EXPECT_EQ(rows("SELECT * FROM tblProductCopyright"), 0);
    EXPECT_EQ(w.txtCopyRight->text(), "");

    w.cmdCancel_Click();
    EXPECT_EQ(field("SELECT * FROM tblProductCopyright WHERE ProductID = ?", {dao::Value(desk)}, "CopyRight"),
              "(c) Desk Co");

    // A change of one item is never restored onto another: once another
    // item is current, the editor's Cancel leaves the rows alone.
    whenModal<categories::FrmCopyRight>([](categories::FrmCopyRight& d) { d.cmdDel->click(); });
    w.cmdEditCopyright_Click();
    // Switches the current item while the deletion is still pending, the case in which a restore
    // could reach the wrong item.
    core::appState().CurrentItem.ItemProductID = arc;
    w.cmdCancel_Click();
    EXPECT_EQ(rows("SELECT * FROM tblProductCopyright"), 0);
    // The pending change is dropped even though nothing was restored, so a later Cancel cannot
    // bring it back.
    EXPECT_FALSE(core::Form<categories::FrmCopyRight>().ChangeFl);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, CancelClearsTheDateDialogsFlags)
{
    frmProductAddEdit& w = editor();
    // core::Form returns the shared dialog, so the flag set here is the one the editor's Cancel
    // sees.
    categories::FrmDates& dates = core::Form<categories::FrmDates>();
    // A deletion asked for in an earlier use must not reach a later save.
    dates.DelFl = true;
    w.cmdCancel_Click();
    EXPECT_FALSE(dates.DelFl);
    EXPECT_FALSE(dates.ChangeFl);
}

TEST_F(ItemEditor, SetUpForProductHandsTheItemToTheDrawingWindow)
{
    // Sorts before the desk lamp, so selecting the right row shows that the item is found by its
    // id and not taken as the first.
    item(lamps, "Arc lamp");
    const std::int32_t desk = item(lamps, "Desk lamp");
    {
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(desk)});
        // The fields are set between edit() and update(); the row keeps its old values until
        // update() writes them.
        rs.edit();
        rs.setField("DbName", "KW00AB");
        rs.setField("ShortDescription", "A lamp for the desk");
        rs.setField("X", 1200.0);
        rs.setField("Y", 300.0);
        rs.setField("Z", 450.0);
        rs.update();
    }
    addRow("tblLongDescription", {{"ProductID", desk}, {"LongDescription", "Brass, with a green shade"}});
    frmProductAddEdit& w = editor();
    w.SetUpForProduct(desk);
    EXPECT_EQ(w.lstProductID->currentItem()->text(), "Desk lamp");
    const auto& drawing = core::Form<cad::Frm_Apply_Records_to_Drawing>();
    ASSERT_TRUE(drawing.ProdInfoSet());
    // The order is database name, item name, short text, long text, then X, Y and Z. The sizes are
    // passed as shown text, so 1200 arrives as "1,200".
    EXPECT_EQ(drawing.ProdInfo(), (std::array<std::string, 7>{"KW00AB", "Desk lamp", "A lamp for the desk",
                                                              "Brass, with a green shade", "1,200", "300", "450"}));
    EXPECT_EQ(w.entry, 3);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    // This form is created by the test through core::Form, so the test unloads it and leaves none
    // of its data for others.
    core::UnloadForm<cad::Frm_Apply_Records_to_Drawing>();
}

TEST_F(ItemEditor, LeavingDuringTheMainWindowsKeywordCheckParksIt)
{
    core::MainWindow();
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
    w.KeywordCheckFromMain = true;
    w.CmdExit->click();
    EXPECT_TRUE(w.isHidden());
    // The order matters here: the keyword check is parked before the main window is shown.
    EXPECT_EQ(main->calls, (std::vector<std::string>{"SetKwdCheck", "ShowWindow"}));

    // Cleared so that the second exit is judged by its own calls; without the flag it just shows
    // the main window.
    main->calls.clear();
    w.Show();
    settle();
    w.KeywordCheckFromMain = false;
    w.CmdExit->click();
    EXPECT_EQ(main->calls, (std::vector<std::string>{"ShowWindow"}));
}

// A stored kind outside the kinds table is named, and the rest of the item
// is shown as usual; a price whose unit the list lacks shows no unit.
TEST_F(ItemEditor, AnUnknownKindStillShowsTheRestOfTheItem)
{
    unit(1, "metre");
    // Kind 5 is missing from the kinds table and is the number the message must name.
    const std::int32_t odd = stored("Odd lamp", "KW0001", 5);
    addRow("tblProductDates", {{"ProductID", odd}, {"S_Year", 1990}, {"E_Year", 1995}, {"Resolution", 3}});
    // The price uses unit 9 while the list holds unit 1 alone, so the price is shown and the unit
    // stays unselected.
    addRow("tblPoductPrice", {{"ProductID", odd}, {"UnitsID", 9}, {"Price", 1250.5f}});
    addRow("tblXmemo", {{"ProductID", odd}, {"MemoId", 4}});
    addRow("tblLongDescription", {{"ProductID", odd}, {"LongDescription", "Brass"}});
    addRow("tblDocument", {{"DocID", 2}, {"FileName", "lamp.htm"}});
    addRow("tblDocumentRef", {{"DocID", 2}, {"ProductID", odd}});
    addRow("tblDownloadFiles", {{"FileNo", 5}, {"FileName", "lamp.zip"}, {"Description", "manual"}});
    addRow("tblProductDownloads", {{"FileNo", 5}, {"ProductID", odd}});
    frmProductAddEdit& w = editor();
    prompter.answerMessage(ui::Answer::OK);
    w.Form_Activate();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Unknown Kind 5");
    EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::OK);
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::None);
    EXPECT_EQ(w.lblDbName->text(), "KW0001");
    EXPECT_EQ(w.txtLong->text(), "Brass");
    EXPECT_FALSE(w.lblDate->text().isEmpty());
    EXPECT_EQ(w.txtPrice->text(), "1,250.50");
    EXPECT_EQ(w.Lst_Units->currentIndex(), -1);
    // No other item links to note 4, so the panel carries the pale green of an item's own note.
    EXPECT_EQ(panelColour(w.grpNotes), 0xC0FFC0);
    EXPECT_EQ(w.cmbDocuments->count(), 1);
    EXPECT_EQ(w.cmbDownLoadList->count(), 1);
    EXPECT_EQ(core::appState().CurrentItem.ItemProductID, odd);
    EXPECT_EQ(core::appState().CurrentItem.ItemLongDesc, "Brass");
    // Filling the boxes from the database must not count as an edit, or leaving the item would ask
    // about saving.
    EXPECT_FALSE(w.ProductChanged);
    EXPECT_EQ(w.PriceCheckBr, 1);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Pictures are looked for as .jpg, .gif, then .bmp (the extra-large one as
// .jpg and .gif only, a material's with "m"), in folders of any letter case.
TEST_F(ItemEditor, StoredPicturesAreFoundInTheirOrder)
{
    // The two small pictures differ in size, so the 40 by 20 result proves that the .jpg was
    // preferred to the 1 by 1 .gif.
    picture("SMALL\\KW0001.jpg", 40, 20);
    picture("small\\KW0001.gif", 1, 1);
    // The large folder has a .bmp alone, which is found as the last choice. The same extension in
    // the extra-large folder must not be found.
    picture("large\\KW0001.bmp", 30, 10);
    picture("ExtraLge\\KW0001.bmp", 30, 10);
    picture("ExtraLge\\KW0002.jpg", 30, 10);
    picture("ExtraLge\\KW0003.jpg", 30, 10);
    stored("a lamp", "KW0001", 1);
    stored("b lamp", "KW0002", 1);
    // Stored kind 100 is a material and leads to page 2, while its extra-large file lacks the "m"
    // ending.
    stored("c material", "KW0003", 100);
    frmProductAddEdit& w = editor();
    w.Form_Activate();
    EXPECT_EQ(shown(w.imgProduct), QSize(40, 20));
    EXPECT_EQ(shown(w.imgLargeProd), QSize(30, 10));
    EXPECT_EQ(w.grpLargeProductImage->title(), "Size = 30 * 10");
    EXPECT_TRUE(w.HasLarge);
    EXPECT_FALSE(w.HasExtraLarge);
    EXPECT_FALSE(w.cmdViewExtraLarge->isEnabled());

    pick(w, 1);
    EXPECT_TRUE(w.HasExtraLarge);
    EXPECT_TRUE(w.cmdViewExtraLarge->isEnabled());
    // The second item has no small picture, so the first item's must be cleared and not left
    // standing.
    EXPECT_TRUE(shown(w.imgProduct).isEmpty());
    EXPECT_EQ(w.imgProduct->pixmap().height(), 0);
    EXPECT_FALSE(w.HasLarge);

    // A material's extra-large picture must end in "m".
    pick(w, 2);
    EXPECT_EQ(w.TypeSel, 2);
    EXPECT_FALSE(w.HasExtraLarge);
    EXPECT_FALSE(w.cmdViewExtraLarge->isEnabled());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, NotesMarkerTellsWhetherTheNoteIsShared)
{
    const std::int32_t a = stored("a", "KW0001", 1);
    const std::int32_t b = stored("b", "KW0002", 1);
    const std::int32_t c = stored("c", "KW0003", 1);
    // Note 1 belongs to b alone; note 2 is linked to both c and a, so the marker can be checked
    // from either side of the sharing.
    addRow("tblXmemo", {{"ProductID", b}, {"MemoId", 1}});
    addRow("tblXmemo", {{"ProductID", c}, {"MemoId", 2}});
    addRow("tblXmemo", {{"ProductID", a}, {"MemoId", 2}});
    frmProductAddEdit& w = editor();
    w.Form_Activate();
    struct Row { const char* what; int row; std::int32_t want; };
    // Full green, 0x00FF00, means that another item uses the note too; pale green, 0xC0FFC0, means
    // that it is this item's alone.
    const Row rows[] = {
        {"shared with another item", 0, 0x00FF00},
        {"this item's own", 1, 0xC0FFC0},
        {"shared, seen from the other item", 2, 0x00FF00},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        pick(w, r.row);
        EXPECT_EQ(panelColour(w.grpNotes), r.want);
    }
    // Added after the list was filled, so the window is activated again before the item is looked
    // up by its id.
    const std::int32_t d = stored("d", "KW0004", 1);
    w.Form_Activate();
    pick(w, core::findItemData(*w.lstProductID, d));
    // An item without a note has no marker: its panel has the colour of a neighbouring one.
    EXPECT_EQ(panelColour(w.grpNotes), panelColour(w.grpSizeInfo));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, PickingAnotherEntryWithUnsavedEditsAsksFirst)
{
    stored("a lamp", "KW0001", 1);
    stored("b lamp", "KW0002", 1);
    frmProductAddEdit& w = editor();
    w.Form_Activate();
    w.txtShort->setText("edited caption");
    // setText() does not count as typing in Qt, so the changed flag is set by hand.
    w.ProductChanged = true;

    prompter.answerMessage(ui::Answer::Cancel);
    pick(w, 1);
    EXPECT_EQ(prompter.lastMessage().text, "Save Changes");
    // Cancel has to move the list back to the edited item, or the boxes would show one item and
    // the list another.
    EXPECT_EQ(w.lstProductID->currentRow(), 0);
    EXPECT_EQ(w.txtShort->text(), "edited caption");
    EXPECT_EQ(w.PriceCheckBr, 2);
    EXPECT_EQ(w.SizeCheckBr, 2);
    // The list was moved back from code; SelSkip left on after that would make the window ignore
    // the next pick.
    EXPECT_FALSE(w.SelSkip);
    EXPECT_TRUE(w.ProductChanged);

    // No drops the edit and lets the pick go through, so the boxes now show the second item.
    prompter.answerMessage(ui::Answer::No);
    pick(w, 1);
    EXPECT_EQ(w.lstProductID->currentRow(), 1);
    EXPECT_EQ(w.lblDbName->text(), "KW0002");
    EXPECT_EQ(w.txtShort->text(), "b lamp");
    EXPECT_FALSE(w.ProductChanged);
    EXPECT_EQ(w.PriceCheckBr, 1);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A material item shows its own material ("<DbName>M", any case) or one it
// borrows from another item.
TEST_F(ItemEditor, MaterialItemsOwnOrBorrowTheirMap)
{
    // This item's name plus "M" matches the material kw0001m apart from case, so the material
    // counts as its own. KW0002 does not match and therefore borrows.
    const std::int32_t own = stored("own tile", "KW0001", 100);
    const std::int32_t borrower = stored("plain tile", "KW0002", 100);
    addRow("tblChoices", {{"ChoiceID", 21}, {"ChoiceFlag", 1}});
    addRow("tblMaterial", {{"MaterialID", 21}, {"MaterialName", "kw0001m"}, {"ShortDescription", "slate"}});
    addRow("tblMaterialPart", {{"MaterialID", 21}, {"MapType", 1}, {"FileType", 3}, {"ImgX", 600}, {"ImgY", 300},
                               {"LocationID", locationId}});
    for (std::int32_t item : {own, borrower})
        addRow("tblOptions", {{"ProductID", item}, {"ComponentID", 1}, {"ChoiceID", 21}, {"DefaultFlag", 1}});
    addRow("tblMatKind", {{"ProductID", own}, {"mattype", 2}, {"MatOptions", 2}});
    // FileType 3 is read as the .jpg extension, and the file's own extension is in capitals, so
    // the search must ignore case here too.
    picture("kw0001m.JPG", 64, 32);
    picture("small\\kw0001m.jpg", 16, 8);
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
    EXPECT_EQ(w.TypeSel, 2);
    EXPECT_FALSE(w.MatShared);
    EXPECT_EQ(w.tabMatSource->currentIndex(), 0);
    EXPECT_EQ(w.BaseMapName, "kw0001m");
    EXPECT_EQ(w.ItemMaterial.MatID, 21);
    EXPECT_TRUE(w.ItemMaterial.HasSmallImage);
    // The two sizes tell the files apart: 16 by 8 comes from the small folder, and 64 by 32 is the
    // map itself.
    EXPECT_EQ(shown(w.imgProduct), QSize(16, 8));
    EXPECT_EQ(shown(w.imgRenderBitMap), QSize(64, 32));
    EXPECT_TRUE(w.HasLarge);
    EXPECT_EQ(w.findChild<QLineEdit*>("txtBmx")->text(), "600");
    EXPECT_EQ(w.findChild<QLineEdit*>("txtBitMapDesc")->text(), "slate");
    EXPECT_TRUE(w.findChild<QRadioButton*>("opt_Bitmap")->isChecked());
    EXPECT_TRUE(w.findChild<QRadioButton*>("OptLinear")->isChecked());
    EXPECT_TRUE(w.optswitch);
    orv::testing::expectReadable(w, "own material");

    pick(w, 1);
    EXPECT_TRUE(w.MatShared);
    EXPECT_EQ(w.tabMatSource->currentIndex(), 1);
    EXPECT_EQ(w.tabMatSource->tabText(1), " Borrow Bitmap ");
    EXPECT_FALSE(w.findChild<QGroupBox*>("grpMatDefine")->isHidden());
    EXPECT_TRUE(w.grpShareImages->isHidden());

    // Editing a borrowed material offers neither its definition nor its
    // pictures.
    w.chkEdit->setChecked(true);
    // The definition belongs to the other item, so changing it here would change that item as
    // well.
    EXPECT_FALSE(w.findChild<QLineEdit*>("txtBmx")->isEnabled());
    EXPECT_FALSE(w.txtR->isEnabled());
    EXPECT_FALSE(w.cmdBrowseSmall->isEnabled());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, OpeningAnEmptyCategoryPreparesTheNextItem)
{
    // Names are built from this prefix and a number, so the first item of the empty category is
    // offered as KW0001.
    core::appState().CurrentCatalogue.CatIdent = "KW";
    unit(2, "each");
    addRow("tblRangePrice", {{"RangeID", lamps}, {"UnitsID", 2}, {"Price", 12.5f}});
    frmProductAddEdit& w = editor();
    int popups = 0;
    w.cmbKindSelect->onShowPopup = [&] { ++popups; };
    w.Form_Activate();
    w.cmbKindSelect->hidePopup();
    // The new item is prepared but New is not ticked. Edit is off because there is no item to
    // edit.
    EXPECT_FALSE(w.chkNew->isChecked());
    EXPECT_TRUE(w.chkNew->isEnabled());
    EXPECT_FALSE(w.chkEdit->isEnabled());
    EXPECT_FALSE(w.cmbKindSelect->isEnabled());
    EXPECT_EQ(w.cmbKindSelect->currentIndex(), -1);
    // Without a kind there is no page to show, the batch page included.
    for (QWidget* page : {static_cast<QWidget*>(w.grpMaterialProduct), static_cast<QWidget*>(w.grpImageProduct),
                          static_cast<QWidget*>(w.grp3dproduct), static_cast<QWidget*>(w.grpMovies),
                          static_cast<QWidget*>(w.grpBatch)}) {
        SCOPED_TRACE(page->objectName().toStdString());
        EXPECT_TRUE(page->isHidden());
    }
    // The category's price is offered in parentheses, while the size, which the category lacks,
    // shows as 0.
    EXPECT_EQ(w.txtPrice->text(), "(12.50)");
    EXPECT_EQ(w.txtX->text(), "0");
    EXPECT_EQ(w.lblDbName->text(), "KW0001");
    EXPECT_EQ(core::appState().CurrentItem.ItemDbName, "KW0001");
    EXPECT_FALSE(w.KeyPreview);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, TickingNewPreparesANewItem)
{
    core::appState().CurrentCatalogue.CatIdent = "KW";
    // The highest name in use is KW0000, so the next new item should be called KW0001.
    const std::int32_t desk = stored("Desk lamp", "KW0000", 1);
    addRow("tblProductCopyright", {{"ProductID", desk}, {"CopyRight", "Desk Co"}});
    addRow("tblRangeCopyright", {{"RangeID", lamps}, {"CopyRight", "Lamps Ltd"}});
    const std::int32_t top = category("Lighting", "0B");
    {
        auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps)});
        rs.edit();
        // Makes Lighting the parent of Lamps, so that keywords linked to the parent reach items of
        // the child.
        rs.setField("ParentID", top);
        rs.update();
    }
    // The last number decides the list a word goes to: 1 area, 2 type, 8 style, 16 appearance.
    // "bright" carries 4096 as well and must still appear among the type words.
    word(9001, "lamp", 2);
    word(9002, "lounge", 1);
    word(9003, "modern", 8);
    word(9004, "brass", 16);
    word(9005, "bright", 2 + 4096);
    link("tblKeywordRange", lamps, 9001);
    link("tblKeywordRange", lamps, 9002);
    link("tblKeywordRange", top, 9003);
    link("tblKeywordRange", top, 9004);
    link("tblKeywordRange", top, 9005);
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
    EXPECT_EQ(w.txtCopyRight->text(), "Desk Co");
    // Without a kind the kind list drops down.
    int popups = 0;
    w.cmbKindSelect->onShowPopup = [&] { ++popups; };
    // Clears the kind so that ticking New has to ask for one by dropping the list down.
    w.cmbKindSelect->setCurrentIndex(-1);
    w.chkNew->click();
    w.cmbKindSelect->hidePopup();
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(colour(w.txtProductID), 0xC0C0FF);
    EXPECT_EQ(colour(w.txtShort), 0xC0C0FF);
    // Inherited words stand in parentheses, the category's own before those of its parent.
    EXPECT_EQ(listed(*w.lstTypeWords), (std::vector<std::string>{"(lamp)", "(bright)"}));
    EXPECT_EQ(listed(*w.lstAreaWords), (std::vector<std::string>{"(lounge)"}));
    EXPECT_EQ(listed(*w.lstStyleWords), (std::vector<std::string>{"(modern)"}));
    EXPECT_EQ(listed(*w.lstApperanceWords), (std::vector<std::string>{"(brass)"}));
    EXPECT_FALSE(w.lstProductID->isEnabled());
    EXPECT_FALSE(w.chkNew->isEnabled());
    EXPECT_TRUE(w.cmbKindSelect->isEnabled());
    // The date and copyright buttons would act on the item shown before.
    EXPECT_FALSE(w.cmdEditDate->isEnabled());
    EXPECT_FALSE(w.cmdEditCopyright->isEnabled());
    // The previous item's own "Desk Co" gives way to the category's text, in parentheses because
    // it is inherited.
    EXPECT_EQ(w.txtCopyRight->text(), "(Lamps Ltd)");
    EXPECT_EQ(w.lblDbName->text(), "KW0001");
    // The new item has no row yet, so -1 keeps the buttons from acting on the item shown before.
    EXPECT_EQ(w.CurrProdID, -1);
    EXPECT_TRUE(w.NewRec);
    EXPECT_TRUE(w.KeyPreview);
    EXPECT_EQ(w.EscapeAction, 1);
    EXPECT_FALSE(w.cmdDelProduct->isEnabled());
    EXPECT_FALSE(w.cmdBrowse2D->isEnabled());
    orv::testing::expectReadable(w, "new item");

    // Cancelled, the next new item carries the same name.
    w.cmdCancel->click();
    EXPECT_FALSE(w.NewRec);
    EXPECT_TRUE(w.lstProductID->isEnabled());
    EXPECT_EQ(w.lblDbName->text(), "KW0000");
    EXPECT_EQ(w.txtCopyRight->text(), "Desk Co");
    EXPECT_EQ(w.TypeSel, 1);
    w.chkNew->click();
    // The count stays at 1: cancelling brought the kind back, so New has no reason to drop the
    // list down again.
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(w.lblDbName->text(), "KW0001");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, EditModeAndItsEnd)
{
    const std::int32_t film = stored("a film", "KW0001", 3000);
    stored("b lamp", "KW0002", 1);
    picture("large\\KW0002.jpg", 30, 10);
    picture("ExtraLge\\KW0002.jpg", 30, 10);
    frmProductAddEdit& w = editor();
    w.SelItem = film;
    w.Show();
    settle();
    EXPECT_EQ(w.TypeSel, 7);
    // Set by hand so that missing pictures cannot explain the two disabled buttons below; the
    // movie kind must.
    w.HasLarge = w.HasExtraLarge = true;
    w.chkEdit->click();
    EXPECT_FALSE(w.lstProductID->isEnabled());
    EXPECT_TRUE(w.cmdDelProduct->isEnabled());
    EXPECT_TRUE(w.cmdBrowse2D->isEnabled());
    EXPECT_FALSE(w.cmdFromExtraLarge->isEnabled());
    EXPECT_FALSE(w.cmdFromLarge->isEnabled());
    EXPECT_EQ(w.EscapeAction, 2);
    EXPECT_TRUE(w.KeyPreview);
    orv::testing::expectReadable(w, "editing a movie item");
    w.cmdCancel->click();

    pick(w, 1);
    w.chkEdit->click();
    // This item really has both pictures on disk, so smaller ones can be made from them.
    EXPECT_TRUE(w.cmdFromExtraLarge->isEnabled());
    EXPECT_TRUE(w.cmdFromLarge->isEnabled());
    orv::testing::expectReadable(w, "editing a 3D product");

    // The end of the edit: the derived-image folders go, and no flag of the
    // dates or copyright dialog outlives it.
    for (const char* folder : {"C:\\Cat\\_Tlarge_", "C:\\Cat\\_TSMALL_"}) {
        paths::createDirectory(folder);
        // A file is put in each folder, because the clean-up must remove folders that are not
        // empty.
        paths::writeFileAtomically(paths::join(folder, "KW0002.jpg"), "x");
    }
    categories::FrmDates& dates = core::Form<categories::FrmDates>();
    dates.DelFl = true;
    core::Form<categories::FrmCopyRight>().ChangeFl = true;
    // Both are set here so that EndItemEdit() has something to clear; left on, they would act on
    // the next item saved.
    w.SaveLarge = w.DeletePrice = true;
    w.EndItemEdit(db);
    EXPECT_FALSE(paths::exists("C:\\Cat\\_Tlarge_"));
    // Spelled differently from the folder created above, since paths are matched whatever their
    // letter case.
    EXPECT_FALSE(paths::exists("C:\\Cat\\_Tsmall_"));
    EXPECT_FALSE(dates.DelFl);
    EXPECT_FALSE(core::Form<categories::FrmCopyRight>().ChangeFl);
    EXPECT_FALSE(w.SaveLarge);
    EXPECT_FALSE(w.DeletePrice);
    EXPECT_FALSE(w.chkEdit->isChecked());
    EXPECT_TRUE(w.chkEdit->isEnabled());
    EXPECT_TRUE(w.lstProductID->isEnabled());
    EXPECT_FALSE(w.KeyPreview);
    // The list stays on the item just edited and does not jump to the first one.
    EXPECT_EQ(w.lstProductID->currentRow(), 1);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, DeleteButtonAsksThenDeletesTheShownItem)
{
    const std::int32_t desk = stored("Desk lamp", "KW0001", 1);
    stored("Floor lamp", "KW0002", 1);
    picture("small\\KW0001.jpg", 20, 20);
    // The state is kept in the database and in the globals, so both are set to 2 before the
    // deletion changes it.
    addRow("tblParams", {{"Parameter", "SeekmillState"}, {"IntVal", 2}});
    core::globals().CurSeekmillState = 2;
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
    w.chkEdit->click();
    // Kept to prove that the question leaves the caption as it found it and that the label is
    // hidden again after No.
    const QString kindCaption = w.lblProdType->text();

    prompter.answerMessage(ui::Answer::No);
    w.cmdDelProduct->click();
    const ui::MessageRequest& asked = prompter.lastMessage();
    EXPECT_EQ(asked.text, "Delete this record");
    EXPECT_EQ(asked.title, "Item Edit");
    EXPECT_EQ(asked.icon, ui::Icon::Exclamation);
    EXPECT_EQ(asked.buttons, ui::Buttons::YesNo);
    // Button 2 is No, so Enter does not delete.
    EXPECT_EQ(asked.defaultButton, 2);
    EXPECT_EQ(w.lblProdType->text(), kindCaption);
    EXPECT_TRUE(w.lblProdType->isHidden());
    EXPECT_TRUE(w.chkEdit->isChecked());
    EXPECT_EQ(rows("SELECT * FROM tblProduct"), 2);

    // Another user holds the category row: nothing of the item goes, the
    // failure is shown and the window is set up afresh.
    orv::testing::CategoryRowHeld other(lamps);
    ASSERT_TRUE(other.held());
    // Yes answers the question and OK closes the error message that follows it.
    prompter.answerMessages({ui::Answer::Yes, ui::Answer::OK});
    w.cmdDelProduct->click();
    ASSERT_TRUE(other.release());
    EXPECT_TRUE(prompter.lastMessage().text.ends_with(" 3260")) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().title, "");
    EXPECT_EQ(rows("SELECT * FROM tblProduct"), 2);
    // The picture must survive a deletion that failed; otherwise an item still in the table would
    // have lost its file.
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Lamps\\small\\KW0001.jpg"));
    // The failed attempt leaves the state at 2; the successful one below sets it to 0.
    EXPECT_EQ(core::ReadCatalogueSeekmillState(db), 2);

    // The window was set up afresh after the failure, which ended the edit, so Edit is ticked
    // again before the second attempt.
    w.chkEdit->click();
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdDelProduct->click();
    EXPECT_EQ(rows("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(desk)}), 0);
    EXPECT_FALSE(paths::isFile("C:\\Cat\\Lamps\\small\\KW0001.jpg"));
    EXPECT_EQ(core::ReadCatalogueSeekmillState(db), 0);
    EXPECT_EQ(listed(*w.lstProductID), (std::vector<std::string>{"Floor lamp"}));
    // The remaining item is selected and loaded once the deleted one has gone.
    EXPECT_EQ(w.lblDbName->text(), "KW0002");
    EXPECT_FALSE(w.cmbKindSelect->isHidden());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The material rows decide what the material page shows; a failure reads as
// no material, under "Loading Images".
TEST_F(ItemEditor, ReadingAnItemsMaterial)
{
    const std::int32_t tile = stored("tile", "KW0001", 100);
    frmProductAddEdit& w = editor();
    // Each read gets a new MaterialInfo, so no result can come from an earlier case. The widgets
    // are shared and must be reset by the read itself.
    const auto read = [&](MaterialInfo& m) {
        return w.ReadItemMaterial(db, m, *w.imgProduct, *w.ssColour, *w.imgRenderBitMap, tile);
    };
    MaterialInfo none;
    // The return value is 0 for no material, 2 for a colour and 1 for a map.
    EXPECT_EQ(read(none), 0);
    EXPECT_EQ(none.MatID, -1);

    addRow("tblChoices", {{"ChoiceID", 21}, {"ChoiceFlag", 1}});
    addRow("tblMaterial", {{"MaterialID", 21}, {"MaterialName", "KW0001M"}, {"ShortDescription", "red"}});
    addRow("tblOptions", {{"ProductID", tile}, {"ComponentID", 1}, {"ChoiceID", 21}});
    addRow("tblColour", {{"MaterialID", 21}, {"AmbDifSpec", 1}, {"Red", 200}, {"Green", 10}, {"Blue", 30}});
    MaterialInfo colour;
    EXPECT_EQ(read(colour), 2);
    EXPECT_EQ(colour.MatName, "KW0001M");
    EXPECT_EQ((std::array<int, 3>{colour.Red, colour.Green, colour.Blue}), (std::array<int, 3>{200, 10, 30}));
    EXPECT_FALSE(w.ssColour->isHidden());
    // Shifts bind tighter than the or, so red fills the low byte, green the next and blue the
    // third: 200, 10 and 30 give 0x1E0AC8.
    EXPECT_EQ(panelColour(w.ssColour), 200 | 10 << 8 | 30 << 16);

    // A map part wins over the colour; without a small folder the map stands
    // for the thumbnail.
    addRow("tblMaterialPart", {{"MaterialID", 21}, {"MapType", 1}, {"FileType", 1}, {"LocationID", locationId}});
    // There is no small folder, so this one 12 by 6 picture has to appear in both places.
    picture("KW0001M.bmp", 12, 6);
    MaterialInfo map;
    EXPECT_EQ(read(map), 1);
    EXPECT_TRUE(map.IsBitmap);
    EXPECT_EQ(map.MatKind, 1);
    EXPECT_FALSE(map.HasSmallImage);
    EXPECT_EQ(shown(w.imgProduct), QSize(12, 6));
    EXPECT_EQ(shown(w.imgRenderBitMap), QSize(12, 6));
    EXPECT_TRUE(w.ssColour->isHidden());

    // A file type without an extension finds no map; with no small folder
    // loading it as the thumbnail fails.
    {
        auto rs = db.openRecordset("SELECT * FROM tblMaterialPart");
        rs.edit();
        rs.setField("FileType", 7);
        rs.update();
    }
    prompter.answerMessage(ui::Answer::OK);
    MaterialInfo broken;
    // The read reports no material after the error message and does not pass the failure on to its
    // caller.
    EXPECT_EQ(read(broken), 0);
    EXPECT_EQ(prompter.lastMessage().title, "Loading Images");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::None);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The movie row's name is opened only as one file of the category's
// directory.
TEST_F(ItemEditor, AMovieNameMustStayInTheCategoryDirectory)
{
    const std::int32_t film = stored("a film", "KW0001", 3000);
    const std::int32_t other = stored("b film", "KW0002", 3000);
    addRow("tblMovieFile", {{"ProductID", film}, {"FileName", "KW0001.avi"}});
    addRow("tblMovieFile", {{"ProductID", other}, {"FileName", "..\\Other\\x.avi"}});
    // One frame is enough here: the test looks at the name that was opened and never plays the
    // film.
    paths::writeFileAtomically("C:\\Cat\\Lamps\\KW0001.avi", testing::mjpegAvi(16, 16, 1));
    frmProductAddEdit& w = editor();
    w.Form_Activate();
    EXPECT_EQ(w.ActiveMovie1->FileName().toStdString(), "C:\\Cat\\Lamps\\KW0001.avi");
    EXPECT_FALSE(w.ActiveMovie1->AutoStart);
    pick(w, 1);
    // The name climbs out of the directory with "..", so nothing is opened, and the first film
    // must not stay loaded either.
    EXPECT_TRUE(w.ActiveMovie1->FileName().isEmpty());
    EXPECT_EQ(w.grpMovies->title(), "");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A stored movie shown in the editor waits for Play (the editor switches
// AutoStart off), plays, and stops at Stop and when the movie page goes.
TEST_F(ItemEditor, AMoviePlaysAtPlayAndStopsAtStop)
{
    const std::int32_t film = stored("a film", "KW0001", 3000);
    addRow("tblMovieFile", {{"ProductID", film}, {"FileName", "KW0001.avi"}});
    // A minute at ten frames a second: it cannot end while the test looks.
    paths::writeFileAtomically("C:\\Cat\\Lamps\\KW0001.avi", testing::mjpegAvi(64, 48, 600));
    frmProductAddEdit& w = editor();
    w.SelItem = film;
    w.Show();
    settle();
    ASSERT_EQ(w.TypeSel, 7);
    ASSERT_TRUE(w.ActiveMovie1->isVisible());
    ASSERT_NE(w.ActiveMovie1->player(), nullptr);
    QMediaPlayer& media = *w.ActiveMovie1->player();
    // Opening runs in the background, so the test waits for it before using the controls.
    ASSERT_TRUE(testing::opened(media));
    orv::testing::expectReadable(w, "movie ready to play");
    // save() reports failure through its return value, which is ignored, so a picture that cannot
    // be written does not fail the test.
    w.grab().save("/tmp/items-movie.png");
    // The button found by name and the one held by the transport must be the same, or the test
    // would press a different one from the author.
    ASSERT_EQ(w.ActiveMovie1->findChild<QPushButton*>("cmdPlay"), w.ActiveMovie1->transport()->playButton());
    testing::expectPlayAndStop(*w.ActiveMovie1->transport(), media);
    w.grpMovies->hide();
    EXPECT_EQ(media.playbackState(), QMediaPlayer::StoppedState) << "a hidden movie plays nothing";
    w.grpMovies->show();
    // An empty name closes the film. Play must then be disabled, as there is nothing left to
    // start.
    w.ActiveMovie1->Open(QString());
    EXPECT_FALSE(w.ActiveMovie1->transport()->playButton()->isEnabled()) << "the file is let go";
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::items
