// The item editor's showing of an item, its new and edit modes, the end of
// an edit and the delete button.

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>

#include "authoring/base/ownergone.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/frmcopyright.h"
#include "authoring/categories/frmdates.h"
#include "authoring/categories/rangedefaults.h"
#include "authoring/core/appstate.h"
#include "authoring/core/daterange.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/core/listfill.h"
#include "authoring/core/picturefit.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/items/attachmentdialogs.h"
#include "authoring/items/defaulttext.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/itemdelete.h"
#include "authoring/items/itemfiles.h"
#include "authoring/items/movieplayer.h"
#include "authoring/items/storedpicture.h"
#include "authoring/keywords/keywordlistsui.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::items {

namespace {

using categories::WindowBackColour;

// The notes marker: a note of this item only, and a note shared with others.
constexpr std::int32_t OwnNoteColour = 0xC0FFC0;
constexpr std::int32_t SharedNoteColour = 0x00FF00;

std::int32_t rangeId()
{
    return categories::CurrentRange().CurrentRangeID;
}

// Each part is clamped because QColor turns invalid on a part outside 0 to 255; a typed 300 shows
// as 255.
QColor rgb(int red, int green, int blue)
{
    return QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

// Text that is no whole number counts as 0: "1,200" gives 1200, while an empty box or "12.5" gives
// 0.
int wholeNumber(const QLineEdit& box)
{
    return box.text().remove(QLatin1Char(',')).toInt();
}

// Only a to z change; other bytes, such as those of UTF-8 letters, stay as they are whatever the
// locale. Used to compare material names with DbNames.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

void fit(QGroupBox& frame, QLabel& image)
{
    core::FitPicture(frame, image, true);
}

// Loads the first stored picture of <dir>\<sub>\<DbName> (.jpg, .gif, .bmp)
// into the image; an empty picture when there is none.
void showStoredPicture(dao::Database& db, QLabel& image, const std::string& DbName, std::int32_t RangeID,
                       const char* sub)
{
    // Stays empty until a file is found, so the message below names a file only when loading that
    // file failed.
    std::string tried;
    try {
        const std::optional<std::string> dir = CategoryDirectory(db, RangeID);
        if (!dir) {
            ui::msgBox("Lost Category Description");
            return;
        }
        const auto found = FindFirstFile(paths::join(*dir, sub), DbName, {".jpg", ".gif", ".bmp"});
        if (!found) {
            ClearPicture(image);
            return;
        }
        tried = *found;
        LoadPicture(image, *found);
    } catch (const std::exception&) {
        ui::msgBox("Problem with image " + tried);
        ClearPicture(image);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Showing an item

void frmProductAddEdit::ShowItem(dao::Database& db)
{
    // Shows the selected list entry from its stored rows: first it resets the window and settles
    // pending edits, then it reads tblProduct, the pictures of its kind, and the description,
    // dates, notes and price. It ends with the editor locked and nothing pending. EndItemEdit uses
    // it to drop unsaved entries, showStoredForEdit to reread the row before an edit.
    setBoxColour(*txtProductID, WindowBackColour);
    setBoxColour(*txtShort, WindowBackColour);
    cmdDelPrice->setEnabled(false);
    cmdAddSpec->setEnabled(true);
    cmdAddDownload->setEnabled(true);
    // Both stay at 2 while the boxes are filled from code and go to 1 once everything is shown;
    // chkNew_Click brackets StartNewItem the same way.
    PriceCheckBr = SizeCheckBr = 2;
    MatShared = false;
    cmdNotes->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(cmdUpdateDownloadDescription),
                       static_cast<QWidget*>(cmdCancelDownloadDescription), static_cast<QWidget*>(cmdDelSpec),
                       static_cast<QWidget*>(cmdViewProdDoc), static_cast<QWidget*>(cmdDeleteDownload),
                       static_cast<QWidget*>(txtDownLoadDescription)})
        w->setEnabled(false);
    tabMatSource->setCurrentIndex(0);
    if (isVisible())
        txtCatcher->setFocus();

    // With no entries there is no row to read, so the fields are emptied and the buttons that need
    // an item go off.
    if (lstProductID->count() == 0) {
        ClearItemFields();
        lblDbName->clear();
        for (QWidget* w : {cmdNotes, cmdBrowseLarge, cmdBrowseSmall})
            w->setEnabled(false);
        return;
    }
    // Nothing selected (a list just refilled by a batch import): nothing
    // to show.
    if (SelSkip || lstProductID->currentRow() < 0)
        return;
    if (ProductChanged && !CheckSave()) {
        // The earlier entry comes back with the edits in the window.
        SelSkip = true;
        // SelSkip covers this call because the selection change would otherwise run ShowItem
        // again, meet ProductChanged still set and ask about the same edits a second time.
        lstProductID->setCurrentRow(CurrProdIndex);
        SelSkip = false;
        return;
    }

    // Each list line carries its ProductID as item data, so the row is found by id even when the
    // item was renamed.
    const std::int32_t selected = core::itemData(*lstProductID, lstProductID->currentRow());
    dao::Recordset product = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?",
                                              {dao::Value(selected)}, dao::RecordsetType::Snapshot);
    if (product.eof()) {
        // Closed first, so that no recordset stays open while the message box waits for the
        // author.
        product.close();
        // The item another author or program deleted, by the name its line
        // showed, in the words of every refusal under it.
        const core::OwnerGone gone(core::OwnerGone::Kind::Item, selected,
                                   lstProductID->currentItem()->text().toStdString());
        ui::msgBox("Lost Entry Record\r\n" + gone.description() + "; its line leaves the list.");
        dropLostEntry(lstProductID->currentRow());
        return;
    }
    // A Null field reads as an empty text, so the boxes need no Null test of their own.
    const auto text = [&](const char* name) {
        return product.isNull(name) ? std::string() : product.field(name).toText();
    };
    const std::int32_t productId = product.field("ProductID").toInt();
    const std::string dbName = text("DbName");
    // Taken from the very row the boxes are filled from. A save compares against these values and
    // writes only what differs, so reading them at another moment could hide another program's
    // change.
    ProductRead = StoredProductFields(product);

    // The name as stored: another program may have renamed the item since
    // the list was filled, and its entry follows.
    const QString partNo = QString::fromStdString(text("PartNo"));
    if (QListWidgetItem* entry = lstProductID->currentItem(); entry->text() != partNo)
        entry->setText(partNo);
    txtProductID->setText(partNo);
    // Set only now that the row is known to exist. The returns above leave the former item
    // current, and the refused switch relies on that to select its line again.
    CurrProdID = selected;
    CurrProdIndex = lstProductID->currentRow();
    txtShort->setText(QString::fromStdString(text("ShortDescription")));
    lblDbName->setText(QString::fromStdString(dbName));

    for (QLineEdit* b : {txtX, txtY, txtZ})
        setBoxColour(*b, WindowBackColour);
    // X alone decides for all three sizes: a negative X, stored as -1 for "no own size", shows the
    // category's size. A Null X counts as 0 and so as an own size.
    const double x = product.isNull("X") ? 0 : product.field("X").toDouble();
    if (x < 0) {
        ShowInheritedSize(db, rangeId());
    } else {
        const std::pair<QLineEdit*, const char*> sizes[] = {{txtX, "X"}, {txtY, "Y"}, {txtZ, "Z"}};
        for (const auto& [b, name] : sizes)
            setFromCode(*b, SizeText(product.isNull(name) ? 0 : product.field(name).toDouble()));
    }

    // This shared state must be filled before the rows below are read: the dates and the notes
    // colour are looked up by its ItemProductID, not by the local id.
    core::ItemState& current = core::appState().CurrentItem;
    current.ItemDbName = lblDbName->text().toStdString();
    current.ItemCode = partNo.toStdString();
    current.ItemShortDesc = txtShort->text().toStdString();
    current.ItemProductID = selected;

    const int kind = product.isNull("Kind") ? 0 : product.field("Kind").toInt();
    // Copied out with the kind because the product row is closed before the switch uses them.
    const int locationFlag = product.isNull("LocationFlag") ? 0 : product.field("LocationFlag").toInt();
    product.close();
    // The small picture of every kind but the material.
    const auto showSmall = [&] {
        ssColour->hide();
        imgProduct->show();
        ShowStoredSmallImage(db, *imgProduct, dbName, rangeId());
        fit(*grpSmallImage0, *imgProduct);
    };
    // Turns the stored Kind into an editor kind, the reverse of StoredKind: 1 to 1, 3 to 3, 100 to
    // 2 (in showMaterialItem), 1000 to 5, 2000 to 6, 3000 to 7 and 0 to 4. Codes 2, 10, 20 and
    // 1001 are accepted too, though StoredKind never gives them.
    switch (kind) {
    case 1:
    case 2:
    case 10:
    case 20:
        SwitchItemKind(db, 1);
        showSmall();
        ShowStoredLargeImage(db, *imgLargeProd, dbName, rangeId());
        fit(*grpLargeProductImage, *imgLargeProd);
        HasLarge = PictureHeight(*imgLargeProd) != 0;
        // Cleared first, so an item whose LocationFlag is 0 does not keep the position of the item
        // shown before.
        cmbPosition->setCurrentIndex(-1);
        if (locationFlag != 0)
            cmbPosition->setCurrentIndex(core::findItemData(*cmbPosition, locationFlag));
        // Codes 2 and 20 share the panel of 1 and 10 and differ from them here only by the mirror
        // tick.
        optMirror->setChecked(kind == 2 || kind == 20);
        break;
    case 3:
        SwitchItemKind(db, 3);
        ssColour->hide();
        imgProduct->show();
        // This kind takes both pictures straight from the current category's path, without the
        // database lookup the other kinds make.
        ShowStoredImagePair(*imgProduct, *imgImage, lblDbName->text().toStdString(),
                            categories::CurrentRange().CurrentRangePath);
        fit(*grpLargePicture, *imgImage);
        fit(*grpSmallImage0, *imgProduct);
        break;
    case 100:
        showMaterialItem(db, productId);
        break;
    case 1000:
    case 1001:
        SwitchItemKind(db, 5);
        showSmall();
        ShowStoredLargeImage(db, *imgImage, dbName, rangeId());
        break;
    case 0:
    case 2000:
        SwitchItemKind(db, kind == 0 ? 4 : 6);
        showSmall();
        ShowStoredLargeImage(db, *imgImage, dbName, rangeId());
        fit(*grpLargePicture, *imgImage);
        HasLarge = PictureHeight(*imgImage) != 0;
        // Pictures chosen by browsing belong to the item shown before and must not be taken for
        // this one's.
        SmallImageNameFromBrowse.clear();
        LargeImageFromBrowse.clear();
        break;
    case 3000:
        SwitchItemKind(db, 7);
        ShowStoredSmallImage(db, *imgProduct, dbName, rangeId());
        fit(*grpSmallImage0, *imgProduct);
        showMovieItem(db, productId);
        break;
    default:
        // An unknown code does not end the showing: the description, dates, notes and price below
        // are still read and the editor is still locked.
        ui::msgBox("Unknown Kind " + std::to_string(kind));
        break;
    }

    // With `show` false this opens nothing; it only sets the view button and HasExtraLarge, which
    // UnlockItemEditor reads when an edit starts.
    FindExtraLargeImage(db, lblDbName->text().toStdString(), rangeId(), false);

    {
        dao::Recordset longText = db.openRecordset("SELECT * FROM tblLongDescription WHERE ProductID = ?",
                                                   {dao::Value(productId)}, dao::RecordsetType::Snapshot);
        txtLong->setText(QString::fromStdString(
            longText.eof() || longText.isNull("LongDescription") ? std::string()
                                                                 : longText.field("LongDescription").toText()));
        // Taken even when there is no row; the fields are then Nulls, which tells a later save
        // that no description was stored.
        LongRead = StoredLongFields(longText);
    }
    current.ItemLongDesc = txtLong->text().toStdString();

    {
        dao::Recordset dates = db.openRecordset("SELECT * FROM tblProductDates WHERE ProductID = ?",
                                                {dao::Value(current.ItemProductID)});
        // The colour is reset before either text goes in, so nothing of the former item's marking
        // stays when this item has its own dates.
        setBoxColour(*lblDate, WindowBackColour);
        if (!dates.eof())
            lblDate->setText(QString::fromStdString(core::GetDateRangeText(dates)));
        else
            ShowInheritedDates(db, rangeId());
    }
    ShowItemCopyright(db);
    ShowItemNotesColour(db);
    showPrice(db);

    PriceCheckBr = SizeCheckBr = 1;
    cmdEditKwd->setEnabled(true);
    cmbKindSelect->setEnabled(false);
    chkEdit->setChecked(false);
    chkNew->setChecked(false);
    LockItemEditor();
    FillProductDocuments(db, *this);
    FillProductDownloads(db, *this);
    // Cleared only after the last box is filled, because filling boxes from code can raise their
    // change handlers and mark the item as edited.
    ProductChanged = false;
    rememberShownItem();
    lstProductID->setEnabled(true);
    if (isVisible())
        lstProductID->setFocus();
}

void frmProductAddEdit::showPrice(dao::Database& db)
{
    setBoxColour(*txtPrice, WindowBackColour);
    dao::Recordset price =
        db.openRecordset("SELECT * FROM tblPoductPrice WHERE ProductID = ?", {dao::Value(CurrProdID)});
    // Read before the test for a row: without one the fields are Nulls, so a category price shown
    // in the box is not mistaken for a stored one.
    PriceRead = StoredPriceFields(price);
    if (price.eof()) {
        ShowInheritedPrice(db, rangeId());
        return;
    }
    // A unit that the list does not carry leaves no unit selected; the
    // price is shown all the same.
    const std::int32_t units = price.isNull("UnitsID") ? 0 : price.field("UnitsID").toInt();
    Lst_Units->setCurrentIndex(core::findItemData(*Lst_Units, units));
    // Narrowed to single precision, the precision SaveItemPrice stores, so that the text shown
    // matches the stored value.
    setFromCode(*txtPrice, PriceText(static_cast<float>(price.isNull("Price") ? 0 : price.field("Price").toDouble())));
}

void frmProductAddEdit::showMovieItem(dao::Database& db, std::int32_t ProductID)
{
    dao::Recordset movie =
        db.openRecordset("SELECT * FROM tblMovieFile WHERE ProductID = ?", {dao::Value(ProductID)});
    // Stays empty when there is no row, the name is Null or not a plain file name, the category
    // path is not set, or the joined path leaves the directory.
    std::string path;
    if (!movie.eof()) {
        const std::string name = movie.isNull("FileName") ? std::string() : movie.field("FileName").toText();
        const std::string& dir = categories::CurrentRange().CurrentRangePath;
        // The stored name must be one file of the category's directory.
        if (paths::isSafeComponent(name) && !dir.empty()) {
            std::string candidate = paths::join(dir, name);
            if (paths::liesInside(dir, candidate))
                path = std::move(candidate);
        }
    }
    if (path.empty())
        grpMovies->setTitle(QString());
    // Called even with an empty path, so that the player is not left on the movie of the item
    // shown before.
    ActiveMovie1->Open(QString::fromStdString(path));
    ActiveMovie1->AllowChangeDisplaySize = false;
    ActiveMovie1->EnableContextMenu = false;
    ActiveMovie1->AutoStart = false;
}

void frmProductAddEdit::setMaterialType(bool bitmap, bool colour)
{
    // Qt does not let the checked button of an exclusive group be unchecked from code, and a
    // material of neither type needs both off. Exclusivity is therefore lifted for the two calls
    // and then restored.
    for (QRadioButton* o : {opt_Bitmap, Opt_Colour})
        o->setAutoExclusive(false);
    opt_Bitmap->setChecked(bitmap);
    Opt_Colour->setChecked(colour);
    for (QRadioButton* o : {opt_Bitmap, Opt_Colour})
        o->setAutoExclusive(true);
}

void frmProductAddEdit::showMaterialItem(dao::Database& db, std::int32_t ProductID)
{
    // Stays false while the type buttons and panels are set from code and goes back to true as the
    // last step.
    optswitch = false;
    SwitchItemKind(db, 2);
    SmallMatImageNameAndPath.clear();
    grpSmallImage0->setTitle(QStringLiteral(" "));
    grpLargeMaterial->setTitle(QStringLiteral(" "));
    // 1 is a bitmap and 2 a colour; 0 means that no material was found or that reading failed, in
    // which case ReadItemMaterial has already shown the message.
    switch (ReadItemMaterial(db, ItemMaterial, *imgProduct, *ssColour, *imgRenderBitMap, ProductID)) {
    case 1: {
        setMaterialType(true, false);
        grpMaterial->show();
        grpColor->hide();
        ssLargeColour->hide();
        grpBitMap->show();
        BaseMapName = ItemMaterial.MatName;
        if (ItemMaterial.HasSmallImage)
            fit(*grpSmallImage0, *imgProduct);
        setFromCode(*txtBmx, SizeText(ItemMaterial.MapX));
        setFromCode(*txtBmy, SizeText(ItemMaterial.MapY));
        txtBitMapDesc->setText(QString::fromStdString(ItemMaterial.ShortDescription));
        fit(*grpLargeMaterial, *imgRenderBitMap);
        HasLarge = PictureHeight(*imgRenderBitMap) != 0;
        // An item's own material is "<DbName>M"; any other is borrowed.
        const std::string_view mapName(BaseMapName);
        // The last letter is dropped and the rest compared without regard to case: for the item
        // "C00AZ", "c00azM" is its own and "C00AYM" is borrowed. A borrowed one sets MatShared,
        // which keeps UnlockItemEditor from enabling the picture buttons, and opens the sharing
        // tab.
        if (upper(mapName.substr(0, mapName.empty() ? 0 : mapName.size() - 1)) !=
            upper(lblDbName->text().toStdString())) {
            MatShared = true;
            tabMatSource->setCurrentIndex(1);
            grpMatDefine->show();
            grpShareImages->hide();
        }
        break;
    }
    case 2:
        txtR->setText(QString::number(ItemMaterial.Red));
        txtG->setText(QString::number(ItemMaterial.Green));
        txtB->setText(QString::number(ItemMaterial.Blue));
        setMaterialType(false, true);
        grpMaterial->hide();
        grpColor->show();
        grpColor1->show();
        BaseMapName = ItemMaterial.MatName;
        imgRenderBitMap->hide();
        ssLargeColour->show();
        // Uses the three boxes just filled, so the panel shows what they say, with each part
        // clamped by rgb.
        setPanelColour(*ssLargeColour, rgb(wholeNumber(*txtR), wholeNumber(*txtG), wholeNumber(*txtB)));
        ClearPicture(*imgRenderBitMap);
        grpSmallImage0->setTitle(QStringLiteral(" "));
        grpLargeMaterial->setTitle(QStringLiteral(" "));
        break;
    default:
        // Neither button is checked, and BaseMapName is emptied below, so UnlockItemEditor does
        // not take the item for one with its own material.
        setMaterialType(false, false);
        grpColor->show();
        grpColor1->show();
        grpMaterial->hide();
        ssLargeColour->hide();
        imgRenderBitMap->show();
        ClearPicture(*imgRenderBitMap);
        BaseMapName.clear();
        break;
    }
    // Runs while optswitch is still false, so the tile buttons it checks fall under the same
    // bracket as the type buttons.
    ShowMaterialKind(db);
    optswitch = true;
}

void frmProductAddEdit::ShowStoredSmallImage(dao::Database& db, QLabel& image, const std::string& DbName,
                                             std::int32_t RangeID)
{
    showStoredPicture(db, image, DbName, RangeID, "Small");
}

void frmProductAddEdit::ShowStoredLargeImage(dao::Database& db, QLabel& image, const std::string& DbName,
                                             std::int32_t RangeID)
{
    showStoredPicture(db, image, DbName, RangeID, "large");
}

void frmProductAddEdit::ShowStoredImagePair(QLabel& small, QLabel& large, const std::string& DbName,
                                            const std::string& directory)
{
    // Unlike showStoredPicture, this catches nothing: a picture that cannot be loaded ends the
    // call and the error reaches the caller. A missing file only clears its label.
    const std::pair<QLabel*, const char*> pair[] = {{&small, "small"}, {&large, "large"}};
    for (const auto& [image, sub] : pair) {
        // The extensions are given in order of preference; a .bmp is the last choice.
        const auto found = FindFirstFile(paths::join(directory, sub), DbName, {".jpg", ".gif", ".bmp"});
        if (found)
            LoadPicture(*image, *found);
        else
            ClearPicture(*image);
    }
}

void frmProductAddEdit::FindExtraLargeImage(dao::Database& db, const std::string& DbName, std::int32_t RangeID,
                                            bool show)
{
    // Left empty both when the category has no directory and when no file matches; either way the
    // view button goes off and HasExtraLarge becomes false.
    std::optional<std::string> found;
    if (const std::optional<std::string> dir = CategoryDirectory(db, RangeID)) {
        // A material's extra-large picture ends in "m"; there is no .bmp one.
        const std::string stem = TypeSel == 2 ? DbName + "m" : DbName;
        found = FindFirstFile(paths::join(*dir, "ExtraLge"), stem, {".jpg", ".gif"});
    } else {
        ui::msgBox("Lost Category Description");
    }
    if (show && found) {
        entry = 9;
        AttachmentDialogs(this).showDocument(*found);
    }
    cmdViewExtraLarge->setEnabled(found.has_value());
    HasExtraLarge = found.has_value();
}

void frmProductAddEdit::cmdViewExtraLarge_Click()
{
    entry = 3;
    try {
        // A picture chosen but not yet saved is shown from where it was picked; only otherwise is
        // the stored one looked for, afresh, since files can change while the item is shown.
        if (SaveExtraLarge) {
            AttachmentDialogs(this).showDocument(ExtraLargeImageFromBrowse);
            return;
        }
        FindExtraLargeImage(core::catDb(), lblDbName->text().toStdString(), rangeId(), true);
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
}

void frmProductAddEdit::ShowItemNotesColour(dao::Database& db)
{
    // A new item has no note until it is stored and given one.
    if (NewRec || CurrProdID <= 0) {
        // The plain colour is borrowed from grpSizeInfo, because the notes frame's own palette may
        // still hold a marker colour.
        setPanelColour(*grpNotes, grpSizeInfo->palette().color(QPalette::Window));
        return;
    }
    dao::Recordset links = db.openRecordset("SELECT * FROM tblXmemo WHERE ProductID = ?",
                                            {dao::Value(core::appState().CurrentItem.ItemProductID)});
    if (links.eof()) {
        setPanelColour(*grpNotes, grpSizeInfo->palette().color(QPalette::Window));
        return;
    }
    const std::int32_t memo = links.isNull("MemoId") ? 0 : links.field("MemoId").toInt();
    dao::Recordset uses = db.openRecordset("SELECT * FROM tblXmemo WHERE MemoID = ?", {dao::Value(memo)});
    // A DAO recordset may count only the rows visited so far, so it goes to the last row before
    // recordCount tells one use from several. Two rows with the same MemoID mean a shared note.
    uses.moveLast();
    setPanelColour(*grpNotes, ui::colorFromBgr(uses.recordCount() > 1 ? SharedNoteColour : OwnNoteColour));
}

// ---------------------------------------------------------------------------
// Material items, reading side

int frmProductAddEdit::ReadItemMaterial(dao::Database& db, MaterialInfo& material, QLabel& thumbnail,
                                        QFrame& colourPanel, QLabel& large, std::int32_t ProductID)
{
    // Returns 1 for a bitmap, 2 for a colour and 0 for neither. The thumbnail is cleared before
    // anything is read, so a failure does not leave the former item's picture standing, and errors
    // end here with a message and a 0.
    try {
        ClearPicture(thumbnail);
        const ItemMaterialRows rows = ReadItemMaterialRows(db, material, ProductID);
        // Without an option row the panels keep their visibility; showMaterialItem's default
        // branch then sets up the window.
        if (!rows.optionRow)
            return 0;
        thumbnail.hide();
        colourPanel.hide();
        switch (rows.kind) {
        case ItemMaterialRows::Kind::Bitmap:
            thumbnail.show();
            // A missing map file still counts as a bitmap material: the large picture is emptied
            // and 1 is returned, so the map's sizes and description are shown.
            if (paths::isFile(rows.mapPath))
                LoadPicture(large, rows.mapPath);
            else
                ClearPicture(large);
            if (rows.thumbnailPath)
                LoadPicture(thumbnail, *rows.thumbnailPath);
            return 1;
        case ItemMaterialRows::Kind::Colour:
            colourPanel.show();
            setPanelColour(colourPanel, rgb(material.Red, material.Green, material.Blue));
            return 2;
        case ItemMaterialRows::Kind::None:
            break;
        }
        thumbnail.show();
        ClearPicture(large);
        ClearPicture(thumbnail);
        return 0;
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).numberFirst(), ui::mb::OKOnly, "Loading Images");
        return 0;
    }
}

