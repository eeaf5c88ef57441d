/*
 * Turns bare search hits into item records with a category, and checks beforehand that the tables
 * used for this can serve the hits. GetItem switches to the hit's catalogue if needed, finds the
 * item page's name by binary search in the page table, finds the item's line through a per-page
 * offset index, parses it and hands the record to ResolveCategory, which fills in a shared
 * category node from the directory map. Hits, category nodes and offset indexes live together
 * until Clear or SetSize drops them. CCategoryTables reads both tables whole and keeps the result
 * while their files stay the same, and CCategoryLinks holds a plain list of category parents.
 */
#include "viewer/model/searchresults.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <fstream>
#include <new>
#include <span>
#include <unordered_set>

#include <sys/stat.h>

#include "platform/text/codepage.h"
#include "shared/recordset/reader.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/records.h"
#include "viewer/model/cataloguefiles.h"
#include "viewer/model/listpages.h"
#include "viewer/model/strings.h"

namespace orv::viewer {

namespace rs = orv::recordset;
namespace sdb = orv::searchdb;

namespace {

constexpr char ProdInfoOpenFailed[] = "ProdInfoOpenFailed";
constexpr char FailedToFindRangeInfo[] = "Failed to Find Range Info";
constexpr char RangeInfoFileCorrupt[] = "Range Info File Corrupt";
constexpr char ProductNotFound[] = "Product Not Found";
constexpr char FailedToFindRangeMapInfo[] = "Failed to Find RangeMap Info";
constexpr char RangeMapInfoFileCorrupt[] = "RangeMap Info File Corrupt";

// Lets each early return in the table code close the file by itself; unique_ptr does not call this
// for a null pointer, so a failed fopen needs no extra test.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A category table under the root, opened for binary reading with its byte
// order learnt and its record count; nothing when it does not open or its
// marker is no byte-order marker (both count as a table that does not open).
struct MarkedTable {
    File file;
    sdb::ByteOrderMap map;
    // Whole records after the marker; a shorter remainder at the file's end is not counted.
    long count = 0;
};

std::optional<MarkedTable> openTable(const std::string& root, std::string_view relative, std::size_t recordSize)
{
    const std::optional<std::string> native = CatalogueFile(root, root + std::string(relative));
    if (!native)
        return std::nullopt;
    File file(std::fopen(native->c_str(), "rb"));
    if (!file)
        return std::nullopt;
    // The marker is read before the size is taken, so a file shorter than the marker has already
    // been turned away and the subtraction below cannot go negative.
    std::array<char, sdb::ByteOrderMarker::Size> marker{};
    if (std::fread(marker.data(), 1, marker.size(), file.get()) != marker.size())
        return std::nullopt;
    const std::optional<sdb::ByteOrderMap> map = sdb::ByteOrderMarker::decode(marker);
    if (!map || std::fseek(file.get(), 0, SEEK_END) != 0)
        return std::nullopt;
    const long size = std::ftell(file.get());
    if (size < 0)
        return std::nullopt;
    MarkedTable table{std::move(file), *map, 0};
    // Integer division drops a partial last record: with records of 40 bytes and 90 bytes after
    // the marker the count is 2, and the search never reaches the last 10 bytes.
    table.count = (size - static_cast<long>(sdb::ByteOrderMarker::Size)) / static_cast<long>(recordSize);
    return table;
}

// Binary search on the RangeID at the head of each record; leaves the file
// just after the RangeID of the record found.
bool seekRange(MarkedTable& table, std::size_t recordSize, std::int32_t rangeId)
{
    // Needs the records in ascending RangeID order. For 10, 20, 30, 40, 50 and a wanted 40, middle
    // is 2 (30), low becomes 3, and the next middle is 3, which matches. With a count of 0 high is
    // -1 and the loop does not run.
    long low = 0;
    long high = table.count - 1;
    while (low <= high) {
        const long middle = low + (high - low) / 2;
        const long offset = middle * static_cast<long>(recordSize) + static_cast<long>(sdb::ByteOrderMarker::Size);
        // The seek is absolute, so it does not matter where openTable or the previous round left
        // the file.
        if (std::fseek(table.file.get(), offset, SEEK_SET) != 0)
            return false;
        // On a match this read has moved the file past the RangeID, which is where the callers go
        // on to read the record's remaining fields.
        const std::optional<std::int32_t> id = ReadInt32(table.map, table.file.get());
        if (!id)
            return false;
        if (rangeId < *id)
            high = middle - 1;
        else if (rangeId > *id)
            low = middle + 1;
        else
            return true;
    }
    return false;
}

// A blank-padded text field of a table; nothing when the file ends first.
std::optional<std::string> readPadded(std::FILE* file, std::size_t width)
{
    std::string bytes(width, ' ');
    if (std::fread(bytes.data(), 1, width, file) != width)
        return std::nullopt;
    // Only blanks at the end are padding; leading and inner ones belong to the text. A field of
    // nothing but blanks gives an empty string, not a failure.
    while (!bytes.empty() && bytes.back() == ' ')
        bytes.pop_back();
    return text::fromCp1252(bytes);
}

void say(const char* text)
{
    ViewerMessage(text);
}

// Field 14 (ProductID) of an item page line: 13 fields skipped, a quoted
// field running to its closing quote.
std::int32_t productIdOf(std::string_view line)
{
    // The fields before it must be read one by one, since a quoted field may hold the separator
    // and counting separators would then land on the wrong field.
    rs::FieldCursor at{line};
    for (int i = 0; i < 13; ++i)
        rs::ReadTextField(at);
    return rs::ReadLongField(at);
}

}  // namespace

std::optional<std::int32_t> ReadInt32(const sdb::ByteOrderMap& map, std::FILE* file)
{
    // Moves the file on by four bytes, so calls in a row read neighbouring fields of a record.
    char bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4)
        return std::nullopt;
    return map.int32At(bytes);
}

