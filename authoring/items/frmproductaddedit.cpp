#include "authoring/items/frmproductaddedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/frmcopyright.h"
#include "authoring/categories/frmdates.h"
#include "authoring/categories/inherited.h"
#include "authoring/categories/rangedefaults.h"
#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/components/listfillersui.h"
#include "authoring/core/activation.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksave.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/daterange.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmabout.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/listfill.h"
#include "authoring/core/windowkit.h"
#include "authoring/base/textchecks.h"
#include "authoring/items/defaulttext.h"
#include "authoring/items/itemsave.h"
#include "authoring/items/movieplayer.h"
#include "authoring/keywords/keywordlistsui.h"
#include "authoring/schema/params.h"
#include "authoring/settings/frmutilities.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::items {

using core::EscapeKey;
using core::keyAscii;

using core::at;
using core::box;
using core::button;
using core::designTwips;
using core::group;
using core::list;
using core::named;
using core::panel;
using core::placeTwips;

namespace {

// Fixed window height. The two columns start at 1020 and are 9150 high, so they end at 10170 and
// leave a margin of 120, the same margin that setWidthTwips adds on the right.
constexpr int LoadedHeightTwips = 10290;

using categories::InheritedBackColour;
using categories::WindowBackColour;

// A combo box whose width is the design's: the drop-down list is as wide
// as its longest entry.
template <class W>
W* combo(W* c)
{
    // This policy sizes the box by the minimum length of eight characters instead of by its
    // entries. Returning the caller's own type lets a KindList pass through without a cast.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
    return c;
}

// Text boxes draw their background with the Base role, so the Window role that setPanelColour
// changes would have no effect on them. The palette is copied first, which keeps the widget's
// other colours.
void paint(QWidget& w, std::int32_t bgr)
{
    QPalette p = w.palette();
    p.setColor(QPalette::Base, ui::colorFromBgr(bgr));
    w.setPalette(p);
}

// Widths and offsets are read back in the twips used to place the controls, so that NormalWidth
// and CheckWidth can add them to plain twip margins.
int widthTwips(const QWidget& w)
{
    return designTwips(w).width();
}

int leftTwips(const QWidget& w)
{
    return designTwips(w).left();
}

// The help context of each kind; 0 for none.
int helpContext(int kind)
{
    // Kinds 4 and 5 fall to the default and give 0, which cmdHelp1_Click takes as a sign to open
    // no topic.
    switch (kind) {
    case 1: return 5200;
    case 2: return 5400;
    case 3: return 5500;
    case 6: return 5100;
    case 7: return 5300;
    default: return 0;
    }
}

}  // namespace

void KindList::showPopup()
{
    // The hook runs before the base class opens the list, so entries it adds or removes are in
    // place when the list drops. An unset hook is skipped.
    if (onShowPopup)
        onShowPopup();
    QComboBox::showPopup();
}

// ---------------------------------------------------------------------------
// Building and loading

frmProductAddEdit::frmProductAddEdit(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmProductAddEdit");
    setWindowTitle(QStringLiteral("Add Edit Records"));
    // The order matters: the controls have to exist before Form_Load hides, disables and measures
    // them, and before an activation or a key press can reach the window.
    buildControls();
    buildImageControls();
    // A filter on the application sees a key press before the focused child does. That lets Escape
    // be handled here whichever box has the focus.
    QCoreApplication::instance()->installEventFilter(this);
    activation_ = new core::ActivationTracker(*this, [this] { Form_Activate(); });
    Form_Load();
}

// The filter is taken off while the object still exists. The application object can already be
// gone at program end, in which case instance() returns null and there is nothing to remove.
frmProductAddEdit::~frmProductAddEdit()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

