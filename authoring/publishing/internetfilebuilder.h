#pragma once

// Publishing Recordset writers: the list pages that ovmaker writes under a
// catalogue's Searches folder for the viewer (format: shared/recordset). The
// build state below is shared by every writer of one build; the build driver
// sets it with startBuild and then calls the writers one after another.
//
// Invariants:
//  (1) A writer writes its file whole and closes it before it returns (the
//      memo writer keeps its current memo file only for the length of one
//      call). A page of the same name is replaced.
//  (2) On failure a writer puts the failure's description on the status line
//      with the background FailureColour, sets BuildFailed and returns an
//      empty result; the file it was writing stays as far as it was written.
//      Callers test BuildFailed after every call and stop, so nothing is
//      written after the first failure.
//  (3) Every file lies under PublicationDir (Contacts.htm excepted, which
//      lies in CatalogueRoot). Writers never work out the folder themselves.
//  (4) File numbers, RangeIDs and memo positions are 32-bit; the count of a
//      list page is 16-bit, and a longer list fails with a description that
//      names the page.
//  (5) Every value reaches the database as a bound parameter.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "authoring/core/storedpaths.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "shared/publishrecord/publishrecord.h"
#include "shared/recordset/recordset.h"

namespace orv::publishing {

// The background colour (&HBBGGRR) a failure gives the status line: red.
inline constexpr std::int32_t FailureColour = 255;

// The status line where a build shows its progress and its failure: the main
// window's Text1.
class StatusBox {
public:
    virtual ~StatusBox() = default;
    virtual void setText(std::string_view utf8) = 0;
    virtual void setBackColour(std::int32_t bgr) = 0;
    // Shows the text at once, while the build goes on.
    virtual void refresh() {}
};

// A status line that only keeps what it was given (tests, builds without a
// window).
class StatusLine final : public StatusBox {
public:
    void setText(std::string_view utf8) override { text = std::string(utf8); }
    void setBackColour(std::int32_t bgr) override { backColour = bgr; }

    std::string text;
    std::optional<std::int32_t> backColour;  // nothing until set
};

// A failure the writers find themselves (a list too long for its page, a
// folder outside the catalogue); shown by its text.
class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reused pages by key: the first file written for a key serves every later
// equal key of the build.
class ListCache {
public:
    // The file written for the key, nothing when there is none yet.
    const std::string* find(const std::string& key) const;
    // Records the file of a key; a key already recorded keeps its first file.
    void add(const std::string& key, const std::string& fileName);
    void clear() { byKey_.clear(); }
    std::size_t size() const { return byKey_.size(); }

private:
    std::unordered_map<std::string, std::string> byKey_;
};

// Where one item's note lies (WriteMemoFiles).
struct MemoEntry {
    std::int32_t ProductID = 0;
    std::int32_t MemoID = 0;
    std::int32_t StartPos = 0;   // byte offset of the note's first character
    std::int32_t EndPos = 0;     // StartPos plus the note's length in bytes
    std::string MemoFileName;    // "M" and the number
};

// The state of one Publishing Recordset build.
class InternetFileBuilder {
public:
    // The start of a build: the database it reads, the status line, the
    // catalogue root of the current catalogue (CatDrive:\CatDir), the
    // publication folder CatalogueRoot + SearchesDir, the counters (category
    // pages 0, every other kind 1) and empty caches; BuildFailed false.
    void startBuild(dao::Database db, StatusBox& status, std::int32_t pubSetId);
    // Takes CatalogueRoot and the stored-path roots from the current
    // catalogue (startBuild and BuildContactsRecordset call it).
    void takeCatalogueRoot();

    // Lets go of what the writers keep per build (the caches below, the
    // reused pages, the memo entries, the folders' listings): called once
    // the writers are done, so that what follows (the folder's record) has
    // their memory rather than more.
    void dropCaches();

    // PublicationDir + "\" + a relative path.
    std::string publicationPath(std::string_view relative) const;

