/*
 * Runs image and command batches over the items of a category and the categories below it.
 * Form_Activate loads the range's settings into the shared item state and fills three lists whose
 * rows belong together; the start functions then set the run's state. A run is not one long loop:
 * BatchItem or AcadCmdDo finds one entry, queues its CAD commands, appends a code that leads back
 * to itself and returns. BatchPos, BatchPhase, BatchRunning and BatchQueued carry the run from one
 * such call to the next, so they must be set before the first.
 */
#include "authoring/cad/frmbatchrender.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

#include "authoring/base/fieldvalues.h"
#include "authoring/base/keyedrow.h"
#include "authoring/cad/batchqueues.h"
#include "authoring/cad/batchwindowqueues.h"
#include "authoring/cad/cadbuttons.h"
#include "authoring/cad/cadcodes.h"
#include "authoring/cad/cadlookups.h"
#include "authoring/cad/productimage.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/levels.h"
#include "authoring/core/activation.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/utility.h"
#include "authoring/core/windowkit.h"
#include "authoring/schema/tables.h"
#include "platform/dao/error.h"
#include "platform/text/numbers.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::cad {

namespace {

// Every 21st entry a step passes over is shown, so that a long look moves
// the lists along.
constexpr int ShowEvery = 21;

std::string str(const QString& s)
{
    return s.toStdString();
}

// Adds the button to an explicit group because radio buttons with the same parent otherwise
// exclude one another. With groups, the image size and the missing/all choice can sit in one box
// and each keep a selection.
QRadioButton* option(QWidget* parent, QButtonGroup* group, QLayout* layout, const char* name, const char* caption)
{
    auto* o = core::named(new QRadioButton(QString::fromUtf8(caption), parent), name);
    group->addButton(o);
    layout->addWidget(o);
    return o;
}

// Chooses an option; its handler runs only when it was not chosen already.
void choose(QRadioButton* o)
{
    o->setChecked(true);
}

// The items of the category with the code `prefix` and of every category
// below it, by code and part number, each with its image marks (Null
// without a tblProdImage row). The code is compared as a bound prefix, so
// no pattern is ever built from it. A missing tblProdImage is created.
dao::Recordset subtreeItems(const std::string& prefix)
{
    // Kept as a lambda so that the same query can run a second time once the missing table has
    // been created.
    auto open = [&prefix] {
        return core::catDb().openRecordset(
            "SELECT tblProduct.ProductID, tblProduct.DbName, tblProduct.PartNo, tblProduct.RangeID, "
            "tblProdImage.ProductID AS Marked, tblProdImage.Mapped, tblProdImage.Smallimg, tblProdImage.Largeimg, "
            "tblProdImage.Incomplete "
            "FROM (tblProduct INNER JOIN tblSubRange ON tblProduct.RangeID = tblSubRange.RangeID) "
            "LEFT JOIN tblProdImage ON tblProdImage.ProductID = tblProduct.ProductID "
            "WHERE substr(tblSubRange.Structure, 1, ?) = ? "
            "ORDER BY tblSubRange.Structure, tblProduct.PartNo",
            {dao::Value(static_cast<int>(prefix.size())), dao::Value(prefix)}, dao::RecordsetType::Snapshot);
    };
    try {
        return open();
    } catch (const dao::Error& e) {
        // Creates the table only when the error is a missing table and tblProdImage is really
        // absent. If tblSubRange were the missing one while tblProdImage exists, the error is
        // passed on.
        if (e.number() != dao::errc::TableNotFound || core::catDb().tableDef("tblProdImage"))
            throw;
    }
    // A failure here or in the second query is not caught again; it reaches Form_Activate, which
    // reports it.
    core::catDb().execute(schema::createText(schema::Table::tblProdImage));
    return open();
}

// "I"/"M"/"D", "S"/".", "L"/"."; "..." for an item without marks.
std::string statusOf(const dao::Recordset& rs)
{
    // The position of a letter carries its meaning, so the string keeps its length of three. A row
    // with Mapped 1, Smallimg 1 and Largeimg 0 gives "MS."; a row with all marks at 0 gives "D..".
    // A leading dot therefore means no tblProdImage row, and the runs pass over such an entry.
    std::string s = "...";
    if (rs.field("Marked").isNull())
        return s;
    // Incomplete is tested first and wins over Mapped, so an item with both at 1 shows "I" and a
    // render run still checks its mapping.
    if (rs.field("Incomplete").toInt() == 1)
        s[0] = 'I';
    else if (rs.field("Mapped").toInt() == 1)
        s[0] = 'M';
    else
        s[0] = 'D';
    if (rs.field("Smallimg").toInt() == 1)
        s[1] = 'S';
    if (rs.field("Largeimg").toInt() == 1)
        s[2] = 'L';
    return s;
}

// Returns a reference to the program-wide state, so what is written through it is seen outside
// this window too.
core::ItemState& item()
{
    return core::appState().CurrentItem;
}

}  // namespace

frmBatchRender::frmBatchRender(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName("frmBatchRender");
    setWindowTitle(QStringLiteral("Batch Processing"));
    // The controls have to exist before the tracker is created, because Form_Activate writes to
    // nearly all of them.
    buildControls();
    activation_ = new core::ActivationTracker(*this, [this] { Form_Activate(); });
}

frmBatchRender::~frmBatchRender() = default;

