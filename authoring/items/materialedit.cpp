// The item editor's material page: the bitmap/colour switch, the colour
// boxes and dialog, the map boxes, the Roll/Tile/Applied options, the CAD
// buttons and the borrowing of another item's map.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabBar>

#include "authoring/cad/materialsread.h"
#include "authoring/categories/currentrange.h"
#include "authoring/components/cadmaterial.h"
#include "authoring/components/listfillers.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/listfill.h"
#include "authoring/items/defaulttext.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/itemrecords.h"
#include "authoring/items/storedpicture.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::items {

namespace {

using core::at;
using core::box;
using core::button;
using core::group;
using core::list;
using core::named;
using core::qs;

// The longest map description.
constexpr int MaxBitMapDescLength = 25;

// The caption is read as Latin-1, so it has to stay within that character set. The tip may be
// null, as it is for OptGeneral and OptBorder.
QRadioButton* option(QWidget* parent, const char* name, const char* caption, const char* tip)
{
    return named(new QRadioButton(QString::fromLatin1(caption), parent), name, tip);
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption)
{
    return named(new QCheckBox(QString::fromLatin1(caption), parent), name);
}

// Entries into a combo box from code: no entry stays selected, so its Click
// waits for the author's pick.
void refill(QComboBox& combo, const core::ListEntries& entries)
{
    // Covers the whole function: clearing, adding and resetting the index would each emit
    // currentIndexChanged and so run cmdRangeSel_Click in the middle of the refill.
    const QSignalBlocker quiet(combo);
    combo.clear();
    core::addEntries(combo, entries);
    // Qt selects the first entry added to an empty combo. Without this reset, picking that first
    // entry would not change the index, and the pick would go unnoticed.
    combo.setCurrentIndex(-1);
}

std::string dbNameOf(const QLabel& label)
{
    return label.text().toStdString();
}

}  // namespace

