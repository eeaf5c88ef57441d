// The Publish tab's check walk on the real main window, with a scripted
// item editor and components window standing in for the windows the walk
// opens at a problem: each shows itself by hiding the main window, and the
// test brings the main window back as the window would when the author has
// passed the rest.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/keywords/keywordlists.h"
#include "authoring/mainwindow/checkwalk.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "platform/dao/error.h"
#include "platform/testsupport/readable.h"

namespace orv::mainwindow::testing {
namespace {

using ui::Answer;

// Stands in for the item editor. It takes no category argument: each check asks
// categories::CurrentRange() which category is meant, so a name in "checked" also shows that the
// walk had made that category current before calling.
class ScriptedEditor final : public WalkItemEditor {
public:
    bool UtilCheckKeywords() override { return check(); }
    bool UtilCheckKeywordCounts() override { return check(); }
    // The sense is reversed here: check() gives true for a failing category, and the two keyword
    // checks pass that on as "problem found", while the image check returns true for a pass.
    bool UtilCheckImages(int) override { return !check(); }
    void UtilShowKeyWordProblem() override
    {
        calls.push_back("UtilShowKeyWordProblem");
        window->hide();
    }
    void UtilShowImageProb() override
    {
        calls.push_back("UtilShowImageProb");
        window->hide();
    }
    void NormalWidth() override { calls.push_back("NormalWidth"); }

    // Must be set before a walk can stop at a problem, since the Show methods use it without a
    // test for null; the fixture's onPublishTab() does this.
    Frm_Select_a_Range* window = nullptr;
    // The categories checked, in order.
    Names checked;
    // The categories with a failing item.
    std::set<std::string> failing;
    // Runs during the check of a category (the author acting meanwhile).
    std::map<std::string, std::function<void()>> during;
    // Keeps growing from walk to walk; a test that runs two walks sees both in one list unless it
    // clears it.
    Names calls;

private:
    // The name is recorded before the hook runs, so a category whose hook cancels the walk or
    // throws is still listed. "failing" is read after the hook, which may therefore still change
    // the verdict.
    bool check()
    {
        const std::string name = categories::CurrentRange().CurrentRangeName;
        checked.push_back(name);
        // The hook belongs to the category, not to one walk: it runs again at the next check of
        // the same name until the test clears "during".
        if (auto it = during.find(name); it != during.end())
            it->second();
        return failing.count(name) != 0;
    }
};

// Here true means passed for all three checks, unlike the editor's keyword checks. Checks and
// opened windows go into one list, so the tests can compare their order.
class ScriptedComponents final : public WalkComponentsWindow {
public:
    bool DictCheckMaterialKeywords() override
    {
        calls.push_back("materials");
        return materialsPass;
    }
    void DictShowMatProblems() override
    {
        calls.push_back("DictShowMatProblems");
        window->hide();
    }
    // Counts its components to the main window as the real window does.
    bool DictCheckComponents() override
    {
        // The top category comes from the main window, not from CurrentRange(), so the logged name
        // shows how far the main window has moved through the top categories.
        const std::string top = window->GetTopRangeName();
        calls.push_back("components " + top);
        // The total is announced first, then one progress call is made for each component. All of
        // them are made even when the category is about to fail.
        window->DictCheckTotal(componentsEach);
        for (int i = 0; i < componentsEach; ++i)
            window->DictCheckProgress();
        return failingTops.count(top) == 0;
    }
    void DictShowProblems() override
    {
        calls.push_back("DictShowProblems");
        window->hide();
    }
    bool chkDoImageChecks(int ChkVal) override
    {
        calls.push_back("images " + std::to_string(ChkVal));
        return imagesPass;
    }
    void chkShowMatImageProblems() override
    {
        calls.push_back("chkShowMatImageProblems");
        window->hide();
    }

    Frm_Select_a_Range* window = nullptr;
    bool materialsPass = true;
    bool imagesPass = true;
    int componentsEach = 2;
    std::set<std::string> failingTops;
    Names calls;
};

// Parents come before their children, and a whole branch before the next sibling: A1x follows A1
// and precedes A2.
const Names WholeTree{"A", "A1", "A1x", "A2", "B"};

class CheckWalkTest : public WindowTest {
protected:
    // Categories A (A1 (A1x), A2) and B; an item in A, which the Publish tab
    // needs.
    void smallTree()
    {
        const Added a = add("A");
        const Added a1 = add("A1", &a);
        add("A1x", &a1);
        add("A2", &a);
        add("B");
        addItem(a.id);
    }
    // The standard catalogue offers 3D items (kind 1): the keyword check
    // starts with the materials and the components. Without them it does
    // not.
    void without3D()
    {
        // Deletes every row of kind 1. This has to happen before the walk starts; the tests do it
        // before the Publish tab is opened.
        dao::Recordset kinds = db.openRecordset("SELECT * FROM tblSetOfKinds WHERE KindID = 1");
        for (; !kinds.eof(); kinds.moveNext())
            kinds.deleteRecord();
    }

