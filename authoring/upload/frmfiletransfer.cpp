/*
 * Runs the window that logs on to an FTP host, shows its directories as a tree and copies, creates
 * or deletes files there. Install fills the form's fields before Show, and the activation that
 * follows resets the panel and ends a held session. ConnectToHost puts the session in
 * FtpConnection; server commands then wait on offThread, and a failure other than a refusal ends
 * in ConnectionLost, which discards session and tree together. Listings come from the session's
 * current directory, so a handler changes directory first and rereads the node afterwards.
 * DirCreatePending with WorkNode, and busy_, mark a directory being named and a copy running, and
 * other handlers test them before acting.
 */
#include "authoring/upload/frmfiletransfer.h"

#include <exception>
#include <thread>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "authoring/base/textchecks.h"
#include "authoring/core/activation.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksave.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/forms.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/windowkit.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/organiser/pictures.h"
#include "authoring/organiser/treebranch.h"
#include "authoring/publishing/frmbuildhtml.h"
#include "authoring/upload/frmrangeselforcopy.h"
#include "authoring/upload/offthread.h"
#include "authoring/upload/remotepaths.h"
#include "authoring/upload/uploadengine.h"
#include "authoring/upload/uploadhosts.h"
#include "platform/dao/recordset.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::upload {

namespace {

using core::at;

constexpr int HelpTopic = 700000000;
// The key sits beside the visible text, so a node can be found again whatever its label says or
// however often a name occurs in the tree.
constexpr int KeyRole = Qt::UserRole;
constexpr int DesignWidth = 9000;
// In twips, like the positions in buildControls: the lowest panel, SSPanel5, starts at 5920 and is
// 3260 high, which gives 9180.
constexpr int DesignHeight = 9180;

// A null node gives an empty key, so callers can compare the result without a test of their own.
std::string keyOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString().toStdString() : std::string();
}

// The node's full path: the texts from the root down joined by "\".
std::string fullPathOf(const QTreeWidgetItem* node)
{
    // Built from the leaf upwards, each parent put in front. For "img" inside "docs" under the
    // root "/" the steps are "img", "docs\img" and "/\docs\img".
    std::string path;
    for (const QTreeWidgetItem* n = node; n; n = n->parent())
        path = n->text(0).toStdString() + (path.empty() ? "" : "\\" + path);
    return path;
}

// Searches depth first, the node itself before its children, and needs a node that is not null.
// The key's own structure is not used to shorten the search.
QTreeWidgetItem* findKey(QTreeWidgetItem* node, const std::string& key)
{
    if (keyOf(node) == key)
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (QTreeWidgetItem* found = findKey(node->child(i), key))
            return found;
    return nullptr;
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

// The order matters: buildControls must have made the widgets before the loading steps touch them,
// and the activation tracker comes last so that Form_Activate finds a complete window.
frmFileTransfer::frmFileTransfer() : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmFileTransfer");
    setWindowTitle("FTP File Transfer");
    buildControls();
    core::setFixedSizeTwips(*this, DesignWidth, DesignHeight);
    core::centreOnScreen(*this);

    // Loading.
    KeepOnActivate = false;
    cmdCopyMasterSearch->hide();
    cmdCopyMasterJava->hide();
    // With the two master buttons hidden, the remaining two are stretched over both columns: 4300
    // + a gap of 160 + 4300 = 8760.
    core::placeTwips(*cmdCopyKwdSearch, QRect(120, 1870, 8760, 375));
    core::placeTwips(*cmdCancelCopy, QRect(120, 2320, 8760, 375));
    OptFileCopies->setChecked(true);
    // The radio button is wired to clicked, which setChecked does not raise, so the handler has to
    // be called by hand to bring the panels in line.
    OptFileCopies_Click();
    grpGetDirs->hide();
    HtpSiteID = 0;
    CgiSiteID = 0;
    txtHost->clear();
    txtLogonName->clear();
    txtPwrd->clear();
    CGISite = false;
    txtHost->hide();
    cmdUpdateHost->hide();
    cmdCanHost->hide();
    cmdDeleteHost->hide();
    cmdEditHostName->setEnabled(false);
    FillHostList(0);

    activation_ = new core::ActivationTracker(*this, [this] { Form_Activate(); });
}

frmFileTransfer::~frmFileTransfer() = default;

// Registers the opener that the main window's side calls. The callback copies the caller, the
// database and the set's details from there on every opening, so values from the last use do not
// linger.
void frmFileTransfer::Install()
{
    mainwindow::frmFileTransfer::Install([] {
        auto& w = core::Form<frmFileTransfer>();
        w.Caller = mainwindow::frmFileTransfer::Caller();
        w.theDb = mainwindow::frmFileTransfer::theDb();
        w.PubSetId = mainwindow::frmFileTransfer::PubSetId();
        w.SelectionSetName = mainwindow::frmFileTransfer::SelectionSetName();
        // All fields are set before Show, because the activation it causes reads CatDataSourceDir
        // and SelectionSetName for the title.
        w.CatDataSourceDir = mainwindow::frmFileTransfer::CatDataSourceDir();
        w.Show();
    });
}

// Works for a window that is already open too: show changes nothing then, while raise and
// activateWindow bring it to the front.
void frmFileTransfer::Show()
{
    show();
    raise();
    activateWindow();
}

