#pragma once

// The incremental upload: sends a file only when it changed since it was
// last sent to the same remote directory or the server's folder lacks it
// (invariant 10), keeps what it sent in the copy history
// tblCopiedFileDates, walks a local folder tree onto the server with a fixed
// skip list, and after a complete run deletes on the server what no longer
// exists locally.
//
// Invariants:
//  (1) A history row is written only for a file that arrived whole or was
//      found unchanged, so the history never claims a file that is not on
//      the server. The run keeps such rows and writes them together, in
//      transactions of at most MaxBatchRows rows, between two files: once
//      the first of them has waited MaxBatchTime or MaxBatchRows wait, and
//      at the end of every file group, failure or cancel. No transaction
//      is open while a command goes to the server (a transfer, a folder
//      change, a look-up) or the window's events run, so another process
//      that writes the catalogue waits at most for one such write. A run
//      killed before its rows are written loses them and sends those files
//      again next time.
//  (2) History keys are server paths in backslash form with one leading
//      backslash and the file name in its local case; look-ups ignore case
//      (the database compares texts without case) and bind the key as a
//      value.
//  (3) Names the upload creates on the server (folders, files) are lower
//      case; paths it is given (the folder picked on the tree) are used as
//      they are.
//  (4) A run touches only the rows of its own CopyDirID and CopySearch;
//      DeleteRemovedFiles is called by a run only when it went to its end,
//      and deletes only files whose keys lie inside the run's remote folder
//      (KeyLiesInFolder); other rows are left as they are.
//  (5) A name the engine makes a folder of is a plain name (ftp::isPlainName):
//      a local folder named otherwise is not entered.
//  (6) The engine reads the history of its directory id once per run (at
//      ResetCopyFlags, or at its first use without one) into memory and
//      decides there; the database sees only real changes. A file sent, or
//      found unchanged with another Search value, has its row written with
//      the file (invariant 1). The flags alone (cleared by the reset, set
//      again for each file found) are settled at the end of the run: by
//      DeleteRemovedFiles, by the next reset, by flush() or when the engine
//      goes. A re-run over an unchanged tree therefore writes nothing; a run
//      killed before it settles leaves the flags as the last settled run
//      left them, which the next run's reset clears anyway.
//  (8) A folder the run had to create (MKD) holds none of the files the
//      copy history remembers for it: every file the run puts there is
//      sent, whatever its history row says.
//  (9) A date decides at the precision the file system gives: the history
//      keeps the sub-second part of a file's time in its day count (to the
//      microsecond; the column stays a Double). A row of an older history,
//      in whole seconds, matches a file of the same second, as it did.
//  (7) An old file the server kept neither under its name nor back there
//      (ftp::TargetLeftAside) is named in the failure's box and gets a
//      history row of its own, never flagged, so that the next complete run
//      deletes it; no such file of a finished run stays on the server.
// (10) A file the history calls unchanged is sent all the same when the
//      server's folder lacks it (with "Check Files On Site", also when its
//      size there differs). With "Check Files On Site" the run lists each
//      folder it visits at most once, at the first such file (a folder it
//      made, or where every file goes anyway, is never listed). Without
//      it, the server's publish records stand for the rest: where every
//      publish record the run's history holds is on the server (at the
//      size of the local record, where that is the one the history sent),
//      the server has kept what it was sent and the history is trusted
//      (one look-up per record, once per run); where one is missing or
//      differs, or the history holds none, the run lists each folder it
//      visits as above, and a record the server holds at another size is
//      sent again. A listing is kept up to date with what the run
//      sends; a folder the server will not list is judged by the history
//      alone (with "Check Files On Site", by one look-up per file), and
//      the run's words say so.
// (11) A folder's publish record ("publish.rec") goes after every other
//      file of the folder and of the folders below it, which it names: a
//      server never holds a record naming files it does not yet have. A
//      run that stops before (a failure, a cancel) leaves the record
//      unsent, the server's old one in place.
//
// The engine knows nothing of windows: the server is a RemoteSite, and the
// window (or a test, or a driver program) is the EngineHost.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/dao/value.h"
#include "platform/ftp/ftpsession.h"
#include "platform/text/collate.h"