// Creates the page's buttons, options, check boxes and borrowing controls inside group boxes that
// must already exist. It has to run before connectMaterials, which uses the pointers stored here.
// The numbers are left, top, width and height in design units, relative to the parent.
void frmProductAddEdit::buildMaterialControls()
{
    // The CAD link's buttons.
    at(grpAutoVisMat, 60, 4050, 3200, 1100);
    cmdAcad = at(button(grpAutoVisMat, "cmdAcad", "Go To AutoCAD", "return to AutoCAD"), 60, 240, 1500, 360);
    cmdApply =
        at(button(grpAutoVisMat, "cmdApply", "Apply Material", "apply material to AutoCAD entity"), 1620, 240, 1500, 360);
    cmdReload = at(button(grpAutoVisMat, "cmdReload", "Get Acad Mat Def", "get material definition from AutoCAD entity"),
                   60, 660, 1500, 360);

    // Roll, tile or applied, and their sub-kinds (kept on the page only).
    at(grpAcadMats, 3300, 3850, 3240, 1800);
    at(grpTypeMat, 60, 240, 1000, 1100);
    at(grpTileType, 1100, 240, 1000, 1500);
    at(grpRollType, 2140, 240, 1000, 800);
    // Qt makes radio buttons exclusive among those with the same parent. The separate group boxes
    // therefore let one kind, one tile sub-kind and one roll sub-kind be selected at the same
    // time.
    optRoll = at(option(grpTypeMat, "optRoll", "Roll", "material comes as a roll"), 60, 240, 900, 280);
    OptTile = at(option(grpTypeMat, "OptTile", "Tile", "material comes as a tile"), 60, 520, 900, 280);
    OptApplied =
        at(option(grpTypeMat, "OptApplied", "Applied", "material is applied (eg flecked paint)"), 60, 800, 900, 280);
    optFeature = at(option(grpTileType, "optFeature", "Feature", "tile is a feature tile"), 60, 240, 900, 240);
    optGenTile =
        at(option(grpTileType, "optGenTile", "General", "tile is for 2D array for area coverage"), 60, 480, 900, 240);
    chkSpecial = at(check(grpTileType, "chkSpecial", "Special"), 60, 720, 900, 240);
    chkCorner = at(check(grpTileType, "chkCorner", "Corner"), 60, 960, 900, 240);
    chkBorder = at(check(grpTileType, "chkBorder", "Border or Frieze"), 60, 1200, 900, 240);
    OptGeneral = at(option(grpRollType, "OptGeneral", "General", nullptr), 60, 240, 900, 240);
    OptBorder = at(option(grpRollType, "OptBorder", "Border or Frieze", nullptr), 60, 480, 900, 240);

    // The borrowing panel takes the definition's place in grpMaterial.
    at(grpMaterial, 60, 1000, 3200, 3000);
    // setParent hides the panel and moves it to the new parent's top left corner, so the position
    // has to be set after this call and not before.
    grpShareImages->setParent(grpMaterial);
    at(grpShareImages, 60, 240, 3080, 2750);
    grpShareImages->hide();
    // Lays the combos out two to a row, with the column from i % 2 and the row from i / 2. Index
    // 3, for example, lands at left 40 + 1520 = 1560 and top 240 + 370 = 610. The index is also
    // the depth in the category tree: 0 is the category, higher ones are sub-categories.
    for (int i = 0; i < static_cast<int>(cmdRangeSel.size()); ++i) {
        const std::string name = "cmdRangeSel" + std::to_string(i);
        auto* combo = named(new QComboBox(grpShareImages), name.c_str(),
                            i == 0 ? "category of borrowed material def" : "sub-category of borrowed material def");
        // Sizes the combo by a fixed minimum of eight characters rather than by its longest entry,
        // so a long category name does not ask for more width than the panel has.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(8);
        cmdRangeSel[static_cast<std::size_t>(i)] = at(combo, 40 + (i % 2) * 1520, 240 + (i / 2) * 370, 1500, 330);
    }
    // Top 1740 leaves room for four rows of combos, the fourth ending at 240 + 3 * 370 + 330 =
    // 1680. A ninth combo would start a row at 1720 and run into the list.
    lstProducts = at(list(grpShareImages, "lstProducts", "material to borrw parameters from"), 40, 1740, 1500, 950);
    txtSmatName =
        at(box(grpShareImages, "txtSmatName", "material that definition is borrowed from "), 1560, 1740, 1500, 330);
    cmdSharedCommit = at(button(grpShareImages, "cmdSharedCommit", "update"), 1560, 2140, 1000, 360);
}

