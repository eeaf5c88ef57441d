/*
 * Builds the Utilities window and runs its panels: the catalogue's dictionary, image settings,
 * currency and price units, and in-house tools. Form_Activate reloads the shown values and sets
 * UtilDb, which the pricing and image code then uses. Most database work runs inside guarded, and
 * after a change the lists are filled again from the database. Word lists come in pairs, a visible
 * one and a hidden one, matched by row. While code fills a list, filling_ keeps the selection
 * handlers quiet; EscapeGroup and KeyPreview tell which edit Escape undoes.
 */
#include "authoring/settings/frmutilities.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>

#include "authoring/base/textchecks.h"
#include "authoring/cad/cadutilities.h"
#include "authoring/core/activation.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksave.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/numbertext.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/windowkit.h"
#include "authoring/keywords/dictionary.h"
#include "authoring/keywords/keywordlists.h"
#include "authoring/keywords/keywordlistsui.h"
#include "authoring/keywords/keywordusequery.h"
#include "authoring/keywords/renumber.h"
#include "authoring/keywords/wordgroups.h"
#include "authoring/keywords/wordupkeep.h"
#include "authoring/settings/dbupdatepass.h"
#include "authoring/settings/imagesizes.h"
#include "authoring/settings/priceunits.h"
#include "authoring/schema/params.h"
#include "authoring/core/imageparams.h"
#include "authoring/base/fieldvalues.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::utilities {

namespace {

using core::at;
using core::option;
using core::catDb;
namespace word = keywords::word;

// Applied by CheckTextLength when a word box finishes editing, that is on Return or when the focus
// leaves it.
constexpr int MaxWordLength = 50;
constexpr std::int32_t HelpKeywordUtils = 1100005000;
constexpr std::int32_t HelpSettings = 500000000;
constexpr int MaxCurrencyLength = 10;
constexpr int MaxUnitLength = 50;
// Binary 11111, the five lowest flag bits. cmdAddSynonym_Click passes it to FillWordLists as the
// mask of the words to list.
constexpr std::int32_t DescriptiveMask = 31;

// Holds the windows given to InstallWordUseWindows. The static is made on the first call and
// returned by reference, so the installer can replace it; while it is empty, walkWindows falls
// back to OwnWindowOnly.
std::unique_ptr<keywords::WordUseWindows>& installedWindows()
{
    static std::unique_ptr<keywords::WordUseWindows> windows;
    return windows;
}

// Without the program's windows the walk can only show and hide this one.
class OwnWindowOnly : public keywords::WordUseWindows {
public:
    // Keeps a plain reference, so the object must not outlive the window. walkWindows stores it in
    // ownWindows_, a member of that same window.
    explicit OwnWindowOnly(QWidget& self) : self_(self) {}
    // Raising and activating as well as showing brings the window to the front when the walk
    // returns to it. A request for another window is ignored.
    void showWindow(keywords::WordUseWindow w) override
    {
        if (w == keywords::WordUseWindow::Utilities) {
            self_.show();
            self_.raise();
            self_.activateWindow();
        }
    }
    void hideWindow(keywords::WordUseWindow w) override
    {
        if (w == keywords::WordUseWindow::Utilities)
            self_.hide();
    }
    // This and the set-up calls below do nothing, because the windows they would prepare are not
    // available to this class. The walk can still make the calls without testing for them.
    void SetRangesForRangeKeywords(std::int32_t) override {}
    void SetRangesForRangeCompKeywords(std::int32_t, std::int32_t) override {}
    void SetRangesForProduct(std::int32_t) override {}
    void SetRangesForMaterialsKwds(std::int32_t) override {}
    void SetDefaultRangeForMatKeywords() override {}
    void SetUpForProductKwds(std::int32_t) override {}
    void SetUpForPCSkwds(std::int32_t, std::int32_t) override {}
    void SetUpCompKwd(std::int32_t) override {}
    void SetUpMatKwd(std::int32_t) override {}

private:
    QWidget& self_;
};

// The caption is empty, so the tip is the one place where words can explain the picture. The icon
// comes from the parent's style and follows the platform's look.
QPushButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture,
                           const char* tip = nullptr)
{
    QPushButton* b = core::button(parent, name, "", tip);
    b->setIcon(parent->style()->standardIcon(picture));
    return b;
}

// The row must exist: item() returns null outside the list and is used here unchecked. Callers
// test the row first or loop up to count().
std::int32_t dataAt(const QListWidget& list, int row)
{
    return list.item(row)->data(Qt::UserRole).toInt();
}

// The list takes ownership of the new item and deletes it on clear(). In a list with sorting on,
// the item goes to its sorted place rather than the end.
void addEntry(QListWidget& list, const std::string& text, std::int32_t data)
{
    auto* item = new QListWidgetItem(core::qs(text));
    item->setData(Qt::UserRole, data);
    list.addItem(item);
}

void addEntries(QListWidget& list, const core::ListEntries& entries)
{
    for (const core::ListEntry& e : entries)
        addEntry(list, e.text, e.itemData);
}

int selectedCount(const QListWidget& list)
{
    return static_cast<int>(list.selectedItems().size());
}

// Gives -1 when nothing is selected. Callers must test for that before they pass the row to dataAt
// or item().
int firstSelected(const QListWidget& list)
{
    for (int r = 0; r < list.count(); ++r)
        if (list.item(r)->isSelected())
            return r;
    return -1;
}

// Clears every option of a set, as a window may (an exclusive set keeps
// one checked otherwise).
void clearOptions(std::initializer_list<QRadioButton*> options)
{
    // Auto-exclusion is switched off for the moment of unchecking and then restored, so the set
    // works as one again. Unchecking also emits toggled, but with false, which the option handlers
    // skip.
    for (QRadioButton* o : options) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}

