// The documents and downloads panel of the main window at the catalogue and
// the category level: switching levels, what removing a link leaves behind,
// which handlers mark a built search database out of date, the description
// box's check, and the message when the document window cannot be made.

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "authoring/categories/currentrange.h"
#include "authoring/items/frmextralargeanddocs.h"
#include "authoring/mainwindow/tests/panelfixture.h"
#include "authoring/schema/params.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/units.h"

namespace orv::mainwindow::testing {
namespace {

using orv::testing::expectReadable;

// Sinks > Taps and Ovens; the catalogue links about.htm and prices.zip,
// Sinks links sinks.htm and sinks.pdf; every file exists.
class DocumentsPanel : public PanelTest {
protected:
    // The base set-up comes first because it provides the database the rows go into. Sinks is
    // added before the documents and downloads because their link rows need its id.
    void SetUp() override
    {
        PanelTest::SetUp();
        // New documents and downloads are numbered after the ones below.
        for (const char* counter : {"DocNumber", "RangeDownloadNumber"})
            addRow("tblParams", {{"Parameter", dao::Value(counter)}, {"IntVal", dao::Value(100)}});
        sinks = add("Sinks");
        add("Taps", &sinks);
        add("Ovens");
        document(1, "about.htm", "tblManuDocs");
        document(2, "sinks.htm", "tblRangeDocs", sinks.id);
        download(1, "prices.zip", "tblManuDownloads");
        download(2, "sinks.pdf", "tblRangeDownloads", sinks.id);
    }

    // The same place the program knows as C:\Cat\Documents: a file put here is chosen in the tests
    // under that path.
    std::filesystem::path documents() const { return temp.path() / "Cat" / "Documents"; }
    std::filesystem::path downloads() const { return temp.path() / "Cat" / "DownLoad"; }

    // Creates the parent directories as needed, so it works before the program has made them. The
    // content is the file's own name, which is enough where tests look just at whether a file
    // exists.
    static void put(const std::filesystem::path& file)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << file.filename().string();
    }

    // A document and its file; linked through `link` (for a category, to
    // `rangeId`) unless `link` is empty.
    void document(std::int32_t docId, const std::string& name, const std::string& link, std::int32_t rangeId = 0)
    {
        put(documents() / name);
        addRow("tblDocument", {{"DocID", dao::Value(docId)}, {"FileName", dao::Value(name)}});
        linkRow(link, "DocID", docId, rangeId);
    }

    // The description starts out equal to the name, so a test can tell from the description box
    // which download is shown.
    void download(std::int32_t fileNo, const std::string& name, const std::string& link, std::int32_t rangeId = 0)
    {
        put(downloads() / name);
        addRow("tblDownloadFiles",
               {{"FileNo", dao::Value(fileNo)}, {"FileName", dao::Value(name)}, {"Description", dao::Value(name)}});
        linkRow(link, "FileNo", fileNo, rangeId);
    }

    // Serves the four link tables: `key` names the id field, DocID or FileNo. A rangeId of 0 means
    // a catalogue table, and RangeID is then left unset. DocType is set for tables with "Docs" in
    // their name, so tblRangeDocs gets it and tblRangeDownloads does not.
    void linkRow(const std::string& link, const char* key, std::int32_t id, std::int32_t rangeId)
    {
        auto rs = db.openRecordset(link);
        rs.addNew();
        rs.setField(key, id);
        if (rangeId != 0)
            rs.setField("RangeID", rangeId);
        if (link.find("Docs") != std::string::npos)
            rs.setField("DocType", 1);
        rs.update();
    }

    // Keeps the order of the box, so comparing the result with a list checks order and number as
    // well as names.
    static Names entries(const QComboBox* box)
    {
        Names out;
        for (int i = 0; i < box->count(); ++i)
            out.push_back(box->itemText(i).toStdString());
        return out;
    }

    // Returns the background as a number the tests can compare: 0xC0C0FF at the catalogue level,
    // 0xC0C0C0 at a category.
    std::int32_t panelColour()
    {
        return ui::bgrFromColor(window().grpDandDBackgroud->palette().color(QPalette::Window));
    }

