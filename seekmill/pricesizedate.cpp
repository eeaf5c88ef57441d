#include "seekmill/pricesizedate.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "seekmill/recordsets.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/records.h"

namespace orv::seekmill {

namespace {

// Orders rows by their ProductID.
struct ProductIdOrder {
    template <class Row>
    bool operator()(const Row& row, std::int32_t id) const { return row.ProductID < id; }
    template <class Row>
    bool operator()(std::int32_t id, const Row& row) const { return id < row.ProductID; }
};

// Reads one default table in RangeID order into the category records. False
// after a reported failure.
template <class Rs, class Store>
bool loadDefaults(dao::Database& db, BuildWork& work, BuildReport& report, std::string_view table,
                  std::string_view query, std::string_view openText, bool& anyRows, Store store)
{
    Rs rows(db);
    try {
        rows.openForwardOnly(query);
    } catch (const dao::Error&) {
        report.ReportError(openText);
        return false;
    }
    anyRows = !rows.isEOF();
    std::size_t at = 0;
    // Named once the read is closed: a report lets other programs write.
    std::vector<std::string> skipped;
    for (; !rows.isEOF(); rows.moveNext()) {
        if (const std::size_t before = at; !work.advanceCategory(at, rows.RangeID, [](std::size_t) {})) {
            // A default of a category that is gone, or left out: named, and
            // the build goes on.
            at = before;
            skipped.push_back("Skipped " + std::string(table) + " (RangeID " + std::to_string(rows.RangeID) +
                              "): category " + std::to_string(rows.RangeID) + " is not in the build");
            continue;
        }
        store(work.categories[at].defaults, rows);
    }
    rows.close();
    for (const std::string& text : skipped)
        report.ReportSkipped(text);
    return true;
}

// The inherited default of the items of one category, looked up once for
// all of them (the rows come in RangeID order).
class InheritedDefaults {
public:
    InheritedDefaults(const BuildWork& work, bool (CategoryDefaults::*has)() const) : work_(work), has_(has) {}

    const CategoryDefaults* of(std::int32_t rangeId)
    {
        if (!looked_ || rangeId_ != rangeId) {
            looked_ = true;
            rangeId_ = rangeId;
            const CategoryRecord* from = inheritedDefault(work_, rangeId, has_);
            defaults_ = from ? &from->defaults : nullptr;
        }
        return defaults_;
    }

private:
    const BuildWork& work_;
    bool (CategoryDefaults::*has_)() const;
    bool looked_ = false;
    std::int32_t rangeId_ = 0;
    const CategoryDefaults* defaults_ = nullptr;
};

struct FileTexts {
    std::string_view createFile;  // the file cannot be created
    std::string_view writeFile;   // a write failed
};

// The items in RangeID, ProductID order: those the item pass read, or read
// now.
std::vector<ItemRecord> itemsByProductId(dao::Database& db, const BuildWork& work)
{
    std::vector<ItemRecord> items = work.items ? *work.items : readItemsByPartNo(db);
    std::sort(items.begin(), items.end(), [](const ItemRecord& a, const ItemRecord& b) {
        return a.RangeID != b.RangeID ? a.RangeID < b.RangeID : a.ProductID < b.ProductID;
    });
    return items;
}

// The rows of one item among rows in ProductID order.
template <class Row>
std::span<const Row> rowsOf(const std::vector<Row>& rows, std::int32_t productId)
{
    const auto [from, to] = std::equal_range(rows.begin(), rows.end(), productId, ProductIdOrder{});
    return {rows.data() + (from - rows.begin()), rows.data() + (to - rows.begin())};
}

// Writes the records `make` hands to its `put` for each item (none for an
// item without any) and deletes the file when it stays empty. False after a
// reported failure.
template <class Make>
bool writeItemFile(const BuildWork& work, BuildReport& report, std::string_view fileName, const FileTexts& texts,
                   const std::vector<ItemRecord>& items, Make make)
{
    const std::filesystem::path path = work.file(fileName);
    searchdb::RecordFileWriter out;
    if (!out.create(path)) {
        report.ReportError(texts.createFile);
        return false;
    }
    std::size_t written = 0;
    bool ok = true;
    const auto put = [&](const auto& record) {
        if (ok && !out.write(record))
            ok = false;
        ++written;
    };
    for (const ItemRecord& item : items) {
        make(item, put);
        if (!ok) {
            out.close();
            report.ReportError(texts.writeFile);
            return false;
        }
    }
    if (!out.close()) {
        report.ReportError(texts.writeFile);
        return false;
    }
    if (written == 0) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return true;
}

// A DateRecord from an item's own date row or a category's defaults.
searchdb::DateRecord dateRecord(std::int32_t rangeId, std::int32_t productId, const DateColumns& d)
{
    return {0, rangeId, productId, d.S_Year, d.S_Month, d.S_Day, d.E_Year, d.E_Month, d.E_Day, d.Resolution};
}

}  // namespace

std::int32_t wholeSize(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(lowest))
        return lowest;
    if (value >= static_cast<double>(highest))
        return highest;
    return static_cast<std::int32_t>(value);  // toward zero
}