    // The Publish tab with the test's item editor and components window.
    Frm_Select_a_Range& onPublishTab()
    {
        Frm_Select_a_Range& w = window();
        editor.window = &w;
        components.window = &w;
        w.ItemEditor = &editor;
        w.ComponentsWindow = &components;
        return WindowTest::onPublishTab();
    }
    // The window the walk opened is left: the main window shown again.
    void comeBack(Frm_Select_a_Range& w)
    {
        ASSERT_TRUE(w.isHidden());
        w.ShowWindow();
        settle();
    }
    static bool locked(const Frm_Select_a_Range& w)
    {
        // True only when all four hold: the two buttons and the tab strip disabled, and
        // ExitAllowed off.
        return !w.cmdCheckKeywordSetups->isEnabled() && !w.TabStrip2->isEnabled() && !w.cmdExit->isEnabled() &&
               !w.ExitAllowed;
    }
    // "cancel keyword checks" in place of the tab strip.
    static bool cancelBarShown(const Frm_Select_a_Range& w)
    {
        // isHidden() reads the widget's own state, not that of its parents, so the answer stays
        // meaningful while the main window itself is hidden.
        return !w.grpCancelKeyWords->isHidden() && w.grpMainOptions->isHidden();
    }
    // Every end of a walk: idle, unlocked, the tab strip back.
    void expectEnded(const Frm_Select_a_Range& w, const char* status)
    {
        EXPECT_EQ(w.Text1->text().toStdString(), status);
        EXPECT_FALSE(locked(w));
        EXPECT_FALSE(cancelBarShown(w));
        EXPECT_EQ(core::globals().KeywordCheckRunning, 0);
        // 1 is the idle value. The tests meet others while a walk waits at a problem: 2 for
        // materials, 3 for components, 4 for item keywords and 7 for images.
        EXPECT_EQ(w.activateAction(), 1);
        EXPECT_FALSE(w.KeyPreview);
        EXPECT_FALSE(w.isHidden());
    }
    static bool publishExclusive() { return core::globals().PublishExclusive != 0; }
    enum Kinds { With3D, No3D };
    // The small tree on the Publish tab.
    Frm_Select_a_Range& treeOnPublishTab(Kinds kinds)
    {
        if (kinds == No3D)
            without3D();
        smallTree();
        return onPublishTab();
    }
    // A keyword walk stopped at a problem in A1: the item editor shows it.
    void stopAtA1(Frm_Select_a_Range& w)
    {
        // The failure is needed only until the walk has stopped. It is removed afterwards so that
        // later checks pass; the walk itself goes on behind A1 and does not check it a second
        // time.
        editor.failing = {"A1"};
        w.cmdCheckKeywordSetups->click();
        ASSERT_EQ(editor.checked, (Names{"A", "A1"}));
        editor.failing.clear();
    }

