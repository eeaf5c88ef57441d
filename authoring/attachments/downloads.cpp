/*
 * Fills, extends and trims the list of download files of the catalogue, a category or an item; the
 * host window supplies the selection and the database the rows. Adding runs in two stages: a loop
 * of dialogs settles the stored name and whether a new row is needed, then one block places the
 * file and writes row and link together. The three levels share the same routines and are told
 * apart by AttachLevel. A finished add or delete ends in refill, which reads the list again from
 * the database, so the window shows what was really stored.
 */
#include "authoring/attachments/downloads.h"

#include "authoring/attachments/detail.h"
#include "authoring/base/ownergone.h"

#include <vector>

#include "authoring/base/textchecks.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/goneowner.h"
#include "authoring/core/errorinfo.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::attachments {

namespace {

using detail::MaxStoredName;
using detail::nameNeedsRename;
using detail::tell;

// Serves the three levels. With no linked files nothing is selected, the description stays empty,
// and the delete button and description box are disabled.
void fillDownloads(dao::Database& db, DownloadHost& host, AttachLevel level, std::int32_t owner)
{
    host.clearDownloads();
    host.setDownloadDescription("");
    bool any = false;
    for (const auto& [name, fileNo] : detail::linkedRecords(db, detail::DownloadLinks, level, owner)) {
        host.addDownload(name, fileNo);
        any = true;
    }
    // Selecting raises the host's click, which shows the entry's description, so it has to follow
    // both the filling of the list and the clearing of the description.
    if (any)
        host.selectDownload(0);
    host.setDeleteDownloadEnabled(any);
    if (level == AttachLevel::Catalogue)
        host.setManuDownloadDeleteEnabled(any);
    host.setDownloadDescriptionEnabled(any);
    // Last: writing the description enables the two buttons in the hosts.
    host.setDescriptionButtonsEnabled(false);
}

// Goes through the public fill routines, so the owner is looked up afresh for the level.
void refill(dao::Database& db, DownloadHost& host, AttachLevel level)
{
    switch (level) {
    case AttachLevel::Catalogue: FillCatalogueDownloads(db, host); break;
    case AttachLevel::Category: FillRangeDownloads(db, host); break;
    case AttachLevel::Item: FillProductDownloads(db, host); break;
    }
}

// The loop works out relative, fileNo and newRecord; the block after it writes. A return before
// that block leaves the database without a new link. Exceptions pass through to AddDownloadFile,
// which shows them.
void addDownloadFile(dao::Database& db, DownloadHost& host, AttachLevel level, DownloadQuestions& ask)
{
    if (level == AttachLevel::Category && host.topCategoryText().empty()) {
        tell("Select A category before attaching files");
        return;
    }

    ui::FileRequest request;
    request.filter = "All FILES (*.*)| *.*";
    const auto chosen = ui::prompter().file(request);
    if (!chosen || chosen->fullPath.empty())
        return;
    const std::string source = chosen->fullPath;

    std::string working = paths::fileName(source);
    const std::string extension = text::toUpper(core::GetExtension(working));
    // Only a message: the adding goes on after it. The extension was put in capitals first, so
    // page.Html is caught too.
    if (extension == "HTML" || extension == "HTM")
        tell("HTML documents and any linked files should be placed in the \\documents sub-directory\r\n"
             "and attached as documents.",
             ui::Icon::Critical, "Add download");

    const std::string dir = downloadDirectory();
    std::int32_t fileNo = 0;
    std::string relative;
    bool newRecord = false;
    // Each round checks one candidate name. The loop is left with newRecord true when no row has
    // the name, or with fileNo set when the existing row is to be linked. An outcome that is
    // neither Stop nor Keep starts again at the top, so the name, folder and length checks are
    // repeated.
    for (;;) {
        if (nameNeedsRename(working)) {
            auto renamed = ask.renameFile(working);
            if (!renamed)
                return;
            working = *renamed;
            // The dialog refuses names that are not one component; a name
            // that still is not one is not copied.
            if (!paths::isSafeComponent(working))
                detail::refuseName();
        }

        paths::createDirectories(dir);

        // A source already under the download directory keeps its place: its relative path becomes
        // the stored name, and no folder is asked for.
        const auto inside = relativeInside(dir, source);
        if (inside) {
            relative = *inside;
        } else {
            auto selected = ask.downloadPath(working, dir);
            if (!selected)
                return;
            // The dialog offers DownLoad and the folders below it only.
            auto placed = relativeInside(dir, *selected + "\\" + working);
            // relativeInside gives nothing for a path outside dir. The next statement reads placed
            // without a check, so this relies on refuseName not returning.
            if (!placed)
                detail::refuseName();
            relative = *placed;
        }

        // The folder counts too: sub\f.zip is 9 characters of the 255.
        if (relative.size() > MaxStoredName) {
            tell("The download path path and filename :-\r\n" + relative + "\r\nis too long for database",
                 ui::Icon::Critical, "Add Download");
            return;
        }

        const std::string target = storedFilePath(dir, relative);
        const bool sameFile = inside.has_value();

        auto files = db.openRecordset("SELECT * FROM tblDownloadFiles WHERE FileName = ?", {dao::Value(relative)},
                                      dao::RecordsetType::Snapshot);
        if (files.eof()) {
            newRecord = true;
            break;
        }

        fileNo = files.field("FileNo").toInt();
        // The row found describes the chosen file itself, so there is nothing to compare or
        // replace; its fileNo is linked as it is.
        if (sameFile)
            break;
        const auto outcome = detail::settleRecordedFile(source, target, relative, ask, working);
        if (outcome == detail::RecordedFile::Stop)
            return;
        if (outcome == detail::RecordedFile::Keep)
            break;
    }

    // The owner's row, the record and the link in one transaction: an owner
    // another author deleted gets nothing (OwnerGone, rolled back), and the
    // file copied in for it is deleted again, as it is when the write fails.
    // The copy comes before the row, so no row is left without its file.
    {
        const std::int32_t owner = detail::linkOwner(host, level);
        // Copies only for a new record whose source lies outside the directory. It is declared
        // before the transaction and so destroyed after it: when something throws, the rows are
        // rolled back first and the copied file is removed then.
        detail::PlacedFile placed(newRecord && !relativeInside(dir, source) ? detail::PlacedFile::Step::Copy
                                                                              : detail::PlacedFile::Step::None,
                                  source, storedFilePath(dir, relative));
        dao::Transaction write(db);
        detail::requireOwner(db, level, owner);
        if (newRecord) {
            // The loop's recordset was a snapshot for looking up; this one takes the new row.
            auto files =
                db.openRecordset("SELECT * FROM tblDownloadFiles WHERE FileName = ?", {dao::Value(relative)});
            // The link below needs fileNo, so the number is taken and the row written before
            // addLink.
            fileNo = schema::Params(db).take(schema::params::RangeDownloadNumber);
            files.addNew();
            files.setField("FileNo", fileNo);
            files.setField("FileName", relative);
            files.setField("Description", relative);
            files.update();
        }
        detail::addLink(db, detail::DownloadLinks, level, owner, fileNo);
        write.commit();
        // Comes after the commit, so that an exception from the commit itself still undoes the
        // copy.
        placed.kept();
    }

    refill(db, host, level);
    // refill has selected the first entry. The added file is found by its text; without a match
    // the first entry stays selected.
    for (int i = 0; i < host.downloadCount(); ++i) {
        if (host.downloadText(i) == relative) {
            host.selectDownload(i);
            break;
        }
    }
}

}  // namespace