const CategoryRecord* inheritedDefault(const BuildWork& work, std::int32_t rangeId,
                                       bool (CategoryDefaults::*has)() const)
{
    std::ptrdiff_t i = work.findCategory(rangeId);
    // At most one step per record, so a loop in the ParentIDs ends too.
    for (std::size_t steps = 0; i >= 0 && steps < work.categories.size(); ++steps) {
        const CategoryRecord& category = work.categories[static_cast<std::size_t>(i)];
        if ((category.defaults.*has)())
            return &category;
        if (category.ParentID == 0)
            return nullptr;
        i = work.findCategory(category.ParentID);
    }
    return nullptr;
}

void loadCategoryDefaults(dao::Database& db, BuildWork& work, BuildReport& report)
{
    if (!loadDefaults<rsRangePrice>(db, work, report, "tblRangePrice", query::RangePrice, "Failed to Open tblRangePrice",
                                    work.anyRangePrice, [](CategoryDefaults& d, const rsRangePrice& row) {
                                        d.UnitsID = row.UnitsID;
                                        d.Price = row.Price;
                                    }))
        return;
    if (!loadDefaults<rsRangeSize>(db, work, report, "tblRangeSize", query::RangeSize, "Failed to Open tblRangeSize",
                                   work.anyRangeSize, [](CategoryDefaults& d, const rsRangeSize& row) {
                                       d.sizeFlag = 1;
                                       d.X = wholeSize(row.X);
                                       d.Y = wholeSize(row.Y);
                                       d.Z = wholeSize(row.Z);
                                   }))
        return;
    loadDefaults<rsRangeDate>(db, work, report, "tblRangeDates", query::RangeDates, "Failed to Open tblRangeDates",
                              work.anyRangeDates,
                              [](CategoryDefaults& d, const rsRangeDate& row) { d.dates = row; });
}

void writePriceSizeDateFiles(dao::Database& db, BuildWork& work, BuildReport& report)
{
    // What the outer joins of the items with their prices and dates give,
    // from one read of each table: every item in RangeID, ProductID order,
    // with its own rows or none.
    std::vector<ItemRecord> items;
    std::vector<ItemPriceRow> itemPrices;
    try {
        items = itemsByProductId(db, work);
        itemPrices = readAll<rsItemPrices>(db, query::ItemPrices);
    } catch (const dao::Error&) {
        report.ReportError("Failed to open tblProduct Outer Join tblPoductPrice");
        return;
    }
    InheritedDefaults prices(work, &CategoryDefaults::hasPrice);
    const bool pricesWritten = writeItemFile(
        work, report, searchdb::PriceFile.name,
        {"Failed to open tblProductPrice.tbl for output",
         "Failed to write tblProductPrice.tbl"},
        items, [&](const ItemRecord& item, const auto& put) {
            const std::span<const ItemPriceRow> own = rowsOf(itemPrices, item.ProductID);
            for (const ItemPriceRow& row : own)
                put(searchdb::PriceRecord{0, item.RangeID, item.ProductID, row.Price, row.UnitsID});
            if (!own.empty())
                return;
            if (const CategoryDefaults* d = work.anyRangePrice ? prices.of(item.RangeID) : nullptr)
                put(searchdb::PriceRecord{0, item.RangeID, item.ProductID, d->Price, d->UnitsID});
        });
    if (!pricesWritten)
        return;
    itemPrices = {};

    // From tblProduct alone: one record per item, whatever its prices.
    InheritedDefaults sizes(work, &CategoryDefaults::hasSize);
    const bool sizesWritten = writeItemFile(
        work, report, searchdb::SizeFile.name,
        {"Failed to open tblProductSize.tbl for output",
         "Failed to write tblProductSize.tbl"},
        items, [&](const ItemRecord& item, const auto& put) {
            if (item.X != -1.0)
                put(searchdb::SizeRecord{0, item.RangeID, item.ProductID, wholeSize(item.X), wholeSize(item.Y),
                                         wholeSize(item.Z)});
            else if (const CategoryDefaults* d = work.anyRangeSize ? sizes.of(item.RangeID) : nullptr)
                put(searchdb::SizeRecord{0, item.RangeID, item.ProductID, d->X, d->Y, d->Z});
        });
    if (!sizesWritten)
        return;

    std::vector<ItemDateRow> itemDates;
    try {
        itemDates = readAll<rsItemDates>(db, query::ItemDates);
    } catch (const dao::Error&) {
        report.ReportError("Failed to open tblProduct Outer Join tblProductDates");
        return;
    }
    InheritedDefaults dates(work, &CategoryDefaults::hasDates);
    writeItemFile(work, report, searchdb::DateFile.name,
                  {"Failed to open tblProductDates.tbl for output", "Failed to write tblProductDates.tbl"},
                  items, [&](const ItemRecord& item, const auto& put) {
                      const std::span<const ItemDateRow> own = rowsOf(itemDates, item.ProductID);
                      for (const ItemDateRow& row : own)
                          put(dateRecord(item.RangeID, item.ProductID, row));
                      if (!own.empty())
                          return;
                      if (const CategoryDefaults* d = work.anyRangeDates ? dates.of(item.RangeID) : nullptr)
                          put(dateRecord(item.RangeID, item.ProductID, d->dates));
                  });
}

}  // namespace orv::seekmill