// Creates the panels from top to bottom and then connects the signals. The members point at
// widgets owned by their Qt parents, so nothing here is deleted by hand.
void frmFileTransfer::buildControls()
{
    using organiser::pictureButton;
    auto radio = [](QWidget* parent, const char* name, const char* caption) {
        return core::named(new QRadioButton(QString::fromUtf8(caption), parent), name);
    };
    auto check = [](QWidget* parent, const char* name, const char* caption, const char* tip = nullptr) {
        return core::named(new QCheckBox(QString::fromUtf8(caption), parent), name, tip);
    };

    GrpTitle = at(core::panel(this, "GrpTitle"), 0, 0, 9000, 500);
    CmdExit = at(pictureButton(GrpTitle, "CmdExit", QStyle::SP_ArrowBack, "back"), 60, 60, 375, 375);
    lblTitle = at(core::label(GrpTitle, "lblTitle", "FTP Transfer"), 600, 100, 7700, 300);
    cmdFTPDownHelp = at(pictureButton(GrpTitle, "cmdFTPDownHelp", QStyle::SP_DialogHelpButton, "help about this panel"),
                        8520, 60, 375, 375);

    grp0HTTPAddress = at(core::panel(this, "grp0HTTPAddress"), 0, 520, 3300, 1500);
    optHTTPserver = at(radio(grp0HTTPAddress, "optHTTPserver", "HTTP Server Address"), 120, 120, 3000, 300);
    optCGIServer = at(radio(grp0HTTPAddress, "optCGIServer", "CGI Server Address"), 120, 480, 3000, 300);
    chkCgiPlacement = at(check(grp0HTTPAddress, "chkCgiPlacement", "Site Uses Seperate        CGI Server "), 120, 900,
                         3100, 300);

    grp0HostLogon = at(core::panel(this, "grp0HostLogon"), 3320, 520, 5680, 1500);
    at(core::label(grp0HostLogon, "lblHost", "Host"), 120, 150, 1150, 300);
    at(core::label(grp0HostLogon, "lblLogonName", "Logon Name"), 120, 560, 1150, 300);
    at(core::label(grp0HostLogon, "lblPassword", "Password"), 120, 970, 1150, 300);
    CmbHostNames = at(core::named(new QComboBox(grp0HostLogon), "CmbHostNames"), 1300, 120, 2500, 360);
    // Lies exactly over CmbHostNames. The box is hidden while a host is merely chosen, yet its
    // text is what ConnectToHost takes as the host.
    txtHost = at(core::box(grp0HostLogon, "txtHost"), 1300, 120, 2500, 360);
    txtLogonName = at(core::box(grp0HostLogon, "txtLogonName"), 1300, 530, 2500, 360);
    txtPwrd = at(core::box(grp0HostLogon, "txtPwrd"), 1300, 940, 2500, 360);
    chkSavePwd = at(check(grp0HostLogon, "chkSavePwd", "Save Password"), 3900, 120, 1700, 300);
    cmdSaveLogon = at(core::button(grp0HostLogon, "cmdSaveLogon", "Save Settings"), 3900, 500, 1700, 375);
    cmdEditHostName = at(pictureButton(grp0HostLogon, "cmdEditHostName", QStyle::SP_FileDialogDetailedView,
                                       "edit the host name"), 3900, 960, 330, 330);
    cmdNewHost = at(pictureButton(grp0HostLogon, "cmdNewHost", QStyle::SP_FileDialogNewFolder, "add a new host"),
                    4240, 960, 330, 330);
    cmdUpdateHost = at(pictureButton(grp0HostLogon, "cmdUpdateHost", QStyle::SP_DialogSaveButton, "save the host"),
                       4580, 960, 330, 330);
    cmdDeleteHost = at(pictureButton(grp0HostLogon, "cmdDeleteHost", QStyle::SP_TrashIcon, "delete the host"), 4920,
                       960, 330, 330);
    cmdCanHost = at(pictureButton(grp0HostLogon, "cmdCanHost", QStyle::SP_DialogCancelButton, "cancel"), 5260, 960,
                    330, 330);

    grp0Connect = at(core::panel(this, "grp0Connect"), 0, 2040, 9000, 540);
    cmdConnect = at(core::button(grp0Connect, "cmdConnect", "Connect"), 120, 80, 1500, 375);
    cmdDisconnect = at(core::button(grp0Connect, "cmdDisconnect", "Disconnect"), 1740, 80, 1500, 375);
    cmdClear = at(core::button(grp0Connect, "cmdClear", "Clear Copy History",
                               "clear the database record of what you have already copied to your site"),
                  3360, 80, 2400, 375);

    grp0ServerDirsFiles = at(core::panel(this, "grp0ServerDirsFiles"), 0, 2600, 9000, 3300);
    TreeView1 = at(core::named(new QTreeWidget(grp0ServerDirsFiles), "TreeView1", "click on node to expand"), 120,
                   120, 4300, 2600);
    TreeView1->setHeaderHidden(true);
    // No click or key starts an edit; a label becomes editable only through editItem, which is
    // called for WorkNode while a new directory is being named.
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstfiles = at(core::list(grp0ServerDirsFiles, "lstfiles"), 4500, 120, 4380, 2600);
    cmdNewDirectory = at(core::button(grp0ServerDirsFiles, "cmdNewDirectory", "New Directory"), 120, 2820, 1650, 375);
    cmdDelDir = at(core::button(grp0ServerDirsFiles, "cmdDelDir", "Delete Directory"), 1850, 2820, 1650, 375);
    cmdDelFile = at(core::button(grp0ServerDirsFiles, "cmdDelFile", "Delete File"), 3580, 2820, 1500, 375);
    cmdDelAll = at(core::button(grp0ServerDirsFiles, "cmdDelAll", "Delete All Files"), 5160, 2820, 1650, 375);
    chkFileOnSite = at(check(grp0ServerDirsFiles, "chkFileOnSite", "Check Files On Site",
                             "check files on site against files you are uploading"),
                       6900, 2850, 2000, 300);

    SSPanel5 = at(core::panel(this, "SSPanel5"), 0, 5920, 9000, 3260);
    grpCatalogueCopy = at(core::panel(SSPanel5, "grpCatalogueCopy"), 0, 0, 9000, 2780);
    // Room for the end of a run and what it did (several lines).
    lblFileCopy = at(core::label(grpCatalogueCopy, "lblFileCopy", "", "copy progress"), 120, 80, 8760, 900);
    lblFileCopy->setFrameShape(QFrame::Box);
    lblFileCopy->setAlignment(Qt::AlignCenter);
    lblFileCopy->setWordWrap(true);
    // Without this the label would not paint its background, and the red that setLabelColour sets
    // for a lost connection would stay unseen.
    lblFileCopy->setAutoFillBackground(true);
    QFont italic = lblFileCopy->font();
    italic.setItalic(true);
    lblFileCopy->setFont(italic);
    prgFileCopy = at(core::named(new QProgressBar(grpCatalogueCopy), "prgFileCopy", "bytes sent of the current file"),
                     120, 1040, 8760, 300);
    prgFileCopy->setRange(0, 10000);
    prgFileCopy->setValue(0);
    prgFileCopy->setFormat(QString());
    prgFileCopy->setAlignment(Qt::AlignCenter);
    cmdCopyAFile = at(core::button(grpCatalogueCopy, "cmdCopyAFile", "Copy File",
                                   "copy a file to current web site directory"),
                      120, 1420, 4300, 375);
    cmdCopyAll = at(core::button(grpCatalogueCopy, "cmdCopyAll", "Upload / Update All"), 4580, 1420, 4300, 375);
    cmdCopyKwdSearch = at(core::button(grpCatalogueCopy, "cmdCopyKwdSearch", "Copy Keyword Search Files"), 120, 1870,
                          4300, 375);
    cmdCopyMasterJava = at(core::button(grpCatalogueCopy, "cmdCopyMasterJava", "Copy Master Catalogue"), 4580, 1870,
                           4300, 375);
    cmdCancelCopy = at(core::button(grpCatalogueCopy, "cmdCancelCopy", "Cancel copy after current file"), 120, 2320,
                       4300, 375);
    cmdCopyMasterSearch = at(core::button(grpCatalogueCopy, "cmdCopyMasterSearch", "Copy Master Search Files"), 4580,
                             2320, 4300, 375);

    grpGetDirs = at(core::panel(SSPanel5, "grpGetDirs"), 0, 0, 9000, 2780);
    at(core::label(grpGetDirs, "lblSelectCgi", "Select CGI dir"), 120, 60, 3000, 300);
    lblCgiDir = at(core::label(grpGetDirs, "lblCgiDir"), 120, 380, 7300, 360);
    lblCgiDir->setFrameShape(QFrame::Box);
    cmdCgiDir = at(core::button(grpGetDirs, "cmdCgiDir", "..."), 7500, 380, 700, 360);
    at(core::label(grpGetDirs, "lblSelectCat", "Select Search Database dir"), 120, 800, 3000, 300);
    lblCatDir = at(core::label(grpGetDirs, "lblCatDir"), 120, 1120, 7300, 360);
    lblCatDir->setFrameShape(QFrame::Box);
    cmdCatDir = at(core::button(grpGetDirs, "cmdCatDir", "..."), 7500, 1120, 700, 360);
    cmdSetUp = at(core::button(grpGetDirs, "cmdSetUp", "Set Up Directory Params on Web page"), 120, 1510, 4300, 375);

    OptGetDirs = at(radio(SSPanel5, "OptGetDirs", "Web Page Params"), 120, 2820, 2300, 375);
    OptFileCopies = at(radio(SSPanel5, "OptFileCopies", "File Copy Options"), 2500, 2820, 2300, 375);

    connect(CmdExit, &QToolButton::clicked, this, &frmFileTransfer::CmdExit_Click);
    connect(cmdFTPDownHelp, &QToolButton::clicked, this, &frmFileTransfer::cmdFTPDownHelp_Click);
    connect(OptFileCopies, &QRadioButton::clicked, this, &frmFileTransfer::OptFileCopies_Click);
    connect(OptGetDirs, &QRadioButton::clicked, this, &frmFileTransfer::OptGetDirs_Click);
    connect(cmdCancelCopy, &QPushButton::clicked, this, &frmFileTransfer::cmdCancelCopy_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmFileTransfer::cmdClear_Click);
    connect(cmdConnect, &QPushButton::clicked, this, &frmFileTransfer::ConnectToHost);
    connect(cmdDisconnect, &QPushButton::clicked, this, &frmFileTransfer::CloseConnection);
    // While a new directory waits for its name these commands ask whether
    // to cancel it instead.
    auto unlessPending = [this](void (frmFileTransfer::*command)()) {
        // Wraps a command so that pending state is looked at when the button is clicked, not when
        // it is connected. After the question the command itself does not run, whichever answer is
        // given; the user clicks again.
        return [this, command] {
            if (DirCreatePending)
                DirCreateCancel();
            else
                (this->*command)();
        };
    };
    connect(cmdNewDirectory, &QPushButton::clicked, this, unlessPending(&frmFileTransfer::StartNewDirectory));
    connect(cmdDelDir, &QPushButton::clicked, this, unlessPending(&frmFileTransfer::DeleteRemoteDirectory));
    connect(cmdDelFile, &QPushButton::clicked, this, unlessPending(&frmFileTransfer::DeleteRemoteFile));
    connect(cmdDelAll, &QPushButton::clicked, this, unlessPending(&frmFileTransfer::DeleteAllRemoteFiles));
    connect(cmdCopyAFile, &QPushButton::clicked, this, &frmFileTransfer::CopyOneFile);
    connect(cmdCgiDir, &QPushButton::clicked, this, &frmFileTransfer::cmdCgiDir_Click);
    connect(cmdCatDir, &QPushButton::clicked, this, &frmFileTransfer::cmdCatDir_Click);
    connect(cmdSetUp, &QPushButton::clicked, this, &frmFileTransfer::cmdSetUp_Click);
    connect(TreeView1, &QTreeWidget::itemExpanded, this, &frmFileTransfer::TreeView1_Expand);
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, &frmFileTransfer::TreeView1_Collapse);
    connect(TreeView1, &QTreeWidget::itemPressed, this, [this] {
        // Qt raises no click for the collapse arrow, so only a click that
        // belongs to the collapse itself is ever skipped.
        SkipTreeClick = false;
        // Pressing any other node while a name is being typed counts as leaving the edit. WorkNode
        // is excepted, so a press in the new row itself asks nothing.
        if (DirCreatePending && TreeView1->currentItem() != WorkNode)
            DirCreateCancel();
    });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { ShowSelectedDirectory(); });
    // The delegate commits the text before it closes the editor, so WorkNode already carries the
    // typed name here. An edit left with Escape commits nothing, and a first one therefore arrives
    // as an empty name.
    connect(TreeView1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (DirCreatePending && WorkNode)
            TreeView1_AfterLabelEdit(text::toLower(WorkNode->text(0).toStdString()));
    });
    // These boxes are watched by eventFilter: moving the focus into one of them also means leaving
    // a directory name unfinished.
    for (QLineEdit* box : {txtHost, txtLogonName, txtPwrd})
        box->installEventFilter(this);
    txtPwrd->setEchoMode(QLineEdit::Password);

    // Hosts and logons. The list's Click is the user's choice; the program
    // runs it itself where it selects an entry.
    connect(CmbHostNames, qOverload<int>(&QComboBox::activated), this, [this] { CmbHostNames_Click(); });
    // Unlike clicked, toggled also fires for setChecked, so the selection made in Form_Activate
    // gets here as well. A switch between the two buttons toggles both, one off and one on; the
    // test lets just the newly chosen side run.
    connect(optHTTPserver, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optHTTPserver_Click();
    });
    connect(optCGIServer, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optCGIServer_Click();
    });
    connect(chkCgiPlacement, &QCheckBox::toggled, this, [this] { chkCgiPlacement_Click(); });
    connect(cmdNewHost, &QToolButton::clicked, this, &frmFileTransfer::cmdNewHost_Click);
    connect(cmdEditHostName, &QToolButton::clicked, this, &frmFileTransfer::cmdEditHostName_Click);
    connect(cmdUpdateHost, &QToolButton::clicked, this, &frmFileTransfer::cmdUpdateHost_Click);
    connect(cmdCanHost, &QToolButton::clicked, this, &frmFileTransfer::cmdCanHost_Click);
    connect(cmdDeleteHost, &QToolButton::clicked, this, &frmFileTransfer::cmdDeleteHost_Click);
    connect(cmdSaveLogon, &QPushButton::clicked, this, &frmFileTransfer::cmdSaveLogon_Click);
    connect(cmdCopyAll, &QPushButton::clicked, this, &frmFileTransfer::cmdCopyAll_Click);
    connect(cmdCopyKwdSearch, &QPushButton::clicked, this, &frmFileTransfer::cmdCopyKwdSearch_Click);
    connect(cmdCopyMasterJava, &QPushButton::clicked, this, &frmFileTransfer::cmdCopyMasterJava_Click);
    connect(cmdCopyMasterSearch, &QPushButton::clicked, this, &frmFileTransfer::cmdCopyMasterSearch_Click);
}