// Wires the controls to their handlers and must run once, after they are built; a second run would
// connect each handler twice. Most of these signals also fire when code changes a control, so
// handlers that must tell the two apart rely on optswitch or on signals being held back.
void frmProductAddEdit::connectMaterials()
{
    // Options run their Click when they become selected, by the author or
    // from code.
    const auto selected = [this](QRadioButton* o, auto handler) {
        // toggled fires for the option going off as well as for the one coming on. Acting only on
        // the latter gives one handler run per switch.
        connect(o, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
    };
    selected(opt_Bitmap, &frmProductAddEdit::SwitchToBitmapMaterial);
    selected(Opt_Colour, &frmProductAddEdit::SwitchToColourMaterial);
    connect(cmdBrowseColour, &QPushButton::clicked, this, &frmProductAddEdit::PickMaterialColour);
    for (QLineEdit* b : {txtR, txtG, txtB}) {
        core::HookCommaNumberChange(*b, true);
        // editingFinished comes on Return and on loss of focus, not on setText, so filling a
        // colour box from code does not start the range check.
        connect(b, &QLineEdit::editingFinished, this, [this, b] { txtColour_LostFocus(*b); });
    }
    // textChanged, unlike textEdited, also reports text set by code. A plain setText that alters
    // one of these boxes would mark the item as changed; the fills below go through setFromCode.
    for (QLineEdit* b : {txtBmx, txtBmy})
        connect(b, &QLineEdit::textChanged, this, [this, b] {
            ProductChanged = true;
            core::CommaNumberChange(*b, true);
        });
    connect(txtBitMapDesc, &QLineEdit::editingFinished, this, &frmProductAddEdit::txtBitMapDesc_LostFocus);

    // Marks the item as changed and then runs an optional extra step. The step is captured by
    // value because the connection outlives this function, and an empty one means that marking is
    // all there is to do.
    const auto changed = [this](QAbstractButton* b, std::function<void()> more) {
        connect(b, &QAbstractButton::toggled, this, [this, b, more](bool on) {
            // A check box clicks on either value, an option on becoming selected.
            if (!on && qobject_cast<QRadioButton*>(b))
                return;
            ProductChanged = true;
            if (more)
                more();
        });
    };
    // The kind decides which sub-kind group can be seen: roll shows its own and hides the tile's,
    // tile does the reverse, and applied hides both.
    changed(optRoll, [this] {
        grpRollType->show();
        grpTileType->hide();
    });
    changed(OptTile, [this] {
        grpRollType->hide();
        grpTileType->show();
    });
    changed(OptApplied, [this] {
        grpRollType->hide();
        grpTileType->hide();
    });
    changed(optFeature, [this] {
        for (QWidget* w : {chkSpecial, chkCorner, chkBorder})
            w->setEnabled(true);
    });
    // Disabling leaves the ticks as they are, so going back to Feature brings the earlier choices
    // back.
    changed(optGenTile, [this] {
        for (QWidget* w : {chkSpecial, chkCorner, chkBorder})
            w->setEnabled(false);
    });
    // The list type is spelled out because option and check box pointers mixed in one braced list
    // give the loop no common type to deduce.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{OptBorder, OptGeneral, chkSpecial, chkCorner,
                                                                       chkBorder})
        changed(b, {});

    connect(cmdAcad, &QPushButton::clicked, this, &frmProductAddEdit::cmdAcad_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmProductAddEdit::cmdApply_Click);
    connect(cmdReload, &QPushButton::clicked, this, &frmProductAddEdit::cmdReload_Click);

    connect(tabMatSource, &QTabBar::currentChanged, this, &frmProductAddEdit::tabMatSource_Click);
    for (int i = 0; i < static_cast<int>(cmdRangeSel.size()); ++i)
        connect(cmdRangeSel[static_cast<std::size_t>(i)], &QComboBox::currentIndexChanged, this,
                [this, i] { cmdRangeSel_Click(i); });
    // The row is -1 when the selection goes away, which happens when GetMatsForRange clears the
    // list. There is no candidate to show then.
    connect(lstProducts, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        try {
            ShowBorrowCandidate(core::catDb());
        } catch (const std::exception& e) {
            // ShowBorrowCandidate lets its database errors through, so they are caught here,
            // before they can pass into Qt's signal delivery.
            core::reportError(e);
        }
    });
    connect(cmdSharedCommit, &QPushButton::clicked, this, &frmProductAddEdit::CommitBorrowedMaterial);
}

// ---------------------------------------------------------------------------
// Bitmap or colour

bool frmProductAddEdit::ConfirmMaterialTypeChange()
{
    // A new record has no stored type to lose, so the switch goes ahead without a question.
    if (NewRec)
        return true;
    // The second button, No, is the default, so pressing Enter keeps the present type. Any answer
    // other than Yes counts as a refusal.
    return ui::msgBox("Change Material Type", ui::mb::YesNo | ui::mb::DefaultButton2, "Materials as product") ==
           ui::Answer::Yes;
}

void frmProductAddEdit::SwitchToBitmapMaterial()
{
    switchMaterialType(true);
}

void frmProductAddEdit::SwitchToColourMaterial()
{
    switchMaterialType(false);
}