namespace orv::upload {

// The cancel request of the runs: set by "Cancel copy after current file",
// cleared when a run starts, tested after each file.
bool& CancelCopy();
// The remote directory id (FileGroup) of the current run; 0 at start.
std::int32_t& CopyDirID();
// The search value of the current run, set by ResetCopyFlags.
std::int32_t& CopySearch();

// The FTP commands the engine uses. FtpSession's failures (ftp::Error) pass
// through; a site adapter may run each call wherever it likes.
class RemoteSite {
public:
    virtual ~RemoteSite() = default;
    virtual void setCurrentDirectory(const std::string& path) = 0;
    virtual void makeDirectory(const std::string& name) = 0;
    virtual std::optional<ftp::Entry> findFile(const std::string& name) = 0;
    // `progress`, when given, is told the bytes sent as the transfer goes,
    // on the thread that runs the transfer.
    virtual void putFile(const std::string& localPath, const std::string& remoteName,
                         const ftp::FtpSession::SendProgress& progress = {}) = 0;
    virtual void deleteFile(const std::string& name) = 0;
    // The entries of the current directory.
    virtual std::vector<ftp::Entry> list() = 0;
    virtual ftp::Response lastResponse() const = 0;
};

// An FtpSession as a RemoteSite, each call made on the calling thread.
class SessionSite : public RemoteSite {
public:
    explicit SessionSite(ftp::FtpSession& session) : session_(session) {}
    void setCurrentDirectory(const std::string& path) override { session_.setCurrentDirectory(path); }
    void makeDirectory(const std::string& name) override { session_.makeDirectory(name); }
    std::optional<ftp::Entry> findFile(const std::string& name) override { return session_.findFile(name); }
    void putFile(const std::string& localPath, const std::string& remoteName,
                 const ftp::FtpSession::SendProgress& progress = {}) override
    {
        session_.putFile(localPath, remoteName, progress);
    }
    void deleteFile(const std::string& name) override { session_.deleteFile(name); }
    std::vector<ftp::Entry> list() override { return session_.list(); }
    ftp::Response lastResponse() const override { return session_.lastResponse(); }

private:
    ftp::FtpSession& session_;
};

// What the engine needs of the upload window.
class EngineHost {
public:
    virtual ~EngineHost() = default;
    // The progress label, repainted at once.
    virtual void progress(const std::string& text) = 0;
    // Lets the message loop run (the cancel button stays live).
    virtual void yield() = 0;
    // "Check Files On Site".
    virtual bool checkFilesOnSite() = 0;
    // The database that holds the copy history of this run (the catalogue's,
    // or the master catalogue's for the master commands).
    virtual dao::Database& historyDb() = 0;
    // The server directory made current last (the window's CurrentInetPath).
    virtual std::string& currentInetPath() = 0;
    // A message box with an OK button.
    virtual void message(const std::string& text) = 0;
    // A file of the run is taken up: the k-th of n (n 0 when the run did
    // not count its files), with its size.
    virtual void fileStarted(int /*k*/, int /*n*/, const std::string& /*file*/, std::int64_t /*size*/) {}
    // Bytes of the file being sent have gone to the server; called on the
    // thread that runs the site's transfer (a worker, for the window).
    virtual void bytesSent(std::int64_t /*sent*/, std::int64_t /*size*/) {}
};

// What a run did with its files, for the words at its end.
struct RunTally {
    int total = 0;  // files the run set out to take up (0: not counted)
    int sent = 0;   // sent whole
    // Not sent: unchanged since they were sent (the copy history), and
    int unchanged = 0;    // in the server's listing of their folder
    int sameSize = 0;     // there at the same size ("Check Files On Site")
    int historyOnly = 0;  // not compared: the server did not list the folder
    int trusted = 0;      // not compared: the server holds the publish records sent
    int failed = 0;       // sent and refused twice
    // Files gone here since they were sent, at the run's end:
    int deleted = 0;      // deleted on the server
    int notDeleted = 0;   // the server refused to delete them
    int goneAlready = 0;  // not in the server's listing of their folder either
    int taken() const { return sent + unchanged + sameSize + historyOnly + trusted + failed; }
    // Counted files the run never reached (it stopped first).
    int notReached() const { return total > taken() ? total - taken() : 0; }
};

// The words for what a run did: "3 files sent", the files deleted on the
// server, the failed and the ones not reached; then the files not sent, each
// kind with why (found on the server, at the same size, or by the history
// alone), and the deletions the server refused; lines joined by CR LF.
std::string TallyText(const RunTally& tally);

// The local file's modification time as the history keeps it: a day count
// from 30 December 1899 in local time, to the microsecond (invariant 9).
double FileDate(const std::string& windowsPath);
// The same time in whole seconds, as older histories keep it.
double WholeSecondFileDate(const std::string& windowsPath);
// True when a history date stands for a local file's date (invariant 9).
bool SameFileDate(double stored, double precise, double wholeSecond);

// The history key of a file sent into `currentInetPath`.
std::string HistoryKey(const std::string& currentInetPath, const std::string& fileName);

// True when the history key (or server path) `key` names an entry strictly
// below the server folder `folder`. Both are read as server paths with "/"
// or "\" as separators, "." and empty components dropped and ".." applied
// as paths::containedPath applies it; a path that climbs above the server's
// root lies nowhere. Letter case is ignored, as the history compares keys.
bool KeyLiesInFolder(const std::string& folder, const std::string& key);

// True for a sub-directory the tree walk never enters.
bool SkippedByTreeWalk(const std::string& name);

// True when a file name ends in ".bak" (any case).
bool IsBackupFile(const std::string& name);

class UploadEngine {
public:
    UploadEngine(RemoteSite& site, EngineHost& host) : site_(site), host_(host) {}
    // Commits the flags of unchanged files still held.
    ~UploadEngine();
    UploadEngine(const UploadEngine&) = delete;
    UploadEngine& operator=(const UploadEngine&) = delete;

