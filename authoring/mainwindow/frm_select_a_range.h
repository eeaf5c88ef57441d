#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "authoring/base/shownrow.h"
#include "authoring/categories/levels.h"
#include "authoring/core/forms.h"
#include "authoring/mainwindow/checkwalk.h"
#include "authoring/mainwindow/directorycheck.h"
#include "authoring/mainwindow/otherwindows.h"
#include "platform/dao/recordset.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orv::items {
class DirectoryList;
}

namespace orv::mainwindow {

class ContactsPanel;
class DefaultsPanel;
class KeyPreviewFilter;
class LevelBox;
class SeekmillHost;
class TabStrip;

// The main window of ovmaker, the hub from which the author reaches every
// other window. One instance, created and loaded on first use through
// core::MainWindow(); the program installs the factory:
//   core::setMainWindowFactory([] { return new Frm_Select_a_Range(); });
//
// Loading ends the program when start-up found no usable database;
// otherwise it makes the system database the current catalogue, asks for a
// catalogue title (the first catalogue settings) until the database has one,
// shows the title and loads the publishing state. The first activation
// prepares the catalogue again and checks its layout version.
//
// The category tree is walked through seven boxes, cmbRange(0) for the top
// level down to cmbRange(6), each with its add button CmdAddRange(L) and
// delete button cmd_Delete_Range0(L). Controls of such a group carry the
// group's name with the index in parentheses as their objectName
// ("cmbRange(0)", "cmd_Delete_Range0(3)", "lblRangePrompt(1)"); every other
// control's objectName is its name.
class Frm_Select_a_Range : public QWidget, public core::MainWindowLink, public categories::CategoryWindow {
    Q_OBJECT
public:
    Frm_Select_a_Range();
    ~Frm_Select_a_Range() override;

    // ---- core::MainWindowLink
    QWidget& window() override { return *this; }
    void ShowWindow() override;
    void Form_Load() override;
    bool DbOpen() const override { return dbOpen_; }
    void SetUpCatlogueTitle(const std::string& Title) override;
    void SetUpManuList() override;
    void ShowStartUpCatalogue() override;
    // Parks the Publish tab's check walk when the item editor is left during
    // a keyword check: the Categories tab shown, the Publish tab still
    // locked; the add/edit items button resumes it.
    void SetKwdCheck() override;
    // Cancels the Publish tab's check walk: the panel unlocked, the walk
    // idle, "Checks Cancelled" in Text1, the tab strip back in place of the
    // walk's cancel button, the Categories tab selected.
    void DoCancelChecks() override;
    // The check walk's counter: one more entry (Text2 shows it every fifth),
    // and a stage's total in Text3 with the counter back to 0.
    void DictCheckProgress() override;
    void DictCheckTotal(int Total) override;
    // Scans the document or download check's recordset from its current
    // row: the end ("Document Checks Complete" or "Download Checks
    // Complete", the panel unlocked) or the first missing file, where the
    // scan stops with the two repair buttons enabled. The repairs call it to
    // go on.
    void DoChecksOfDocs() override;
    // The Publish tab's status line and counts are cleared: the rows a
    // build named as skipped are gone.
    void OrphanRowsRemoved() override;

    // ---- public variables (0, False or empty when the window is created)
    bool cmbVis = false;
    bool cmbNxt = false;
    // While true, OnSelect does nothing (boxes being refilled or reselected).
    bool OnselSkip = false;
    std::int16_t LastAddVisible = 0;
    std::string ParentStruct;
    std::int16_t SrLevel = 0;
    std::int32_t SrRangeID = 0;
    // The level whose box last had the focus (-1: none).
    std::int16_t SelLevel = 0;
    bool NewContact = false;
    bool NewPerson = false;
    bool EditCompany = false;
    bool NewRange = false;
    // The name of the category being renamed as its level box showed it
    // when the rename opened: the rename stores over another author's
    // rename only when asked (core::ShownRow).
    core::ShownRow ShownRangeName;
    std::int16_t RangeIndex = 0;
    bool CancelChecks = false;
    bool ShowingKwdProblem = false;
    // Entries counted since the last total (DictCheckTotal).
    int ChkCnt = 0;
    std::int16_t IterRangeIndex = 0;
    std::int16_t PriceCheckBr = 0;
    std::int16_t SizeCheckBr = 0;
    bool ContactsEdit = false;
    std::int16_t EscapeAction = 0;
    // While true the window sees each key before the focused control: the
    // Escape key then cancels the edit EscapeAction names and never reaches
    // the control. Opening an edit sets it; the end of the edit clears it.
    bool KeyPreview = false;
    // The Escape code of the name edit left open under a directory edit
    // (0: none): closing the directory edit returns to it, so each Escape
    // closes one edit.
    std::int16_t EscapeBehind = 0;
    // The parent level of the sub-category whose directory is being asked
    // for.
    std::int16_t SubRangeParentLevel = 0;
    // The id of the default e-mail contact of the catalogue (0: none).
    std::int32_t DefaultEmailContact = 0;
    // Whether the close box may end the program: false until the first
    // activation and while a long Publish-tab operation runs.
    bool ExitAllowed = false;
    // Where the directory check takes free space from (the disk unless a
    // test gives its own).
    const FreeSpaceProvider* FreeSpace = &diskFreeSpace();