// Runs a handler, reporting a database failure once, at the edge; false
// after a failure.
template <class F>
bool guarded(F&& f)
{
    // Work done before the exception stays done, so callers put the steps that depend on success
    // inside f or test the result. An exception not derived from std::exception passes through.
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        core::reportError(e);
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Building

FrmUtilities::FrmUtilities(QWidget* parent) : QWidget(parent)
{
    // The panels are built first, then the window's own signals are connected, and Form_Load comes
    // last because it hides panels and removes tabs that must already exist. Values from the
    // database are not loaded here but in Form_Activate.
    setObjectName("frm_Utilities");
    setWindowTitle(QStringLiteral("Utilities"));

    // The bar above the tab strip.
    QWidget* bar = at(core::panel(this, "picBar"), 60, 0, 7080, 420);
    cmdExit = at(pictureButton(bar, "cmdExit", QStyle::SP_ArrowBack, "back to categories"), 60, 15, 600, 375);
    cmdHelpSettings = at(pictureButton(bar, "cmdHelpSettings", QStyle::SP_DialogHelpButton), 720, 15, 600, 375);

    TabStrip1 = core::named(new QTabBar(this), "TabStrip1");
    for (const char* caption :
         {"Dictionary Maintainance", "Jpeg Settings", "Currency | Units", "CAD Check", "Cad Menus", "In house Utils"})
        TabStrip1->addTab(QString::fromUtf8(caption));
    at(TabStrip1, 60, 420, 7080, 375);

    grpDictionary = at(core::group(this, "grpDictionary"), 60, 795, 7080, 5520);
    tabDictTypes = at(core::named(new QTabBar(grpDictionary), "tabDictTypes"), 60, 15, 6960, 375);
    for (const char* caption : {"Descriptive", "Other Words", "Word Groupings"})
        tabDictTypes->addTab(QString::fromUtf8(caption));
    buildDescriptive();
    buildOtherWords();
    buildWordGroups();
    buildJpeg();
    buildPricing();
    buildFileChecks();
    buildInHouse();

    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(cmdHelpSettings, &QPushButton::clicked, this, [this] { cmdHelpSettings_Click(); });
    // Connected after the tabs were added, since a QTabBar emits currentChanged when its first tab
    // arrives, and TabStrip1_Click would then run before the panels exist.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
    connect(tabDictTypes, &QTabBar::currentChanged, this, [this] { tabDictTypes_Click(); });
    // Installed on the application, so eventFilter sees the events of other windows' objects too.
    // That is why it compares the watched object before it acts.
    QCoreApplication::instance()->installEventFilter(this);

    activation_ = new core::ActivationTracker(*this, [this] { Form_Activate(); });
    Form_Load();
}

// Lays out the size and compression boxes from two tables and then ties them to the ImageBoxes
// table. The object names given here are the link between the two, so a box renamed here must be
// renamed in that table as well.
void FrmUtilities::buildJpeg()
{
    grpJpeg = at(core::group(this, "grpJpeg"), 60, 870, 7080, 5445);
    grpImageSizes = at(core::group(grpJpeg, "grpImageSizes"), 120, 120, 6840, 3420);
    QWidget* g = grpImageSizes;
    at(core::label(g, "lblSizeX", "X"), 2640, 240, 780, 255);
    at(core::label(g, "lblSizeY", "Y"), 3540, 240, 780, 255);
    struct Row {
        const char* label;
        const char* caption;
        QLineEdit** x;
        const char* xName;
        QLineEdit** y;
        const char* yName;
        const char* note;
    };
    // The rows hold the addresses of the member pointers, which lets the loop below create a box
    // and store it in its member in one step.
    const Row rows[] = {
        {"lblSmall", "Thumbnail image", &txtSmallX, "txtSmallX", &txtSmallY, "txtSmallY", "max 90 pixels X or Y default"},
        {"lblLarge", "Large image", &txtLargeX, "txtLargeX", &txtLargeY, "txtLargeY", "max 480 pixels X or Y default"},
        {"lblMatThumb", "component Material Thumbnail", &txtCompMatThumbX, "txtCompMatThumbX", &txtCompMatThumbY,
         "txtCompMatThumbY", "max 60 pixels X or Y default"},
        {"lblExtraLarge", "Extra large image", &txtExtraLargeX, "txtExtraLargeX", &txtExtraLargeY, "txtExtraLargeY",
         "Maximum size if orignal image is larger. 0 Always use original"},
    };
    // The rows stand 600 apart, at 540, 1140, 1740 and 2340. The loop leaves top at 2940, where
    // the Update and Cancel buttons are then placed.
    int top = 540;
    for (const Row& r : rows) {
        at(core::label(g, r.label, r.caption), 120, top, 2460, 285);
        *r.x = at(core::box(g, r.xName), 2640, top, 780, 315);
        *r.y = at(core::box(g, r.yName), 3540, top, 780, 315);
        const std::string noteName = std::string(r.label) + "Note";
        QLabel* note = at(core::label(g, noteName.c_str(), r.note), 4440, top, 2280, 570);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        top += 600;
    }
    cmdSetImageSizes = at(pictureButton(g, "cmdSetImageSizes", QStyle::SP_DialogApplyButton, "Update"), 4440,
                          top, 900, 375);
    cmdCancelImageSize = at(pictureButton(g, "cmdCancelImageSize", QStyle::SP_DialogCancelButton,
                                          "Cancel Description Changes"),
                            5460, top, 900, 375);

    grpCompression = at(core::group(grpJpeg, "grpCompression"), 120, 3600, 6840, 1770);
    QWidget* c = grpCompression;
    const std::pair<const char*, QLineEdit**> compressions[] = {
        {"Thumbnail image compression", &txtSmallCompression},
        {"Large image compression", &txtLargeCompression},
        {"Extra large image compression", &txtExtraLargeCompression},
        {"Component material thumbnail", &txtMatThumbnailCompression},
    };
    // Runs parallel to compressions: entry i names the box whose member pointer is in
    // compressions[i]. Both must keep the same order.
    static constexpr const char* names[] = {"txtSmallCompression", "txtLargeCompression", "txtExtraLargeCompression",
                                            "txtMatThumbnailCompression"};
    top = 240;
    for (std::size_t i = 0; i < 4; ++i) {
        // Adding 3 skips the "txt" of the box name, so "txtSmallCompression" gives the label
        // "lblSmallCompression".
        const std::string labelName = std::string("lbl") + (names[i] + 3);
        at(core::label(c, labelName.c_str(), compressions[i].first), 120, top, 3000, 285);
        *compressions[i].second =
            at(core::box(c, names[i], "enter required compression 100% maximum -> lowest quality"), 3240, top, 780,
               315);
        top += 375;
    }
    cmdSetCompression = at(pictureButton(c, "cmdSetCompression", QStyle::SP_DialogApplyButton, "Update"), 4440, 240,
                           900, 375);
    cmdCancelCompression = at(pictureButton(c, "cmdCancelCompression", QStyle::SP_DialogCancelButton,
                                            "Cancel Description Changes"),
                              5460, 240, 900, 375);

    // Finds the boxes by object name and keeps them in the order of ImageBoxes, so the same index
    // serves for the box and for its setting. The size boxes take the first ImageSizeBoxCount
    // places and the compression boxes the rest; the loops of the Set handlers depend on that
    // split.
    for (std::size_t i = 0; i < ImageBoxes.size(); ++i) {
        QLineEdit* b = findChild<QLineEdit*>(QLatin1String(ImageBoxes[i].box));
        Q_ASSERT(b != nullptr);
        imageBoxes_[i] = b;
        connect(b, &QLineEdit::textChanged, this, [this, b] { imageBox_Change(*b); });
    }
    connect(cmdSetImageSizes, &QPushButton::clicked, this, [this] { cmdSetImageSizes_Click(); });
    connect(cmdCancelImageSize, &QPushButton::clicked, this, [this] { cmdCancelImageSize_Click(); });
    connect(cmdSetCompression, &QPushButton::clicked, this, [this] { cmdSetCompression_Click(); });
    connect(cmdCancelCompression, &QPushButton::clicked, this, [this] { cmdCancelCompression_Click(); });
}

// Builds the currency box and the price unit editor. Their handlers read UtilDb, which
// Form_Activate sets, so building them needs no database.
void FrmUtilities::buildPricing()
{
    grpPriceing = at(core::group(this, "grpPriceing"), 60, 870, 7080, 5445);
    grp0UtilCurrency = at(core::group(grpPriceing, "grp0UtilCurrency", "Currency"), 120, 120, 6840, 960);
    txtCurrency = at(core::box(grp0UtilCurrency, "txtCurrency", "enter currency for catalogue"), 120, 390, 1500, 315);
    txtCurrency->setAlignment(Qt::AlignCenter);
    cmdUpCurrency = at(pictureButton(grp0UtilCurrency, "cmdUpCurrency", QStyle::SP_DialogApplyButton, "update record"),
                       1740, 360, 900, 375);
    cmdCancelCurrency = at(pictureButton(grp0UtilCurrency, "cmdCancelCurrency", QStyle::SP_DialogCancelButton,
                                         "cancel changes"),
                           2760, 360, 900, 375);

    grp0UtilCatCurrUnit = at(core::group(grpPriceing, "grp0UtilCatCurrUnit", "Pricing Units"), 120, 1200, 6840, 4140);
    QWidget* g = grp0UtilCatCurrUnit;
    lstUnits = at(core::list(g, "lstUnits", "list of available units of items"), 120, 360, 3600, 3660);
    txtUnit = at(core::box(g, "txtUnit", "enter new units phrase eg:- /hectare"), 3840, 360, 2880, 315);
    cmdNew = at(core::button(g, "cmdNew", "New", "add new units"), 3840, 810, 1380, 375);
    cmdEditUnits = at(core::button(g, "cmdEditUnits", "Edit", "edit selected unit"), 5340, 810, 1380, 375);
    cmdDelete = at(core::button(g, "cmdDelete", "Delete", "delete selected units"), 3840, 1260, 1380, 375);
    Update = at(core::button(g, "Update", "Update", "update record"), 3840, 1710, 1380, 375);
    cmdCancelUnits = at(core::button(g, "cmdCancelUnits", "Cancel", "cancel changes"), 5340, 1710, 1380, 375);

    connect(txtCurrency, &QLineEdit::textChanged, this, [this] { txtCurrency_Change(); });
    // Return calls the handler directly, whether or not the Update button is enabled, so
    // cmdUpCurrency_Click checks the text itself.
    connect(txtCurrency, &QLineEdit::returnPressed, this, [this] { cmdUpCurrency_Click(); });
    connect(cmdUpCurrency, &QPushButton::clicked, this, [this] { cmdUpCurrency_Click(); });
    connect(cmdCancelCurrency, &QPushButton::clicked, this, [this] { cmdCancelCurrency_Click(); });
    // FillUnitsList clears and refills the list with filling_ set; without this test the change of
    // selection would run lstUnits_Click in the middle of a fill.
    connect(lstUnits, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_)
            lstUnits_Click();
    });
    // Typing is what enables Update. Code that sets or clears txtUnit blocks its signals first, so
    // showing a unit does not count as an edit.
    connect(txtUnit, &QLineEdit::textChanged, this, [this] { Update->setEnabled(true); });
    connect(txtUnit, &QLineEdit::returnPressed, this, [this] { Update_Click(); });
    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdEditUnits, &QPushButton::clicked, this, [this] { cmdEditUnits_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(Update, &QPushButton::clicked, this, [this] { Update_Click(); });
    connect(cmdCancelUnits, &QPushButton::clicked, this, [this] { cmdCancelUnits_Click(); });
}

// Builds the panel of in-house tools. Form_Load removes its tab from the strip, but ShowTab(6) can
// still show the panel.
void FrmUtilities::buildInHouse()
{
    grpInHouse = at(core::group(this, "grpInHouse"), 60, 870, 7080, 5445);
    grpDbUpdate = at(core::group(grpInHouse, "grpDbUpdate"), 120, 120, 3300, 1200);
    cmdDbUpdate = at(core::button(grpDbUpdate, "cmdDbUpdate", "Update Tables For All DataBases"), 120, 240, 3060, 495);
    lblDbUpName = at(core::label(grpDbUpdate, "lblDbUpName"), 120, 780, 3060, 315);

    grpBuildPellworth = at(core::group(grpInHouse, "grpBuildPellworth"), 3540, 120, 3420, 570);
    cmdButtter = at(core::button(grpBuildPellworth, "cmdButtter", "List QRV Names"), 120, 120, 1620, 375);
    lblList = at(core::label(grpBuildPellworth, "lblList"), 1860, 165, 1440, 255);
    GrpSetUpForRelease = at(core::group(grpInHouse, "GrpSetUpForRelease"), 3540, 750, 3420, 570);
    cmdSetUpFiles = at(core::button(GrpSetUpForRelease, "cmdSetUpFiles", "Calls frmSetUpUtils"), 120, 120, 2160, 375);

    grp0DBCleanup = at(core::group(grpInHouse, "grp0DBCleanup"), 120, 1380, 6840, 1560);
    QWidget* c = grp0DBCleanup;
    cmdCkkSubRangePath = at(core::button(c, "cmdCkkSubRangePath", "Check Sub Range Paths"), 120, 180, 2130, 375);
    cmdCheckProductCounts = at(core::button(c, "cmdCheckProductCounts", "Check Product Counts"), 2340, 180, 2130, 375);
    cmdCheckRangeStructures =
        at(core::button(c, "cmdCheckRangeStructures", "Check Range Structures"), 4560, 180, 2160, 375);
    cmdDelProdStyles = at(core::button(c, "cmdDelProdStyles", "Delete Product Style Words not linked to a product"),
                          120, 630, 4860, 375);
    cmdRenumCheck = at(core::button(c, "cmdRenumCheck", "Do Check and Renumber", "Recover from duplicate item dbnames"),
                       120, 1080, 2130, 375);
    lblDone = at(core::label(c, "lblDone"), 2340, 1125, 4380, 285);

    grpBuildDrummet = at(core::group(grpInHouse, "grpBuildDrummet"), 120, 3000, 6840, 2340);
    QWidget* g = grpBuildDrummet;
    cmbPublishSet = at(core::named(new QComboBox(g), "cmbPublishSet"), 120, 180, 2340, 315);
    Drive1 = at(core::named(new QComboBox(g), "Drive1"), 120, 555, 2340, 315);
    Dir1 = at(core::list(g, "Dir1"), 120, 930, 2340, 1290);
    txtNewDir = at(core::box(g, "txtNewDir"), 2580, 210, 2160, 315);
    cmdCreateDir = at(core::button(g, "cmdCreateDir", "Create dir"), 4860, 180, 1860, 375);
    txtDrummetProduct = at(core::box(g, "txtDrummetProduct"), 2580, 660, 4140, 315);
    cmdDrummetCheck = at(core::button(g, "cmdDrummetCheck", "CheckFor Drummet"), 2580, 1080, 1800, 375);
    CdmDrummetKwds = at(core::button(g, "CdmDrummetKwds", "Write Kwds for drummet"), 4440, 1080, 2280, 375);
    cmdMemoWriteOut = at(core::button(g, "cmdMemoWriteOut", "Write out memos"), 2580, 1530, 1800, 375);
    cmdDrummetBuild = at(core::button(g, "cmdDrummetBuild", "Build For Drummet"), 4440, 1530, 2280, 375);
    // Filled before Drive1's signal is connected below, so choosing the first drive does not open
    // its root folder in Dir1.
    fillDrives();

    connect(cmdDbUpdate, &QPushButton::clicked, this, [this] { cmdDbUpdate_Click(); });
    connect(cmdDelProdStyles, &QPushButton::clicked, this, [this] { cmdDelProdStyles_Click(); });
    connect(cmdRenumCheck, &QPushButton::clicked, this, [this] { cmdRenumCheck_Click(); });
    connect(cmdCheckRangeStructures, &QPushButton::clicked, this, [this] { cmdCheckRangeStructures_Click(); });
    connect(cmdCheckProductCounts, &QPushButton::clicked, this, [this] { cmdCheckProductCounts_Click(); });
    connect(cmdCkkSubRangePath, &QPushButton::clicked, this, [this] { cmdCkkSubRangePath_Click(); });
    connect(cmdCreateDir, &QPushButton::clicked, this, [this] { cmdCreateDir_Click(); });
    connect(cmdButtter, &QPushButton::clicked, this, [this] { cmdButtter_Click(); });
    connect(cmdSetUpFiles, &QPushButton::clicked, this, [this] { cmdSetUpFiles_Click(); });
    connect(CdmDrummetKwds, &QPushButton::clicked, this, [this] { CdmDrummetKwds_Click(); });
    connect(cmdMemoWriteOut, &QPushButton::clicked, this, [this] { cmdMemoWriteOut_Click(); });
    connect(cmdDrummetCheck, &QPushButton::clicked, this, [this] { cmdDrummetCheck_Click(); });
    connect(cmdDrummetBuild, &QPushButton::clicked, this, [this] { cmdDrummetBuild_Click(); });
    connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
    // The full path is taken from the item's data because its text is just an indented name. It is
    // copied to a string before the call, since showFolder clears Dir1 and so deletes this item. A
    // folder that has gone makes setDir1Path throw.
    connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        guarded([&] { setDir1Path(item->data(Qt::UserRole).toString().toStdString()); });
    });
}

