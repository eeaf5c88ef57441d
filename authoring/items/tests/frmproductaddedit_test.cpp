// The item editor window, offscreen, with the scripted Prompter.

#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/frmmemoaddeditselect.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/categories/frmcopyright.h"
#include "authoring/categories/frmdates.h"
#include "authoring/core/forms.h"
#include "authoring/core/listfill.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/testsupport/childprocess.h"
#include "authoring/items/tests/whenmodal.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/units.h"

namespace orv::items {
namespace {

using testing::whenModal;

// The main window as the editor sees it: what it was asked, in order.
class MainWindowStandIn : public QWidget, public core::MainWindowLink {
public:
    QWidget& window() override { return *this; }
    void ShowWindow() override
    {
        calls.push_back("ShowWindow");
        show();
    }
    void Form_Load() override {}
    bool DbOpen() const override { return true; }
    void SetUpCatlogueTitle(const std::string&) override {}
    void SetUpManuList() override {}
    void ShowStartUpCatalogue() override {}
    void SetKwdCheck() override { calls.push_back("SetKwdCheck"); }

    std::vector<std::string> calls;
};

class ItemEditor : public orv::testing::CatalogueDbTest {
protected:
    ItemEditor()
    {
        core::appState().CurrentCatalogue.CatName = "Kitchen World";
        lamps = category("Lamps", "0A", 0, 7);
        categories::CurrentRange().CurrentRangeID = lamps;
        categories::CurrentRange().TopRangeID = lamps;
        core::setMainWindowFactory([this] {
            main = new MainWindowStandIn;
            return main;
        });
    }
    ~ItemEditor() override
    {
        core::UnloadForm<categories::FrmCopyRight>();
        core::UnloadForm<categories::FrmDates>();
        core::UnloadForm<frmProductAddEdit>();
        core::UnloadMainWindow();
        core::setMainWindowFactory({});
    }

    frmProductAddEdit& editor()
    {
        frmProductAddEdit& w = core::Form<frmProductAddEdit>();
        w.SetUpKinds();
        return w;
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    std::vector<std::string> listed(const QListWidget& l)
    {
        std::vector<std::string> out;
        for (int i = 0; i < l.count(); ++i)
            out.push_back(l.item(i)->text().toStdString());
        return out;
    }
    static std::int32_t colour(const QWidget* box) { return ui::bgrFromColor(box->palette().color(QPalette::Base)); }
    // The system colour for window backgrounds, as a box shows it.
    static std::int32_t windowColour() { return ui::bgrFromColor(QLineEdit().palette().color(QPalette::Base)); }
    // The author types at the end of the box.
    static void typeAtEnd(QLineEdit& box, const QString& typed)
    {
        box.setCursorPosition(static_cast<int>(box.text().size()));
        for (QChar c : typed)
            box.insert(QString(c));
    }
    void unit(std::int32_t id, const std::string& description)
    {
        addRow("tblUnitsForPriceing", {{"UnitsID", id}, {"UnitsDescription", description}});
    }
    void copyright(const std::string& table, const char* key, std::int32_t id, const std::string& text)
    {
        addRow(table, {{key, id}, {"CopyRight", text}});
    }
    std::int32_t lamps = 0;
    MainWindowStandIn* main = nullptr;
};

TEST_F(ItemEditor, LoadedSizesInTwips)
{
    frmProductAddEdit& w = editor();
    EXPECT_EQ(w.height(), ui::windowPixels(10290));
    EXPECT_EQ(w.width(), ui::windowPixels(12255));
    EXPECT_TRUE(w.grpImageChecks->isHidden());
    w.CheckWidth();
    EXPECT_EQ(w.width(), ui::windowPixels(12840));
    w.NormalWidth();
    EXPECT_EQ(w.width(), ui::windowPixels(12255));
}

TEST_F(ItemEditor, FullSetUpListsItemsAndCorrectsTheCount)
{
    for (const char* name : {"desk lamp", "Arc lamp", "bulb", "Candle", "ceiling light"})
        item(lamps, name);
    const std::int32_t other = category("Chairs", "0B");
    const std::int32_t chair = item(other, "Chair");
    frmProductAddEdit& w = editor();
    w.SelItem = chair;
    w.Form_Activate();
    EXPECT_EQ(listed(*w.lstProductID),
              (std::vector<std::string>{"Arc lamp", "bulb", "Candle", "ceiling light", "desk lamp"}));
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
    whenModal<frmMemoAddEditSelect>([&](frmMemoAddEditSelect& notes) {
        seen = true;
        EXPECT_EQ(notes.windowTitle(), "Notes for Item");
        EXPECT_EQ(notes.parentWidget(), &w);
        notes.cmdExit->click();
    });
    w.cmdNotes->setEnabled(true);
    w.cmdNotes->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, HelpContextFollowsTheKind)
{
    frmProductAddEdit& w = editor();
    w.cmdHelp1->click();
    ASSERT_EQ(prompter.helpRequests().size(), 1u);
    EXPECT_EQ(prompter.lastHelp().context, 3520);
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
    w.cmbKindSelect->onShowPopup = [&] { ++popups; };
    w.SwitchItemKind(db, 99);
    EXPECT_FALSE(w.grpBatch->isHidden());
    EXPECT_EQ(popups, 0);
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 1));
    EXPECT_TRUE(prompter.messages().empty());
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
    core::MainWindow();
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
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

