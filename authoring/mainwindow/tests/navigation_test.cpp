// The main window's tabs and panels, the Publish tab's and the organiser's
// exclusive use of the catalogue database, the button bar, the locking of the
// window during an edit and the Escape key, on the real window with the
// author's answers scripted and a second process as the other user.

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/mainwindow/tabs.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "authoring/settings/frmutilities.h"
#include "authoring/core/forms.h"
#include "platform/paths/paths.h"

namespace orv::mainwindow::testing {
namespace {

using ui::Answer;

// Tab numbers in this fixture count from 1 (Categories, Contacts, Publish), while Qt's tab indexes
// count from 0; the helpers convert between the two.
class NavigationTest : public WindowTest {
protected:
    // The panel of each tab, in tab order.
    std::vector<QWidget*> panels()
    {
        Frm_Select_a_Range& w = window();
        return {w.grpRangeInfo, w.grpContacts, w.grpSearchTables};
    }
    // The one panel shown, counted from 1 (0: none or several).
    int shownPanel()
    {
        // The 0 stands both for "none found yet" and for the answer when a second panel shows, so
        // two panels up at once fail a test that expects 1, 2 or 3. isHidden() reads a panel's own
        // hide flag, so the answer holds even while the whole window is hidden.
        int found = 0;
        const auto all = panels();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!all[i]->isHidden()) {
                if (found != 0)
                    return 0;
                found = static_cast<int>(i) + 1;
            }
        }
        return found;
    }
    // The author clicks a tab of TabStrip2.
    void clickTab(int tab) { window().TabStrip2->setCurrentIndex(tab - 1); }
    // Reads the program's own flag only. Tests pair it with catDb().exclusive(), which tells how
    // the handle is really open, so that the two cannot disagree unnoticed.
    bool publishExclusive() { return core::globals().PublishExclusive != 0; }
    // The same file that the window knows as C:\Cat\manufact.mdb, reached through the fixture's
    // temporary directory, so the second process competes for the very database under test.
    std::string otherPath() { return otherUserPath(temp, "Cat\\manufact.mdb"); }
};

TEST_F(NavigationTest, TabsShowOnePanelAtATime)
{
    Frm_Select_a_Range& w = shown();
    // The ampersands mark the keyboard mnemonics, and the third caption ends in a space that
    // belongs to the comparison.
    EXPECT_EQ(w.TabStrip2->tabText(0), "&Categories");
    EXPECT_EQ(w.TabStrip2->tabText(1), "Co&ntacts");
    EXPECT_EQ(w.TabStrip2->tabText(2), "&Publish ");
    EXPECT_EQ(w.TabStrip2->selectedTab(), 1);
    EXPECT_EQ(shownPanel(), 1);

    clickTab(2);
    EXPECT_EQ(shownPanel(), 2);
    EXPECT_FALSE(w.txtDirectory->isEnabled());
    clickTab(1);
    EXPECT_EQ(shownPanel(), 1);
    // An empty call log shows that neither tab change put anything to the author.
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
}

TEST_F(NavigationTest, CategorySubTabsShowTheirPanels)
{
    Frm_Select_a_Range& w = shown();
    // Joins the names of the sub-panels not hidden, each with a space after it, so a panel wrongly
    // left up lengthens the string and fails the comparison.
    auto subPanel = [&w] {
        std::string names;
        for (QWidget* p : std::initializer_list<QWidget*>{w.grp_Keywords_for_Range, w.grpDefaults, w.grpCompKeywords})
            if (!p->isHidden())
                names += p->objectName().toStdString() + " ";
        return names;
    };
    // At load the keyword panel of tab 1.
    EXPECT_EQ(subPanel(), "grp_Keywords_for_Range ");
    // No category has been picked, so the test enables the strip itself instead of relying on its
    // state.
    w.TabStrip1->setEnabled(true);
    w.TabStrip1->setCurrentIndex(1);
    EXPECT_EQ(subPanel(), "grpDefaults ");
    // TabStrip3 drives the same panels as TabStrip1. Its index 1 leaves grpDefaults up, and going
    // back to 0 brings the keyword panel.
    w.TabStrip3->setCurrentIndex(1);
    EXPECT_EQ(subPanel(), "grpDefaults ");
    w.TabStrip3->setCurrentIndex(0);
    EXPECT_EQ(subPanel(), "grp_Keywords_for_Range ");

    // The component words: the word box and the word list only for a
    // component; the two word buttons always off at first.
    w.lstRangeComps->addItem(QStringLiteral("Shade"));
    // Both buttons are switched on first, so finding them off after the tab change shows that the
    // change did it.
    w.cmdAddCmpWord->setEnabled(true);
    w.cmdRemoveWd->setEnabled(true);
    // The pass with false has to come first: the other pass selects a row, and nothing in the loop
    // clears that selection again.
    for (bool component : {false, true}) {
        SCOPED_TRACE(component);
        if (component)
            w.lstRangeComps->setCurrentRow(0);
        // selectTab() counts from 1, unlike setCurrentIndex() above, so 3 is the third sub-tab.
        w.TabStrip1->selectTab(3);
        EXPECT_EQ(subPanel(), "grpCompKeywords ");
        EXPECT_EQ(w.txtNewStyleWord->isEnabled(), component);
        EXPECT_EQ(w.lstCompStyle->isEnabled(), component);
        EXPECT_FALSE(w.cmdAddCmpWord->isEnabled());
        EXPECT_FALSE(w.cmdRemoveWd->isEnabled());
    }
}

