#include "viewer/search/searchdatabase.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <span>
#include <unordered_set>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/paths.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"

namespace orv::viewer::search {

namespace sdb = orv::searchdb;

namespace {

bool sameNameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The tables of fixed records besides the keyword file and its index whose
// sizes the open checks against their record lengths.
constexpr sdb::SearchFile CheckedTables[] = {sdb::TablesFile,       sdb::WordToTableFile,  sdb::AreaXProductFile,
                                             sdb::ProductXAreaFile, sdb::StyleInTableFile, sdb::PriceFile,
                                             sdb::SizeFile,         sdb::DateFile};

// The price, size and date tables are written only when they hold a
// record: the build removes one it would leave empty, so one that is
// empty is damaged, and one that is not there holds nothing.
bool writtenOnlyWithRecords(const sdb::SearchFile& table)
{
    return table.name == sdb::PriceFile.name || table.name == sdb::SizeFile.name || table.name == sdb::DateFile.name;
}

// The word-pair files are left unwritten where there are no pairs (a
// catalogue without area or style words, a master merged only from such
// ones); the two of areas and nouns are written together.
bool pairFile(const sdb::SearchFile& table)
{
    return table.name == sdb::AreaXProductFile.name || table.name == sdb::ProductXAreaFile.name ||
           table.name == sdb::StyleInTableFile.name;
}

// Whether the build writes the table in every database (an empty one
// too), so that a database without it is damaged.
bool alwaysWritten(const sdb::SearchFile& table)
{
    return !writtenOnlyWithRecords(table) && !pairFile(table);
}

}  // namespace

TableFile::TableFile(const std::filesystem::path& path) : TableFile(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

TableFile::TableFile(int fd)
{
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = std::size_t(st.st_size);
    inode_ = st.st_ino;
    modifiedNs_ = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

TableFile::~TableFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

TableFile::TableFile(TableFile&& other) noexcept
    : fd_(other.fd_),
      size_(other.size_),
      inode_(other.inode_),
      modifiedNs_(other.modifiedNs_),
      blocks_(std::move(other.blocks_)),
      whole_(std::move(other.whole_)),
      wholeRead_(other.wholeRead_)
{
    other.fd_ = -1;
    other.size_ = 0;
}

TableFile& TableFile::operator=(TableFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        inode_ = other.inode_;
        modifiedNs_ = other.modifiedNs_;
        blocks_ = std::move(other.blocks_);
        whole_ = std::move(other.whole_);
        wholeRead_ = other.wholeRead_;
        other.fd_ = -1;
        other.size_ = 0;
    }
    return *this;
}

namespace {
bool readFully(int fd, char* out, std::size_t n, std::size_t offset)
{
    while (n > 0) {
        const ssize_t got = ::pread(fd, out, n, off_t(offset));
        if (got <= 0)
            return false;
        out += got;
        offset += std::size_t(got);
        n -= std::size_t(got);
    }
    return true;
}
}  // namespace

const char* TableFile::block(std::size_t index) const
{
    auto& held = blocks_[index];
    if (!held) {
        const std::size_t start = index * BlockSize;
        const std::size_t n = std::min(BlockSize + MaxRecordSize, size_ - start);
        auto bytes = std::make_unique<char[]>(n);
        if (!readFully(fd_, bytes.get(), n, start)) {
            blocks_.erase(index);
            return nullptr;
        }
        held = std::move(bytes);
    }
    return held.get();
}

const char* TableFile::record(std::size_t i, std::size_t recordSize) const
{
    if (recordSize == 0 || recordSize > MaxRecordSize || i >= records(recordSize))
        return nullptr;
    const std::size_t offset = i * recordSize;
    // A table of which a quarter has been read block by block (the price
    // file under a long item list) is cheaper read whole in one go.
    if (!whole_ && blocks_.size() * BlockSize * 4 > size_)
        whole();
    if (whole_)
        return wholeRead_ ? whole_.get() + offset : nullptr;
    const char* b = block(offset / BlockSize);
    return b ? b + offset % BlockSize : nullptr;
}

std::string_view TableFile::whole() const
{
    if (!whole_) {
        whole_ = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(size_, 1));
        wholeRead_ = fd_ >= 0 && readFully(fd_, whole_.get(), size_, 0);
        blocks_.clear();
    }
    return wholeRead_ ? std::string_view(whole_.get(), size_) : std::string_view();
}

std::size_t TableFile::heldBytes() const
{
    if (whole_)
        return size_;
    return blocks_.size() * (BlockSize + MaxRecordSize);
}

void TableFile::release() const
{
    blocks_.clear();
    whole_.reset();
    wholeRead_ = false;
}

bool TableFile::sameFile(const struct ::stat& st) const
{
    return st.st_ino == inode_ && std::size_t(st.st_size) == size_ &&
           std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == modifiedNs_;
}

SearchDatabase::~SearchDatabase()
{
    tables_.clear();
    if (directoryFd_ >= 0)
        ::close(directoryFd_);
    if (watchFd_ >= 0)
        ::close(watchFd_);
}

bool SearchDatabase::sameFolder(const std::string& path, const struct ::stat& opened)
{
    struct ::stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_dev == opened.st_dev && st.st_ino == opened.st_ino;
}

bool SearchDatabase::sameEntry(const std::string& path, const struct ::stat& opened)
{
    struct ::stat st {};
    return ::lstat(path.c_str(), &st) == 0 && st.st_dev == opened.st_dev && st.st_ino == opened.st_ino;
}

bool SearchDatabase::unchanged() const
{
    if (changed_)
        return false;
    // With the watch, one look-up of the folder's path answers for the root
    // too: a folder has one parent, and the watch reports the folder's own
    // move, so while the path (its last name not followed) still leads to
    // the folder opened, the root part of it leads to the root opened.
    const bool same = watchFd_ >= 0 && !directoryIsLink_
                          ? sameEntry(directory_.string(), directoryStat_)
                          : sameFolder(root_, rootStat_) && sameFolder(directory_.string(), directoryStat_);
    if (!same) {
        changed_ = true;
        return false;
    }
    if (watchFd_ >= 0) {
        // Any event of the watched kinds (or a lost queue) is a change.
        alignas(inotify_event) char events[4096];
        const ssize_t got = ::read(watchFd_, events, sizeof events);
        if (got > 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            changed_ = true;
        return !changed_;
    }
    struct ::stat st {};
    if (directoryFd_ < 0 || ::fstat(directoryFd_, &st) != 0 || st.st_ino != directoryInode_ ||
        std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec != directoryModifiedNs_) {
        changed_ = true;
        return false;
    }
    for (const auto& [name, file] : tables_) {
        if (!file)
            continue;
        if (::fstatat(directoryFd_, name.c_str(), &st, 0) != 0 || !file->sameFile(st)) {
            changed_ = true;
            return false;
        }
    }
    return true;
}

std::size_t SearchDatabase::heldBytes() const
{
    std::size_t n = 0;
    for (const auto& [name, file] : tables_)
        if (file)
            n += file->heldBytes();
    return n;
}

void SearchDatabase::releaseHeldBytes() const
{
    for (const auto& [name, file] : tables_)
        if (file)
            file->release();
}

const SearchDatabase* SearchDatabaseCache::open(std::string_view root)
{
    if (db_ && (root_ != root || !db_->unchanged() || db_->openedTables() > MaxOpenedTables))
        db_.reset();
    if (!db_) {
        db_ = OpenSearchDatabase(root, &fault_);
        root_ = std::string(root);
    } else if (db_->heldBytes() > MaxHeldBytes) {
        db_->releaseHeldBytes();
    }
    return db_.get();
}

const TableFile* SearchDatabase::openTable(std::string_view name) const
{
    auto it = tables_.find(name);
    if (it == tables_.end()) {
        std::unique_ptr<TableFile> file;
        // The writer's own spelling is the usual case; other letter cases are
        // looked up.
        if (directoryFd_ >= 0 && paths::isSafeComponent(name)) {
            file = std::make_unique<TableFile>(::openat(directoryFd_, std::string(name).c_str(), O_RDONLY | O_CLOEXEC));
            if (!file->isOpen())
                file.reset();
        }
        if (!file)
            if (const auto path = sdb::findFile(directory_, name)) {
                file = std::make_unique<TableFile>(*path);
                if (!file->isOpen())
                    file.reset();
                // The open checked the sizes under the writer's spelling
                // only: a table of a partial record found under another
                // letter case is damaged, and read as none.
                for (const sdb::SearchFile& table : CheckedTables)
                    if (file && sameNameNoCase(name, table.name) && file->size() % table.recordSize != 0)
                        file.reset();
            }
        // Another publish's file, or one changed since (invariant 9).
        if (file && published_) {
            const std::string cause = publishrecord::FileFault(
                published_->record, name, file->size(), file->modifiedNs(),
                [&] { return publishrecord::DigestOfFile(file->descriptor()); });
            if (!cause.empty())
                refused_.emplace(std::string(name), localPath(name) + ": " + cause);
        }
        it = tables_.emplace(std::string(name), std::move(file)).first;
    }
    // Each search that reads a refused table names it.
    if (!refused_.empty())
        if (const auto r = refused_.find(name); r != refused_.end() && metRefused_.empty())
            metRefused_ = r->second;
    return it->second.get();
}

std::optional<std::string> SearchDatabase::readTable(std::string_view name) const
{
    const TableFile* file = openTable(name);
    if (!file)
        return std::nullopt;
    const std::string_view bytes = file->whole();
    if (bytes.size() != file->size())
        return std::nullopt;
    return std::string(bytes);
}

bool SearchDatabase::holds(std::string_view name) const
{
    if (const auto it = tables_.find(name); it != tables_.end())
        return it->second != nullptr;
    struct ::stat st {};
    if (directoryFd_ >= 0 && paths::isSafeComponent(name) &&
        ::fstatat(directoryFd_, std::string(name).c_str(), &st, 0) == 0)
        return S_ISREG(st.st_mode);
    return sdb::findFile(directory_, name).has_value();
}

std::string SearchDatabase::localPath(std::string_view name) const
{
    if (const auto path = sdb::findFile(directory_, name))
        return path->string();
    return (directory_ / std::string(name)).string();
}

bool SearchDatabase::keywordAt(std::size_t index, std::array<char, sdb::KeywordRecord::Size>& buffer) const
{
    const char* r = keywords_->record(index, sdb::KeywordRecord::Size);
    if (!r)
        return false;
    std::memcpy(buffer.data(), r, buffer.size());
    return true;
}

namespace {

// Whether "tblkeyword.tbl" is what the build writes, as far as its own
// structure tells: no meaning number below 0 (0 is the ignorable words'),
// type bits only among the 15 a keyword carries, and the spellings in the
// order the lookups binary-search on. Bytes overwritten at random break one
// of these at once; a file that fails is damaged, and its lookups would
// call every word unknown. One pass over the file, read whole once (it
// stays held for the lookups).
// What one pass over the keyword file learnt besides its soundness.
struct KeywordFacts {
    std::int32_t highestWordNum = -1;
};

bool keywordFileIsSound(const SearchDatabase& db, const TableFile& file, KeywordFacts& facts)
{
    const std::size_t count = file.records(sdb::KeywordRecord::Size);
    if (count == 0)
        return true;
    const std::string_view image = file.whole();
    if (image.size() != file.size())
        return false;
    const sdb::KeywordTable table(image.substr(0, count * sdb::KeywordRecord::Size), db.byteOrder());
    constexpr std::int32_t KnownTypeBits = 0x7fff;
    sdb::KeywordTable::SpellingBuffer buffers[2];
    std::string_view previous;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t flagBits = table.flags(i);
        if (table.wordNum(i) < 0 || flagBits < 0 || (flagBits & ~KnownTypeBits) != 0)
            return false;
        const std::string_view spelling = table.spelling(i, buffers[i % 2]);
        if (i > 0 && CompareKeywordText(db, previous, spelling) > 0)
            return false;
        previous = spelling;
        facts.highestWordNum = std::max(facts.highestWordNum, table.wordNum(i));

    }
    return true;
}

constexpr char MissingFile[] = "the file is missing";

std::string bytesOfRecords(std::size_t size, std::size_t recordSize)
{
    return std::to_string(size) + " bytes, no whole number of records of " + std::to_string(recordSize) +
           " (the file is cut short or damaged)";
}

// A fixed-record table as it lies in the folder.
struct TableOnDisk {
    const sdb::SearchFile* table;
    std::string name;  // as spelt on disk
    std::uintmax_t size;
    bool missing = false;  // not in the folder in any letter case
};

// The sizes of the tables the open checks, each looked for under the
// writer's own spelling (one fstatat each; a listing of the folder costs
// more than all of them). A table found only under another letter case is
// checked as it is opened (SearchDatabase::openTable); one that is not
// there is left out.
std::vector<TableOnDisk> tableSizes(const SearchDatabase& db, int directoryFd)
{
    std::vector<TableOnDisk> found;
    for (const sdb::SearchFile& table : CheckedTables) {
        const std::string name(table.name);
        if (directoryFd >= 0) {
            struct ::stat st {};
            if (::fstatat(directoryFd, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode))
                found.push_back({&table, name, static_cast<std::uintmax_t>(st.st_size)});
            else if (alwaysWritten(table) && !sdb::findFile(db.directory(), table.name))
                found.push_back({&table, name, 0, true});
            continue;
        }
        // No descriptor of the folder: the name looked up.
        std::error_code ec;
        const auto path = sdb::findFile(db.directory(), table.name);
        const std::uintmax_t size = path ? std::filesystem::file_size(*path, ec) : 0;
        if (path && !ec)
            found.push_back({&table, path->filename().string(), size});
        else if (!path && alwaysWritten(table))
            found.push_back({&table, name, 0, true});
    }
    return found;
}

// What is wrong with "tblkeyword.tbl" or its word-number index, as
// "<local path>: <what>"; empty when both are sound. The build writes an
// index record for every keyword record, pointing at it: a record number
// at or past the end of the keyword file, or more index records than
// keywords, is a keyword file cut short or emptied. (An index of fewer
// records than keywords is not taken for damage: an index of one record
// per meaning number is a sound one too.) Besides the keyword file's
// check, a sound database costs the read of the index (which word-number
// look-ups read anyway) and one fstatat per other table; a file is named
// (its name looked up) only when it is damaged.
std::string keywordFault(const SearchDatabase& db, const TableFile& keywords, int directoryFd)
{
    const auto keywordFile = [&](const std::string& what) {
        return db.localPath(sdb::KeywordFile.name) + ": " + what;
    };
    const std::size_t count = keywords.records(sdb::KeywordRecord::Size);
    std::size_t indexed = 0;
    std::int64_t highest = -1;
    std::int32_t lastIndexed = -1;
    const TableFile* index = db.openTable(sdb::WordNumIndexFile.name);
    if (!index)
        return db.localPath(sdb::WordNumIndexFile.name) + ": " + MissingFile;
    {
        const auto indexFile = [&](const std::string& what) {
            return db.localPath(sdb::WordNumIndexFile.name) + ": " + what;
        };
        if (index->size() % sdb::WordNumIndexRecord::Size != 0)
            return indexFile(bytesOfRecords(index->size(), sdb::WordNumIndexRecord::Size));
        const std::string_view image = index->whole();
        if (image.size() != index->size())
            return indexFile("the file cannot be read");
        indexed = index->records(sdb::WordNumIndexRecord::Size);
        const auto& m = db.byteOrder();
        for (std::size_t i = 0; i < indexed; ++i) {
            const std::int32_t wordNum = m.int32At(image.data() + i * sdb::WordNumIndexRecord::Size);
            if (wordNum < lastIndexed)
                return indexFile("record " + std::to_string(i + 1) + " of " + std::to_string(indexed) +
                                 " is out of the meaning numbers' order (the file is damaged)");
            lastIndexed = wordNum;
            const std::int32_t at =
                m.int32At(image.data() + i * sdb::WordNumIndexRecord::Size + sdb::WordNumIndexRecord::RecordNumberAt);
            if (at < 0)
                return indexFile("record " + std::to_string(i + 1) + " of " + std::to_string(indexed) +
                                 " points at no keyword (the file is damaged)");
            highest = std::max<std::int64_t>(highest, at);
        }
    }
    const std::size_t expected = std::max<std::size_t>(indexed, std::size_t(highest + 1));
    if (keywords.size() == 0 && expected > 0)
        return keywordFile("0 of " + std::to_string(expected) + " keywords (the file is empty)");
    if (keywords.size() % sdb::KeywordRecord::Size != 0 || expected > count)
        return keywordFile(expected > count ? std::to_string(count) + " of " + std::to_string(expected) +
                                                  " keywords (the file is cut short)"
                                            : bytesOfRecords(keywords.size(), sdb::KeywordRecord::Size));
    KeywordFacts facts;
    if (!keywordFileIsSound(db, keywords, facts))
        return keywordFile("not a keyword file (its records hold no keywords in their order; the file is damaged)");
    // The index lists every meaning number, in ascending order: one that
    // ends below the keywords' highest lost its last records.
    if (count > 0 && lastIndexed != facts.highestWordNum) {
        const std::string path = db.localPath(sdb::WordNumIndexFile.name);
        if (indexed == 0)
            return path + ": the file is empty";
        return path + ": ends at meaning number " + std::to_string(lastIndexed) + " of " +
               std::to_string(facts.highestWordNum) + " (the file is cut short)";
    }
    // The other tables of fixed records: a partial record is a file cut
    // short or damaged (their sizes looked up, the tables not opened yet).
    const std::vector<TableOnDisk> sizes = tableSizes(db, directoryFd);
    for (const TableOnDisk& file : sizes) {
        const std::string path = (db.directory() / file.name).string();
        if (file.missing)
            return path + ": " + MissingFile;
        if (file.size % file.table->recordSize != 0)
            return path + ": " + bytesOfRecords(file.size, file.table->recordSize);
        if (file.size == 0 && writtenOnlyWithRecords(*file.table))
            return path + ": the file is empty";
    }
    // The two word-pair files hold the same pairs in two orders: both are
    // there or neither.
    const auto sized = [&](const sdb::SearchFile& table) {
        return std::find_if(sizes.begin(), sizes.end(),
                            [&](const TableOnDisk& t) { return t.table->name == table.name && !t.missing; });
    };
    if (const auto a = sized(sdb::AreaXProductFile), b = sized(sdb::ProductXAreaFile);
        (a == sizes.end()) != (b == sizes.end())) {
        const sdb::SearchFile& lost = a == sizes.end() ? sdb::AreaXProductFile : sdb::ProductXAreaFile;
        if (!sdb::findFile(db.directory(), lost.name))
            return db.localPath(lost.name) + ": " + MissingFile;
    }
    if (const auto a = sized(sdb::AreaXProductFile), b = sized(sdb::ProductXAreaFile);
        a != sizes.end() && b != sizes.end() && a->size != b->size) {
        const TableOnDisk& shorter = a->size < b->size ? *a : *b;
        const TableOnDisk& longer = a->size < b->size ? *b : *a;
        return (db.directory() / shorter.name).string() + ": " +
               std::to_string(shorter.size / sdb::WordPairRecord::Size) + " word pairs, where " + longer.name +
               " holds " + std::to_string(longer.size / sdb::WordPairRecord::Size) + " (the file is cut short)";
    }
    return {};
}

}  // namespace

std::unique_ptr<SearchDatabase> OpenSearchDatabase(std::string_view root, std::string* fault)
{
    if (fault)
        fault->clear();
    std::string base(root.empty() ? std::string_view(".") : root);
    const auto dir = paths::resolveBelowRoot(base, "flatfiledb");
    if (!dir)
        return nullptr;
    auto db = std::make_unique<SearchDatabase>();
    db->root_ = base;
    db->directory_ = std::filesystem::path(*dir);
    db->directoryFd_ = ::open(dir->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The folders' identities before the first read: a rename between them
    // and the open then shows at the first unchanged().
    const int directoryKnown = db->directoryFd_ >= 0 ? ::fstat(db->directoryFd_, &db->directoryStat_)
                                                     : ::stat(dir->c_str(), &db->directoryStat_);
    if (::stat(base.c_str(), &db->rootStat_) != 0 || directoryKnown != 0)
        return nullptr;
    if (struct ::stat st {}; ::lstat(dir->c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        db->directoryIsLink_ = true;
    // The watch starts before the first read, so no change slips between.
    db->watchFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (db->watchFd_ >= 0 &&
        ::inotify_add_watch(db->watchFd_, dir->c_str(),
                            IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
        ::close(db->watchFd_);
        db->watchFd_ = -1;
    }
    if (struct ::stat st {}; db->directoryFd_ >= 0 && ::fstat(db->directoryFd_, &st) == 0) {
        db->directoryInode_ = st.st_ino;
        db->directoryModifiedNs_ = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    // The folder's publish record, and the list pages it names (invariant
    // 9).
    if (auto record = publishrecord::CachedFolderRecord(*dir); record->state != publishrecord::FolderRecord::State::None) {
        if (record->state == publishrecord::FolderRecord::State::Damaged) {
            if (fault)
                *fault = record->path + ": " + std::string(publishrecord::RecordDamaged);
            return nullptr;
        }
        db->published_ = std::move(record);
    }
    if (const auto lists = paths::resolveBelowRoot(base, "searches"); lists && std::filesystem::is_directory(*lists)) {
        const std::string wrong = publishrecord::CompanionFault(
            db->published_ ? *db->published_ : publishrecord::FolderRecord{},
            *publishrecord::CachedFolderRecord(*lists), *dir, *lists);
        if (!wrong.empty()) {
            if (fault)
                *fault = wrong;
            return nullptr;
        }
    }
    // A database without its keyword file or sort table is named too: a
    // copy that lost one is no database a search could be run on. One the
    // publish record refuses is named with its cause.
    const auto missing = [&](std::string_view name) {
        if (fault)
            *fault = db->localPath(name) + ": " + MissingFile;
        return nullptr;
    };
    db->keywords_ = db->openTable(sdb::KeywordFile.name);
    if (!db->keywords_)
        return missing(sdb::KeywordFile.name);
    const auto sortImage = db->readTable(sdb::CharSortTableFile.name);
    if (!sortImage)
        return missing(sdb::CharSortTableFile.name);
    auto sort = sdb::parseCharSortTable(*sortImage);
    if (!sort) {
        if (fault)
            *fault = db->localPath(sdb::CharSortTableFile.name) +
                     (sortImage->empty() ? ": the file is empty" : ": no byte order marker (the file is damaged)");
        return nullptr;
    }
    db->map_ = sort->byteOrder;
    db->order_ = sdb::CharOrder(sort->order.substr(0, std::min<std::size_t>(sort->order.size(), 256)));
    std::string what = keywordFault(*db, *db->keywords_, db->directoryFd_);
    // A table the open read that the record refuses, unless the damage
    // found names that table itself (which says more plainly what is wrong).
    if (std::string refused = db->takeRefused(); !refused.empty() && (what.empty() || !db->namesRefused(what)))
        what = std::move(refused);
    if (!what.empty()) {
        if (fault)
            *fault = std::move(what);
        return nullptr;
    }
    return db;
}

void CloseSearchDatabase(std::unique_ptr<SearchDatabase>& db)
{
    db.reset();
}

std::int32_t ReadStoredInt(const SearchDatabase& db, const char* at)
{
    return db.byteOrder().int32At(at);
}

bool ReadKeywordRecord(const SearchDatabase& db, std::size_t index, sdb::KeywordRecord& out)
{
    std::array<char, sdb::KeywordRecord::Size> buf;
    if (!db.keywordAt(index, buf))
        return false;
    out = sdb::KeywordRecord::decode(buf, db.byteOrder());
    return true;
}

int CompareKeywordText(const SearchDatabase& db, std::string_view a, std::string_view b)
{
    return db.charOrder().compare(a, b);
}

int CompareTextNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

struct KeywordAt {
    bool ok = false;
    std::int32_t wordNum = 0;
    std::int32_t flags = 0;
    std::string spelling;  // normalised, Windows-1252
};

KeywordAt readKeyword(const SearchDatabase& db, std::size_t index)
{
    KeywordAt out;
    std::array<char, sdb::KeywordRecord::Size> buf;
    if (!db.keywordAt(index, buf))
        return out;
    const sdb::KeywordTable one(std::string_view(buf.data(), buf.size()), db.byteOrder());
    out.ok = true;
    out.wordNum = one.wordNum(0);
    out.flags = one.flags(0);
    out.spelling = one.spelling(0);
    return out;
}

// Index of a keyword record whose spelling equals `text`, by binary search
// in place.
std::optional<std::size_t> findSpelling(const SearchDatabase& db, std::string_view text)
{
    if (db.keywordCount() == 0)
        return std::nullopt;
    const std::string wanted = sdb::normaliseSpelling(text);
    sdb::KeywordTable::SpellingBuffer buffer;
    std::array<char, sdb::KeywordRecord::Size> record;
    std::int64_t lo = 0;
    std::int64_t hi = std::int64_t(db.keywordCount()) - 1;
    while (lo <= hi) {
        const std::int64_t probe = lo + (hi - lo) / 2;
        if (!db.keywordAt(std::size_t(probe), record))
            return std::nullopt;
        const sdb::KeywordTable one(std::string_view(record.data(), record.size()), db.byteOrder());
        const int c = CompareKeywordText(db, wanted, one.spelling(0, buffer));
        if (c == 0)
            return std::size_t(probe);
        if (c < 0)
            hi = probe - 1;
        else
            lo = probe + 1;
    }
    return std::nullopt;
}

// The records of one table file.
class Records {
public:
    Records(const SearchDatabase& db, std::string_view name, std::size_t size)
        : file_(db.openTable(name)), size_(size)
    {
    }
    bool isOpen() const { return file_ != nullptr; }
    std::size_t byteSize() const { return file_ ? file_->size() : 0; }
    std::size_t count() const { return file_ ? file_->records(size_) : 0; }
    // Record i in place; null past the end.
    const char* at(std::size_t i) const { return file_ ? file_->record(i, size_) : nullptr; }

private:
    const TableFile* file_;
    std::size_t size_;
};

// The first record whose key equals `want` (records sorted by key).
template <class Key, class KeyOf>
std::optional<std::size_t> firstWithKey(Records& records, const Key& want, KeyOf keyOf)
{
    std::size_t lo = 0, hi = records.count();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const char* r = records.at(mid);
        if (!r)
            return std::nullopt;
        if (keyOf(r) < want)
            lo = mid + 1;
        else
            hi = mid;
    }
    const char* r = records.at(lo);
    if (r && !(want < keyOf(r)))
        return lo;
    return std::nullopt;
}

// Adds the words by number that the list does not hold yet (by WordNum),
// each before the first node whose text is greater. A list that is sorted
// already (as every collected list is) takes them in one merge; the words
// then stand exactly where one insertion after the other would put them.
int addSortedWords(const SearchDatabase& db, WordList& list, const std::vector<std::int32_t>& wordNums)
{
    std::unordered_set<std::int32_t> held;
    for (const WordNode& n : list)
        held.insert(n.WordNum);
    std::vector<WordNode> fresh;
    for (std::int32_t w : wordNums) {
        if (!held.insert(w).second)
            continue;
        WordNode node;
        node.WordNum = w;
        LookupWordNumber(db, node);
        fresh.push_back(std::move(node));
    }
    const auto greater = [](const WordNode& a, const WordNode& b) { return CompareTextNoCase(a.Text, b.Text) > 0; };
    const bool sorted = std::adjacent_find(list.begin(), list.end(), greater) == list.end();
    if (sorted) {
        std::stable_sort(fresh.begin(), fresh.end(),
                         [](const WordNode& a, const WordNode& b) { return CompareTextNoCase(a.Text, b.Text) < 0; });
        auto cursor = list.begin();
        for (WordNode& node : fresh) {
            while (cursor != list.end() && CompareTextNoCase(cursor->Text, node.Text) <= 0)
                ++cursor;
            list.insert(cursor, std::move(node));
        }
    } else {
        for (WordNode& node : fresh) {
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const WordNode& n) { return CompareTextNoCase(n.Text, node.Text) > 0; });
            list.insert(it, std::move(node));
        }
    }
    return int(fresh.size());
}

// Calls f(record) for every record whose int32 at `keyAt` equals `key`.
template <class F>
bool forEachWithKey(const SearchDatabase& db, std::string_view name, std::size_t size, std::size_t keyAt,
                    std::int32_t key, F f)
{
    Records records(db, name, size);
    if (!records.isOpen())
        return false;
    const auto& m = db.byteOrder();
    const auto first = firstWithKey(records, key, [&](const char* r) { return m.int32At(r + keyAt); });
    if (!first)
        return true;
    for (std::size_t i = *first;; ++i) {
        const char* r = records.at(i);
        if (!r || m.int32At(r + keyAt) != key)
            break;
        f(r);
    }
    return true;
}

}  // namespace

void LookupWord(const SearchDatabase& db, WordNode& node)
{
    const auto hit = findSpelling(db, node.Text);
    if (!hit) {
        node.WordNum = -1;
        return;
    }
    const KeywordAt h = readKeyword(db, *hit);
    node.WordNum = h.wordNum;
    node.Flags = h.flags;
    for (std::size_t i = *hit; i > 0; --i) {
        const KeywordAt k = readKeyword(db, i - 1);
        if (!k.ok || CompareKeywordText(db, k.spelling, h.spelling) != 0)
            break;
        node.Flags |= k.flags;
    }
    for (std::size_t i = *hit + 1;; ++i) {
        const KeywordAt k = readKeyword(db, i);
        if (!k.ok || CompareKeywordText(db, k.spelling, h.spelling) != 0)
            break;
        node.Flags |= k.flags;
    }
}

void LookupWordForClass(const SearchDatabase& db, WordNode& node)
{
    const auto hit = findSpelling(db, node.Text);
    if (!hit) {
        node.WordNum = -1;
        return;
    }
    const KeywordAt h = readKeyword(db, *hit);
    if ((h.flags & node.Flags) == node.Flags) {
        node.WordNum = h.wordNum;
        return;
    }
    std::optional<std::int32_t> found;
    for (std::size_t i = *hit; i > 0; --i) {
        const KeywordAt k = readKeyword(db, i - 1);
        if (!k.ok || CompareKeywordText(db, k.spelling, h.spelling) != 0)
            break;
        if ((k.flags & node.Flags) == node.Flags) {
            found = k.wordNum;
            break;
        }
    }
    for (std::size_t i = *hit + 1;; ++i) {
        const KeywordAt k = readKeyword(db, i);
        if (!k.ok || CompareKeywordText(db, k.spelling, h.spelling) != 0)
            break;
        if (k.flags == node.Flags) {
            found = k.wordNum;
            break;
        }
    }
    if (found)
        node.WordNum = *found;
}

void LookupWordNumber(const SearchDatabase& db, WordNode& node)
{
    node.Flags = -1;
    if (const auto known = db.byNumber_.find(node.WordNum); known != db.byNumber_.end()) {
        node.WordNum = known->second.wordNum;
        node.Flags = known->second.flags;
        node.Text = known->second.text;
        return;
    }
    const TableFile* index = db.openTable(sdb::WordNumIndexFile.name);
    if (!index)
        return;
    const auto& m = db.byteOrder();
    std::int64_t lo = 0, hi = std::int64_t(index->records(sdb::WordNumIndexRecord::Size)) - 1;
    while (lo <= hi) {
        const std::int64_t probe = lo + (hi - lo) / 2;
        const char* r = index->record(std::size_t(probe), sdb::WordNumIndexRecord::Size);
        if (!r)
            return;
        const std::int32_t num = m.int32At(r);
        if (num == node.WordNum) {
            const std::int32_t at = m.int32At(r + sdb::WordNumIndexRecord::RecordNumberAt);
            const KeywordAt k = at >= 0 ? readKeyword(db, std::size_t(at)) : KeywordAt{};
            if (!k.ok)
                return;
            db.byNumber_.emplace(node.WordNum, SearchDatabase::KnownWord{k.wordNum, k.flags, k.spelling});
            node.WordNum = k.wordNum;
            node.Flags = k.flags;
            node.Text = k.spelling;
            return;
        }
        if (node.WordNum < num)
            hi = probe - 1;
        else
            lo = probe + 1;
    }
}

namespace {
// The fault of a table of records in their order, found once and kept in
// `known`: nothing when the table is missing (named where it is needed) or
// sound, else its local path and what `check` (or the read of the whole
// image) found wrong with it.
template <class Check>
const std::string& keptFault(const SearchDatabase& db, std::optional<std::string>& known, std::string_view name,
                             Check check)
{
    if (known)
        return *known;
    std::string fault;
    if (const TableFile* file = db.openTable(name)) {
        const std::string_view image = file->whole();
        fault = image.size() != file->size() ? std::string("the file cannot be read") : check(image);
    }
    if (!fault.empty())
        fault = db.localPath(name) + ": " + fault;
    known = std::move(fault);
    return *known;
}
}  // namespace

const std::string& PairFileFault(const SearchDatabase& db, const sdb::SearchFile& table)
{
    std::optional<std::string>& known = db.pairFaults_[table.name == sdb::AreaXProductFile.name   ? 0
                                                       : table.name == sdb::ProductXAreaFile.name ? 1
                                                                                                  : 2];
    return keptFault(db, known, table.name, [&](std::string_view image) -> std::string {
        // "tblproductxarea.tbl" is sorted by its second word first.
        const bool secondFirst = table.order == sdb::FileOrder::SecondThenFirst;
        const auto& m = db.byteOrder();
        const auto keyOf = [&](std::size_t i) {
            const char* r = image.data() + i * sdb::WordPairRecord::Size;
            const std::int32_t a = m.int32At(r), b = m.int32At(r + 4);
            return secondFirst ? std::pair{b, a} : std::pair{a, b};
        };
        const std::size_t count = image.size() / sdb::WordPairRecord::Size;
        for (std::size_t i = 0; i < count; ++i)
            if (const auto k = keyOf(i); k.first <= 0 || k.second <= 0 || (i > 0 && k < keyOf(i - 1)))
                return "record " + std::to_string(i + 1) + " of " + std::to_string(count) +
                       " is out of the pairs' order (the file is damaged)";
        return {};
    });
}

namespace {
// False (the damage noted for the search) when the pair file is damaged.
bool soundPairFile(const SearchDatabase& db, const sdb::SearchFile& table)
{
    if (const std::string& fault = PairFileFault(db, table); !fault.empty()) {
        db.noteDamage(fault);
        return false;
    }
    return true;
}
}  // namespace

int CollectPairedWords(const SearchDatabase& db, WordList& list, std::int32_t word, bool byItem)
{
    if (!soundPairFile(db, byItem ? sdb::ProductXAreaFile : sdb::AreaXProductFile))
        return -1;
    const std::size_t keyAt = byItem ? 4 : 0;
    const std::size_t otherAt = byItem ? 0 : 4;
    std::vector<std::int32_t> found;
    if (!forEachWithKey(db, byItem ? sdb::ProductXAreaFile.name : sdb::AreaXProductFile.name, 8, keyAt, word,
                        [&](const char* r) { found.push_back(db.byteOrder().int32At(r + otherAt)); }))
        return -1;
    return addSortedWords(db, list, found);
}

namespace {
template <class F>
int forWordToTable(const SearchDatabase& db, std::int32_t word, F f)
{
    const auto& m = db.byteOrder();
    return forEachWithKey(db, sdb::WordToTableFile.name, sdb::WordToTableRecord::Size, 0, word,
                          [&](const char* r) {
                              f(m.int32At(r + sdb::WordToTableRecord::TableKeyAt),
                                static_cast<std::uint8_t>(r[sdb::WordToTableRecord::FlagAt]));
                          })
               ? 0
               : -1;
}
}  // namespace

int CollectTablesOfItemWord(const SearchDatabase& db, TableList& tables, std::int32_t itemWord)
{
    if (const std::string& fault = TablesFault(db); !fault.empty()) {
        db.noteDamage(fault);
        return 0;
    }
    int n = 0;
    forWordToTable(db, itemWord, [&](std::int32_t key, std::uint8_t flag) {
        SearchTableNode node;
        node.words.push_back(itemWord);
        node.wordFlags.push_back(flag);
        node.tableKey = key;
        tables.push_back(std::move(node));
        ++n;
    });
    return n;
}

int AddAreaWordToTables(const SearchDatabase& db, TableList& tables, std::int32_t areaWord)
{
    return forWordToTable(db, areaWord, [&](std::int32_t key, std::uint8_t flag) {
        for (SearchTableNode& t : tables)
            if (t.tableKey == key) {
                t.matched = true;
                t.words.push_back(areaWord);
                t.wordFlags.push_back(flag);
            }
    });
}

const std::string& TablesFault(const SearchDatabase& db)
{
    if (db.tablesFault_)
        return *db.tablesFault_;
    const auto check = [&]() -> std::string {
        const TableFile* file = db.openTable(sdb::TablesFile.name);
        if (!file)
            return {};
        const std::string_view image = file->whole();
        if (image.size() != file->size())
            return db.localPath(sdb::TablesFile.name) + ": the file cannot be read";
        const auto& m = db.byteOrder();
        const std::size_t count = image.size() / sdb::SearchTableEntry::Size;
        std::int32_t previous = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const sdb::SearchTableEntry entry = sdb::SearchTableEntry::decode(
                std::span<const char, sdb::SearchTableEntry::Size>(image.data() + i * sdb::SearchTableEntry::Size,
                                                                   sdb::SearchTableEntry::Size),
                m);
            if (entry.tableKey <= previous || entry.nounWordNum <= 0 ||
                !sameNameNoCase(std::string_view(entry.fileName).substr(0, sdb::SearchTablePrefix.size()),
                                sdb::SearchTablePrefix))
                return db.localPath(sdb::TablesFile.name) + ": record " + std::to_string(i + 1) + " of " +
                       std::to_string(count) + " names no search table in the tables' order (the file is damaged)";
            previous = entry.tableKey;
            // The build lists each table under its noun in the word table.
            bool listed = false;
            forEachWithKey(db, sdb::WordToTableFile.name, sdb::WordToTableRecord::Size, 0, entry.nounWordNum,
                           [&](const char* r) {
                               listed = listed || m.int32At(r + sdb::WordToTableRecord::TableKeyAt) == entry.tableKey;
                           });
            if (!listed)
                return db.localPath(sdb::WordToTableFile.name) + ": no record of the table " + entry.fileName +
                       " under its noun (the file is cut short or damaged)";
        }
        return {};
    };
    db.tablesFault_ = check();
    return *db.tablesFault_;
}

int ResolveTableNames(const SearchDatabase& db, TableList& tables)
{
    if (const std::string& fault = TablesFault(db); !fault.empty()) {
        db.noteDamage(fault);
        return -12;
    }
    Records records(db, sdb::TablesFile.name, sdb::SearchTableEntry::Size);
    if (!records.isOpen())
        return -1;
    const auto& m = db.byteOrder();
    std::size_t dropped = 0;
    for (auto it = tables.begin(); it != tables.end();) {
        auto at = firstWithKey(records, it->tableKey, [&](const char* r) { return m.int32At(r); });
        const char* r = at ? records.at(*at) : nullptr;
        if (r) {
            // The stored name is Windows-1252; the file on disk carries it
            // in UTF-8, as every name the build writes.
            sdb::SearchTableEntry entry =
                sdb::SearchTableEntry::decode(std::span<const char, sdb::SearchTableEntry::Size>(r, sdb::SearchTableEntry::Size), m);
            it->fileName = std::move(entry.fileName);
            it->tableFlag = entry.flagByte;
        }
        if (!r || it->fileName.empty()) {
            it = tables.erase(it);
            ++dropped;
            continue;
        }
        ++it;
    }
    // The word table gives the item word tables of which the list holds
    // none: the list lost them (a sound build lists each table it makes).
    if (tables.empty() && dropped > 0)
        db.noteDamage(db.localPath(sdb::TablesFile.name) + ": none of the " + std::to_string(dropped) +
                      " tables that " + db.localPath(sdb::WordToTableFile.name) +
                      " gives for the word (the file is cut short or damaged)");
    return tables.empty() ? -12 : 0;
}

int CollectStyleWordsOfTable(const SearchDatabase& db, WordList& list, std::int32_t tableKey)
{
    if (!soundPairFile(db, sdb::StyleInTableFile))
        return 0;
    std::vector<std::int32_t> found;
    forEachWithKey(db, sdb::StyleInTableFile.name, 8, 0, tableKey,
                   [&](const char* r) { found.push_back(db.byteOrder().int32At(r + 4)); });
    return addSortedWords(db, list, found);
}

namespace {
using Key3 = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

int compareKey(const Key3& a, const Key3& b)
{
    if (std::get<0>(a) != std::get<0>(b))
        return std::get<0>(a) < std::get<0>(b) ? -1 : 1;
    if (std::get<1>(a) != std::get<1>(b))
        return std::get<1>(a) < std::get<1>(b) ? -1 : 1;
    if (std::get<2>(a) != std::get<2>(b))
        return std::get<2>(a) < std::get<2>(b) ? -1 : 1;
    return 0;
}

// Index of the record with the key, or the last difference (never 0).
template <class R>
int findItem(const SearchDatabase& db, std::string_view image, const Key3& want, R& out)
{
    const auto& m = db.byteOrder();
    std::int64_t lo = 0, hi = std::int64_t(image.size() / R::Size) - 1;
    int c = -1;
    while (lo <= hi) {
        const std::int64_t probe = lo + (hi - lo) / 2;
        const char* r = image.data() + probe * R::Size;
        c = compareKey(want, Key3{m.int32At(r), m.int32At(r + 4), m.int32At(r + 8)});
        if (c == 0) {
            out = sdb::decodeAt<R>(image, std::size_t(probe), m);
            return 0;
        }
        if (c < 0)
            hi = probe - 1;
        else
            lo = probe + 1;
    }
    return c;
}
}  // namespace

int FindPriceRecord(const SearchDatabase& db, std::string_view image, std::int32_t c, std::int32_t r,
                    std::int32_t p, sdb::PriceRecord& out)
{
    return findItem(db, image, Key3{c, r, p}, out);
}

int FindSizeRecord(const SearchDatabase& db, std::string_view image, std::int32_t c, std::int32_t r,
                   std::int32_t p, sdb::SizeRecord& out)
{
    return findItem(db, image, Key3{c, r, p}, out);
}

int FindDateRecord(const SearchDatabase& db, std::string_view image, std::int32_t c, std::int32_t r,
                   std::int32_t p, DateRange& out)
{
    sdb::DateRecord rec;
    const int res = findItem(db, image, Key3{c, r, p}, rec);
    if (res == 0)
        out = DateRange{rec.S_Year, rec.S_Month, rec.S_Day, rec.E_Year, rec.E_Month, rec.E_Day, rec.Resolution};
    return res;
}

template <class R>
int ItemKeyedTable<R>::compareAt(std::size_t i, std::int32_t c, std::int32_t r, std::int32_t p) const
{
    // The image read whole needs no per-record checks (i is below the count).
    const char* at = image_ ? image_ + i * R::Size : file_->record(i, R::Size);
    if (!at)
        return 1;  // an unreadable record counts as above every key
    if (const std::int32_t v = map_.int32At(at); v != c)
        return v < c ? -1 : 1;
    if (const std::int32_t v = map_.int32At(at + 4); v != r)
        return v < r ? -1 : 1;
    const std::int32_t v = map_.int32At(at + 8);
    return v == p ? 0 : (v < p ? -1 : 1);
}

template <class R>
std::optional<R> ItemKeyedTable<R>::find(std::int32_t c, std::int32_t r, std::int32_t p)
{
    const std::size_t n = file_->records(R::Size);
    std::size_t lo = 0, hi = n;
    if (last_ < n && compareAt(last_, c, r, p) <= 0) {
        lo = last_;
        std::size_t step = 1;
        while (lo + step < n && compareAt(lo + step, c, r, p) <= 0) {
            lo += step;
            step *= 2;
        }
        hi = std::min(n, lo + step);
    }
    // The first record in [lo, hi) whose key is not below the wanted one.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (compareAt(mid, c, r, p) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    last_ = lo;
    if (lo < n && compareAt(lo, c, r, p) == 0)
        return R::decode(
            std::span<const char, R::Size>(image_ ? image_ + lo * R::Size : file_->record(lo, R::Size), R::Size), map_);
    return std::nullopt;
}

template class ItemKeyedTable<sdb::PriceRecord>;
template class ItemKeyedTable<sdb::SizeRecord>;
template class ItemKeyedTable<sdb::DateRecord>;

std::string SearchTableFault(const SearchDatabase& db, const SearchTableNode& table, bool soleTable)
{
    const std::string key = table.fileName + (soleTable ? "" : "\n");
    if (const auto known = db.tableFaults_.find(key); known != db.tableFaults_.end())
        return known->second;
    // The file the fault lies in: the table, or a list of its words.
    std::string tableFaultFile = table.fileName;
    const auto check = [&]() -> std::string {
        const TableFile* file = db.openTable(table.fileName);
        // The build makes a file for every table it lists, and removes only
        // one it marks to be deleted.
        if (!file)
            return (table.tableFlag & sdb::SearchTableEntry::FlagToDelete) != 0 ? std::string() : MissingFile;
        constexpr std::size_t Size = sdb::SearchTableRecord::Size;
        // An empty table is one the build writes for a noun whose items
        // carry no other word; one emptied loses the words listed for it
        // (below).
        if (file->size() % Size != 0)
            return bytesOfRecords(file->size(), Size);
        const std::string_view image = file->whole();
        if (image.size() != file->size())
            return "the file cannot be read";
        const std::int32_t itemWord = table.words.empty() ? 0 : table.words.front();
        const auto& m = db.byteOrder();
        // Without the word-number index no word's type can be learnt.
        const bool typesKnown = db.openTable(sdb::WordNumIndexFile.name) != nullptr;
        // The words listed for the table, each to be met in it (few: its
        // area and style words).
        std::vector<std::int32_t> listed;
        if (soleTable)
            forEachWithKey(db, sdb::ProductXAreaFile.name, sdb::WordPairRecord::Size, sdb::WordPairRecord::SecondAt,
                           itemWord, [&](const char* r) { listed.push_back(m.int32At(r + sdb::WordPairRecord::FirstAt)); });
        const std::size_t listedAreas = listed.size();
        forEachWithKey(db, sdb::StyleInTableFile.name, sdb::WordPairRecord::Size, sdb::WordPairRecord::FirstAt,
                       table.tableKey, [&](const char* r) { listed.push_back(m.int32At(r + sdb::WordPairRecord::SecondAt)); });
        const std::size_t listedStyles = listed.size() - listedAreas;
        std::sort(listed.begin(), listed.end());
        // And the other way: each style word of the table, and (for the
        // item word's sole table) each area word, is listed there; a list
        // cut short or emptied lost some. Each distinct word of the table
        // looked up once (by number, kept).
        std::unordered_set<std::int32_t> wordsSeen;
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        std::vector<bool> met(listed.size(), false);
        std::unordered_set<std::int32_t> componentWords;
        const std::size_t count = image.size() / Size;
        for (std::size_t i = 0; i < count; ++i) {
            const char* r = image.data() + i * Size;
            if (m.int32At(r + sdb::SearchTableRecord::ProductIdAt) == -1)
                break;  // the end mark a scan stops at
            const std::int32_t w = m.int32At(r + sdb::SearchTableRecord::WordAt);
            if (const auto at = std::lower_bound(listed.begin(), listed.end(), w); at != listed.end() && *at == w)
                met[std::size_t(at - listed.begin())] = true;
            else if (typesKnown && m.int32At(r + sdb::SearchTableRecord::HeadWordAt) == itemWord &&
                     wordsSeen.insert(w).second) {
                // (A component's own words are listed nowhere.)
                WordNode word;
                word.WordNum = w;
                LookupWordNumber(db, word);
                const bool style = word.Flags != -1 && (word.Flags & (flags::Style | flags::Appearance)) != 0;
                const bool area = soleTable && word.Flags != -1 && (word.Flags & flags::Area) != 0;
                if (style || area) {
                    const sdb::SearchFile& list = style ? sdb::StyleInTableFile : sdb::ProductXAreaFile;
                    tableFaultFile = std::string(list.name);
                    return "the word \"" + word.Text + "\" of " + table.fileName +
                           " is not listed for it (the file is cut short or damaged)";
                }
            }
            const std::int32_t head = m.int32At(r + sdb::SearchTableRecord::HeadWordAt);
            if (head == itemWord || !typesKnown || componentWords.contains(head))
                continue;
            WordNode word;
            word.WordNum = head;
            LookupWordNumber(db, word);
            if (word.Flags == -1 || (word.Flags & flags::Component) == 0)
                return "record " + std::to_string(i + 1) + " of " + std::to_string(count) +
                       " belongs to no item of the table (the file is damaged)";
            componentWords.insert(head);
        }
        if (const auto missing = std::size_t(std::count(met.begin(), met.end(), false)); missing > 0)
            return count == 0 ? std::string("the file is empty")
                              : std::to_string(missing) + " of the " + std::to_string(listed.size()) +
                                    " words listed for it are not in it (the file is cut short)";
        // The build writes the cross-reference files of a table whose items
        // carry area or style words (a chain for each word, a pair of
        // chains for each item): where it wrote some, one of them lost is
        // named. Area words give the chains of areas and the areas that go
        // with each set of styles (the style-area file); style words the
        // chains of styles and the styles that go with each set of areas
        // (the area-style file). A table of area words only has neither
        // the chains of styles nor the area-style file; one of style words
        // only neither the chains of areas nor the style-area file.
        // (Shortcut: a copy that lost all four reads as a table
        // without chains.)
        if (!listed.empty() && soleTable) {
            constexpr sdb::CrossReference Kinds[] = {sdb::CrossReference::AndArea, sdb::CrossReference::AndStyle,
                                                     sdb::CrossReference::AreaStyle, sdb::CrossReference::StyleArea};
            std::optional<std::string> lost;
            bool anyThere = false;
            for (const sdb::CrossReference kind : Kinds) {
                const std::string name = sdb::crossReferenceFileName(kind, table.fileName);
                const bool needed =
                    kind == sdb::CrossReference::AndArea || kind == sdb::CrossReference::StyleArea ? listedAreas > 0
                                                                                                   : listedStyles > 0;
                if (db.holds(name))
                    anyThere = true;
                else if (needed && !lost)
                    lost = name;
            }
            if (lost && anyThere) {
                tableFaultFile = *lost;
                return MissingFile;
            }
        }
        return {};
    };
    // The file is named (looked up) only when it is damaged.
    std::string fault = check();
    if (!fault.empty())
        fault = db.localPath(tableFaultFile) + ": " + fault;
    db.tableFaults_.emplace(key, fault);
    return fault;
}

const std::string& ItemTableFault(const SearchDatabase& db, const sdb::SearchFile& table)
{
    std::optional<std::string>& known = db.itemFaults_[table.name == sdb::PriceFile.name  ? 0
                                                       : table.name == sdb::SizeFile.name ? 1
                                                                                          : 2];
    return keptFault(db, known, table.name, [&](std::string_view image) -> std::string {
        const auto& m = db.byteOrder();
        const std::size_t count = image.size() / table.recordSize;
        Key3 previous{0, 0, 0};
        for (std::size_t i = 0; i < count; ++i) {
            const char* r = image.data() + i * table.recordSize;
            const Key3 key{m.int32At(r), m.int32At(r + 4), m.int32At(r + 8)};
            if (std::get<0>(key) < 0 || std::get<1>(key) <= 0 || std::get<2>(key) <= 0 || compareKey(key, previous) < 0)
                return "record " + std::to_string(i + 1) + " of " + std::to_string(count) +
                       " is out of the items' order (the file is damaged)";
            previous = key;
        }
        return {};
    });
}

int ListTableItems(const SearchDatabase& db, std::string_view tableFileName, SearchOutcome& outcome)
{
    const TableFile* table = db.openTable(tableFileName);
    const std::string_view records = table ? table->whole() : std::string_view();
    if (!table || records.size() != table->size())
        return -17;
    const auto& m = db.byteOrder();
    const char* previous = nullptr;
    for (std::size_t i = 0; i < records.size() / sdb::SearchTableRecord::Size; ++i) {
        const char* r = records.data() + i * sdb::SearchTableRecord::Size;
        // Equal keys are equal bytes.
        if (previous && std::memcmp(previous + 4, r + 4, 12) == 0)
            continue;
        previous = r;
        outcome.Items.push_back(ItemHit{m.int32At(r + 4), m.int32At(r + 8), m.int32At(r + 12)});
    }
    outcome.Count = std::int32_t(outcome.Items.size());
    return 0;
}

namespace {
std::string crossName(std::string_view prefix, std::string_view tableFileName)
{
    return std::string(prefix) + std::string(tableFileName.substr(std::min<std::size_t>(9, tableFileName.size())));
}
}  // namespace

std::string CrossFileFault(const SearchDatabase& db, const std::string& name)
{
    if (const auto known = db.tableFaults_.find(name); known != db.tableFaults_.end())
        return known->second;
    const auto check = [&]() -> std::string {
        const TableFile* file = db.openTable(name);
        if (!file)
            return {};
        constexpr std::size_t Size = 12;
        if (file->size() == 0)
            return "the file is empty";
        if (file->size() % Size != 0)
            return bytesOfRecords(file->size(), Size);
        const std::string_view image = file->whole();
        if (image.size() != file->size())
            return "the file cannot be read";
        const auto& m = db.byteOrder();
        const std::size_t count = image.size() / Size;
        // A chain file ("tblxand…") holds (chain, word, next chain), a cross
        // file (chain, chain, word); chains are 0 or above, a next chain -1
        // at the end, and each word is one of the dictionary (looked up once
        // per word, by number).
        const bool chains = sameNameNoCase(std::string_view(name).substr(0, 7), "tblxand");
        std::unordered_set<std::int32_t> known;
        for (std::size_t i = 0; i < count; ++i) {
            const char* r = image.data() + i * Size;
            const std::int32_t a = m.int32At(r), b = m.int32At(r + 4), c = m.int32At(r + 8);
            const std::int32_t word = chains ? b : c;
            bool sound = a >= 0 && (chains ? c >= -1 : b >= 0) && word > 0;
            if (sound && i > 0 && std::pair{a, b} < std::pair{m.int32At(r - Size), m.int32At(r - Size + 4)})
                sound = false;
            if (sound && known.insert(word).second) {
                WordNode node;
                node.WordNum = word;
                LookupWordNumber(db, node);
                sound = node.Flags != -1;
            }
            if (!sound)
                return "record " + std::to_string(i + 1) + " of " + std::to_string(count) +
                       " holds no chain of words of the table (the file is damaged)";
        }
        return {};
    };
    std::string fault = check();
    if (!fault.empty())
        fault = db.localPath(name) + ": " + fault;
    db.tableFaults_.emplace(name, fault);
    return fault;
}

namespace {
// The cross-reference file's records, its damage noted for the search (read
// as no file).
bool soundCrossFile(const SearchDatabase& db, const std::string& name)
{
    if (std::string fault = CrossFileFault(db, name); !fault.empty()) {
        db.noteDamage(fault);
        return false;
    }
    return true;
}
}  // namespace

std::int32_t FollowWordChain(const SearchDatabase& db, const std::vector<std::int32_t>& words,
                             std::string_view tableFileName, bool style)
{
    const std::string name = crossName(style ? "tblxandstyle" : "tblxandarea", tableFileName);
    if (!soundCrossFile(db, name))
        return -2;
    Records records(db, name, 12);
    if (!records.isOpen())
        return -2;
    if (records.byteSize() < 3)
        return -1;
    const auto& m = db.byteOrder();
    std::int32_t chain = 0;
    using Pair = std::pair<std::int32_t, std::int32_t>;
    for (std::int32_t w : words) {
        auto at = firstWithKey(records, Pair{chain, w}, [&](const char* r) { return Pair{m.int32At(r), m.int32At(r + 4)}; });
        const char* r = at ? records.at(*at) : nullptr;
        if (!r)
            return -1;
        chain = m.int32At(r + 8);
        if (chain == -1)
            return -1;
    }
    return chain;
}

int CollectCrossWords(const SearchDatabase& db, std::int32_t first, std::int32_t second, WordList& list,
                      std::string_view tableFileName, bool styleFirst)
{
    const std::string name = crossName(styleFirst ? "tblxstylearea" : "tblxareastyle", tableFileName);
    if (!soundCrossFile(db, name))
        return -2;
    Records records(db, name, 12);
    if (!records.isOpen())
        return -2;
    if (records.byteSize() < 3)
        return 0;
    const auto& m = db.byteOrder();
    using Pair = std::pair<std::int32_t, std::int32_t>;
    auto at = firstWithKey(records, Pair{first, second}, [&](const char* r) { return Pair{m.int32At(r), m.int32At(r + 4)}; });
    int n = 0;
    for (std::size_t i = at.value_or(records.count());; ++i) {
        const char* r = records.at(i);
        if (!r || m.int32At(r) != first || m.int32At(r + 4) != second)
            break;
        WordNode node;
        node.WordNum = m.int32At(r + 8);
        list.push_back(std::move(node));
        ++n;
    }
    return n;
}

}  // namespace orv::viewer::search
