/*
 * Runs the window in which an author ticks components, gives them materials or alternative
 * products, and edits component names and material records. Ticks drive the work:
 * ShowComponentChoices rebuilds the offer lists from the ticked components, and the add, remove
 * and default buttons act on ticked rows. lstMaterials and lstDescription hold the same materials
 * in the same order, and a move of lstMaterials' current row makes ShowMaterial load one. `entry`
 * tells the next activation how much to refill, while Being_Edited, NewRec, MatSaveFl and the
 * enabled state of the update buttons tell which edit is open.
 */
#include "authoring/components/frmcomponentsandmaterials.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

#include "authoring/attachments/imagemaking.h"
#include "authoring/base/ownergone.h"
#include "authoring/base/textchecks.h"
#include "authoring/cad/materialsread.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/goneowner.h"
#include "authoring/components/cadmaterial.h"
#include "authoring/components/componentchoices.h"
#include "authoring/components/componentnames.h"
#include "authoring/components/listfillers.h"
#include "authoring/components/listfillersui.h"
#include "authoring/core/listfill.h"
#include "authoring/components/materialeditor.h"
#include "authoring/components/materialscode.h"
#include "authoring/core/activation.h"
#include "authoring/core/appstate.h"
#include "authoring/core/checksave.h"
#include "authoring/core/checksaveclash.h"
#include "authoring/core/storedpaths.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/forms.h"
#include "authoring/settings/frmutilities.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/imageparams.h"
#include "authoring/core/numbertext.h"
#include "authoring/core/picturefit.h"
#include "authoring/core/windowkit.h"
#include "authoring/keywords/frm_keywords_assign.h"
#include "authoring/keywords/dictionary.h"
#include "authoring/keywords/keywordlistsui.h"
#include "authoring/keywords/keywordusequery.h"
#include "platform/image/jpeg.h"
#include "platform/image/photrim.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/text/numbers.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::components {

using core::at;
using core::box;
using core::button;
using core::group;
using core::label;
using core::list;
using core::named;
using core::panel;
using core::qs;
using core::str;

namespace {

// The two halves end at 9030; a column right of them holds the tab strip
// (upright, beside the material side it switches), the local check buttons,
// the list of the materials' library names and the caption of the selected
// tab, so that each of them is in view.
constexpr int WidthTwips = 11565;
// The loaded and mode-end heights lie below CheckRowBottomTwips, 8250 + 915 = 9165, so
// setHeightTwips hides the check row at both. WalkHeightTwips, 9525, is tall enough to show it.
constexpr int LoadedHeightTwips = 8625;
constexpr int ModeEndHeightTwips = 8610;
constexpr int WalkHeightTwips = 9525;
// The bottom of the check row: its panels show only at a height that holds
// them whole.
constexpr int CheckRowBottomTwips = 8250 + 915;
constexpr int ComponentHelp = 5250;
// A thumbnail larger than this either way is offered for reduction.
constexpr int ThumbnailLimit = 180;

constexpr std::int16_t ComponentWords = 4 | 8;  // Component and Style
constexpr std::int16_t AppearanceWords = 16;

frmComponentsAndMaterials::ItemEditorLink& itemEditor()
{
    // One link serves every window of this class. Its functions may be empty until
    // InstallItemEditorLink has run, which is why each use below tests the function before calling
    // it.
    static frmComponentsAndMaterials::ItemEditorLink link;
    return link;
}

// ---- building ------------------------------------------------------------------

// A picture button: the tool tip says what it does.
QToolButton* picture(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const char* tip)
{
    auto* b = named(new QToolButton(parent), name, tip);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAccessibleName(QString::fromUtf8(tip));
    return b;
}

// The blanks of a panel's caption place its words over the lists below, so
// a caption too wide for its panel is set in a smaller face rather than cut
// or wrapped; the controls inside keep the window's face.
void fitCaption(QGroupBox& g)
{
    const QFont face = g.font();
    QFont smaller = face;
    // The face shrinks by half a point a step and stops at 5 points, so the loop ends even for a
    // caption that can't be made to fit. A font sized in pixels reports a point size of -1 and is
    // left alone.
    while (g.minimumSizeHint().width() > g.width() && smaller.pointSizeF() > 5) {
        smaller.setPointSizeF(smaller.pointSizeF() - 0.5);
        g.setFont(smaller);
    }
    if (g.font() == face)
        return;
    // Children without a font of their own inherit the group's, so the smaller face would spread
    // to the lists and buttons inside. They are given the former face back, which is done only
    // when the caption really had to shrink.
    for (QObject* child : g.children())
        if (auto* w = qobject_cast<QWidget*>(child))
            w->setFont(face);
}

// The same for a button of a fixed width.
void fitFace(QPushButton& b)
{
    QFont smaller = b.font();
    while (b.minimumSizeHint().width() > b.width() && smaller.pointSizeF() > 5) {
        smaller.setPointSizeF(smaller.pointSizeF() - 0.5);
        b.setFont(smaller);
    }
}

// ---- control states ---------------------------------------------------------------

// A control's own enabled flag, whatever its parents say.
bool enabledFlag(const QWidget* w)
{
    return !w->testAttribute(Qt::WA_Disabled);
}

void enable(std::initializer_list<QWidget*> widgets, bool on)
{
    for (QWidget* w : widgets)
        w->setEnabled(on);
}

std::int32_t dataOf(const QListWidgetItem* item)
{
    // -1 stands for "no row" and is used as such by the callers, for instance as an id that
    // matches no record. A row that exists but was never given data reads 0 instead.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

QListWidgetItem* checkItem(QListWidget& list, const std::string& text, std::int32_t data)
{
    // Giving the list as parent puts the item into it at once, so the data, flags and check state
    // set afterwards already raise the list's itemChanged signal. Callers that don't want the
    // handlers to run must block the list's signals around this call.
    auto* item = new QListWidgetItem(qs(text), &list);
    item->setData(Qt::UserRole, data);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

int rowWithData(const QListWidget& list, std::int32_t data)
{
    for (int i = 0; i < list.count(); ++i)
        if (dataOf(list.item(i)) == data)
            return i;
    return -1;
}

// A category box: the entries given, none selected, without a Click.
void fillRangeBox(QComboBox& box, const core::ListEntries& entries)
{
    const QSignalBlocker quiet(box);
    box.clear();
    core::addEntries(box, entries);
    // A combo box that was empty makes its first added entry current. Setting -1 here, still under
    // the blocker, leaves the box without a choice, so that a later choice of the first entry
    // counts as a change and runs the handler.
    box.setCurrentIndex(-1);
}

// A message text with the connect string, and the password inside it, taken
// out: the database password is never shown.
std::string withoutSecret(std::string text, const std::string& connect)
{
    std::vector<std::string> secrets{connect};
    // In a text such as "a=1;pwd=xy;b=2" the four characters of "pwd=" are skipped and the part up
    // to the next semicolon, "xy", is taken; without a semicolon it runs to the end. The whole
    // connect string comes first in the list, because taking out the password first would leave a
    // text the longer search no longer finds.
    const auto at = connect.find("pwd=");
    if (at != std::string::npos) {
        const auto end = connect.find(';', at + 4);
        secrets.push_back(connect.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4));
    }
    for (const std::string& secret : secrets) {
        // Searching for an empty text succeeds at position 0 each time and erases nothing, so the
        // loop below would not end without this test.
        if (secret.empty())
            continue;
        for (auto found = text.find(secret); found != std::string::npos; found = text.find(secret))
            text.erase(found, secret.size());
    }
    return text;
}

// A picture file in any of the kinds the material panel shows; a file that
// is no picture is the classic "Invalid picture" (481).
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QImage readPicture(const std::string& path)
{
    QImageReader reader(QString::fromStdString(paths::toNative(path)));
    // With automatic transformation off, an orientation note stored in the picture is ignored and
    // the picture shows as its pixels are stored.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    // The file is read a second time only after a failure, to see whether it is a JPEG of an
    // unsupported kind; that gives a more exact message than the general one. Either way the
    // caller gets a PictureError, which infoOf reports under number 481.
    if (image.isNull())
        throw PictureError(orv::image::unsupportedJpeg(paths::readFile(path)).value_or("Invalid picture"));
    return image;
}

core::ErrorInfo infoOf(const std::exception& e)
{
    if (dynamic_cast<const PictureError*>(&e))
        return {481, e.what()};
    return core::errorInfoOf(e);
}

// A size box's whole number (thousands marks allowed), -32768 to 32767.
std::int16_t sizeOf(const QLineEdit& box)
{
    const std::optional<double> n = text::parseNumber(box.text().toStdString());
    // "1,200" gives 1200, while 12.5 and 40000 are both refused with the same "Overflow". The
    // callers let that error end the load or the save rather than store a rounded or wrapped
    // value.
    if (!n || *n != std::nearbyint(*n) || *n < -32768 || *n > 32767)
        throw std::runtime_error("Overflow");
    return static_cast<std::int16_t>(*n);
}

// A colour box's value 0-255; nothing when it holds no such number.
std::optional<int> colourOf(const QLineEdit& box)
{
    bool ok = false;
    const int n = box.text().trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 255)
        return std::nullopt;
    return n;
}

// The item editor's image control as the thumbnail routine takes it: the
// routine uses only Photrim1 of the editor it is given.
class BorrowedPhotrim : public attachments::ItemImageHost {
public:
    // Holds a reference, not a copy: the control must live as long as this object. Both users make
    // the object on the stack for a single call of the thumbnail routine.
    explicit BorrowedPhotrim(image::Photrim& p) : p_(p) {}
    int TypeSel() const override { return 0; }
    bool SaveExtraLarge() const override { return false; }
    std::string ExtraLargeImageFromBrowse() const override { return {}; }
    bool SaveLarge() const override { return false; }
    std::string LargeImageFromBrowse() const override { return {}; }
    bool SaveMatImage() const override { return false; }
    std::string imgSourceDir() const override { return {}; }
    std::string ImgSourceName() const override { return {}; }
    bool InBatcImport() const override { return false; }
    void setJpgBatchCancel(bool) override {}
    void addErrorLine(const std::string&) override {}
    image::Photrim& Photrim1() override { return p_; }
    void LoadSmallItemImage(const std::string&) override {}
    void LoadLargeItemImage(const std::string&) override {}
    void LoadSmallMaterialImage(const std::string&) override {}
    void LoadLargeMaterialImage(const std::string&) override {}
    void setTurnButtonsEnabled(bool) override {}
    void setImageFileCaption(const std::string&) override {}

private:
    image::Photrim& p_;
};

}  // namespace

// The window as the material thumbnail routine sees it.
class MaterialWindowHost : public attachments::MaterialImageHost {
public:
    explicit MaterialWindowHost(frmComponentsAndMaterials& w) : w_(w) {}
    bool MatSaveFl() const override { return w_.MatSaveFl; }
    std::string FullMatName() const override { return w_.FullMatName; }
    void showSmallMaterial(const std::string& path) override { w_.showSmallMaterial(path); }
    // The thumbnail routine reports through these setters, which write straight into the window. A
    // thumbnail it has made is therefore not stored yet: SmallMatName and SmallMatSave keep it
    // until SaveMaterial stores it, and the Update button is enabled so that the author, or the
    // question on leaving, can bring that about.
    void setSmallMatName(const std::string& name) override { w_.SmallMatName = name; }
    void setSmallMatSave(bool save) override { w_.SmallMatSave = save; }
    void setHasSmallMat(bool has) override { w_.HasSmallMat = has; }
    void enableUpdateMaterial() override { w_.findChild<QWidget*>("Cmd_Update_Material")->setEnabled(true); }

private:
    frmComponentsAndMaterials& w_;
};

void frmComponentsAndMaterials::InstallItemEditorLink(ItemEditorLink link)
{
    itemEditor() = std::move(link);
}

frmComponentsAndMaterials::CadHandOver frmComponentsAndMaterials::DirectCadHandOver()
{
    // The three steps are used in this order: the material's name, the command, then the release.
    // The release passes on the command that already stands in the CAD link, so it has to come
    // last; released earlier, the waiting client would be given the previous command.
    return {
        [](const std::string& name) { CadMaterial().CadMatName = name; },
        [](std::int16_t command) { core::cadLink().CadCommand = command; },
        [] { core::ReleaseCadWait(core::cadLink().CadCommand); },
    };
}

// ---------------------------------------------------------------------------
// Building and loading