void frmProductAddEdit::ShowMaterialKind(dao::Database& db)
{
    // Leaves the three buttons alone unless the row exists and its mattype is 2.
    dao::Recordset kind = db.openRecordset("SELECT * FROM tblMatKind WHERE ProductID = ?", {dao::Value(CurrProdID)});
    if (kind.eof() || kind.isNull("mattype") || kind.field("mattype").toInt() != 2)
        return;
    const int options = kind.isNull("MatOptions") ? 0 : kind.field("MatOptions").toInt();
    // The larger bit wins, as in MaterialOptions: 8 or 10 gives single feature, 2 gives linear,
    // and 0 or 1 gives area.
    if (options & 8)
        optSingleFeature->setChecked(true);
    else if (options & 2)
        OptLinear->setChecked(true);
    else
        OptArea->setChecked(true);
}

// ---------------------------------------------------------------------------
// New and edit modes

void frmProductAddEdit::chkNew_Click()
{
    MatShared = false;
    PriceCheckBr = SizeCheckBr = 2;
    // An error is shown and then passed over, so the steps below always run and both check flags
    // return to 1.
    try {
        StartNewItem(core::catDb());
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
    tabMatSource->setCurrentIndex(0);
    PriceCheckBr = SizeCheckBr = 1;
    grpComponentStyleKeywords->hide();
}

void frmProductAddEdit::chkEdit_Click()
{
    dao::Database& db = core::catDb();
    // Ticking rereads the stored item first, so the edit starts from what the file holds now. If
    // the item is gone, the mode does not change. After a save, EditAfterSave skips the reread.
    if (chkEdit->isChecked() && !EditAfterSave && !showStoredForEdit(db))
        return;
    SetEditMode(db);
}

bool frmProductAddEdit::showStoredForEdit(dao::Database& db)
{
    // In these states there is nothing to reread, or rereading would do harm: a new item has no
    // row, pending edits would bring up the save question, and a selection other than the current
    // item would show another one. True lets the edit go on.
    if (NewRec || InBatcImport || ProductChanged || CurrProdID <= 0 || CurrProdIndex < 0 ||
        lstProductID->currentRow() != CurrProdIndex)
        return true;
    // Kept to compare after the reread: when the row is gone, ShowItem calls dropLostEntry, which
    // leaves CurrProdID at -1, so the comparison fails and the edit is refused.
    const std::int32_t shown = CurrProdID;
    bool still = false;
    {
        // ShowItem ends unticked; the tick stays the author's.
        const QSignalBlocker quiet(chkEdit);
        try {
            ShowItem(db);
            still = CurrProdID == shown;
        } catch (const std::exception& e) {
            core::reportError(e);
        }
        // Done while signals are still blocked; ticking the box with signals on could start
        // chkEdit_Click again from within itself.
        chkEdit->setChecked(still);
    }
    // Gone: the editor stays as it was, locked.
    return still;
}

void frmProductAddEdit::dropLostEntry(int row)
{
    if (row < 0 || row >= lstProductID->count())
        return;
    // Removing the line moves the list's current row, and without SelSkip that would show a
    // neighbouring item the author never chose.
    SelSkip = true;
    // takeItem hands the entry over to the caller, which must delete it.
    delete lstProductID->takeItem(row);
    showNoItem();
    SelSkip = false;
}

void frmProductAddEdit::showNoItem()
{
    // The former value is kept and put back, because dropLostEntry calls this with SelSkip already
    // true and still needs it so afterwards.
    const bool skipping = std::exchange(SelSkip, true);
    lstProductID->setCurrentRow(-1);
    lstProductID->clearSelection();
    SelSkip = skipping;
    // With both at -1, showStoredForEdit finds no item to reread.
    CurrProdID = -1;
    CurrProdIndex = -1;
    ClearItemFields();
    lblDbName->clear();
    clearItemPanels();
    lblDate->clear();
    txtCopyRight->clear();
    core::ItemState& current = core::appState().CurrentItem;
    current.ItemProductID = 0;
    current.ItemDbName.clear();
    current.ItemCode.clear();
    current.ItemShortDesc.clear();
    current.ItemLongDesc.clear();
    // Must come before the loop below, because LockItemEditor enables chkEdit, which has to stay
    // off while no item is shown.
    LockItemEditor();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdEditKwd, cmdNotes, cmdBrowseLarge, cmdBrowseSmall, cmdAddSpec,
                                                      cmdAddDownload, chkEdit})
        w->setEnabled(false);
    // Emptying the boxes raised their change handlers: nothing is pending.
    ProductChanged = ProductIdChanged = false;
}