TEST_F(NavigationTest, PublishNeedsItems)
{
    Frm_Select_a_Range& w = shown();
    // The catalogue holds no item yet, so the click must end in a message with the strip back on
    // tab 1.
    clickTab(3);
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage(), ui::MessageRequest{"Create item records to publish"});
    EXPECT_EQ(w.TabStrip2->selectedTab(), 1);
    EXPECT_EQ(shownPanel(), 1);
    EXPECT_FALSE(publishExclusive());
    EXPECT_FALSE(catDb().exclusive());
    // A second process that can open the file proves from outside that no exclusive handle was
    // left behind.
    OtherUser other(otherPath());
    EXPECT_TRUE(other.holds()) << other.error();
}

TEST_F(NavigationTest, PublishWhileAnotherUserHasTheDatabaseOpen)
{
    // Without an item the click would stop at the "Create item records to publish" message and
    // never get as far as the exclusive open.
    addItem(add("Kitchens").id);
    Frm_Select_a_Range& w = shown();
    // The other user must hold the file before the click; without that hold there would be nothing
    // to refuse.
    OtherUser other(otherPath());
    ASSERT_TRUE(other.holds()) << other.error();

    clickTab(3);
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    const ui::MessageRequest& box = prompter.lastMessage();
    EXPECT_EQ(box.title, "Publishing");
    EXPECT_EQ(box.icon, ui::Icon::Critical);
    EXPECT_EQ(box.buttons, ui::Buttons::OK);
    // The message names the program in the way and its process number. The name orv_hold_databa is
    // 15 characters long, the most that Linux keeps of a process's short name.
    EXPECT_EQ(box.text, "Unique access to the Catalogue database is required for Publishing\r\n"
                        "Get other users to exit o|v preview & data entry before Publishing\r\n"
                        "The database 'C:\\Cat\\manufact.mdb' cannot be opened exclusively: orv_hold_databa (process " +
                            std::to_string(other.pid()) + ") has it open. Try again when the database is available.");
    EXPECT_FALSE(publishExclusive());
    EXPECT_EQ(w.TabStrip2->selectedTab(), 1);
    EXPECT_EQ(shownPanel(), 1);
    // The failed attempt must leave a working shared handle, so the test also runs a query on it
    // instead of trusting isOpen() alone.
    ASSERT_TRUE(catDb().isOpen());
    EXPECT_FALSE(catDb().exclusive());
    EXPECT_EQ(catDb().openRecordset("SELECT * FROM tblProduct").eof(), false);
}

