#include "viewer/search/searchdatabase.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/paths/paths.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"

namespace orv::viewer::search {

namespace sdb = orv::searchdb;

std::optional<std::string> SearchDatabase::readTable(std::string_view name) const
{
    const auto path = sdb::findFile(directory_, name);
    if (!path)
        return std::nullopt;
    std::string bytes;
    if (sdb::readWholeFile(*path, bytes) != sdb::ReadStatus::Ok)
        return std::nullopt;
    return bytes;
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
    auto sortPath = sdb::findFile(db->directory_, sdb::CharSortTableFile.name);
    if (!sortPath)
        return nullptr;
    auto sort = sdb::readCharSortTable(*sortPath);
    if (!sort)
        return nullptr;
    db->map_ = sort->byteOrder;
    db->order_ = sdb::CharOrder(sort->order.substr(0, std::min<std::size_t>(sort->order.size(), 256)));
    db->keywordImage_ = std::move(*keywords);
    db->keywords_ = sdb::KeywordTable(db->keywordImage_, db->map_);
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
    if (index >= db.keywords().size())
        return false;
    out = db.keywords().record(index);
    return true;
}

int CompareKeywordText(const SearchDatabase& db, std::string_view a, std::string_view b)
{
    return db.charOrder().compare(a, b);
}

namespace {

// Index of a keyword record whose spelling equals `text`, by binary search.
std::optional<std::size_t> findSpelling(const SearchDatabase& db, std::string_view text)
{
    const auto& kw = db.keywords();
    if (kw.empty())
        return std::nullopt;
    const std::string wanted = sdb::normaliseSpelling(text);
    std::int64_t lo = 0;
    std::int64_t hi = std::int64_t(kw.size()) - 1;
    sdb::KeywordTable::SpellingBuffer buf;
    while (lo <= hi) {
        const std::int64_t probe = lo + (hi - lo) / 2;
        const int c = CompareKeywordText(db, wanted, kw.spelling(std::size_t(probe), buf));
        if (c == 0)
            return std::size_t(probe);
        if (c < 0)
            hi = probe - 1;
        else
            lo = probe + 1;
    }
    return std::nullopt;
}

bool sameSpelling(const SearchDatabase& db, std::size_t a, std::size_t b)
{
    sdb::KeywordTable::SpellingBuffer ba, bb;
    return CompareKeywordText(db, db.keywords().spelling(a, ba), db.keywords().spelling(b, bb)) == 0;
}

// Binary search over fixed records for one whose key equals `want`; then the
// first of the equal run. `key` reads a record's key as a comparable value.
template <class Key, class KeyOf>
std::optional<std::size_t> firstWithKey(std::string_view image, std::size_t size, const Key& want, KeyOf keyOf)
{
    std::size_t lo = 0, hi = image.size() / size;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (keyOf(image.data() + mid * size) < want)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < image.size() / size && !(want < keyOf(image.data() + lo * size)))
        return lo;
    return std::nullopt;
}

int compareTextNoCase(std::string_view a, std::string_view b)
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
                           [&](const WordNode& n) { return compareTextNoCase(n.Text, node.Text) > 0; });
    list.insert(it, std::move(node));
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
    const auto& kw = db.keywords();
    node.WordNum = kw.wordNum(*hit);
    node.Flags = kw.flags(*hit);
    for (std::size_t i = *hit; i > 0 && sameSpelling(db, i - 1, *hit); --i)
        node.Flags |= kw.flags(i - 1);
    for (std::size_t i = *hit + 1; i < kw.size() && sameSpelling(db, i, *hit); ++i)
        node.Flags |= kw.flags(i);
}