// Builds the page that lists words by type, with their synonyms, spelling, deletion and change of
// type. Checking a type option fills the lists through RefreshWordList, and picking a word fills
// the synonyms through lstword_Click.
void FrmUtilities::buildDescriptive()
{
    grpDescriptive = at(core::group(grpDictionary, "grpDescriptive"), 60, 390, 6960, 5100);
    QWidget* g = grpDescriptive;

    optAreaWords = at(option(g, "optAreaWords", "Context", "Show area words"), 120, 240, 1860, 285);
    optProdWords = at(option(g, "optProdWords", "Item (noun)", "Show item words"), 120, 555, 1860, 285);
    optCompWord = at(option(g, "optCompWord", "Component", "Show component words"), 120, 870, 1860, 285);
    OptStyleWords = at(option(g, "OptStyleWords", "Descriptive (adj)", "Show Style words"), 120, 1185, 1860, 285);
    optFinishWords = at(option(g, "optFinishWords", "Material Finish", "Show finish words"), 120, 1500, 1860, 285);

    cmdShowUse = at(core::button(g, "cmdShowUse", "Show Word Use"), 120, 1920, 1860, 375);
    cmdEdit = at(core::button(g, "cmdEdit", "Change Spelling"), 120, 2370, 1860, 375);
    // Update and Cancel lie in the space of cmdEdit and start hidden. cmdEdit_Click and
    // cmdCancel_Click swap them, so a visible cmdUpdate means that a spelling edit is open.
    cmdUpdate = at(pictureButton(g, "cmdUpdate", QStyle::SP_DialogApplyButton), 120, 2370, 900, 375);
    cmdCancel = at(pictureButton(g, "cmdCancel", QStyle::SP_DialogCancelButton), 1080, 2370, 900, 375);
    txtSpell = at(core::box(g, "txtSpell"), 120, 2820, 1860, 315);
    cmdDelWord = at(core::button(g, "cmdDelWord", "Delete word"), 120, 3210, 1860, 375);
    cmdHelpKeywordUtils = at(pictureButton(g, "cmdHelpKeywordUtils", QStyle::SP_DialogHelpButton), 120, 3720, 450, 375);
    cmdUpdate->hide();
    cmdCancel->hide();

    txtSearch = at(core::box(g, "txtSearch"), 2100, 240, 2040, 315);
    // Hidden partner of lstword with the same number of rows: row i holds the type name as text
    // and the word number as data, while lstword holds the word and its ID. Sorting one of them
    // alone would pair words with the wrong numbers.
    lstFlag = at(core::list(g, "lstFlag"), 2100, 600, 2040, 3960);
    lstFlag->hide();
    lstword = at(core::list(g, "lstword"), 2100, 600, 2040, 3960);

    lblSynonyms = at(core::label(g, "lblSynonyms", "Synonyms"), 4260, 240, 2460, 255);
    lstSynonyms = at(core::list(g, "lstSynonyms"), 4260, 510, 2460, 1140);
    txtSynonym = at(core::box(g, "txtSynonym"), 4260, 1710, 2460, 315);
    cmdAddSynonym = at(core::button(g, "cmdAddSynonym", "Add Synonym"), 4260, 2085, 2460, 375);

    grpFlagSwitch = at(core::group(g, "grpFlagSwitch"), 4260, 2520, 2460, 2040);
    // The index i is the target number that cmdSwitchGroup_Click passes to SwitchTargetAt and
    // SwitchWordType, so captions and tips must follow the order of those targets. Both tables
    // have five entries, and SwitchTargetCount must not exceed that.
    for (int i = 0; i < keywords::SwitchTargetCount; ++i) {
        static constexpr const char* captions[] = {"Context", "Item (Noun)", "Components", "Adjective(s)",
                                                   "Material Finish"};
        static constexpr const char* tips[] = {"Move to Group Area", "Move to Group Item", "Move to Group Component",
                                               "Move to Group Style", "Move to Group Finish"};
        const std::string name = "cmdSwitchGroup(" + std::to_string(i) + ")";
        cmdSwitchGroup[static_cast<std::size_t>(i)] =
            at(core::button(grpFlagSwitch, name.c_str(), captions[i], tips[i]), 120, 150 + i * 375, 2220, 360);
        connect(cmdSwitchGroup[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdSwitchGroup_Click(i); });
    }

    cmdLinkForce = at(core::button(g, "cmdLinkForce", "Use Selected Word for All Synonmys"), 2100, 4620, 4620, 375);

    for (QRadioButton* o : {optAreaWords, optProdWords, optCompWord, OptStyleWords, optFinishWords})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            // Changing the option emits toggled twice, once for the button going off and once for
            // the one going on. Reacting to the second alone fills the list once.
            if (on)
                guarded([this] { RefreshWordList(); });
        });
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { txtSearch_Change(); });
    // currentRowChanged also fires for arrow keys and for setCurrentRow, so a word found by
    // txtSearch_Change or SelectListEntryByData loads its synonyms just as a click does.
    connect(lstword, &QListWidget::currentRowChanged, this, [this] { lstword_Click(); });
    // The two lists scroll together, joined in both directions. This does not go round for ever,
    // because a scroll bar set to the value it already has emits nothing.
    connect(lstword->verticalScrollBar(), &QScrollBar::valueChanged, lstFlag->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(lstFlag->verticalScrollBar(), &QScrollBar::valueChanged, lstword->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(lstSynonyms, &QListWidget::itemSelectionChanged, this, [this] { lstSynonyms_Click(); });
    connect(txtSynonym, &QLineEdit::textChanged, this,
            [this](const QString& text) { cmdAddSynonym->setEnabled(!text.isEmpty()); });
    connect(cmdAddSynonym, &QPushButton::clicked, this, [this] { cmdAddSynonym_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdDelWord, &QPushButton::clicked, this, [this] { cmdDelWord_Click(); });
    connect(cmdShowUse, &QPushButton::clicked, this, [this] { cmdShowUse_Click(); });
    connect(cmdLinkForce, &QPushButton::clicked, this, [this] { cmdLinkForce_Click(); });
    connect(cmdHelpKeywordUtils, &QPushButton::clicked, this, [] { core::ShowHelpTopic(HelpKeywordUtils); });
    for (QLineEdit* b : {txtSpell, txtSynonym})
        connect(b, &QLineEdit::editingFinished, this, [b] { core::CheckTextLength(*b, MaxWordLength); });
}

// Builds the page for "And", "Or" and "Null" words: three lists, a box for a new word, and options
// that say which kind the new word is.
void FrmUtilities::buildOtherWords()
{
    grpOtherWords = at(core::group(grpDictionary, "grpOtherWords"), 60, 390, 6960, 5100);
    QWidget* g = grpOtherWords;
    at(core::label(g, "lblAndWords", "\"And\" Words"), 120, 240, 2100, 255);
    at(core::label(g, "lblOrWords", "\"Or\" Words"), 2370, 240, 2100, 255);
    at(core::label(g, "lblNullWords", "\"Null\" Words"), 4620, 240, 2100, 255);
    lstAndWords = at(core::list(g, "lstAndWords"), 120, 510, 2100, 2880);
    lstOrWords = at(core::list(g, "lstOrWords"), 2370, 510, 2100, 2880);
    lstNullWords = at(core::list(g, "lstNullWords"), 4620, 510, 2100, 2880);
    optAnd = at(option(g, "optAnd", "And Connective"), 120, 3540, 2100, 285);
    OptOr = at(option(g, "OptOr", "Or Connective"), 2370, 3540, 2100, 285);
    OptNull = at(option(g, "OptNull", "Null Word"), 4620, 3540, 2100, 285);
    txtNewWord = at(core::box(g, "txtNewWord", "Add Word Here"), 120, 4020, 4350, 315);
    cmdAddExtras = at(pictureButton(g, "cmdAddExtras", QStyle::SP_FileDialogNewFolder, "Add Word"), 4620, 3990,
                      975, 375);
    cmdDeleteExtra = at(pictureButton(g, "cmdDeleteExtra", QStyle::SP_TrashIcon, "Delete Word from Category"),
                        5745, 3990, 975, 375);

    // Keeps the selection in one of the three lists at a time: selecting in one clears the other
    // two. cmdDeleteExtra_Click relies on this when it looks for the list that has a selected
    // word.
    for (QListWidget* l : {lstAndWords, lstOrWords, lstNullWords})
        connect(l, &QListWidget::itemSelectionChanged, this, [this, l] {
            if (filling_ || l->selectedItems().isEmpty())
                return;
            // Clearing the other lists emits their own selection signals; with filling_ set those
            // calls return at once.
            const QScopedValueRollback<bool> filling(filling_, true);
            for (QListWidget* other : {lstAndWords, lstOrWords, lstNullWords})
                if (other != l)
                    other->clearSelection();
            cmdDeleteExtra->setEnabled(true);
        });
    connect(txtNewWord, &QLineEdit::textChanged, this,
            [this](const QString& text) { cmdAddExtras->setEnabled(!text.isEmpty()); });
    connect(txtNewWord, &QLineEdit::editingFinished, this, [this] { core::CheckTextLength(*txtNewWord, MaxWordLength); });
    connect(cmdAddExtras, &QPushButton::clicked, this, [this] { cmdAddExtras_Click(); });
    connect(cmdDeleteExtra, &QPushButton::clicked, this, [this] { cmdDeleteExtra_Click(); });
}

// Builds the page that gathers words into groups. Form_Load removes its tab, and
// tabDictTypes_Click shows this page for the tab text "Word Groupings" alone.
void FrmUtilities::buildWordGroups()
{
    grpWordGroups = at(core::group(grpDictionary, "grpWordGroups"), 60, 390, 6960, 5100);
    QWidget* g = grpWordGroups;
    optContext = at(option(g, "optContext", "Context Words"), 120, 240, 1860, 285);
    optProduct = at(option(g, "optProduct", "Item Words"), 120, 555, 1860, 285);
    optComponent = at(option(g, "optComponent", "Components"), 120, 870, 1860, 285);
    optStyle = at(option(g, "optStyle", "Adjective Words"), 120, 1185, 1860, 285);
    optFinish = at(option(g, "optFinish", "Finish Words"), 120, 1500, 1860, 285);
    at(core::label(g, "lblSuper", "SuperGroup"), 120, 1920, 1860, 255);
    cmbSuper = at(core::named(new QComboBox(g), "cmbSuper"), 120, 2190, 1860, 315);
    chkMakeKeyword = at(core::check(g, "chkMakeKeyword", "Make Words in group  Keyword"), 120, 4680, 3240, 285);
    chkUseNameAsKeyword = at(core::check(g, "chkUseNameAsKeyword", "Use Group Name as Keyword"), 3480, 4680, 3240, 285);

    txtGroupName = at(core::box(g, "txtGroupName"), 2100, 240, 2040, 315);
    cmdAddGroup = at(core::button(g, "cmdAddGroup", "Add Group"), 2100, 600, 2040, 375);
    LstGrpWords = at(core::list(g, "LstGrpWords"), 2100, 1035, 2040, 1680);
    // Sorted lists place entries themselves, so a row number says nothing about the order of
    // filling. Groups and their members are therefore identified by item data.
    LstGrpWords->setSortingEnabled(true);
    LstInGroup = at(core::list(g, "LstInGroup"), 2100, 2775, 2040, 1380);
    LstInGroup->setSortingEnabled(true);
    cmdDelFromGroup = at(core::button(g, "cmdDelFromGroup", "Remove Word"), 2100, 4215, 2040, 375);

    txtNewToDict = at(core::box(g, "txtNewToDict"), 4260, 240, 2460, 315);
    cmdAddDict = at(core::button(g, "cmdAddDict", "Add To Dict"), 4260, 600, 2460, 375);
    // Hidden partner of LstDictWords, as lstFlag is of lstword: cmdAddToGroup_Click reads the word
    // number from the same row here. Neither of this pair may be sorted, unlike the group lists
    // beside them.
    lstGrpFalgs = at(core::list(g, "lstGrpFalgs"), 4260, 1035, 2460, 3120);
    lstGrpFalgs->hide();
    LstDictWords = at(core::list(g, "LstDictWords"), 4260, 1035, 2460, 3120);
    cmdAddToGroup = at(core::button(g, "cmdAddToGroup", "AddWordToGroup"), 4260, 4215, 2460, 375);

    for (QRadioButton* o : {optContext, optProduct, optComponent, optStyle, optFinish})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                guarded([this] { optGroupType_Click(); });
        });
    connect(cmdAddGroup, &QPushButton::clicked, this, [this] { cmdAddGroup_Click(); });
    connect(LstGrpWords, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_)
            LstGrpWords_Click();
    });
    // Connected to clicked rather than toggled, so a flag is written when the author changes the
    // box and not when LstGrpWords_Click shows another group's flags.
    connect(chkMakeKeyword, &QCheckBox::clicked, this, [this] { chkMakeKeyword_Click(); });
    connect(chkUseNameAsKeyword, &QCheckBox::clicked, this, [this] { chkUseNameAsKeyword_Click(); });
    connect(cmdAddToGroup, &QPushButton::clicked, this, [this] { cmdAddToGroup_Click(); });
    connect(cmdDelFromGroup, &QPushButton::clicked, this, [this] { cmdDelFromGroup_Click(); });
    connect(cmdAddDict, &QPushButton::clicked, this, [this] { cmdAddDict_Click(); });
    for (QLineEdit* b : {txtGroupName, txtNewToDict})
        connect(b, &QLineEdit::editingFinished, this, [b] { core::CheckTextLength(*b, MaxWordLength); });
}

