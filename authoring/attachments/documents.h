#pragma once

// Documents: HTML pages, JPEG images and (for items) WAV sounds below the
// catalogue's Documents directory, recorded once in tblDocument (DocID from
// the "DocNumber" counter) and linked to the catalogue (tblManuDocs), to
// categories (tblRangeDocs) and to items (tblDocumentRef), each link with
// its DocType.
//
// Invariants:
//  (1) A stored name is the file's path below Documents: "range.htm",
//      "manuals\range.htm" for a file that already lay there, or
//      "manuals\2004/range.htm" for a file copied into a chosen folder.
//  (2) Removing a link never removes the tblDocument row or the file.
//  (3) A link's DocType is set when the link is written and never changed.

#include <cstdint>
#include <optional>
#include <string>

#include "authoring/attachments/attachments.h"
#include "platform/dao/database.h"

namespace orv::attachments {

// The document controls of a host window: its one document list
// (cmbRangeDocs in the main window, cmbDocuments in the item editor) and the
// delete and view buttons of each level.
class DocumentHost : public virtual AttachmentHost {
public:
    virtual void clearDocuments() = 0;
    virtual void addDocument(const std::string& text, std::int32_t docId) = 0;
    virtual int documentCount() const = 0;
    virtual std::string documentText(int index) const = 0;
    virtual std::int32_t documentId(int index) const = 0;
    // The selected entry, -1 when none.
    virtual int documentIndex() const = 0;
    // Selects an entry and raises the list's click.
    virtual void selectDocument(int index) = 0;
    // The delete and view buttons of the level: cmdMdocDel and cmdViewDoc,
    // cmdRdocDel and cmdViewRangeDoc, cmdDelSpec and cmdViewProdDoc.
    virtual void setDocumentButtonsEnabled(AttachLevel level, bool enabled) = 0;
    // The item whose documents the item editor lists (CurrProdID).
    virtual std::int32_t currentProductId() const { return 0; }
};

// The dialogs AddDocumentFile and ViewDocument ask through: the rename and
// file options dialogs, and the preview window frmExtraLargeAndDocs.
class DocumentQuestions : public virtual FileQuestions {
public:
    // The preview of a file being added (ViewOnly False); with
    // offerDirectories (the window's Document) the author may pick the folder
    // below Documents that receives the copy. Nothing: the author cancelled;
    // otherwise SelDir: "." while the folder list was not moved, else the
    // chosen folder's full path.
    virtual std::optional<std::string> previewForAdd(const std::string& path, bool offerDirectories) = 0;
    // Shows a recorded document (ViewOnly True).
    virtual void showDocument(const std::string& path) = 0;
};

// The author picks a file, which is checked, copied below Documents when it
// lies outside, recorded and linked at the level; the list is refilled with
// the new entry selected. Every failure is shown as "<description>
// <number>"; what was written before it stays. The record and the link are
// one transaction that first looks for the category or item: one that
// another author or program has deleted meanwhile gets nothing (the file
// placed for it is taken away again) and the refusal in core::OwnerGone's
// words, after the transaction.
void AddDocumentFile(dao::Database& db, DocumentHost& host, AttachLevel level, DocumentQuestions& ask);

// Removes the link of the selected entry at the level (no question) and
// refills the list; row and file stay.
void DeleteDocumentLink(dao::Database& db, DocumentHost& host, AttachLevel level);

// Shows the selected entry's file, or tells that it is missing.
void ViewDocument(dao::Database& db, DocumentHost& host, AttachLevel level, DocumentQuestions& ask);

void FillCatalogueDocuments(dao::Database& db, DocumentHost& host);
void FillRangeDocuments(dao::Database& db, DocumentHost& host);
void FillProductDocuments(dao::Database& db, DocumentHost& host);

}  // namespace orv::attachments
