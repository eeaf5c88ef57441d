// The item editor's hand-overs that are not part of the item row: the
// keyword dialog, the Apply To Drawing workbench, the item's drawing files
// and the commands of the CAD link.

#include <optional>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/itemfiles.h"
#include "authoring/keywords/frm_keywords_assign.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::items {

namespace {

// Word types of the keyword dialog: Area, Product, Style, and Appearance
// for 3D products and materials.
constexpr std::int32_t ItemWordTypes = 1 | 2 | 8;
constexpr std::int32_t FinishedItemWordTypes = ItemWordTypes | 16;
// PSControl of the keyword dialog for an item.
constexpr std::int16_t ItemKeywords = 2;

// The CAD client's commands.
constexpr std::int16_t BackToCad = 0;
constexpr std::int16_t OpenDrawing = 17;
constexpr std::int16_t SaveProfile = 49;
constexpr std::int16_t SaveDrawing = 50;

// The item's drawing AcadR13\<DbName><suffix>.dwg in the category's
// directory; nothing when the DbName cannot name a file or no category
// directory is known.
std::optional<std::string> drawingPath(const std::string& dbName, const char* suffix)
{
    const std::string& category = categories::CurrentRange().CurrentRangePath;
    if (!IsSafeDbName(dbName) || category.empty())
        return std::nullopt;
    return paths::join(paths::join(category, "AcadR13"), dbName + suffix + ".dwg");
}

// Copies a chosen drawing onto the item's drawing, AcadR13 made first when
// the category has none.
void copyDrawing(const std::string& from, const std::string& dbName, const char* suffix)
{
    const std::optional<std::string> to = drawingPath(dbName, suffix);
    if (!to)
        return;
    paths::createDirectory(paths::parentPath(*to));
    if (paths::sameFile(from, *to))
        return;
    paths::copyFile(from, *to, true);
}

// A file dialog for drawings; nothing after a cancel.
std::optional<std::string> chooseDrawing(const char* filter)
{
    ui::FileRequest request;
    request.filter = filter;
    try {
        return ui::openFileDialog(request).fullPath;
    } catch (const ui::CancelError&) {
        return std::nullopt;
    }
}

}  // namespace

void frmProductAddEdit::connectHandOvers()
{
    connect(cmdEditKwd, &QPushButton::clicked, this, &frmProductAddEdit::cmdEditKwd_Click);
    connect(cmdApplyDwg, &QPushButton::clicked, this, &frmProductAddEdit::cmdApplyDwg_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmProductAddEdit::cmdBrowse_Click);
    connect(cmdBrowse2D, &QPushButton::clicked, this, &frmProductAddEdit::cmdBrowse2D_Click);
    connect(cmdGoAcad, &QPushButton::clicked, this, &frmProductAddEdit::cmdGoAcad_Click);
    connect(cmdOpenProfile, &QPushButton::clicked, this, &frmProductAddEdit::cmdOpenProfile_Click);
    connect(cmdSaveDrawing, &QPushButton::clicked, this, &frmProductAddEdit::cmdSaveDrawing_Click);
    connect(cmdSaveProfile, &QPushButton::clicked, this, &frmProductAddEdit::cmdSaveProfile_Click);
    // The position list is not editable: only typing into it would change it.
    connect(cmbPosition, &QComboBox::editTextChanged, this, &frmProductAddEdit::cmbPosition_Change);
    connect(txtMinSpacing, &QLineEdit::textChanged, this, &frmProductAddEdit::txtMinSpacing_Change);
}

// ---------------------------------------------------------------------------
// Keywords and the workbench

