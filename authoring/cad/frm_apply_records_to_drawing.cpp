/*
 * Runs the window in which an author opens, builds, maps and renders the CAD drawing of one
 * catalogue product. The constructor creates and wires the controls once; Activate then refills
 * them from the shared application state and the open catalogue database each time the window
 * becomes active. A handler that reaches the CAD side first puts what the command needs into the
 * item state or the CAD link, hides the CAD buttons, and then releases the waiting side with a
 * command number. A click on a component decides whether the controls for making a component or
 * those for inserting a product are shown. The Changed flag records drawing work that a later
 * command would discard, and the author is asked before that happens.
 */
#include "authoring/cad/frm_apply_records_to_drawing.h"

#include "authoring/cad/batchqueues.h"
#include "authoring/core/activation.h"

#include <cmath>
#include <functional>
#include <cstdlib>

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include "authoring/base/code36.h"
#include "authoring/cad/cadbuttons.h"
#include "authoring/cad/cadlookups.h"
#include "authoring/cad/productimage.h"
#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksave.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/listfill.h"
#include "authoring/core/storedpaths.h"
#include "authoring/core/utility.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::cad {

namespace {

// Not owned here, and null until setWorkbenchComponents is called. Activate and componentClick
// test it; showMaterial relies on the test componentClick has made before calling it.
WorkbenchComponents* componentsLink = nullptr;

// A function-local static is built on first use, so the default is in place whatever the order in
// which static objects start up. Returning a reference lets setModelMapCheck replace the stored
// function.
std::function<void()>& modelMapCheck()
{
    static std::function<void()> queue = QueueModelMapCheck;
    return queue;
}

// Back colours of the part description: a category drawing, a drawing for
// the whole catalogue.
const QColor CategoryColour(0xC0, 0xFF, 0xC0);
const QColor CatalogueColour(0xFF, 0xC0, 0xC0);

// Three characters, a space and two asterisks. endsWithMark and the callers that cut the mark off
// use the literal length 3, so a longer or shorter mark means changing them too.
constexpr const char* CatalogueMark = " **";

// Both palette roles are set because a line edit paints its inside with Base while a label paints
// its background with Window. A label also needs autoFillBackground, or the colour would not show.
void setBack(QWidget& w, const QColor& colour)
{
    QPalette p = w.palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    w.setPalette(p);
    w.setAutoFillBackground(true);
}

// The object name is more than a label for debugging: build and the handlers find the button again
// through it, so renaming a button here means changing each lookup as well.
QPushButton* addButton(QWidget* parent, QGridLayout* grid, int row, int column, const char* name,
                       const char* caption, int span = 1)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    grid->addWidget(b, row, column, 1, span);
    return b;
}

// A word-wrapped label that asks for the lines its text takes at the width
// it has as its minimum height, and takes no height-for-width part in its
// layout: the layouts' own height-for-width pass gave the lines to the label
// and took them from the panels and buttons around it, below their minimum.
class WrappedLabel : public QLabel {
public:
    WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }
    bool hasHeightForWidth() const override { return false; }
    QSize minimumSizeHint() const override { return withLines(QLabel::minimumSizeHint()); }
    QSize sizeHint() const override { return withLines(QLabel::sizeHint()); }

protected:
    // A new width can change the number of wrapped lines, so the layout is told to ask for the
    // size again. A change of height alone is ignored, since the layout's answer to that request
    // is itself such a change.
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        if (e->size().width() != e->oldSize().width())
            updateGeometry();
    }

private:
    // Before its layout has placed it the label has no width of its own yet.
    QSize withLines(QSize s) const
    {
        // The wrapped height can only raise the height QLabel asks for, never lower it, so a short
        // text keeps its normal size.
        if (testAttribute(Qt::WA_Resized) && width() > 0)
            s.setHeight(std::max(s.height(), QLabel::heightForWidth(width())));
        return s;
    }
};

