#pragma once

// The record a publish leaves of what it wrote: one file, "publish.rec", in
// each folder that one build writes whole (the list pages' "Searches", the
// search database's "FlatFileDb", or a publishing set's "Searches<n>" and
// "FlatFileDb<n>"), written last, once every other file of the folder is
// in place, and renamed into place whole. It lists every file below the
// folder by its path relative to the folder, its size and its BLAKE2b
// digest, and names the publish: an id made afresh for each build, the id
// of the record it replaced ("previous") and, for the search database, the
// id of the list pages' record it was built beside ("lists").
//
//   Orvanta publish record 1
//   id 5b0c...            32 hex digits
//   previous 91fe...      or "-"
//   lists 0d3a...         or "-"
//   made 1766700000000000000   nanoseconds since 1970 (UTC)
//   file 1234 <64 hex digits> Products/P1.htm
//   ...
//   end 57                the count of files
//
// The reader (the viewer) checks each file it reads against the record of
// its folder: a file of another publish, a file changed since, a search
// database built beside other list pages, and a record cut short are
// named with their cause (the texts below); a folder without a record (a
// publish made before records were written) is read as it is.
//
// Invariants:
//  (1) A record is whole or refused: its head and its last line, which
//      counts the file lines before it, are checked, so a record cut short,
//      emptied or overwritten reads as Damaged, never as a shorter list. A
//      byte changed inside a file line leaves that file unlisted or listed
//      with other bytes: the file is refused, as another publish's.
//  (2) Paths are compared without regard to letter case and with either
//      separator: a CD release names every file in lower case.
//  (4) Reading a record costs a read of its head and of its end: a file is
//      looked up by a binary search over its lines, which the writer orders
//      by path, each step reading a window of the record around the line
//      it looks at (a list pages' record of a large catalogue holds
//      thousands of lines). A record of up to 64 KiB is read whole, and its
//      lines counted against its end line.
//  (3) A file's digest is computed from its bytes once per identity (device,
//      inode, size, modification and change time) in a process: a file
//      read again unchanged is not hashed again, one changed in any way
//      is.
//  (5) The writer follows no link: the folder is walked through its open
//      sub-folders (openat, O_NOFOLLOW), and a link anywhere below it
//      refuses the record, as a link the publish would hand its readers.
//  (6) A file its writer hands over (WrittenFiles) takes the digest of the
//      bytes written while it is as written (the identity of invariant 3
//      unchanged); any other file, and one changed since, is read.

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <sys/stat.h>
#include <optional>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace orv::publishrecord {

inline constexpr std::string_view RecordName = "publish.rec";

using Digest = std::array<unsigned char, 32>;

struct Entry {
    std::string path;  // relative to the folder, "/" between names
    std::uint64_t size = 0;
    Digest digest{};
    bool operator==(const Entry&) const = default;
};

struct FolderRecord;
class WrittenFiles;

struct Record {
    std::string id;        // 32 hex digits
    std::string previous;  // the id of the record this one replaced; empty for none
    std::string lists;     // a search database's: the list pages' record id; empty for none
    std::int64_t madeNs = 0;
    // The files of a record made here, in the order of their paths as
    // find() compares them (invariant 2). A record read keeps its lines
    // as read instead (invariant 4): entries() decodes them all.
    std::vector<Entry> files;

    // The entry of a path relative to the folder; nothing when the record
    // does not list it (or its line is damaged).
    std::optional<Entry> find(std::string_view relative) const;
    std::vector<Entry> entries() const;
    std::size_t fileCount() const { return source_ ? entries().size() : files.size(); }

private:
    friend std::optional<Record> Parse(std::string bytes);
    friend FolderRecord ReadFolderRecord(const std::filesystem::path& folder, struct ::stat& opened);
    friend Record WriteFolderRecord(const std::filesystem::path&, const std::filesystem::path&, std::string_view,
                                    WrittenFiles);
    // The "file" lines of a record read: in memory, or in its file, read a
    // window at a time (invariant 4).
    struct Source;
    std::shared_ptr<const Source> source_;
    std::size_t linesSize_ = 0;
    // The bytes [at, at + n) of the lines; false when they cannot be read.
    bool readLines(std::size_t at, std::size_t n, std::string& out) const;
    // The line holding byte `at` of [lo, hi): its start and end (the
    // position of its '\n'); nothing when it cannot be read.
    std::optional<std::pair<std::size_t, std::size_t>> lineAround(std::size_t at, std::size_t lo, std::size_t hi,
                                                                  std::string& line) const;
};

// A fresh publish id: 16 random bytes as 32 hex digits.
std::string NewId();

Digest DigestOf(std::string_view bytes);
// The digest of the open file `fd` (invariant 3); nothing when it cannot
// be read whole.
std::optional<Digest> DigestOfFile(int fd);

std::string Serialise(const Record& record);
// Nothing when the bytes are no whole record (invariant 1).
std::optional<Record> Parse(std::string bytes);