void frmProductAddEdit::cmdEditKwd_Click()
{
    entry = 2;
    hide();
    auto& assign = core::Form<keywords::Frm_Keywords_Assign>();
    if (!imgProduct->isHidden())
        assign.ShowPicture(imgProduct->pixmap());
    else
        assign.ShowColour(ui::bgrFromColor(ssColour->palette().color(QPalette::Window)));
    assign.CalledFor = 2;
    assign.TypeSel = static_cast<std::int16_t>(TypeSel);
    const bool finishes = TypeSel == 1 || TypeSel == 2;
    const bool severalProducts = TypeSel >= 5 && TypeSel <= 7;
    assign.ShowKeywordAssign(keywords::KeywordLink::tblKeywordDescribes,
                             finishes ? FinishedItemWordTypes : ItemWordTypes, KeywordCaption,
                             categories::CurrentRange().CurrentRangeID, txtShort->text().toStdString(), CurrProdID,
                             this, 0, ItemKeywords, severalProducts);
}

void frmProductAddEdit::SetUpWorkbenchProdInfo()
{
    const auto text = [](const QLineEdit* b) { return b->text().toStdString(); };
    core::Form<cad::Frm_Apply_Records_to_Drawing>().SetUpProdInfo(lblDbName->text().toStdString(), text(txtProductID),
                                                                  text(txtShort), text(txtLong), text(txtX),
                                                                  text(txtY), text(txtZ));
}

void frmProductAddEdit::cmdApplyDwg_Click()
{
    if (lstProductID->currentRow() < 0)
        return;
    entry = 3;
    core::appState().CurrentItem.ItemProductID = selectedProductID();
    SetUpWorkbenchProdInfo();
    auto& workbench = core::Form<cad::Frm_Apply_Records_to_Drawing>();
    workbench.CallingForm = this;
    hide();
    workbench.show();
}

// ---------------------------------------------------------------------------
// Drawing files

void frmProductAddEdit::cmdBrowse_Click()
{
    try {
        const std::optional<std::string> chosen = chooseDrawing("Drawing Files (*.dwg)|*.dwg");
        if (!chosen)
            return;
        lblOriginalName->setText(QString::fromStdString(*chosen));
        SaveDwg = true;
        cmbKindSelect->setEnabled(false);
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
}

void frmProductAddEdit::cmdBrowse2D_Click()
{
    try {
        const std::optional<std::string> chosen = chooseDrawing("2D Drawing (*.dwg)|*.dwg");
        if (chosen)
            copyDrawing(*chosen, lblDbName->text().toStdString(), "d");
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
}

void frmProductAddEdit::WriteOutDwg()
{
    if (lblOriginalName->text().isEmpty())
        return;
    // The copy replaces the old drawing only once it is complete.
    copyDrawing(lblOriginalName->text().toStdString(), lblDbName->text().toStdString(), "");
}

// ---------------------------------------------------------------------------
// The CAD link

void frmProductAddEdit::enableCadSaveButton()
{
    if (!cmdSaveProfile->isHidden())
        cmdSaveProfile->setEnabled(true);
    else
        cmdSaveDrawing->setEnabled(true);
}

void frmProductAddEdit::cmdGoAcad_Click()
{
    core::ReleaseCadWait(BackToCad);
    enableCadSaveButton();
}

void frmProductAddEdit::cmdOpenProfile_Click()
{
    const std::string dbName = lblDbName->text().toStdString();
    const std::optional<std::string> drawing = drawingPath(dbName, "");
    core::cadLink().CadDrawingFile =
        drawing ? *drawing
                : categories::CurrentRange().CurrentRangePath + "\\AcadR13\\" + dbName + ".dwg";
    if (!drawing || !paths::isFile(*drawing))
        return;
    core::ReleaseCadWait(OpenDrawing);
    enableCadSaveButton();
}

void frmProductAddEdit::cmdSaveDrawing_Click()
{
    core::ReleaseCadWait(SaveDrawing);
}

void frmProductAddEdit::cmdSaveProfile_Click()
{
    core::ReleaseCadWait(SaveProfile);
}

void frmProductAddEdit::cmbPosition_Change()
{
    ProductChanged = true;
}

void frmProductAddEdit::txtMinSpacing_Change()
{
    core::CommaNumberChange(*txtMinSpacing, false);
}

}  // namespace orv::items
