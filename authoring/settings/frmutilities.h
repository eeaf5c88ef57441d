#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "authoring/core/imageparams.h"
#include "authoring/keywords/wordusewalk.h"
#include "platform/dao/database.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace orv::core {
class ActivationTracker;
}

namespace orv::utilities {

class DatabaseUpdateHost;

// The Utilities window, frm_Utilities: one panel per tab of TabStrip1.
// The author sees "Dictionary Maintainance", "Jpeg Settings" (image sizes
// and JPEG compressions) and "Currency | Units"; the tabs "CAD Check", "Cad
// Menus" and "In house Utils" are removed at load and their panels are
// reached from code only (ShowTab). Exit and the close box hide the window
// and show the main window; a hand-over to another window (the word-use
// walk, batch processing, distribution set-up) sets KeepOnActivate, and the
// window comes back from it as it was left. Every other activation refills
// every box from the settings and the database.
//
// Escape cancels the edit group last changed (EscapeGroup 1 compressions, 2
// image sizes, 3 currency, 4 pricing units) while KeyPreview is on; an edit
// turns it on, Escape turns it off. With nothing to cancel Escape is an Exit.
//
// The dictionary tab, "Dictionary
// Maintainance", keeps the current catalogue's keyword dictionary: the
// "Descriptive" sub-tab lists the words of one type with their synonyms and
// respells, deletes, retypes and merges them; "Other Words" keeps the
// connectives and null words; "Word Groupings" (removed at load, reachable
// only from code) keeps word groups. The in-house panel with the upgrade of
// every database and the clean-up of unlinked style words is hidden and its
// tab removed at load.
//
// The word-use walk ("Show Word Use", or Yes to deleting a word in use)
// hides this window and shows each window that edits a link of the word in
// turn; their next and cancel buttons call NextWordUse and DoCancelChecks.
// The windows come from InstallWordUseWindows; the program installs them.
//
// Invariants:
//  (1) lstword and lstFlag hold the same number of entries: index i of
//      lstFlag names the type of the word at index i of lstword, with the
//      word's meaning number as item data.
//  (2) KeepOnActivate is set only by a hand-over to another window; while it
//      is set activations change nothing. The author's Exit (or close box)
//      clears it, so the next opening refills.
//  (3) The twelve image boxes show the image settings (compressions as 100
//      minus the quality) whenever their group's Set and Cancel are
//      disabled.
//  (4) A group's Set stores only the values the author changed since the
//      group was filled: a value another program stored meanwhile and the
//      author left alone stays. After the Set the group shows the stored
//      values.
class FrmUtilities : public QWidget {
    Q_OBJECT
public:
    explicit FrmUtilities(QWidget* parent = nullptr);
    ~FrmUtilities() override;

    // The program and the catalogues the upgrade run works on. Without one
    // the window uses the application state, re-selecting the main window's
    // catalogue through the function given to InstallCatalogueReselect().
    void setDatabaseUpdateHost(DatabaseUpdateHost* host);

    // The windows of the word-use walk (they live in libraries above this
    // one). Without them the walk shows and hides only this window.
    static void InstallWordUseWindows(std::unique_ptr<keywords::WordUseWindows> windows);
    // The repair of items that share a file name (it lives in a library
    // above this one): the database and the catalogue directory. The
    // program installs it; without it "Do Check and Renumber" does nothing.
    using DuplicateNameRepair = std::function<void(dao::Database& db, const std::string& Directory)>;
    static void InstallDuplicateNameRepair(DuplicateNameRepair repair);
    // The way back to the main window's chosen catalogue after the upgrade
    // run (the main window's catalogue box handler).
    static void InstallCatalogueReselect(std::function<void()> reselect);
    // The windows and tools of the in-house tab that live in libraries above
    // this one: the distribution set-up window and the four archive-service
    // export tools (each writes its progress through the text function).
    using Progress = std::function<void(const std::string&)>;
    using ArchiveTool = std::function<void(const Progress&, std::int32_t PubSetId)>;
    struct InHouseTools {
        std::function<void()> ShowSetUpUtils;
        ArchiveTool WriteKeywords;
        ArchiveTool WriteMemos;
        ArchiveTool CheckExport;
        std::function<void(const Progress&, const std::string& folder, std::int32_t PubSetId)> BuildExport;
    };
    static void InstallInHouseTools(InHouseTools tools);

    QPushButton* cmdExit = nullptr;
    QPushButton* cmdHelpSettings = nullptr;
    QTabBar* TabStrip1 = nullptr;

