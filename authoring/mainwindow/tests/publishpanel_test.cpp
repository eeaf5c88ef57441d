// The Publish panel's lock and its two recordset builds, on the real window
// with the catalogue opened exclusively as the Publish tab does.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "authoring/core/appstate.h"
#include "authoring/items/directorylist.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "authoring/publishing/internetfilebuilder.h"
#include "authoring/schema/params.h"
#include "platform/dao/writelock.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"
#include "shared/recordset/reader.h"

namespace orv::mainwindow::testing {
namespace {

// Drives the panel through its own buttons and then reads the outcome from the widgets, the
// generated files under C:\Cat and the shared CurSeekmillState. The tests fill a small catalogue,
// bring up the Publish tab, press a button and check what is left behind, so each one depends on
// the catalogue being ready before the window is used. Text1 is the panel's status line: it
// carries the closing message of a build as well as the error of a failed one, and its background
// tells the two apart.
class PublishPanelTest : public WindowTest {
protected:
    // Every control the lock disables.
    std::vector<QWidget*> locked(Frm_Select_a_Range& w)
    {
        // The same list is walked after the lock and after the unlock, so a control that joins the
        // lock must be added here or neither direction is tested for it.
        return {w.TabStrip2, w.cmdMasterCopy, w.cmdBuild, w.cmdIbuild, w.cmdIcontact, w.cmdCheckAllImages,
                w.cmdCheckKeywordSetups, w.CmdCheckKeyWordCounts, w.cmdMatsForCompChk, w.cmdCheckDocuments,
                w.cmdCheckDownloads, w.Text1, w.Text2, w.Text3, w.cmdExit, w.cmdFtpCopy, w.utilDrive, w.utildir,
                w.cmdUtilNewDir, w.cmdUtilRelease, w.cmdUtilSetMast, w.cmdDeleteMasterKwdSearches,
                w.CmdDelCatFromKwds, w.OptSingleCatCd, w.OptMultiCatCD, w.cmdBuildHtml};
    }
    std::string text1() { return window().Text1->text().toStdString(); }
};

TEST_F(PublishPanelTest, DisableThenEnable)
{
    addItem(add("Kitchens").id);
    Frm_Select_a_Range& w = onPublishTab();
    orv::testing::expectReadable(w, "publish tab");
    w.grab().save("/tmp/pub32_publish_tab.png");
    // The panel is dirtied on purpose before the lock. On an untouched panel the checks for blank
    // texts and a normal background would pass even if the lock cleared nothing.
    setBackColour(*w.Text1, publishing::FailureColour);
    w.Text1->setText("3021 No current record.");
    w.Text2->setText("12");
    w.lblDocAndDownloadError->setPlainText("missing.pdf");

    w.DisablePublishPanel();
    for (QWidget* c : locked(w))
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(w.ExitAllowed);
    EXPECT_EQ(w.Text1->text(), "");
    EXPECT_EQ(w.Text2->text(), "");
    EXPECT_EQ(w.lblDocAndDownloadError->toPlainText(), "");
    // Text2 was never given the failure colour, so it serves as the reference for a normal
    // background.
    EXPECT_EQ(backColour(*w.Text1), backColour(*w.Text2));
    EXPECT_EQ(panelColour(*w.grpProgress), 0x8080FF);
    orv::testing::expectReadable(w, "publish panel locked");
    w.grab().save("/tmp/pub32_publish_locked.png");

    // Stands for the closing message a build writes while the panel is locked. The lock blanks
    // Text1, but the unlock has to leave this text alone or the author would never see the result.
    w.Text1->setText("Finished");
    w.EnablePublishPanel();
    for (QWidget* c : locked(w))
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w.ExitAllowed);
    EXPECT_NE(backColour(*w.Text1), publishing::FailureColour);
    EXPECT_NE(panelColour(*w.grpProgress), 0x8080FF);
    EXPECT_EQ(w.Text1->text(), "Finished");
    // Unlocking does not switch on everything: these two buttons stay disabled and the cancel
    // button stays hidden, which is why they are absent from locked().
    EXPECT_FALSE(w.cmdFindFile->isEnabled());
    EXPECT_FALSE(w.cmdCanDocsAndDownloads->isEnabled());
    EXPECT_TRUE(w.cmdCancelImageChecks->isHidden());
    orv::testing::expectReadable(w, "publish panel unlocked");
}

TEST_F(PublishPanelTest, BuildPublishingRecordsetFromTheButton)
{
    const Added kitchens = add("Kitchens");
    addItem(kitchens.id);
    Frm_Select_a_Range& w = onPublishTab();
    // Starts from 0 so that the 1 expected at the end can only come from this build.
    core::globals().CurSeekmillState = 0;

    w.cmdIbuild->click();
    EXPECT_EQ(text1(), "Finished Building Internet Database");
    EXPECT_NE(backColour(*w.Text1), publishing::FailureColour);
    EXPECT_TRUE(w.cmdIbuild->isEnabled());
    EXPECT_TRUE(w.ExitAllowed);
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Contacts.htm"));
    // The size is asserted before records[0] is read. With a category id of 7 the record would be
    // "Kitchens",,7,p1,1,, including the quotes.
    const auto top = recordset::ReadListPage(paths::readFile("C:\\Cat\\Searches\\Ranges\\TopRanges.htm"));
    ASSERT_EQ(top.records.size(), 1u);
    EXPECT_EQ(top.records[0], "\"Kitchens\",," + std::to_string(kitchens.id) + ",p1,1,,");
    EXPECT_EQ(core::globals().CurSeekmillState, 1);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The category walk turns the event loop inside its write transaction (its
// status line repaints): a click the author makes meanwhile waits until the
// transaction has ended, so nothing it starts writes into the build's
// transaction or shows a box while it is open.
TEST_F(PublishPanelTest, AClickDuringTheWalksTransactionWaitsForItsEnd)
{
    const Added kitchens = add("Kitchens");
    addItem(kitchens.id);
    Frm_Select_a_Range& w = onPublishTab();
    QPushButton other("Other");
    other.setObjectName("cmdOther");
    other.resize(120, 40);
    other.show();
    // Two counts are needed: none inside the transaction shows the click was held back, and one in
    // total shows it was not lost.
    int clicksInTransaction = 0, clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] {
        ++clicks;
        if (dao::writeTransactionOpen())
            ++clicksInTransaction;
    });
    bool posted = false;
    // Status changes outside a transaction are ignored, and the flag is set before posting, so
    // exactly one click is sent however many status lines follow.
    QObject::connect(w.Text1, &QLineEdit::textChanged, [&] {
        if (posted || !dao::writeTransactionOpen())
            return;
        posted = true;
        QWindow* window = other.windowHandle();
        const QPointF at(60, 20);
        // The events enter through the window system's queue, as real input does, and (60, 20) is
        // the centre of the 120 by 40 button.
        QWindowSystemInterface::handleMouseEvent(window, at, other.mapToGlobal(at.toPoint()), Qt::LeftButton,
                                                 Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent(window, at, other.mapToGlobal(at.toPoint()), Qt::NoButton,
                                                 Qt::LeftButton, QEvent::MouseButtonRelease);
    });

    w.cmdIbuild->click();
    ASSERT_TRUE(posted) << "the walk wrote its status inside no write transaction";
    EXPECT_EQ(text1(), "Finished Building Internet Database");
    // Delivers the click if it is still queued when the build returns.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicksInTransaction, 0);
    EXPECT_EQ(clicks, 1) << "the click is delivered once the transaction has ended";
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(PublishPanelTest, AFailedBuildShowsItsErrorOnRed)
{
    add("Apples");
    add("Beds");
    const Added chairs = add("Chairs");
    addItem(chairs.id);
    Frm_Select_a_Range& w = onPublishTab();
    w.cmdIbuild->click();
    ASSERT_EQ(text1(), "Finished Building Internet Database");
    // Page and state are taken after a good build, so a failed one that touched either would show
    // as a difference.
    const std::string previous = paths::readFile("C:\\Cat\\Searches\\Ranges\\TopRanges.htm");
    const std::int16_t state = core::globals().CurSeekmillState;

    // The third category loses its folder row.
    auto rs = core::catDb().openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(chairs.id)});
    rs.edit();
    rs.setField("LocationID", 9999);
    rs.update();
    rs.close();
    w.cmdIbuild->click();
    EXPECT_EQ(backColour(*w.Text1), publishing::FailureColour);
    // Only part of the text is matched, so an error number in front of it does not matter.
    EXPECT_NE(text1().find("No current record"), std::string::npos) << text1();
    EXPECT_EQ(paths::readFile("C:\\Cat\\Searches\\Ranges\\TopRanges.htm"), previous);
    EXPECT_EQ(core::globals().CurSeekmillState, state);
    EXPECT_TRUE(w.cmdIbuild->isEnabled());
    orv::testing::expectReadable(w, "failed build");
    w.grab().save("/tmp/pub32_publish_failed.png");

    // The next lock clears the red.
    w.cmdIcontact->click();
    // The damaged category is still in the catalogue, yet the contacts build finishes.
    EXPECT_NE(backColour(*w.Text1), publishing::FailureColour);
    EXPECT_EQ(text1(), "Finished Building Contacts");
}

}  // namespace
}  // namespace orv::mainwindow::testing