bool frmFileTransfer::eventFilter(QObject* watched, QEvent* event)
{
    // The question is put off to the next turn of the event loop, so that the focus change is
    // finished before a modal box opens. Pending state is tested again there because the edit may
    // have ended in between. The event itself passes on.
    if (event->type() == QEvent::FocusIn && DirCreatePending)
        QTimer::singleShot(0, this, [this] {
            if (DirCreatePending)
                DirCreateCancel();
        });
    return QWidget::eventFilter(watched, event);
}

// ---- the window -------------------------------------------------------------

void frmFileTransfer::Form_Activate()
{
    // Good for one activation. cmdSetUp_Click sets it before its modal window, whose closing
    // activates this one again; without it InitTransferPanel would close the session and empty the
    // directory labels the user has just filled.
    if (KeepOnActivate) {
        KeepOnActivate = false;
        return;
    }
    // An activation while a call to the server waits, or a copy runs, resets
    // nothing: the call is using the session (the window manager may hand
    // the window its activation a while after the showing).
    if (busy_ || OffThreadWaits() > 0)
        return;
    lblTitle->setText(CatDataSourceDir.empty() ? QString("FTP Transfer")
                                               : "FTP Transfer" + q(" Publishing set " + SelectionSetName));
    setWindowTitle(q(core::appState().CurrentCatalogue.CatName));
    // Ends any session and resets the tree, so an ordinary return to this window starts out
    // disconnected.
    InitTransferPanel();
    // Up while setChecked may run optHTTPserver_Click through the toggled signal, so that a
    // selection made by the program can be told from the user's.
    Activating = true;
    ManuDb = true;
    optHTTPserver->setChecked(true);
    CGISite = false;
    Activating = false;
    FillingHostList = true;
    // Ticking and then unticking makes the toggled signal fire whatever the state was: twice from
    // unticked, once from ticked. The box ends unticked in both cases, and FillingHostList is up
    // for the handler meanwhile.
    chkCgiPlacement->setChecked(true);
    chkCgiPlacement->setChecked(false);
    FillingHostList = false;
    lblCgiDir->clear();
    lblCatDir->clear();
    txtLogonName->clear();
    txtPwrd->clear();
    FillHostList(0);
    // "Save Password" follows the password box as the activation leaves it:
    // ticked only for a saved password now shown, never for the one the
    // last use of the window left behind (the box was emptied above).
    chkSavePwd->setChecked(!txtPwrd->text().isEmpty());
}