// Creates the panels from the outside in, because at() places a control by left, top, width and
// height in twips relative to its parent. The later build calls hang more controls into the panels
// made here, so they come after them, and the connect calls come last.
void frmProductAddEdit::buildControls()
{
    // Top bar: the buttons in a row, the kind below them across the bar, so
    // that the longest kind ("3D Mouldings Cornice,ceiling roses etc.")
    // shows whole.
    grpAddDelEditHelpExit = at(panel(this, "grpAddDelEditHelpExit"), 60, 60, 5295, 900);
    CmdExit = at(button(grpAddDelEditHelpExit, "CmdExit", "Exit", "back to categories"), 60, 60, 600, 360);
    cmbKindSelect = combo(named(new KindList(grpAddDelEditHelpExit), "cmbKindSelect", "select item type"));
    at(cmbKindSelect, 60, 480, 5175, 360);
    // The label lies on the same rectangle as the kind list and therefore starts hidden. A full
    // reload in SetUpItemEditor hides it again and shows the list.
    lblProdType = at(named(new QLabel(grpAddDelEditHelpExit), "lblProdType", "item type"), 60, 480, 5175, 360);
    lblProdType->hide();
    chkNew = at(named(new QCheckBox(QStringLiteral("New"), grpAddDelEditHelpExit), "chkNew",
                      "add item to current category"),
                720, 90, 780, 300);
    chkEdit = at(named(new QCheckBox(QStringLiteral("Edit"), grpAddDelEditHelpExit), "chkEdit",
                       "unlock and edit record"),
                 1560, 90, 780, 300);
    cmdUpdate = at(button(grpAddDelEditHelpExit, "cmdUpdate", "Update", "update item records"), 2400, 60, 900, 360);
    cmdCancel = at(button(grpAddDelEditHelpExit, "cmdCancel", "Cancel", "cancel edit of record"), 3360, 60, 900, 360);
    cmdDelProduct =
        at(button(grpAddDelEditHelpExit, "cmdDelProduct", "Delete", "delete item record"), 4320, 60, 915, 360);

    grpImageAddCopyBatch = at(panel(this, "grpImageAddCopyBatch"), 5415, 60, 4740, 900);
    // Pairs the address of each button member with its object name, so that one loop can create
    // and store the buttons. The captions below are a parallel array: an entry added to one needs
    // its partner in the other and a new loop bound.
    const std::pair<QPushButton**, const char*> imageTools[] = {
        {&cmdBrowseSmall, "cmdBrowseSmall"},       {&cmdFromLarge, "cmdFromLarge"},
        {&cmdBrowseLarge, "cmdBrowseLarge"},       {&cmdFromExtraLarge, "cmdFromExtraLarge"},
        {&cmdBrowseExtraLarge, "cmdBrowseExtraLarge"}, {&cmdViewExtraLarge, "cmdViewExtraLarge"},
        {&cmdDelExtraLarge, "cmdDelExtraLarge"}};
    const char* imageCaptions[] = {"Small", "< Lg", "Large", "< XL", "XL", "View", "Del XL"};
    // Buttons are 650 wide at steps of 665, which leaves gaps of 15. The last one, i = 6, starts
    // at 60 + 6 * 665 = 4050 and ends at 4700, inside the panel's 4740.
    for (int i = 0; i < 7; ++i)
        *imageTools[i].first =
            at(button(grpImageAddCopyBatch, imageTools[i].second, imageCaptions[i]), 60 + i * 665, 270, 650, 360);
    // Shares the rectangle of the image tools and starts hidden. SwitchItemKind swaps the two,
    // showing this one for kind 7 and the image tools for kinds 1 to 6.
    grp0MovieAddandThumb = at(panel(this, "grp0MovieAddandThumb"), 5415, 60, 4740, 900);
    cmdBrowseMovieSmallImage = at(button(grp0MovieAddandThumb, "cmdBrowseMovieSmallImage", "Thumbnail",
                                         "browse for thumbnail image to represent movie"),
                                  60, 270, 1400, 360);
    cmdBrowseMovie =
        at(button(grp0MovieAddandThumb, "cmdBrowseMovie", "Movie", "browse for movie"), 1520, 270, 1400, 360);
    grp0MovieAddandThumb->hide();
    SSPanel1 = at(panel(this, "SSPanel1"), 10215, 60, 660, 900);
    cmdBatch = at(button(SSPanel1, "cmdBatch", "Batch", "select directory of images for batch"), 30, 270, 600, 360);
    grpHelpAbaout = at(panel(this, "grpHelpAbaout"), 10935, 60, 1200, 900);
    cmdRunViewer = at(button(grpHelpAbaout, "cmdRunViewer", "View", "preview catalogue"), 30, 120, 570, 330);
    cmdHelp1 = at(button(grpHelpAbaout, "cmdHelp1", "?", "help about this panel"), 630, 120, 540, 330);
    cmdAbout = at(button(grpHelpAbaout, "cmdAbout", "About", "about this program"), 30, 465, 1140, 315);

    // The item's own record (left column).
    grpEverything = at(panel(this, "grpEverything"), 60, 1020, 5295, 9150);
    grpProdRecord = at(panel(grpEverything, "grpProdRecord"), 0, 0, 5295, 9150);
    QWidget* r = grpProdRecord;
    grp0SelectedItemandIDList = at(group(r, "grp0SelectedItemandIDList", "Item"), 60, 0, 2580, 2010);
    txtProductID = at(box(grp0SelectedItemandIDList, "txtProductID", "type your name for item"), 60, 300, 2460, 330);
    lstProductID = at(list(grp0SelectedItemandIDList, "lstProductID", "items in category"), 60, 690, 2460, 1260);
    grp0SmImageShortDescription = at(group(r, "grp0SmImageShortDescription", "Caption"), 2700, 0, 2535, 2010);
    txtShort = at(box(grp0SmImageShortDescription, "txtShort", "type short caption"), 60, 300, 2415, 330);
    grpSmallImage0 = at(group(grp0SmImageShortDescription, "grpSmallImage(0)"), 60, 690, 2415, 1275);
    // The picture and the colour panel occupy the same place, so one has to be hidden for the
    // other to be seen. InitEditorDisplay starts with the picture.
    imgProduct = at(named(new QLabel(grpSmallImage0), "imgProduct"), 30, 240, 2355, 1005);
    ssColour = at(panel(grpSmallImage0, "ssColour"), 30, 240, 2355, 1005);
    grpSizeInfo = at(group(r, "grpSizeInfo", "Size"), 60, 2040, 5175, 690);
    txtX = at(box(grpSizeInfo, "txtX", "bounding box width"), 60, 300, 1350, 330);
    txtY = at(box(grpSizeInfo, "txtY", "bounding box depth"), 1470, 300, 1350, 330);
    txtZ = at(box(grpSizeInfo, "txtZ", "bounding box height"), 2880, 300, 1350, 330);
    cmdDelSize = at(button(grpSizeInfo, "cmdDelSize", "Clear", "clear sizes"), 4290, 285, 825, 360);
    grp0DbName = at(group(r, "grp0DbName", "File name"), 60, 2760, 2580, 690);
    lblDbName = at(named(new QLabel(grp0DbName), "lblDbName", "database name for item"), 60, 300, 2460, 330);
    grpNotes = at(group(r, "grpNotes", "Notes"), 2700, 2760, 2535, 690);
    cmdNotes = at(button(grpNotes, "cmdNotes", "Notes"), 60, 285, 1200, 360);
    grpDateCopyright = at(group(r, "grpDateCopyright", "Date and copyright"), 60, 3480, 5175, 1110);
    lblDate = at(box(grpDateCopyright, "lblDate", "date"), 60, 300, 4080, 330);
    lblDate->setReadOnly(true);
    cmdEditDate = at(button(grpDateCopyright, "cmdEditDate", "Date",
                            "add or edit date for item (overides category defaults)"),
                     4200, 285, 915, 360);
    txtCopyRight = at(box(grpDateCopyright, "txtCopyRight", "Copyright Data"), 60, 690, 4080, 330);
    txtCopyRight->setReadOnly(true);
    cmdEditCopyright = at(button(grpDateCopyright, "cmdEditCopyright", "(c)",
                                 "add or edit copyright of item (overides category defaults)"),
                          4200, 675, 915, 360);
    grpLongDesc = at(group(r, "grpLongDesc", "Description"), 60, 4620, 5175, 690);
    txtLong = at(box(grpLongDesc, "txtLong", "longer caption for item"), 60, 300, 5055, 330);
    grpPriceInfo = at(group(r, "grpPriceInfo", "Price"), 60, 5340, 5175, 690);
    // The question mark stays until SetUpKinds finds the currency parameter, and remains if the
    // table has no such row.
    lblCurrency = at(named(new QLabel(QStringLiteral("?"), grpPriceInfo), "lblCurrency", "currency (set in utilities)"),
                     60, 300, 600, 330);
    txtPrice = at(box(grpPriceInfo, "txtPrice", "price of item (overides category defaults)"), 720, 300, 1500, 330);
    Lst_Units = at(combo(named(new QComboBox(grpPriceInfo), "Lst_Units", "units of item (overides category defaults)")),
                   2280, 300, 1950, 330);
    cmdDelPrice = at(button(grpPriceInfo, "cmdDelPrice", "Clear", "clear price data from item"), 4290, 285, 825, 360);
    grpDocsandimages = at(group(r, "grpDocsandimages", "Documents"), 60, 6060, 5175, 690);
    cmdAddSpec = at(button(grpDocsandimages, "cmdAddSpec", "Add"), 60, 285, 735, 360);
    cmdViewProdDoc = at(button(grpDocsandimages, "cmdViewProdDoc", "View"), 840, 285, 735, 360);
    cmbDocuments = at(combo(named(new QComboBox(grpDocsandimages), "cmbDocuments")), 1620, 300, 2700, 330);
    cmdDelSpec = at(button(grpDocsandimages, "cmdDelSpec", "Del"), 4380, 285, 735, 360);
    grpDownLoads = at(group(r, "grpDownLoads", "Downloads"), 60, 6780, 5175, 1410);
    cmdAddDownload = at(button(grpDownLoads, "cmdAddDownload", "Add"), 60, 285, 735, 360);
    cmbDownLoadList = at(combo(named(new QComboBox(grpDownLoads), "cmbDownLoadList")), 840, 300, 3480, 330);
    cmdDeleteDownload = at(button(grpDownLoads, "cmdDeleteDownload", "Del"), 4380, 285, 735, 360);
    txtDownLoadDescription = at(box(grpDownLoads, "txtDownLoadDescription"), 60, 705, 3480, 330);
    cmdUpdateDownloadDescription = at(button(grpDownLoads, "cmdUpdateDownloadDescription", "Save"), 3600, 690, 735, 360);
    cmdCancelDownloadDescription =
        at(button(grpDownLoads, "cmdCancelDownloadDescription", "Undo"), 4380, 690, 735, 360);
    // The category's path, one level a line: three lines.
    grp0Category = at(group(r, "grp0Category", "Category"), 60, 8220, 5175, 900);
    lblRangeData = at(named(new QLabel(grp0Category), "lblRangeData", "current category"), 60, 270, 5055, 600);

    // The pages (right column), the keyword lists below them and the check
    // column at the right edge.
    grpProdVariant = at(panel(this, "grpProdVariant"), 5415, 1020, 6720, 9150);
    QWidget* v = grpProdVariant;
    grp3dproduct = at(group(v, "grp3dproduct", "Components"), 0, 0, 6600, 5700);
    lstComponents = at(list(grp3dproduct, "lstComponents"), 60, 300, 2100, 1800);
    lstRangeComps = at(list(grp3dproduct, "lstRangeComps"), 2940, 300, 1740, 1800);
    cmdNewComponents = at(button(grp3dproduct, "cmdNewComponents", "Define Components"), 4740, 300, 1800, 360);
    CmdAddComponents = at(button(grp3dproduct, "CmdAddComponents", "<"), 2220, 600, 660, 360);
    cmdDelComp = at(button(grp3dproduct, "cmdDelComp", ">"), 2220, 1050, 660, 360);
    grpComponentStyleKeywords = at(group(grp3dproduct, "grpComponentStyleKeywords", "Component style"), 60, 2160,
                                   6480, 1500);
    lstCompStyle = at(list(grpComponentStyleKeywords, "lstCompStyle"), 60, 300, 2100, 1140);
    lstStyleForComp = at(list(grpComponentStyleKeywords, "lstStyleForComp"), 2940, 300, 2100, 1140);
    txtNewStyle = at(box(grpComponentStyleKeywords, "txtNewStyle"), 5100, 300, 1320, 330);
    grpLargeProductImage = at(group(grp3dproduct, "grpLargeProductImage"), 60, 3690, 3000, 1950);
    imgLargeProd = at(named(new QLabel(grpLargeProductImage), "imgLargeProd"), 60, 240, 2880, 1650);
    grpAcad3dOptions = at(group(grp3dproduct, "grpAcad3dOptions", "CAD"), 3120, 3690, 3420, 1950);
    grpLocation = at(group(grpAcad3dOptions, "grpLocation"), 60, 240, 3300, 690);
    cmbPosition = at(combo(named(new QComboBox(grpLocation), "cmbPosition")), 60, 240, 3180, 330);
    grpSpaceing = at(group(grpAcad3dOptions, "grpSpaceing"), 60, 960, 3300, 690);
    txtMinSpacing = at(box(grpSpaceing, "txtMinSpacing"), 60, 240, 1200, 330);
    optMirror = at(named(new QCheckBox(QStringLiteral("Mirror"), grpAcad3dOptions), "optMirror"), 60, 1680, 1000, 240);
    optComponent =
        at(named(new QCheckBox(QStringLiteral("Component"), grpAcad3dOptions), "optComponent"), 1100, 1680, 1200, 240);
    cmdBrowse2D = at(button(grpAcad3dOptions, "cmdBrowse2D", "2D"), 2340, 1620, 500, 300);
    cmdApplyDwg = at(button(grpAcad3dOptions, "cmdApplyDwg", "Apply"), 2850, 1620, 500, 300);

    grpMaterialProduct = at(group(v, "grpMaterialProduct", "Material"), 0, 0, 6600, 5700);
    QWidget* m = grpMaterialProduct;
    grpMatType = at(group(m, "grpMatType"), 60, 240, 2000, 700);
    tabMatSource = at(named(new QTabBar(m), "tabMatSource"), 2100, 240, 2000, 360);
    tabMatSource->addTab(QStringLiteral(" Select Bitmap "));
    tabMatSource->addTab(QStringLiteral(" Borrow Bitmap "));
    // The bitmap and colour groups share one rectangle. Form_Load begins with the bitmap group
    // shown, which agrees with opt_Bitmap being ticked in buildItemModeControls.
    grpMaterial = at(group(m, "grpMaterial"), 60, 1000, 3200, 2000);
    grpColor = at(group(m, "grpColor"), 60, 1000, 3200, 2000);
    txtR = at(box(grpColor, "txtR"), 60, 300, 900, 330);
    txtG = at(box(grpColor, "txtG"), 1020, 300, 900, 330);
    txtB = at(box(grpColor, "txtB"), 1980, 300, 900, 330);
    grpLargeMaterial = at(group(m, "grpLargeMaterial"), 3300, 1000, 3240, 2800);
    ssLargeColour = at(panel(grpLargeMaterial, "ssLargeColour"), 60, 240, 3120, 2500);
    imgRenderBitMap = at(named(new QLabel(grpLargeMaterial), "imgRenderBitMap"), 60, 240, 3120, 2500);
    grpVirtualMaterialsSettings = at(group(m, "grpVirtualMaterialsSettings"), 60, 3100, 3200, 900);
    grpAutoVisMat = at(group(m, "grpAutoVisMat"), 60, 4050, 3200, 700);
    grpSimpleMats = at(group(m, "grpSimpleMats"), 3300, 3850, 3240, 1300);
    grpAcadMats = at(group(m, "grpAcadMats"), 3300, 4600, 3240, 700);
    grpShareImages = at(group(m, "grpShareImages"), 60, 4800, 3200, 700);

    // The pages share one place; only the kind switch shows the image and
    // batch pages.
    grpImageProduct = at(group(v, "grpImageProduct"), 0, 0, 6600, 5700);
    grpImageProduct->hide();
    grpLargePicture = at(group(grpImageProduct, "grpLargePicture"), 60, 240, 6480, 5400);
    imgImage = at(named(new QLabel(grpLargePicture), "imgImage"), 60, 240, 6360, 5100);
    grpMovies = at(group(v, "grpMovies", "Movie"), 0, 0, 6600, 5700);
    ActiveMovie1 = at(new MoviePlayer(grpMovies), 60, 240, 6480, 5400);

    grpBatch = at(group(v, "grpBatch", "Batch input"), 0, 0, 6600, 5700);
    grpBatch->hide();
    buildBatchPanel();

    grpProfileProducts = at(group(v, "grpProfileProducts"), 0, 0, 6600, 5700);
    grpMouldAcad = at(group(grpProfileProducts, "grpMouldAcad"), 60, 240, 3200, 1200);
    grpFindProfile = at(group(grpProfileProducts, "grpFindProfile"), 3300, 240, 3240, 1200);
    grpCreateProfileImages = at(group(grpProfileProducts, "grpCreateProfileImages"), 60, 1500, 3200, 1200);
    grpCreateDrawingImages = at(group(grpProfileProducts, "grpCreateDrawingImages"), 3300, 1500, 3240, 1200);
    imgProfile = at(named(new QLabel(grpProfileProducts), "imgProfile"), 60, 2760, 6480, 2880);
    grp3dTileProducts = at(group(v, "grp3dTileProducts"), 0, 0, 6600, 5700);

    grpKeyWords = at(group(v, "grpKeyWords", "Keywords"), 0, 5760, 6600, 3330);
    lstAreaWords = at(list(grpKeyWords, "lstAreaWords"), 60, 300, 1560, 2520);
    lstTypeWords = at(list(grpKeyWords, "lstTypeWords"), 1680, 300, 1560, 2520);
    lstStyleWords = at(list(grpKeyWords, "lstStyleWords"), 3300, 300, 1560, 2520);
    grpKeywordMaterialFinish = at(group(grpKeyWords, "grpKeywordMaterialFinish"), 4920, 240, 1620, 2640);
    lstApperanceWords = at(list(grpKeywordMaterialFinish, "lstApperanceWords"), 30, 60, 1560, 2520);
    cmdEditKwd = at(button(grpKeyWords, "cmdEditKwd", "Edit keywords"), 60, 2880, 2000, 360);

    // The check column begins at 6660, just right of the keyword lists, which end at 6600.
    // NormalWidth hides it and CheckWidth makes the window wide enough for it.
    grpImageChecks = at(group(v, "grpImageChecks"), 6660, 0, 585, 4000);
    cmdNextMissingImage = at(button(grpImageChecks, "cmdNextMissingImage", ">"), 30, 240, 525, 360);
    cmdImageCheckCancel = at(button(grpImageChecks, "cmdImageCheckCancel", "X"), 30, 660, 525, 360);
    grpKwdChecks = at(group(v, "grpKwdChecks"), 6660, 4050, 585, 4000);
    cmdCheckProductKwds = at(button(grpKwdChecks, "cmdCheckProductKwds", "?"), 30, 240, 525, 360);
    cmdNextProdCheck = at(button(grpKwdChecks, "cmdNextProdCheck", ">"), 30, 660, 525, 360);
    cmdNextWdUse = at(button(grpKwdChecks, "cmdNextWdUse", ">>"), 30, 1080, 525, 360);
    cmdCancelKwdChecks = at(button(grpKwdChecks, "cmdCancelKwdChecks", "X"), 30, 1500, 525, 360);

    // Takes the focus while the item is refilled; it lies under the item
    // list, which covers it.
    txtCatcher = at(box(grp0SelectedItemandIDList, "txtCatcher"), 60, 690, 1200, 330);
    // A child created later lies above its earlier siblings, so without lower() this box would
    // cover the top of the item list.
    txtCatcher->lower();
    ui::markStacked(*txtCatcher);
    TempImageHolder = named(new QLabel(this), "TempImageHolder");
    TempImageHolder->hide();

    // Handlers.
    connect(CmdExit, &QPushButton::clicked, this, &frmProductAddEdit::CmdExit_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmProductAddEdit::cmdCancel_Click);
    // This signal also fires when code changes the index, which SwitchItemKind relies on, but not
    // when the current entry is picked again. Code that refills the list without meaning a pick
    // has to block signals, as SetUpKinds does.
    connect(cmbKindSelect, &QComboBox::currentIndexChanged, this, &frmProductAddEdit::cmbKindSelect_Click);
    connect(cmdRunViewer, &QPushButton::clicked, this, &frmProductAddEdit::cmdRunViewer_Click);
    connect(cmdAbout, &QPushButton::clicked, this, &frmProductAddEdit::cmdAbout_Click);
    connect(cmdHelp1, &QPushButton::clicked, this, &frmProductAddEdit::cmdHelp1_Click);
    connect(txtPrice, &QLineEdit::textChanged, this, &frmProductAddEdit::txtPrice_Change);
    // The lambda captures the pointer by value because the loop variable is gone by the time the
    // signal fires. The handler needs to know which of the three boxes changed in order to format
    // that one.
    for (QLineEdit* b : {txtX, txtY, txtZ})
        connect(b, &QLineEdit::textChanged, this, [this, b] { txtSize_Change(*b); });
    connect(cmdDelPrice, &QPushButton::clicked, this, &frmProductAddEdit::cmdDelPrice_Click);
    connect(cmdDelSize, &QPushButton::clicked, this, &frmProductAddEdit::cmdDelSize_Click);
    connect(cmdEditDate, &QPushButton::clicked, this, &frmProductAddEdit::cmdEditDate_Click);
    connect(cmdEditCopyright, &QPushButton::clicked, this, &frmProductAddEdit::cmdEditCopyright_Click);
    // SelSkip is set while the list is being refilled, when row changes are not the author's
    // choice and the item should not be loaded. Errors from ShowItem end in a message here, since
    // Qt does not support exceptions passing through its signal delivery.
    connect(lstProductID, &QListWidget::currentRowChanged, this, [this] {
        if (SelSkip)
            return;
        try {
            ShowItem(core::catDb());
        } catch (const std::exception& e) {
            ui::msgBox(core::errorInfoOf(e).descriptionFirst());
        }
    });
    // Both build calls come before the connect calls, because a connection to a control that is
    // still null is not made.
    buildItemModeControls();
    buildMaterialControls();
    connectItemModes();
    connectMaterials();
    connectAttachments();
    connectSave();
    connectComponents();
    connectHandOvers();
    connectChecks();
    connectBatchPanel();
}