// Creates the widgets first and connects them afterwards, so the handlers can rely on the members
// being set. Several buttons are not kept as members and are found again by object name, here and
// in returnToCad and showAgain; a changed name must be changed there as well.
void frmBatchRender::buildControls()
{
    auto* outer = new QVBoxLayout(this);

    // Header.
    auto* header = new QGridLayout();
    lblManu = core::label(this, "lblManu");
    header->addWidget(lblManu, 0, 0, 1, 2);
    // Seven labels over two rows of four columns: i = 3 lands in row 1, column 3, and i = 4 starts
    // row 2 at column 0. The object names count from 1, the array from 0.
    for (int i = 0; i < 7; ++i) {
        const std::string name = "lblR" + std::to_string(i + 1);
        lblR[i] = core::label(this, name.c_str());
        header->addWidget(lblR[i], 1 + i / 4, i % 4);
    }
    header->addWidget(core::label(this, "Label6", "Records"), 3, 0);
    lblRecordCount = core::label(this, "lblRecordCount");
    header->addWidget(lblRecordCount, 3, 1);
    lblOrigDrawing = core::label(this, "lblOrigDrawing");
    header->addWidget(lblOrigDrawing, 3, 2, 1, 2);
    outer->addLayout(header);

    auto* middle = new QHBoxLayout();
    outer->addLayout(middle, 1);

    // The three parallel lists.
    lstCheck = core::list(this, "lstCheck");
    lstProducts = core::list(this, "lstProducts");
    lstDbname = core::list(this, "lstDbname");
    // The status is three characters long, so this list gets a fixed limit and no stretch, and the
    // two text lists share the rest of the width.
    lstCheck->setMaximumWidth(ui::windowPixels(900));
    for (QListWidget* l : {lstCheck, lstProducts, lstDbname})
        middle->addWidget(l, l == lstCheck ? 0 : 1);

    auto* right = new QVBoxLayout();
    middle->addLayout(right);

    // Search.
    auto* grpSearch = core::group(this, "grpSearch", "Search");
    auto* search = new QGridLayout(grpSearch);
    txtFindKey = core::box(grpSearch, "txtFindKey");
    search->addWidget(txtFindKey, 0, 0, 1, 2);
    auto* byDbName = core::button(grpSearch, "cmdFndDbName", "By DbName");
    auto* byPartNo = core::button(grpSearch, "cmdFndProdNo", "By Prod.No.");
    search->addWidget(byDbName, 1, 0);
    search->addWidget(byPartNo, 1, 1);
    right->addWidget(grpSearch);
    connect(byDbName, &QPushButton::clicked, this, [this] { findEntry(*lstDbname); });
    connect(byPartNo, &QPushButton::clicked, this, [this] { findEntry(*lstProducts); });

    // Options.
    auto* grpOptions = core::group(this, "grpOptions", "Options");
    auto* options = new QGridLayout(grpOptions);
    auto* sizes = new QVBoxLayout();
    auto* choices = new QVBoxLayout();
    auto* sizeGroup = new QButtonGroup(this);
    auto* choiceGroup = new QButtonGroup(this);
    optMakeSmall = option(grpOptions, sizeGroup, sizes, "optMakeSmall", "Make Small");
    optMakeLarge = option(grpOptions, sizeGroup, sizes, "optMakeLarge", "Make Large");
    optBoth = option(grpOptions, sizeGroup, sizes, "optBoth", "Make Both");
    optMissing = option(grpOptions, choiceGroup, choices, "optMissing", "Missing Images");
    OptAll = option(grpOptions, choiceGroup, choices, "OptAll", "All");
    optFromSel = core::named(new QCheckBox(QStringLiteral("From HighLighted"), grpOptions), "optFromSel");
    choices->addWidget(optFromSel);
    options->addLayout(sizes, 0, 0);
    options->addLayout(choices, 0, 1);
    right->addWidget(grpOptions);

    // Tabs and their two panels in one place.
    TabStrip1 = core::named(new QTabBar(this), "TabStrip1");
    TabStrip1->addTab(QStringLiteral("Images"));
    TabStrip1->addTab(QStringLiteral("Other"));
    right->addWidget(TabStrip1);
    auto* stack = new QGridLayout();
    right->addLayout(stack);
    // Both panels occupy cell 0, 0; tabClick shows one and hides the other, and the second is
    // hidden at the end of the layout code.
    for (int i = 0; i < 2; ++i) {
        const std::string name = "tabPanel(" + std::to_string(i) + ")";
        tabPanel[i] = core::named(new QFrame(this), name.c_str());
        stack->addWidget(tabPanel[i], 0, 0);
    }
    // Connected after the tabs and panels are made: adding the first tab already changes the
    // current index, and tabClick would then use panels that do not exist yet.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { tabClick(); });

    // "Images": drawing images.
    auto* images = new QVBoxLayout(tabPanel[0]);
    images->setContentsMargins(0, 0, 0, 0);
    auto* drawing = new QGridLayout();
    Label7 = core::label(tabPanel[0], "Label7", "Remove Border");
    TxtZoomBy = core::box(tabPanel[0], "TxtZoomBy");
    drawing->addWidget(Label7, 0, 0);
    drawing->addWidget(TxtZoomBy, 0, 1);
    auto* saveZoom = core::button(tabPanel[0], "cmdSaveZoom", "Save Zoom Factor");
    auto* dwgImg = core::button(tabPanel[0], "cmdDwgImg", "Make All Images");
    auto* dwgSelImg = core::button(tabPanel[0], "cmdDwgSelImg", "Make Selected");
    drawing->addWidget(saveZoom, 1, 0, 1, 2);
    drawing->addWidget(dwgImg, 2, 0);
    drawing->addWidget(dwgSelImg, 2, 1);
    images->addLayout(drawing);

    // "Images": image settings.
    auto* grpImageSizes = core::group(tabPanel[0], "grpImageSizes", "Image Sizes");
    auto* sizesGrid = new QGridLayout(grpImageSizes);
    sizesGrid->addWidget(core::label(grpImageSizes, "lblSmall", "Small"), 0, 0);
    sizesGrid->addWidget(core::label(grpImageSizes, "lblLarge", "Large"), 1, 0);
    txtSimgX = core::box(grpImageSizes, "txtSimgX");
    txtSimgY = core::box(grpImageSizes, "txtSimgY");
    txtLimgX = core::box(grpImageSizes, "txtLimgX");
    txtLimgY = core::box(grpImageSizes, "txtLimgY");
    sizesGrid->addWidget(txtSimgX, 0, 1);
    sizesGrid->addWidget(txtSimgY, 0, 2);
    sizesGrid->addWidget(txtLimgX, 1, 1);
    sizesGrid->addWidget(txtLimgY, 1, 2);
    auto* background = new QHBoxLayout();
    auto* backGroup = new QButtonGroup(this);
    optWhite = option(grpImageSizes, backGroup, background, "optWhite", "White");
    optGrey = option(grpImageSizes, backGroup, background, "optGrey", "Grey");
    optBlack = option(grpImageSizes, backGroup, background, "optBlack", "Black");
    sizesGrid->addLayout(background, 2, 0, 1, 3);
    auto* colours = new QHBoxLayout();
    auto* colourGroup = new QButtonGroup(this);
    OptC8 = option(grpImageSizes, colourGroup, colours, "OptC8", "C8");
    OptC24 = option(grpImageSizes, colourGroup, colours, "OptC24", "C24");
    sizesGrid->addLayout(colours, 3, 0, 1, 3);
    auto* imageSettings = core::button(grpImageSizes, "cmdImageSettings", "Save Image Settings");
    sizesGrid->addWidget(imageSettings, 4, 0, 1, 3);
    images->addWidget(grpImageSizes);

    // "Images": rendering.
    auto* render = new QGridLayout();
    for (int i = 0; i < 3; ++i) {
        const std::string name = "txtVp" + std::to_string(i + 1);
        txtVp[i] = core::box(tabPanel[0], name.c_str());
        render->addWidget(txtVp[i], 0, i);
    }
    auto* setViewPoint = core::button(tabPanel[0], "cmdSetViewPoint", "Save View Point");
    auto* vpoint = core::button(tabPanel[0], "cmdVpoint", "Try View Point");
    auto* view = core::button(tabPanel[0], "cmdView", "View Model");
    render->addWidget(setViewPoint, 1, 0, 1, 3);
    render->addWidget(vpoint, 2, 0, 1, 3);
    render->addWidget(view, 3, 0, 1, 3);
    auto* fileGroup = new QButtonGroup(this);
    auto* fileTypes = new QHBoxLayout();
    OptBmp = option(tabPanel[0], fileGroup, fileTypes, "OptBmp", "BMP");
    OptGif = option(tabPanel[0], fileGroup, fileTypes, "OptGif", "GIF");
    OptTga = option(tabPanel[0], fileGroup, fileTypes, "OptTga", "TGA");
    render->addLayout(fileTypes, 4, 0, 1, 3);
    auto* renderAll = core::button(tabPanel[0], "cmdRenderAll", "Render ALL");
    auto* renderSelected = core::button(tabPanel[0], "cmdRenderSelected", "Render Selected");
    auto* exportButton = core::button(tabPanel[0], "cmdExport", "Export 3ds");
    render->addWidget(renderAll, 5, 0, 1, 3);
    render->addWidget(renderSelected, 6, 0, 1, 3);
    render->addWidget(exportButton, 7, 0, 1, 3);
    images->addLayout(render);
    images->addStretch(1);

    // "Other".
    auto* other = new QGridLayout(tabPanel[1]);
    other->setContentsMargins(0, 0, 0, 0);
    struct Run {
        const char* name;
        const char* caption;
    };
    const Run others[] = {{"cmdR12", "Create All"},          {"cmdR12Selected", "Create Selected"},
                          {"cmdMslide", "Make All"},         {"cmdMslideSelected", "Make Selected"},
                          {"CmdReset", "Reset Map Flags"},   {"cmdMapComps", "Map Components"},
                          {"cmdBasePoint", "Zero Base Points"}, {"cmdAppIds", "Check Appids"},
                          {"cmdDelXdata", "Delete Xdata"},   {"cmdListDims", "List Dim Styles"}};
    int n = 0;
    for (const Run& r : others) {
        // Fills two columns from left to right: cmdBasePoint is n = 6 and goes to row 3, column 0.
        other->addWidget(core::button(tabPanel[1], r.name, r.caption), n / 2, n % 2);
        ++n;
    }
    // n is 10 here, so row 6 takes up the spare height, below the last buttons in row 4.
    other->setRowStretch(n / 2 + 1, 1);
    right->addStretch(1);

    // Bottom.
    auto* bottom = new QHBoxLayout();
    cmdCancelBatch = core::button(this, "cmdCancelBatch", "Cancel Batch");
    auto* acad = core::button(this, "cmdAcad", "Return To AutoCad");
    auto* exitButton = core::button(this, "cmdExit", "Exit");
    bottom->addWidget(cmdCancelBatch);
    bottom->addStretch(1);
    bottom->addWidget(acad);
    bottom->addWidget(exitButton);
    outer->addLayout(bottom);

    tabPanel[1]->hide();
    setMinimumWidth(ui::windowPixels(6480));

    // Settings.
    connect(optWhite, &QRadioButton::toggled, this, [](bool on) { if (on) item().RenderBgColour = 1; });
    // toggled is also sent by the option being left, so each of these handlers acts only when its
    // own button is switched on.
    connect(optGrey, &QRadioButton::toggled, this, [](bool on) { if (on) item().RenderBgColour = 2; });
    connect(optBlack, &QRadioButton::toggled, this, [](bool on) { if (on) item().RenderBgColour = 3; });
    connect(OptBmp, &QRadioButton::toggled, this, [](bool on) { if (on) item().ImageFileOption = 1; });
    connect(OptTga, &QRadioButton::toggled, this, [](bool on) { if (on) item().ImageFileOption = 2; });
    // The stored numbers do not follow the order on screen: GIF is the second button but has the
    // value 3, and TGA has 2.
    connect(OptGif, &QRadioButton::toggled, this, [](bool on) { if (on) item().ImageFileOption = 3; });
    connect(optMakeSmall, &QRadioButton::toggled, this, [this](bool on) { if (on) sizeCaption(*txtSimgX, *txtSimgY); });
    connect(optMakeLarge, &QRadioButton::toggled, this, [this](bool on) { if (on) sizeCaption(*txtLimgX, *txtLimgY); });
    // With both sizes chosen no single size applies, so the caption is emptied.
    connect(optBoth, &QRadioButton::toggled, this, [this](bool on) { if (on) Label7->clear(); });
    for (QLineEdit* box : {txtSimgX, txtSimgY, txtLimgX, txtLimgY, txtVp[0], txtVp[1], txtVp[2], TxtZoomBy})
        box->installEventFilter(this);

    connect(imageSettings, &QPushButton::clicked, this, [this] {
        // The values come from the shared state and not from the boxes; boxLostFocus has copied a
        // box there when the focus left it. Names and values are matched by position, so both
        // arrays must keep the same order and the length passed.
        const core::ItemState& s = item();
        static const char* const fields[] = {"Ssx", "Ssy", "Lsx", "Lsy", "Bgc"};
        const double values[] = {double(s.RenderSmallX), double(s.RenderSmallY), double(s.RenderLargeX),
                                 double(s.RenderLargeY), double(s.RenderBgColour)};
        saveSettings("tblRangeImgSize", fields, values, 5);
    });
    connect(saveZoom, &QPushButton::clicked, this, [this] {
        static const char* const fields[] = {"zf"};
        const double values[] = {item().RangeZoom};
        saveSettings("tblRangeZoom", fields, values, 1);
    });
    connect(setViewPoint, &QPushButton::clicked, this, [this] {
        static const char* const fields[] = {"vpx", "vpy", "vpz"};
        const double values[] = {item().RangeVpX, item().RangeVpY, item().RangeVpZ};
        saveSettings("tblRangeViewPoint", fields, values, 3);
    });

    // Lists.
    connect(lstProducts, &QListWidget::currentRowChanged, this, [this](int row) {
        // The other two lists follow first. Their signals are blocked meanwhile, so the move does
        // not come back here.
        setCurrentEntry(row);
        productsClick();
    });
    // A choice in this list or in lstDbname only moves the current row of the others; the lookup
    // of the original drawing belongs to lstProducts.
    connect(lstCheck, &QListWidget::currentRowChanged, this, [this](int row) { setCurrentEntry(row); });
    connect(lstDbname, &QListWidget::currentRowChanged, this, [this](int row) { setCurrentEntry(row); });
    // The two connections call each other, but a scroll bar sends valueChanged only for a new
    // value, so the exchange stops once the positions agree. lstCheck follows the others and does
    // not lead them.
    connect(lstProducts->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        lstDbname->verticalScrollBar()->setValue(v);
        lstCheck->verticalScrollBar()->setValue(v);
    });
    connect(lstDbname->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        lstProducts->verticalScrollBar()->setValue(v);
        lstCheck->verticalScrollBar()->setValue(v);
    });

    // Single commands.
    connect(view, &QPushButton::clicked, this, [this] { viewModel(); });
    connect(vpoint, &QPushButton::clicked, this, [this] { tryViewPoint(); });
    connect(findChild<QPushButton*>("cmdMapComps"), &QPushButton::clicked, this, [] { QueueMapAllInserts(); });
    connect(findChild<QPushButton*>("CmdReset"), &QPushButton::clicked, this, [this] { resetMapFlags(); });
    connect(acad, &QPushButton::clicked, this, [this] { returnToCad(); });
    connect(exitButton, &QPushButton::clicked, this, [this] { exitWindow(); });

    // Runs.
    connect(renderAll, &QPushButton::clicked, this,
            [this] { startImageRun(true, false, Entries::All, true, "cmdRenderAll"); });
    connect(renderSelected, &QPushButton::clicked, this, [this] {
        // Ticked entries are rendered again even where the image exists; with "Missing Images"
        // chosen, BatchSetRender would pass over those.
        choose(OptAll);
        startImageRun(true, false, Entries::Ticked, false, "cmdRenderSelected");
    });
    connect(dwgImg, &QPushButton::clicked, this, [this] { startDrawingImages(Entries::All); });
    connect(dwgSelImg, &QPushButton::clicked, this, [this] { startDrawingImages(Entries::Ticked); });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        // The export is queued in the small-image branch of BatchSetRender. "All" makes that
        // branch run whatever the status says, and "Make Small" keeps the large-image branch out
        // of the run.
        choose(OptAll);
        choose(optMakeSmall);
        startImageRun(false, true, Entries::All, false, "cmdExport");
    });
    struct Command {
        const char* name;
        std::int16_t operation;
        Entries entries;
        const char* report;
        const char* shown;
    };
    // The operation number serves twice: AcadCmdDo selects the work by it and then queues it as
    // the code for its next call. The last name in a row is the button left visible during the
    // run, which for the last four is cmdMslide and not the button pressed.
    const Command commands[] = {
        {"cmdR12", 5000, Entries::All, nullptr, "cmdR12"},
        {"cmdR12Selected", 5000, Entries::Ticked, nullptr, "cmdR12Selected"},
        {"cmdMslide", 5500, Entries::All, nullptr, "cmdMslide"},
        {"cmdMslideSelected", 5500, Entries::Ticked, nullptr, "cmdMslideSelected"},
        {"cmdBasePoint", 5700, Entries::All, "Blocks.txt", "cmdMslide"},
        {"cmdAppIds", 5200, Entries::All, "Appids.txt", "cmdMslide"},
        {"cmdDelXdata", 5300, Entries::All, "Appids.txt", "cmdMslide"},
        {"cmdListDims", 5400, Entries::All, "DimStyle.txt", "cmdMslide"},
    };
    // The row is captured by value because the array no longer exists when a button is clicked.
    for (const Command& c : commands)
        connect(findChild<QPushButton*>(QString::fromLatin1(c.name)), &QPushButton::clicked, this,
                [this, c] { startCommandRun(c.operation, c.entries, c.report, c.shown); });
    // Only clears the flag. The run ends when BatchItem or AcadCmdDo is next entered and finds it
    // false; commands queued before that are not removed here.
    connect(cmdCancelBatch, &QPushButton::clicked, this, [this] { BatchRunning = false; });
}

