/*
 * Writes the document and download list pages, driven by one table whose rows tie a list to its
 * folder, page name, record form and query. OpenAttachmentList runs the query and
 * WriteAttachmentList turns the rows into a page; each looks the list up for itself, so both calls
 * must name the same one. Page numbers come from counters in the shared InternetFileBuilder, which
 * makes them depend on the order of the writes.
 */
#include "authoring/publishing/attachmentlists.h"

#include <string_view>

#include "authoring/base/fieldvalues.h"
#include "platform/text/collate.h"

namespace orv::publishing {

namespace {

struct Member {
    AttachmentList list;
    std::string_view folder;         // empty for the catalogue's pages
    std::string_view fixedName;      // the catalogue's pages
    char letter;                     // numbered pages: D documents, L downloads
    // Null marks a catalogue page, and three things follow from it: the query gets no owner id,
    // the page keeps its fixed name, and the writer returns an empty string.
    std::int32_t InternetFileBuilder::*counter;
    bool downloads;
    std::string_view select;         // "?" is the owner's id
};

// A query must hold one "?" where the row has a counter and none where it has not, because the
// counter decides whether an id is bound.
constexpr Member Members[] = {
    {AttachmentList::CatalogueDocuments, "", recordset::tree::DocsManu, 0, nullptr, false,
     "SELECT * FROM tblManuDocs INNER JOIN tblDocument ON tblManuDocs.DocID = tblDocument.DocID"},
    {AttachmentList::CatalogueDownloads, "", recordset::tree::DownManu, 0, nullptr, true,
     "SELECT * FROM tblDownloadFiles INNER JOIN tblManuDownloads ON tblDownloadFiles.FileNo = tblManuDownloads.FileNo"},
    {AttachmentList::CategoryDocuments, recordset::tree::Rangedocs, "", 'D', &InternetFileBuilder::CategoryDocListNumber,
     false, "SELECT * FROM tblRangeDocs INNER JOIN tblDocument ON tblRangeDocs.DocID = tblDocument.DocID WHERE RangeID = ?"},
    {AttachmentList::CategoryDownloads, recordset::tree::Rangedocs, "", 'L',
     &InternetFileBuilder::CategoryDownloadListNumber, true,
     "SELECT * FROM tblDownloadFiles INNER JOIN tblRangeDownloads ON tblDownloadFiles.FileNo = tblRangeDownloads.FileNo "
     "WHERE tblRangeDownloads.RangeID = ?"},
    {AttachmentList::ItemDocuments, recordset::tree::Proddocs, "", 'D', &InternetFileBuilder::ItemDocListNumber, false,
     "SELECT * FROM tblDocument INNER JOIN tblDocumentREF ON tblDocument.DocID = tblDocumentRef.DocID "
     "WHERE ProductID = ?"},
    {AttachmentList::ItemDownloads, recordset::tree::Proddocs, "", 'L', &InternetFileBuilder::ItemDownloadListNumber,
     true,
     "SELECT * FROM tblDownloadFiles INNER JOIN tblProductDownloads ON tblDownloadFiles.FileNo = "
     "tblProductDownloads.FileNo WHERE tblProductDownloads.ProductID = ?"},
};

// A new AttachmentList value needs a row in Members; without one it would be handled as the first
// row, the catalogue's documents.
const Member& memberOf(AttachmentList list)
{
    for (const Member& m : Members)
        if (m.list == list)
            return m;
    return Members[0];
}

std::string record(const Member& m, const dao::Recordset& row)
{
    if (!m.downloads)
        // A document's name must be there: a Null fails.
        return recordset::webPath(text::toLower(row.field("FileName").toText()));
    // The fields are joined before the case and the separators are changed, so the description is
    // altered too: "Desks A\B" becomes "desks a/b".
    return recordset::webPath(text::toLower(recordset::joinFields(
        {recordset::quotedText(core::textOf(row, "FileName")), recordset::quotedText(core::textOf(row, "Description"))})));
}

}  // namespace

dao::Recordset OpenAttachmentList(InternetFileBuilder& b, AttachmentList list, std::int32_t ownerId)
{
    const Member& m = memberOf(list);
    std::vector<dao::Value> params;
    if (m.counter)
        params.emplace_back(ownerId);
    // A DAO snapshot is a fixed set of rows, so later edits to the tables do not show in it.
    return b.BuildDb.openRecordset(m.select, params, dao::RecordsetType::Snapshot);
}

std::string WriteAttachmentList(InternetFileBuilder& b, AttachmentList list, dao::Recordset& rows)
{
    const Member& m = memberOf(list);
    try {
        std::string base(m.fixedName);
        // The number is taken before the page is opened, since the path is built from it.
        if (m.counter)
            base = recordset::baseName(m.letter, takeNumber(b.*m.counter));
        const std::string page = recordset::pagePath(m.folder, base);
        PageFile file(b, page);
        recordset::WriteRecordsetHeader(file.page(), pageCount(static_cast<std::size_t>(rows.recordCount()), page), "");
        // Moving to the first row makes the caller's position irrelevant; the count is tested
        // first because DAO has no first row to move to in an empty recordset.
        if (rows.recordCount() > 0)
            for (rows.moveFirst(); !rows.eof(); rows.moveNext())
                file.page().line(record(m, rows));
        recordset::WriteRecordsetEnd(file.page());
        // Closed inside the try, so that an error thrown while closing also reaches failBuild.
        file.close();
        return m.counter ? base : std::string();
    } catch (const std::exception& e) {
        failBuild(b, e);
        return {};
    }
}

// The result is dropped: for a fixed-name page it is empty on success and on failure alike.
void WriteCatalogueDocumentList(InternetFileBuilder& b, dao::Recordset& rows)
{
    WriteAttachmentList(b, AttachmentList::CatalogueDocuments, rows);
}

void WriteCatalogueDownloadList(InternetFileBuilder& b, dao::Recordset& rows)
{
    WriteAttachmentList(b, AttachmentList::CatalogueDownloads, rows);
}

std::string WriteCategoryDocumentList(InternetFileBuilder& b, dao::Recordset& rows)
{
    return WriteAttachmentList(b, AttachmentList::CategoryDocuments, rows);
}

std::string WriteCategoryDownloadList(InternetFileBuilder& b, dao::Recordset& rows)
{
    return WriteAttachmentList(b, AttachmentList::CategoryDownloads, rows);
}

// Item documents and downloads share a folder but count separately, so D1 and L1 can stand side by
// side, kept apart by the letter.
std::string WriteItemDocumentList(InternetFileBuilder& b, dao::Recordset& rows)
{
    return WriteAttachmentList(b, AttachmentList::ItemDocuments, rows);
}

std::string WriteItemDownloadList(InternetFileBuilder& b, dao::Recordset& rows)
{
    return WriteAttachmentList(b, AttachmentList::ItemDownloads, rows);
}

}  // namespace orv::publishing
