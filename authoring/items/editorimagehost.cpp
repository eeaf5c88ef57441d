/*
 * Passes what the image routines and the batch import ask for on to the item editor, mostly as
 * single reads, writes or calls on its members. Nothing is cached, so a value read after doEvents
 * shows what the author's clicks have just changed. setBatchRunning switches the editor between
 * its running and normal states, while startBatchItem fills the fields that saveBatchItem has the
 * editor store.
 */
#include "authoring/items/editorimagehost.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "authoring/attachments/batchdialogs.h"
#include "authoring/items/directorylist.h"
#include "authoring/items/frmproductaddedit.h"
#include "platform/image/photrimview.h"

namespace orv::items {

int EditorImageHost::TypeSel() const { return e_.TypeSel; }
bool EditorImageHost::SaveExtraLarge() const { return e_.SaveExtraLarge; }
std::string EditorImageHost::ExtraLargeImageFromBrowse() const { return e_.ExtraLargeImageFromBrowse; }
bool EditorImageHost::SaveLarge() const { return e_.SaveLarge; }
std::string EditorImageHost::LargeImageFromBrowse() const { return e_.LargeImageFromBrowse; }
bool EditorImageHost::SaveMatImage() const { return e_.SaveMatImage; }
std::string EditorImageHost::imgSourceDir() const { return e_.imgSourceDir; }
std::string EditorImageHost::ImgSourceName() const { return e_.ImgSourceName; }
bool EditorImageHost::InBatcImport() const { return e_.InBatcImport; }
void EditorImageHost::setJpgBatchCancel(bool cancel) { e_.JpgBatchCancel = cancel; }

void EditorImageHost::addErrorLine(const std::string& line)
{
    e_.lstErrors->addItem(QString::fromStdString(line));
    // Selecting the newest row scrolls it into view, so a long run shows its latest message.
    e_.lstErrors->setCurrentRow(e_.lstErrors->count() - 1);
}

image::Photrim& EditorImageHost::Photrim1() { return *e_.Photrim1; }
void EditorImageHost::LoadSmallItemImage(const std::string& f) { e_.LoadSmallItemImage(f); }
void EditorImageHost::LoadLargeItemImage(const std::string& f) { e_.LoadLargeItemImage(f); }
void EditorImageHost::LoadSmallMaterialImage(const std::string& f) { e_.LoadSmallMaterialImage(f); }
void EditorImageHost::LoadLargeMaterialImage(const std::string& f) { e_.LoadLargeMaterialImage(f); }

void EditorImageHost::setTurnButtonsEnabled(bool enabled)
{
    if (enabled)
        e_.EnableBatchRotationButtons();
    else
        e_.DisableBatchRotationButtons();
}

void EditorImageHost::setImageFileCaption(const std::string& caption)
{
    e_.lblImageFile->setText(QString::fromStdString(caption));
}

// ---- The batch import ------------------------------------------------------

int EditorImageHost::batchFileCount() const { return e_.JpgFileListView->count(); }
// The index must lie between 0 and batchFileCount() - 1: item() gives null outside that range and
// the result is used unchecked, here and in the two methods below.
bool EditorImageHost::batchFileSelected(int index) const { return e_.JpgFileListView->item(index)->isSelected(); }

std::string EditorImageHost::batchFileText(int index) const
{
    return e_.JpgFileListView->item(index)->text().toStdString();
}

int EditorImageHost::batchFileTag(int index) const
{
    // toInt gives 0 for a row that has no number under this role.
    return e_.JpgFileListView->item(index)->data(frmProductAddEdit::BatchTagRole).toInt();
}

void EditorImageHost::setEntry(int entry) { e_.entry = entry; }
bool EditorImageHost::JpgBatchCancel() const { return e_.JpgBatchCancel; }
void EditorImageHost::setInBatcImport(bool running) { e_.InBatcImport = running; }
int EditorImageHost::errorLineCount() const { return e_.lstErrors->count(); }

// Calls must come in pairs, true then false, because the override cursor is a stack: a second true
// would need a second false before the normal pointer returns. InBatcImport and JpgBatchCancel are
// not touched here and have their own setters.
void EditorImageHost::setBatchRunning(bool running)
{
    if (running) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        e_.DisableBatchRotationButtons();
        e_.KeyPreview = true;
        e_.lstErrors->clear();
        // Rows can still be added by code while the list is disabled; only the author's input is
        // blocked.
        e_.lstErrors->setEnabled(false);
        e_.lstErrors->show();
        e_.grpJpgImage->hide();
    } else {
        e_.KeyPreview = false;
        // With messages present the list stays in place of the image panel and becomes usable for
        // reading; with none the image panel comes back.
        if (e_.lstErrors->count() > 0) {
            e_.lstErrors->setEnabled(true);
        } else {
            e_.lstErrors->hide();
            e_.grpJpgImage->show();
        }
    }
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it.
    for (QWidget* w : {static_cast<QWidget*>(e_.grpLongDesc), static_cast<QWidget*>(e_.grpSizeInfo),
                       static_cast<QWidget*>(e_.grpPriceInfo), static_cast<QWidget*>(e_.grpDocsandimages),
                       static_cast<QWidget*>(e_.grpDownLoads), static_cast<QWidget*>(e_.grpKeyWords),
                       static_cast<QWidget*>(e_.Drive1), static_cast<QWidget*>(e_.Dir1),
                       static_cast<QWidget*>(e_.JpgFileListView), static_cast<QWidget*>(e_.cmdImport),
                       static_cast<QWidget*>(e_.cmdExitBatch)})
        w->setEnabled(!running);
    // Runs opposite to the controls above, so the cancel button works only during a run.
    e_.cmdCancelJpgBatch->setEnabled(running);
    if (!running)
        QGuiApplication::restoreOverrideCursor();
}