void frmFileTransfer::CmdExit_Click()
{
    // An unfinished directory name takes precedence. The window stays open after the question,
    // even when the answer is to cancel the name; leaving takes another click.
    if (DirCreatePending) {
        DirCreateCancel();
        return;
    }
    // A host's name typed and not saved is asked about first.
    if (!core::CheckSaveAll({{"Create new ftp host", [this] { return !cmdUpdateHost->isHidden(); },
                              [this] { return cmdUpdateHost_Click(); }, [this] { cmdCanHost_Click(); }}}))
        return;
    if (FtpConnection)
        FtpConnection->close();
    FtpConnection.reset();
    core::Form<frmRangeSelForCopy>().cmbRangesel[0]->clear();
    // The window is hidden and not destroyed, so its fields outlive the visit; Form_Activate
    // resets them at the next showing.
    hide();
    if (Caller) {
        Caller->show();
        Caller->raise();
        Caller->activateWindow();
    }
}

void frmFileTransfer::closeEvent(QCloseEvent* event)
{
    // At program end nothing may hold the window open, so it closes without questions, even during
    // a run.
    if (core::globals().ProgramEnding) {
        event->accept();
        return;
    }
    // The close event is refused in every other case. Leaving goes through CmdExit_Click, which
    // hides the window after its own checks.
    event->ignore();
    if (busy_) {
        // The run still uses the connection, and a file broken off midway
        // would leave the server with part of it: the run may stop after
        // the current file, and the window closes then.
        if (closeWhenIdle_) {
            ui::msgBox("The copy stops after the current file; the window closes then.", ui::mb::Information,
                       "Copy to website");
            return;
        }
        const std::string place = place_.empty() ? std::string() : " (" + place_ + ")";
        if (ui::msgBox("A copy to the server is running" + place +
                           ".\r\nThe window can close only between two files, so that no file is left half "
                           "sent.\r\n\r\nStop the copy after the current file and close the window?",
                       ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2, "Copy to website") != ui::Answer::Yes)
            return;
        // Raises the same flag as the cancel button. closeWhenIdle_ is picked up by
        // SetIdleControls once the run has ended, and a second attempt to close before that gets
        // just the message above.
        cmdCancelCopy_Click();
        closeWhenIdle_ = true;
        return;
    }
    CmdExit_Click();
}

void frmFileTransfer::cmdFTPDownHelp_Click()
{
    core::ShowHelpTopic(HelpTopic);
}

// Also called directly by the constructor and CloseConnection, because they tick the button from
// code and that raises no click.
void frmFileTransfer::OptFileCopies_Click()
{
    grpGetDirs->hide();
    grpCatalogueCopy->show();
    chkFileOnSite->show();
}

void frmFileTransfer::OptGetDirs_Click()
{
    // The web page panel lies over the copy panel.
    grpGetDirs->show();
    grpCatalogueCopy->hide();
    chkFileOnSite->hide();
}

void frmFileTransfer::cmdCancelCopy_Click()
{
    // CancelCopy gives access to a shared flag, so setting it stops nothing at once; a run in
    // progress has to look at it. SetBusyControls lowers it again for the next run.
    CancelCopy() = true;
    // Taken: the button says so until the run is idle.
    cmdCancelCopy->setText("Cancel taken: the copy stops after the current file");
    cmdCancelCopy->setEnabled(false);
}

// Reads a summary of the copy history and then drops the whole table, for all server folders and
// not just the one shown. The directory rows in tblDirPathXPubset stay.
void frmFileTransfer::cmdClear_Click()
{
    // What the history holds, by server folder, is read first: the words
    // tell what was forgotten.
    std::string cleared;
    try {
        // One row per FileGroup with its number of files. The inner query looks up the folder by
        // DirID; MIN reduces several matching rows to one value, and a group without a directory
        // row gives null.
        dao::Recordset rs = theDb.openRecordset(
            "SELECT h.FileGroup AS G, COUNT(*) AS N, (SELECT MIN(d.FTPDir) FROM tblDirPathXPubset d "
            "WHERE d.DirID = h.FileGroup) AS D FROM tblCopiedFileDates h GROUP BY h.FileGroup ORDER BY h.FileGroup",
            {}, dao::RecordsetType::ForwardOnly);
        for (; !rs.eof(); rs.moveNext()) {
            const std::int64_t n = rs.field("N").toInt64();
            const dao::Value dir = rs.field("D");
            // Two groups, one of 3 files in /docs and one of a single file without a directory
            // row, read "3 files sent to /docs; 1 file sent to a server folder no longer
            // recorded".
            cleared += (cleared.empty() ? "" : "; ") + std::to_string(n) + (n == 1 ? " file" : " files") +
                       " sent to " + (dir.isNull() ? "a server folder no longer recorded" : dir.toText());
        }
        // The reading is finished before the table is dropped, so that no open recordset still
        // stands on it.
        rs.close();
    } catch (const std::exception&) {
        // No history table (or an unreadable one): nothing is told.
    }
    try {
        theDb.execute("DROP Table tblCopiedFileDates");
    } catch (const std::exception&) {
        // A missing table included: nothing to clear.
        return;
    }
    setLabelColour(false);
    lblFileCopy->setText(cleared.empty()
                             ? QString("Copy history cleared: it held no files.")
                             : q("Copy history cleared: " + cleared +
                                 ".\nThe next upload sends every file again."));
}

// ---- connection -------------------------------------------------------------

void frmFileTransfer::setLabelColour(bool lost)
{
    // The palette's Window colour is what the label fills its background with. The normal state
    // takes the form's own button colour, so it follows the system theme.
    QPalette p = lblFileCopy->palette();
    p.setColor(QPalette::Window, lost ? QColor(255, 0, 0) : palette().color(QPalette::Button));
    lblFileCopy->setPalette(p);
}

void frmFileTransfer::InitTransferPanel()
{
    // A session still held is closed, not dropped.
    if (FtpConnection)
        FtpConnection->close();
    FtpConnection.reset();
    txtPwrd->setEchoMode(QLineEdit::Password);
    chkSavePwd->setChecked(false);
    chkSavePwd->setChecked(!txtPwrd->text().isEmpty());
    lblFileCopy->clear();
    setLabelColour(false);
    // Besides the session this resets the tree to its root and puts the buttons into their
    // disconnected state.
    CloseConnection();
}

