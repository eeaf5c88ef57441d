/*
 * The organiser window: the category tree on the left, the pictures of one category's items on the
 * right, the publishing sets above the tree. Tree nodes are read level by level, a placeholder
 * child standing for an unread level, and TreeView1_NodeClick fills the list for the chosen node.
 * Moves and deletes from keys, buttons or drags are confirmed here and run by the progress window,
 * which calls back for the next item and for results. ActivateMode tells Form_Activate whether to
 * rebuild. Members that hold tree nodes must be nulled before those nodes are deleted.
 */
#include "authoring/organiser/frmmoveitems.h"

#include <algorithm>
#include <set>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QTreeWidget>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/core/windowkit.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/organiser/frmaddpublishingset.h"
#include "authoring/organiser/frmaddrange.h"
#include "authoring/organiser/moveworker.h"
#include "authoring/organiser/pictures.h"
#include "authoring/organiser/publishingsets.h"
#include "authoring/organiser/treebranch.h"
#include "platform/dao/error.h"
#include "platform/image/jpeg.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::organiser {

namespace {

using core::designTwips;

// The design: window 12735 x 9915 twips (outer), borders and caption 120
// across and 400 down.
constexpr int MoveDesignWidth = 12735;
constexpr int MoveDesignHeight = 9915;
// The design counts the outer window, Qt's width() and height() the inside. These two values are
// added or taken off wherever one is turned into the other.
constexpr int FrameWidth = 120;
constexpr int FrameHeight = 400;
constexpr int MinimumSide = 1500;
constexpr int DividerMargin = 800;
constexpr int ButtonSide = 315;
// In pixels, unlike the twips above: icon and grid sizes go to Qt directly.
constexpr int PictureSide = 50;
constexpr int HelpTopic = 3515;
// A control character is the letter's place in the alphabet: A is 1, V is 22, X is 24.
constexpr int CtrlA = 1;
constexpr int CtrlXKey = 24;
constexpr int CtrlVKey = 22;
// The event filter passes this number to the KeyUp handlers, which compare with it; it is not Qt's
// own key value.
constexpr int DeleteKeyCode = 46;

// The character a key press types, with Ctrl+A, Ctrl+X and Ctrl+V as their
// control characters whatever text the platform gives them.
int controlCharacter(const QKeyEvent& key)
{
    // Equality, not a bit test: Ctrl+Shift+X is no cut and goes on to keyAscii.
    if (key.modifiers() == Qt::ControlModifier) {
        if (key.key() == Qt::Key_A)
            return CtrlA;
        if (key.key() == Qt::Key_X)
            return CtrlXKey;
        if (key.key() == Qt::Key_V)
            return CtrlVKey;
    }
    return core::keyAscii(key);
}

int leftOf(const QWidget* w)
{
    return designTwips(*w).left();
}
int topOf(const QWidget* w)
{
    return designTwips(*w).top();
}
int widthOf(const QWidget* w)
{
    return designTwips(*w).width();
}
int heightOf(const QWidget* w)
{
    return designTwips(*w).height();
}
void setGeom(QWidget* w, int left, int top, int width, int height)
{
    // A small window can make a computed width or height negative; it becomes 0 here. The three
    // setters below read the other sides back from the control, so a series of them builds on the
    // latest geometry.
    core::placeTwips(*w, QRect(left, top, std::max(width, 0), std::max(height, 0)));
}
void setLeft(QWidget* w, int left)
{
    setGeom(w, left, topOf(w), widthOf(w), heightOf(w));
}
void setWidth(QWidget* w, int width)
{
    setGeom(w, leftOf(w), topOf(w), width, heightOf(w));
}
void setHeight(QWidget* w, int height)
{
    setGeom(w, leftOf(w), topOf(w), widthOf(w), height);
}

int toTwips(int pixels)
{
    // The reverse of ui::windowPixels, used for mouse points and control sizes; a window scale
    // twice as large gives half the twips for the same pixels.
    return qRound(pixels * ui::TwipsPerPixel / ui::windowScale());
}

// Twips that give a control at least its minimum size hint.
int hintWidth(const QWidget* w, int twips)
{
    // qRound can take off up to half a twip; the extra one keeps the result from falling below the
    // hint.
    return std::max(twips, toTwips(w->minimumSizeHint().width()) + 1);
}
int hintHeight(const QWidget* w, int twips)
{
    return std::max(twips, toTwips(w->minimumSizeHint().height()) + 1);
}

QFrame* panel3d(QWidget* parent, const char* name)
{
    auto* f = core::panel(parent, name);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

mainwindow::Frm_Select_a_Range* mainWindow()
{
    // Null while no main window is loaded or when it is of another class, so the callers test the
    // result.
    return dynamic_cast<mainwindow::Frm_Select_a_Range*>(core::LoadedMainWindow());
}

// The wait pointer while a procedure runs.
struct Hourglass {
    // Qt stacks override pointers, so nested uses work as long as each one is restored. The
    // destructor does that on early returns and exceptions too.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace

FrmMoveItems::FrmMoveItems() : QWidget(nullptr, Qt::Window)
{
    setObjectName("FrmMoveItems");
    buildControls();
    setMinimumSize(ui::windowPixels(MinimumSide - FrameWidth, MinimumSide - FrameHeight));
    // The design's size where the screen has room for it, else the room
    // there is (a laptop's 1366 x 768): the controls follow the window's
    // size.
    resize(ui::windowPixels(MoveDesignWidth - FrameWidth, MoveDesignHeight - FrameHeight)
               .boundedTo(ui::screenRoom(*this)));
    // Centring comes after the resize, as it depends on the final size.
    core::centreOnScreen(*this);
    ui::keepOnScreen(*this);
}

FrmMoveItems::~FrmMoveItems() = default;

void FrmMoveItems::Install()
{
    // Hands the main window's side a function that opens the organiser, so the window itself is
    // fetched when it is first asked for. Db has to be set before Show, which reads the categories
    // at once.
    mainwindow::FrmMoveItems::Install([] {
        auto& window = core::Form<FrmMoveItems>();
        window.Db = mainwindow::FrmMoveItems::Db();
        window.Show();
    });
}

void FrmMoveItems::buildControls()
{
    using core::at;
    grpTreeCmds = at(panel3d(this, "grpTreeCmds"), 0, 0, 3885, 435);
    cmdExit = at(pictureButton(grpTreeCmds, "cmdExit", QStyle::SP_ArrowBack, "Back"), 60, 60, ButtonSide, ButtonSide);
    CmdAddNewRange = at(pictureButton(grpTreeCmds, "CmdAddNewRange", QStyle::SP_FileDialogNewFolder, "add a new category"),
                        1230, 60, ButtonSide, ButtonSide);
    CmdDelRange = at(pictureButton(grpTreeCmds, "CmdDelRange", QStyle::SP_TrashIcon, "delete selected category"), 1530,
                     60, ButtonSide, ButtonSide);
    cmdHelp = at(pictureButton(grpTreeCmds, "cmdHelp", QStyle::SP_DialogHelpButton, "help about this form"), 3510, 60,
                 ButtonSide, ButtonSide);

    grpPublishSets = at(panel3d(this, "grpPublishSets"), 0, 450, 3915, 645);
    cmdAddPubSet = at(pictureButton(grpPublishSets, "cmdAddPubSet", QStyle::SP_FileDialogNewFolder,
                                    "add a new record to selected category"),
                      30, 270, ButtonSide, ButtonSide);
    cmbPublishSet = core::named(new QComboBox(grpPublishSets), "cmbPublishSet");
    core::placeTwips(*cmbPublishSet, QRect(360, 270, 2355, hintHeight(cmbPublishSet, ButtonSide)));
    cmdDelPubSet = at(pictureButton(grpPublishSets, "cmdDelPubSet", QStyle::SP_TrashIcon, "delete selected record"),
                      2790, 270, ButtonSide, ButtonSide);

    grpTreeView = at(panel3d(this, "grpTreeView"), 0, 1110, 3915, 8595);
    TreeView1 = core::named(new QTreeWidget(grpTreeView), "TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    core::placeTwips(*TreeView1, QRect(30, 30, 3855, 8535));

    GrpDivider = at(panel3d(this, "GrpDivider"), 3930, 0, 75, 9885);
    GrpDivider->setCursor(Qt::SplitHCursor);

    // The list side. The design lets the list's panel reach 15 twips into
    // the button panel above it; here it starts where that panel ends.
    grpListCmds = at(panel3d(this, "grpListCmds"), 4020, 0, 7665, 435);
    cmdGotoProductAddEdit = at(pictureButton(grpListCmds, "cmdGotoProductAddEdit", QStyle::SP_FileIcon,
                                             "add a new record to selected category"),
                               30, 60, ButtonSide, ButtonSide);
    cmdDelItem =
        at(pictureButton(grpListCmds, "cmdDelItem", QStyle::SP_TrashIcon, "delete selected record"), 360, 60,
           ButtonSide, ButtonSide);
    GrpSorts = panel3d(grpListCmds, "GrpSorts");
    auto* sorts = new QButtonGroup(this);
    int x = 720;
    int sortsHeight = 390;
    OptShort = core::button(GrpSorts, "OptShort", "Short Desc.");
    OptManuRef = core::button(GrpSorts, "OptManuRef", "Your Name");
    OptEntryOrder = core::button(GrpSorts, "OptEntryOrder", "Order Entered");
    // The buttons widen when their text needs it, and each starts where the last one ended. At
    // 1200 twips each they stand at 720, 1920 and 3120 and end at 4320; the frame then takes its
    // design width of 4425, since 4320 + 30 is less.
    for (QPushButton* option : {OptShort, OptManuRef, OptEntryOrder}) {
        option->setCheckable(true);
        option->setAutoDefault(false);
        sorts->addButton(option);
        const int w = hintWidth(option, 1200);
        const int h = hintHeight(option, ButtonSide);
        core::placeTwips(*option, QRect(x, 30, w, h));
        x += w;
        sortsHeight = std::max(sortsHeight, h + 75);
    }
    core::placeTwips(*GrpSorts, QRect(690, 30, std::max(4425, x + 30), sortsHeight));
    sorts->setExclusive(true);
    // The list starts in this order, which is also what SortOrder falls back to.
    OptManuRef->setChecked(true);

    GrpListView = at(panel3d(this, "GrpListView"), 4020, 435, 7665, 9450);
    ListView1 = core::named(new QListWidget(GrpListView), "ListView1");
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setIconSize(QSize(PictureSide, PictureSide));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setMovement(QListView::Static);
    ListView1->setFlow(QListView::LeftToRight);
    ListView1->setWrapping(true);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setWordWrap(true);
    // Room for two lines of text under each picture.
    ListView1->setGridSize(QSize(PictureSide + 50, PictureSide + 2 * ListView1->fontMetrics().lineSpacing() + 12));
    core::placeTwips(*ListView1, QRect(0, 30, 7665, 9390));

    // A hidden holder of the placeholder picture; TreeView1_NodeClick takes picture 1 of
    // ImageList2 from it.
    Image1 = core::named(new QLabel(this), "Image1");
    Image1->setPixmap(PlaceholderPicture());
    Image1->hide();

    MnuBldOPts = new QMenu(QStringLiteral("Build Options"), this);
    MnuBldOPts->setObjectName("MnuBldOPts");
    mnuExcludeRange = MnuBldOPts->addAction(QStringLiteral("Exclude items from this category only"));
    mnuExcludeBranch = MnuBldOPts->addAction(QStringLiteral("Exclude items from this category and its sub-categories"));
    mnuIncludeRange = MnuBldOPts->addAction(QStringLiteral("Include items from this category only"));
    mnuIncludeBranch = MnuBldOPts->addAction(QStringLiteral("Include items from this category and its sub-categories"));
    mnuExcludeRange->setObjectName("mnuExcludeRange");
    mnuExcludeBranch->setObjectName("mnuExcludeBranch");
    mnuIncludeRange->setObjectName("mnuIncludeRange");
    mnuIncludeBranch->setObjectName("mnuIncludeBranch");

    connect(cmdExit, &QToolButton::clicked, this, &FrmMoveItems::cmdExit_Click);
    connect(cmdHelp, &QToolButton::clicked, this, &FrmMoveItems::cmdHelp_Click);
    connect(CmdAddNewRange, &QToolButton::clicked, this, &FrmMoveItems::CmdAddNewRange_Click);
    connect(cmdGotoProductAddEdit, &QToolButton::clicked, this, &FrmMoveItems::cmdGotoProductAddEdit_Click);
    connect(CmdDelRange, &QToolButton::clicked, this, &FrmMoveItems::CmdDelRange_Click);
    connect(cmdDelItem, &QToolButton::clicked, this, &FrmMoveItems::cmdDelItem_Click);
    connect(cmdAddPubSet, &QToolButton::clicked, this, &FrmMoveItems::cmdAddPubSet_Click);
    connect(cmdDelPubSet, &QToolButton::clicked, this, &FrmMoveItems::cmdDelPubSet_Click);
    // This signal also comes when the program changes the box, so FillPublishSetList blocks it
    // while it fills.
    connect(cmbPublishSet, &QComboBox::currentIndexChanged, this, [this] { cmbPublishSet_Click(); });
    for (QPushButton* option : {OptShort, OptManuRef, OptEntryOrder})
        connect(option, &QPushButton::clicked, this, &FrmMoveItems::SortOption_Click);
    connect(TreeView1, &QTreeWidget::itemExpanded, this, &FrmMoveItems::TreeView1_Expand);
    // Two signals lead to the same handler: a click on the node that is already current changes
    // nothing and sends itemClicked alone, while the arrow keys send currentItemChanged alone. A
    // click on another node sends both, and the second finds its key already shown and does not
    // read again.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { TreeView1_NodeClick(node); });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        // SelectNode sets this flag when the program itself moves the selection; its callers
        // decide whether the list is to be filled.
        if (!programSelect_)
            TreeView1_NodeClick(node);
    });
    connect(mnuExcludeRange, &QAction::triggered, this, [this] { SetExclusionFromMenu(true, false); });
    connect(mnuExcludeBranch, &QAction::triggered, this, [this] { SetExclusionFromMenu(true, true); });
    connect(mnuIncludeRange, &QAction::triggered, this, [this] { SetExclusionFromMenu(false, false); });
    connect(mnuIncludeBranch, &QAction::triggered, this, [this] { SetExclusionFromMenu(false, true); });

    GrpDivider->installEventFilter(this);
    TreeView1->viewport()->installEventFilter(this);
    TreeView1->installEventFilter(this);
    TreeView1->setAcceptDrops(true);
    TreeView1->viewport()->setAcceptDrops(true);
    // The event filter starts the drags itself with its own text; Qt's built-in dragging would
    // compete with it.
    TreeView1->setDragEnabled(false);
    ListView1->setDragEnabled(false);
    ListView1->viewport()->installEventFilter(this);
    ListView1->installEventFilter(this);
}

// ---- showing, activation and closing ---------------------------------------

void FrmMoveItems::Show()
{
    // Mode 0 makes Form_Activate rebuild the whole window, whatever an earlier dialog left behind.
    ActivateMode = 0;
    show();
    raise();
    activateWindow();
    Form_Activate();
}

void FrmMoveItems::Form_Activate()
{
    // ActivateMode says what the window comes back from: 2 is the publishing-set dialog, 1 another
    // dialog or the progress window, 0 a real showing. The first two reset the mode and leave the
    // tree and its selection alone.
    if (ActivateMode == 2) {
        // 0 after a cancel, in which case the box keeps its list and its choice.
        const std::int32_t made = core::Form<frmAddPublishingSet>().NewSetId;
        if (made > 0)
            FillPublishSetList(made);
        ActivateMode = 0;
        return;
    }
    if (ActivateMode == 1) {
        ActivateMode = 0;
        return;
    }
    try {
        clearTree();
        setWindowTitle(QString::fromStdString(core::globals().CatTitle));
        TreeChanged = false;
        clearList();

        auto* root = new QTreeWidgetItem(TreeView1);
        root->setText(0, QStringLiteral("\\"));
        // A category's key is "R" and its code. The root has the bare "R", so the part after the
        // first letter is the empty code that ChildCategories takes for the top level; its id of 0
        // fits ParentID in the same way.
        root->setData(0, KeyRole, QStringLiteral("R"));
        root->setData(0, TagRole, 0);
        setNodeIcons(root, 1, 2);
        SelectNode(root);

        // The set list is filled at the first showing too, not only after a
        // catalogue switch.
        core::Globals& g = core::globals();
        if (g.OrganiserReload || cmbPublishSet->count() == 0) {
            FillPublishSetList(-1);
            g.OrganiserReload = false;
        }

        // Comes after the set list, because a new node asks for the chosen set to pick its icon.
        FillTopRanges();
        root->setExpanded(true);
        // Expanding normally reaches TreeView1_Expand through the signal. The direct call shows
        // the root's items when that has not happened.
        if (ShownNode != root)
            TreeView1_Expand(root);
        ListClickState = 0;

        const std::int32_t current = categories::CurrentRange().CurrentRangeID;
        if (current != 0) {
            // Opens the tree at the category in use elsewhere in the program. The walk starts from
            // the selected node, which has to be the root at this point.
            ShowRangeInTree(current);
            TreeView1_NodeClick(SelectedNode());
        }
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void FrmMoveItems::cmdExit_Click()
{
    // Comes before the tree is emptied, since it reads the selected category to pass it to the
    // main window.
    CloseOrganiser();
    hide();
    if (auto* main = mainWindow())
        main->ShowWindow();
    clearTree();
}

void FrmMoveItems::closeEvent(QCloseEvent* event)
{
    // A close from the program's own code is not spontaneous. That and the end of the program must
    // go through, or this window would refuse to close.
    if (core::globals().ProgramEnding || !event->spontaneous()) {
        event->accept();
        return;
    }
    // The close box does what Back does.
    event->ignore();
    cmdExit_Click();
}

void FrmMoveItems::cmdHelp_Click()
{
    core::ShowHelpTopic(HelpTopic);
}

void FrmMoveItems::CloseOrganiser()
{
    Hourglass wait;
    try {
        if (auto* main = mainWindow()) {
            // The main window's category lists are rebuilt only when a category was added or moved
            // here.
            if (TreeChanged) {
                main->ResetTopRangeCombo();
                main->cmdSetupManuDocs_Click();
            }
            QTreeWidgetItem* selected = SelectedNode();
            // Has to run while the tree still exists; the root is left out because it is no
            // category.
            if (selected != nullptr && selected != Root())
                main->SetUpRangeFromMove(TagOf(selected));
        }
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    clearTree();
    clearList();
    ImageList2.clear();
}

// ---- layout and the divider ------------------------------------------------

int FrmMoveItems::WidthTwips() const
{
    return toTwips(width()) + FrameWidth;
}

int FrmMoveItems::HeightTwips() const
{
    return toTwips(height()) + FrameHeight;
}

void FrmMoveItems::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

namespace {

// The Delta that keeps the divider at least 800 twips from either edge.
int clampedDelta(int left, int windowWidth, int Delta)
{
    // With the window 12735 wide and the divider at 3930, a Delta of -3500 would end at 430, so
    // -3130 is returned and the divider stops at 800. A Delta of 9000 would pass 11935 and becomes
    // 8005.
    if (left + Delta < DividerMargin)
        return DividerMargin - left;
    if (left + Delta > windowWidth - DividerMargin)
        return windowWidth - DividerMargin - left;
    return Delta;
}

}  // namespace

void FrmMoveItems::Form_Resize()
{
    // laying_ keeps a resize that arrives during the layout from starting a second one inside it.
    if (isMinimized() || laying_)
        return;
    const int W = WidthTwips();
    const int H = HeightTwips();
    if (W < MinimumSide || H < MinimumSide) {
        resize(std::max(width(), ui::windowPixels(MinimumSide - FrameWidth)),
               std::max(height(), ui::windowPixels(MinimumSide - FrameHeight)));
        // The resize brings its own event, which does the layout at the new size.
        return;
    }
    // A divider beyond the right margin moves left; on a window too narrow
    // for both margins it stays 800 twips from the left edge.
    if (leftOf(GrpDivider) > W - DividerMargin) {
        const int Delta = clampedDelta(leftOf(GrpDivider), W, W - DividerMargin - leftOf(GrpDivider));
        // MoveDivider lays out again, so this pass ends. On a window 1500 wide the divider goes to
        // 800, still beyond the limit of 700; the next Delta is then 0 and the layout goes on,
        // where a test of the position alone would call itself without end.
        if (Delta != 0) {
            MoveDivider(Delta);
            return;
        }
    }
    laying_ = true;
    // The tree side.
    setHeight(grpTreeView, H - (topOf(grpTreeView) + FrameHeight));
    setHeight(TreeView1, heightOf(grpTreeView) - 2 * topOf(TreeView1));
    setWidth(TreeView1, widthOf(grpTreeView) - 2 * leftOf(TreeView1));
    // The list side.
    setHeight(GrpListView, H - (topOf(GrpListView) + FrameHeight));
    setHeight(ListView1, heightOf(GrpListView) - 2 * topOf(ListView1));
    // The panel runs from its left edge to the window's right edge, so a moved divider changes its
    // width here. The button panel and the list below take their widths from it and have to
    // follow.
    setWidth(GrpListView, W - (leftOf(GrpListView) + FrameWidth));
    setWidth(grpListCmds, widthOf(GrpListView));
    setWidth(ListView1, widthOf(GrpListView) - 2 * leftOf(ListView1));
    setLeft(grpListCmds, leftOf(GrpListView));
    // The panels above the tree.
    setWidth(grpTreeCmds, widthOf(grpTreeView));
    setWidth(grpPublishSets, widthOf(grpTreeView));
    setLeft(cmdDelPubSet, widthOf(grpPublishSets) - (widthOf(cmdDelPubSet) + 30));
    // Leaves room for a button on either side. With the panel at 3915 and buttons of 315, the
    // delete button starts at 3570 and the box is 3915 - 720 = 3195 wide; from its left edge of
    // 360 it ends at 3555.
    setWidth(cmbPublishSet, widthOf(grpPublishSets) - (2 * (widthOf(cmdDelPubSet) + 30) + 30));
    setHeight(GrpDivider, H - FrameHeight);
    setLeft(cmdHelp, widthOf(grpTreeCmds) - (widthOf(cmdHelp) + 60));
    // The two category buttons stand on either side of the middle, 30 twips apart. At a width of
    // 3915 half is 1957, so they start at 1627 and 1972.
    const int half = widthOf(grpTreeCmds) / 2;
    setLeft(CmdAddNewRange, half - widthOf(CmdAddNewRange) > 0 ? half - (widthOf(CmdAddNewRange) + 15) : 0);
    setLeft(CmdDelRange, leftOf(CmdAddNewRange) + widthOf(CmdAddNewRange) + 30);
    laying_ = false;
}

void FrmMoveItems::MoveDivider(int Delta)
{
    dragging_ = false;
    // Drops pass an unchecked distance, so the margins are applied here for all callers.
    Delta = clampedDelta(leftOf(GrpDivider), WidthTwips(), Delta);
    setLeft(GrpDivider, leftOf(GrpDivider) + Delta);
    // The list panel is only shifted; Form_Resize then works out its width from the new left edge.
    setLeft(GrpListView, leftOf(GrpListView) + Delta);
    setWidth(grpTreeView, widthOf(grpTreeView) + Delta);
    Form_Resize();
}

void FrmMoveItems::DividerDrop(QWidget& on, int x)
{
    dragging_ = false;
    QWidget* w = &on;
    // The drop point is given within the control it fell on, so each group of controls needs its
    // own sum to get the distance from the divider. At a tree panel width of 3915, a drop at 3000
    // in it gives -915; a drop at 500 in the list panel gives 75 + 500 = 575. For controls inside
    // a panel their own left edge is added.
    const int divider = widthOf(GrpDivider);
    int Delta = 0;
    if (w == grpTreeCmds)
        Delta = x - widthOf(grpTreeCmds);
    else if (w == cmdExit || w == CmdAddNewRange || w == CmdDelRange || w == cmdHelp)
        Delta = leftOf(w) + x - widthOf(grpTreeCmds);
    else if (w == grpTreeView)
        Delta = x - widthOf(grpTreeView);
    else if (w == TreeView1)
        Delta = x - (leftOf(TreeView1) + widthOf(TreeView1));
    else if (w == grpListCmds || w == GrpListView)
        Delta = divider + x;
    else if (w == cmdDelItem || w == cmdGotoProductAddEdit || w == GrpSorts || w == ListView1)
        Delta = divider + leftOf(w) + x;
    else if (w == OptShort || w == OptManuRef || w == OptEntryOrder)
        Delta = divider + leftOf(GrpSorts) + leftOf(w) + x;
    else
        return;  // the divider itself, the publishing-set box, anything else
    MoveDivider(Delta);
}

// The control of the drop table under a screen point (the tree and the list
// for their scrolled areas), and the point within it.
QWidget* FrmMoveItems::dividerTarget(const QPoint& globalPos, QPoint& within) const
{
    QWidget* w = childAt(mapFromGlobal(globalPos));
    const std::set<const QWidget*> table = {grpTreeCmds, cmdExit,   CmdAddNewRange, CmdDelRange, cmdHelp,
                                            grpTreeView, TreeView1, grpListCmds,    cmdDelItem,  cmdGotoProductAddEdit,
                                            GrpSorts,    OptShort,  OptManuRef,     OptEntryOrder, GrpListView,
                                            ListView1,   GrpDivider};
    // childAt finds the innermost control, such as the inner area of the tree, so this climbs to
    // one that DividerDrop knows. The publishing-set box has no such parent, reaches the window
    // and counts as no target.
    while (w != nullptr && w != this && table.count(w) == 0)
        w = w->parentWidget();
    if (w == nullptr || w == this)
        return nullptr;
    within = w->mapFromGlobal(globalPos);
    return w;
}

bool FrmMoveItems::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the event from the control. Most branches here return false, so that
    // the tree and the list still do their own selecting and scrolling after the handler has run.
    const QEvent::Type type = event->type();
    if (watched == GrpDivider) {
        // The filter sees events of all kinds; this pointer is used only behind a test for a mouse
        // type.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            DividerGrabY = toTwips(mouse->position().toPoint().y());
            DragLastY = DividerGrabY;
            DragLastX = 0;
            grabGlobalY_ = mouse->globalPosition().toPoint().y();
            dragging_ = true;
            return true;
        }
        if (type == QEvent::MouseMove && dragging_) {
            // The cursor is held at the height at which the divider was
            // grabbed, where the platform lets a program move it.
            const QPoint global = mouse->globalPosition().toPoint();
            QPoint within;
            if (dividerTarget(global, within) != nullptr &&
                (toTwips(within.x()) != DragLastX || toTwips(within.y()) != DragLastY)) {
                // Moving the pointer brings another move event. That one finds the pointer at the
                // right height and moves nothing, which ends the exchange.
                if (global.y() != grabGlobalY_)
                    QCursor::setPos(global.x(), grabGlobalY_);
                DragLastX = toTwips(within.x());
                DragLastY = toTwips(within.y());
            }
            return true;
        }
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && dragging_) {
            QPoint within;
            // The panels do not follow the pointer during the drag; the whole move is made once,
            // here, from the point of release.
            QWidget* target = dividerTarget(mouse->globalPosition().toPoint(), within);
            if (target != nullptr)
                DividerDrop(*target, toTwips(within.x()));
            dragging_ = false;
            return true;
        }
        return false;
    }
    if (watched == TreeView1->viewport()) {
        switch (type) {
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The menu belongs to the node under the pointer, which need not be the selected one.
            if (mouse->button() == Qt::RightButton)
                ShowBuildOptions(TreeView1->itemAt(mouse->position().toPoint()), mouse->globalPosition().toPoint());
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            pressPos_ = mouse->position().toPoint();
            TreeView1_MouseDown(mouse->button(), toTwips(pressPos_.x()), toTwips(pressPos_.y()));
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Below Qt's drag distance a press with a slightly unsteady hand stays a click.
            if (!(mouse->buttons() & Qt::LeftButton) ||
                (mouse->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
                return false;
            const QString data = TreeView1_OLEStartDrag();
            if (data.isEmpty())
                return false;
            startDrag(TreeView1, data);
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // A drag-enter event is derived from the drag-move event, so one cast serves both.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const QPoint at = drag->position().toPoint();
            if (drag->mimeData()->hasText() && TreeView1_OLEDragOver(toTwips(at.x()), toTwips(at.y())))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Accepted before the handler runs, which may stay in a question box and then in a
            // whole move.
            drop->acceptProposedAction();
            TreeView1_OLEDragDrop(drop->mimeData()->text());
            return true;
        }
        default:
            return false;
        }
    }
    if (watched == TreeView1 && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyRelease) {
            // A held key sends repeated releases; without this test one long press would ask for
            // several deletes.
            if (key->key() == Qt::Key_Delete && !key->isAutoRepeat())
                TreeView1_KeyUp(DeleteKeyCode);
            return false;
        }
        int ascii = controlCharacter(*key);
        // 0 means that no character was typed, as for the arrow keys, which the tree handles
        // itself.
        if (ascii == 0)
            return false;
        TreeView1_KeyPress(ascii);
        // The handler sets the character to 0 when it has used it; the key is then kept from the
        // tree's own search by letter.
        return ascii == 0;
    }
    if (watched == ListView1->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            pressPos_ = mouse->position().toPoint();
            // A drag of items can begin on an entry alone; a press on empty ground stays with the
            // list for its selection frame.
            listPressed_ = ListView1->itemAt(pressPos_) != nullptr;
            return false;
        }
        if (type == QEvent::MouseMove && listPressed_ && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance() &&
            !ListView1->selectedItems().isEmpty()) {
            // Reset before the drag, since the drag itself can swallow the release that would
            // otherwise do it.
            listPressed_ = false;
            startDrag(ListView1, ListView1_OLEStartDrag());
            return true;
        }
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            listPressed_ = false;
            // On an entry both handlers run and ListClickState goes to 1 and then 2; on empty
            // ground the second one alone puts it to 0. ListView1_DblClick depends on this order.
            if (ListView1->itemAt(mouse->position().toPoint()) != nullptr)
                ListView1_ItemClick();
            ListView1_Click();
        } else if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
            ListView1_DblClick();
            return true;
        }
        return false;
    }
    if (watched == ListView1 && type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat())
            ListView1_KeyUp(DeleteKeyCode);
        return false;
    }
    if (watched == ListView1 && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int ascii = controlCharacter(*key);
        if (ascii == 0)
            return false;
        ListView1_KeyPress(ascii);
        return ascii == 0;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the category tree -----------------------------------------------------

std::string FrmMoveItems::KeyOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString().toStdString() : std::string();
}

