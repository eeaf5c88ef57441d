#pragma once

// The upload window: logs on to an FTP server, shows its directories as a
// tree with the file list of the directory read last, creates and deletes
// remote directories and files, copies one file, and hands the web page
// builder the CGI and search database directories picked on the tree.
//
// Invariants:
//  (1) The window holds at most one FTP session (FtpConnection); it is
//      closed before another is opened and whenever the window is left.
//  (2) Every FTP call runs on a worker thread while the window waits in a
//      local event loop that takes no user input, so the window repaints
//      and no second call can start.
//  (3) A refused command (12003) is reported with the failure text; any
//      other FTP failure is a lost connection (ConnectionLost).
//  (4) While a copy run keeps the window busy, a close request asks the
//      author whether to stop the run after the current file (CancelCopy);
//      the window then closes once the run is idle, after a box that says
//      what was and was not sent.
//  (5) Every run ends with its words in the progress label: the end (as
//      "Copy Complete"), then what it did with its files (RunTally).
//
// One instance for the whole run (core::Form<frmFileTransfer>()); it is
// hidden, never unloaded.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "authoring/upload/uploadengine.h"
#include "platform/dao/database.h"
#include "platform/ftp/ftpsession.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv::core {
class ActivationTracker;
}

namespace orv::upload {

class frmFileTransfer : public QWidget {
    Q_OBJECT
public:
    frmFileTransfer();
    ~frmFileTransfer() override;

    // Wires the window behind the Publish tab's hand-over.
    static void Install();
    // Shows the window, not modal, with the caller's values.
    void Show();

    // Set by the caller before showing the window.
    QPointer<QWidget> Caller;
    dao::Database theDb;
    std::int32_t PubSetId = 0;
    std::string SelectionSetName;
    std::string CatDataSourceDir;
    // The window's own public state.
    bool ManuDb = true;
    bool DatabaseCopySuccess = false;
    bool CGISite = false;
    std::int32_t HtpSiteID = 0;
    std::int32_t CgiSiteID = 0;
    std::string CurrentInetPath;

    // The connection: the session, the logon directory (ending in "/" or
    // "\"), and how sessions are opened (port, trusted authorities).
    std::unique_ptr<ftp::FtpSession> FtpConnection;
    std::string RemoteRootDir;
    ftp::Options FtpOptions;

    // The remote tree's new-directory protocol.
    bool DirCreatePending = false;
    QTreeWidgetItem* WorkNode = nullptr;
    bool SkipTreeClick = false;

    // Connection and control sets.
    void InitTransferPanel();
    void ConnectToHost();
    void CloseConnection();
    void ConnectionLost();
    // The end of an upload command that a failure stopped: a refusal of a
    // server that still talks is reported and the logon kept; anything else
    // is a lost connection.
    void runFailed(const std::exception& e);
    void SetBusyControls();
    void SetIdleControls();

    // Remote tree and file commands. Names come from the server's listings:
    // a folder or file whose name is not one plain name (ftp::isPlainName)
    // is shown but never entered, deleted or used as a target. Files are
    // deleted by their exact name in the folder whose listing shows them
    // (ListedDirectory).
    std::string RemotePathOfNode(QTreeWidgetItem* node) const;
    // True when the node and every folder above it (the root aside) has a
    // plain name.
    bool isEnterable(QTreeWidgetItem* node) const;
    std::string ListedDirectory;
    void ReadRemoteDirectory(const std::string& ParentKey);
    QTreeWidgetItem* NodeOfKey(const std::string& key) const;
    void ShowSelectedDirectory();
    void StartNewDirectory();
    void CreateRemoteDirectory(const std::string& Name);
    void DirCreateCancel();
    void DeleteRemoteDirectory();
    void DeleteRemoteFile();
    void DeleteAllRemoteFiles();
    void CopyOneFile();

    // Hosts and logons.
    void FillHostList(int CgiList);
    void NewSetUpLogonInfo();
    void SaveLogonInfo();
    void ShowHostEntry();
    void CmbHostNames_Click();
    void optHTTPserver_Click();
    void optCGIServer_Click();
    void chkCgiPlacement_Click();
    void cmdNewHost_Click();
    void cmdEditHostName_Click();
    // True once the host's name is stored (added or renamed).
    bool cmdUpdateHost_Click();
    void cmdCanHost_Click();
    void cmdDeleteHost_Click();
    void cmdSaveLogon_Click();

    // Upload commands.
    void cmdCopyAll_Click();
    void cmdCopyKwdSearch_Click();
    void cmdCopyMasterJava_Click();
    void cmdCopyMasterSearch_Click();
    bool SetCopyDirectory(const std::string& P, const std::string& Nm, std::int32_t H);
    void CopyKeywordSearchFiles(const std::string& Nm, const std::string& L);
    void CopyCatalogueToSite(const std::string& Src);
    void CopyMasterCatalogueToSite();

    // Handlers.
    void CmdExit_Click();
    void cmdFTPDownHelp_Click();
    void OptFileCopies_Click();
    void OptGetDirs_Click();
    void cmdCancelCopy_Click();
    void cmdClear_Click();
    void cmdCgiDir_Click();
    void cmdCatDir_Click();
    void cmdSetUp_Click();
    void TreeView1_Expand(QTreeWidgetItem* node);
    void TreeView1_Collapse(QTreeWidgetItem* node);
    void TreeView1_AfterLabelEdit(const std::string& NewString);