    // Confirms the document window with Use / Update once it shows.
    static void confirmPreview()
    {
        // Must be called before the click that opens the window. The click blocks in the window's
        // own event loop, and that loop is what fires the timer. If another window or none is
        // modal at that moment, the cast gives null and nothing is clicked.
        QTimer::singleShot(0, [] {
            if (auto* preview = qobject_cast<items::frmExtraLargeAndDocs*>(QApplication::activeModalWidget()))
                preview->cmdUse->click();
        });
    }

    // The category most tests pick; its id ties the link rows to it.
    Added sinks;
};

// These buttons and those of categoryButtons exclude each other: at either level one set is shown
// and the other hidden.
std::vector<QWidget*> catalogueButtons(Frm_Select_a_Range& w)
{
    return {w.cmdAddManuDocs, w.cmdMdocDel, w.cmdViewDoc, w.cmdManuDownLoads, w.cmdManuDownloadDel};
}

std::vector<QWidget*> categoryButtons(Frm_Select_a_Range& w)
{
    return {w.cmdAddDocs, w.cmdRdocDel, w.cmdAddDownload, w.cmdDeleteDownload, w.cmdViewRangeDoc};
}

TEST_F(DocumentsPanel, SetupButtonReturnsToTheCatalogueLevelAndATopCategoryLeavesIt)
{
    Frm_Select_a_Range& w = shown();
    // Going two levels deep makes the second box visible, so the return to the catalogue has
    // something to hide. The assertions below make sure that this start was reached.
    pick(0, "Sinks");
    pick(1, "Taps");
    ASSERT_TRUE(w.cmbRange[1]->isVisibleTo(&w));
    ASSERT_NE(categories::CurrentRange().CurrentRangeID, 0);

    w.cmdSetupManuDocs->click();
    EXPECT_EQ(categories::CurrentRange().CurrentRangeID, 0);
    // Index -1 means that no category is chosen. The top box itself stays in use, which is why the
    // loop below starts at level 1.
    EXPECT_EQ(w.cmbRange[0]->currentIndex(), -1);
    for (int level = 1; level < categories::LevelCount; ++level) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(w.cmbRange[level]->isHidden());
        EXPECT_TRUE(w.CmdAddRange[level]->isHidden());
        EXPECT_TRUE(w.cmd_Delete_Range0[level]->isHidden());
    }
    for (QWidget* b : catalogueButtons(w))
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
    for (QWidget* b : categoryButtons(w))
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    EXPECT_TRUE(w.cmdAddManuDocs->isEnabled());
    EXPECT_TRUE(w.cmdManuDownLoads->isEnabled());
    EXPECT_EQ(w.grpCategoryDocs->title(), "HTML document(s) about catalogue");
    EXPECT_EQ(w.GrpRangeDownloads->title(), "attached file(s)about catalogue");
    // Each list holds the links of the current level alone: sinks.htm and sinks.pdf must not
    // appear here, nor about.htm and prices.zip after Sinks is picked.
    EXPECT_EQ(entries(w.cmbRangeDocs), Names{"about.htm"});
    EXPECT_EQ(entries(w.cmbDownLoadList), Names{"prices.zip"});
    EXPECT_EQ(panelColour(), 0xC0C0FF);
    expectReadable(w, "catalogue level");

    pick(0, "Sinks");
    for (QWidget* b : catalogueButtons(w))
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    for (QWidget* b : categoryButtons(w))
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
    EXPECT_TRUE(w.cmdAddDocs->isEnabled());
    EXPECT_TRUE(w.cmdAddDownload->isEnabled());
    EXPECT_EQ(w.grpCategoryDocs->title(), "HTML document(s) about category");
    EXPECT_EQ(w.GrpRangeDownloads->title(), "attached file(s) for download");
    EXPECT_EQ(entries(w.cmbRangeDocs), Names{"sinks.htm"});
    EXPECT_EQ(entries(w.cmbDownLoadList), Names{"sinks.pdf"});
    EXPECT_EQ(w.txtDownLoadDescription->toPlainText(), "sinks.pdf");
    EXPECT_EQ(panelColour(), 0xC0C0C0);
    expectReadable(w, "category level");

