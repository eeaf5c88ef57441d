// Saving an item: the checks, the one transaction of its rows, the material
// step, the savers of its files, the Update button and the text limits.

#include <algorithm>
#include <optional>
#include <vector>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "authoring/base/ownergone.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/frmdates.h"
#include "authoring/categories/goneowner.h"
#include "authoring/categories/rangedefaults.h"
#include "authoring/components/listfillersui.h"
#include "authoring/components/materialscode.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/imageparams.h"
#include "authoring/core/listfill.h"
#include "authoring/core/numbertext.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/core/windowkit.h"
#include "authoring/items/defaulttext.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/itemrecords.h"
#include "authoring/items/itemsave.h"
#include "platform/image/photrimview.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::items {

namespace {

constexpr int MaxProductIDLength = 15;
constexpr int MaxShortLength = 20;
constexpr int MaxLongLength = 250;

std::string text(const QLineEdit* box)
{
    return box->text().toStdString();
}

std::string dbNameOf(const QLabel* label)
{
    return label->text().toStdString();
}

// A colour box's value as a byte (the box's own check keeps it in 0-255).
std::uint8_t colourByte(const QLineEdit* box)
{
    return static_cast<std::uint8_t>(std::clamp(box->text().remove(QLatin1Char(',')).toInt(), 0, 255));
}

// A saver's failure: "<description> <number>" with the OK button only, then
// the file or folder and the cause where the failure names them (a path
// error's text: 'Cannot copy "..." to "...": No space left on device'), then
// what was not put in place.
void showSaverFailure(const std::exception& e, std::string_view notDone)
{
    std::string text = core::errorInfoOf(e).descriptionFirst();
    if (dynamic_cast<const paths::PathError*>(&e))
        text += "\r\n" + std::string(e.what());
    text += "\r\n" + std::string(notDone);
    ui::msgBox(text);
}

}  // namespace

void frmProductAddEdit::connectSave()
{
    connect(cmdUpdate, &QPushButton::clicked, this, &frmProductAddEdit::cmdUpdate_Click);
    connect(txtProductID, &QLineEdit::textChanged, this, &frmProductAddEdit::txtProductID_Change);
    connect(txtProductID, &QLineEdit::editingFinished, this, &frmProductAddEdit::txtProductID_LostFocus);
    connect(txtShort, &QLineEdit::textChanged, this, &frmProductAddEdit::txtShort_Change);
    connect(txtShort, &QLineEdit::editingFinished, this, &frmProductAddEdit::txtShort_LostFocus);
    connect(txtLong, &QLineEdit::textChanged, this, &frmProductAddEdit::txtLong_Change);
    connect(txtLong, &QLineEdit::editingFinished, this, &frmProductAddEdit::txtLong_LostFocus);
}

// ---------------------------------------------------------------------------
// Text boxes

void frmProductAddEdit::txtProductID_Change()
{
    ProductChanged = true;
    ProductIdChanged = true;
}

void frmProductAddEdit::txtProductID_LostFocus()
{
    if (core::CheckTextLength(*txtProductID, MaxProductIDLength))
        setBoxColour(*txtProductID, txtProductID->text().isEmpty() ? RequiredBackColour : categories::WindowBackColour);
}

void frmProductAddEdit::txtShort_Change()
{
    ProductChanged = true;
}

void frmProductAddEdit::txtShort_LostFocus()
{
    if (core::CheckTextLength(*txtShort, MaxShortLength))
        setBoxColour(*txtShort, txtShort->text().isEmpty() ? RequiredBackColour : categories::WindowBackColour);
}

void frmProductAddEdit::txtLong_Change()
{
    ProductChanged = true;
}

void frmProductAddEdit::txtLong_LostFocus()
{
    core::CheckTextLength(*txtLong, MaxLongLength);
}

// ---------------------------------------------------------------------------
// Checks and the save

bool frmProductAddEdit::ownMaterialShown() const
{
    return text::compareNoCase(BaseMapName, dbNameOf(lblDbName) + "M") == 0 && tabMatSource->currentIndex() == 0;
}

