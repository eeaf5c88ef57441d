#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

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

// The Utilities window, frm_Utilities. Its first tab, "Dictionary
// Maintainance", keeps the current catalogue's keyword dictionary: the
// "Descriptive" sub-tab lists the words of one type with their synonyms and
// respells, deletes, retypes and merges them; "Other Words" keeps the
// connectives and null words; "Word Groupings" (removed at load, reachable
// only from code) keeps word groups. The in-house panel with the upgrade of
// every database and the clean-up of unlinked style words is hidden and its
// tab removed at load. Escape and the close box hide the window; the main
// window that opened it shows again.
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
//  (2) While SkipActivateReset is set activations leave the lists and the
//      selection as they are: the window comes back from a walk (ended or
//      cancelled) as it was left. The author's leaving the window clears it.
class FrmUtilities : public QWidget {
    Q_OBJECT
public:
    explicit FrmUtilities(QWidget* parent = nullptr);
    ~FrmUtilities() override;

    // The program and the catalogues the upgrade run works on. Without one
    // the window uses the application state, re-selecting the main window's
    // catalogue through the function given to setCatalogueReselect().
    void setDatabaseUpdateHost(DatabaseUpdateHost* host);
    void setCatalogueReselect(std::function<void()> reselect);

    // The windows of the word-use walk (they live in libraries above this
    // one). Without them the walk shows and hides only this window.
    static void InstallWordUseWindows(std::unique_ptr<keywords::WordUseWindows> windows);
    // The repair of items that share a file name (it lives in a library
    // above this one): the database and the catalogue directory. The
    // program installs it; without it "Do Check and Renumber" does nothing.
    using DuplicateNameRepair = std::function<void(dao::Database& db, const std::string& Directory)>;
    static void InstallDuplicateNameRepair(DuplicateNameRepair repair);

    QTabBar* TabStrip1 = nullptr;
    QGroupBox* grpInHouse = nullptr;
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
    std::int32_t SelectedWordID = 0;
    std::int16_t SelectedWordType = 0;   // 1, 2, 4, 8 or 16; 0 before a word is clicked
    std::int32_t SelectedWordNum = 0;
    bool SkipActivateReset = false;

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
    void TabStrip1_Click();
    void tabDictTypes_Click();
    void txtSearch_Change();
    void lstword_Click();
    void lstSynonyms_Click();
    void cmdAddSynonym_Click();
    void cmdEdit_Click();
    void cmdCancel_Click();
    void cmdUpdate_Click();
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
    void hideEvent(QHideEvent* event) override;

private:
    void Form_Load();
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
    std::function<void()> reselect_;
    core::ActivationTracker* activation_ = nullptr;
    keywords::WordUseWalk walk_;
    bool walkRunning_ = false;
    bool filling_ = false;   // list changes made by the window itself, not the author's picks
    std::unique_ptr<keywords::WordUseWindows> ownWindows_;
};

}  // namespace orv::utilities