std::int32_t FrmMoveItems::TagOf(const QTreeWidgetItem* node)
{
    // A missing node reads as 0, like the root; callers that need the difference test the pointer.
    return node ? node->data(0, TagRole).toInt() : 0;
}

int FrmMoveItems::ImageOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, ImageRole).toInt() : 0;
}

int FrmMoveItems::SelectedImageOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, SelectedImageRole).toInt() : 0;
}

std::string FrmMoveItems::TreePath(const QTreeWidgetItem* node)
{
    std::string path;
    // Built from the node upwards. The root's own text is a backslash, so a category "Oak" under
    // "Doors" gives two backslashes followed by Doors\Oak. The window title cuts both off, pathOf
    // one.
    for (; node != nullptr; node = node->parent())
        path = node->text(0).toStdString() + (path.empty() ? "" : "\\" + path);
    return path;
}

QTreeWidgetItem* FrmMoveItems::Root() const
{
    return TreeView1->topLevelItemCount() > 0 ? TreeView1->topLevelItem(0) : nullptr;
}

QTreeWidgetItem* FrmMoveItems::SelectedNode() const
{
    return TreeView1->currentItem();
}

void FrmMoveItems::SelectNode(QTreeWidgetItem* node)
{
    // Qt sends the change signal from within setCurrentItem, so the flag has to be up for just
    // that call.
    programSelect_ = true;
    TreeView1->setCurrentItem(node);
    programSelect_ = false;
}

