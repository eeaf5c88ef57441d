#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "authoring/components/materialscode.h"

#include "authoring/attachments/imagemaking.h"
#include "platform/dao/database.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;

namespace orv::core {
class ActivationTracker;
}
namespace orv::image {
class Photrim;
}

namespace orv::components {

// The components and materials window: the component names of the current
// top-level category and of the whole catalogue (left half), the material
// editor (right half), the keywords of components and materials, and the
// CAD buttons. Created once (core::Form) and hidden, never destroyed, when
// the author leaves it; Back shows CallingForm again.
//
// Each activation runs the set-up for `entry` (0 everything, 1 the component
// keywords, 2 the material's finish keywords, 3 the component lists and
// keywords, 4 nothing) and sets `entry` back to 0.
//
// Invariants:
//  (1) lst_Available_Components and lst_DefaultMaterials hold the same
//      rows in the same order; so do lstMaterials (library names, item
//      data MaterialID) and lstDescription (descriptions), which also share
//      their selection. lstDescription's current row is its one ticked and
//      its one highlighted row: the material on show, the one the arrow
//      (Cmd_AddToList) adds.
//  (2) Key preview (Escape reaching HandleEscapeKey) is on only while a
//      component name or a material is being edited; EscapeAction says
//      which: 1 add, 2 rename, 3 new material, 4 material edit.
//  (3) The CAD buttons store the data the client asks for, then CadCommand,
//      then CadWaiting 0, which releases the client.
class frmComponentsAndMaterials : public QWidget {
    Q_OBJECT
public:
    // What the window borrows from the item editor, which sits above it:
    // the image control that reduces pictures (Photrim1) and the preview
    // window that shows a map full size. The program installs them at start;
    // without them the two buttons that need them do nothing.
    struct ItemEditorLink {
        std::function<image::Photrim&()> Photrim1;
        std::function<void(QWidget& over, const std::string& Fname)> ViewLarge;
    };
    static void InstallItemEditorLink(ItemEditorLink link);

    // How the CAD buttons hand a command to the waiting client: the data it
    // will ask for (CadMaterial().CadMatName), then the command code
    // (CadCommand), then the release (CadWaiting 0). The window uses the
    // direct one unless given another.
    struct CadHandOver {
        std::function<void(const std::string& CadMatName)> setMaterialName;
        std::function<void(std::int16_t CadCommand)> setCommand;
        std::function<void()> release;
    };
    static CadHandOver DirectCadHandOver();
    void setCadHandOver(CadHandOver handOver);

    explicit frmComponentsAndMaterials(QWidget* parent = nullptr);
    ~frmComponentsAndMaterials() override;

    // ---- Public variables ---------------------------------------------------
    int entry = 0;
    std::int32_t Being_Edited = -1;
    QPointer<QWidget> CallingForm;
    int MatIndex = -1;
    int LastShown = -1;
    bool skipMatSet = false;
    bool MatSaveFl = false;
    bool MatChangeSkip = false;
    bool MatTypeChanged = false;
    bool NewRec = false;
    bool SmallMatSave = false;
    std::string SmallMatName;
    bool HasSmallMat = false;
    std::string FullMatName;
    int MapType = 0;
    bool TabClick = true;
    dao::Database SelRangeProductDb;
    int EscapeAction = 0;
    // Keys go to Form_KeyPress before the control while this is on.
    bool KeyPreview = false;

    // Shows the window, not modal (the activation follows).
    void Show();

    // ---- Window routines ---------------------------------------------------
    void Form_Load();
    void Form_Activate();
    void SetUpWindow(dao::Database& db);
    void Form_KeyPress(int& KeyAscii);
    void cmdexit_Click();

