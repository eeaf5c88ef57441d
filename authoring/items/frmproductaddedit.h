#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QComboBox>
#include <QIcon>
#include <QWidget>

#include "authoring/items/batchorientation.h"
#include "authoring/items/itemmaterial.h"
#include "authoring/items/itemrecords.h"
#include "platform/dao/database.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTextEdit;
class QToolButton;

namespace orv::core {
class ActivationTracker;
class ChangedByOther;
class OwnerGone;
}
namespace orv::image {
class PhotrimView;
}

namespace orv::items {

class CategoryImageCheck;
class DirectoryList;
class EditorImageHost;
class MoviePlayer;

// The kind list: opening its drop-down from code is observable (tests hook
// it), as the window asks the author to pick a kind that way.
class KindList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    std::function<void()> onShowPopup;
};

// The item editor: lists the items of the category selected in the main
// window, shows one item, and gives it its kind, price, size, dates and
// copyright. One instance lives for the whole run (core::Form<...>()); the
// author's leaving hides it, it is never destroyed while the program runs.
//
// Each activation refreshes what `entry` names (0 the full set-up; 2 the
// keyword lists; 3 the style words; 5 the notes colour; 9, 99, 100
// nothing), so an edit in progress survives the editor's own dialogs.
//
// Invariants:
//  (1) A text beginning with "(" is a value shown from the category; it is
//      never stored as the item's own price, size or copyright.
//  (2) The date and copyright dialogs act only on the current item
//      (CurrentItem.ItemProductID); a new item that has not been saved opens
//      neither, so no later restore can touch another item's rows.
//  (3) Writes from code to the price and size boxes raise their change
//      handlers, which then only re-arm their flags; the number filter and
//      the parenthesis rule act on the author's keystrokes.
// The price refusal of a save.
inline constexpr const char* PriceUnitsMessage = "Please Select Pricing units";
// What follows the refusal when the catalogue has no pricing unit at all.
inline constexpr const char* NoPriceUnitsHint =
    "This catalogue has no pricing units yet.\r\n"
    "Add them in Utilities \u2192 Currency | Units, then choose one beside the price "
    "(or clear the price to save the item without one).";

// Background of a box the author must fill (light red, as &HBBGGRR).
inline constexpr std::int32_t RequiredBackColour = 0xC0C0FF;

class frmProductAddEdit : public QWidget {
    Q_OBJECT
public:
    explicit frmProductAddEdit(QWidget* parent = nullptr);
    ~frmProductAddEdit() override;

    // ---- Public variables -------------------------------------------------
    int entry = 0;
    bool ProductChanged = false;
    bool ProductIdChanged = false;
    bool NewRec = false;
    bool SelSkip = false;
    std::int32_t CurrProdID = 0;
    int CurrProdIndex = 0;
    std::string KeywordCaption;
    bool optswitch = true;
    int TypeSel = -1;
    std::int32_t SelItem = 0;
    bool SaveDwg = false;
    bool SaveSmall = false;
    bool SaveLarge = false;
    bool SaveMovie = false;
    bool SaveExtraLarge = false;
    bool SaveSmallMat = false;
    bool SaveMatImage = false;
    bool DeleteExtraLarge = false;
    bool DeletePrice = false;
    bool MatShared = false;
    std::string imgSourceDir;
    std::string ImgSourceName;
    std::string BaseMapName;
    std::string MapExtension;
    std::string SmallMatImageNameAndPath;
    int imgprodWidth = 0;
    int imgprodHeight = 0;
    std::string SmallImageNameFromBrowse;
    std::string LargeImageFromBrowse;
    std::string MovieImageFromBrowse;
    std::string ExtraLargeImageFromBrowse;
    int PriceCheckBr = 2;
    int SizeCheckBr = 2;
    bool HasLarge = false;
    bool HasExtraLarge = false;
    bool InBatcImport = false;
    bool JpgBatchCancel = false;
    int EscapeAction = 0;
    // Keys go to Form_KeyPress before the control while this is on.
    bool KeyPreview = false;
    // True while the batch image page is shown.
    bool BatchPanelOpen = false;
    // True while the main window's keyword check walk shows a failing item.
    bool KeywordCheckFromMain = false;

    // ---- Members the rest of the program calls -----------------------------
    void SetUpKinds();
    void NormalWidth();
    void CheckWidth();
    bool CheckSave();
    void cmdCancel_Click();
    void SetUpForProduct(std::int32_t ProductID);
    void SetUpForProductKwds(std::int32_t ProductID);
    void SetUpForPCSkwds(std::int32_t ProductID, std::int32_t ComponentID);
    void GetProdKeyWords();
    // Shows the window, not modal (the activation follows).
    void Show();

