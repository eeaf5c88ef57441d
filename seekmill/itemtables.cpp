#include "seekmill/itemtables.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <span>
#include <unordered_set>

#include "seekmill/categorysetup.h"
#include "seekmill/recordsets.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/keywordtable.h"
#include "shared/searchdb/records.h"

namespace orv::seekmill {

// ---- SortedWordSets ---------------------------------------------------------

SortedWordSets::Node*& SortedWordSets::slot(std::int32_t key)
{
    // Word numbers and table keys are small: a table indexed by key finds
    // their nodes; other keys go to the hash index.
    if (key >= 0 && key < DirectKeys) {
        if (std::size_t(key) >= direct_.size())
            direct_.resize(std::max<std::size_t>(std::size_t(key) + 1, 2 * direct_.size()), nullptr);
        return direct_[std::size_t(key)];
    }
    return byKey_[key];
}

void SortedWordSets::add(std::int32_t key, std::uint8_t flag, std::int32_t value)
{
    Node*& node = slot(key);
    if (node == nullptr) {
        auto [it, created] = nodes_.try_emplace(key);  // a failure leaves a null slot, as if never asked
        if (created)
            it->second.flag = flag;
        node = &it->second;
    }
    std::vector<std::int32_t>& values = node->values;
    const auto at = std::lower_bound(values.begin(), values.end(), value);
    if (at == values.end() || *at != value)
        values.insert(at, value);
}

std::size_t SortedWordSets::pairCount() const
{
    std::size_t n = 0;
    for (const auto& [key, node] : nodes_)
        n += node.values.size();
    return n;
}

// ---- TableList ----------------------------------------------------------------

namespace {

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The first `count` characters of a UTF-8 text.
std::string cutCharacters(std::string_view utf8, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t n = 0; at < utf8.size() && n < count; ++n) {
        ++at;
        while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80)
            ++at;
    }
    return std::string(utf8.substr(0, at));
}

}  // namespace

const TableEntry* TableList::findNoun(std::int32_t noun) const
{
    const auto it = byNoun_.find(noun);
    return it == byNoun_.end() ? nullptr : &entries_[it->second];
}

const TableEntry* TableList::findKey(std::int32_t key) const
{
    // Keys are ascending in the list; a list read from a file may have gaps.
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                     [](const TableEntry& e, std::int32_t k) { return e.key < k; });
    if (it != entries_.end() && it->key == key)
        return &*it;
    for (const TableEntry& e : entries_)
        if (e.key == key)
            return &e;
    return nullptr;
}

const TableEntry& TableList::addNoun(std::int32_t noun, std::string_view spelling)
{
    if (const TableEntry* found = findNoun(noun))
        return *found;
    TableEntry entry;
    entry.key = entries_.empty() ? 1 : entries_.back().key + 1;
    entry.noun = noun;
    entry.fileName = searchdb::searchTableFileName(spelling);

    std::unordered_set<std::string> taken;
    for (const TableEntry& e : entries_)
        taken.insert(lowerAscii(e.fileName));
    if (taken.contains(lowerAscii(entry.fileName))) {
        // Two nouns whose converted spellings agree: the later one gets its
        // own file, its spelling cut so that "_" and its key fit.
        const std::string_view name = entry.fileName;
        const std::string_view converted =
            name.substr(searchdb::SearchTablePrefix.size(), name.size() - searchdb::SearchTablePrefix.size() - 4);
        for (int round = 0; taken.contains(lowerAscii(entry.fileName)); ++round) {
            std::string suffix = "_" + std::to_string(entry.key);
            if (round > 0)
                suffix += "_" + std::to_string(round);
            const std::size_t room =
                searchdb::SearchTableNounLength > suffix.size() ? searchdb::SearchTableNounLength - suffix.size() : 0;
            entry.fileName = std::string(searchdb::SearchTablePrefix) + cutCharacters(converted, room) + suffix + ".tbl";
        }
    }
    entries_.push_back(std::move(entry));
    byNoun_[noun] = entries_.size() - 1;
    return entries_.back();
}

void TableList::append(TableEntry entry)
{
    byNoun_.try_emplace(entry.noun, entries_.size());
    entries_.push_back(std::move(entry));
}

void TableList::clear()
{
    entries_.clear();
    byNoun_.clear();
}

// ---- The item pass --------------------------------------------------------------