    // The categories listed in the boxes (RangeLevels) and the selection
    // logic behind them.
    categories::CategoryLevels& Levels() { return levels_; }

    // ---- members other windows call
    // The full selection of the entry chosen in cmbRange(Index), with every
    // refresh of the panels that show the current category.
    void OnSelect(int Index);
    // The Click of cmbRange(Index).
    void cmbRange_Click(int Index);
    // Refills cmbRange(0); shows it when it has entries; shows CmdAddRange(0).
    void ResetTopRangeCombo();
    // Opens the catalogue chosen in the list. What is typed for the one shown
    // is asked about first; the author's Cancel keeps it, the list back on it.
    void cmbCompany_Click();
    // Adds a catalogue to the master list and switches to it.
    void cmdNewCompany_Click();
    void SetUpForManufacturer() override;
    void SetUpSingleManu();
    void SetUpPricingUnits();
    // The close request: UnloadMode 0 is the close box; any other mode is a
    // close by the program or the system. Cancel is set to refuse.
    void Form_QueryUnload(int& Cancel, int UnloadMode);
    void cmdExit_Click();
    // Before the program ends: "Save Changes" for each edit of the window
    // not yet stored (a category's name or new directory, the defaults'
    // price and size, a contact, a download's description, the category's
    // directory name). False when the author
    // chose to stay, or an edit answered Yes could not be stored.
    bool PendingEditsAnswered() override;
    // The check of txtDirectory when it loses the focus.
    void txtDirectory_LostFocus();
    void cmd_Delete_Range0_Click(int Index);
    // The first and later activations of the window.
    void Form_Activate();
    // A key pressed in the window while KeyPreview is true, before the
    // focused control sees it (KeyAscii 27 for Escape); a key set to 0 does
    // not reach the control.
    void Form_KeyPress(int& KeyAscii);

    // ---- tabs, panels and the button bar
    // The Click of TabStrip2: the panel of the selected tab.
    void TabStrip2_Click();
    // Shows sub-panel Index of the Categories panel: 1 the category keywords,
    // 2 the defaults, 3 the component words; any other value does nothing.
    void doTab1(int Index);
    // The cancel of the document and download checks: "Checks Cancelled",
    // the recordset closed, the panel unlocked.
    void cmdCanDocsAndDownloads_Click();

    // ---- the attachment panel: documents and download files of the
    // catalogue (level 1) and of the current category (level 2)
    void cmdAddManuDocs_Click();
    void cmdAddDocs_Click();
    void cmdViewDoc_Click();
    void cmdViewRangeDoc_Click();
    void cmdMdocDel_Click();
    void cmdRdocDel_Click();
    void cmdManuDownLoads_Click();
    void cmdAddDownload_Click();
    void cmdManuDownloadDel_Click();
    void cmdDeleteDownload_Click();
    void cmbDownLoadList_Click();
    void txtDownLoadDescription_Change();
    void cmdUpdateDownloadDescription_Click();
    void cmdCancelDownloadDescription_Click();
    // Leaving the description box: cleaned, and refused over 250 characters.
    void txtDownLoadDescription_LostFocus();
    // Back to the catalogue level (the organiser calls it after changing the
    // category tree, before it selects a category again).
    void cmdSetupManuDocs_Click();
    // Makes the document window (frmExtraLargeAndDocs) ready before a
    // document is added, giving it its caption; it throws when the window
    // cannot be made. A test may give its own.
    std::function<void(const QString& caption)> LoadDocumentWindow;
    // "cancel keyword checks": the walk stops at its next step; a walk that
    // shows a problem or is parked ends at once with "Keyword checks
    // cancelled".
    void cmdCancelKeyWordChecks_Click();