    // ---- Routines of the window -------------------------------------------
    void Form_Activate();
    void SetUpItemEditor(dao::Database& db);
    void InitEditorDisplay();
    void SwitchItemKind(dao::Database& db, int Kind);
    void Form_KeyPress(int& KeyAscii);
    void HandleEditorEscape();

    // Item price, size, date and copyright.
    void ShowItemCopyright(dao::Database& db);
    void ShowInheritedPrice(dao::Database& db, std::int32_t RangeID);
    void ShowInheritedSize(dao::Database& db, std::int32_t RangeID);
    void ShowInheritedDates(dao::Database& db, std::int32_t RangeID);
    bool SaveItemPrice(dao::Database& db);
    void DeleteItemPrice(dao::Database& db);

    // Handlers.
    void CmdExit_Click();
    void cmbKindSelect_Click();
    void cmdRunViewer_Click();
    void cmdAbout_Click();
    void cmdHelp1_Click();
    void txtPrice_Change();
    void txtSize_Change(QLineEdit& box);
    void cmdDelPrice_Click();
    void cmdDelSize_Click();
    void cmdEditDate_Click();
    void cmdEditCopyright_Click();

    // The item's documents and download files (the attachment routines at
    // the item level).
    // Shows the notes window modally over the editor.
    void cmdNotes_Click();
    void cmdAddSpec_Click();
    void cmdViewProdDoc_Click();
    void cmdDelSpec_Click();
    void cmdAddDownload_Click();
    void cmdDeleteDownload_Click();
    void cmbDownLoadList_Click();
    void txtDownLoadDescription_Change();
    void txtDownLoadDescription_LostFocus();
    void cmdUpdateDownloadDescription_Click();
    void cmdCancelDownloadDescription_Click();

    // Showing, starting, locking, ending and saving an item.
    //
    // Showing an item fills the window from the item selected in
    // lstProductID and locks it; pictures are found through platform/paths
    // (any letter case) and read as JPEG, GIF or BMP without turning them by
    // their EXIF data; an empty picture has height 0. Unsaved edits are
    // offered for saving first; refused, the earlier entry is selected again
    // under SelSkip and the edits stay.
    void ShowItem(dao::Database& db);
    void ShowItemNotesColour(dao::Database& db);
    void StartNewItem(dao::Database& db);
    void SetEditMode(dao::Database& db);
    void LockItemEditor();
    void EndItemEdit(dao::Database& db);
    // Writes the item's rows in one transaction (a database error rolls
    // them all back, counter step included, and is shown), then puts its
    // chosen files in place. False when a check refused the item (nothing
    // written), when the price lacks its units, the material could not be
    // numbered or a file could not be put in place (the rest stored,
    // ProductChanged stays true), or after a rolled-back error. During a batch import the error reaches the
    // caller instead of a box, the rows rolled back all the same.
    // Another author or program may have deleted what the save writes
    // under: an item shown from a stored row that is gone is stored only
    // when the author asks, as a new item (a new id, its file name kept); a
    // new item is never stored under a category that is gone. Either way
    // the box comes after the rolled-back transaction, and the editor keeps
    // the edit.
    bool SaveItem(dao::Database& db);
    // The checks before a save; the first that fails shows its message.
    // Besides those of kind, name and short caption: the three texts within
    // their boxes' limits (15, 20, 250 characters) and the number boxes'
    // commas thousands marks.
    bool ValidateItem(dao::Database& db);
    // Saves, ends the edit and marks the change for publishing.
    void cmdUpdate_Click();
    void txtProductID_Change();
    void txtProductID_LostFocus();
    void txtShort_Change();
    void txtShort_LostFocus();
    void txtLong_Change();
    void txtLong_LostFocus();
    // The savers of the item's files, each when its source was chosen; true
    // when the file is in place (or there was none to place). A failure is
    // shown ("<description> <number>", then the file or folder and the cause,
    // then what is not stored), the result is false and the save goes on;
    // the item's picture savers also set JpgBatchCancel. SaveItem then
    // answers false with the file still chosen, so the editor stays in its
    // edit and the next Update tries the file again.
    bool SaveItemThumbnail();
    bool SaveItemLargeImage();
    bool SaveItemExtraLargeImage();
    bool DeleteItemExtraLargeImage();
    bool SaveItemMovie(dao::Database& db);
    bool SaveMaterialLargeImage();
    bool SaveMaterialSmallImage();
    void UnlockItemEditor();
    void ClearItemFields();
    // Shows the DbName the new item will carry (CatIdent + "ProductNumber")
    // and keeps it as CurrentItem.ItemDbName; the counter is not stepped.
    void ShowNextProductName(dao::Database& db, QLabel& label);
    void ShowStoredSmallImage(dao::Database& db, QLabel& image, const std::string& DbName, std::int32_t RangeID);
    void ShowStoredLargeImage(dao::Database& db, QLabel& image, const std::string& DbName, std::int32_t RangeID);
    void ShowStoredImagePair(QLabel& small, QLabel& large, const std::string& DbName, const std::string& directory);
    // Sets HasExtraLarge and cmdViewExtraLarge; with show set, previews a
    // found picture modally.
    void FindExtraLargeImage(dao::Database& db, const std::string& DbName, std::int32_t RangeID, bool show);
    // 1 a bitmap material, 2 a colour material, 0 none (also after a
    // failure, which is shown under "Loading Images").
    int ReadItemMaterial(dao::Database& db, MaterialInfo& material, QLabel& thumbnail, QFrame& colourPanel,
                         QLabel& large, std::int32_t ProductID);
    void ShowMaterialKind(dao::Database& db);
    void chkNew_Click();
    void chkEdit_Click();
    void cmdViewExtraLarge_Click();
    // Asks "Delete this record", deletes the shown item (DeleteItem) and
    // sets the window up afresh; a failure is shown and nothing of the item
    // is gone.
    void cmdDelProduct_Click();
    // The material of the item shown, and the last borrow candidate read.
    MaterialInfo ItemMaterial;
    MaterialInfo BorrowedMaterial;