// By the time a handler runs, unwinding has ended the transaction, so a message box waiting for
// the author does not hold it open.
void AddDownloadFile(dao::Database& db, DownloadHost& host, AttachLevel level, DownloadQuestions& ask)
{
    try {
        addDownloadFile(db, host, level, ask);
    } catch (const core::OwnerGone& gone) {
        tell(gone.refusal("download", "window"));
        categories::TellCategoryGone(gone);
    } catch (const std::exception& e) {
        tell(core::errorInfoOf(e).descriptionFirst());
    }
}

void FillCatalogueDownloads(dao::Database& db, DownloadHost& host)
{
    fillDownloads(db, host, AttachLevel::Catalogue, 0);
}

// Reads CurrentRangeID at each call, so the list follows the category that is current now.
void FillRangeDownloads(dao::Database& db, DownloadHost& host)
{
    fillDownloads(db, host, AttachLevel::Category, categories::CurrentRange().CurrentRangeID);
}

void FillProductDownloads(dao::Database& db, DownloadHost& host)
{
    fillDownloads(db, host, AttachLevel::Item, host.selectedProductId());
}

// Without a selection, or when the row is gone, the text stays as it was and only the buttons are
// disabled. A null Description is shown as empty text.
void ShowDownloadDescription(dao::Database& db, DownloadHost& host)
{
    const int index = host.downloadIndex();
    if (index >= 0) {
        auto rs = db.openRecordset("SELECT Description FROM tblDownloadFiles WHERE FileNo = ?",
                                   {dao::Value(host.downloadFileNo(index))}, dao::RecordsetType::Snapshot);
        if (!rs.eof()) {
            const auto d = rs.field("Description");
            host.setDownloadDescription(d.isNull() ? std::string() : d.toText());
        }
    }
    host.setDescriptionButtonsEnabled(false);
}