// ---- Activation -------------------------------------------------------------

void frmBatchRender::Form_Activate()
{
    // Puts the window back to its starting options and rebuilds the lists at each activation, so
    // ticks and the current row do not survive it.
    core::MoveFormToCorner(*this);
    cmdCancelBatch->hide();
    choose(optMissing);
    choose(optWhite);
    choose(optBoth);
    choose(OptGif);
    choose(OptC24);
    // The file type shown is the one the runs write, even when another
    // window chose a different one since GIF was last chosen here.
    item().ImageFileOption = 3;

    for (QListWidget* l : {lstCheck, lstProducts, lstDbname})
        l->clear();

    const categories::CurrentRangeState& range = categories::CurrentRange();
    // Remembered for the whole activation: saveSettings writes under this range even if the
    // current range changes in the meantime.
    BatchRangeID = range.CurrentRangeID;
    core::cadLink().CadApplyFormActive = 0;
    lblManu->setText(core::qs(core::appState().CurrentCatalogue.CatName));
    // The cast gives null when there is no main window or it is not a category window; the seven
    // labels are then blank.
    auto* boxes = dynamic_cast<categories::CategoryWindow*>(core::LoadedMainWindow());
    for (int i = 0; i < 7; ++i)
        lblR[i]->setText(boxes ? core::qs(boxes->boxText(i)) : QString());

    int count = 0;
    try {
        GetRangeViewPoint(BatchRangeID);
        GetRangeZoom(BatchRangeID);
        GetRangeImageSizes(BatchRangeID);
        dao::Recordset rs = subtreeItems(range.CurrentRangeStructure);
        // Repainting is off while the rows are added. It is switched on again after the catch
        // block, so a failure during the fill cannot leave the lists frozen.
        for (QListWidget* l : {lstCheck, lstProducts, lstDbname})
            l->setUpdatesEnabled(false);
        for (; !rs.eof(); rs.moveNext()) {
            auto* p = new QListWidgetItem(core::qs(core::textOf(rs, "PartNo")));
            // Each list keeps its own number in the user role: the product here, the range in
            // lstDbname. productOf and rangeOf read them back, and the three appends per record
            // keep the row numbers equal.
            p->setData(Qt::UserRole, rs.field("ProductID").toInt());
            p->setFlags(p->flags() | Qt::ItemIsUserCheckable);
            p->setCheckState(Qt::Unchecked);
            lstProducts->addItem(p);
            auto* d = new QListWidgetItem(core::qs(core::textOf(rs, "DbName")));
            d->setData(Qt::UserRole, rs.field("RangeID").toInt());
            lstDbname->addItem(d);
            lstCheck->addItem(core::qs(statusOf(rs)));
            ++count;
        }
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
    for (QListWidget* l : {lstCheck, lstProducts, lstDbname})
        l->setUpdatesEnabled(true);
    // After an error part-way this is the number of rows that were added, not the number of items
    // in the category.
    lblRecordCount->setText(QString::number(count));

    // Read after the range settings have been loaded above, so the boxes show the range's values
    // and not those of the last item processed.
    const core::ItemState& s = item();
    txtVp[0]->setText(core::qs(text::doubleText(s.RangeVpX)));
    txtVp[1]->setText(core::qs(text::doubleText(s.RangeVpY)));
    txtVp[2]->setText(core::qs(text::doubleText(s.RangeVpZ)));
    TxtZoomBy->setText(core::qs(text::doubleText(s.RangeZoom)));
    txtSimgX->setText(QString::number(s.RenderSmallX));
    txtSimgY->setText(QString::number(s.RenderSmallY));
    txtLimgX->setText(QString::number(s.RenderLargeX));
    txtLimgY->setText(QString::number(s.RenderLargeY));
    // White was chosen at the start, so this is a real change: toggled fires and sets
    // RenderBgColour to 3, whatever it held after the calls in between.
    choose(optBlack);
}

// ---- Lists --------------------------------------------------------------------

void frmBatchRender::setCurrentEntry(int index)
{
    for (QListWidget* l : {lstCheck, lstProducts, lstDbname}) {
        if (l->currentRow() != index) {
            // Without the blocker each moved list would send currentRowChanged and start the same
            // round again. NoUpdate moves the current row without altering the selection.
            const QSignalBlocker block(l);
            l->setCurrentRow(index, QItemSelectionModel::NoUpdate);
        }
    }
}

// Runs for any change of the current row in lstProducts, by mouse or keyboard. Moves made by a
// running batch go through setCurrentEntry with signals blocked and do not cause this query.
void frmBatchRender::productsClick()
{
    const int row = lstProducts->currentRow();
    if (row < 0)
        return;
    try {
        dao::Recordset rs = core::catDb().openRecordset("SELECT OriginalName FROM tblOriginalDrawing WHERE ProductID = ?",
                                                        {dao::Value(productOf(row))}, dao::RecordsetType::Snapshot);
        if (!rs.eof())
            lblOrigDrawing->setText(core::qs(core::textOf(rs, "OriginalName")));
    } catch (const std::exception&) {
        // Not every catalogue has the table: the label keeps its text.
    }
}

void frmBatchRender::findEntry(QListWidget& in)
{
    const QString key = txtFindKey->text();
    if (key.isEmpty())
        return;
    // The text must match exactly, including case. Rows passed on the way lose their tick: with a
    // hit in row 5, rows 0 to 4 are unticked, row 5 is ticked and later rows keep their state.
    // Without a hit every tick is gone at the end.
    for (int i = 0; i < in.count(); ++i) {
        if (in.item(i)->text() == key) {
            for (QListWidget* l : {lstCheck, lstProducts, lstDbname})
                l->scrollToItem(l->item(i), QAbstractItemView::PositionAtTop);
            lstProducts->item(i)->setCheckState(Qt::Checked);
            lstProducts->viewport()->update();
            optFromSel->setChecked(true);
            return;
        }
        lstProducts->item(i)->setCheckState(Qt::Unchecked);
    }
}

// ---- Settings -----------------------------------------------------------------

void frmBatchRender::sizeCaption(QLineEdit& x, QLineEdit& y)
{
    // Shows the size times 25.4, the millimetres in an inch: 2 and 4 become "50.8 * 101.6". A text
    // that is not a number counts as 0.
    const double w = text::parseNumber(str(x.text())).value_or(0) * 25.4;
    const double h = text::parseNumber(str(y.text())).value_or(0) * 25.4;
    Label7->setText(core::qs(text::doubleText(w) + " * " + text::doubleText(h)));
}

// The event is passed on after the box has been read, so the line edit still does its own focus
// handling.
bool frmBatchRender::eventFilter(QObject* watched, QEvent* event)
{
    if (core::isLostFocus(*event)) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            boxLostFocus(*box);
    }
    return QWidget::eventFilter(watched, event);
}