    // Staging: while a build writes into a folder of its own, which it swaps
    // in whole only at the end (the Publishing Recordset build), its pages
    // are written there plainly, without a temporary name and a sync each,
    // and reach the disk all together (syncStagedFiles) before the swap. A
    // page of a build that is not staged replaces its file durably on its
    // own. `folder` is the staging folder, the current PublicationDir; it
    // and its sub-folders exist, with the spelling the pages' paths give.
    // The folder and each sub-folder are opened once and every page is
    // written relative to them (paths::OpenFolder): no link is followed
    // below the folder, and a link at a page's or a folder's name fails the
    // write. Each page's digest is taken from its bytes as it is written,
    // for the folder's record. Throws paths::PathError.
    void stageInto(const std::string& folder);
    void endStaging();
    bool staging() const { return staged_ != nullptr; }
    // Writes a page (or copies a file carried over, copyStaged) below the
    // staging folder, `relative` to it. A page's digest is kept for the
    // record; a file copied is read by the record. Throws paths::PathError.
    void writeStaged(std::string_view relative, std::string_view bytes);
    void copyStaged(const std::string& windowsSource, std::string_view relative);
    // Throws paths::PathError naming a folder of the staging folder that was
    // moved, removed or replaced (by a link, by another folder) since the
    // build opened it: the pages written into it are not the ones the
    // name would now show.
    void checkStagedFolders() const;
    // Flushes every file written so far to the disk (the whole file system
    // of the staging folder in one call). Throws paths::PathError.
    void syncStagedFiles() const;
    // The files written while staging with their digests, for the staging
    // folder's record; the builder keeps none after.
    publishrecord::WrittenFiles takeStagedFiles() { return std::move(stagedFiles_); }
    // The memo entry of an item of the last WriteMemoFiles, nothing when the
    // item has no note.
    const MemoEntry* findMemo(std::int32_t productId) const;

    dao::Database BuildDb;
    StatusBox* Status = nullptr;  // the build's StatusBox
    bool BuildFailed = false;
    std::string CatalogueRoot;
    std::string SearchesDir;
    // Where the pages go: CatalogueRoot + SearchesDir unless the driver
    // points it at another folder (one it swaps in at the end).
    std::string PublicationDir;
    core::StoredPathRoots Roots;

    std::int32_t CategoryPageNumber = 0;  // 0: Ranges\TopRanges.htm, then R<n>
    std::int32_t ItemListNumber = 1;
    std::int32_t ItemDocListNumber = 1;
    std::int32_t ItemDownloadListNumber = 1;
    std::int32_t CategoryDocListNumber = 1;
    std::int32_t CategoryDownloadListNumber = 1;
    std::int32_t ComponentListNumber = 1;
    std::int32_t MaterialListNumber = 1;
    std::int32_t MemoFileNumber = 1;

    ListCache ComponentListCache;
    ListCache MaterialListCache;
    std::vector<MemoEntry> MemoCache;

    // True when `folder` holds a file named `name` (letter case aside), as
    // paths::isFile would say. Each folder is listed once per build: the
    // list pages ask for every item's pictures in several types, which
    // would otherwise cost probes of the disk per item. The pictures do not
    // change while a build runs.
    bool hasFile(const std::string& folder, std::string_view name) const;