    // Controls (objectName = member name).
    QFrame* GrpTitle = nullptr;
    QLabel* lblTitle = nullptr;
    QToolButton* CmdExit = nullptr;
    QToolButton* cmdFTPDownHelp = nullptr;
    QFrame* grp0HTTPAddress = nullptr;
    QRadioButton* optHTTPserver = nullptr;
    QRadioButton* optCGIServer = nullptr;
    QCheckBox* chkCgiPlacement = nullptr;
    QFrame* grp0HostLogon = nullptr;
    QComboBox* CmbHostNames = nullptr;
    QLineEdit* txtHost = nullptr;
    QLineEdit* txtLogonName = nullptr;
    QLineEdit* txtPwrd = nullptr;
    QCheckBox* chkSavePwd = nullptr;
    QPushButton* cmdSaveLogon = nullptr;
    QToolButton* cmdEditHostName = nullptr;
    QToolButton* cmdNewHost = nullptr;
    QToolButton* cmdUpdateHost = nullptr;
    QToolButton* cmdDeleteHost = nullptr;
    QToolButton* cmdCanHost = nullptr;
    QFrame* grp0Connect = nullptr;
    QPushButton* cmdConnect = nullptr;
    QPushButton* cmdDisconnect = nullptr;
    QPushButton* cmdClear = nullptr;
    QFrame* grp0ServerDirsFiles = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QListWidget* lstfiles = nullptr;
    QPushButton* cmdNewDirectory = nullptr;
    QPushButton* cmdDelDir = nullptr;
    QPushButton* cmdDelFile = nullptr;
    QPushButton* cmdDelAll = nullptr;
    QCheckBox* chkFileOnSite = nullptr;
    QFrame* SSPanel5 = nullptr;
    QRadioButton* OptGetDirs = nullptr;
    QRadioButton* OptFileCopies = nullptr;
    QFrame* grpCatalogueCopy = nullptr;
    QLabel* lblFileCopy = nullptr;
    // The bytes sent of the file being sent.
    QProgressBar* prgFileCopy = nullptr;
    QPushButton* cmdCopyAFile = nullptr;
    QPushButton* cmdCopyAll = nullptr;
    QPushButton* cmdCancelCopy = nullptr;
    QPushButton* cmdCopyKwdSearch = nullptr;
    QPushButton* cmdCopyMasterJava = nullptr;
    QPushButton* cmdCopyMasterSearch = nullptr;
    QFrame* grpGetDirs = nullptr;
    QLabel* lblCgiDir = nullptr;
    QPushButton* cmdCgiDir = nullptr;
    QLabel* lblCatDir = nullptr;
    QPushButton* cmdCatDir = nullptr;
    QPushButton* cmdSetUp = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void Form_Activate();
    // Closes the window asked to close during a run, once no call waits.
    void closeOnceIdle();
    // The chosen host: CgiSiteID while the CGI option is selected.
    std::int32_t chosenHost() const { return CGISite ? CgiSiteID : HtpSiteID; }
    // Back from the entry box to the list (as Cancel does, without Click).
    void leaveHostEntry();
    bool renameChosenHost(const std::string& name);
    // Selects the list entry of a host id (none when no entry has it) and
    // runs the list's Click; true when an entry was selected.
    bool selectHost(std::int32_t hostId);
    // The selected remote path P ("/" added), or nothing without a node.
    std::optional<std::string> selectedRemotePath() const;
    // After a run: the node made current again and read anew.
    void refreshSelectedNode(const std::string& path);
    // Runs the engine over the connection with this window as its host. One
    // engine serves a command from its reset to its end, since it holds the
    // run's copy history; a RunScope ends it when the outermost upload
    // command returns.
    class EngineLink;
    struct EngineLinkEnd {
        void operator()(EngineLink* link) const;
    };
    struct RunScope;
    EngineLink& engineLink();
    std::unique_ptr<EngineLink, EngineLinkEnd> run_;
    void setLabelColour(bool lost);
    // The run's end in the progress label: `head`, then what the run did
    // with its files (when a run engine holds a tally).
    void endRunLabel(const std::string& head);
    // The words endRunLabel gave last: what the last run did.
    std::string runSummary_;
    // The run's place ("file 3 of 22") under the progress label's text.
    std::string place_;
    // Runs a refused command's report, or ConnectionLost for any other
    // failure. Returns false when the command failed.
    template <class F>
    bool ftpCommand(const char* failureText, F&& call);
    void removeWorkNode();
    // Empties a node and reads its directory again (the current directory);
    // a lost connection is reported.
    void rereadNode(QTreeWidgetItem* node);

    core::ActivationTracker* activation_ = nullptr;
    bool Activating = false;
    bool KeepOnActivate = false;
    bool FillingHostList = false;
    bool NewHostMode = false;
    std::vector<std::int32_t> HostSiteSplits;
    bool busy_ = false;
    bool closeWhenIdle_ = false;
};

}  // namespace orv::upload