// Logs on with the details in the boxes, asking about an unknown certificate where needed, then
// lists the logon directory under the root and enables the commands. Any earlier session is closed
// first, and a failed logon leaves FtpConnection empty.
void frmFileTransfer::ConnectToHost()
{
    if (DirCreatePending) {
        DirCreateCancel();
        return;
    }
    setLabelColour(false);
    lblFileCopy->clear();
    // Copied out of the widgets here, because the logon runs off the thread that Qt allows to
    // touch them.
    const std::string host = txtHost->text().toStdString();
    const std::string user = txtLogonName->text().toStdString();
    const std::string password = txtPwrd->text().toStdString();
    if (host.empty() || user.empty() || password.empty()) {
        ui::msgBox("Fill Connection Details Before Connecting");
        return;
    }
    if (FtpConnection)
        FtpConnection->close();
    // A certificate the system does not trust is shown to the author, who
    // may trust it for the host; the logon is then made again with its
    // fingerprint. Nothing but AUTH TLS has gone to the host before that.
    std::string trusted = TrustedCertificate(host);
    // The directory the logon reports. It can be empty although the logon succeeded, which is why
    // success is signalled by the break and not by this value.
    std::optional<std::string> entry;
    // One pass is the usual case. A further pass happens only after the user accepts a
    // certificate, with a new session and the accepted fingerprint; a different certificate on
    // that pass would raise the question again.
    for (;;) {
        ftp::Options options = FtpOptions;
        // A host that once took a TLS logon never gets the password in clear.
        options.requireTls = options.requireTls || HostUsesTls(host);
        options.trustedCertificate = trusted;
        FtpConnection = std::make_unique<ftp::FtpSession>(options);
        ftp::FtpSession& session = *FtpConnection;
        try {
            entry = offThread([&] { return session.connect(host, user, password); });
            break;
        } catch (const ftp::Error& e) {
            // The server's reply to the logon, before the session goes.
            const ftp::Response reply = session.lastResponse();
            FtpConnection.reset();
            const auto* untrusted = dynamic_cast<const ftp::UntrustedCertificate*>(&e);
            // The last argument tells the question whether a fingerprint was already held for this
            // host, that is, whether the certificate differs from an accepted one. No is the
            // default button.
            if (untrusted && ui::msgBox(UntrustedCertificateQuestion(host, untrusted->certificate(), !trusted.empty()),
                                        ui::mb::YesNo | ui::mb::Exclamation | ui::mb::DefaultButton2,
                                        UntrustedCertificateTitle) == ui::Answer::Yes) {
                trusted = untrusted->certificate().sha256;
                TrustCertificate(host, trusted);
                continue;
            }
            for (QWidget* w : std::initializer_list<QWidget*>{cmdNewDirectory, cmdDelDir, cmdDelFile, cmdCopyAll,
                                                              cmdDelAll, TreeView1, cmdCopyAFile, cmdCopyKwdSearch,
                                                              cmdCopyMasterSearch, cmdCopyMasterJava})
                w->setEnabled(false);
            // A declined certificate needs no further message.
            if (untrusted)
                return;
            // The two secure-logon failures come before the general one because their messages
            // assure the user that the password was not sent; the general text shows the server's
            // reply instead.
            if (dynamic_cast<const ftp::OnlyNewerTls*>(&e))
                ui::msgBox("Logon Failed\r\n" + host +
                               " accepts only TLS 1.3 for a secure logon, which uploads here do not use "
                               "(they use TLS 1.2).\r\n"
                               "The password was not sent.",
                           ui::mb::Critical);
            else if (e.number() == ftp::SecureChannelRefused)
                ui::msgBox("Logon Failed\r\n" + host +
                               " has taken a secure (TLS) logon before and now refuses one.\r\n"
                               "The password was not sent.",
                           ui::mb::Critical);
            else
                ui::msgBox(LogonFailedText(host, options.port, options.connectTimeoutSeconds, e, reply));
            return;
        }
    }
    ftp::FtpSession& session = *FtpConnection;
    // One secured logon is enough: HostUsesTls then makes requireTls true for this host on later
    // logons, whatever FtpOptions says.
    if (session.secured())
        RememberTlsHost(host);
    try {
        QTreeWidgetItem* root = NodeOfKey("r");
        organiser::RemoveTreeBranch(*TreeView1, root, false);
        // Directly after the logon the session stands in its starting directory, so this listing
        // belongs under the root. A refused listing is absorbed inside and leaves the root empty;
        // what arrives in the catch is a broken connection.
        ReadRemoteDirectory("r");
    } catch (const ftp::Error&) {
        ConnectionLost();
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{cmdNewDirectory, cmdDelDir, cmdDelFile, cmdCopyAll, cmdDelAll,
                                                      TreeView1, cmdCopyAFile, cmdDisconnect})
        w->setEnabled(true);
    // On a site with a separate CGI server the search and master files belong to the CGI side. The
    // buttons stay off just when the site is split and the HTTP server is selected.
    if (!chkCgiPlacement->isChecked() || optCGIServer->isChecked())
        for (QWidget* w : std::initializer_list<QWidget*>{cmdCopyKwdSearch, cmdCopyMasterSearch, cmdCopyMasterJava})
            w->setEnabled(true);
    if (entry) {
        // RemotePathOfNode puts this directory in front of the tree's paths, so it must be known
        // before paths are worked out from nodes.
        RemoteRootDir = RemoteRootDirOf(*entry);
        CurrentInetPath = RemoteRootDir;
    } else {
        ui::msgBox("Failed to get current directory");
    }
}

// Brings the window into its disconnected state and can be called without a session. The label's
// text is left alone, so ConnectionLost can set its message beforehand.
void frmFileTransfer::CloseConnection()
{
    if (FtpConnection)
        FtpConnection->close();
    FtpConnection.reset();
    TreeView1->clear();
    lstfiles->clear();
    DirCreatePending = false;
    // Clearing the tree has deleted the pending row along with the rest, so the pointer must not
    // survive it.
    WorkNode = nullptr;
    SkipTreeClick = false;
    auto* root = new QTreeWidgetItem(TreeView1, QStringList(QStringLiteral("/")));
    // The keys of all directories read later start from this "r", and NodeOfKey("r") relies on the
    // root's being there from now on.
    root->setData(0, KeyRole, QStringLiteral("r"));
    cmdConnect->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdDisconnect, TreeView1, cmdNewDirectory, cmdDelDir, cmdDelFile,
                                                      cmdDelAll, cmdCopyAFile, cmdCopyAll, cmdCopyKwdSearch,
                                                      cmdCopyMasterSearch, cmdCopyMasterJava, cmdCancelCopy})
        w->setEnabled(false);
    cmdClear->setEnabled(true);
    chkFileOnSite->show();
    OptFileCopies->setChecked(true);
    OptFileCopies_Click();
}

void frmFileTransfer::ConnectionLost()
{
    setLabelColour(true);
    lblFileCopy->setText("The Connection to the host has been Lost");
    // Idle first, closed second: SetIdleControls enables the whole set of buttons, and
    // CloseConnection then disables those that need a session. The other way round they would stay
    // enabled with nothing to work on.
    SetIdleControls();
    CloseConnection();
}

