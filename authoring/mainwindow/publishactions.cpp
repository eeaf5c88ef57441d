// The Publish tab's actions: the keyword search build through Seekmill1,
// the master searches, the upload and web page hand-overs, and the CD
// release panel.

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "authoring/base/textchecks.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/keywordlock.h"
#include "authoring/core/mastersearches.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/core/storedpaths.h"
#include "authoring/items/directorylist.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/catalogueaccess.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/mainwindow/publishstatus.h"
#include "authoring/mainwindow/seekmillhost.h"
#include "authoring/mainwindow/tabs.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/publishing/frmbuildhtml.h"
#include "authoring/publishing/keywordsearchbuild.h"
#include "authoring/publishing/mastersearchupkeep.h"
#include "authoring/publishing/publishcatalogue.h"
#include "authoring/publishing/releasecopy.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::mainwindow {

namespace {

using core::catDb;
using core::reportError;
namespace dispid = seekmill::dispid;

// The window as the keyword search build's host. The control's own database
// layer keeps its locks apart from this process's handles, so every handle
// of this process on the catalogue file is closed around the build: CatDb,
// and the master catalogue's handle when the master catalogue is the
// catalogue (one database for both).
class WindowBuildHost final : public publishing::KeywordBuildHost {
public:
    explicit WindowBuildHost(Frm_Select_a_Range& w) : w_(w), status_(*w.Text1) {}

    publishing::StatusBox& status() override { return status_; }
    // The error state has no flag of its own: it is read from the background colour of Text1, so
    // code that recolours the box also changes this answer.
    bool inErrorState() override { return backColour(*w_.Text1) == publishing::ErrorStateColour; }
    void closeCatalogue() override
    {
        dao::Database& master = core::appState().MasterDb;
        // A master catalogue in another file stays open. When it is the same file, its path is
        // noted before the close, since reopenMaster has nothing else to go by.
        if (master.isOpen() && paths::sameFile(master.name(), core::appState().CurrentCatalogue.CatDbFullPath)) {
            masterPath_ = master.name();
            master.close();
        }
        catDb().close();
    }
    void reopenCatalogue() override
    {
        if (w_.BeforeCatalogueReopen)
            w_.BeforeCatalogueReopen();
        try {
            OpenDatabaseExclusive();
        } catch (...) {
            // The master handle is restored even when the catalogue cannot be opened again; the
            // exception then goes on to the build.
            reopenMaster();
            throw;
        }
        reopenMaster();
    }

private:
    void reopenMaster()
    {
        // An empty path means closeCatalogue left the master alone, so there is nothing to reopen.
        if (masterPath_.empty())
            return;
        core::appState().MasterDb = dao::Database::open(masterPath_, dao::OpenOptions{}, dao::defaultConnect());
        // Cleared only after the open succeeded; if it throws, the path is kept.
        masterPath_.clear();
    }

    Frm_Select_a_Range& w_;
    PublishStatus status_;
    // Path of the master catalogue while this host holds it closed, otherwise empty.
    std::string masterPath_;
};

// The keyword build's questions as the window's boxes.
class WindowBuildQuestions final : public publishing::KeywordBuildQuestions {
public:
    void noKeywordsApplied() override
    {
        ui::msgBox(publishing::NoKeywordsMessage, ui::mb::Exclamation, publishing::BuildKeywordsTitle);
    }
    void setWithoutRecordset() override
    {
        ui::msgBox(publishing::SetWithoutRecordsetMessage, ui::mb::Critical, publishing::BuildKeywordsTitle);
    }
    bool buildWithoutRecordset() override
    {
        // No is the default button, so pressing Enter by habit does not start a build on an old
        // recordset.
        return ui::msgBox(publishing::StaleRecordsetQuestion, ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                          publishing::BuildKeywordsTitle) == ui::Answer::Yes;
    }
};

// Gives the master keyword lock back however the operation ends.
struct MasterLockHeld {
    ~MasterLockHeld() { core::UnlockMasterKeywordUpdate(); }
};

bool isTrue(const seekmill::DispatchValue& value)
{
    return SeekmillHost::isTrue(value);
}

}  // namespace