    // ---- adding and renaming categories
    // Closes the name box of level Index (the Escape key calls it too).
    void cmdCanRange_Click(int Index);
    // Abandons the directory step of a new sub-category.
    void cmdSRDirCan_Click();

    // ---- selection requests of other windows
    // Each selects a category in the boxes exactly as the author's picks,
    // level after level, would.
    // The components window returns here; RangeID (0: none) becomes current.
    void SetRangesForMaterialsKwds(std::int32_t RangeID);
    // The components window returns here; a top-level category is current
    // (the first one when none was selected).
    void SetDefaultRangeForMatKeywords();
    // The item's category becomes current; "Lost Item Record for ProductId "
    // + id when there is no such item.
    void SetRangesForProduct(std::int32_t ProductID);
    // The category with its keyword panel and the word-use walk's buttons.
    void SetRangesForRangeKeywords(std::int32_t RangeID);
    // The category with its component word panel, the component selected.
    void SetRangesForRangeCompKeywords(std::int32_t RangeID, std::int32_t ComponentID);
    // Selects entry Index of cmbRange(0); false when there is no such entry.
    bool SelTopRange(int Index);
    std::string GetTopRangeName() const;
    std::string GetCurrentRangeName() const;
    // The category the organiser was left on; selected again also when it
    // is current.
    void SetUpRangeFromMove(std::int32_t RangeID);
    // Opens the item editor on an item (0: the category's first) with the
    // database shared again.
    void SwitchToProductAddEdit(std::int32_t ProductID);

    // ---- the neighbouring panels (filled as their parts are built)
    void DisableCategoryButtons();
    void EnableCategoryButtons();
    void ShowRangeContextKeywords();
    void ShowRangeStyleKeywords();
    void ShowRangeNounKeywords();
    void ShowTopRangeComponents();
    // ---- the component word sub-panel and the word-use walk buttons
    void lstRangeComps_Click();
    void lstCompStyle_Click();
    void lstCompStyleWords_Click();
    void txtNewStyleWord_Change();
    void txtNewStyleWord_LostFocus();
    // Attaches the typed or picked descriptive word to the selected
    // component at the current category; a word carried below may move up.
    void cmdAddCmpWord_Click();
    // Detaches the selected word attached at the current category.
    void cmdRemoveWd_Click();
    // Opens the keyword assignment window on the current category.
    void cmdEditKeyWords_Click();
    void cmdRKWDnextUse_Click();
    void cmdCancelWordChecks_Click();
    void cmdRCSnextUse_Click();
    void cmdProdWordConcel_Click();
    void ShowRangePrice();
    void ShowRangeSize();
    void SetUpRangeDates();
    void SetUpRangeCopyright();
    // The cancels of the default price and size (the Escape key calls them).
    void cmdRangePriceCancel_Click();
    void cmdCancelRangeSize_Click();
    // The Contacts panel when its tab is chosen (the tab switch has shown
    // the panel, cleared NewContact and NewPerson and disabled
    // txtDirectory): cmdEditPerson disabled; txtNewConact and txtContact
    // hidden, cmbSupplierNames shown on the window colour; cmdCancelContact
    // disabled, cmdUpdateContact shown; cmdDelCompany, cmdDeleteContact and
    // cmdAddPerson disabled; cmdAddContact, cmdEditName, cmdAddPerson,
    // cmdEditPerson, cmbContacts and txtPosition shown; the companies listed
    // (FillContacts with db), the address and phone fields disabled,
    // cmdEditName disabled; a single company is selected at once and
    // cmdEditName enabled.
    void ShowContactsPanel(dao::Database& db);
    // Ends a company or person edit: ContactsEdit and KeyPreview False.
    void EndContactEdit();