void frmProductAddEdit::clearItemPanels()
{
    for (QListWidget* list :
         {lstAreaWords, lstTypeWords, lstStyleWords, lstApperanceWords, lstComponents, lstCompStyle})
        list->clear();
    cmbDocuments->clear();
    cmbDownLoadList->clear();
    txtDownLoadDescription->clear();
    setPanelColour(*grpNotes, grpSizeInfo->palette().color(QPalette::Window));
}

void frmProductAddEdit::StartNewItem(dao::Database& db)
{
    // Unticking the box starts nothing; only a ticked one clears the window for a new item.
    if (!chkNew->isChecked())
        return;
    ClearItemFields();
    // Nothing of the item shown before stays in a panel of the new one.
    clearItemPanels();
    chkEdit->setChecked(false);
    chkNew->setChecked(true);
    // While the batch panel is open, the kind list is not enabled here.
    if (!BatchPanelOpen)
        cmbKindSelect->setEnabled(true);
    lblProdType->hide();
    // Set before UnlockItemEditor, which reads both to decide whether a picture can be made from a
    // larger one.
    HasExtraLarge = HasLarge = false;
    // Enables widely; the lines after it take back the buttons that need a stored item, so they
    // must stay below it.
    UnlockItemEditor();
    // The date and copyright dialogs act on a saved item; a new one has
    // none until its first save.
    cmdEditDate->setEnabled(false);
    cmdEditCopyright->setEnabled(false);
    // UnlockItemEditor enables the map boxes only for an item's own material. BaseMapName was just
    // emptied, so a new item needs them enabled here, as it does cmdBrowseColour further down.
    for (QWidget* w : {txtBmx, txtBmy, txtBitMapDesc})
        w->setEnabled(true);
    for (QWidget* w : {cmdSubCompStyle, cmdAddCompStyle, cmdEditKwd, cmdDelPrice, cmdAddSpec, cmdAddDownload, cmdNotes})
        w->setEnabled(false);
    // Category values appear in parentheses, and StoredSize and SaveItemPrice take a text
    // beginning with "(" as no own value. Left untouched, they are therefore not stored as the
    // item's own.
    ShowInheritedPrice(db, rangeId());
    ShowInheritedSize(db, rangeId());
    ShowInheritedDates(db, rangeId());
    showInheritedCopyright(db, rangeId());
    for (QWidget* w : {cmdUpdateDownloadDescription, cmdCancelDownloadDescription, cmdDelSpec, cmdViewProdDoc,
                       cmdDeleteDownload})
        w->setEnabled(false);
    txtDownLoadDescription->setEnabled(false);
    NewRec = true;
    // No file chosen for another item, nor one a failed save left chosen,
    // goes with the new one.
    SaveDwg = SaveSmall = SaveLarge = SaveSmallMat = SaveMatImage = false;
    SaveMovie = SaveExtraLarge = DeleteExtraLarge = false;
    cmdBrowseColour->setEnabled(true);
    ActiveMovie1->AllowChangeDisplaySize = false;
    ActiveMovie1->EnableContextMenu = false;
    ActiveMovie1->AutoStart = false;
    // Shows the name the counter stands at without stepping it; IncrementProductNumber is the
    // routine that does that.
    ShowNextProductName(db, *lblDbName);
    const QColor colour = rgb(wholeNumber(*txtR), wholeNumber(*txtG), wholeNumber(*txtB));
    setPanelColour(*ssColour, colour);
    setPanelColour(*ssLargeColour, colour);
    // SaveProductRecord adds a row for the id -1 and hands back the new one.
    CurrProdID = -1;
    ItemMaterial.MatID = -1;
    ItemMaterial.HasSmallImage = false;
    const std::pair<QListWidget*, int> words[] = {
        {lstTypeWords, 2}, {lstAreaWords, 1}, {lstStyleWords, 8}, {lstApperanceWords, 16}};
    // Starts the four word lists from the category's keywords; clearItemPanels emptied them above.
    for (const auto& [list, type] : words)
        keywords::FillInheritedRangeKeywords(rangeId(), *list, type);
    cmdViewExtraLarge->setEnabled(false);
    cmdDelExtraLarge->setEnabled(false);
    HasExtraLarge = false;
    // With no kind selected, its list opens at once; otherwise typing starts in the catalogue
    // name.
    if (cmbKindSelect->currentIndex() < 0)
        cmbKindSelect->showPopup();
    else
        txtProductID->setFocus();
    // Filling the window above may have marked the item as changed; a new item starts with nothing
    // pending.
    ProductChanged = false;
    lstProductID->setEnabled(false);
    setBoxColour(*txtProductID, RequiredBackColour);
    setBoxColour(*txtShort, RequiredBackColour);
    KeyPreview = true;
    // 1 stands for a new item, and SetEditMode sets 2 for an edit.
    EscapeAction = 1;
}

