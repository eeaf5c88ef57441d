#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include "authoring/organiser/categorytree.h"
#include "authoring/organiser/frmmovedelreports.h"
#include "platform/dao/database.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv::organiser {

// The organiser: the category tree on the left, the items of the chosen
// category as 50 x 50 pictures on the right, a divider between the two that
// the author drags, and the publishing-set box above the tree.
//
// The main window re-opens the catalogue exclusively, hands the handle to Db
// and shows the window without modality (Install wires this up); leaving it
// shows the main window again. The window exists once and is hidden, not
// destroyed, when it is left; each showing rebuilds the tree from the
// database, so nothing of a former showing survives.
//
// Tree nodes carry a key and a tag (KeyRole, TagRole): the root "R" with tag
// 0 (the whole catalogue), a category "R" + its Structure code with its
// RangeID, a placeholder child "D" + RangeID (text "Dummy") under a category
// whose children are not read yet ("D" + the category's key after a move
// has re-read it). List items carry "P" + ProductID.
//
// Moves and deletes: the delete buttons and the Delete key, Ctrl+X / Ctrl+V
// in the tree and the list, and drag and drop onto a tree node end in
// MoveSelectedItems, MoveCategoryNode or a delete question; each asks, lowers
// the publishing state and hands the work to FrmMoveDelReports, which calls
// back GetNextSelItem, SetMoveResult and UpDateForRangeMove.
//
// Geometry is kept in twips as the design gives it (core::placeTwips); the
// window's own width and height in twips are its outer size: the client
// area plus 120 across and 400 down for borders and caption.
class FrmMoveItems : public QWidget, public MoveDelOwner {
    Q_OBJECT
public:
    FrmMoveItems();
    ~FrmMoveItems() override;

    // Puts the window behind the main window's organiser button.
    static void Install();

    // Item data of tree nodes and list items.
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int TagRole = Qt::UserRole + 1;
    static constexpr int ImageRole = Qt::UserRole + 2;          // icon number (tree) or picture number (list)
    static constexpr int SelectedImageRole = Qt::UserRole + 3;  // tree only

    // The catalogue database, set by the main window before each showing.
    dao::Database Db;

    // Shows the window and builds it afresh (the activation of a showing).
    void Show();

    // ---- state
    QTreeWidgetItem* ShownNode = nullptr;
    QTreeWidgetItem* MenuNode = nullptr;
    QTreeWidgetItem* CutRangeNode = nullptr;
    QTreeWidgetItem* CutItemsNode = nullptr;
    // The node a left button went down on in the tree (a drag's source).
    QTreeWidgetItem* DragNode = nullptr;
    // Items cut with Ctrl+X in the list; entries 0 to CutItemLast are used.
    struct CutItem {
        std::int32_t ProductID = 0;
        std::string Text;
        int Moved = 0;  // -1 once moved by a paste
    };
    std::vector<CutItem> CutItems;
    int CutItemLast = -1;
    bool ForceListReload = false;
    int DividerGrabY = 0;
    int DragLastX = 0;
    int DragLastY = 0;
    // 0 the next activation rebuilds; 1 back from a modal child (nothing is
    // rebuilt); 2 back from frmAddPublishingSet (its new set is selected).
    int ActivateMode = 0;
    // The worker's item cursor: a list index counted from 1 in list mode,
    // an entry of CutItems in paste mode.
    int NextItemIndex = 0;
    bool PasteMode = false;
    // True once a category was added, moved or deleted in this showing.
    bool TreeChanged = false;
    // 0, 1 or 2: a double click in the list opens an item only at 2.
    int ListClickState = 0;
    // The pictures of the list, numbered from 1; 1 is the placeholder.
    std::vector<QPixmap> ImageList2;

    // ---- the window
    void Form_Activate();
    void Form_Resize();
    // The outer size in twips.
    int WidthTwips() const;
    int HeightTwips() const;
    void MoveDivider(int Delta);
    // The drop of the divider on a control at x twips within it; a control
    // outside the drop table (the publishing-set box, the divider itself)
    // ends the drag without a move.
    void DividerDrop(QWidget& on, int x);
    void cmdExit_Click();
    void cmdHelp_Click();
    void CloseOrganiser();

    // ---- tree and list
    void FillTopRanges();
    void TreeView1_Expand(QTreeWidgetItem* node);
    void ShowRangeInTree(std::int32_t RangeID);
    void TreeView1_NodeClick(QTreeWidgetItem* node);
    int GetItemIcon(const ItemRow& item, const std::string& directory);
    // A sort option was clicked (it is chosen by then).
    void SortOption_Click();
    ItemOrder SortOrder() const;
    void ListView1_ItemClick();
    void ListView1_Click();
    // A typed character in the list (1 is Ctrl+A); set to 0 when consumed.
    void ListView1_KeyPress(int& KeyAscii);
    void ListView1_DblClick();
    void CmdAddNewRange_Click();
    void cmdGotoProductAddEdit_Click();