    // ---- controls
    // the button bar
    QFrame* grpAddItemHelpExit = nullptr;
    QPushButton* cmdNewAddEditGo = nullptr;
    QPushButton* cmdUtilities = nullptr;
    QPushButton* cmdMoveItems = nullptr;
    QPushButton* cmd_Go_to_frm_Add_Component_to_Range = nullptr;
    QPushButton* cmdAbout = nullptr;
    QPushButton* cmdSystemUtils = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdRunViewer = nullptr;

    // the Categories panel
    QFrame* grpRangeInfo = nullptr;
    QLabel* lblTitleOfDatabase = nullptr;
    QPushButton* cmdSetupManuDocs = nullptr;
    QComboBox* cmbCompany = nullptr;
    QPushButton* cmdNewCompany = nullptr;
    QLabel* lblRangePrompt1 = nullptr;  // lblRangePrompt(1)
    QLabel* lblPrompt = nullptr;
    std::array<LevelBox*, categories::LevelCount> cmbRange{};
    std::array<QPushButton*, categories::LevelCount> CmdAddRange{};
    std::array<QPushButton*, categories::LevelCount> cmd_Delete_Range0{};
    std::array<QLineEdit*, categories::LevelCount> txtNewName{};
    std::array<QPushButton*, categories::LevelCount> cmdRangeCreate{};
    std::array<QPushButton*, categories::LevelCount> cmdCanRange{};
    QLineEdit* txtPath = nullptr;
    QLineEdit* TxtRangeName = nullptr;
    QLineEdit* txtURL = nullptr;
    QPushButton* cmdEditDir = nullptr;
    QPushButton* cmdEditRangeName = nullptr;
    QPushButton* cmdDirNameUpdate = nullptr;
    QPushButton* cmdDirNameCancel = nullptr;
    QPushButton* cmdCreateRange = nullptr;
    QPushButton* cmdCreateSRdir = nullptr;
    QPushButton* cmdCancelCreate = nullptr;
    QPushButton* cmdSrDirCan = nullptr;
    QFrame* GrpRangeAddCancel = nullptr;
    // documents and downloads
    QFrame* grpDandDBackgroud = nullptr;
    QGroupBox* grpCategoryDocs = nullptr;
    QComboBox* cmbRangeDocs = nullptr;
    QPushButton* cmdAddDocs = nullptr;
    QPushButton* cmdRdocDel = nullptr;
    QPushButton* cmdViewRangeDoc = nullptr;
    QPushButton* cmdAddManuDocs = nullptr;
    QPushButton* cmdMdocDel = nullptr;
    QPushButton* cmdViewDoc = nullptr;
    QGroupBox* GrpRangeDownloads = nullptr;
    QComboBox* cmbDownLoadList = nullptr;
    QPlainTextEdit* txtDownLoadDescription = nullptr;
    QPushButton* cmdAddDownload = nullptr;
    QPushButton* cmdDeleteDownload = nullptr;
    QPushButton* cmdManuDownLoads = nullptr;
    QPushButton* cmdManuDownloadDel = nullptr;
    QPushButton* cmdUpdateDownloadDescription = nullptr;
    QPushButton* cmdCancelDownloadDescription = nullptr;
    // the Categories sub-panels and their tab strips (TabStrip1 for a
    // catalogue with 3D items, TabStrip3 otherwise)
    TabStrip* TabStrip1 = nullptr;
    TabStrip* TabStrip3 = nullptr;
    QGroupBox* grpCompKeywords = nullptr;
    QListWidget* lstRangeComps = nullptr;
    QListWidget* lstCompStyleWords = nullptr;
    QListWidget* lstCompStyle = nullptr;
    QPushButton* cmdRemoveWd = nullptr;
    QLineEdit* txtNewStyleWord = nullptr;
    QPushButton* cmdAddCmpWord = nullptr;
    QPushButton* cmdHelpCatCompKwd = nullptr;
    QGroupBox* grpDefaults = nullptr;
    QListWidget* Lst_Units = nullptr;
    QLabel* lblCurrency = nullptr;
    QLineEdit* txtX = nullptr;
    QLineEdit* txtY = nullptr;
    QLineEdit* txtZ = nullptr;
    QGroupBox* grp_Keywords_for_Range = nullptr;
    QListWidget* lstSpace = nullptr;
    QListWidget* lstProduct = nullptr;
    QListWidget* lstStyle = nullptr;
    QPushButton* cmdEditKeyWords = nullptr;