frmComponentsAndMaterials::frmComponentsAndMaterials(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      cad_(DirectCadHandOver()),
      imageHost_(std::make_unique<MaterialWindowHost>(*this))
{
    setObjectName("frmComponentsAndMaterials");
    // The order matters. Handlers are connected after the controls are built, so that the starting
    // values set while building run none of them, and Form_Load comes last because it works on
    // finished, connected controls.
    buildControls();
    connectHandlers();
    // The filter sits on the application, not on the window, so that it sees focus and key events
    // of the controls inside. It receives the events of other windows too, which is why
    // eventFilter compares the watched object with its own boxes.
    QCoreApplication::instance()->installEventFilter(this);
    activation_ = new core::ActivationTracker(*this, [this] { Form_Activate(); });
    Form_Load();
}

frmComponentsAndMaterials::~frmComponentsAndMaterials()
{
    // At the end of the program the application object may be gone before this window; instance()
    // is then null and there is nothing to take the filter from.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

attachments::MaterialImageHost& frmComponentsAndMaterials::imageHost()
{
    return *imageHost_;
}

void frmComponentsAndMaterials::buildControls()
{
    buildComponentSide();
    buildMaterialSide();

    // The column right of the two halves.
    SSPanel3 = at(group(this, "SSPanel3", "Local Check Buttons"), 9390, 240, 2085, 2805);
    cmdCheckComps = at(button(SSPanel3, "cmdCheckComps", "Check Component Details"), 60, 360, 1965, 450);
    cmdCheckMatImages = at(button(SSPanel3, "cmdCheckMatImages", "Check Images"), 60, 900, 1965, 450);
    cmdChkMatKwding = at(button(SSPanel3, "cmdChkMatKwding", "Check Material kwds."), 60, 1440, 1965, 450);
    lstMaterials = at(list(this, "lstMaterials", "list of available materials"), 9510, 3180, 1500, 1500);
    // Upright between the material side and the column: its captions are
    // too long for any row of the window.
    TabMatAndCompSel = named(new QTabBar(this), "TabMatAndCompSel");
    TabMatAndCompSel->setShape(QTabBar::RoundedEast);
    TabMatAndCompSel->setExpanding(false);
    TabMatAndCompSel->addTab(QStringLiteral("            Materials For Components            "));
    TabMatAndCompSel->addTab(QStringLiteral("     Alternative Product for Component"));
    TabMatAndCompSel->move(ui::windowPixels(9045), ui::windowPixels(240));
    // The strip is not in a layout, so it takes its size from the captions after both tabs have
    // been added. The blanks in the captions count towards that size.
    TabMatAndCompSel->resize(TabMatAndCompSel->sizeHint());
    // Where the selected tab is told while the strip is hidden.
    lblDefinedAs = at(label(this, "lblDefinedAs", "Goes Under Tab At Runtime"), 9390, 4800, 2085, 675);
    lblDefinedAs->setWordWrap(true);
    lblDefinedAs->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDefinedAs->setFrameShape(QFrame::Box);
    TempImageHolder = label(this, "TempImageHolder");
    TempImageHolder->hide();

    // Captions are fitted once every group of the window exists and has its final width;
    // findChildren also reaches the groups nested inside others. A group added after this point
    // would keep its full-size caption.
    for (QGroupBox* g : findChildren<QGroupBox*>())
        fitCaption(*g);
    for (QPushButton* b : SSPanel3->findChildren<QPushButton*>())
        fitFace(*b);
}

void frmComponentsAndMaterials::buildComponentSide()
{
    grp0CompAddDelHelp = at(panel(this, "grp0CompAddDelHelp"), 0, 0, 4485, 435);
    QWidget* bar = grp0CompAddDelHelp;
    cmdexit = at(picture(bar, "cmdexit", QStyle::SP_ArrowBack, "Back"), 45, 30, 540, 375);
    cmdAddComponent =
        at(picture(bar, "cmdAddComponent", QStyle::SP_FileIcon, "add new component name"), 675, 30, 540, 375);
    cmdEditName =
        at(picture(bar, "cmdEditName", QStyle::SP_FileDialogDetailedView, "edit component name"), 1305, 30, 540, 375);
    cmdCompNameUpdate =
        at(picture(bar, "cmdCompNameUpdate", QStyle::SP_DialogSaveButton, "update name change"), 1935, 30, 540, 375);
    cmdCompNameCancel =
        at(picture(bar, "cmdCompNameCancel", QStyle::SP_DialogCancelButton, "cancel edit"), 2565, 30, 540, 375);
    cmdDeleteComponents =
        at(picture(bar, "cmdDeleteComponents", QStyle::SP_TrashIcon, "delete component name"), 3195, 30, 540, 375);
    cmdHelpComp =
        at(picture(bar, "cmdHelpComp", QStyle::SP_DialogHelpButton, "help about this panel"), 3840, 30, 540, 375);

    grp0CompEditGroupCat = at(panel(this, "grp0CompEditGroupCat"), 0, 450, 4485, 3855);
    QWidget* edit = grp0CompEditGroupCat;
    grp0CompAdd = at(named(group(edit, "grp0CompAdd", "Components"), "grp0CompAdd", "create logical component name"),
                     60, 45, 4365, 900);
    cmbMatList = at(named(new QComboBox(grp0CompAdd), "cmbMatList", "list of all available components"), 120, 330,
                    4125, 420);
    // The name box lies exactly over cmbMatList. The window shows one of the two at a time: the
    // combo box for choosing a component, this box while a name is being added or changed, and
    // each routine that shows one hides the other.
    txt_Add_a_New_Component =
        at(box(grp0CompAdd, "txt_Add_a_New_Component", "enter component name"), 120, 330, 4125, 420);
    {
        QPalette p = txt_Add_a_New_Component->palette();
        p.setColor(QPalette::Base, QColor(255, 192, 192));
        txt_Add_a_New_Component->setPalette(p);
        txt_Add_a_New_Component->setAlignment(Qt::AlignCenter);
        txt_Add_a_New_Component->setMaxLength(255);
    }
    grp0CompCatGroup = at(group(edit, "grp0CompCatGroup", "Make Component Available In"), 60, 1005, 4365, 1515);
    SSPanel34 = at(panel(grp0CompCatGroup, "SSPanel34"), 90, 330, 2055, 1110);
    at(label(SSPanel34, "lblThisCategory", "This Category (Range) Group"), 60, 45, 1935, 510)->setWordWrap(true);
    cmd_Add_Component_To_Range =
        at(button(SSPanel34, "cmd_Add_Component_To_Range", "Add",
                  "make component available in this category branch only"),
           420, 600, 1215, 420);
    SSPanel35 = at(panel(grp0CompCatGroup, "SSPanel35"), 2220, 330, 2055, 1110);
    at(label(SSPanel35, "lblAllCategories", "All Category (Range) Groups"), 60, 45, 1935, 510)->setWordWrap(true);
    cmd_Add_Component_To_Manufacturer = at(button(SSPanel35, "cmd_Add_Component_To_Manufacturer", "Add",
                                                  "make component available for all catalogue"),
                                           420, 600, 1215, 420);
    SSPanel1 = at(group(edit, "SSPanel1", "Category"), 60, 2580, 4365, 1215);
    lblRangeData = at(label(SSPanel1, "lblRangeData", "", "current category level"), 120, 300, 4125, 855);
    lblRangeData->setWordWrap(true);
    lblRangeData->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    grp0CompDefined =
        at(group(this, "grp0CompDefined", "      Defined  Components             Default Material"), 0, 4320, 4485,
           2145);
    lst_Available_Components =
        at(list(grp0CompDefined, "lst_Available_Components",
                "list of  components -- click check box against component name to select"),
           60, 300, 2160, 1785);
    lst_DefaultMaterials = at(list(grp0CompDefined, "lst_DefaultMaterials",
                                   "default material assigned to a component - click check box against component "
                                   "name to select"),
                              2265, 300, 2160, 1785);
    // This list is for display: its rows run parallel to lst_Available_Components, row for row,
    // and code moves its current row and changes its texts. The parallel order must be kept, since
    // the handlers use one row number for both lists.
    lst_DefaultMaterials->setEnabled(false);

    grpCompKeyAssigned =
        at(group(this, "grpCompKeyAssigned", " Component Keyword(s) (noun)    Descriptive Keyword(s)(adj)"), 0, 6480,
           4485, 1755);
    lstCmpntKwds = at(list(grpCompKeyAssigned, "lstCmpntKwds", "assigned noun keywords "), 60, 300, 1815, 1395);
    lstCmpntStyleKwds = at(list(grpCompKeyAssigned, "lstCmpntStyleKwds", "assigned adjective keywords for component"),
                           1935, 300, 1815, 1395);
    cmdKeywords = at(button(grpCompKeyAssigned, "cmdKeywords", "Kwds", "add / edit component keywords"), 3810, 300,
                     615, 420);

    grp0CheckCompDet = at(panel(this, "grp0CheckCompDet"), 0, 8250, 4485, 915);
    // The two Next buttons share one place. EnterMode shows the one that belongs to the mode it
    // enters, and the Cancel button beside them decides by which of them is showing whose check it
    // has to end.
    cmdNextComp = at(button(grp0CheckCompDet, "cmdNextComp", "Next Compn't Without Materials"), 60, 45, 2820, 405);
    cmdNextCompWord = at(button(grp0CheckCompDet, "cmdNextCompWord", "Next Use of Word"), 60, 45, 2820, 405);
    cmdCancelKwdChecksComp =
        at(button(grp0CheckCompDet, "cmdCancelKwdChecksComp", "Cancel", "cancel checks"), 2940, 45, 900, 405);
    grpErrors = at(label(grp0CheckCompDet, "grpErrors"), 60, 480, 4365, 405);
    grpErrors->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QWidget* w : {static_cast<QWidget*>(cmdNextComp), static_cast<QWidget*>(cmdNextCompWord)})
        ui::markStacked(*w);
}

void frmComponentsAndMaterials::buildMaterialSide()
{
    grp0CompMatAddDelOpt = at(panel(this, "grp0CompMatAddDelOpt"), 4500, 0, 4485, 435);
    QWidget* bar = grp0CompMatAddDelOpt;
    cmdNewMat = at(picture(bar, "cmdNewMat", QStyle::SP_FileIcon, "add new material for assigning to component(s)"),
                   45, 30, 450, 375);
    opt_Bitmap = at(named(new QRadioButton(QStringLiteral("By Bitmap"), bar), "opt_Bitmap",
                          "define material by bitmap"),
                    525, 30, 1185, 375);
    Opt_Colour = at(named(new QRadioButton(QStringLiteral("By Colour"), bar), "Opt_Colour",
                          "define material by RGB colour value"),
                    1725, 30, 1185, 375);
    // Set before the handlers are connected, so SwitchMaterialToBitmap does not run here; the
    // frames are brought into the matching state by hiding grpColour further down.
    opt_Bitmap->setChecked(true);
    cmdEdit = at(picture(bar, "cmdEdit", QStyle::SP_FileDialogDetailedView, "edit material name"), 2925, 30, 360, 375);
    Cmd_Update_Material =
        at(picture(bar, "Cmd_Update_Material", QStyle::SP_DialogSaveButton, "update material records"), 3315, 30, 360,
           375);
    cmdCancelEdit = at(picture(bar, "cmdCancelEdit", QStyle::SP_DialogCancelButton, "cancel edit"), 3705, 30, 360, 375);
    cmdDeleteMaterial =
        at(picture(bar, "cmdDeleteMaterial", QStyle::SP_TrashIcon, "delete material"), 4095, 30, 360, 375);

    grpMatDefs = at(group(this, "grpMatDefs", "Component Materials"), 4500, 450, 4485, 3855);
    grpProdDets = at(group(grpMatDefs, "grpProdDets", " Material Description"), 60, 270, 4365, 1470);
    txt_Short_Desc = at(box(grpProdDets, "txt_Short_Desc", "enter material description"), 90, 300, 4185, 390);
    grp0MatName = at(group(grpProdDets, "grp0MatName", "Your Name for Material"), 90, 720, 2520, 690);
    txt_Manu_ref = at(box(grp0MatName, "txt_Manu_ref", "enter your name for material"), 60, 270, 2400, 360);
    grp0DbName = at(group(grpProdDets, "grp0DbName", "   Database Name"), 2670, 720, 1605, 690);
    lblLibraryName =
        at(label(grp0DbName, "lblLibraryName", "", "database name assigned to material"), 60, 270, 1485, 360);

    grpBitMap = at(named(new QFrame(grpMatDefs), "grpBitMap"), 60, 1800, 4365, 1995);
    grpMatSmall = at(group(grpBitMap, "grpMatSmall"), 0, 0, 1455, 1275);
    imgMatSmall = at(label(grpMatSmall, "imgMatSmall", "", "thumbnail display image of bitmap"), 45, 270, 1365, 960);
    grpMatLarge = at(group(grpBitMap, "grpMatLarge"), 1500, 0, 1455, 1275);
    ImgMaterial = at(label(grpMatLarge, "ImgMaterial", "", "view of bitmap to be used for render"), 45, 270, 1365, 960);
    cmdBrowseSmall = at(picture(grpBitMap, "cmdBrowseSmall", QStyle::SP_DirOpenIcon,
                                "browse for thumbnail display image (90x90 pixels)"),
                        3030, 60, 600, 420);
    Cmd_Browse = at(picture(grpBitMap, "Cmd_Browse", QStyle::SP_DialogOpenButton, "browse for render bitmap"), 3705, 60,
                    600, 420);
    cmdFromLarge = at(picture(grpBitMap, "cmdFromLarge", QStyle::SP_ArrowDown,
                              "create large image (480x480 pixels) from Xlarge"),
                      3030, 600, 600, 420);
    cmdViewMatLarge =
        at(picture(grpBitMap, "cmdViewMatLarge", QStyle::SP_FileDialogContentsView, "view large image"), 3705, 600,
           600, 420);
    grp0MatPatSize = at(group(grpBitMap, "grp0MatPatSize", "Pattern Size (mm)"), 0, 1320, 4365, 675);
    Xdim = at(box(grp0MatPatSize, "Xdim", "pattern width"), 90, 270, 2040, 360);
    Ydim = at(box(grp0MatPatSize, "Ydim", "pattern height"), 2235, 270, 2040, 360);

    // Lies in the same place as grpBitMap. The two Switch routines show one frame and hide the
    // other according to the radio buttons, so a control added to either frame is seen for that
    // kind of material only.
    grpColour = at(named(new QFrame(grpMatDefs), "grpColour"), 60, 1800, 4365, 1995);
    at(label(grpColour, "lblRed", "Red"), 60, 120, 750, 300);
    txt_Red = at(box(grpColour, "txt_Red", "add or edit numeric red value"), 840, 90, 900, 360);
    at(label(grpColour, "lblGreen", "Green"), 60, 570, 750, 300);
    txt_Green = at(box(grpColour, "txt_Green", "add or edit numeric green value"), 840, 540, 900, 360);
    at(label(grpColour, "lblBlue", "Blue"), 60, 1020, 750, 300);
    Txt_Blue = at(box(grpColour, "Txt_Blue", "add or edit numeric blue value"), 840, 990, 900, 360);
    for (QLineEdit* b : {txt_Red, txt_Green, Txt_Blue})
        b->setText(QStringLiteral("255"));
    cmdSelect_RGB =
        at(picture(grpColour, "cmdSelect_RGB", QStyle::SP_DesktopIcon, "select colour from swatch"), 840, 1470, 900, 420);
    Shape1 = at(named(new QFrame(grpColour), "Shape1"), 2040, 90, 2100, 1800);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAutoFillBackground(true);
    grpColour->hide();

    grp0CompMat =
        at(group(this, "grp0CompMat", "       Component  Material                  All Available Materials"), 4500,
           4320, 4485, 2145);
    lst_Materials_for_Component =
        at(list(grp0CompMat, "lst_Materials_for_Component",
                "list of materials assigned to selected component - click check box against component name to select "
                "or show"),
           60, 300, 1935, 1290);
    Cmd_AssignDefault =
        at(button(grp0CompMat, "Cmd_AssignDefault", "Assign as Default",
                  "assign selected material as default for component finish -- click check box against material name "
                  "to select"),
           60, 1635, 1935, 420);
    grp0AddMattoComp = at(panel(grp0CompMat, "grp0AddMattoComp"), 2025, 300, 465, 1755);
    Cmd_AddToList = at(picture(grp0AddMattoComp, "Cmd_AddToList", QStyle::SP_ArrowLeft,
                               "assign selected material(s) to component -- click check box against material name to "
                               "select"),
                       30, 300, 405, 420);
    Cmd_RemoveMaterial = at(picture(grp0AddMattoComp, "Cmd_RemoveMaterial", QStyle::SP_ArrowRight,
                                    "remove selected material(s) from component"),
                            30, 900, 405, 420);
    lstDescription = at(list(grp0CompMat, "lstDescription",
                             "list of all available materials - - click check box against material(s) name to select"),
                        2520, 300, 1905, 1755);

    grpCompMatKey = at(group(this, "grpCompMatKey", "   Material  Finish Keyword(s)"), 4500, 6480, 2415, 1755);
    lstMaterialApperance = at(list(grpCompMatKey, "lstMaterialApperance",
                                   "assigned material finish keywords about component"),
                              60, 300, 1605, 1395);
    cmdMatKeyWords = at(button(grpCompMatKey, "cmdMatKeyWords", "Kwds", "add / edit component materials keyWords"),
                        1710, 300, 645, 420);

    grpAutoVisMat = at(group(this, "grpAutoVisMat", "AutoCAD"), 6930, 6480, 2085, 1755);
    cmdAcad = at(picture(grpAutoVisMat, "cmdAcad", QStyle::SP_ComputerIcon, "switch to AutoCAD"), 60, 300, 600, 420);
    cmdApply = at(button(grpAutoVisMat, "cmdApply", "Apply", "apply material to entity"), 60, 780, 1965, 420);
    cmdReload = at(button(grpAutoVisMat, "cmdReload", "Get", "Get Material Definition from AutoCAD Entity"), 60, 1260,
                   1965, 420);

    grp0CheckMatImageKeyd = at(panel(this, "grp0CheckMatImageKeyd"), 4500, 8250, 4530, 915);
    cmdNextMissing = at(button(grp0CheckMatImageKeyd, "cmdNextMissing", "Next Missing kwd"), 60, 45, 2400, 405);
    cmdNextMatKwd = at(button(grp0CheckMatImageKeyd, "cmdNextMatKwd", "Next Use of Word"), 60, 45, 2400, 405);
    cmdNextImageProb = at(button(grp0CheckMatImageKeyd, "cmdNextImageProb", "Next Missing Image"), 60, 45, 2400, 405);
    cmdCancelKwdChecksMat =
        at(button(grp0CheckMatImageKeyd, "cmdCancelKwdChecksMat", "Cancel", "cancel checks"), 2520, 45, 900, 405);
    for (QWidget* w : {static_cast<QWidget*>(cmdNextMissing), static_cast<QWidget*>(cmdNextMatKwd),
                       static_cast<QWidget*>(cmdNextImageProb)})
        ui::markStacked(*w);

    // The alternative-product panel lies over the material side when its
    // tab is chosen.
    // It ends with the material side, clear of the tab strip that switches
    // it away again.
    grpAlternativeComponents = at(group(this, "grpAlternativeComponents", "Any Product In Range"), 4725, 420, 4305, 7065);
    ui::markStacked(*grpAlternativeComponents);
    // The panel covers the material groups rather than replacing them, so it has to paint its own
    // background; otherwise the controls underneath would show between its own.
    grpAlternativeComponents->setAutoFillBackground(true);
    // One box per category level, each below the one above it.
    for (int k = 0; k < 7; ++k) {
        const std::string name = "cmdRangeSel(" + std::to_string(k) + ")";
        // Box k starts at 300 + 300 * k, so the seventh, k = 6, starts at 2100 and ends at 2385,
        // just above the keyword group at 2400. An eighth level would run into that group, and the
        // loops over k elsewhere count to seven as well.
        cmdRangeSel[k] = at(named(new QComboBox(grpAlternativeComponents), name.c_str()), 60, 300 + 300 * k, 2100, 285);
    }
    cmbManuSel = at(named(new QComboBox(grpAlternativeComponents), "cmbManuSel"), 2220, 300, 2100, 420);
    lstProducts = at(list(grpAlternativeComponents, "lstProducts"), 2220, 300, 2040, 1260);
    cmdUseRange = at(button(grpAlternativeComponents, "cmdUseRange", "Use All In Range"), 2220, 1620, 2040, 345);
    cmdUseProducts =
        at(button(grpAlternativeComponents, "cmdUseProducts", "Use Selected Products"), 2220, 1980, 2040, 345);
    grpAltenativeByKeyword =
        at(group(grpAlternativeComponents, "grpAltenativeByKeyword", "Alternative By Product KeyWord"), 60, 2400, 4200,
           4545);
    lstProductWords = at(list(grpAltenativeByKeyword, "lstProductWords"), 60, 300, 1330, 1500);
    txtNewProdWord = at(box(grpAltenativeByKeyword, "txtNewProdWord"), 60, 1860, 1330, 330);
    cmdSetWord = at(button(grpAltenativeByKeyword, "cmdSetWord", "Set Product Word"), 60, 2220, 1330, 330);
    lstProductSelWords = at(list(grpAltenativeByKeyword, "lstProductSelWords"), 60, 2610, 1330, 1380);
    cmdClearProductWord =
        at(button(grpAltenativeByKeyword, "cmdClearProductWord", "Clear Product Word Choice"), 60, 4050, 1330, 400);
    lstAltCompByRange = at(list(grpAltenativeByKeyword, "lstAltCompByRange"), 1430, 300, 1330, 3250);
    lstAltCompByProduct = at(list(grpAltenativeByKeyword, "lstAltCompByProduct"), 2800, 300, 1330, 2850);
    cmdDefaultProduct = at(button(grpAltenativeByKeyword, "cmdDefaultProduct", "Assign as Default Product"), 2800,
                           3180, 1330, 370);
    cmdDelRangeChoice = at(button(grpAltenativeByKeyword, "cmdDelRangeChoice", "Delete Ranges From Selections"),
                           1430, 3610, 2700, 400);
    cmdDelProductChoice = at(button(grpAltenativeByKeyword, "cmdDelProductChoice", "Delete Product From Selection"),
                             1430, 4050, 2700, 400);
    for (QPushButton* b : {cmdUseRange, cmdUseProducts, cmdSetWord, cmdClearProductWord, cmdDelRangeChoice,
                           cmdDefaultProduct, cmdDelProductChoice})
        fitFace(*b);
}

void frmComponentsAndMaterials::connectHandlers()
{
    auto click = [this](QAbstractButton* b, void (frmComponentsAndMaterials::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    // The catalogue is asked for at the moment of the click, not when the handler is connected, so
    // a catalogue opened later is the one used. Errors end here as a message, because an exception
    // must not leave a slot and pass through Qt's event loop.
    auto withDb = [this](QAbstractButton* b, void (frmComponentsAndMaterials::*handler)(dao::Database&)) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] {
            try {
                (this->*handler)(core::catDb());
            } catch (const std::exception& e) {
                core::reportError(e);
            }
        });
    };
    click(cmdexit, &frmComponentsAndMaterials::cmdexit_Click);
    click(cmdNextCompWord, &frmComponentsAndMaterials::cmdNextCompWord_Click);
    click(cmdNextMatKwd, &frmComponentsAndMaterials::cmdNextMatKwd_Click);
    click(cmdCancelKwdChecksComp, &frmComponentsAndMaterials::cmdCancelKwdChecksComp_Click);
    click(cmdCancelKwdChecksMat, &frmComponentsAndMaterials::cmdCancelKwdChecksMat_Click);
    click(cmdCheckComps, &frmComponentsAndMaterials::cmdCheckComps_Click);
    click(cmdNextComp, &frmComponentsAndMaterials::cmdNextComp_Click);
    click(cmdChkMatKwding, &frmComponentsAndMaterials::cmdChkMatKwding_Click);
    click(cmdNextMissing, &frmComponentsAndMaterials::cmdNextMissing_Click);
    click(cmdCheckMatImages, &frmComponentsAndMaterials::cmdCheckMatImages_Click);
    click(cmdNextImageProb, &frmComponentsAndMaterials::cmdNextImageProb_Click);
    click(cmdAddComponent, &frmComponentsAndMaterials::BeginAddComponent);
    click(cmdEditName, &frmComponentsAndMaterials::BeginRenameComponent);
    connect(cmdCompNameUpdate, &QAbstractButton::clicked, this, [this] { cmdCompNameUpdate_Click(); });
    click(cmdCompNameCancel, &frmComponentsAndMaterials::CancelComponentEdit);
    withDb(cmdDeleteComponents, &frmComponentsAndMaterials::DeleteComponent);
    click(cmdHelpComp, &frmComponentsAndMaterials::cmdHelpComp_Click);
    connect(cmbMatList, &QComboBox::currentIndexChanged, this, [this] { cmbMatList_Click(); });
    connect(txt_Add_a_New_Component, &QLineEdit::textChanged, this, [this] { ComponentNameChanged(); });
    click(cmd_Add_Component_To_Range, &frmComponentsAndMaterials::cmd_Add_Component_To_Range_Click);
    click(cmd_Add_Component_To_Manufacturer, &frmComponentsAndMaterials::cmd_Add_Component_To_Manufacturer_Click);
    connect(lst_Available_Components, &QListWidget::currentRowChanged, this,
            [this] { lst_Available_Components_Click(); });
    // Ticking or unticking a component is a click on the list as well. A
    // tick also makes its row the current one, the component whose keywords
    // show and which the keyword button acts on, wherever the focus was: a
    // click on a check box alone moves no current row.
    connect(lst_Available_Components, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = lst_Available_Components->row(item);
        if (item->checkState() == Qt::Checked && row != lst_Available_Components->currentRow())
            lst_Available_Components->setCurrentRow(row);  // its Click runs
        else
            lst_Available_Components_Click();
    });
    withDb(Cmd_AddToList, &frmComponentsAndMaterials::AddMaterialToComponents);
    withDb(Cmd_RemoveMaterial, &frmComponentsAndMaterials::RemoveMaterialsFromComponents);
    withDb(Cmd_AssignDefault, &frmComponentsAndMaterials::AssignDefaultMaterial);
    // Choosing a row in the list of defaults chooses the component beside it, whose own handler
    // then does the work. ShowComponentChoices moves this list's row with signals blocked, so the
    // two do not call each other in turn.
    connect(lst_DefaultMaterials, &QListWidget::currentRowChanged, this,
            [this](int row) { lst_Available_Components->setCurrentRow(row); });
    // Scrolling either list of a pair scrolls the other.
    auto pairScroll = [this](QListWidget* a, QListWidget* b) {
        // Each scroll bar drives the other without going round in circles: setting a scroll bar to
        // the value it already has sends no signal, so the exchange stops after one step.
        connect(a->verticalScrollBar(), &QScrollBar::valueChanged, b->verticalScrollBar(), &QScrollBar::setValue);
        connect(b->verticalScrollBar(), &QScrollBar::valueChanged, a->verticalScrollBar(), &QScrollBar::setValue);
    };
    pairScroll(lst_Available_Components, lst_DefaultMaterials);
    pairScroll(lstMaterials, lstDescription);
    click(cmdKeywords, &frmComponentsAndMaterials::cmdKeywords_Click);
    connect(lst_Materials_for_Component, &QListWidget::currentRowChanged, this, [this] { ShowComponentMaterial(); });
    connect(lst_Materials_for_Component, &QListWidget::itemChanged, this, [this] { ShowComponentMaterial(); });
    // The list of all materials marks one material as chosen, the one the
    // arrow adds: its current row is also its one highlighted and its one
    // ticked row, whichever of the three the author (or the code) moved.
    // The selection model reports every move of the current row, also those
    // made while the list's own signals are blocked.
    connect(lstDescription->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { markChosenMaterial(); });
    connect(lstDescription->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { markChosenMaterial(); });
    connect(lstDescription, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = lstDescription->row(item);
        if (item->checkState() == Qt::Checked && row != lstDescription->currentRow())
            lstDescription->setCurrentRow(row);
        else
            markChosenMaterial();  // unticking the chosen row leaves it chosen
    });
    connect(lstDescription, &QListWidget::currentRowChanged, this, [this](int row) {
        lstMaterials->setCurrentRow(row);
        // A list without a current row that takes the focus makes its first
        // row current; a cleared selection leaves the focus where it is.
        if (row >= 0)
            lstMaterials->setFocus();
    });
    connect(lstMaterials, &QListWidget::currentRowChanged, this, [this](int row) {
        {
            // lstMaterials is the list whose row change loads a material; lstDescription hands its
            // own moves on to it. Here the row is copied back with lstDescription's signals
            // blocked, otherwise it would set lstMaterials and move the focus once more. The
            // selection model still reports the move, which keeps the tick on the chosen row.
            const QSignalBlocker quiet(lstDescription);
            lstDescription->setCurrentRow(row);
        }
        try {
            ShowMaterial(core::catDb());
        } catch (const std::exception& e) {
            core::reportError(e);
        }
    });
    click(cmdNewMat, &frmComponentsAndMaterials::NewMaterial);
    click(cmdEdit, &frmComponentsAndMaterials::cmdEdit_Click);
    click(Cmd_Update_Material, &frmComponentsAndMaterials::Cmd_Update_Material_Click);
    click(cmdCancelEdit, &frmComponentsAndMaterials::CancelMaterialEdit);
    click(cmdDeleteMaterial, &frmComponentsAndMaterials::cmdDeleteMaterial_Click);
    // A change of kind toggles both radio buttons, one on and one off. Acting only on the one
    // turned on runs a single Switch routine for each change.
    connect(opt_Bitmap, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SwitchMaterialToBitmap();
    });
    connect(Opt_Colour, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SwitchMaterialToColour();
    });
    click(Cmd_Browse, &frmComponentsAndMaterials::BrowseMaterialBitmap);
    click(cmdBrowseSmall, &frmComponentsAndMaterials::BrowseMaterialThumbnail);
    click(cmdSelect_RGB, &frmComponentsAndMaterials::PickMaterialColour);
    click(cmdFromLarge, &frmComponentsAndMaterials::cmdFromLarge_Click);
    click(cmdViewMatLarge, &frmComponentsAndMaterials::cmdViewMatLarge_Click);
    // Text set by code counts as a change too and enables the Update button, which cmdexit_Click
    // takes for an unsaved edit. Code that fills these boxes for viewing has to disable the button
    // afterwards, as ShowMaterial does at its end.
    for (QLineEdit* b : {txt_Red, txt_Green, Txt_Blue, Xdim, Ydim}) {
        connect(b, &QLineEdit::textChanged, this, [this, b] {
            core::CommaNumberChange(*b, true);
            Cmd_Update_Material->setEnabled(true);
        });
    }
    for (QLineEdit* b : {txt_Short_Desc, txt_Manu_ref})
        connect(b, &QLineEdit::textChanged, this, [this] { Cmd_Update_Material->setEnabled(true); });
    click(cmdMatKeyWords, &frmComponentsAndMaterials::cmdMatKeyWords_Click);
    click(cmdAcad, &frmComponentsAndMaterials::cmdAcad_Click);
    click(cmdApply, &frmComponentsAndMaterials::cmdApply_Click);
    click(cmdReload, &frmComponentsAndMaterials::cmdReload_Click);
    connect(TabMatAndCompSel, &QTabBar::currentChanged, this, [this] { TabMatAndCompSel_Click(); });
    withDb(cmdSetWord, &frmComponentsAndMaterials::cmdSetWord_Click);
    withDb(cmdUseRange, &frmComponentsAndMaterials::cmdUseRange_Click);
    withDb(cmdUseProducts, &frmComponentsAndMaterials::cmdUseProducts_Click);
    withDb(cmdDelRangeChoice, &frmComponentsAndMaterials::cmdDelRangeChoice_Click);
    withDb(cmdDelProductChoice, &frmComponentsAndMaterials::cmdDelProductChoice_Click);
    withDb(cmdClearProductWord, &frmComponentsAndMaterials::cmdClearProductWord_Click);
    withDb(cmdDefaultProduct, &frmComponentsAndMaterials::cmdDefaultProduct_Click);
    for (int k = 0; k < 7; ++k)
        connect(cmdRangeSel[k], &QComboBox::currentIndexChanged, this, [this, k] {
            try {
                cmdRangeSel_Click(k);
            } catch (const std::exception& e) {
                core::reportError(e);
            }
        });
    // Wraps handlers that take no database so that their errors end as a message, like withDb does
    // for the buttons. The body is copied into the returned function, which outlives this routine;
    // `this` stays valid because the connection ends with the window.
    auto guarded = [this](auto&& body) {
        return [this, body] {
            try {
                body();
            } catch (const std::exception& e) {
                core::reportError(e);
            }
        };
    };
    connect(lstProducts, &QListWidget::currentRowChanged, this, guarded([this] { lstProducts_Click(); }));
    connect(lstAltCompByRange, &QListWidget::currentRowChanged, this,
            guarded([this] { showAlternative(*lstAltCompByRange, *lstAltCompByProduct); }));
    connect(lstAltCompByProduct, &QListWidget::currentRowChanged, this,
            guarded([this] { showAlternative(*lstAltCompByProduct, *lstAltCompByRange); }));
    connect(cmbManuSel, &QComboBox::currentIndexChanged, this, [this] { cmbManuSel_Click(); });
    connect(txtNewProdWord, &QLineEdit::editingFinished, this,
            [this] { core::CheckTextLength(*txtNewProdWord, 50); });
}