FrmUtilities::~FrmUtilities() = default;

// Sets the fixed size and the starting panels: the dictionary with its "Descriptive" page. It runs
// once, from the constructor, after the panels have been built.
void FrmUtilities::Form_Load()
{
    core::setFixedSizeTwips(*this, 7260, 6375);
    for (QWidget* panel : {grpMenus, grpFileChecks, grpOtherWords, grpInHouse, grpPriceing, grpJpeg})
        panel->hide();
    grpWordGroups->hide();
    grpDescriptive->show();
    grpDictionary->show();
    KeepOnActivate = false;
    // "In house Utils", "Cad Menus" and "CAD Check" are not offered, nor
    // "Word Groupings".
    const QSignalBlocker blockTabs(TabStrip1);
    // Removed from the highest index down, since removing a tab moves the later ones to the left.
    // Taking out 3 first would turn the old 4 into 3 and the wrong tabs would go.
    for (int index : {5, 4, 3})
        TabStrip1->removeTab(index);
    const QSignalBlocker blockTypes(tabDictTypes);
    // Pages are chosen by tab text in tabDictTypes_Click, so removing a tab here does not disturb
    // the others.
    tabDictTypes->removeTab(2);
}

// ---------------------------------------------------------------------------
// The window

bool FrmUtilities::eventFilter(QObject* watched, QEvent* event)
{
    // A loss of focus is handled and then let through by returning false, so the box itself still
    // gets the event and can finish its own work.
    if (core::isLostFocus(*event)) {
        for (QLineEdit* b : imageBoxes_)
            if (watched == b)
                imageBox_LostFocus(*b);
        if (watched == txtBaseName)
            cad::MenuBaseNameLostFocus(*this);
        // checkingBox_ stops a second check from starting if the first one moves the focus, for
        // instance through a message. The image boxes share the same flag.
        if (watched == txtUnit && !checkingBox_) {
            const QScopedValueRollback<bool> checking(checkingBox_, true);
            core::CheckTextLength(*txtUnit, MaxUnitLength);
        }
        return false;
    }
    // Keys are looked at just while KeyPreview is on, which the edit handlers switch on when there
    // is something to cancel. Otherwise Escape goes on to keyPressEvent and leaves the window.
    int key = KeyPreview ? core::previewedKey(*this, watched, *event) : 0;
    if (key == 0)
        return false;
    Form_KeyPress(key);
    // Form_KeyPress sets key to 0 when it has used it. Returning true then swallows the event; if
    // it went on, the Escape that cancelled an edit would close the window as well.
    return key == 0;
}

// KeyAscii works both ways: it brings in the key and is set to 0 when the key was used up. Keys
// other than Escape come back unchanged.
void FrmUtilities::Form_KeyPress(int& KeyAscii)
{
    if (KeyAscii != core::EscapeKey)
        return;
    // EscapeGroup is written by the handler of the latest edit: 1 for compression, 2 for image
    // sizes, 3 for currency, 4 for a new unit. Being one number, it names the last group edited
    // and not a list of them.
    switch (EscapeGroup) {
    case 1: cmdCancelCompression_Click(); break;
    case 2: cmdCancelImageSize_Click(); break;
    case 3: cmdCancelCurrency_Click(); break;
    case 4: cmdCancelUnits_Click(); break;
    default: break;
    }
    KeyAscii = 0;
    // With the preview off again, the next Escape is no longer taken here and leaves the window
    // through keyPressEvent.
    KeyPreview = false;
}

