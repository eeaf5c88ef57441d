/*
 * Sends changed files from local folders to an FTP server and deletes there what has gone locally,
 * guided by a history table of file dates. A run begins with ResetCopyFlags, which loads the
 * history into memory and zeroes its flags. For each file judge then decides and send uploads, and
 * whichever settles the file sets its flag to 1; DeleteRemovedFiles at the end treats rows still
 * at 0 as removed files. Row changes gather in waiting_ and dropped_ and reach the database in
 * batches through writeOut. Keys are built from host_.currentInetPath(), so that must name the
 * right folder before a file is judged.
 */
#include "authoring/upload/uploadengine.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <sys/stat.h>

#include "authoring/schema/tables.h"
#include "authoring/upload/remotepaths.h"
#include "platform/dao/error.h"
#include "platform/dao/recordset.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "shared/publishrecord/publishrecord.h"

#include <filesystem>

namespace orv::upload {

// One flag for the whole process. The copy loops look at it between files and between folders, so
// setting it ends a run at the next such point and not halfway through a file.
bool& CancelCopy()
{
    static bool cancel = false;
    return cancel;
}

// The FileGroup whose history rows are in use. A new value takes effect at the next ensureHistory,
// which stores the old group's changes before it loads the new group's rows.
std::int32_t& CopyDirID()
{
    static std::int32_t id = 0;
    return id;
}

// The value stamped into the Search field of the rows a run touches. ResetCopyFlags sets it, and
// DeleteRemovedFiles passes over rows with another value, so one run does not delete what a
// different one sent.
std::int32_t& CopySearch()
{
    static std::int32_t search = 0;
    return search;
}

namespace {

// The history's day count of a file time: days from 30 December 1899 in
// local time, with the microseconds of `nanoseconds` (0: whole seconds, as
// older histories have it).
double dayCount(std::time_t t, long nanoseconds = 0)
{
    std::tm local{};
    localtime_r(&t, &local);
    namespace chr = std::chrono;
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    const chr::year_month_day date = chr::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
    // 1 January 1900 gives 2 days. At 18:00 on that day the seconds add 64800 / 86400, so the
    // whole value is 2.75.
    const long days = (chr::sys_days(date) - chr::sys_days(chr::year{1899} / chr::December / 30)).count();
    const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    const double whole = double(days) + double(seconds) / 86400.0;
    const long micro = nanoseconds / 1000;
    // With less than a microsecond to add, the whole-second value is returned untouched and stays
    // exactly equal to one computed without nanoseconds. 250,000,000 ns become 250,000
    // microseconds, a quarter second's share of a day.
    return micro == 0 ? whole : whole + double(micro) / 86400e6;
}

// A file's details, or the PathError that says why they cannot be read.
struct stat detailsOf(const std::string& windowsPath, const std::string& native)
{
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) {
        // Saved first, because building the message below may itself change errno.
        const int error = errno;
        // ENOTDIR means that a part of the path is a file and not a folder, so the file asked for
        // cannot exist either.
        throw paths::PathError(error == ENOENT || error == ENOTDIR ? paths::PathError::Kind::NotFound
                                                                    : paths::PathError::Kind::IoError,
                               "Cannot read the details of \"" + windowsPath + "\"", error);
    }
    return st;
}

// A file's modification time: seconds and nanoseconds.
struct timespec modified(const std::string& windowsPath)
{
    return detailsOf(windowsPath, paths::toNative(windowsPath)).st_mtim;
}

}  // namespace

double FileDate(const std::string& windowsPath)
{
    const struct timespec t = modified(windowsPath);
    return dayCount(t.tv_sec, t.tv_nsec);
}

double WholeSecondFileDate(const std::string& windowsPath)
{
    return dayCount(modified(windowsPath).tv_sec);
}

// Exact comparison of doubles works here because both sides come from the same dayCount
// arithmetic. A file saved at 12:00:00.25 matches a row holding that moment or 12:00:00, but not
// one holding 12:00:01.
bool SameFileDate(double stored, double precise, double wholeSecond)
{
    return stored == precise || stored == wholeSecond;
}

namespace {

std::string files(int n)
{
    return std::to_string(n) + (n == 1 ? " file" : " files");
}

}  // namespace