void EditorImageHost::doEvents()
{
    // Handles waiting clicks and repaints before returning, so a cancel click can take effect
    // while an import loop holds the interface thread. Slots run inside this call, so the editor
    // may have changed afterwards.
    QApplication::processEvents();
}

int EditorImageHost::askAllOrOne()
{
    return attachments::frmBatchOPtion::ask(&e_);
}

int EditorImageHost::askDuplicate(const std::string& ProductName)
{
    return attachments::frmBatchRepeatImage::ask(&e_, ProductName);
}

void EditorImageHost::startBatchItem(const std::string& shortCaption, const std::string& productId,
                                     const std::string& longDescription)
{
    // setChecked signals only on a change. Switching off first makes the next line a real change,
    // so whatever listens to the box runs for each item even when it was already checked.
    e_.chkNew->setChecked(false);
    e_.chkNew->setChecked(true);
    // The fields are filled after the check boxes, so anything that switching those sets off
    // cannot overwrite the batch's texts.
    e_.opt_Bitmap->setChecked(true);
    e_.txtShort->setText(QString::fromStdString(shortCaption));
    e_.txtProductID->setText(QString::fromStdString(productId));
    e_.txtLong->setText(QString::fromStdString(longDescription));
}

void EditorImageHost::setMaterialSizeOne()
{
    e_.txtX->setText(QStringLiteral("1"));
    e_.txtY->setText(QStringLiteral("1"));
}

void EditorImageHost::setExtraLargeSource(const std::string& path)
{
    // The flag and the path are set together, as they are read through separate getters.
    e_.SaveExtraLarge = true;
    e_.ExtraLargeImageFromBrowse = path;
}

bool EditorImageHost::saveBatchItem(dao::Database& db)
{
    if (!e_.SaveItem(db))
        return false;
    // Cleared only after a successful save; a failed one leaves both change marks as they were.
    e_.ProductChanged = e_.ProductIdChanged = false;
    return true;
}

}  // namespace orv::items