    // ---- Material items: type, colour, map boxes, CAD buttons and borrowing
    // (materialedit.cpp) ------------------------------------------------------
    // The author's pick of a material type; with optswitch set a stored item
    // asks first (ConfirmMaterialTypeChange), and No puts the other option
    // back without a second question. Neither sets ProductChanged.
    void SwitchToBitmapMaterial();
    void SwitchToColourMaterial();
    // True for a new item; for a stored one the answer to "Change Material
    // Type" (Yes/No, No the default).
    bool ConfirmMaterialTypeChange();
    // On leaving txtR, txtG or txtB: a value from 0 to 255 recolours
    // ssColour and ssLargeColour, any other text becomes "0" after "Value
    // Range is 0 to 255".
    void txtColour_LostFocus(QLineEdit& box);
    // The colour dialog; Cancel leaves everything as it was.
    void PickMaterialColour();
    void txtBitMapDesc_LostFocus();
    // The CAD-side client's commands: 0 control back, 40 apply the item's
    // own material, 41 read a material definition. Each stores the command
    // and then clears CadWaiting, which releases the waiting client.
    void cmdAcad_Click();
    void cmdApply_Click();
    void cmdReload_Click();
    // The borrowing panel: the source tabs, the category walk, the candidate
    // preview, the commit (stored by the next save) and the way back to the
    // item's own definition.
    void tabMatSource_Click();
    void cmdRangeSel_Click(int Index);
    void GetMatsForRange(dao::Database& db, QListWidget& list, std::int32_t RangeID);
    void ShowBorrowCandidate(dao::Database& db);
    void CommitBorrowedMaterial();
    void ShowOwnMaterialDefinition(dao::Database& db);

    QPushButton *cmdAcad = nullptr, *cmdApply = nullptr, *cmdReload = nullptr;
    std::array<QComboBox*, 7> cmdRangeSel{};
    QListWidget* lstProducts = nullptr;
    QLineEdit* txtSmatName = nullptr;
    QPushButton* cmdSharedCommit = nullptr;

    // ---- Components and component style words (itemcomponentspanel.cpp) ----
    // lstRangeComps and lstComponents carry a check box on every entry.
    // A stored item's components are written at once (outside its save);
    // a new item's only fill lstComponents until the save adds them.
    // Ticked entries of lstRangeComps not yet in lstComponents (same text,
    // " **" included) are added; the kind can no longer change.
    void AddSelectedComponents(dao::Database& db);
    // Ticked entries of lstComponents go, with a stored item's rows.
    void RemoveSelectedComponents(dao::Database& db);
    // lstCompStyle: the item's own words of the selected component, plain,
    // then those inherited from the categories, "(" word ")", and the
    // component's words, "<" word ">" (read from CatDb).
    void RefillComponentStyles();
    void CmdAddComponents_Click();
    void cmdDelComp_Click();
    void lstComponents_Click();
    void lstCompStyle_Click();
    void lstStyleForComp_Click();
    void txtNewStyle_Change();
    void txtNewStyle_LostFocus();
    // Attaches the typed word (added to the dictionary as a Style word when
    // it is unknown, asked when it is known as other types only) or the
    // picked one to the selected component of the stored item.
    void cmdAddCompStyle_Click();
    void cmdSubCompStyle_Click();
    // Hands over to the components window, which shows the editor again.
    void cmdNewComponents_Click();