// The first line joins sent, deleted, failed and not reached with commas; each reason for leaving
// a file alone gets a line of its own. Zero counts are left out except for sent, so one sent and
// two failed read "1 file sent, 2 files failed", and an idle run still says "0 files sent".
std::string TallyText(const RunTally& tally)
{
    auto they = [](int n) { return n == 1 ? "it" : "them"; };
    std::string text = files(tally.sent) + " sent";
    if (tally.deleted > 0)
        text += ", " + files(tally.deleted) + " deleted on the server (gone from the folder sent)";
    if (tally.failed > 0)
        text += ", " + files(tally.failed) + " failed";
    if (tally.notReached() > 0)
        text += ", " + files(tally.notReached()) + " not sent: the copy stopped before " + they(tally.notReached());
    if (tally.sameSize > 0)
        text += "\r\n" + files(tally.sameSize) +
                " not sent: unchanged since the last upload, and on the server at the same size";
    if (tally.unchanged > 0)
        text += "\r\n" + files(tally.unchanged) +
                " not sent: unchanged since the last upload, and on the server (\"Check Files On Site\" also "
                "compares sizes)";
    if (tally.trusted > 0)
        text += "\r\n" + files(tally.trusted) +
                " not sent: unchanged since the last upload, and the server holds the publish records sent";
    if (tally.historyOnly > 0)
        text += "\r\n" + files(tally.historyOnly) +
                " not sent: unchanged since the last upload by the copy history alone (the server did not list "
                "the folder to compare with)";
    if (tally.goneAlready > 0)
        text += "\r\n" + files(tally.goneAlready) + " gone from the folder sent, and not on the server either";
    if (tally.notDeleted > 0)
        text += "\r\n" + files(tally.notDeleted) + " gone from the folder sent, not deleted on the server: it refused";
    return text;
}

// "/pub/cat1" and "A.jpg" give "\pub\cat1\A.jpg", with the letter case kept. An empty file name
// gives the folder's own key with its closing backslash, "\pub\cat1\", which is how listings_ is
// keyed.
std::string HistoryKey(const std::string& currentInetPath, const std::string& fileName)
{
    std::string key = currentInetPath + "/" + fileName;
    for (char& c : key)
        if (c == '/')
            c = '\\';
    // In the server's root the path "/" plus the added slash starts the key with two backslashes;
    // one is dropped so that the key has the same form as all others.
    if (key.starts_with("\\\\"))
        key.erase(0, 1);
    return key;
}

namespace {

// A server path in the lexical form paths::containedPath gives a path below
// a stand-in root ("Z:\pub\cat1"); nothing when it climbs above the server's
// root.
std::optional<std::string> lexicalServerPath(std::string_view path)
{
    // Leading separators are stripped so that the rest is taken as relative to the root. A path of
    // separators alone, or an empty one, is the root itself.
    const size_t start = path.find_first_not_of("/\\");
    if (start == std::string_view::npos)
        return std::string("Z:\\");
    try {
        return paths::containedPath("Z:\\", path.substr(start));
    } catch (const paths::PathError&) {
        return std::nullopt;
    }
}

}  // namespace

// Both paths are resolved first, so ".." inside a key cannot make it look as if it lay in the
// folder. If either climbs above the root the answer is false, which keeps DeleteRemovedFiles away
// from that row.
bool KeyLiesInFolder(const std::string& folder, const std::string& key)
{
    const std::optional<std::string> f = lexicalServerPath(folder);
    const std::optional<std::string> k = lexicalServerPath(key);
    if (!f || !k)
        return false;
    std::string prefix = text::toLower(*f);
    // The closing backslash keeps "\pub\cat1" from matching "\pub\cat10\a.jpg". The root already
    // ends in one.
    if (!prefix.ends_with('\\'))
        prefix += '\\';
    const std::string lowerKey = text::toLower(*k);
    // The size test leaves out the folder itself: a key must name something below it.
    return lowerKey.size() > prefix.size() && lowerKey.starts_with(prefix);
}

// The count and the copy both ask this, so the total shown and the files taken agree. Case does
// not matter.
bool SkippedByTreeWalk(const std::string& name)
{
    static const std::array<const char*, 8> skipped = {"__sibbon_back__", "__hlv_back__", "_sibbonhelp_",
                                                        "_hlvhelp_",       "_ovview_",     "_release_",
                                                        "_tlarge_",        "_tsmall_"};
    const std::string lower = text::toLower(name);
    if (lower.starts_with("flatfiledb"))
        return true;
    for (const char* s : skipped)
        if (lower == s)
            return true;
    // "searches" itself is walked, while a longer name such as "searches2" is skipped.
    return lower.starts_with("searches") && lower.size() > std::string("searches").size();
}

// The length test comes first because substr would throw for a start position below zero wrapped
// to a huge number, as with "a.b".
bool IsBackupFile(const std::string& name)
{
    return name.size() >= 4 && text::toLower(name.substr(name.size() - 4)) == ".bak";
}

UploadEngine::~UploadEngine()
{
    // An exception leaving a destructor would end the program, so a failed last write is
    // swallowed.
    try {
        flush();
    } catch (...) {
        // Flags only, or rows whose files the next run sends again
        // (invariant 1).
    }
}

// Compares the whole history with what is stored, so it also writes rows where nothing but the
// flag changed. Those are not in waiting_ and would otherwise stay in memory.
void UploadEngine::flush()
{
    writeOut(true);
}

// Queues a row for the next batch. The caller must have put it into history_ already, as writeOut
// looks the values up there by key.
void UploadEngine::hold(const std::string& key)
{
    // The clock starts with the first entry and not with later ones, so MaxBatchTime limits the
    // age of the oldest waiting change.
    if (waiting_.empty() && dropped_.empty())
        waitingSince_ = std::chrono::steady_clock::now();
    waiting_.push_back(key);
}

