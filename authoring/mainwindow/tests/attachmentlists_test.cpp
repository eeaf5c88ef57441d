#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "authoring/core/appstate.h"
#include "authoring/mainwindow/tests/windowfixture.h"

namespace orv::mainwindow::testing {
namespace {

using AttachmentLists = WindowTest;

TEST_F(AttachmentLists, CatalogueLevelListsTheCataloguesDocumentsAndDownloads)
{
    Frm_Select_a_Range& w = shown();
    {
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
    EXPECT_EQ(w.cmbRangeDocs->currentIndex(), 0);
    EXPECT_TRUE(w.cmdMdocDel->isEnabled());
    EXPECT_TRUE(w.cmdViewDoc->isEnabled());
    ASSERT_EQ(w.cmbDownLoadList->count(), 1);
    EXPECT_EQ(w.cmbDownLoadList->itemData(0).toInt(), 7);
    EXPECT_EQ(w.txtDownLoadDescription->text(), "Price list");
    EXPECT_TRUE(w.cmdManuDownloadDel->isEnabled());
    EXPECT_FALSE(w.cmdUpdateDownloadDescription->isEnabled());

    // With no catalogue open the lists are left as they are.
    core::globals().CatalogueOpen = false;
    w.cmbRangeDocs->addItem("kept", -1);
    SelectCatalogueLevel(catDb(), w);
    EXPECT_EQ(w.cmbRangeDocs->count(), 2);
    EXPECT_EQ(w.cmbDownLoadList->count(), 1);
    core::globals().CatalogueOpen = true;
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::mainwindow::testing