TEST_F(NavigationTest, PublishHasTheDatabaseToItselfUntilTheTabIsLeft)
{
    addItem(add("Kitchens").id);
    // Set 4 (Trade) is stored before set 2 (Retail). Finding Retail as the first set in the list
    // therefore shows that the list does not simply follow the order of storing.
    for (auto [id, name] : {std::pair{4, "Trade"}, std::pair{2, "Retail"}}) {
        auto sets = db.openRecordset("tblPublishingSets");
        sets.addNew();
        sets.setField("PubSetId", id);
        sets.setField("SetName", name);
        sets.update();
    }
    // Gives the check of CurSeekmillState further down a stored value to find once the tab has
    // been opened.
    schema::Params(db).write(schema::params::SeekmillState, std::int32_t{2});
    Frm_Select_a_Range& w = shown();
    // Leftover text makes it visible that entering the tab clears the status line.
    w.Text1->setText(QStringLiteral("old progress"));

    clickTab(3);
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    EXPECT_TRUE(publishExclusive());
    EXPECT_TRUE(catDb().exclusive());
    EXPECT_EQ(shownPanel(), 3);
    EXPECT_EQ(w.Text1->text(), "");
    // One entry for the whole catalogue, with data 0, and then the two sets. The item data carries
    // PubSetId, so entry 2, Trade, gives 4.
    ASSERT_EQ(w.cmbPublishSet->count(), 3);
    EXPECT_EQ(w.cmbPublishSet->itemText(0), "*** ALL ***");
    EXPECT_EQ(w.cmbPublishSet->itemData(0).toInt(), 0);
    EXPECT_EQ(w.cmbPublishSet->itemText(1), "Retail");
    EXPECT_EQ(w.cmbPublishSet->itemData(2).toInt(), 4);
    EXPECT_EQ(w.cmbPublishSet->currentIndex(), 0);
    EXPECT_EQ(core::globals().CurSeekmillState, 2);
    {
        OtherUser other(otherPath());
        EXPECT_FALSE(other.holds());
        EXPECT_EQ(other.error(), dao::errc::InUseExclusively);
    }

    // A keyword check keeps the database while another tab is looked at.
    core::globals().KeywordCheckRunning = 1;
    clickTab(2);
    EXPECT_TRUE(publishExclusive());
    EXPECT_TRUE(catDb().exclusive());
    // The flag must be down before the next tab change, or the database would stay exclusive as it
    // did on the move to Contacts.
    core::globals().KeywordCheckRunning = 0;

    // This change starts from Contacts, not from Publish: the database is given back on reaching
    // another tab with no check running, whichever tab was left.
    clickTab(1);
    EXPECT_FALSE(publishExclusive());
    EXPECT_FALSE(catDb().exclusive());
    EXPECT_EQ(shownPanel(), 1);
    {
        // The braces end this user's hold before the next clickTab(3), which needs the database
        // exclusively again.
        OtherUser other(otherPath());
        EXPECT_TRUE(other.holds()) << other.error();
    }

    // Without publishing sets the whole catalogue is offered alone.
    db.execute(schema::dropText(schema::Table::tblPublishingSets));
    // The table itself is gone, not merely empty. Opening the tab must cope with that without a
    // message and still offer the entry for the whole catalogue.
    clickTab(3);
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    EXPECT_EQ(w.cmbPublishSet->count(), 1);
    EXPECT_TRUE(publishExclusive());
}

TEST_F(NavigationTest, OrganiserHasTheDatabaseToItselfUntilTheWindowIsBack)
{
    Frm_Select_a_Range& w = shown();
    w.cmdMoveItems->click();
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(catDb().exclusive());
    // The organiser reads and writes through its own Db(), so that handle has to report exclusive
    // use as well as the window's.
    EXPECT_TRUE(FrmMoveItems::Db().exclusive());
    {
        OtherUser other(otherPath());
        EXPECT_EQ(other.error(), dao::errc::InUseExclusively);
    }
    // The author leaves the organiser: the main window is back and shares
    // the database again.
    settle();
    // The window comes back only once settle() has run; straight after the click it was still
    // hidden.
    EXPECT_FALSE(w.isHidden());
    EXPECT_FALSE(catDb().exclusive());
    EXPECT_FALSE(publishExclusive());
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();

    // With another user in the database the same button must leave the main window showing and the
    // catalogue open for shared use.
    OtherUser other(otherPath());
    ASSERT_TRUE(other.holds());
    w.cmdMoveItems->click();
    EXPECT_FALSE(w.isHidden());
    ASSERT_EQ(prompter.messages().size(), 1u);
    // The title is "Publishing" for the organiser too; the text is what tells the two refusals
    // apart.
    EXPECT_EQ(prompter.lastMessage().title, "Publishing");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(prompter.lastMessage().text,
              "Unique access to the Catalogue database is required for catalogue reorganisation\r\n"
              "Get other users to exit o|v preview & data entry to allow catalogue reorganisation\r\n"
              "The database 'C:\\Cat\\manufact.mdb' cannot be opened exclusively: orv_hold_databa (process " +
                  std::to_string(other.pid()) + ") has it open. Try again when the database is available.");
    EXPECT_TRUE(catDb().isOpen());
    EXPECT_FALSE(catDb().exclusive());
}