// Second stage of the building: it fills the material, component and profile groups that
// buildControls made, so it cannot run before them.
void frmProductAddEdit::buildItemModeControls()
{
    QWidget* m = grpMaterialProduct;
    // Radio buttons with the same parent exclude each other. These two form one choice inside
    // grpMatType, while the three repeat options further down form a separate one inside
    // grpSimpleMats.
    opt_Bitmap = at(named(new QRadioButton(QStringLiteral("Bitmap"), grpMatType), "opt_Bitmap"), 60, 280, 900, 300);
    Opt_Colour = at(named(new QRadioButton(QStringLiteral("Colour"), grpMatType), "Opt_Colour"), 1000, 280, 900, 300);
    // The default is set before connectMaterials runs, so setting it does not start a handler
    // connected there.
    opt_Bitmap->setChecked(true);
    grpMatDefine = at(group(grpMaterial, "grpMatDefine"), 60, 240, 3080, 1700);
    grpBitMap = at(group(grpMatDefine, "grpBitMap"), 60, 240, 2960, 1400);
    txtBmx = at(box(grpBitMap, "txtBmx", "real X dimension of material the bitmap represents"), 60, 300, 1300, 330);
    txtBmy = at(box(grpBitMap, "txtBmy", "real Y dimension of material the bitmap represents"), 1500, 300, 1300, 330);
    txtBitMapDesc = at(box(grpBitMap, "txtBitMapDesc", "add description of material"), 60, 720, 2840, 330);
    cmdBrowseColour = at(button(grpColor, "cmdBrowseColour", "Swatch", "select from colour swatch"), 60, 720, 1800, 360);
    grpColor1 = at(panel(m, "grpColor1"), 60, 3100, 600, 600);
    grpColor1->hide();
    OptArea = at(named(new QRadioButton(QStringLiteral("Area Repeat"), grpSimpleMats), "OptArea"), 60, 240, 3100, 300);
    OptLinear =
        at(named(new QRadioButton(QStringLiteral("Linear Frieze"), grpSimpleMats), "OptLinear"), 60, 560, 3100, 300);
    optSingleFeature = at(named(new QRadioButton(QStringLiteral("Single Feature"), grpSimpleMats), "optSingleFeature"),
                          60, 880, 3100, 300);
    grpTypeMat = at(group(grpAcadMats, "grpTypeMat"), 60, 240, 1000, 400);
    grpTileType = at(group(grpAcadMats, "grpTileType"), 1100, 240, 1000, 400);
    grpRollType = at(group(grpAcadMats, "grpRollType"), 2140, 240, 1000, 400);

    cmdAddCompStyle = at(button(grpComponentStyleKeywords, "cmdAddCompStyle", "<"), 2220, 400, 660, 360);
    cmdSubCompStyle = at(button(grpComponentStyleKeywords, "cmdSubCompStyle", ">"), 2220, 850, 660, 360);

    grpDrawingType = at(group(grpMouldAcad, "grpDrawingType"), 60, 240, 3080, 900);
    cmdBrowse = at(button(grpFindProfile, "cmdBrowse", "Browse"), 60, 300, 1200, 360);
    lblOriginalName = at(named(new QLabel(grpFindProfile), "lblOriginalName"), 60, 720, 3120, 330);
    cmdOpenProfile = at(button(grpFindProfile, "cmdOpenProfile", "Open"), 1320, 300, 900, 360);
    cmdGoAcad = at(button(grpFindProfile, "cmdGoAcad", "CAD"), 2280, 300, 900, 360);
    cmdSaveProfile = at(button(grpCreateProfileImages, "cmdSaveProfile", "Save profile"), 60, 300, 1500, 360);
    cmdSaveDrawing = at(button(grpCreateDrawingImages, "cmdSaveDrawing", "Save drawing"), 60, 300, 1500, 360);
    grpImageProfile = at(group(grpProfileProducts, "grpImageProfile"), 60, 2760, 6480, 2880);
    // The picture was first placed in the profile page itself. Positions are relative to the
    // parent, so it has to be placed again once it belongs to the group.
    imgProfile->setParent(grpImageProfile);
    at(imgProfile, 60, 240, 6360, 2580);
}