    // Makes parent + "/" + lower-case name the current directory, creating
    // the folder when it is missing. False when it can't.
    bool EnterRemoteDirectory(const std::string& parent, const std::string& name);
    // Starts a run: settles the previous run's flags, reads the history of
    // CopyDirID from `db` and clears, for this run, the flags of its rows
    // with Search `search` (all, or those whose key begins with `prefix`);
    // creates the table when it is missing or outdated.
    void ResetCopyFlags(dao::Database& db, const std::string& prefix, std::int32_t search);
    // Sends localDir + file unless unchanged, with one retry; records it.
    // False when both sends failed (reported).
    bool CopyFileIfChanged(const std::string& localDir, const std::string& file);
    // Sends the sub-directories of localDir (not its own files) below
    // remotePath. False when it stopped on a failure; true when it went
    // through or stopped on a cancel request. A folder it cannot enter or
    // make is reported with its server path and the server's reply.
    bool CopyDirectoryTree(const std::string& remotePath, const std::string& localDir);
    // Deletes on the server and in the history what the run did not flag,
    // of the keys inside `runFolder` (the server folder the run sent into).
    void DeleteRemovedFiles(const std::string& runFolder);

    // Sends the files of `localDir` matching `pattern` (".bak" files left
    // out when `skipBackups`) into the current directory; after each file
    // yields and tests the cancel request. False on a failed file or a
    // cancel (CancelCopy tells which).
    bool CopyFileGroup(const std::string& localDir, const std::string& pattern, bool skipBackups);

    // The files CopyFileGroup and CopyDirectoryTree would take up, counted
    // before a run so that it can tell its place (file k of n).
    static int CountFileGroup(const std::string& localDir, const std::string& pattern, bool skipBackups);
    static int CountDirectoryTree(const std::string& localDir);
    // Adds the files a run counted to the tally's total; the tally covers
    // every run of the engine (one engine serves one upload command).
    void CountMore(int files) { tally_.total += files; }
    const RunTally& tally() const { return tally_; }

    // Writes what the run holds and the database lacks: the batch under way
    // and the flags found so far (invariant 6).
    void flush();

private:
    // A history row's stored columns, as read (Values, so a Null stays one).
    struct Fields {
        dao::Value date;
        dao::Value search;
        dao::Value flag;
        bool operator==(const Fields&) const = default;
    };
    struct HistoryRow {
        Fields now;                    // as the run has it
        std::optional<Fields> stored;  // as the database has it; none before the first write
    };