    // ---- Hand-overs: keywords, drawings and the CAD link (itemhandovers.cpp)
    // The CAD buttons hand their command to the waiting CAD client through
    // core::ReleaseCadWait, the one release of the wait.
    void cmdEditKwd_Click();
    void cmdApplyDwg_Click();
    // The profile drawing chosen is only remembered (lblOriginalName,
    // SaveDwg) until WriteOutDwg copies it.
    void cmdBrowse_Click();
    // Copies the chosen drawing to AcadR13\<DbName>d.dwg of the category at
    // once.
    void cmdBrowse2D_Click();
    // Copies the profile drawing to AcadR13\<DbName>.dwg of the category.
    // Both write only inside the category's directory and nothing for a
    // DbName that cannot name a file; failures are thrown.
    void WriteOutDwg();
    void cmdGoAcad_Click();
    void cmdOpenProfile_Click();
    void cmdSaveDrawing_Click();
    void cmdSaveProfile_Click();
    void cmbPosition_Change();
    void txtMinSpacing_Change();

    // ---- The item checks of the check walk (itemcheckwalk.cpp) -------------
    // The image check answers true when every item of the current category
    // passes (the list then ends on the main window); the keyword checks
    // answer true when an item fails (the list then shows it).
    bool UtilCheckImages(int ChkVal);
    bool UtilCheckKeywords();
    bool UtilCheckKeywordCounts();
    void UtilShowImageProb();
    void UtilShowKeyWordProblem();
    // The tests on the current category (CurrentRangeID); true: it fails.
    bool CheckProductKeywording(std::int32_t ProductID);
    bool CheckProductKeywordCount(std::int32_t ProductID);
    int CountInheritedWords(std::int32_t RangeID, std::int16_t WdType);
    bool StartImageCheck(dao::Database& db, int ChkVal);
    // False after putting the list on the next failing item; true when the
    // list is done (the editor hidden, the main window shown).
    bool FindNextMissingImage();
    void ShowImageCheckButtons();
    bool ItemImagesPresent();
    void cmdNextMissingImage_Click();
    void cmdImageCheckCancel_Click();
    void cmdCheckProductKwds_Click();
    void cmdNextProdCheck_Click();
    void cmdCancelKwdChecks_Click();
    void cmdNextWdUse_Click();
    // The image check's walk over lstProductID.
    int ImgCheckIndex = -1;
    bool ImgCheckMatThumbs = false;

    // ---- Pictures and movie (imagebrowse.cpp) -------------------------------
    // The size check of the picture loaders: 0 a loader takes any size; 1 a
    // browse runs and a loader refuses a picture over its limit, asking
    // whether to reduce it; 2 the author said Yes and the browse makes the
    // reduced copy.
    int ImageSizeCheck = 0;
    // The JPEG engine of the batch panel's preview, which the image routines
    // borrow (in grpJpgImage).
    image::PhotrimView* Photrim1 = nullptr;

    enum class BrowsedPicture { SmallItem, SmallMaterial, LargeItem, LargeMaterial };
    void BrowseSmallImage();
    void BrowseLargeImage();
    void BrowseSmallMaterialImage();
    void BrowseLargeMaterialImage();
    void BrowseExtraLargeImage();
    void BrowseMovie();
    // Record the file when it passes the size check (see ImageSizeCheck).
    void LoadSmallItemImage(const std::string& FileName);
    void LoadLargeItemImage(const std::string& FileName);
    void LoadSmallMaterialImage(const std::string& FileName);
    void LoadLargeMaterialImage(const std::string& FileName);
    void SetMaterialMapType();
    void cmdBrowseExtraLarge_Click();
    void cmdDelExtraLarge_Click();
    void cmdFromExtraLarge_Click();
    void cmdFromLarge_Click();
    void ActiveMovie1_OpenStateChange(int NewState);
    void ActiveMovie1_Error(int number, const QString& description);
    // Photrim1 and the handlers of the picture and movie buttons.
    void buildImageControls();
    void browsePicture(BrowsedPicture which);
    // A browsed item picture the loader took as it is, but whose EXIF tag
    // turns it: taken upright instead (attachments::UprightPicture).
    void takeUpright(bool small, const std::string& path);
    // Steps 2 to 5 of a loader: true when the picture is taken.
    bool loadPictureChecked(QLabel& control, QWidget& frame, BrowsedPicture which, const std::string& FileName,
                            bool measure);