    // A category without attachments: empty lists, nothing to view or
    // delete, the description box empty and disabled.
    pick(0, "Ovens");
    EXPECT_EQ(w.cmbRangeDocs->count(), 0);
    EXPECT_EQ(w.cmbDownLoadList->count(), 0);
    EXPECT_FALSE(w.cmdRdocDel->isEnabled());
    EXPECT_FALSE(w.cmdViewRangeDoc->isEnabled());
    EXPECT_FALSE(w.cmdDeleteDownload->isEnabled());
    EXPECT_FALSE(w.txtDownLoadDescription->isEnabled());
    EXPECT_TRUE(w.txtDownLoadDescription->toPlainText().isEmpty());
    EXPECT_TRUE(w.cmdAddDocs->isEnabled());
    // Called directly because click() does nothing on a disabled button. With an empty list the
    // handler must return without opening a prompt, which the count at the end confirms.
    w.cmdViewRangeDoc_Click();
    expectReadable(w, "category without attachments");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// A download the catalogue still links keeps its file and row when its last
// category link goes; with the last link anywhere both go. A document's file
// and row stay even without any link.
TEST_F(DocumentsPanel, RemovingLinksDeletesADownloadOnlyWithItsLastLink)
{
    // The file gets two links, one from the catalogue and one from Sinks, so that they can be
    // removed one after the other.
    download(5, "manual.pdf", "tblManuDownloads");
    linkRow("tblRangeDownloads", "FileNo", 5, sinks.id);
    Frm_Select_a_Range& w = shown();
    pick(0, "Sinks");
    w.cmbDownLoadList->setCurrentIndex(w.cmbDownLoadList->findText("manual.pdf"));
    // Guards the delete: if the name were not in the list, the next click would act on the wrong
    // entry.
    ASSERT_EQ(w.cmbDownLoadList->currentText(), "manual.pdf");

    // The first link goes and the entry leaves the category's list, but the catalogue still links
    // the file, so its file and row must stay.
    w.cmdDeleteDownload->click();
    EXPECT_EQ(entries(w.cmbDownLoadList), Names{"sinks.pdf"});
    EXPECT_TRUE(std::filesystem::exists(downloads() / "manual.pdf"));
    EXPECT_EQ(rows("SELECT * FROM tblDownloadFiles WHERE FileNo = 5"), 1);

    // This was the one link of sinks.htm. Unlike a download, the document keeps its file and row
    // without it.
    w.cmdRdocDel->click();
    EXPECT_EQ(rows("SELECT * FROM tblRangeDocs"), 0);
    EXPECT_TRUE(std::filesystem::exists(documents() / "sinks.htm"));
    EXPECT_EQ(rows("SELECT * FROM tblDocument WHERE DocID = 2"), 1);

    w.cmdSetupManuDocs->click();
    w.cmbDownLoadList->setCurrentIndex(w.cmbDownLoadList->findText("manual.pdf"));
    ASSERT_EQ(w.cmbDownLoadList->currentText(), "manual.pdf");
    // Now the last link goes, and the file and its row go with it.
    w.cmdManuDownloadDel->click();
    EXPECT_EQ(entries(w.cmbDownLoadList), Names{"prices.zip"});
    EXPECT_FALSE(std::filesystem::exists(downloads() / "manual.pdf"));
    EXPECT_EQ(rows("SELECT * FROM tblDownloadFiles WHERE FileNo = 5"), 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Which of the panel's changes mark a built search database (state 2) out of
// date (3).
TEST_F(DocumentsPanel, OnlyTheNamedHandlersMarkTheSearchDatabaseOutOfDate)
{
    // Both files are on disk but not in the tables, so the add handlers have to register them.
    put(documents() / "new.htm");
    put(downloads() / "new.zip");
    Frm_Select_a_Range& w = shown();
    // `state` is the value expected after `act` has run with the state set to 2: 3 where the
    // handler marks the database, 2 where it leaves it alone.
    struct Row {
        const char* what;
        bool catalogue;  // else the category Sinks
        std::function<void()> act;
        std::int32_t state;
    };
    // The inner function copies the button pointer because it runs after this call has returned.
    // The file answer and the preview's confirmation are both arranged before the click, which
    // does not return until the dialogs are done.
    const auto addDocument = [this](QPushButton* b) {
        return [this, b] {
            prompter.answerFile("C:\\Cat\\Documents\\new.htm");
            confirmPreview();
            b->click();
        };
    };
    // No document window is confirmed here: adding a download needs just the file dialog.
    const auto addDownload = [this](QPushButton* b) {
        return [this, b] {
            prompter.answerFile("C:\\Cat\\DownLoad\\new.zip");
            b->click();
        };
    };
    const auto click = [](QPushButton* b) { return [b] { b->click(); }; };
    // The cases share one window and one database, so their order matters: the removals find what
    // the adds before them left. The queries after the loop expect new.htm at both levels and
    // new.zip at the category, so the removals must have taken other entries. The two levels also
    // differ: changes to documents mark the database at the catalogue, changes to downloads at a
    // category. A document add cancelled at the file dialog still marks it.
    const Row cases[] = {
        {"catalogue document added", true, addDocument(w.cmdAddManuDocs), 3},
        {"catalogue document add cancelled at the file dialog", true,
         [&] {
             prompter.cancelFile();
             w.cmdAddManuDocs->click();
         },
         3},
        {"category document added", false, addDocument(w.cmdAddDocs), 2},
        {"catalogue document removed", true, click(w.cmdMdocDel), 3},
        {"category document removed", false, click(w.cmdRdocDel), 2},
        {"catalogue download added", true, addDownload(w.cmdManuDownLoads), 2},
        {"category download added", false, addDownload(w.cmdAddDownload), 3},
        {"catalogue download removed", true, click(w.cmdManuDownloadDel), 2},
        {"category download removed", false, click(w.cmdDeleteDownload), 3},
        {"description updated", false,
         [&] {
             w.txtDownLoadDescription->setPlainText("Sink sizes");
             w.cmdUpdateDownloadDescription->click();
         },
         3},
    };
    for (const Row& r : cases) {
        SCOPED_TRACE(r.what);
        // Set back before each case, since a 3 left by the case before would hide whether this one
        // marks anything. The level is switched after this, so a switch that marked the database
        // would be caught too.
        schema::Params(db).write(schema::params::SeekmillState, 2);
        prompter.clear();
        if (r.catalogue)
            w.cmdSetupManuDocs->click();
        else
            pick(0, "Sinks");
        r.act();
        // Lets pending events run before the state is read, so that delayed work of the handler
        // counts as well.
        settle();
        EXPECT_EQ(seekmillState(), r.state);
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
        EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    }
    // The adds did add.
    EXPECT_EQ(rows("SELECT * FROM tblManuDocs INNER JOIN tblDocument ON tblManuDocs.DocID = tblDocument.DocID "
                   "WHERE FileName = ?",
                   {dao::Value("new.htm")}),
              1);
    // The link table holds just the id, so the join is needed to find the document by its file
    // name.
    EXPECT_EQ(rows("SELECT * FROM tblRangeDocs INNER JOIN tblDocument ON tblRangeDocs.DocID = tblDocument.DocID "
                   "WHERE FileName = ?",
                   {dao::Value("new.htm")}),
              1);
    EXPECT_EQ(rows("SELECT * FROM tblRangeDownloads INNER JOIN tblDownloadFiles "
                   "ON tblRangeDownloads.FileNo = tblDownloadFiles.FileNo WHERE FileName = ?",
                   {dao::Value("new.zip")}),
              1);
}

TEST_F(DocumentsPanel, DescriptionIsCleanedAndRefusedOver250CharactersWhenLeft)
{
    Frm_Select_a_Range& w = shown();
    pick(0, "Sinks");
    // A disabled box cannot take the focus, and the rest of the test depends on focus moving in
    // and out of it.
    ASSERT_TRUE(w.txtDownLoadDescription->isEnabled());

    // The check runs when the box loses the focus, so the box must really have it first.
    w.txtDownLoadDescription->setFocus();
    settle();
    // One character over the limit of 250, the shortest text that is refused.
    w.txtDownLoadDescription->setPlainText(QString(251, QLatin1Char('a')));
    w.cmbDownLoadList->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(prompter.messageTexts(), Names{"Entry Too Long at 251 ; Max Length = 250 chars"});
    // The refusal puts the focus back into the box, so the text can be corrected at once.
    EXPECT_EQ(w.focusWidget(), w.txtDownLoadDescription);

    prompter.clear();
    // Covers the cleaning in one text: the quotes go, the line break and the double space each
    // become one space, and the space at the end is dropped. The message list must stay empty, so
    // cleaning happens without a prompt.
    w.txtDownLoadDescription->setPlainText(QStringLiteral("Fits the \"Aqua\" range\r\nand  the Nova range "));
    w.cmbDownLoadList->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(w.txtDownLoadDescription->toPlainText(), "Fits the Aqua range and the Nova range");
    ASSERT_TRUE(w.cmdUpdateDownloadDescription->isEnabled());
    // What is stored is the cleaned text, not the text as typed. Both buttons are disabled
    // afterwards because no edit is left to save or cancel.
    w.cmdUpdateDownloadDescription->click();
    EXPECT_EQ(field("SELECT Description FROM tblDownloadFiles WHERE FileNo = 2", {}, "Description"),
              "Fits the Aqua range and the Nova range");
    EXPECT_FALSE(w.cmdUpdateDownloadDescription->isEnabled());
    EXPECT_FALSE(w.cmdCancelDownloadDescription->isEnabled());

    // Leaving a box whose text is already clean is no edit.
    w.txtDownLoadDescription->setFocus();
    settle();
    w.cmbDownLoadList->setFocus(Qt::TabFocusReason);
    settle();
    // The check must not write the same text back as a change, or merely passing through the box
    // would offer an update.
    EXPECT_FALSE(w.cmdUpdateDownloadDescription->isEnabled());
    expectReadable(w, "description shown");
}

TEST_F(DocumentsPanel, DocumentWindowThatCannotBeMadeStopsTheAdd)
{
    Frm_Select_a_Range& w = shown();
    // The window makes its document viewer through this replaceable function, so throwing from it
    // stands for a viewer that cannot be created.
    w.LoadDocumentWindow = [](const QString&) { throw std::runtime_error("no media back end"); };
    const std::string failure =
        "Failed to load document viewer form\r\n"
        "Probably due to Internet Explorer with the Media Player control not being installed.\r\n"
        "This program requires Internet Explorer 5.x or later with Media Player control to run.\r\n"
        "Refer to help for further information.";

    // The add is tried once at each level, so the same message is expected twice.
    w.cmdSetupManuDocs->click();
    w.cmdAddManuDocs->click();
    pick(0, "Sinks");
    w.cmdAddDocs->click();
    EXPECT_EQ(prompter.messageTexts(), (Names{failure, failure}));
    for (const auto& m : prompter.messages())
        EXPECT_EQ(m.buttons, ui::Buttons::OK);
    // The viewer is made before a file is asked for, so the failure comes before the file dialog
    // opens.
    EXPECT_TRUE(prompter.fileDialogs().empty());
    // The failed adds leave the state at 2, although a catalogue add cancelled at the file dialog
    // sets it to 3: the failure stops the handler before it marks the database.
    EXPECT_EQ(seekmillState(), 2);
    // These are the two documents from the set-up; neither failed add left a row.
    EXPECT_EQ(rows("SELECT * FROM tblDocument"), 2);
}

}  // namespace
}  // namespace orv::mainwindow::testing