void frmProductAddEdit::connectItemModes()
{
    // The boxes' handlers run on every change of their value, from the
    // author or from code.
    connect(chkNew, &QCheckBox::toggled, this, &frmProductAddEdit::chkNew_Click);
    connect(chkEdit, &QCheckBox::toggled, this, &frmProductAddEdit::chkEdit_Click);
    connect(cmdViewExtraLarge, &QPushButton::clicked, this, &frmProductAddEdit::cmdViewExtraLarge_Click);
    connect(cmdDelProduct, &QPushButton::clicked, this, &frmProductAddEdit::cmdDelProduct_Click);
}

void frmProductAddEdit::setBoxColour(QWidget& box, std::int32_t bgr)
{
    paint(box, bgr);
}

// Panels use the Window role. A child widget does not fill its background unless told to, so
// without the last line the new colour might not be seen.
void frmProductAddEdit::setPanelColour(QWidget& panel, const QColor& colour)
{
    QPalette p = panel.palette();
    p.setColor(QPalette::Window, colour);
    panel.setPalette(p);
    panel.setAutoFillBackground(true);
}

// Sets the starting state once, from the constructor. It hides the pages that depend on a kind and
// leaves entry at 0, so that the first activation does a full reload. loaded_ is set last, when
// the controls are in their starting state.
void frmProductAddEdit::Form_Load()
{
    NormalWidth();
    grpMaterialProduct->hide();
    grpProfileProducts->hide();
    grp3dTileProducts->hide();
    // The pointers have different widget types, and a braced list in a range loop needs one common
    // type, hence the casts.
    for (QWidget* w : {static_cast<QWidget*>(grpMouldAcad), static_cast<QWidget*>(grpAutoVisMat),
                       static_cast<QWidget*>(grpCreateDrawingImages), static_cast<QWidget*>(grpCreateProfileImages)})
        w->setEnabled(false);
    cmdApplyDwg->setEnabled(true);
    cmdNextWdUse->hide();
    cmdNextProdCheck->hide();
    cmdCancelKwdChecks->hide();
    cmdCheckProductKwds->show();
    for (QWidget* w : {static_cast<QWidget*>(cmdApplyDwg), static_cast<QWidget*>(grpMouldAcad),
                       static_cast<QWidget*>(grpFindProfile), static_cast<QWidget*>(grpVirtualMaterialsSettings),
                       static_cast<QWidget*>(cmdBrowse2D), static_cast<QWidget*>(grpAcad3dOptions),
                       static_cast<QWidget*>(grpLocation), static_cast<QWidget*>(grpSpaceing),
                       static_cast<QWidget*>(grpAcadMats), static_cast<QWidget*>(tabMatSource),
                       static_cast<QWidget*>(grpMovies)})
        w->hide();
    grpSimpleMats->show();
    ActiveMovie1->AllowChangeDisplaySize = false;
    ActiveMovie1->EnableContextMenu = false;
    ActiveMovie1->AutoStart = false;
    InitEditorDisplay();
    grpColor->hide();
    grpMaterial->show();
    entry = 0;
    // A failed read costs no more than the position list: the handler swallows the error and
    // loaded_ is still set below.
    try {
        FillPositionList(core::catDb(), *cmbPosition);
    } catch (const std::exception&) {
        // An error ends the loading without a message.
    }
    loaded_ = true;
}

void frmProductAddEdit::InitEditorDisplay()
{
    for (QLineEdit* b : {txtR, txtG, txtB})
        b->setText(QStringLiteral("0"));
    // Keeps the picture's design size in twips, 2355 by 1005 as placed in buildControls, measured
    // before any item is shown.
    imgprodWidth = designTwips(*imgProduct).width();
    imgprodHeight = designTwips(*imgProduct).height();
    ssColour->hide();
    ssLargeColour->hide();
    imgProduct->show();
    imgRenderBitMap->show();
    ActiveMovie1->AutoRewind = false;
}

// Fills the list with the position texts and keeps the key as item data. The table is opened
// before the list is cleared, so a failed open leaves the old entries. A null text becomes an
// empty line that still carries its key.
void FillPositionList(dao::Database& db, QComboBox& list)
{
    dao::Recordset rs = db.openRecordset("tbl3D_Product_Location", dao::RecordsetType::Snapshot);
    list.clear();
    for (; !rs.eof(); rs.moveNext())
        list.addItem(QString::fromStdString(rs.isNull("Position") ? std::string() : rs.field("Position").toText()),
                     rs.field("key").toInt());
}

// Loads the currency symbol, the kinds and the price units. They share one try block, so a failure
// in an earlier part skips the later ones and shows a single message.
void frmProductAddEdit::SetUpKinds()
{
    try {
        dao::Database& db = core::catDb();
        dao::Recordset currency = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?",
                                                   {dao::Value(schema::params::CurrencySymbol.name)},
                                                   dao::RecordsetType::Snapshot);
        // A missing parameter row leaves the label as it was, while a row with a null value
        // empties it.
        if (!currency.eof())
            lblCurrency->setText(QString::fromStdString(
                currency.isNull("StrVal") ? std::string() : currency.field("StrVal").toText()));
        {
            // Refilling the list is no pick: it ends with no kind selected.
            const QSignalBlocker quiet(cmbKindSelect);
            cmbKindSelect->clear();
            dao::Recordset kinds = db.openRecordset("tblSetOfKinds", dao::RecordsetType::Snapshot);
            for (; !kinds.eof(); kinds.moveNext())
                cmbKindSelect->addItem(QString::fromStdString(kinds.field("Description").toText()),
                                       kinds.field("KindID").toInt());
            cmbKindSelect->setCurrentIndex(-1);
        }
        fillUnits(db);
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
}

// Refills the units in alphabetical order with UnitsID as item data. Adding to an empty combo box
// makes its first entry current, so code that shows an item has to set the unit afterwards, or -1
// for none, as ShowInheritedPrice does.
void frmProductAddEdit::fillUnits(dao::Database& db)
{
    Lst_Units->clear();
    dao::Recordset units = db.openRecordset("SELECT * FROM tblUnitsForPriceing ORDER BY UnitsDescription", {},
                                            dao::RecordsetType::Snapshot);
    for (; !units.eof(); units.moveNext())
        Lst_Units->addItem(QString::fromStdString(units.field("UnitsDescription").toText()),
                           units.field("UnitsID").toInt());
}

// Returns the window to its width without the check column. With the sizes from buildControls this
// is 6600 + 5415 + 120 = 12135, which setWidthTwips turns into a window 12255 wide. The check
// groups are hidden because their left edge would otherwise still show inside that width.
void frmProductAddEdit::NormalWidth()
{
    grpImageChecks->hide();
    grpKwdChecks->hide();
    const int variant = widthTwips(*grpKeyWords) + leftTwips(*grpProdVariant) + 120;
    setWidthTwips(variant);
    CmdExit->setEnabled(true);
}

// Takes one figure for two purposes: it becomes the width of the right-hand panel, and with 120
// added the width of the window. The panel's left, top and height are kept.
void frmProductAddEdit::setWidthTwips(int variantTwips)
{
    QRect variant = designTwips(*grpProdVariant);
    variant.setWidth(variantTwips);
    placeTwips(*grpProdVariant, variant);
    ui::keepFixedSize(*this, variantTwips + 120, LoadedHeightTwips);
}