void frmProductAddEdit::SetEditMode(dao::Database&)
{
    if (chkEdit->isChecked()) {
        UnlockItemEditor();
        // UnlockItemEditor leaves these two buttons alone, so a stored item gets them here, while
        // a new one, which has no row to delete, does not.
        cmdDelProduct->setEnabled(true);
        cmdBrowse2D->setEnabled(true);
        lstProductID->setEnabled(false);
        KeyPreview = true;
        EscapeAction = 2;
    } else {
        LockItemEditor();
        KeyPreview = false;
    }
}

void frmProductAddEdit::ClearItemFields()
{
    // Nothing stored is shown any more: a save writes every field.
    forgetShownItem();
    setFromCode(*txtPrice, "");
    // Zeros rather than empty texts, so StartNewItem paints the colour panels black from them.
    for (QLineEdit* b : {txtR, txtG, txtB})
        b->setText(QStringLiteral("0"));
    for (QLineEdit* b : {txtX, txtY, txtZ})
        setFromCode(*b, "");
    for (QLineEdit* b : {txtBmx, txtBmy, txtProductID, txtShort, txtLong, txtBitMapDesc})
        b->clear();
    BaseMapName.clear();
    ClearPicture(*imgProfile);
    grpImageProfile->setTitle(QString());
    lblOriginalName->clear();
    cmbPosition->setCurrentIndex(-1);
    SmallMatImageNameAndPath.clear();
    SmallImageNameFromBrowse.clear();
    LargeImageFromBrowse.clear();
    grpMovies->setTitle(QString());
    ActiveMovie1->Open(QString());
    const std::pair<QLabel*, QGroupBox*> pictures[] = {{imgProduct, grpSmallImage0},
                                                       {imgLargeProd, grpLargeProductImage},
                                                       {imgRenderBitMap, grpLargeMaterial},
                                                       {imgImage, grpLargePicture}};
    // Emptying the frame titles along with the pictures keeps the former item's caption from
    // standing over an empty frame.
    for (const auto& [image, frame] : pictures) {
        ClearPicture(*image);
        frame->setTitle(QString());
    }
}