    // ---- Jpeg Settings tab --------------------------------------------------
    QGroupBox* grpJpeg = nullptr;
    QGroupBox* grpImageSizes = nullptr;
    QLineEdit* txtSmallX = nullptr;
    QLineEdit* txtSmallY = nullptr;
    QLineEdit* txtLargeX = nullptr;
    QLineEdit* txtLargeY = nullptr;
    QLineEdit* txtCompMatThumbX = nullptr;
    QLineEdit* txtCompMatThumbY = nullptr;
    QLineEdit* txtExtraLargeX = nullptr;
    QLineEdit* txtExtraLargeY = nullptr;
    QPushButton* cmdSetImageSizes = nullptr;
    QPushButton* cmdCancelImageSize = nullptr;
    QGroupBox* grpCompression = nullptr;
    QLineEdit* txtSmallCompression = nullptr;
    QLineEdit* txtLargeCompression = nullptr;
    QLineEdit* txtExtraLargeCompression = nullptr;
    QLineEdit* txtMatThumbnailCompression = nullptr;
    QPushButton* cmdSetCompression = nullptr;
    QPushButton* cmdCancelCompression = nullptr;

    // ---- Currency | Units tab -----------------------------------------------
    QGroupBox* grpPriceing = nullptr;
    QGroupBox* grp0UtilCurrency = nullptr;
    QLineEdit* txtCurrency = nullptr;
    QPushButton* cmdUpCurrency = nullptr;
    QPushButton* cmdCancelCurrency = nullptr;
    QGroupBox* grp0UtilCatCurrUnit = nullptr;
    QListWidget* lstUnits = nullptr;
    QLineEdit* txtUnit = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEditUnits = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* Update = nullptr;
    QPushButton* cmdCancelUnits = nullptr;

    // ---- CAD Check tab and Cad Menus tab ------------------------------------
    QGroupBox* grpFileChecks = nullptr;
    QCheckBox* ChkR12Dwg = nullptr;
    QCheckBox* ChkSlides = nullptr;
    QCheckBox* chkDxf = nullptr;
    QPushButton* cmdCheckFiles = nullptr;
    QLineEdit* txtMapPath = nullptr;
    QPushButton* cmdMapPathUpdate = nullptr;
    QPushButton* cmdCkeckOptions = nullptr;
    QPushButton* cmdCheckUnreferenced = nullptr;
    QPushButton* cmdCheckComps = nullptr;
    QGroupBox* grpAcadBatch = nullptr;
    QPushButton* cmdBatchRender = nullptr;
    QGroupBox* grpMenus = nullptr;
    // The CAD menu builder's panel.
    QLineEdit* txtBaseName = nullptr;
    QPushButton* optR12 = nullptr;
    QLineEdit* txtR12Name = nullptr;
    QPushButton* optR13 = nullptr;
    QLineEdit* txtR13Name = nullptr;
    QPushButton* cmdMake = nullptr;
    QPushButton* cmdMenuCancel = nullptr;

    // ---- In house Utils tab -------------------------------------------------
    QGroupBox* grpInHouse = nullptr;
    QGroupBox* grp0DBCleanup = nullptr;
    QPushButton* cmdCkkSubRangePath = nullptr;
    QPushButton* cmdCheckProductCounts = nullptr;
    QPushButton* cmdCheckRangeStructures = nullptr;
    QLabel* lblDone = nullptr;
    QGroupBox* grpBuildPellworth = nullptr;
    QPushButton* cmdButtter = nullptr;
    QLabel* lblList = nullptr;
    QGroupBox* GrpSetUpForRelease = nullptr;
    QPushButton* cmdSetUpFiles = nullptr;
    QGroupBox* grpBuildDrummet = nullptr;
    QComboBox* cmbPublishSet = nullptr;
    QLineEdit* txtNewDir = nullptr;
    QPushButton* cmdCreateDir = nullptr;
    QPushButton* cmdDrummetCheck = nullptr;
    QPushButton* cmdMemoWriteOut = nullptr;
    QPushButton* CdmDrummetKwds = nullptr;
    QPushButton* cmdDrummetBuild = nullptr;
    QLineEdit* txtDrummetProduct = nullptr;
    QComboBox* Drive1 = nullptr;
    QListWidget* Dir1 = nullptr;
    QGroupBox* grpDbUpdate = nullptr;
    QPushButton* cmdDbUpdate = nullptr;
    QLabel* lblDbUpName = nullptr;
    QPushButton* cmdDelProdStyles = nullptr;
    QPushButton* cmdRenumCheck = nullptr;

    // ---- Dictionary tab -----------------------------------------------------
    QGroupBox* grpDictionary = nullptr;
    QTabBar* tabDictTypes = nullptr;