// Widens the window by the check column: 585 + 6600 + 5415 + 120 = 12720, so the window becomes
// 12840 wide. The column ends at 5415 + 6660 + 585 = 12660 and fits. The caller shows the groups
// it wants, since this changes the size alone.
void frmProductAddEdit::CheckWidth()
{
    const int variant =
        widthTwips(*grpImageChecks) + widthTwips(*grpKeyWords) + leftTwips(*grpProdVariant) + 120;
    setWidthTwips(variant);
}

// ---------------------------------------------------------------------------
// Kinds and pages

void frmProductAddEdit::SwitchItemKind(dao::Database& db, int Kind)
{
    // Shows the page of a kind, or the batch panel for the value 99, which stands for no
    // particular kind. While BatchPanelOpen is set, a real kind passes through both halves: its
    // tools and captions are set first, then the batch panel takes the place of its page.
    if (Kind != 99) {
        const int index = core::findItemData(*cmbKindSelect, Kind);
        // A kind the list does not hold leaves the pages as they are.
        if (index < 0)
            return;
        grpBatch->hide();
        // Changing the index runs cmbKindSelect_Click, which sets TypeSel and calls this method
        // again. Going from kind 1 to 2, the inner call finds the index already right and does the
        // work, and this outer call returns. Errors of the inner call are reported by that handler
        // and do not reach the outer caller. With the list's signals blocked, the pages would not
        // change.
        if (cmbKindSelect->currentIndex() != index) {
            // The selection's Click runs the switch again, in step.
            cmbKindSelect->setCurrentIndex(index);
            return;
        }
        // Pages of each kind: shown (1), hidden (0) or left alone (-1), in
        // the order of the panels below.
        struct Pages { int movieTools, imageTools, p3d, material, image, movies, finish, tiles, profile; const char* caption; };
        // The row for a kind is Kind - 1. Kind 7, for example, shows the movie tools and the movie
        // page and hides the rest. Kind 3 shows the image tools and the image page and leaves the
        // profile page as it was, because of its -1.
        static const Pages table[] = {
            {0, 1, 1, 0, 0, 0, 1, 0, 0, nullptr},
            {0, 1, 0, 1, 0, 0, 1, 0, 0, nullptr},
            {0, 1, 0, 0, 1, 0, 0, 0, -1, "Profile Images"},
            {0, 1, 0, 0, 1, 0, 1, -1, -1, "3D Tiles etc."},
            {0, 1, 0, 0, 1, 0, 1, 0, -1, "Drawing Images"},
            {0, 1, 0, 0, 1, 0, 0, 0, 0, "Image"},
            {1, 0, 0, 0, 0, 1, 0, 0, 0, nullptr},
        };
        // The check keeps a kind from the database that has no row here from indexing past the
        // table. Such a kind leaves the pages unchanged but still gets the common steps below.
        if (Kind >= 1 && Kind <= 7) {
            const Pages& p = table[Kind - 1];
            const std::pair<QWidget*, int> pages[] = {
                {grp0MovieAddandThumb, p.movieTools}, {grpImageAddCopyBatch, p.imageTools}, {grp3dproduct, p.p3d},
                {grpMaterialProduct, p.material},     {grpImageProduct, p.image},          {grpMovies, p.movies},
                {grpKeywordMaterialFinish, p.finish}, {grp3dTileProducts, p.tiles},        {grpProfileProducts, p.profile}};
            for (const auto& [w, state] : pages)
                if (state >= 0)
                    w->setVisible(state == 1);
            // Kinds 3 to 6 use the same image page, so its title has to be set on every switch to
            // one of them.
            if (p.caption)
                grpImageProduct->setTitle(QString::fromUtf8(p.caption));
            if (Kind == 3)
                grpCreateDrawingImages->hide();
            if (Kind == 1) {
                ssColour->hide();
                imgProduct->show();
                const std::int32_t product = selectedProductID();
                // The component list belongs to a stored item. While a new item is being entered,
                // the current line in the item list is still the previous item, so NewRec has to
                // be tested or that item's components would appear for the new one.
                if (lstProductID->count() > 0 && !NewRec && product > 0)
                    components::FillProductComponentList(db, *lstComponents, product);
                else
                    lstComponents->clear();
                lstComponents->setCurrentRow(-1);
                lstCompStyle->clear();
                lstApperanceWords->show();
                if (core::cadLink().AutomationMode != 0)
                    cmdApplyDwg->setEnabled(true);
            } else if (Kind == 2) {
                lstApperanceWords->show();
                if (core::cadLink().AutomationMode != 0)
                    grpAutoVisMat->setEnabled(true);
            }
        }
        // While a new item is being entered the batch button is left as it is. Otherwise it is
        // available for every kind but movies, in line with the message shown below for kind 7.
        if (!chkNew->isChecked())
            cmdBatch->setEnabled(Kind != 7);
        KeywordCaption = core::appState().CurrentCatalogue.CatName;
        // The keywords depend on the kind, because GetProdKeyWords fills the finish list for kinds
        // 1 and 2 only. They are therefore read again after a switch.
        if (lstProductID->currentRow() >= 0)
            GetProdKeyWords();
    } else {
        grpBatch->hide();
    }
    // BatchPanelOpen keeps the panel open across later kind picks: the kind's page was shown
    // above, and this block hides it and brings the batch panel back. The item list, New and Edit
    // stay locked until a reload with entry 0 resets the flag and SetUpItemEditor unlocks the two
    // boxes.
    if (Kind == 99 || BatchPanelOpen) {
        for (QWidget* w : {static_cast<QWidget*>(grp3dproduct), static_cast<QWidget*>(grpMaterialProduct),
                           static_cast<QWidget*>(grpImageProduct), static_cast<QWidget*>(grp3dTileProducts),
                           static_cast<QWidget*>(grpProfileProducts), static_cast<QWidget*>(grpMovies)})
            w->hide();
        grpBatch->show();
        cmbKindSelect->setEnabled(true);
        chkEdit->setEnabled(false);
        chkNew->setEnabled(false);
        BatchPanelOpen = true;
        lstProductID->setEnabled(false);
        if (Kind == 7)
            ui::msgBox("Batch input not available for movie type", ui::mb::Critical, "Batch input");
        // The author has to pick a usable kind before a batch can go on, so the list opens at once
        // when none is selected or the movie kind was refused. It opens after the message, which
        // would otherwise take the focus from it.
        if (Kind == 7 || cmbKindSelect->currentIndex() < 0)
            cmbKindSelect->showPopup();
    }
}