namespace {

using Params = std::vector<dao::Value>;

// Thrown inside the pass after a failure has been reported.
struct PassStopped {};

// The rows of a per-item table, read whole on first use and kept in item
// order, so that each item's rows are a look-up away instead of a
// query per item. The rows of one item keep the order of the per-item query.
template <class Recordset, class Row>
class RowsByItem {
public:
    // Reads the table on the first call; throws dao::Error as the open or a
    // read does.
    template <class Copy>
    void load(dao::Database& db, std::string_view query, Copy copy)
    {
        if (loaded_)
            return;
        Recordset rs(db);
        rs.openForwardOnly(query);
        for (; !rs.isEOF(); rs.moveNext())
            rows_.push_back(copy(rs));
        loaded_ = true;
        indexed_ = false;
        runs_.clear();
    }
    bool loaded() const { return loaded_; }
    // Asks the processor for where an item's rows start (prefetchIndex),
    // then for the rows (prefetchRows, some items later): the pass takes
    // the items in category order, not in key order, and a large
    // catalogue's rows are far beyond the caches. No effect before the
    // first look-up.
    void prefetchIndex(std::int32_t item) const
    {
        if (const std::uint32_t* at = start(item))
            __builtin_prefetch(at);
    }
    void prefetchRows(std::int32_t item) const
    {
        if (const std::uint32_t* at = start(item); at && *at < rows_.size())
            __builtin_prefetch(rows_.data() + *at);
    }
    // The rows whose item key is `item` (`key` gives a row's; the same
    // function every call).
    template <class Key>
    std::span<const Row> of(std::int32_t item, Key key)
    {
        if (!indexed_)
            index(key);
        if (!starts_.empty()) {
            const std::int64_t at = std::int64_t(item) - firstKey_;
            if (at < 0 || at + 1 >= std::int64_t(starts_.size()))
                return {};
            return std::span<const Row>(rows_.data() + starts_[std::size_t(at)],
                                        rows_.data() + starts_[std::size_t(at) + 1]);
        }
        const auto it = runs_.find(item);
        if (it == runs_.end())
            return {};
        return std::span<const Row>(rows_.data() + it->second.first, rows_.data() + it->second.second);
    }

private:
    const std::uint32_t* start(std::int32_t item) const
    {
        if (!indexed_ || starts_.empty())
            return nullptr;
        const std::int64_t at = std::int64_t(item) - firstKey_;
        return at < 0 || at + 1 >= std::int64_t(starts_.size()) ? nullptr : starts_.data() + at;
    }
    // Where each item's run of rows starts and ends, found once: the queries
    // give the rows in item order, and item keys are mostly dense, so the
    // runs are a table indexed by key; a map of the runs otherwise.
    template <class Key>
    void index(Key key)
    {
        indexed_ = true;
        starts_.clear();
        runs_.clear();
        if (rows_.empty())
            return;
        const bool sorted =
            std::is_sorted(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) { return key(a) < key(b); });
        const std::int64_t span = std::int64_t(key(rows_.back())) - key(rows_.front()) + 1;
        if (sorted && span <= 4 * std::int64_t(rows_.size()) + 4096) {
            firstKey_ = key(rows_.front());
            starts_.assign(std::size_t(span) + 1, 0);
            std::size_t r = 0;
            for (std::int64_t k = 0; k < span; ++k) {
                while (r < rows_.size() && std::int64_t(key(rows_[r])) - firstKey_ < k)
                    ++r;
                starts_[std::size_t(k)] = static_cast<std::uint32_t>(r);
            }
            starts_[std::size_t(span)] = static_cast<std::uint32_t>(rows_.size());
            return;
        }
        for (std::size_t i = 0; i < rows_.size();) {
            std::size_t j = i + 1;
            while (j < rows_.size() && key(rows_[j]) == key(rows_[i]))
                ++j;
            runs_.try_emplace(key(rows_[i]), i, j);
            i = j;
        }
    }

    bool loaded_ = false;
    bool indexed_ = false;
    std::vector<Row> rows_;
    std::int64_t firstKey_ = 0;
    std::vector<std::uint32_t> starts_;  // row of key firstKey_ + k; one more at the end
    std::unordered_map<std::int32_t, std::pair<std::size_t, std::size_t>> runs_;
};

// The records of each search table, gathered in memory and appended to its
// file a chunk at a time (opened, appended, closed), so that a build over
// many tables neither keeps hundreds of files open nor opens one per item.
// A table's file is created when the table is first used. At most
// MaxWaiting bytes wait in all; beyond that the largest waiting chunk is
// written first. The files' bytes are those of appending record by record;
// a failed pass writes what waits before it ends.
class TableAppender {
public:
    static constexpr std::size_t ChunkBytes = std::size_t(64) << 10;
    static constexpr std::size_t MaxWaiting = std::size_t(4) << 20;