    // the Contacts panel
    QFrame* grpContacts = nullptr;
    QLineEdit* txtDirectory = nullptr;
    QLineEdit* txtIDENT = nullptr;
    QCheckBox* chkManuForEmail = nullptr;
    QPushButton* cmdHelpContacts = nullptr;

    // The defaults sub-panel (price, size, date and copyright of the current
    // category) and the Contacts tab's address book, built with the window.
    DefaultsPanel* Defaults = nullptr;
    ContactsPanel* Contacts = nullptr;

    // the Publish panel
    QFrame* grpSearchTables = nullptr;
    QComboBox* cmbPublishSet = nullptr;
    QPushButton* cmdAbout1 = nullptr;
    QPushButton* cmdHelpPublish = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    // the bottom of the window: the panels' tab strip, and in its place
    // while a check walk runs its cancel
    QFrame* grpMainOptions = nullptr;
    TabStrip* TabStrip2 = nullptr;
    QFrame* grpCancelKeyWords = nullptr;
    QPushButton* cmdCancelKeyWordChecks = nullptr;
    QFrame* grpMatsForCompsCheck = nullptr;
    QPushButton* cmdMasterCopy = nullptr;
    QPushButton* CmdDelCatFromKwds = nullptr;
    QPushButton* cmdDeleteMasterKwdSearches = nullptr;
    QPushButton* cmdUtilSetMast = nullptr;
    QCheckBox* chkTabledeletes = nullptr;
    QRadioButton* OptSingleCatCd = nullptr;
    QRadioButton* OptMultiCatCD = nullptr;
    QPushButton* cmdRKWDnextUse = nullptr;
    QPushButton* cmdRCSnextUse = nullptr;
    QPushButton* cmdProdWordConcel = nullptr;
    QPushButton* cmdHelpCatItemKwd = nullptr;
    QPushButton* cmdCheckKeywordSetups = nullptr;
    QPushButton* cmdCancelWordChecks = nullptr;
    QPushButton* cmdCancelImageChecks = nullptr;
    QPushButton* cmdFindFile = nullptr;
    QPushButton* cmdDeleteReferences = nullptr;
    QPushButton* cmdCanDocsAndDownloads = nullptr;
    // The CD release panel: the drive table's letters, and the release
    // directory (its Path).
    QComboBox* utilDrive = nullptr;
    items::DirectoryList* utildir = nullptr;
    QLineEdit* txtNewDir = nullptr;
    // The Publish panel's buttons and its progress group (publishpanel.cpp).
    // Text1 is the status line of the publishing builds: progress texts, and
    // their failures on red.
    QFrame* grpProgress = nullptr;
    QPushButton* cmdBuild = nullptr;
    QPushButton* cmdIbuild = nullptr;
    QPushButton* cmdIcontact = nullptr;
    QPushButton* cmdCheckAllImages = nullptr;
    QPushButton* CmdCheckKeyWordCounts = nullptr;
    QPushButton* cmdMatsForCompChk = nullptr;
    QPushButton* cmdCheckDocuments = nullptr;
    QPushButton* cmdCheckDownloads = nullptr;
    QPushButton* cmdFtpCopy = nullptr;
    QPushButton* cmdUtilNewDir = nullptr;
    QPushButton* cmdUtilRelease = nullptr;
    QPushButton* cmdBuildHtml = nullptr;
    QPlainTextEdit* lblDocAndDownloadError = nullptr;

    // ---- the Publish panel
    // Locks the panel for a long operation: its buttons, the tab strip and
    // Exit disabled, the progress boxes emptied and Text1 back to its usual
    // colour, grpProgress coloured, ExitAllowed false.
    void DisablePublishPanel();
    // Unlocks it again; the texts stay.
    void EnablePublishPanel();
    // "Build Publishing Recordset": the contacts page, then the list pages of
    // the publication chosen in cmbPublishSet.
    void cmdIbuild_Click();
    // "Build Contacts Recordset": the contacts page alone.
    void cmdIcontact_Click();

