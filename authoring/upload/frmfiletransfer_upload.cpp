// The upload window's host panel and its upload commands. The rules live in
// uploadhosts, copydirectory and uploadengine; this file wires them to the
// controls.

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QTreeWidget>

#include "authoring/base/textchecks.h"
#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/keywordlock.h"
#include "authoring/organiser/treebranch.h"
#include "authoring/publishing/keywordsearchbuild.h"
#include "authoring/publishing/mastersearchupkeep.h"
#include "authoring/upload/copydirectory.h"
#include "authoring/upload/frmfiletransfer.h"
#include "authoring/upload/offthread.h"
#include "authoring/upload/remotepaths.h"
#include "authoring/upload/uploadengine.h"
#include "authoring/upload/uploadhosts.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::upload {

namespace {

QString qtext(const std::string& s)
{
    return QString::fromStdString(s);
}

// An empty path comes back as "/", and one that ends in "\" is left as it is, so the result ends
// in exactly the separator it had or in an added "/".
std::string withSlash(std::string path)
{
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        path += "/";
    return path;
}

// A local path in the form the upload's local paths take ("/" only).
std::string forwardSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// A publishing set's release directory ("/" at the end), or `root` for the
// whole catalogue.
std::string sourceRoot(const std::string& releaseDir, const std::string& root)
{
    // The root comes back untouched, so the caller must pass it with its closing "/"; the file
    // groups are built by plain joining, as in source + "*.htm".
    return releaseDir.empty() ? root : withSlash(forwardSlashes(releaseDir));
}

// The catalogue root "D:/dir/" and the catalogue directory's name.
std::string catalogueRoot()
{
    return withSlash(forwardSlashes(core::catalogueDirectory()));
}

// Takes the last part of the catalogue's directory: "D:\cats\Spring\" gives "Spring", and a path
// without a separator is returned whole. The case is kept, so callers that build a server path
// lower it themselves.
std::string catalogueName()
{
    std::string dir = core::appState().CurrentCatalogue.CatDir;
    // Closing separators go first; otherwise the search below would stop at the last character and
    // give an empty name.
    while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    const size_t cut = dir.find_last_of("\\/");
    return cut == std::string::npos ? dir : dir.substr(cut + 1);
}

std::string masterRoot()
{
    return withSlash(forwardSlashes(publishing::MasterCatalogueDirectory()));
}

// The box of a server step that failed: its text, then the server path and
// the server's reply, each on a line of its own.
std::string stepFailure(std::string_view text, const std::string& serverPath, const ftp::Response& reply)
{
    return FailureText(std::string(text) + "\r\n" + serverPath + "\r\n", reply);
}

}  // namespace

