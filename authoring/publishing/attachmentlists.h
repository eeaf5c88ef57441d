#pragma once

// Document and download list pages of the catalogue, a category or an item.
// One family of six writers that differ only in their file and their
// recordset (the table in attachmentlists.cpp):
//   catalogue  DocsManu.htm, DownManu.htm             (fixed names)
//   category   Rangedocs\D<n>.htm, Rangedocs\L<n>.htm
//   item       Proddocs\D<n>.htm, Proddocs\L<n>.htm
// A document record is the document's FileName, bare, in lower case with "/"
// separators. A download record is its FileName and Description, quoted, the
// whole record in lower case with "/" separators:
//   sub/price.pdf
//   "sub/price.pdf","price list"
// Records follow the recordset's order. A writer is called only for a
// recordset with rows: an owner without attachments gets no page.

#include <cstdint>
#include <string>

#include "authoring/publishing/internetfilebuilder.h"

namespace orv::publishing {

enum class AttachmentList {
    CatalogueDocuments,
    CatalogueDownloads,
    CategoryDocuments,
    CategoryDownloads,
    ItemDocuments,
    ItemDownloads,
};

// The recordset a list is written from: the attachments of the catalogue,
// of the category (ownerId a RangeID) or of the item (a ProductID).
dao::Recordset OpenAttachmentList(InternetFileBuilder& b, AttachmentList list, std::int32_t ownerId);

// Writes the page of a list from its recordset and returns the page's base
// name ("D3", "L1"; empty for the two fixed-name pages); empty on failure
// (the failure rule). A document without a FileName fails.
std::string WriteAttachmentList(InternetFileBuilder& b, AttachmentList list, dao::Recordset& rows);

// The six members by name.
void WriteCatalogueDocumentList(InternetFileBuilder& b, dao::Recordset& rows);
void WriteCatalogueDownloadList(InternetFileBuilder& b, dao::Recordset& rows);
std::string WriteCategoryDocumentList(InternetFileBuilder& b, dao::Recordset& rows);
std::string WriteCategoryDownloadList(InternetFileBuilder& b, dao::Recordset& rows);
std::string WriteItemDocumentList(InternetFileBuilder& b, dao::Recordset& rows);
std::string WriteItemDownloadList(InternetFileBuilder& b, dao::Recordset& rows);

}  // namespace orv::publishing