// The files a writer wrote below a record's folder, each with the digest
// of the bytes it wrote, taken as it wrote them (invariant 6), so that the
// record need not read them again. A file is known by its identity alone
// (invariant 3), not by its name: one still as written holds the bytes
// written, under whatever name the folder now gives it.
class WrittenFiles {
public:
    // A file was written with `bytes` as its whole content; `after` is its
    // status right after the write. A file written again keeps its last
    // write.
    void add(std::string_view bytes, const struct ::stat& after);
    std::size_t size() const { return files_.size(); }
    bool empty() const { return files_.empty(); }

private:
    friend Record WriteFolderRecord(const std::filesystem::path&, const std::filesystem::path&, std::string_view,
                                    WrittenFiles);
    struct File {
        std::uint64_t inode = 0, size = 0;
        std::int64_t modifiedNs = 0, changedNs = 0;
        Digest digest{};
    };
    std::uint64_t device_ = 0;  // of the first file; a file on another is read
    std::deque<File> files_;  // in small blocks, never moved as it grows
};

// Records every plain file below `folder` (native path; the record itself
// and temporaries of an earlier record excepted) and writes the record
// there through a temporary name, synced and renamed into place. Files in
// `written` that are still as written take their digests from it; the
// others are read (invariant 6). `previous`
// is the folder whose record this publish replaces (its id is taken when
// it has a whole one); `lists` the id the record names as its list pages'.
// A publish that wrote the same files as the previous one beside the same
// list pages writes the previous record again, byte for byte (same id), so
// that an upload that sends what changed has nothing to send.
// Returns the record's head (id, previous, lists, made); its list of files
// is written, not kept (ReadFolderRecord reads it): a large folder's would
// cost memory that no caller uses.
// Throws std::runtime_error naming the file when a file cannot be read, a
// link stands below the folder (invariant 5) or the record cannot be
// written.
Record WriteFolderRecord(const std::filesystem::path& folder, const std::filesystem::path& previous,
                         std::string_view lists = {}, WrittenFiles written = {});

struct FolderRecord {
    enum class State { None, Whole, Damaged };
    State state = State::None;
    std::string path;  // the record's file (native), when there is one
    Record record;
};
// The record of a folder (native path), found in any letter case.
FolderRecord ReadFolderRecord(const std::filesystem::path& folder);
// The same, with the status of the file it was read from in `opened` (zero
// where none was opened): what a reader keeps the record under.
FolderRecord ReadFolderRecord(const std::filesystem::path& folder, struct ::stat& opened);

// The same as a reader keeps it between reads: read again only when the
// folder's entries or the record's file changed (a status call of each
// per call). Safe to call from any thread.
// `folderNow`, where given, is the folder's status as the caller has just
// taken it (the same as a status call of `folder`), which is then not
// taken again.
std::shared_ptr<const FolderRecord> CachedFolderRecord(const std::filesystem::path& folder,
                                                       const struct ::stat* folderNow = nullptr);

// The head of a folder's record alone (its id, previous, lists and made
// lines), the record found as ReadFolderRecord finds it: Whole when those
// lines are whole (its file lines and end are not read, so a record cut
// short further on may still read as Whole here; it lists no file), Damaged
// when they are not, None without a record. A head read Damaged is a
// record read Damaged. Enough to tell that two folders belong together
// (CompanionFault empty for the heads is empty for the records); a fault
// found by the heads holds only once the whole records say it too.
FolderRecord ReadFolderRecordHead(const std::filesystem::path& folder);
// The same, kept as CachedFolderRecord keeps a record; the whole record
// where that is kept.
std::shared_ptr<const FolderRecord> CachedFolderRecordHead(const std::filesystem::path& folder,
                                                           const struct ::stat* folderNow = nullptr);

// The causes a reader gives after a file's path ("<path>: <cause>").
inline constexpr std::string_view OtherPublish = "of another publish (not the file this catalogue was published with)";
inline constexpr std::string_view NotPublished =
    "of another publish (not among the files this catalogue was published with)";
inline constexpr std::string_view ChangedSince = "changed since the catalogue was published";
inline constexpr std::string_view RecordDamaged =
    "the record of the publish is cut short or damaged (the publish or its copy did not finish)";
inline constexpr std::string_view BuiltBeforeLists =
    "built before the list pages were published again (the publish did not finish)";

// What is wrong with a file of the folder (its path relative to the
// folder, its size, modification time and, once asked for, its digest),
// empty when it is the file the record lists. `digest` is called only when
// the size is the recorded one; a size that differs is told after the
// cause ("(20 bytes where the publish wrote 2400)"). A file that differs and is newer than the
// record was changed since; one that is older is another publish's.
template <class DigestFn>
std::string FileFault(const Record& record, std::string_view relative, std::uint64_t size, std::int64_t modifiedNs,
                      DigestFn digest)
{
    const std::optional<Entry> entry = record.find(relative);
    if (!entry)
        return std::string(NotPublished);
    if (entry->size == size) {
        const std::optional<Digest> got = digest();
        if (got && *got == entry->digest)
            return {};
    }
    std::string cause(modifiedNs > record.madeNs ? ChangedSince : OtherPublish);
    if (entry->size != size)
        cause += " (" + std::to_string(size) + " bytes where the publish wrote " + std::to_string(entry->size) + ")";
    return cause;
}

// What is wrong with a search database's folder against the list pages'
// (their records as read), as "<search database folder>: <cause>"; empty
// when they belong together or neither has a record. `searchFolder` and
// `listsFolder` are the local paths shown.
std::string CompanionFault(const FolderRecord& search, const FolderRecord& lists, std::string_view searchFolder,
                           std::string_view listsFolder);

}  // namespace orv::publishrecord