// Follows the kind list for picks by the author and changes from code. An index of -1 means no
// kind: TypeSel becomes -1 and the pages are left alone, so code that clears the selection has to
// hide them itself.
void frmProductAddEdit::cmbKindSelect_Click()
{
    if (cmbKindSelect->currentIndex() < 0) {
        TypeSel = -1;
        return;
    }
    // TypeSel has to be set before the switch, since GetProdKeyWords reads it during that call.
    TypeSel = core::itemData(*cmbKindSelect, cmbKindSelect->currentIndex());
    try {
        SwitchItemKind(core::catDb(), TypeSel);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    // With a new item the name box is enabled and empty, so the author can type the name straight
    // after choosing the kind.
    if (txtProductID->isEnabled() && txtProductID->text().isEmpty())
        txtProductID->setFocus();
}

// Rebuilds the word lists from two sources: first the words inherited from the category, then
// those linked to the item itself. Clearing comes first and covers the finish list too, so words
// of an earlier item or kind do not remain when a part is skipped.
void frmProductAddEdit::GetProdKeyWords()
{
    const std::int32_t range = categories::CurrentRange().CurrentRangeID;
    for (QListWidget* l : {lstAreaWords, lstTypeWords, lstStyleWords, lstApperanceWords})
        l->clear();
    const bool finishes = TypeSel == 1 || TypeSel == 2;
    keywords::FillInheritedRangeKeywords(range, *lstAreaWords, 1);
    keywords::FillInheritedRangeKeywords(range, *lstTypeWords, 2);
    keywords::FillInheritedRangeKeywords(range, *lstStyleWords, 8);
    if (finishes)
        keywords::FillInheritedRangeKeywords(range, *lstApperanceWords, 16);
    // A new item has only the words it inherits: the line still current in
    // the locked list is the item shown before.
    if (NewRec || lstProductID->currentRow() < 0)
        return;
    const std::int32_t product = selectedProductID();
    constexpr auto link = keywords::KeywordLink::tblKeywordDescribes;
    keywords::FillEntityKeywordList(product, *lstAreaWords, 1, link, 0);
    keywords::FillEntityKeywordList(product, *lstTypeWords, 2, link, 0);
    keywords::FillEntityKeywordList(product, *lstStyleWords, 8, link, 0);
    if (finishes)
        keywords::FillEntityKeywordList(product, *lstApperanceWords, 16, link, 0);
}

// Reads the ProductID stored with the current line. With no line selected the row is -1, so
// callers first check that a row is current or afterwards that the id is above 0.
std::int32_t frmProductAddEdit::selectedProductID() const
{
    return core::itemData(*lstProductID, lstProductID->currentRow());
}

// ---------------------------------------------------------------------------
// Help bar

void frmProductAddEdit::cmdRunViewer_Click()
{
    core::LaunchViewer();
}

void frmProductAddEdit::cmdAbout_Click()
{
    core::FrmAbout about(this);
    about.exec();
}

// With no kind selected a general topic opens. A kind whose context is 0 opens nothing.
void frmProductAddEdit::cmdHelp1_Click()
{
    const int index = cmbKindSelect->currentIndex();
    const int context = index < 0 ? 3520 : helpContext(core::itemData(*cmbKindSelect, index));
    if (context != 0)
        core::ShowHelpTopic(context);
}

// ---------------------------------------------------------------------------
// Opening, refreshing and leaving

void frmProductAddEdit::Show()
{
    if (core::globals().ProgramEnding)
        return;
    // show() alone does not bring a window that is already open to the front. raise() and
    // activateWindow() do that and give it the focus.
    show();
    raise();
    activateWindow();
}

// Runs on each activation and also directly from SetUpForProduct. It does not change entry, so
// code that opens another window has to set it beforehand to say what should be refreshed on
// return, as cmdEditDate_Click does.
void frmProductAddEdit::Form_Activate()
{
    // A disabled window is not reloaded, so whatever is on display stays until it is enabled and
    // activated again.
    if (!isEnabled())
        return;
    try {
        if (entry == 0) {
            InBatcImport = false;
            MatShared = false;
        }
        SetUpItemEditor(core::catDb());
        // The value -1 puts the keyword check buttons back to the state Form_Load gave them. A
        // keyword check that wants its own buttons kept needs another value here before the window
        // is activated.
        if (keywords::WordUseTable() == -1) {
            cmdNextWdUse->hide();
            cmdNextProdCheck->hide();
            cmdCancelKwdChecks->hide();
            cmdCheckProductKwds->show();
        }
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
}

void frmProductAddEdit::SetUpItemEditor(dao::Database& db)
{
    const categories::CurrentRangeState& range = categories::CurrentRange();
    setWindowTitle(QString::fromStdString(core::globals().CatTitle));
    if (entry == 0) {
        BatchPanelOpen = false;
        grpBatch->hide();
        chkEdit->setEnabled(true);
        chkNew->setEnabled(true);
        for (QPushButton* b : {cmdNoRotates, cmdVmirror, cmdHmirror, cmdRightRotate, cmdLeftRotate, cmdInvert})
            b->setEnabled(false);
        setWindowTitle(QString::fromStdString(core::appState().CurrentCatalogue.CatName));
        lblProdType->hide();
        cmbKindSelect->show();
        fillUnits(db);
        chkNew->setChecked(false);
        core::ShowCategoryPath(db, *lblRangeData, range.CurrentRangeID);
        // Refilling moves the current row, and without this flag the row handler would load items
        // in the middle of it.
        SelSkip = true;
        FillCategoryItemList(db, *lstProductID, range.CurrentRangeID);
        SelSkip = false;
        cmbKindSelect->setEnabled(false);
        keywords::FillKeywordList(*lstStyleForComp, 8);
        txtNewStyle->clear();
        // Pending changes, saves and deletions of an earlier edit are dropped here, so they cannot
        // be applied to the item selected next.
        ProductChanged = ProductIdChanged = NewRec = SelSkip = false;
        SaveDwg = SaveSmall = SaveLarge = SaveSmallMat = SaveMatImage = SaveMovie = SaveExtraLarge = false;
        DeleteExtraLarge = DeletePrice = false;
        tabMatSource->setCurrentIndex(0);
        grpShareImages->hide();
        if (lstProductID->count() > 0) {
            txtShort->setEnabled(false);
            // SelItem lets a caller ask for a certain item to be selected after the reload. With 0
            // the first line is taken.
            const int index = SelItem != 0 ? core::findItemData(*lstProductID, SelItem) : 0;
            // SelSkip is off again at this point, so a change of row runs the handler and loads
            // the item. The edit mode is set after that, with Edit unticked.
            lstProductID->setCurrentRow(index);
            chkEdit->setChecked(false);
            SetEditMode(db);
            if (isVisible())
                lstProductID->setFocus();
        } else {
            // A category without items has nothing to select. A new item is started and ended at
            // once to empty the editor, and then the kind, Edit and the View button are switched
            // off.
            chkNew->setChecked(true);
            StartNewItem(db);
            if (txtProductID->isEnabled())
                txtProductID->setFocus();
            EndItemEdit(db);
            cmbKindSelect->setCurrentIndex(-1);
            cmbKindSelect->setEnabled(false);
            chkEdit->setEnabled(false);
            cmdViewExtraLarge->setEnabled(false);
            ProductChanged = false;
            // Setting the kind to -1 above does not run SwitchItemKind, so the pages are hidden
            // here directly and the image tools take their place back from the movie tools.
            grp0MovieAddandThumb->hide();
            grpImageAddCopyBatch->show();
            for (QWidget* w : {static_cast<QWidget*>(grpMaterialProduct), static_cast<QWidget*>(grpImageProduct),
                               static_cast<QWidget*>(grp3dproduct), static_cast<QWidget*>(grpMovies),
                               static_cast<QWidget*>(grpBatch)})
                w->hide();
        }
        // The request counts for one reload. Left set, it would bring back the same item on every
        // later one.
        SelItem = 0;
        for (QPushButton* b : {cmdFromExtraLarge, cmdFromLarge, cmdImport, cmdCancelJpgBatch})
            b->setEnabled(false);
        cmdExitBatch->setEnabled(true);
        lstErrors->hide();
    }
    if (entry == 0 || entry == 1) {
        // The components on offer come from the top category, not from the current one. The second
        // list holds those of the selected item and is left alone when no line is current.
        components::FillRangeComponentList(db, *lstRangeComps, range.TopRangeID);
        if (lstProductID->currentRow() >= 0)
            components::FillProductComponentList(db, *lstComponents, selectedProductID());
        lstRangeComps->setCurrentRow(-1);
    }
    if (entry == 2)
        GetProdKeyWords();
    if (entry == 3)
        lstComponents_Click();
    if (entry == 5)
        ShowItemNotesColour(db);
}

// Lists the category's items by name, with ProductID as item data, and brings the stored item
// count of the category up to date on the way. A null name gives an empty line that can still be
// selected.
void FillCategoryItemList(dao::Database& db, QListWidget& list, std::int32_t RangeID)
{
    list.clear();
    // The count is kept outside the inner block, which ends the snapshot of the items before the
    // category row is opened for writing.
    int count = 0;
    {
        dao::Recordset rs = db.openRecordset("SELECT PartNo, ProductID FROM tblProduct WHERE RangeID = ? ORDER BY PartNo",
                                             {dao::Value(RangeID)}, dao::RecordsetType::Snapshot);
        core::ListEntries entries;
        for (; !rs.eof(); rs.moveNext())
            entries.push_back({rs.isNull("PartNo") ? std::string() : rs.field("PartNo").toText(),
                               rs.field("ProductID").toInt()});
        count = static_cast<int>(entries.size());
        core::addEntries(list, entries);
    }
    dao::Recordset range = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(RangeID)});
    if (range.eof())
        return;
    // The row is written only when its count is null or differs. With 12 stored and 11 items
    // found, 11 is written; with 11 stored, opening the category writes nothing.
    if (range.isNull("ProductCount") || range.field("ProductCount").toInt() != count) {
        range.edit();
        range.setField("ProductCount", count);
        range.update();
    }
}

// Opens the editor on a given item. entry is 0 for the direct call, which rebuilds the list so
// that the item can be found in it. It becomes 3 at the end, because the next activation would
// otherwise rebuild everything and lose the selection.
void frmProductAddEdit::SetUpForProduct(std::int32_t ProductID)
{
    entry = 0;
    Form_Activate();
    lstProductID->setCurrentRow(core::findItemData(*lstProductID, ProductID));
    SetUpWorkbenchProdInfo();
    entry = 3;
}

// Prepares the window for stepping through word uses and then opens the item. The reload inside
// SetUpForProduct puts the buttons back if WordUseTable() is -1, so the check has to be under way
// before this call.
void frmProductAddEdit::SetUpForProductKwds(std::int32_t ProductID)
{
    CheckWidth();
    grpKwdChecks->show();
    cmdCheckProductKwds->hide();
    cmdNextProdCheck->hide();
    cmdCancelKwdChecks->show();
    cmdNextWdUse->show();
    SetUpForProduct(ProductID);
}

// The component is selected last, because the call before it reloads the component list and a row
// chosen earlier would be lost.
void frmProductAddEdit::SetUpForPCSkwds(std::int32_t ProductID, std::int32_t ComponentID)
{
    SetUpForProductKwds(ProductID);
    lstComponents->setCurrentRow(core::findItemData(*lstComponents, ComponentID));
}

void frmProductAddEdit::CmdExit_Click()
{
    // The question is asked only when something was changed. A false answer means the author
    // stays, so it has to come before anything is reset.
    if (ProductChanged && !CheckSave())
        return;
    ActiveMovie1->Open(QString());
    // The window is hidden and not destroyed. With entry at 0, its next activation starts with a
    // full reload instead of the old display.
    entry = 0;
    hide();
    if (core::MainWindowLink* main = core::LoadedMainWindow()) {
        if (KeywordCheckFromMain)
            main->SetKwdCheck();
        main->ShowWindow();
    }
}

void frmProductAddEdit::closeEvent(QCloseEvent* event)
{
    // The program's own closing at its end passes; the close box is Exit.
    if (core::globals().ProgramEnding) {
        event->accept();
        return;
    }
    // Ignoring the event stops Qt from closing the window itself. CmdExit_Click then hides it, or
    // leaves it open if the author decides to stay.
    event->ignore();
    CmdExit_Click();
}