void frmProductAddEdit::LockItemEditor()
{
    // The counterpart of UnlockItemEditor. It also unticks both mode boxes and enables them again,
    // so a caller that wants a box to stay ticked or disabled must set it afterwards, as
    // showStoredForEdit and showNoItem do.
    txtShort->setEnabled(false);
    txtLong->setReadOnly(true);
    for (QWidget* w : {txtX, txtY, txtZ})
        w->setEnabled(false);
    for (QWidget* w : {cmdDelComp, CmdAddComponents, cmdDelSize, cmdAddCompStyle, cmdSubCompStyle})
        w->setEnabled(false);
    txtNewStyle->clear();
    txtNewStyle->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(cmbPosition), static_cast<QWidget*>(cmdEditDate),
                       static_cast<QWidget*>(cmdEditCopyright), static_cast<QWidget*>(txtProductID),
                       static_cast<QWidget*>(cmdUpdate)})
        w->setEnabled(false);
    chkEdit->setEnabled(true);
    chkNew->setEnabled(true);
    chkNew->setChecked(false);
    chkEdit->setChecked(false);
    for (QWidget* w : {static_cast<QWidget*>(cmdCancel), static_cast<QWidget*>(Lst_Units),
                       static_cast<QWidget*>(cmdDelPrice), static_cast<QWidget*>(txtPrice)})
        w->setEnabled(false);
    for (QWidget* w : {grpMatType, grpTypeMat, grpTileType, grpRollType, grpBitMap, grpSimpleMats})
        w->setEnabled(false);
    for (QWidget* w : {txtBmx, txtBmy, txtBitMapDesc, txtR, txtG, txtB})
        w->setEnabled(false);
    cmdBrowseColour->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(tabMatSource), static_cast<QWidget*>(optMirror),
                       static_cast<QWidget*>(optComponent), static_cast<QWidget*>(cmdBrowse),
                       static_cast<QWidget*>(grpDrawingType)})
        w->setEnabled(false);
    for (QWidget* w : {cmdBrowse2D, cmdSaveProfile, cmdSaveDrawing, cmdDelProduct, cmdBrowseSmall, cmdBrowseLarge,
                       cmdFromExtraLarge, cmdFromLarge, cmdBrowseMovie, cmdBrowseMovieSmallImage,
                       cmdBrowseExtraLarge, cmdDelExtraLarge})
        w->setEnabled(false);
    Opt_Colour->setEnabled(false);
    opt_Bitmap->setEnabled(false);
    // For kind 7 the button keeps the state it had.
    if (TypeSel != 7)
        cmdBatch->setEnabled(true);
}

