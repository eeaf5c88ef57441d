// The item editor's hand-overs (keyword dialog, drawings, CAD commands,
// download description) and its part in the check walk, offscreen with the
// scripted Prompter.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/core/appstate.h"
#include "authoring/core/listfill.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/keywords/frm_keywords_assign.h"
#include "authoring/keywords/keywordlists.h"
#include "authoring/settings/frmutilities.h"
#include "authoring/items/frmdownloadpath.h"
#include "authoring/items/frmextralargeanddocs.h"
#include "authoring/items/frmfilerename.h"
#include "authoring/items/tests/itemeditorfixture.h"
#include "authoring/items/tests/whenmodal.h"
#include "platform/testsupport/readable.h"

namespace orv::items {
namespace {

using testing::ItemEditor;

TEST_F(ItemEditor, KeywordDialogForEachKind)
{
    const std::int32_t lamp = stored("desk lamp", "KW0001", 1);
    word(5001, "desk", 2);
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
    auto& assign = core::Form<keywords::Frm_Keywords_Assign>();

    struct Row { int kind; int wordTypes; bool multiProduct; };
    const Row rows[] = {{1, 27, false}, {2, 27, false}, {3, 11, false}, {4, 11, false},
                        {5, 11, true},  {6, 11, true},  {7, 11, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        w.TypeSel = r.kind;
        w.cmdEditKwd->click();
        EXPECT_TRUE(w.isHidden());
        EXPECT_EQ(w.entry, 2);
        EXPECT_EQ(assign.WordTypes, r.wordTypes);
        EXPECT_EQ(assign.MultiProduct, r.multiProduct);
        EXPECT_EQ(assign.PSControl, 2);
        EXPECT_EQ(assign.CalledFor, 2);
        EXPECT_EQ(assign.TypeSel, r.kind);
        EXPECT_EQ(assign.ThisID, lamp);
        assign.hide();
        w.Show();
        settle();
    }

    // Back from the dialog only the keyword lists reload: unsaved edits stay.
    w.TypeSel = 1;
    w.chkEdit->click();
    w.txtShort->setText("desk lamp, brass");
    w.cmdEditKwd->click();
    link("tblKeywordDescribes", lamp, 5001);
    assign.cmdExit_Click();
    settle();
    EXPECT_FALSE(w.isHidden());
    EXPECT_EQ(listed(*w.lstTypeWords), (std::vector<std::string>{"desk"}));
    EXPECT_EQ(w.txtShort->text(), "desk lamp, brass");
    EXPECT_TRUE(w.ProductChanged);
    orv::testing::expectReadable(w, "back from the keyword dialog");
    core::UnloadForm<keywords::Frm_Keywords_Assign>();
}

TEST_F(ItemEditor, DrawingsAndCadCommands)
{
    stored("desk lamp", "KW0001", 1);
    paths::writeFileAtomically("C:\\Cat\\plan.dwg", "plan one");
    paths::writeFileAtomically("C:\\Cat\\plan2.dwg", "plan two");
    frmProductAddEdit& w = editor();
    w.Form_Activate();
    ASSERT_EQ(w.lblDbName->text(), "KW0001");

    // The 2D drawing is copied at once; AcadR13 is made when missing.
    prompter.answerFile("C:\\Cat\\plan.dwg");
    w.cmdBrowse2D_Click();
    EXPECT_EQ(prompter.lastFileDialog().filter, "2D Drawing (*.dwg)|*.dwg");
    EXPECT_EQ(paths::readFile("C:\\Cat\\Lamps\\AcadR13\\KW0001d.dwg"), "plan one");
    prompter.answerFile("C:\\Cat\\plan2.dwg");
    w.cmdBrowse2D_Click();
    EXPECT_EQ(paths::readFile("C:\\Cat\\Lamps\\AcadR13\\KW0001d.dwg"), "plan two");
    prompter.cancelFile();
    w.cmdBrowse2D_Click();

    // A DbName that cannot name a file writes nothing.
    for (const char* odd : {"", "..\\KW", "KW 1"}) {
        SCOPED_TRACE(odd);
        w.lblDbName->setText(odd);
        prompter.answerFile("C:\\Cat\\plan.dwg");
        w.cmdBrowse2D_Click();
        EXPECT_EQ(paths::listDirectory("C:\\Cat\\Lamps\\AcadR13").size(), 1u);
        EXPECT_EQ(paths::listDirectory("C:\\Cat\\Lamps").size(), 0u);
    }
    w.lblDbName->setText("KW0001");

    // The profile drawing is only remembered until WriteOutDwg.
    prompter.answerFile("C:\\Cat\\plan.dwg");
    w.cmdBrowse_Click();
    EXPECT_TRUE(w.SaveDwg);
    EXPECT_FALSE(w.cmbKindSelect->isEnabled());
    EXPECT_FALSE(paths::exists("C:\\Cat\\Lamps\\AcadR13\\KW0001.dwg"));

    // No drawing yet: the command stays as it was, the path is kept.
    core::CadLinkState& g = core::cadLink();
    g.CadCommand = 9999;
    g.CadWaiting = 1;
    w.cmdOpenProfile_Click();
    EXPECT_EQ(g.CadCommand, 9999);
    EXPECT_EQ(g.CadWaiting, 1);
    EXPECT_EQ(g.CadDrawingFile, "C:\\Cat\\Lamps\\AcadR13\\KW0001.dwg");

    // The workbench gets the item and shows the editor again when left.
    w.cmdApplyDwg_Click();
    auto& workbench = core::Form<cad::Frm_Apply_Records_to_Drawing>();
    EXPECT_EQ(w.entry, 3);
    EXPECT_EQ(core::appState().CurrentItem.ItemProductID, core::itemData(*w.lstProductID, 0));
    EXPECT_EQ(workbench.ProdInfo()[0], "KW0001");
    EXPECT_EQ(workbench.CallingForm.data(), &w);
    EXPECT_TRUE(w.isHidden());
    workbench.hide();
    core::UnloadForm<cad::Frm_Apply_Records_to_Drawing>();

    w.WriteOutDwg();
    EXPECT_EQ(paths::readFile("C:\\Cat\\Lamps\\AcadR13\\KW0001.dwg"), "plan one");
    w.cmdOpenProfile_Click();
    EXPECT_EQ(g.CadCommand, 17);
    EXPECT_EQ(g.CadWaiting, 0);

    // Their panels are never shown: the handlers are called.
    struct Row { const char* button; void (frmProductAddEdit::*click)(); std::int16_t code; };
    const Row rows[] = {{"cmdGoAcad", &frmProductAddEdit::cmdGoAcad_Click, 0},
                        {"cmdSaveDrawing", &frmProductAddEdit::cmdSaveDrawing_Click, 50},
                        {"cmdSaveProfile", &frmProductAddEdit::cmdSaveProfile_Click, 49}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        g.CadCommand = 9999;
        g.CadWaiting = 1;
        (w.*r.click)();
        EXPECT_EQ(g.CadCommand, r.code);
        EXPECT_EQ(g.CadWaiting, 0);
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, DownloadsStepThePublishingState)
{
    const std::int32_t lamp = item(lamps, "desk lamp");
    addRow("tblDownloadFiles", {{"FileNo", 5}, {"FileName", "lamp.zip"}, {"Description", "lamp"}});
    addRow("tblProductDownloads", {{"FileNo", 5}, {"ProductID", lamp}});
    addRow("tblDocument", {{"DocID", 2}, {"FileName", "lamp.htm"}});
    addRow("tblDocumentRef", {{"DocID", 2}, {"ProductID", lamp}, {"DocType", 1}});
    paths::createDirectory("C:\\Cat\\DownLoad");
    paths::writeFileAtomically("C:\\Cat\\DownLoad\\sheet.zip", "sheet");
    addRow("tblParams", {{"Parameter", "SeekmillState"}, {"IntVal", 2}});
    frmProductAddEdit& w = editor();
    w.Form_Activate();
    const auto built = [&] {
        auto rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = 'SeekmillState'");
        rs.edit();
        rs.setField("IntVal", 2);
        rs.update();
        core::globals().CurSeekmillState = 2;
    };

    // 251 characters are refused on leaving the box.
    prompter.answerMessage(ui::Answer::OK);
    w.txtDownLoadDescription->setText(QString(251, QLatin1Char('d')));
    w.txtDownLoadDescription_LostFocus();
    EXPECT_EQ(prompter.lastMessage().text, "Entry Too Long at 251 ; Max Length = 250 chars");

    built();
    w.cmdDeleteDownload_Click();
    EXPECT_EQ(core::ReadCatalogueSeekmillState(db), 3);
    EXPECT_EQ(rows("SELECT * FROM tblProductDownloads WHERE ProductID = ?", {dao::Value(lamp)}), 0);

    built();
    prompter.answerFile("C:\\Cat\\DownLoad\\sheet.zip");
    w.cmdAddDownload_Click();
    EXPECT_EQ(rows("SELECT * FROM tblProductDownloads WHERE ProductID = ?", {dao::Value(lamp)}), 1);
    EXPECT_EQ(core::ReadCatalogueSeekmillState(db), 3);

    built();
    w.cmdDelSpec_Click();
    EXPECT_EQ(rows("SELECT * FROM tblDocumentRef WHERE ProductID = ?", {dao::Value(lamp)}), 0);
    EXPECT_EQ(core::ReadCatalogueSeekmillState(db), 3);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// After the dialogs of adding a download file or a document (the rename
// dialog, the folder dialog, the preview) the editor shows the item it was
// opened for, with the file in its list: not the category's first item.
TEST_F(ItemEditor, AfterAnAttachmentDialogTheSameItemIsShown)
{
    stored("BL-100", "KW0001", 1);
    const std::int32_t second = stored("DL-200", "KW0002", 1);
    paths::createDirectories("C:\\Outside");
    paths::writeFileAtomically("C:\\Outside\\manual.zip", "manual");
    paths::writeFileAtomically("C:\\Outside\\lamp sheet.htm", "<p>sheet</p>");
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
    ASSERT_EQ(w.lstProductID->count(), 2);
    w.lstProductID->setCurrentRow(1);
    settle();
    ASSERT_EQ(w.txtProductID->text(), "DL-200");
    // The activation that the dialog's closing brings at a real display
    // (offscreen has none of its own).
    const auto same = [&](const char* what) {
        SCOPED_TRACE(what);
        w.Form_Activate();
        settle();
        EXPECT_EQ(w.txtProductID->text(), "DL-200");
        EXPECT_EQ(w.CurrProdID, second);
        ASSERT_NE(w.lstProductID->currentItem(), nullptr);
        EXPECT_EQ(w.lstProductID->currentItem()->text(), "DL-200");
    };

    // A file outside the download folder: the folder dialog first.
    prompter.answerFile("C:\\Outside\\manual.zip");
    testing::whenModal<FrmDownloadPath>([](FrmDownloadPath& d) { d.cmdUse->click(); });
    w.cmdAddDownload->click();
    same("a download added through the folder dialog");
    EXPECT_EQ(rows("SELECT * FROM tblProductDownloads WHERE ProductID = ?", {dao::Value(second)}), 1);
    ASSERT_EQ(w.cmbDownLoadList->count(), 1);
    EXPECT_EQ(w.cmbDownLoadList->itemText(0), "manual.zip");
    orv::testing::expectReadable(w, "after adding a download");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/editor-after-download.png"));

    // A document whose name needs the rename dialog, then the preview.
    prompter.answerFile("C:\\Outside\\lamp sheet.htm");
    prompter.answerMessage(ui::Answer::Yes);  // an HTML page's links stay behind
    testing::whenModal<FrmFileRename>([](FrmFileRename& d) {
        d.txtNewName->setText("lampsheet.htm");
        testing::whenNestedModal<frmExtraLargeAndDocs>([](frmExtraLargeAndDocs& p) { p.cmdUse->click(); });
        d.cmdRename->click();
    });
    w.cmdAddSpec->click();
    same("a document added through the rename dialog and the preview");
    EXPECT_EQ(rows("SELECT * FROM tblDocumentRef WHERE ProductID = ?", {dao::Value(second)}), 1);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    core::UnloadForm<FrmDownloadPath>();
    core::UnloadForm<FrmFileRename>();
    core::UnloadForm<frmExtraLargeAndDocs>();
}

// The check walk's calls: an empty category passes the image check and
// hands back to the main window; failing items are presented with the
// check panel; a cancel ends the main window's walk.
TEST_F(ItemEditor, ImageChecksOfTheWalk)
{
    core::MainWindow();
    const std::int32_t empty = category("Empty", "0B");
    categories::CurrentRange().CurrentRangeID = empty;
    frmProductAddEdit& w = editor();
    w.Show();
    settle();
    EXPECT_TRUE(w.UtilCheckImages(1));
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(main->isHidden());
    EXPECT_EQ(w.width(), ui::windowPixels(12255));
    EXPECT_FALSE(w.UtilCheckKeywords());
    EXPECT_FALSE(w.UtilCheckKeywordCounts());

    categories::CurrentRange().CurrentRangeID = lamps;
    picture("small\\KW0001.gif", 8, 8);
    picture("large\\KW0001.bmp", 8, 8);
    stored("a lamp", "KW0001", 1);
    picture("small\\KW0002.jpg", 8, 8);
    stored("b thumbnail only", "KW0002", 1);
    stored("c nothing", "KW0003", 1);
    EXPECT_FALSE(w.UtilCheckImages(1));
    EXPECT_EQ(w.lstProductID->currentItem()->text(), "b thumbnail only");
    w.UtilShowImageProb();
    settle();
    EXPECT_FALSE(w.isHidden());
    EXPECT_TRUE(main->isHidden());
    EXPECT_FALSE(w.grpImageChecks->isHidden());
    EXPECT_FALSE(w.cmdNextMissingImage->isHidden());
    EXPECT_FALSE(w.CmdExit->isEnabled());
    EXPECT_FALSE(w.cmdCheckProductKwds->isEnabled());
    orv::testing::expectReadable(w, "image check");

    w.cmdNextMissingImage->click();
    EXPECT_EQ(w.lstProductID->currentItem()->text(), "c nothing");
    main->calls.clear();
    w.cmdImageCheckCancel->click();
    EXPECT_EQ(main->calls, (std::vector<std::string>{"DoCancelChecks"}));
    EXPECT_TRUE(w.cmdNextMissingImage->isHidden());
    EXPECT_TRUE(w.cmdCheckProductKwds->isEnabled());
    EXPECT_EQ(w.width(), ui::windowPixels(12255));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ItemEditor, KeywordChecksOfTheWalkAndOfTheEditor)
{
    core::MainWindow();
    word(5001, "kitchen", 1);
    word(5002, "lamp", 2);
    link("tblKeywordRange", lamps, 5001);
    const std::int32_t first = stored("a no noun", "KW0001", 1);
    const std::int32_t second = stored("b with noun", "KW0002", 1);
    link("tblKeywordDescribes", second, 5002);
    const std::int32_t third = stored("c no noun", "KW0003", 1);
    (void)first;
    (void)third;
    frmProductAddEdit& w = editor();
    w.Show();
    settle();

    // Started in the editor: the first item is tested too.
    w.grpKwdChecks->show();
    w.cmdCheckProductKwds->click();
    EXPECT_EQ(w.lstProductID->currentItem()->text(), "a no noun");
    EXPECT_FALSE(w.cmdNextProdCheck->isHidden());
    w.cmdNextProdCheck->click();
    EXPECT_EQ(w.lstProductID->currentItem()->text(), "c no noun");
    prompter.answerMessage(ui::Answer::OK);
    w.cmdNextProdCheck->click();
    EXPECT_EQ(prompter.lastMessage().text, "Product KeyWord Checks Complete");
    EXPECT_FALSE(w.cmdCheckProductKwds->isHidden());
    EXPECT_TRUE(w.cmdNextProdCheck->isHidden());

    // From the walk: Exit parks the walk before the main window shows.
    EXPECT_TRUE(w.UtilCheckKeywords());
    w.UtilShowKeyWordProblem();
    settle();
    EXPECT_TRUE(w.KeywordCheckFromMain);
    EXPECT_FALSE(w.grpKwdChecks->isHidden());
    EXPECT_TRUE(w.cmdCheckProductKwds->isHidden());
    orv::testing::expectReadable(w, "keyword check");
    main->calls.clear();
    w.CmdExit->click();
    EXPECT_EQ(main->calls, (std::vector<std::string>{"SetKwdCheck", "ShowWindow"}));

    // Going on to the category's end hands back to the main window.
    EXPECT_TRUE(w.UtilCheckKeywords());
    w.UtilShowKeyWordProblem();
    w.cmdNextProdCheck->click();
    main->calls.clear();
    w.cmdNextProdCheck->click();
    EXPECT_EQ(main->calls, (std::vector<std::string>{"ShowWindow"}));
    EXPECT_FALSE(w.KeywordCheckFromMain);
    EXPECT_TRUE(w.isHidden());

    // A cancel while the walk shows an item ends the walk.
    EXPECT_TRUE(w.UtilCheckKeywords());
    w.UtilShowKeyWordProblem();
    main->calls.clear();
    w.cmdCancelKwdChecks->click();
    EXPECT_EQ(main->calls, (std::vector<std::string>{"DoCancelChecks"}));

    // At a use of a word the cancel stops only the word-use walk.
    keywords::WordUseTable() = 1;
    w.SetUpForProductKwds(second);
    keywords::WordUseTable() = -1;
    ASSERT_FALSE(w.cmdNextWdUse->isHidden());
    main->calls.clear();
    w.cmdCancelKwdChecks->click();
    EXPECT_TRUE(main->calls.empty());
    EXPECT_TRUE(w.cmdNextWdUse->isHidden());
    EXPECT_TRUE(w.cmdCancelKwdChecks->isHidden());
    EXPECT_FALSE(w.cmdCheckProductKwds->isHidden());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    core::UnloadForm<utilities::FrmUtilities>();
}

}  // namespace
}  // namespace orv::items