    // The waiting bytes of table `key`, whose file is `path()` (asked only
    // for a table met the first time); nullptr when the file cannot be
    // created.
    template <class Path>
    std::string* get(std::int32_t key, Path path)
    {
        auto it = tables_.find(key);
        if (it == tables_.end()) {
            const std::filesystem::path file = path();
            std::FILE* f = std::fopen(file.c_str(), "ab");
            if (f == nullptr)
                return nullptr;
            std::fclose(f);
            it = tables_.emplace(key, Table{file.string(), {}}).first;
        }
        Table& t = it->second;
        if (!t.touched) {
            t.touched = true;
            t.sizeAtTouch = t.waiting.size();
            touched_.push_back(&t);
        }
        return &t.waiting;
    }

    // After an item: writes the chunks that are full, and the largest ones
    // while too much waits. False when a write failed. Only the tables the
    // item added to are looked at.
    bool settle()
    {
        bool ok = true;
        for (Table* t : touched_) {
            t->touched = false;
            waiting_ += t->waiting.size() - t->sizeAtTouch;
            if (t->waiting.size() >= ChunkBytes)
                ok = append(*t) && ok;
        }
        touched_.clear();
        while (ok && waiting_ > MaxWaiting) {
            auto largest = std::max_element(tables_.begin(), tables_.end(), [](const auto& a, const auto& b) {
                return a.second.waiting.size() < b.second.waiting.size();
            });
            ok = append(largest->second);
        }
        return ok;
    }

    // Writes everything that waits; false when a write failed.
    bool flushAll()
    {
        bool ok = true;
        for (auto& [key, t] : tables_)
            ok = append(t) && ok;
        for (Table* t : touched_)
            t->touched = false;
        touched_.clear();
        return ok;
    }

private:
    struct Table {
        std::string path;
        std::string waiting;
        bool touched = false;     // added to since the last settle
        std::size_t sizeAtTouch = 0;
    };
    bool append(Table& t)
    {
        if (t.waiting.empty())
            return true;
        waiting_ -= std::min(waiting_, t.waiting.size());
        std::FILE* f = std::fopen(t.path.c_str(), "ab");
        if (f == nullptr)
            return false;
        std::setvbuf(f, nullptr, _IONBF, 0);  // the waiting bytes in one write
        const bool written = std::fwrite(t.waiting.data(), 1, t.waiting.size(), f) == t.waiting.size();
        const bool closed = std::fclose(f) == 0;
        t.waiting.clear();
        return written && closed;
    }
    std::unordered_map<std::int32_t, Table> tables_;
    std::vector<Table*> touched_;  // tables added to since the last settle
    std::size_t waiting_ = 0;      // bytes waiting in all, as of the last settle
};

struct Noun {
    std::int32_t wordId = 0;
    std::int32_t wordNum = 0;
};

// The words of the current category chain and of the current item.
struct ItemWords {
    std::vector<std::int32_t> chainArea;
    std::vector<Noun> chainNouns;
    std::vector<std::int32_t> chainOther;
    std::vector<std::int32_t> area;
    std::vector<Noun> nouns;
    std::vector<std::int32_t> other;
};

class ItemPass {
public:
    ItemPass(dao::Database& db, BuildWork& work, ItemTables& out, BuildReport& report)
        : db_(db), work_(work), out_(out), report_(report),
          keywordTable_(work.keywordImage)
    {
    }

    void run();
    void flush() { files_.flushAll(); }

private:
    [[noreturn]] void fail(std::string_view text)
    {
        report_.ReportError(text);
        throw PassStopped{};
    }
    // "Failed to Find Category Record", naming the item the walk was on and
    // the category id it could not find, so that the author can mend the
    // row (another program may have deleted the category under it).
    [[noreturn]] void categoryMissing(std::int32_t missing) { fail(missingText(missing)); }
    std::string missingText(std::int32_t missing);
    // "Skipped tblProduct "ghost lamp" (ProductID 15): its category 7 is not
    // in the build" (or "its category 7 is under category 4, which is not
    // in the build").
    std::string skippedText(std::int32_t productId, std::int32_t missing);
    // The category of the chain from `rangeId` up to the top that is not
    // among the build's records; 0 when the chain is whole.
    std::int32_t missingInChain(std::int32_t rangeId) const;
    bool categoryIncluded(std::int32_t rangeId);
    void loadChain(std::int32_t rangeId);
    void loadItemWords(std::int32_t productId);
    void loadStyleLinks(std::int32_t productId);
    void writeNounGroups();
    void writeNounGroup(std::int32_t noun, std::span<const std::int32_t> ownWordIds, bool chain);
    struct ComponentRecordWord {
        std::int32_t head;
        std::int32_t word;
    };
    const std::vector<ComponentRecordWord>& componentRecords();
    void write(std::string& table, std::int32_t head, std::int32_t word);