    // ---- the Publish tab's checks (checkwalk.cpp, doccheck.cpp)
    // The windows the walk opens at a problem; a test may give its own.
    WalkItemEditor* ItemEditor = &programItemEditor();
    WalkComponentsWindow* ComponentsWindow = &programComponentsWindow();
    void cmdCheckKeywordSetups_Click();
    void CmdCheckKeyWordCounts_Click();
    void cmdCheckAllImages_Click();
    void cmdMatsForCompChk_Click();
    void cmdCancelImageChecks_Click();
    void cmdCheckDocuments_Click();
    void cmdCheckDownloads_Click();
    void cmdFindFile_Click();
    void cmdDeleteReferences_Click();
    // What the next activation does (checkwalk.h).
    std::int16_t activateAction() const { return ActivateAction; }
    // The panel of the document and download checks.
    QFrame* grpDocChecks = nullptr;

    // ---- the Publish tab's actions (publishactions.cpp)
    // The hosted search-index builder control (seekmillhost.h).
    SeekmillHost& Seekmill1() { return *seekmill1_; }
    // A publication chosen in cmbPublishSet: CurSeekmillState reloaded; for
    // a set, the release lists pointed at its last release directory.
    void cmbPublishSet_Click();
    // "Build Keyword Tables": the keyword search database of the chosen
    // publication through Seekmill1, with its checks and questions.
    void cmdBuild_Click();
    bool HasKeywordsApplied();
    void cmdBuildHtml_Click();
    void cmdFtpCopy_Click();
    // The master searches: copy, delete this catalogue, delete all; and
    // whether a catalogue is in them (asked of Seekmill1).
    void cmdMasterCopy_Click();
    void CmdDelCatFromKwds_Click();
    void cmdDeleteMasterKwdSearches_Click();
    bool TestManuInSearches(std::int32_t ManuID);
    // Writes manulist.htm from the master catalogue's list of catalogues.
    void WriteManuList();
    // The CD release panel.
    void utilDrive_Change();
    void cmdUtilNewDir_Click();
    void cmdUtilRelease_Click();
    void cmdUtilSetMast_Click();
    // Run by the keyword search build after the control has closed the
    // catalogue and before the window opens it again (a test may give its
    // own, to open the catalogue from another process in that moment).
    std::function<void()> BeforeCatalogueReopen;

    // ---- categories::CategoryWindow
    void clearBox(int level) override;
    void addBoxEntry(int level, const std::string& text, std::int32_t itemData) override;
    void removeBoxEntry(int level, int index) override;
    int boxCount(int level) const override;
    int boxListIndex(int level) const override;
    void setBoxListIndex(int level, int index) override;
    std::string boxText(int level) const override;
    std::int32_t boxItemData(int level, int index) const override;
    void setBoxShown(int level, bool shown) override;
    void setBoxEnabled(int level, bool enabled) override;
    void focusBoxIfShowing(int level) override;
    void setAddShown(int level, bool shown) override;
    void setDeleteShown(int level, bool shown) override;
    void showRangeDirectory(const std::string& parent, const std::string& name, bool found) override;
    void enableRangeAttachmentButtons() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Creates the Publish panel's buttons and grpProgress (around Text1 to
    // Text3) and connects them.
    void buildPublishControls();
    void cmbRange_GotFocus(int Index);
    void cmdAbout_Click();
    void cmdSystemUtils_Click();
    void SetUp3DControls();
    void DisableDocumentButtons();
    void CheckDatabaseVersion();
    // Shows a catalogue's title in the label and the caption and keeps it.
    void showTitle(const std::string& title);
    // Reads the catalogue title, e-mail contact and publishing state of CatDb.
    void showCurrentCatalogue();
    // Paints the documents panel behind the document controls (&HBBGGRR).
    void setDocumentsBackground(std::int32_t bgr);
    // A database error of a handler: shown, and the handler ends.
    // The handlers of the button bar, the tabs and the category editing
    // controls, connected when the controls are built.
    void connectNavigation();
    void connectCategoryEditing();
    void connectAttachments();
    // The tooltips and handlers of the documents panel and of the keyword
    // sub-panels, connected when the controls are built.
    void connectDocumentsPanel();
    void connectKeywordPanels();
    // The category keyword list of one word type: the words inherited from
    // the categories above, in parentheses, then the category's own.
    void ShowRangeKeywords(QListWidget& list, int Flags);
    // The three category keyword lists refreshed on the window's return
    // from another window; a database error is shown and ends the refresh.
    void RefreshRangeKeywordLists();
    // The ComponentID of the entry selected in lstRangeComps; -1 when none is.
    std::int32_t selectedComponent() const;
    // Refills lstCompStyleWords with the component's words at the current
    // category.
    void ShowCompStyleWords(std::int32_t ComponentID);
    // What becomes of a component word about to be attached at a category.
    enum class CompWordMove {
        Declined,    // the author kept it where it is set below: nothing attached
        AttachHere,  // set nowhere below
        MoveUp,      // set below; those rows go as it is attached here
    };
    // The move-up check: when the word is already set on the component in
    // the category's sub-tree (categories or items), asks frmKwdReplace
    // (message 4, 5 or 6) whether to move it up. Deletes nothing itself.
    CompWordMove CheckCompStyleUseBelow(std::int32_t WordID, std::int32_t RangeID, std::int32_t ComponentID,
                                        const std::string& Word);
    void cmdNewAddEditGo_Click();
    void cmdMoveItems_Click();
    void cmdUtilities_Click();
    void cmd_Go_to_frm_Add_Component_to_Range_Click();
    void cmdHelp_Click();
    // Selects a category by its id in the boxes from FindLevel down.
    void SetRangesForRangeID(std::int32_t RangeID);