// Runs after an option has already become selected, so a refusal has to be undone rather than
// prevented. optswitch tells whether to ask: true for the author's click, false while code sets
// the options. If the author picks colour and refuses, opt_Bitmap is selected again, which calls
// this function a second time with bitmap true and shows the bitmap side without a question.
void frmProductAddEdit::switchMaterialType(bool bitmap)
{
    if (optswitch && !ConfirmMaterialTypeChange()) {
        // Refused: the other option is selected again; its handler switches
        // back without asking.
        optswitch = false;
        (bitmap ? Opt_Colour : opt_Bitmap)->setChecked(true);
        optswitch = true;
        return;
    }
    // Each completed switch turns the question back on, so clearing optswitch buys a single silent
    // switch. Code that needs another one has to clear it again.
    optswitch = true;
    for (QWidget* w : {static_cast<QWidget*>(grpColor), static_cast<QWidget*>(grpColor1),
                       static_cast<QWidget*>(ssColour), static_cast<QWidget*>(ssLargeColour)})
        w->setVisible(!bitmap);
    // The colour panel takes the map picture's place, so the picture hides
    // with the thumbnail and the bitmap side.
    for (QWidget* w : {static_cast<QWidget*>(grpMaterial), static_cast<QWidget*>(imgProduct),
                       static_cast<QWidget*>(imgRenderBitMap)})
        w->setVisible(bitmap);
}

// ---------------------------------------------------------------------------
// Colour and map boxes

void frmProductAddEdit::txtColour_LostFocus(QLineEdit& box)
{
    // The message takes the focus from the box; that loss is not a second
    // leaving.
    static bool checking = false;
    // The flag is static and so shared by all three boxes: while one of them is being checked, a
    // focus loss in any of them is ignored.
    if (checking)
        return;
    // Resets the flag on every way out, including the early return after the message. A flag left
    // set would switch off the check for good.
    const QScopedValueRollback<bool> once(checking, true);
    ProductChanged = true;
    if (!ColourValue(box.text().toStdString())) {
        ui::msgBox("Value Range is 0 to 255", ui::mb::Exclamation, "Colour Settings");
        box.setText(QStringLiteral("0"));
        box.setFocus();
        return;
    }
    // The two boxes not being left may hold text that gives no value, and these count as 0. With
    // 200 in red, no usable value in green and 50 in blue, the panels show (200, 0, 50).
    const auto value = [](const QLineEdit* b) { return ColourValue(b->text().toStdString()).value_or(0); };
    const QColor colour(value(txtR), value(txtG), value(txtB));
    setPanelColour(*ssColour, colour);
    setPanelColour(*ssLargeColour, colour);
}

void frmProductAddEdit::PickMaterialColour()
{
    // An empty result means no colour was chosen; boxes, panels and ProductChanged then stay as
    // they are.
    const std::optional<std::int32_t> chosen = ui::prompter().colour({});
    if (!chosen)
        return;
    const std::int32_t c = *chosen;
    // The panels are set directly because the setText calls below do not emit editingFinished, and
    // so txtColour_LostFocus does not run to update them.
    setPanelColour(*ssColour, ui::colorFromBgr(c));
    setPanelColour(*ssLargeColour, ui::colorFromBgr(c));
    // Red is in the lowest byte, then green, then blue. For 3302600 the low byte is 200; divided
    // by 256 it is 12900, whose low byte is 100; divided by 65536 it is 50. The result is (200,
    // 100, 50).
    txtR->setText(QString::number(c & 255));
    txtG->setText(QString::number((c / 256) & 255));
    txtB->setText(QString::number((c / 65536) & 255));
    ProductChanged = true;
}

void frmProductAddEdit::txtBitMapDesc_LostFocus()
{
    core::CheckTextLength(*txtBitMapDesc, MaxBitMapDescLength);
}

// ---------------------------------------------------------------------------
// CAD buttons

void frmProductAddEdit::cmdAcad_Click()
{
    // The three CAD buttons end in the same call and differ in the code they pass: 0 here, 40 from
    // cmdApply_Click and 41 from cmdReload_Click.
    core::ReleaseCadWait(0);
}