    // ---- The batch image panel (batchpanel.cpp) ----------------------------
    // JpgFileListView holds one entry per "*.jpg" file of Dir1's directory,
    // in the listing's order; each carries its Key ("P" and its position
    // from 0) and its Tag (the orientation code, 0 when listed), and shows
    // the ImageList1 picture of its code. Refilling the list resets every
    // code. The six orientation buttons act only while exactly one file is
    // selected, cmdImport while at least one is.
    static constexpr int BatchKeyRole = Qt::UserRole + 1;
    static constexpr int BatchTagRole = Qt::UserRole + 2;
    void cmdBatch_Click();
    void Drive1_Change();
    void Dir1_Change();
    void JpgFileListView_ItemClick();
    void JpgFileListView_Click();
    void JpgFileListView_DblClick();
    void cmdOrientation_Click(OrientationButton button);
    void ApplyBatchOrientation();
    void EnableBatchRotationButtons();
    void DisableBatchRotationButtons();
    // Refuses without a kind ("Select an item type First"), else runs the
    // import; a run with error lines or a cancel keeps the panel open on
    // lstErrors, any other closes it and shows the category's items.
    void cmdImport_Click();
    void cmdCancelJpgBatch_Click();
    void cmdExitBatch_Click();
    // The directory the list shows, with a trailing separator.
    std::string batchDirectory() const;

    QFrame* grp0BatchXLargeLocation = nullptr;
    QLabel *Label2 = nullptr, *Label3 = nullptr, *lblImageFile = nullptr;
    QComboBox* Drive1 = nullptr;
    DirectoryList* Dir1 = nullptr;
    // The eight orientation pictures (index 0 is picture 1).
    std::array<QIcon, 8> ImageList1;

    // ---- Controls -----------------------------------------------------------
    QFrame* grpAddDelEditHelpExit = nullptr;
    QPushButton* CmdExit = nullptr;
    KindList* cmbKindSelect = nullptr;
    QLabel* lblProdType = nullptr;
    QCheckBox* chkNew = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdCancel = nullptr;
    QCheckBox* chkEdit = nullptr;
    QPushButton* cmdDelProduct = nullptr;

    QFrame* grpImageAddCopyBatch = nullptr;
    QPushButton *cmdBrowseSmall = nullptr, *cmdFromLarge = nullptr, *cmdBrowseLarge = nullptr,
                *cmdFromExtraLarge = nullptr, *cmdBrowseExtraLarge = nullptr, *cmdViewExtraLarge = nullptr,
                *cmdDelExtraLarge = nullptr;
    QFrame* grp0MovieAddandThumb = nullptr;
    QPushButton *cmdBrowseMovieSmallImage = nullptr, *cmdBrowseMovie = nullptr;
    QFrame* SSPanel1 = nullptr;
    QPushButton* cmdBatch = nullptr;
    QFrame* grpHelpAbaout = nullptr;
    QPushButton *cmdRunViewer = nullptr, *cmdHelp1 = nullptr, *cmdAbout = nullptr;

    QFrame* grpEverything = nullptr;
    QFrame* grpProdRecord = nullptr;
    QGroupBox* grp0SelectedItemandIDList = nullptr;
    QLineEdit* txtProductID = nullptr;
    QListWidget* lstProductID = nullptr;
    QGroupBox* grp0SmImageShortDescription = nullptr;
    QLineEdit* txtShort = nullptr;
    QGroupBox* grpSmallImage0 = nullptr;
    QLabel* imgProduct = nullptr;
    QFrame* ssColour = nullptr;
    QGroupBox* grpSizeInfo = nullptr;
    QLineEdit *txtX = nullptr, *txtY = nullptr, *txtZ = nullptr;
    QPushButton* cmdDelSize = nullptr;
    QGroupBox* grp0DbName = nullptr;
    QLabel* lblDbName = nullptr;
    QGroupBox* grpNotes = nullptr;
    QPushButton* cmdNotes = nullptr;
    QGroupBox* grpDateCopyright = nullptr;
    QLineEdit* lblDate = nullptr;
    QPushButton* cmdEditDate = nullptr;
    QLineEdit* txtCopyRight = nullptr;
    QPushButton* cmdEditCopyright = nullptr;
    QGroupBox* grpLongDesc = nullptr;
    QLineEdit* txtLong = nullptr;
    QGroupBox* grpPriceInfo = nullptr;
    QLabel* lblCurrency = nullptr;
    QLineEdit* txtPrice = nullptr;
    QComboBox* Lst_Units = nullptr;
    QPushButton* cmdDelPrice = nullptr;
    QGroupBox* grpDocsandimages = nullptr;
    QPushButton *cmdAddSpec = nullptr, *cmdViewProdDoc = nullptr, *cmdDelSpec = nullptr;
    QComboBox* cmbDocuments = nullptr;
    QGroupBox* grpDownLoads = nullptr;
    QPushButton *cmdAddDownload = nullptr, *cmdDeleteDownload = nullptr, *cmdUpdateDownloadDescription = nullptr,
                *cmdCancelDownloadDescription = nullptr;
    QComboBox* cmbDownLoadList = nullptr;
    QLineEdit* txtDownLoadDescription = nullptr;
    QGroupBox* grp0Category = nullptr;
    QLabel* lblRangeData = nullptr;