    dao::Database& db_;
    BuildWork& work_;
    ItemTables& out_;
    BuildReport& report_;
    TableAppender files_;
    searchdb::KeywordTable keywordTable_;

    ItemWords words_;
    std::int32_t topCategory_ = 0;
    std::int32_t rangeId_ = 0;
    std::int32_t productId_ = 0;
    std::int16_t kind_ = 0;
    bool styleLinks_ = false;
    std::span<const ProductStyleLinkRow> links_;
    RowsByItem<rsKeywordDescribes, EntityWordRow> describes_;
    RowsByItem<rsProductStyleLink, ProductStyleLinkRow> styleLinkRows_;
    RowsByItem<rsProductComps, ProductCompsRow> options_;
    RowsByItem<rsProdCompStyle, ProdCompStyleRow> compStyles_;
    std::optional<std::vector<ComponentRecordWord>> components_;
    // writeNounGroups' work lists, kept from item to item for their room.
    std::vector<std::pair<std::int32_t, bool>> meanings_;
    std::vector<std::int32_t> ownNouns_;
};

bool ItemPass::categoryIncluded(std::int32_t rangeId)
{
    if (work_.pubSetId == -1)
        return true;
    RstRangeXPubset rows(db_);
    try {
        rows.open(query::RangeXPubset, Params{rangeId, work_.pubSetId});
    } catch (const dao::Error&) {
        fail("Failed to open tbltRangeXPubset");
    }
    // A row excludes the category from the set.
    return rows.isEOF();
}

std::int32_t ItemPass::missingInChain(std::int32_t rangeId) const
{
    std::int32_t at = rangeId;
    for (std::size_t steps = 0; steps < work_.categories.size(); ++steps) {
        const std::ptrdiff_t i = work_.findCategory(at);
        if (i < 0)
            return at;
        const CategoryRecord& category = work_.categories[static_cast<std::size_t>(i)];
        if (category.ParentID == 0)
            return 0;
        at = category.ParentID;
    }
    return 0;
}

std::string ItemPass::skippedText(std::int32_t productId, std::int32_t missing)
{
    std::string text = "Skipped tblProduct ";
    try {
        dao::Recordset rs = db_.openRecordset("SELECT PartNo FROM tblProduct WHERE ProductID = ?",
                                              {dao::Value(productId)}, dao::RecordsetType::Snapshot);
        if (!rs.eof() && !rs.isNull("PartNo"))
            text += "\"" + rs.field("PartNo").toText() + "\" ";
    } catch (const dao::Error&) {
        // The id alone names the item.
    }
    text += "(ProductID " + std::to_string(productId) + "): ";
    if (missing == rangeId_)
        return text + "its category " + std::to_string(missing) + " is not in the build";
    return text + "its category " + std::to_string(rangeId_) + " is under category " + std::to_string(missing) +
           ", which is not in the build";
}

std::string ItemPass::missingText(std::int32_t missing)
{
    std::string text = "Failed to Find Category Record: item ";
    std::string partNo;
    try {
        dao::Recordset rs = db_.openRecordset("SELECT PartNo FROM tblProduct WHERE ProductID = ?",
                                              {dao::Value(productId_)}, dao::RecordsetType::Snapshot);
        if (!rs.eof() && !rs.isNull("PartNo"))
            partNo = rs.field("PartNo").toText();
    } catch (const dao::Error&) {
        // The id alone names the item.
    }
    if (!partNo.empty())
        text += "\"" + partNo + "\" ";
    text += "(ProductID " + std::to_string(productId_) + ") is in category " + std::to_string(rangeId_);
    if (missing == rangeId_)
        text += ", which is not in tblSubRange";
    else
        text += ", whose parent category " + std::to_string(missing) + " is not in tblSubRange";
    return text;
}

void ItemPass::loadChain(std::int32_t rangeId)
{
    words_.chainArea.clear();
    words_.chainNouns.clear();
    words_.chainOther.clear();
    KeywordArrays& keywords = work_.keywords;
    std::int32_t at = rangeId;
    // A chain never has more links than there are categories (a ParentID
    // loop ends the walk there).
    for (std::size_t steps = 0; steps < work_.categories.size(); ++steps) {
        const std::ptrdiff_t i = work_.findCategory(at);
        if (i < 0)
            categoryMissing(at);
        const CategoryRecord& category = work_.categories[static_cast<std::size_t>(i)];
        for (std::int32_t w : category.words.area.wordNums) {
            words_.chainArea.push_back(w);
            keywords.markMeaning(w);
        }
        const WordSection& nouns = category.words.nouns;
        for (std::size_t k = 0; k < nouns.size(); ++k) {
            words_.chainNouns.push_back({nouns.wordIds[k], nouns.wordNums[k]});
            keywords.markMeaning(nouns.wordNums[k]);
        }
        for (std::int32_t w : category.words.other.wordNums) {
            words_.chainOther.push_back(w);
            keywords.markMeaning(w);
        }
        topCategory_ = at;
        if (category.ParentID == 0)
            break;
        at = category.ParentID;
    }
}

