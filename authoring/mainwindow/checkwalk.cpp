// The main window's pre-publication check walk: the activation step by
// ActivateAction, the check buttons of the Publish panel, the component
// checks, parking and the cancels (see checkwalk.h).

#include "authoring/mainwindow/checkwalk.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include "authoring/components/frmcomponentsandmaterials.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/keywords/keywordlists.h"
#include "authoring/mainwindow/catalogueaccess.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/mainwindow/tabs.h"
#include "authoring/mainwindow/tabstrip.h"
#include "platform/dao/error.h"

namespace orv::mainwindow {

namespace {

// Booleans kept in the process-wide state are -1 and 0.
constexpr std::int16_t True16 = -1;

// ActivateAction values.
enum : std::int16_t {
    // Loading has no case in activationStep and falls to its default, as Parked does: an
    // activation in either state runs no step and leaves the value as it is.
    Loading = -1,
    FirstShowing = 0,
    Idle = 1,
    ComponentsFromFirst = 2,
    ComponentsResumed = 3,
    ItemKeywords = 4,
    ItemKeywordCounts = 5,
    Parked = 6,
    ItemImages = 7,
    BackFromComponents = 12,
    BackFromUtilities = 13,
    BackFromOrganiser = 50,
};

// EscapeAction codes of the checks.
constexpr std::int16_t EscapeImageChecks = 16;
constexpr std::int16_t EscapeKeywordChecks = 18;

// Runs the pending events, which is how a click on a cancel button gets in during a walk. Handlers
// run inside this call, so CancelChecks has to be read after it, and walkStepRunning_ keeps a
// second step from starting in it.
void yield()
{
    QCoreApplication::processEvents();
}

// setText only schedules a paint, and a long check does not return to the message loop, so the box
// is repainted at once. Without that the progress text would wait for the next yield.
void showNow(QLineEdit& box, const std::string& text)
{
    box.setText(core::qs(text));
    box.repaint();
}

// The main window as the category walk sees it.
class MainWindowWalk final : public publishing::CheckWalkWindow {
public:
    explicit MainWindowWalk(Frm_Select_a_Range& w) : w_(w) {}
    int walkLevel() const override { return w_.IterRangeIndex; }
    // The walk level is kept in the window's own IterRangeIndex, so the place in the tree outlives
    // this adapter: each item step builds a new MainWindowWalk and goes on from the level the last
    // one left.
    void setWalkLevel(int level) override { w_.IterRangeIndex = static_cast<std::int16_t>(level); }
    int rangeCount(int level) const override { return w_.boxCount(level); }
    int rangeListIndex(int level) const override { return w_.boxListIndex(level); }
    void setRangeListIndex(int level, int index) override { w_.setBoxListIndex(level, index); }
    void cmbRange_Click(int level) override { w_.cmbRange_Click(level); }
    std::string GetCurrentRangeName() const override { return w_.GetCurrentRangeName(); }
    bool CancelChecks() const override { return w_.CancelChecks; }
    void showStatus(std::string_view text) override { showNow(*w_.Text1, std::string(text)); }
    void clearCount() override { showNow(*w_.Text2, {}); }
    // The qualified name picks the free function above. A plain yield() would find this member and
    // call itself without end.
    void yield() override { mainwindow::yield(); }

private:
    Frm_Select_a_Range& w_;
};

// Hands each call on to the item editor form. The form is looked up on every call and not stored,
// so this object keeps no pointer to it.
class ProgramItemEditor final : public WalkItemEditor {
public:
    bool UtilCheckKeywords() override { return editor().UtilCheckKeywords(); }
    bool UtilCheckKeywordCounts() override { return editor().UtilCheckKeywordCounts(); }
    bool UtilCheckImages(int ChkVal) override { return editor().UtilCheckImages(ChkVal); }
    void UtilShowKeyWordProblem() override { editor().UtilShowKeyWordProblem(); }
    void UtilShowImageProb() override { editor().UtilShowImageProb(); }
    void NormalWidth() override { editor().NormalWidth(); }

private:
    static items::frmProductAddEdit& editor() { return core::Form<items::frmProductAddEdit>(); }
};

class ProgramComponentsWindow final : public WalkComponentsWindow {
public:
    bool DictCheckMaterialKeywords() override { return window().DictCheckMaterialKeywords(); }
    void DictShowMatProblems() override { window().DictShowMatProblems(); }
    bool DictCheckComponents() override { return window().DictCheckComponents(); }
    void DictShowProblems() override { window().DictShowProblems(); }
    bool chkDoImageChecks(int ChkVal) override { return window().chkDoImageChecks(ChkVal); }
    void chkShowMatImageProblems() override { window().chkShowMatImageProblems(); }

private:
    // The window goes back to the main window when it is left.
    static components::frmComponentsAndMaterials& window()
    {
        auto& w = core::Form<components::frmComponentsAndMaterials>();
        // Set on every access and not once, so that a caller left there by another use of the form
        // is replaced before a check or a Show member runs.
        w.CallingForm = frmComponentsAndMaterials::CallingForm();
        return w;
    }
};

}  // namespace

WalkItemEditor& programItemEditor()
{
    // A function-local static is built at the first call and lives until the program ends, so a
    // caller may keep the reference.
    static ProgramItemEditor editor;
    return editor;
}

WalkComponentsWindow& programComponentsWindow()
{
    static ProgramComponentsWindow window;
    return window;
}

// To be called once for a window: connect adds a further connection each time, and a second call
// would run each handler twice for one click.
void Frm_Select_a_Range::connectChecks()
{
    connect(cmdCheckKeywordSetups, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdCheckKeywordSetups_Click);
    connect(CmdCheckKeyWordCounts, &QPushButton::clicked, this, &Frm_Select_a_Range::CmdCheckKeyWordCounts_Click);
    connect(cmdCheckAllImages, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdCheckAllImages_Click);
    connect(cmdMatsForCompChk, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdMatsForCompChk_Click);
    connect(cmdCancelImageChecks, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdCancelImageChecks_Click);
    connect(cmdCheckDocuments, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdCheckDocuments_Click);
    connect(cmdCheckDownloads, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdCheckDownloads_Click);
    connect(cmdFindFile, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdFindFile_Click);
    connect(cmdDeleteReferences, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdDeleteReferences_Click);
}

// ---------------------------------------------------------------------------
// The activation

void Frm_Select_a_Range::Form_Activate()
{
    // A step yields and opens other windows, so an activation can arrive while one is running; it
    // is dropped here, not queued. The rollback restores the flag on every way out, an exception
    // included.
    if (walkStepRunning_)
        return;
    const QScopedValueRollback running(walkStepRunning_, true);
    activationStep();
}

// Does the work of one activation. The check buttons and componentCheckStep call it directly, with
// walkStepRunning_ already set further up the call; through Form_Activate the guard would turn
// them away.
void Frm_Select_a_Range::activationStep()
{
    core::Globals& g = core::globals();
    switch (ActivateAction) {
    case FirstShowing:
        // Only these two steps need an open catalogue. The rest of the first showing runs without
        // one too, so the window reaches Idle either way.
        if (g.CatalogueOpen) {
            SetUpForManufacturer();
            CheckDatabaseVersion();
        }
        ActivateAction = Idle;
        ResumeParked = false;
        cmdCancelImageChecks->hide();
        cmdCheckAllImages->show();
        ExitAllowed = true;
        ContactsEdit = false;
        break;
    case Idle:
        grpCancelKeyWords->hide();
        grpMainOptions->show();
        g.KeywordCheckRunning = 0;
        break;
    case ComponentsFromFirst:
        if (grpSearchTables->isHidden()) {
            // Back from the keyword assignment window.
            RefreshRangeKeywordLists();
            ActivateAction = Idle;
            break;
        }
        yield();
        // Only this state sets RangeIndex back to the first category. ComponentsResumed keeps the
        // index, and that is what makes it go on instead of starting again.
        RangeIndex = 0;
        componentCheckStep();
        break;
    case ComponentsResumed:
        yield();
        componentCheckStep();
        break;
    case ItemKeywords:
    case ItemKeywordCounts:
        itemKeywordStep();
        break;
    case ItemImages:
        itemImageStep();
        break;
    case BackFromComponents:
        ShowTopRangeComponents();
        ActivateAction = Idle;
        break;
    case BackFromUtilities:
        SetUpPricingUnits();
        frmProductAddEdit::SetUpKinds();
        RefreshRangeKeywordLists();
        ActivateAction = Idle;
        break;
    case BackFromOrganiser:
        // The organiser had the database exclusively.
        try {
            ReopenDatabaseShared();
        } catch (const dao::Error& e) {
            core::reportError(e);
        }
        // Set after a failed reopening as well, so the error is told once and the reopening is not
        // tried again at each activation.
        ActivateAction = Idle;
        break;
    default:
        // Loading, parked, back from the copyright dialog, anything else.
        break;
    }
    // Tested after the switch and so in every state, parked and loading included. When a component
    // step goes straight on to the items it runs twice, which changes nothing.
    if (keywords::WordUseTable() == -1) {
        for (QWidget* b : std::initializer_list<QWidget*>{cmdRCSnextUse, cmdRKWDnextUse, cmdCancelWordChecks,
                                                          cmdProdWordConcel})
            b->hide();
        cmdHelpCatItemKwd->show();
    }
}

// ---------------------------------------------------------------------------
// The walk states

void Frm_Select_a_Range::componentCheckStep()
{
    bool problem = false;
    try {
        problem = WalkComponentChecks();
    } catch (const std::exception& e) {
        walkFailed(e);
        return;
    }
    // The cancel is tested before the problem: when both came in the same step, the walk ends and
    // no window is opened on the fault.
    if (CancelChecks) {
        endKeywordCheck("Keyword checks cancelled");
        return;
    }
    if (problem) {
        // The state is set before the components window opens, because the next activation of this
        // window reads it to know where to go on.
        ActivateAction = ComponentsResumed;
        ComponentsWindow->DictShowProblems();
        return;
    }
    // Every component passes: the item walk from the first category.
    IterRangeIndex = -1;
    ActivateAction = ItemKeywords;
    // Goes on by a direct call: this window was not left, so no new activation would come to start
    // the item walk.
    activationStep();
}

// Checks the top-level categories from RangeIndex on. Returns true at the first one with a
// problem, and false both when SelTopRange finds no further category and after a cancel, so the
// caller has to look at CancelChecks to tell those two apart.
bool Frm_Select_a_Range::WalkComponentChecks()
{
    for (;;) {
        if (!SelTopRange(RangeIndex))
            return false;
        yield();
        if (CancelChecks) {
            EnablePublishPanel();
            return false;
        }
        showNow(*Text1, "Checking Components for Range " + GetTopRangeName());
        showNow(*Text2, {});
        ChkCnt = 0;
        // Moved on before the check, so that a resumed walk takes the following category. With a
        // problem in category 2, RangeIndex is already 3 when true is returned, and
        // ComponentsResumed begins with 3.
        ++RangeIndex;
        if (!ComponentsWindow->DictCheckComponents())
            return true;
    }
}

// Serves both item walks. ActivateAction chooses the walk and is left unchanged at a problem, so
// the next activation calls the same walk again.
void Frm_Select_a_Range::itemKeywordStep()
{
    setCursor(Qt::BusyCursor);
    ShowingKwdProblem = false;
    MainWindowWalk walk(*this);
    bool problem = false;
    try {
        problem = ActivateAction == ItemKeywords ? publishing::WalkKeywordChecks(walk, *ItemEditor)
                                                 : publishing::WalkKeywordCountChecks(walk, *ItemEditor);
    } catch (const std::exception& e) {
        walkFailed(e);
        return;
    }
    if (problem && !CancelChecks) {
        // Lets cmdCancelKeyWordChecks_Click know that the walk is waiting on a problem and has to
        // be ended from there.
        ShowingKwdProblem = true;
        ItemEditor->UtilShowKeyWordProblem();
        return;
    }
    ItemEditor->NormalWidth();
    if (CancelChecks) {
        endKeywordCheck("Keyword checks cancelled");
        return;
    }
    endKeywordCheck("Keyword checks complete");
}

// Runs like itemKeywordStep but does its own ending instead of calling endKeywordCheck: the image
// walk never hid the tab strip and never set KeywordCheckRunning, so neither has to be put back.
void Frm_Select_a_Range::itemImageStep()
{
    MainWindowWalk walk(*this);
    bool problem = false;
    try {
        problem = publishing::WalkImageChecks(walk, *ItemEditor);
    } catch (const std::exception& e) {
        walkFailed(e);
        return;
    }
    if (problem && !CancelChecks) {
        ItemEditor->UtilShowImageProb();
        return;
    }
    ItemEditor->NormalWidth();
    Text1->setText(CancelChecks ? QStringLiteral("Image checks cancelled") : QStringLiteral("Image checks complete"));
    KeyPreview = false;
    EnablePublishPanel();
    ActivateAction = Idle;
}

// The end of a keyword check, completed or cancelled: the tab strip back in
// place of "cancel keyword checks", the panel unlocked, the walk idle. When
// the author is not on the Publish tab (a walk cancelled while parked), the
// selected tab is applied again, which gives the database back to shared
// access.
void Frm_Select_a_Range::endKeywordCheck(const char* status)
{
    core::Globals& g = core::globals();
    Text1->setText(QString::fromUtf8(status));
    KeyPreview = false;
    grpCancelKeyWords->hide();
    grpMainOptions->show();
    g.KeywordCheckRunning = 0;
    EnablePublishPanel();
    ActivateAction = Idle;
    ResumeParked = false;
    // With PublishExclusive at 0 there is no exclusive access to give back, and on the Publish tab
    // it is kept.
    if (g.PublishExclusive == 0 || TabStrip2->selectedTab() == PublishTab)
        return;
    try {
        ShowSelectedMainTab(core::catDb(), *this);
    } catch (const std::exception& e) {
        // Reporting is enough here: the panel is unlocked and the state is Idle before the tab is
        // applied.
        core::reportError(e);
    }
}

// Ends a keyword walk or an image walk that threw, so it puts back the controls of both. The error
// text is written to Text1 after endKeywordCheck, which sets that box itself and would wipe it.
void Frm_Select_a_Range::walkFailed(const std::exception& e)
{
    const std::string text = core::errorInfoOf(e).numberFirst();
    CancelChecks = true;
    ShowingKwdProblem = false;
    cmdCancelImageChecks->hide();
    cmdCheckAllImages->show();
    endKeywordCheck("");
    Text1->setText(core::qs(text));
}

// ---------------------------------------------------------------------------
// The check buttons

void Frm_Select_a_Range::startKeywordCheck()
{
    // Cleared first, because an earlier cancel leaves the flag set and the new walk would end at
    // its first test.
    CancelChecks = false;
    showNow(*Text2, {});
    showNow(*Text3, {});
    grpMainOptions->hide();
    core::globals().KeywordCheckRunning = True16;
    grpCancelKeyWords->show();
    DisablePublishPanel();
    ShowingKwdProblem = false;
    EscapeAction = EscapeKeywordChecks;
    KeyPreview = true;
}

// Checks the materials, then the components, then the items. When Has3DKind is false the first two
// parts are left out and the item walk starts at once.
void Frm_Select_a_Range::cmdCheckKeywordSetups_Click()
{
    if (walkStepRunning_)
        return;
    const QScopedValueRollback running(walkStepRunning_, true);
    // Set before the materials check: if that check opens the components window, this function
    // returns with the state standing, and the next activation starts the component checks at the
    // first category.
    ActivateAction = ComponentsFromFirst;
    startKeywordCheck();
    if (!Has3DKind) {
        IterRangeIndex = -1;
        ActivateAction = ItemKeywords;
        activationStep();
        return;
    }
    try {
        showNow(*Text1, "Checking Materials Keywords");
        SetDefaultRangeForMatKeywords();
        yield();
        if (!ComponentsWindow->DictCheckMaterialKeywords()) {
            // The walk goes on when the components window shows this window
            // again.
            ComponentsWindow->DictShowMatProblems();
            return;
        }
    } catch (const std::exception& e) {
        walkFailed(e);
        return;
    }
    activationStep();
}

// Has no materials or component part: IterRangeIndex -1 starts the item count walk at the first
// category straight away.
void Frm_Select_a_Range::CmdCheckKeyWordCounts_Click()
{
    if (walkStepRunning_)
        return;
    const QScopedValueRollback running(walkStepRunning_, true);
    startKeywordCheck();
    IterRangeIndex = -1;
    ActivateAction = ItemKeywordCounts;
    activationStep();
}

// The image walk has its own cancel button, which takes the place of the start button, and its own
// escape code. The shared state is set before activationStep, which runs the first step within
// this click.
void Frm_Select_a_Range::cmdCheckAllImages_Click()
{
    if (walkStepRunning_)
        return;
    const QScopedValueRollback running(walkStepRunning_, true);
    CancelChecks = false;
    lblDocAndDownloadError->clear();
    RangeIndex = 0;
    ActivateAction = ItemImages;
    IterRangeIndex = -1;
    DisablePublishPanel();
    cmdCancelImageChecks->show();
    cmdCheckAllImages->hide();
    EscapeAction = EscapeImageChecks;
    KeyPreview = true;
    activationStep();
}

// A single check and not a walk: ActivateAction is left alone, so nothing is resumed when the
// components window is closed. The panel is locked and unlocked within this one call, after an
// error too.
void Frm_Select_a_Range::cmdMatsForCompChk_Click()
{
    if (walkStepRunning_)
        return;
    const QScopedValueRollback running(walkStepRunning_, true);
    CancelChecks = false;
    try {
        SetDefaultRangeForMatKeywords();
        DisablePublishPanel();
        showNow(*Text1, "Checking Component Materials Bitmaps");
        lblDocAndDownloadError->clear();
        if (!ComponentsWindow->chkDoImageChecks(1))
            ComponentsWindow->chkShowMatImageProblems();
    } catch (const std::exception& e) {
        EnablePublishPanel();
        Text1->setText(core::qs(core::errorInfoOf(e).numberFirst()));
        return;
    }
    Text1->setText(QStringLiteral("Component checks completed"));
    EnablePublishPanel();
}

// ---------------------------------------------------------------------------
// Progress, parking and the cancels

void Frm_Select_a_Range::DictCheckTotal(int Total)
{
    Text3->setText(QString::number(Total));
    ChkCnt = 0;
    if (isVisible())
        Text3->repaint();
}

void Frm_Select_a_Range::DictCheckProgress()
{
    ++ChkCnt;
    // Only every fifth count is drawn, which saves a repaint for each report: after 12 reports
    // Text2 shows 10. ChkCnt starts again at 0 with each total and with each top-level category.
    if (ChkCnt % 5 != 0)
        return;
    Text2->setText(QString::number(ChkCnt));
    if (isVisible())
        Text2->repaint();
}

void Frm_Select_a_Range::SetKwdCheck()
{
    // The current state has to be saved before Parked overwrites it; it is the only record of
    // which walk was parked.
    ParkedAction = ActivateAction;
    ActivateAction = Parked;
    ResumeParked = true;
    TabStrip2->selectTab(CategoriesTab);
    TabStrip1->selectTab(1);
    TabStrip3->selectTab(1);
    setCursor(Qt::ArrowCursor);
}

// Only sets the flags. The running walk reads CancelChecks through MainWindowWalk, and
// itemImageStep then unlocks the panel and returns to Idle.
void Frm_Select_a_Range::cmdCancelImageChecks_Click()
{
    CancelChecks = true;
    ResumeParked = false;
}

void Frm_Select_a_Range::cmdCancelKeyWordChecks_Click()
{
    CancelChecks = true;
    ResumeParked = false;
    // A walk that shows a problem or is parked runs no step that would see
    // the flag: end it here. A running step sees the flag after its yield.
    if (!ShowingKwdProblem || walkStepRunning_)
        return;
    const QScopedValueRollback running(walkStepRunning_, true);
    // ItemKeywords serves whichever keyword walk was waiting: CancelChecks is already set, so
    // itemKeywordStep reaches endKeywordCheck whatever the walk returns. It also replaces Parked,
    // in which activationStep would do nothing.
    ActivateAction = ItemKeywords;
    activationStep();
    try {
        EndPublishExclusive(*this);
    } catch (const std::exception&) {
        // The walk has ended; the database stays as it is.
    }
}

// Puts the controls back without running a step, and changes to the Categories tab last, when the
// state is already Idle.
void Frm_Select_a_Range::DoCancelChecks()
{
    EnablePublishPanel();
    ActivateAction = Idle;
    ResumeParked = false;
    KeyPreview = false;
    Text1->setText(QStringLiteral("Checks Cancelled"));
    grpCancelKeyWords->hide();
    grpMainOptions->show();
    core::globals().KeywordCheckRunning = 0;
    TabStrip2->selectTab(CategoriesTab);
}

}  // namespace orv::mainwindow