    // The rows of tblOptions and tblComponentRange that the component lists
    // read, read once per build and kept by key: a query per item would scan
    // tblOptions, which has no index on ProductID, once for every item. The
    // rows come in table order; a Null is an empty optional.
    struct OptionRow {
        std::optional<std::int32_t> ComponentID;
        std::optional<std::int32_t> ChoiceID;
        std::optional<std::int32_t> RangeID;
    };
    struct ComponentRangeRow {
        std::int32_t ComponentID = 0;
        std::optional<std::int32_t> RangeID;
        std::string Description;
    };
    const std::vector<OptionRow>& optionsOf(std::int32_t productId);
    // The MemoId of an item's first tblXmemo row (table order), nothing
    // when it has none; read once per build for the same reason (tblXmemo
    // has no index).
    std::optional<std::int32_t> memoIdOf(std::int32_t productId);
    // The MatOptions of a material item's first tblMatKind row (table
    // order), nothing when it has none; read once per build (no index).
    std::optional<dao::Value> matOptionsOf(std::int32_t productId);
    // Whether an item has any tblDocumentRef (documents) or
    // tblProductDownloads (downloads) row: read once per build, so that an
    // item's list query runs only when there is something to list.
    bool hasDocumentRows(std::int32_t productId);
    bool hasDownloadRows(std::int32_t productId);
    const std::vector<ComponentRangeRow>& componentRangesOf(std::int32_t componentId);

private:
    std::optional<std::unordered_map<std::int32_t, std::vector<OptionRow>>> options_;
    std::optional<std::unordered_map<std::int32_t, std::int32_t>> memoIds_;
    std::optional<std::unordered_map<std::int32_t, dao::Value>> matOptions_;
    std::optional<std::unordered_set<std::int32_t>> withDocuments_;
    std::optional<std::unordered_set<std::int32_t>> withDownloads_;
    std::optional<std::unordered_map<std::int32_t, std::vector<ComponentRangeRow>>> componentRanges_;
    mutable std::unordered_map<std::string, std::vector<std::string>> folderFiles_;  // upper case, sorted
    std::unique_ptr<paths::OpenFolder> staged_;
    publishrecord::WrittenFiles stagedFiles_;
};

// ---- The failure rule ----------------------------------------------------

// The description shown for a failure.
std::string failureText(const std::exception& error);
// Invariant (2): the description on the build's status line, red, and
// BuildFailed set.
void failBuild(InternetFileBuilder& b, const std::exception& error);

// ---- Shared routines -----------------------------------------------------

// A number counter's value, which it then passes (a counter that cannot grow
// any more fails).
std::int32_t takeNumber(std::int32_t& counter);
// A list's record count as its page states it; a list longer than a page
// holds fails with a description naming the page (relative path).
std::int16_t pageCount(std::size_t records, std::string_view page);

// The colour of a tblColour row as six upper-case hex digits, red, green,
// blue ("0A00FF"); a value above 255 gives more than two digits.
std::string ColourToHex(std::int32_t red, std::int32_t green, std::int32_t blue);
std::string ColourToHex(const dao::Recordset& colourRow);

// A category's folder relative to the catalogue root, with "/" separators, its
// case unchanged: "#\Lamps\Desk" gives "Lamps/Desk". Throws (dao::Error 3021
// for a category without a location row, BuildError for a folder that does
// not lie below the catalogue root); the caller's handler reports it.
std::string GetLocationWebPath(InternetFileBuilder& b, std::int32_t rangeId);
// The same for a stored path.
std::string locationWebPath(const InternetFileBuilder& b, std::string storedPath);
// A stored path's folder relative to the catalogue root, its "\" separators
// and its case unchanged ("#\Maps\Oak" gives "Maps\Oak"). Throws BuildError
// for a folder that does not lie below the catalogue root.
std::string locationRelativePath(const InternetFileBuilder& b, std::string storedPath);

// One file being written: lines go to page(), close() writes them,
// replacing a file of that name; a file that already holds those bytes is
// left as it is, its date unchanged (a staged page takes its date when the
// build's folder is swapped in, SwapInBuiltFolder). A file not closed (a failure) is written as
// far as it got when the object goes.
class PageFile {
public:
    explicit PageFile(std::string path) : path_(std::move(path)) {}
    // A page below the build's PublicationDir: written plainly while the
    // build stages (see InternetFileBuilder::stageInto), else replaced
    // durably.
    PageFile(InternetFileBuilder& b, std::string_view relative)
        : path_(b.publicationPath(relative)), relative_(relative), staging_(b.staging() ? &b : nullptr) {}
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    recordset::PageWriter& page() { return page_; }
    void close();

private:
    void write();
    std::string path_;
    std::string relative_;                     // below the staging folder, while staging
    InternetFileBuilder* staging_ = nullptr;  // the build that stages it, else none
    recordset::PageWriter page_;
    bool closed_ = false;
};

}  // namespace orv::publishing