// ---- CSearchResults --------------------------------------------------------------

CSearchResults::CSearchResults() = default;
CSearchResults::~CSearchResults() = default;

void CSearchResults::SetCatalogues(Catalogues catalogues)
{
    catalogues_ = std::move(catalogues);
}

// Hits whose CatalogueId equals the current id use this root without a look-up in the catalogue
// list. SetSize makes that id 0, so this root serves hits of catalogue 0 until a hit of another
// catalogue switches it.
void CSearchResults::SetCurrentCatalogue(CCatalogue* catalogue, std::string root)
{
    catalogue_ = catalogue;
    root_ = std::move(root);
}

// On false the list is empty, not partly sized. A negative count gives an empty list and true.
bool CSearchResults::SetSize(int count)
{
    Clear();
    currentCatalogueId_ = 0;
    try {
        hits_.resize(static_cast<std::size_t>(std::max(count, 0)));
    } catch (const std::exception&) {  // out of memory
        hits_.clear();
        return false;
    }
    return true;
}

// Items point at category nodes they do not own, so hits and cache are dropped together. Pointers
// handed out by GetItem are dead after this.
void CSearchResults::Clear()
{
    hits_.clear();
    cache_.clear();
    lineIndex_.clear();
}

void CSearchResults::SetHit(int index, std::int32_t catalogueId, std::int32_t rangeId, std::int32_t productId)
{
    if (index < 0 || index >= GetSize())
        return;
    // A fresh hit replaces whatever the slot held, including a resolved item and its lostWithPage
    // mark.
    auto hit = std::make_unique<CSearchHit>();
    hit->CatalogueId = catalogueId;
    hit->RangeID = rangeId;
    hit->ProductID = productId;
    hits_[static_cast<std::size_t>(index)] = std::move(hit);
}

// Reports what GetItem recorded, so it is false for a hit not yet asked for, as well as for an
// empty slot or an index outside the list.
bool CSearchResults::LostWithPage(int index) const
{
    const CSearchHit* hit = GetHit(index);
    return hit && hit->lostWithPage;
}