void frmProductAddEdit::UnlockItemEditor()
{
    // True for a typed or stored value of the item; an empty box and a category value such as
    // "(12.50)" are not its own.
    const auto own = [](const QLineEdit& box) {
        return !box.text().isEmpty() && !box.text().startsWith(QLatin1Char('('));
    };
    // An item's own material is named DbName plus "M", letter case aside: "C00AZ" owns "C00AZM".
    // Only then may its map sizes and colour be edited; a borrowed one belongs to another item.
    const bool ownMaterial = upper(BaseMapName) == upper(lblDbName->text().toStdString() + "M");
    txtShort->setEnabled(true);
    txtLong->setReadOnly(false);
    for (QWidget* w : {txtX, txtY, txtZ})
        w->setEnabled(true);
    cmdDelComp->setEnabled(true);
    CmdAddComponents->setEnabled(true);
    // X stands for all three sizes, as it does in ShowItem.
    cmdDelSize->setEnabled(own(*txtX));
    // Adding a style needs both a component and a style selected; removing one needs a line in the
    // component's own list.
    cmdAddCompStyle->setEnabled(lstComponents->currentRow() > -1 && lstStyleForComp->currentRow() > -1);
    cmdSubCompStyle->setEnabled(lstCompStyle->currentRow() > -1);
    for (QWidget* w : {static_cast<QWidget*>(cmbPosition), static_cast<QWidget*>(cmdEditDate),
                       static_cast<QWidget*>(cmdEditCopyright), static_cast<QWidget*>(txtProductID),
                       static_cast<QWidget*>(cmdUpdate)})
        w->setEnabled(true);
    chkEdit->setEnabled(false);
    chkNew->setEnabled(false);
    cmdCancel->setEnabled(true);
    Lst_Units->setEnabled(true);
    // The unit shown with a category price is the category's too, so it cannot be changed until
    // the item has its own price.
    if (!txtPrice->text().isEmpty() && txtPrice->text().startsWith(QLatin1Char('(')))
        Lst_Units->setEnabled(false);
    if (own(*txtPrice))
        cmdDelPrice->setEnabled(true);
    txtPrice->setEnabled(true);
    for (QWidget* w : {grpMatType, grpTypeMat, grpTileType, grpRollType, grpBitMap, grpSimpleMats})
        w->setEnabled(true);
    if (ownMaterial)
        for (QWidget* w : {txtBmx, txtBmy, txtBitMapDesc})
            w->setEnabled(true);
    // Set either way, unlike the map boxes above, which are only ever enabled here.
    for (QWidget* w : {static_cast<QWidget*>(txtR), static_cast<QWidget*>(txtG), static_cast<QWidget*>(txtB),
                       static_cast<QWidget*>(cmdBrowseColour)})
        w->setEnabled(ownMaterial);
    for (QWidget* w : {static_cast<QWidget*>(tabMatSource), static_cast<QWidget*>(optMirror),
                       static_cast<QWidget*>(optComponent), static_cast<QWidget*>(cmdBrowse),
                       static_cast<QWidget*>(grpDrawingType)})
        w->setEnabled(true);
    // The pictures of a borrowed material are another item's, so they cannot be replaced from this
    // one.
    cmdBrowseSmall->setEnabled(!MatShared);
    cmdBrowseLarge->setEnabled(!MatShared);
    if (!MatShared) {
        // Offered only when ShowItem found a stored picture to start from, and not for kind 7.
        cmdFromExtraLarge->setEnabled(TypeSel != 7 && HasExtraLarge);
        cmdFromLarge->setEnabled(TypeSel != 7 && HasLarge);
    }
    for (QWidget* w : {static_cast<QWidget*>(cmdBrowseMovie), static_cast<QWidget*>(cmdBrowseMovieSmallImage),
                       static_cast<QWidget*>(cmdBrowseExtraLarge), static_cast<QWidget*>(cmdDelExtraLarge),
                       static_cast<QWidget*>(Opt_Colour), static_cast<QWidget*>(opt_Bitmap)})
        w->setEnabled(true);
    cmdBatch->setEnabled(false);
}