    ScriptedEditor editor;
    ScriptedComponents components;
};

TEST_F(CheckWalkTest, KeywordWalkStopsAtAProblemAndGoesOnWhenTheEditorReturns)
{
    Frm_Select_a_Range& w = treeOnPublishTab(No3D);
    editor.failing = {"A1"};
    // The walk runs inside click(), which returns only when it has stopped or ended. The state in
    // the middle of a walk can therefore be seen only from a hook.
    editor.during["A"] = [&] {
        EXPECT_TRUE(locked(w));
        EXPECT_TRUE(cancelBarShown(w));
        EXPECT_EQ(w.Text1->text(), "Checking Keywords for Range A");
        orv::testing::expectReadable(w, "keyword walk running");
        if (qEnvironmentVariableIsSet("ORV_SHOTS"))
            w.grab().save("/tmp/walks35_keyword_walk.png");
    };
    w.cmdCheckKeywordSetups->click();
    EXPECT_EQ(editor.checked, (Names{"A", "A1"}));
    EXPECT_EQ(editor.calls, (Names{"UtilShowKeyWordProblem"}));
    EXPECT_TRUE(w.ShowingKwdProblem);
    EXPECT_EQ(w.cmbRange[1]->currentText(), "A1");
    EXPECT_TRUE(locked(w));
    EXPECT_EQ(w.activateAction(), 4);

    editor.failing.clear();
    comeBack(w);
    // A1 appears once: the walk resumes at A1x, the category after the problem.
    EXPECT_EQ(editor.checked, (Names{"A", "A1", "A1x", "A2", "B"}));
    expectEnded(w, "Keyword checks complete");
    EXPECT_EQ(editor.calls.back(), "NormalWidth");
    EXPECT_TRUE(components.calls.empty()) << "no 3D items: no material or component checks";
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(CheckWalkTest, CountWalkAndImageWalk)
{
    Frm_Select_a_Range& w = treeOnPublishTab(No3D);
    w.CmdCheckKeyWordCounts->click();
    EXPECT_EQ(editor.checked, WholeTree);
    expectEnded(w, "Keyword checks complete");

    editor.checked.clear();
    editor.failing = {"A2"};
    editor.during["A"] = [&] {
        EXPECT_FALSE(w.cmdCancelImageChecks->isHidden());
        EXPECT_TRUE(w.cmdCheckAllImages->isHidden());
        EXPECT_TRUE(cancelBarShown(w) == false) << "the image walk keeps the tab strip";
        orv::testing::expectReadable(w, "image walk running");
        if (qEnvironmentVariableIsSet("ORV_SHOTS"))
            w.grab().save("/tmp/walks35_image_walk.png");
    };
    w.cmdCheckAllImages->click();
    // The list was not cleared after the count walk, so it covers both walks: NormalWidth stands
    // before the image problem.
    EXPECT_EQ(editor.calls, (Names{"NormalWidth", "UtilShowImageProb"}));
    // This text already stands while the walk is waiting at A2 with B still to be checked; the
    // real end is recognised by "Image checks complete" and the idle action.
    EXPECT_EQ(w.Text1->text(), "Checks Complete");
    EXPECT_EQ(w.activateAction(), 7);
    editor.failing.clear();
    comeBack(w);
    EXPECT_EQ(editor.checked, WholeTree);
    expectEnded(w, "Image checks complete");
    EXPECT_TRUE(w.cmdCancelImageChecks->isHidden());
}

TEST_F(CheckWalkTest, TheImageCancelStopsTheWalk)
{
    Frm_Select_a_Range& w = treeOnPublishTab(No3D);
    // The cancel arrives while A1 is being checked. That check still finishes and is recorded, but
    // A1x is no longer reached.
    editor.during["A1"] = [&] { w.cmdCancelImageChecks->click(); };
    w.cmdCheckAllImages->click();
    EXPECT_EQ(editor.checked, (Names{"A", "A1"}));
    expectEnded(w, "Image checks cancelled");
    EXPECT_FALSE(w.cmdCheckAllImages->isHidden());
}

TEST_F(CheckWalkTest, NoCategories)
{
    without3D();
    // An item without a category gives the Publish tab the item it needs, while the walks find no
    // category and go straight to their normal end.
    addItem(0);
    Frm_Select_a_Range& w = onPublishTab();
    w.cmdCheckKeywordSetups->click();
    expectEnded(w, "Keyword checks complete");
    w.cmdCheckAllImages->click();
    expectEnded(w, "Image checks complete");
    EXPECT_TRUE(editor.checked.empty());
}

TEST_F(CheckWalkTest, ComponentCountsAndTheResumeAfterAComponentProblem)
{
    Frm_Select_a_Range& w = treeOnPublishTab(With3D);
    components.componentsEach = 7;
    components.failingTops = {"A"};
    w.cmdCheckKeywordSetups->click();
    EXPECT_EQ(components.calls, (Names{"materials", "components A", "DictShowProblems"}));
    // All seven progress calls were made before the failure was returned, yet the count shown is 5
    // beside a total of 7: the display does not follow each single call.
    EXPECT_EQ(w.Text3->text(), "7");
    EXPECT_EQ(w.Text2->text(), "5");
    EXPECT_EQ(w.Text1->text(), "Checking Components for Range A");
    EXPECT_EQ(w.activateAction(), 3);
    EXPECT_TRUE(editor.checked.empty());

    // The author passes the rest of A's components: B next, then the items.
    components.failingTops.clear();
    comeBack(w);
    // The walk resumes with the next top category, so A's components are not checked again.
    EXPECT_EQ(components.calls.back(), "components B");
    EXPECT_EQ(editor.checked, WholeTree);
    expectEnded(w, "Keyword checks complete");
}

TEST_F(CheckWalkTest, OneClickRunsEverythingAlsoAfterACancelledWalk)
{
    Frm_Select_a_Range& w = treeOnPublishTab(With3D);
    // Cancelled during the item checks, when materials and components have already been passed.
    // The second click must start again from the materials and not from the place of the cancel.
    editor.during["A1"] = [&] { w.cmdCancelKeyWordChecks->click(); };
    w.cmdCheckKeywordSetups->click();
    EXPECT_EQ(editor.checked, (Names{"A", "A1"}));
    expectEnded(w, "Keyword checks cancelled");

    editor.during.clear();
    editor.checked.clear();
    components.calls.clear();
    w.cmdCheckKeywordSetups->click();
    EXPECT_EQ(components.calls, (Names{"materials", "components A", "components B"}));
    EXPECT_EQ(editor.checked, WholeTree);
    expectEnded(w, "Keyword checks complete");
    EXPECT_TRUE(publishExclusive()) << "the Publish tab keeps the database";
}

TEST_F(CheckWalkTest, AMaterialKeywordProblemOpensTheComponentsWindowAndTheWalkGoesOnFromThere)
{
    Frm_Select_a_Range& w = treeOnPublishTab(With3D);
    components.materialsPass = false;
    w.cmdCheckKeywordSetups->click();
    EXPECT_EQ(components.calls, (Names{"materials", "DictShowMatProblems"}));
    EXPECT_EQ(w.activateAction(), 2);
    // materialsPass stays false, and the walk still reaches its end: on return it goes on to the
    // components without repeating the material check.
    comeBack(w);
    EXPECT_EQ(components.calls.back(), "components B");
    expectEnded(w, "Keyword checks complete");
}

TEST_F(CheckWalkTest, TheMaterialImageCheck)
{
    Frm_Select_a_Range& w = treeOnPublishTab(With3D);
    // The failing pass comes last because it hides the main window and nothing brings it back.
    // Unlike a walk, this check leaves nothing to resume: status and lock are the same after both
    // results.
    for (bool pass : {true, false}) {
        SCOPED_TRACE(pass);
        components.calls.clear();
        components.imagesPass = pass;
        w.cmdMatsForCompChk->click();
        const Names want = pass ? Names{"images 1"} : Names{"images 1", "chkShowMatImageProblems"};
        EXPECT_EQ(components.calls, want);
        EXPECT_EQ(w.Text1->text(), "Component checks completed");
        EXPECT_FALSE(locked(w));
    }
}

TEST_F(CheckWalkTest, LeavingTheEditorParksTheWalkAndTheItemButtonResumesIt)
{
    Frm_Select_a_Range& w = treeOnPublishTab(No3D);
    stopAtA1(w);

    // Exit in the item editor.
    w.SetKwdCheck();
    // SetKwdCheck() was called while the main window was still hidden, so this activation parks
    // the walk instead of continuing it. Lock, cancel bar and exclusive use all stay.
    comeBack(w);
    EXPECT_EQ(w.TabStrip2->selectedTab(), 1);
    EXPECT_FALSE(w.grpRangeInfo->isHidden());
    EXPECT_TRUE(cancelBarShown(w));
    EXPECT_EQ(editor.checked, (Names{"A", "A1"})) << "the activation does nothing";
    EXPECT_TRUE(locked(w));
    EXPECT_TRUE(publishExclusive());
    orv::testing::expectReadable(w, "walk parked");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/walks35_parked.png");

    ASSERT_TRUE(w.cmdNewAddEditGo->isEnabled());
    // The item button is the way back into a parked walk: it returns to tab 3 and continues with
    // A1x.
    w.cmdNewAddEditGo->click();
    settle();
    EXPECT_EQ(w.TabStrip2->selectedTab(), 3);
    EXPECT_EQ(editor.checked, WholeTree);
    expectEnded(w, "Keyword checks complete");
}

TEST_F(CheckWalkTest, CancellingAParkedWalk)
{
    Frm_Select_a_Range& w = treeOnPublishTab(No3D);
    stopAtA1(w);
    w.SetKwdCheck();
    comeBack(w);

    // Cancelling away from the Publish tab also gives up the exclusive use of the database, and
    // the selected tab stays where it is.
    w.cmdCancelKeyWordChecks->click();
    expectEnded(w, "Keyword checks cancelled");
    EXPECT_FALSE(publishExclusive());
    EXPECT_EQ(w.TabStrip2->selectedTab(), 1);

    // The item button afterwards opens the editor and restores nothing.
    const Names before = editor.checked;
    // With the walk cancelled, the same button that would have resumed it must neither check a
    // category nor change the tab.
    w.cmdNewAddEditGo->click();
    settle();
    EXPECT_EQ(editor.checked, before);
    EXPECT_EQ(w.TabStrip2->selectedTab(), 1);
    expectEnded(w, "Keyword checks cancelled");
}

// The cancel buttons of the item editor and the components window.
TEST_F(CheckWalkTest, TheEditorsCancelEndsTheWalk)
{
    Frm_Select_a_Range& w = treeOnPublishTab(No3D);
    stopAtA1(w);
    // Called while the main window is still hidden, as from the other window; the activation that
    // follows must then find nothing to resume.
    w.DoCancelChecks();
    comeBack(w);
    expectEnded(w, "Checks Cancelled");
    EXPECT_EQ(w.TabStrip2->selectedTab(), 1);
    EXPECT_FALSE(publishExclusive());
    EXPECT_EQ(editor.checked, (Names{"A", "A1"}));
}

TEST_F(CheckWalkTest, EscapeAsksBeforeCancellingAKeywordCheck)
{
    Frm_Select_a_Range& w = treeOnPublishTab(No3D);
    // Escape pressed while A, then A1 are checked; seen in the next yield.
    auto escape = [&w] { QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {})); };
    // The key event is only queued here, so the question comes after the check has returned. The
    // answers are used in order: No after A lets the walk go on to A1, Yes after A1 ends it before
    // A1x.
    editor.during["A"] = escape;
    editor.during["A1"] = escape;
    prompter.answerMessages({Answer::No, Answer::Yes});
    w.cmdCheckKeywordSetups->click();
    ASSERT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    for (const ui::MessageRequest& m : prompter.messages()) {
        EXPECT_EQ(m.text, "Cancel Checks");
        EXPECT_EQ(m.title, "Keyword checks");
        EXPECT_EQ(m.buttons, ui::Buttons::YesNo);
    }
    EXPECT_EQ(editor.checked, (Names{"A", "A1"})) << "No changed nothing; Yes stopped the walk";
    expectEnded(w, "Keyword checks cancelled");
}

TEST_F(CheckWalkTest, ADatabaseErrorInACheckEndsTheWalk)
{
    Frm_Select_a_Range& w = treeOnPublishTab(No3D);
    editor.during["A1"] = [] { throw dao::Error(3021, "No current record."); };
    w.cmdCheckKeywordSetups->click();
    // The status line shows the error number, a space and the description. The error must also
    // release the lock and return to idle, or the image walk below could not start.
    expectEnded(w, "3021 No current record.");

    // The next check runs normally.
    editor.during.clear();
    editor.checked.clear();
    w.cmdCheckAllImages->click();
    EXPECT_EQ(editor.checked, WholeTree);
    expectEnded(w, "Image checks complete");
}

// An activation or a check button during a step's yield runs nothing.
TEST_F(CheckWalkTest, AStepIsNotEnteredAgainWhileItYields)
{
    Frm_Select_a_Range& w = treeOnPublishTab(No3D);
    // The handlers are called directly because click() does nothing on a disabled button, and the
    // lock disables cmdCheckKeywordSetups. A nested walk would show as repeated names in
    // "checked".
    editor.during["A"] = [&w] {
        w.Form_Activate();
        w.cmdCheckKeywordSetups_Click();
        w.CmdCheckKeyWordCounts_Click();
        w.cmdCheckAllImages_Click();
    };
    w.cmdCheckKeywordSetups->click();
    EXPECT_EQ(editor.checked, WholeTree);
    expectEnded(w, "Keyword checks complete");
}

TEST_F(CheckWalkTest, ActivationsHideTheWordUseButtonsWhenNoWordUseWalkRuns)
{
    Frm_Select_a_Range& w = shown();
    // -1 means that no word-use walk runs. Before each activation the two buttons are set as
    // during such a walk: with 5 they must stay so, with -1 they must change places. The last
    // round leaves the shared table value at -1.
    for (std::int32_t table : {5, -1}) {
        SCOPED_TRACE(table);
        keywords::WordUseTable() = table;
        w.cmdRKWDnextUse->show();
        w.cmdHelpCatItemKwd->hide();
        w.Form_Activate();
        EXPECT_EQ(w.cmdRKWDnextUse->isHidden(), table == -1);
        EXPECT_EQ(w.cmdHelpCatItemKwd->isHidden(), table != -1);
    }
}

}  // namespace
}  // namespace orv::mainwindow::testing