    // The modes of the check and word-use buttons.
    enum class Mode { Normal, ComponentCheck, ComponentWordUse, MaterialKeywordCheck, MaterialWordUse, ImageCheck };
    // Enters a mode: its buttons, and the height 9525 when a walk from
    // outside entered it.
    void EnterMode(Mode mode, bool fromWalk);
    // Ends a mode: back to the normal buttons; the height 8610 when asked.
    void EndMode(Mode mode, bool setHeight);

    // The dictionary's word-use walk: the window at a component's or a
    // material's keyword, with "Next Use of Word" and its cancel button.
    void SetUpCompKwd(std::int32_t ComponentID);
    void SetUpMatKwd(std::int32_t MaterialID);
    void cmdNextCompWord_Click();
    void cmdNextMatKwd_Click();
    void cmdCancelKwdChecksComp_Click();
    void cmdCancelKwdChecksMat_Click();

    // The checks before publishing. Each walks one of the window's lists
    // from its check position, stops at the first component or material
    // with a problem (the position then one past it) and leaves the next
    // one to the mode's Next button. The Dict and chk members serve the
    // main window's check walk; the cmdCheck buttons start local checks.
    bool DictCheckMaterialKeywords();
    void DictShowMatProblems();
    bool DictCheckComponents();
    void DictShowProblems();
    bool chkDoImageChecks(int ChkVal);
    void chkShowMatImageProblems();
    // The image step: CheckMaterialImages from MatCheckPos on.
    bool DoImageChecks();
    void cmdCheckComps_Click();
    void cmdNextComp_Click();
    void cmdChkMatKwding_Click();
    void cmdNextMissing_Click();
    void cmdCheckMatImages_Click();
    void cmdNextImageProb_Click();

    // Component names.
    void FillComponentLists(dao::Database& db);
    void ShowComponentKeywords();
    // What follows a component's add: its identifying keyword (the keyword
    // window in this one's place, back to it after), or nothing, the window
    // being left (its Back or close box answered Yes).
    enum class AfterAdd { KeywordStep, Leave };
    // True when the component was stored (added or renamed); false when
    // it was not, told (an owner category another author deleted and a name
    // the name rule refuses included: the name stays typed).
    bool SaveComponentName(dao::Database& db, AfterAdd after = AfterAdd::KeywordStep);
    // `ownerGone`, where given, is set when the owner category was refused
    // as deleted by another author.
    bool CreateComponent(dao::Database& db, std::int32_t owner, bool* ownerGone = nullptr,
                         AfterAdd after = AfterAdd::KeywordStep);
    // The name rule of the name box, which every store of a typed name and
    // the box's leaving apply: the name cleaned (CleanText), at most 50
    // characters (else told, and the box keeps the focus: false), every blank
    // "_" ("Base plate" is stored "Base_plate").
    bool ApplyComponentNameRule();
    bool RenameComponent(dao::Database& db, std::int32_t owner);
    void DeleteComponent(dao::Database& db);
    // A new component's name is typed: the keyword lists, which show the
    // selected component's words, are empty until it is stored or the
    // edit is cancelled (then they show the selected component's again).
    void BeginAddComponent();
    void BeginRenameComponent();
    void CancelComponentEdit();
    bool wordsHiddenForNewName_ = false;
    void ComponentNameChanged();
    void ResetComponentButtons();
    void LockMaterialLists();
    void UnlockMaterialLists();

    // Material editor.
    void FillMaterialList(dao::Database& db);
    void ClearMaterialPanel();
    void SetMaterialViewState();
    void ShowMaterial(dao::Database& db);
    void NewMaterial();
    void EnableMaterialEditing();
    void CancelMaterialEdit();
    void SwitchMaterialToColour();
    void SwitchMaterialToBitmap();
    void BrowseMaterialBitmap();
    void BrowseMaterialThumbnail();
    void PickMaterialColour();
    bool ValidateMaterial();
    void ClearMaterialParts(dao::Database& db);
    // True once the material is stored. A failure is shown; with nothing
    // stored the edit stays open with what was typed.
    bool SaveMaterial(dao::Database& db);
    void DeleteMaterial(dao::Database& db);
    bool CheckMaterialImages(dao::Database& db, int position);
    void ShowComponentMaterial();
    void HandleEscapeKey();