// Edits the one row that all links of the file share, so the new text applies at each level where
// the file is linked. Nothing happens without a selection or when the row is gone.
void SaveDownloadDescription(dao::Database& db, DownloadHost& host)
{
    const int index = host.downloadIndex();
    if (index < 0)
        return;
    auto rs = db.openRecordset("SELECT * FROM tblDownloadFiles WHERE FileNo = ?",
                               {dao::Value(host.downloadFileNo(index))});
    if (rs.eof())
        return;
    rs.edit();
    rs.setField("Description", host.downloadDescription());
    rs.update();
}

void DeleteDownloadLink(dao::Database& db, DownloadHost& host, AttachLevel level)
{
    const int index = host.downloadIndex();
    if (index < 0)
        return;
    const std::int32_t fileNo = host.downloadFileNo(index);
    auto link = detail::openLink(db, detail::DownloadLinks, level, detail::linkOwner(host, level), fileNo);
    if (link.eof())
        return;
    link.deleteRecord();
    link.close();

    // The selected link is already deleted, so a hit means another owner still uses the file.
    // Example: file 12 is linked to the catalogue and to an item; removing the catalogue link
    // still finds 12 in tblProductDownloads, and file and row stay.
    bool linked = false;
    for (const char* table : {"tblRangeDownloads", "tblProductDownloads", "tblManuDownloads"}) {
        auto rs = db.openRecordset(std::string("SELECT FileNo FROM ") + table + " WHERE FileNo = ?",
                                   {dao::Value(fileNo)}, dao::RecordsetType::Snapshot);
        if (!rs.eof()) {
            linked = true;
            break;
        }
    }
    if (!linked) {
        auto file = db.openRecordset("SELECT * FROM tblDownloadFiles WHERE FileNo = ?", {dao::Value(fileNo)});
        if (!file.eof()) {
            const auto name = file.field("FileName");
            // A failure to delete the file must not keep the row below from going.
            try {
                // A stored name that leaves DownLoad deletes no file; the row
                // goes all the same, as it does for a file already gone.
                const std::string path = storedFilePath(downloadDirectory(), name.isNull() ? "" : name.toText());
                if (paths::isFile(path))
                    paths::deleteFile(path);
            } catch (const std::exception&) {
            }
            // Swallowed as well, so that refill still runs and the list drops the removed link.
            try {
                file.deleteRecord();
            } catch (const std::exception&) {
            }
        }
    }
    refill(db, host, level);
}

}  // namespace orv::attachments