    // A local file as the engine compares it: its native path, size and
    // date (FileDate), from one look-up of the file.
    struct LocalFile {
        std::string native;
        std::uint64_t size = 0;
        double date = 0;         // to the microsecond
        double wholeSecond = 0;  // as older histories have it
    };
    static LocalFile lookUp(const std::string& windowsPath, std::string native);
    // A file to send: its name, its local details and its history key.
    struct ToSend {
        std::string file;
        LocalFile local;
        std::string key;
    };
    bool copyIfChanged(const std::string& file, const LocalFile& local);
    // Decides about a file in the current directory: nothing when it is
    // unchanged (and kept so), else what to send.
    std::optional<ToSend> judge(const std::string& file, const LocalFile& local);
    // Sends a judged file into the current directory and keeps its row;
    // false when both sends failed (reported).
    bool send(const ToSend& file);
    // The files of a group; a publish record among them that must go is
    // sent after the others, or handed to `record` when given, for the
    // caller to send once the folders below are done too (invariant 11).
    bool copyGroup(const std::string& localDir, const std::string& pattern, bool skipBackups,
                   std::optional<ToSend>* record);
    // True when the server holds every publish record of the run's history
    // as it was sent (invariant 10); asked once per run. `local` is a file
    // of the current directory, which places the local records.
    bool recordsAgree(const LocalFile& local);
    std::optional<bool> recordsAgree_;
    // Keys of records the history calls unchanged that the server holds at
    // another size (another publish's): sent again.
    std::set<std::string, text::LessNoCase> staleRecords_;
    // One send; false when refused. `leftAside` is set when the server kept
    // neither the new nor the old file under the name (the old one lies
    // there, ftp::TargetLeftAside).
    bool put(const std::string& localPath, const std::string& remoteName, std::optional<std::string>& leftAside);
    // A history row, never flagged, for an old file an upload left aside on
    // the server: the next complete run deletes it there (DeleteRemovedFiles),
    // once every file of the run is in place.
    void keepAsideForDeletion(const std::string& aside);
    // The history of CopyDirID in `db`, read when the run has not read it yet.
    void ensureHistory(dao::Database& db);
    void readHistory(dao::Database& db);
    // A row whose run values wait to be written (invariant 1).
    void hold(const std::string& key);
    // Writes the waiting rows when they are due (invariant 1).
    void writeDue();
    // Writes the waiting rows and the rows to delete; with `settle`, every
    // row whose run values differ from the stored ones too. A failure leaves
    // the rows waiting (writing them again changes nothing).
    void writeOut(bool settle);
    // Stores a row's run values, inside writeOut's transaction.
    void writeRow(const std::string& key, const Fields& values);

    RemoteSite& site_;
    EngineHost& host_;
    // History rows are written in batches, one short transaction each,
    // never across a command to the server (invariant 1).
    static constexpr int MaxBatchRows = 200;
    static constexpr std::chrono::seconds MaxBatchTime{1};
    std::vector<std::string> waiting_;  // keys of rows to write
    std::vector<std::string> dropped_;  // keys of stored rows to delete
    std::chrono::steady_clock::time_point waitingSince_;
    // The run's history (invariant 6): keys as stored, compared as the
    // database compares them.
    std::map<std::string, HistoryRow, text::LessNoCase> history_;
    dao::Database* historyDb_ = nullptr;
    std::int32_t historyGroup_ = 0;
    // Server folders this run created (invariant 8), compared without case.
    std::set<std::string, text::LessNoCase> madeFolders_;
    // The files of the server folders this run listed (invariant 10), by
    // the folder's history key prefix ("\pub\cat1\"): exact name to
    // size; none for a folder the server would not list.
    using Listing = std::map<std::string, std::int64_t>;
    std::map<std::string, std::optional<Listing>, text::LessNoCase> listings_;
    // The listing of the current directory, made at the first call.
    const std::optional<Listing>& listing();
    RunTally tally_;
};

}  // namespace orv::upload