    QFrame* grpProdVariant = nullptr;
    QGroupBox* grp3dproduct = nullptr;
    QListWidget *lstComponents = nullptr, *lstRangeComps = nullptr;
    QPushButton *cmdNewComponents = nullptr, *CmdAddComponents = nullptr, *cmdDelComp = nullptr;
    QGroupBox* grpComponentStyleKeywords = nullptr;
    QListWidget *lstCompStyle = nullptr, *lstStyleForComp = nullptr;
    QLineEdit* txtNewStyle = nullptr;
    QGroupBox* grpLargeProductImage = nullptr;
    QLabel* imgLargeProd = nullptr;
    QGroupBox* grpAcad3dOptions = nullptr;
    QComboBox* cmbPosition = nullptr;
    QCheckBox *optMirror = nullptr, *optComponent = nullptr;
    QLineEdit* txtMinSpacing = nullptr;
    QPushButton *cmdBrowse2D = nullptr, *cmdApplyDwg = nullptr;
    QGroupBox *grpLocation = nullptr, *grpSpaceing = nullptr;

    QGroupBox* grpMaterialProduct = nullptr;
    QGroupBox *grpMatType = nullptr, *grpMaterial = nullptr, *grpColor = nullptr, *grpLargeMaterial = nullptr,
              *grpVirtualMaterialsSettings = nullptr, *grpAutoVisMat = nullptr, *grpSimpleMats = nullptr,
              *grpAcadMats = nullptr, *grpShareImages = nullptr;
    QTabBar* tabMatSource = nullptr;
    QLineEdit *txtR = nullptr, *txtG = nullptr, *txtB = nullptr;
    QFrame* ssLargeColour = nullptr;
    QLabel* imgRenderBitMap = nullptr;

    QGroupBox* grpImageProduct = nullptr;
    QGroupBox* grpLargePicture = nullptr;
    QLabel* imgImage = nullptr;
    QGroupBox* grpMovies = nullptr;
    MoviePlayer* ActiveMovie1 = nullptr;
    QGroupBox* grpBatch = nullptr;
    QPushButton *cmdNoRotates = nullptr, *cmdVmirror = nullptr, *cmdHmirror = nullptr, *cmdRightRotate = nullptr,
                *cmdLeftRotate = nullptr, *cmdInvert = nullptr, *cmdImport = nullptr, *cmdCancelJpgBatch = nullptr,
                *cmdExitBatch = nullptr;
    QListWidget* lstErrors = nullptr;
    QGroupBox* grpJpgImage = nullptr;
    QListWidget* JpgFileListView = nullptr;
    QGroupBox *grpProfileProducts = nullptr, *grp3dTileProducts = nullptr, *grpMouldAcad = nullptr,
              *grpFindProfile = nullptr, *grpCreateProfileImages = nullptr, *grpCreateDrawingImages = nullptr;
    QLabel* imgProfile = nullptr;

    QGroupBox* grpKeyWords = nullptr;
    QListWidget *lstAreaWords = nullptr, *lstTypeWords = nullptr, *lstStyleWords = nullptr,
                *lstApperanceWords = nullptr;
    QPushButton* cmdEditKwd = nullptr;
    QGroupBox* grpKeywordMaterialFinish = nullptr;