// Called before server work. It writes when enough changes have gathered or the oldest has waited
// long enough, so a steady trickle of files does not cost one transaction each.
void UploadEngine::writeDue()
{
    if (waiting_.empty() && dropped_.empty())
        return;
    if (waiting_.size() + dropped_.size() >= size_t(MaxBatchRows) ||
        std::chrono::steady_clock::now() - waitingSince_ >= MaxBatchTime)
        writeOut(false);
}

// Edits the row for this key and group if there is one and adds it otherwise, so writing the same
// key twice leaves a single row. It uses historyGroup_ and not CopyDirID(), which may already name
// the next group.
void UploadEngine::writeRow(const std::string& key, const Fields& values)
{
    dao::Recordset rs = historyDb_->openRecordset(
        "SELECT * FROM tblCopiedFileDates WHERE FileName = ? AND FileGroup = ?",
        {dao::Value(key), dao::Value(historyGroup_)});
    if (rs.eof()) {
        rs.addNew();
        rs.setField("FileName", dao::Value(key));
        rs.setField("FileGroup", dao::Value(historyGroup_));
    } else {
        rs.edit();
    }
    rs.setField("FileDate", values.date);
    rs.setField("Search", values.search);
    rs.setField("CopyFlag", values.flag);
    rs.update();
    rs.close();
}

void UploadEngine::writeOut(bool settle)
{
    // Without a loaded history there is no database to write to, so the queued changes are
    // dropped.
    if (!historyDb_) {
        waiting_.clear();
        dropped_.clear();
        return;
    }
    std::vector<decltype(history_)::iterator> rows;
    // A row differs when it was not stored yet or when a field has changed since. Flags zeroed by
    // ResetCopyFlags and set to 1 again in the run end up equal to the stored ones and cost no
    // write.
    auto differs = [](const HistoryRow& row) { return !row.stored || row.now != *row.stored; };
    if (settle) {
        for (auto it = history_.begin(); it != history_.end(); ++it)
            if (differs(it->second))
                rows.push_back(it);
    } else {
        for (const std::string& key : waiting_) {
            // A waiting key may have been erased from history_ by DeleteRemovedFiles in the
            // meantime; such a key is passed over.
            const auto found = history_.find(key);
            if (found != history_.end() && differs(found->second))
                rows.push_back(found);
        }
    }
    size_t r = 0;
    size_t d = 0;
    // Rows go first, then deletions, with at most MaxBatchRows per transaction. If that were 3,
    // five rows and two deletions would take three transactions: rows 1 to 3, then rows 4 and 5
    // with the first deletion, then the second deletion.
    while (r < rows.size() || d < dropped_.size()) {
        dao::Transaction batch(*historyDb_);
        const size_t firstRow = r;
        for (int n = 0; n < MaxBatchRows && (r < rows.size() || d < dropped_.size()); ++n) {
            if (r < rows.size()) {
                writeRow(rows[r]->first, rows[r]->second.now);
                ++r;
            } else {
                dao::Recordset rs = historyDb_->openRecordset(
                    "SELECT * FROM tblCopiedFileDates WHERE FileName = ? AND FileGroup = ?",
                    {dao::Value(dropped_[d]), dao::Value(historyGroup_)});
                if (!rs.eof())
                    rs.deleteRecord();
                rs.close();
                ++d;
            }
        }
        batch.commit();
        // Marked as stored after the commit and not before. If a batch throws, its rows still
        // differ from their stored values, and both queues are still filled, so a later write
        // takes them up again.
        for (size_t i = firstRow; i < r; ++i)
            rows[i]->second.stored = rows[i]->second.now;
    }
    waiting_.clear();
    dropped_.clear();
}

void UploadEngine::readHistory(dao::Database& db)
{
    history_.clear();
    // Cleared until every row is read. If the query throws, writeOut has no target for a half-read
    // history, and the next ensureHistory reads again.
    historyDb_ = nullptr;
    dao::Recordset rs =
        db.openRecordset("SELECT FileName, FileDate, Search, CopyFlag FROM tblCopiedFileDates WHERE FileGroup = ?",
                         {dao::Value(CopyDirID())}, dao::RecordsetType::ForwardOnly);
    const std::vector<int> columns = {rs.fieldIndex("FileName"), rs.fieldIndex("FileDate"), rs.fieldIndex("Search"),
                                      rs.fieldIndex("CopyFlag")};
    std::vector<dao::Value> v;
    for (; !rs.eof(); rs.moveNext()) {
        rs.fieldsAt(columns, v);
        const Fields f{v[1], v[2], v[3]};
        // Both halves start equal, so a row just read counts as written. When the table holds a
        // key twice, emplace keeps the first row read.
        history_.emplace(v[0].toText(), HistoryRow{f, f});
    }
    rs.close();
    historyDb_ = &db;
    historyGroup_ = CopyDirID();
}

