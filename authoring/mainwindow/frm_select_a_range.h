#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <QWidget>

#include "authoring/categories/levels.h"
#include "authoring/core/forms.h"
#include "authoring/mainwindow/directorycheck.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace orv::mainwindow {

class LevelBox;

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
    std::int16_t RangeIndex = 0;
    bool CancelChecks = false;
    bool ShowingKwdProblem = false;
    std::int16_t ChkCnt = 0;
    std::int16_t IterRangeIndex = 0;
    std::int16_t PriceCheckBr = 0;
    std::int16_t SizeCheckBr = 0;
    bool ContactsEdit = false;
    std::int16_t EscapeAction = 0;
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
    // The check of txtDirectory when it loses the focus.
    void txtDirectory_LostFocus();
    void cmd_Delete_Range0_Click(int Index);
    // The first and later activations of the window.
    void Form_Activate();

    // ---- the neighbouring panels (filled as their parts are built)
    void DisableCategoryButtons();
    void EnableCategoryButtons();
    void ShowRangeContextKeywords();
    void ShowRangeStyleKeywords();
    void ShowRangeNounKeywords();
    void ShowTopRangeComponents();
    void ShowRangePrice();
    void ShowRangeSize();
    void SetUpRangeDates();
    void SetUpRangeCopyright();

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

    // the Categories panel
    QFrame* grpRangeInfo = nullptr;
    QLabel* lblTitleOfDatabase = nullptr;
    QComboBox* cmbCompany = nullptr;
    QPushButton* cmdNewCompany = nullptr;
    QLabel* lblRangePrompt1 = nullptr;  // lblRangePrompt(1)
    QLabel* lblPrompt = nullptr;
    std::array<LevelBox*, categories::LevelCount> cmbRange{};
    std::array<QPushButton*, categories::LevelCount> CmdAddRange{};
    std::array<QPushButton*, categories::LevelCount> cmd_Delete_Range0{};
    std::array<QLineEdit*, categories::LevelCount> txtNewName{};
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
    QLineEdit* txtDownLoadDescription = nullptr;
    QPushButton* cmdAddDownload = nullptr;
    QPushButton* cmdDeleteDownload = nullptr;
    QPushButton* cmdManuDownLoads = nullptr;
    QPushButton* cmdManuDownloadDel = nullptr;
    QPushButton* cmdUpdateDownloadDescription = nullptr;
    QPushButton* cmdCancelDownloadDescription = nullptr;
    // the Categories sub-panels
    QGroupBox* grpCompKeywords = nullptr;
    QListWidget* lstRangeComps = nullptr;
    QListWidget* lstCompStyleWords = nullptr;
    QListWidget* lstCompStyle = nullptr;
    QPushButton* cmdRemoveWd = nullptr;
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

    // the Publish panel
    QFrame* grpSearchTables = nullptr;
    QComboBox* cmbPublishSet = nullptr;
    QFrame* grpMainOptions = nullptr;
    QFrame* grpCancelKeyWords = nullptr;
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
    QLineEdit* utilDrive = nullptr;
    QLineEdit* utildir = nullptr;

    // ---- categories::CategoryWindow
    void clearBox(int level) override;
    void addBoxEntry(int level, const std::string& text, std::int32_t itemData) override;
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
    void reportError(const std::exception& e);

    categories::CategoryLevels levels_{*this};
    bool dbOpen_ = false;
    bool shownBefore_ = false;
    bool activationPending_ = false;
    bool checkingDirectory_ = false;
    // The state of the check walk the activation acts on (-1 nothing, 0 the
    // first activation, 1 idle).
    std::int16_t CheckWalkState = 0;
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

namespace frmProductAddEdit {
// The item editor's kinds and pricing units (filled with the item editor).
void SetUpKinds();
}  // namespace frmProductAddEdit

}  // namespace orv::mainwindow