// An exclusive open that fails for another reason than other users leaves
// the catalogue usable.
TEST_F(NavigationTest, FailedExclusiveOpenKeepsTheCatalogueUsable)
{
    // The item takes the Publish click past its check for items, so that the exclusive open is
    // what fails.
    addItem(add("Kitchens").id);
    // The window is shown while the registered name is still right, so the catalogue is already
    // open when the exclusive attempt fails.
    Frm_Select_a_Range& w = shown();
    // The registered database has gone away.
    core::appState().RegPaths.RegDbName = "moved";
    for (const char* way : {"Publish", "Organise"}) {
        SCOPED_TRACE(way);
        // Emptying the log lets the count of exactly one message hold for the second way as well.
        prompter.clear();
        if (std::string(way) == "Publish")
            clickTab(3);
        else
            w.cmdMoveItems->click();
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        // The text starts with the error number and a space. Comparing only this prefix keeps the
        // test independent of the wording that follows.
        EXPECT_TRUE(prompter.lastMessage().text.starts_with(std::to_string(dao::errc::FileNotFound) + " "))
            << prompter.lastMessage().text;
        EXPECT_FALSE(w.isHidden());
        EXPECT_FALSE(publishExclusive());
        ASSERT_TRUE(catDb().isOpen());
        EXPECT_FALSE(catDb().openRecordset("SELECT * FROM tblProduct").eof());
    }
}