// Must run before history_ is searched, as it may replace the whole map.
void UploadEngine::ensureHistory(dao::Database& db)
{
    if (historyDb_ == &db && historyGroup_ == CopyDirID())
        return;
    // Flushed while historyDb_ and historyGroup_ still name the old history, so the pending rows
    // land where they belong. The cached verdict on the publish records rests on the old rows and
    // is dropped with them.
    flush();
    readHistory(db);
    recordsAgree_.reset();
    staleRecords_.clear();
}

// Lists the server's current folder once and keeps the answer. An empty optional is kept as well,
// so a server that refuses the listing is not asked again for each file. A lost connection is
// thrown and nothing is kept.
const std::optional<UploadEngine::Listing>& UploadEngine::listing()
{
    const std::string folder = HistoryKey(host_.currentInetPath(), "");
    if (const auto found = listings_.find(folder); found != listings_.end())
        return found->second;
    std::optional<Listing> files;
    try {
        files.emplace();
        for (const ftp::Entry& entry : site_.list())
            if (!(entry.attributes & ftp::Directory))
                files->emplace(entry.name, entry.size);
    } catch (const ftp::Error& e) {
        if (ftp::connectionGone(e))
            throw;
        files.reset();  // judged by the history alone (invariant 10)
    }
    return listings_.emplace(folder, std::move(files)).first->second;
}

// Leaves the server in the folder parent/name, made if need be, and currentInetPath() in step with
// it. Returns false when the name is unusable or the server refuses; a lost connection is thrown,
// since no later step could succeed.
bool UploadEngine::EnterRemoteDirectory(const std::string& parent, const std::string& name)
{
    const std::string lower = text::toLower(name);
    if (!ftp::isPlainName(lower))
        return false;
    const std::string target = parent + "/" + lower;
    // Enters the target; false when the server refuses.
    auto enter = [&] {
        try {
            site_.setCurrentDirectory(target);
            return true;
        } catch (const ftp::Error& e) {
            if (ftp::connectionGone(e))
                throw;
            return false;
        }
    };
    // An existing folder below an absolute parent is entered at once: the
    // parent exists too, so the outcome is the one of the steps below, with
    // one command instead of two. (A relative target would be read from the
    // directory the server is in, not from the parent.) A refusal is not
    // asked again below.
    const bool absolute = parent.starts_with('/');
    if (absolute && enter()) {
        host_.currentInetPath() = target;
        return true;
    }
    try {
        site_.setCurrentDirectory(parent);
    } catch (const ftp::Error& e) {
        if (ftp::connectionGone(e))
            throw;
        return false;
    }
    // Recorded before the folder is made, so that if making it fails the host still knows where
    // the server stands.
    host_.currentInetPath() = parent;
    // For an absolute parent the refusal above has already shown that the folder cannot be
    // entered, so it is made straight away. For a relative one this is the first attempt.
    if (absolute || !enter()) {
        try {
            site_.makeDirectory(lower);
        } catch (const ftp::Error& e) {
            if (ftp::connectionGone(e))
                throw;
            return false;
        }
        if (!enter())
            return false;
        // Remembered so that judge sends every file for this folder, whatever the history says
        // about an earlier folder of that name.
        madeFolders_.insert(target);
    }
    host_.currentInetPath() = target;
    return true;
}

// Starts a run. What the last run learned about the server is forgotten, the history is read
// afresh, and the rows of this search below the prefix get flag 0, in memory for now. An empty
// prefix takes every row of the search.
void UploadEngine::ResetCopyFlags(dao::Database& db, const std::string& prefix, std::int32_t search)
{
    CopySearch() = search;
    // Must come before readHistory, which clears history_ and with it any change not yet written.
    flush();
    madeFolders_.clear();
    listings_.clear();
    recordsAgree_.reset();
    staleRecords_.clear();
    try {
        readHistory(db);
    } catch (const dao::Error& e) {
        history_.clear();
        // After the table is made, historyDb_ is still null, so the first file's ensureHistory
        // reads the new, empty table.
        if (e.number() == dao::errc::TableNotFound) {
            db.execute(schema::createText(schema::Table::tblCopiedFileDates));
        } else if (e.number() == dao::errc::MissingColumn) {
            // The old rows are given up with the table. With no history left, each file counts as
            // changed and is sent.
            db.execute("DROP TABLE tblCopiedFileDates");
            db.execute(schema::createText(schema::Table::tblCopiedFileDates));
        } else {
            host_.message(std::to_string(e.number()) + " " + e.what());
        }
        return;
    }
    // The rows "WHERE Search = search" would select: a Null matches nothing.
    for (auto& [key, row] : history_)
        if (!row.now.search.isNull() && row.now.search.toInt64() == search &&
            (prefix.empty() || key.starts_with(prefix)))
            row.now.flag = dao::Value(std::int32_t(0));
}