bool frmProductAddEdit::ValidateItem(dao::Database&)
{
    if (cmbKindSelect->currentIndex() < 0) {
        ui::msgBox("Select An Item Type before saving the Item record ");
        return false;
    }
    if (txtProductID->text().isEmpty()) {
        ui::msgBox(" Before Update Please Enter Name for New Item and Short Description (18 characters) ");
        return false;
    }
    // What is stored keeps the limits the boxes state: a text its box's own
    // check refuses on leaving is refused here too, with the same message
    // and the focus back in the box.
    if (!core::CheckTextLength(*txtProductID, MaxProductIDLength))
        return false;
    if (txtShort->text().isEmpty()) {
        ui::msgBox(" Please Enter Short Description ");
        return false;
    }
    if (!core::CheckTextLength(*txtShort, MaxShortLength) || !core::CheckTextLength(*txtLong, MaxLongLength))
        return false;
    // A number whose commas are no thousands marks ("12,50") is no number
    // to store.
    for (QLineEdit* box : numberBoxes()) {
        const std::string typed = text(box);
        if (!IsShownDefault(typed) && !core::CheckThousandsMarks(typed)) {
            box->setFocus();
            return false;
        }
    }
    if (TypeSel != 2 || !opt_Bitmap->isChecked())
        return true;
    if (BaseMapName.empty()) {
        ui::msgBox("Select and add a Bitmap To Maps First");
        return false;
    }
    // A length the map part is to store must be a number it can hold; an
    // empty map length takes the item's size.
    const auto lengthRequired = [&](QLineEdit* size, QLineEdit* map, const char* message) {
        QLineEdit* refused = nullptr;
        if (size->text().isEmpty())
            refused = size;
        else if (QLineEdit* source = map->text().isEmpty() ? size : map; ownMaterialShown() && !MapLength(text(source)))
            refused = source;
        if (refused == nullptr)
            return false;
        ui::msgBox(message);
        refused->setFocus();
        return true;
    };
    if (lengthRequired(txtX, txtBmx, "Xlength Required"))
        return false;
    if (lengthRequired(txtY, txtBmy, "Ylength Required"))
        return false;
    return true;
}

std::vector<QLineEdit*> frmProductAddEdit::numberBoxes() const
{
    std::vector<QLineEdit*> boxes{txtPrice, txtX, txtY, txtZ};
    if (TypeSel == 2) {
        if (opt_Bitmap->isChecked())
            boxes.insert(boxes.end(), {txtBmx, txtBmy});
        else
            boxes.insert(boxes.end(), {txtR, txtG, txtB});
    }
    return boxes;
}

core::ShownRow::Fields frmProductAddEdit::materialRecordFields() const
{
    const QLineEdit* description = txtBitMapDesc->text().isEmpty() ? txtShort : txtBitMapDesc;
    return components::MaterialRecordFields(BaseMapName, text(txtProductID), text(description));
}

core::ShownRow::Fields frmProductAddEdit::materialPartFields() const
{
    const auto length = [](const QLineEdit* map, const QLineEdit* size) {
        return MapLength(text(map->text().isEmpty() ? size : map)).value_or(0);
    };
    return components::MaterialPartFields(BaseMapName, ItemMaterial.MatKind, 1.0, length(txtBmx, txtX),
                                          length(txtBmy, txtY), categories::CurrentRange().CurrentLocationID);
}

core::ShownRow::Fields frmProductAddEdit::materialColourFields() const
{
    return components::MaterialColourFields(colourByte(txtR), colourByte(txtG), colourByte(txtB));
}

core::ShownRow::Fields frmProductAddEdit::matKindFields() const
{
    const bool bitmap = opt_Bitmap->isChecked();
    return {{"mattype", bitmap ? 2 : 4},
            {"MatOptions", static_cast<int>(MaterialOptions(bitmap, optSingleFeature->isChecked(), OptLinear->isChecked()))}};
}