void Frm_Select_a_Range::connectPublishActions()
{
    // The signal also comes when code changes the selection, so filling or resetting the list runs
    // the handler too.
    connect(cmbPublishSet, &QComboBox::currentIndexChanged, this, [this](int) { cmbPublishSet_Click(); });
    connect(cmdBuild, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdBuild_Click);
    connect(cmdBuildHtml, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdBuildHtml_Click);
    connect(cmdFtpCopy, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdFtpCopy_Click);
    connect(cmdMasterCopy, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdMasterCopy_Click);
    connect(CmdDelCatFromKwds, &QPushButton::clicked, this, &Frm_Select_a_Range::CmdDelCatFromKwds_Click);
    connect(cmdDeleteMasterKwdSearches, &QPushButton::clicked, this,
            &Frm_Select_a_Range::cmdDeleteMasterKwdSearches_Click);
    connect(utilDrive, &QComboBox::currentIndexChanged, this, [this](int) { utilDrive_Change(); });
    // The list shows a folder's sub-folders; its own path is its tip.
    connect(utildir, &items::DirectoryList::changed, this,
            [this] { utildir->setToolTip(core::qs(utildir->Path())); });
    connect(cmdUtilNewDir, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdUtilNewDir_Click);
    connect(cmdUtilRelease, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdUtilRelease_Click);
    connect(cmdUtilSetMast, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdUtilSetMast_Click);
}

std::int32_t Frm_Select_a_Range::chosenPubSetId() const
{
    // Index 0 is the entry for the whole catalogue and -1 means nothing is selected; both give 0.
    // From index 1 on, the set's id is the data stored with the entry.
    return cmbPublishSet->currentIndex() <= 0 ? 0 : cmbPublishSet->currentData().toInt();
}