namespace {

// "1,048,576 of 30,000,000 bytes sent (3%)".
std::string SentText(std::int64_t sent, std::int64_t size)
{
    // The commas go in from the right, so the positions still to come stay valid: 1048576 has 7
    // digits, gets one at 4 ("1048,576") and then one at 1 ("1,048,576"). Stopping above 0 keeps a
    // six-digit number from starting with a comma.
    auto grouped = [](std::int64_t n) {
        std::string digits = std::to_string(n);
        for (int at = int(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(size_t(at), ",");
        return digits;
    };
    // Whole-number division rounds down: 1,048,576 of 30,000,000 is 3.49 and shows as 3%. An empty
    // file shows 0% instead of dividing by zero.
    const int percent = size > 0 ? int(sent * 100 / size) : 0;
    return grouped(sent) + " of " + grouped(size) + " bytes sent (" + std::to_string(percent) + "%)";
}

}  // namespace

// ---- the engine's view of the window ----------------------------------------

class frmFileTransfer::EngineLink : public RemoteSite, public EngineHost {
public:
    explicit EngineLink(frmFileTransfer& w) : w_(w) {}
    // The link is both the server and the host of its engine. Members are set up in the order they
    // are declared, so the engine is built before lastShown_ and w_: its constructor may keep the
    // two references but must not call through them.
    UploadEngine engine{*this, *this};

    void setCurrentDirectory(const std::string& path) override
    {
        // The session is looked up inside the call, at the moment it is used, not once for the
        // run. Capturing the path by reference holds because the window waits here until the
        // worker is done.
        offThread([&] { session().setCurrentDirectory(path); });
    }
    void makeDirectory(const std::string& name) override
    {
        offThread([&] { session().makeDirectory(name); });
    }
    std::optional<ftp::Entry> findFile(const std::string& name) override
    {
        return offThread([&] { return session().findFile(name); });
    }
    void putFile(const std::string& localPath, const std::string& remoteName,
                 const ftp::FtpSession::SendProgress& progress = {}) override
    {
        // A long file: the cancel button and the close box are answered
        // while it goes (every other command is disabled by the busy set).
        offThread([&] { session().putFile(localPath, remoteName, progress); }, WhileWaiting::TakeInput);
        // In whole: the last bytes may have been in the send queue at the
        // last report.
        std::error_code ignored;
        // The size is read again from the local file; if that fails, the bar stays at the last
        // report and the copy itself is not affected.
        const auto size = std::filesystem::file_size(localPath, ignored);
        if (!ignored)
            showSent(std::int64_t(size), std::int64_t(size));
    }
    void deleteFile(const std::string& name) override
    {
        offThread([&] { session().deleteFile(name); });
    }
    std::vector<ftp::Entry> list() override
    {
        return offThread([&] { return session().list(); });
    }
    ftp::Response lastResponse() const override
    {
        // Without a session an empty reply is given, so that a failure text can still be put
        // together after the connection has gone.
        return w_.FtpConnection ? w_.FtpConnection->lastResponse() : ftp::Response{};
    }

    void progress(const std::string& text) override
    {
        // The place of the current file goes on a second line and stays there for later texts
        // until fileStarted changes it. The repaint shows the words at once, without waiting for
        // the event loop.
        w_.lblFileCopy->setText(qtext(w_.place_.empty() ? text : text + "\n" + w_.place_));
        w_.lblFileCopy->repaint();
    }
    void fileStarted(int k, int n, const std::string&, std::int64_t size) override
    {
        // A run without a total (n of 0) shows no place at all rather than "file 1 of 0".
        w_.place_ = n > 0 ? "file " + std::to_string(k) + " of " + std::to_string(n) : std::string();
        w_.prgFileCopy->setValue(0);
        w_.prgFileCopy->setFormat(QString());
        // Back to the clock's epoch, so that the first report of this file is not held back by the
        // last report of the file before.
        lastShown_ = {};
    }
    // On the transfer's thread: the bar is set on the window's, at most
    // every 100 ms and at the file's end (so several times a second).
    void bytesSent(std::int64_t sent, std::int64_t size) override
    {
        const auto now = std::chrono::steady_clock::now();
        // The time limit applies only while bytes are outstanding; the report with sent equal to
        // size passes it, whatever the time since the last one.
        if (sent < size && now - lastShown_ < std::chrono::milliseconds(100))
            return;
        lastShown_ = now;
        // The numbers are copied into the queued call, since it runs later on the window's thread,
        // when this function has already returned.
        QMetaObject::invokeMethod(
            w_.prgFileCopy, [this, sent, size] { showSent(sent, size); }, Qt::QueuedConnection);
    }
    // Lets waiting events in whenever the engine asks for it, a click on the cancel button among
    // them.
    void yield() override { QApplication::processEvents(); }
    bool checkFilesOnSite() override { return w_.chkFileOnSite->isChecked(); }
    // The choice is made anew at each call, so ManuDb must have its value before the engine
    // touches its history and keep it until the engine is done. The two master commands set it to
    // false for their run.
    dao::Database& historyDb() override { return w_.ManuDb ? w_.theDb : core::appState().MasterDb; }
    // A reference to the window's own field: what the engine writes here is seen by the window at
    // once.
    std::string& currentInetPath() override { return w_.CurrentInetPath; }
    void message(const std::string& text) override { ui::msgBox(text); }

private:
    void showSent(std::int64_t sent, std::int64_t size)
    {
        // The bar counts in steps of 1/10000 of the file, so that files
        // beyond the bar's integer range are shown too.
        const int value = size > 0 ? int(double(sent) / double(size) * 10000.0) : 0;
        // The value runs from 0 to 10000, which the bar's range must match: 1,048,576 of
        // 30,000,000 gives 349. The text beside it uses the true byte counts.
        w_.prgFileCopy->setValue(value);
        w_.prgFileCopy->setFormat(qtext(SentText(sent, size)));
    }
    std::chrono::steady_clock::time_point lastShown_{};
    // The window's connection as it is now (a lost one is gone).
    ftp::FtpSession& session()
    {
        // The window may have dropped its session since the last step of the run. An ftp::Error in
        // place of a null access lets this be handled like the other FTP failures of a run.
        if (!w_.FtpConnection)
            throw ftp::Error(ftp::ConnectionLost, "The connection to the server was lost");
        return *w_.FtpConnection;
    }
    frmFileTransfer& w_;
};

// The deleter is defined here, where EngineLink is a complete type; the header can then hold the
// unique_ptr with no more than a forward declaration.
void frmFileTransfer::EngineLinkEnd::operator()(EngineLink* link) const
{
    delete link;  // the engine settles the run's copy history
}

// Keeps one engine for an upload command and the commands it runs; the
// outermost scope ends it.
struct frmFileTransfer::RunScope {
    // A scope counts as outermost when no engine exists at its start, not when no other scope
    // does. In cmdCopyAll_Click the engine is made before CopyCatalogueToSite opens its scope, so
    // that inner scope leaves it alone. In cmdCopyKwdSearch_Click none exists yet, so the scope in
    // CopyKeywordSearchFiles ends the engine and the outer one finds nothing left to end.
    explicit RunScope(frmFileTransfer& w) : w_(w), outermost_(!w.run_) {}
    ~RunScope()
    {
        if (outermost_)
            w_.run_.reset();
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    frmFileTransfer& w_;
    bool outermost_;
};

// Makes the engine on first use and hands out the same one until a RunScope ends it. Call it with
// a RunScope open, or the engine and its copy history would live on into the next command; a
// reference kept beyond the scope dangles.
frmFileTransfer::EngineLink& frmFileTransfer::engineLink()
{
    if (!run_)
        run_.reset(new EngineLink(*this));
    return *run_;
}

// ---- hosts and logons -------------------------------------------------------

void frmFileTransfer::FillHostList(int CgiList)
{
    // While this is set, chkCgiPlacement_Click takes a change of the tick as coming from the
    // stored data and does not write it back. The rollback clears it on each way out, the early
    // returns included.
    const QScopedValueRollback filling(FillingHostList, true);
    {
        const QSignalBlocker block(CmbHostNames);
        CmbHostNames->clear();
    }
    HostSiteSplits.clear();
    // Without an open database the list stays empty and the chosen host ids keep their values.
    if (!theDb.isOpen())
        return;
    std::optional<std::int32_t> wanted;
    std::vector<FtpHost> hosts;
    try {
        try {
            wanted = SetHost(theDb, PubSetId);
            hosts = HostsOfKind(theDb, CgiList);
        } catch (const dao::Error& e) {
            // Only a missing table leads to creation. Other database errors go on to the outer
            // catch, which reports them and leaves the list empty, as it does for an error in the
            // second attempt.
            if (e.number() != dao::errc::TableNotFound)
                throw;
            // First use: the upload tables are made now.
            CreateFtpHostTables(theDb);
            wanted = SetHost(theDb, PubSetId);
            hosts = HostsOfKind(theDb, CgiList);
        }
    } catch (const std::exception& e) {
        core::reportError(e);
        return;
    }
    // A site's CGI server has the id after that of its HTTP host: a set that belongs to host 6
    // looks for 7 in the CGI list. chkCgiPlacement_Click relies on the same numbering.
    if (wanted && CGISite)
        *wanted += 1;
    // The list and HostSiteSplits grow in step, so an index in the one is valid in the other.
    // Sorting the list or inserting into it alone would tie the split marks to the wrong hosts.
    for (const FtpHost& host : hosts) {
        CmbHostNames->addItem(qtext(host.FTPHost), host.HostID);
        HostSiteSplits.push_back(host.SiteSplit);
    }
    if (wanted && selectHost(*wanted)) {
        // Set here for both kinds of list, since CmbHostNames_Click sets the tick only in HTTP
        // mode.
        chkCgiPlacement->setChecked(HostSiteSplits[size_t(CmbHostNames->currentIndex())] != 0);
        return;
    }
    // No entry is chosen: the list shows none rather than the first host
    // (which the logon boxes do not belong to).
    {
        const QSignalBlocker block(CmbHostNames);
        CmbHostNames->setCurrentIndex(-1);
    }
    // When the CGI list has no match, the HTTP host stays chosen: AddCgiServer and DeleteHost need
    // its id to work on the CGI side of the site.
    if (CgiList == 0)
        HtpSiteID = 0;
    CgiSiteID = 0;
}

bool frmFileTransfer::selectHost(std::int32_t hostId)
{
    // An unknown id gives -1, which clears the selection, so a failed call does not leave the
    // former host showing.
    const int index = CmbHostNames->findData(hostId);
    {
        const QSignalBlocker block(CmbHostNames);
        CmbHostNames->setCurrentIndex(index);
    }
    if (index < 0)
        return false;
    // The signals were blocked, so the click is run by hand. It thus runs once per call, even when
    // the index did not change and the box would have sent nothing.
    CmbHostNames_Click();
    return true;
}

void frmFileTransfer::CmbHostNames_Click()
{
    // Emptied before anything else, so that the name and password of the former host do not stay
    // on screen when no entry is chosen.
    txtLogonName->clear();
    txtPwrd->clear();
    const int index = CmbHostNames->currentIndex();
    // The host ids are not touched here; FillHostList and renameChosenHost reset them where the
    // chosen host is gone.
    if (index < 0) {
        chkSavePwd->setChecked(false);
        cmdEditHostName->setEnabled(false);
        return;
    }
    const std::int32_t id = CmbHostNames->itemData(index).toInt();
    if (CGISite) {
        CgiSiteID = id;
    } else {
        // The id must change before the tick: chkCgiPlacement_Click writes the split mark to the
        // row of HtpSiteID, and with the old id a change of the tick would mark the former host.
        HtpSiteID = id;
        chkCgiPlacement->setChecked(size_t(index) < HostSiteSplits.size() && HostSiteSplits[size_t(index)] != 0);
    }
    txtHost->setText(CmbHostNames->itemText(index));
    // Comes after the id is set, because the logon is read for chosenHost().
    NewSetUpLogonInfo();
    cmdEditHostName->setEnabled(true);
}

void frmFileTransfer::NewSetUpLogonInfo()
{
    const Logon logon = ReadLogon(chosenHost());
    txtLogonName->setText(qtext(logon.user));
    txtPwrd->setText(qtext(logon.password));
    // The tick tells whether the password shown is a saved one.
    chkSavePwd->setChecked(!logon.password.empty());
}

void frmFileTransfer::cmdSaveLogon_Click()
{
    // While a new directory waits for its name, the click ends that entry and does nothing else;
    // the author has to click again. The copy commands for the catalogue and the keywords do the
    // same.
    if (DirCreatePending) {
        DirCreateCancel();
        return;
    }
    if (chosenHost() == 0) {
        ui::msgBox("No site selected", ui::mb::Critical, "Save logon info");
        return;
    }
    SaveLogonInfo();
}

void frmFileTransfer::SaveLogonInfo()
{
    SaveLogon(chosenHost(), txtLogonName->text().toStdString(), txtPwrd->text().toStdString(),
              chkSavePwd->isChecked());
}

// Puts the entry box in the place of the list. The delete button is left out, since a new host has
// no row to delete; cmdEditHostName_Click shows it itself.
void frmFileTransfer::ShowHostEntry()
{
    txtLogonName->hide();
    CmbHostNames->hide();
    txtHost->show();
    cmdUpdateHost->show();
    cmdCanHost->show();
    cmdEditHostName->setEnabled(true);
}

void frmFileTransfer::leaveHostEntry()
{
    txtLogonName->show();
    CmbHostNames->show();
    txtHost->hide();
    cmdDeleteHost->hide();
    cmdUpdateHost->hide();
    cmdCanHost->hide();
    // Off until CmbHostNames_Click finds an entry chosen and turns it on again, so that step has
    // to come after this one.
    cmdEditHostName->setEnabled(false);
}

void frmFileTransfer::cmdNewHost_Click()
{
    ShowHostEntry();
    NewHostMode = true;
    txtHost->clear();
}

void frmFileTransfer::cmdEditHostName_Click()
{
    // The box is not emptied here: it still holds the name that CmbHostNames_Click put there, so
    // the edit starts from the current name.
    NewHostMode = false;
    ShowHostEntry();
    cmdDeleteHost->show();
}

void frmFileTransfer::cmdCanHost_Click()
{
    leaveHostEntry();
    // Drops what was typed by loading the name and the saved logon of the chosen entry again.
    CmbHostNames_Click();
}

// Stores the typed name as a new host or, outside NewHostMode, on the row of the chosen one. The
// name is cleaned and checked first, so both ways receive the same form of it.
bool frmFileTransfer::cmdUpdateHost_Click()
{
    std::string name = txtHost->text().toStdString();
    core::CleanText(name);
    // The cleaned name goes back into the box so that the author sees what will be stored. The
    // test for an empty name follows, as cleaning may leave nothing.
    txtHost->setText(qtext(name));
    if (name.empty()) {
        ui::msgBox("Need a FTP Host Name", ui::mb::Exclamation, "Create new ftp host");
        return false;
    }
    if (!UsableHostName(name)) {
        // Refused with a word; an edited host keeps its old name, a new one
        // stays in the box to be put right.
        ui::msgBox(UnusableHostText(name), ui::mb::Exclamation, "Create new ftp host");
        if (!NewHostMode)
            cmdCanHost_Click();
        return false;
    }
    if (!NewHostMode)
        return renameChosenHost(name);
    // Stays 0 when the host is refused or an error is reported; 0 stands for "no host" in this
    // window.
    std::int32_t added = 0;
    {
        try {
            // A CGI server is added to the HTTP host chosen before, so HtpSiteID must name that
            // host; an HTTP host stands on its own.
            const AddHostResult result = CGISite ? AddCgiServer(theDb, HtpSiteID, name) : AddHttpHost(theDb, name);
            switch (result.outcome) {
            case AddHostOutcome::Added:
                added = result.hostId;
                if (CGISite) {
                    CgiSiteID = added;
                    FillHostList(1);
                } else {
                    HtpSiteID = added;
                    FillHostList(0);
                }
                break;
            case AddHostOutcome::DuplicateName:
                ui::msgBox("HostName Already in List Of Hosts", ui::mb::Exclamation, "Create new ftp host");
                break;
            case AddHostOutcome::LostHttpHost:
                ui::msgBox("Lost HTP SITE info to match CGI Site");
                break;
            case AddHostOutcome::CgiServerExists:
                ui::msgBox("This site has a CGI server already", ui::mb::Exclamation, "Create new ftp host");
                break;
            // This outcome is worded for the author only when renaming. Here the call ends without
            // a box and returns false.
            case AddHostOutcome::HostGone:
                break;
            }
        } catch (const std::exception& e) {
            core::reportError(e);
        }
    }
    txtLogonName->clear();
    txtPwrd->clear();
    leaveHostEntry();
    // FillHostList has selected the host of the publishing set, which need not be the new one, so
    // the new host is selected here, and its click loads its logon. After a refusal the id is 0
    // and the list ends with nothing chosen.
    selectHost(added);
    return added != 0;
}

bool frmFileTransfer::renameChosenHost(const std::string& name)
{
    // The edited name goes on the host's own row (its id, and so its
    // logon, stays); the list shows it chosen, and the logon boxes keep
    // what they hold. A refusal is told and the old name kept.
    const std::int32_t id = chosenHost();
    // Taken before the list is touched, since selectHost runs the list's click, which replaces
    // these fields with the saved logon.
    const QString user = txtLogonName->text();
    const QString password = txtPwrd->text();
    const bool savePassword = chkSavePwd->isChecked();
    // Stays empty when no host is chosen or the database call throws; both then count as "not
    // renamed".
    std::optional<AddHostOutcome> outcome;
    if (id != 0) {
        try {
            outcome = RenameHost(theDb, id, name).outcome;
        } catch (const std::exception& e) {
            core::reportError(e);
        }
    }
    if (outcome == AddHostOutcome::DuplicateName)
        ui::msgBox("HostName Already in List Of Hosts", ui::mb::Exclamation, "Create new ftp host");
    else if (outcome == AddHostOutcome::HostGone)
        ui::msgBox("The host \"" + CmbHostNames->currentText().toStdString() +
                       "\" is no longer in the list of hosts: its name was not changed.",
                   ui::mb::Exclamation, "Create new ftp host");
    leaveHostEntry();
    // The list is read again where its rows have changed: the new name is in or the host is gone.
    // After a duplicate name or an error the entries shown still hold.
    if (outcome == AddHostOutcome::Added || outcome == AddHostOutcome::HostGone)
        FillHostList(CGISite ? 1 : 0);
    if (!selectHost(id)) {
        // The host went from the list: nothing is chosen.
        if (CGISite)
            CgiSiteID = 0;
        else
            HtpSiteID = 0;
        txtHost->clear();
        return false;
    }
    // Put back after selectHost, so that a logon typed but not yet saved survives the change of
    // name.
    txtLogonName->setText(user);
    txtPwrd->setText(password);
    chkSavePwd->setChecked(savePassword);
    // A host that kept its old name is selected again but still gives false, so the caller can
    // tell that the new name is not stored.
    return outcome == AddHostOutcome::Added;
}

void frmFileTransfer::cmdDeleteHost_Click()
{
    const int index = CmbHostNames->currentIndex();
    if (index < 0)
        return;
    // The second button, No, is the default, so pressing Enter by habit deletes nothing.
    if (ui::msgBox("Delete host site info for\r\n" + CmbHostNames->itemText(index).toStdString(),
                   ui::mb::YesNo | ui::mb::DefaultButton2, "Delete FTP:: host") != ui::Answer::Yes)
        return;
    try {
        DeleteHost(theDb, CGISite, HtpSiteID, CgiSiteID);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    // Run after a failed delete too, so that the list shows what the database holds. If the set's
    // host is no longer there, the fill also clears the ids of the chosen hosts.
    FillHostList(CGISite ? 1 : 0);
    leaveHostEntry();
}

void frmFileTransfer::optCGIServer_Click()
{
    // The open session belongs to the other server and must go before the choice changes. CGISite
    // is set before the fill, because the fill and the list's click both read it to decide which
    // id they look for and set.
    CloseConnection();
    CGISite = true;
    FillHostList(1);
}

void frmFileTransfer::optHTTPserver_Click()
{
    // While Activating is set, the connection, the mode and the list are left as they are.
    if (Activating)
        return;
    CloseConnection();
    CGISite = false;
    FillHostList(0);
}

void frmFileTransfer::chkCgiPlacement_Click()
{
    if (chkCgiPlacement->isChecked()) {
        // The split is recorded only when there is a CGI server to go with it (the id after the
        // HTTP host). Ticking the box for a site without one prepares the controls but leaves the
        // stored mark alone.
        if (HtpSiteID != 0 && !FillingHostList) {
            try {
                if (HostExists(theDb, HtpSiteID + 1))
                    SetSiteSplit(theDb, HtpSiteID, 1);
            } catch (const std::exception& e) {
                core::reportError(e);
            }
        }
        optCGIServer->setEnabled(true);
        // With split servers the keyword searches go to the CGI server, and CopyKeywordSearchFiles
        // refuses them while the HTTP option is selected.
        cmdCopyKwdSearch->setEnabled(false);
        cmdCopyMasterSearch->setEnabled(false);
        return;
    }
    // Clearing needs no check for a CGI server: the mark can go back to 0 whether one exists or
    // not.
    if (HtpSiteID != 0 && !FillingHostList) {
        try {
            SetSiteSplit(theDb, HtpSiteID, 0);
        } catch (const std::exception& e) {
            core::reportError(e);
        }
    }
    optHTTPserver->setChecked(true);
    optCGIServer->setEnabled(false);
    // Set directly as well, because selecting an option that is already selected sends no signal
    // that could do it.
    CGISite = false;
}

// ---- upload commands --------------------------------------------------------

std::optional<std::string> frmFileTransfer::selectedRemotePath() const
{
    // WorkNode stands for a directory that is still being named, so it is no target. For other
    // nodes the path gets its closing separator: "/pub" gives "/pub/", and "/" stays "/".
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || node == WorkNode || !isEnterable(node))
        return std::nullopt;
    return withSlash(RemotePathOfNode(node));
}

bool frmFileTransfer::SetCopyDirectory(const std::string& P, const std::string& Nm, std::int32_t H)
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return upload::SetCopyDirectory(theDb, PubSetId, P, Nm, H);
}

void frmFileTransfer::cmdCopyAll_Click()
{
    // Spans the catalogue copy and the keyword copy that may follow, so that both use one engine
    // and one tally.
    const RunScope run(*this);
    if (DirCreatePending) {
        DirCreateCancel();
        return;
    }
    if (!paths::isFile(publishing::RecordsetMarkPath(0))) {
        ui::msgBox("No internet database to copy\r\nBuild database before copying to the website",
                   ui::mb::Information, "Copy keywords");
        return;
    }
    // Read with the test in cmdCopyKwdSearch_Click (below 2): 0 means that the database and the
    // keyword searches are both out of date, 1 the searches alone, 3 the database alone.
    const int state = core::globals().CurSeekmillState;
    if ((state == 0 || state == 3) &&
        ui::msgBox("Internet database is out of date. Continue with copy?",
                   ui::mb::YesNo | ui::mb::DefaultButton2 | ui::mb::Question, "Copy to site") != ui::Answer::Yes)
        return;
    // The server option first: a refused run records nothing.
    if (!optHTTPserver->isChecked()) {
        ui::msgBox("Select and Logon To the HTTP server before copying files");
        return;
    }
    const std::optional<std::string> P = selectedRemotePath();
    if (!P) {
        ui::msgBox("Select directory in which to create database");
        return;
    }
    // The name is lowered before the question, so the author confirms the path in the form it is
    // recorded and used on the server.
    const std::string name = text::toLower(catalogueName());
    if (ui::msgBox("Copy Catalogue to " + *P + name, ui::mb::YesNo | ui::mb::DefaultButton2, "COPY TO WEDSITE") !=
        ui::Answer::Yes)
        return;
    try {
        if (!SetCopyDirectory(*P, name, HtpSiteID))
            return;
        if (!FtpConnection) {
            ConnectionLost();
            return;
        }
        // This makes the engine before CopyCatalogueToSite opens its own scope, which is what
        // keeps it alive for the keyword copy afterwards.
        engineLink().engine.ResetCopyFlags(theDb, "", 0);
    } catch (const std::exception& e) {
        core::reportError(e);
        return;
    }
    CopyCatalogueToSite(CatDataSourceDir);
    // The keyword database follows a catalogue copy that went through; a
    // failed or cancelled one has said why and asks nothing more.
    if (!chkCgiPlacement->isChecked() && FtpConnection && DatabaseCopySuccess)
        cmdCopyKwdSearch_Click();
}

// Sends the set's pages and pictures, the release files, the help files and then the directory
// tree. The file groups name no server path: they go to the directory entered last, so each
// EnterRemoteDirectory has to stand before the groups meant for it.
void frmFileTransfer::CopyCatalogueToSite(const std::string& Src)
{
    const RunScope run(*this);
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || !isEnterable(node)) {
        ui::msgBox("Select directory in which to create database");
        return;
    }
    if (!FtpConnection) {
        ConnectionLost();
        return;
    }
    const std::string R = RemotePathOfNode(node);
    // Cleared before the first step that can fail; it becomes true only after the whole copy and
    // the removal of old files, and cmdCopyAll_Click reads it to decide on the keyword copy.
    DatabaseCopySuccess = false;
    const std::string root = catalogueRoot();
    core::globals().CopyRootPath = root;
    const std::string Nm = catalogueName();
    const std::string source = sourceRoot(Src, root);
    // From here on, each way out has to call SetIdleControls, the catch included, or the window
    // would stay busy.
    SetBusyControls();
    EngineLink& link = engineLink();
    UploadEngine& engine = link.engine;
    // Counted before the first file goes, so that "file k of n" has its total. The groups must
    // match those copied below: a group added there needs its count here.
    engine.CountMore(UploadEngine::CountFileGroup(source, "*.htm", false) +
                     UploadEngine::CountFileGroup(source, "*.jpg", false) +
                     UploadEngine::CountFileGroup(root + "_Release_/", "*.*", false) +
                     UploadEngine::CountFileGroup(root + "_Release_/web/", "*.*", false) +
                     UploadEngine::CountFileGroup(root + "_Release_/javahelp/", "*.*", true) +
                     UploadEngine::CountDirectoryTree(source));
    try {
        // A path that begins with "\" is made relative with a dot: "\pub" becomes ".\pub". Other
        // paths go through unchanged.
        const std::string R2 = (!R.empty() && R[0] == '\\') ? "." + R : R;
        if (!engine.EnterRemoteDirectory(R2, Nm)) {
            SetIdleControls();
            endRunLabel("Copy stopped");
            ui::msgBox(stepFailure("failed to create or change destination directory",
                                   R2 + "/" + text::toLower(Nm), link.lastResponse()));
            return;
        }
        const struct {
            std::string dir;
            const char* pattern;
        } groups[] = {{source, "*.htm"},
                      {source, "*.jpg"},
                      {root + "_Release_/", "*.*"},
                      {root + "_Release_/web/", "*.*"}};
        for (const auto& group : groups)
            if (!engine.CopyFileGroup(group.dir, group.pattern, false)) {
                SetIdleControls();
                // CopyFileGroup gives false for a cancelled copy and for a failed one;
                // CancelCopy() tells the two apart.
                endRunLabel(CancelCopy() ? "Copy Cancelled" : "Copy stopped");
                return;
            }
        if (!engine.EnterRemoteDirectory(withSlash(R) + text::toLower(Nm), "help")) {
            SetIdleControls();
            endRunLabel("Copy stopped");
            ui::msgBox(stepFailure("Failed in creating subdir", withSlash(R) + text::toLower(Nm) + "/help",
                                   link.lastResponse()));
            return;
        }
        if (!engine.CopyFileGroup(root + "_Release_/javahelp/", "*.*", true)) {
            SetIdleControls();
            endRunLabel(CancelCopy() ? "Copy Cancelled" : "Copy stopped");
            return;
        }
        // The session now stands in "help", so the tree copy is given the catalogue's full server
        // path.
        const bool through = engine.CopyDirectoryTree(R2 + "/" + text::toLower(Nm), source);
        std::string end = "Copy Complete";
        // Cancelling is tested first, so a run that was cancelled near its end does not count as
        // complete: it removes nothing from the server and starts no keyword copy.
        if (CancelCopy()) {
            end = "Copy Cancelled";
        } else if (!through) {
            SetIdleControls();
            endRunLabel("Copy stopped");
            return;
        } else {
            engine.DeleteRemovedFiles(R2 + "/" + text::toLower(Nm));
            DatabaseCopySuccess = true;
        }
        // A cancelled run comes this way too, and the folder is read again, since part of the
        // files may have arrived. The controls turn idle after that reading.
        endRunLabel(end);
        refreshSelectedNode(R2);
        SetIdleControls();
    } catch (const std::exception& e) {
        SetIdleControls();
        runFailed(e);
    }
}

void frmFileTransfer::endRunLabel(const std::string& head)
{
    // The tally lives in the engine, so this must run before the RunScope ends; without an engine
    // the label shows just the head.
    runSummary_ = run_ ? TallyText(run_->engine.tally()) : std::string();
    prgFileCopy->setValue(0);
    prgFileCopy->setFormat(QString());
    std::string text = runSummary_.empty() ? head : head + "\n" + runSummary_;
    // The line breaks are turned into the label's form in the local text alone; runSummary_ keeps
    // its own.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, "\n");
    lblFileCopy->setText(qtext(text));
}

void frmFileTransfer::runFailed(const std::exception& e)
{
    // A server that refused (and still talks), or a failure of this side (the
    // copy history, a local folder), is reported, the logon kept; a
    // connection gone ends it, and a page it left missing on the server is
    // named.
    const auto* failure = dynamic_cast<const ftp::Error*>(&e);
    // A failure that is not an ftp::Error gives a null pointer here and is treated as a failure of
    // this side.
    if (!failure || !ftp::connectionGone(*failure)) {
        endRunLabel("Copy stopped");
        core::reportError(e);
        return;
    }
    ConnectionLost();
    // Set after ConnectionLost, so that these words and the tally are what the label shows in the
    // end.
    endRunLabel("The Connection to the host has been Lost");
    if (const auto* aside = dynamic_cast<const ftp::TargetLeftAside*>(&e))
        ui::msgBox("The Connection to the host has been Lost" + MissingFileText(aside->aside()));
}

void frmFileTransfer::cmdCopyKwdSearch_Click()
{
    const RunScope run(*this);
    if (DirCreatePending) {
        DirCreateCancel();
        return;
    }
    // The keyword table serves as the sign that the searches have been built.
    if (!paths::isFile(paths::join(publishing::SearchDatabaseDirectory(0), "tblkeyword.tbl"))) {
        ui::msgBox("No keyword tables to copy\r\nBuild keyword searches before copying to the website",
                   ui::mb::Information, "Copy keywords");
        return;
    }
    // The question is put the other way round from the one in cmdCopyAll_Click: Yes cancels, and
    // any other answer goes on with the copy.
    if (core::globals().CurSeekmillState < 2 &&
        ui::msgBox("Keyword searches are out of date\r\nCancel the copy", ui::mb::YesNo | ui::mb::Question,
                   "Copy keywords") == ui::Answer::Yes)
        return;
    core::globals().CopyRootPath = catalogueRoot();
    CopyKeywordSearchFiles(text::toLower(catalogueName()), sourceRoot(CatDataSourceDir, catalogueRoot()));
}

// Serves the catalogue's own searches (ManuDb true) and the master searches "_all_" (ManuDb
// false). L must end in "/", since the folder names are joined straight to it.
void frmFileTransfer::CopyKeywordSearchFiles(const std::string& Nm, const std::string& L)
{
    const RunScope run(*this);
    const bool split = chkCgiPlacement->isChecked();
    if (split && !optCGIServer->isChecked()) {
        ui::msgBox("Select and connect to CGI server before copying keyword searches");
        return;
    }
    if (!split && !optHTTPserver->isChecked()) {
        ui::msgBox("Select and connect to HTTP server before copying keyword searches");
        return;
    }
    const std::optional<std::string> P = selectedRemotePath();
    if (!P) {
        ui::msgBox("Select directory in which to create database");
        return;
    }
    if (!FtpConnection) {
        ConnectionLost();
        return;
    }
    EngineLink& link = engineLink();
    UploadEngine& engine = link.engine;
    try {
        // The master command has recorded its copy directory before it calls, so only a set's own
        // searches record theirs here.
        if (ManuDb) {
            if (!SetCopyDirectory(*P, Nm, split ? CgiSiteID : HtpSiteID))
                return;
            engine.ResetCopyFlags(theDb, "", 1);
        }
        if (ui::msgBox("Copy Keyword database to " + *P + Nm, ui::mb::YesNo | ui::mb::DefaultButton2,
                       "COPY TO WEBSITE") != ui::Answer::Yes)
            return;
        SetBusyControls();
        // "searches/products" is counted under the same condition as it is copied below; the two
        // must change together.
        engine.CountMore(UploadEngine::CountFileGroup(L + "FlatFileDb/", "*.*", true) +
                         (ManuDb && split ? UploadEngine::CountFileGroup(L + "searches/products/", "*.*", true) : 0));
        // For a master run the flags are reset after the question, so a No does not reach this
        // reset.
        if (!ManuDb)
            engine.ResetCopyFlags(core::appState().MasterDb, *P, 0);
        // The label no longer tells of an earlier run's end.
        auto failed = [&](const char* text, const std::string& serverPath) {
            SetIdleControls();
            endRunLabel(text);
            ui::msgBox(stepFailure(text, serverPath, link.lastResponse()));
        };
        // The lambda returns nothing, so "return failed(...)" reports the step and leaves the
        // function in one statement.
        if (!engine.EnterRemoteDirectory(*P, Nm))
            return failed("failed to create or change To destination directory", *P + text::toLower(Nm));
        if (!engine.EnterRemoteDirectory(*P + Nm, "flatfiledb"))
            return failed("failed to Create or Change flatfiledb", *P + text::toLower(Nm) + "/flatfiledb");
        if (!engine.CopyFileGroup(L + "FlatFileDb/", "*.*", true)) {
            SetIdleControls();
            endRunLabel(CancelCopy() ? "Copy Cancelled" : "Copy stopped");
            return;
        }
        if (ManuDb && split) {
            if (!engine.EnterRemoteDirectory(*P + "/" + Nm, "searches"))
                return failed("failed to create or change  searches", *P + "/" + text::toLower(Nm) + "/searches");
            if (!engine.EnterRemoteDirectory(*P + "/" + Nm + "/searches", "products"))
                return failed("failed to create or change products",
                              *P + "/" + text::toLower(Nm) + "/searches/products");
            if (!engine.CopyFileGroup(L + "searches/products/", "*.*", true)) {
                SetIdleControls();
                endRunLabel(CancelCopy() ? "Copy Cancelled" : "Copy stopped");
                return;
            }
        }
        // Reached only when each group above has gone through, so a copy that was cut short
        // removes nothing from the server.
        engine.DeleteRemovedFiles(*P + "/" + Nm);
        endRunLabel("Finished Copying");
        std::string path = *P;
        // Takes the closing separator off again, "/pub/" giving "/pub"; the length test keeps the
        // root "/" from becoming empty.
        if (path.size() > 1)
            path.pop_back();
        refreshSelectedNode(path);
        SetIdleControls();
    } catch (const std::exception& e) {
        SetIdleControls();
        runFailed(e);
    }
}

void frmFileTransfer::cmdCopyMasterJava_Click()
{
    const RunScope run(*this);
    if (chkCgiPlacement->isChecked() && !optCGIServer->isChecked()) {
        ui::msgBox("Select and connect to CGI server before copying master java files");
        return;
    }
    if (!FtpConnection) {
        ConnectionLost();
        return;
    }
    // Makes historyDb() answer with the master database for this run. Exceptions are caught below,
    // so the flag is put back on that way out as well.
    ManuDb = false;
    try {
        engineLink().engine.ResetCopyFlags(core::appState().MasterDb, "", 0);
        CopyMasterCatalogueToSite();
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    ManuDb = true;
}

// Makes no directory for the catalogue itself: the first three groups go to the session's current
// directory, and the help files into "help" under the selected node. Nothing is removed from the
// server afterwards.
void frmFileTransfer::CopyMasterCatalogueToSite()
{
    const RunScope run(*this);
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || !isEnterable(node)) {
        ui::msgBox("Select master directory for Catalogues");
        return;
    }
    if (!FtpConnection) {
        ConnectionLost();
        return;
    }
    SetBusyControls();
    const std::string M = masterRoot();
    EngineLink& link = engineLink();
    UploadEngine& engine = link.engine;
    engine.CountMore(UploadEngine::CountFileGroup(M, "*.htm", false) +
                     UploadEngine::CountFileGroup(M + "_Release_/", "*.*", false) +
                     UploadEngine::CountFileGroup(M + "_Release_/web/", "*.*", false) +
                     UploadEngine::CountFileGroup(M + "_Release_/javahelp/", "*.*", true));
    try {
        const struct {
            std::string dir;
            const char* pattern;
        } groups[] = {{M, "*.htm"}, {M + "_Release_/", "*.*"}, {M + "_Release_/web/", "*.*"}};
        for (const auto& group : groups)
            if (!engine.CopyFileGroup(group.dir, group.pattern, false)) {
                SetIdleControls();
                endRunLabel(CancelCopy() ? "Copy Cancelled" : "Copy stopped");
                return;
            }
        if (!engine.EnterRemoteDirectory(RemotePathOfNode(node), "help")) {
            SetIdleControls();
            endRunLabel("Copy stopped");
            ui::msgBox(stepFailure("Failed in creating subdir", RemotePathOfNode(node) + "/help",
                                   link.lastResponse()));
            return;
        }
        const bool through = engine.CopyFileGroup(M + "_Release_/javahelp/", "*.*", true);
        SetIdleControls();
        // A cancel outweighs the result of the last group, so a run stopped during its final file
        // is not called complete.
        endRunLabel(CancelCopy() ? "Copy Cancelled" : through ? "Copy Complete" : "Copy stopped");
    } catch (const std::exception& e) {
        SetIdleControls();
        runFailed(e);
    }
}

void frmFileTransfer::cmdCopyMasterSearch_Click()
{
    // Refused before ManuDb is changed. Once the lock is held, the code below must reach the
    // unlock at the end: a return added in between would leave the lock held and ManuDb false.
    if (!core::LockMasterKeywordUpdate())
        return;
    ManuDb = false;
    {
        // The run's copy history is settled while the lock is held.
        const RunScope run(*this);
        try {
            if (!CatDataSourceDir.empty()) {
                std::string release = CatDataSourceDir;
                // Finds the parent of the release directory. The search starts one character
                // before the end to pass over a closing separator: in "D:/cd/north/" it starts at
                // 10, finds the "/" at 5, and S becomes "D:/cd/".
                const size_t cut = release.find_last_of("\\/", release.size() >= 2 ? release.size() - 2 : 0);
                const std::string S = cut == std::string::npos ? std::string() : release.substr(0, cut + 1);
                if (!paths::isDirectory(S + "_all_")) {
                    ui::msgBox("Require multi db 'CD' to be created with keyword searches to copy", ui::mb::Critical,
                               "Copy master searches");
                } else if (const std::optional<std::string> P = selectedRemotePath()) {
                    // Set here because CopyKeywordSearchFiles skips SetCopyDirectory while ManuDb
                    // is false.
                    CopyDirID() = MasterCopyDirectory(core::appState().MasterDb, *P, PubSetId,
                                                      CGISite ? HtpSiteID : CgiSiteID);
                    // Without a session no engine is made; CopyKeywordSearchFiles then reports the
                    // lost connection itself.
                    if (FtpConnection)
                        engineLink().engine.ResetCopyFlags(core::appState().MasterDb, "", 1);
                    CopyKeywordSearchFiles("_all_", forwardSlashes(S + "_all_/"));
                } else {
                    ui::msgBox("Select directory in which to create database");
                }
            } else {
                // Without a release directory the searches come from the master catalogue's own
                // "_all_" folder.
                CopyKeywordSearchFiles("_all_", masterRoot() + "_all_/");
            }
        } catch (const std::exception& e) {
            core::reportError(e);
        }
    }
    // Put back after the block above has closed, so that whatever the engine asks of historyDb()
    // while it settles still goes to the master database.
    ManuDb = true;
    core::UnlockMasterKeywordUpdate();
}

}  // namespace orv::upload
