#include "viewer/search/searchdatabase.h"

#include <algorithm>
#include <cstring>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/paths.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"

namespace orv::viewer::search {

namespace sdb = orv::searchdb;

TableFile::TableFile(const std::filesystem::path& path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
        size_ = std::size_t(st.st_size);
    } else if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

TableFile::~TableFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

TableFile::TableFile(TableFile&& other) noexcept : fd_(other.fd_), size_(other.size_)
{
    other.fd_ = -1;
}

TableFile& TableFile::operator=(TableFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

bool TableFile::read(std::size_t offset, char* out, std::size_t n) const
{
    if (fd_ < 0 || offset > size_ || n > size_ - offset)
        return false;
    while (n > 0) {
        const ssize_t got = ::pread(fd_, out, n, off_t(offset));
        if (got <= 0)
            return false;
        out += got;
        offset += std::size_t(got);
        n -= std::size_t(got);
    }
    return true;
}

TableFile SearchDatabase::openTable(std::string_view name) const
{
    // The writer's own spelling is the usual case; other letter cases are
    // looked up.
    if (paths::isSafeComponent(name)) {
        TableFile exact(directory_ / std::string(name));
        if (exact.isOpen())
            return exact;
    }
    const auto path = sdb::findFile(directory_, name);
    return path ? TableFile(*path) : TableFile();
}

std::optional<std::string> SearchDatabase::readTable(std::string_view name) const
{
    const TableFile file = openTable(name);
    if (!file.isOpen())
        return std::nullopt;
    std::string bytes(file.size(), '\0');
    if (!file.read(0, bytes.data(), bytes.size()))
        return std::nullopt;
    return bytes;
}

bool SearchDatabase::keywordAt(std::size_t index, std::array<char, sdb::KeywordRecord::Size>& buffer) const
{
    if (index >= keywordCount())
        return false;
    std::memcpy(buffer.data(), keywordImage_.data() + index * sdb::KeywordRecord::Size, buffer.size());
    return true;
}

std::unique_ptr<SearchDatabase> OpenSearchDatabase(std::string_view root)
{
    std::string base(root.empty() ? std::string_view(".") : root);
    const auto dir = paths::resolveBelowRoot(base, "flatfiledb");
    if (!dir)
        return nullptr;
    auto db = std::make_unique<SearchDatabase>();
    db->directory_ = std::filesystem::path(*dir);
    auto keywords = db->readTable(sdb::KeywordFile.name);
    if (!keywords)
        return nullptr;
    db->keywordImage_ = std::move(*keywords);
    auto sortPath = sdb::findFile(db->directory_, sdb::CharSortTableFile.name);
    if (!sortPath)
        return nullptr;
    auto sort = sdb::readCharSortTable(*sortPath);
    if (!sort)
        return nullptr;
    db->map_ = sort->byteOrder;
    db->order_ = sdb::CharOrder(sort->order.substr(0, std::min<std::size_t>(sort->order.size(), 256)));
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

// Index of a keyword record whose spelling equals `text`, by binary search.
std::optional<std::size_t> findSpelling(const SearchDatabase& db, std::string_view text)
{
    if (db.keywordCount() == 0)
        return std::nullopt;
    const std::string wanted = sdb::normaliseSpelling(text);
    std::int64_t lo = 0;
    std::int64_t hi = std::int64_t(db.keywordCount()) - 1;
    while (lo <= hi) {
        const std::int64_t probe = lo + (hi - lo) / 2;
        const KeywordAt k = readKeyword(db, std::size_t(probe));
        if (!k.ok)
            return std::nullopt;
        const int c = CompareKeywordText(db, wanted, k.spelling);
        if (c == 0)
            return std::size_t(probe);
        if (c < 0)
            hi = probe - 1;
        else
            lo = probe + 1;
    }
    return std::nullopt;
}

// The records of one table file, read a block at a time (a forward scan
// reads each block once).
class Records {
public:
    static constexpr std::size_t Block = 64;

    Records(const SearchDatabase& db, std::string_view name, std::size_t size)
        : file_(db.openTable(name)), size_(size), buf_(size * Block)
    {
    }
    bool isOpen() const { return file_.isOpen(); }
    std::size_t byteSize() const { return file_.size(); }
    std::size_t count() const { return file_.records(size_); }
    // Record i in a buffer that a later call may overwrite; null past the end.
    const char* at(std::size_t i)
    {
        if (i >= count())
            return nullptr;
        if (i < first_ || i >= first_ + held_) {
            const std::size_t n = std::min(Block, count() - i);
            if (!file_.read(i * size_, buf_.data(), n * size_)) {
                held_ = 0;
                return nullptr;
            }
            first_ = i;
            held_ = n;
        }
        return buf_.data() + (i - first_) * size_;
    }

private:
    TableFile file_;
    std::size_t size_;
    std::vector<char> buf_;
    std::size_t first_ = 0;
    std::size_t held_ = 0;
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

// Adds a word by number to a list sorted by text; false when already there.
bool addSortedWord(const SearchDatabase& db, WordList& list, std::int32_t wordNum)
{
    for (const WordNode& n : list)
        if (n.WordNum == wordNum)
            return false;
    WordNode node;
    node.WordNum = wordNum;
    LookupWordNumber(db, node);
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const WordNode& n) { return CompareTextNoCase(n.Text, node.Text) > 0; });
    list.insert(it, std::move(node));
    return true;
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
    if (!db.wordNumIndexTried_) {
        db.wordNumIndexTried_ = true;
        db.wordNumIndex_ = db.readTable(sdb::WordNumIndexFile.name);
    }
    if (!db.wordNumIndex_)
        return;
    const std::string& index = *db.wordNumIndex_;
    const auto& m = db.byteOrder();
    std::int64_t lo = 0, hi = std::int64_t(index.size() / sdb::WordNumIndexRecord::Size) - 1;
    while (lo <= hi) {
        const std::int64_t probe = lo + (hi - lo) / 2;
        const char* r = index.data() + std::size_t(probe) * sdb::WordNumIndexRecord::Size;
        const std::int32_t num = m.int32At(r);
        if (num == node.WordNum) {
            const std::int32_t at = m.int32At(r + sdb::WordNumIndexRecord::RecordNumberAt);
            const KeywordAt k = at >= 0 ? readKeyword(db, std::size_t(at)) : KeywordAt{};
            if (!k.ok)
                return;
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

int CollectPairedWords(const SearchDatabase& db, WordList& list, std::int32_t word, bool byItem)
{
    const std::size_t keyAt = byItem ? 4 : 0;
    const std::size_t otherAt = byItem ? 0 : 4;
    int added = 0;
    std::vector<std::int32_t> found;
    if (!forEachWithKey(db, byItem ? sdb::ProductXAreaFile.name : sdb::AreaXProductFile.name, 8, keyAt, word,
                        [&](const char* r) { found.push_back(db.byteOrder().int32At(r + otherAt)); }))
        return -1;
    for (std::int32_t w : found)
        added += addSortedWord(db, list, w) ? 1 : 0;
    return added;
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

int ResolveTableNames(const SearchDatabase& db, TableList& tables)
{
    Records records(db, sdb::TablesFile.name, sdb::SearchTableEntry::Size);
    if (!records.isOpen())
        return -1;
    const auto& m = db.byteOrder();
    for (auto it = tables.begin(); it != tables.end();) {
        auto at = firstWithKey(records, it->tableKey, [&](const char* r) { return m.int32At(r); });
        const char* r = at ? records.at(*at) : nullptr;
        if (r) {
            it->fileName = std::string(
                sdb::textfield::getRaw(r + sdb::SearchTableEntry::FileNameAt, sdb::SearchTableEntry::FileNameWidth));
            it->tableFlag = static_cast<std::uint8_t>(r[sdb::SearchTableEntry::FlagByteAt]);
        }
        if (!r || it->fileName.empty()) {
            it = tables.erase(it);
            continue;
        }
        ++it;
    }
    return tables.empty() ? -12 : 0;
}

int CollectStyleWordsOfTable(const SearchDatabase& db, WordList& list, std::int32_t tableKey)
{
    std::vector<std::int32_t> found;
    forEachWithKey(db, sdb::StyleInTableFile.name, 8, 0, tableKey,
                   [&](const char* r) { found.push_back(db.byteOrder().int32At(r + 4)); });
    int added = 0;
    for (std::int32_t w : found)
        added += addSortedWord(db, list, w) ? 1 : 0;
    return added;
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

int ListTableItems(const SearchDatabase& db, std::string_view tableFileName, SearchOutcome& outcome)
{
    const auto image = db.readTable(tableFileName);
    if (!image)
        return -17;
    const auto& m = db.byteOrder();
    std::optional<Key3> previous;
    for (std::size_t i = 0; i < image->size() / sdb::SearchTableRecord::Size; ++i) {
        const char* r = image->data() + i * sdb::SearchTableRecord::Size;
        const Key3 key{m.int32At(r + 4), m.int32At(r + 8), m.int32At(r + 12)};
        if (previous && *previous == key)
            continue;
        previous = key;
        outcome.Items.push_back(ItemHit{std::get<0>(key), std::get<1>(key), std::get<2>(key)});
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

std::int32_t FollowWordChain(const SearchDatabase& db, const std::vector<std::int32_t>& words,
                             std::string_view tableFileName, bool style)
{
    Records records(db, crossName(style ? "tblxandstyle" : "tblxandarea", tableFileName), 12);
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
    Records records(db, crossName(styleFirst ? "tblxstylearea" : "tblxareastyle", tableFileName), 12);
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