void frmFileTransfer::SetBusyControls()
{
    // Lowered at the start, or a cancel left from an earlier run would stop the new one straight
    // away.
    CancelCopy() = false;
    busy_ = true;
    place_.clear();
    prgFileCopy->setValue(0);
    prgFileCopy->setFormat(QString());
    // The host choices are locked along with the commands, so the target cannot change under a
    // running copy. The cancel button is the one command switched on.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdConnect, cmdDisconnect, TreeView1, cmdNewDirectory, cmdDelDir,
                                                      cmdDelFile, cmdDelAll, cmdCopyAFile, cmdCopyAll, cmdCopyKwdSearch,
                                                      cmdCopyMasterSearch, cmdCopyMasterJava, cmdClear, cmdSaveLogon,
                                                      chkCgiPlacement, optCGIServer, optHTTPserver})
        w->setEnabled(false);
    cmdCancelCopy->setEnabled(true);
    CmdExit->hide();
    setCursor(Qt::BusyCursor);
}

// The counterpart of SetBusyControls; it enables the same widgets without asking whether a session
// exists. ConnectionLost corrects that afterwards.
void frmFileTransfer::SetIdleControls()
{
    for (QWidget* w : std::initializer_list<QWidget*>{cmdConnect, cmdDisconnect, TreeView1, cmdNewDirectory, cmdDelDir,
                                                      cmdDelFile, cmdDelAll, cmdCopyAFile, cmdCopyAll, cmdCopyKwdSearch,
                                                      cmdCopyMasterSearch, cmdCopyMasterJava, cmdClear, cmdSaveLogon,
                                                      chkCgiPlacement, optCGIServer, optHTTPserver})
        w->setEnabled(true);
    cmdCancelCopy->setEnabled(false);
    cmdCancelCopy->setText("Cancel copy after current file");
    CmdExit->show();
    setCursor(Qt::ArrowCursor);
    busy_ = false;
    place_.clear();
    if (closeWhenIdle_) {
        // Taken back before the timer starts, so one request closes the window once and does not
        // carry over to the next run.
        closeWhenIdle_ = false;
        // After the run's own handler has returned (and has put its end in
        // the label).
        QTimer::singleShot(0, this, [this] { closeOnceIdle(); });
    }
}

void frmFileTransfer::closeOnceIdle()
{
    // A call the command goes on to make keeps the window a little longer.
    if (busy_ || OffThreadWaits() > 0) {
        // Looks again every 50 ms, without blocking the event loop that the waiting call needs.
        QTimer::singleShot(50, this, [this] { closeOnceIdle(); });
        return;
    }
    // What was and was not sent is said before the window goes.
    const std::string said = lblFileCopy->text().toStdString();
    if (!said.empty())
        ui::msgBox("The window closes; the copy stopped.\r\n\r\n" + said, ui::mb::Information, "Copy to website");
    CmdExit_Click();
}

// ---- remote tree ------------------------------------------------------------

template <class F>
bool frmFileTransfer::ftpCommand(const char* failureText, F&& call)
{
    // Runs one server command and reports failures. On false the caller can tell two cases apart:
    // after a refusal FtpConnection is still there, after a loss it is empty, the tree has been
    // rebuilt and earlier node pointers and session references are dead.
    if (!FtpConnection) {
        ConnectionLost();
        return false;
    }
    try {
        offThread(std::forward<F>(call));
        return true;
    } catch (const ftp::Error& e) {
        // A page the command left missing on the server is named.
        const auto* aside = dynamic_cast<const ftp::TargetLeftAside*>(&e);
        const std::string missing = aside ? MissingFileText(aside->aside()) : std::string();
        // Refused means the server answered no and the session can go on. Any other number ends
        // the session, and so the last response is read on the refusal path alone.
        if (e.number() != ftp::Refused) {
            ConnectionLost();
            if (aside)
                ui::msgBox("The Connection to the host has been Lost" + missing);
            return false;
        }
        // A null failureText keeps a refusal silent, unless a file was left missing on the server,
        // which is reported in any case.
        if (failureText || aside)
            ui::msgBox(FailureText(failureText ? failureText : "", FtpConnection->lastResponse()) + missing);
        return false;
    }
}

// Replaces the node's children and the file list with a new listing. The session must already
// stand in the node's directory, because the listing takes the current one and not a path. After a
// loss the node itself is gone.
void frmFileTransfer::rereadNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // The node stays and only its children go; its key is needed on the next line.
    organiser::RemoveTreeBranch(*TreeView1, node, false);
    try {
        ReadRemoteDirectory(keyOf(node));
    } catch (const ftp::Error&) {
        ConnectionLost();
    }
}

QTreeWidgetItem* frmFileTransfer::NodeOfKey(const std::string& key) const
{
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = findKey(TreeView1->topLevelItem(i), key))
            return found;
    return nullptr;
}

std::string frmFileTransfer::RemotePathOfNode(QTreeWidgetItem* node) const
{
    return upload::RemotePathOfNode(RemoteRootDir, fullPathOf(node));
}

// True when the node and all its ancestors below the root have plain names. For "/", "docs", "img"
// it tests "img" and "docs" and stops at the root, whose "/" is not a name. The names come from
// the server, and an odd one could make the joined path lead elsewhere.
bool frmFileTransfer::isEnterable(QTreeWidgetItem* node) const
{
    // WorkNode is let through because its name is still empty or being typed.
    for (QTreeWidgetItem* n = node; n && n->parent(); n = n->parent())
        if (n != WorkNode && !ftp::isPlainName(n->text(0).toStdString()))
            return false;
    return node != nullptr;
}

// Lists the session's current directory: subdirectories become children of ParentKey's node,
// everything else goes into lstfiles. A refusal shows nothing; other failures are thrown for the
// caller to turn into ConnectionLost.
void frmFileTransfer::ReadRemoteDirectory(const std::string& ParentKey)
{
    lstfiles->clear();
    // Emptied before the server is asked, so that after a failure no old file list remains to be
    // acted on; the delete commands do nothing while this is empty.
    ListedDirectory.clear();
    if (!FtpConnection)
        throw ftp::Error(ftp::ConnectionLost, "not connected");
    ftp::FtpSession& session = *FtpConnection;
    std::vector<ftp::Entry> entries;
    try {
        entries = offThread([&] { return session.list(); });
    } catch (const ftp::Error& e) {
        if (e.number() == ftp::Refused)
            return;  // nothing listed
        throw;
    }
    // Remembers which server directory the file list belongs to. Deletions use this path, so they
    // follow the list the user sees and not the tree's selection.
    ListedDirectory = session.currentDirectory();
    // Looked up after the wait and by key, because the tree may have changed meanwhile. A node
    // that has gone ends the reading without an error.
    QTreeWidgetItem* parent = NodeOfKey(ParentKey);
    if (!parent)
        return;
    int n = 0;
    for (const ftp::Entry& entry : entries) {
        if (entry.isTreeDirectory()) {
            auto* child = new QTreeWidgetItem(parent, QStringList(q(entry.name)));
            // The number counts directories alone: the second one below "r.0" becomes "r.0.1",
            // even with files listed between. A reread numbers anew, so a key is good until its
            // parent is read again.
            child->setData(0, KeyRole, q(ParentKey + "." + std::to_string(n)));
            // Opening the parent runs TreeView1_Expand for it, which stops there because the
            // parent's first child is a real directory. The placeholders are added to the children
            // only after this loop.
            parent->setExpanded(true);
            ++n;
        } else {
            lstfiles->addItem(q(entry.name));
        }
    }
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        if (!isEnterable(child))
            continue;  // shown, never read
        // Gives an unread directory its expand arrow, which Qt draws only where there are
        // children. The key, ";r.0" under "r.0", tells TreeView1_Expand that the real content has
        // yet to be fetched.
        auto* placeholder = new QTreeWidgetItem(child, QStringList(QStringLiteral("Reading Directories")));
        placeholder->setData(0, KeyRole, q(";" + keyOf(child)));
    }
}