// Later hits move down one index, so a loop that removes while counting upwards must not advance
// after a removal. Cached categories and page indexes stay, as other hits may use them.
void CSearchResults::RemoveAt(int index)
{
    if (index >= 0 && index < GetSize())
        hits_.erase(hits_.begin() + index);
}

const CSearchHit* CSearchResults::GetHit(int index) const
{
    return index < 0 || index >= GetSize() ? nullptr : hits_[static_cast<std::size_t>(index)].get();
}

// The returned record belongs to the hit and is good until the slot is refilled, removed or
// cleared. A failure leaves the hit without an item, so the next call goes through the look-up
// again.
CItemRecord* CSearchResults::GetItem(int index)
{
    if (index < 0 || index >= GetSize() || !hits_[static_cast<std::size_t>(index)])
        return nullptr;
    CSearchHit& hit = *hits_[static_cast<std::size_t>(index)];
    // Done before the test for a resolved item, so that asking for an item already resolved still
    // makes its catalogue the current one. An id the catalogue list does not know returns nothing,
    // without a message, and leaves the current catalogue as it was.
    if (hit.CatalogueId != currentCatalogueId_) {
        CCatalogue* other = catalogues_.find ? catalogues_.find(hit.CatalogueId) : nullptr;
        if (!other)
            return nullptr;
        catalogue_ = other;
        root_ = other->root;
        currentCatalogueId_ = hit.CatalogueId;
        if (catalogues_.makeCurrent)
            catalogues_.makeCurrent(other);
    }
    if (hit.item)
        return hit.item.get();

    std::optional<MarkedTable> table = openTable(root_, "flatfiledb/tblrangetableforkwdsearch.tbl",
                                                 sdb::RangeTableRecord::Size);
    if (!table)
        return nullptr;
    // Tested after the table has opened: a table that does not open ends the call silently,
    // whatever the RangeID.
    if (hit.RangeID == 0) {
        say(ProdInfoOpenFailed);
        return nullptr;
    }
    if (table->count <= 0 || !seekRange(*table, sdb::RangeTableRecord::Size, hit.RangeID)) {
        say(FailedToFindRangeInfo);
        say(ProdInfoOpenFailed);
        return nullptr;
    }
    // Relies on seekRange having left the file just after the RangeID, where the page name begins.
    const std::optional<std::string> name = readPadded(table->file.get(), sdb::RangeTableRecord::PageNameWidth);
    table.reset();
    if (!name) {
        say(RangeInfoFileCorrupt);
        say(ProdInfoOpenFailed);
        return nullptr;
    }

    const std::optional<std::string> page = CatalogueFile(root_, root_ + "searches/products/" + *name);
    std::ifstream in;
    if (page)
        in.open(*page, std::ios::binary);
    if (!page || !in) {
        say(ProdInfoOpenFailed);
        return nullptr;
    }
    // Keyed by the resolved native path. An entry means the page was already checked, so its
    // damage box is not shown again for later hits.
    auto indexed = lineIndex_.find(*page);
    if (indexed == lineIndex_.end()) {
        // First hit in this page: one scan records where each item's line starts.
        // A damaged page is told once per hit list, and only its sound
        // records are found.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const rs::ListPage checked = CheckListPage(root_, *page, bytes, "items", SoundItemRecord, nullptr, *page);
        // A whole page keeps every record (listpages.h, invariant 1): each
        // line is found by its id as it stands. Of a damaged one only the
        // records kept are.
        const bool whole = checked.fault == rs::PageFault::None &&
                           checked.records.size() == static_cast<std::size_t>(std::max(checked.count, 0));
        // ProductIDs of the records that survived the check; a line of a damaged page is indexed
        // only if its id is among them.
        std::unordered_set<std::int32_t> sound;
        if (!whole)
            for (const std::string& record : checked.records)
                sound.insert(productIdOf(record));
        LineIndex pageIndex{.offsets = {}, .utf8 = checked.utf8, .damaged = !whole};
        rs::LineReader lines(bytes);
        // The offset is the line's distance from the start of the buffer, which equals its
        // position in the file because the stream is binary. If the first line takes 12 bytes and
        // CR LF, the second starts at 14. emplace ignores an id already present, so the first line
        // of a repeated ProductID wins.
        while (const auto line = lines.next())
            if (const std::int32_t id = productIdOf(*line); whole || sound.contains(id))
                pageIndex.offsets.emplace(id, static_cast<std::size_t>(line->data() - bytes.data()));
        indexed = lineIndex_.emplace(*page, std::move(pageIndex)).first;
        in.clear();
    }
    const LineIndex& pageLines = indexed->second;
    const auto where = pageLines.offsets.find(hit.ProductID);
    std::string line;
    if (where != pageLines.offsets.end()) {
        in.seekg(static_cast<std::streamoff>(where->second));
        std::getline(in, line);
        // getline removes the LF but leaves the CR of a CR LF ending, which would otherwise end up
        // in the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = rs::PageTextToCp1252(line, pageLines.utf8);
    }
    // The id is checked again on the line just read, since the index may have been built at an
    // earlier call and the file is opened anew each time.
    if (where == pageLines.offsets.end() || productIdOf(line) != hit.ProductID) {
        // The page's damage box has named what lost it.
        if (!pageLines.damaged)
            say(ProductNotFound);
        // Set only here, so failures in the page table or in opening the page do not mark the hit
        // as lost with its page.
        hit.lostWithPage = pageLines.damaged;
        return nullptr;
    }
    auto item = std::make_unique<CItemRecord>();
    ParseItemRecord(root_, nullptr, *item, line);
    // The hit takes ownership before the category is resolved. ResolveCategory sets a category
    // even when the directory map fails, so an item returned here has one.
    hit.item = std::move(item);
    ResolveCategory(*hit.item, hit.CatalogueId, hit.RangeID, root_);
    return hit.item.get();
}

