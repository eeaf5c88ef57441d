/*
 * Tests the document and download lists of the catalogue and of a category through the main
 * window's controls. The tests put rows in the tables or files on disk, run a fill routine or
 * click a button, and compare the controls with what is stored. Paths under C:\Cat and the Cat
 * folder below temp name the same place, so a test can make a file directly and have the window
 * find it. The prompter stands in for dialogs, and its unscripted count reveals one that no test
 * step expected.
 */
#include <fstream>

#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QApplication>
#include <QTimer>

#include "authoring/core/appstate.h"
#include "authoring/items/frmextralargeanddocs.h"
#include "authoring/mainwindow/tests/windowfixture.h"

namespace orv::mainwindow::testing {
namespace {

using AttachmentLists = WindowTest;

TEST_F(AttachmentLists, CatalogueLevelListsTheCataloguesDocumentsAndDownloads)
{
    // Shown before the rows exist, so the lists checked below are filled by the explicit call of
    // SelectCatalogueLevel.
    Frm_Select_a_Range& w = shown();
    {
        // A file is listed through two records, the file's own and the link that ties it to the
        // catalogue. The block ends the recordsets before the window reads the tables.
        auto doc = db.openRecordset("tblDocument");
        doc.addNew();
        doc.setField("DocID", 4);
        doc.setField("FileName", "manuals\\about.htm");
        doc.update();
        auto docLink = db.openRecordset("tblManuDocs");
        docLink.addNew();
        docLink.setField("DocID", 4);
        docLink.setField("DocType", 1);
        docLink.update();
        auto file = db.openRecordset("tblDownloadFiles");
        file.addNew();
        file.setField("FileNo", 7);
        file.setField("FileName", "prices.zip");
        file.setField("Description", "Price list");
        file.update();
        auto fileLink = db.openRecordset("tblManuDownloads");
        fileLink.addNew();
        fileLink.setField("FileNo", 7);
        fileLink.update();
    }

    ASSERT_TRUE(core::globals().CatalogueOpen);
    SelectCatalogueLevel(catDb(), w);
    EXPECT_EQ(w.grpCategoryDocs->title(), "HTML document(s) about catalogue");
    EXPECT_EQ(w.GrpRangeDownloads->title(), "attached file(s)about catalogue");
    ASSERT_EQ(w.cmbRangeDocs->count(), 1);
    EXPECT_EQ(w.cmbRangeDocs->itemText(0), "manuals\\about.htm");
    EXPECT_EQ(w.cmbRangeDocs->itemData(0).toInt(), 4);
    // The first entry is selected by the fill itself, which is why its delete button is enabled
    // and its description shown without a pick.
    EXPECT_EQ(w.cmbRangeDocs->currentIndex(), 0);
    EXPECT_TRUE(w.cmdMdocDel->isEnabled());
    EXPECT_TRUE(w.cmdViewDoc->isEnabled());
    ASSERT_EQ(w.cmbDownLoadList->count(), 1);
    EXPECT_EQ(w.cmbDownLoadList->itemData(0).toInt(), 7);
    EXPECT_EQ(w.txtDownLoadDescription->toPlainText(), "Price list");
    EXPECT_TRUE(w.cmdManuDownloadDel->isEnabled());
    // Filling in the description does not count as an edit, so there is nothing to update yet.
    EXPECT_FALSE(w.cmdUpdateDownloadDescription->isEnabled());

    // With no catalogue open the lists are left as they are.
    core::globals().CatalogueOpen = false;
    // A marker that a refill would remove: the count stays at 2, the listed document and this
    // entry.
    w.cmbRangeDocs->addItem("kept", -1);
    SelectCatalogueLevel(catDb(), w);
    EXPECT_EQ(w.cmbRangeDocs->count(), 2);
    EXPECT_EQ(w.cmbDownLoadList->count(), 1);
    core::globals().CatalogueOpen = true;
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The panel's buttons run the routines: a catalogue download added through
// the file dialog, its description edited, saved and restored, and removed
// with its file.
TEST_F(AttachmentLists, CatalogueDownloadButtonsAddDescribeAndRemove)
{
    Frm_Select_a_Range& w = shown();
    SelectCatalogueLevel(catDb(), w);
    const auto dir = temp.path() / "Cat" / "DownLoad";
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the window looks for it.
    std::ofstream(dir / "prices.zip") << "zip";

    // Queued before the click, because the file dialog is answered while click() is still running.
    prompter.answerFile("C:\\Cat\\DownLoad\\prices.zip");
    ASSERT_TRUE(w.cmdManuDownLoads->isEnabled());
    w.cmdManuDownLoads->click();
    ASSERT_EQ(w.cmbDownLoadList->count(), 1) << prompter.transcript();
    EXPECT_EQ(w.cmbDownLoadList->itemText(0), "prices.zip");
    // A new download starts with its file name as its description.
    EXPECT_EQ(w.txtDownLoadDescription->toPlainText(), "prices.zip");
    EXPECT_EQ(rows("SELECT * FROM tblManuDownloads"), 1);

    w.txtDownLoadDescription->moveCursor(QTextCursor::End);
    w.txtDownLoadDescription->insertPlainText(" (2004)");
    EXPECT_TRUE(w.cmdUpdateDownloadDescription->isEnabled());
    w.cmdCancelDownloadDescription->click();
    // The cancel brings back the stored description and drops the typed addition, so the next step
    // types it again before saving.
    EXPECT_EQ(w.txtDownLoadDescription->toPlainText(), "prices.zip");
    EXPECT_FALSE(w.cmdUpdateDownloadDescription->isEnabled());

    w.txtDownLoadDescription->moveCursor(QTextCursor::End);
    w.txtDownLoadDescription->insertPlainText(" (2004)");
    w.cmdUpdateDownloadDescription->click();
    EXPECT_FALSE(w.cmdUpdateDownloadDescription->isEnabled());
    EXPECT_EQ(field("SELECT Description FROM tblDownloadFiles", {}, "Description"), "prices.zip (2004)");

    ASSERT_TRUE(w.cmdManuDownloadDel->isEnabled());
    w.cmdManuDownloadDel->click();
    EXPECT_EQ(w.cmbDownLoadList->count(), 0);
    // Deleting a catalogue download takes its record and its file on disk, unlike the document
    // delete in the next test.
    EXPECT_EQ(rows("SELECT * FROM tblDownloadFiles"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "prices.zip"));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// At category level with no category chosen the add button refuses before
// any file dialog; the document delete button removes only the link.
TEST_F(AttachmentLists, CategoryButtonsNeedACategoryAndDeleteOnlyTheLink)
{
    const Added range = add("Sinks");
    Frm_Select_a_Range& w = shown();
    // The handler is called directly, since click() on a disabled button would do nothing and the
    // refusal would go untested.
    w.cmdAddDownload_Click();
    EXPECT_TRUE(prompter.fileDialogs().empty());
    EXPECT_EQ(prompter.messageTexts(), Names{"Select A category before attaching files"});

    pick(0, "Sinks");
    {
        auto doc = db.openRecordset("tblDocument");
        doc.addNew();
        doc.setField("DocID", 3);
        doc.setField("FileName", "sinks.htm");
        doc.update();
        auto link = db.openRecordset("tblRangeDocs");
        link.addNew();
        link.setField("DocID", 3);
        link.setField("RangeID", range.id);
        link.setField("DocType", 1);
        link.update();
    }
    // The rows were added after the category was picked, so the list has to be filled again to
    // show them.
    FillRangeDocuments(catDb(), w);
    std::filesystem::create_directories(temp.path() / "Cat" / "Documents");
    std::ofstream(temp.path() / "Cat" / "Documents" / "sinks.htm") << "<p>Sinks</p>";
    bool previewed = false;
    // The preview is modal and holds up the click that opens it. The timer fires inside the
    // preview's own event loop, where the lambda checks the window and closes it; without that the
    // click would not return.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<items::frmExtraLargeAndDocs*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        // A failed ASSERT in the lambda leaves the lambda alone, so this flag is what tells the
        // test body that the preview was found.
        previewed = true;
        EXPECT_TRUE(preview->ViewOnly);
        EXPECT_EQ(preview->Fname, "C:\\Cat\\Documents\\sinks.htm");
        EXPECT_EQ(preview->windowTitle(), "Sinks");
        EXPECT_TRUE(preview->grpExit->isVisible());
        preview->cmdExit->click();
    });
    w.cmdViewRangeDoc->click();
    EXPECT_TRUE(previewed);
    ASSERT_TRUE(w.cmdRdocDel->isEnabled());
    w.cmdRdocDel->click();
    EXPECT_EQ(w.cmbRangeDocs->count(), 0);
    EXPECT_FALSE(w.cmdRdocDel->isEnabled());
    EXPECT_EQ(rows("SELECT * FROM tblRangeDocs"), 0);
    // The document's record outlives the link, so other places that use the document keep it.
    EXPECT_EQ(rows("SELECT * FROM tblDocument"), 1);
}

}  // namespace
}  // namespace orv::mainwindow::testing