    prompter.answerMessage(ui::Answer::No);
    w.close();  // the close box is Exit
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.entry, 0);
    EXPECT_FALSE(w.ProductChanged);
    EXPECT_NE(core::LoadedForm<frmProductAddEdit>(), nullptr);
    EXPECT_EQ(main->calls, (std::vector<std::string>{"ShowWindow"}));
    EXPECT_FALSE(main->isHidden());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, EscapeAsksToCancelTheMode)
{
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
    const auto escape = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w.txtShort, &key);
    };
    w.KeyPreview = true;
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
        w.SwitchItemKind(db, r.kind);
        EXPECT_EQ(w.TypeSel, r.kind);
        const std::pair<QWidget*, int> pages[] = {
            {w.grp0MovieAddandThumb, r.movieTools}, {w.grpImageAddCopyBatch, r.imageTools}, {w.grp3dproduct, r.p3d},
            {w.grpMaterialProduct, r.material},     {w.grpImageProduct, r.image},          {w.grpMovies, r.movies},
            {w.grpKeywordMaterialFinish, r.finish}, {w.grp3dTileProducts, r.tiles},        {w.grpProfileProducts, r.profile}};
        for (const auto& [page, want] : pages) {
            SCOPED_TRACE(page->objectName().toStdString());
            EXPECT_EQ(page->isHidden(), want == 0);
        }
        if (r.caption) {
            EXPECT_EQ(w.grpImageProduct->title().toStdString(), r.caption);
        }
        EXPECT_EQ(w.cmdBatch->isEnabled(), r.kind != 7);
        EXPECT_EQ(w.KeywordCaption, "Kitchen World");
    }

    // With chkNew ticked the switch leaves cmdBatch alone.
    w.chkNew->setChecked(true);
    w.cmdBatch->setEnabled(true);
    w.SwitchItemKind(db, 7);
    EXPECT_TRUE(w.cmdBatch->isEnabled());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, ReadableInEachPanelState)
{
    const std::int32_t desk = item(lamps, "Desk lamp");
    frmProductAddEdit& w = editor();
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
    w.SetUpForProductKwds(desk);
    orv::testing::expectReadable(w, "keyword check column");
    w.NormalWidth();

    // A category without items: the defaults and no page.
    categories::CurrentRange().CurrentRangeID = category("Chairs", "0B");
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
    orv::testing::Child other([&](orv::testing::Child& c) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        auto rs = own.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps)});
        rs.edit();
        c.report(1);
        c.receive();
    });
    ASSERT_EQ(other.receive(), 1);

    frmProductAddEdit& w = editor();
    prompter.answerMessage(ui::Answer::OK);
    w.Form_Activate();
    ASSERT_EQ(prompter.messages().size(), 1u);
    const ui::MessageRequest& error = prompter.lastMessage();
    EXPECT_TRUE(error.text.ends_with(" 3260")) << error.text;
    EXPECT_EQ(error.buttons, ui::Buttons::OK);
    EXPECT_EQ(error.title, "");
    // What was done before the error stays: the items are listed.
    EXPECT_EQ(w.lstProductID->count(), 5);
    EXPECT_EQ(field("SELECT ProductCount FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps)}, "ProductCount"),
              "7");

    // The window stays usable; once the row is free the next opening
    // corrects the count.
    other.send(0);
    ASSERT_TRUE(other.finish());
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
    addRow("tblRangePrice", {{"RangeID", lamps}, {"UnitsID", 2}, {"Price", 12.5f}});
    const std::int32_t desk = item(lamps, "Desk lamp");
    frmProductAddEdit& w = editor();
    w.Form_Activate();

    w.PriceCheckBr = 2;
    w.ShowInheritedPrice(db, lamps);
    w.PriceCheckBr = 1;
    EXPECT_EQ(w.txtPrice->text(), "(12.50)");
    EXPECT_EQ(colour(w.txtPrice), 0xFFFFC0);
    EXPECT_EQ(w.Lst_Units->currentText(), "each");
    EXPECT_FALSE(w.Lst_Units->isEnabled());

    // A digit typed at the end: the parentheses go, and the digit itself is
    // refused by the two-decimals rule.
    typeAtEnd(*w.txtPrice, "5");
    EXPECT_EQ(w.txtPrice->text(), "12.50");
    EXPECT_EQ(colour(w.txtPrice), windowColour());
    EXPECT_TRUE(w.Lst_Units->isEnabled());
    EXPECT_EQ(w.PriceCheckBr, 2);

    // The item's own price, typed with thousands commas.
    w.lblDbName->setText("KW00AB");
    w.CurrProdID = desk;
    w.txtPrice->clear();
    typeAtEnd(*w.txtPrice, "1,250.5");
    EXPECT_TRUE(w.SaveItemPrice(db));
    EXPECT_EQ(field("SELECT Price FROM tblPoductPrice WHERE ProductID = ?", {dao::Value(desk)}, "Price"), "1250.5");
    EXPECT_EQ(field("SELECT UnitsID FROM tblPoductPrice WHERE ProductID = ?", {dao::Value(desk)}, "UnitsID"), "2");
    EXPECT_EQ(w.txtPrice->text(), "1,250.50");

    // No unit: refused, nothing stored.
    w.Lst_Units->setCurrentIndex(-1);
    w.txtPrice->clear();
    typeAtEnd(*w.txtPrice, "99");
    prompter.answerMessage(ui::Answer::OK);
    EXPECT_FALSE(w.SaveItemPrice(db));
    EXPECT_EQ(prompter.lastMessage().text, "Please Select Pricing units");
    EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::OK);
    EXPECT_EQ(field("SELECT Price FROM tblPoductPrice WHERE ProductID = ?", {dao::Value(desk)}, "Price"), "1250.5");

    // A price shown from the category is never stored.
    w.ShowInheritedPrice(db, lamps);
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
    w.cmdDelPrice->setEnabled(true);
    w.cmdDelPrice->click();
    EXPECT_TRUE(w.DeletePrice);
    EXPECT_EQ(w.txtPrice->text(), "(12.50)");
    EXPECT_EQ(w.PriceCheckBr, 1);
    EXPECT_FALSE(w.cmdDelPrice->isEnabled());

    // A fill from code is no typing: the flag stays.
    w.ShowInheritedPrice(db, lamps);
    EXPECT_TRUE(w.DeletePrice);

    w.txtPrice->setCursorPosition(1);
    w.txtPrice->insert("3");
    EXPECT_EQ(w.txtPrice->text(), "312.50");
    EXPECT_FALSE(w.DeletePrice);
    EXPECT_TRUE(w.cmdDelPrice->isEnabled());
}