void CSearchResults::ResolveCategory(CItemRecord& item, std::int32_t catalogueId, std::int32_t rangeId,
                                     const std::string& root)
{
    // Both ids must match, because a RangeID is only looked up within its own catalogue's tables.
    for (const CachedCategory& cached : cache_)
        if (cached.RangeID == rangeId && cached.CatalogueId == catalogueId) {
            item.category = cached.node.get();
            return;
        }

    // These values stand when the map cannot be read or lacks the category. A node is still made
    // and cached from them, so a failed look-up is not repeated, nor its message shown again, for
    // other items of that category until the cache is cleared.
    sdb::RangeDirRecord read;
    read.RangeID = rangeId;
    std::string directory;
    std::optional<MarkedTable> table =
        rangeId != 0 ? openTable(root, "flatfiledb/RangeDirMap.tbl", sdb::RangeDirRecord::Size) : std::nullopt;
    if (table) {
        if (table->count <= 0 || !seekRange(*table, sdb::RangeDirRecord::Size, rangeId)) {
            say(FailedToFindRangeMapInfo);
        } else {
            // The reads must stay in this order, as each one starts where the last ended: parent,
            // sub-category count, product count, directory.
            const auto parent = ReadInt32(table->map, table->file.get());
            const auto subRanges = ReadInt32(table->map, table->file.get());
            const auto products = ReadInt32(table->map, table->file.get());
            const std::optional<std::string> dir =
                readPadded(table->file.get(), sdb::RangeDirRecord::DirectoryWidth);
            read.ParentID = parent.value_or(0);
            read.SubRangeCount = subRanges.value_or(0);
            read.ProductCount = products.value_or(0);
            if (!parent || !subRanges || !products || !dir)
                say(RangeMapInfoFileCorrupt);
            else
                directory = *dir;
        }
    }
    // A directory that would leave the root counts as none read.
    if (!directory.empty() && !CatalogueFile(root, root + directory))
        directory.clear();

    auto node = std::make_unique<CCategory>();
    node->RangeID = rangeId;
    node->ParentID = read.ParentID;
    node->hasItems = read.ProductCount != 0;
    node->hasSubCategories = read.SubRangeCount != 0;
    const std::string catalogueRoot = catalogue_ ? catalogue_->root : root;
    // The closing slash is added here: root "/media/cd/" and directory "Cables" give
    // "/media/cd/Cables/".
    node->directory = catalogueRoot + directory + "/";
    item.category = node.get();
    // The item's plain pointer stays good as the vector grows, because growth moves the owning
    // pointers and not the nodes they own.
    cache_.push_back(CachedCategory{rangeId, catalogueId, std::move(node)});
}