void FrmMoveItems::setNodeIcons(QTreeWidgetItem* node, int image, int selectedImage)
{
    // The numbers are kept beside the icon because an icon cannot be asked which picture it shows.
    // 1 and 2 are the plain pair, 4 and 5 the pair for a category left out of the chosen set, and
    // 3 marks a cut category in both states.
    node->setData(0, ImageRole, image);
    node->setData(0, SelectedImageRole, selectedImage);
    QIcon icon;
    icon.addPixmap(TreeIcon(image), QIcon::Normal);
    icon.addPixmap(TreeIcon(selectedImage), QIcon::Selected);
    node->setIcon(0, icon);
}

void FrmMoveItems::clearMoveMark()
{
    // The node is used here, so the pointer has to be live or null; clearTree and removeNode see
    // to that when nodes go.
    if (CutRangeNode != nullptr)
        setNodeIcons(CutRangeNode, 1, 2);
    CutRangeNode = nullptr;
}

void FrmMoveItems::clearTree()
{
    // Nulled before the nodes are deleted, so nothing that runs during the clear can meet a dead
    // node through these members.
    ShownNode = MenuNode = CutRangeNode = CutItemsNode = DragNode = dropHighlight_ = nullptr;
    TreeView1->clear();
}

void FrmMoveItems::clearList()
{
    ListView1->clear();
}