    // Handlers.
    void cmdKeywords_Click();
    void cmdMatKeyWords_Click();
    void cmdAcad_Click();
    void cmdApply_Click();
    void cmdReload_Click();
    void cmdViewMatLarge_Click();
    void cmdFromLarge_Click();
    void cmdHelpComp_Click();
    void cmdEdit_Click();
    void Cmd_Update_Material_Click();
    void cmd_Add_Component_To_Range_Click();
    void cmdCompNameUpdate_Click();
    // The Update paths of the three edits, which Back asks about: true once
    // stored, false after a refusal or failure (its box shown).
    bool AddComponentToRange(AfterAdd after = AfterAdd::KeywordStep);
    bool UpdateComponentName();
    bool UpdateMaterial();
    void cmdDeleteMaterial_Click();
    void cmd_Add_Component_To_Manufacturer_Click();
    void cmbMatList_Click();
    void lst_Available_Components_Click();

    // Choices of the ticked components (materials and alternatives).
    void ShowComponentChoices(dao::Database& db);
    void AddMaterialToComponents(dao::Database& db);
    void RemoveMaterialsFromComponents(dao::Database& db);
    void AssignDefaultMaterial(dao::Database& db);

    // Alternative products for a component (the second tab). The offering
    // handlers work on the first ticked component, the withdraw and default
    // handlers on every ticked one.
    void cmdSetWord_Click(dao::Database& db);
    void cmdUseRange_Click(dao::Database& db);
    void cmdUseProducts_Click(dao::Database& db);
    void cmdDelRangeChoice_Click(dao::Database& db);
    void cmdDelProductChoice_Click(dao::Database& db);
    void cmdClearProductWord_Click(dao::Database& db);
    void cmdDefaultProduct_Click(dao::Database& db);
    // Box Index of the category boxes: fills the next box and the items.
    void cmdRangeSel_Click(int Index);
    void GetProdsForRange(dao::Database& db, QListWidget& list, std::int32_t RangeID);
    // The item's small image (.jpg, else .gif, else .bmp) into the picture;
    // none of them empties it.
    void GetProdSmallImage(dao::Database& db, QLabel& picture, std::int32_t ProductID);
    void lstProducts_Click();
    // The catalogue box: other catalogues of the installation, by the
    // master catalogue. Choosing one makes it the browse database.
    void FillManuCombo();
    void SelectManufacturer(std::int32_t ManufacturerID);
    void cmbManuSel_Click();
    void TabMatAndCompSel_Click();
    // Leaving a box; false when the box kept the focus.
    bool colourBox_LostFocus(QLineEdit& box);
    bool txt_Add_a_New_Component_LostFocus();