// ---- CCategoryTables ---------------------------------------------------------------

void CCategoryTables::load(const std::string& root, std::string_view relative, std::size_t recordSize,
                           std::string_view noun, Table& table)
{
    const std::string given = root + std::string(relative);
    const std::optional<std::string> native = CatalogueFile(root, given);
    struct ::stat st {};
    // Anything but a regular file, such as a folder of that name, counts as missing. The reset
    // table has inode 0 and size 0, so the file is read afresh once it appears.
    if (!native || ::stat(native->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        table = Table{};
        cross_.reset();
        table.path = LocalFilePath(root, given);
        table.fault = table.path + ": the file is missing";
        return;
    }
    // Seconds and nanoseconds in one number, so two writes within the same second can still be
    // told apart: 2 s and 5 ns give 2000000005.
    const std::int64_t modified = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // An unchanged file keeps its earlier outcome, fault included, without being read again.
    if (table.path == *native && table.inode == st.st_ino && table.size == std::uint64_t(st.st_size) &&
        table.modifiedNs == modified)
        return;
    // The file's identity is stored before its content is read, so a table that fails below is not
    // read again until it changes. The cross-check is dropped because it rested on the old lists.
    table = Table{*native, st.st_ino, std::uint64_t(st.st_size), modified, {}, {}, {}};
    cross_.reset();
    const auto fail = [&](const std::string& what) {
        table.rangeIds.clear();
        table.fault = table.path + ": " + what;
    };
    std::string bytes;
    if (sdb::readWholeFile(*native, bytes) != sdb::ReadStatus::Ok)
        return fail("the file cannot be read");
    if (bytes.empty())
        return fail("the file is empty");
    std::optional<sdb::ByteOrderMap> map;
    if (bytes.size() >= sdb::ByteOrderMarker::Size)
        map = sdb::ByteOrderMarker::decode(std::span<const char, sdb::ByteOrderMarker::Size>(bytes.data(), 4));
    if (!map)
        return fail("no byte order marker (the file is damaged)");
    const std::size_t body = bytes.size() - sdb::ByteOrderMarker::Size;
    // With records of 40 bytes, a body of 90 leaves 10 over and is refused whole, whereas
    // openTable would simply not count the rest.
    if (body % recordSize != 0)
        return fail(std::to_string(body) + " bytes after its marker, no whole number of records of " +
                    std::to_string(recordSize) + " (the file is cut short or damaged)");
    const std::size_t count = body / recordSize;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t id = map->int32At(bytes.data() + sdb::ByteOrderMarker::Size + i * recordSize);
        // Ids must rise strictly from above 0, since the binary searches here and in seekRange
        // depend on it. Ids 5, 9, 9 fail at record 3.
        if (id <= 0 || (!table.rangeIds.empty() && id <= table.rangeIds.back()))
            return fail("record " + std::to_string(i + 1) + " of " + std::to_string(count) + " is out of the " +
                        std::string(noun) + "' order (the file is damaged)");
        table.rangeIds.push_back(id);
        // The directory map is recognised by its record size alone, so the two tables' record
        // sizes must differ. The ids are taken in table order, which keeps withItems ascending
        // too.
        if (recordSize == sdb::RangeDirRecord::Size &&
            map->int32At(bytes.data() + sdb::ByteOrderMarker::Size + i * recordSize +
                         sdb::RangeDirRecord::ProductCountAt) > 0)
            table.withItems.push_back(id);
    }
    // A whole table of another publish or changed since (its own damage,
    // above, named first).
    if (std::string what = PublishedFileFault(root, *native, bytes); !what.empty()) {
        table.rangeIds.clear();
        table.withItems.clear();
        table.fault = std::move(what);
    }
}