void FrmUtilities::keyPressEvent(QKeyEvent* event)
{
    // Escape with no edit to cancel leaves the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Leaving can still be stopped: cmdExit_Click returns with the window open when the
        // question about an open spelling edit is not settled.
        cmdExit_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmUtilities::closeEvent(QCloseEvent* event)
{
    // The program ending closes the window; the author's close is an Exit.
    if (core::globals().ProgramEnding) {
        QWidget::closeEvent(event);
        return;
    }
    // Ignoring the event keeps Qt from closing the window. cmdExit_Click then hides it, or leaves
    // it open when CheckSaveAll returns false.
    event->ignore();
    cmdExit_Click();
}

// CheckSaveAll gets three callbacks for the spelling edit: whether it is open, how to store it and
// how to drop it. The test is isHidden and not isVisible, because cmdUpdate also counts as not
// visible when its page or panel is hidden, and an open edit would then be missed.
void FrmUtilities::cmdExit_Click()
{
    // A word's spelling typed and not updated is asked about first.
    if (!core::CheckSaveAll({{"Keyword Edit", [this] { return !cmdUpdate->isHidden(); },
                              [this] { return UpdateSpelling(); }, [this] { cmdCancel_Click(); }}}))
        return;
    // Leaving ends the hand-over, so the next activation loads the window afresh instead of
    // keeping what was shown.
    KeepOnActivate = false;
    hide();
    core::ShowLoadedMainWindow();
}

void FrmUtilities::cmdHelpSettings_Click()
{
    core::ShowHelpTopic(HelpSettings);
}

// The pointer is kept, not owned, so the host must live for as long as it is set. Null goes back
// to the host that cmdDbUpdate_Click makes for itself.
void FrmUtilities::setDatabaseUpdateHost(DatabaseUpdateHost* host)
{
    host_ = host;
}

namespace {

std::function<void()>& installedReselect()
{
    static std::function<void()> reselect;
    return reselect;
}

}  // namespace

// cmdDbUpdate_Click hands the function over once, when it makes its own host. Install it before
// the first update pass of a window.
void FrmUtilities::InstallCatalogueReselect(std::function<void()> reselect)
{
    installedReselect() = std::move(reselect);
}

void FrmUtilities::showUpdateStatus(const std::string& text)
{
    lblDbUpName->setText(QString::fromStdString(text));
    // The pass runs in the thread that also draws the window, so the label is painted at once
    // instead of waiting for the event loop.
    lblDbUpName->repaint();
    // Lets the window stay alive during the pass but holds back clicks and keys, so no other
    // handler starts halfway through it. The held input is delivered later.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FrmUtilities::cmdDbUpdate_Click()
{
    DatabaseUpdateHost* host = host_;
    // A host set from outside comes first. Without one, the window makes its own on the first run
    // and keeps it in ownHost_ for later runs.
    if (!host) {
        if (!ownHost_)
            ownHost_ = std::make_unique<AppStateUpdateHost>(installedReselect());
        host = ownHost_.get();
    }
    cmdDbUpdate->setEnabled(false);
    DatabaseUpdatePass(*host, [this](const std::string& text) { showUpdateStatus(text); }).run();
    cmdDbUpdate->setEnabled(true);
}

// Brings the window to a fresh state: first tab, stored image settings, no word type chosen, units
// and currency read again, and the edit buttons off. With KeepOnActivate set by startWordUse,
// nothing is touched, so the author finds the word that was being looked up.
void FrmUtilities::Form_Activate()
{
    // Back from a hand-over: as it was left. The flag stays until the
    // author leaves the window, as the window may be activated more than
    // once on its way back.
    if (KeepOnActivate)
        return;
    setWindowTitle(core::qs(core::appState().CurrentCatalogue.CatName));
    {
        // The signal is blocked and TabStrip1_Click is called by hand below. Left to the signal,
        // the handler would not run when the first tab is already current, and would run twice
        // when it is not.
        const QSignalBlocker block(TabStrip1);
        TabStrip1->setCurrentIndex(0);
    }
    TabStrip1_Click();
    {
        const QSignalBlocker block(tabDictTypes);
        tabDictTypes->setCurrentIndex(0);
    }
    fillImageBoxes(true, true);
    // Disabled after the boxes are filled, because the values just shown are the stored ones and
    // there is nothing to update or cancel.
    for (QPushButton* b : {cmdSetCompression, cmdCancelCompression, cmdSetImageSizes, cmdCancelImageSize})
        b->setEnabled(false);
    // With no option checked, shownType gives 0 and the word lists stay empty until the author
    // picks a type.
    clearOptions({optAreaWords, optProdWords, optCompWord, OptStyleWords, optFinishWords});
    {
        // Clearing a list changes its current row; filling_ keeps lstword_Click and
        // lstSynonyms_Click from reacting to that.
        const QScopedValueRollback<bool> filling(filling_, true);
        lstword->clear();
        lstFlag->clear();
        lstSynonyms->clear();
    }
    // Must come before FillUnitsList and cmdCancelCurrency_Click, which read through UtilDb.
    // Storing images, units and currency uses the same database later.
    UtilDb = catDb();
    guarded([this] { FillUnitsList(); });
    cmdNew->setEnabled(true);
    txtUnit->setEnabled(false);
    cmdCancelUnits->setEnabled(false);
    // Cancelling is also the way to load: it reads the stored symbol, shows it and turns both
    // currency buttons off.
    guarded([this] { cmdCancelCurrency_Click(); });
    txtMapPath->setText(core::qs(core::globals().CadMapDir));
    cmdAddSynonym->setEnabled(false);
    cmdLinkForce->setEnabled(false);
    DisableDescriptiveButtons();
}

void FrmUtilities::TabStrip1_Click()
{
    ShowTab(TabStrip1->currentIndex() + 1);
}

// Takes the panel number counted from 1, while the tab bar counts from 0. It works for callers in
// code as well as for clicks, so it moves the tab strip too when the strip shows something else.
void FrmUtilities::ShowTab(int index)
{
    // After Form_Load the strip has three tabs while there are still six panels. ShowTab(6)
    // therefore shows the in-house panel and leaves the strip as it is.
    if (index <= TabStrip1->count() && TabStrip1->currentIndex() != index - 1) {
        const QSignalBlocker block(TabStrip1);
        TabStrip1->setCurrentIndex(index - 1);
    }
    // Listed in the order of the tabs as first added, so panel i belongs to index i + 1. The
    // switch below uses the same numbers.
    QWidget* const panels[] = {grpDictionary, grpJpeg, grpPriceing, grpFileChecks, grpMenus, grpInHouse};
    for (int i = 0; i < 6; ++i)
        panels[i]->setVisible(i + 1 == index);
    switch (index) {
    case 1:
        // The renumbering runs before word lists are shown again. If it fails, the error is
        // reported and the tab still opens.
        guarded([] { keywords::RenumberDictionary(catDb()); });
        {
            const QSignalBlocker block(tabDictTypes);
            tabDictTypes->setCurrentIndex(0);
        }
        tabDictTypes_Click();
        txtSearch->clear();
        {
            const QScopedValueRollback<bool> filling(filling_, true);
            lstSynonyms->clear();
        }
        txtSynonym->clear();
        txtSpell->clear();
        // Closes a spelling edit that was left open, so that the tab starts with Change Spelling
        // showing and not Update and Cancel.
        cmdCancel_Click();
        break;
    case 4: guarded([] { keywords::RenumberDictionary(catDb()); }); break;
    case 6:
        fillPublishSets();
        // The catalogue's folder is just the starting point. Once a folder has been shown,
        // dir1Path_ is set and a later visit to the tab keeps it.
        if (dir1Path_.empty()) {
            const std::string folder = core::catalogueDirectory();
            if (paths::isDirectory(folder))
                showFolder(folder);
        }
        break;
    default: break;
    }
}

void FrmUtilities::fillPublishSets()
{
    cmbPublishSet->clear();
    // The entry for all sets carries 0 as its data; the entries read below carry their PubSetId.
    // It is added before the query, so it is there even when the query fails.
    cmbPublishSet->addItem(QStringLiteral("*** ALL ***"), 0);
    cmbPublishSet->setCurrentIndex(0);
    // A catalogue without publishing sets may lack the table: the box keeps
    // what it has.
    try {
        for (dao::Recordset rs = catDb().openRecordset("SELECT * FROM tblPublishingSets ORDER by SetName",
                                                       dao::RecordsetType::Snapshot);
             !rs.eof(); rs.moveNext())
            cmbPublishSet->addItem(core::qs(core::textOf(rs, "SetName")), core::intOf(rs, "PubSetId"));
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------------------
// Drive and folder of the in-house panel

void FrmUtilities::fillDrives()
{
    // Blocked because clearing and refilling the box changes its current index, which would make
    // Drive1_Change open a drive nobody chose.
    const QSignalBlocker block(Drive1);
    Drive1->clear();
    // The text is lower case, such as "c:", while the data keeps the letter as mappedDrives gave
    // it. showFolder looks drives up by that data, so the two letters must agree in case.
    for (char letter : paths::mappedDrives())
        Drive1->addItem(QString(QChar(letter)).toLower() + QLatin1Char(':'), QChar(letter));
}

std::string FrmUtilities::Dir1Path() const
{
    return dir1Path_;
}

// Tests the folder before anything changes, so when it throws, Dir1 and dir1Path_ still show the
// previous folder.
void FrmUtilities::setDir1Path(const std::string& path)
{
    if (!paths::isDirectory(path))
        throw paths::PathError(paths::PathError::Kind::NotFound, "Path not found: " + path);
    showFolder(path);
}

void FrmUtilities::showFolder(const std::string& path)
{
    dir1Path_ = path;
    Dir1->clear();
    // The folder's chain from the drive's root, then its sub-folders.
    std::vector<std::string> chain;
    // Climbs until a folder is its own parent, which marks the root. The chain is gathered from
    // the folder upwards, so it is read backwards below.
    for (std::string p = path;; p = paths::parentPath(p)) {
        chain.push_back(p);
        if (paths::parentPath(p) == p)
            break;
    }
    int depth = 0;
    const auto add = [this](const std::string& text, const std::string& full, int indent) {
        auto* item = new QListWidgetItem(QString(indent * 2, QLatin1Char(' ')) + core::qs(text));
        item->setData(Qt::UserRole, core::qs(full));
        Dir1->addItem(item);
        return item;
    };
    for (auto it = chain.rbegin(); it != chain.rend(); ++it, ++depth) {
        // The root has no file name, so its full path is shown instead.
        const std::string name = paths::fileName(*it);
        QListWidgetItem* item = add(name.empty() ? *it : name, *it, depth);
        // The last entry of the reversed chain is the folder itself, and it becomes the current
        // line.
        if (it + 1 == chain.rend())
            Dir1->setCurrentItem(item);
    }
    // After the loop depth equals the length of the chain, which puts the sub-folders one step
    // further in than the folder that holds them.
    for (const std::string& sub : paths::listDirectory(path, "*", paths::Directories))
        add(sub, paths::join(path, sub), depth);
    // Makes the drive box follow the folder. The signal is blocked, since Drive1_Change would
    // otherwise replace the folder just shown with the root of its drive.
    if (Drive1->count() > 0) {
        const QSignalBlocker block(Drive1);
        const int at = Drive1->findData(QChar(paths::driveLetter(path)));
        if (at >= 0)
            Drive1->setCurrentIndex(at);
    }
}

void FrmUtilities::Drive1_Change()
{
    const QString letter = Drive1->currentData().toChar();
    const std::string root = letter.toStdString() + ":\\";
    // The drive is tested before the folder list changes, because a drive listed earlier may be
    // gone by now.
    if (!paths::isValidDrive(letter.isEmpty() ? '\0' : letter[0].toLatin1())) {
        ui::msgBox(core::fileErrorOf(paths::PathError(paths::PathError::Kind::InvalidDrive, root)).description);
        // Dir1 stays; the drive box follows it again.
        const QSignalBlocker block(Drive1);
        // With no folder shown yet, -1 leaves the drive box without a choice. Otherwise it returns
        // to the drive of the folder still in Dir1.
        const int at = dir1Path_.empty() ? -1 : Drive1->findData(QChar(paths::driveLetter(dir1Path_)));
        Drive1->setCurrentIndex(at);
        return;
    }
    showFolder(root);
}

void FrmUtilities::tabDictTypes_Click()
{
    // The pages go by caption and not by index, so the texts here must match those given to addTab
    // in the constructor.
    const QString tab = tabDictTypes->tabText(tabDictTypes->currentIndex());
    grpDescriptive->setVisible(tab == QLatin1String("Descriptive"));
    grpOtherWords->setVisible(tab == QLatin1String("Other Words"));
    grpWordGroups->setVisible(tab == QLatin1String("Word Groupings"));
    if (tab == QLatin1String("Other Words"))
        guarded([this] { fillOtherWords(); });
}

// ---------------------------------------------------------------------------
// Word lists

void FrmUtilities::FillWordLists(QListWidget& typeList, QListWidget& wordList, std::int32_t mask)
{
    // Fills a pair of lists row by row with the words that the dictionary gives for mask. Row i of
    // typeList gets the type name with WordNum as data, and row i of wordList the word with
    // WordID. FillSynonymList, the search and the group code depend on this pairing.
    const QScopedValueRollback<bool> filling(filling_, true);
    typeList.clear();
    wordList.clear();
    const core::Globals& g = core::globals();
    const std::vector<keywords::DictionaryRow> words = keywords::DictionaryWords(catDb(), mask);
    // The message is for a dictionary with no words whatever, tested with -1, which has every bit
    // set. A type that merely has no words gives two empty lists and no message.
    if (words.empty() && keywords::DictionaryWords(catDb(), -1).empty()) {
        ui::msgBox("No words in dictionary");
        return;
    }
    for (const keywords::DictionaryRow& w : words) {
        // The last type is the fallback and is not tested itself. The loop stops at the first flag
        // that matches, so a word whose flags fit types 1 and 3 is shown as type 1.
        std::size_t type = core::WordTypeCount - 1;
        for (std::size_t i = 0; i + 1 < core::WordTypeCount; ++i) {
            if ((g.WordTypeFlags[i] & w.Flags) != 0) {
                type = i;
                break;
            }
        }
        addEntry(typeList, g.WordTypeNames[type], w.WordNum);
        addEntry(wordList, w.KeyWord, w.WordID);
    }
}

// Synonyms are words that share one WordNum, so the list is made from the rows of the loaded pair
// with that number; no database is read, and words outside the loaded lists do not appear. It also
// records the number in SelectedWordNum, which AddSynonymWord uses later.
void FrmUtilities::FillSynonymList(QListWidget& synonyms, const QListWidget& typeList, const QListWidget& wordList,
                                   std::int32_t wordNum, std::int16_t& wordType)
{
    const QScopedValueRollback<bool> filling(filling_, true);
    synonyms.clear();
    SelectedWordNum = wordNum;
    bool first = true;
    const core::Globals& g = core::globals();
    for (int i = 0; i < typeList.count() && i < wordList.count(); ++i) {
        if (dataAt(typeList, i) != wordNum)
            continue;
        addEntry(synonyms, wordList.item(i)->text().toStdString(), dataAt(wordList, i));
        // The first row found decides wordType: its type name is looked up in WordTypeNames and
        // the flag at the same place is taken. A name that is not found gives 0, which
        // AddSynonymWord treats as no word selected.
        if (first) {
            first = false;
            const std::string name = typeList.item(i)->text().toStdString();
            wordType = 0;
            for (std::size_t j = 0; j < core::WordTypeCount; ++j) {
                if (g.WordTypeNames[j] == name) {
                    wordType = g.WordTypeFlags[j];
                    break;
                }
            }
        }
    }
}

// Returns true after the word was handed to AddKeyword, and then the box is empty. On false the
// text stays for the author to correct. A database failure leaves as an exception, so callers wrap
// the call in guarded.
bool FrmUtilities::AddSynonymWord(QLineEdit& box, std::int16_t wordType)
{
    if (box.text().isEmpty())
        return false;
    if (wordType == 0) {
        ui::msgBox("Select a word first");
        return false;
    }
    std::string text = core::str(&box);
    core::CleanText(text);
    // The cleaned text goes back to the box before it is stored, so the author sees the form of
    // the word that is used, even if storing fails.
    box.setText(core::qs(text));
    // SelectedWordNum comes from the last FillSynonymList, so the new word is added under the
    // number of the word chosen in the list.
    keywords::AddKeyword(catDb(), text, wordType, SelectedWordNum);
    box.clear();
    return true;
}

void FrmUtilities::SelectListEntryByData(QListWidget& list, std::int32_t value)
{
    for (int r = 0; r < list.count(); ++r) {
        if (dataAt(list, r) == value) {
            // Takes the first row with that data. In lstword this also runs lstword_Click, which
            // loads the synonyms and enables the buttons; if no row matches, the selection stays
            // as it was.
            list.setCurrentRow(r);
            list.scrollToItem(list.item(r), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

// Turns the checked option into its word type. 0 means that none is checked, as after
// Form_Activate, and RefreshWordList then leaves the lists alone.
std::int16_t FrmUtilities::shownType() const
{
    const std::pair<QRadioButton*, std::int16_t> options[] = {
        {optAreaWords, word::Area},        {optProdWords, word::Product},         {optCompWord, word::Component},
        {OptStyleWords, word::Style},      {optFinishWords, word::Appearance},
    };
    for (const auto& [o, type] : options)
        if (o->isChecked())
            return type;
    return 0;
}

// Call this after a change to the dictionary. The buttons go off first, because refilling drops
// the chosen word and they act on the current row.
void FrmUtilities::RefreshWordList()
{
    DisableDescriptiveButtons();
    if (const std::int16_t type = shownType(); type != 0)
        FillWordLists(*lstFlag, *lstword, type);
    {
        const QScopedValueRollback<bool> filling(filling_, true);
        lstSynonyms->clear();
    }
    // Sets the word-use walk to its ended state, the value that startWordUse and NextWordUse test
    // for, since the word it was about may have changed.
    keywords::WordUseTable() = -1;
}

void FrmUtilities::DisableDescriptiveButtons()
{
    for (QPushButton* b : {cmdShowUse, cmdDelWord, cmdEdit, cmdLinkForce})
        b->setEnabled(false);
    for (QPushButton* b : cmdSwitchGroup)
        b->setEnabled(false);
}

// Leaves cmdLinkForce out: it needs a chosen synonym as well as a word, and lstSynonyms_Click
// enables it.
void FrmUtilities::EnableDescriptiveButtons()
{
    for (QPushButton* b : {cmdShowUse, cmdDelWord, cmdEdit})
        b->setEnabled(true);
    for (QPushButton* b : cmdSwitchGroup)
        b->setEnabled(true);
}

void FrmUtilities::txtSearch_Change()
{
    const QString typed = txtSearch->text();
    if (typed.isEmpty())
        return;
    for (int i = 0; i < lstword->count(); ++i) {
        // Picks the first word that is equal to or after the typed text, ignoring case, which
        // finds the nearest word when the list is in alphabetical order. With Chair, Desk and
        // Table, "de" goes to Desk and "e" to Table; "z" finds nothing and the selection stays.
        if (QString::compare(lstword->item(i)->text(), typed, Qt::CaseInsensitive) >= 0) {
            lstword->setCurrentRow(i);
            lstword->scrollToItem(lstword->item(i), QAbstractItemView::PositionAtTop);
            if (i < lstFlag->count())
                lstFlag->scrollToItem(lstFlag->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void FrmUtilities::lstword_Click()
{
    if (filling_)
        return;
    cmdLinkForce->setEnabled(false);
    const int row = lstword->currentRow();
    // The current row is -1 when nothing is chosen. The second test guards the read of lstFlag,
    // which must have a row for this word.
    if (row < 0 || row >= lstFlag->count())
        return;
    // Besides listing the synonyms, this sets SelectedWordNum and SelectedWordType; the ID is set
    // on the next line. Adding a synonym and changing a spelling work from these three values.
    FillSynonymList(*lstSynonyms, *lstFlag, *lstword, dataAt(*lstFlag, row), SelectedWordType);
    SelectedWordID = dataAt(*lstword, row);
    keywords::WordUseTable() = -1;
    EnableDescriptiveButtons();
}

void FrmUtilities::lstSynonyms_Click()
{
    if (filling_)
        return;
    // Linking to one word makes sense just when there are others to link from, so a single entry
    // does not enable the button.
    if (!lstSynonyms->selectedItems().isEmpty() && lstSynonyms->count() > 1)
        cmdLinkForce->setEnabled(true);
}

void FrmUtilities::cmdAddSynonym_Click()
{
    if (!core::IsValidKeyword(core::str(txtSynonym)))
        return;
    guarded([this] {
        if (!AddSynonymWord(*txtSynonym, SelectedWordType))
            return;
        // Stays on show if no type option is checked. Otherwise RefreshWordList below replaces it
        // with the words of the chosen type.
        FillWordLists(*lstFlag, *lstword, DescriptiveMask);
        txtSearch->clear();
        {
            const QScopedValueRollback<bool> filling(filling_, true);
            lstSynonyms->clear();
        }
        txtSynonym->clear();
        RefreshWordList();
    });
}

// ---------------------------------------------------------------------------
// Spelling and delete

void FrmUtilities::cmdEdit_Click()
{
    // Opens the spelling edit by swapping three buttons for Update and Cancel. The word itself is
    // not touched until UpdateSpelling.
    for (QWidget* w : {cmdEdit, cmdDelWord, cmdShowUse})
        w->hide();
    if (QListWidgetItem* item = lstword->currentItem())
        txtSpell->setText(item->text());
    cmdUpdate->show();
    cmdCancel->show();
}

// Closes the spelling edit without storing. UpdateSpelling uses it after a success, and ShowTab
// and the exit question use it to drop an open edit.
void FrmUtilities::cmdCancel_Click()
{
    for (QWidget* w : {cmdEdit, cmdDelWord, cmdShowUse})
        w->show();
    cmdUpdate->hide();
    cmdCancel->hide();
    txtSpell->clear();
}

void FrmUtilities::cmdUpdate_Click()
{
    UpdateSpelling();
}

// Stores the typed spelling for the current row and returns true if that worked. cmdExit_Click
// passes it to CheckSaveAll as the way to save, so false has to mean that nothing was finished and
// the edit is still open.
bool FrmUtilities::UpdateSpelling()
{
    std::string text = core::str(txtSpell);
    core::CleanText(text);
    txtSpell->setText(core::qs(text));
    if (text.empty()) {
        ui::msgBox("Word Cannot be Zero Length String");
        return false;
    }
    if (!core::IsValidKeyword(text))
        return false;
    const int row = lstword->currentRow();
    if (row < 0 || row >= lstFlag->count())
        return false;
    // A failure leaves the edit open with the word typed.
    const bool stored = guarded([&] {
        // Both IDs are read from the lists before RefreshWordList clears them. The call gets the
        // WordID for the word and the WordNum from the same row of lstFlag.
        keywords::ChangeKeywordSpelling(catDb(), dataAt(*lstword, row), text, SelectedWordType,
                                        dataAt(*lstFlag, row));
        RefreshWordList();
        txtSearch->clear();
        {
            const QScopedValueRollback<bool> filling(filling_, true);
            lstSynonyms->clear();
        }
        txtSynonym->clear();
        // The refresh has dropped the selection and disabled the buttons. Choosing the word again
        // by its ID runs lstword_Click, which restores both, even if the new spelling moved it to
        // another row.
        SelectListEntryByData(*lstword, SelectedWordID);
    });
    if (stored)
        cmdCancel_Click();
    return stored;
}

void FrmUtilities::cmdDelWord_Click()
{
    const int row = lstword->currentRow();
    if (row < 0)
        return;
    const std::int32_t wordId = dataAt(*lstword, row);
    guarded([&] {
        // A word in use is not deleted. The author can go through the places that use it instead,
        // and the word remains until a later delete finds it unused.
        if (keywords::IsWordInUse(catDb(), wordId)) {
            if (ui::msgBox("WORD IN USE\r\nCheck and edit use of the word", ui::mb::YesNo) == ui::Answer::Yes)
                startWordUse(wordId);
            else
                keywords::WordUseTable() = -1;
            return;
        }
        keywords::DeleteWordByID(catDb(), wordId);
        RefreshWordList();
    });
}

// ---------------------------------------------------------------------------
// Type switch and links

void FrmUtilities::cmdSwitchGroup_Click(int index)
{
    // The type asked for comes from the button's index, the present one from the checked option.
    // If they are the same, there is nothing to change.
    const std::int16_t target = keywords::SwitchTargetAt(index).type;
    const std::int16_t shown = shownType();
    const int row = lstword->currentRow();
    if (shown == target || row < 0 || row >= lstFlag->count())
        return;
    guarded([&] {
        // Passes the word number and not the ID of one word. The list is refilled when
        // SwitchWordType returns true, since the word may no longer belong to the type on show.
        if (keywords::SwitchWordType(catDb(), dataAt(*lstFlag, row), shown, index))
            RefreshWordList();
    });
}

void FrmUtilities::cmdLinkForce_Click()
{
    const int chosen = lstSynonyms->currentRow();
    // Tests both, because a list can keep a current row after its selection has been cleared.
    if (chosen < 0 || lstSynonyms->selectedItems().isEmpty())
        return;
    std::vector<std::int32_t> others;
    // Collects the IDs of the whole list, so the chosen word's own ID is among them when it is
    // passed on.
    for (int r = 0; r < lstSynonyms->count(); ++r)
        others.push_back(dataAt(*lstSynonyms, r));
    guarded([&] { keywords::ForceLinksToWord(catDb(), dataAt(*lstSynonyms, chosen), others); });
}

void FrmUtilities::cmdDelProdStyles_Click()
{
    guarded([] { keywords::DeleteUnlinkedProductStyles(catDb()); });
}

namespace {

FrmUtilities::DuplicateNameRepair& duplicateNameRepair()
{
    static FrmUtilities::DuplicateNameRepair repair;
    return repair;
}

}  // namespace

void FrmUtilities::InstallDuplicateNameRepair(DuplicateNameRepair repair)
{
    duplicateNameRepair() = std::move(repair);
}

void FrmUtilities::cmdRenumCheck_Click()
{
    // An empty function would throw when called, so without an installed repair the button does
    // nothing.
    if (!duplicateNameRepair())
        return;
    guarded([] { duplicateNameRepair()(catDb(), core::catalogueDirectory()); });
}

// ---------------------------------------------------------------------------
// The word-use walk

void FrmUtilities::InstallWordUseWindows(std::unique_ptr<keywords::WordUseWindows> windows)
{
    installedWindows() = std::move(windows);
}

// The installed windows come first, so a walk can reach the program's other windows. The fallback
// is made once, on first need, and kept for the life of this window.
keywords::WordUseWindows& FrmUtilities::walkWindows()
{
    if (installedWindows())
        return *installedWindows();
    if (!ownWindows_)
        ownWindows_ = std::make_unique<OwnWindowOnly>(*this);
    return *ownWindows_;
}

void FrmUtilities::startWordUse(std::int32_t wordId)
{
    // Set before the walk starts, because the walk may hide and show this window, and
    // Form_Activate would otherwise clear the word list under it.
    KeepOnActivate = true;
    walkRunning_ = true;
    walk_.Start(catDb(), wordId, walkWindows());
    // -1 after Start means that the walk has already ended, so it is not marked as running.
    // SetUpForLinkTable and NextWordUse use the same test after their step.
    if (keywords::WordUseTable() == -1)
        walkRunning_ = false;
}

void FrmUtilities::cmdShowUse_Click()
{
    const int row = lstword->currentRow();
    if (row < 0)
        return;
    const std::int32_t wordId = dataAt(*lstword, row);
    guarded([&] {
        // Without this test a walk would start with nothing to visit. The author gets a message
        // instead.
        if (!keywords::IsWordInUse(catDb(), wordId)) {
            ui::msgBox("This word Not Directly referenced by any table as a keyord");
            return;
        }
        startWordUse(wordId);
    });
}

void FrmUtilities::SetUpForLinkTable()
{
    guarded([this] { walk_.SetUpForLinkTable(catDb(), walkWindows()); });
    if (keywords::WordUseTable() == -1)
        walkRunning_ = false;
}

// Moves the walk on to its next place of use. It needs the state that startWordUse gave walk_, so
// it belongs after a start.
void FrmUtilities::NextWordUse()
{
    guarded([this] { walk_.NextWordUse(catDb(), walkWindows()); });
    if (keywords::WordUseTable() == -1)
        walkRunning_ = false;
}

void FrmUtilities::DoCancelChecks()
{
    walk_.DoCancelChecks();
    walkRunning_ = false;
}

// ---------------------------------------------------------------------------
// Other Words

void FrmUtilities::fillOtherWords()
{
    {
        // Refilling changes the selections; with filling_ set, the handler that enables Delete
        // stays out of it. The numbers 1 and 2 select the "And" and "Or" words, as in the handlers
        // below.
        const QScopedValueRollback<bool> filling(filling_, true);
        keywords::FillKeywordList(*lstNullWords, word::Ignorable);
        keywords::ListWordsOfMeaning(*lstAndWords, 1);
        keywords::ListWordsOfMeaning(*lstOrWords, 2);
    }
    cmdAddExtras->setEnabled(false);
    cmdDeleteExtra->setEnabled(false);
    txtNewWord->clear();
    OptNull->setChecked(true);
}

void FrmUtilities::cmdAddExtras_Click()
{
    // Kept outside the guarded block so that a refusal and an exception from AddSpecialWord look
    // the same afterwards: false, and the typed word stays.
    bool added = false;
    guarded([&] {
        // "Null" is the choice when neither of the other two options is checked, which agrees with
        // the default that fillOtherWords sets.
        const keywords::SpecialWord kind = optAnd->isChecked() ? keywords::SpecialWord::And
                                           : OptOr->isChecked() ? keywords::SpecialWord::Or
                                                                : keywords::SpecialWord::Null;
        added = keywords::AddSpecialWord(catDb(), core::str(txtNewWord), kind);
        if (!added)
            return;
        const QScopedValueRollback<bool> filling(filling_, true);
        switch (kind) {
        case keywords::SpecialWord::And: keywords::ListWordsOfMeaning(*lstAndWords, 1); break;
        case keywords::SpecialWord::Or: keywords::ListWordsOfMeaning(*lstOrWords, 2); break;
        case keywords::SpecialWord::Null: keywords::FillKeywordList(*lstNullWords, word::Ignorable); break;
        }
    });
    // A refused word stays in the box.
    if (!added)
        return;
    cmdAddExtras->setEnabled(false);
    cmdDeleteExtra->setEnabled(false);
    txtNewWord->clear();
}

void FrmUtilities::cmdDeleteExtra_Click()
{
    guarded([this] {
        const QScopedValueRollback<bool> filling(filling_, true);
        // The three tests come in a fixed order, but just one list can match, as selecting in one
        // clears the others. The list that lost the word is then read again.
        if (selectedCount(*lstAndWords) == 1) {
            keywords::DeleteWordByID(catDb(), dataAt(*lstAndWords, firstSelected(*lstAndWords)));
            keywords::ListWordsOfMeaning(*lstAndWords, 1);
        } else if (selectedCount(*lstOrWords) == 1) {
            keywords::DeleteWordByID(catDb(), dataAt(*lstOrWords, firstSelected(*lstOrWords)));
            keywords::ListWordsOfMeaning(*lstOrWords, 2);
        } else if (selectedCount(*lstNullWords) == 1) {
            keywords::DeleteWordByID(catDb(), dataAt(*lstNullWords, firstSelected(*lstNullWords)));
            keywords::FillKeywordList(*lstNullWords, word::Ignorable);
        }
    });
    // Disabled after a failure too; selecting a word again enables it.
    cmdDeleteExtra->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Word Groupings

std::int16_t FrmUtilities::groupType() const
{
    // These are the options of the Word Groupings page, separate from those that shownType reads.
    // 0 means that none is checked, and adding a group or a word then asks for a type.
    const std::pair<QRadioButton*, std::int16_t> options[] = {
        {optContext, word::Area},  {optProduct, word::Product}, {optFinish, word::Appearance},
        {optComponent, word::Component}, {optStyle, word::Style},
    };
    for (const auto& [o, type] : options)
        if (o->isChecked())
            return type;
    return 0;
}

// Gives the ID of the selected group, or 0 when there is none. Handlers test the selection before
// they write with it.
std::int32_t FrmUtilities::selectedGroup() const
{
    const int row = firstSelected(*LstGrpWords);
    return row < 0 ? 0 : dataAt(*LstGrpWords, row);
}

void FrmUtilities::optGroupType_Click()
{
    const std::int16_t type = groupType();
    FillWordLists(*lstGrpFalgs, *LstDictWords, type);
    // FillWordLists has restored filling_ by now, so it is set again here to keep
    // LstGrpWords_Click from running while the groups are replaced.
    const QScopedValueRollback<bool> filling(filling_, true);
    LstGrpWords->clear();
    addEntries(*LstGrpWords, keywords::WordGroupEntries(catDb(), type));
    LstInGroup->clear();
}

void FrmUtilities::cmdAddGroup_Click()
{
    const std::int16_t type = groupType();
    if (type == 0) {
        ui::msgBox("Select Word Types For Group");
        return;
    }
    guarded([&] {
        keywords::AddWordGroup(catDb(), core::str(txtGroupName), type);
        const QScopedValueRollback<bool> filling(filling_, true);
        LstGrpWords->clear();
        addEntries(*LstGrpWords, keywords::WordGroupEntries(catDb(), type));
    });
}

void FrmUtilities::LstGrpWords_Click()
{
    // The read comes before the test, which is harmless: without a selection the ID is 0 and the
    // handler returns before using it.
    const std::int32_t group = selectedGroup();
    if (firstSelected(*LstGrpWords) < 0)
        return;
    guarded([&] {
        LstInGroup->clear();
        addEntries(*LstInGroup, keywords::GroupMemberEntries(catDb(), group));
        // Showing the flags only shows them: setChecked runs no click.
        if (const auto flags = keywords::WordGroupFlags(catDb(), group)) {
            chkMakeKeyword->setChecked((*flags & keywords::groupflag::MakeKeyword) != 0);
            chkUseNameAsKeyword->setChecked((*flags & keywords::groupflag::UseNameAsKeyword) != 0);
        } else {
            ui::msgBox("Didn't Find Group for Flags Setup ");
        }
    });
}

void FrmUtilities::chkMakeKeyword_Click()
{
    if (firstSelected(*LstGrpWords) < 0)
        return;
    guarded([this] {
        keywords::SetWordGroupFlag(catDb(), selectedGroup(), keywords::groupflag::MakeKeyword,
                                   chkMakeKeyword->isChecked(), 0);
    });
}

void FrmUtilities::chkUseNameAsKeyword_Click()
{
    const int row = firstSelected(*LstGrpWords);
    if (row < 0)
        return;
    guarded([&] {
        dao::Database db = catDb();
        // Clearing the flag stores word number 0 with the group. The keyword made from the group's
        // name is not deleted here.
        if (!chkUseNameAsKeyword->isChecked()) {
            keywords::SetWordGroupFlag(db, selectedGroup(), keywords::groupflag::UseNameAsKeyword, false, 0);
            return;
        }
        std::string name = LstGrpWords->item(row)->text().toStdString();
        const std::int16_t type = groupType();
        // Three steps in a fixed order: the group name is added as a keyword, its word number is
        // looked up, and the flag is stored with that number. The lookup relies on the word being
        // in the dictionary first.
        keywords::AddKeyword(db, name, type, 0);
        const std::int32_t wordNum = keywords::GetWordNumForType(db, name, type);
        keywords::SetWordGroupFlag(db, selectedGroup(), keywords::groupflag::UseNameAsKeyword, true, wordNum);
    });
}

void FrmUtilities::cmdAddToGroup_Click()
{
    if (selectedCount(*LstGrpWords) != 1) {
        ui::msgBox("Select A Group To Add The Word To");
        return;
    }
    if (selectedCount(*LstDictWords) != 1)
        return;
    const int row = firstSelected(*LstDictWords);
    // The number added to the group comes from the hidden list, so the row must exist there as
    // well as in LstDictWords.
    if (row >= lstGrpFalgs->count())
        return;
    guarded([&] {
        keywords::AddWordToGroup(catDb(), selectedGroup(), dataAt(*lstGrpFalgs, row));
        LstInGroup->clear();
        addEntries(*LstInGroup, keywords::GroupMemberEntries(catDb(), selectedGroup()));
    });
}

void FrmUtilities::cmdDelFromGroup_Click()
{
    if (selectedCount(*LstInGroup) != 1)
        return;
    guarded([&] {
        // Here the number comes from the member's own item data, since LstInGroup is sorted and
        // has no hidden partner.
        keywords::RemoveWordFromGroup(catDb(), selectedGroup(), dataAt(*LstInGroup, firstSelected(*LstInGroup)));
        LstInGroup->clear();
        addEntries(*LstInGroup, keywords::GroupMemberEntries(catDb(), selectedGroup()));
    });
}

void FrmUtilities::cmdAddDict_Click()
{
    if (txtNewToDict->text().isEmpty())
        return;
    std::string text = core::str(txtNewToDict);
    core::CleanText(text);
    txtNewToDict->setText(core::qs(text));
    const std::int16_t type = groupType();
    if (type == 0) {
        ui::msgBox("Select A word Group");
        return;
    }
    guarded([&] {
        // Given to EnterKeyword, which uses it when the author has to decide something about the
        // word. It lives on the stack and is gone when this block ends.
        keywords::KeywordUseDialog ask(this);
        const keywords::KeywordEntry entry = keywords::EnterKeyword(catDb(), text, type, ask);
        // A word added or already present is settled, so the box is emptied, and a new word also
        // calls for fresh lists. After a refusal or a "no" the text stays to be corrected.
        switch (entry.outcome) {
        case keywords::EntryOutcome::Added:
            txtNewToDict->clear();
            FillWordLists(*lstGrpFalgs, *LstDictWords, type);
            break;
        case keywords::EntryOutcome::Existing: txtNewToDict->clear(); break;
        case keywords::EntryOutcome::Refused:
        case keywords::EntryOutcome::Declined: break;
        }
    });
}

// ---------------------------------------------------------------------------
// Jpeg Settings

QLineEdit* FrmUtilities::imageBox(std::size_t index) const
{
    return imageBoxes_[index];
}

void FrmUtilities::fillImageBoxes(bool sizes, bool compressions)
{
    const core::ImageSettings& settings = core::imageSettings();
    for (std::size_t i = 0; i < ImageBoxes.size(); ++i) {
        // The index tells the kind of box: those below ImageSizeBoxCount are sizes, the others
        // compressions. Filling one group leaves unsaved edits in the other alone.
        const bool size = i < ImageSizeBoxCount;
        if (size ? !sizes : !compressions)
            continue;
        // Filled by the window, not edited by the author.
        const QSignalBlocker block(imageBox(i));
        imageBox(i)->setText(QString::number(shownValue(ImageBoxes[i], settings)));
        // Remembers the setting behind the shown value. Saving compares against this copy, and the
        // Set handlers start from it, so it changes together with the box.
        shownImages_.*ImageBoxes[i].setting = settings.*ImageBoxes[i].setting;
    }
}

// Stores what the author changed of the shown settings and shows the stored
// values of the group; false (the error reported) when nothing was stored.
bool FrmUtilities::storeImageChanges(const core::ImageSettings& edited, bool sizes)
{
    // Set after SaveImageChanges returns, so an exception leaves it false. The boxes then keep the
    // author's values and can be tried again.
    bool stored = false;
    guarded([&] {
        core::SaveImageChanges(UtilDb, shownImages_, edited);
        stored = true;
    });
    // sizes names the group that was stored: true refills the size boxes alone, false the
    // compression boxes alone.
    if (stored)
        fillImageBoxes(sizes, !sizes);
    return stored;
}

void FrmUtilities::imageBox_Change(QLineEdit& box)
{
    core::CommaNumberChange(box, true);
    // Compares addresses to tell which group the box belongs to. That decides which pair of
    // buttons is enabled and what Escape will undo.
    const bool compression = &box == txtSmallCompression || &box == txtLargeCompression ||
                             &box == txtExtraLargeCompression || &box == txtMatThumbnailCompression;
    if (compression) {
        cmdSetCompression->setEnabled(true);
        cmdCancelCompression->setEnabled(true);
        EscapeGroup = 1;
    } else {
        cmdSetImageSizes->setEnabled(true);
        cmdCancelImageSize->setEnabled(true);
        EscapeGroup = 2;
    }
    KeyPreview = true;
}

// Checks one box and tidies its text. It returns false when the value is refused, and
// leaveImageBoxes then stops the save.
bool FrmUtilities::imageBox_LostFocus(QLineEdit& box)
{
    // A refused box takes the focus back; the box that loses it then is not
    // checked, or two refused boxes would pass the focus to and fro.
    if (checkingBox_)
        return true;
    const QScopedValueRollback<bool> checking(checkingBox_, true);
    for (std::size_t i = 0; i < ImageBoxes.size(); ++i) {
        if (imageBox(i) != &box)
            continue;
        const LeftBox left = textOnLeaving(ImageBoxes[i], core::str(&box));
        if (left.refused) {
            // A comma that is no thousands mark is told as in every number
            // box; any other refusal as this window's.
            if (core::CheckThousandsMarks(core::str(&box)))
                ui::msgBox(std::string(NotAWholeNumber));
            box.setFocus();
            return false;
        }
        // The text is replaced just when it differs, with signals blocked: tidying a number is not
        // an edit and must not enable the Update and Cancel buttons.
        if (core::qs(left.text) != box.text()) {
            const QSignalBlocker block(&box);
            box.setText(core::qs(left.text));
        }
        return true;
    }
    return true;
}

// Applies the leaving rules to boxes [from, to) before their values are
// stored: a Set clicked from code, or with the focus still in a box, stores
// what leaving the box would have left.
bool FrmUtilities::leaveImageBoxes(std::size_t from, std::size_t to)
{
    // Stops at the first refused box, so the author gets one message at a time. The Set handlers
    // then return without storing.
    for (std::size_t i = from; i < to; ++i)
        if (!imageBox_LostFocus(*imageBox(i)))
            return false;
    return true;
}

void FrmUtilities::cmdSetImageSizes_Click()
{
    if (!leaveImageBoxes(0, ImageSizeBoxCount))
        return;
    std::array<std::int32_t, ImageSizeBoxCount> sizes{};
    for (std::size_t i = 0; i < ImageSizeBoxCount; ++i)
        sizes[i] = boxValue(core::str(imageBox(i)));
    // The qualities as shown: unsaved compression edits are not stored.
    core::ImageSettings edited = shownImages_;
    // applySizes may change the extra large sizes, so those two boxes are shown again from edited
    // before it is stored.
    applySizes(edited, sizes);
    {
        // Without the blocks, showing the adjusted values would run imageBox_Change and count as a
        // new edit by the author.
        const QSignalBlocker blockX(txtExtraLargeX);
        const QSignalBlocker blockY(txtExtraLargeY);
        txtExtraLargeX->setText(QString::number(edited.ExtraLargeJpgX));
        txtExtraLargeY->setText(QString::number(edited.ExtraLargeJpgY));
    }
    // On a failure the buttons stay enabled, so the author can try again or cancel.
    if (!storeImageChanges(edited, true))
        return;
    cmdSetImageSizes->setEnabled(false);
    cmdCancelImageSize->setEnabled(false);
}

void FrmUtilities::cmdSetCompression_Click()
{
    if (!leaveImageBoxes(ImageSizeBoxCount, ImageBoxes.size()))
        return;
    // The sizes as shown: unsaved size edits are not stored.
    core::ImageSettings edited = shownImages_;
    // The boxes show compression while the setting holds its complement to 100: 20 typed is stored
    // as 80, and 0 as 100.
    for (std::size_t i = ImageSizeBoxCount; i < ImageBoxes.size(); ++i)
        edited.*ImageBoxes[i].setting = 100 - boxValue(core::str(imageBox(i)));
    if (!storeImageChanges(edited, false))
        return;
    cmdSetCompression->setEnabled(false);
    cmdCancelCompression->setEnabled(false);
}

// Shows the stored sizes again and leaves compression edits untouched. Escape reaches it through
// EscapeGroup 2.
void FrmUtilities::cmdCancelImageSize_Click()
{
    fillImageBoxes(true, false);
    cmdSetImageSizes->setEnabled(false);
    cmdCancelImageSize->setEnabled(false);
}

void FrmUtilities::cmdCancelCompression_Click()
{
    fillImageBoxes(false, true);
    cmdSetCompression->setEnabled(false);
    cmdCancelCompression->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Currency | Units

namespace {

// Gives -1 for no selection, and the callers read a negative ID as nothing chosen.
std::int32_t selectedUnit(const QListWidget& list)
{
    const int row = firstSelected(list);
    return row < 0 ? -1 : dataAt(list, row);
}

}  // namespace

// Reads the stored symbol and shows it with signals blocked, so that txtCurrency_Change does not
// enable the buttons. It serves as load, cancel and refresh after a store.
void FrmUtilities::cmdCancelCurrency_Click()
{
    const std::string symbol = schema::Params(UtilDb).read(schema::params::CurrencySymbol);
    {
        const QSignalBlocker block(txtCurrency);
        txtCurrency->setText(core::qs(symbol));
    }
    cmdUpCurrency->setEnabled(false);
    cmdCancelCurrency->setEnabled(false);
}

void FrmUtilities::txtCurrency_Change()
{
    cmdUpCurrency->setEnabled(true);
    cmdCancelCurrency->setEnabled(true);
    EscapeGroup = 3;
    KeyPreview = true;
}

void FrmUtilities::cmdUpCurrency_Click()
{
    if (!core::CheckTextLength(*txtCurrency, MaxCurrencyLength))
        return;
    guarded([this] {
        // An empty box is not stored; the call after it brings the old symbol back.
        if (!txtCurrency->text().isEmpty())
            core::SetCurrencySymbol(UtilDb, core::str(txtCurrency));
        cmdCancelCurrency_Click();
    });
}

void FrmUtilities::FillUnitsList()
{
    {
        // Clears the list and the box first and resets the edit state, then reads the table. If
        // reading fails, the page is left empty with Edit, Update and Delete off, instead of
        // showing old units.
        const QScopedValueRollback<bool> filling(filling_, true);
        lstUnits->clear();
        const QSignalBlocker block(txtUnit);
        txtUnit->clear();
    }
    cmdEditUnits->setEnabled(false);
    Update->setEnabled(false);
    cmdDelete->setEnabled(false);
    UnitEditMode = false;
    const QScopedValueRollback<bool> filling(filling_, true);
    for (const PriceUnit& u : PriceUnits(UtilDb))
        addEntry(*lstUnits, u.UnitsDescription, u.UnitsID);
}

void FrmUtilities::lstUnits_Click()
{
    {
        // Choosing a unit drops what was typed. The signal is blocked, because the change of text
        // would enable Update.
        const QSignalBlocker block(txtUnit);
        txtUnit->clear();
    }
    const bool chosen = selectedUnit(*lstUnits) >= 0;
    cmdEditUnits->setEnabled(chosen);
    cmdDelete->setEnabled(chosen);
    if (!chosen)
        UnitEditMode = false;
}

void FrmUtilities::cmdNew_Click()
{
    // False makes Update_Click add a unit instead of changing the selected one. Update is enabled
    // when the author types something.
    UnitEditMode = false;
    for (QPushButton* b : {cmdNew, cmdEditUnits, cmdDelete})
        b->setEnabled(false);
    cmdCancelUnits->setEnabled(true);
    txtUnit->setEnabled(true);
    EscapeGroup = 4;
    KeyPreview = true;
    txtUnit->setFocus();
}

void FrmUtilities::cmdEditUnits_Click()
{
    const int row = firstSelected(*lstUnits);
    if (row < 0)
        return;
    cmdNew->setEnabled(false);
    cmdDelete->setEnabled(false);
    UnitEditMode = true;
    {
        // Copying the old text into the box must not enable Update; the author's first change does
        // that.
        const QSignalBlocker block(txtUnit);
        txtUnit->setText(lstUnits->item(row)->text());
    }
    txtUnit->setEnabled(true);
    Update->setEnabled(false);
    cmdCancelUnits->setEnabled(true);
    txtUnit->setFocus();
}

void FrmUtilities::Update_Click()
{
    if (!core::CheckTextLength(*txtUnit, MaxUnitLength))
        return;
    // Nothing typed counts as a cancel, so no unit with an empty description is stored from here.
    if (txtUnit->text().isEmpty()) {
        cmdCancelUnits_Click();
        return;
    }
    guarded([this] {
        std::int32_t id = 0;
        if (UnitEditMode) {
            id = selectedUnit(*lstUnits);
        } else {
            // A new unit gets its ID from those on show: the list's IDs are gathered and
            // NextFreeUnitsId picks one from them. An edit keeps the ID of the selected unit.
            std::vector<std::int32_t> listed;
            for (int r = 0; r < lstUnits->count(); ++r)
                listed.push_back(dataAt(*lstUnits, r));
            id = NextFreeUnitsId(listed);
        }
        // A unit gone or an id taken meanwhile: the list shows the table again.
        StorePriceUnit(UtilDb, UnitEditMode, id, core::str(txtUnit));
        // The ID was read before this point, because refilling the list drops the selection it
        // came from and turns UnitEditMode off.
        FillUnitsList();
    });
    // Runs after a failure as well, so the entry box is closed and New is available whichever way
    // the store went.
    cmdCancelUnits_Click();
}

void FrmUtilities::cmdCancelUnits_Click()
{
    {
        const QSignalBlocker block(txtUnit);
        txtUnit->clear();
    }
    txtUnit->setEnabled(false);
    // Cancelling leaves the list's selection alone, so Edit and Delete follow it: available with a
    // unit chosen, off without.
    const bool chosen = selectedUnit(*lstUnits) >= 0;
    cmdEditUnits->setEnabled(chosen);
    cmdDelete->setEnabled(chosen);
    cmdNew->setEnabled(true);
    Update->setEnabled(false);
    cmdCancelUnits->setEnabled(false);
}

void FrmUtilities::cmdDelete_Click()
{
    const std::int32_t id = selectedUnit(*lstUnits);
    if (id < 0)
        return;
    guarded([&] {
        // Tested before the delete, so that items which use the unit do not lose it. The list
        // stays as it is after a refusal.
        if (PriceUnitInUse(UtilDb, id)) {
            ui::msgBox("Some items use this price unit; Cannot delete it", ui::mb::Critical, "Price Unit Delete");
            return;
        }
        DeletePriceUnit(UtilDb, id);
        FillUnitsList();
    });
}

}  // namespace orv::utilities