    QGroupBox *grpImageChecks = nullptr, *grpKwdChecks = nullptr;
    QPushButton *cmdNextMissingImage = nullptr, *cmdImageCheckCancel = nullptr, *cmdCheckProductKwds = nullptr,
                *cmdNextProdCheck = nullptr, *cmdNextWdUse = nullptr, *cmdCancelKwdChecks = nullptr;
    QLineEdit* txtCatcher = nullptr;
    QLabel* TempImageHolder = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class EditorImageHost;
    void buildControls();
    // The batch panel's controls in grpBatch, and their handlers.
    void buildBatchPanel();
    void connectBatchPanel();
    // The entry whose Tag the orientation buttons set; null when none is
    // selected.
    QListWidgetItem* batchSelectedItem() const;
    std::int16_t BatchRotation = 0;
    std::int16_t BatchMirror = 0;
    std::int32_t BatchShownIndex = -1;
    // The controls of the material, component style and profile pages that
    // showing, starting and locking items set, and their handlers.
    void buildItemModeControls();
    void connectItemModes();
    // Back colour of a panel (its window role) and of a box (its base role).
    static void setPanelColour(QWidget& panel, const QColor& colour);
    static void setBoxColour(QWidget& box, std::int32_t bgr);
    // The category's copyright default in txtCopyRight, in parentheses; an
    // empty box without one.
    void showInheritedCopyright(dao::Database& db, std::int32_t RangeID);
    void showMaterialItem(dao::Database& db, std::int32_t ProductID);
    void showMovieItem(dao::Database& db, std::int32_t ProductID);
    void showPrice(dao::Database& db);
    void removeTemporaryImageFolders();
    // Selects one of the two material type options, or neither.
    void setMaterialType(bool bitmap, bool colour);

    QGroupBox *grpMatDefine = nullptr, *grpBitMap = nullptr, *grpTypeMat = nullptr, *grpTileType = nullptr,
              *grpRollType = nullptr, *grpDrawingType = nullptr, *grpImageProfile = nullptr;
    QFrame* grpColor1 = nullptr;
    QLineEdit *txtBmx = nullptr, *txtBmy = nullptr, *txtBitMapDesc = nullptr;
    QRadioButton *opt_Bitmap = nullptr, *Opt_Colour = nullptr, *OptArea = nullptr, *OptLinear = nullptr,
                 *optSingleFeature = nullptr;
    QPushButton *cmdBrowseColour = nullptr, *cmdBrowse = nullptr, *cmdSaveProfile = nullptr,
                *cmdSaveDrawing = nullptr, *cmdSubCompStyle = nullptr, *cmdAddCompStyle = nullptr,
                *cmdGoAcad = nullptr, *cmdOpenProfile = nullptr;
    QLabel* lblOriginalName = nullptr;