TEST_F(NavigationTest, AbandoningAContactEditIsAskedOnce)
{
    Frm_Select_a_Range& w = shown();
    clickTab(2);
    // The two flags alone stand for an edit under way; no contact field is touched.
    w.ContactsEdit = true;
    w.KeyPreview = true;

    // The answer is scripted before the click because the question is asked and answered while the
    // click is still being handled.
    prompter.answerMessage(Answer::No);
    clickTab(1);
    // After No the strip is put back on tab 2, which is a tab change as well. A single message
    // shows that this return does not ask again.
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    const ui::MessageRequest& question = prompter.lastMessage();
    EXPECT_EQ(question.text, "Abandon changes to contact information");
    EXPECT_EQ(question.title, "Contacts data");
    EXPECT_EQ(question.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(question.icon, ui::Icon::Question);
    // Button 2 is No, so pressing Enter without reading keeps the edit.
    EXPECT_EQ(question.defaultButton, 2);
    EXPECT_EQ(w.TabStrip2->selectedTab(), 2);
    EXPECT_EQ(shownPanel(), 2);
    EXPECT_TRUE(w.ContactsEdit);
    // The guard must be down again once the strip is back on Contacts, because the second click
    // below still has to ask.
    EXPECT_FALSE(ContactTabGuard());

    prompter.answerMessage(Answer::Yes);
    clickTab(1);
    // The log was not cleared, so two messages mean one question for each click.
    EXPECT_EQ(prompter.messages().size(), 2u);
    EXPECT_EQ(shownPanel(), 1);
    EXPECT_FALSE(w.ContactsEdit);
    EXPECT_FALSE(w.KeyPreview);
}

TEST_F(NavigationTest, ButtonBarOpensTheOtherWindows)
{
    const Added kitchens = add("Kitchens");
    Frm_Select_a_Range& w = shown();
    pick(0, "Kitchens");

    // A leftover value of 9 makes it visible that the button resets the selection to 0.
    frmProductAddEdit::SelItem() = 9;
    w.cmdNewAddEditGo->click();
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(frmProductAddEdit::SelItem(), 0);
    settle();
    EXPECT_FALSE(w.isHidden());

    w.cmd_Go_to_frm_Add_Component_to_Range->click();
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(frmComponentsAndMaterials::CallingForm(), &w);
    settle();
    EXPECT_FALSE(w.isHidden());

    w.cmdUtilities->click();
    // This form stays up until the test hides it, and hiding it brings the main window back.
    // UnloadForm() then removes it, so that it is not left loaded after the test.
    auto* utilities = core::LoadedForm<utilities::FrmUtilities>();
    ASSERT_NE(utilities, nullptr);
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(utilities->isHidden());
    utilities->hide();
    settle();
    EXPECT_FALSE(w.isHidden());
    core::UnloadForm<utilities::FrmUtilities>();

    // The requests are recorded in the order of the clicks: index 0 is cmdHelp, and 1 to 4 are the
    // topic buttons.
    w.cmdHelp->click();
    w.cmdHelpCatItemKwd->click();
    w.cmdHelpCatCompKwd->click();
    w.cmdHelpContacts->click();
    w.cmdHelpPublish->click();
    const auto help = prompter.helpRequests();
    ASSERT_EQ(help.size(), 5u);
    // The first request opens the help finder instead of a topic, which is why the loop below
    // starts at 1.
    EXPECT_EQ(help[0].command, ui::HelpCommand::Finder);
    EXPECT_EQ(help[0].helpFile, "C:\\Cat\\_HlvHelp_\\ov_hlv.hlp");
    std::vector<std::int32_t> topics;
    for (std::size_t i = 1; i < help.size(); ++i)
        topics.push_back(help[i].context);
    EXPECT_EQ(topics, (std::vector<std::int32_t>{103030200, 103030300, 104000000, 105000000}));

    paths::writeFileAtomically("C:\\Cat\\ovview", "viewer");
    w.cmdRunViewer->click();
    ASSERT_EQ(prompter.launches().size(), 1u);
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    // Visiting the other windows must not lose the picked category.
    EXPECT_EQ(categories::CurrentRange().CurrentRangeID, kitchens.id);
}

TEST_F(NavigationTest, ItemButtonResumesAParkedCheck)
{
    addItem(add("Kitchens").id);
    Frm_Select_a_Range& w = shown();
    // The flag must be up before SetKwdCheck() moves the strip to Categories; otherwise leaving
    // Publish would give the database back.
    core::globals().KeywordCheckRunning = 1;
    w.TabStrip2->selectTab(3);
    ASSERT_TRUE(publishExclusive());
    // The item editor was left while it showed a keyword problem.
    w.SetKwdCheck();
    // Categories is selected, yet exclusive use continues: the check is parked and not ended.
    EXPECT_EQ(w.TabStrip2->selectedTab(), 1);
    EXPECT_TRUE(publishExclusive());

    w.cmdNewAddEditGo->setEnabled(true);
    w.cmdNewAddEditGo->click();
    // With a check parked, the item button first returns the strip to Publish and then hides the
    // window, as it does for an ordinary item edit.
    EXPECT_EQ(w.TabStrip2->selectedTab(), 3);
    EXPECT_EQ(shownPanel(), 3);
    EXPECT_TRUE(w.isHidden());
    // The flag is global, so the test lowers it itself instead of leaving a check marked as
    // running.
    core::globals().KeywordCheckRunning = 0;
}

// The item editor's cancel of a check it shows for the walk ends the walk:
// the Publish panel usable again, the tab strip back, Categories selected.
TEST_F(NavigationTest, CancellingTheCheckWalk)
{
    addItem(add("Kitchens").id);
    Frm_Select_a_Range& w = shown();
    core::globals().KeywordCheckRunning = 1;
    w.TabStrip2->selectTab(3);
    ASSERT_TRUE(publishExclusive());
    // This call and the next two put the window in the state of a walk under way. DoCancelChecks()
    // has to undo all three.
    w.DisablePublishPanel();
    w.grpMainOptions->hide();
    w.grpCancelKeyWords->show();

    w.DoCancelChecks();
    EXPECT_TRUE(w.cmdCheckKeywordSetups->isEnabled());
    EXPECT_TRUE(w.ExitAllowed);
    EXPECT_EQ(w.Text1->text(), "Checks Cancelled");
    EXPECT_TRUE(w.grpCancelKeyWords->isHidden());
    EXPECT_FALSE(w.grpMainOptions->isHidden());
    // The flag has to fall before the strip moves: a tab change with the flag still up keeps the
    // database exclusive, and the check of publishExclusive() below would fail.
    EXPECT_EQ(core::globals().KeywordCheckRunning, 0);
    EXPECT_EQ(w.TabStrip2->selectedTab(), 1);
    EXPECT_FALSE(publishExclusive());
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
}

// The check walk's counters: a stage's total, then every fifth item.
TEST_F(NavigationTest, CheckCountersShowTheTotalAndEveryFifthItem)
{
    Frm_Select_a_Range& w = shown();
    w.DictCheckTotal(12);
    EXPECT_EQ(w.Text3->text(), "12");
    for (int i = 0; i < 4; ++i)
        w.DictCheckProgress();
    // Four steps are short of the first multiple of five, so nothing shows yet.
    EXPECT_EQ(w.Text2->text(), "");
    w.DictCheckProgress();
    EXPECT_EQ(w.Text2->text(), "5");
    for (int i = 0; i < 6; ++i)
        w.DictCheckProgress();
    // Five and six steps make eleven; the display stays at the last multiple of five, 10.
    EXPECT_EQ(w.Text2->text(), "10");
    w.DictCheckTotal(3);  // the counter starts again
    for (int i = 0; i < 5; ++i)
        w.DictCheckProgress();
    // Without the restart the count would have gone on from 11 to 16 and shown 15. The five steps
    // also pass the total of 3, which sets no limit.
    EXPECT_EQ(w.Text2->text(), "5");
}

TEST_F(NavigationTest, UnlockingRestoresExactlyTheVisibleButtons)
{
    const Added kitchens = add("Kitchens");
    const Added lamps = add("Lamps", &kitchens);
    add("Desk", &lamps);
    Frm_Select_a_Range& w = shown();
    pick(0, "Kitchens");
    pick(1, "Lamps");
    // Writes the level of each button not hidden, so "012" means the first three levels and an
    // empty string means none.
    auto visible = [&w](const std::array<QPushButton*, categories::LevelCount>& buttons) {
        std::string levels;
        for (int i = 0; i < categories::LevelCount; ++i)
            if (!buttons[i]->isHidden())
                levels += std::to_string(i);
        return levels;
    };
    // Kitchens and Lamps are picked at levels 0 and 1. Add buttons show for these and for level 2,
    // the next to fill; delete buttons show only where something is picked.
    ASSERT_EQ(visible(w.CmdAddRange), "012");
    ASSERT_EQ(visible(w.cmd_Delete_Range0), "01");
    // Enabled by hand, so that the lock has something to switch off and the last check can show
    // that unlocking does not switch it on again.
    w.txtURL->setEnabled(true);

    DisableMainButtons(w);
    // The highest level with a visible add button is noted while locking, since the hidden buttons
    // can no longer tell which of them were showing.
    EXPECT_EQ(w.LastAddVisible, 2);
    EXPECT_EQ(visible(w.CmdAddRange), "");
    EXPECT_EQ(visible(w.cmd_Delete_Range0), "");
    for (QWidget* c : std::initializer_list<QWidget*>{w.cmdExit, w.cmdMoveItems, w.TabStrip1, w.TabStrip2,
                                                      w.cmbRange[0], w.cmbRange[2], w.txtURL, w.TxtRangeName,
                                                      w.cmdViewRangeDoc})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // TabStrip3 stays usable during an edit, unlike the other two strips.
    EXPECT_TRUE(w.TabStrip3->isEnabled());

    w.KeyPreview = true;
    EnableMainButtons(w);
    EXPECT_EQ(visible(w.CmdAddRange), "012");
    EXPECT_EQ(visible(w.cmd_Delete_Range0), "01");
    EXPECT_FALSE(w.KeyPreview);
    for (QWidget* c : std::initializer_list<QWidget*>{w.cmdExit, w.cmdMoveItems, w.TabStrip2, w.cmbRange[2]})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    // Unlocking is no plain reversal: these fields stay off, even txtURL, which was on before the
    // lock.
    for (QWidget* c : std::initializer_list<QWidget*>{w.txtURL, w.TxtRangeName, w.cmdViewRangeDoc})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
}

// ---- the Escape key

TEST_F(NavigationTest, EscapeAsksBeforeCancellingAnEdit)
{
    // The code goes into EscapeAction and chooses the question. Codes 2 to 5 belong to company and
    // contact edits, 16 to 18 to checks.
    struct Case {
        int code;
        const char* text;
        const char* title;
    } cases[] = {
        {2, "Cancel add company", "Add company"},   {3, "Cancel edit company", "Edit company"},
        {4, "Cancel add contact", "Add contact"},   {5, "Cancel edit contact", "Edit contact"},
        {16, "Cancel Checks", "Checks"},            {17, "Cancel Checks", "Checks"},
        {18, "Cancel Checks", "Keyword checks"},
    };
    Frm_Select_a_Range& w = shown();
    // Each pass sets the whole state again, because the Yes at the end of the pass before has
    // changed it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        w.EscapeAction = static_cast<std::int16_t>(c.code);
        w.KeyPreview = true;
        w.ContactsEdit = true;
        w.CancelChecks = false;
        w.txtURL->setText(QStringLiteral("typed"));

        prompter.clear();
        prompter.answerMessage(Answer::No);
        // The key is sent to a text box, not to the window; KeyPreview is what lets the window
        // deal with it first.
        press(*w.txtURL, Qt::Key_Escape);
        ASSERT_EQ(prompter.messages().size(), 1u);
        const ui::MessageRequest& question = prompter.lastMessage();
        EXPECT_EQ(question.text, c.text);
        EXPECT_EQ(question.title, c.title);
        EXPECT_EQ(question.buttons, ui::Buttons::YesNo);
        EXPECT_EQ(question.icon, ui::Icon::None);
        // Yes is the default here, unlike the question on leaving the Contacts tab, where it is
        // No.
        EXPECT_EQ(question.defaultButton, 1);
        EXPECT_TRUE(w.KeyPreview);
        EXPECT_TRUE(w.ContactsEdit);
        EXPECT_FALSE(w.CancelChecks);
        EXPECT_EQ(w.txtURL->text(), "typed");

        prompter.answerMessage(Answer::Yes);
        press(*w.txtURL, Qt::Key_Escape);
        EXPECT_FALSE(w.KeyPreview);
        // The effect of Yes splits after code 5. Code 3 clears ContactsEdit and leaves
        // CancelChecks false; code 17 sets CancelChecks and leaves ContactsEdit true.
        EXPECT_EQ(w.ContactsEdit, c.code > 5);
        EXPECT_EQ(w.CancelChecks, c.code > 5);
    }
}