    // ---- moves and deletes
    void CmdDelRange_Click();
    void cmdDelItem_Click();
    // Typed characters (24 Ctrl+X, 22 Ctrl+V) in the tree and the list; set
    // to 0 when consumed.
    void TreeView1_KeyPress(int& KeyAscii);
    // The Delete key released in the tree or the list.
    void TreeView1_KeyUp(int KeyCode);
    void ListView1_KeyUp(int KeyCode);
    void MoveSelectedItems(QTreeWidgetItem* source, QTreeWidgetItem* target, bool paste);
    void MoveCategoryNode(QTreeWidgetItem* source, QTreeWidgetItem* target);
    bool CheckItemComponentsForMove(QTreeWidgetItem* source, QTreeWidgetItem* target);
    bool CheckRangeComponentsForMove(QTreeWidgetItem* source, QTreeWidgetItem* target);
    bool CheckItemComponents(std::int32_t ProductID);
    void AddMovedItemsToList(QTreeWidgetItem* target);
    // Called by FrmMoveDelReports during a run.
    void GetNextSelItem() override;
    void SetMoveResult(int Success) override;
    void UpDateForRangeMove(std::int32_t SourceRangeID, std::int32_t DestRangeID) override;

    // ---- drag and drop (x, y in twips within the tree)
    void TreeView1_MouseDown(Qt::MouseButton button, int x, int y);
    // The drag data a drag from the tree or the list carries; empty when
    // the tree starts none.
    QString TreeView1_OLEStartDrag() const;
    static QString ListView1_OLEStartDrag();
    // Finds the target, shows it as the drop highlight and scrolls near the
    // edges; false when there is no target (drop effect none).
    bool TreeView1_OLEDragOver(int x, int y);
    void TreeView1_OLEDragDrop(const QString& data);
    void OLECompleteDrag();
    QTreeWidgetItem* DropHighlight() const { return dropHighlight_; }

    // ---- publishing sets
    void FillPublishSetList(std::int32_t SelectId);
    void cmbPublishSet_Click();
    void ShowPubSetExclusion(QTreeWidgetItem* node, bool Recurse);
    // The right button released over a node: the set menu, when a set is
    // chosen.
    void ShowBuildOptions(QTreeWidgetItem* node, const QPoint& globalPos);
    void SetExclusionFromMenu(bool Exclude, bool WithSubCategories);
    void cmdAddPubSet_Click();
    void cmdDelPubSet_Click();

    // Node helpers.
    static std::string KeyOf(const QTreeWidgetItem* node);
    static std::int32_t TagOf(const QTreeWidgetItem* node);
    static int ImageOf(const QTreeWidgetItem* node);
    static int SelectedImageOf(const QTreeWidgetItem* node);
    // The texts of the root and the categories down to the node, joined by
    // "\" (so it begins with two backslashes).
    static std::string TreePath(const QTreeWidgetItem* node);
    QTreeWidgetItem* Root() const;
    QTreeWidgetItem* SelectedNode() const;
    // Selects a node as the program does: no node click.
    void SelectNode(QTreeWidgetItem* node);

    // ---- controls
    QFrame* grpTreeCmds = nullptr;
    QToolButton* cmdExit = nullptr;
    QToolButton* CmdAddNewRange = nullptr;
    QToolButton* CmdDelRange = nullptr;
    QToolButton* cmdHelp = nullptr;
    QFrame* grpPublishSets = nullptr;
    QToolButton* cmdAddPubSet = nullptr;
    QComboBox* cmbPublishSet = nullptr;
    QToolButton* cmdDelPubSet = nullptr;
    QFrame* grpTreeView = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QFrame* GrpDivider = nullptr;
    QFrame* grpListCmds = nullptr;
    QToolButton* cmdGotoProductAddEdit = nullptr;
    QToolButton* cmdDelItem = nullptr;
    QFrame* GrpSorts = nullptr;
    QPushButton* OptShort = nullptr;
    QPushButton* OptManuRef = nullptr;
    QPushButton* OptEntryOrder = nullptr;
    QFrame* GrpListView = nullptr;
    QListWidget* ListView1 = nullptr;
    QLabel* Image1 = nullptr;
    QMenu* MnuBldOPts = nullptr;
    QAction* mnuExcludeRange = nullptr;
    QAction* mnuExcludeBranch = nullptr;
    QAction* mnuIncludeRange = nullptr;
    QAction* mnuIncludeBranch = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QTreeWidgetItem* addCategoryNode(QTreeWidgetItem* parent, const CategoryNodeRow& row);
    void setNodeIcons(QTreeWidgetItem* node, int image, int selectedImage);
    void clearMoveMark();
    void clearTree();
    void clearList();
    bool setChosen() const;
    std::int32_t chosenSet() const;
    void dividerDragOver(QWidget& over, int x, int y);
    FrmMoveDelReports& worker();
    void runWorker(int Action);
    void removeNode(QTreeWidgetItem* node);
    void setDropHighlight(QTreeWidgetItem* node);
    void startDrag(QWidget* source, const QString& data);
    static std::string pathOf(const QTreeWidgetItem* node);
    QWidget* dividerTarget(const QPoint& globalPos, QPoint& within) const;

    bool programSelect_ = false;
    bool dragging_ = false;
    int grabGlobalY_ = 0;
    bool laying_ = false;
    QTreeWidgetItem* dropHighlight_ = nullptr;
    QPoint pressPos_;
    bool listPressed_ = false;
};

}  // namespace orv::organiser