QTreeWidgetItem* FrmMoveItems::addCategoryNode(QTreeWidgetItem* parent, const CategoryNodeRow& row)
{
    auto* node = new QTreeWidgetItem(parent);
    node->setText(0, QString::fromStdString(row.Description));
    // For the code "AB" the key is "RAB". Code that needs the category code takes the key from its
    // second character.
    node->setData(0, KeyRole, QString::fromStdString("R" + row.Structure));
    node->setData(0, TagRole, row.RangeID);
    setNodeIcons(node, 1, 2);
    if (setChosen())
        ShowPubSetExclusion(node, false);
    // The placeholder gives the node its expand mark without reading the level below. Its "D" is
    // what TreeView1_Expand looks for; its text is gone before the level is seen.
    if (row.SubRangeCount != 0) {
        auto* placeholder = new QTreeWidgetItem(node);
        placeholder->setText(0, QStringLiteral("Dummy"));
        placeholder->setData(0, KeyRole, QString::fromStdString("D" + std::to_string(row.RangeID)));
    }
    return node;
}

void FrmMoveItems::FillTopRanges()
{
    clearList();
    QTreeWidgetItem* root = Root();
    // Adds without looking for what is there, so the root must have no children when this is
    // called.
    for (const CategoryNodeRow& row : ChildCategories(Db, ""))
        addCategoryNode(root, row);
}

