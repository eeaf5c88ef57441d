// The Utilities window itself: its tabs, activation, Escape and hand-overs,
// the "Jpeg Settings" boxes and the "CAD Check" tools.

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/core/forms.h"
#include "authoring/core/numbertext.h"
#include "authoring/core/imageparams.h"
#include "authoring/keywords/tests/catalogue.h"
#include "authoring/settings/frmutilities.h"
#include "authoring/settings/imagesizes.h"
#include "authoring/settings/tests/utilitiesfixture.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/sqlitetool.h"

namespace orv::utilities {
namespace {

using testing::leave;
using testing::settle;
using testing::Texts;

// Adds to the base fixture the catalogue's drive and folder and the image settings read from db,
// which must be in place before the window opens and fills its boxes from them. The helpers
// imitate the author's typing, leaving and Escape, and read back what reached tblParams.
class UtilitiesWindow : public testing::UtilitiesTest {
protected:
    UtilitiesWindow()
    {
        core::appState().CurrentCatalogue.CatDrive = "C";
        core::appState().CurrentCatalogue.CatDir = "Cat";
        core::ReadImageParams(db);
    }
    ~UtilitiesWindow() override
    {
        // Runs before the base destructor unloads the Utilities window. The image settings are
        // global, so they are reset here to keep one test's sizes out of the next.
        core::UnloadForm<cad::frmBatchRender>();
        core::imageSettings() = {};
    }

