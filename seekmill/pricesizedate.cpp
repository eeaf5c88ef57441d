#include "seekmill/pricesizedate.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "seekmill/recordsets.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/records.h"

namespace orv::seekmill {

namespace {

// Reads one default table in RangeID order into the category records. False
// after a reported failure.
template <class Rs, class Store>
bool loadDefaults(dao::Database& db, BuildWork& work, BuildReport& report, std::string_view query,
                  std::string_view openText, bool& anyRows, Store store)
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
    for (; !rows.isEOF(); rows.moveNext()) {
        if (!work.advanceCategory(at, rows.RangeID, [](std::size_t) {})) {
            // The same text for the size and date rows.
            report.ReportError("Failed Find Category for Category Price");
            return false;
        }
        store(work.categories[at].defaults, rows);
    }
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
    std::string_view openQuery;   // the query cannot be opened
    std::string_view createFile;  // the file cannot be created
    std::string_view writeFile;   // a write failed
};

// Writes the record `make` gives for each row (none for a row without one)
// and deletes the file when it stays empty. False after a reported failure.
template <class Rs, class Make>
bool writeItemFile(dao::Database& db, const BuildWork& work, BuildReport& report, std::string_view query,
                   std::string_view fileName, const FileTexts& texts, Make make)
{
    Rs rows(db);
    try {
        rows.openForwardOnly(query);
    } catch (const dao::Error&) {
        report.ReportError(texts.openQuery);
        return false;
    }
    const std::filesystem::path path = work.file(fileName);
    searchdb::RecordFileWriter out;
    if (!out.create(path)) {
        report.ReportError(texts.createFile);
        return false;
    }
    std::size_t written = 0;
    for (; !rows.isEOF(); rows.moveNext()) {
        if (const auto record = make(rows)) {
            if (!out.write(*record)) {
                out.close();
                report.ReportError(texts.writeFile);
                return false;
            }
            ++written;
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
    if (!loadDefaults<rsRangePrice>(db, work, report, query::RangePrice, "Failed to Open tblRangePrice",
                                    work.anyRangePrice, [](CategoryDefaults& d, const rsRangePrice& row) {
                                        d.UnitsID = row.UnitsID;
                                        d.Price = row.Price;
                                    }))
        return;
    if (!loadDefaults<rsRangeSize>(db, work, report, query::RangeSize, "Failed to Open tblRangeSize",
                                   work.anyRangeSize, [](CategoryDefaults& d, const rsRangeSize& row) {
                                       d.sizeFlag = 1;
                                       d.X = wholeSize(row.X);
                                       d.Y = wholeSize(row.Y);
                                       d.Z = wholeSize(row.Z);
                                   }))
        return;
    loadDefaults<rsRangeDate>(db, work, report, query::RangeDates, "Failed to Open tblRangeDates",
                              work.anyRangeDates,
                              [](CategoryDefaults& d, const rsRangeDate& row) { d.dates = row; });
}

void writePriceSizeDateFiles(dao::Database& db, BuildWork& work, BuildReport& report)
{
    InheritedDefaults prices(work, &CategoryDefaults::hasPrice);
    const bool pricesWritten = writeItemFile<rsProductOuterJoinPrice>(
        db, work, report, query::ProductOuterJoinPrice, searchdb::PriceFile.name,
        {"Failed to open tblProduct Outer Join tblPoductPrice", "Failed to open tblProductPrice.tbl for output",
         "Failed to write tblProductPrice.tbl"},
        [&](const rsProductOuterJoinPrice& row) -> std::optional<searchdb::PriceRecord> {
            if (!row.isFieldNull("tblPoductPrice.ProductID"))
                return searchdb::PriceRecord{0, row.RangeID, row.tblProduct_ProductID, row.Price, row.UnitsID};
            const CategoryDefaults* d = work.anyRangePrice ? prices.of(row.RangeID) : nullptr;
            if (!d)
                return std::nullopt;
            return searchdb::PriceRecord{0, row.RangeID, row.tblProduct_ProductID, d->Price, d->UnitsID};
        });
    if (!pricesWritten)
        return;

    // From tblProduct alone: one record per item, whatever its prices.
    InheritedDefaults sizes(work, &CategoryDefaults::hasSize);
    const bool sizesWritten = writeItemFile<rsProducts>(
        db, work, report, query::ProductsByProductId, searchdb::SizeFile.name,
        {"Failed to open tblProduct", "Failed to open tblProductSize.tbl for output",
         "Failed to write tblProductSize.tbl"},
        [&](const rsProducts& row) -> std::optional<searchdb::SizeRecord> {
            if (row.X != -1.0)
                return searchdb::SizeRecord{0,
                                            row.RangeID,
                                            row.ProductID,
                                            wholeSize(row.X),
                                            wholeSize(row.Y),
                                            wholeSize(row.Z)};
            const CategoryDefaults* d = work.anyRangeSize ? sizes.of(row.RangeID) : nullptr;
            if (!d)
                return std::nullopt;
            return searchdb::SizeRecord{0, row.RangeID, row.ProductID, d->X, d->Y, d->Z};
        });
    if (!sizesWritten)
        return;

    InheritedDefaults dates(work, &CategoryDefaults::hasDates);
    writeItemFile<rsProductOuterJoinDate>(
        db, work, report, query::ProductOuterJoinDate, searchdb::DateFile.name,
        {"Failed to open tblProduct Outer Join tblProductDates", "Failed to open tblProductDates.tbl for output",
         "Failed to write tblProductDates.tbl"},
        [&](const rsProductOuterJoinDate& row) -> std::optional<searchdb::DateRecord> {
            if (!row.isFieldNull("tblProductDates.ProductID"))
                return dateRecord(row.RangeID, row.tblProduct_ProductID, row);
            const CategoryDefaults* d = work.anyRangeDates ? dates.of(row.RangeID) : nullptr;
            if (!d)
                return std::nullopt;
            return dateRecord(row.RangeID, row.tblProduct_ProductID, d->dates);
        });
}

}  // namespace orv::seekmill