void frmProductAddEdit::rememberShownMaterial()
{
    for (core::ShownRow* row : {&ShownMaterial, &ShownMaterialPart, &ShownColour, &ShownMatKind})
        row->forget();
    // Only a stored material item has material rows to compare with.
    if (TypeSel != 2 || ItemMaterial.MatID == -1 || BaseMapName.empty())
        return;
    ShownMatKind.take(matKindFields());
    if (!ownMaterialShown())
        return;
    ShownMaterial.take(materialRecordFields());
    if (opt_Bitmap->isChecked())
        ShownMaterialPart.take(materialPartFields());
    else
        ShownColour.take(materialColourFields());
}

bool frmProductAddEdit::saveMaterialRows(dao::Database& db)
{
    const categories::CurrentRangeState& range = categories::CurrentRange();
    if (ItemMaterial.MatID == -1) {
        const std::int32_t id = components::AddChoiceRecord(db, components::ChoiceMaterial, 0, 0, 0);
        // Refused (the counter names an id in use): no material row may
        // carry -1, so the material step waits for a later save.
        if (id == -1)
            return false;
        ItemMaterial.MatID = id;
    }
    const std::string dbName = dbNameOf(lblDbName);
    if (BaseMapName.empty())
        BaseMapName = dbName + "M";
    const bool own = ownMaterialShown();
    if (own) {
        if (txtBitMapDesc->text().isEmpty())
            txtBitMapDesc->setText(txtShort->text());
        components::SaveMaterialRecord(db, ItemMaterial.MatID, BaseMapName, text(txtProductID), text(txtBitMapDesc),
                                       ShownMaterial);
    }
    SaveProductOption(db, CurrProdID, ItemMaterial.MatID, 1, range.CurrentRangeID, 1, true);
    const bool bitmap = opt_Bitmap->isChecked();
    if (own) {
        if (txtBmx->text().isEmpty())
            txtBmx->setText(txtX->text());
        if (txtBmy->text().isEmpty())
            txtBmy->setText(txtY->text());
        if (bitmap)
            components::SaveMaterialPart(db, ItemMaterial.MatID, 1, BaseMapName, ItemMaterial.MatKind, 1.0,
                                         MapLength(text(txtBmx)).value_or(0), MapLength(text(txtBmy)).value_or(0),
                                         range.CurrentLocationID, ShownMaterialPart);
        else
            components::SaveMaterialColour(db, ItemMaterial.MatID, 1, colourByte(txtR), colourByte(txtG),
                                           colourByte(txtB), ShownColour);
    }
    dao::Recordset kind = db.openRecordset("SELECT * FROM tblMatKind WHERE ProductID = ?", {dao::Value(CurrProdID)});
    if (kind.eof()) {
        kind.addNew();
        kind.setField("ProductID", CurrProdID);
    } else {
        kind.edit();
    }
    ShownMatKind.store(kind, matKindFields());
    return true;
}

void frmProductAddEdit::writeItemRows(dao::Database& db, bool& priceRefused, bool& materialRefused)
{
    // An item stored again under the file name it had keeps that name: the
    // counter has passed it already.
    if (NewRec && !StoringAgain)
        IncrementProductNumber(db);
    SaveProductRecord(db, text(txtProductID), text(txtShort), StoredKind(TypeSel), dbNameOf(lblDbName), text(txtX),
                      text(txtY), text(txtZ), 0, CurrProdID, ShownProduct);
    if (DeletePrice) {
        DeleteItemPrice(db);
    } else {
        priceRefused = storeItemPrice(db) == ItemPriceSave::NeedsUnits;
    }
    // The long description is written, or deleted when emptied, only when
    // the author changed it.
    if (!ShownLong.changed({{"LongDescription", text(txtLong)}}).empty()) {
        if (!txtLong->text().isEmpty())
            SaveLongDescription(db, text(txtLong), CurrProdID, ShownLong);
        else
            DeleteLongDescription(db, CurrProdID, ShownLong);
    }
    if (TypeSel == 1 && NewRec) {
        const std::int32_t top = categories::CurrentRange().TopRangeID;
        for (int i = 0; i < lstComponents->count(); ++i)
            components::AddComponentOptions(db, top, CurrProdID,
                                            static_cast<std::int16_t>(core::itemData(*lstComponents, i)));
    } else if (TypeSel == 2) {
        materialRefused = !saveMaterialRows(db);
    }
}