void frmFileTransfer::TreeView1_Expand(QTreeWidgetItem* node)
{
    if (!node || !FtpConnection || !isEnterable(node))
        return;
    TreeView1->setCurrentItem(node);
    // A first child that is no placeholder means the directory was read before, or has just been
    // filled by ReadRemoteDirectory, so opening it costs no call to the server.
    if (node->childCount() == 0 || !keyOf(node->child(0)).starts_with(";"))
        return;
    const std::string path = RemotePathOfNode(node);
    ftp::FtpSession& session = *FtpConnection;
    // The change of directory has to succeed before the reread, or another directory's listing
    // would be hung under this node. A refusal is silent and leaves the placeholder for another
    // try.
    if (!ftpCommand(nullptr, [&] { session.setCurrentDirectory(path); }))
        return;
    CurrentInetPath = path;
    rereadNode(node);
}

// Shows the listing of path under the selected node. The caller must pass that node's own
// directory; the two are not compared here.
void frmFileTransfer::refreshSelectedNode(const std::string& path)
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || !FtpConnection || !isEnterable(node))
        return;
    TreeView1->setCurrentItem(node);
    ftp::FtpSession& session = *FtpConnection;
    if (!ftpCommand(nullptr, [&] { session.setCurrentDirectory(path); }))
        return;
    CurrentInetPath = path;
    rereadNode(node);
}

// For a click that collapses a node, the press clears the flag, the collapse sets it and the click
// that follows is dropped. Otherwise ShowSelectedDirectory would reread the node and thereby open
// it again at once.
void frmFileTransfer::TreeView1_Collapse(QTreeWidgetItem*)
{
    SkipTreeClick = true;
}

void frmFileTransfer::ShowSelectedDirectory()
{
    if (SkipTreeClick) {
        SkipTreeClick = false;
        return;
    }
    QTreeWidgetItem* node = TreeView1->currentItem();
    // WorkNode has no directory on the server yet, so there is nothing to change into.
    if (!node || !FtpConnection || node == WorkNode || !isEnterable(node))
        return;
    const std::string path = RemotePathOfNode(node);
    ftp::FtpSession& session = *FtpConnection;
    if (!ftpCommand("CD for tree expand failed", [&] { session.setCurrentDirectory(path); }))
        return;
    CurrentInetPath = path;
    rereadNode(node);
}

// Adds an empty row under the selected directory and opens it for typing. Nothing is sent to the
// server until the edit ends and CreateRemoteDirectory has accepted the name.
void frmFileTransfer::StartNewDirectory()
{
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (!selected || !isEnterable(selected))
        return;
    DirCreatePending = true;
    WorkNode = new QTreeWidgetItem(selected, QStringList(QString()));
    // Begins with neither "r" nor ";", so the row is taken for neither a read directory nor a
    // placeholder.
    WorkNode->setData(0, KeyRole, QStringLiteral(":new"));
    WorkNode->setFlags(WorkNode->flags() | Qt::ItemIsEditable);
    selected->setExpanded(true);
    // Set after the expansion, because TreeView1_Expand makes the parent the current item.
    TreeView1->setCurrentItem(WorkNode);
    // Once the view has laid out the new row.
    QTimer::singleShot(0, this, [this] {
        if (DirCreatePending && WorkNode)
            TreeView1->editItem(WorkNode);
    });
}

void frmFileTransfer::removeWorkNode()
{
    if (WorkNode) {
        QTreeWidgetItem* node = WorkNode;
        // Cleared before the node goes, so that a handler running during the removal cannot reach
        // it. removeChild only detaches the node, and the delete below frees it.
        WorkNode = nullptr;
        if (node->parent())
            node->parent()->removeChild(node);
        delete node;
    }
}

void frmFileTransfer::TreeView1_AfterLabelEdit(const std::string& NewString)
{
    // Directories are created in lower case, as CopyOneFile does with file names: "Docs" becomes
    // "docs".
    CreateRemoteDirectory(text::toLower(NewString));
}

// Checks the typed name, changes to the parent directory and creates the new one there. A bad name
// reopens the edit, a refusal removes the row and ends the naming, and success rereads the parent
// so the row is replaced by the server's own entry.
void frmFileTransfer::CreateRemoteDirectory(const std::string& Name)
{
    if (!DirCreatePending || !WorkNode)
        return;
    auto editAgain = [this] {
        TreeView1->setCurrentItem(WorkNode);
        // This runs from the closing of the previous editor, so the new one is opened a turn
        // later, provided the naming is still pending by then.
        QTimer::singleShot(0, this, [this] {
            if (DirCreatePending && WorkNode)
                TreeView1->editItem(WorkNode);
        });
    };
    if (Name.empty()) {
        ui::msgBox("Diretory name can't be blank");
        editAgain();
        return;
    }
    if (!core::IsValidFileName(Name, true)) {
        editAgain();
        return;
    }
    QTreeWidgetItem* parent = WorkNode->parent();
    // Kept as a key and not as a pointer, since the parent is looked up again after two waits on
    // the server.
    const std::string parentKey = keyOf(parent);
    const std::string path = RemotePathOfNode(parent);
    ftp::FtpSession* session = FtpConnection.get();
    if (!session) {
        ConnectionLost();
        return;
    }
    try {
        // The new name is given to the server without a path, so the session has to stand in the
        // parent. ftpCommand is not used because a refusal must also take away WorkNode.
        offThread([&] { session->setCurrentDirectory(path); });
    } catch (const ftp::Error& e) {
        if (e.number() != ftp::Refused) {
            // Clears the tree, WorkNode and DirCreatePending as well, so there is nothing left to
            // tidy up here.
            ConnectionLost();
            return;
        }
        removeWorkNode();
        ui::msgBox(FailureText("CD for Create Failed", session->lastResponse()));
        DirCreatePending = false;
        return;
    }
    CurrentInetPath = path;
    try {
        offThread([&] { session->makeDirectory(Name); });
    } catch (const ftp::Error& e) {
        if (e.number() != ftp::Refused) {
            ConnectionLost();
            return;
        }
        ui::msgBox(FailureText("failed ", session->lastResponse()));
        removeWorkNode();
        DirCreatePending = false;
        return;
    }
    WorkNode = nullptr;  // removed with the parent's children
    DirCreatePending = false;
    rereadNode(NodeOfKey(parentKey));
}

void frmFileTransfer::DirCreateCancel()
{
    // No is the default: it goes back to editing the same row, while Yes removes the row and ends
    // the naming.
    const ui::Answer a = ui::msgBox("Cancel Directory Create", ui::mb::YesNo | ui::mb::Critical | ui::mb::DefaultButton2);
    if (a == ui::Answer::Yes) {
        removeWorkNode();
        DirCreatePending = false;
        return;
    }
    if (WorkNode) {
        TreeView1->setCurrentItem(WorkNode);
        TreeView1->editItem(WorkNode);
    }
}