// First finds where the box's number belongs, as a 16-bit size or a double, then parses and stores
// it in one place. Exactly one of the two pointers is set.
void frmBatchRender::boxLostFocus(QLineEdit& box)
{
    core::ItemState& s = item();
    const char* title = "Image Size Settings Settings";
    std::int16_t* size = nullptr;
    double* value = nullptr;
    if (&box == txtSimgX)
        size = &s.RenderSmallX;
    else if (&box == txtSimgY)
        size = &s.RenderSmallY;
    else if (&box == txtLimgX)
        size = &s.RenderLargeX;
    else if (&box == txtLimgY)
        size = &s.RenderLargeY;
    else if (&box == TxtZoomBy) {
        value = &s.RangeZoom;
        title = "Zoom Factor Setting";
    } else {
        title = "ViewPoint Settings";
        // The filter is installed on eight boxes and five have been ruled out above, so this can
        // only be a view point box. A further box given the filter needs its own branch before
        // this one.
        value = &box == txtVp[0] ? &s.RangeVpX : &box == txtVp[1] ? &s.RangeVpY : &s.RangeVpZ;
    }
    const std::optional<double> number = text::parseNumber(str(box.text()));
    // The stored value keeps its last good number; the box is emptied and gets the focus back for
    // a new entry.
    if (!number) {
        ui::msgBox("Must Be A Numeric Value", ui::mb::Exclamation, title);
        box.clear();
        box.setFocus();
        return;
    }
    // Sizes are whole numbers, so a fraction is rounded away here; zoom and view point keep
    // theirs.
    if (size)
        *size = text::roundToInt16(*number);
    else
        *value = *number;
}