// One upload attempt. False means the server refused and a retry makes sense; a lost connection is
// thrown.
bool UploadEngine::put(const std::string& localPath, const std::string& remoteName,
                       std::optional<std::string>& leftAside)
{
    EngineHost& host = host_;
    const ftp::FtpSession::SendProgress progress = [&host](std::int64_t sent, std::int64_t size) {
        host.bytesSent(sent, size);
    };
    try {
        site_.putFile(localPath, remoteName, progress);
        // Handlers are tried in order, so the more specific one stands first. The aside name is
        // queued before the connection is looked at, so that it is on record even when the
        // exception goes on.
        return true;
    } catch (const ftp::TargetLeftAside& e) {
        leftAside = e.aside();
        keepAsideForDeletion(e.aside());
        if (ftp::connectionGone(e))
            throw;
        return false;
    } catch (const ftp::Error& e) {
        if (ftp::connectionGone(e))
            throw;
        return false;
    }
}

// Gives the leftover a history row with this run's search and flag 0. No local file sets that
// flag, so DeleteRemovedFiles takes it for a removed file and deletes it from the server.
void UploadEngine::keepAsideForDeletion(const std::string& aside)
{
    const size_t cut = aside.find_last_of('/');
    // Only the last part of the aside path is used; the folder is the one the server is in.
    const std::string key = HistoryKey(host_.currentInetPath(), cut == std::string::npos ? aside : aside.substr(cut + 1));
    auto found = history_.find(key);
    if (found == history_.end())
        found = history_.emplace(key, HistoryRow{}).first;
    found->second.now = Fields{dao::Value(0.0), dao::Value(CopySearch()), dao::Value(std::int32_t(0))};
    hold(found->first);
}

// Size and both forms of the date come from a single stat call, so they describe the same state of
// the file.
UploadEngine::LocalFile UploadEngine::lookUp(const std::string& windowsPath, std::string native)
{
    const struct stat st = detailsOf(windowsPath, native);
    if (S_ISDIR(st.st_mode))
        throw paths::PathError(paths::PathError::Kind::IoError, "\"" + windowsPath + "\" is a folder, not a file",
                               EISDIR);
    // The time as FileDate and WholeSecondFileDate read it.
    return LocalFile{std::move(native), std::uint64_t(st.st_size), dayCount(st.st_mtim.tv_sec, st.st_mtim.tv_nsec),
                     dayCount(st.st_mtim.tv_sec)};
}

// The folder and the name are simply joined, so localDir must end in a separator. Returns true
// when the file was sent or did not need to be, and false when sending failed.
bool UploadEngine::CopyFileIfChanged(const std::string& localDir, const std::string& file)
{
    const std::string local = localDir + file;
    return copyIfChanged(file, lookUp(local, paths::toNative(local)));
}

bool UploadEngine::copyIfChanged(const std::string& file, const LocalFile& local)
{
    const std::optional<ToSend> changed = judge(file, local);
    return !changed || send(*changed);
}

namespace {

bool isPublishRecord(std::string_view name)
{
    return text::toLower(std::string(name)) == publishrecord::RecordName;
}

// The entry of `dir` (native) named `name` in any letter case: the name
// itself when it is there, else the first such entry listed; nothing when
// there is none.
std::optional<std::filesystem::path> caselessEntry(const std::filesystem::path& dir, const std::string& name)
{
    std::error_code error;
    // The exact name is tried first, which saves reading the folder in the usual case and settles
    // the choice when names differ in case alone.
    if (std::filesystem::exists(dir / name, error))
        return dir / name;
    const std::string lower = text::toLower(name);
    // The error_code forms do not throw for a folder that cannot be read; the loop ends and the
    // entry counts as missing.
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
        if (text::toLower(it->path().filename().string()) == lower)
            return it->path();
    return std::nullopt;
}

}  // namespace

