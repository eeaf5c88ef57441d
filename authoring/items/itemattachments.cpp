// The item editor's documents and download files: the editor's controls as
// the attachment routines see them, and the handlers of its buttons.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "authoring/attachments/documents.h"
#include "authoring/attachments/downloads.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/listfill.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/items/attachmentcontrols.h"
#include "authoring/items/attachmentdialogs.h"
#include "authoring/items/frmextralargeanddocs.h"
#include "authoring/items/frmmemoaddeditselect.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/core/forms.h"

namespace orv::items {

namespace {

// Presents the window's controls to the attachment routines, which work on an AttachmentControls
// and need not know this window. The functions set here hold a reference to the editor, so an
// object of this class must not outlive it; the handlers below make one on the stack for each
// call.
class EditorControls : public AttachmentControls {
public:
    EditorControls(dao::Database& db, frmProductAddEdit& e) : AttachmentControls(db, widgets(e))
    {
        // Both values are read when the routine asks for them, not when the object is built, so
        // they follow a change of the current item. With no row selected the selected product is
        // 0.
        selectedProduct = [&e]() -> std::int32_t {
            const int row = e.lstProductID->currentRow();
            return row < 0 ? 0 : core::itemData(*e.lstProductID, row);
        };
        currentProduct = [&e] { return e.CurrProdID; };
    }

private:
    // Static because it runs while the base class is being constructed, before this object's own
    // part exists.
    static AttachmentWidgets widgets(frmProductAddEdit& e)
    {
        AttachmentWidgets c;
        c.downloads = e.cmbDownLoadList;
        c.description = e.txtDownLoadDescription;
        c.updateDescription = e.cmdUpdateDownloadDescription;
        c.cancelDescription = e.cmdCancelDownloadDescription;
        c.deleteDownload = e.cmdDeleteDownload;
        c.documents = e.cmbDocuments;
        // The arrays have one slot per level and only slot 2 is filled, as this window hands over
        // one delete and one view button.
        c.documentDelete[2] = e.cmdDelSpec;
        c.documentView[2] = e.cmdViewProdDoc;
        return c;
    }
};

constexpr auto ItemLevel = attachments::AttachLevel::Item;

}  // namespace

// Lets code that has only the window fill its document list. The qualified call inside reaches the
// attachment routine, which takes the controls and not the editor.
void FillProductDocuments(dao::Database& db, frmProductAddEdit& editor)
{
    EditorControls controls(db, editor);
    attachments::FillProductDocuments(db, controls);
}

void FillProductDownloads(dao::Database& db, frmProductAddEdit& editor)
{
    EditorControls controls(db, editor);
    attachments::FillProductDownloads(db, controls);
}

// Ties the buttons and fields to their handlers. It needs the controls to exist, and a second call
// would connect each handler twice.
void frmProductAddEdit::connectAttachments()
{
    connect(cmdNotes, &QPushButton::clicked, this, &frmProductAddEdit::cmdNotes_Click);
    connect(cmdAddSpec, &QPushButton::clicked, this, &frmProductAddEdit::cmdAddSpec_Click);
    connect(cmdViewProdDoc, &QPushButton::clicked, this, &frmProductAddEdit::cmdViewProdDoc_Click);
    connect(cmdDelSpec, &QPushButton::clicked, this, &frmProductAddEdit::cmdDelSpec_Click);
    connect(cmdAddDownload, &QPushButton::clicked, this, &frmProductAddEdit::cmdAddDownload_Click);
    connect(cmdDeleteDownload, &QPushButton::clicked, this, &frmProductAddEdit::cmdDeleteDownload_Click);
    // The activated signal comes from the user's choice and not from code that changes the index,
    // so filling the list does not run the handler.
    connect(cmbDownLoadList, &QComboBox::activated, this, [this](int) { cmbDownLoadList_Click(); });
    // textEdited is silent when code sets the text. Showing a stored description therefore does
    // not enable the update and cancel buttons; typing does.
    connect(txtDownLoadDescription, &QLineEdit::textEdited, this,
            [this](const QString&) { txtDownLoadDescription_Change(); });
    // editingFinished also comes when Enter is pressed, so the length is checked then as well as
    // on leaving the field.
    connect(txtDownLoadDescription, &QLineEdit::editingFinished, this,
            &frmProductAddEdit::txtDownLoadDescription_LostFocus);
    connect(cmdUpdateDownloadDescription, &QPushButton::clicked, this,
            &frmProductAddEdit::cmdUpdateDownloadDescription_Click);
    connect(cmdCancelDownloadDescription, &QPushButton::clicked, this,
            &frmProductAddEdit::cmdCancelDownloadDescription_Click);
}

void frmProductAddEdit::cmdNotes_Click()
{
    // The activation after the notes window recolours the notes panel.
    entry = 5;
    auto& notes = core::Form<frmMemoAddEditSelect>();
    // setParent without flags would turn the dialog into a plain child widget inside this window.
    // Passing its own flags keeps it a window, and exec then shows it.
    notes.setParent(this, notes.windowFlags());
    notes.exec();
}

void frmProductAddEdit::cmdAddSpec_Click()
{
    try {
        entry = 3;
        // The caption is set beforehand on the shared preview form, so that it names this item if
        // the routine shows it.
        core::Form<frmExtraLargeAndDocs>().setWindowTitle(txtShort->text());
        EditorControls controls(core::catDb(), *this);
        AttachmentDialogs ask(this);
        attachments::AddDocumentFile(core::catDb(), controls, ItemLevel, ask);
        // Reached only when the routine returned normally; an exception goes to the report and
        // leaves this state unchanged.
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void frmProductAddEdit::cmdViewProdDoc_Click()
{
    // With no document selected the handler ends before it changes entry, so the next activation
    // behaves as it would have.
    if (cmbDocuments->currentIndex() < 0)
        return;
    try {
        entry = 1;
        core::Form<frmExtraLargeAndDocs>().setWindowTitle(txtShort->text());
        EditorControls controls(core::catDb(), *this);
        AttachmentDialogs ask(this);
        attachments::ViewDocument(core::catDb(), controls, ItemLevel, ask);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

// Removes the item's link to the document through the shared routine. No dialog helper is passed
// and entry is not changed, unlike in the add handler.
void frmProductAddEdit::cmdDelSpec_Click()
{
    try {
        EditorControls controls(core::catDb(), *this);
        attachments::DeleteDocumentLink(core::catDb(), controls, ItemLevel);
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void frmProductAddEdit::cmdAddDownload_Click()
{
    // The rename, folder and clash dialogs of the add are modal forms: the
    // activation after them must refresh nothing, or the full set-up would
    // show the category's first item in place of this one.
    entry = 99;
    try {
        EditorControls controls(core::catDb(), *this);
        AttachmentDialogs ask(this);
        attachments::AddDownloadFile(core::catDb(), controls, ItemLevel, ask);
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

// Follows the same pattern as the document delete, with the download list as its source.
void frmProductAddEdit::cmdDeleteDownload_Click()
{
    try {
        EditorControls controls(core::catDb(), *this);
        attachments::DeleteDownloadLink(core::catDb(), controls, ItemLevel);
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

// Shows the description belonging to the chosen download. The cancel button uses it as well, to
// bring the stored text back.
void frmProductAddEdit::cmbDownLoadList_Click()
{
    try {
        EditorControls controls(core::catDb(), *this);
        attachments::ShowDownloadDescription(core::catDb(), controls);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

// Runs for typing only, so the two buttons mean that the field holds an edit not yet saved.
void frmProductAddEdit::txtDownLoadDescription_Change()
{
    cmdUpdateDownloadDescription->setEnabled(true);
    cmdCancelDownloadDescription->setEnabled(true);
}

void frmProductAddEdit::txtDownLoadDescription_LostFocus()
{
    core::CheckTextLength(*txtDownLoadDescription, 250);
}

void frmProductAddEdit::cmdUpdateDownloadDescription_Click()
{
    try {
        EditorControls controls(core::catDb(), *this);
        attachments::SaveDownloadDescription(core::catDb(), controls);
        // The buttons are disabled only after a successful save. When it throws they stay enabled,
        // so the author can try again or cancel.
        cmdUpdateDownloadDescription->setEnabled(false);
        cmdCancelDownloadDescription->setEnabled(false);
        core::SetSeekmillState(false);
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

void frmProductAddEdit::cmdCancelDownloadDescription_Click()
{
    // Discards the edit by showing the selected download's description again, just as if it had
    // been chosen in the list.
    cmbDownLoadList_Click();
}

}  // namespace orv::items