bool frmProductAddEdit::SaveItem(dao::Database& db)
{
    const bool wasNew = NewRec;
    if (!ValidateItem(db))
        return false;
    // A price typed without its unit is asked about before anything of the
    // save is stored: the author picks the unit and the next Update stores
    // the item once, with its price.
    if (!InBatcImport && !DeletePrice && priceNeedsUnits()) {
        refusePriceWithoutUnits();
        ProductChanged = true;
        return false;
    }
    // A file that could not be put in place leaves the save unfinished: its
    // failure is shown, the rest is stored, and the file stays chosen for
    // the next Update.
    bool materialFilesStored = true;
    if (SaveMatImage)
        materialFilesStored = SaveMaterialLargeImage();
    if (!NewRec && ProductIdChanged && CurrProdIndex >= 0 && CurrProdIndex < lstProductID->count())
        lstProductID->item(CurrProdIndex)->setText(txtProductID->text());
    const std::string dbName = dbNameOf(lblDbName);

    // The rows stand or fall together; what a rollback undoes in memory is
    // put back with them.
    const std::int32_t productBefore = CurrProdID;
    const std::int32_t materialBefore = ItemMaterial.MatID;
    const std::string baseMapBefore = BaseMapName;
    const bool idChangedBefore = ProductIdChanged;
    const core::ShownRow priceShownBefore = ShownPrice;
    const core::ShownRow::Fields storedBefore[] = {ProductRead, LongRead, PriceRead};
    bool priceRefused = false;
    bool materialRefused = false;
    std::optional<core::OwnerGone> gone;
    std::optional<core::ChangedByOther> changed;
    // A row another program changed between this save's edit and its store
    // (3197) is written once more from the stored row: only the author's
    // changes are written, so nothing of either side is lost. A second clash
    // is reported and the editor keeps the author's values. A field the
    // author changed that another program changed too since it was shown
    // stores nothing; the author is asked once the transaction has ended.
    for (int attempt = 1;; ++attempt) {
        try {
            // Nothing waits on the author while the rows are written: the
            // boxes the savers raise are shown after the transaction.
            ui::HoldNotices notices;
            dao::Transaction transaction(db);
            priceRefused = materialRefused = false;
            writeItemRows(db, priceRefused, materialRefused);
            // What the save leaves stored, for the next save to compare with.
            readStoredItem(db);
            transaction.commit();
            break;
        } catch (const std::exception& e) {
            CurrProdID = productBefore;
            ItemMaterial.MatID = materialBefore;
            BaseMapName = baseMapBefore;
            ProductIdChanged = idChangedBefore;
            ShownPrice = priceShownBefore;
            ProductRead = storedBefore[0];
            LongRead = storedBefore[1];
            PriceRead = storedBefore[2];
            ProductChanged = true;
            if (attempt == 1 && core::isRowChangedMeanwhile(e))
                continue;
            if (const auto* clash = dynamic_cast<const core::ChangedByOther*>(&e); clash && !InBatcImport) {
                changed = *clash;
                break;
            }
            if (const auto* owner = dynamic_cast<const core::OwnerGone*>(&e); owner && !InBatcImport) {
                gone = *owner;
                break;
            }
            // The batch import records the failure against its picture.
            if (InBatcImport)
                throw;
            core::reportError(e);
            return false;
        }
    }
    // The transaction has ended: the author is asked or told now.
    if (gone)
        return ownerGone(db, *gone);
    if (changed)
        return changedByOther(db, *changed);
    rememberShownItem();
    ProductChanged = ProductIdChanged = false;
    if (priceRefused)
        refusePriceWithoutUnits();
    if (TypeSel == 2 && !materialRefused && SaveSmallMat && !SaveMaterialSmallImage())
        materialFilesStored = false;
    NewRec = false;

    core::ItemState& current = core::appState().CurrentItem;
    current.ItemProductID = CurrProdID;
    current.ItemDbName = dbName;
    current.ItemCode = text(txtProductID);
    current.ItemLongDesc = text(txtLong);
    current.ItemShortDesc = text(txtShort);

    // Each flag is cleared once its file is in place (or gone); a flag left
    // set is a file not stored.
    const auto put = [](bool& chosen, auto&& saver) {
        if (chosen && saver())
            chosen = false;
    };
    put(SaveSmall, [this] { return SaveItemThumbnail(); });
    put(SaveLarge, [this] { return SaveItemLargeImage(); });
    put(SaveMovie, [this, &db] { return SaveItemMovie(db); });
    put(SaveExtraLarge, [this] { return SaveItemExtraLargeImage(); });
    put(DeleteExtraLarge, [this] { return DeleteItemExtraLargeImage(); });
    SaveDwg = false;
    const bool filesStored =
        materialFilesStored && !SaveSmall && !SaveLarge && !SaveMovie && !SaveExtraLarge && !DeleteExtraLarge;
    ProductChanged = false;

    if (wasNew) {
        try {
            if (TypeSel == 1 && lstComponents->count() > 0)
                components::FillProductComponentList(db, *lstComponents, CurrProdID);
            // A batch import refills the list once, at its end.
            if (!InBatcImport) {
                SelSkip = true;
                FillCategoryItemList(db, *lstProductID, categories::CurrentRange().CurrentRangeID);
                lstProductID->setCurrentRow(core::findItemData(*lstProductID, CurrProdID));
                SelSkip = false;
            }
        } catch (const std::exception& e) {
            SelSkip = false;
            core::reportError(e);
        }
        if (!InBatcImport) {
            if (TypeSel == 1)
                chkNew->setChecked(false);
            EditAfterSave = true;
            chkEdit->setChecked(true);
            EditAfterSave = false;
        }
    }
    const bool saved = !priceRefused && !materialRefused && filesStored;
    if (!saved)
        ProductChanged = true;
    return saved;
}