void frmBatchRender::saveSettings(const char* table, const char* const* fields, const double* values, int count)
{
    try {
        // The range has one row per settings table: it is opened for editing if present and added
        // otherwise. Nothing is stored before update().
        dao::Recordset rs = core::editOrAddKeyed(core::catDb(), table, {{"RangeID", BatchRangeID}});
        for (int i = 0; i < count; ++i)
            rs.setField(fields[i], values[i]);
        rs.update();
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
}

// ---- Single commands ----------------------------------------------------------

void frmBatchRender::viewModel()
{
    const int row = lstProducts->currentRow();
    // rfind with position 0 tests the first character only, so this refuses entries without image
    // marks, as the runs do.
    if (row < 0 || status(row).rfind('.', 0) == 0)
        return;
    showAgain("cmdView");
    LoadCadProduct(productOf(row));
    core::CadLinkState& link = core::cadLink();
    // Has to follow LoadCadProduct: the id and the name below are read from the current item.
    link.CadModelProductID = item().ItemProductID;
    SetUpModelDrawing(item().ItemDbName);
    // A queue of one command, to come after the OpenModel released below: slot 0 is both current
    // and last. It is filled before the release so that the client finds it complete.
    link.CadCommandQueue[0] = code::SetRenderViewPoint;
    link.CadQueuePos = 0;
    link.CadQueueLast = 0;
    link.CadQueueActive = -1;
    core::ReleaseCadWait(code::OpenModel);
}

void frmBatchRender::tryViewPoint()
{
    showAgain("cmdVpoint");
    core::ItemState& s = item();
    // Tries the range's view point by copying it over the item's own values in memory. Nothing is
    // written to the catalogue; that is left to "Save View Point".
    s.ItemVpX = s.RangeVpX;
    s.ItemVpY = s.RangeVpY;
    s.ItemVpZ = s.RangeVpZ;
    core::ReleaseCadWait(code::SetRenderViewPoint);
}

// Clears MapFlg in the whole of tblCompDrawings, not just for the category shown. The first
// failing row ends the loop with a message.
void frmBatchRender::resetMapFlags()
{
    try {
        dao::Recordset rs = core::catDb().openRecordset("tblCompDrawings");
        for (; !rs.eof(); rs.moveNext()) {
            rs.edit();
            rs.setField("MapFlg", 0);
            rs.update();
        }
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
}

void frmBatchRender::returnToCad()
{
    HideCadButtons();
    // These two are shown after the general hide, which leaves the user a way back while the CAD
    // program has control.
    findChild<QWidget*>("cmdAcad")->show();
    findChild<QWidget*>("cmdExit")->show();
    core::ReleaseCadWait(code::ReturnToCad);
}

void frmBatchRender::exitWindow()
{
    // The return window is set by OpenBatchRender; without one this window is just hidden.
    if (returnWindow_)
        returnWindow_->show();
    hide();
}

// A close by the user is turned into an exit, so the window that opened this one comes back;
// close() called from code takes the normal path.
void frmBatchRender::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous()) {
        event->ignore();
        exitWindow();
        return;
    }
    QWidget::closeEvent(event);
}