TEST_F(NavigationTest, EscapeWithoutAnEditReachesTheControl)
{
    // A control that counts the Escape presses it receives.
    class Counting : public QObject {
    public:
        int escapes = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                ++escapes;
            // False passes the event on, so counting does not change what the text box does with
            // it.
            return false;
        }
    } counter;
    Frm_Select_a_Range& w = shown();
    w.txtURL->installEventFilter(&counter);
    // A code alone has no effect: KeyPreview is still off, so the key goes to the control.
    w.EscapeAction = 2;
    press(*w.txtURL, Qt::Key_Escape);
    EXPECT_EQ(counter.escapes, 1);
    EXPECT_TRUE(prompter.calls().empty());

    w.KeyPreview = true;
    w.EscapeAction = 99;
    press(*w.txtURL, Qt::Key_Escape);
    // Still 1, because the window took the second press before the text box's filter could see it.
    // A code without a question is only reported, and the edit stays open.
    EXPECT_EQ(counter.escapes, 1);
    EXPECT_EQ(prompter.messageTexts(), Names{"Escape called 99"});
    EXPECT_TRUE(w.KeyPreview);

    // Other keys pass while an edit is open.
    press(*w.txtURL, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(w.txtURL->text(), "a");
    w.txtURL->removeEventFilter(&counter);
}

TEST_F(NavigationTest, EscapeCancelsTheWordBeingTyped)
{
    Frm_Select_a_Range& w = shown();
    w.txtNewStyleWord->setText(QStringLiteral("brass"));
    w.cmdAddCmpWord->setEnabled(true);
    // No answer is scripted for code 15: a single Escape has to empty the box, disable the add
    // button and switch KeyPreview off.
    w.EscapeAction = 15;
    w.KeyPreview = true;
    press(*w.txtNewStyleWord, Qt::Key_Escape);
    EXPECT_EQ(w.txtNewStyleWord->text(), "");
    EXPECT_FALSE(w.cmdAddCmpWord->isEnabled());
    EXPECT_FALSE(w.KeyPreview);
}

}  // namespace
}  // namespace orv::mainwindow::testing