void FrmMoveItems::TreeView1_Expand(QTreeWidgetItem* node)
{
    if (node == nullptr)
        return;
    try {
        // A single child with a "D" key means that this level is still unread. Once read, the
        // level is not fetched again by further expanding.
        if (node->childCount() == 1 && KeyOf(node->child(0)).starts_with("D")) {
            const std::string code = KeyOf(node).substr(1);
            // The placeholder goes before the real children come, or it would remain as the first
            // of them.
            RemoveTreeBranch(*TreeView1, node->child(0), true);
            for (const CategoryNodeRow& row : ChildCategories(Db, code))
                addCategoryNode(node, row);
            // Losing its one child can leave the node collapsed. Opening it again may bring the
            // signal back here, where no placeholder is found and nothing is read twice.
            if (node->childCount() > 0 && !node->isExpanded())
                node->setExpanded(true);
        }
        // Expanding a node also makes it the current one and shows its items.
        SelectNode(node);
        TreeView1_NodeClick(node);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void FrmMoveItems::ShowRangeInTree(std::int32_t RangeID)
{
    // The category and its ancestors, from the category up; a damaged tree
    // whose ParentID links run in a circle ends where it comes round.
    std::vector<std::int32_t> chain;
    std::set<std::int32_t> seen;
    for (std::int32_t id = RangeID; id != 0 && seen.insert(id).second;) {
        chain.push_back(id);
        const std::optional<std::int32_t> parent = ParentOf(Db, id);
        // A category with no row ends the chain; the walk down then opens as much as the tree can
        // show.
        if (!parent)
            break;
        id = *parent;
    }
    // The chain runs upwards and the tree is opened downwards: for category 7 under 3 at the top
    // level it holds 7, 3 and is walked as 3, 7.
    for (auto id = chain.rbegin(); id != chain.rend(); ++id) {
        QTreeWidgetItem* selected = SelectedNode();
        if (selected == nullptr)
            return;
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < selected->childCount() && found == nullptr; ++i) {
            if (TagOf(selected->child(i)) == *id && !KeyOf(selected->child(i)).starts_with("D"))
                found = selected->child(i);
        }
        // The selection stays on the last ancestor that was found.
        if (found == nullptr)
            return;
        ForceListReload = true;
        // The order matters: expanding reads this node's children through the signal, and the next
        // step of the loop searches among them.
        found->setExpanded(true);
        SelectNode(found);
    }
}

ItemOrder FrmMoveItems::SortOrder() const
{
    if (OptShort->isChecked())
        return ItemOrder::ShortDescription;
    if (OptEntryOrder->isChecked())
        return ItemOrder::EntryOrder;
    return ItemOrder::PartNo;
}

void FrmMoveItems::TreeView1_NodeClick(QTreeWidgetItem* node)
{
    if (node == nullptr)
        return;
    const std::string& title = core::globals().CatTitle;
    // Nodes are compared by key. ForceListReload is for callers that need the same node read
    // again, after a delete or a change of order.
    if (ForceListReload || ShownNode == nullptr || KeyOf(node) != KeyOf(ShownNode)) {
        const bool root = node == Root();
        CmdDelRange->setEnabled(!root);
        cmdGotoProductAddEdit->setEnabled(!root);
        Hourglass wait;
        // Set before the reading, so that the second signal of the same click finds the node
        // already shown.
        ShownNode = node;
        ForceListReload = false;
        clearList();
        // The list of pictures starts over with the placeholder as its first. Picture numbers
        // count from 1, so number n is found at index n - 1.
        ImageList2.assign(1, Image1->pixmap());
        try {
            const ItemOrder order = SortOrder();
            const std::vector<ItemRow> items = ItemsOf(Db, TagOf(node), order);
            std::vector<int> pictures(items.size(), 1);
            if (!items.empty()) {
                // Without a directory all items keep picture 1; the colour of a material item is
                // not looked up either.
                if (const std::optional<std::string> directory = CategoryDirectory(Db, TagOf(node))) {
                    for (std::size_t i = 0; i < items.size(); ++i)
                        pictures[i] = GetItemIcon(items[i], *directory);
                }
            }
            for (std::size_t i = 0; i < items.size(); ++i) {
                const QPixmap& picture = ImageList2[static_cast<std::size_t>(pictures[i] - 1)];
                auto* entry = new QListWidgetItem(QIcon(picture), QString::fromStdString(ListText(items[i], order)));
                // Product 57 gets the key "P57"; the handlers cut off the first letter and read
                // the number back from it.
                entry->setData(KeyRole, QString::fromStdString("P" + std::to_string(items[i].ProductID)));
                entry->setData(ImageRole, pictures[i]);
                ListView1->addItem(entry);
            }
        } catch (const std::exception& e) {
            core::reportError(e);
        }
    }
    // Done on repeated clicks too. For "Oak" under "Doors" the title is followed by ":-
    // Doors\Oak", the two leading backslashes being cut off.
    if (node == Root())
        setWindowTitle(QString::fromStdString(title));
    else
        setWindowTitle(QString::fromStdString(title + "  :- " + TreePath(node).substr(2)));
}

int FrmMoveItems::GetItemIcon(const ItemRow& item, const std::string& directory)
{
    // Adds a picture to ImageList2 and returns its number. The item's own file comes first, then
    // the colour of a material item, then number 1, the placeholder.
    if (const std::optional<std::string> file = SmallPicturePath(directory, item); file && paths::isFile(*file)) {
        QImage picture;
        try {
            if (image::decodeJpegScaled(paths::readFile(*file), QSize(PictureSide, PictureSide), picture)) {
                // The decoder is given the wanted size, and the result is still stretched to the
                // exact square, so that all entries are equally large; the proportions may change.
                ImageList2.push_back(QPixmap::fromImage(picture.scaled(PictureSide, PictureSide, Qt::IgnoreAspectRatio,
                                                                       Qt::SmoothTransformation)));
                return static_cast<int>(ImageList2.size());
            }
        } catch (const paths::PathError&) {
            // unreadable: as if it were not there
        }
    }
    if (item.Kind != MaterialKind)
        return 1;
    const std::optional<Rgb> colour = MaterialColour(Db, item.DbName);
    if (!colour)
        return 1;
    // Red goes into the lowest byte, then green, then blue: red 255, green 128 and blue 0 give 255
    // + 128 * 256 = 33023.
    ImageList2.push_back(CreateColourPicture(PictureSide, PictureSide,
                                             colour->Red | (colour->Green << 8) | (colour->Blue << 16)));
    return static_cast<int>(ImageList2.size());
}

void FrmMoveItems::SortOption_Click()
{
    // An empty list has no order to change, so nothing is read.
    if (ShownNode == nullptr || ListView1->count() == 0)
        return;
    ForceListReload = true;
    TreeView1_NodeClick(ShownNode);
}

// ---- the list ----------------------------------------------------------------

void FrmMoveItems::ListView1_ItemClick()
{
    // Picking items ends a waiting cut of a category; otherwise the next paste in the tree would
    // still move that category.
    clearMoveMark();
    ListClickState = 1;
}

void FrmMoveItems::ListView1_Click()
{
    // 2 says that the last click fell on an entry, 0 that it fell beside one.
    ListClickState = ListClickState == 1 ? 2 : 0;
}

void FrmMoveItems::ListView1_KeyPress(int& KeyAscii)
{
    if (KeyAscii == CtrlA) {
        clearMoveMark();
        ListView1->selectAll();
        KeyAscii = 0;
        return;
    }
    if (KeyAscii == CtrlXKey) {
        KeyAscii = 0;
        clearMoveMark();
        if (ListView1->count() == 0)
            return;
        CutItemsNode = SelectedNode();
        // Ids and texts are copied, because the list is refilled as soon as the author goes to the
        // target category. Moved starts at 0 and is set by SetMoveResult.
        CutItems.clear();
        for (int i = 0; i < ListView1->count(); ++i) {
            const QListWidgetItem* entry = ListView1->item(i);
            if (entry->isSelected())
                CutItems.push_back({std::stoi(entry->data(KeyRole).toString().toStdString().substr(1)),
                                    entry->text().toStdString(), 0});
        }
        // The index of the last entry, -1 when nothing was selected; a paste then counts 0 items
        // and stops.
        CutItemLast = static_cast<int>(CutItems.size()) - 1;
        return;
    }
    if (KeyAscii == CtrlVKey) {
        KeyAscii = 0;
        clearMoveMark();
        if (CutItemsNode == nullptr)
            return;
        QTreeWidgetItem* selected = SelectedNode();
        if (selected != nullptr && KeyOf(CutItemsNode) != KeyOf(selected))
            MoveSelectedItems(CutItemsNode, selected, true);
        // A cut can be pasted once, even when the author answers No or picks the same category.
        CutItemsNode = nullptr;
    }
}

void FrmMoveItems::ListView1_DblClick()
{
    if (ListClickState != 2)
        return;
    QListWidgetItem* item = ListView1->currentItem();
    // The current entry can be unselected, for instance after Ctrl and a click; the first selected
    // one is taken then.
    if (item == nullptr || !item->isSelected()) {
        const QList<QListWidgetItem*> selected = ListView1->selectedItems();
        if (selected.isEmpty())
            return;
        item = selected.front();
    }
    // Read before CloseOrganiser, which clears the list and deletes the entry.
    const std::int32_t product = std::stoi(item->data(KeyRole).toString().toStdString().substr(1));
    CloseOrganiser();
    if (auto* main = mainWindow())
        main->SwitchToProductAddEdit(product);
    hide();
}

void FrmMoveItems::cmdGotoProductAddEdit_Click()
{
    QTreeWidgetItem* selected = SelectedNode();
    if (selected == nullptr || selected == Root()) {
        ui::msgBox("Select a Category to add items to", ui::mb::Critical, "Add item to category");
        return;
    }
    // This hands the selected category to the main window, so it has to come before the switch;
    // the 0 below stands where a double click passes a product's id.
    CloseOrganiser();
    if (auto* main = mainWindow())
        main->SwitchToProductAddEdit(0);
    hide();
}

void FrmMoveItems::CmdAddNewRange_Click()
{
    QTreeWidgetItem* selected = SelectedNode();
    if (selected == nullptr)
        return;
    auto& dialog = core::Form<FrmAddRange>();
    // Makes the Form_Activate call after the dialog reset the mode and return, so the tree and the
    // pointer to the selected node survive.
    ActivateMode = 1;
    dialog.Db = Db;
    dialog.ParentID = TagOf(selected);
    dialog.ShowModal(this);
    Form_Activate();
    if (dialog.NewRangeId == 0)
        return;
    TreeChanged = true;
    // A category whose children are not read yet reads them now, the new
    // one among them; its placeholder would otherwise stop the lazy read.
    if (selected->childCount() == 1 && KeyOf(selected->child(0)).starts_with("D")) {
        selected->setExpanded(true);
        return;
    }
    // The level is already in the tree, so the new node is added by hand, at the end. It takes its
    // place by Description when the level is next read.
    auto* node = new QTreeWidgetItem(selected);
    node->setText(0, QString::fromStdString(dialog.NewName));
    node->setData(0, KeyRole, QString::fromStdString("R" + dialog.NewStruct));
    node->setData(0, TagRole, dialog.NewRangeId);
    setNodeIcons(node, 1, 2);
    selected->setExpanded(true);
}

// ---- publishing sets ---------------------------------------------------------

bool FrmMoveItems::setChosen() const
{
    // Index 0 is the entry for the whole catalogue and -1 an empty box; neither is a set that can
    // be marked or deleted.
    return cmbPublishSet->currentIndex() > 0;
}

std::int32_t FrmMoveItems::chosenSet() const
{
    return setChosen() ? cmbPublishSet->currentData().toInt() : WholeCatalogue;
}

void FrmMoveItems::FillPublishSetList(std::int32_t SelectId)
{
    {
        // Clearing and filling change the index several times. With the signal blocked in this
        // block, the marks in the tree are refreshed once, by the call after it.
        const QSignalBlocker quiet(cmbPublishSet);
        cmbPublishSet->clear();
        cmbPublishSet->addItem(QStringLiteral("*** ALL ***"), WholeCatalogue);
        try {
            for (const PublishingSet& set : PublishingSets(Db))
                cmbPublishSet->addItem(QString::fromStdString(set.SetName), set.PubSetId);
            // findData gives -1 for an id that is no longer there, and the line below turns that
            // into the first entry.
            const int found = SelectId == -1 ? 0 : cmbPublishSet->findData(SelectId);
            cmbPublishSet->setCurrentIndex(std::max(found, 0));
        } catch (const dao::Error& e) {
            cmbPublishSet->setCurrentIndex(0);
            // A catalogue without the table has no sets; that is shown by the first entry alone,
            // without a message.
            if (e.number() != dao::errc::TableNotFound)
                ui::msgBox(core::errorInfoOf(e).numberFirst());
        }
    }
    cmbPublishSet_Click();
}

void FrmMoveItems::cmbPublishSet_Click()
{
    if (Root() == nullptr)
        return;
    try {
        ShowPubSetExclusion(Root(), true);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void FrmMoveItems::ShowPubSetExclusion(QTreeWidgetItem* node, bool Recurse)
{
    if (node == nullptr)
        return;
    // The root has no exclusion of its own and keeps its icon, but its children are still visited
    // below.
    if (TagOf(node) != 0) {
        // Without a chosen set the database is not asked, and the node goes back to the plain
        // pair.
        const bool excluded = setChosen() && IsExcluded(Db, TagOf(node), chosenSet());
        setNodeIcons(node, excluded ? 4 : 1, excluded ? 5 : 2);
    }
    // An unread level needs nothing here: addCategoryNode asks for each node's mark when the level
    // is read.
    if (!Recurse || node->childCount() == 0 || KeyOf(node->child(0)).starts_with("D"))
        return;
    for (int i = 0; i < node->childCount(); ++i)
        ShowPubSetExclusion(node->child(i), Recurse);
}

void FrmMoveItems::ShowBuildOptions(QTreeWidgetItem* node, const QPoint& globalPos)
{
    if (node == nullptr || !setChosen())
        return;
    // The menu's actions come later, after this call has returned, and find their node here.
    MenuNode = node;
    const bool category = TagOf(node) > 0;
    // The root can be used for a whole branch but not for itself alone, as it holds no category.
    mnuExcludeRange->setEnabled(category);
    mnuIncludeRange->setEnabled(category);
    MnuBldOPts->popup(globalPos);
}

void FrmMoveItems::SetExclusionFromMenu(bool Exclude, bool WithSubCategories)
{
    if (MenuNode == nullptr || !setChosen())
        return;
    const std::int32_t set = chosenSet();
    try {
        if (!WithSubCategories) {
            if (TagOf(MenuNode) == 0)
                return;
            setNodeIcons(MenuNode, Exclude ? 4 : 1, Exclude ? 5 : 2);
            SetPubSetExclusion(Db, TagOf(MenuNode), set, Exclude, false);
            return;
        }
        Hourglass wait;
        // Stored first, then the visible part of the branch is marked again from what the database
        // holds.
        SetPubSetExclusion(Db, TagOf(MenuNode), set, Exclude, true);
        ShowPubSetExclusion(MenuNode, true);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void FrmMoveItems::cmdAddPubSet_Click()
{
    auto& dialog = core::Form<frmAddPublishingSet>();
    const QPoint at = frameGeometry().topLeft() +
                      QPoint(ui::windowPixels(leftOf(grpPublishSets) + 400), ui::windowPixels(topOf(grpPublishSets) + 400));
    dialog.Db = Db;
    // Mode 2 makes the Form_Activate call below pick up the new set, add it to the box and select
    // it.
    ActivateMode = 2;
    dialog.ShowModal(at);
    Form_Activate();
}

void FrmMoveItems::cmdDelPubSet_Click()
{
    if (!setChosen())
        return;
    const std::string name = cmbPublishSet->currentText().toStdString();
    if (ui::msgBox("Delete set :- \r\n" + name, ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                   "Publishing sets") != ui::Answer::Yes)
        return;
    try {
        DeletePublishingSet(Db, chosenSet());
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    // Also after an error, so that the box shows the sets that are really there. The choice goes
    // back to the whole catalogue.
    FillPublishSetList(-1);
}

}  // namespace orv::organiser

// ---- moves and deletes ---------------------------------------------------------

namespace orv::organiser {

namespace {

constexpr int MarkIcon = 3;

std::int32_t productOf(const QListWidgetItem* entry)
{
    return std::stoi(entry->data(FrmMoveItems::KeyRole).toString().toStdString().substr(1));
}

}  // namespace

std::string FrmMoveItems::pathOf(const QTreeWidgetItem* node)
{
    const std::string path = TreePath(node);
    // TreePath begins with two backslashes for a category, and one is left here. For the root the
    // result is empty.
    return path.empty() ? path : path.substr(1);
}

FrmMoveDelReports& FrmMoveItems::worker()
{
    return core::Form<FrmMoveDelReports>();
}

void FrmMoveItems::runWorker(int Action)
{
    // Only an item move can run in paste mode (from cut entry 0); every
    // other run hands over the list's selected items from its first.
    if (Action != 2)
        PasteMode = false;
    // The two ways count differently: cut entries by their index from 0, list entries from 1.
    // GetNextSelItem and SetMoveResult rely on this start.
    NextItemIndex = PasteMode ? 0 : 1;
    FrmMoveDelReports& w = worker();
    w.Owner = this;
    w.Db = Db;
    w.Action = Action;
    // The modal run must not end in a rebuild of the tree; Form_Activate below only takes the mode
    // back.
    ActivateMode = 1;
    w.ShowModal(this);
    Form_Activate();
}

void FrmMoveItems::CmdDelRange_Click()
{
    QTreeWidgetItem* selected = SelectedNode();
    if (selected == nullptr)
        return;
    FrmMoveDelReports& w = worker();
    constexpr int style = ui::mb::YesNo | ui::mb::Critical | ui::mb::DefaultButton2;
    try {
        // TreeView1_NodeClick disables the button at the root, but the Delete key in the tree
        // comes here without it. Both ids at 0 stand for the whole catalogue.
        if (selected == Root()) {
            if (ui::msgBox("Delete all categories and items in the catalogue", style, "Delete Categories") !=
                ui::Answer::Yes)
                return;
            w.SourceRangeID = 0;
            w.DestRangeID = 0;
        } else {
            if (ui::msgBox("Delete " + pathOf(selected) + " and all its sub categories and their items", style,
                           "Delete Categories") != ui::Answer::Yes)
                return;
            w.SourceRangeID = TagOf(selected);
            // For a delete the second id is the parent's, 0 when the category is at the top level.
            w.DestRangeID = TagOf(selected->parent());
        }
        // Deleting everything leaves nothing published either.
        core::SetSeekmillState(true);
    } catch (const std::exception& e) {
        core::reportError(e);
        return;
    }
    runWorker(4);
}

void FrmMoveItems::cmdDelItem_Click()
{
    const int count = static_cast<int>(ListView1->selectedItems().size());
    if (count == 0)
        return;
    // The category's path with one backslash in front, as the move boxes
    // show it; the root (the catalogue) keeps its own backslash.
    const std::string from = ShownNode == Root() ? TreePath(ShownNode) : pathOf(ShownNode);
    if (ui::msgBox("Delete the " + std::to_string(count) + " selected items\r\n\r\nFrom\r\n   " + from +
                       "\r\n\r\nNOTE, they cannot be restored later",
                   ui::mb::YesNo | ui::mb::Critical | ui::mb::DefaultButton2, "Item Deletes") != ui::Answer::Yes)
        return;
    try {
        core::SetSeekmillState(true);
    } catch (const std::exception& e) {
        core::reportError(e);
        return;
    }
    runWorker(1);
    // The node has not changed, so without this the list would keep the entries just deleted.
    ForceListReload = true;
    TreeView1_NodeClick(ShownNode);
}

bool FrmMoveItems::CheckItemComponents(std::int32_t ProductID)
{
    Hourglass wait;
    return ItemKeepsComponents(Db, ProductID);
}

bool FrmMoveItems::CheckItemComponentsForMove(QTreeWidgetItem* source, QTreeWidgetItem* target)
{
    Hourglass wait;
    // The first three characters are "R" and the two of the top-level code. Keys such as "RAB01"
    // and "RAB07" share "RAB": the items stay under one top-level category and their components
    // are not in question.
    if (KeyOf(source).substr(0, 3) == KeyOf(target).substr(0, 3))
        return true;
    // A paste must look at the cut entries, because by now the list shows another category. The
    // first item that would lose components settles the answer.
    if (PasteMode) {
        for (int i = 0; i <= CutItemLast; ++i) {
            if (!CheckItemComponents(CutItems[static_cast<std::size_t>(i)].ProductID))
                return false;
        }
        return true;
    }
    for (int i = 0; i < ListView1->count(); ++i) {
        const QListWidgetItem* entry = ListView1->item(i);
        if (entry->isSelected() && !CheckItemComponents(productOf(entry)))
            return false;
    }
    return true;
}

bool FrmMoveItems::CheckRangeComponentsForMove(QTreeWidgetItem* source, QTreeWidgetItem* target)
{
    if (target != Root() && KeyOf(source).substr(0, 3) == KeyOf(target).substr(0, 3))
        return true;
    Hourglass wait;
    // The branch is named by its code, so the key's "R" is cut off.
    return BranchKeepsComponents(Db, KeyOf(source).substr(1));
}

void FrmMoveItems::MoveSelectedItems(QTreeWidgetItem* source, QTreeWidgetItem* target, bool paste)
{
    if (source == nullptr || target == nullptr)
        return;
    // Set before the component check, which reads it to know which items to look at.
    PasteMode = paste;
    const int count = paste ? CutItemLast + 1 : static_cast<int>(ListView1->selectedItems().size());
    FrmMoveDelReports& w = worker();
    // The worker window is kept between runs, so what the author agreed to for an earlier move has
    // to be cleared here.
    w.DoCompRemove = 0;
    w.RemoveTopComponents = false;
    if (count < 1)
        return;
    try {
        const bool keeps = CheckItemComponentsForMove(source, target);
        std::string question = "Move the " + std::to_string(count) + " selected items\r\nFrom\r\n   " +
                               pathOf(source) + "\r\nTo\r\n   " + pathOf(target);
        if (!keeps)
            question +=
                "\r\n\r\nSome items have components defined against them\r\nThese definitions will be deleted by "
                "the move\r\nContinue with the move?";
        if (ui::msgBox(question, ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2, "Item Moves") !=
            ui::Answer::Yes)
            return;
        // The worker reads -1 as yes; it is set after the author has agreed to the loss.
        if (!keeps)
            w.DoCompRemove = -1;
        core::SetSeekmillState(true);
    } catch (const std::exception& e) {
        core::reportError(e);
        return;
    }
    w.SourceRangeID = TagOf(source);
    w.DestRangeID = TagOf(target);
    const std::string targetKey = KeyOf(target);
    runWorker(2);
    // After a paste the list shows the target, so the moved items are added to it. In a drag it
    // shows the source, and SetMoveResult has already taken them out.
    if (paste) {
        // The target is found again by its key: the run may have rebuilt
        // nothing, but the pointer is not trusted across it.
        for (QTreeWidgetItemIterator it(TreeView1); *it != nullptr; ++it) {
            if (KeyOf(*it) == targetKey) {
                AddMovedItemsToList(*it);
                break;
            }
        }
    }
}

void FrmMoveItems::MoveCategoryNode(QTreeWidgetItem* source, QTreeWidgetItem* target)
{
    if (source == nullptr || target == nullptr)
        return;
    if (source == Root()) {
        ui::msgBox("Can't Move the root node", ui::mb::Critical, "Move Categories");
        return;
    }
    // A category dropped on its own parent is already there, so nothing is asked.
    if (KeyOf(source->parent()) == KeyOf(target))
        return;
    if (KeyOf(source) == KeyOf(target))
        return;
    // A subcategory's key begins with its parent's: "RAB01" lies inside "RAB". Moving a category
    // there would cut the branch off from the root.
    if (target != Root() && KeyOf(target).starts_with(KeyOf(source)) && KeyOf(target).size() > KeyOf(source).size()) {
        ui::msgBox("Can't move category to one of its children", ui::mb::Critical, "Move Categories");
        return;
    }
    FrmMoveDelReports& w = worker();
    w.DoCompRemove = 0;
    w.RemoveTopComponents = false;
    const std::string name = source->text(0).toStdString();
    const std::string head = "Move Category \r\n    " + name + "\r\nFROM\r\n    " + pathOf(source->parent()) +
                             "\\\r\nTO\r\n    " + pathOf(target) + "\\";
    constexpr int askYes = ui::mb::YesNo | ui::mb::Question;
    try {
        // Three characters mean a top-level category, which can have components of its own; a
        // lower one is checked through the items of its branch.
        if (KeyOf(source).size() == 3) {
            if (!HasCategoryComponents(Db, TagOf(source))) {
                if (ui::msgBox(head, askYes, "Move a category") != ui::Answer::Yes)
                    return;
            } else {
                if (ui::msgBox(head +
                                   "\r\n\r\nThis Category has components defined.\r\nMoving it will cause these to be "
                                   "deleted\r\nand there use by any items in its categories\r\nContinue with the move?",
                               askYes, "Move a category") != ui::Answer::Yes)
                    return;
                // Deleted with the move itself, only when it happens.
                w.RemoveTopComponents = true;
            }
        } else if (CheckRangeComponentsForMove(source, target)) {
            if (ui::msgBox(head, askYes, "Move a category") != ui::Answer::Yes)
                return;
        } else {
            if (ui::msgBox(head +
                               "\r\n\r\nSome items in the categories being moved have components defined against "
                               "them\r\nThese definitions will be deleted by the move\r\nContinue with the move?",
                           askYes | ui::mb::DefaultButton2, "Move a category") != ui::Answer::Yes)
                return;
            w.DoCompRemove = -1;
        }
        core::SetSeekmillState(true);
    } catch (const std::exception& e) {
        core::reportError(e);
        return;
    }
    // For a category move no item sets the text in the progress window, so the name is put there
    // beforehand.
    w.textID->setText(QString::fromStdString(name));
    w.SourceRangeID = TagOf(source);
    w.DestRangeID = TagOf(target);
    // The tree is not changed here. The worker calls UpDateForRangeMove for that during the run.
    runWorker(3);
}

void FrmMoveItems::GetNextSelItem()
{
    FrmMoveDelReports& w = worker();
    if (PasteMode) {
        if (NextItemIndex > CutItemLast) {
            w.DoCancel = -1;
            return;
        }
        const CutItem& entry = CutItems[static_cast<std::size_t>(NextItemIndex)];
        w.textID->setText(QString::fromStdString(entry.Text));
        w.ProductID = entry.ProductID;
        // The index now stands one past the entry handed over, and SetMoveResult goes back by one.
        ++NextItemIndex;
        return;
    }
    // In the list the index stays on the entry handed over. If it is moved, SetMoveResult takes it
    // out and the next entry slides into its place; if not, it is no longer selected and this loop
    // passes it. With entries 2 and 3 selected, the index stays at 2 for both when the first one
    // leaves.
    for (; NextItemIndex >= 1 && NextItemIndex <= ListView1->count(); ++NextItemIndex) {
        QListWidgetItem* entry = ListView1->item(NextItemIndex - 1);
        if (entry->isSelected()) {
            w.textID->setText(entry->text());
            w.ProductID = productOf(entry);
            entry->setSelected(false);
            return;
        }
    }
    // Ends the worker's loop in the same way as its Cancel button.
    w.DoCancel = -1;
    if (ListView1->count() > 0)
        ListView1->viewport()->update();
}

void FrmMoveItems::SetMoveResult(int Success)
{
    if (PasteMode) {
        // The result is kept with the cut entry; AddMovedItemsToList adds those marked -1.
        if (NextItemIndex >= 1 && NextItemIndex - 1 <= CutItemLast)
            CutItems[static_cast<std::size_t>(NextItemIndex - 1)].Moved = Success;
        return;
    }
    // takeItem gives the entry up to the caller, so it has to be deleted here.
    if (Success == -1 && NextItemIndex >= 1 && NextItemIndex <= ListView1->count())
        delete ListView1->takeItem(NextItemIndex - 1);
}

void FrmMoveItems::AddMovedItemsToList(QTreeWidgetItem* target)
{
    try {
        const std::optional<std::string> directory = CategoryDirectory(Db, TagOf(target));
        // A cut entry holds just id and text, so the rows are read again from the target for the
        // file name and kind that the picture needs.
        const std::vector<ItemRow> rows = ItemsOf(Db, TagOf(target), SortOrder());
        for (int i = 0; i <= CutItemLast; ++i) {
            const CutItem& entry = CutItems[static_cast<std::size_t>(i)];
            // An item that failed, or was not reached before a cancel, stays out of the target's
            // list.
            if (entry.Moved != -1)
                continue;
            int picture = 1;
            const auto row = std::find_if(rows.begin(), rows.end(),
                                          [&](const ItemRow& r) { return r.ProductID == entry.ProductID; });
            if (row != rows.end() && directory)
                picture = GetItemIcon(*row, *directory);
            auto* item = new QListWidgetItem(QIcon(ImageList2[static_cast<std::size_t>(picture - 1)]),
                                             QString::fromStdString(entry.Text));
            item->setData(KeyRole, QString::fromStdString("P" + std::to_string(entry.ProductID)));
            item->setData(ImageRole, picture);
            ListView1->addItem(item);
        }
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void FrmMoveItems::removeNode(QTreeWidgetItem* node)
{
    if (node == nullptr)
        return;
    // A held node may lie anywhere below the removed one and would be deleted with it, so its
    // parents are searched as well. A null pointer is inside nothing.
    auto inside = [node](const QTreeWidgetItem* n) {
        for (; n != nullptr; n = n->parent()) {
            if (n == node)
                return true;
        }
        return false;
    };
    for (QTreeWidgetItem** held : {&ShownNode, &MenuNode, &CutRangeNode, &CutItemsNode, &DragNode, &dropHighlight_}) {
        if (inside(*held))
            *held = nullptr;
    }
    RemoveTreeBranch(*TreeView1, node, true);
}

void FrmMoveItems::UpDateForRangeMove(std::int32_t SourceRangeID, std::int32_t DestRangeID)
{
    TreeChanged = true;
    QTreeWidgetItem* source = nullptr;
    QTreeWidgetItem* target = nullptr;
    for (QTreeWidgetItemIterator it(TreeView1); *it != nullptr; ++it) {
        // A placeholder has no id and would read as 0, which is also the id of the root as a
        // target.
        if (KeyOf(*it).starts_with("D"))
            continue;
        if (TagOf(*it) == SourceRangeID)
            source = *it;
        if (TagOf(*it) == DestRangeID)
            target = *it;
    }
    // The source is null when its level was not opened yet. The target is not inside it, since
    // MoveCategoryNode refuses such a move.
    removeNode(source);
    if (target == nullptr)
        return;
    // The target's level is thrown away and read again, as it now holds the moved category under a
    // new code. Collapsing first makes the expanding at the end a real change, which sends the
    // signal that does the reading.
    const bool expanded = target->isExpanded();
    target->setExpanded(false);
    // Backwards, because each removal shifts the indexes of the children after it.
    for (int i = target->childCount() - 1; i >= 0; --i)
        removeNode(target->child(i));
    if (target != Root()) {
        // The new placeholder marks the level as unread. The root gets none; its children are read
        // directly.
        auto* placeholder = new QTreeWidgetItem(target);
        placeholder->setText(0, QStringLiteral("Dummy"));
        placeholder->setData(0, KeyRole, QString::fromStdString("D" + KeyOf(target)));
    } else {
        FillTopRanges();
    }
    target->setExpanded(expanded);
}

// ---- keys

void FrmMoveItems::TreeView1_KeyPress(int& KeyAscii)
{
    if (KeyAscii == CtrlXKey) {
        KeyAscii = 0;
        // A new cut in the tree replaces cut items, so one paste has one meaning.
        CutItemsNode = nullptr;
        clearMoveMark();
        QTreeWidgetItem* selected = SelectedNode();
        if (selected != nullptr && selected != Root()) {
            CutRangeNode = selected;
            setNodeIcons(selected, MarkIcon, MarkIcon);
        }
        return;
    }
    if (KeyAscii != CtrlVKey)
        return;
    KeyAscii = 0;
    if (CutRangeNode != nullptr) {
        // Kept in a local, because clearMoveMark takes the icon back and nulls the member.
        QTreeWidgetItem* marked = CutRangeNode;
        clearMoveMark();
        QTreeWidgetItem* selected = SelectedNode();
        if (selected != nullptr && KeyOf(marked) != KeyOf(selected))
            MoveCategoryNode(marked, selected);
        CutRangeNode = nullptr;
    }
    // Items cut in the list can be pasted here too, onto the selected category.
    if (CutItemsNode != nullptr) {
        QTreeWidgetItem* selected = SelectedNode();
        if (selected != nullptr && KeyOf(CutItemsNode) != KeyOf(selected))
            MoveSelectedItems(CutItemsNode, selected, true);
        CutItemsNode = nullptr;
    }
}

void FrmMoveItems::TreeView1_KeyUp(int KeyCode)
{
    if (KeyCode == DeleteKeyCode)
        CmdDelRange_Click();
}

void FrmMoveItems::ListView1_KeyUp(int KeyCode)
{
    if (KeyCode == DeleteKeyCode)
        cmdDelItem_Click();
}

// ---- drag and drop

void FrmMoveItems::TreeView1_MouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    // Remembered at the press, because the pointer may be over another row by the time the drag
    // distance is reached.
    DragNode = TreeView1->itemAt(ui::windowPixels(x), ui::windowPixels(y));
}

QString FrmMoveItems::TreeView1_OLEStartDrag() const
{
    // An empty text tells the event filter to start no drag; the root cannot be moved.
    if (DragNode == nullptr || DragNode == Root())
        return {};
    return QString::fromStdString(KeyOf(DragNode));
}

QString FrmMoveItems::ListView1_OLEStartDrag()
{
    // It must not begin with "R", the letter by which the drop tells a category's key from a drag
    // of list items.
    return QStringLiteral("XList");
}

void FrmMoveItems::setDropHighlight(QTreeWidgetItem* node)
{
    if (dropHighlight_ == node)
        return;
    // An empty value removes the colour set here, so the row gets the view's own background back.
    if (dropHighlight_ != nullptr)
        dropHighlight_->setData(0, Qt::BackgroundRole, QVariant());
    dropHighlight_ = node;
    if (node != nullptr)
        node->setBackground(0, TreeView1->palette().brush(QPalette::Highlight));
}

bool FrmMoveItems::TreeView1_OLEDragOver(int x, int y)
{
    QWidget* view = TreeView1->viewport();
    const int width = toTwips(view->width());
    const int height = toTwips(view->height());
    QTreeWidgetItem* target = TreeView1->itemAt(ui::windowPixels(x), ui::windowPixels(y));
    // The empty part of a row right of a node's text still aims at it.
    for (int tx = 50; target == nullptr && tx < width; tx += 50)
        target = TreeView1->itemAt(ui::windowPixels(tx), ui::windowPixels(y));
    setDropHighlight(target);
    // Near an edge each drag event scrolls by one step: within 100 twips of the top or left and
    // 200 of the bottom or right. Rows that were out of sight can be reached this way.
    if (y > 0 && y < 100)
        TreeView1->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (y > height - 200 && y < height)
        TreeView1->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (x > 0 && x < 100)
        TreeView1->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (x > width - 200 && x < width)
        TreeView1->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    return target != nullptr;
}

void FrmMoveItems::TreeView1_OLEDragDrop(const QString& data)
{
    // The row marked by the last drag-over is the target, so the author gets the one that was
    // highlighted.
    QTreeWidgetItem* target = dropHighlight_;
    if (target == nullptr)
        return;
    if (data.startsWith(QLatin1Char('R'))) {
        // The text only says that a category is dragged; which one is known from the press.
        if (DragNode != nullptr && KeyOf(target) != KeyOf(DragNode))
            MoveCategoryNode(DragNode, target);
        return;
    }
    // Items cannot be dropped on the root, and a drop on the category they came from does nothing.
    if (TagOf(target) != 0 && KeyOf(target) != KeyOf(ShownNode))
        MoveSelectedItems(ShownNode, target, false);
}

void FrmMoveItems::OLECompleteDrag()
{
    setDropHighlight(nullptr);
}

void FrmMoveItems::startDrag(QWidget* source, const QString& data)
{
    auto* drag = new QDrag(source);
    auto* mime = new QMimeData;
    mime->setText(data);
    drag->setMimeData(mime);
    // Returns when the drag is over, and a drop in the tree is handled inside this call. The
    // highlight is cleared afterwards, because the drop takes its target from it. The drag object
    // owns the text.
    drag->exec(Qt::MoveAction);
    OLECompleteDrag();
}

}  // namespace orv::organiser