void frmBatchRender::tabClick()
{
    const bool images = TabStrip1->currentIndex() == 0;
    tabPanel[0]->setVisible(images);
    tabPanel[1]->setVisible(!images);
}

// ---- Runs -------------------------------------------------------------------------

int frmBatchRender::entryCount() const
{
    // Stands for all three lists, which are filled row by row together.
    return lstProducts->count();
}

// A row that does not exist reads as "...", the same as an item without marks, so callers skip it
// without a test of their own.
std::string frmBatchRender::status(int index) const
{
    const QListWidgetItem* e = lstCheck->item(index);
    return e ? str(e->text()) : std::string("...");
}

void frmBatchRender::setStatus(int index, const std::string& text)
{
    if (QListWidgetItem* e = lstCheck->item(index))
        e->setText(core::qs(text));
}

// The index must be an existing row; unlike status, this has no answer for a missing one.
std::int32_t frmBatchRender::productOf(int index) const
{
    return lstProducts->item(index)->data(Qt::UserRole).toInt();
}

std::int32_t frmBatchRender::rangeOf(int index) const
{
    return lstDbname->item(index)->data(Qt::UserRole).toInt();
}

bool frmBatchRender::ticked(int index) const
{
    return lstProducts->item(index)->checkState() == Qt::Checked;
}

void frmBatchRender::redrawAt(int index)
{
    // The move goes through setCurrentEntry with signals blocked, so passing over entries does not
    // query the original drawing for each.
    setCurrentEntry(index);
    lstProducts->viewport()->update();
    lstCheck->viewport()->update();
}

// The hide comes first, then the one button that stands for the running command is shown again.
// Callers that need the cancel button as well must show it afterwards.
void frmBatchRender::showAgain(const char* button)
{
    HideCadButtons();
    if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(button)))
        w->show();
}

// With "From HighLighted" ticked and row 7 current, a run starts at 7. Without the tick, without a
// current row, or when the caller does not allow it, it starts at 0.
std::int16_t frmBatchRender::firstEntry(bool fromHighlight) const
{
    if (fromHighlight && optFromSel->isChecked() && lstProducts->currentRow() >= 0)
        return static_cast<std::int16_t>(lstProducts->currentRow());
    return 0;
}

// Sets the whole state of an image run and makes the first step. render and exportMode select the
// kind of work, and with both false images are made from the drawing. Phase 0 means that no entry
// is waiting for its images behind a mapping; a value left from a cancelled run would make the
// first call treat the wrong entry.
void frmBatchRender::startImageRun(bool render, bool exportMode, Entries entries, bool fromHighlight,
                                   const char* shown)
{
    BatchRenderMode = render;
    BatchExportMode = exportMode;
    BatchEveryEntry = entries == Entries::All;
    BatchPhase = 0;
    BatchRunning = true;
    BatchQueued = false;
    BatchPos = firstEntry(fromHighlight);
    showAgain(shown);
    cmdCancelBatch->show();
    BatchItem();
}