void ItemPass::loadItemWords(std::int32_t productId)
{
    words_.area.clear();
    words_.nouns.clear();
    words_.other.clear();
    KeywordArrays& keywords = work_.keywords;
    if (!describes_.loaded()) {
        rsKeywordDescribes probe(db_);
        try {
            probe.open(query::KeywordDescribes, Params{productId});
        } catch (const dao::Error&) {
            fail("Failed to open tblKeywordDescribes");
        }
        try {
            describes_.load(db_, query::AllKeywordDescribes, [](const rsKeywordDescribes& r) {
                return EntityWordRow{r.EntityID, r.WordID};
            });
        } catch (const dao::Error&) {
            fail("Unexpected Exception tblKeywordDescribes");
        }
    }
    for (const EntityWordRow& row : describes_.of(productId, [](const EntityWordRow& r) { return r.EntityID; })) {
        const std::ptrdiff_t i = keywords.findWordId(row.WordID);
        if (i < 0) {
            report_.ReportError("Failed to Find Wdindex Setting Up Item Words");
            report_.ReportCountOne(row.WordID);
            throw PassStopped{};
        }
        const auto at = static_cast<std::size_t>(i);
        const std::int32_t wordNum = keywords.wordNums[at];
        if (wordNum == -1) {
            report_.ReportError("Bad Dnum in kwddata");
            report_.ReportCountOne(static_cast<std::int32_t>(at));
            throw PassStopped{};
        }
        keywords.markWord(at);
        const std::int32_t flags = keywords.flags[at];
        if (flags & wordtype::Area)
            words_.area.push_back(wordNum);
        else if (flags & wordtype::Product)
            words_.nouns.push_back({row.WordID, wordNum});
        else
            words_.other.push_back(wordNum);
    }
}

void ItemPass::loadStyleLinks(std::int32_t productId)
{
    links_ = {};
    styleLinks_ = false;
    if (words_.nouns.empty())
        return;
    if (!styleLinkRows_.loaded()) {
        rsProductStyleLink probe(db_);
        try {
            probe.open(query::ProductStyleLink, Params{productId});
        } catch (const dao::Error&) {
            fail("Failed to open tblProductStyleLink");
        }
        try {
            styleLinkRows_.load(db_, query::AllProductStyleLinks, [](const rsProductStyleLink& r) {
                return ProductStyleLinkRow{r.ProductID, r.ProdKwd, r.StyleKwd};
            });
        } catch (const dao::Error&) {
            fail("Unexpected exception tblProductStyleLink");
        }
    }
    links_ = styleLinkRows_.of(productId, [](const ProductStyleLinkRow& r) { return r.ProductID; });
    if (links_.empty())
        return;
    styleLinks_ = true;
    std::stable_sort(words_.nouns.begin(), words_.nouns.end(),
                     [](const Noun& a, const Noun& b) { return a.wordId < b.wordId; });
}

void ItemPass::write(std::string& table, std::int32_t head, std::int32_t word)
{
    const auto bytes = searchdb::SearchTableRecord{head, 0, rangeId_, productId_, word}.encode();
    table.append(bytes.data(), bytes.size());
}

