#pragma once

// Attachments: the download files and documents that an author ties to the
// catalogue as a whole, to a category or to an item. The routines serve the
// main window and the item editor alike; they reach the host's controls
// through small host interfaces and never name either window.
//
// Invariants:
//  (1) A file is copied, replaced or deleted only at a path that stays inside
//      the catalogue's DownLoad (or Documents) directory; a stored name that
//      leaves it fails the operation before any file is touched.
//  (2) Ids come from their tblParams counters only, each step atomic, so two
//      authors never receive the same FileNo, DocID or MemoID.
//  (3) Stored names use "\" between directory names and never begin with a
//      separator.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::attachments {

// Where an attachment is tied: the catalogue, the category current in the
// main window, or the item selected in the item editor.
enum class AttachLevel : std::int16_t { Catalogue = 1, Category = 2, Item = 3 };

// The kind stored with a document link (DocType): 1 an HTML page, 2 any other
// file, 3 a WAV sound. Decided from the extension of the name's last
// component, letter case aside, so "a.b.htm" is a page and a WAV inside a
// folder named "my.docs" is a sound.
enum class DocKind : std::uint8_t { Page = 1, Other = 2, Sound = 3 };
DocKind docKindOf(std::string_view storedName);

// What every host of the attachment lists tells the routines besides its
// lists: the main window's top category box and the item editor's item list.
class AttachmentHost {
public:
    virtual ~AttachmentHost() = default;
    // The text of cmbRange(0): empty while no category is chosen (main
    // window only).
    virtual std::string topCategoryText() const { return {}; }
    // The ProductID of the item selected in lstProductID (item editor only).
    virtual std::int32_t selectedProductId() const { return 0; }
};

// What a file being copied in clashes with: a file of the same stored name
// is recorded but differs in time or size (the file options dialog).
struct FileClash {
    std::string fileName;     // the stored name
    std::string dbDateTime;   // the stored file's
    std::string fileDateTime; // the chosen file's
    std::string dbSize;
    std::string fileSize;
};

// The author's choice in the file options dialog.
struct FileClashChoice {
    enum class Action { ReuseDatabaseVersion = 1, ReplaceDatabaseVersion = 2, AddAsNewName = 3, Cancel = 4 };
    Action action = Action::Cancel;
    std::string newName;  // AddAsNewName: the name to record the file under
};

// The dialogs both add routines ask the author through (frmFileRename and
// frmFileAddOptions in the windows).
class FileQuestions {
public:
    virtual ~FileQuestions() = default;
    // A name to copy the file under instead of `oldName`; nothing: cancelled.
    virtual std::optional<std::string> renameFile(const std::string& oldName) = 0;
    virtual FileClashChoice fileClash(const FileClash& clash) = 0;
};

// The catalogue's download directory ("<catalogue>\DownLoad") and documents
// directory ("<catalogue>\Documents"), as paths valid on this machine.
std::string downloadDirectory();
std::string documentsDirectory();

// The name of `path` relative to `folder` ("sub\f.zip"), when the path lies
// strictly inside the folder: compared by components after "." and ".." are
// applied, letter case aside, and confirmed by paths::liesInside (so a link
// leading out, or a sibling such as "DownLoadX", is outside). Nothing
// otherwise.
std::optional<std::string> relativeInside(std::string_view folder, std::string_view path);

// The full path of a stored relative name below `folder`. Throws
// paths::PathError (UnsafeName) when the name leaves the folder.
std::string storedFilePath(std::string_view folder, std::string_view storedName);

}  // namespace orv::attachments