TEST_F(ItemEditor, CategorySizeIsShownUntilTheAuthorTypesInAnyBox)
{
    addRow("tblRangeSize", {{"RangeID", lamps}, {"X", 1200.0}, {"Y", 300.0}, {"Z", 450.5}});
    frmProductAddEdit& w = editor();
    w.Form_Activate();
    w.SizeCheckBr = 2;
    w.ShowInheritedSize(db, lamps);
    w.SizeCheckBr = 1;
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
    d.RangeID = lamps;
    d.ProductID = desk;
    d.ForRange = false;
    d.theDb = db;
    d.show();
    EXPECT_EQ(d.txtCopyRight->text(), "((c) Lamps Ltd)");
    EXPECT_EQ(colour(d.txtCopyRight), 0xFFFFC0);
    EXPECT_FALSE(d.cmdDel->isEnabled());

    // Update of the text as shown writes nothing.
    d.cmdUpdate_Click();
    EXPECT_TRUE(d.isHidden());
    EXPECT_EQ(rows("SELECT * FROM tblProductCopyright"), 0);

    // 101 characters are refused and the dialog stays.
    d.show();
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
    copyright("tblProductCopyright", "ProductID", desk, "(c) Desk Co");
    core::appState().CurrentItem.ItemProductID = desk;
    frmProductAddEdit& w = editor();
    w.Form_Activate();
    whenModal<categories::FrmCopyRight>([](categories::FrmCopyRight& d) { d.cmdDel->click(); });
    w.cmdEditCopyright_Click();
    EXPECT_EQ(w.entry, 99);
    EXPECT_EQ(rows("SELECT * FROM tblProductCopyright"), 0);
    EXPECT_EQ(w.txtCopyRight->text(), "");

    w.cmdCancel_Click();
    EXPECT_EQ(field("SELECT * FROM tblProductCopyright WHERE ProductID = ?", {dao::Value(desk)}, "CopyRight"),
              "(c) Desk Co");

    // A change of one item is never restored onto another: once another
    // item is current, the editor's Cancel leaves the rows alone.
    whenModal<categories::FrmCopyRight>([](categories::FrmCopyRight& d) { d.cmdDel->click(); });
    w.cmdEditCopyright_Click();
    core::appState().CurrentItem.ItemProductID = arc;
    w.cmdCancel_Click();
    EXPECT_EQ(rows("SELECT * FROM tblProductCopyright"), 0);
    EXPECT_FALSE(core::Form<categories::FrmCopyRight>().ChangeFl);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, CancelClearsTheDateDialogsFlags)
{
    frmProductAddEdit& w = editor();
    categories::FrmDates& dates = core::Form<categories::FrmDates>();
    // A deletion asked for in an earlier use must not reach a later save.
    dates.DelFl = true;
    w.cmdCancel_Click();
    EXPECT_FALSE(dates.DelFl);
    EXPECT_FALSE(dates.ChangeFl);
}