// The component records of the current item, worked out once per item (the
// queries and the in-use marks happen once) and written into each of its
// noun tables.
const std::vector<ItemPass::ComponentRecordWord>& ItemPass::componentRecords()
{
    if (components_)
        return *components_;
    std::vector<ComponentRecordWord> records;
    KeywordArrays& keywords = work_.keywords;

    if (!options_.loaded()) {
        try {
            rsProductComps probe(db_);
            probe.open(query::ProductComps, Params{productId_});
            options_.load(db_, query::AllProductComps, [](const rsProductComps& r) {
                return ProductCompsRow{r.ProductID, r.ComponentID};
            });
        } catch (const dao::Error&) {
            fail("Failed to open tblOptions");
        }
    }
    const std::ptrdiff_t top = work_.findCategory(topCategory_);
    if (top < 0)
        categoryMissing(topCategory_);
    const std::vector<ComponentRecord>* list = &work_.categories[static_cast<std::size_t>(top)].components;
    std::size_t at = 0;
    bool onRoot = false;
    for (const ProductCompsRow& option : options_.of(productId_, [](const ProductCompsRow& r) { return r.ProductID; })) {
        const std::int32_t componentId = option.ComponentID;
        if (componentId > 255 && !onRoot) {
            onRoot = true;
            list = &work_.categories.front().components;
            at = 0;
            if (list->empty())
                fail("Failed to find Component Data for Catalogue");
        }
        while (at < list->size() && (*list)[at].ComponentID != componentId)
            ++at;
        if (at >= list->size())
            fail("Failed to Find Component Data for Component");
        const ComponentRecord& component = (*list)[at];
        const std::int32_t head = component.componentWord;
        keywords.markMeaning(head);
        for (std::int32_t d : component.words) {
            records.push_back({head, d});
            keywords.markMeaning(d);
        }
        // The descriptions each category from the item's up to its top one
        // gives this component.
        for (std::int32_t range = rangeId_;;) {
            const std::ptrdiff_t i = work_.findCategory(range);
            if (i < 0)
                categoryMissing(range);
            const CategoryRecord& category = work_.categories[static_cast<std::size_t>(i)];
            for (const ComponentDescription& description : category.descriptions)
                if (description.ComponentID == componentId) {
                    for (std::int32_t d : description.words) {
                        keywords.markMeaning(d);
                        records.push_back({head, d});
                    }
                    break;
                }
            if (range == topCategory_ || category.ParentID == 0)
                break;
            range = category.ParentID;
        }
        if (!compStyles_.loaded()) {
            try {
                rsProdCompStyle probe(db_);
                probe.open(query::ProdCompStyle, Params{productId_, componentId});
                compStyles_.load(db_, query::AllProdCompStyles, [](const rsProdCompStyle& r) {
                    return ProdCompStyleRow{r.ProductID, r.ComponentID, r.WordID};
                });
            } catch (const dao::Error&) {
                fail("Failed to open tblProdCompStyle");
            }
        }
        const auto itemStyles = compStyles_.of(productId_, [](const ProdCompStyleRow& r) { return r.ProductID; });
        std::size_t count = 0;
        for (const ProdCompStyleRow& style : itemStyles) {
            if (style.ComponentID != componentId)
                continue;
            const std::ptrdiff_t i = keywords.findWordId(style.WordID);
            if (i < 0)
                fail("Failed Find Item Component Descriptive Word");
            if (++count > MaxDescriptionWords)
                fail("More than 25 Descriptive word for Item on Component");
            keywords.markWord(static_cast<std::size_t>(i));
            records.push_back({head, keywords.wordNums[static_cast<std::size_t>(i)]});
        }
    }
    components_ = std::move(records);
    return *components_;
}

// One record group per noun meaning of the item: a noun met again (a
// synonym of its category's noun on the item, a noun of two categories of the
// chain) adds no second group to the same table, whose twin would read as one
// group with every word doubled.
void ItemPass::writeNounGroups()
{
    std::vector<std::pair<std::int32_t, bool>>& meanings = meanings_;  // noun, first met in the chain
    meanings.clear();
    const auto note = [&](std::int32_t noun, bool chain) {
        if (std::none_of(meanings.begin(), meanings.end(), [&](const auto& m) { return m.first == noun; }))
            meanings.emplace_back(noun, chain);
    };
    for (const Noun& noun : words_.chainNouns)
        note(noun.wordNum, true);
    for (const Noun& noun : words_.nouns)
        note(noun.wordNum, false);
    std::vector<std::int32_t>& own = ownNouns_;
    for (const auto& [meaning, chain] : meanings) {
        own.clear();
        for (const Noun& noun : words_.nouns)
            if (noun.wordNum == meaning)
                own.push_back(noun.wordId);
        writeNounGroup(meaning, own, chain);
    }
}