    // "Descriptive"
    QGroupBox* grpDescriptive = nullptr;
    QRadioButton* optAreaWords = nullptr;
    QRadioButton* optProdWords = nullptr;
    QRadioButton* optCompWord = nullptr;
    QRadioButton* OptStyleWords = nullptr;
    QRadioButton* optFinishWords = nullptr;
    QLineEdit* txtSearch = nullptr;
    QListWidget* lstword = nullptr;
    QListWidget* lstFlag = nullptr;
    QLabel* lblSynonyms = nullptr;
    QListWidget* lstSynonyms = nullptr;
    QLineEdit* txtSynonym = nullptr;
    QPushButton* cmdAddSynonym = nullptr;
    QPushButton* cmdShowUse = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLineEdit* txtSpell = nullptr;
    QPushButton* cmdDelWord = nullptr;
    QPushButton* cmdLinkForce = nullptr;
    QPushButton* cmdHelpKeywordUtils = nullptr;
    QGroupBox* grpFlagSwitch = nullptr;
    std::array<QPushButton*, 5> cmdSwitchGroup{};

    // "Other Words"
    QGroupBox* grpOtherWords = nullptr;
    QListWidget* lstAndWords = nullptr;
    QListWidget* lstOrWords = nullptr;
    QListWidget* lstNullWords = nullptr;
    QRadioButton* optAnd = nullptr;
    QRadioButton* OptOr = nullptr;
    QRadioButton* OptNull = nullptr;
    QLineEdit* txtNewWord = nullptr;
    QPushButton* cmdAddExtras = nullptr;
    QPushButton* cmdDeleteExtra = nullptr;

    // "Word Groupings"
    QGroupBox* grpWordGroups = nullptr;
    QRadioButton* optContext = nullptr;
    QRadioButton* optProduct = nullptr;
    QRadioButton* optComponent = nullptr;
    QRadioButton* optStyle = nullptr;
    QRadioButton* optFinish = nullptr;
    QListWidget* LstGrpWords = nullptr;
    QListWidget* LstInGroup = nullptr;
    QListWidget* LstDictWords = nullptr;
    QListWidget* lstGrpFalgs = nullptr;
    QLineEdit* txtGroupName = nullptr;
    QPushButton* cmdAddGroup = nullptr;
    QPushButton* cmdAddToGroup = nullptr;
    QPushButton* cmdDelFromGroup = nullptr;
    QLineEdit* txtNewToDict = nullptr;
    QPushButton* cmdAddDict = nullptr;
    QCheckBox* chkMakeKeyword = nullptr;
    QCheckBox* chkUseNameAsKeyword = nullptr;
    QComboBox* cmbSuper = nullptr;

    // ---- State --------------------------------------------------------------
    bool KeepOnActivate = false;
    std::int16_t EscapeGroup = 0;
    bool KeyPreview = false;
    bool UnitEditMode = false;
    dao::Database UtilDb;
    std::int32_t SelectedWordID = 0;
    std::int16_t SelectedWordType = 0;   // 1, 2, 4, 8 or 16; 0 before a word is clicked
    std::int32_t SelectedWordNum = 0;

    // "Update Tables For All DataBases".
    void cmdDbUpdate_Click();

    // The dictionary's word-use walk, which the windows showing a use call
    // to go on or to stop.
    void SetUpForLinkTable();
    void NextWordUse();
    void DoCancelChecks();
    // True from the start of a walk until it ends or is cancelled: the window
    // is hidden by the walk, not left by the author.
    bool WordUseWalkRunning() const { return walkRunning_; }
    // True while another window has control and will give it back: the
    // window is hidden by a hand-over, not left by the author.
    bool HandedOver() const { return walkRunning_ || KeepOnActivate; }

    // Shows the panel of a tab by its designed index (1 to 6), as selecting
    // the tab does; also the tabs removed at load.
    void ShowTab(int index);

    // The folder Dir1 shows (Windows form, "C:\Exports"); setting it to a
    // folder on a drive that does not resolve throws paths::PathError.
    std::string Dir1Path() const;
    void setDir1Path(const std::string& path);

    // The shared routines of the tab.
    void FillWordLists(QListWidget& typeList, QListWidget& wordList, std::int32_t mask);
    void FillSynonymList(QListWidget& synonyms, const QListWidget& typeList, const QListWidget& wordList,
                         std::int32_t wordNum, std::int16_t& wordType);
    bool AddSynonymWord(QLineEdit& box, std::int16_t wordType);
    static void SelectListEntryByData(QListWidget& list, std::int32_t value);
    void RefreshWordList();
    void DisableDescriptiveButtons();
    void EnableDescriptiveButtons();

