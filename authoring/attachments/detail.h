#pragma once

// Pieces the download and document routines share (not for other modules).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "authoring/attachments/attachments.h"
#include "platform/dao/database.h"
#include "platform/ui/prompter.h"

namespace orv::attachments::detail {

// Names copied in from outside are at most this long (the rename dialogs
// enforce it); stored names at most MaxStoredName.
inline constexpr std::size_t MaxCopiedName = 50;
inline constexpr std::size_t MaxStoredName = 255;

// Fails the operation for a name that is not one safe name or leaves its
// folder (paths::PathError UnsafeName, shown as "Bad file name or number").
[[noreturn]] void refuseName();

// An OK box through the Prompter.
void tell(std::string text, ui::Icon icon = ui::Icon::None, std::string title = {});

// True when a file title must go through the rename dialog: characters
// outside IsValidFileName's set, over 50 characters, or not one component.
bool nameNeedsRename(const std::string& name);

// The stored file and the chosen one compared as the add routines compare
// them: time to the whole second and size in bytes; `clash` is filled for
// the file options dialog when they differ.
bool sameTimeAndSize(const std::string& stored, const std::string& chosen, const std::string& storedName,
                     FileClash& clash);

// A chosen file whose stored name is already recorded, its stored file at
// `target`: a missing stored file is replaced by a copy; equal time and size
// keep it; otherwise the author chooses in the file options dialog (replace
// copies over it). Rename hands back the name typed there.
enum class RecordedFile { Keep, Rename, Stop };
RecordedFile settleRecordedFile(const std::string& source, const std::string& target, const std::string& storedName,
                                FileQuestions& ask, std::string& newName);

}  // namespace orv::attachments::detail

namespace orv::attachments::detail {

// The records of one attachment kind and their three link tables.
struct LinkTables {
    const char* records;     // tblDownloadFiles, tblDocument
    const char* key;         // FileNo, DocID
    const char* levels[3];   // the catalogue's, a category's, an item's link table
};
inline constexpr LinkTables DownloadLinks{"tblDownloadFiles", "FileNo",
                                          {"tblManuDownloads", "tblRangeDownloads", "tblProductDownloads"}};
inline constexpr LinkTables DocumentLinks{"tblDocument", "DocID", {"tblManuDocs", "tblRangeDocs", "tblDocumentRef"}};

// The owner of a new or removed link: the current category at level 2, the
// host's selected item at level 3 (nothing at level 1).
std::int32_t linkOwner(const AttachmentHost& host, AttachLevel level);

// Throws core::OwnerGone when the owner of a category's or an item's link
// (as linkOwner gives it) has no row any more; to be called inside the
// transaction that writes the link. Nothing at the catalogue's level.
void requireOwner(dao::Database& db, AttachLevel level, std::int32_t owner);

// A file put in place for a record (copied in, or renamed inside its
// folder) before the write that records it: a copy of a large file is not
// made inside the write transaction, which other authors' writes would wait
// on. Unless
// kept(), the destructor takes it away again: a copy that made a new file is
// deleted, a rename is turned back. A file the copy replaced stays replaced.
class PlacedFile {
public:
    enum class Step { None, Copy, Rename };
    PlacedFile(Step step, std::string source, std::string target);
    ~PlacedFile();
    PlacedFile(const PlacedFile&) = delete;
    PlacedFile& operator=(const PlacedFile&) = delete;
    void kept() { undo_ = Step::None; }

private:
    Step undo_ = Step::None;
    std::string source_, target_;
};

// The link row of `id` at the level (its owner's), as an updatable recordset.
dao::Recordset openLink(dao::Database& db, const LinkTables& t, AttachLevel level, std::int32_t owner,
                        std::int32_t id);
// Adds the link unless it exists; `setExtra` fills further columns of a new
// row. True when a row was added.
bool addLink(dao::Database& db, const LinkTables& t, AttachLevel level, std::int32_t owner, std::int32_t id,
             const std::function<void(dao::Recordset&)>& setExtra = {});

// The records linked at the level to `owner`, as (FileName, id), in the
// order the database returns them.
std::vector<std::pair<std::string, std::int32_t>> linkedRecords(dao::Database& db, const LinkTables& t,
                                                                AttachLevel level, std::int32_t owner);

}  // namespace orv::attachments::detail