// Asks whether the server still holds the publish records this search sent. If so, judge trusts
// the history and needs no folder listings. The answer is worked out once and kept until
// ResetCopyFlags or a change of history clears it.
bool UploadEngine::recordsAgree(const LocalFile& local)
{
    if (recordsAgree_)
        return *recordsAgree_;
    // The records the history says were sent for this run, and where the
    // local ones lie: below the current directory as below the local
    // folder of `local`.
    const std::string here = text::toLower(HistoryKey(host_.currentInetPath(), ""));
    const std::filesystem::path localHere = std::filesystem::path(local.native).parent_path();
    // Starts as false: with no record in the history there is no evidence, and judge turns to the
    // listing.
    bool agree = false;
    for (const auto& [key, row] : history_) {
        const size_t cut = key.find_last_of('\\');
        if (row.now.search.isNull() || row.now.search.toInt64() != CopySearch() || row.now.date.isNull() ||
            !isPublishRecord(key.substr(cut + 1)))
            continue;
        // A key that climbs above the server's root cannot be checked, so the answer is no.
        const std::optional<std::string> lexical = lexicalServerPath(key);
        if (!lexical) {
            agree = false;
            break;
        }
        std::string path = lexical->substr(2);  // "\pub\cat1\searches\publish.rec"
        for (char& c : path)
            if (c == '\\')
                c = '/';
        // The name is put in RecordName's own spelling, since uploads are stored under lower-case
        // names while the key keeps the local case.
        path = path.substr(0, path.find_last_of('/') + 1) + std::string(publishrecord::RecordName);
        std::optional<ftp::Entry> there;
        try {
            // A refusal leaves `there` empty and so counts as a missing record.
            there = site_.findFile(path);
        } catch (const ftp::Error& e) {
            if (ftp::connectionGone(e))
                throw;
        }
        if (!there) {
            agree = false;
            break;
        }
        agree = true;
        // Where the local record is the one the history sent, the server's
        // is the same size.
        const std::string lowerKey = text::toLower(key);
        // A record outside the current folder has no known local counterpart here; that it exists
        // on the server is enough.
        if (!lowerKey.starts_with(here))
            continue;
        std::filesystem::path at = localHere;
        bool found = true;
        std::string rest = key.substr(here.size());
        // Walks down the local tree one key part at a time. With the current folder "\pub\", the
        // key "\pub\cat1\searches\publish.rec" leaves three parts, each looked up below the last
        // in any letter case.
        for (size_t from = 0; found;) {
            const size_t next = rest.find('\\', from);
            const std::optional<std::filesystem::path> entry =
                caselessEntry(at, rest.substr(from, next == std::string::npos ? std::string::npos : next - from));
            found = entry.has_value();
            if (found)
                at = *entry;
            if (next == std::string::npos)
                break;
            from = next + 1;
        }
        // Without a local counterpart there is nothing to compare, so the record's presence on the
        // server stands.
        if (!found)
            continue;
        struct stat st;
        if (::stat(at.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Sizes are compared only while the local record still has the date in the history. One
        // rewritten since then may well differ in size, and judge sends it because of its date.
        if (SameFileDate(row.now.date.toDouble(), dayCount(st.st_mtim.tv_sec, st.st_mtim.tv_nsec),
                         dayCount(st.st_mtim.tv_sec)) &&
            std::uint32_t(there->size) != std::uint32_t(st.st_size)) {
            // Another publish's record: this one goes again.
            staleRecords_.insert(key);
            agree = false;
            break;
        }
    }
    recordsAgree_ = agree;
    return agree;
}

// Decides about one file without uploading. It returns what to send, or nothing when the file may
// stay; in that case it has already counted the file and set its flag. The server must be in the
// file's target folder.
std::optional<UploadEngine::ToSend> UploadEngine::judge(const std::string& file, const LocalFile& local)
{
    const std::uint64_t size = local.size;
    const double date = local.date;
    host_.fileStarted(tally_.taken() + 1, tally_.total, file, std::int64_t(size));
    host_.progress("Checking " + file + " ");
    const std::string key = HistoryKey(host_.currentInetPath(), file);
    ensureHistory(host_.historyDb());
    // Before anything goes to the server (invariant 1).
    writeDue();
    auto found = history_.find(key);
    const std::string remoteName = text::toLower(file);
    // A folder this run made holds nothing the history remembers (invariant 8).
    bool unchanged = found != history_.end() && !found->second.now.date.isNull() &&
                     SameFileDate(found->second.now.date.toDouble(), date, local.wholeSecond) &&
                     !madeFolders_.contains(host_.currentInetPath());
    // How a file left unsent was found there (invariant 10).
    int RunTally::*kept = &RunTally::unchanged;
    const bool compareSizes = host_.checkFilesOnSite();
    // Cheapest test first: when the records agree, neither a listing nor a size is asked for. With
    // size checks switched on this shortcut is not taken.
    if (unchanged && !compareSizes && recordsAgree(local)) {
        kept = &RunTally::trusted;
    } else if (unchanged && staleRecords_.contains(key)) {
        unchanged = false;
    } else if (unchanged) {
        const std::optional<Listing>& there = listing();
        std::optional<std::int64_t> sizeThere;
        if (there) {
            if (const auto entry = there->find(remoteName); entry != there->end())
                sizeThere = entry->second;
        } else if (compareSizes) {
            try {
                if (const std::optional<ftp::Entry> entry = site_.findFile(remoteName))
                    sizeThere = entry->size;
            } catch (const ftp::Error& e) {
                if (ftp::connectionGone(e))
                    throw;
            }
        }
        if (compareSizes) {
            // Sizes are compared by their low 32 bits. No entry on the server means no size, and
            // the file goes.
            unchanged = sizeThere && std::uint32_t(*sizeThere) == std::uint32_t(size);
            kept = &RunTally::sameSize;
        } else if (there) {
            // Without size checks it is enough that the name is in the listing.
            unchanged = sizeThere.has_value();
        } else {
            kept = &RunTally::historyOnly;
        }
    }
    if (!unchanged)
        return ToSend{file, local, key};
    // `kept` points to the tally field that matches how the file was found, so one increment
    // serves all four reasons.
    ++(tally_.*kept);
    if (found == history_.end())
        found = history_.emplace(key, HistoryRow{}).first;
    HistoryRow& row = found->second;
    // The date is written with its microseconds, so a row that held whole seconds is brought up to
    // date here. It then differs from the stored one and is queued.
    row.now = Fields{dao::Value(date), dao::Value(CopySearch()), dao::Value(std::int32_t(1))};
    // Only the flag differs for a file found unchanged: that waits for the
    // end of the run (invariant 6).
    if (!row.stored || row.now.date != row.stored->date || row.now.search != row.stored->search)
        hold(found->first);
    return std::nullopt;
}

// Uploads what judge returned, with one retry. On success the tally, the cached listing and the
// history row are brought up to date; on a second refusal the user is told and false comes back,
// which stops the group.
bool UploadEngine::send(const ToSend& what)
{
    const std::string& file = what.file;
    const std::uint64_t size = what.local.size;
    const std::string remoteName = text::toLower(file);
    const std::string sizeText = std::to_string(size);
    host_.progress("Copying " + file + " " + sizeText);
    // Outlives both attempts, so a name left aside by the first is still reported when the second
    // fails for another reason.
    std::optional<std::string> leftAside;
    if (!put(what.local.native, remoteName, leftAside)) {
        host_.progress("Retrying Copying " + file + " " + sizeText);
        if (!put(what.local.native, remoteName, leftAside)) {
            ++tally_.failed;
            writeOut(false);  // what arrived before is stored before the box
            const std::string target = host_.currentInetPath() + "/" + remoteName;
            std::string text = FailureText("failed to copy file\r\n" + target + "\r\n", site_.lastResponse());
            if (leftAside)
                text += MissingFileText(*leftAside);
            host_.message(text);
            return false;
        }
    }
    ++tally_.sent;
    // The folder's listing holds what the run put there.
    if (const auto listed = listings_.find(HistoryKey(host_.currentInetPath(), ""));
        listed != listings_.end() && listed->second)
        (*listed->second)[remoteName] = std::int64_t(size);
    // The row is kept only now that the file is there: rows lost to a kill
    // cost sending their files again, never a row for a file that is not
    // on the server.
    auto found = history_.find(what.key);
    if (found == history_.end())
        found = history_.emplace(what.key, HistoryRow{}).first;
    HistoryRow& row = found->second;
    row.now = Fields{dao::Value(what.local.date), dao::Value(CopySearch()), dao::Value(std::int32_t(1))};
    hold(found->first);
    return true;
}

bool UploadEngine::CopyFileGroup(const std::string& localDir, const std::string& pattern, bool skipBackups)
{
    return copyGroup(localDir, pattern, skipBackups, nullptr);
}

// Judges and sends the files in the order listed and keeps the publish record back. With `record`
// null the record is sent last; otherwise it is handed to the caller unsent. False means failed or
// cancelled, and CancelCopy() tells which.
bool UploadEngine::copyGroup(const std::string& localDir, const std::string& pattern, bool skipBackups,
                             std::optional<ToSend>* record)
{
    const std::vector<std::string> files = paths::listDirectory(localDir, pattern, paths::Files);
    // The folder is resolved once; each listed name is its spelling on disk.
    std::string nativeDir = files.empty() ? std::string() : paths::toNative(localDir);
    // The trailing slashes go because one is added for each file. For the root "/" the string
    // becomes empty, and "/" + file is still right.
    while (!nativeDir.empty() && nativeDir.back() == '/')
        nativeDir.pop_back();
    // The folder's publish record, when it must go, waits for the rest
    // (invariant 11).
    std::optional<ToSend> held;
    // Both early exits store the rows of the files already sent. A record kept back is not sent
    // then, as files it goes with may be missing.
    auto stop = [&] {
        writeOut(false);
        return false;
    };
    for (const std::string& file : files) {
        if (!(skipBackups && IsBackupFile(file))) {
            const std::optional<ToSend> changed = judge(file, lookUp(localDir + file, nativeDir + "/" + file));
            // Only one record is kept back; a second whose name differs in case is sent in its
            // turn.
            if (changed && isPublishRecord(file) && !held)
                held = changed;
            else if (changed && !send(*changed))
                return stop();
        }
        host_.yield();
        if (CancelCopy())
            return stop();
    }
    if (held && record) {
        *record = std::move(held);
    } else if (held) {
        if (!send(*held))
            return stop();
        host_.yield();
        if (CancelCopy())
            return stop();
    }
    writeOut(false);
    return true;
}

// Applies the same pattern and backup rule as copyGroup, so that the number fits what the copy
// will take.
int UploadEngine::CountFileGroup(const std::string& localDir, const std::string& pattern, bool skipBackups)
{
    try {
        int n = 0;
        for (const std::string& file : paths::listDirectory(localDir, pattern, paths::Files))
            if (!(skipBackups && IsBackupFile(file)))
                ++n;
        return n;
    } catch (const std::exception&) {
        return 0;  // the run itself tells what it cannot read
    }
}

// Counts the files below the subfolders and not those directly in localDir: with three files there
// and two in one subfolder the result is 2. A folder that cannot be read ends the count with what
// was found so far.
int UploadEngine::CountDirectoryTree(const std::string& localDir)
{
    int n = 0;
    try {
        for (const std::string& name : paths::listDirectory(localDir, "*", paths::Directories)) {
            if (SkippedByTreeWalk(name) || !ftp::isPlainName(text::toLower(name)))
                continue;
            const std::string sub = localDir + name + "/";
            n += CountFileGroup(sub, "*.*", true) + CountDirectoryTree(sub);
        }
    } catch (const std::exception&) {
    }
    return n;
}

// Copies the subfolders of localDir, each with its own files first, then its subtree, then its
// publish record. Unlike copyGroup it returns true when cancelled and false for failures alone, so
// callers must look at CancelCopy() themselves.
bool UploadEngine::CopyDirectoryTree(const std::string& remotePath, const std::string& localDir)
{
    // Every name first: the walk below changes the server's directory.
    const std::vector<std::string> names = paths::listDirectory(localDir, "*", paths::Directories);
    for (const std::string& name : names) {
        if (SkippedByTreeWalk(name))
            continue;
        // The folder, and why: the server's reply, or the name itself where
        // it was never sent.
        auto cannotEnter = [&] {
            const std::string lower = text::toLower(name);
            const std::string headline = "Failed in creating sub-directory\r\n" + remotePath + "/" + lower + "\r\n";
            host_.message(ftp::isPlainName(lower)
                              ? FailureText(headline, site_.lastResponse())
                              : headline + "The name is not a name a server folder can have.");
        };
        if (!EnterRemoteDirectory(remotePath, name)) {
            cannotEnter();
            return false;
        }
        const std::string sub = localDir + name + "/";
        // Spelled just as EnterRemoteDirectory sets currentInetPath(), so that the comparison
        // further down holds while the server is still in this folder.
        const std::string target = remotePath + "/" + text::toLower(name);
        std::optional<ToSend> record;
        // copyGroup reports false for both a failure and a cancel; this turns a cancel into true.
        if (!copyGroup(sub, "*.*", true, &record))
            return CancelCopy();
        if (!CopyDirectoryTree(target, sub))
            return false;
        if (CancelCopy())
            return true;
        // The folder's publish record, now that every file it names is
        // there (invariant 11).
        if (record) {
            // The walk below may have left the server in a subfolder, and the record would land
            // there. When there was nothing to walk, the path still matches and no command is
            // spent.
            if (host_.currentInetPath() != target && !EnterRemoteDirectory(remotePath, name)) {
                cannotEnter();
                return false;
            }
            // judge announced the record before the subtree was copied, so it is announced again
            // with its present place in the count.
            host_.fileStarted(tally_.taken() + 1, tally_.total, record->file, std::int64_t(record->local.size));
            const bool sent = send(*record);
            writeOut(false);
            if (!sent)
                return false;
            host_.yield();
            if (CancelCopy())
                return true;
        }
    }
    return true;
}

// Deletes on the server the files whose rows still have flag 0. Call it only after a run that
// settled every file: one that was not reached, or that failed to send, also has flag 0 and would
// be deleted here.
void UploadEngine::DeleteRemovedFiles(const std::string& runFolder)
{
    // The rows of files sent are stored before any deletion begins.
    writeOut(false);
    host_.progress("Checking For Deletes");
    dao::Database& db = host_.historyDb();
    ensureHistory(db);
    for (auto it = history_.begin(); it != history_.end();) {
        const std::string& key = it->first;
        const HistoryRow& row = it->second;
        // The rows of this run's Search value whose flag no file set.
        if (row.now.search.isNull() || row.now.search.toInt64() != CopySearch() || row.now.flag.toInt() != 0 ||
            !KeyLiesInFolder(runFolder, key)) {
            ++it;
            continue;
        }
        // The key as the check read it, so no ".." ever reaches the server;
        // the folders as the run entered them (a folder picked on the tree
        // keeps its case, invariant 3), the name as the upload made it.
        const std::string path = "\\" + lexicalServerPath(key)->substr(3);
        const size_t cut = key.find_last_of('\\');
        const std::string name = text::toLower(key.substr(cut + 1));
        const std::string target = path.substr(0, path.find_last_of('\\') + 1) + name;
        // A folder the run listed tells whether the file is still there.
        const auto listed = listings_.find(key.substr(0, cut + 1));
        if (listed != listings_.end() && listed->second && !listed->second->contains(name)) {
            ++tally_.goneAlready;
        } else {
            writeDue();
            try {
                site_.deleteFile(target);
                ++tally_.deleted;
                if (listed != listings_.end() && listed->second)
                    listed->second->erase(name);
            } catch (const ftp::Error& e) {
                if (ftp::connectionGone(e))
                    throw;
                ++tally_.notDeleted;
            }
        }
        // The row goes with the next write: a kill before it leaves the row
        // unflagged, and the next complete run deletes again.
        if (row.stored) {
            if (waiting_.empty() && dropped_.empty())
                waitingSince_ = std::chrono::steady_clock::now();
            dropped_.push_back(key);
        }
        // The row goes even when the server refused, so that file is not tried again next time.
        // `key` and `row` refer into this element and must not be used after this.
        it = history_.erase(it);
    }
    // Writes the deletions together with the rows where only the flag changed, which brings the
    // table level with memory at the end of the run.
    flush();
}

}  // namespace orv::upload