void frmProductAddEdit::cmdApply_Click()
{
    // -1 means there is no current item to name a material after. The return comes before the
    // shared CAD name is changed and before the wait is released.
    if (CurrProdID == -1) {
        ui::msgBox("Create Material Before Applying it");
        return;
    }
    // A reference into the shared CAD state, so the assignment below changes that state and the
    // lookup then uses the same name.
    std::string& name = components::CadMaterial().CadMatName;
    name = dbNameOf(*lblDbName) + "m";
    try {
        components::LoadMaterialForCad(cad::GetMaterialID(core::catDb(), name));
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    core::ReleaseCadWait(40);
}

void frmProductAddEdit::cmdReload_Click()
{
    if (CurrProdID == -1) {
        ui::msgBox("Create Material Before Modifying It");
        return;
    }
    // The name has to be in the shared CAD state before the wait is released, since the call below
    // passes only a code.
    components::CadMaterial().CadMatName = dbNameOf(*lblDbName) + "m";
    core::ReleaseCadWait(41);
}

// ---------------------------------------------------------------------------
// Borrowing another item's map

void frmProductAddEdit::tabMatSource_Click()
{
    try {
        if (tabMatSource->currentIndex() == 0) {
            // The own definition is read back only if the material is marked as shared; otherwise
            // the page keeps what it holds, including edits not yet saved.
            if (MatShared)
                ShowOwnMaterialDefinition(core::catDb());
            grpShareImages->hide();
            grpMatDefine->show();
            // Looked at only now because ShowOwnMaterialDefinition may have just changed which
            // option is selected.
            if (opt_Bitmap->isChecked())
                grpMaterial->show();
            else
                grpColor->show();
            cmdBrowseSmall->setEnabled(true);
            cmdBrowseLarge->setEnabled(true);
            // These two depend on the item type and on a picture being there. HasLarge may have
            // just been cleared by ShowOwnMaterialDefinition, so this too has to follow that call.
            cmdFromExtraLarge->setEnabled(TypeSel != 7 && HasExtraLarge);
            cmdFromLarge->setEnabled(TypeSel != 7 && HasLarge);
            return;
        }
        grpMatDefine->hide();
        grpShareImages->show();
        // Fills the top category on the first visit only. Later visits find entries in it and keep
        // the earlier picks and the list.
        if (cmdRangeSel[0]->count() == 0) {
            refill(*cmdRangeSel[0], components::RangeEntriesByStructure(core::catDb(), "??"));
            // Only the top combo shows at first; cmdRangeSel_Click reveals the next level and the
            // list once a category is picked.
            for (std::size_t i = 1; i < cmdRangeSel.size(); ++i)
                cmdRangeSel[i]->hide();
            lstProducts->hide();
        }
        for (QWidget* w : {cmdBrowseSmall, cmdBrowseLarge, cmdBrowseMovie, cmdBrowseMovieSmallImage})
            w->setEnabled(false);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

// Each pick narrows the choice by one level. A pick in combo 1 refills combo 2 with the
// sub-categories, shows it if it has entries, hides combos 3 and up, and lists the materials of
// the picked range itself. An author can therefore borrow from any level without going down to the
// deepest one.
void frmProductAddEdit::cmdRangeSel_Click(int Index)
{
    QComboBox& combo = *cmdRangeSel[static_cast<std::size_t>(Index)];
    if (combo.currentIndex() < 0)
        return;
    // The entry's data holds the range's ID, which keys both the child lookup and the material
    // list.
    const std::int32_t rangeId = core::itemData(combo, combo.currentIndex());
    try {
        dao::Database& db = core::catDb();
        const int last = static_cast<int>(cmdRangeSel.size()) - 1;
        // The last combo has no successor, so picking there only refreshes the list; going on
        // would index past the end of the array.
        if (Index < last) {
            QComboBox& next = *cmdRangeSel[static_cast<std::size_t>(Index + 1)];
            if (auto children = components::ChildRangeEntries(db, rangeId))
                refill(next, *children);
            next.setVisible(next.count() > 0);
            // Deeper combos still hold entries from the branch picked earlier, so they are hidden
            // until a new pick at the level above refills them.
            for (int i = Index + 2; i <= last; ++i)
                cmdRangeSel[static_cast<std::size_t>(i)]->hide();
        }
        GetMatsForRange(db, *lstProducts, rangeId);
        lstProducts->setVisible(lstProducts->count() > 0);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void frmProductAddEdit::GetMatsForRange(dao::Database& db, QListWidget& list, std::int32_t RangeID)
{
    list.clear();
    core::addEntries(list, MaterialItemsForRange(db, RangeID));
}

// Previews the selected item's material on the page. The data goes into BorrowedMaterial, so
// ItemMaterial keeps its value until CommitBorrowedMaterial takes the candidate over.
void frmProductAddEdit::ShowBorrowCandidate(dao::Database& db)
{
    const int row = lstProducts->currentRow();
    if (row < 0)
        return;
    txtCatcher->setFocus();
    // Keeps setMaterialType from raising the change-type question, since it is code and not the
    // author that selects the option here. The flag goes back on at the end.
    optswitch = false;
    // Keeps the picture's left and top and puts its size back to imgprodWidth by imgprodHeight
    // before the next picture is read into it.
    const QRect place = core::designTwips(*imgProduct);
    at(imgProduct, place.left(), place.top(), imgprodWidth, imgprodHeight);
    for (QWidget* w : {txtBmx, txtBmy, txtBitMapDesc})
        w->setEnabled(false);
    // The read fills BorrowedMaterial and is handed the page's picture and colour panels as well.
    // It returns 1 for a bitmap and 2 for a colour; any other result leaves the options and map
    // boxes alone.
    switch (ReadItemMaterial(db, BorrowedMaterial, *imgProduct, *ssColour, *imgRenderBitMap,
                             core::itemData(*lstProducts, row))) {
    case 1:
        setMaterialType(true, false);
        setFromCode(*txtBmx, SizeText(BorrowedMaterial.MapX));
        setFromCode(*txtBmy, SizeText(BorrowedMaterial.MapY));
        txtBitMapDesc->setText(qs(BorrowedMaterial.ShortDescription));
        break;
    case 2:
        setMaterialType(false, true);
        // A colour has no map, so the thumbnail and the title left by an earlier bitmap candidate
        // are cleared.
        ClearPicture(*imgRenderBitMap);
        grpLargeMaterial->setTitle(QString());
        break;
    default:
        break;
    }
    txtSmatName->setText(qs(BorrowedMaterial.ShortDescription));
    optswitch = true;
    lstProducts->setFocus();
}

void frmProductAddEdit::CommitBorrowedMaterial()
{
    // The point where the preview becomes the item's material. It relies on ShowBorrowCandidate
    // having filled BorrowedMaterial for the selected row.
    ItemMaterial = BorrowedMaterial;
    ProductChanged = true;
    // Remembers the name of the material the definition came from; ShowOwnMaterialDefinition
    // clears it when the author goes back.
    BaseMapName = ItemMaterial.MatName;
    grpShareImages->hide();
    grpMatDefine->show();
    if (ItemMaterial.IsBitmap) {
        setFromCode(*txtX, SizeText(ItemMaterial.MapX));
        setFromCode(*txtY, SizeText(ItemMaterial.MapY));
        txtBitMapDesc->setText(qs(ItemMaterial.ShortDescription));
    } else {
        txtR->setText(QString::number(ItemMaterial.Red));
        txtG->setText(QString::number(ItemMaterial.Green));
        txtB->setText(QString::number(ItemMaterial.Blue));
    }
}

// Goes back from a borrowed material to the item's own, found by a name built from the item's
// label. With no such record the page is emptied; otherwise the material is read and shown as a
// bitmap or a colour. Either way the item counts as changed.
void frmProductAddEdit::ShowOwnMaterialDefinition(dao::Database& db)
{
    BaseMapName.clear();
    // Undoes the disabling of the description box by ShowBorrowCandidate and makes sure the colour
    // controls can be used.
    for (QWidget* w : {static_cast<QWidget*>(txtBitMapDesc), static_cast<QWidget*>(txtR),
                       static_cast<QWidget*>(txtG), static_cast<QWidget*>(txtB),
                       static_cast<QWidget*>(cmdBrowseColour)})
        w->setEnabled(true);
    ProductChanged = true;
    dao::Recordset own = db.openRecordset("SELECT MaterialID FROM tblMaterial WHERE MaterialName = ?",
                                          {dao::Value(dbNameOf(*lblDbName) + "M")});
    // Without an own material, MatID becomes -1, the colour is black and the boxes and pictures
    // are emptied. The return comes before the option row is touched and leaves BaseMapName empty.
    if (own.eof()) {
        ItemMaterial.MatID = -1;
        for (QLineEdit* b : {txtR, txtG, txtB})
            b->setText(QStringLiteral("0"));
        for (QLineEdit* b : {txtX, txtY, txtZ, txtBmx, txtBmy, txtBitMapDesc})
            setFromCode(*b, {});
        SmallMatImageNameAndPath.clear();
        setPanelColour(*ssColour, Qt::black);
        setPanelColour(*ssLargeColour, Qt::black);
        ClearPicture(*imgProduct);
        ClearPicture(*imgRenderBitMap);
        grpLargeMaterial->setTitle(QString());
        // tabMatSource_Click reads this right after the call and so disables cmdFromLarge.
        HasLarge = false;
        return;
    }
    const std::int32_t ownId = own.isNull("MaterialID") ? 0 : own.field("MaterialID").toInt();
    optswitch = false;
    int found = 0;
    {
        // The option points at the item's own material only while it is
        // read; the rollback leaves the option row as it was, also when the
        // read fails. The own material becomes the item's at its next save.
        // A picture that cannot be loaded is told after the rollback.
        ui::HoldNotices notices;
        // Declared after notices and therefore destroyed before it, which is what puts the
        // rollback ahead of any held message. Swapping the two declarations would reverse that.
        dao::Transaction readOnly(db);
        // ReadItemMaterial finds a material by way of the product, so the option has to point at
        // ownId first, and the read has to happen inside the same transaction to see it.
        SaveProductOption(db, CurrProdID, ownId, 1, categories::CurrentRange().CurrentRangeID, 1, true);
        found = ReadItemMaterial(db, ItemMaterial, *imgProduct, *ssColour, *imgRenderBitMap, selectedProductID());
    }
    // The controls are filled after the block, from ItemMaterial and the result code, so nothing
    // here depends on the option row that was just rolled back.
    switch (found) {
    case 1:
        setMaterialType(true, false);
        setFromCode(*txtBmx, SizeText(ItemMaterial.MapX));
        setFromCode(*txtBmy, SizeText(ItemMaterial.MapY));
        txtBitMapDesc->setText(qs(ItemMaterial.ShortDescription));
        // The name is shown only for a material with a small image; otherwise the box is emptied,
        // so that no borrowed name stays behind.
        txtSmatName->setText(ItemMaterial.HasSmallImage ? qs(ItemMaterial.MatName) : QString());
        break;
    case 2:
        setMaterialType(false, true);
        txtR->setText(QString::number(ItemMaterial.Red));
        txtG->setText(QString::number(ItemMaterial.Green));
        txtB->setText(QString::number(ItemMaterial.Blue));
        ClearPicture(*imgRenderBitMap);
        grpLargeMaterial->setTitle(QString());
        break;
    default:
        break;
    }
    BaseMapName = ItemMaterial.MatName;
    // Turns the question back on for the author's next click, also when the result was neither 1
    // nor 2 and no option was set.
    optswitch = true;
}

}  // namespace orv::items