void frmProductAddEdit::ShowNextProductName(dao::Database& db, QLabel& label)
{
    dao::Recordset counter = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?",
                                              {dao::Value(schema::params::ProductNumber)});
    const std::string code = counter.isNull("StrVal") ? std::string() : counter.field("StrVal").toText();
    // The catalogue's prefix comes before the counter: with a CatIdent "C" and the counter at
    // "00AZ", the name is "C00AZ". It also goes into the shared state, so the label and
    // CurrentItem agree.
    const std::string name = core::appState().CurrentCatalogue.CatIdent + code;
    label.setText(QString::fromStdString(name));
    core::appState().CurrentItem.ItemDbName = name;
}

// ---------------------------------------------------------------------------
// Ending an edit

void frmProductAddEdit::EndItemEdit(dao::Database& db)
{
    // Ends an edit, saved or cancelled: every pending choice is dropped first, then the stored
    // item is shown again and the list is given back. The flags must go first, or a file chosen
    // for this item could be saved with the next.
    SaveDwg = SaveSmall = SaveLarge = SaveSmallMat = SaveMatImage = SaveMovie = SaveExtraLarge = false;
    DeleteExtraLarge = DeletePrice = false;
    // No flag of the dates or copyright dialog may act on a later item.
    core::Form<categories::FrmDates>().ClearDateFlags();
    core::Form<categories::FrmCopyRight>().ForgetItemChange();
    // A batch import keeps KeyPreview as it is.
    if (!InBatcImport)
        KeyPreview = false;
    // Failures from here on are passed over: the edit ends whatever happens.
    const auto tryStep = [](auto&& step) {
        try {
            step();
        } catch (const std::exception&) {
        }
    };
    // Cleared so that the ShowItem below reads the stored row instead of asking whether to save
    // the edits being dropped.
    if (ProductChanged)
        ProductChanged = false;
    else if (!grpShareImages->isHidden())
        tryStep([&] { ShowItem(db); });
    // NewRec must be off before the next ShowItem, since ShowItemNotesColour shows a new item as
    // having no note.
    NewRec = ProductIdChanged = false;
    LockItemEditor();
    removeTemporaryImageFolders();
    cmdFromExtraLarge->setEnabled(false);
    cmdFromLarge->setEnabled(false);
    lstProductID->setEnabled(true);
    if (lstProductID->count() > 0) {
        // Fills every box from the database again, which is what undoes entries that were not
        // saved.
        tryStep([&] { ShowItem(db); });
    } else {
        chkEdit->setEnabled(false);
        cmdViewExtraLarge->setEnabled(false);
    }
    lstProductID->setFocus();
}