bool frmProductAddEdit::ownerGone(dao::Database& db, const core::OwnerGone& gone)
{
    // Nothing of the edit is stored; the editor keeps it as typed.
    if (gone.kind() == core::OwnerGone::Kind::Category) {
        categories::RefuseUnderGoneOwner(gone, "item", "editor");
        return false;
    }
    if (ui::msgBox(gone.owner() +
                       " has been deleted by another author or program since it was shown; nothing of your "
                       "changes is stored.\r\n\r\nStore it again as a new item, with what the editor shows? "
                       "(Files deleted with it are not brought back.)\r\nNo keeps your changes in the editor, "
                       "unsaved.",
                   ui::mb::YesNo | ui::mb::Exclamation | ui::mb::DefaultButton2) != ui::Answer::Yes)
        return false;
    // A new row under the file name the item had, with every value the
    // editor shows; a material of its own was deleted with it.
    NewRec = true;
    CurrProdID = -1;
    if (TypeSel == 2 && ownMaterialShown())
        ItemMaterial.MatID = -1;
    forgetShownItem();
    StoringAgain = true;
    bool saved = false;
    try {
        saved = SaveItem(db);
    } catch (...) {
        StoringAgain = false;
        throw;
    }
    StoringAgain = false;
    return saved;
}

core::ClashWords frmProductAddEdit::clashWords() const
{
    static const std::pair<const char*, const char*> labels[] = {
        {"PartNo", "Item"},       {"ShortDescription", "Caption"},   {"X", "Width"},
        {"Y", "Depth"},           {"Z", "Height"},                   {"DbName", "File name"},
        {"Price", "Price"},       {"UnitsID", "Units"},              {"LongDescription", "Description"},
        {"Kind", "Kind"},         {"RangeID", "Category"},
    };
    const QComboBox* units = Lst_Units;
    return {[](std::string_view field) {
                for (const auto& [name, label] : labels)
                    if (text::compareNoCase(field, name) == 0)
                        return std::string(label);
                return std::string(field);
            },
            [units](std::string_view field, const dao::Value& value) {
                if (value.isNull())
                    return std::string("(none)");
                if (text::compareNoCase(field, "Price") == 0)
                    return PriceText(static_cast<float>(value.toDouble()));
                if (text::compareNoCase(field, "UnitsID") == 0)
                    if (const int i = core::findItemData(*units, value.toInt()); i >= 0)
                        return units->itemText(i).toStdString();
                for (const char* size : {"X", "Y", "Z"})
                    if (text::compareNoCase(field, size) == 0)
                        return value.toDouble() < 0 ? std::string("(inherited)") : SizeText(value.toDouble());
                return value.toText();
            }};
}

