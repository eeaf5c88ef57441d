// The document and download checks of the Publish tab on the real main
// window: the scan, its stop at a missing file, the two repairs and the
// cancel.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "authoring/core/appstate.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"

namespace orv::mainwindow::testing {
namespace {

using ui::Answer;

// The colour panelColour gives for grpDocChecks while a check is stopped at a missing file. An
// ended check must show some other colour.
constexpr std::int32_t Busy = 0x8080FF;

class DocCheckTest : public WindowTest {
protected:
    // Hides the base version so that a category exists before the window reaches the tab. Rows
    // added by document() after this are still found, because a check reads the tables when its
    // button is clicked.
    Frm_Select_a_Range& onPublishTab()
    {
        addItem(add("Kitchens").id);
        return WindowTest::onPublishTab();
    }
    // The row is added in either case; `present` decides just whether a file stands behind it. No
    // directory is created here, so a present document in a subdirectory needs that directory made
    // first.
    void document(std::int32_t id, const std::string& name, bool present)
    {
        addRow("tblDocument", {{"DocID", id}, {"FileName", name}});
        if (present)
            paths::writeFileAtomically("C:\\Cat\\Documents\\" + name, "doc");
    }
    // The box shows the CR LF between the name and the reason as its line
    // break.
    std::string shown_(const Frm_Select_a_Range& w) { return w.lblDocAndDownloadError->toPlainText().toStdString(); }
    // All four signs must hold together: both check buttons and the tab strip disabled, and
    // ExitAllowed off.
    static bool locked(const Frm_Select_a_Range& w)
    {
        return !w.cmdCheckDocuments->isEnabled() && !w.cmdCheckKeywordSetups->isEnabled() &&
               !w.TabStrip2->isEnabled() && !w.ExitAllowed;
    }
    static bool repairsEnabled(const Frm_Select_a_Range& w)
    {
        return w.cmdFindFile->isEnabled() && w.cmdDeleteReferences->isEnabled();
    }
    // Every end of a check: unlocked, nothing to repair, the usual colours.
    void expectEnded(const Frm_Select_a_Range& w, const char* shown)
    {
        EXPECT_EQ(shown_(w), shown);
        EXPECT_FALSE(locked(w));
        EXPECT_FALSE(repairsEnabled(w));
        // repairsEnabled is already false when one of its two buttons is disabled, so this button
        // is checked on its own as well.
        EXPECT_FALSE(w.cmdFindFile->isEnabled());
        EXPECT_FALSE(w.cmdCanDocsAndDownloads->isEnabled());
        EXPECT_NE(panelColour(*w.grpDocChecks), Busy);
        EXPECT_FALSE(w.KeyPreview);
    }
};

TEST_F(DocCheckTest, EmptyTablesCompleteWithoutLockingThePanel)
{
    Frm_Select_a_Range& w = onPublishTab();
    struct Row {
        QPushButton* button;
        const char* shown;
    } rows[] = {{w.cmdCheckDocuments, "Document Checks Complete"}, {w.cmdCheckDownloads, "Download Checks Complete"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown);
        // A marker that locking the panel would overwrite. It is set again before each click so
        // that both buttons are tested from the same start.
        w.Text2->setText("12");
        r.button->click();
        EXPECT_EQ(w.Text2->text(), "12") << "the panel was never locked";
        expectEnded(w, r.shown);
    }
}

TEST_F(DocCheckTest, AMissingFileStopsTheScanUntilRepairedOrCancelled)
{
    Frm_Select_a_Range& w = onPublishTab();
    // The scan has to pass document 1 and stop at document 2. The link row added next gives the
    // declined delete something it could wrongly remove.
    document(1, "present.pdf", true);
    document(2, "sub\\a.pdf", false);
    addRow("tblRangeDocs", {{"RangeID", 1}, {"DocID", 2}});

    // The click returns while the check is still stopped, so the locked state has to last between
    // events until a repair or the cancel button ends it.
    w.cmdCheckDocuments->click();
    EXPECT_EQ(shown_(w), "sub\\a.pdf\n Missing from Documents Directory");
    EXPECT_TRUE(repairsEnabled(w));
    EXPECT_TRUE(w.cmdCanDocsAndDownloads->isEnabled());
    EXPECT_TRUE(locked(w));
    EXPECT_EQ(panelColour(*w.grpDocChecks), Busy);
    // The busy colour belongs to the group of the checks and must not spread to the progress
    // group.
    EXPECT_NE(panelColour(*w.grpProgress), Busy);
    EXPECT_FALSE(w.KeyPreview);
    orv::testing::expectReadable(w, "stopped at a missing file");
    // Screenshots are written just when ORV_SHOTS is set; a normal run leaves no image behind.
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/walks35_missing_file.png");

    // Both repairs declined: nothing changes.
    prompter.cancelFile();
    // The answer is scripted before the click because the dialog runs inside it.
    w.cmdFindFile->click();
    // The filter is built from the bare file name and its extension: "sub\a.pdf" gives "a.pdf" and
    // "*.pdf", without the directory.
    EXPECT_EQ(prompter.lastFileDialog().filter, "Missing file a.pdf | *.pdf");
    prompter.answerMessage(Answer::No);
    w.cmdDeleteReferences->click();
    EXPECT_EQ(prompter.lastMessage().text, "Delete Use of this File");
    EXPECT_EQ(rows("SELECT * FROM tblDocument"), 2);
    EXPECT_EQ(rows("SELECT * FROM tblRangeDocs"), 1);
    EXPECT_EQ(shown_(w), "sub\\a.pdf\n Missing from Documents Directory");
    EXPECT_TRUE(repairsEnabled(w));
    EXPECT_TRUE(locked(w));

    w.cmdCanDocsAndDownloads->click();
    expectEnded(w, "Checks Cancelled");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/walks35_docs_cancelled.png");
    // The file dialog and the question scripted above must be the whole conversation; the cancel
    // button itself asks nothing.
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(DocCheckTest, EachRepairGoesOnWithTheScan)
{
    Frm_Select_a_Range& w = onPublishTab();
    // Two missing files before a present one make the scan stop twice, once for each kind of
    // repair, and then run through to its end.
    document(1, "sub\\a.pdf", false);
    document(2, "b.pdf", false);
    document(3, "c.pdf", true);
    addRow("tblRangeDocs", {{"RangeID", 1}, {"DocID", 2}});
    paths::createDirectories("C:\\Cat\\Documents\\moved");
    paths::writeFileAtomically("C:\\Cat\\Documents\\moved\\a.pdf", "doc");

    w.cmdCheckDocuments->click();
    // Found inside the Documents directory: registered where it is, and the
    // row passes when tested again.
    prompter.answerFile("C:\\Cat\\Documents\\moved\\a.pdf");
    w.cmdFindFile->click();
    // The name is stored relative to the Documents directory, so C:\Cat\Documents\moved\a.pdf is
    // registered as "moved\a.pdf".
    EXPECT_EQ(field("SELECT * FROM tblDocument WHERE DocID = ?", {1}, "FileName"), "moved\\a.pdf");
    // The check button was not clicked again: the repair itself took the scan on to the next
    // missing file.
    EXPECT_EQ(shown_(w), "b.pdf\n Missing from Documents Directory");
    EXPECT_TRUE(repairsEnabled(w));

    prompter.answerMessage(Answer::Yes);
    // Deleting takes the document's row and its category link together. The scan then passes c.pdf
    // and completes.
    w.cmdDeleteReferences->click();
    EXPECT_EQ(rows("SELECT * FROM tblDocument WHERE DocID = 2"), 0);
    EXPECT_EQ(rows("SELECT * FROM tblRangeDocs"), 0);
    expectEnded(w, "Document Checks Complete");
    EXPECT_EQ(w.cmbRange[0]->currentIndex(), -1) << "back at the catalogue level";
}

TEST_F(DocCheckTest, AMissingDownload)
{
    Frm_Select_a_Range& w = onPublishTab();
    addRow("tblDownloadFiles", {{"FileNo", 4}, {"FileName", "manual.zip"}});
    w.cmdCheckDownloads->click();
    EXPECT_EQ(shown_(w), "manual.zip\n Missing from Downloads Directory");
    // The chosen file may be created after the answer is scripted, since the dialog does not run
    // until cmdFindFile is clicked.
    prompter.answerFile("C:\\elsewhere\\manual.zip");
    paths::createDirectories("C:\\elsewhere");
    paths::writeFileAtomically("C:\\elsewhere\\manual.zip", "zip");
    w.cmdFindFile->click();
    // A download chosen from outside its directory is copied in, whereas the document found inside
    // Documents above was registered in place.
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Download\\manual.zip")) << "copied under its registered name";
    expectEnded(w, "Download Checks Complete");
}

// Escape during the scan, answered Yes: the cancel closes the recordset at
// once, and the scan stops without touching it again.
TEST_F(DocCheckTest, EscapeCancelsARunningScan)
{
    Frm_Select_a_Range& w = onPublishTab();
    // All files exist, so nothing but the Escape key can stop this scan.
    for (int id = 1; id <= 3; ++id)
        document(id, "doc" + std::to_string(id) + ".pdf", true);
    // Posted rather than sent: the key waits in the queue until the scan lets events through, and
    // so arrives while the scan is running. The queue takes ownership of the event, which is why
    // it is allocated and not deleted here.
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
    prompter.answerMessage(Answer::Yes);
    w.cmdCheckDocuments->click();
    // An assertion, because the lines below read the last message and need one to exist.
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text, "Cancel Checks");
    EXPECT_EQ(prompter.lastMessage().title, "Checks");
    expectEnded(w, "Checks Cancelled");
    EXPECT_EQ(w.Text1->text(), "") << "the closed recordset was not touched again";
}

// A database error inside a repair ends the check as a cancel does.
TEST_F(DocCheckTest, ADatabaseErrorInARepairEndsTheCheck)
{
    Frm_Select_a_Range& w = onPublishTab();
    document(1, "a.pdf", false);
    w.cmdCheckDocuments->click();
    ASSERT_TRUE(repairsEnabled(w));
    // The table is dropped after the scan has stopped, so the error arises in the repair and not
    // in the scan.
    db.execute("DROP TABLE tblDocumentRef");
    prompter.answerMessage(Answer::Yes);
    w.cmdDeleteReferences->click();
    // The box starts with the error number and a space, and its whole text is printed if the
    // comparison fails.
    EXPECT_EQ(w.Text1->text().left(5), "3078 ") << w.Text1->text().toStdString();
    // Unlike a cancel, the error leaves the missing file's text in the box, but the panel is
    // unlocked and the repairs are disabled in the same way.
    expectEnded(w, "a.pdf\n Missing from Documents Directory");

    // A new check runs.
    w.cmdCheckDocuments->click();
    // The check stops again, which shows that the row of a.pdf outlived the failed delete and that
    // no state of the ended check blocks a new one.
    EXPECT_TRUE(repairsEnabled(w));
}

}  // namespace
}  // namespace orv::mainwindow::testing