void frmComponentsAndMaterials::setHeightTwips(int twips)
{
    ui::keepFixedSize(*this, WidthTwips, twips);
    // The check panels hold the Next and Cancel buttons of every mode, so a mode is usable only
    // after the height has been set to WalkHeightTwips. Enabling or showing the buttons alone
    // leaves them inside a hidden panel.
    grp0CheckCompDet->setVisible(twips >= CheckRowBottomTwips);
    grp0CheckMatImageKeyd->setVisible(twips >= CheckRowBottomTwips);
}

void frmComponentsAndMaterials::Form_Load()
{
    setHeightTwips(LoadedHeightTwips);
    core::centreOnScreen(*this);
    grpAlternativeComponents->move(ui::windowPixels(4725), ui::windowPixels(420));
    grpAlternativeComponents->hide();
    grpMatDefs->show();
    lblDefinedAs->show();
    lblDefinedAs->setText(TabMatAndCompSel->tabText(TabMatAndCompSel->currentIndex()));
    HasSmallMat = false;
    for (QWidget* w : {static_cast<QWidget*>(cmdNextCompWord), static_cast<QWidget*>(cmdNextComp),
                       static_cast<QWidget*>(cmdCancelKwdChecksComp), static_cast<QWidget*>(cmdNextMatKwd),
                       static_cast<QWidget*>(cmdNextMissing), static_cast<QWidget*>(cmdCancelKwdChecksMat),
                       static_cast<QWidget*>(cmdNextImageProb), static_cast<QWidget*>(grpErrors)})
        w->hide();
    cmdCheckComps->show();
    cmdChkMatKwding->show();
    cmdexit->setEnabled(true);
    // 0 makes the activation that follows the first showing fill the whole window.
    entry = 0;
    cmbManuSel->hide();
    lstProducts->hide();
    // The category boxes browse through a database handle of their own, which starts as the
    // current catalogue and which cmbManuSel_Click may replace with another one. The test for an
    // open database covers a window made before a catalogue is open; SetUpWindow fills the first
    // box again at activation.
    SelRangeProductDb = core::catDb();
    try {
        if (SelRangeProductDb.isOpen())
            fillRangeBox(*cmdRangeSel[0], RangeEntriesByStructure(SelRangeProductDb, "??"));
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    grpAutoVisMat->hide();
}

void frmComponentsAndMaterials::Show()
{
    if (core::globals().ProgramEnding)
        return;
    show();
    raise();
    activateWindow();
}

void frmComponentsAndMaterials::SetUpWindow(dao::Database& db)
{
    MatChangeSkip = false;
    MatTypeChanged = false;
    TabClick = true;
    // `entry` says where the window is coming back from: 0 is a fresh showing with everything
    // refilled, 1 the keyword dialog for a component, 2 the one for a material, 3 the one opened
    // for a component just added, and 4 a return that must change nothing. It falls back to 0 at
    // the end, so each special return has to set it again before the window is hidden.
    switch (entry) {
    case 0:
        cmdDeleteComponents->setEnabled(false);
        cmdEditName->setEnabled(false);
        core::ShowCategoryPath(db, *lblRangeData, categories::CurrentRange().CurrentRangeID);
        setWindowTitle(qs(core::appState().CurrentCatalogue.CatName));
        // Emptied before FillComponentLists, which looks for the text of this box among the names
        // and would select an old entry in the combo box.
        txt_Add_a_New_Component->clear();
        FillComponentLists(db);
        ImgMaterial->clear();
        lst_Materials_for_Component->clear();
        Being_Edited = -1;
        ClearMaterialPanel();
        FillMaterialList(db);
        MatIndex = -1;
        LastShown = -1;
        skipMatSet = false;
        // The catalogue may have changed since the last showing, closing the
        // handle the category boxes browsed.
        SelRangeProductDb = db;
        // Only the top level is filled, with nothing chosen. The boxes below it stay hidden until
        // cmdRangeSel_Click finds children for a choice one level up.
        fillRangeBox(*cmdRangeSel[0], RangeEntriesByStructure(SelRangeProductDb, "??"));
        for (int k = 1; k < 7; ++k)
            cmdRangeSel[k]->hide();
        lstProducts->hide();
        break;
    case 1:
        ShowComponentKeywords();
        break;
    case 2:
        lstMaterialApperance->clear();
        if (QListWidgetItem* row = lstMaterials->currentItem())
            keywords::FillEntityKeywordList(dataOf(row), *lstMaterialApperance, AppearanceWords,
                                            keywords::KeywordLink::tblMaterialKwds, 0);
        break;
    case 3:
        FillComponentLists(db);
        ShowComponentKeywords();
        break;
    default:
        break;
    }
    // With 4 the controls stay as they are, so an open material edit survives a look at the large
    // picture, and a word-use walk keeps the row it has just chosen. For the other values the
    // buttons return to the state without an edit, and SetMaterialViewState also drops a chosen
    // but unsaved picture.
    if (entry != 4) {
        TabMatAndCompSel->setEnabled(true);
        SetMaterialViewState();
        enable({Cmd_Update_Material, cmd_Add_Component_To_Range, cmd_Add_Component_To_Manufacturer, cmdCompNameCancel,
                Cmd_AssignDefault, Cmd_AddToList, Cmd_RemoveMaterial},
               false);
        ResetComponentButtons();
    }
    entry = 0;
}

void frmComponentsAndMaterials::Form_Activate()
{
    try {
        SetUpWindow(core::catDb());
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    cmdViewMatLarge->setEnabled(false);
    // -1 is read as "no word-use walk is running": walk buttons left from an earlier one are taken
    // away and the Back button and the local checks return.
    if (keywords::WordUseTable() == -1) {
        // isHidden asks for the button's own flag. isVisible would be false as well while the
        // window or the check panel around the button is hidden, and the walk would be taken for
        // ended.
        if (!cmdNextCompWord->isHidden()) {
            cmdNextCompWord->hide();
            cmdCancelKwdChecksComp->hide();
            cmdNextComp->hide();
            cmdexit->setEnabled(true);
            cmdCheckComps->show();
        }
        if (!cmdNextMatKwd->isHidden()) {
            cmdNextMatKwd->hide();
            cmdNextMissing->hide();
            cmdCancelKwdChecksMat->hide();
            cmdexit->setEnabled(true);
            cmdChkMatKwding->show();
            grpErrors->hide();
        }
    }
}

// ---- modes -------------------------------------------------------------------------

void frmComponentsAndMaterials::EnterMode(Mode mode, bool fromWalk)
{
    // Every check mode follows one pattern: its start button gives way to a Next and a Cancel
    // button, and Back and the other check buttons go off so that no second check starts on the
    // same position counters. What is switched off here, EndMode has to switch on again for the
    // same mode, so the two must be changed together.
    switch (mode) {
    case Mode::Normal:
        EndMode(Mode::Normal, false);
        return;
    case Mode::ComponentCheck:
        cmdCheckComps->hide();
        cmdNextComp->show();
        cmdCancelKwdChecksComp->show();
        enable({cmdexit, cmdCheckMatImages, cmdChkMatKwding}, false);
        grpErrors->show();
        break;
    case Mode::ComponentWordUse:
        cmdCheckComps->hide();
        cmdNextCompWord->show();
        cmdCancelKwdChecksComp->show();
        enable({cmdexit, cmdChkMatKwding}, false);
        fromWalk = true;
        break;
    case Mode::MaterialKeywordCheck:
        cmdChkMatKwding->hide();
        cmdNextMissing->show();
        cmdCancelKwdChecksMat->show();
        enable({cmdCheckMatImages, cmdCheckComps, cmdexit}, false);
        break;
    case Mode::MaterialWordUse:
        cmdChkMatKwding->hide();
        cmdNextMatKwd->show();
        cmdCancelKwdChecksMat->show();
        enable({cmdexit, cmdCheckComps}, false);
        fromWalk = true;
        break;
    case Mode::ImageCheck:
        cmdCheckMatImages->hide();
        cmdNextImageProb->show();
        cmdCancelKwdChecksMat->show();
        enable({cmdChkMatKwding, cmdCheckComps, cmdexit}, false);
        break;
    }
    // The word-use modes set fromWalk themselves and so get the tall window in any case. The local
    // checks pass false and set the height in their own click handlers.
    if (fromWalk)
        setHeightTwips(WalkHeightTwips);
}

void frmComponentsAndMaterials::EndMode(Mode mode, bool setHeight)
{
    // Undoes EnterMode for one mode. Mode::Normal is the general reset: it hides the controls of
    // every mode and brings back the three start buttons, whatever mode was running.
    switch (mode) {
    case Mode::Normal:
        for (QWidget* w : {static_cast<QWidget*>(cmdNextComp), static_cast<QWidget*>(cmdNextCompWord),
                           static_cast<QWidget*>(cmdCancelKwdChecksComp), static_cast<QWidget*>(cmdNextMissing),
                           static_cast<QWidget*>(cmdNextMatKwd), static_cast<QWidget*>(cmdNextImageProb),
                           static_cast<QWidget*>(cmdCancelKwdChecksMat), static_cast<QWidget*>(grpErrors)})
            w->hide();
        for (QWidget* w : {static_cast<QWidget*>(cmdCheckComps), static_cast<QWidget*>(cmdChkMatKwding),
                           static_cast<QWidget*>(cmdCheckMatImages)}) {
            w->show();
            w->setEnabled(true);
        }
        cmdexit->setEnabled(true);
        break;
    case Mode::ComponentCheck:
        cmdNextComp->hide();
        cmdCancelKwdChecksComp->hide();
        grpErrors->hide();
        cmdCheckComps->show();
        enable({cmdexit, cmdCheckMatImages, cmdChkMatKwding}, true);
        break;
    case Mode::ComponentWordUse:
        // SetUpCompKwd left 4 here to protect the chosen row. The walk is over, so the next
        // activation is to refill the window in full.
        entry = 0;
        cmdNextCompWord->hide();
        cmdCancelKwdChecksComp->hide();
        cmdexit->setEnabled(true);
        cmdCheckComps->show();
        cmdChkMatKwding->setEnabled(true);
        break;
    case Mode::MaterialKeywordCheck:
        cmdNextMissing->hide();
        cmdCancelKwdChecksMat->hide();
        cmdexit->setEnabled(true);
        cmdChkMatKwding->show();
        enable({cmdCheckMatImages, cmdCheckComps}, true);
        break;
    case Mode::MaterialWordUse:
        entry = 0;
        cmdNextMatKwd->hide();
        cmdCancelKwdChecksMat->hide();
        cmdexit->setEnabled(true);
        cmdChkMatKwding->show();
        cmdCheckComps->setEnabled(true);
        break;
    case Mode::ImageCheck:
        cmdChkMatKwding->setEnabled(true);
        cmdCheckMatImages->show();
        cmdCheckComps->setEnabled(true);
        cmdCancelKwdChecksMat->hide();
        cmdNextImageProb->hide();
        cmdexit->setEnabled(true);
        break;
    }
    // The word-use buttons ask for the lower height here. The other checks pass false, because
    // checkPassed sets it for them together with their closing message.
    if (setHeight)
        setHeightTwips(ModeEndHeightTwips);
}

// ---- the word-use walk -----------------------------------------------------------------

void frmComponentsAndMaterials::SetUpCompKwd(std::int32_t ComponentID)
{
    setHeightTwips(WalkHeightTwips);
    // Called directly so that the lists are filled before the component is looked up in them. It
    // also comes before EnterMode: with no walk running, Form_Activate hides the walk buttons
    // again, and it sets `entry` back to 0, which is why the 4 is stored at the very end.
    Form_Activate();
    EnterMode(Mode::ComponentWordUse, true);
    const int row = core::findItemData(*lst_Available_Components, ComponentID);
    if (row >= 0)
        lst_Available_Components->setCurrentRow(row);
    // The activation that follows the showing keeps the position.
    entry = 4;
}

void frmComponentsAndMaterials::SetUpMatKwd(std::int32_t MaterialID)
{
    setHeightTwips(WalkHeightTwips);
    Form_Activate();
    EnterMode(Mode::MaterialWordUse, true);
    // The row found becomes current through lstMaterials, so the material is loaded and
    // lstDescription follows. A material that is no longer listed leaves the window as
    // Form_Activate set it up.
    const int row = core::findItemData(*lstMaterials, MaterialID);
    if (row >= 0)
        lstMaterials->setCurrentRow(row);
    entry = 4;
}

void frmComponentsAndMaterials::cmdNextCompWord_Click()
{
    // The mode ends before the next use is asked for. Should the search lead back to this window,
    // SetUpCompKwd enters the mode afresh; ending it afterwards would take those buttons away
    // again.
    EndMode(Mode::ComponentWordUse, true);
    core::Form<utilities::FrmUtilities>().NextWordUse();
}

void frmComponentsAndMaterials::cmdNextMatKwd_Click()
{
    EndMode(Mode::MaterialWordUse, true);
    core::Form<utilities::FrmUtilities>().NextWordUse();
}

void frmComponentsAndMaterials::cmdCancelKwdChecksComp_Click()
{
    // The button that is showing tells who started the check, so it is tested before the loop
    // below hides them. A word-use walk is cancelled at the utilities window, a check begun by the
    // main window at the main window, and a local check needs no more than the lower height.
    if (!cmdNextCompWord->isHidden()) {
        setHeightTwips(ModeEndHeightTwips);
        core::Form<utilities::FrmUtilities>().DoCancelChecks();
    } else if (!LocalCheck && !cmdNextComp->isHidden()) {
        setHeightTwips(ModeEndHeightTwips);
        core::CancelMainWindowChecks();
    } else if (LocalCheck) {
        setHeightTwips(ModeEndHeightTwips);
    }
    for (QWidget* b : {static_cast<QWidget*>(cmdCancelKwdChecksComp), static_cast<QWidget*>(cmdNextCompWord),
                       static_cast<QWidget*>(cmdNextComp)})
        b->hide();
    cmdexit->setEnabled(true);
    cmdCheckComps->show();
    enable({cmdCheckMatImages, cmdChkMatKwding}, true);
    grpErrors->clear();
}

void frmComponentsAndMaterials::cmdCancelKwdChecksMat_Click()
{
    // One Cancel button serves three modes on this side: the word-use walk, the keyword check and
    // the image check. As on the component side, LocalCheck separates a check started here from
    // one the main window is waiting for.
    if (!cmdNextMatKwd->isHidden()) {
        setHeightTwips(ModeEndHeightTwips);
        core::Form<utilities::FrmUtilities>().DoCancelChecks();
    } else if ((!cmdNextMissing->isHidden() || !cmdNextImageProb->isHidden()) && !LocalCheck) {
        setHeightTwips(ModeEndHeightTwips);
        core::CancelMainWindowChecks();
    } else if (LocalCheck) {
        setHeightTwips(ModeEndHeightTwips);
    }
    for (QWidget* b : {static_cast<QWidget*>(cmdCancelKwdChecksMat), static_cast<QWidget*>(cmdNextMatKwd),
                       static_cast<QWidget*>(cmdNextMissing), static_cast<QWidget*>(cmdNextImageProb)})
        b->hide();
    cmdexit->setEnabled(true);
    for (QWidget* b : {static_cast<QWidget*>(cmdChkMatKwding), static_cast<QWidget*>(cmdCheckMatImages)}) {
        b->show();
        b->setEnabled(true);
    }
    cmdCheckComps->setEnabled(true);
}

// ---- the checks before publishing ----------------------------------------------------

namespace {

void checkProgress()
{
    if (core::MainWindowLink* main = core::LoadedMainWindow())
        main->DictCheckProgress();
}

void checkTotal(int Total)
{
    if (core::MainWindowLink* main = core::LoadedMainWindow())
        main->DictCheckTotal(Total);
}

// Only words of the Component type count, entered alone or as a part phrase.
constexpr std::int16_t ComponentWord = 4;
// 4100 is 4096 + 4. The query compares the whole Flags value with these two numbers instead of
// testing a bit, so a word that carries a further type bit beside Component is not counted.
constexpr std::int16_t ComponentPartPhrase = 4100;
constexpr std::int16_t MaterialChoice = 1;

}  // namespace

bool frmComponentsAndMaterials::CheckMaterialKeywordsFromPos()
{
    dao::Database& db = core::catDb();
    // The count comes from one list and the id from the other, which works because both hold the
    // same materials in the same order.
    while (MatCheckPos < lstDescription->count()) {
        if (!LocalCheck)
            checkProgress();
        const QListWidgetItem* row = lstMaterials->item(MatCheckPos);
        const std::int32_t MaterialID = row ? dataOf(row) : -1;
        const bool hasKeyword = !db.openRecordset("SELECT * FROM tblMaterialKwds t1 WHERE t1.EntityID = ?",
                                                  {dao::Value(MaterialID)}, dao::RecordsetType::Dynaset)
                                     .eof();
        // The position moves on before the result is looked at. If row 2 lacks a keyword, the
        // routine returns false with MatCheckPos at 3: the caller shows row MatCheckPos - 1, and
        // the next call goes on with row 3 instead of stopping at the same one.
        ++MatCheckPos;
        if (!hasKeyword)
            return false;
        // Lets the window repaint and answer between materials. Handlers may run here, and
        // DeleteMaterial could shorten the lists, so the loop asks for the count anew each time
        // round.
        QApplication::processEvents();
    }
    return true;
}

bool frmComponentsAndMaterials::CheckComponentsFromPos()
{
    dao::Database& db = core::catDb();
    const std::int32_t TopRangeID = categories::CurrentRange().TopRangeID;
    CompProblems.clear();
    auto addProblem = [this](const char* line) {
        if (!CompProblems.empty())
            CompProblems += "\r\n";
        CompProblems += line;
    };
    bool result = true;
    // Collects the problems of one component and stops at the first component that has any, so
    // CompProblems describes a single row. The position has then passed that row: the one to show
    // is CompCheckPos - 1. A component can gather two lines, the missing keyword and one about its
    // materials.
    while (result && CompCheckPos < lst_Available_Components->count()) {
        const std::int32_t c = dataOf(lst_Available_Components->item(CompCheckPos));
        if (!LocalCheck)
            checkProgress();
        const std::int32_t owner = c > LastCategoryComponent ? 0 : TopRangeID;
        if (db.openRecordset("SELECT tblKeyword.KeyWord, tblKeyWord.WordID,tblKeyWord.Flags FROM tblComponentKeywords "
                             "INNER JOIN tblKeyword ON tblComponentKeywords.WordID = tblKeyword.WordID "
                             "WHERE EntityID = ? AND ( Flags = ? OR Flags = ?) AND ComponentID = ?",
                             {dao::Value(owner), dao::Value(ComponentWord), dao::Value(ComponentPartPhrase),
                              dao::Value(c)},
                             dao::RecordsetType::Dynaset)
                .eof()) {
            CompProblems = "No Component Keyword";
            result = false;
        }
        const bool hasMaterials =
            !db.openRecordset("SELECT * FROM tblMaterialForRange INNER JOIN (tblMaterial INNER JOIN tblChoices "
                              "ON tblMaterial.Materialid = tblChoices.ChoiceID) "
                              "ON tblMaterialForRange.ChoiceID = tblChoices.ChoiceID "
                              "WHERE (tblMaterialForRange.RangeID = 0 OR tblMaterialForRange.RangeID = ?) "
                              "AND ComponentID = ?",
                              {dao::Value(TopRangeID), dao::Value(c)}, dao::RecordsetType::Dynaset)
                 .eof();
        if (hasMaterials) {
            // The default is read from the list beside the components, not from the database, so
            // the check relies on that list being current. setDefaultChoice and
            // RemoveMaterialsFromComponents therefore change the shown row along with the records.
            const QListWidgetItem* fallback = lst_DefaultMaterials->item(CompCheckPos);
            if (fallback && fallback->text() == QStringLiteral("(None)")) {
                addProblem("No Default Material Set");
                result = false;
            }
        } else if (db.openRecordset("SELECT * FROM tblMaterialForRange INNER JOIN tblChoices "
                                    "ON tblMaterialForRange.ChoiceID = tblChoices.ChoiceID "
                                    "WHERE (tblMaterialForRange.RangeID = 0 OR tblMaterialForRange.RangeID = ?) "
                                    "AND ChoiceFlag <> ? AND ComponentID = ?",
                                    {dao::Value(TopRangeID), dao::Value(MaterialChoice), dao::Value(c)},
                                    dao::RecordsetType::Dynaset)
                       .eof()) {
            addProblem("No Materials for Component");
            result = false;
        }
        ++CompCheckPos;
    }
    return result;
}

bool frmComponentsAndMaterials::DoImageChecks()
{
    bool result = true;
    // CheckMaterialImages also returns false after an error, so the loop stops at a material whose
    // record or files could not be read just as it does at an incomplete one.
    while (result && MatCheckPos < lstDescription->count()) {
        result = CheckMaterialImages(core::catDb(), MatCheckPos);
        ++MatCheckPos;
    }
    return result;
}

void frmComponentsAndMaterials::checkPassed(const char* localMessage)
{
    // A check started in this window ends with a message and leaves the window open. One that the
    // main window started has hidden that window, so on success this one gives way and the main
    // window comes back without a message.
    if (LocalCheck) {
        setHeightTwips(ModeEndHeightTwips);
        ui::msgBox(localMessage);
        return;
    }
    setHeightTwips(ModeEndHeightTwips);
    hide();
    core::ShowLoadedMainWindow();
}

void frmComponentsAndMaterials::cmdCheckComps_Click()
{
    CompCheckPos = 0;
    EnterMode(Mode::ComponentCheck, false);
    LocalCheck = true;
    // Its Next and Cancel buttons are in the check row.
    setHeightTwips(WalkHeightTwips);
    // Starting is the same as pressing Next from position 0: the handler either shows the first
    // problem or ends the mode that was just entered.
    cmdNextComp_Click();
}

void frmComponentsAndMaterials::cmdNextComp_Click()
{
    if (!CheckComponentsFromPos()) {
        // Leaves the faulty component as the only ticked one, so that the buttons act on it alone.
        // Each change of a tick runs the list's handler, and setting the tick below also makes
        // that row the current one.
        for (int k = 0; k < lst_Available_Components->count(); ++k)
            lst_Available_Components->item(k)->setCheckState(Qt::Unchecked);
        const int row = CompCheckPos - 1;
        lst_Available_Components->item(row)->setCheckState(Qt::Checked);
        // The selection's Click shows the component's choices, also when
        // the row was selected already.
        lst_Available_Components->setCurrentRow(-1);
        lst_Available_Components->setCurrentRow(row);
        grpErrors->setText(qs(CompProblems));
        // Two problems take two lines in the strip's height.
        QFont face = font();
        // The window's own face is put back before measuring. Without that, a strip once made
        // smaller for two lines would stay small for the next component with one line.
        grpErrors->setFont(face);
        while (grpErrors->sizeHint().height() > grpErrors->height() && face.pointSizeF() > 5) {
            face.setPointSizeF(face.pointSizeF() - 0.5);
            grpErrors->setFont(face);
        }
        grpErrors->show();
        return;
    }
    EndMode(Mode::ComponentCheck, false);
    checkPassed("Check of Components Complete");
}

void frmComponentsAndMaterials::cmdChkMatKwding_Click()
{
    MatCheckPos = 0;
    EnterMode(Mode::MaterialKeywordCheck, false);
    LocalCheck = true;
    setHeightTwips(WalkHeightTwips);
    cmdNextMissing_Click();
}

void frmComponentsAndMaterials::cmdNextMissing_Click()
{
    if (!CheckMaterialKeywordsFromPos()) {
        // Making the row current loads the material, so the author sees at once which one has no
        // keyword. The position already points behind it for the next press of the button.
        lstMaterials->setCurrentRow(MatCheckPos - 1);
        return;
    }
    EndMode(Mode::MaterialKeywordCheck, false);
    checkPassed("Check For Keywords Complete");
}

void frmComponentsAndMaterials::cmdCheckMatImages_Click()
{
    MatCheckPos = 0;
    LocalCheck = true;
    // Unlike the other two checks, this one searches first and enters its mode only when a problem
    // turns up. With complete images the window stays as it was, apart from the message.
    if (DoImageChecks()) {
        ui::msgBox("Checks Complete");
        return;
    }
    EnterMode(Mode::ImageCheck, false);
    setHeightTwips(WalkHeightTwips);
    lstDescription->setCurrentRow(MatCheckPos - 1);
}

void frmComponentsAndMaterials::cmdNextImageProb_Click()
{
    if (!DoImageChecks()) {
        // The row is chosen in lstDescription, whose handler passes it to lstMaterials; that loads
        // the material and shows which picture is there.
        lstDescription->setCurrentRow(MatCheckPos - 1);
        return;
    }
    EndMode(Mode::ImageCheck, false);
    checkPassed("Checks Complete");
}

bool frmComponentsAndMaterials::DictCheckMaterialKeywords()
{
    lst_Available_Components->setCurrentRow(-1);
    QApplication::processEvents();
    // Fills the lists the check is about to walk, provided `entry` is 0. The component selection
    // is dropped beforehand, and with LocalCheck off the progress is told to the main window for
    // each material.
    Form_Activate();
    LocalCheck = false;
    MatCheckPos = 0;
    return CheckMaterialKeywordsFromPos();
}

void frmComponentsAndMaterials::DictShowMatProblems()
{
    core::HideLoadedMainWindow();
    setHeightTwips(WalkHeightTwips);
    Show();
    // The activation caused by showing the window is dealt with here, before the mode and the
    // position are set. Coming later, it could refill the lists and lose the row that the check
    // has just selected.
    QApplication::processEvents();
    EnterMode(Mode::MaterialKeywordCheck, true);
    // Starts again at row 0 although DictCheckMaterialKeywords has already stopped somewhere:
    // cmdNextMissing_Click passes the good rows once more and halts at the same material, now with
    // the window open. Going on from the old position would skip that material.
    MatCheckPos = 0;
    checkTotal(lstDescription->count());
    cmdNextMissing_Click();
}

bool frmComponentsAndMaterials::DictCheckComponents()
{
    QApplication::processEvents();
    Form_Activate();
    CompCheckPos = 0;
    // The number of components can be told only after Form_Activate has filled the list, so the
    // main window learns the total here and then gets one progress step for each component.
    checkTotal(lst_Available_Components->count());
    return CheckComponentsFromPos();
}

void frmComponentsAndMaterials::DictShowProblems()
{
    core::HideLoadedMainWindow();
    setHeightTwips(WalkHeightTwips);
    Show();
    QApplication::processEvents();
    CompCheckPos = 0;
    EnterMode(Mode::ComponentCheck, true);
    // Set before the Next handler runs, because CheckComponentsFromPos reports its progress by it
    // and checkPassed decides by it whether to go back to the main window.
    LocalCheck = false;
    cmdNextComp_Click();
}

bool frmComponentsAndMaterials::chkDoImageChecks(int /*ChkVal*/)
{
    MatCheckPos = 0;
    QApplication::processEvents();
    SetUpWindow(core::catDb());
    return DoImageChecks();
}

void frmComponentsAndMaterials::chkShowMatImageProblems()
{
    setHeightTwips(WalkHeightTwips);
    LocalCheck = false;
    core::HideLoadedMainWindow();
    Show();
    QApplication::processEvents();
    EnterMode(Mode::ImageCheck, true);
    // Continues with the position that chkDoImageChecks left behind: the check is not run again,
    // and the material shown is the one before MatCheckPos. The caller has to run chkDoImageChecks
    // first and call this only after it returned false.
    lstDescription->setCurrentRow(MatCheckPos - 1);
}

// ---- leaving -------------------------------------------------------------------------

void frmComponentsAndMaterials::cmdexit_Click()
{
    // A new component is stored as its first Add button ("This Category
    // (Range) Group") stores it, and the window is left (its keyword can be
    // added later with the component keyword button); a stored material is
    // shown as stored.
    const bool left = core::CheckSaveAll({
        {"Component Edit", [this] { return enabledFlag(cmd_Add_Component_To_Range); },
         [this] { return AddComponentToRange(AfterAdd::Leave); }, [this] { CancelComponentEdit(); }},
        {"Component Edit", [this] { return Being_Edited != -1 && enabledFlag(cmdCompNameUpdate); },
         [this] { return UpdateComponentName(); }, [this] { CancelComponentEdit(); }},
        {"Material Edit", [this] { return enabledFlag(Cmd_Update_Material); }, [this] { return UpdateMaterial(); },
         [this] { SetMaterialViewState(); }},
    });
    // Each open edit is recognised by its enabled Add or Update button, not by comparing texts.
    // Left false means that the author stayed or that a save was refused, and the window then
    // keeps what was typed.
    if (!left)
        return;
    entry = 0;
    hide();
    // Without a calling window this one is simply hidden. The object is kept, and `entry` 0 makes
    // its next showing start afresh.
    if (CallingForm) {
        CallingForm->show();
        CallingForm->raise();
        CallingForm->activateWindow();
    }
}

void frmComponentsAndMaterials::closeEvent(QCloseEvent* event)
{
    if (core::globals().ProgramEnding) {
        event->accept();
        return;
    }
    // The close button does the same as Back: the event is refused and cmdexit_Click asks about
    // open edits and hides the window. Only while the program ends is the close accepted, without
    // any question.
    event->ignore();
    cmdexit_Click();
}

bool frmComponentsAndMaterials::eventFilter(QObject* watched, QEvent* event)
{
    if (core::isLostFocus(*event)) {
        if (watched == txt_Add_a_New_Component)
            txt_Add_a_New_Component_LostFocus();
        else if (watched == txt_Short_Desc)
            core::CheckTextLength(*txt_Short_Desc, MaxMaterialDescriptionLength);
        else if (watched == txt_Manu_ref)
            core::CheckTextLength(*txt_Manu_ref, MaxMaterialNameLength);
        else if (watched == txt_Red || watched == txt_Green || watched == Txt_Blue)
            colourBox_LostFocus(*static_cast<QLineEdit*>(watched));
        // Focus events are passed on in every case; swallowing one would leave Qt's focus handling
        // and the box's own drawing out of step with the real focus.
        return false;
    }
    // 0 means "no key for this window". Keys are looked at only while KeyPreview is set, that is
    // during an edit; Form_KeyPress sets the key to 0 when it has used it, and the returned true
    // then keeps Escape from reaching the control.
    int key = KeyPreview ? core::previewedKey(*this, watched, *event) : 0;
    if (key == 0)
        return false;
    Form_KeyPress(key);
    return key == 0;
}

void frmComponentsAndMaterials::Form_KeyPress(int& KeyAscii)
{
    if (KeyAscii != core::EscapeKey)
        return;
    HandleEscapeKey();
    KeyAscii = 0;
}

void frmComponentsAndMaterials::HandleEscapeKey()
{
    // The number is set by the routine that opens the edit: 1 for a new component, 2 for a rename,
    // 3 for a new material, 4 for a change to a material. A component name is given up at once,
    // while a material edit, with its several boxes and pictures, is given up only after a
    // question.
    switch (EscapeAction) {
    case 1:
    case 2:
        CancelComponentEdit();
        break;
    case 3:
        if (ui::msgBox("Cancel create", ui::mb::YesNo, "Create material") == ui::Answer::Yes)
            CancelMaterialEdit();
        break;
    case 4:
        if (ui::msgBox("Cancel Edit", ui::mb::YesNo, "Edit material") == ui::Answer::Yes)
            CancelMaterialEdit();
        break;
    default:
        ui::msgBox(std::to_string(EscapeAction));
        break;
    }
}

// ---------------------------------------------------------------------------
// Component names

void frmComponentsAndMaterials::FillComponentLists(dao::Database& db)
{
    // Read in full before the lists are cleared, so a database error leaves the old entries
    // standing. The three controls are then filled in one loop and get the same row order, which
    // the handlers rely on.
    const std::vector<ComponentListRow> rows = ListComponents(db, categories::CurrentRange().TopRangeID);
    {
        const QSignalBlocker a(lst_Available_Components), b(lst_DefaultMaterials), c(cmbMatList);
        lst_Available_Components->clear();
        lst_DefaultMaterials->clear();
        cmbMatList->clear();
        for (const ComponentListRow& r : rows) {
            checkItem(*lst_Available_Components, r.text, r.ComponentID);
            cmbMatList->addItem(qs(r.text), r.ComponentID);
            if (!r.lostMessage.empty())
                ui::msgBox(r.lostMessage);
            // Added for every component, with "(None)" and -1 where there is no default, because a
            // missing row would shift all later defaults against their components. All items start
            // unticked, so a refill also drops the author's ticks.
            checkItem(*lst_DefaultMaterials, r.defaultText, r.defaultChoiceID);
        }
        cmbMatList->setCurrentIndex(-1);
    }
    cmdDeleteComponents->setEnabled(false);
    cmbMatList->show();
    txt_Add_a_New_Component->hide();
    const QString name = txt_Add_a_New_Component->text();
    if (!name.isEmpty()) {
        for (int i = 0; i < cmbMatList->count(); ++i) {
            const QString text = cmbMatList->itemText(i);
            // A catalogue-wide name is listed with a blank and two stars behind it, three
            // characters in all: "Door **" loses them and matches a typed "Door". If the category
            // has a "Door" of its own, it stands earlier in the list and is the one selected.
            if (text == name || (text.endsWith('*') && text.left(text.size() - 3) == name)) {
                cmbMatList->setCurrentIndex(i);
                break;
            }
        }
    }
    cmdEditName->setEnabled(cmbMatList->currentIndex() >= 0);
    cmdKeywords->setEnabled(lst_Available_Components->count() > 0);
}

void frmComponentsAndMaterials::ShowComponentKeywords()
{
    lstCmpntKwds->clear();
    lstCmpntStyleKwds->clear();
    // The keywords shown belong to the current row, not to the ticked ones. Both lists have been
    // emptied by then, so without a current component they stay empty instead of showing the words
    // of the last one.
    const std::int32_t c = selectedComponent();
    if (c < 0)
        return;
    const std::int32_t e = ComponentOwner(c, categories::CurrentRange().TopRangeID);
    keywords::FillEntityKeywordList(e, *lstCmpntKwds, 4, keywords::KeywordLink::tblComponentKeywords, c);
    keywords::FillEntityKeywordList(e, *lstCmpntStyleKwds, 8, keywords::KeywordLink::tblComponentKeywords, c);
}

bool frmComponentsAndMaterials::SaveComponentName(dao::Database& db, AfterAdd after)
{
    bool stored = false;
    // One routine saves both kinds of edit; Being_Edited tells them apart, -1 for a new name and
    // otherwise the number of the component being renamed. The result says whether something was
    // stored, which cmdexit_Click needs to know before the window is left.
    if (txt_Add_a_New_Component->text().isEmpty()) {
        ui::msgBox("Enter Name for The Component");
    } else if (!ApplyComponentNameRule()) {
        // Refused and told: the name stays typed, for the author to shorten.
        return false;
    } else if (Being_Edited == -1) {
        bool ownerGone = false;
        stored = CreateComponent(db, categories::CurrentRange().TopRangeID, &ownerGone, after);
        // Refused: the name stays typed, for the author to copy.
        if (ownerGone)
            return false;
    } else {
        stored = RenameComponent(db, ComponentOwner(Being_Edited, categories::CurrentRange().TopRangeID));
    }
    txt_Add_a_New_Component->clear();
    // Switching the Add buttons off is what marks the edit as finished, since leaving the window
    // asks about a new component as long as the category's Add button is enabled. The two early
    // returns above leave name and buttons alone for that reason.
    enable({cmd_Add_Component_To_Range, cmd_Add_Component_To_Manufacturer}, false);
    KeyPreview = false;
    return stored;
}

bool frmComponentsAndMaterials::CreateComponent(dao::Database& db, std::int32_t owner, bool* ownerGone,
                                                AfterAdd after)
{
    if (Being_Edited != -1 || txt_Add_a_New_Component->text().isEmpty())
        return false;
    const std::string name = core::CleanText(str(txt_Add_a_New_Component));
    txt_Add_a_New_Component->setText(qs(name));
    AddedComponent added;
    try {
        const categories::CurrentRangeState& range = categories::CurrentRange();
        // The category's name is passed along only when the owner is the current category, whose
        // name is known here. For the catalogue or another top-level category the text is empty,
        // and the message about a vanished owner has to do without it.
        added = AddComponentRecord(db, owner, name, owner == range.CurrentRangeID ? range.CurrentRangeName : "");
    } catch (const core::OwnerGone& gone) {
        // Its transaction has ended; nothing was stored.
        categories::RefuseUnderGoneOwner(gone, "component", "window");
        if (ownerGone)
            *ownerGone = true;
        return false;
    }
    // A name already in use ends the edit and clears the box; a full owner leaves both as they
    // are. In either case nothing was written, because AddComponentRecord returns before its
    // insert.
    switch (added.result) {
    case ComponentChange::NameTaken:
        ui::msgBox("Component of this name already in category");
        CancelComponentEdit();
        return false;
    case ComponentChange::OwnerFull:
        ui::msgBox("Too Many Components in category");
        return false;
    default:
        break;
    }
    if (after == AfterAdd::Leave) {
        // Listed and selected, the edit ended, as the window is left.
        FillComponentLists(db);
        // Comes after FillComponentLists, which finds the new entry by the name still standing in
        // the box. CancelComponentEdit empties that box, so the other order would leave nothing
        // selected.
        CancelComponentEdit();
        return true;
    }
    // 3 makes the window refill its component lists when it comes back from the keyword dialog, so
    // that the new component appears. It is set before hiding, ahead of any activation.
    entry = 3;
    hide();
    auto& dialog = core::Form<keywords::Frm_Keywords_Assign>();
    dialog.MultiProduct = false;
    dialog.ShowKeywordAssign(keywords::KeywordLink::tblComponentKeywords, ComponentWords,
                             "Keyword That Identidies Component", categories::CurrentRange().CurrentRangeID, name,
                             owner, this, static_cast<std::int16_t>(added.ComponentID), 0, false);
    return true;
}

bool frmComponentsAndMaterials::RenameComponent(dao::Database& db, std::int32_t owner)
{
    bool stored = false;
    if (!txt_Add_a_New_Component->text().isEmpty()) {
        const std::string name = core::CleanText(str(txt_Add_a_New_Component));
        txt_Add_a_New_Component->setText(qs(name));
        // The owner is passed in because a number alone does not select the record: the query in
        // RenameComponentRecord asks for both. When the record has vanished the lists are still
        // refilled below, which removes the stale entry.
        switch (RenameComponentRecord(db, owner, Being_Edited, name)) {
        case ComponentChange::NameTaken:
            ui::msgBox("Component of this name already in category");
            CancelComponentEdit();
            return false;
        case ComponentChange::RecordLost:
            ui::msgBox("Lost the Component In Category Record");
            break;
        default:
            stored = true;
            break;
        }
    }
    Being_Edited = -1;
    // The new name is still in the box, so the refill selects the renamed component in the combo
    // box; the box is emptied only afterwards.
    FillComponentLists(db);
    txt_Add_a_New_Component->clear();
    return stored;
}

void frmComponentsAndMaterials::DeleteComponent(dao::Database& db)
{
    // A check that has passed the deleted row keeps its place (the name box
    // and the component list hold the same rows).
    const int deletedRow = cmbMatList->currentIndex();
    if (deletedRow >= 0) {
        DeleteComponentRecords(db, cmbMatList->currentData().toInt(), categories::CurrentRange().TopRangeID);
        // With a check at position 5 and row 3 deleted, the former row 5 moves to row 4, so the
        // position goes back to 4 and no component is skipped. A deleted row at or beyond the
        // position leaves it unchanged.
        if (!cmdNextComp->isHidden() && CompCheckPos >= deletedRow + 1)
            --CompCheckPos;
    }
    txt_Add_a_New_Component->clear();
    CancelComponentEdit();
    lstCmpntStyleKwds->clear();
    lstCmpntKwds->clear();
    FillComponentLists(db);
}

void frmComponentsAndMaterials::ResetComponentButtons()
{
    cmdAddComponent->setEnabled(true);
    enable({cmd_Add_Component_To_Range, cmd_Add_Component_To_Manufacturer, cmdCompNameUpdate, cmdCompNameCancel,
            txt_Add_a_New_Component},
           false);
}

void frmComponentsAndMaterials::BeginAddComponent()
{
    txt_Add_a_New_Component->clear();
    txt_Add_a_New_Component->setEnabled(true);
    cmbMatList->hide();
    txt_Add_a_New_Component->show();
    txt_Add_a_New_Component->setFocus();
    // Marks the edit as a new name. The keyword lists are emptied because the words on show belong
    // to another component; the flag below remembers this so that CancelComponentEdit can bring
    // them back.
    Being_Edited = -1;
    lstCmpntKwds->clear();
    lstCmpntStyleKwds->clear();
    wordsHiddenForNewName_ = true;
    cmdAddComponent->setEnabled(false);
    cmdCompNameCancel->setEnabled(true);
    EscapeAction = 1;
    KeyPreview = true;
}

void frmComponentsAndMaterials::BeginRenameComponent()
{
    if (cmbMatList->currentIndex() < 0)
        return;
    Being_Edited = cmbMatList->currentData().toInt();
    QString text = cmbMatList->currentText();
    // A catalogue-wide name carries a blank and two stars in the list. They are cut off before
    // editing, otherwise they would be stored as part of the name.
    if (Being_Edited > LastCategoryComponent)
        text.chop(3);
    txt_Add_a_New_Component->setText(text);
    cmbMatList->hide();
    txt_Add_a_New_Component->show();
    txt_Add_a_New_Component->setEnabled(true);
    // Enabled explicitly: filling the box ran ComponentNameChanged while EscapeAction could still
    // hold the value of an earlier edit. This is also the place where the delete button becomes
    // usable, so a component is deleted from within an open rename.
    enable({cmdCompNameCancel, cmdCompNameUpdate, cmdDeleteComponents}, true);
    enable({cmdEditName, cmdAddComponent}, false);
    // Blocks the component and material lists so that the current component can't change under the
    // open edit. CancelComponentEdit unlocks them, so a path that ends the rename has to go
    // through it.
    LockMaterialLists();
    EscapeAction = 2;
    KeyPreview = true;
}

void frmComponentsAndMaterials::CancelComponentEdit()
{
    Being_Edited = -1;
    txt_Add_a_New_Component->clear();
    txt_Add_a_New_Component->hide();
    cmbMatList->show();
    if (cmbMatList->currentIndex() >= 0)
        cmdEditName->setEnabled(true);
    cmdDeleteComponents->setEnabled(false);
    UnlockMaterialLists();
    ResetComponentButtons();
    KeyPreview = false;
    // The flag is read and cleared in one step, so the keywords are reloaded once after an
    // abandoned new name and not after a rename, which had left them on show.
    if (std::exchange(wordsHiddenForNewName_, false)) {
        try {
            ShowComponentKeywords();
        } catch (const std::exception& e) {
            core::reportError(e);
        }
    }
}

void frmComponentsAndMaterials::ComponentNameChanged()
{
    const bool typed = !txt_Add_a_New_Component->text().isEmpty();
    // Both tests must agree, the kind of edit and Being_Edited, before a button is switched. That
    // keeps texts set by code outside an edit from enabling a button, and an emptied box takes the
    // button away again.
    if (EscapeAction == 1 && Being_Edited == -1)
        enable({cmd_Add_Component_To_Range, cmd_Add_Component_To_Manufacturer}, typed);
    else if (EscapeAction == 2 && Being_Edited != -1)
        cmdCompNameUpdate->setEnabled(typed);
}

void frmComponentsAndMaterials::LockMaterialLists()
{
    enable({lstDescription, lst_Materials_for_Component, Cmd_AssignDefault, lst_Available_Components, lstMaterials},
           false);
}

void frmComponentsAndMaterials::UnlockMaterialLists()
{
    enable({lstDescription, lst_Materials_for_Component, lst_Available_Components, lstMaterials}, true);
    // Not simply switched on with the lists: a default can be assigned only with exactly one
    // ticked material and at least one ticked component, the same condition that
    // ShowComponentMaterial applies.
    Cmd_AssignDefault->setEnabled(tickedCount(*lst_Materials_for_Component) == 1 &&
                                  tickedCount(*lst_Available_Components) >= 1);
}

bool frmComponentsAndMaterials::txt_Add_a_New_Component_LostFocus()
{
    return ApplyComponentNameRule();
}

bool frmComponentsAndMaterials::ApplyComponentNameRule()
{
    // The box accepts 255 characters, but a component name may have 50. Blanks then become
    // underscores, so "top rail" is stored as "top_rail". The rule runs when the box loses the
    // focus and again before saving, because a save can start while the focus is still in the box.
    if (!core::CheckTextLength(*txt_Add_a_New_Component, 50))
        return false;
    txt_Add_a_New_Component->setText(txt_Add_a_New_Component->text().replace(' ', '_'));
    return true;
}

void frmComponentsAndMaterials::cmd_Add_Component_To_Manufacturer_Click()
{
    if (txt_Add_a_New_Component->text().isEmpty()) {
        ui::msgBox("Enter Name for the Component");
        return;
    }
    if (!ApplyComponentNameRule())
        return;
    try {
        // Owner 0 makes the component catalogue-wide. This path goes to CreateComponent directly,
        // so the name stays in the box until a later step clears it.
        CreateComponent(core::catDb(), 0);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void frmComponentsAndMaterials::cmd_Add_Component_To_Range_Click()
{
    AddComponentToRange();
}

bool frmComponentsAndMaterials::AddComponentToRange(AfterAdd after)
{
    try {
        return SaveComponentName(core::catDb(), after);
    } catch (const std::exception& e) {
        core::reportError(e);
        // An error counts as "not stored", so that cmdexit_Click does not leave the window with
        // the name lost.
        return false;
    }
}

void frmComponentsAndMaterials::cmdCompNameUpdate_Click()
{
    UpdateComponentName();
}

bool frmComponentsAndMaterials::UpdateComponentName()
{
    bool stored = false;
    try {
        stored = SaveComponentName(core::catDb());
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    // The rename ends here whether or not it was stored, and the lists locked by
    // BeginRenameComponent are released. After an error the combo box therefore shows the old name
    // again.
    CancelComponentEdit();
    return stored;
}

void frmComponentsAndMaterials::cmbMatList_Click()
{
    // A new choice in the box withdraws the permission to delete, which BeginRenameComponent gave
    // for the component chosen before.
    cmdDeleteComponents->setEnabled(false);
    cmdEditName->setEnabled(cmbMatList->currentIndex() >= 0);
}

void frmComponentsAndMaterials::lst_Available_Components_Click()
{
    try {
        ShowComponentChoices(core::catDb());
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

// ---- choices of the ticked components -------------------------------------------------

void frmComponentsAndMaterials::lockTab(int tab)
{
    // Fixes the tab to the kind of choice the component already has: the strip disappears and its
    // caption moves to lblDefinedAs. If the index really changes, the tab's handler runs before
    // the strip is hidden and switches the panels.
    TabMatAndCompSel->setCurrentIndex(tab);
    TabMatAndCompSel->hide();
    lblDefinedAs->setText(TabMatAndCompSel->tabText(TabMatAndCompSel->currentIndex()));
    lblDefinedAs->show();
}

dao::Database& frmComponentsAndMaterials::browseDb(dao::Database& db)
{
    // Names and items are looked up in the catalogue chosen for browsing if that is open, else in
    // the one passed in. Choices and offers, by contrast, are written through the caller's
    // database.
    return SelRangeProductDb.isOpen() ? SelRangeProductDb : db;
}

void frmComponentsAndMaterials::ShowComponentChoices(dao::Database& db)
{
    lst_Materials_for_Component->clear();
    const int current = lst_Available_Components->currentRow();
    {
        const QSignalBlocker quiet(lst_DefaultMaterials);
        // Keeps the default on the same row as the component. The signals are blocked because that
        // list would otherwise set the component list's row in return.
        lst_DefaultMaterials->setCurrentRow(current);
    }
    lstProductSelWords->clear();

    const std::int32_t top = categories::CurrentRange().TopRangeID;
    int ticked = 0;
    bool lastHasMaterials = false;
    bool lastHasOthers = false;
    for (int row = 0; row < lst_Available_Components->count(); ++row) {
        const QListWidgetItem* item = lst_Available_Components->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        const std::int32_t ComponentID = dataOf(item);
        const std::int32_t owner = ComponentOwner(ComponentID, top);
        ++ticked;
        const std::vector<MaterialOffer> materials = ComponentMaterialOffers(db, ComponentID, owner);
        // These two flags describe the ticked component read last. They are used below only when
        // exactly one is ticked, and then they describe that one.
        lastHasMaterials = !materials.empty();
        lastHasOthers = false;
        if (!materials.empty()) {
            // The first ticked component fills the list and each further one removes what it does
            // not offer. With "Oak, Pine" on the first and "Pine, Ash" on the second, Pine
            // remains; Ash is not added, because the list is to show what the ticked components
            // have in common.
            if (ticked == 1) {
                for (const MaterialOffer& m : materials)
                    checkItem(*lst_Materials_for_Component, m.ShortDescription, m.MaterialID);
                continue;
            }
            // Keep the entries this component offers too, matched by text.
            for (int i = lst_Materials_for_Component->count() - 1; i >= 0; --i) {
                const std::string text = lst_Materials_for_Component->item(i)->text().toStdString();
                const bool common = std::any_of(materials.begin(), materials.end(),
                                                [&](const MaterialOffer& m) { return m.ShortDescription == text; });
                if (!common)
                    delete lst_Materials_for_Component->takeItem(i);
            }
            continue;
        }
        // A component without materials leaves nothing in common. A ticked component with
        // materials further down finds the list empty and can't add to it, since only the first
        // one fills it.
        lst_Materials_for_Component->clear();
        const std::vector<ChoiceOffer> others = ComponentOtherOffers(db, ComponentID, owner);
        lastHasOthers = !others.empty();
        lstProductSelWords->clear();
        lstAltCompByRange->clear();
        lstAltCompByProduct->clear();
        for (const ChoiceOffer& o : others) {
            if (o.ChoiceFlag == ChoiceProductWord) {
                if (auto word = KeywordText(db, o.SpecificProductKeyword))
                    checkItem(*lstProductSelWords, *word, o.ChoiceID);
                else
                    ui::msgBox("Lost Word " + std::to_string(o.SpecificProductKeyword));
            } else if (o.ChoiceFlag == ChoiceItems) {
                TabClick = false;
                // An item choice names a whole category when RangeID is set and a single item
                // otherwise, so RangeID is tested first. A name that can't be found gives a
                // message with its id, and the choice is left out of the list.
                if (o.RangeID != 0) {
                    if (auto name = CategoryDescription(browseDb(db), o.RangeID))
                        checkItem(*lstAltCompByRange, *name, o.ChoiceID);
                    else
                        ui::msgBox("Lost Category " + std::to_string(o.RangeID));
                } else if (auto part = ItemPartNo(browseDb(db), o.ProductID)) {
                    checkItem(*lstAltCompByProduct, *part, o.ChoiceID);
                } else {
                    ui::msgBox("Lost Items " + std::to_string(o.ProductID));
                }
            } else {
                ui::msgBox("Choice Not Dealt With " + std::to_string(o.ChoiceFlag));
            }
        }
    }

    // With one ticked component its offers decide the tab: none yet leaves the strip for the
    // author to choose, materials fix the first tab, anything else fixes the second. With no tick
    // the first tab is fixed, and with several the strip is disabled and the alternatives are
    // cleared, as they are set for one component at a time.
    if (ticked == 1 && !lastHasMaterials && !lastHasOthers) {
        TabMatAndCompSel->setEnabled(true);
        TabMatAndCompSel->show();
        lblDefinedAs->hide();
    } else if (ticked == 1 && lastHasMaterials) {
        lockTab(0);
    } else if (ticked == 1) {
        // The handler of the tab clears the lists of alternatives when TabClick is true. They have
        // just been filled from the offers, so the flag is off while the tab is switched by code.
        TabClick = false;
        lockTab(1);
        TabClick = true;
    } else if (ticked == 0) {
        lockTab(0);
        TabMatAndCompSel->setEnabled(false);
    } else {
        lstProductSelWords->clear();
        lstAltCompByRange->clear();
        lstAltCompByProduct->clear();
        TabMatAndCompSel->setEnabled(false);
    }

    if (ticked > 0)
        Cmd_AddToList->setEnabled(true);
    else
        enable({Cmd_AddToList, Cmd_RemoveMaterial}, false);

    if (current >= 0) {
        // The name box follows the current component so that rename and delete act on it. It is
        // searched by ComponentID rather than by text, because a category and the catalogue may
        // both use the same name.
        const int inCombo = cmbMatList->findData(selectedComponent());
        if (inCombo >= 0)
            cmbMatList->setCurrentIndex(inCombo);
    }
    ShowComponentMaterial();
    ShowComponentKeywords();
}

void frmComponentsAndMaterials::AddMaterialToComponents(dao::Database& db)
{
    const std::int32_t MaterialID = selectedMaterialID();
    if (lstMaterials->currentRow() < 0) {
        ui::msgBox("Select A Material To Add");
        return;
    }
    if (tickedCount(*lst_Available_Components) == 0) {
        ui::msgBox("Select One Or More Components Before Adding Material");
        return;
    }
    // A visible strip means that the component had no choice of any kind so far. Its first
    // material decides the kind, so the tab is fixed from here on.
    if (!TabMatAndCompSel->isHidden())
        lockTab(0);
    // Already listed means that every ticked component offers the material, as the list holds what
    // they have in common; there is nothing to write.
    if (rowWithData(*lst_Materials_for_Component, MaterialID) >= 0)
        return;
    {
        // A new entry is no click on the list: the material on show stays.
        const QSignalBlocker quiet(lst_Materials_for_Component);
        // The text is taken from the description box, which shows the material of lstMaterials'
        // current row, the same one whose id is added.
        checkItem(*lst_Materials_for_Component, str(txt_Short_Desc), MaterialID);
    }
    const std::int32_t top = categories::CurrentRange().TopRangeID;
    for (int row = 0; row < lst_Available_Components->count(); ++row) {
        const QListWidgetItem* item = lst_Available_Components->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        const std::int32_t ComponentID = dataOf(item);
        // A material missing from the common list may still be on offer for some of the ticked
        // components. For those OfferChoiceForComponent finds the offer and writes nothing, so
        // that the loop can call it for each without testing.
        OfferChoiceForComponent(db, ComponentOwner(ComponentID, top), MaterialID, ComponentID);
    }
}

void frmComponentsAndMaterials::RemoveMaterialsFromComponents(dao::Database& db)
{
    if (lst_Materials_for_Component->count() > 0 && lst_Available_Components->count() > 0) {
        const std::int32_t top = categories::CurrentRange().TopRangeID;
        for (int m = 0; m < lst_Materials_for_Component->count(); ++m) {
            const QListWidgetItem* material = lst_Materials_for_Component->item(m);
            if (material->checkState() != Qt::Checked)
                continue;
            const std::int32_t MaterialID = dataOf(material);
            for (int c = 0; c < lst_Available_Components->count(); ++c) {
                const QListWidgetItem* item = lst_Available_Components->item(c);
                if (item->checkState() != Qt::Checked)
                    continue;
                // A removed material may be the default shown beside the component. The shown row
                // is set back to "(None)" and -1 here, since ShowComponentChoices rebuilds the
                // offers but not the list of defaults.
                if (QListWidgetItem* shown = lst_DefaultMaterials->item(c); shown && dataOf(shown) == MaterialID) {
                    shown->setText(QStringLiteral("(None)"));
                    shown->setData(Qt::UserRole, -1);
                }
                // Item options and offer go together: options left behind would keep the material
                // on items whose component no longer offers it. This is repeated for each pair of
                // ticked material and ticked component.
                RemoveChoiceFromItemOptions(db, dataOf(item), MaterialID, top);
                RemoveChoiceFromComponent(db, dataOf(item), MaterialID);
            }
        }
    }
    // Runs even when nothing was ticked. It reads the offers again instead of removing rows one by
    // one, so the list, the tab and the buttons match what is stored.
    ShowComponentChoices(db);
}

void frmComponentsAndMaterials::AssignDefaultMaterial(dao::Database& db)
{
    if (lst_Materials_for_Component->count() == 0) {
        ui::msgBox("Select A Material to make Default");
        return;
    }
    // Counted again although the button is enabled for exactly one tick, so that the routine holds
    // when it is called in another way. Without a tick it ends silently, and with several it asks
    // for one.
    const int ticked = tickedCount(*lst_Materials_for_Component);
    if (ticked == 0)
        return;
    if (ticked > 1) {
        ui::msgBox("Select Only One Material");
        return;
    }
    const QListWidgetItem* chosen = nullptr;
    for (int m = 0; m < lst_Materials_for_Component->count() && !chosen; ++m)
        if (lst_Materials_for_Component->item(m)->checkState() == Qt::Checked)
            chosen = lst_Materials_for_Component->item(m);
    if (lst_Available_Components->count() == 0)
        return;
    setDefaultChoice(db, chosen->text(), dataOf(chosen));
}

void frmComponentsAndMaterials::setDefaultChoice(dao::Database& db, const QString& text, std::int32_t ChoiceID)
{
    const std::int32_t top = categories::CurrentRange().TopRangeID;
    for (int c = 0; c < lst_Available_Components->count(); ++c) {
        const QListWidgetItem* item = lst_Available_Components->item(c);
        if (item->checkState() != Qt::Checked)
            continue;
        // Row c stands for the same component in both lists. Text and id are both replaced, since
        // RemoveMaterialsFromComponents later recognises the default by its id.
        if (QListWidgetItem* shown = lst_DefaultMaterials->item(c)) {
            shown->setText(text);
            shown->setData(Qt::UserRole, ChoiceID);
        }
        const std::int32_t ComponentID = dataOf(item);
        // False means that the component has no offers at all, so no row could take the flag. The
        // message comes once for each such component, and the loop goes on with the next ticked
        // one.
        if (!MakeDefaultOffer(db, ComponentID, ComponentOwner(ComponentID, top), ChoiceID))
            ui::msgBox("Problem Setting Up Choices");
    }
}

// ---- alternative products ------------------------------------------------------------

void frmComponentsAndMaterials::offerToFirstComponent(dao::Database& db, std::int32_t ChoiceID)
{
    for (int row = 0; row < lst_Available_Components->count(); ++row) {
        const QListWidgetItem* item = lst_Available_Components->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        const std::int32_t ComponentID = dataOf(item);
        OfferChoiceForComponent(db, ComponentOwner(ComponentID, categories::CurrentRange().TopRangeID), ChoiceID,
                                ComponentID);
        // Ends after the first ticked component. Alternatives are set for a single component, and
        // with several ticked ShowComponentChoices disables the tab strip and clears their lists.
        return;
    }
}

void frmComponentsAndMaterials::cmdSetWord_Click(dao::Database& db)
{
    constexpr std::int16_t ProductWord = keywords::word::Product;
    std::string word;
    std::int32_t WordID = 0;
    // A typed word goes before a selected one. The typed text is cleaned and put back, so that the
    // author sees what is stored, and the box is emptied whatever comes of it.
    if (!txtNewProdWord->text().isEmpty()) {
        word = core::CleanText(str(txtNewProdWord));
        txtNewProdWord->setText(qs(word));
        if (!word.empty()) {
            const std::int16_t types = keywords::GetWordTypeFlags(db, word);
            // Flags of 0, or of a part phrase alone, mean that the dictionary does not have it as
            // a word in its own right, and it is added without a question. A word already known as
            // a product word is just looked up. One known under another type is added as a product
            // word only if CheckNewKeyword agrees.
            if (types == 0 || types == keywords::word::PartPhrase) {
                keywords::AddKeyword(db, word, ProductWord, 0);
                WordID = keywords::GetWordIDForType(db, word, ProductWord);
                keywords::FillKeywordList(*lstProductWords, ProductWord);
            } else if (types & ProductWord) {
                WordID = keywords::GetWordIDForType(db, word, ProductWord);
            } else if (keywords::CheckNewKeyword(word, ProductWord, this)) {
                keywords::AddKeyword(db, word, ProductWord, 0);
                keywords::FillKeywordList(*lstProductWords, ProductWord);
                WordID = keywords::GetWordIDForType(db, word, ProductWord);
            }
        }
        txtNewProdWord->clear();
    } else if (const QListWidgetItem* chosen = lstProductWords->currentItem()) {
        WordID = dataOf(chosen);
        word = chosen->text().toStdString();
    }
    // Covers three cases at once: nothing typed or selected, a word refused by CheckNewKeyword,
    // and a row without an id. Nothing is written in any of them.
    if (WordID <= 0)
        return;
    const std::int32_t ChoiceID = WordChoice(db, WordID);
    if (ChoiceID < 0 || rowWithData(*lstProductSelWords, ChoiceID) >= 0)
        return;
    checkItem(*lstProductSelWords, word, ChoiceID);
    // The second tab is the one in use here, so its index does not change and its handler, which
    // would clear the lists, does not run; the strip is merely hidden.
    if (!TabMatAndCompSel->isHidden())
        lockTab(1);
    offerToFirstComponent(db, ChoiceID);
}

void frmComponentsAndMaterials::cmdUseRange_Click(dao::Database& db)
{
    std::int32_t RangeID = -1;
    for (QComboBox* box : cmdRangeSel) {
        // The boxes are read from the top level down and the last one with a choice wins. With
        // choices in the first two and none in the third, the second box's category is used; a
        // hidden or empty box ends the search.
        if (box->isHidden() || box->currentIndex() < 0)
            break;
        RangeID = box->currentData().toInt();
    }
    if (RangeID < 0)
        return;
    if (!TabMatAndCompSel->isHidden())
        lockTab(1);
    const std::optional<std::string> name = CategoryDescription(browseDb(db), RangeID);
    if (!name) {
        ui::msgBox("Lost Category Record " + std::to_string(RangeID));
        return;
    }
    const std::int32_t ChoiceID = CategoryChoice(db, RangeID);
    // A choice already in the list is on offer for the component, so there is nothing to add. A
    // negative id means that the choice record could not be made, which AddChoiceRecord has
    // already reported.
    if (ChoiceID < 0 || rowWithData(*lstAltCompByRange, ChoiceID) >= 0)
        return;
    checkItem(*lstAltCompByRange, *name, ChoiceID);
    offerToFirstComponent(db, ChoiceID);
}

void frmComponentsAndMaterials::cmdUseProducts_Click(dao::Database& db)
{
    for (int row = 0; row < lstProducts->count(); ++row) {
        const QListWidgetItem* product = lstProducts->item(row);
        if (product->checkState() != Qt::Checked)
            continue;
        if (!TabMatAndCompSel->isHidden())
            lockTab(1);
        const std::int32_t ChoiceID = ItemChoice(db, dataOf(product));
        // Goes on with the next ticked item instead of ending, so one item that is listed already
        // or could not get a choice does not keep the others from being added.
        if (ChoiceID < 0 || rowWithData(*lstAltCompByProduct, ChoiceID) >= 0)
            continue;
        checkItem(*lstAltCompByProduct, product->text().toStdString(), ChoiceID);
        offerToFirstComponent(db, ChoiceID);
    }
}

void frmComponentsAndMaterials::withdrawAlternatives(dao::Database& db, QListWidget& alternatives)
{
    const std::int32_t top = categories::CurrentRange().TopRangeID;
    for (int a = 0; a < alternatives.count(); ++a) {
        if (alternatives.item(a)->checkState() != Qt::Checked)
            continue;
        const std::int32_t ChoiceID = dataOf(alternatives.item(a));
        for (int c = 0; c < lst_Available_Components->count(); ++c) {
            const QListWidgetItem* item = lst_Available_Components->item(c);
            if (item->checkState() != Qt::Checked)
                continue;
            RemoveChoiceFromItemOptions(db, dataOf(item), ChoiceID, top);
            RemoveChoiceFromComponent(db, dataOf(item), ChoiceID);
        }
    }
    // The list is read again after both loops have finished. Doing it inside them would rebuild
    // the very list whose ticks are being walked.
    lst_Available_Components_Click();
}

void frmComponentsAndMaterials::cmdDelRangeChoice_Click(dao::Database& db)
{
    withdrawAlternatives(db, *lstAltCompByRange);
}

void frmComponentsAndMaterials::cmdDelProductChoice_Click(dao::Database& db)
{
    withdrawAlternatives(db, *lstAltCompByProduct);
}

void frmComponentsAndMaterials::cmdClearProductWord_Click(dao::Database& db)
{
    withdrawAlternatives(db, *lstProductSelWords);
}

void frmComponentsAndMaterials::cmdDefaultProduct_Click(dao::Database& db)
{
    if (lstAltCompByProduct->count() == 0) {
        ui::msgBox("Select an Item to make Default");
        return;
    }
    const QListWidgetItem* chosen = nullptr;
    int ticked = 0;
    for (int i = 0; i < lstAltCompByProduct->count(); ++i) {
        if (lstAltCompByProduct->item(i)->checkState() != Qt::Checked)
            continue;
        ++ticked;
        if (!chosen)
            chosen = lstAltCompByProduct->item(i);
    }
    // With no tick there is nothing to do, and with several the author is asked to choose. Past
    // these tests `chosen` is the one ticked item and can't be null.
    if (ticked == 0)
        return;
    if (ticked > 1) {
        ui::msgBox("Select Only One Item");
        return;
    }
    if (lst_Available_Components->count() == 0)
        return;
    setDefaultChoice(db, chosen->text(), dataOf(chosen));
}

void frmComponentsAndMaterials::cmdRangeSel_Click(int Index)
{
    if (cmdRangeSel[Index]->currentIndex() < 0)
        return;
    // TabClick is true when the author picks a category by hand; a selected alternative then no
    // longer belongs to the boxes and is dropped. While showAlternative sets the boxes itself the
    // flag is off, so that the alternative just clicked stays selected.
    if (TabClick) {
        lstAltCompByRange->setCurrentRow(-1);
        lstAltCompByProduct->setCurrentRow(-1);
    }
    ImgMaterial->clear();
    dao::Database& db = browseDb(core::catDb());
    const std::int32_t RangeID = cmdRangeSel[Index]->currentData().toInt();
    if (Index < 6) {
        QComboBox& next = *cmdRangeSel[Index + 1];
        if (auto children = ChildRangeEntries(db, RangeID))
            fillRangeBox(next, *children);
        // A level without children hides its box. The next box is filled with its signals blocked
        // and nothing chosen, so one choice does not run on through the levels below.
        next.setHidden(next.count() == 0);
        // Choosing in box 2 refills box 3 and hides boxes 4 to 6, whose contents belonged to the
        // former choice. The last box, 6, has no successor, hence the test for Index < 6.
        for (int k = Index + 2; k < 7; ++k)
            cmdRangeSel[k]->hide();
    }
    GetProdsForRange(db, *lstProducts, RangeID);
    lstProducts->setHidden(lstProducts->count() == 0);
}

void frmComponentsAndMaterials::GetProdsForRange(dao::Database& db, QListWidget& list, std::int32_t RangeID)
{
    // Blocked so that filling runs no handler; lstProducts_Click would otherwise load a picture
    // while the list is still being built.
    const QSignalBlocker quiet(list);
    list.clear();
    for (const core::ListEntry& e : AlternativeItemsOf(db, RangeID))
        checkItem(list, e.text, e.itemData);
}

void frmComponentsAndMaterials::GetProdSmallImage(dao::Database& db, QLabel& picture, std::int32_t ProductID)
{
    std::int32_t RangeID = 0;
    std::string DbName;
    {
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(ProductID)},
                                             dao::RecordsetType::Snapshot);
        if (rs.eof()) {
            ui::msgBox("lost item record " + std::to_string(ProductID));
            return;
        }
        RangeID = rs.isNull("RangeID") ? 0 : rs.field("RangeID").toInt();
        DbName = rs.isNull("DbName") ? std::string() : rs.field("DbName").toText();
    }
    dao::Recordset location = db.openRecordset(
        "SELECT tblRangeLocation.Path AS Path FROM tblRangeLocation INNER JOIN tblSubRange "
        "ON tblRangeLocation.LocationID = tblSubRange.LocationID WHERE tblSubRange.RangeID = ?",
        {dao::Value(RangeID)}, dao::RecordsetType::Snapshot);
    if (location.eof()) {
        ui::msgBox("lost location for category " + std::to_string(RangeID));
        return;
    }
    std::string stem = location.isNull("Path") ? std::string() : location.field("Path").toText();
    // The picture's stem is made of the category's stored path, the folder "small" and the item's
    // DbName. TranslateStoredPath works on the whole stem, so it has to be called before the
    // extensions are tried.
    stem += "\\small\\" + DbName;
    core::TranslateStoredPath(stem, true, false, core::currentStoredPathRoots());
    picture.clear();
    for (const char* ext : {".jpg", ".gif", ".bmp"}) {
        if (!paths::isFile(stem + ext))
            continue;
        // The first file that exists ends the search, even if it can't be read as a picture: the
        // image then stays empty and the other extensions are not tried. An unreadable thumbnail
        // is no reason for a message while browsing.
        try {
            picture.setPixmap(QPixmap::fromImage(readPicture(stem + ext)));
        } catch (const PictureError&) {
            picture.clear();
        }
        return;
    }
}

void frmComponentsAndMaterials::lstProducts_Click()
{
    if (const QListWidgetItem* chosen = lstProducts->currentItem())
        GetProdSmallImage(browseDb(core::catDb()), *ImgMaterial, dataOf(chosen));
}

void frmComponentsAndMaterials::SelectRangeInCombos(std::int32_t RangeID)
{
    for (int k = 1; k < 7; ++k)
        cmdRangeSel[k]->hide();
    dao::Database& db = browseDb(core::catDb());
    std::vector<std::int32_t> chain{RangeID};
    // Climbs from the category to its top-level ancestor by ParentID and collects the ids on the
    // way. The limit of seven, the number of boxes, also ends the climb if the records should
    // point at each other in a circle.
    for (std::int32_t id = RangeID; id != 0 && chain.size() < cmdRangeSel.size();) {
        dao::Recordset rs = db.openRecordset("SELECT ParentID FROM tblSubRange WHERE RangeID = ?", {dao::Value(id)},
                                             dao::RecordsetType::Snapshot);
        if (rs.eof()) {
            ui::msgBox("lost category record for " + std::to_string(id));
            break;
        }
        id = rs.isNull("ParentID") ? 0 : rs.field("ParentID").toInt();
        if (id != 0)
            chain.push_back(id);
    }
    for (std::size_t k = 0; k < chain.size(); ++k) {
        QComboBox& box = *cmdRangeSel[k];
        // The chain is stored from the bottom up and the boxes run from the top down, so it is
        // read backwards. For the chain 30, 12, 5 the first box gets 5, the second 12 and the
        // third 30.
        const int index = box.findData(chain[chain.size() - 1 - k]);
        if (index < 0)
            break;
        // Clearing the choice first makes the next line a real change even if the index was
        // already current. That change runs cmdRangeSel_Click, which fills the next box; without
        // it the following findData would search an old list.
        box.setCurrentIndex(-1);
        box.setCurrentIndex(index);
    }
}

void frmComponentsAndMaterials::showAlternative(QListWidget& clicked, QListWidget& other)
{
    const QListWidgetItem* chosen = clicked.currentItem();
    if (!chosen)
        return;
    const std::int32_t ChoiceID = dataOf(chosen);
    dao::Database& cat = core::catDb();
    dao::Recordset choice = cat.openRecordset("SELECT * FROM tblChoices WHERE ChoiceID = ?", {dao::Value(ChoiceID)},
                                              dao::RecordsetType::Snapshot);
    if (choice.eof()) {
        ui::msgBox("Lost Choice Record " + std::to_string(ChoiceID));
        other.setCurrentRow(-1);
        TabClick = true;
        return;
    }
    auto intOf = [&](const char* name) { return choice.isNull(name) ? 0 : choice.field(name).toInt(); };
    const std::int32_t maker = intOf("ManufacturerID");
    // Called while TabClick is still true: if this selects another catalogue, cmbManuSel_Click
    // then refills the top category box, in which SelectRangeInCombos will search. A
    // ManufacturerID of 0 stands for the current catalogue and is replaced by its number.
    SelectManufacturer(maker != 0 ? maker : core::appState().CurrentCatalogue.CatManufacturerID);
    TabClick = false;
    if (&clicked == lstAltCompByRange) {
        SelectRangeInCombos(intOf("RangeID"));
        // Shows the first item of a category as its example. Going through -1 makes the row change
        // count even when row 0 was current, so the picture is loaded.
        if (lstProducts->count() > 0) {
            lstProducts->setCurrentRow(-1);
            lstProducts->setCurrentRow(0);
        }
    } else {
        const std::int32_t ProductID = intOf("ProductID");
        dao::Recordset item = browseDb(cat).openRecordset("SELECT RangeID FROM tblProduct WHERE ProductID = ?",
                                                          {dao::Value(ProductID)}, dao::RecordsetType::Snapshot);
        if (!item.eof()) {
            SelectRangeInCombos(item.isNull("RangeID") ? 0 : item.field("RangeID").toInt());
            lstProducts->setCurrentRow(-1);
            // An item missing from the list gives row -1, which just leaves nothing selected.
            lstProducts->setCurrentRow(rowWithData(*lstProducts, ProductID));
        }
    }
    // The two lists of alternatives share one selection, so the other one loses its own. That
    // change calls this routine once more for the other list, where it ends at once for want of a
    // current item.
    other.setCurrentRow(-1);
    TabClick = true;
}

void frmComponentsAndMaterials::FillManuCombo()
{
    {
        const QSignalBlocker quiet(cmbManuSel);
        cmbManuSel->clear();
    }
    dao::Recordset rs = core::appState().MasterDb.openRecordset(
        "SELECT * FROM tblManufacturer WHERE ManuFlags = 1 ORDER BY Name", {}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return;
    {
        const QSignalBlocker quiet(cmbManuSel);
        for (; !rs.eof(); rs.moveNext())
            cmbManuSel->addItem(rs.isNull("Name") ? QString() : qs(rs.field("Name").toText()),
                                rs.field("ManufacturerID").toInt());
        cmbManuSel->setCurrentIndex(-1);
    }
    // The filling above is done with signals blocked; this choice is not, so cmbManuSel_Click runs
    // and opens the catalogue it names.
    SelectManufacturer(core::appState().CurrentCatalogue.CatManufacturerID);
}

void frmComponentsAndMaterials::SelectManufacturer(std::int32_t ManufacturerID)
{
    for (int i = 0; i < cmbManuSel->count(); ++i)
        if (cmbManuSel->itemData(i).toInt() == ManufacturerID)
            cmbManuSel->setCurrentIndex(i);
}

void frmComponentsAndMaterials::cmbManuSel_Click()
{
    if (cmbManuSel->currentIndex() < 0)
        return;
    const std::int32_t id = cmbManuSel->currentData().toInt();
    const std::string connect = dao::defaultConnect();
    try {
        dao::Recordset rs = core::appState().MasterDb.openRecordset(
            "SELECT * FROM tblManufacturer WHERE ManufacturerID = ?", {dao::Value(id)}, dao::RecordsetType::Snapshot);
        if (rs.eof()) {
            ui::msgBox("Lost Catalogue record " + std::to_string(id));
            return;
        }
        const std::string ident = rs.isNull("Ident") ? std::string() : rs.field("Ident").toText();
        // The identifier names a folder and a file; anything but one plain
        // name would reach outside the catalogue's directory.
        if (!paths::isSafeComponent(ident)) {
            ui::msgBox("'" + ident + "' isn't a valid path. 3044");
            return;
        }
        std::string path = rs.isNull("Directory") ? std::string() : rs.field("Directory").toText();
        // For an Ident of "abc" the database is looked for as abc.mdb in a folder abc below the
        // stored directory. The identifier therefore stands in the path twice.
        path += "\\" + ident + "\\" + ident + ".mdb";
        core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
        // Opened into a local handle first. If opening fails, SelRangeProductDb keeps the
        // catalogue browsed so far and the boxes still fit it.
        dao::Database opened = dao::Database::open(path, false, false, connect);
        SelRangeProductDb = opened;
        if (TabClick) {
            lstProducts->hide();
            fillRangeBox(*cmdRangeSel[0], RangeEntriesByStructure(SelRangeProductDb, "??"));
            for (int k = 1; k < 7; ++k)
                cmdRangeSel[k]->hide();
        }
    } catch (const std::exception& e) {
        const core::ErrorInfo info = core::errorInfoOf(e);
        // An error from opening a database can quote the connect string, so the text is stripped
        // of it before it is shown.
        ui::msgBox(withoutSecret(info.description, connect) + " " + std::to_string(info.number));
    }
}

void frmComponentsAndMaterials::cmdKeywords_Click()
{
    const std::int32_t c = selectedComponent();
    if (c < 0) {
        ui::msgBox("Select A component to add/edit keywords for");
        return;
    }
    hide();
    // 1 makes the return from the dialog reload just the keywords of the current component; ticks,
    // lists and the choices on show stay.
    entry = 1;
    auto& dialog = core::Form<keywords::Frm_Keywords_Assign>();
    dialog.ShowPicture(QPixmap());
    dialog.MultiProduct = false;
    dialog.CalledFor = 3;
    const std::int32_t top = categories::CurrentRange().TopRangeID;
    dialog.ShowKeywordAssign(keywords::KeywordLink::tblComponentKeywords, ComponentWords,
                             core::appState().CurrentCatalogue.CatName, top,
                             lst_Available_Components->currentItem()->text().toStdString(), ComponentOwner(c, top), this,
                             static_cast<std::int16_t>(c), 0, false);
}

void frmComponentsAndMaterials::cmdHelpComp_Click()
{
    core::ShowHelpTopic(ComponentHelp);
}

std::int32_t frmComponentsAndMaterials::selectedComponent() const
{
    const QListWidgetItem* item = lst_Available_Components->currentItem();
    return item ? dataOf(item) : -1;
}

int frmComponentsAndMaterials::tickedCount(const QListWidget& list) const
{
    int n = 0;
    for (int i = 0; i < list.count(); ++i)
        n += list.item(i)->checkState() == Qt::Checked ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------
// Material editor

std::int32_t frmComponentsAndMaterials::selectedMaterialID() const
{
    const QListWidgetItem* item = lstMaterials->currentItem();
    return item ? dataOf(item) : -1;
}

std::string frmComponentsAndMaterials::libraryName() const
{
    return lblLibraryName->text().toStdString();
}

void frmComponentsAndMaterials::FillMaterialList(dao::Database& db)
{
    const std::vector<MaterialListEntry> entries = MaterialListEntries(db);
    // Both lists are filled from one sequence of entries, which gives them the same rows, and a
    // row number can be used for either. Signals are blocked, since clearing would otherwise run
    // ShowMaterial for a row that is going away.
    const QSignalBlocker a(lstMaterials), b(lstDescription);
    lstMaterials->clear();
    lstDescription->clear();
    for (const MaterialListEntry& e : entries) {
        auto* name = new QListWidgetItem(qs(e.MaterialName), lstMaterials);
        name->setData(Qt::UserRole, e.MaterialID);
        checkItem(*lstDescription, e.ShortDescription, e.MaterialID);
    }
}

void frmComponentsAndMaterials::clearPicture(QLabel& image, QGroupBox& frame)
{
    image.clear();
    frame.setTitle(QString());
}

void frmComponentsAndMaterials::setSwatch(int red, int green, int blue)
{
    QPalette p = Shape1->palette();
    p.setColor(QPalette::Window, QColor(red, green, blue));
    Shape1->setPalette(p);
}

void frmComponentsAndMaterials::swatchFromBoxes()
{
    // A box that holds no number from 0 to 255 counts as 0 here, so the swatch can follow while
    // the author is still filling the other boxes.
    setSwatch(colourOf(*txt_Red).value_or(0), colourOf(*txt_Green).value_or(0), colourOf(*Txt_Blue).value_or(0));
}

void frmComponentsAndMaterials::ClearMaterialPanel()
{
    // Emptying the boxes counts as a change and can enable the Update button. A caller that does
    // not want an edit to appear open has to switch it off afterwards, as NewMaterial does.
    txt_Manu_ref->clear();
    txt_Short_Desc->clear();
    lblLibraryName->clear();
    clearPicture(*ImgMaterial, *grpMatLarge);
    clearPicture(*imgMatSmall, *grpMatSmall);
    for (QLineEdit* b : {txt_Red, txt_Green, Txt_Blue})
        b->setText(QStringLiteral("0"));
    Xdim->clear();
    Ydim->clear();
    setSwatch(0, 0, 0);
    opt_Bitmap->setChecked(true);
    cmdViewMatLarge->setEnabled(false);
    lstMaterialApperance->clear();
}

void frmComponentsAndMaterials::SetMaterialViewState()
{
    // The way out of every material edit. Besides locking the boxes it forgets the edit itself: a
    // picture chosen but not saved, a pending thumbnail and the mark for a new record. Code that
    // still needs one of these has to read it before calling.
    enable({txt_Manu_ref, txt_Short_Desc, Xdim, Ydim, opt_Bitmap, Opt_Colour, Cmd_Browse, cmdCancelEdit,
            Cmd_Update_Material, txt_Red, txt_Green, Txt_Blue, cmdSelect_RGB, cmdFromLarge, cmdDeleteMaterial,
            grpAutoVisMat, cmdBrowseSmall},
           false);
    if (lstDescription->currentRow() >= 0) {
        enable({cmdEdit, cmdMatKeyWords}, true);
    } else {
        enable({cmdEdit, cmdViewMatLarge, cmdMatKeyWords}, false);
    }
    enable({cmdNewMat, cmdNextImageProb}, true);
    SmallMatSave = false;
    MatSaveFl = false;
    NewRec = false;
    FullMatName.clear();
    UnlockMaterialLists();
    KeyPreview = false;
}

void frmComponentsAndMaterials::markChosenMaterial()
{
    const int current = lstDescription->currentRow();
    {
        const QSignalBlocker quiet(lstDescription);
        for (int i = 0; i < lstDescription->count(); ++i) {
            const Qt::CheckState wanted = i == current ? Qt::Checked : Qt::Unchecked;
            // The state is compared before it is written, and below the row is selected only if it
            // isn't yet. Selecting makes the selection model report a change, which calls this
            // routine again; the second run then finds nothing to do and the exchange ends.
            if (lstDescription->item(i)->checkState() != wanted)
                lstDescription->item(i)->setCheckState(wanted);
        }
    }
    if (current >= 0 && !lstDescription->item(current)->isSelected())
        lstDescription->selectionModel()->select(lstDescription->currentIndex(),
                                                 QItemSelectionModel::ClearAndSelect);
    else if (current < 0)
        lstDescription->clearSelection();
}

void frmComponentsAndMaterials::selectMaterialRow(int row)
{
    lstDescription->setCurrentRow(row);
}

void frmComponentsAndMaterials::ShowMaterial(dao::Database& db)
{
    // A chosen map image not yet saved keeps its material on show: the
    // selection goes back to it.
    if (MatSaveFl && !skipMatSet) {
        // Going back to the old row brings the signals round to this routine again. With
        // skipMatSet on, that inner call does not turn back a second time, and it ends before
        // reading the record, so the typed values are not overwritten.
        skipMatSet = true;
        selectMaterialRow(MatIndex);
        skipMatSet = false;
        return;
    }
    clearPicture(*ImgMaterial, *grpMatLarge);
    imgMatSmall->clear();
    cmdViewMatLarge->setEnabled(false);
    HasSmallMat = false;
    const int row = lstMaterials->currentRow();
    {
        const QSignalBlocker quiet(lstDescription);
        lstDescription->setCurrentRow(row);
        lstDescription->verticalScrollBar()->setValue(lstMaterials->verticalScrollBar()->value());
    }
    // Remembers the row whose material is on show, the one to go back to when a later move is
    // refused.
    MatIndex = row;
    if (row < 0) {
        Cmd_AddToList->setEnabled(false);
        return;
    }
    if (skipMatSet)
        return;
    try {
        if (tickedCount(*lst_Available_Components) > 0)
            Cmd_AddToList->setEnabled(true);
        enable({cmdEdit, cmdMatKeyWords}, true);
        cmdCancelEdit->setEnabled(false);
        const std::int32_t id = selectedMaterialID();
        const StoredMaterial m = ReadMaterial(db, id);
        if (!m.found)
            ui::msgBox("Lost Materials Record");
        lblLibraryName->setText(qs(m.MaterialName));
        txt_Manu_ref->setText(qs(m.ManuFacturersIdentifier));
        txt_Short_Desc->setText(qs(m.ShortDescription));
        // The stored values read here are kept as the state the author started from, and
        // SaveMaterial hands them on so that a change made elsewhere in the meantime can be
        // noticed. They are forgotten first, because a material has a map row or a colour row and
        // the other kind would still hold the previous material's values.
        forgetShownMaterial();
        if (m.found)
            shownMaterial_.take(MaterialRecordFields(libraryName(), str(txt_Manu_ref), str(txt_Short_Desc)));
        if (m.colour)
            shownColour_.take(MaterialColourFields(static_cast<std::uint8_t>(m.colour->Red),
                                                   static_cast<std::uint8_t>(m.colour->Green),
                                                   static_cast<std::uint8_t>(m.colour->Blue)));
        const std::string maps = core::appState().CurrentCatalogue.CatMapsPath;
        if (!m.map) {
            grpMatLarge->setTitle(QString());
            // A material with neither a map nor a colour leaves the kind and the boxes of the
            // material shown before; only the picture has been cleared.
            if (m.colour) {
                Opt_Colour->setChecked(true);
                setSwatch(m.colour->Red, m.colour->Green, m.colour->Blue);
                txt_Red->setText(QString::number(m.colour->Red));
                txt_Green->setText(QString::number(m.colour->Green));
                Txt_Blue->setText(QString::number(m.colour->Blue));
            }
        } else {
            const std::string thumbnail = FindMaterialThumbnail(maps, m.MaterialName);
            if (!thumbnail.empty()) {
                showSmallMaterial(thumbnail);
                HasSmallMat = true;
            } else {
                grpMatSmall->setTitle(QString());
            }
            opt_Bitmap->setChecked(true);
            MapType = m.map->FileType;
            Xdim->setText(qs(core::AddThousandCommas(std::to_string(m.map->ImgX))));
            Ydim->setText(qs(core::AddThousandCommas(std::to_string(m.map->ImgY))));
            // The sizes are read back from the boxes, so what is remembered is what the author
            // sees. A stored size beyond 32767 makes sizeOf throw, and the load ends with its
            // message.
            shownMaterialPart_.take(
                MaterialPartFields(libraryName(), static_cast<std::int16_t>(MapType), 1.0, sizeOf(*Xdim), sizeOf(*Ydim), 0));
            const std::string mapFile = paths::join(maps, m.MaterialName + MapExtension(MapType));
            // The stored name is used as a file name only if it is one plain name; otherwise, or
            // when the file is missing, the picture stays empty and the rest of the material is
            // still shown.
            if (paths::isSafeComponent(m.MaterialName + MapExtension(MapType)) && paths::isFile(mapFile))
                ImgMaterial->setPixmap(QPixmap::fromImage(readPicture(mapFile)));
            cmdViewMatLarge->setEnabled(true);
            core::FitPicture(*grpMatLarge, *ImgMaterial, true);
        }
        lstMaterialApperance->clear();
        keywords::FillEntityKeywordList(id, *lstMaterialApperance, AppearanceWords,
                                        keywords::KeywordLink::tblMaterialKwds, 0);
        // Filling the boxes above has enabled the Update button. It is switched off after the last
        // of them, so that viewing a material doesn't count as an unsaved edit.
        Cmd_Update_Material->setEnabled(false);
        lstMaterials->setFocus();
    } catch (const std::exception& e) {
        ui::msgBox(infoOf(e).description);
    }
}

void frmComponentsAndMaterials::showSmallMaterial(const std::string& path)
{
    imgMatSmall->setPixmap(QPixmap::fromImage(readPicture(path)));
    core::FitPicture(*grpMatSmall, *imgMatSmall, true);
}

void frmComponentsAndMaterials::forgetShownMaterial()
{
    for (core::ShownRow* row : {&shownMaterial_, &shownMaterialPart_, &shownColour_})
        row->forget();
}

void frmComponentsAndMaterials::NewMaterial()
{
    ClearMaterialPanel();
    forgetShownMaterial();
    // Remembered before the selection is dropped, so that cancelling a new material can return to
    // the one shown before. Dropping the selection runs ShowMaterial, which for row -1 clears the
    // pictures and ends.
    LastShown = lstDescription->currentRow();
    enable({Cmd_Update_Material, cmdMatKeyWords}, false);
    grpMatLarge->setTitle(QString());
    grpMatSmall->setTitle(QString());
    lstDescription->setCurrentRow(-1);
    NewRec = true;
    EnableMaterialEditing();
    MatSaveFl = false;
    enable({cmdViewMatLarge, cmdFromLarge}, false);
    cmdDeleteMaterial->setEnabled(true);
    EscapeAction = 3;
    KeyPreview = true;
}

void frmComponentsAndMaterials::EnableMaterialEditing()
{
    enable({txt_Manu_ref, txt_Short_Desc, Xdim, Ydim, opt_Bitmap, Opt_Colour, Cmd_Browse, cmdCancelEdit, txt_Red,
            txt_Green, Txt_Blue, cmdSelect_RGB, cmdBrowseSmall, cmdDeleteMaterial},
           true);
    grpAutoVisMat->setEnabled(core::cadLink().AutomationMode != 0);
    enable({cmdEdit, cmdNewMat}, false);
    // The material lists are locked so that the selected material, whose id the save will use,
    // can't change while its values are being edited.
    LockMaterialLists();
    cmdNextImageProb->setEnabled(false);
    // A smaller picture can be made only from a large one; the view button is enabled when there
    // is one and so answers that question here.
    if (enabledFlag(cmdViewMatLarge))
        cmdFromLarge->setEnabled(true);
}

void frmComponentsAndMaterials::cmdEdit_Click()
{
    EnableMaterialEditing();
    EscapeAction = 4;
    KeyPreview = true;
}

void frmComponentsAndMaterials::CancelMaterialEdit()
{
    cmdCancelEdit->setEnabled(false);
    // Read before SetMaterialViewState, which resets NewRec. The two cases differ below: a changed
    // material is loaded again, a new one gives way to the material shown before it or, without
    // one, to an empty panel.
    const bool wasNew = NewRec;
    SetMaterialViewState();
    if (!wasNew) {
        LastShown = lstDescription->currentRow();
        // Selecting the same row again would be no change and would load nothing. The step through
        // -1 makes ShowMaterial read the stored values back over the typed ones.
        lstDescription->setCurrentRow(-1);
        lstDescription->setCurrentRow(LastShown);
    } else if (LastShown >= 0) {
        lstDescription->setCurrentRow(LastShown);
    } else {
        ClearMaterialPanel();
    }
    try {
        attachments::RemoveTempSmallDir(core::appState().CurrentCatalogue.CatMapsPath);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void frmComponentsAndMaterials::SwitchMaterialToColour()
{
    // Set while a refused change puts the radio buttons back. Without it, that step would ask the
    // opposite question about a change the author has just declined.
    if (MatChangeSkip) {
        grpMatLarge->setTitle(QString());
        return;
    }
    if (!libraryName().empty()) {
        // The question is asked only for a material that already has a name, during an edit and at
        // the first change of kind. Switching to colour sets MatTypeChanged; switching back clears
        // it, because the material then has its original kind again and no stored rows need to go.
        if (enabledFlag(cmdCancelEdit) && !MatTypeChanged) {
            if (ui::msgBox("Material Already Defined as a Bitmap\rChange To Colour",
                           ui::mb::YesNo | ui::mb::Exclamation | ui::mb::DefaultButton2,
                           "Material As Finish") != ui::Answer::Yes) {
                MatChangeSkip = true;
                opt_Bitmap->setChecked(true);
                MatChangeSkip = false;
                return;
            }
            MatTypeChanged = true;
            grpMatLarge->setTitle(QString());
        } else {
            MatTypeChanged = false;
        }
    }
    grpBitMap->hide();
    ImgMaterial->hide();
    grpColour->show();
    Shape1->show();
}

void frmComponentsAndMaterials::SwitchMaterialToBitmap()
{
    if (MatChangeSkip)
        return;
    if (!libraryName().empty()) {
        if (enabledFlag(cmdCancelEdit) && !MatTypeChanged) {
            if (ui::msgBox("Material Already Defined as Colour\rChange To Bitmap",
                           ui::mb::YesNo | ui::mb::Exclamation | ui::mb::DefaultButton2,
                           "Material As Finish") != ui::Answer::Yes) {
                // The mirror of the colour case: after No the colour button is checked again, with
                // the flag keeping SwitchMaterialToColour from acting. Neither frame has been
                // shown or hidden yet, so nothing else needs undoing.
                MatChangeSkip = true;
                Opt_Colour->setChecked(true);
                MatChangeSkip = false;
                return;
            }
            MatTypeChanged = true;
        } else {
            MatTypeChanged = false;
        }
    }
    grpColour->hide();
    Shape1->hide();
    grpBitMap->show();
    ImgMaterial->show();
}

namespace {

ui::FileResult chooseImage()
{
    ui::FileRequest request;
    request.kind = ui::FileDialogKind::Open;
    request.filter = "Bitmap files (*.jpg)|*.jpg";
    // A dialog closed without a choice arrives as ui::CancelError. The callers catch it with an
    // empty handler, ahead of the general one, so cancelling shows no message.
    return ui::fileDialog(request);
}

void reportPanelError(const std::exception& e)
{
    const core::ErrorInfo info = infoOf(e);
    ui::msgBox(info.description + " " + std::to_string(info.number));
}

}  // namespace

void frmComponentsAndMaterials::BrowseMaterialBitmap()
{
    try {
        const ui::FileResult chosen = chooseImage();
        // Read before any field is set: a file that can't be shown as a picture ends the routine
        // with the former picture and the former edit state in place.
        const QImage image = readPicture(chosen.fullPath);
        ImgMaterial->setPixmap(QPixmap::fromImage(image));
        FullMatName = chosen.fullPath;
        // The file is not copied yet. This flag and FullMatName tell SaveMaterial to do so, and
        // until then ShowMaterial refuses to move to another material.
        MatSaveFl = true;
        Cmd_Update_Material->setEnabled(true);
        core::FitPicture(*grpMatLarge, *ImgMaterial, true);
        enable({cmdViewMatLarge, cmdFromLarge}, true);
    } catch (const ui::CancelError&) {
    } catch (const std::exception& e) {
        reportPanelError(e);
    }
}

void frmComponentsAndMaterials::BrowseMaterialThumbnail()
{
    try {
        const ui::FileResult chosen = chooseImage();
        // Kept before the new picture is shown, because the size question comes afterwards and
        // each way out without a thumbnail puts this one back.
        keptThumbnail_ = imgMatSmall->pixmap();
        const QImage image = readPicture(chosen.fullPath);
        imgMatSmall->setPixmap(QPixmap::fromImage(image));
        const int width = image.width();
        const int height = image.height();
        // 180 by 180 is still accepted as it is, while 200 by 150 leads to the question, since one
        // side over the limit is enough. An accepted file is used directly and stored at the next
        // update.
        if (width <= ThumbnailLimit && height <= ThumbnailLimit) {
            SmallMatName = chosen.fullPath;
            SmallMatSave = true;
            HasSmallMat = true;
            Cmd_Update_Material->setEnabled(true);
            core::FitPicture(*grpMatSmall, *imgMatSmall, true);
            return;
        }
        const core::ImageSettings& s = core::imageSettings();
        const std::string limit = std::to_string(ThumbnailLimit);
        const std::string question = "Image too large at " + std::to_string(width) + " " + std::to_string(height) +
                                     "\r\nPreferred image size  = " + std::to_string(s.MatThumbJpgX) + " by " +
                                     std::to_string(s.MatThumbJpgY) + "\r\nMaximum image size = " + limit + " by " +
                                     limit + "\r\n\r\nResize image?";
        if (ui::msgBox(question, ui::mb::YesNo | ui::mb::Critical, "Add Thumbnail") != ui::Answer::Yes) {
            imgMatSmall->setPixmap(keptThumbnail_);
            return;
        }
        if (!itemEditor().Photrim1) {
            imgMatSmall->setPixmap(keptThumbnail_);
            return;
        }
        image::Photrim& photrim = itemEditor().Photrim1();
        // 0 is success for LoadFromJpg. The control must hold the picture before the thumbnail
        // routine is called, and the editor passed below lends it this same control.
        if (photrim.LoadFromJpg(chosen.fullPath) != 0) {
            imgMatSmall->setPixmap(keptThumbnail_);
            ui::msgBox("Failed to load " + chosen.fullPath, ui::mb::Critical, "Set up for resize");
            return;
        }
        BorrowedPhotrim editor(photrim);
        attachments::MakeMaterialThumbnail(imageHost(), editor, core::appState().CurrentCatalogue.CatMapsPath,
                                           libraryName(), false, chosen.fullPath);
    } catch (const ui::CancelError&) {
    } catch (const std::exception& e) {
        reportPanelError(e);
    }
}

void frmComponentsAndMaterials::PickMaterialColour()
{
    try {
        const std::int32_t c = ui::chooseColour();
        // Red is in the lowest byte, then green, then blue. The value 33023 gives 255 for red,
        // 33023 / 256 = 128 for green and 0 for blue.
        txt_Red->setText(QString::number(c & 255));
        txt_Green->setText(QString::number((c / 256) & 255));
        Txt_Blue->setText(QString::number((c / 65536) & 255));
        setSwatch(c & 255, (c / 256) & 255, (c / 65536) & 255);
    } catch (const ui::CancelError&) {
    } catch (const std::exception& e) {
        reportPanelError(e);
    }
}

bool frmComponentsAndMaterials::ValidateMaterial()
{
    // The library name and MatSaveFl go along with the typed values, so the check can tell a
    // material that has its picture from one for which a file still has to be chosen. It reports
    // one problem, and the focus moves to the control where it can be put right.
    const MaterialEntry entry{libraryName(),       opt_Bitmap->isChecked(), MatSaveFl, str(txt_Manu_ref),
                              str(txt_Short_Desc), str(Xdim),               str(Ydim)};
    const std::optional<MaterialProblem> problem = CheckMaterialEntry(entry);
    if (!problem)
        return true;
    ui::msgBox(problem->message);
    switch (problem->focus) {
    case MaterialBox::Browse: Cmd_Browse->setFocus(); break;
    case MaterialBox::ShortDesc: txt_Short_Desc->setFocus(); break;
    case MaterialBox::Xdim: Xdim->setFocus(); break;
    case MaterialBox::Ydim: Ydim->setFocus(); break;
    }
    return false;
}

void frmComponentsAndMaterials::ClearMaterialParts(dao::Database& db)
{
    const std::int32_t id = selectedMaterialID();
    // Without a selected material there are no stored rows, as for a new one. The flag is cleared
    // in either case, so the rows are removed once for each change of kind.
    if (id >= 0)
        ClearMaterialPartRows(db, id);
    MatTypeChanged = false;
}

bool frmComponentsAndMaterials::SaveMaterial(dao::Database& db)
{
    // Kept apart from NewRec because a successful save calls SetMaterialViewState, which clears
    // that flag before the last step of this routine asks for it.
    const bool wasNew = NewRec;
    bool stored = false;
    const std::string maps = core::appState().CurrentCatalogue.CatMapsPath;
    std::int32_t id = -1;
    const auto save = [&] {
        if (MatSaveFl) {
            // Splits the chosen path after its last backslash: "C:\maps\oak.jpg" gives "C:\maps\"
            // and "oak.jpg". A name without a folder leaves the folder part empty.
            const std::size_t cut = FullMatName.rfind('\\');
            const std::string dir = cut == std::string::npos ? std::string() : FullMatName.substr(0, cut + 1);
            const std::string file = cut == std::string::npos ? FullMatName : FullMatName.substr(cut + 1);
            std::string library = libraryName();
            // The map is copied before the rows are written, and the name the copy returns goes
            // into the label from which the record's library name is read just below.
            lblLibraryName->setText(qs(CopyMaterialMap(db, library, dir, file)));
            const std::string ext = text::toUpper(core::GetExtension(file));
            if (ext == "BMP")
                MapType = 1;
            else if (ext == "GIF")
                MapType = 2;
            else if (ext == "JPG")
                MapType = 3;
            else
                ui::msgBox("Unexpected image type " + ext);
        }
        MaterialRows rows;
        // 0 asks for a new record; otherwise the selected material's row is the one written.
        rows.MaterialID = wasNew ? 0 : selectedMaterialID();
        rows.LibraryName = libraryName();
        rows.ManuRef = str(txt_Manu_ref);
        rows.ShortDesc = str(txt_Short_Desc);
        if (opt_Bitmap->isChecked()) {
            rows.map = MaterialMap{static_cast<std::int16_t>(MapType), sizeOf(*Xdim), sizeOf(*Ydim)};
        } else {
            const auto red = colourOf(*txt_Red), green = colourOf(*txt_Green), blue = colourOf(*Txt_Blue);
            // A colour box without a valid number stops the save before the first row is written,
            // with the same error text that sizeOf uses for the sizes.
            if (!red || !green || !blue)
                throw std::runtime_error("Overflow");
            rows.colour = MaterialColour{*red, *green, *blue};
        }
        id = SaveMaterialRows(db, rows, ShownMaterialRows{shownMaterial_, shownMaterialPart_, shownColour_});
        // -1 means that no row was stored. The edit is left open by skipping everything below, and
        // the test after the save turns it into a false result.
        if (id == -1)
            return;
        lblLibraryName->setText(qs(rows.LibraryName));
        const std::string& library = rows.LibraryName;
        // What is stored now is what the panel shows: the next Update
        // compares with it.
        shownMaterial_.take(MaterialRecordFields(library, rows.ManuRef, rows.ShortDesc));
        if (rows.map)
            shownMaterialPart_.take(MaterialPartFields(library, rows.map->FileType, 1.0,
                                                       static_cast<std::int16_t>(rows.map->ImgX),
                                                       static_cast<std::int16_t>(rows.map->ImgY), 0));
        else
            shownColour_.take(MaterialColourFields(static_cast<std::uint8_t>(rows.colour->Red),
                                                   static_cast<std::uint8_t>(rows.colour->Green),
                                                   static_cast<std::uint8_t>(rows.colour->Blue)));
        // Comes after the rows because the thumbnail is filed under the library name, and
        // SaveMaterialRows may have settled that name. The edit state is reset only after this,
        // since SetMaterialViewState clears SmallMatSave.
        if (SmallMatSave)
            StoreMaterialThumbnail(maps, library, SmallMatName);
        SetMaterialViewState();
        attachments::RemoveTempSmallDir(maps);
        stored = true;
    };
    try {
        // After No: the material as stored, the author's values on the
        // clipboard.
        if (!core::SaveAskingOverOther(
                save,
                [&] {
                    SetMaterialViewState();
                    ShowMaterial(db);
                },
                [this] { return "the material \"" + libraryName() + "\""; },
                {&shownMaterial_, &shownMaterialPart_, &shownColour_}))
            return false;
        if (id == -1)
            return false;
    } catch (const std::exception& e) {
        ui::msgBox(infoOf(e).numberFirst());
        // Nothing of the material stored: the edit stays open with what was
        // typed, for another Update. Once its rows stand, what failed after
        // them (the thumbnail) leaves the material shown as stored.
        if (id > 0)
            SetMaterialViewState();
    }
    if (wasNew && id > 0) {
        // A new material is in neither list yet. Both are filled again and the new row is found by
        // its id; making it current loads the material from what was stored.
        FillMaterialList(db);
        const int row = rowWithData(*lstMaterials, id);
        if (row >= 0)
            lstMaterials->setCurrentRow(row);
    }
    return stored;
}

void frmComponentsAndMaterials::Cmd_Update_Material_Click()
{
    UpdateMaterial();
}

bool frmComponentsAndMaterials::UpdateMaterial()
{
    // The steps have a fixed order: check the values, remove the rows of the former kind, save,
    // then read the material back. Checking first means that a refused entry has deleted nothing.
    if (!ValidateMaterial())
        return false;
    try {
        dao::Database& db = core::catDb();
        // A material switched to the other kind keeps only the row of its
        // new kind.
        if (MatTypeChanged)
            ClearMaterialParts(db);
        if (!SaveMaterial(db))
            return false;
        // Read back from the database, so the panel shows the stored values and the Update button
        // is off again.
        ShowMaterial(db);
    } catch (const std::exception& e) {
        core::reportError(e);
        return false;
    }
    return true;
}

void frmComponentsAndMaterials::DeleteMaterial(dao::Database& db)
{
    const QListWidgetItem* item = lstMaterials->currentItem();
    if (!item)
        return;
    DeleteMaterialRecords(db, dataOf(item), item->text().toStdString(), core::appState().CurrentCatalogue.CatMapsPath);
    ClearMaterialPanel();
    SetMaterialViewState();
    FillMaterialList(db);
    // The deleted material may have been some component's default, so the component lists with
    // their defaults are read again. The ticks are lost with this.
    FillComponentLists(db);
}

void frmComponentsAndMaterials::cmdDeleteMaterial_Click()
{
    // Taken before deleting, because the refill leaves the list without a current row and the
    // check position below has to be compared with the old one.
    const int deletedRow = lstDescription->currentRow();
    if (deletedRow < 0)
        return;
    try {
        DeleteMaterial(core::catDb());
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    // A material check that has passed the deleted row keeps its place.
    if ((cmdChkMatKwding->isHidden() || cmdCheckMatImages->isHidden()) && MatCheckPos >= deletedRow + 1)
        --MatCheckPos;
    lstMaterialApperance->clear();
    Xdim->clear();
    Ydim->clear();
    for (QLineEdit* b : {txt_Red, txt_Green, Txt_Blue})
        b->setText(QStringLiteral("0"));
}

bool frmComponentsAndMaterials::CheckMaterialImages(dao::Database& db, int position)
{
    try {
        const QListWidgetItem* item = lstMaterials->item(position);
        if (!item)
            throw std::runtime_error("Invalid procedure call or argument");
        bool lost = false;
        const bool complete = MaterialImagesComplete(db, dataOf(item), item->text().toStdString(),
                                                     core::appState().CurrentCatalogue.CatMapsPath, lost);
        if (lost)
            ui::msgBox("Lost Materials Record");
        return complete;
    } catch (const std::exception& e) {
        ui::msgBox(infoOf(e).description);
        // An error counts as "not complete", which makes a running check stop at this material
        // instead of passing over it.
        return false;
    }
}

void frmComponentsAndMaterials::ShowComponentMaterial()
{
    // The current row decides which material is shown, while the ticks decide what the buttons act
    // on: one ticked material allows it to be made the default, any number of them can be removed.
    if (const QListWidgetItem* current = lst_Materials_for_Component->currentItem()) {
        const int row = rowWithData(*lstMaterials, dataOf(current));
        if (row >= 0)
            lstMaterials->setCurrentRow(row);
    }
    const int ticked = tickedCount(*lst_Materials_for_Component);
    Cmd_AssignDefault->setEnabled(ticked == 1 && tickedCount(*lst_Available_Components) >= 1);
    Cmd_RemoveMaterial->setEnabled(ticked >= 1);
    // Focus is given only when the list can take it, which excludes the calls made while the
    // window is being filled in the background or the list is locked by an edit.
    if (enabledFlag(lst_Materials_for_Component) && !lst_Materials_for_Component->isHidden() && isVisible())
        lst_Materials_for_Component->setFocus();
}

bool frmComponentsAndMaterials::colourBox_LostFocus(QLineEdit& box)
{
    if (!colourOf(box)) {
        ui::msgBox("Value Range is 0 to 255", ui::mb::Exclamation, "Colour Settings");
        // The wrong value is replaced by 0, so the box holds a valid colour when it gets the focus
        // back and the same message does not come up again at the next move.
        box.setText(QStringLiteral("0"));
        box.setFocus();
        return false;
    }
    swatchFromBoxes();
    return true;
}

// ---- keyword, picture and CAD buttons ---------------------------------------------------

void frmComponentsAndMaterials::cmdMatKeyWords_Click()
{
    auto& dialog = core::Form<keywords::Frm_Keywords_Assign>();
    // The picture is hidden for a colour material, so its own flag tells which kind is on show.
    // The dialog then gets either the picture or the colour of the swatch.
    if (!ImgMaterial->isHidden())
        dialog.ShowPicture(ImgMaterial->pixmap());
    else
        dialog.ShowColour(ui::bgrFromColor(Shape1->palette().color(QPalette::Window)));
    dialog.CalledFor = 4;
    // 2 makes the return reload only the finish keywords of the material. It is set before the
    // window hides.
    entry = 2;
    hide();
    dialog.MultiProduct = false;
    dialog.ShowKeywordAssign(keywords::KeywordLink::tblMaterialKwds, AppearanceWords,
                             core::appState().CurrentCatalogue.CatName, 0, str(txt_Short_Desc), selectedMaterialID(),
                             this, 0, 0, false);
}

void frmComponentsAndMaterials::setCadHandOver(CadHandOver handOver)
{
    // Replaces the direct hand-over given in the constructor. The three functions are called
    // without a test, so the new object must have all of them set.
    cad_ = std::move(handOver);
}

void frmComponentsAndMaterials::cmdAcad_Click()
{
    cad_.setCommand(0);
    cad_.release();
}

void frmComponentsAndMaterials::cmdApply_Click()
{
    if (lstMaterials->currentRow() < 0) {
        ui::msgBox("Create Material Before Applying it");
        return;
    }
    cad_.setMaterialName(libraryName());
    try {
        // Fills the shared CAD record, and copies the map file if need be, before the command is
        // released; the waiting client reads that record as soon as it goes on.
        LoadMaterialForCad(cad::GetMaterialID(core::catDb(), libraryName()));
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    cad_.setCommand(40);
    cad_.release();
}

void frmComponentsAndMaterials::cmdReload_Click()
{
    try {
        if (MatTypeChanged)
            ClearMaterialParts(core::catDb());
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    // The client is sent to fetch a definition for the named material, so without a selected one
    // nothing is released. A pending change of kind has by then already removed the old rows.
    if (lstMaterials->currentRow() < 0) {
        ui::msgBox("Create Material Before Modifying It");
        return;
    }
    cad_.setMaterialName(libraryName());
    cad_.setCommand(41);
    cad_.release();
}

void frmComponentsAndMaterials::cmdViewMatLarge_Click()
{
    // 4 keeps the window as it is when it becomes active again after the viewer; an open edit with
    // its unsaved picture would otherwise be reset.
    entry = 4;
    // The stored map has the extension of its kind.
    const std::string ext = MapType >= 1 && MapType <= 3 ? MapExtension(MapType) : std::string(".jpg");
    // A picture chosen but not saved is shown from where it lies, since its copy in the maps
    // folder does not exist yet. Otherwise the stored file is shown, with ".jpg" assumed when the
    // kind is none of the three known ones.
    const std::string file =
        MatSaveFl ? FullMatName : core::appState().CurrentCatalogue.CatMapsPath + "\\" + libraryName() + ext;
    if (itemEditor().ViewLarge)
        itemEditor().ViewLarge(*this, file);
}

void frmComponentsAndMaterials::cmdFromLarge_Click()
{
    if (!itemEditor().Photrim1)
        return;
    // Lends the item editor's image control to the routine, which reports back through
    // imageHost(). Without an installed link there is no control and the button does nothing.
    BorrowedPhotrim editor(itemEditor().Photrim1());
    attachments::MakeMaterialThumbnail(imageHost(), editor, core::appState().CurrentCatalogue.CatMapsPath,
                                       libraryName(), true);
}

void frmComponentsAndMaterials::TabMatAndCompSel_Click()
{
    lblDefinedAs->setText(TabMatAndCompSel->tabText(TabMatAndCompSel->currentIndex()));
    if (TabMatAndCompSel->currentIndex() == 0) {
        grpAlternativeComponents->hide();
        grpMatDefs->setEnabled(true);
        enable({lstDescription, lstMaterials}, true);
        if (lstDescription->currentRow() >= 0)
            Cmd_AddToList->setEnabled(true);
        grpAltenativeByKeyword->hide();
        return;
    }
    // The material side is disabled, not hidden: the alternative panel covers part of it, and what
    // remains in view must not take input. The way back to the first tab enables the same controls
    // again, the add button only if a material is chosen.
    grpMatDefs->setEnabled(false);
    grpAlternativeComponents->show();
    grpAlternativeComponents->raise();
    enable({lstDescription, lstMaterials, Cmd_AddToList}, false);
    grpAltenativeByKeyword->show();
    // A tab chosen by the author starts with empty lists. When ShowComponentChoices switches the
    // tab it has already filled the alternatives and sets TabClick off, so that they are kept; the
    // list of product words is filled in both cases.
    if (TabClick) {
        lstProductWords->clear();
        lstAltCompByRange->clear();
        lstAltCompByProduct->clear();
    }
    keywords::FillKeywordList(*lstProductWords, 2);
    txtNewProdWord->clear();
}

}  // namespace orv::components