void LookupWordForClass(const SearchDatabase& db, WordNode& node)
{
    const auto hit = findSpelling(db, node.Text);
    if (!hit) {
        node.WordNum = -1;
        return;
    }
    const auto& kw = db.keywords();
    if ((kw.flags(*hit) & node.Flags) == node.Flags) {
        node.WordNum = kw.wordNum(*hit);
        return;
    }
    std::optional<std::int32_t> found;
    for (std::size_t i = *hit; i > 0 && sameSpelling(db, i - 1, *hit); --i)
        if ((kw.flags(i - 1) & node.Flags) == node.Flags) {
            found = kw.wordNum(i - 1);
            break;
        }
    for (std::size_t i = *hit + 1; i < kw.size() && sameSpelling(db, i, *hit); ++i)
        if (kw.flags(i) == node.Flags) {
            found = kw.wordNum(i);
            break;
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
    const std::string_view image = *db.wordNumIndex_;
    const auto at = firstWithKey(image, sdb::WordNumIndexRecord::Size, node.WordNum,
                                 [&](const char* r) { return db.byteOrder().int32At(r); });
    if (!at)
        return;
    const std::int32_t index =
        db.byteOrder().int32At(image.data() + *at * sdb::WordNumIndexRecord::Size + sdb::WordNumIndexRecord::RecordNumberAt);
    sdb::KeywordRecord rec;
    if (index < 0 || !ReadKeywordRecord(db, std::size_t(index), rec))
        return;
    node.WordNum = rec.WordNum;
    node.Flags = rec.Flags;
    node.Text = db.keywords().spelling(std::size_t(index));
}

int CollectPairedWords(const SearchDatabase& db, WordList& list, std::int32_t word, bool byItem)
{
    const auto image = db.readTable(byItem ? sdb::ProductXAreaFile.name : sdb::AreaXProductFile.name);
    if (!image)
        return -1;
    const std::size_t keyAt = byItem ? 4 : 0;
    const std::size_t otherAt = byItem ? 0 : 4;
    const auto& m = db.byteOrder();
    auto first = firstWithKey(*image, 8, word, [&](const char* r) { return m.int32At(r + keyAt); });
    int added = 0;
    for (std::size_t i = first.value_or(image->size() / 8); i < image->size() / 8; ++i) {
        const char* r = image->data() + i * 8;
        if (m.int32At(r + keyAt) != word)
            break;
        added += addSortedWord(db, list, m.int32At(r + otherAt)) ? 1 : 0;
    }
    return added;
}

namespace {
template <class F>
int forWordToTable(const SearchDatabase& db, std::int32_t word, F f)
{
    const auto image = db.readTable(sdb::WordToTableFile.name);
    if (!image)
        return -1;
    constexpr std::size_t size = sdb::WordToTableRecord::Size;
    const auto& m = db.byteOrder();
    auto first = firstWithKey(*image, size, word, [&](const char* r) { return m.int32At(r); });
    for (std::size_t i = first.value_or(image->size() / size); i < image->size() / size; ++i) {
        const char* r = image->data() + i * size;
        if (m.int32At(r) != word)
            break;
        f(m.int32At(r + sdb::WordToTableRecord::TableKeyAt),
          static_cast<std::uint8_t>(r[sdb::WordToTableRecord::FlagAt]));
    }
    return 0;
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
    const auto image = db.readTable(sdb::TablesFile.name);
    if (!image)
        return -1;
    constexpr std::size_t size = sdb::SearchTableEntry::Size;
    const auto& m = db.byteOrder();
    for (auto it = tables.begin(); it != tables.end();) {
        auto at = firstWithKey(*image, size, it->tableKey, [&](const char* r) { return m.int32At(r); });
        if (!at) {
            it = tables.erase(it);
            continue;
        }
        const char* r = image->data() + *at * size;
        it->fileName = std::string(
            sdb::textfield::getRaw(r + sdb::SearchTableEntry::FileNameAt, sdb::SearchTableEntry::FileNameWidth));
        it->tableFlag = static_cast<std::uint8_t>(r[sdb::SearchTableEntry::FlagByteAt]);
        if (it->fileName.empty()) {
            it = tables.erase(it);
            continue;
        }
        ++it;
    }
    return tables.empty() ? -12 : 0;
}

int CollectStyleWordsOfTable(const SearchDatabase& db, WordList& list, std::int32_t tableKey)
{
    const auto image = db.readTable(sdb::StyleInTableFile.name);
    if (!image)
        return 0;
    const auto& m = db.byteOrder();
    auto first = firstWithKey(*image, 8, tableKey, [&](const char* r) { return m.int32At(r); });
    int added = 0;
    for (std::size_t i = first.value_or(image->size() / 8); i < image->size() / 8; ++i) {
        const char* r = image->data() + i * 8;
        if (m.int32At(r) != tableKey)
            break;
        added += addSortedWord(db, list, m.int32At(r + 4)) ? 1 : 0;
    }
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
    const auto image = db.readTable(crossName(style ? "tblxandstyle" : "tblxandarea", tableFileName));
    if (!image)
        return -2;
    if (image->size() < 3)
        return -1;
    const auto& m = db.byteOrder();
    std::int32_t chain = 0;
    using Pair = std::pair<std::int32_t, std::int32_t>;
    for (std::int32_t w : words) {
        auto at = firstWithKey(*image, 12, Pair{chain, w},
                               [&](const char* r) { return Pair{m.int32At(r), m.int32At(r + 4)}; });
        if (!at)
            return -1;
        chain = m.int32At(image->data() + *at * 12 + 8);
        if (chain == -1)
            return -1;
    }
    return chain;
}

int CollectCrossWords(const SearchDatabase& db, std::int32_t first, std::int32_t second, WordList& list,
                      std::string_view tableFileName, bool styleFirst)
{
    const auto image = db.readTable(crossName(styleFirst ? "tblxstylearea" : "tblxareastyle", tableFileName));
    if (!image)
        return -2;
    if (image->size() < 3)
        return 0;
    const auto& m = db.byteOrder();
    using Pair = std::pair<std::int32_t, std::int32_t>;
    auto at = firstWithKey(*image, 12, Pair{first, second},
                           [&](const char* r) { return Pair{m.int32At(r), m.int32At(r + 4)}; });
    int n = 0;
    for (std::size_t i = at.value_or(image->size() / 12); i < image->size() / 12; ++i) {
        const char* r = image->data() + i * 12;
        if (m.int32At(r) != first || m.int32At(r + 4) != second)
            break;
        WordNode node;
        node.WordNum = m.int32At(r + 8);
        list.push_back(std::move(node));
        ++n;
    }
    return n;
}

}  // namespace orv::viewer::search