// Changes to the parent, removes the directory by its name and rereads the parent. The session
// must be out of the directory before it goes, and the bare name is resolved from the parent.
void frmFileTransfer::DeleteRemoteDirectory()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || !isEnterable(node))
        return;
    QTreeWidgetItem* parent = node->parent();
    if (!parent || !FtpConnection) {
        // The root has no parent to delete it from.
        ConnectionLost();
        return;
    }
    ftp::FtpSession& session = *FtpConnection;
    const std::string parentPath = RemotePathOfNode(parent);
    try {
        offThread([&] { session.setCurrentDirectory(parentPath); });
    } catch (const ftp::Error& e) {
        if (e.number() != ftp::Refused)
            ConnectionLost();
        return;
    }
    CurrentInetPath = parentPath;
    const std::string name = node->text(0).toStdString();
    // Worked out while the node still exists, for the way back should the removal be refused.
    const std::string ownPath = RemotePathOfNode(node);
    if (ftpCommand("failed to delete directory", [&] { session.removeDirectory(name); })) {
        // The selection moves off the node first, since the reread deletes it.
        TreeView1->setCurrentItem(parent);
        rereadNode(parent);
        // The reread may have lost the connection and with it the tree; parent would then point at
        // a deleted item.
        if (FtpConnection)
            parent->setExpanded(true);
        return;
    }
    if (!FtpConnection)
        return;
    // After a refusal the directory is still there and still selected, so the session returns to
    // it and CurrentInetPath matches the selection again.
    if (ftpCommand("failed to restore as current ", [&] { session.setCurrentDirectory(ownPath); }))
        CurrentInetPath = ownPath;
}

void frmFileTransfer::DeleteRemoteFile()
{
    QListWidgetItem* chosen = lstfiles->currentItem();
    if (!chosen)
        return;
    const std::string name = chosen->text().toStdString();
    if (!ftp::isPlainName(name) || ListedDirectory.empty())
        return;
    if (ui::msgBox("Delete " + name, ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                   "Delete remote file") != ui::Answer::Yes)
        return;
    if (!FtpConnection) {
        ConnectionLost();
        return;
    }
    ftp::FtpSession& session = *FtpConnection;
    // A full path from the listed directory, so the right file is hit even if the tree's selection
    // or the session's directory has moved on since the listing.
    const std::string target = ftp::serverPath(ListedDirectory, name);
    if (!ftpCommand("failed ", [&] { session.deleteFile(target); }))
        return;
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    rereadNode(node);
}

void frmFileTransfer::DeleteAllRemoteFiles()
{
    if (lstfiles->count() == 0)
        return;
    if (ui::msgBox("Delete All Files In Directory", ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                   "Delete remote file") != ui::Answer::Yes)
        return;
    if (!FtpConnection) {
        ConnectionLost();
        return;
    }
    ftp::FtpSession& session = *FtpConnection;
    // A copy of the path, so that all files of this run are deleted from the folder the user was
    // asked about, even if ListedDirectory changes during a wait.
    const std::string folder = ListedDirectory;
    if (folder.empty())
        return;
    for (int i = 0; i < lstfiles->count(); ++i) {
        const std::string name = lstfiles->item(i)->text().toStdString();
        if (!ftp::isPlainName(name))
            continue;  // shown, never acted on
        const std::string target = ftp::serverPath(folder, name);
        // The first failure ends the run; files deleted before it stay deleted, and those after it
        // are not tried. The list is not reread in that case.
        if (!ftpCommand("failed ", [&] { session.deleteFile(target); }))
            return;
    }
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    rereadNode(node);
}

void frmFileTransfer::CopyOneFile()
{
    ui::FileRequest request;
    request.kind = ui::FileDialogKind::Open;
    request.filter = "All FILES (*.*)| *.*";
    const std::optional<ui::FileResult> chosen = ui::prompter().file(request);
    if (!chosen || chosen->fullPath.empty())
        return;
    QTreeWidgetItem* node = TreeView1->currentItem();
    // Without a selection the root is the target. Should even that be missing, isEnterable returns
    // false for null and nothing is copied.
    if (!node)
        node = NodeOfKey("r");
    if (!isEnterable(node))
        return;
    const std::string target = RemotePathOfNode(node) + "/" + chosen->fileTitle;
    if (ui::msgBox("Copy " + chosen->fullPath + "\r\nTo " + target, ui::mb::YesNo, "Copy A File") != ui::Answer::Yes)
        return;
    if (!FtpConnection) {
        ConnectionLost();
        return;
    }
    ftp::FtpSession& session = *FtpConnection;
    std::string local;
    try {
        local = paths::toNative(chosen->fullPath);
    } catch (const std::exception&) {
        // When the path cannot be converted it is tried as the dialog gave it, and a bad one then
        // shows up as a failure of the transfer.
        local = chosen->fullPath;
    }
    // The name on the server is lower case: "Index.HTM" is stored as "index.htm". It has no path,
    // so it goes to the session's current directory, which clicking a node sets.
    const std::string remote = text::toLower(chosen->fileTitle);
    // The box names the server path, then the server's reply.
    const std::string failure = "failed to copy file\r\n" + ftp::serverPath(RemotePathOfNode(node), remote) + "\r\n";
    ftpCommand(failure.c_str(), [&] { session.putFile(local, remote); });
    // A refusal still rereads the directory; after a loss node is a deleted item and must not be
    // touched.
    if (!FtpConnection)
        return;
    rereadNode(node);
}

// ---- web page parameters ----------------------------------------------------

void frmFileTransfer::cmdCgiDir_Click()
{
    // RemoteRootDir is empty until a logon has reported a directory, and without it the node's
    // path would lack its beginning. The label is also the store: cmdSetUp_Click reads the choice
    // back from it.
    if (QTreeWidgetItem* node = TreeView1->currentItem(); node && !RemoteRootDir.empty())
        lblCgiDir->setText(q(RemotePathOfNode(node)));
}

void frmFileTransfer::cmdCatDir_Click()
{
    if (QTreeWidgetItem* node = TreeView1->currentItem(); node && !RemoteRootDir.empty())
        lblCatDir->setText(q(RemotePathOfNode(node)));
}

void frmFileTransfer::cmdSetUp_Click()
{
    // Set before the modal window opens, so that the activation on its closing leaves the session
    // and both labels as they are.
    KeepOnActivate = true;
    chkFileOnSite->show();
    auto& builder = core::Form<publishing::FrmBuildHTML>();
    const std::string cgiDir = lblCgiDir->text().toStdString();
    // Both paths are derived from the CGI directory: its web address on the host, and the relation
    // between it and the search database directory. Without one, CgiPath is cleared so that no
    // address from an earlier use is carried into the page.
    if (!cgiDir.empty()) {
        builder.CgiPath = CgiAddress(txtHost->text().toStdString(), cgiDir);
        builder.RelPath = RelativePath(cgiDir, lblCatDir->text().toStdString());
    } else {
        builder.CgiPath.clear();
    }
    builder.ForWeb = true;
    builder.ShowModal();
}

}  // namespace orv::upload