void frmBatchRender::startDrawingImages(Entries entries)
{
    // This process makes one size per run, so "Make Both" is refused before anything is started.
    if (optBoth->isChecked()) {
        ui::msgBox("Select Large Or Small Images Only For This Process", ui::mb::Exclamation,
                   "Create Drawing Images");
        return;
    }
    if (ui::msgBox("Is Autocad set Up with correct plotter size", ui::mb::YesNo, "Make Drawing Images") !=
        ui::Answer::Yes)
        return;
    // Ticked entries are made again even if their image exists, as with "Render Selected".
    if (entries == Entries::Ticked)
        choose(OptAll);
    startImageRun(false, false, entries, entries == Entries::All, "cmdRenderAll");
}

void frmBatchRender::startCommandRun(std::int16_t operation, Entries entries, const char* report, const char* shown)
{
    BatchOperation = operation;
    BatchSelectedOnly = entries == Entries::Ticked;
    BatchRunning = true;
    BatchQueued = false;
    BatchPos = firstEntry(true);
    showAgain(shown);
    cmdCancelBatch->show();
    if (report) {
        // A report still open from an earlier run is closed before the new one is opened.
        if (BatchReportIsOpen())
            CloseBatchReport();
        try {
            std::string dir = core::catalogueDirectory();
            // Adds the separator only where it is lacking, so a directory with or without a final
            // backslash gives the same file name.
            if (dir.empty() || dir.back() != '\\')
                dir += '\\';
            OpenBatchReport(dir + report);
        } catch (const std::exception& e) {
            ui::msgBox(std::string(report) + " " + core::errorInfoOf(e).description);
            // The call below still happens: AcadCmdDo sees the cleared flag at once, ends the run
            // and brings the buttons back.
            BatchRunning = false;
        }
    }
    AcadCmdDo();
}

void frmBatchRender::endRun()
{
    if (BatchReportIsOpen())
        CloseBatchReport();
    // If the run queued nothing, the buttons hidden at its start are shown again here. Once
    // something has been queued, this is not done here.
    if (!BatchQueued)
        ShowCadButtons();
}

// Loads the entry's own view point and zoom into the item state and shows them in the boxes that
// held the range's values. Called once BatchSetRender has queued something for that entry.
void frmBatchRender::showItemView(int e)
{
    GetProductViewPoint(productOf(e), rangeOf(e));
    GetProductZoom(productOf(e), rangeOf(e));
    const core::ItemState& s = item();
    txtVp[0]->setText(core::qs(text::doubleText(s.ItemVpX)));
    txtVp[1]->setText(core::qs(text::doubleText(s.ItemVpY)));
    txtVp[2]->setText(core::qs(text::doubleText(s.ItemVpZ)));
    TxtZoomBy->setText(core::qs(text::doubleText(s.ItemZoom)));
}

// One step of an image run. It takes the next suitable entry, queues its work with a return code
// behind it and leaves; that code brings the next call. In a render run an entry can need two
// calls: entry 4 with "D.." has its mapping queued, becomes "M..", and BatchPos moves to 5 with
// phase 1; the next call makes the images of entry 5 - 1 = 4 and only then is the search resumed
// at 5.
void frmBatchRender::BatchItem()
{
    core::CadLinkState& link = core::cadLink();
    auto appendReentry = [&link] {
        // CadQueueLast is the slot last used, so it is raised before the write. Appending this
        // after the entry's own commands makes the return the last thing done.
        ++link.CadQueueLast;
        link.CadCommandQueue[static_cast<std::size_t>(link.CadQueueLast)] = code::BatchRenderItem;
    };
    auto finish = [this, &link] {
        // Any command other than BatchEnded means that work is on its way, which is noted in
        // BatchQueued. A run that ends without ever having queued anything restores the buttons
        // itself.
        if (link.CadCommand != code::BatchEnded)
            BatchQueued = true;
        else if (!BatchQueued)
            ShowCadButtons();
    };
    try {
        // The cancel button takes effect here: the queue is made inactive and no further entry is
        // looked at.
        if (!BatchRunning) {
            cmdCancelBatch->hide();
            link.CadCommand = code::BatchEnded;
            link.CadQueueActive = 0;
            finish();
            return;
        }
        if (BatchPhase == 1) {
            // The search had already moved on when the mapping was queued, so the waiting entry is
            // the one before BatchPos.
            std::int16_t e = static_cast<std::int16_t>(BatchPos - 1);
            std::string s = status(e);
            // Cleared before the images are tried. If none is wanted for this entry, the code
            // falls through to the normal search in this same call.
            BatchPhase = 0;
            if (BatchSetRender(e, s)) {
                showItemView(e);
                appendReentry();
                finish();
                return;
            }
        }
        bool taken = false;
        int examined = 0;
        while (!taken && BatchPos < entryCount()) {
            const int pos = BatchPos;
            // Counted per call and not from the list's start: the 21st, 42nd and so on of the
            // entries examined are shown.
            if (++examined % ShowEvery == 0)
                redrawAt(pos);
            std::string s = status(pos);
            if ((BatchEveryEntry || ticked(pos)) && s.rfind('.', 0) != 0) {
                // Must come before the queueing below, which works for the current item.
                LoadCadProduct(productOf(pos));
                if (BatchRenderMode && s[0] != 'M') {
                    // Uses CadCommand as a probe: it is set to Waiting, and if QueueModelMapCheck
                    // has turned it into StartQueue, there is something to map. Otherwise the old
                    // command is put back, so the check leaves no trace.
                    const std::int16_t before = link.CadCommand;
                    link.CadCommand = code::Waiting;
                    QueueModelMapCheck();
                    const bool mapQueued = link.CadCommand == code::StartQueue;
                    // The mark and the status letter are set together as the step is queued. Flag
                    // 1 goes with "M"; BatchSetRender uses 2 for "S" and 3 for "L".
                    SetProductImageFlag(core::catDb(), productOf(pos), 1);
                    s[0] = 'M';
                    setStatus(pos, s);
                    if (mapQueued) {
                        BatchPhase = 1;
                        taken = true;
                    } else {
                        // Nothing to map: the entry goes straight to its
                        // images instead of re-entering behind the
                        // previous item's queue.
                        link.CadCommand = before;
                    }
                }
                if (!taken) {
                    std::int16_t index = static_cast<std::int16_t>(pos);
                    // s may have received its "M" just above, so the status written in
                    // BatchSetRender keeps that letter.
                    if (BatchSetRender(index, s)) {
                        showItemView(pos);
                        BatchPhase = 0;
                        taken = true;
                    }
                }
            }
            // Moves on for a taken entry too. Phase 1 and the highlighting below both count on the
            // taken entry being BatchPos - 1.
            ++BatchPos;
        }
        if (!taken) {
            cmdCancelBatch->hide();
            link.CadCommand = code::BatchEnded;
            // Commands may still stand behind the current position. With position 3 and last 5 the
            // queue goes on at 4; with both at 5 it is finished and made inactive.
            if (link.CadQueuePos < link.CadQueueLast)
                ++link.CadQueuePos;
            else
                link.CadQueueActive = 0;
            finish();
            return;
        }
        setCurrentEntry(BatchPos - 1);
        appendReentry();
        finish();
    } catch (const std::exception& e) {
        // The error ends the run here and does not go further, so the window is left with the
        // cancel button hidden and the queue inactive.
        ui::msgBox("BatchItem " + core::errorInfoOf(e).descriptionFirst());
        cmdCancelBatch->hide();
        link.CadCommand = code::BatchEnded;
        link.CadQueueActive = 0;
        finish();
    }
}

