#pragma once

// Download files: files of any kind copied once into the catalogue's
// DownLoad directory, recorded once in tblDownloadFiles (FileNo from the
// "RangeDownloadNumber" counter) and linked to the catalogue
// (tblManuDownloads), to categories (tblRangeDownloads) and to items
// (tblProductDownloads).
//
// Invariants:
//  (1) A file and its tblDownloadFiles row stay while any link of its FileNo
//      remains; they go together with the last link.
//  (2) FileName is the path relative to DownLoad ("sub\f.zip"), at most 255
//      characters; Description starts equal to it.
//  (3) A copy keeps the source's modification time, so adding the same file
//      again is recognised by its time and size.

#include <cstdint>
#include <optional>
#include <string>

#include "authoring/attachments/attachments.h"
#include "platform/dao/database.h"

namespace orv::attachments {

// The controls of a window that lists download files: cmbDownLoadList,
// txtDownLoadDescription and its two buttons, the delete buttons, and (by
// level) the main window's top category box or the item editor's item list.
class DownloadHost : public virtual AttachmentHost {
public:

    // ---- cmbDownLoadList
    virtual void clearDownloads() = 0;
    virtual void addDownload(const std::string& text, std::int32_t fileNo) = 0;
    virtual int downloadCount() const = 0;
    virtual std::string downloadText(int index) const = 0;
    virtual std::int32_t downloadFileNo(int index) const = 0;
    // The selected entry, -1 when none.
    virtual int downloadIndex() const = 0;
    // Selects an entry and raises the list's click, as the author's pick does
    // (the hosts show the description through ShowDownloadDescription).
    virtual void selectDownload(int index) = 0;

    // ---- txtDownLoadDescription
    virtual std::string downloadDescription() const = 0;
    virtual void setDownloadDescription(const std::string& text) = 0;
    virtual void setDownloadDescriptionEnabled(bool enabled) = 0;
    // cmdUpdateDownloadDescription and cmdCancelDownloadDescription together.
    virtual void setDescriptionButtonsEnabled(bool enabled) = 0;

    // cmdDeleteDownload; cmdManuDownloadDel where the host has it (catalogue
    // level of the main window).
    virtual void setDeleteDownloadEnabled(bool enabled) = 0;
    virtual void setManuDownloadDeleteEnabled(bool enabled) {}
};

// The dialogs AddDownloadFile asks the author through; the windows answer
// with frmFileRename, frmDownloadPath and frmFileAddOptions.
class DownloadQuestions : public virtual FileQuestions {
public:
    // The directory (DownLoad or a folder below it) to place `fileName` in;
    // nothing: cancelled.
    virtual std::optional<std::string> downloadPath(const std::string& fileName,
                                                    const std::string& downloadDir) = 0;
};

// Asks for a file, copies it into DownLoad when it lies outside, records it
// and links it at the level; refills the list and selects the file. Messages
// go through the Prompter; any failure is shown as "<description> <number>"
// and what was written before it stays. The record and the link are one
// transaction that first looks for the category or item: one that another
// author or program has deleted meanwhile gets nothing (the file copied in
// for it is deleted again) and the refusal in core::OwnerGone's words, after
// the transaction.
void AddDownloadFile(dao::Database& db, DownloadHost& host, AttachLevel level, DownloadQuestions& ask);

// The download files linked to the catalogue, to CurrentRangeID, or to the
// item selected in the host; the first is selected.
void FillCatalogueDownloads(dao::Database& db, DownloadHost& host);
void FillRangeDownloads(dao::Database& db, DownloadHost& host);
void FillProductDownloads(dao::Database& db, DownloadHost& host);

void ShowDownloadDescription(dao::Database& db, DownloadHost& host);
void SaveDownloadDescription(dao::Database& db, DownloadHost& host);

// Removes the selected file's link at the level; with the last link the file
// and its row go too (a file already gone does not keep the row). Refills the
// list; nothing at all when the link is not there.
void DeleteDownloadLink(dao::Database& db, DownloadHost& host, AttachLevel level);

}  // namespace orv::attachments