    // Handlers.
    void Form_Activate();
    void cmdExit_Click();
    void cmdHelpSettings_Click();
    void Form_KeyPress(int& KeyAscii);
    void Drive1_Change();

    // Jpeg Settings.
    void imageBox_Change(QLineEdit& box);
    // Applies the box's default and bound; false when the text is refused
    // (message shown, focus back in the box).
    bool imageBox_LostFocus(QLineEdit& box);
    void cmdSetImageSizes_Click();
    void cmdSetCompression_Click();
    void cmdCancelImageSize_Click();
    void cmdCancelCompression_Click();

    // Currency | Units.
    void FillUnitsList();
    void txtCurrency_Change();
    void cmdUpCurrency_Click();
    void cmdCancelCurrency_Click();
    void lstUnits_Click();
    void cmdNew_Click();
    void cmdEditUnits_Click();
    void Update_Click();
    void cmdCancelUnits_Click();
    void cmdDelete_Click();

    // In house Utils.
    void cmdCheckRangeStructures_Click();
    void CheckRangeProductCounts();
    void UpdateRangePaths();
    void cmdCheckProductCounts_Click();
    void cmdCkkSubRangePath_Click();
    void cmdCreateDir_Click();
    void cmdButtter_Click();
    void cmdSetUpFiles_Click();
    void CdmDrummetKwds_Click();
    void cmdMemoWriteOut_Click();
    void cmdDrummetCheck_Click();
    void cmdDrummetBuild_Click();

    // CAD Check.
    void cmdCheckFiles_Click();
    void cmdMapPathUpdate_Click();
    void cmdCkeckOptions_Click();
    void cmdCheckComps_Click();
    void cmdCheckUnreferenced_Click();
    void cmdBatchRender_Click();

    void TabStrip1_Click();
    void tabDictTypes_Click();
    void txtSearch_Change();
    void lstword_Click();
    void lstSynonyms_Click();
    void cmdAddSynonym_Click();
    void cmdEdit_Click();
    void cmdCancel_Click();
    void cmdUpdate_Click();
    // The Update of a word's spelling: true once stored; false after a
    // refusal or failure (its box shown), the edit left open.
    bool UpdateSpelling();
    void cmdDelWord_Click();
    void cmdShowUse_Click();
    void cmdSwitchGroup_Click(int index);
    void cmdLinkForce_Click();
    void cmdDelProdStyles_Click();
    void cmdRenumCheck_Click();
    void cmdAddExtras_Click();
    void cmdDeleteExtra_Click();
    void optGroupType_Click();
    void cmdAddGroup_Click();
    void LstGrpWords_Click();
    void chkMakeKeyword_Click();
    void chkUseNameAsKeyword_Click();
    void cmdAddToGroup_Click();
    void cmdDelFromGroup_Click();
    void cmdAddDict_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void buildJpeg();
    void buildPricing();
    void buildFileChecks();
    void buildInHouse();
    void fillImageBoxes(bool sizes, bool compressions);
    bool storeImageChanges(const core::ImageSettings& edited, bool sizes);
    bool leaveImageBoxes(std::size_t from, std::size_t to);
    QLineEdit* imageBox(std::size_t index) const;
    void fillDrives();
    void showFolder(const std::string& path);
    void fillPublishSets();
    void runArchiveTool(const ArchiveTool& tool);
    void runReport(const std::function<void(const std::string& dir)>& write);
    // The catalogue directory as a local path (stored-path roots translated).
    static std::string localCatalogueFolder();
    void buildDescriptive();
    void buildOtherWords();
    void buildWordGroups();
    void showUpdateStatus(const std::string& text);
    void fillOtherWords();
    void startWordUse(std::int32_t wordId);
    std::int16_t shownType() const;
    std::int16_t groupType() const;
    std::int32_t selectedGroup() const;
    keywords::WordUseWindows& walkWindows();

    DatabaseUpdateHost* host_ = nullptr;
    std::unique_ptr<DatabaseUpdateHost> ownHost_;
    core::ActivationTracker* activation_ = nullptr;
    keywords::WordUseWalk walk_;
    bool walkRunning_ = false;
    bool filling_ = false;   // list changes made by the window itself, not the author's picks
    std::unique_ptr<keywords::WordUseWindows> ownWindows_;
    std::array<QLineEdit*, 12> imageBoxes_{};
    core::ImageSettings shownImages_;  // the settings as the image boxes were last filled
    std::string dir1Path_;
    bool checkingBox_ = false;
};

}  // namespace orv::utilities