bool frmProductAddEdit::changedByOther(dao::Database& db, const core::ChangedByOther& changed)
{
    const core::ClashWords words = clashWords();
    const std::string what = "the item \"" + text(txtProductID) + "\"";
    if (ui::msgBox(core::clashQuestion(what, changed.clashes(), words),
                   ui::mb::YesNo | ui::mb::Exclamation | ui::mb::DefaultButton2) == ui::Answer::Yes) {
        // The stored values count as shown: the next write stores the
        // author's over them, unless they changed again meanwhile (asked
        // again then).
        for (core::ShownRow* row : {&ShownProduct, &ShownLong, &ShownPrice, &ShownMaterial, &ShownMaterialPart,
                                    &ShownColour, &ShownMatKind})
            if (row == changed.row())
                row->overwrite(changed.clashes());
        return SaveItem(db);
    }
    // Nothing of the edit is stored: the item as stored now, the author's
    // values to paste.
    QGuiApplication::clipboard()->setText(QString::fromStdString(core::clashCopy(changed.clashes(), words)));
    ProductChanged = ProductIdChanged = false;
    // The entry of the item shown is current again (the list may have moved
    // on to another entry whose pick asked to save this one first), and the
    // Cancel shows that item afresh, its entry named as stored.
    if (CurrProdIndex >= 0 && CurrProdIndex < lstProductID->count()) {
        SelSkip = true;
        lstProductID->setCurrentRow(CurrProdIndex);
        SelSkip = false;
    }
    cmdCancel_Click();
    return false;
}