// Queues the images wanted for the entry and tells whether there were any. "All" ignores the
// status, "Missing" looks for a dot in the place of that size: "M.L" with both sizes queues just
// the small one and becomes "MSL". StatStr must have three characters; it is changed along with
// the list so that the second test and the caller see the new state.
bool frmBatchRender::BatchSetRender(std::int16_t& Index, std::string& StatStr)
{
    BatchWindowQueues window;
    const bool all = OptAll->isChecked();
    const bool missing = optMissing->isChecked();
    const bool small = optMakeSmall->isChecked() || optBoth->isChecked();
    const bool large = optMakeLarge->isChecked() || optBoth->isChecked();
    bool queuedSmall = false;
    bool queuedLarge = false;
    if ((all && small) || (StatStr[1] == '.' && missing && small)) {
        if (BatchRenderMode)
            QueueBatchRenderSmall(window);
        else if (BatchExportMode)
            QueueBatch3dsExport(window);
        else
            QueueBatchSmallImage(window);
        StatStr[1] = 'S';
        setStatus(Index, StatStr);
        SetProductImageFlag(core::catDb(), productOf(Index), 2);
        queuedSmall = true;
    }
    if ((all && large) || (StatStr[2] == '.' && missing && large)) {
        // The small image has already set up the queue for this entry, so the large one needs just
        // one more command behind it. Without a small image the large one has to do the setting up
        // itself, in the branches below.
        if (queuedSmall) {
            core::CadLinkState& link = core::cadLink();
            ++link.CadQueueLast;
            link.CadCommandQueue[static_cast<std::size_t>(link.CadQueueLast)] =
                BatchRenderMode ? code::RenderLarge : code::LargeImageFromDrawing;
        } else if (BatchRenderMode) {
            QueueBatchRenderLarge(window);
        } else {
            QueueBatchLargeImage(window);
        }
        StatStr[2] = 'L';
        setStatus(Index, StatStr);
        SetProductImageFlag(core::catDb(), productOf(Index), 3);
        queuedLarge = true;
    }
    return queuedSmall || queuedLarge;
}

// One step of a command run: it finds the next entry, queues the operation for it and appends the
// operation's code, which leads back here for the following entry. The end of the list, a cancel
// and an error all go through the same closing steps, which also close the report.
void frmBatchRender::AcadCmdDo()
{
    core::CadLinkState& link = core::cadLink();
    auto end = [this, &link] {
        cmdCancelBatch->hide();
        link.CadCommand = code::BatchEnded;
        link.CadQueueActive = 0;
        endRun();
    };
    try {
        // Repeats because skipping an entry without marks may land on one that is not ticked. If
        // row 3 is ticked but has "...", the position becomes 4 and the tick test must run again
        // before 4 is accepted.
        for (;;) {
            if (!BatchRunning) {
                end();
                return;
            }
            if (BatchSelectedOnly) {
                int passed = 0;
                while (BatchPos < entryCount() && !ticked(BatchPos)) {
                    ++BatchPos;
                    // The position has just been raised and may be past the end, so it is checked
                    // before a row is shown.
                    if (++passed % ShowEvery == 0 && BatchPos < entryCount())
                        redrawAt(BatchPos);
                }
            }
            if (BatchPos < entryCount() && status(BatchPos).rfind('.', 0) == 0) {
                ++BatchPos;
                continue;
            }
            break;
        }
        // Also reached when the last search ran off the end, so productOf below gets an existing
        // row.
        if (BatchPos >= entryCount()) {
            end();
            return;
        }
        redrawAt(BatchPos);
        LoadCadProduct(productOf(BatchPos));
        BatchWindowQueues window;
        switch (BatchOperation) {
        case 5000: QueueBatchR12Copy(window); break;
        case 5200: QueueBatchCheckAppids(window); break;
        case 5300: QueueBatchDeleteXdata(window); break;
        case 5400: QueueBatchListDimStyles(window); break;
        case 5500: QueueBatchSlide(window); break;
        case 5700: QueueBatchZeroBasePoints(window); break;
        default: break;
        }
        // Position and BatchQueued change after the operation was queued without an error. If the
        // very first entry fails, BatchQueued is still false and endRun shows the buttons again.
        ++BatchPos;
        BatchQueued = true;
        ++link.CadQueueLast;
        // Placed behind the commands queued above, so the next entry is taken up after this one's
        // work.
        link.CadCommandQueue[static_cast<std::size_t>(link.CadQueueLast)] = BatchOperation;
    } catch (const std::exception& e) {
        ui::msgBox("AcadCmdDo " + core::errorInfoOf(e).descriptionFirst());
        end();
    }
}

// The return window is set before the switch, so that leaving the batch window at any time finds
// it. Showing the window leads to Form_Activate, which fills the lists for the current range.
void OpenBatchRender(QWidget& utilities)
{
    frmBatchRender& batch = core::Form<frmBatchRender>();
    batch.setReturnWindow(&utilities);
    utilities.hide();
    batch.show();
    batch.raise();
    batch.activateWindow();
}

}  // namespace orv::cad