    // The controls of the CAD, Roll/Tile/Applied and borrowing panels, and
    // the handlers of the material page.
    void buildMaterialControls();
    void connectMaterials();
    // The two material type switches: bitmap true shows the bitmap side.
    void switchMaterialType(bool bitmap);
    QRadioButton *optRoll = nullptr, *OptTile = nullptr, *OptApplied = nullptr, *OptBorder = nullptr,
                 *optFeature = nullptr, *OptGeneral = nullptr, *optGenTile = nullptr;
    QCheckBox *chkSpecial = nullptr, *chkCorner = nullptr, *chkBorder = nullptr;
    void connectAttachments();
    void connectSave();
    // The price box's own price stored through items::SaveItemPrice (no box;
    // nothing while the item has no DbName).
    ItemPriceSave storeItemPrice(dao::Database& db);
    // The price refusal, and the way out when the unit list is empty.
    void refusePriceWithoutUnits();
    // A price of the item's own typed with no pricing unit selected: the
    // save that would store it is refused before it writes anything.
    bool priceNeedsUnits() const;
    // The material shown is the item's own (BaseMapName is DbName + "M") and
    // its definition tab is selected.
    bool ownMaterialShown() const;
    // The material step of a save; false when no material id could be had.
    bool saveMaterialRows(dao::Database& db);
    // What the window showed of the stored item (its tblProduct fields, its
    // long description and its price), taken when an item is shown and after
    // each save; forgotten for a new item. A save writes only what the author
    // changed since (core::ShownRow: a field changed here and by another
    // program meanwhile is stored over only when the author says so), and
    // the item is shown again from the file after the Update.
    core::ShownRow ShownProduct, ShownLong, ShownPrice;
    // The same for a material item's own material rows and its tblMatKind.
    core::ShownRow ShownMaterial, ShownMaterialPart, ShownColour, ShownMatKind;
    // The values of those three rows as the reads the item was shown from
    // found them (or as the save's transaction left them), each a plain
    // copy of the stored fields, against which a save tells another
    // program's change from the way a box shows a value.
    core::ShownRow::Fields ProductRead, LongRead, PriceRead;
    // The three, read inside the save's write transaction.
    void readStoredItem(dao::Database& db);
    void rememberShownItem();
    void rememberShownMaterial();
    void forgetShownItem();
    // A material item's rows as its save writes them, from the boxes as
    // they stand (the save fills an empty description and map lengths from
    // the short caption and the item's size first; these do the same).
    core::ShownRow::Fields materialRecordFields() const;
    // The number boxes whose values the save stores, in the order checked.
    std::vector<QLineEdit*> numberBoxes() const;
    core::ShownRow::Fields materialPartFields() const;
    core::ShownRow::Fields materialColourFields() const;
    core::ShownRow::Fields matKindFields() const;
    // The rows of a save, in the transaction of the caller (the save's steps
    // that write rows); tells whether the price or the material was refused.
    void writeItemRows(dao::Database& db, bool& priceRefused, bool& materialRefused);
    // After a save that found its item or category deleted by another
    // program (no transaction open): tells so, and for an item asks whether
    // to store it again as a new item and does. The result is SaveItem's.
    bool ownerGone(dao::Database& db, const core::OwnerGone& gone);
    // After a save that found fields the author changed changed by another
    // program too since they were shown (no transaction open): asks whether
    // to store the author's values over them, and does (the result is then
    // SaveItem's); or shows the item as stored, the author's values put on
    // the clipboard (false).
    bool changedByOther(dao::Database& db, const core::ChangedByOther& changed);
    // The item's fields and values in the editor's words, for that question.
    core::ClashWords clashWords() const;
    // At the tick of Edit: the item shown again as stored now, so that the
    // edit starts from what another program stored since it was shown.
    // False when the row is gone (the entry has left the list).
    bool showStoredForEdit(dao::Database& db);
    // Set while a save ticks Edit on the item it has just stored and shown.
    bool EditAfterSave = false;
    // A list entry whose row is gone ("Lost Entry Record") leaves the list,
    // and the editor shows no item (showNoItem): an edit of the item shown
    // before was answered before the look, and the next click on a line
    // shows its item.
    void dropLostEntry(int row);
    // No line current and nothing of an item shown: no fields, keywords,
    // components, documents, dates or notes colour; Edit, the keyword and
    // notes buttons off, no edit pending. No Update can write under an item.
    void showNoItem();
    // Empties the panels that show what belongs to one item: its keyword,
    // component and component style lists, documents, download files and
    // their description, and the notes marker.
    void clearItemPanels();
    // Set while an item deleted by another program is stored again as new:
    // it keeps its file name, and the counter is not stepped.
    bool StoringAgain = false;
    // The item picture saver of one subfolder of the category's directory.
    bool saveItemPicture(const char* subfolder, const std::string& source, std::string_view notDone);
    void Form_Load();
    // grpProdVariant's width and the window's (120 twips more).
    void setWidthTwips(int variantTwips);
    // Lst_Units from tblUnitsForPriceing, by UnitsDescription.
    void fillUnits(dao::Database& db);
    // Writes a box's text from code: the change handler runs, but as a fill
    // (caret before the first character), not as a keystroke.
    void setFromCode(QLineEdit& box, const std::string& text);
    void StripSizeParentheses();
    std::int32_t selectedProductID() const;
    void connectComponents();
    // The item's texts handed to the Apply To Drawing workbench.
    void SetUpWorkbenchProdInfo();
    // cmdSaveProfile when it shows, else cmdSaveDrawing.
    void enableCadSaveButton();
    void connectHandOvers();
    void connectChecks();
    // The keyword walk's next failing item from KeywordCheckIndex on.
    bool nextKeywordFailure();
    void listCategoryForCheck(dao::Database& db);
    bool imagesPresentAt(int index, CategoryImageCheck& check);

    // The keyword check state.
    int KeywordCheckIndex = -1;
    bool KeywordCheckCounts = false;
    bool KeywordCheckFromEditor = false;

    core::ActivationTracker* activation_ = nullptr;
    bool codeWrite_ = false;
    bool inPriceChange_ = false;
    bool inSizeChange_ = false;
    bool loaded_ = false;
};

// Fills the position list from tbl3D_Product_Location, in the table's order.
void FillPositionList(dao::Database& db, QComboBox& list);

// Fills a list box with the items of a category (PartNo order, item data
// ProductID) and puts the category's ProductCount right when it differs.
// Database errors (3260 when another user has the category row in edit)
// reach the caller with the list filled.
void FillCategoryItemList(dao::Database& db, QListWidget& list, std::int32_t RangeID);

// The documents of the editor's CurrProdID in cmbDocuments, and the download
// files of the item selected in lstProductID in cmbDownLoadList (showing an
// item calls both).
void FillProductDocuments(dao::Database& db, frmProductAddEdit& editor);
void FillProductDownloads(dao::Database& db, frmProductAddEdit& editor);

}  // namespace orv::items