// Hands the shared question two actions: one that saves and one that just clears the change flags.
// When SaveItem refuses, its false is passed on and the flags stay set, so the changes are still
// pending and leaving will ask again.
bool frmProductAddEdit::CheckSave()
{
    return core::CheckSave(
        "Product Edit",
        [this] {
            if (!SaveItem(core::catDb()))
                return false;
            ProductChanged = ProductIdChanged = false;
            return true;
        },
        [this] { ProductChanged = ProductIdChanged = false; });
}

// Undoes the edit, including what was done in the two dialogs. A date is already in
// tblProductDates when its dialog closes, as cmdEditDate_Click reads it from there, so dropping
// the editor's own boxes would not take it back. Each dialog is asked to restore only if its
// ChangeFl is set.
void frmProductAddEdit::cmdCancel_Click()
{
    categories::FrmDates& dates = core::Form<categories::FrmDates>();
    if (dates.ChangeFl)
        dates.DoRestoreDate();
    // No flag of this edit may act on a later one.
    dates.ClearDateFlags();
    categories::FrmCopyRight& copyright = core::Form<categories::FrmCopyRight>();
    if (copyright.ChangeFl)
        copyright.RestoreCopyRight();
    EndItemEdit(core::catDb());
    grpComponentStyleKeywords->show();
}

// Gives the window first sight of key presses meant for itself or its children, while KeyPreview
// is on. Returning false lets the press go on to its target; true swallows it.
bool frmProductAddEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !KeyPreview)
        return false;
    // Qt also sends key presses to window objects that are no widgets; the cast drops those.
    // isAncestorOf is true only within the same window, so a dialog opened from here keeps its own
    // Escape.
    auto* target = qobject_cast<QWidget*>(watched);
    if (target == nullptr || (target != this && !isAncestorOf(target)))
        return false;
    // A key without a character code gives 0 and has to be passed on here. After the handler, 0
    // means that the key was used up, and the two meanings would otherwise be confused.
    int key = keyAscii(*static_cast<QKeyEvent*>(event));
    if (key == 0)
        return false;
    Form_KeyPress(key);
    return key == 0;
}

// The key is passed by reference so that the handler can consume it by setting 0. Escape is
// consumed even if the author answers No or nothing can be cancelled; other keys are left
// unchanged.
void frmProductAddEdit::Form_KeyPress(int& KeyAscii)
{
    if (KeyAscii != EscapeKey)
        return;
    HandleEditorEscape();
    KeyAscii = 0;
}

// Escape asks before it cancels, and EscapeAction says what there is to cancel: 1 for adding an
// item, 2 for editing one. Other values do nothing.
void frmProductAddEdit::HandleEditorEscape()
{
    const auto ask = [](const char* text, const char* title) {
        return ui::msgBox(text, ui::mb::YesNo, title) == ui::Answer::Yes;
    };
    // A batch import also runs under action 1, so it has to be tested before the plain item add.
    if (EscapeAction == 1 && InBatcImport) {
        if (ask("Cancel batch", "Batch import")) {
            // This raises a flag for the import and stops nothing by itself. Key preview goes off
            // with it, so further Escape presses do not ask again.
            JpgBatchCancel = true;
            KeyPreview = false;
        }
    } else if (EscapeAction == 1) {
        if (ask("Cancel item add", "Item add"))
            cmdCancel_Click();
    } else if (EscapeAction == 2) {
        if (ask("Cancel item edit", "Item edit"))
            cmdCancel_Click();
    }
}

// ---------------------------------------------------------------------------
// Price, size, date and copyright

void frmProductAddEdit::setFromCode(QLineEdit& box, const std::string& text)
{
    // Marks the change as coming from code, so that txtPrice_Change and txtSize_Change leave out
    // the steps meant for typing. The earlier value is restored instead of false, which keeps an
    // outer code write marked when calls nest. The cursor goes to the start, so that the beginning
    // of a long text is visible.
    const bool before = codeWrite_;
    codeWrite_ = true;
    box.setText(QString::fromStdString(text));
    box.setCursorPosition(0);
    codeWrite_ = before;
}

void frmProductAddEdit::ShowItemCopyright(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblProductCopyright WHERE ProductID = ?",
                                         {dao::Value(core::appState().CurrentItem.ItemProductID)});
    txtCopyRight->clear();
    // The box may still have the colour of an inherited text from the item before, so it is reset
    // before either source is shown.
    paint(*txtCopyRight, WindowBackColour);
    if (!rs.eof()) {
        txtCopyRight->setText(QString::fromStdString(rs.isNull("CopyRight") ? "" : rs.field("CopyRight").toText()));
        return;
    }
    showInheritedCopyright(db, categories::CurrentRange().CurrentRangeID);
}

void frmProductAddEdit::showInheritedCopyright(dao::Database& db, std::int32_t RangeID)
{
    txtCopyRight->clear();
    paint(*txtCopyRight, WindowBackColour);
    dao::Recordset inherited = categories::GetInheritedRangeCopyright(db, RangeID);
    if (!inherited.eof()) {
        paint(*txtCopyRight, InheritedBackColour);
        txtCopyRight->setText(QString::fromStdString(ShownDefault(inherited.field("CopyRight").toText())));
    }
}

// Shows the category's price as a default: marked by ShownDefault, coloured, and with its unit
// locked, since the unit belongs to that price. The first typing in the price box unlocks it if
// PriceCheckBr is 1, which the caller has to set after this call. Without an inherited price both
// boxes are emptied.
void frmProductAddEdit::ShowInheritedPrice(dao::Database& db, std::int32_t RangeID)
{
    dao::Recordset rs = categories::GetInheritedRangePrice(db, RangeID);
    if (!rs.eof()) {
        Lst_Units->setCurrentIndex(core::findItemData(*Lst_Units, rs.field("UnitsID").toInt()));
        Lst_Units->setEnabled(false);
        setFromCode(*txtPrice, ShownDefault(PriceText(static_cast<float>(rs.field("Price").toDouble()))));
        paint(*txtPrice, InheritedBackColour);
    } else {
        Lst_Units->setCurrentIndex(-1);
        setFromCode(*txtPrice, "");
    }
}

// Shows the inherited size in the three boxes, marked and coloured as a default. If the category
// has none, each box gets a plain 0 and keeps the colour it had.
void frmProductAddEdit::ShowInheritedSize(dao::Database& db, std::int32_t RangeID)
{
    dao::Recordset rs = categories::GetInheritedRangeSize(db, RangeID);
    const std::pair<QLineEdit*, const char*> boxes[] = {{txtX, "X"}, {txtY, "Y"}, {txtZ, "Z"}};
    for (const auto& [b, name] : boxes) {
        if (!rs.eof())
            setFromCode(*b, ShownDefault(SizeText(rs.field(name).toDouble())));
        else
            setFromCode(*b, "0");
    }
    if (!rs.eof())
        for (const auto& [b, name] : boxes)
            paint(*b, InheritedBackColour);
}

// Unlike price and size, this box has no change handler here that needs to be quieted, so its text
// is set directly. With no inherited dates it is emptied.
void frmProductAddEdit::ShowInheritedDates(dao::Database& db, std::int32_t RangeID)
{
    dao::Recordset rs = categories::GetInheritedRangeDates(db, RangeID);
    if (!rs.eof()) {
        paint(*lblDate, InheritedBackColour);
        lblDate->setText(QString::fromStdString(ShownDefault(core::GetDateRangeText(rs))));
    } else {
        lblDate->clear();
    }
}

// Turns a displayed default into the item's own price at the first keystroke, and formats typed
// numbers. PriceCheckBr is 1 while a default waits for that keystroke and 2 afterwards. The guard
// is needed because setting the text in here fires the same signal again.
void frmProductAddEdit::txtPrice_Change()
{
    if (inPriceChange_)
        return;
    inPriceChange_ = true;
    if (!codeWrite_) {
        // A price typed after the price was cleared is the item's price.
        DeletePrice = false;
        if (PriceCheckBr == 1) {
            const std::string cleaned = core::CleanText(std::string_view(txtPrice->text().toStdString()));
            // Either end is tested, since the keystroke may have broken the pair. A 5 typed behind
            // "(12.50)" gives "(12.50)5", which still starts with a parenthesis, and typed in
            // front it gives "5(12.50)", which still ends with one.
            if (cleaned.starts_with('(') || cleaned.ends_with(')')) {
                const BoxText stripped = StripParentheses(cleaned, txtPrice->cursorPosition());
                txtPrice->setText(QString::fromStdString(stripped.text));
                txtPrice->setCursorPosition(stripped.caret);
            } else if (cleaned != txtPrice->text().toStdString()) {
                // Cleaning can shorten the text. With the cursor at 5 and 3 characters left, the
                // cursor goes to 3, the new end.
                const int caret = std::min<int>(txtPrice->cursorPosition(), static_cast<int>(cleaned.size()));
                txtPrice->setText(QString::fromStdString(cleaned));
                txtPrice->setCursorPosition(caret);
            }
            Lst_Units->setEnabled(true);
            paint(*txtPrice, WindowBackColour);
        }
    }
    cmdDelPrice->setEnabled(true);
    // This happens for code writes too, so code that shows a default has to set PriceCheckBr to 1
    // after filling the box, not before. cmdDelPrice_Click follows that order.
    PriceCheckBr = 2;
    if (!codeWrite_)
        core::CommaNumberChange(*txtPrice, false);
    inPriceChange_ = false;
}