    // Opens the window and then forgets what the prompter recorded on the way, so that a test's
    // message counts start from zero.
    FrmUtilities& shown()
    {
        FrmUtilities& w = shownWindow();
        prompter.clear();
        return w;
    }
    // setText alone changes the text but does not count as leaving the box; the focus-out event
    // that follows is what applies the default, the bound or the refusal.
    static void typeAndLeave(QLineEdit& box, const char* text)
    {
        box.setText(QString::fromUtf8(text));
        leave(box);
    }
    static void escape(QWidget& target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        QApplication::sendEvent(&target, &press);
    }
    // Reads the database itself, not the settings in memory, so a Set that changed only the memory
    // would show up. A parameter without a row gives -1.
    std::int32_t stored(const char* parameter)
    {
        auto rs = db.openRecordset("SELECT IntVal FROM tblParams WHERE Parameter = ?", {parameter},
                                   dao::RecordsetType::Snapshot);
        return rs.eof() ? -1 : rs.field("IntVal").toInt();
    }
    // Fails when a message box came up that the test had not scripted an answer for, and prints
    // the transcript to show which one.
    void noUnscripted() { EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript(); }
};

// The Cad Menus tab hands its controls to the CAD tools' menu builder.
TEST_F(UtilitiesWindow, CadMenusTabReachesTheMenuBuilder)
{
    FrmUtilities& w = shown();
    // ShowTab counts from 1, while TabStrip1's index counts from 0: the Jpeg panel is ShowTab(2)
    // but index 1. ShowTab also reaches panels 4 to 6, which have no tab on the strip as it opens.
    w.ShowTab(5);
    w.txtBaseName->setText("Shop Fit");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w.txtBaseName, &out);
    // Leaving the box drops the space from the name and derives the two release names from the
    // result by adding R12 and R13.
    EXPECT_EQ(w.txtBaseName->text(), "ShopFit");
    EXPECT_EQ(w.txtR12Name->text(), "ShopFitR12");
    EXPECT_EQ(w.txtR13Name->text(), "ShopFitR13");
    // The answer has to be queued before the click, because the message comes up and is answered
    // while click() is still running.
    prompter.answerMessage(ui::Answer::OK);
    w.cmdMake->click();
    EXPECT_EQ(prompter.lastMessage().text, "Select Package('s) to make menu for");
    w.cmdMenuCancel->click();
    EXPECT_TRUE(w.grpMenus->isHidden());
    noUnscripted();
}

TEST_F(UtilitiesWindow, OpensOnItsThreeTabsAndRefillsOnReopening)
{
    FrmUtilities& w = shown();
    EXPECT_EQ(w.windowTitle(), "Kitchen World");
    EXPECT_EQ(tabs(*w.TabStrip1), (Texts{"Dictionary Maintainance", "Jpeg Settings", "Currency | Units"}));
    EXPECT_EQ(tabs(*w.tabDictTypes), (Texts{"Descriptive", "Other Words"}));
    EXPECT_EQ(w.TabStrip1->currentIndex(), 0);
    EXPECT_FALSE(w.grpDictionary->isHidden());
    for (QWidget* panel : {w.grpJpeg, w.grpPriceing, w.grpFileChecks, w.grpMenus, w.grpInHouse})
        EXPECT_TRUE(panel->isHidden()) << panel->objectName().toStdString();
    EXPECT_EQ(w.txtSmallX->text(), "90");
    EXPECT_EQ(w.txtExtraLargeCompression->text(), "25");
    // Nothing has been edited yet, so there is nothing to set or to cancel.
    for (QPushButton* b : {w.cmdSetImageSizes, w.cmdCancelImageSize, w.cmdSetCompression, w.cmdCancelCompression})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    orv::testing::expectReadable(w, "dictionary");

    w.TabStrip1->setCurrentIndex(1);
    EXPECT_FALSE(w.grpJpeg->isHidden());
    EXPECT_TRUE(w.grpDictionary->isHidden());
    orv::testing::expectReadable(w, "jpeg settings");
    w.ShowTab(4);
    orv::testing::expectReadable(w, "cad check");
    w.ShowTab(5);
    orv::testing::expectReadable(w, "cad menus");
    // A picture of the tab is written only when ORV_SHOTS is set in the environment; an ordinary
    // run leaves no file behind.
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/utilities_cad_menus.png");
    w.ShowTab(6);
    orv::testing::expectReadable(w, "in-house");
    w.TabStrip1->setCurrentIndex(1);

    w.cmdHelpSettings->click();
    EXPECT_EQ(prompter.lastHelp().context, 500000000);

    // An unsaved edit is gone after the close box and a new opening.
    w.txtSmallX->setText("120");
    // Typing is enough to enable Set; the box need not be left first. EscapeGroup records which
    // group Escape would put back: 1 for the compressions, 2 for the sizes, 3 for the currency.
    EXPECT_TRUE(w.cmdSetImageSizes->isEnabled());
    EXPECT_EQ(w.EscapeGroup, 2);
    // Closing hides the window without destroying it, so w stays valid and show() brings the same
    // object back. Opening it again refills the boxes from the settings and returns to the first
    // tab.
    w.close();
    EXPECT_TRUE(w.isHidden());
    w.show();
    settle();
    EXPECT_EQ(w.txtSmallX->text(), "90");
    EXPECT_FALSE(w.cmdSetImageSizes->isEnabled());
    EXPECT_EQ(w.TabStrip1->currentIndex(), 0);
    EXPECT_FALSE(w.grpDictionary->isHidden());
    EXPECT_TRUE(w.grpJpeg->isHidden());
}

TEST_F(UtilitiesWindow, SizeBoxesTakeTheirBoundsAndSetStoresThem)
{
    FrmUtilities& w = shown();
    w.ShowTab(2);
    struct Row {
        const char* what;
        QLineEdit* box;
        const char* typed;
        const char* shown;
    };
    // In this order: each row types into the box as the row before left it.
    const Row rows[] = {
        {"small, empty", w.txtSmallX, "", "90"},
        {"small, zero", w.txtSmallX, "0", "90"},
        {"small, above its bound", w.txtSmallX, "250", "180"},
        {"small, far beyond 16 bits: no overflow, the bound", w.txtSmallY, "99999", "180"},
        {"extra large width below 500", w.txtExtraLargeX, "499", "0"},
        {"extra large height below 480", w.txtExtraLargeY, "479", "0"},
        {"extra large width of 500", w.txtExtraLargeX, "500", "500"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        typeAndLeave(*r.box, r.typed);
        EXPECT_EQ(r.box->text(), r.shown);
    }

    // The height of 800 is acceptable to its own box, so the pair is still uneven when Set is
    // clicked. Set then stores 0 for both, because a width of 0 switches the height off too, and
    // writes the 0 back into the height box.
    typeAndLeave(*w.txtExtraLargeX, "0");
    typeAndLeave(*w.txtExtraLargeY, "800");
    w.cmdSetImageSizes->click();
    EXPECT_EQ(stored("JpgExtraLargeX"), 0);
    EXPECT_EQ(stored("JpgExtraLargeY"), 0);
    // Both come from the rows above: 250 and 99999 were each cut to 180 on leaving, and Set stores
    // the corrected text.
    EXPECT_EQ(stored("JpgSmallX"), 180);
    EXPECT_EQ(stored("JpgSmallY"), 180);
    EXPECT_EQ(w.txtExtraLargeY->text(), "0");
    // Set also updates the settings in memory, not just the table.
    EXPECT_EQ(core::imageSettings().SmallJpgX, 180);
    EXPECT_FALSE(w.cmdSetImageSizes->isEnabled());
    noUnscripted();
}

TEST_F(UtilitiesWindow, CompressionsStoreQualitiesOnlyThroughTheirOwnSet)
{
    FrmUtilities& w = shown();
    w.ShowTab(2);
    typeAndLeave(*w.txtSmallCompression, "80");
    EXPECT_EQ(w.txtSmallCompression->text(), "75");
    w.cmdSetCompression->click();
    // The box was cut from 80 to 75, and the table takes the quality: 100 - 75 = 25.
    EXPECT_EQ(stored("JpgSmallQual"), 25);
    EXPECT_FALSE(w.cmdSetCompression->isEnabled());

    // Sizes stored after an unsaved compression edit keep the old quality.
    typeAndLeave(*w.txtLargeCompression, "60");
    typeAndLeave(*w.txtLargeX, "500");
    w.cmdSetImageSizes->click();
    EXPECT_EQ(stored("JpgLargeX"), 500);
    // Storing the pending 60 would have written a quality of 40. The sizes' Set leaves it alone,
    // and the compression Set stays enabled because that edit is still waiting.
    EXPECT_EQ(stored("JpgLargeQual"), 50);
    EXPECT_TRUE(w.cmdSetCompression->isEnabled());

    // Escape after a compression edit puts all four back.
    w.txtLargeCompression->setText("10");
    w.txtMatThumbnailCompression->setText("12");
    // The last edit decides the group, so Escape now belongs to the compressions. KeyPreview is on
    // while an edit is pending and goes off again once Escape has undone it.
    EXPECT_EQ(w.EscapeGroup, 1);
    EXPECT_TRUE(w.KeyPreview);
    escape(*w.txtMatThumbnailCompression);
    // Escape returns to the last stored values, not to those at opening: 75 was set above and
    // stays, while the unsaved 60 and 10 both give way to 50.
    EXPECT_EQ(w.txtSmallCompression->text(), "75");
    EXPECT_EQ(w.txtLargeCompression->text(), "50");
    EXPECT_EQ(w.txtMatThumbnailCompression->text(), "50");
    EXPECT_FALSE(w.cmdSetCompression->isEnabled());
    EXPECT_FALSE(w.cmdCancelCompression->isEnabled());
    EXPECT_FALSE(w.KeyPreview);
    noUnscripted();
}

// The sqlite3 tool stores image settings while the boxes show them: each Set
// writes only what the author changed (the author's value where both changed
// one), and the group shows the stored values.
TEST_F(UtilitiesWindow, SetsKeepWhatTheSqliteToolChanged)
{
    // Without these rows the UPDATE statements below would match nothing, and the test would have
    // no outside change to keep.
    core::SaveImageParams(db);  // the twelve rows, as once stored
    FrmUtilities& w = shown();
    w.ShowTab(2);
    ASSERT_EQ(w.txtSmallX->text(), "90");
    ASSERT_EQ(w.txtLargeCompression->text(), "50");
    // The tool is a separate program that opens the file by its real path, so the C: path must be
    // translated first. ASSERT stops the test when the tool fails, since the later checks depend
    // on its changes.
    ASSERT_TRUE(orv::testing::sqliteTool(paths::toNative("C:\\Cat\\cat.mdb"),
                                         "UPDATE tblParams SET IntVal = 150 WHERE Parameter = 'JpgSmallX';"
                                         "UPDATE tblParams SET IntVal = 900 WHERE Parameter = 'JpgLargeY';"
                                         "UPDATE tblParams SET IntVal = 40 WHERE Parameter = 'JpgLargeQual';"
                                         "UPDATE tblParams SET IntVal = 35 WHERE Parameter = 'JpgSmallQual';",
                                         ORVTEXT_EXTENSION));

    typeAndLeave(*w.txtLargeX, "500");
    typeAndLeave(*w.txtLargeY, "700");
    // The two Sets run one after the other, so the second also has to respect what the tool
    // changed and what the first one wrote.
    w.cmdSetImageSizes->click();
    typeAndLeave(*w.txtSmallCompression, "30");
    w.cmdSetCompression->click();

    struct Row {
        const char* parameter;
        std::int32_t stored;
        QLineEdit* box;
        const char* shown;
    };
    // For the Qual parameters the stored number and the box add up to 100: the author's 30 is
    // stored as 70 and replaces the tool's 35, while the tool's 40 appears in the box as 60.
    const Row rows[] = {
        {"JpgLargeX", 500, w.txtLargeX, "500"},               // the author's
        {"JpgLargeY", 700, w.txtLargeY, "700"},               // both changed it: the author's
        {"JpgSmallX", 150, w.txtSmallX, "150"},               // the tool's
        {"JpgSmallY", 90, w.txtSmallY, "90"},                 // nobody's
        {"JpgSmallQual", 70, w.txtSmallCompression, "30"},    // the author's over the tool's
        {"JpgLargeQual", 40, w.txtLargeCompression, "60"},    // the tool's, through both Sets
        {"JpgExtraLargeQual", 75, w.txtExtraLargeCompression, "25"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.parameter);
        EXPECT_EQ(stored(r.parameter), r.stored);
        EXPECT_EQ(r.box->text().toStdString(), r.shown);
    }
    // The settings in memory take over the tool's values as well, so a later reader does not work
    // with the 90 and 50 shown at opening.
    EXPECT_EQ(core::imageSettings().SmallJpgX, 150);
    EXPECT_EQ(core::imageSettings().LargeJpgQuality, 40);
    for (QPushButton* b : {w.cmdSetImageSizes, w.cmdCancelImageSize, w.cmdSetCompression, w.cmdCancelCompression})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    noUnscripted();
}

// A Set whose write fails tells the error and is not taken as done: the
// group stays open with the author's text, and its Cancel shows the settings
// as they were, not the values that were never stored.
TEST_F(UtilitiesWindow, ASetThatFailsStaysOpenAndItsCancelShowsTheOldValues)
{
    FrmUtilities& w = shown();
    w.ShowTab(2);
    // With the table gone after the window has filled its boxes, the write itself is what fails.
    db.execute("DROP TABLE tblParams");
    typeAndLeave(*w.txtLargeX, "500");
    prompter.answerMessage(ui::Answer::OK);
    w.cmdSetImageSizes->click();
    EXPECT_EQ(prompter.messageTexts().size(), 1u);
    EXPECT_EQ(w.txtLargeX->text().toStdString(), "500");
    EXPECT_TRUE(w.cmdSetImageSizes->isEnabled());
    // The memory must still hold 480 here, because Cancel refills the box from the settings; had
    // the failed Set put 500 there, Cancel would show a value that is not in the database.
    EXPECT_EQ(core::imageSettings().LargeJpgX, 480);
    w.cmdCancelImageSize->click();
    EXPECT_EQ(w.txtLargeX->text().toStdString(), "480");
    noUnscripted();
}

TEST_F(UtilitiesWindow, ARefusedBoxKeepsItsTextAndStoresNothing)
{
    FrmUtilities& w = shown();
    w.ShowTab(2);
    // The same value is compared with two parameters below. That works while neither has a row and
    // stored() gives -1 for both.
    const std::int32_t before = stored("JpgExtraLargeX");
    typeAndLeave(*w.txtExtraLargeX, "40000");
    EXPECT_EQ(prompter.messageTexts(), Texts{std::string(NotAWholeNumber)});
    EXPECT_EQ(w.txtExtraLargeX->text(), "40000");
    prompter.clear();
    // Set checks the boxes again and repeats the message. One refused box holds back the whole
    // group, so the small width is not written either, and Set stays enabled for another try.
    w.cmdSetImageSizes->click();
    EXPECT_EQ(prompter.messageTexts(), Texts{std::string(NotAWholeNumber)});
    EXPECT_EQ(stored("JpgExtraLargeX"), before);
    EXPECT_EQ(stored("JpgSmallX"), before);
    EXPECT_TRUE(w.cmdSetImageSizes->isEnabled());

    // A comma that is no thousands mark is told as in every number box.
    prompter.clear();
    typeAndLeave(*w.txtExtraLargeX, "6,40");
    EXPECT_EQ(prompter.messageTexts(), Texts{core::MisplacedCommaMessage("6,40")});
    EXPECT_EQ(w.txtExtraLargeX->text(), "6,40");
    EXPECT_EQ(stored("JpgExtraLargeX"), before);
}

TEST_F(UtilitiesWindow, CadCheckToolsWriteReportsAndTheMapPath)
{
    FrmUtilities& w = shown();
    w.ShowTab(4);
    const std::int32_t lamps = category("Lamps", "AB");
    const std::int32_t lamp = item(lamps, "AB1");
    // The component is described in the item's category, and the item has one option for it with
    // DefaultFlag 0. The report line names the item, its category and that component; the category
    // ID and the description follow each other without a space.
    addRow("tblComponentRange", {{"RangeID", lamps}, {"ComponentID", 3}, {"Description", "Shade"}});
    addRow("tblOptions", {{"ProductID", lamp}, {"ComponentID", 3}, {"DefaultFlag", 0}});
    w.cmdCkeckOptions->click();
    EXPECT_EQ(paths::readFile("C:\\Cat\\Options.txt"),
              "\r\n\r\n" + std::to_string(lamp) + " AB1 Lamps " + std::to_string(lamps) + "Shade 3\r\n");

    // A failing report shows its description and number; the window goes on.
    db.execute("DROP TABLE tblCompDrawings");
    w.cmdCheckComps->click();
    // ASSERT rather than EXPECT, because the next line indexes the first message.
    ASSERT_EQ(prompter.messageTexts().size(), 1u);
    EXPECT_NE(prompter.messageTexts()[0].find("3078"), std::string::npos) << prompter.messageTexts()[0];
    // The failure leaves no half-written report behind.
    EXPECT_FALSE(paths::exists("C:\\Cat\\Components.txt"));
    prompter.clear();

    // Three tries in turn: an empty box, a folder that does not exist, and one that does. The
    // first two give a message each and the last gives none, so the count stays at 2.
    w.txtMapPath->clear();
    w.cmdMapPathUpdate->click();
    paths::createDirectory("C:\\Maps");
    w.txtMapPath->setText("C:\\Nowhere");
    w.cmdMapPathUpdate->click();
    EXPECT_EQ(prompter.messageTexts(), (Texts{"Enter a Directory path", "Not a Valid Directory"}));
    w.txtMapPath->setText("C:\\Maps");
    w.cmdMapPathUpdate->click();
    // A missing closing backslash is added, and the same text goes to the box and to the global
    // setting.
    EXPECT_EQ(w.txtMapPath->text(), "C:\\Maps\\");
    EXPECT_EQ(core::globals().CadMapDir, "C:\\Maps\\");
    EXPECT_EQ(prompter.messageTexts().size(), 2u);
}

TEST_F(UtilitiesWindow, BatchProcessingHandsBackTheWindowAsItWasLeft)
{
    FrmUtilities& w = shown();
    w.TabStrip1->setCurrentIndex(1);
    // This unsaved 120 is the marker for the rest of the test: it survives a return from the batch
    // window but not an ordinary reopening, which shows 90 again.
    w.txtSmallX->setText("120");
    w.ShowTab(4);
    EXPECT_EQ(w.cmdBatchRender->text(), "AutoCAD Batch Processes");
    EXPECT_TRUE(w.cmdBatchRender->font().bold());
    w.cmdBatchRender->click();
    // The hand-over may finish in queued events, so they have to run before either window's state
    // is checked.
    settle();
    auto& batch = core::Form<cad::frmBatchRender>();
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(batch.isVisible());

    // Closing the batch window through its own exit button is what brings the Utilities window
    // back.
    batch.findChild<QPushButton*>("cmdExit")->click();
    settle();
    EXPECT_TRUE(batch.isHidden());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txtSmallX->text(), "120");
    EXPECT_FALSE(w.grpFileChecks->isHidden());

    // Left by the author, the next opening refills.
    w.cmdExit->click();
    EXPECT_TRUE(w.isHidden());
    w.show();
    settle();
    EXPECT_EQ(w.txtSmallX->text(), "90");
    EXPECT_FALSE(w.grpDictionary->isHidden());
}

TEST_F(UtilitiesWindow, InHouseSetBoxListsTheSetsByName)
{
    // The sets are added with the later name first, so the order in the box shows that it sorts by
    // name. Each entry carries its PubSetId: Web comes last, at index 2, with 4.
    orv::testing::addRow(db, "tblPublishingSets", {{"PubSetId", 4}, {"SetName", "Web"}});
    orv::testing::addRow(db, "tblPublishingSets", {{"PubSetId", 2}, {"SetName", "Trade"}});
    FrmUtilities& w = shown();
    w.ShowTab(6);
    ASSERT_EQ(w.cmbPublishSet->count(), 3);
    EXPECT_EQ(w.cmbPublishSet->itemText(0), "*** ALL ***");
    EXPECT_EQ(w.cmbPublishSet->itemText(1), "Trade");
    EXPECT_EQ(w.cmbPublishSet->itemData(2).toInt(), 4);
    EXPECT_EQ(w.cmbPublishSet->currentIndex(), 0);

    // Showing the tab again refills the box. Without the table it falls back to the single entry
    // for all sets, whose ID is 0, and gives no message.
    db.execute("DROP TABLE tblPublishingSets");
    w.ShowTab(6);
    ASSERT_EQ(w.cmbPublishSet->count(), 1);
    EXPECT_EQ(w.cmbPublishSet->itemData(0).toInt(), 0);
    noUnscripted();
}

TEST_F(UtilitiesWindow, DriveThatDoesNotResolveLeavesTheFolder)
{
    // The drive letter is mapped to a folder that does not exist, and before the window opens, so
    // that q: is there to be picked in Drive1.
    paths::setDriveRoot('Q', (temp.path() / "gone").string());
    FrmUtilities& w = shown();
    w.ShowTab(6);
    w.setDir1Path("C:\\Cat");
    EXPECT_EQ(w.Dir1Path(), "C:\\Cat");
    // Picking the dead drive tells the author, then puts the drive box back to c: so that it
    // agrees with the unchanged folder.
    w.Drive1->setCurrentIndex(w.Drive1->findText("q:"));
    EXPECT_EQ(prompter.messageTexts(), Texts{"Device unavailable"});
    EXPECT_EQ(w.Dir1Path(), "C:\\Cat");
    EXPECT_EQ(w.Drive1->currentText(), "c:");
    orv::testing::expectReadable(w, "in-house with a folder");
    paths::removeDriveRoot('Q');
}

TEST_F(UtilitiesWindow, PricingUnitsAndTheCurrency)
{
    // The IDs leave a gap at 3, which the new unit must take. Unit 1 is used by an item price and
    // unit 2 by a category price; unit 4 is free to be edited.
    for (const auto& [id, text] : {std::pair{1, "/each"}, std::pair{2, "/metre"}, std::pair{4, "/hectare"}})
        addRow("tblUnitsForPriceing", {{"UnitsID", id}, {"UnitsDescription", text}});
    const std::int32_t lamps = category("Lamps", "AB");
    addRow("tblPoductPrice", {{"ProductID", item(lamps, "AB1")}, {"UnitsID", 1}, {"Price", 2.5}});
    addRow("tblRangePrice", {{"RangeID", lamps}, {"UnitsID", 2}, {"Price", 1.0}});
    FrmUtilities& w = shown();
    w.TabStrip1->setCurrentIndex(2);
    ASSERT_EQ(w.lstUnits->count(), 3);
    EXPECT_EQ(w.lstUnits->item(0)->text(), "/each");
    EXPECT_FALSE(w.txtUnit->isEnabled());
    EXPECT_FALSE(w.cmdEditUnits->isEnabled());
    orv::testing::expectReadable(w, "currency and units");

    w.cmdNew->click();
    EXPECT_TRUE(w.txtUnit->isEnabled());
    w.txtUnit->setText("/acre");
    w.Update->click();
    EXPECT_EQ(field("SELECT * FROM tblUnitsForPriceing WHERE UnitsID = 3", {}, "UnitsDescription"), "/acre");
    EXPECT_EQ(w.lstUnits->count(), 4);
    EXPECT_FALSE(w.txtUnit->isEnabled());

    // Item prices and category default prices both hold their unit.
    for (const char* used : {"/each", "/metre"}) {
        SCOPED_TRACE(used);
        prompter.clear();
        // The entry is looked up by its text each time instead of keeping a pointer, since the
        // list's items may be replaced when it is refilled.
        w.lstUnits->setCurrentItem(w.lstUnits->findItems(used, Qt::MatchExactly)[0]);
        w.cmdDelete->click();
        EXPECT_EQ(prompter.lastMessage().text, "Some items use this price unit; Cannot delete it");
        EXPECT_EQ(prompter.lastMessage().title, "Price Unit Delete");
        EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    }
    EXPECT_EQ(w.lstUnits->count(), 4);
    prompter.clear();
    w.lstUnits->setCurrentItem(w.lstUnits->findItems("/hectare", Qt::MatchExactly)[0]);
    w.cmdEditUnits->click();
    w.txtUnit->setText("/ha");
    w.Update->click();
    EXPECT_EQ(field("SELECT * FROM tblUnitsForPriceing WHERE UnitsID = 4", {}, "UnitsDescription"), "/ha");
    w.lstUnits->setCurrentItem(w.lstUnits->findItems("/acre", Qt::MatchExactly)[0]);
    w.cmdDelete->click();
    // Four units less the deleted /acre leave three; the two refused deletions removed nothing.
    EXPECT_EQ(rows("SELECT * FROM tblUnitsForPriceing"), 3);

    // Escape after typing a new unit.
    w.cmdNew->click();
    w.txtUnit->setText("/ton");
    // Escape drops the unsaved unit, locks the box again and makes New available for another
    // start.
    escape(*w.txtUnit);
    EXPECT_EQ(w.txtUnit->text(), "");
    EXPECT_FALSE(w.txtUnit->isEnabled());
    EXPECT_TRUE(w.cmdNew->isEnabled());

    // The text is 11 characters long against a maximum of 10, so it is refused with both numbers
    // in the message.
    w.txtCurrency->setText("Dollars USA");
    EXPECT_EQ(w.EscapeGroup, 3);
    w.cmdUpCurrency->click();
    EXPECT_EQ(prompter.messageTexts(), Texts{"Entry Too Long at 11 ; Max Length = 10 chars"});
    w.txtCurrency->setText("EUR");
    w.cmdUpCurrency->click();
    EXPECT_EQ(field("SELECT * FROM tblParams WHERE Parameter = 'CurrencySymbol'", {}, "StrVal"), "EUR");
    EXPECT_FALSE(w.cmdUpCurrency->isEnabled());
    // An empty currency is not stored; updating with an empty box brings back the saved EUR.
    w.txtCurrency->clear();
    w.cmdUpCurrency->click();
    EXPECT_EQ(w.txtCurrency->text(), "EUR");
}

TEST_F(UtilitiesWindow, InHouseRepairsAndTheDirectoryMaker)
{
    // The category starts with a wrong count of 5 and has no items of its own, as D1 hangs on its
    // subcategory, so the check must set it to 0.
    const std::int32_t lamps = category("Lamps", "AB", 0, 5);
    item(category("Desk", "AB.CD", lamps), "D1");
    FrmUtilities& w = shown();
    w.ShowTab(6);
    orv::testing::expectReadable(w, "in-house");
    w.cmdCheckProductCounts->click();
    EXPECT_EQ(w.lblDone->text(), "Product Counts Done");
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = ?", {lamps}, "ProductCount"), "0");
    w.cmdCkkSubRangePath->click();
    EXPECT_EQ(w.lblDone->text(), "Path Checks Complete");

    paths::createDirectory("C:\\Exports");
    w.setDir1Path("C:\\Exports");
    // Both folder levels are made in one step. Afterwards the new folder becomes the current one
    // and the name box is emptied for the next.
    w.txtNewDir->setText("Set1\\Images");
    w.cmdCreateDir->click();
    EXPECT_TRUE(paths::isDirectory("C:\\Exports\\Set1\\Images"));
    EXPECT_EQ(w.Dir1Path(), "C:\\Exports\\Set1\\Images");
    EXPECT_EQ(w.txtNewDir->text(), "");
    // A name with a space is refused with one message, and no folder is made.
    w.txtNewDir->setText("My Set");
    w.cmdCreateDir->click();
    EXPECT_EQ(prompter.messages().size(), 1u);
    EXPECT_FALSE(paths::exists("C:\\Exports\\Set1\\Images\\My Set"));
    prompter.clear();

    // "Build For Drummet" asks first; No starts nothing.
    int builds = 0;
    FrmUtilities::InstallInHouseTools(
        {{}, {}, {}, {}, [&builds](const FrmUtilities::Progress&, const std::string&, std::int32_t) { ++builds; }});
    w.txtDrummetProduct->setText("old");
    prompter.answerMessage(ui::Answer::No);
    w.cmdDrummetBuild->click();
    EXPECT_EQ(prompter.lastMessage().text, "Build \r\n*** ALL ***\r\nin:-\r\nC:\\Exports\\Set1\\Images");
    EXPECT_EQ(prompter.lastMessage().title, "Build drummet data-base");
    EXPECT_EQ(prompter.lastMessage().defaultButton, 2);
    EXPECT_EQ(builds, 0);
    // The product box is cleared although the answer was No, so its old text does not remain as if
    // a build had got that far.
    EXPECT_EQ(w.txtDrummetProduct->text(), "");
    prompter.answerMessage(ui::Answer::Yes);
    w.cmdDrummetBuild->click();
    EXPECT_EQ(builds, 1);

    // The distribution set-up window takes over; the window comes back as
    // it was left.
    int setUps = 0;
    // Installing replaces the whole set of tools: the first one now counts, and the build tool
    // from before is gone.
    FrmUtilities::InstallInHouseTools({[&setUps] { ++setUps; }, {}, {}, {}, {}});
    w.txtNewDir->setText("Kept");
    w.cmdSetUpFiles->click();
    EXPECT_EQ(setUps, 1);
    EXPECT_TRUE(w.isHidden());
    // HandedOver marks the window as hidden by a hand-over and not left by the author. The next
    // show() then keeps the typed text and the open tab instead of refilling.
    EXPECT_TRUE(w.HandedOver());
    w.show();
    settle();
    EXPECT_EQ(w.txtNewDir->text(), "Kept");
    EXPECT_FALSE(w.grpInHouse->isHidden());
    // Removes the tool while setUps still exists; it would otherwise keep a reference to a
    // variable that ends with this test.
    FrmUtilities::InstallInHouseTools({});
}

}  // namespace
}  // namespace orv::utilities