// `ownWordIds`: the item's own nouns (WordIDs) of the meaning; the style
// words linked to any of them describe the group when the item has links.
void ItemPass::writeNounGroup(std::int32_t noun, std::span<const std::int32_t> ownWordIds, bool chain)
{
    KeywordArrays& keywords = work_.keywords;
    const std::ptrdiff_t first = keywords.findMeaning(noun);
    if (first < 0) {
        report_.ReportError("Failed to Find Dnum Index for Item");
        report_.ReportCountOne(noun);
        throw PassStopped{};
    }
    keywords.markMeaning(noun);
    const auto index = static_cast<std::size_t>(keywords.meaningIndex[static_cast<std::size_t>(first)]);
    const auto record = static_cast<std::size_t>(keywords.recordNumbers[index]);

    const TableEntry* entry = out_.tables.findNoun(noun);
    if (entry == nullptr) {
        try {
            const std::string spelling =
                record < keywordTable_.size() ? keywordTable_.record(record).KeyWord : std::string();
            entry = &out_.tables.addNoun(noun, spelling);
        } catch (const std::bad_alloc&) {
            fail("Out of Memory Creating TableTables Entry");
        }
    }
    const std::int32_t key = entry->key;
    std::string* table = files_.get(key, [&] { return work_.file(entry->fileName); });
    if (table == nullptr)
        fail(chain ? "Failed to Open Keyword Table file, Out of Disk Space??"
                   : "Failed to Open keywordtable file, Out of Disk??");

    const auto recording = [&](std::string_view noMemory, auto add) {
        try {
            add();
        } catch (const std::bad_alloc&) {
            fail(noMemory);
        }
    };
    for (std::int32_t d : words_.chainArea) {
        write(*table, noun, d);
        recording(chain ? "Out of Memory Adding Context Word to Table" : "Out of memory adding area word to Table",
                  [&] { out_.wordToTable.add(d, 0, key); });
    }
    for (std::int32_t d : words_.area) {
        write(*table, noun, d);
        recording("Out of memory adding Context word to Table", [&] { out_.wordToTable.add(d, 0, key); });
    }
    for (std::int32_t d : words_.chainOther) {
        write(*table, noun, d);
        recording("Out of memory adding Context word to Table", [&] { out_.styleInTable.add(key, 0, d); });
    }
    if (!styleLinks_) {
        for (std::int32_t d : words_.other) {
            write(*table, noun, d);
            recording(chain ? "Out of memory adding area word to Table" : "Out of memory adding Context word to Table",
                      [&] { out_.styleInTable.add(key, 0, d); });
        }
    } else {
        // The style words linked to the item's own nouns of this meaning;
        // links naming another noun are passed over.
        for (const ProductStyleLinkRow& link : links_) {
            if (std::find(ownWordIds.begin(), ownWordIds.end(), link.ProdKwd) == ownWordIds.end())
                continue;
            const std::ptrdiff_t i = keywords.findWordId(link.StyleKwd);
            if (i < 0)
                fail("Failed Find Item Descriptive Word");
            keywords.markWord(static_cast<std::size_t>(i));
            const std::int32_t d = keywords.wordNums[static_cast<std::size_t>(i)];
            write(*table, noun, d);
            recording("Out of memory adding Context word to Table", [&] { out_.styleInTable.add(key, 0, d); });
        }
    }
    if (kind_ == 1)
        for (const ComponentRecordWord& r : componentRecords())
            write(*table, r.head, r.word);
}

void ItemPass::run()
{
    // The items are read once, forward only, and kept (narrow) for the
    // price, size and date files; the database counts them.
    std::vector<ItemRecord>& all = work_.items.emplace();
    try {
        all = readItemsByPartNo(db_);
    } catch (const dao::Error&) {
        work_.items.reset();
        fail("Failed to open tblProduct");
    }
    const auto n = static_cast<std::int32_t>(all.size());
    if (n == 0)
        fail("No Items Defined");
    report_.ReportCountOne(n);

    std::int32_t count = 0;
    bool haveRange = false;
    bool included = false;
    std::int32_t missing = 0;  // of the current category's chain
    constexpr std::size_t Ahead = 8;
    for (std::size_t k = 0; k < all.size(); ++k) {
        const ItemRecord& item = all[k];
        if (k + Ahead < all.size()) {
            describes_.prefetchIndex(all[k + Ahead].ProductID);
            styleLinkRows_.prefetchIndex(all[k + Ahead].ProductID);
        }
        if (k + Ahead / 2 < all.size()) {
            describes_.prefetchRows(all[k + Ahead / 2].ProductID);
            styleLinkRows_.prefetchRows(all[k + Ahead / 2].ProductID);
        }
        ++count;
        if (count % 10 == 0)
            report_.ReportCountTwo(count);
        if (!haveRange || item.RangeID != rangeId_) {
            haveRange = true;
            rangeId_ = item.RangeID;
            productId_ = item.ProductID;
            // An item under a category that is gone, or left out (its
            // parent is gone), is named and skipped; the build goes on.
            missing = missingInChain(rangeId_);
            included = missing == 0 && categoryIncluded(rangeId_);
            if (included)
                loadChain(rangeId_);
        }
        if (missing != 0) {
            productId_ = item.ProductID;
            report_.ReportSkipped(skippedText(item.ProductID, missing));
            continue;
        }
        if (!included)
            continue;
        productId_ = item.ProductID;
        kind_ = item.Kind;
        components_.reset();
        loadItemWords(productId_);
        loadStyleLinks(productId_);
        writeNounGroups();
        if (!files_.settle())
            fail("Failed Write to disk; Out of Space??");
    }
    report_.ReportCountTwo(count);
    if (!files_.flushAll())
        fail("Failed Write to disk; Out of Space??");
}

}  // namespace