    // The window as the material thumbnail routine sees it.
    attachments::MaterialImageHost& imageHost();
    // Loads a file as imgMatSmall's picture and fits it into grpMatSmall.
    void showSmallMaterial(const std::string& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CheckMaterialKeywordsFromPos();
    bool CheckComponentsFromPos();
    // The end of a check that passed: the message of a local check, else
    // the window back to the main window.
    void checkPassed(const char* localMessage);

    // Check state; it lives on between showings.
    int MatCheckPos = 0;
    int CompCheckPos = 0;
    std::string CompProblems;
    bool LocalCheck = false;

    void buildControls();
    void buildComponentSide();
    void buildMaterialSide();
    void connectHandlers();
    void setHeightTwips(int twips);
    // The selected component of lst_Available_Components; -1 none.
    std::int32_t selectedComponent() const;
    std::int32_t selectedMaterialID() const;
    std::string libraryName() const;
    // What the material panel showed of the selected material's rows: its
    // Update writes only what the author changed since (core::ShownRow).
    core::ShownRow shownMaterial_, shownMaterialPart_, shownColour_;
    void forgetShownMaterial();
    void selectMaterialRow(int row);
    // Ticks and highlights lstDescription's current row, and no other.
    void markChosenMaterial();
    void clearPicture(QLabel& image, QGroupBox& frame);
    void setSwatch(int red, int green, int blue);
    void swatchFromBoxes();
    int tickedCount(const QListWidget& list) const;
    // Selects a tab of TabMatAndCompSel, hides the strip and shows its
    // caption in lblDefinedAs.
    void lockTab(int tab);
    // The database the category and item choices are looked up in.
    dao::Database& browseDb(dao::Database& db);
    // Offers a choice for the first ticked component.
    void offerToFirstComponent(dao::Database& db, std::int32_t ChoiceID);
    // Every ticked component gets the choice as its one default.
    void setDefaultChoice(dao::Database& db, const QString& text, std::int32_t ChoiceID);
    // Selects a category's chain in the category boxes, top level first.
    void SelectRangeInCombos(std::int32_t RangeID);
    // Shows where an offered alternative lies (the Click of either list).
    void showAlternative(QListWidget& clicked, QListWidget& other);
    // Withdraws the ticked entries of a list of alternatives.
    void withdrawAlternatives(dao::Database& db, QListWidget& alternatives);

    core::ActivationTracker* activation_ = nullptr;
    CadHandOver cad_;

    // Component side.
    QFrame* grp0CompAddDelHelp = nullptr;
    QToolButton* cmdexit = nullptr;
    QToolButton* cmdAddComponent = nullptr;
    QToolButton* cmdEditName = nullptr;
    QToolButton* cmdCompNameUpdate = nullptr;
    QToolButton* cmdCompNameCancel = nullptr;
    QToolButton* cmdDeleteComponents = nullptr;
    QToolButton* cmdHelpComp = nullptr;
    QFrame* grp0CompEditGroupCat = nullptr;
    QGroupBox* grp0CompAdd = nullptr;
    QComboBox* cmbMatList = nullptr;
    QLineEdit* txt_Add_a_New_Component = nullptr;
    QGroupBox* grp0CompCatGroup = nullptr;
    QFrame* SSPanel34 = nullptr;
    QPushButton* cmd_Add_Component_To_Range = nullptr;
    QFrame* SSPanel35 = nullptr;
    QPushButton* cmd_Add_Component_To_Manufacturer = nullptr;
    QGroupBox* SSPanel1 = nullptr;
    QLabel* lblRangeData = nullptr;
    QGroupBox* grp0CompDefined = nullptr;
    QListWidget* lst_Available_Components = nullptr;
    QListWidget* lst_DefaultMaterials = nullptr;
    QGroupBox* grpCompKeyAssigned = nullptr;
    QListWidget* lstCmpntKwds = nullptr;
    QListWidget* lstCmpntStyleKwds = nullptr;
    QPushButton* cmdKeywords = nullptr;
    QFrame* grp0CheckCompDet = nullptr;
    QPushButton* cmdNextComp = nullptr;
    QPushButton* cmdNextCompWord = nullptr;
    QPushButton* cmdCancelKwdChecksComp = nullptr;
    // The problems of the component a check stopped at, one a line.
    QLabel* grpErrors = nullptr;

    // Material side.
    QFrame* grp0CompMatAddDelOpt = nullptr;
    QToolButton* cmdNewMat = nullptr;
    QRadioButton* opt_Bitmap = nullptr;
    QRadioButton* Opt_Colour = nullptr;
    QToolButton* cmdEdit = nullptr;
    QToolButton* Cmd_Update_Material = nullptr;
    QToolButton* cmdCancelEdit = nullptr;
    QToolButton* cmdDeleteMaterial = nullptr;
    QGroupBox* grpMatDefs = nullptr;
    QGroupBox* grpProdDets = nullptr;
    QLineEdit* txt_Short_Desc = nullptr;
    QGroupBox* grp0MatName = nullptr;
    QLineEdit* txt_Manu_ref = nullptr;
    QGroupBox* grp0DbName = nullptr;
    QLabel* lblLibraryName = nullptr;
    QFrame* grpBitMap = nullptr;
    QGroupBox* grpMatSmall = nullptr;
    QLabel* imgMatSmall = nullptr;
    QGroupBox* grpMatLarge = nullptr;
    QLabel* ImgMaterial = nullptr;
    QToolButton* cmdBrowseSmall = nullptr;
    QToolButton* Cmd_Browse = nullptr;
    QToolButton* cmdFromLarge = nullptr;
    QToolButton* cmdViewMatLarge = nullptr;
    QGroupBox* grp0MatPatSize = nullptr;
    QLineEdit* Xdim = nullptr;
    QLineEdit* Ydim = nullptr;
    QFrame* grpColour = nullptr;
    QLineEdit* txt_Red = nullptr;
    QLineEdit* txt_Green = nullptr;
    QLineEdit* Txt_Blue = nullptr;
    QToolButton* cmdSelect_RGB = nullptr;
    QFrame* Shape1 = nullptr;
    QGroupBox* grp0CompMat = nullptr;
    QListWidget* lst_Materials_for_Component = nullptr;
    QPushButton* Cmd_AssignDefault = nullptr;
    QFrame* grp0AddMattoComp = nullptr;
    QToolButton* Cmd_AddToList = nullptr;
    QToolButton* Cmd_RemoveMaterial = nullptr;
    QListWidget* lstDescription = nullptr;
    QGroupBox* grpCompMatKey = nullptr;
    QListWidget* lstMaterialApperance = nullptr;
    QPushButton* cmdMatKeyWords = nullptr;
    QGroupBox* grpAutoVisMat = nullptr;
    QToolButton* cmdAcad = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdReload = nullptr;
    QFrame* grp0CheckMatImageKeyd = nullptr;
    QPushButton* cmdNextMissing = nullptr;
    QPushButton* cmdNextMatKwd = nullptr;
    QPushButton* cmdNextImageProb = nullptr;
    QPushButton* cmdCancelKwdChecksMat = nullptr;
    QGroupBox* grpAlternativeComponents = nullptr;
    QGroupBox* grpAltenativeByKeyword = nullptr;
    QListWidget* lstProductWords = nullptr;
    QListWidget* lstProductSelWords = nullptr;
    QListWidget* lstAltCompByRange = nullptr;
    QListWidget* lstAltCompByProduct = nullptr;
    QLineEdit* txtNewProdWord = nullptr;
    QComboBox* cmbManuSel = nullptr;
    QListWidget* lstProducts = nullptr;
    std::array<QComboBox*, 7> cmdRangeSel{};
    QPushButton* cmdUseRange = nullptr;
    QPushButton* cmdUseProducts = nullptr;
    QPushButton* cmdDelRangeChoice = nullptr;
    QPushButton* cmdDelProductChoice = nullptr;
    QPushButton* cmdDefaultProduct = nullptr;
    QPushButton* cmdSetWord = nullptr;
    QPushButton* cmdClearProductWord = nullptr;
    QGroupBox* SSPanel3 = nullptr;
    QPushButton* cmdCheckComps = nullptr;
    QPushButton* cmdCheckMatImages = nullptr;
    QPushButton* cmdChkMatKwding = nullptr;
    QListWidget* lstMaterials = nullptr;
    QTabBar* TabMatAndCompSel = nullptr;
    QLabel* lblDefinedAs = nullptr;
    QLabel* TempImageHolder = nullptr;
    QPixmap keptThumbnail_;
    std::unique_ptr<attachments::MaterialImageHost> imageHost_;
};

}  // namespace orv::components