// Typing in one size box makes the whole size the item's own, so the default marks and colour go
// from all three boxes together. It is called with inSizeChange_ set, which keeps the setText
// calls from running the handler again.
void frmProductAddEdit::StripSizeParentheses()
{
    for (QLineEdit* b : {txtX, txtY, txtZ}) {
        const std::string cleaned = core::CleanText(std::string_view(b->text().toStdString()));
        const BoxText stripped = StripParentheses(cleaned, b->cursorPosition());
        b->setText(QString::fromStdString(stripped.text));
        b->setCursorPosition(stripped.caret);
    }
    for (QLineEdit* b : {txtX, txtY, txtZ})
        paint(*b, WindowBackColour);
    cmdDelSize->setEnabled(true);
}

// Works like txtPrice_Change, with SizeCheckBr in the same part: 1 while a default is shown, 2
// once anything has been written. Only the box that was typed in is formatted.
void frmProductAddEdit::txtSize_Change(QLineEdit& box)
{
    if (inSizeChange_)
        return;
    inSizeChange_ = true;
    if (!codeWrite_ && SizeCheckBr == 1)
        StripSizeParentheses();
    SizeCheckBr = 2;
    if (!codeWrite_)
        core::CommaNumberChange(box, true);
    inSizeChange_ = false;
}

// Clears the item's price on screen and shows the category's instead; the flag DeletePrice records
// the deletion. Writing through setFromCode matters here, because a change taken for typing would
// reset that flag.
void frmProductAddEdit::cmdDelPrice_Click()
{
    DeletePrice = true;
    setFromCode(*txtPrice, "");
    Lst_Units->setCurrentIndex(-1);
    try {
        ShowInheritedPrice(core::catDb(), categories::CurrentRange().CurrentRangeID);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    // Set after the box is filled, as the write itself leaves 2. The next keystroke then strips
    // the default's marks.
    if (!txtPrice->text().isEmpty())
        PriceCheckBr = 1;
    // Comes last, because the change handler enables this button again whenever the text changes,
    // also from code.
    cmdDelPrice->setEnabled(false);
}

void frmProductAddEdit::cmdDelSize_Click()
{
    SizeCheckBr = 2;
    try {
        ShowInheritedSize(core::catDb(), categories::CurrentRange().CurrentRangeID);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    cmdDelSize->setEnabled(false);
    // The writes in ShowInheritedSize set this to 2, so it is put to 1 after them. The next typing
    // then takes the marks and colour off the three boxes.
    SizeCheckBr = 1;
}

// The hint follows only if no units exist at all, since the author then has nothing to choose and
// has to define one first.
void frmProductAddEdit::refusePriceWithoutUnits()
{
    ui::msgBox(PriceUnitsMessage);
    if (Lst_Units->count() == 0)
        ui::msgBox(NoPriceUnitsHint, ui::mb::Information);
}

// True for a price the author typed without choosing a unit. "25" with no unit gives true; an
// empty box, a displayed default or an item without a file name gives false, since there is no own
// price to store.
bool frmProductAddEdit::priceNeedsUnits() const
{
    const std::string typed = txtPrice->text().toStdString();
    return !lblDbName->text().isEmpty() && !typed.empty() && !IsShownDefault(typed) &&
           Lst_Units->currentText().isEmpty();
}

// Stores the typed price and reports the outcome without a message, which leaves the refusal to
// SaveItemPrice. An item without a file name has no price stored. The unit is passed as empty when
// none is chosen, so that the storing function can tell this from a real id.
ItemPriceSave frmProductAddEdit::storeItemPrice(dao::Database& db)
{
    if (lblDbName->text().isEmpty())
        return ItemPriceSave::NoOwnPrice;
    const std::string typed = txtPrice->text().toStdString();
    std::optional<std::int32_t> unit;
    if (!Lst_Units->currentText().isEmpty())
        unit = core::itemData(*Lst_Units, Lst_Units->currentIndex());
    const ItemPriceSave saved = items::SaveItemPrice(db, CurrProdID, typed, unit, ShownPrice);
    if (saved == ItemPriceSave::Saved) {
        // After a save the box shows the price as stored, and the row is read again. ShownPrice
        // then holds the new state, so the next save is compared with this one and not with the
        // values from before it.
        setFromCode(*txtPrice, PriceText(StoredPrice(typed)));
        PriceRead = StoredPriceFields(db.openRecordset("SELECT * FROM tblPoductPrice WHERE ProductID = ?",
                                                         {dao::Value(CurrProdID)}, dao::RecordsetType::Snapshot));
        ShownPrice.take(ItemPriceFields(typed, unit), PriceRead);
    }
    return saved;
}

// Records what the boxes show next to what the database held, so that a save can tell the author's
// changes from values merely displayed. It has to run after readStoredItem and after the boxes are
// filled; earlier, it would pair this item's row with the previous item's texts.
void frmProductAddEdit::rememberShownItem()
{
    const auto text = [](const QLineEdit* box) { return box->text().toStdString(); };
    ShownProduct.take(ProductRowFields(text(txtProductID), text(txtShort), StoredKind(TypeSel),
                                       lblDbName->text().toStdString(), text(txtX), text(txtY), text(txtZ),
                                       categories::CurrentRange().CurrentRangeID),
                      ProductRead);
    ShownLong.take({{"LongDescription", text(txtLong)}}, LongRead);
    std::optional<std::int32_t> unit;
    if (!Lst_Units->currentText().isEmpty())
        unit = core::itemData(*Lst_Units, Lst_Units->currentIndex());
    ShownPrice.take(ItemPriceFields(text(txtPrice), unit), PriceRead);
    rememberShownMaterial();
}

// Reads the stored product, description and price rows of CurrProdID, which therefore has to be
// set first. Snapshots are enough, as nothing is written through them.
void frmProductAddEdit::readStoredItem(dao::Database& db)
{
    const std::vector<dao::Value> id{dao::Value(CurrProdID)};
    ProductRead = StoredProductFields(
        db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", id, dao::RecordsetType::Snapshot));
    LongRead = StoredLongFields(
        db.openRecordset("SELECT * FROM tblLongDescription WHERE ProductID = ?", id, dao::RecordsetType::Snapshot));
    PriceRead = StoredPriceFields(
        db.openRecordset("SELECT * FROM tblPoductPrice WHERE ProductID = ?", id, dao::RecordsetType::Snapshot));
}

// Drops both halves of the comparison, the stored fields and the shown ones. Otherwise an item
// could be compared with values remembered from a different one.
void frmProductAddEdit::forgetShownItem()
{
    for (core::ShownRow::Fields* stored : {&ProductRead, &LongRead, &PriceRead})
        stored->clear();
    for (core::ShownRow* row :
         {&ShownProduct, &ShownLong, &ShownPrice, &ShownMaterial, &ShownMaterialPart, &ShownColour, &ShownMatKind})
        row->forget();
}

// Only a missing unit counts as a refusal and shows the message. An item with no price of its own
// returns true, so the rest of a save can go on.
bool frmProductAddEdit::SaveItemPrice(dao::Database& db)
{
    if (storeItemPrice(db) != ItemPriceSave::NeedsUnits)
        return true;
    refusePriceWithoutUnits();
    return false;
}

void frmProductAddEdit::DeleteItemPrice(dao::Database& db)
{
    if (!lblDbName->text().isEmpty())
        items::DeleteItemPrice(db, CurrProdID);
}

void frmProductAddEdit::cmdEditDate_Click()
{
    // The dates dialog works on the current item; a new item has none yet.
    if (NewRec)
        return;
    // Set before the dialog opens, because closing it activates this window again. With entry
    // still 0 that would reload the editor and lose the edit in progress.
    entry = 3;
    categories::FrmDates& dates = core::Form<categories::FrmDates>();
    dates.ForItem = true;
    dates.ShowModal(this);
    // The colour of an item's own date is set first. ShowInheritedDates paints over it if the
    // dates were deleted, or if no row exists and the category has dates.
    paint(*lblDate, WindowBackColour);
    try {
        dao::Database& db = core::catDb();
        if (!dates.DelFl) {
            dao::Recordset rs = db.openRecordset("SELECT * FROM tblProductDates WHERE ProductID = ?",
                                                 {dao::Value(core::appState().CurrentItem.ItemProductID)});
            if (!rs.eof()) {
                lblDate->setText(QString::fromStdString(core::GetDateRangeText(rs)));
                return;
            }
        }
        ShowInheritedDates(db, categories::CurrentRange().CurrentRangeID);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void frmProductAddEdit::cmdEditCopyright_Click()
{
    // The copyright dialog works on the current item; a new item has none yet.
    if (NewRec)
        return;
    // No branch of SetUpItemEditor answers to 99, so the activation after the dialog leaves the
    // edit in progress alone.
    entry = 99;
    // The dialog object is kept between uses and may still hold the settings of an earlier call,
    // so its target fields are set again before it is shown.
    categories::FrmCopyRight& dialog = core::Form<categories::FrmCopyRight>();
    dialog.RangeID = categories::CurrentRange().CurrentRangeID;
    dialog.ProductID = core::appState().CurrentItem.ItemProductID;
    dialog.ForRange = false;
    dialog.theDb = core::catDb();
    dialog.ShowModal(this);
    try {
        ShowItemCopyright(core::catDb());
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

}  // namespace orv::items