// Finds a cut that falls exactly between two records, which leaves each table looking whole by
// itself. If the page table has 5, 9, 12 and the map 5, 9, the map is blamed for lacking 12. The
// other way round only categories with items count, so one without items may lack a page.
std::string CCategoryTables::crossFault() const
{
    for (const std::int32_t id : pages_.rangeIds)
        if (!std::binary_search(places_.rangeIds.begin(), places_.rangeIds.end(), id))
            return places_.path + ": no record of the category " + std::to_string(id) + ", which " + pages_.path +
                   " gives (the file is cut short)";
    for (const std::int32_t id : places_.withItems)
        if (!std::binary_search(pages_.rangeIds.begin(), pages_.rangeIds.end(), id))
            return pages_.path + ": no item page of the category " + std::to_string(id) + ", which " + places_.path +
                   " gives items (the file is cut short)";
    return {};
}

// Returns the first fault met: each table's own, then the two against each other, then a hit's
// category absent from either. The later steps need the sorted lists that only sound tables have.
// An empty hit list skips just the last step.
std::string CCategoryTables::Fault(const std::string& root, const std::vector<std::int32_t>& hitRangeIds)
{
    // Emptied paths make load read both tables again, which also drops the cross-check kept for
    // the old root.
    if (root != root_) {
        pages_ = Table{};
        places_ = Table{};
        root_ = root;
    }
    load(root, "flatfiledb/tblrangetableforkwdsearch.tbl", sdb::RangeTableRecord::Size, "categories", pages_);
    load(root, "flatfiledb/rangedirmap.tbl", sdb::RangeDirRecord::Size, "categories", places_);
    for (const Table* table : {&pages_, &places_})
        if (!table->fault.empty())
            return table->fault;
    // Worked out once and kept, an empty result too; load clears it whenever it replaces either
    // table.
    if (!cross_)
        cross_ = crossFault();
    if (!cross_->empty())
        return *cross_;
    for (const Table* table : {&pages_, &places_}) {
        for (const std::int32_t id : hitRangeIds)
            if (!std::binary_search(table->rangeIds.begin(), table->rangeIds.end(), id))
                return table->path + ": " + std::to_string(table->rangeIds.size()) +
                       " categories, not the category " + std::to_string(id) +
                       " of a found item (the file is cut short)";
    }
    return {};
}

// ---- CCategoryLinks ----------------------------------------------------------------

void CCategoryLinks::Load(const std::string& root)
{
    // Emptied first, so a page that does not open leaves no links of an earlier root and GetParent
    // then answers 0.
    rangeIds_.clear();
    parentIds_.clear();
    const std::optional<rs::ListPage> page = ReadCheckedPage(root, "searches/tblrangelinkbyid.tbl", "categories");
    if (!page)
        return;
    for (const std::string& record : page->records) {
        rs::FieldCursor at{record};
        // The two lists are filled in step, so one index names the same record in both. RangeID is
        // read first because the cursor moves on with each field.
        rangeIds_.push_back(rs::ReadLongField(at));
        parentIds_.push_back(rs::ReadLongField(at));
    }
}

std::int32_t CCategoryLinks::GetParent(std::int32_t rangeId) const
{
    // Searched from the front because no order of the records is checked, and so that the first of
    // several equal RangeIDs decides. A 0 can also be a ParentID stored as 0, so it does not prove
    // the category is absent.
    for (std::size_t i = 0; i < rangeIds_.size(); ++i)
        if (rangeIds_[i] == rangeId)
            return parentIds_[i];
    return 0;
}

}  // namespace orv::viewer