    // Connects the Publish tab's action buttons (publishactions.cpp).
    void connectPublishActions();
    // The publication chosen in cmbPublishSet: 0 the whole catalogue.
    std::int32_t chosenPubSetId() const;
    std::unique_ptr<SeekmillHost> seekmill1_;
    categories::CategoryLevels levels_{*this};
    bool dbOpen_ = false;
    // The entry of cmbCompany whose catalogue the window shows (-1: none).
    int companyShown_ = -1;
    bool shownBefore_ = false;
    bool activationPending_ = false;
    bool checkingDirectory_ = false;
    // What the next activation does (checkwalk.h).
    std::int16_t ActivateAction = 0;
    // The copyright button leaves ActivateAction alone while its window is up.
    friend class DefaultsPanel;
    // The ActivateAction kept while the walk is parked (SetKwdCheck), and
    // whether a parked walk waits for the add/edit items button.
    std::int16_t ParkedAction = 0;
    bool ResumeParked = false;
    // ---- the check walk (checkwalk.cpp)
    // True while an activation step or a check button runs.
    bool walkStepRunning_ = false;
    // One activation step by ActivateAction, unguarded.
    void activationStep();
    // The steps of the walk states, and the ends they share.
    void componentCheckStep();
    void itemKeywordStep();
    void itemImageStep();
    bool WalkComponentChecks();
    void startKeywordCheck();
    void endKeywordCheck(const char* status);
    // A database or file error inside a step: ended as a cancel.
    void walkFailed(const std::exception& e);
    // ---- the document and download checks (doccheck.cpp)
    void buildDocCheckPanel();
    // The check buttons and cancels of the Publish panel.
    void connectChecks();
    void startDocCheck(bool documents);
    bool FindNextMissingFile();
    void docCheckFailed(const std::exception& e);
    dao::Recordset DocCheckRs;
    std::string DocCheckDir;
    bool DocCheckIsDocument = false;
    // The level box SetRangesForRangeID searches next.
    std::int16_t FindLevel = 0;
    KeyPreviewFilter* keyPreview_ = nullptr;
    bool Has3DKind = false;
    // The level of the category last selected through OnSelect.
    std::int16_t SelectedRangeLevel = 0;
};

// The documents panel at catalogue level: no category current, the top box
// without a selection, the catalogue's own document buttons.
void SelectCatalogueLevel(dao::Database& db, Frm_Select_a_Range& window);
// The documents panel at category level.
void SetDocPanelForRange(Frm_Select_a_Range& window);
// Empties the category document and download controls and disables their
// add buttons (while a new category has no row yet).
void ClearRangeAttachmentControls(Frm_Select_a_Range& window);
// The document and download lists of the current category and of the
// catalogue (filled with the documents panel).
void FillRangeDocuments(dao::Database& db, Frm_Select_a_Range& window);
void FillRangeDownloads(dao::Database& db, Frm_Select_a_Range& window);
void FillCatalogueDocuments(dao::Database& db, Frm_Select_a_Range& window);
void FillCatalogueDownloads(dao::Database& db, Frm_Select_a_Range& window);
// The dictionary's words of one type in a list (filled with the keyword
// lists).
void FillKeywordList(QListWidget& list, int Flags);

}  // namespace orv::mainwindow