// Makes the chosen set the current one and loads its search state into the globals. For a set that
// has been released before, the CD release panel is also pointed at that release's folder.
void Frm_Select_a_Range::cmbPublishSet_Click()
{
    // The selection can change while no catalogue is open, and there is then no state to read.
    if (!catDb().isOpen())
        return;
    core::Globals& g = core::globals();
    const std::int32_t set = chosenPubSetId();
    try {
        g.CurSeekmillPubSetId = set;
        if (set == 0) {
            g.CurSeekmillState = core::ReadCatalogueSeekmillState(catDb());
            return;
        }
        dao::Recordset row = catDb().openRecordset("SELECT * FROM tblPublishingSets WHERE PubSetId = ?",
                                                   {dao::Value(set)}, dao::RecordsetType::Snapshot);
        if (row.eof())
            return;
        const dao::Value state = row.field("SeekmillState");
        // A null state counts as 0, the value for which cmdUtilRelease_Click refuses the copy.
        g.CurSeekmillState = static_cast<std::int16_t>(state.isNull() ? 0 : state.toInt());
        const dao::Value release = row.field("DbBuildPath");
        // Without a stored folder, or when it no longer exists, the drive and folder boxes stay as
        // they are.
        if (release.isNull() || !paths::isDirectory(release.toText()))
            return;
        const std::string path = release.toText();
        // The first two characters are the drive, so "D:\release" looks for "D:", ignoring case. A
        // path on a drive that is not listed gives -1 and leaves the drive box alone.
        const int drive = utilDrive->findText(core::qs(path.substr(0, 2)), Qt::MatchFixedString);
        if (drive >= 0)
            utilDrive->setCurrentIndex(drive);
        // Must come after the drive change: setCurrentIndex runs utilDrive_Change at once, which
        // sends the folder list to the root of the drive and would overwrite this path.
        utildir->setPath(path);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

bool Frm_Select_a_Range::HasKeywordsApplied()
{
    return publishing::HasKeywordsApplied(catDb());
}

// Builds the keyword searches for the chosen set or the whole catalogue. The questions and the
// test for the control come first, so a refusal leaves the panel and the database handles as they
// were; after that the code runs through to the end, where the panel is enabled again.
void Frm_Select_a_Range::cmdBuild_Click()
{
    const std::int32_t set = chosenPubSetId();
    try {
        WindowBuildQuestions questions;
        if (!publishing::ConfirmKeywordSearchBuild(catDb(), set, questions))
            return;
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    seekmill::ISeekmill* control = Seekmill1().control();
    if (control == nullptr)
        return;

    DisablePublishPanel();
    // Lets the disabled panel be painted before the build keeps this thread busy.
    QCoreApplication::processEvents();
    WindowBuildHost host(*this);
    // The host lets the build close and reopen this process's handles; the outcome comes back in
    // the result, not as a message.
    const publishing::KeywordBuildResult result = publishing::RunKeywordSearchBuild(*control, host, set);
    // Whatever happened, the catalogue ends open and the panel usable.
    bool toCategories = false;
    // A refused reopen shows no box here; it only sends the author to the Categories tab, once the
    // panel is usable again.
    if (result.end == publishing::KeywordBuildEnd::ReopenRefused) {
        toCategories = true;
    } else if (result.end == publishing::KeywordBuildEnd::Failed) {
        ui::msgBox(std::to_string(result.number) + " " + result.description);
    }
    // The host reopens the catalogue exclusively. If that left it closed, shared access is tried
    // here, and a failure is reported without keeping the panel locked.
    if (!catDb().isOpen()) {
        try {
            ReopenDatabaseShared();
        } catch (const std::exception& e) {
            reportError(e);
        }
    }
    cmdBuild->show();
    EnablePublishPanel();
    if (toCategories)
        TabStrip2->selectTab(CategoriesTab);
}

void Frm_Select_a_Range::cmdBuildHtml_Click()
{
    auto& page = core::Form<publishing::FrmBuildHTML>();
    // Both fields are written before the page opens, so it does not start with values from an
    // earlier use.
    page.ForWeb = false;
    page.CgiPath.clear();
    page.ShowModal();
}

// Hands the catalogue or the chosen set to the upload window through the frmFileTransfer values,
// then gives way to it. The values must be in place before Show(), which takes no arguments.
void Frm_Select_a_Range::cmdFtpCopy_Click()
{
    ActivateAction = 1;
    frmFileTransfer::Caller() = this;
    frmFileTransfer::theDb() = catDb();
    const std::int32_t set = chosenPubSetId();
    if (set == 0) {
        frmFileTransfer::CatDataSourceDir().clear();
        frmFileTransfer::PubSetId() = 0;
    } else {
        constexpr std::string_view title = "Publish catologue subset to the internet";
        const std::string release = utildir->Path();
        // A set can be uploaded only from a release folder that already holds its searches: for
        // "D:\release" the folder "D:\release\searches" must exist.
        if (!paths::isDirectory(paths::join(release, "searches"))) {
            ui::msgBox("Select or create 'CD' Catlogue for this subset", ui::mb::Critical, title);
            return;
        }
        if (ui::msgBox("Publish data in " + release, ui::mb::YesNo | ui::mb::DefaultButton2, title) !=
            ui::Answer::Yes)
            return;
        frmFileTransfer::CatDataSourceDir() = release + "\\";
        frmFileTransfer::SelectionSetName() = cmbPublishSet->currentText().toStdString();
        frmFileTransfer::PubSetId() = set;
    }
    // Hiding is harmless even with no upload window installed, because Show() then queues this
    // window, stored as Caller, to be shown again.
    hide();
    frmFileTransfer::Show();
}

// ---- the master searches

bool Frm_Select_a_Range::TestManuInSearches(std::int32_t ManuID)
{
    return core::TestManuInSearches(ManuID);
}

// Copies the catalogue's keyword searches into the master searches. The checks that change nothing
// come first, then the lock, then the master's catalogue list, and only when that list was updated
// the copy itself.
void Frm_Select_a_Range::cmdMasterCopy_Click()
{
    const core::CatalogueState& c = core::appState().CurrentCatalogue;
    // The argument 0 means the whole catalogue, so the set chosen in the list plays no part in
    // this copy.
    if (!paths::isFile(publishing::SearchDatabaseDirectory(0) + "\\tblkeyword.tbl")) {
        ui::msgBox("No keyword searches to copy\r\nBuild keyword searches before copying to master",
                   ui::mb::Information, "Copy keywords");
        return;
    }
    // Any state below 2 counts as out of date. The question is about cancelling, so Yes stops the
    // copy and No goes on with the old searches.
    if (core::globals().CurSeekmillState < 2 &&
        ui::msgBox("Keyword searches are out of date\r\nCancel the copy", ui::mb::YesNo | ui::mb::Question,
                   "Copy keywords") == ui::Answer::Yes)
        return;
    if (Seekmill1().control() == nullptr)
        return;
    // Nothing of the master's, its catalogue list included, changes unless
    // this process holds the lock.
    if (!core::LockMasterKeywordUpdate())
        return;
    // Declared outside the try block, so the lock is still held while an error is reported and the
    // panel is enabled, and is given back on leaving the method.
    MasterLockHeld held;
    bool locked = false;
    try {
        const std::string currency = publishing::CatalogueCurrencySymbol(catDb());
        // A result that is not true ends the method before the panel is disabled, so there is
        // nothing to undo on this path.
        if (!isTrue(Seekmill1().call(dispid::DoUpdateManuList,
                                     {true, publishing::MasterCatalogueDirectory(), c.CatManufacturerID, c.CatName,
                                      publishing::CatalogueDirectoryName(c.CatDir), currency}))) {
            ui::msgBox("Error updateing catalogue list", ui::mb::Critical, "Copy keywords to master");
            return;
        }
        DisablePublishPanel();
        // Remembers that the panel was disabled, so the end of the method enables it only in that
        // case, also after an exception.
        locked = true;
        setCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
        const std::string all = publishing::MasterCatalogueDirectory() + "\\_all_";
        if (!paths::isDirectory(all))
            paths::createDirectory(all);
        // DoCopyToMaster is called without arguments, so source, target and catalogue have to be
        // set on the control before it.
        Seekmill1().call(dispid::SetFlatFileDir, {publishing::SearchDatabaseDirectory(0)});
        Seekmill1().call(dispid::SetMasterDir, {core::masterSearchesDirectory()});
        Seekmill1().call(dispid::SetCatalogueID, {c.CatManufacturerID});
        Seekmill1().call(dispid::SetBuildXrefTable, {true});
        Seekmill1().call(dispid::DoCopyToMaster);
    } catch (const std::exception& e) {
        reportError(e);
    }
    if (locked)
        EnablePublishPanel();
}

// Takes the current catalogue out of the master searches: the control is asked whether it is in
// them, then the author is asked, and only then is anything changed.
void Frm_Select_a_Range::CmdDelCatFromKwds_Click()
{
    const std::int32_t id = core::appState().CurrentCatalogue.CatManufacturerID;
    if (Seekmill1().control() == nullptr)
        return;
    bool locked = false;
    try {
        // The test below passes only the catalogue's id, so the control must be told first which
        // searches to look in.
        Seekmill1().call(dispid::SetMasterDir, {core::masterSearchesDirectory()});
        // A catalogue that is not in the searches ends the action without a message.
        if (!isTrue(Seekmill1().call(dispid::DoTestManuInSearches, {id})))
            return;
        if (ui::msgBox("Delete this catalogue from searches", ui::mb::YesNo | ui::mb::Question,
                       "Delete from searches") != ui::Answer::Yes)
            return;
        MasterLockHeld held;
        if (!core::LockMasterKeywordUpdate())
            return;
        // The panel stays locked while the control works, as for the copy.
        DisablePublishPanel();
        locked = true;
        QCoreApplication::processEvents();
        // The searches are touched only after the list was updated; if the update fails, the
        // catalogue's entries in them stay.
        if (isTrue(Seekmill1().call(dispid::DoUpdateManuList,
                                    {false, publishing::MasterCatalogueDirectory(), id, "", "", ""})))
            Seekmill1().call(dispid::DoDeleteCatalogueFromSearches, {id});
        else
            ui::msgBox("Error updating catalogue list", ui::mb::Critical, "Delete catalogue from master searches");
    } catch (const std::exception& e) {
        reportError(e);
    }
    // The early returns above happen before the panel is disabled, so they can skip this step.
    if (locked)
        EnablePublishPanel();
}

void Frm_Select_a_Range::cmdDeleteMasterKwdSearches_Click()
{
    // Asked before the lock is taken, so the lock is not held while the box waits for an answer.
    if (ui::msgBox("Delete the master search database\r\nThis requires copying all catalogues back into the searches",
                   ui::mb::YesNo | ui::mb::Question, "Delete master searches") != ui::Answer::Yes)
        return;
    if (!core::LockMasterKeywordUpdate())
        return;
    MasterLockHeld held;
    publishing::DeleteMasterSearches();
}

void Frm_Select_a_Range::WriteManuList()
{
    // Progress goes to Text1, the same box the build and the release copy write to.
    PublishStatus status(*Text1);
    try {
        publishing::WriteManuList(core::appState().MasterDb, status);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

// ---- the CD release panel

void Frm_Select_a_Range::utilDrive_Change()
{
    // Only the first two characters of the entry count, so any text after the drive is ignored:
    // "D: data" gives "D:\".
    const std::string root = utilDrive->currentText().left(2).toStdString() + "\\";
    if (!paths::isDirectory(root)) {
        ui::msgBox("Device unavailable");
        // The folder list keeps its earlier path when the drive cannot be read.
        return;
    }
    utildir->setPath(root);
}

// Creates a sub-folder of the folder shown in the release panel and moves into it.
void Frm_Select_a_Range::cmdUtilNewDir_Click()
{
    const std::string name = txtNewDir->text().toStdString();
    if (name.empty())
        return;
    if (!core::IsValidFileName(name, true)) {
        // The rejected name stays in the box with the focus on it, ready to be corrected.
        txtNewDir->setFocus();
        return;
    }
    const std::string path = paths::join(utildir->Path(), name);
    try {
        // A folder that exists already is simply opened. A new one is created from the lower-case
        // form of the whole path, so "CD1" becomes "cd1".
        if (!paths::isDirectory(path))
            core::MakePath(text::toLower(path));
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    utildir->setPath(path);
    txtNewDir->clear();
}

// Copies the catalogue or the chosen set to the folder in the release panel. The state of the
// recordset and the searches is settled and tested first, then the author confirms, and only then
// is the panel locked and the copy started.
void Frm_Select_a_Range::cmdUtilRelease_Click()
{
    core::Globals& g = core::globals();
    const std::int32_t set = chosenPubSetId();
    constexpr std::string_view title = "Copy to CD";
    try {
        if (set == 0) {
            // For the whole catalogue the files on disk are looked at before the state is tested:
            // a missing mark or search table triggers a state call first.
            if (!paths::isFile(publishing::RecordsetMarkPath(0)))
                core::SetSeekmillState(true);
            if (!paths::isFile(publishing::SearchDatabaseDirectory(0) + "\\tblkeyword.tbl"))
                core::StepSeekmillState();
        } else {
            g.CurSeekmillPubSetId = set;
            // A set's state is derived from its mark file alone: 2 if it exists, otherwise 0. A
            // set is therefore stopped by the first test below or passes both.
            g.CurSeekmillState = paths::isFile(publishing::RecordsetMarkPath(set)) ? 2 : 0;
        }
        if (g.CurSeekmillState == 0) {
            ui::msgBox("Publishing recordset out of date, build before copying for CD release", ui::mb::Exclamation,
                       title);
            return;
        }
        // A state such as 1 stops the copy only if keywords are in use; a catalogue without
        // keywords has no searches that could be out of date.
        if (g.CurSeekmillState != 2 && HasKeywordsApplied()) {
            ui::msgBox("Keyword Searches out of date, build before copying for CD release", ui::mb::Exclamation,
                       title);
            return;
        }
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    // Read once, so the question, the copy, the stored path and the final refresh all use the same
    // folder even if the list changes meanwhile.
    const std::string release = utildir->Path();
    if (ui::msgBox("Copy Catalogue to " + release, ui::mb::YesNo | ui::mb::DefaultButton2 | ui::mb::Question,
                   "Copy for CD release") != ui::Answer::Yes)
        return;

    DisablePublishPanel();
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    PublishStatus progress(*Text1);
    try {
        const publishing::ReleaseOutcome outcome =
            publishing::CopyCatalogueForRelease(catDb(), release, set, progress);
        switch (outcome) {
        case publishing::ReleaseOutcome::Finished:
            // Only a set has a row in which to keep its release folder; cmbPublishSet_Click
            // returns to the DbBuildPath found there when the set is chosen again.
            if (set > 0)
                publishing::StoreDbBuildPath(catDb(), set, release, OptMultiCatCD->isChecked());
            break;
        case publishing::ReleaseOutcome::NoWebPage:
            ui::msgBox(publishing::ReleaseRefusalText(outcome), ui::mb::Exclamation, publishing::NoWebPageTitle);
            break;
        default:
            ui::msgBox(publishing::ReleaseRefusalText(outcome));
            break;
        }
    } catch (const std::exception& e) {
        reportError(e);
        // The description also stays readable in the progress box after the message has been
        // closed.
        progress.setText(core::errorInfoOf(e).description);
    }
    utildir->setPath(release);  // lists what the copy made
    // Reached after success, refusal and exception alike, so the panel does not stay disabled.
    EnablePublishPanel();
}

void Frm_Select_a_Range::cmdUtilSetMast_Click()
{
    PublishStatus progress(*Text1);
    try {
        if (!publishing::CreateNewMasterDatabase(utildir->Path(), progress))
            ui::msgBox("Lost Blankmanufact.mdb");
    } catch (const std::exception& e) {
        reportError(e);
    }
    progress.setText("Copy ManuFact.mdb Done");
}

}  // namespace orv::mainwindow