void frmProductAddEdit::removeTemporaryImageFolders()
{
    const std::string catalogue = core::catalogueDirectory();
    // Each folder has its own try, so one that cannot be removed does not keep the other from
    // being emptied.
    for (const char* name : {"_Tlarge_", "_Tsmall_"}) {
        try {
            const std::string folder = paths::join(catalogue, name);
            if (!paths::isDirectory(folder))
                continue;
            // Hidden files are listed as well, since one left behind would keep the folder from
            // being empty when it is removed.
            for (const std::string& file : paths::listDirectory(folder, "*.*", paths::Files | paths::Hidden))
                paths::deleteFile(paths::join(folder, file));
            paths::removeDirectory(folder);
        } catch (const std::exception&) {
            // A folder that stays is removed at the end of a later edit.
        }
    }
}

// ---------------------------------------------------------------------------
// Deleting the shown item

void frmProductAddEdit::cmdDelProduct_Click()
{
    // No is the default button, so a stray Enter deletes nothing.
    if (ui::msgBox("Delete this record", ui::mb::YesNo | ui::mb::Exclamation | ui::mb::DefaultButton2,
                   "Item Edit") != ui::Answer::Yes)
        return;
    cmbKindSelect->hide();
    lblProdType->show();
    lblProdType->setText(QStringLiteral("Deleting...."));
    grpMovies->setTitle(QString());
    // The player is emptied before the delete, so that it no longer shows a movie whose file
    // DeleteItem may remove.
    ActiveMovie1->Open(QString());
    ActiveMovie1->AllowChangeDisplaySize = false;
    ActiveMovie1->EnableContextMenu = false;
    ActiveMovie1->AutoStart = false;
    bool rowsGone = true;
    try {
        DeleteItem(core::catDb(), CurrProdID, [this](const std::string& caption) {
            lblProdType->setText(QString::fromStdString(caption));
            // Painted at once, because the delete runs within this click and the event loop gets
            // no turn to draw the new caption.
            lblProdType->repaint();
        });
    } catch (const paths::PathError& e) {
        // The rows are gone; a file stayed.
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    } catch (const std::exception& e) {
        // Rolled back: the item is as it was.
        rowsGone = false;
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
    // Reached with true after a full delete and also when only a file could not be removed. The
    // state call has its own try, so its failure is shown without keeping the form from being
    // refreshed.
    if (rowsGone) {
        try {
            core::SetSeekmillState(true);
        } catch (const std::exception& e) {
            ui::msgBox(core::errorInfoOf(e).descriptionFirst());
        }
    }
    entry = 0;
    // Runs after a failed delete too, so the window does not stay as the "Deleting...." steps left
    // it.
    Form_Activate();
}

}  // namespace orv::items