void writeItemSearchTables(dao::Database& db, BuildWork& work, ItemTables& out, BuildReport& report)
{
    ItemPass pass(db, work, out, report);
    try {
        pass.run();
    } catch (const PassStopped&) {
        // A stopped pass leaves the records gathered so far in their files.
        pass.flush();
    }
}

// ---- After the pass -------------------------------------------------------------

int buildAreaNounPairs(ItemTables& lists)
{
    try {
        for (const auto& [area, node] : lists.wordToTable.nodes())
            for (std::int32_t key : node.values) {
                const TableEntry* entry = lists.tables.findKey(key);
                if (entry == nullptr)
                    continue;
                lists.areaToNouns.add(area, 0, entry->noun);
                lists.nounToAreas.add(entry->noun, 0, area);
            }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

int addTableNouns(ItemTables& lists)
{
    try {
        for (const TableEntry& entry : lists.tables.entries())
            lists.wordToTable.add(entry.noun, 1, entry.key);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

namespace {

// Writes every (key, value) of the sets through `record`; the codes of the
// pair writers.
template <class MakeRecord>
int writeSets(const std::filesystem::path& file, const SortedWordSets& sets, MakeRecord record)
{
    searchdb::RecordFileWriter out;
    if (!out.create(file))
        return -2;
    for (const auto& [key, node] : sets.nodes())
        for (std::int32_t value : node.values)
            if (!out.write(record(key, node.flag, value))) {
                out.close();
                return -3;
            }
    return out.close() ? 0 : -1;
}

}  // namespace

int writeWordPairs(const std::filesystem::path& file, const SortedWordSets& sets, PairOrder order)
{
    if (sets.empty())
        return 0;
    return writeSets(file, sets, [order](std::int32_t key, std::uint8_t, std::int32_t value) {
        return order == PairOrder::KeyValue ? searchdb::WordPairRecord{key, value}
                                            : searchdb::WordPairRecord{value, key};
    });
}

int writeWordToTable(const std::filesystem::path& file, const SortedWordSets& sets)
{
    if (sets.empty())
        return -4;
    return writeSets(file, sets, [](std::int32_t word, std::uint8_t flag, std::int32_t key) {
        return searchdb::WordToTableRecord{word, key, static_cast<std::uint8_t>(flag != 0 ? 1 : 0)};
    });
}

int writeTableList(const std::filesystem::path& file, const TableList& tables)
{
    if (tables.empty())
        return -1;
    searchdb::RecordFileWriter out;
    if (!out.create(file))
        return -2;
    bool ok = true;
    for (const TableEntry& e : tables.entries()) {
        if (e.state == TableEntry::Deleted)
            continue;
        std::uint8_t flag = e.storedFlag;
        if (e.state < 0)
            flag |= searchdb::SearchTableEntry::FlagToDelete;
        else if (e.state > 0)
            flag |= searchdb::SearchTableEntry::FlagCrossRefsPending;
        ok = out.write(searchdb::SearchTableEntry{e.key, e.noun, e.fileName, flag}) && ok;
    }
    return out.close() && ok ? 0 : -3;
}

int readTableList(const std::filesystem::path& file, TableList& tables)
{
    std::string bytes;
    switch (searchdb::readWholeFile(file, bytes)) {
    case searchdb::ReadStatus::Ok:
        break;
    case searchdb::ReadStatus::NoMemory:
        return -1;
    default:
        return -2;
    }
    if (bytes.size() % searchdb::SearchTableEntry::Size != 0)
        return -3;
    try {
        tables.clear();
        for (const auto& r : searchdb::decodeAll<searchdb::SearchTableEntry>(bytes)) {
            TableEntry e;
            e.key = r.tableKey;
            e.noun = r.nounWordNum;
            e.fileName = r.fileName;
            e.storedFlag = r.flagByte & 0x01;
            e.state = (r.flagByte & 0x80) ? TableEntry::ToDelete : (r.flagByte & 0x40) ? TableEntry::Pending
                                                                                     : TableEntry::Ready;
            tables.append(std::move(e));
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

}  // namespace orv::seekmill