TEST_F(ItemEditor, SetUpForProductHandsTheItemToTheDrawingWindow)
{
    item(lamps, "Arc lamp");
    const std::int32_t desk = item(lamps, "Desk lamp");
    frmProductAddEdit& w = editor();
    w.lblDbName->setText("KW00AB");
    w.txtProductID->setText("Desk lamp");
    w.txtShort->setText("A lamp for the desk");
    w.txtLong->setText("Brass, with a green shade");
    w.txtX->setText("1,200");
    w.txtY->setText("300");
    w.txtZ->setText("450");
    w.SetUpForProduct(desk);
    EXPECT_EQ(w.lstProductID->currentItem()->text(), "Desk lamp");
    const auto& drawing = core::Form<cad::Frm_Apply_Records_to_Drawing>();
    ASSERT_TRUE(drawing.ProdInfoSet());
    EXPECT_EQ(drawing.ProdInfo(), (std::array<std::string, 7>{"KW00AB", "Desk lamp", "A lamp for the desk",
                                                              "Brass, with a green shade", "1,200", "300", "450"}));
    EXPECT_EQ(w.entry, 3);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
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
    EXPECT_EQ(main->calls, (std::vector<std::string>{"SetKwdCheck", "ShowWindow"}));

    main->calls.clear();
    w.Show();
    settle();
    w.KeywordCheckFromMain = false;
    w.CmdExit->click();
    EXPECT_EQ(main->calls, (std::vector<std::string>{"ShowWindow"}));
}

}  // namespace
}  // namespace orv::items