void frmProductAddEdit::cmdUpdate_Click()
{
    const std::int32_t before = CurrProdID;
    dao::Database& db = core::catDb();
    if (!SaveItem(db))
        return;
    // New, or stored again as new after another program deleted it.
    const bool wasNew = before == -1 || CurrProdID != before;
    try {
        if (DeletePrice)
            DeleteItemPrice(db);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    categories::FrmDates& dates = core::Form<categories::FrmDates>();
    if (dates.DelFl)
        dates.DoDateDel();
    ProductChanged = ProductIdChanged = false;
    for (QWidget* w : {cmdSubCompStyle, cmdAddCompStyle, cmdEditKwd, cmdAddSpec, cmdNotes})
        w->setEnabled(true);
    EndItemEdit(db);
    try {
        core::SetSeekmillState(wasNew);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
    grpComponentStyleKeywords->show();
}

// ---------------------------------------------------------------------------
// The item's files

bool frmProductAddEdit::saveItemPicture(const char* subfolder, const std::string& source, std::string_view notDone)
{
    if (source.empty())
        return true;
    try {
        const std::string folder = paths::join(categories::CurrentRange().CurrentRangePath, subfolder);
        ReplaceItemFile(folder, dbNameOf(lblDbName), source);
        return true;
    } catch (const std::exception& e) {
        showSaverFailure(e, notDone);
        JpgBatchCancel = true;
        return false;
    }
}

bool frmProductAddEdit::SaveItemThumbnail()
{
    return saveItemPicture("small", SmallImageNameFromBrowse, "The thumbnail is not stored.");
}

bool frmProductAddEdit::SaveItemLargeImage()
{
    return saveItemPicture("large", LargeImageFromBrowse, "The large picture is not stored.");
}

namespace {

// Extra-large files of a material item carry an "m" after the DbName.
std::string extraLargeStem(const std::string& dbName, int TypeSel)
{
    return TypeSel == 2 ? dbName + "m" : dbName;
}

}  // namespace

bool frmProductAddEdit::SaveItemExtraLargeImage()
{
    const std::string source = ExtraLargeImageFromBrowse;
    if (source.empty())
        return true;
    try {
        const std::string folder = paths::join(categories::CurrentRange().CurrentRangePath, "ExtraLge");
        const std::string stem = extraLargeStem(dbNameOf(lblDbName), TypeSel);
        const std::string target = ItemFileTarget(folder, stem, source);
        paths::createDirectories(folder);
        const core::ImageSettings& sizes = core::imageSettings();
        // The batch panel has the picture loaded, perhaps turned; outside a
        // batch it is loaded here, to check its size and its orientation (a
        // photograph whose EXIF tag turns it is written upright, never
        // copied as stored).
        bool loaded = InBatcImport;
        if (!InBatcImport) {
            loaded = Photrim1->LoadFromJpg(source) == 0;
            if (!loaded && sizes.ExtraLargeJpgX >= 1)
                ui::msgBox("Failed to load Extra Large To check its size\r\n" + Photrim1->failure());
        }
        std::optional<std::int32_t> bound;
        if (loaded && (sizes.ExtraLargeJpgX > 0 || Photrim1->turned()))
            bound = ExtraLargeBound(Photrim1->GetOrigX(), Photrim1->GetOrigY(), sizes.ExtraLargeJpgX,
                                    sizes.ExtraLargeJpgY, InBatcImport || Photrim1->turned());
        if (!paths::sameFile(target, source)) {
            if (bound) {
                if (Photrim1->SaveToJpg(sizes.ExtraLargeJpgQuality, *bound, target) != 0) {
                    // The older extra-large picture stays in place.
                    ui::msgBox("Failed to compress and save extralarge image\r\n" + Photrim1->failure());
                    JpgBatchCancel = true;
                    return false;
                }
            } else {
                paths::copyFile(source, target, true);
            }
        }
        DeleteItemFiles(folder, stem, target, source);
        return true;
    } catch (const std::exception& e) {
        showSaverFailure(e, "The extra-large picture is not stored.");
        JpgBatchCancel = true;
        return false;
    }
}

bool frmProductAddEdit::DeleteItemExtraLargeImage()
{
    try {
        const std::string folder = paths::join(categories::CurrentRange().CurrentRangePath, "ExtraLge");
        DeleteItemFiles(folder, extraLargeStem(dbNameOf(lblDbName), TypeSel));
        return true;
    } catch (const std::exception& e) {
        showSaverFailure(e, "The extra-large picture is not deleted.");
        return false;
    }
}

bool frmProductAddEdit::SaveItemMovie(dao::Database& db)
{
    try {
        SaveMovieFile(db, categories::CurrentRange().CurrentRangePath, dbNameOf(lblDbName), CurrProdID,
                      MovieImageFromBrowse);
        return true;
    } catch (const std::exception& e) {
        showSaverFailure(e, "The movie is not stored.");
        return false;
    }
}

bool frmProductAddEdit::SaveMaterialLargeImage()
{
    try {
        ReplaceItemFile(categories::CurrentRange().CurrentRangePath, dbNameOf(lblDbName) + "M",
                        imgSourceDir + ImgSourceName);
        return true;
    } catch (const std::exception& e) {
        showSaverFailure(e, "The material's picture is not stored.");
        return false;
    }
}

bool frmProductAddEdit::SaveMaterialSmallImage()
{
    if (SmallMatImageNameAndPath.empty())
        return true;
    try {
        ReplaceItemFile(paths::join(categories::CurrentRange().CurrentRangePath, "Small"),
                        dbNameOf(lblDbName) + "M", SmallMatImageNameAndPath);
        return true;
    } catch (const std::exception& e) {
        showSaverFailure(e, "The material's thumbnail is not stored.");
        return false;
    }
}

}  // namespace orv::items