// The label type is a parameter so that long texts can use WrappedLabel with the same placement
// code. The empty default caption suits labels whose text is filled in later.
template <class Label = QLabel>
Label* addLabel(QWidget* parent, QGridLayout* grid, int row, int column, const char* name, const char* caption = "",
                int span = 1)
{
    auto* l = new Label(QString::fromLatin1(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    grid->addWidget(l, row, column, 1, span);
    return l;
}

QLineEdit* addBox(QWidget* parent, QGridLayout* grid, int row, int column, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    grid->addWidget(b, row, column);
    return b;
}

// Makes a named container. The caption is used for a group box alone; a plain frame gets a styled
// border instead.
template <class W>
W* framed(QWidget* parent, const char* name, const char* caption = nullptr)
{
    W* w = nullptr;
    // The choice has to be made at compile time, because QGroupBox has no setFrameShape and the
    // other branch would not compile for it.
    if constexpr (std::is_same_v<W, QGroupBox>)
        w = new QGroupBox(QString::fromLatin1(caption ? caption : ""), parent);
    else {
        w = new W(parent);
        w->setFrameShape(QFrame::StyledPanel);
    }
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The mapping marks beside the component list: one character a row.
class NarrowList : public QListWidget {
public:
    using QListWidget::QListWidget;
    // Replaces the larger minimum a scrolling list would ask for, so the column of marks can stay
    // narrow.
    QSize minimumSizeHint() const override { return {24, 40}; }
};

// For "Door **" the comparison starts at position 4 of 7 and matches. The length test comes first
// because a start position below zero would wrap to a huge number and make compare throw.
bool endsWithMark(const std::string& text)
{
    return text.size() >= 3 && text.compare(text.size() - 3, 3, CatalogueMark) == 0;
}

// Hands the path back unchanged whether or not the directory had to be made. Callers that need a
// nested directory create the parent with a call of its own first.
std::string pathOfMissingDirectory(const std::string& path)
{
    if (!paths::exists(path))
        paths::createDirectory(path);
    return path;
}

}  // namespace

// The pointer is kept, not copied, so the object must outlive its use by the window or be replaced
// with null first.
void setWorkbenchComponents(WorkbenchComponents* link)
{
    componentsLink = link;
}

// An empty function is allowed: cmdMapClick then shows the CAD buttons again and queues nothing.
void setModelMapCheck(std::function<void()> queue)
{
    modelMapCheck() = std::move(queue);
}

Frm_Apply_Records_to_Drawing::Frm_Apply_Records_to_Drawing(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("Frm_Apply_Records_to_Drawing");
    // Activate runs when the window is shown and when it becomes the active
    // window of the program again (not for a drop-down list or a box closing
    // over it).
    new core::ActivationTracker(*this, [this] { Activate(); });
    setWindowTitle(QStringLiteral("Apply To Drawing"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    ui::keepOnScreen(*this);
    // The order matters: load looks up and sets controls that build creates, and fitWindow
    // measures the result after load has hidden the panels that start out hidden.
    build();
    load();
    fitWindow();
}

void Frm_Apply_Records_to_Drawing::fitWindow()
{
    // The panels whose texts changed lay themselves out first, so that the
    // window's layout reads their new sizes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // invalidate drops the cached size hints and activate lays the window out again; without both,
    // the sizes read below could be those from before the texts changed.
    outer_->invalidate();
    outer_->activate();
    // The size the controls ask for, as far as the screen has room, and
    // never below what they need (the layout keeps that minimum as controls
    // come and go; the panels of the tab strip share one size, so a change
    // of tab leaves the window as it is). The window only grows here: a
    // size the author gave it stays.
    const QSize least = outer_->totalMinimumSize();
    // The minimum is applied last and so wins over the screen limit. With a hint 900 high, screen
    // room of 800 and a minimum of 850, the result is 850.
    const QSize want = outer_->totalSizeHint().boundedTo(ui::screenRoom(*this)).expandedTo(least);
    // Each dimension takes the larger of the present and the wanted size: a window 1000 wide with
    // 900 wanted stays at 1000.
    resize(size().expandedTo(want));
}

// Creates all panels first and connects the handlers afterwards, since the connections find their
// buttons by object name. The widgets are children of the window, so Qt deletes them with it.
void Frm_Apply_Records_to_Drawing::build()
{
    // The item column (top bar, item panel, view buttons) beside the CAD
    // area.
    auto* outer = new QHBoxLayout(this);
    // Kept as a member because fitWindow measures the whole window through this layout.
    outer_ = outer;
    auto* left = new QVBoxLayout();
    outer->addLayout(left);

    // Top bar.
    auto* top = framed<QFrame>(this, "SSPanel1");
    auto* topGrid = new QGridLayout(top);
    addButton(top, topGrid, 0, 0, "btnExit", "Exit")->setToolTip(QStringLiteral("Leave the window"));
    // Activate shows this button while the step lists are set and in step list mode, and hides it
    // otherwise.
    listStep_ = addButton(top, topGrid, 0, 1, "cmdListStep", "Next Product with Components");
    addButton(top, topGrid, 0, 2, "cmdHelp", "Help");
    left->addWidget(top);

    // Item panel.
    auto* item = framed<QFrame>(this, "SSPanel6");
    auto* ig = new QGridLayout(item);
    autoId_ = addLabel(item, ig, 0, 0, "Lbl_Auto_ID", "", 2);
    addLabel(item, ig, 0, 2, "Label15", "Item");
    manuRef_ = addLabel(item, ig, 0, 3, "lbl_Manu_ref", "", 3);
    addLabel(item, ig, 1, 0, "Label7", "Desc");
    shortDesc_ = addLabel(item, ig, 1, 1, "lbl_Short_Desc", "", 5);
    longDesc_ = addLabel<WrappedLabel>(item, ig, 2, 0, "lbl_Long_Desc", "", 6);
    addLabel(item, ig, 3, 0, "Label4", "X");
    x_ = addLabel(item, ig, 3, 1, "lbl_X");
    addLabel(item, ig, 3, 2, "Label5", "Y");
    y_ = addLabel(item, ig, 3, 3, "lbl_Y");
    addLabel(item, ig, 3, 4, "Label6", "Z");
    z_ = addLabel(item, ig, 3, 5, "lbl_Z");
    rangeData_ = addLabel<WrappedLabel>(item, ig, 4, 0, "lblRangeData", "", 6);
    rangeData_->setAlignment(Qt::AlignCenter);
    // Shares grid cell row 4 with the category path label, so one of the two should be visible at
    // a time. load hides this one, and Activate hides it again and shows the path.
    wait_ = addLabel<WrappedLabel>(item, ig, 4, 0, "lblWait", "Setting Up To Edit Product Please Wait", 6);
    setBack(*wait_, CategoryColour);
    QFont waitFont = wait_->font();
    waitFont.setPointSize(12);
    wait_->setFont(waitFont);
    ui::markStacked(*rangeData_);
    ui::markStacked(*wait_);
    rangeDir_ = addLabel(item, ig, 5, 0, "lbl_RangeDir", "", 6);
    left->addWidget(item);

    // CAD area: the tab strip over its four panels.
    auto* acad = framed<QFrame>(this, "grpAcad");
    auto* av = new QVBoxLayout(acad);
    // A bare tab bar with a separate stacked layout, not a tab widget: nothing links the two by
    // itself, and TabAcadClick keeps the strip and the visible panel in step.
    tabs_ = new QTabBar(acad);
    tabs_->setObjectName("TabAcad");
    for (const char* t : {"Components", "Mappings", "Snaps", "Lists"})
        tabs_->addTab(QString::fromLatin1(t));
    av->addWidget(tabs_);
    pages_ = new QStackedLayout();
    av->addLayout(pages_);

    // Tab 1: the components.
    auto* comps = framed<QGroupBox>(acad, "grpComps", "Map?  Assigned Components");
    auto* cg = new QGridLayout(comps);
    // Runs parallel to the component list: row i here belongs to row i there. resetMapped rebuilds
    // it to the same length, so it must be called after the component list is refilled.
    mapped_ = new NarrowList(comps);
    mapped_->setObjectName("Mapped");
    mapped_->setFixedWidth(30);
    mapped_->setMinimumHeight(120);
    mapped_->setSelectionMode(QAbstractItemView::NoSelection);
    cg->addWidget(mapped_, 0, 0, 4, 1);
    components_ = new QListWidget(comps);
    components_->setObjectName("lstCurrently_Assigned_Components");
    // Several rows can be selected, so handlers that work on one component go through
    // singleSelection and refuse none or more than one.
    components_->setSelectionMode(QAbstractItemView::MultiSelection);
    cg->addWidget(components_, 0, 1, 4, 2);
    mat_ = addLabel(comps, cg, 0, 3, "lbl_Mat", "", 2);
    addLabel(comps, cg, 1, 3, "Label1", "Xscale");
    matX_ = addLabel(comps, cg, 1, 4, "lbl_MatX");
    addLabel(comps, cg, 2, 3, "Label2", "Yscale");
    matY_ = addLabel(comps, cg, 2, 4, "lbl_MatY");
    defMat_ = addLabel(comps, cg, 3, 3, "DefMat");
    defMat_->setScaledContents(true);
    defMat_->setFixedSize(48, 48);
    // Lies in the same cell as the material picture. showMaterial hides one and shows the other: a
    // picture for a mapped material, this plain square for a colour.
    defColour_ = new QFrame(comps);
    defColour_->setObjectName("DefColour");
    defColour_->setFixedSize(48, 48);
    defColour_->setAutoFillBackground(true);
    defColour_->hide();
    ui::markStacked(*defMat_);
    ui::markStacked(*defColour_);
    cg->addWidget(defColour_, 3, 3);
    addLabel(comps, cg, 3, 4, "Label3", "Comp.Num");
    compId_ = addLabel(comps, cg, 3, 5, "lbl_CompId");
    auto* p5 = framed<QFrame>(comps, "SSPanel5");
    auto* p5g = new QGridLayout(p5);
    addButton(p5, p5g, 0, 0, "CmdInsertModel", "Open Model");
    addButton(p5, p5g, 0, 1, "CmdSave", "Write Out Model");
    cg->addWidget(p5, 4, 0, 1, 6);
    auto* making = framed<QGroupBox>(comps, "grpComponents");
    auto* mg = new QGridLayout(making);
    addButton(making, mg, 0, 0, "cmdSetUp", "Set Up to Make Model");
    addButton(making, mg, 0, 1, "btnMap", "Select Components");
    addButton(making, mg, 1, 0, "CmdMove", "Move To Origin");
    addButton(making, mg, 1, 1, "cmdOffset", "Move To BaseP");
    addButton(making, mg, 2, 0, "cmdInsertComp", "Insert Component");
    addLabel<WrappedLabel>(making, mg, 3, 0, "Label20",
                           "Set Up to Make Model and Select Components Before using Write Out Component", 2);
    // Takes turns with the snap options group: componentClick shows this one for a component with
    // a material and the other for a component that is itself a product.
    compsInDwg_ = framed<QGroupBox>(making, "grpCompsInDwg");
    auto* dg = new QGridLayout(compsInDwg_);
    addButton(compsInDwg_, dg, 0, 0, "CmdRange", "Range");
    addButton(compsInDwg_, dg, 0, 1, "CmdCommon", "Common");
    partDesc_ = addBox(compsInDwg_, dg, 1, 0, "txtPartDesc");
    // addBox put the box into one column; adding it again moves it to a cell that spans both,
    // under the Range and Common buttons.
    dg->addWidget(partDesc_, 1, 0, 1, 2);
    addButton(compsInDwg_, dg, 2, 0, "CmdCreateComps", "Write Out Component", 2);
    mg->addWidget(compsInDwg_, 4, 0, 1, 2);
    snapOptions_ = framed<QGroupBox>(making, "grpSnapOPtions");
    auto* sg = new QGridLayout(snapOptions_);
    addButton(snapOptions_, sg, 0, 0, "cmdInsertProdComp", "Insert A Product As A Component", 2);
    addButton(snapOptions_, sg, 1, 0, "cmdSnapLeft", "Left");
    addButton(snapOptions_, sg, 1, 1, "cmdSnapRight", "Right");
    addButton(snapOptions_, sg, 2, 0, "cmdSnapBack", "Back");
    addButton(snapOptions_, sg, 2, 1, "cmdSnapFit", "Snap Fit");
    mg->addWidget(snapOptions_, 5, 0, 1, 2);
    cg->addWidget(making, 5, 0, 1, 6);
    pages_->addWidget(comps);

    // Tab 2: mapping, view point and images.
    auto* mapRender = framed<QFrame>(acad, "grpMapAndRender");
    auto* mrv = new QVBoxLayout(mapRender);
    auto* mappings = framed<QGroupBox>(mapRender, "grpMappings");
    auto* mpg = new QGridLayout(mappings);
    addButton(mappings, mpg, 0, 0, "CmdMap", "Map Model");
    addButton(mappings, mpg, 0, 1, "cmdSetXdata", "Set Comp ID");
    addButton(mappings, mpg, 0, 2, "cmdGetXdata", "Get Comp ID");
    addLabel(mappings, mpg, 1, 0, "lblCompName", "", 2);
    addLabel(mappings, mpg, 1, 2, "lblCompNum");
    addLabel(mappings, mpg, 2, 0, "Label19", "Do Not Write Out Model After Mapping", 3);
    mrv->addWidget(mappings);
    auto* images = framed<QGroupBox>(mapRender, "grpImages");
    auto* img = new QGridLayout(images);
    addLabel(images, img, 0, 0, "Label13", "Set Render View Point", 3);
    // The order X, Y, Z is relied on by the connections further down and by Activate and
    // cmdDefaultClick, which address the boxes by index.
    rvp_ = {addBox(images, img, 1, 0, "txtRvp1"), addBox(images, img, 1, 1, "txtRvp2"),
            addBox(images, img, 1, 2, "txtRvp3")};
    addButton(images, img, 2, 0, "cmdDefault", "Default ViewPoint");
    addButton(images, img, 2, 1, "cmdSaveVpoint", "Save ViewPoint");
    addButton(images, img, 2, 2, "cmdSetView", "Set ViewPoint");
    int column = 0;
    const std::array<std::array<const char*, 2>, 3> options{{{"OptBmp", "BMP"}, {"OptGif", "GIF"}, {"OptTga", "TGA"}}};
    // The three buttons share one parent, which makes Qt treat them as exclusive: checking one
    // unchecks the others.
    for (const auto& o : options) {
        auto* option = new QRadioButton(QString::fromLatin1(o[1]), images);
        option->setObjectName(QString::fromLatin1(o[0]));
        img->addWidget(option, 3, column++);
    }
    addLabel(images, img, 4, 1, "Label9", "X");
    addLabel(images, img, 4, 2, "Label10", "Y");
    addLabel(images, img, 5, 0, "Label11", "Small");
    addLabel(images, img, 6, 0, "Label12", "Large");
    // Indexed as small X, small Y, large X, large Y. The array of state fields used for the
    // connections and the code in Activate follow the same order.
    sizes_ = {addBox(images, img, 5, 1, "txtSimgX"), addBox(images, img, 5, 2, "txtSimgY"),
              addBox(images, img, 6, 1, "txtLimgX"), addBox(images, img, 6, 2, "txtLimgY")};
    addButton(images, img, 7, 0, "BtnSmall", "Create Small Image");
    addButton(images, img, 7, 1, "CmdBig", "Create Big Image");
    addButton(images, img, 7, 2, "cmdBoth", "Create Both Images");
    mrv->addWidget(images);
    mrv->addStretch();
    pages_->addWidget(mapRender);

    // Tab 3: snap points and lines.
    auto* snaps = framed<QFrame>(acad, "grpSnapPoints");
    buildSnaps(snaps);
    pages_->addWidget(snaps);

    // Tab 4: the usage lists.
    auto* lists = framed<QFrame>(acad, "grpLists");
    pages_->addWidget(lists);
    // In the order of the tabs, so panel index is tab number minus one. All four stay here even
    // when Activate removes the Lists tab.
    panels_ = {comps, mapRender, snaps, lists};
    outer->addWidget(acad);

    // Bottom row.
    auto* bottom = framed<QFrame>(this, "SSPanel8");
    auto* bg = new QGridLayout(bottom);
    addButton(bottom, bg, 0, 0, "btnAcad", "Return To AutoCad", 3);
    addButton(bottom, bg, 1, 0, "CmdZoom", "Zoom Drawing");
    addButton(bottom, bg, 1, 1, "cmdRegen", "Regen");
    addButton(bottom, bg, 1, 2, "CmdPan", "Pan Drawing");
    addButton(bottom, bg, 2, 0, "CmdRender", "Render");
    addButton(bottom, bg, 2, 1, "CmdVpoint", "Set VPoint");
    left->addWidget(bottom);
    left->addStretch();

    // Finds the button by name when the connection is made, so it can be used only once the button
    // exists under this window.
    auto on = [this](const char* name, auto handler) {
        connect(findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked, this, handler);
    };
    // For buttons that do nothing but pass a command number to the CAD side. The button is looked
    // up once and captured, as handOver has to show it again after hiding the rest.
    auto code = [this, &on](const char* name, std::int16_t c) {
        auto* own = findChild<QPushButton*>(QString::fromLatin1(name));
        on(name, [this, own, c] { handOver(own, c); });
    };
    on("btnExit", [this] { btnExitClick(); });
    on("btnAcad", [this] { btnAcadClick(); });
    on("cmdSetUp", [this] { cmdSetUpClick(); });
    on("btnMap", [this] { btnMapClick(); });
    code("CmdMove", 22);
    code("cmdOffset", 29);
    // The colour of the description box is the visible sign of CadCommonComp: green with 0 for a
    // category drawing, red with 1 for a catalogue drawing. The two must be changed together.
    on("CmdRange", [this] {
        setBack(*partDesc_, CategoryColour);
        core::appState().CurrentItem.CadCommonComp = 0;
    });
    on("CmdCommon", [this] {
        setBack(*partDesc_, CatalogueColour);
        core::appState().CurrentItem.CadCommonComp = 1;
    });
    on("CmdCreateComps", [this] { cmdCreateCompsClick(); });
    on("cmdInsertComp", [this] { cmdInsertCompClick(); });
    on("CmdInsertModel", [this] { cmdInsertModelClick(); });
    on("CmdSave", [this] { cmdSaveClick(); });
    // The number is handed on as the snap option of the CAD link; 0 is the plain insert and the
    // others come from the snap buttons.
    on("cmdInsertProdComp", [this] { InsertProductAsComponent(0); });
    on("cmdSnapLeft", [this] { InsertProductAsComponent(1); });
    on("cmdSnapRight", [this] { InsertProductAsComponent(2); });
    on("cmdSnapBack", [this] { InsertProductAsComponent(3); });
    on("cmdSnapFit", [this] { InsertProductAsComponent(16); });
    on("CmdMap", [this] { cmdMapClick(); });
    code("cmdSetXdata", 46);
    code("cmdGetXdata", 47);
    code("cmdSetView", 24);
    code("cmdRegen", 12);
    code("CmdRender", 13);
    code("CmdZoom", 14);
    code("CmdVpoint", 15);
    code("CmdPan", 16);
    on("BtnSmall", [this] { imageClick(findChild<QPushButton*>("BtnSmall"), true, false); });
    on("CmdBig", [this] { imageClick(findChild<QPushButton*>("CmdBig"), false, true); });
    on("cmdBoth", [this] { imageClick(findChild<QPushButton*>("cmdBoth"), true, true); });
    on("cmdDefault", [this] { cmdDefaultClick(); });
    on("cmdSaveVpoint", [this] { cmdSaveVpointClick(); });
    // The connections below keep raw pointers to fields of this state, so the state must stay at
    // the same address for as long as the window lives.
    core::ItemState& state = core::appState().CurrentItem;
    for (int i = 0; i < 3; ++i) {
        double* field[] = {&state.ItemVpX, &state.ItemVpY, &state.ItemVpZ};
        QLineEdit* box = rvp_[static_cast<std::size_t>(i)];
        double* f = field[i];
        connect(box, &QLineEdit::editingFinished, this, [this, box, f] { viewPointLeft(box, *f); });
    }
    for (int i = 0; i < 4; ++i) {
        std::int16_t* field[] = {&state.RenderSmallX, &state.RenderSmallY, &state.RenderLargeX, &state.RenderLargeY};
        QLineEdit* box = sizes_[static_cast<std::size_t>(i)];
        std::int16_t* f = field[i];
        connect(box, &QLineEdit::editingFinished, this, [this, box, f] { sizeLeft(box, *f); });
    }
    // The stored numbers follow neither the order on screen nor the FileType numbers in
    // showMaterial: here GIF is 3 and TGA is 2, while there 2 stands for GIF.
    const std::array<std::pair<const char*, std::int16_t>, 3> fileOptions{
        {{"OptBmp", 1}, {"OptTga", 2}, {"OptGif", 3}}};
    for (const auto& [name, value] : fileOptions) {
        auto* option = findChild<QRadioButton*>(QString::fromLatin1(name));
        const std::int16_t v = value;
        // toggled fires for the button switched off as well as the one switched on; without the
        // test the old choice could overwrite the new one.
        connect(option, &QRadioButton::toggled, this, [v](bool checked) {
            if (checked)
                core::appState().CurrentItem.ImageFileOption = v;
        });
    }
    connect(partDesc_, &QLineEdit::editingFinished, this, [this] { core::CheckTextLength(*partDesc_, 50); });
    connect(components_, &QListWidget::itemClicked, this, [this] { componentClick(); });
    // The tab bar counts from 0 and TabAcadClick from 1.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { TabAcadClick(index + 1); });
    connectSnaps();
    buildLists(panels_[3]);
}

// Puts the controls into the state before any model work: selecting, moving and offsetting stay
// disabled until "Set Up to Make Model" is pressed.
void Frm_Apply_Records_to_Drawing::load()
{
    ComponentInsertPending = false;
    // State 0 makes cmdSaveClick treat the drawing as the product's model and not as a component
    // drawing.
    core::appState().CurrentItem.CadModelState = 0;
    // The buttons of model making as after a new drawing (the window is not
    // yet registered as the instance, so this one is set here).
    findChild<QWidget*>("btnMap")->setEnabled(false);
    findChild<QWidget*>("CmdMove")->setEnabled(false);
    findChild<QWidget*>("cmdOffset")->setEnabled(false);
    findChild<QWidget*>("cmdSetUp")->setEnabled(true);
    findChild<QPushButton*>("CmdSave")->setText(QStringLiteral("Write Out Model"));
    findChild<QWidget*>("cmdSetXdata")->setEnabled(false);
    findChild<QWidget*>("cmdGetXdata")->setEnabled(false);
    pages_->setCurrentWidget(panels_[0]);
    loadSnaps();
    snapOptions_->hide();
    wait_->hide();
}

// Keeps the texts as a group and shows them. The window is fitted afterwards because a longer
// description can wrap onto more lines.
void Frm_Apply_Records_to_Drawing::SetUpProdInfo(const std::string& DbName, const std::string& Code,
                                                 const std::string& ShortCaption, const std::string& LongDescription,
                                                 const std::string& X, const std::string& Y, const std::string& Z)
{
    prodInfo_ = {DbName, Code, ShortCaption, LongDescription, X, Y, Z};
    prodInfoSet_ = true;
    autoId_->setText(core::qs(DbName));
    manuRef_->setText(core::qs(Code));
    shortDesc_->setText(core::qs(ShortCaption));
    longDesc_->setText(core::qs(LongDescription));
    x_->setText(core::qs(X));
    y_->setText(core::qs(Y));
    z_->setText(core::qs(Z));
    fitWindow();
}

// Reads the label itself, so the result is empty until a text has been put there. The model
// drawing's file name is built from this value.
std::string Frm_Apply_Records_to_Drawing::Lbl_Auto_ID() const
{
    return autoId_->text().toStdString();
}

void Frm_Apply_Records_to_Drawing::closeEvent(QCloseEvent* e)
{
    // A spontaneous close comes from the window system, such as the title bar button. It is turned
    // into the Exit button's action, so open entries are asked about and the window is hidden, not
    // closed. Closes made by the program, or while it is ending, go through.
    if (e->spontaneous() && !core::globals().ProgramEnding) {
        e->ignore();
        btnExitClick();
        return;
    }
    QWidget::closeEvent(e);
}

// Can run many times in the life of the window, so each step replaces what the last run left
// instead of adding to it. The first part always runs; the lists are left alone while a component
// insert is pending, and the Lists tab depends on the step list settings.
void Frm_Apply_Records_to_Drawing::Activate()
{
    core::AppState& app = core::appState();
    core::ItemState& item = app.CurrentItem;
    const categories::CurrentRangeState& range = categories::CurrentRange();
    wait_->hide();
    rangeData_->show();
    setWindowTitle(core::qs(app.CurrentCatalogue.CatName));
    forgetMaterialOfAnotherCatalogue();
    if (core::catDb().isOpen())
        core::ShowCategoryPath(core::catDb(), *rangeData_, range.CurrentRangeID);
    core::cadLink().CadApplyFormActive = 1;
    setBack(*partDesc_, CategoryColour);
    item.CadCommonComp = 0;
    if (core::catDb().isOpen())
        GetProductViewPoint(item.ItemProductID, range.CurrentRangeID);
    // The boxes are filled from the item state after GetProductViewPoint has been called, so they
    // show the values now in force.
    rvp_[0]->setText(QString::number(item.ItemVpX));
    rvp_[1]->setText(QString::number(item.ItemVpY));
    rvp_[2]->setText(QString::number(item.ItemVpZ));
    // The category path may take more lines than before.
    fitWindow();
    core::MoveFormToCorner(*this);
    findChild<QWidget*>("cmdSetUp")->setEnabled(true);
    Changed = false;
    resetExtension();
    // Coming back from the insert dialog must not refill the lists, which would lose the selected
    // component and the marks of what is already mapped.
    if (ComponentInsertPending)
        return;
    setupPointLists();
    setupLineLists();
    SetUpMirrorLists();
    SetUpOrientLists();
    rangeDir_->setText(core::qs(range.CurrentRangePath));
    components_->clear();
    if (componentsLink && core::catDb().isOpen())
        componentsLink->FillProductComponentList(core::catDb(), *components_, item.ItemProductID);
    // Must follow the refill above, because it makes one mark for each row now in the component
    // list.
    resetMapped(".");
    if (core::catDb().isOpen())
        GetRangeImageSizes(range.CurrentRangeID);
    sizes_[0]->setText(QString::number(item.RenderSmallX));
    sizes_[1]->setText(QString::number(item.RenderSmallY));
    sizes_[2]->setText(QString::number(item.RenderLargeX));
    sizes_[3]->setText(QString::number(item.RenderLargeY));
    // If another format was checked, this fires the toggled handler, which stores 3 as the image
    // option. If GIF is already checked, no signal comes and the stored option is left as it is.
    findChild<QRadioButton*>("OptGif")->setChecked(true);
    activateSnaps();
    const core::Globals& g = core::globals();
    // Three cases follow: lists set and in step mode shows the step button; lists set without that
    // mode hides it but keeps the Lists tab; lists not set hides it and removes the tab.
    if (g.StepListsSet && g.StepListMode) {
        listStep_->show();
        return;
    }
    listStep_->hide();
    if (g.StepListsSet)
        return;
    // The count guards against removing a second tab on the next activation. The Components tab is
    // chosen first so that the visible panel is not the one whose tab goes away.
    if (tabs_->count() == 4) {
        TabAcadClick(1);
        tabs_->removeTab(3);
    }
}


// Takes a tab number from 1 and works both for a click on the strip and for a call from code.
void Frm_Apply_Records_to_Drawing::TabAcadClick(int tab)
{
    // Changing the index fires currentChanged, which calls this method again with the same number.
    // The comparison with the current index ends that recursion.
    if (tab >= 1 && tab <= tabs_->count() && tabs_->currentIndex() != tab - 1)
        tabs_->setCurrentIndex(tab - 1);
    if (tab >= 1 && tab <= static_cast<int>(panels_.size()))
        pages_->setCurrentWidget(panels_[static_cast<std::size_t>(tab - 1)]);
    if (tab == 4)
        listsTabSetUp();
}

// Gives every row the same mark: "." after the list is filled or a model is opened, "_" when the
// model is written out. Neither counts as mapped for IsMapped.
void Frm_Apply_Records_to_Drawing::resetMapped(const char* mark)
{
    mapped_->clear();
    for (int i = 0; i < components_->count(); ++i)
        mapped_->addItem(QString::fromLatin1(mark));
}

// Finds the row through the component number stored with the list item, not through its text. The
// first match is marked and the search ends; an unknown number changes nothing.
void Frm_Apply_Records_to_Drawing::SetMapped(std::int16_t ComponentID)
{
    for (int i = 0; i < mapped_->count() && i < components_->count(); ++i) {
        if (core::itemData(*components_, i) == ComponentID) {
            mapped_->item(i)->setText(QStringLiteral("1"));
            return;
        }
    }
}

// True when every row carries "1". A single "." or "_" makes it false, and an empty list counts as
// mapped.
bool Frm_Apply_Records_to_Drawing::IsMapped() const
{
    for (int i = 0; i < mapped_->count(); ++i)
        if (mapped_->item(i)->text() != QLatin1String("1"))
            return false;
    return true;
}

// One row selected: its index; otherwise none.
static std::optional<int> singleSelection(const QListWidget& list)
{
    const QList<QListWidgetItem*> selected = list.selectedItems();
    if (selected.size() != 1)
        return std::nullopt;
    return list.row(selected.front());
}

// Tries the default material first and the default product second. A material brings up the
// controls for writing out a component, a product those for inserting and snapping it, and neither
// gives a message. Nothing happens unless exactly one row is selected.
void Frm_Apply_Records_to_Drawing::componentClick()
{
    const std::optional<int> row = singleSelection(*components_);
    if (!row)
        return;
    const std::int32_t componentId = core::itemData(*components_, *row);
    const core::ItemState& item = core::appState().CurrentItem;
    if (!componentsLink)
        return;
    const auto material = componentsLink->SelectDefaultMaterial(core::catDb(), item.ItemProductID,
                                                                static_cast<std::int16_t>(componentId));
    if (!material) {
        const auto choice = componentsLink->SelectDefaultProductChoice(core::catDb(), item.ItemProductID,
                                                                       static_cast<std::int16_t>(componentId));
        if (!choice) {
            ui::msgBox("No Material or Product Defined For Component");
            return;
        }
        // Remembered for InsertProductAsComponent, which takes the product and the choice number
        // from here when a snap button is pressed.
        choice_ = *choice;
        findChild<QWidget*>("btnMap")->hide();
        findChild<QWidget*>("cmdInsertComp")->hide();
        compsInDwg_->hide();
        snapOptions_->show();
        return;
    }
    findChild<QWidget*>("btnMap")->show();
    findChild<QWidget*>("cmdInsertComp")->show();
    snapOptions_->hide();
    compsInDwg_->show();
    mat_->setText(core::qs(material->name));
    compId_->setText(QString::number(componentId));
    // A row with the mark allows the Common button. For any other row the button is disabled and
    // the choice falls back to a category drawing, so a setting left from the row before cannot
    // carry over.
    if (endsWithMark(components_->item(*row)->text().toStdString())) {
        findChild<QWidget*>("CmdCommon")->setEnabled(true);
    } else {
        findChild<QWidget*>("CmdCommon")->setEnabled(false);
        setBack(*partDesc_, CategoryColour);
        core::appState().CurrentItem.CadCommonComp = 0;
    }
    currentMaterial_ = *material;
    showMaterial();
}

// Clears the material display after a change of catalogue, since the shown name, sizes and picture
// came from the former database. While the same file is open, the display survives each
// activation.
void Frm_Apply_Records_to_Drawing::forgetMaterialOfAnotherCatalogue()
{
    if (materialCatalogue_ == core::openCatalogueFile())
        return;
    materialCatalogue_ = core::openCatalogueFile();
    for (QLabel* label : {mat_, matX_, matY_, defMat_})
        label->clear();
    defColour_->hide();
    defMat_->show();
}

// Looks for a texture record of the material first and for a colour record if there is none. A
// texture gives a picture and its size, a colour gives a filled square and a map size of 1 by 1.
void Frm_Apply_Records_to_Drawing::showMaterial()
{
    const core::AppState& app = core::appState();
    std::string picture;
    materialCatalogue_ = core::openCatalogueFile();
    try {
        dao::Database& db = core::catDb();
        const dao::Value id(currentMaterial_.id);
        dao::Recordset part = db.openRecordset("SELECT * from tblMaterialPart WHERE MaterialID = ? AND MapType = 1",
                                               {id}, dao::RecordsetType::Snapshot);
        if (part.eof()) {
            dao::Recordset colour = db.openRecordset(
                "SELECT * from tblColour WHERE MaterialID = ? AND AmbDifSpec = 1", {id}, dao::RecordsetType::Snapshot);
            if (colour.eof())
                return;
            componentsLink->SetMaterialMapSize(1.0, 1.0);
            matX_->clear();
            matY_->clear();
            defMat_->hide();
            QPalette p = defColour_->palette();
            p.setColor(QPalette::Window, QColor(colour.field("Red").toInt(), colour.field("Green").toInt(),
                                                colour.field("Blue").toInt()));
            defColour_->setPalette(p);
            defColour_->show();
            return;
        }
        const std::int32_t type = part.field("FileType").toInt();
        // An unknown type leaves the name without an extension; if no picture can be loaded under
        // that name, the message at the end reports it.
        const char* extension = type == 1 ? ".BMP" : type == 2 ? ".GIF" : type == 3 ? ".JPG" : "";
        const double x = part.field("ImgX").toDouble();
        const double y = part.field("ImgY").toDouble();
        const std::string& name = currentMaterial_.name;
        // A name ending in M or m is looked up in the current range's folder, others in the
        // catalogue's maps folder: with type 2, "OAKM" becomes OAKM.GIF in the range folder and
        // "OAK" becomes OAK.GIF in the maps folder. The cast is needed because toupper is
        // undefined for negative char values.
        const bool ownMaterial = !name.empty() && std::toupper(static_cast<unsigned char>(name.back())) == 'M';
        const std::string folder =
            ownMaterial ? categories::CurrentRange().CurrentRangePath : app.CurrentCatalogue.CatMapsPath;
        // Set before the path check so that the message in the handler can name the file even if
        // the check itself throws.
        picture = folder + "\\" + name + extension;
        // The name comes from another program: it must stay in its folder.
        const std::string checked = paths::containedPath(folder, name + extension);
        componentsLink->SetMaterialMapSize(x, y);
        matX_->setText(QString::number(x));
        matY_->setText(QString::number(y));
        defMat_->show();
        defColour_->hide();
    ui::markStacked(*defMat_);
    ui::markStacked(*defColour_);
        QPixmap pixmap;
        // QPixmap reports failure by its return value. Turning that into an exception sends it
        // through the same clearing and message as a database or path error.
        if (!pixmap.load(QString::fromStdString(paths::toNative(checked))))
            throw std::runtime_error("picture");
        defMat_->setPixmap(pixmap);
    } catch (const std::exception&) {
        defMat_->clear();  // never the picture of the material shown before
        ui::msgBox("Bad Picture " + picture);
    }
}

// Hides the CAD buttons and brings back Exit and Return before releasing the CAD side with command
// 0. The component list is enabled again as well.
void Frm_Apply_Records_to_Drawing::btnAcadClick()
{
    try {
        HideCadButtons();
        findChild<QWidget*>("btnExit")->show();
        findChild<QWidget*>("btnAcad")->show();
        components_->setEnabled(true);
        core::Form<frmBatchRender>().findChild<QWidget*>("cmdExit")->show();
        core::ReleaseCadWait(0);
    } catch (const std::exception& e) {
        ui::msgBox("btnAcadClick " + core::errorInfoOf(e).descriptionFirst());
    }
}

void Frm_Apply_Records_to_Drawing::btnExitClick()
{
    // A snap name, a line's options or an orientation typed and not stored
    // is asked about first; each is stored as its own button stores it, and
    // stays open when that refused or failed.
    const auto shown = [this](const char* name) { return !ctl<QWidget>(name)->isHidden(); };
    // Success is read from the screen and not from a return value: storing an entry hides its
    // button, so a button still shown means the entry was refused or failed. The shown test uses
    // isHidden, which looks at the control's own flag, so an entry on a tab not in front still
    // counts as open.
    const auto stored = [shown](const char* openButton, const std::function<void()>& store) {
        try {
            store();
        } catch (const std::exception& e) {
            core::reportError(e);
        }
        return !shown(openButton);
    };
    const bool left = core::CheckSaveAll({
        {"Snap Name Edit", [shown] { return shown("cmdDoCan"); },
         [this, shown, stored] {
             // The same entry serves adding and changing; whether the Add button is shown tells
             // which of the two store actions applies.
             return stored("cmdDoCan", [this, shown] {
                 if (shown("cmdDoAdd"))
                     cmdDoAddClick();
                 else
                     cmdUpdateClick();
             });
         },
         [this] { closeEntry(); }},
        {"Line Options Edit", [shown] { return shown("cmdPupdate"); },
         [this, stored] { return stored("cmdPupdate", [this] { cmdPupdateClick(); }); },
         [this] { cmdPcancelClick(); }},
        {"Orientation Edit", [shown] { return shown("cmdOrientCancel"); },
         [this, shown, stored] {
             // Works like the snap entry: a visible Add button means a new orientation, otherwise
             // an existing one is updated.
             return stored("cmdOrientCancel", [this, shown] {
                 if (shown("cmdOrientAdd"))
                     cmdOrientAddClick();
                 else
                     cmdOrientUpdateClick();
             });
         },
         [this] { orientEntryEnd(); }},
    });
    if (!left)
        return;
    // The window is hidden and not destroyed, so its contents are still there when it is shown
    // again.
    hide();
    if (CallingForm)
        CallingForm->show();
    // Lets the next activation refill the lists; left set, it would make Activate stop early and
    // keep the former product's components.
    ComponentInsertPending = false;
}

// The common way out for buttons with a single command number. Hiding comes first because it takes
// in the pressed button too, which is then shown again to mark the running command.
void Frm_Apply_Records_to_Drawing::handOver(QPushButton* own, std::int16_t code)
{
    HideCadButtons();
    own->show();
    core::ReleaseCadWait(code);
}

// Opens the next steps of model making and locks itself; load and Activate enable the button
// again.
void Frm_Apply_Records_to_Drawing::cmdSetUpClick()
{
    findChild<QWidget*>("btnMap")->setEnabled(true);
    findChild<QWidget*>("CmdMove")->setEnabled(true);
    findChild<QWidget*>("cmdOffset")->setEnabled(true);
    findChild<QWidget*>("cmdSetUp")->setEnabled(false);
    handOver(findChild<QPushButton*>("cmdSetUp"), 11);
}

// Marks the selected component as mapped, stores its name for the CAD side and passes command 1.
// The drawing then counts as changed, so later commands that would discard it ask first.
void Frm_Apply_Records_to_Drawing::btnMapClick()
{
    const std::optional<int> row = singleSelection(*components_);
    if (!row) {
        ui::msgBox("Select One Component Only");
        return;
    }
    if (*row < mapped_->count())
        mapped_->item(*row)->setText(QStringLiteral("1"));
    std::string text = components_->item(*row)->text().toStdString();
    if (endsWithMark(text))
        text.resize(text.size() - 3);
    // The name is stored without the mark, "Door **" as "Door", and before the hand-over, since
    // the CAD side may go on as soon as it is released.
    core::appState().CurrentItem.CadCompIdText = text;
    handOver(findChild<QPushButton*>("btnMap"), 1);
    Changed = true;
}

// A component's drawings are numbered by the tblParams row named after its
// description; a description that names one of the catalogue's own rows is
// refused (with a message) before any number is taken.
static bool refusedComponentName(const std::string& description)
{
    if (!schema::isSystemParameter(description))
        return false;
    ui::msgBox("The component name " + description +
               " is taken by one of the catalogue's own settings or counters: rename the component before "
               "writing it out");
    return true;
}

// Takes the next number from the catalogue's own counter. As this uses the number up,
// cmdCreateCompsClick calls it after the checks that can refuse the component.
std::string Frm_Apply_Records_to_Drawing::SetCompName()
{
    return schema::Params(core::catDb()).takeCode(schema::params::CompNumber, schema::params::CompNumberFirst);
}

// Checks the description and the name, works out the folder and a new file name, and then passes
// command 8. The database record is not made here but in CompDrawingSetUp. An error on the way
// ends with a message, before anything is handed over.
void Frm_Apply_Records_to_Drawing::cmdCreateCompsClick()
{
    core::AppState& app = core::appState();
    core::ItemState& item = app.CurrentItem;
    if (partDesc_->text().isEmpty()) {
        ui::msgBox("Give Part Description Before Creating Part");
        return;
    }
    // The chosen row names the component the client will hand back, whether
    // or not "Select Components" was pressed for it.
    std::string chosen = selectedText();
    const bool catalogueWide = endsWithMark(chosen);
    if (catalogueWide)
        chosen.resize(chosen.size() - 3);
    if (refusedComponentName(chosen))
        return;
    // A component of the whole catalogue is always written for the whole
    // catalogue: as a category drawing its RangeID 0 would name no directory.
    if (catalogueWide)
        item.CadCommonComp = 1;
    std::string folder;
    try {
        if (item.CadCommonComp == 1) {
            folder = app.CurrentCatalogue.CatDrive + ":\\" + app.CurrentCatalogue.CatDir + "\\AcadR13";
            core::TranslateStoredPath(folder, true, false, core::currentStoredPathRoots());
        } else {
            // Category drawings lie under the top-level category, where the
            // readers look for them.
            std::string top = categories::CurrentRange().CurrentRangePath;
            // If the top category gives no path of its own, the current range's path set above
            // stays in use.
            if (std::optional<std::string> t = RangeLocalPath(categories::CurrentRange().TopRangeID))
                top = *t;
            // Makes the parent directory first; the Cmpnts directory inside it is made by the
            // shared call after this branch.
            pathOfMissingDirectory(top + "\\AcadR13");
            folder = top + "\\AcadR13\\Cmpnts";
        }
        pathOfMissingDirectory(folder);
        const std::string number = SetCompName();
        const std::string& ident = app.CurrentCatalogue.CatIdent;
        // With the identifier "AB" and the number "12" the file is "AB12P.dwg" and the block name
        // is the folder followed by "\AB12P". The first has the extension but no folder, the
        // second the folder but no extension.
        item.CadBlockFileName = ident + number + "P.dwg";
        item.CadBlockName = folder + "\\" + ident + number + "P";
    } catch (const std::exception& e) {
        ui::msgBox("Write Out Component " + core::errorInfoOf(e).descriptionFirst());
        return;
    }
    handOver(findChild<QPushButton*>("CmdCreateComps"), 8);
    Changed = true;
}

// Empty when no row or more than one row is selected. The catalogue mark is still part of the
// text.
std::string Frm_Apply_Records_to_Drawing::selectedText() const
{
    const std::optional<int> row = singleSelection(*components_);
    return row ? components_->item(*row)->text().toStdString() : std::string();
}

// More lenient than selectedText: with several rows selected it prefers the current one if that is
// among them, and otherwise takes the first in Qt's selection list. The mark is not removed.
std::string Frm_Apply_Records_to_Drawing::SelectedComponentName() const
{
    const QListWidgetItem* current = components_->currentItem();
    if (current && current->isSelected())
        return current->text().toStdString();
    const QList<QListWidgetItem*> selected = components_->selectedItems();
    return selected.empty() ? std::string() : selected.front()->text().toStdString();
}

void Frm_Apply_Records_to_Drawing::ShowXdata(const std::string& compname, std::int16_t Compnum)
{
    findChild<QLabel*>("lblCompName")->setText(QString::fromStdString(compname));
    findChild<QLabel*>("lblCompNum")->setText(QString::number(Compnum));
}

// Records a written component drawing. The query compares Description with CadBlockName, so when
// this runs that field must hold the component's description and no longer the path
// cmdCreateCompsClick put there. RangeID 0 in the query takes in components of the whole
// catalogue.
void Frm_Apply_Records_to_Drawing::CompDrawingSetUp()
{
    core::ItemState& item = core::appState().CurrentItem;
    try {
        dao::Database& db = core::catDb();
        dao::Recordset comps = db.openRecordset(
            "SELECT RangeID, ComponentID, Description FROM tblComponentRange WHERE (RangeID = 0 OR RangeID = ?) "
            "AND Description = ?",
            {dao::Value(categories::CurrentRange().TopRangeID), dao::Value(item.CadBlockName)},
            dao::RecordsetType::Snapshot);
        if (comps.eof()) {
            ui::msgBox("No Records Found for " + item.CadBlockName);
            return;
        }
        // Both the catalogue and the top category can have a component of this description; the
        // values are taken from the last row returned.
        comps.moveLast();
        const std::int32_t rangeId = comps.field("RangeID").toInt();
        const std::int32_t componentId = comps.field("ComponentID").toInt();
        const std::string description = comps.field("Description").toText();
        comps.close();
        if (refusedComponentName(description))
            return;
        // The version number and the row that uses it are committed together, so a number is not
        // spent on a drawing without a record.
        dao::Transaction trans(db);
        const std::int32_t version = schema::Params(db).takeComponentVersion(description);
        // Opened just to add a row: the condition is there to match no existing records, which
        // avoids loading the table.
        dao::Recordset rows = db.openRecordset("SELECT * FROM tblCompDrawings WHERE RangeID = -1");
        rows.addNew();
        rows.setField("RangeID", rangeId);
        rows.setField("ComponentID", componentId);
        rows.setField("Version", version);
        rows.setField("Variant_Description", partDesc_->text().toStdString());
        rows.setField("File", item.CadBlockFileName);
        rows.setField("MapFlg", 0);
        rows.setField("RangeFl", item.CadCommonComp);
        rows.update();
        rows.close();
        trans.commit();
    } catch (const std::exception& e) {
        ui::msgBox("CompDrawingSetUp " + core::errorInfoOf(e).description);
        return;
    }
    // Reached once the record is committed. The refusals and errors above return without touching
    // this flag.
    core::cadLink().CadWaiting = 0;
}

// Passes the component's number to the insert dialog and gives way to it.
void Frm_Apply_Records_to_Drawing::cmdInsertCompClick()
{
    const std::optional<int> row = singleSelection(*components_);
    if (!row) {
        ui::msgBox("Select One Component Only");
        return;
    }
    // Set before the window is hidden, because Activate runs when it comes back and must then
    // leave the lists and marks alone.
    ComponentInsertPending = true;
    findChild<QWidget*>("cmdInsertComp")->show();
    auto& dialog = core::Form<Frm_InsertComponent>();
    dialog.findChild<QLineEdit*>("txtCompID")->setText(QString::number(core::itemData(*components_, *row)));
    hide();
    dialog.show();
}

// True means the caller has to stop. An unchanged drawing is not asked about, and the second
// button, Cancel, is the default, so pressing Enter keeps the work.
bool Frm_Apply_Records_to_Drawing::changesMayBeLost()
{
    if (!Changed)
        return false;
    return ui::msgBox("This Action Will Lose Changes to the Drawing",
                      ui::mb::OKCancel | ui::mb::Exclamation | ui::mb::DefaultButton2) == ui::Answer::Cancel;
}

void Frm_Apply_Records_to_Drawing::cmdInsertModelClick()
{
    if (changesMayBeLost())
        return;
    // The product and its drawing are set up before command 1000 is released, because the CAD side
    // may read them from then on.
    core::cadLink().CadModelProductID = core::appState().CurrentItem.ItemProductID;
    SetUpModelDrawing(Lbl_Auto_ID());
    HideCadButtons();
    resetMapped(".");
    core::ReleaseCadWait(1000);
    Changed = false;
}

// Writes out either the product's model, with command 6, or a component drawing opened for
// editing, with command 20. Afterwards the drawing counts as unchanged, so opening or mapping a
// model no longer asks.
void Frm_Apply_Records_to_Drawing::cmdSaveClick()
{
    std::int16_t code = 6;
    if (core::appState().CurrentItem.CadModelState == 0) {
        resetMapped("_");
    } else {
        code = 20;
        // The drawing's file name comes from the insert dialog, if that is loaded. Its record gets
        // MapFlg 0, the same value a newly written component starts with.
        const Frm_InsertComponent* dialog = core::LoadedForm<Frm_InsertComponent>();
        const std::string file =
            dialog ? dialog->findChild<QComboBox*>("cmbFnames")->currentText().toStdString() : std::string();
        dao::Recordset rs =
            core::catDb().openRecordset("SELECT * FROM tblCompDrawings WHERE File = ?", {dao::Value(file)});
        if (!rs.eof()) {
            rs.edit();
            rs.setField("MapFlg", 0);
            rs.update();
        }
    }
    handOver(findChild<QPushButton*>("CmdSave"), code);
    Changed = false;
}

// Works on the product that componentClick remembered, not on the product being edited. All link
// fields are filled first, and command 1001 is released only if the product has recorded parts or
// inserted products.
void Frm_Apply_Records_to_Drawing::InsertProductAsComponent(std::int16_t SnapOption)
{
    core::CadLinkState& link = core::cadLink();
    dao::Database& db = core::catDb();
    link.CadSnapOption = SnapOption;
    link.CadDrawingFile.clear();
    const dao::Value product(choice_.productId);
    // These two recordsets stay open in the link after this method returns, while the name query
    // below is a local snapshot.
    link.CadInsertRs = db.openRecordset("SELECT * FROM tblAutodesk WHERE ProductID = ?", {product});
    link.CadInsertedProductsRs = db.openRecordset("SELECT * FROM tblInsertedProducts WHERE ProductID = ?", {product});
    link.CadModelProductID = choice_.productId;
    link.CadProdCompChoiceID = choice_.choiceId;
    dao::Recordset rs =
        db.openRecordset("SELECT DbName FROM tblProduct WHERE ProductID = ?", {product}, dao::RecordsetType::Snapshot);
    if (rs.eof()) {
        ui::msgBox("Lost Item Record for Insert");
        return;
    }
    link.CadProdCompDbName = rs.field("DbName").toText();
    if (!link.CadInsertRs.eof() || !link.CadInsertedProductsRs.eof())
        core::ReleaseCadWait(1001);
    else
        ui::msgBox("No Components Defined for The Product");
}

// Flags the product, clears the selection and starts the mapping check, which goes on to queue the
// work. The CAD buttons are hidden first, so every way out that queues nothing has to show them
// again.
void Frm_Apply_Records_to_Drawing::cmdMapClick()
{
    if (changesMayBeLost())
        return;
    core::ItemState& item = core::appState().CurrentItem;
    auto* own = findChild<QPushButton*>("CmdMap");
    HideCadButtons();
    own->show();
    SetProductImageFlag(core::catDb(), item.ItemProductID, 1);
    components_->clearSelection();
    Changed = false;
    // Nothing to map (no model drawing, no recorded inserts): the check would
    // queue nothing and leave the window without its buttons.
    const std::string model = categories::CurrentRange().CurrentRangePath + "\\AcadR13\\" + Lbl_Auto_ID() + "z.dwg";
    // For the product "P12" the file looked for is "P12z.dwg" in the range's AcadR13 folder. A
    // path test that throws leaves this false, so the recorded inserts decide.
    bool modelExists = false;
    try {
        modelExists = paths::isFile(model);
    } catch (const std::exception&) {
    }
    dao::Recordset inserts = core::catDb().openRecordset("SELECT PartID FROM tblAutodesk WHERE ProductID = ?",
                                                         {dao::Value(item.ItemProductID)},
                                                         dao::RecordsetType::Snapshot);
    // Either a model file or one recorded insert is enough to go on. An empty check function ends
    // here too, as calling it would throw.
    if ((!modelExists && inserts.eof()) || !modelMapCheck()) {
        ShowCadButtons();
        return;
    }
    // The first pair of parentheses fetches the stored function, the second calls it.
    modelMapCheck()();
}

// Queues the rendering of one or both image sizes. The target folders are made before anything is
// released, so the CAD side finds them when it writes.
void Frm_Apply_Records_to_Drawing::imageClick(QPushButton* own, bool small, bool large)
{
    if (changesMayBeLost())
        return;
    const core::AppState& app = core::appState();
    const std::string& folder = categories::CurrentRange().CurrentRangePath;
    if (small)
        pathOfMissingDirectory(folder + "\\small");
    if (large)
        pathOfMissingDirectory(folder + "\\large");
    core::CadLinkState& link = core::cadLink();
    // The queue starts with 3000, then 4 for the large and 3 for the small image. Both sizes give
    // 3000, 4, 3 with a last index of 2; the small one alone gives 3000, 3 with a last index of 1.
    link.CadCommandQueue[0] = 3000;
    if (small && large) {
        link.CadCommandQueue[1] = 4;
        link.CadCommandQueue[2] = 3;
        link.CadQueueLast = 2;
    } else {
        link.CadCommandQueue[1] = small ? 3 : 4;
        link.CadQueueLast = 1;
    }
    // The position and the active marker are reset after the queue is filled and before command 17
    // is released, so the run starts at entry 0 and not where an earlier one ended.
    link.CadQueuePos = 0;
    link.CadQueueActive = -1;
    link.CadDrawingFile = app.RegPaths.RegDbDrive + ":\\" + app.RegPaths.RegDbPath + "\\Lights.dwg";
    HideCadButtons();
    own->show();
    core::ReleaseCadWait(17);
    // Flag number 3 stands for the large image and 2 for the small one; cmdMapClick uses 1 for the
    // mapping.
    if (large)
        SetProductImageFlag(core::catDb(), app.CurrentItem.ItemProductID, 3);
    if (small)
        SetProductImageFlag(core::catDb(), app.CurrentItem.ItemProductID, 2);
}

// Runs when editing of the box ends. A number goes straight into the state field tied to the box;
// anything else empties the box and returns the focus, while the field keeps its last valid value.
void Frm_Apply_Records_to_Drawing::viewPointLeft(QLineEdit* box, double& field)
{
    if (const std::optional<double> value = numberValue(box->text().toStdString())) {
        field = *value;
        return;
    }
    ui::msgBox("Must Be A Numeric Value", ui::mb::OKOnly | ui::mb::Exclamation, "ViewPoint Settings");
    box->clear();
    box->setFocus();
}

// Like viewPointLeft, but for whole numbers that fit 16 bits.
void Frm_Apply_Records_to_Drawing::sizeLeft(QLineEdit* box, std::int16_t& field)
{
    const std::optional<double> value = numberValue(box->text().toStdString());
    // 2.5 becomes 2 and 3.5 becomes 4. The range is tested on the rounded value, so 32767.4 is
    // accepted as 32767 while 32767.5 rounds to 32768 and is refused; converting it unchecked
    // would not give a usable size.
    const double rounded = value ? std::nearbyint(*value) : 0;  // halves to the even neighbour
    if (value && rounded >= -32768 && rounded <= 32767) {
        field = static_cast<std::int16_t>(rounded);
        return;
    }
    ui::msgBox("Must Be A Numeric Value", ui::mb::OKOnly | ui::mb::Exclamation, "Image Size Settings Settings");
    box->clear();
    box->setFocus();
}

// Goes back to the range's view point by deleting the product's own record. If the deletion fails,
// the method returns before the state and the boxes are changed, so they still agree with the
// database.
void Frm_Apply_Records_to_Drawing::cmdDefaultClick()
{
    core::ItemState& item = core::appState().CurrentItem;
    try {
        dao::Recordset rs = core::catDb().openRecordset("SELECT * FROM tblProductViewPoint WHERE ProductID = ?",
                                                        {dao::Value(item.ItemProductID)});
        if (!rs.eof())
            rs.deleteRecord();
    } catch (const std::exception& e) {
        ui::msgBox("Default ViewPoint " + core::errorInfoOf(e).description);
        return;
    }
    item.ItemVpX = item.RangeVpX;
    item.ItemVpY = item.RangeVpY;
    item.ItemVpZ = item.RangeVpZ;
    rvp_[0]->setText(QString::number(item.ItemVpX));
    rvp_[1]->setText(QString::number(item.ItemVpY));
    rvp_[2]->setText(QString::number(item.ItemVpZ));
}

// Adds the product's record or updates the one it has. The values come from the item state that
// viewPointLeft fills, not from the box texts, so a refused entry is not saved.
void Frm_Apply_Records_to_Drawing::cmdSaveVpointClick()
{
    const core::ItemState& item = core::appState().CurrentItem;
    try {
        dao::Recordset rs = core::catDb().openRecordset("SELECT * FROM tblProductViewPoint WHERE ProductID = ?",
                                                        {dao::Value(item.ItemProductID)});
        if (rs.eof()) {
            rs.addNew();
            rs.setField("ProductID", item.ItemProductID);
        } else {
            rs.edit();
        }
        rs.setField("Vpx", item.ItemVpX);
        rs.setField("Vpy", item.ItemVpY);
        rs.setField("Vpz", item.ItemVpZ);
        rs.update();
    } catch (const std::exception& e) {
        ui::msgBox("Save ViewPoint " + core::errorInfoOf(e).description);
    }
}

}  // namespace orv::cad
