/*
 * Moves through database recordsets, copying the current row into typed members, and builds the
 * item list sorted by category and part number. Every open and move ends in refresh, which passes
 * a FieldReader through exchange to the row type's read, and that takes its columns through the
 * small Null-aware helpers. The first row of an open records the column positions in call order,
 * and later rows are fetched by that order alone. A read must therefore ask for the same columns
 * in the same sequence on every row, with no column skipped under a condition.
 */
#include "seekmill/recordsets.h"

#include <algorithm>
#include <limits>

#include "platform/text/collate.h"

namespace orv::seekmill {

// The recordset classes keep a reference to the returned Database, so the caller must keep it
// alive longer than them.
dao::Database openCatalogueDatabase(std::string_view path)
{
    return dao::Database::open(path, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
}

void BoundRecordset::open(std::string_view query, const std::vector<dao::Value>& params, dao::RecordsetType type)
{
    // Closing first also resets the members, so an open that throws leaves starting values and not
    // the last row of the previous query.
    close();
    // Positions belong to one query's column list. They must be empty before refresh, or the first
    // row would be read by the previous query's positions.
    positions_.clear();
    rs_ = db_.openRecordset(query, params, type);
    refresh();
}

void BoundRecordset::close()
{
    rs_.close();
    exchange(nullptr);
}

void BoundRecordset::moveNext()
{
    rs_.moveNext();
    // Stepping past the last row puts the members back to their starting values, so a loop has to
    // test isEOF before it uses them.
    refresh();
}

void BoundRecordset::moveFirst()
{
    rs_.moveFirst();
    refresh();
}

void BoundRecordset::moveLast()
{
    rs_.moveLast();
    refresh();
}

void BoundRecordset::refresh()
{
    // isOpen is tested first, so a closed recordset is not asked for its position; an empty result
    // ends in the reset below.
    if (rs_.isOpen() && !rs_.eof() && !rs_.bof()) {
        FieldReader row(rs_, positions_, values_);
        exchange(&row);
    } else {
        exchange(nullptr);
    }
}

// ---- Field exchange: a Null column reads as 0 or an empty text.

namespace {

std::int32_t int32(FieldReader& rs, std::string_view column)
{
    // Each call of value uses up one position, so a column is fetched once into a local and then
    // tested and converted from there.
    const dao::Value v = rs.value(column);
    return v.isNull() ? 0 : v.toInt();
}

std::int16_t int16(FieldReader& rs, std::string_view column)
{
    // Keeps the low 16 bits: 40000 would read as -25536.
    return static_cast<std::int16_t>(int32(rs, column));
}

std::uint8_t byte(FieldReader& rs, std::string_view column)
{
    // Keeps the low 8 bits: 300 would read as 44.
    return static_cast<std::uint8_t>(int32(rs, column));
}

float single(FieldReader& rs, std::string_view column)
{
    const dao::Value v = rs.value(column);
    return v.isNull() ? 0.0f : static_cast<float>(v.toDouble());
}

double real(FieldReader& rs, std::string_view column)
{
    const dao::Value v = rs.value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}

std::string text(FieldReader& rs, std::string_view column)
{
    const dao::Value v = rs.value(column);
    return v.isNull() ? std::string() : v.toText();
}

}  // namespace

CharsortRow CharsortRow::read(FieldReader& rs)
{
    return {text(rs, "Character")};
}

ComponentKeywordsRow ComponentKeywordsRow::read(FieldReader& rs)
{
    // A braced list is evaluated left to right, which keeps the column order the same on each row.
    // Ordinary function arguments would not give that guarantee.
    return {int32(rs, "EntityID"), int32(rs, "ComponentID"), int32(rs, "WordID")};
}

ComponentRangeRow ComponentRangeRow::read(FieldReader& rs)
{
    return {int32(rs, "RangeID"), int32(rs, "ComponentID"), text(rs, "Description"), text(rs, "FileName")};
}

EntityWordRow EntityWordRow::read(FieldReader& rs)
{
    return {int32(rs, "EntityID"), int32(rs, "WordID")};
}

KeyWordsRow KeyWordsRow::read(FieldReader& rs)
{
    return {int32(rs, "WordID"), text(rs, "KeyWord"), int32(rs, "Flags"), int32(rs, "WordNum")};
}

MaterialForRangeRow MaterialForRangeRow::read(FieldReader& rs)
{
    return {int32(rs, "RangeID"), int32(rs, "ChoiceID"), int32(rs, "ComponentID"), byte(rs, "DefaultFlag")};
}

ProdCompStyleRow ProdCompStyleRow::read(FieldReader& rs)
{
    return {int32(rs, "ProductID"), int32(rs, "ComponentID"), int32(rs, "WordID")};
}

ProductCompsRow ProductCompsRow::read(FieldReader& rs)
{
    return {int32(rs, "ProductID"), int16(rs, "ComponentID")};
}

// Takes ten positions from the reader in the middle of a row; the calling read takes its own
// columns before or after, from the same sequence.
void ProductColumns::readFrom(FieldReader& rs)
{
    RangeID = int32(rs, "RangeID");
    DbName = text(rs, "DbName");
    PartNo = text(rs, "PartNo");
    ShortDescription = text(rs, "ShortDescription");
    Kind = int16(rs, "Kind");
    X = real(rs, "X");
    Z = real(rs, "Z");
    Y = real(rs, "Y");
    LocationFlag = int16(rs, "LocationFlag");
    URL = text(rs, "URL");
}

ProductsRow ProductsRow::read(FieldReader& rs)
{
    ProductsRow r;
    r.readFrom(rs);
    r.ProductID = int32(rs, "ProductID");
    return r;
}

ItemKeysRow ItemKeysRow::read(FieldReader& rs)
{
    ItemKeysRow r;
    r.ProductID = int32(rs, "ProductID");
    // Fetched directly and not through int32, because the sort must tell a Null category from
    // category 0.
    const dao::Value rangeId = rs.value("RangeID");
    r.RangeIDNull = rangeId.isNull();
    r.RangeID = r.RangeIDNull ? 0 : rangeId.toInt();
    r.Kind = int16(rs, "Kind");
    r.X = real(rs, "X");
    r.Y = real(rs, "Y");
    r.Z = real(rs, "Z");
    dao::Value partNo = rs.value("PartNo");
    // A Null part number leaves PartNo empty; the flag keeps it apart from a stored empty text,
    // which sorts after it.
    r.PartNoNull = partNo.isNull();
    if (!r.PartNoNull)
        r.PartNo = partNo.toText();
    return r;
}

ItemPriceRow ItemPriceRow::read(FieldReader& rs)
{
    return {int32(rs, "ProductID"), int32(rs, "UnitsID"), single(rs, "Price")};
}

ItemDateRow ItemDateRow::read(FieldReader& rs)
{
    ItemDateRow r;
    r.ProductID = int32(rs, "ProductID");
    r.readFrom(rs);
    return r;
}

ProductOuterJoinPriceRow ProductOuterJoinPriceRow::read(FieldReader& rs)
{
    ProductOuterJoinPriceRow r;
    r.tblPoductPrice_ProductID = int32(rs, "tblPoductPrice.ProductID");
    r.UnitsID = int32(rs, "UnitsID");
    r.Price = single(rs, "Price");
    r.tblProduct_ProductID = int32(rs, "tblProduct.ProductID");
    r.readFrom(rs);
    return r;
}

void DateColumns::readFrom(FieldReader& rs)
{
    S_Year = int32(rs, "S_Year");
    S_Month = byte(rs, "S_Month");
    S_Day = byte(rs, "S_Day");
    E_Year = int32(rs, "E_Year");
    E_Month = byte(rs, "E_Month");
    E_Day = byte(rs, "E_Day");
    Resolution = byte(rs, "Resolution");
}

ProductOuterJoinDateRow ProductOuterJoinDateRow::read(FieldReader& rs)
{
    ProductOuterJoinDateRow r;
    // Both bases have a readFrom, so each call must name its base; an unqualified call would be
    // ambiguous.
    r.ProductColumns::readFrom(rs);
    r.tblProduct_ProductID = int32(rs, "tblProduct.ProductID");
    r.tblProductDates_ProductID = int32(rs, "tblProductDates.ProductID");
    r.DateColumns::readFrom(rs);
    return r;
}

ProductStyleLinkRow ProductStyleLinkRow::read(FieldReader& rs)
{
    return {int32(rs, "ProductID"), int32(rs, "ProdKwd"), int32(rs, "StyleKwd")};
}

RangeCompStyleRow RangeCompStyleRow::read(FieldReader& rs)
{
    return {int32(rs, "RangeID"), int32(rs, "ComponentID"), int32(rs, "WordID")};
}

RangeDateRow RangeDateRow::read(FieldReader& rs)
{
    RangeDateRow r;
    r.RangeID = int32(rs, "RangeID");
    r.readFrom(rs);
    return r;
}

RangePriceRow RangePriceRow::read(FieldReader& rs)
{
    return {int32(rs, "RangeID"), int32(rs, "UnitsID"), single(rs, "Price")};
}

RangeSizeRow RangeSizeRow::read(FieldReader& rs)
{
    // The values fill the members by position, so this list must follow the order of the struct: X
    // and Y swapped would still compile.
    return {int32(rs, "RangeID"), real(rs, "X"), real(rs, "Y"), real(rs, "Z")};
}

SubRangeRow SubRangeRow::read(FieldReader& rs)
{
    return {int32(rs, "LocationID"), int32(rs, "RangeID"),     int32(rs, "ParentID"), text(rs, "Structure"),
            byte(rs, "SaleKey"),     text(rs, "Description"), int16(rs, "SubRangeCount"), int32(rs, "ProductCount")};
}

RangeXPubsetRow RangeXPubsetRow::read(FieldReader& rs)
{
    return {int32(rs, "RangeID"), int32(rs, "PubSetId")};
}

// Sorts small keys while the item rows stay where they were read; the finished key order then
// tells which row to copy next.
std::vector<ItemRecord> readItemsByPartNo(dao::Database& db)
{
    // Room for every item at once (the count comes from the table's
    // b-tree, not a walk of its rows), and the part numbers in one text.
    std::size_t expected = 0;
    {
        dao::Recordset count = db.openRecordset(query::ItemCount, dao::RecordsetType::ForwardOnly);
        // A negative count would turn into a huge size here, hence the lower bound of 0. The count
        // only sizes the reservations; the loop below reads to the end whatever it says.
        expected = static_cast<std::size_t>(std::max(0, count.fieldAt(0).toInt()));
    }
    // A row's sort key; part numbers of ASCII only are kept folded (then
    // compared byte by byte, as the collation compares them), others as
    // they are.
    struct SortKey {
        std::int64_t range;  // RangeID; below any for a Null
        // Offset into partNos at first, then into local once the key's category is being sorted.
        std::uint32_t partNoAt;
        std::uint32_t partNoSize;
        // Index into rows, which still finds the item after the keys have moved.
        std::uint32_t row;
        bool partNoNull;
        bool ascii;
    };
    std::vector<ItemRecord> rows;
    std::vector<SortKey> keys;
    rows.reserve(expected);
    keys.reserve(expected);
    std::string partNos;
    rsItemKeys rs(db);
    for (rs.openForwardOnly(query::ItemKeys); !rs.isEOF(); rs.moveNext()) {
        const bool ascii = std::all_of(rs.PartNo.begin(), rs.PartNo.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // Must come before the two appends below: the current sizes of partNos and rows are this
        // row's text offset and index. The 64-bit minimum lies below every 32-bit RangeID, so Null
        // categories sort ahead even of negative ones.
        keys.push_back({rs.RangeIDNull ? std::numeric_limits<std::int64_t>::min() : std::int64_t{rs.RangeID},
                        static_cast<std::uint32_t>(partNos.size()), static_cast<std::uint32_t>(rs.PartNo.size()),
                        static_cast<std::uint32_t>(rows.size()), rs.PartNoNull, ascii});
        // Only the ItemRecord part of the recordset object is copied; the part number lives on in
        // partNos.
        rows.push_back(rs);
        // Folding replaces byte for byte, so the size stored in the key stays right: "AB-7"
        // becomes "ab-7".
        if (ascii)
            for (const char c : rs.PartNo)
                partNos += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        else
            partNos += rs.PartNo;
    }
    rs.close();
    // As SQLite orders them: Null before any value, ties keep the scan
    // order. First by category (integers), then each category's rows by
    // part number with their texts copied side by side, so that a large
    // catalogue's comparisons stay within the cache.
    std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) { return a.range < b.range; });
    std::string local;
    // Reads the texts through local, so it is valid only for keys of the category whose texts were
    // copied there last.
    const auto before = [&local](const SortKey& a, const SortKey& b) {
        // Two Nulls give false both ways and so count as a tie, which the stable sort leaves in
        // scan order.
        if (a.partNoNull || b.partNoNull)
            return a.partNoNull && !b.partNoNull;
        const std::string_view x(local.data() + a.partNoAt, a.partNoSize);
        const std::string_view y(local.data() + b.partNoAt, b.partNoSize);
        if (a.ascii && b.ascii)
            return x < y;  // the folded bytes: what the collation gives for ASCII
        return text::compareNoCase(x, y) < 0;
    };
    // Handles one run of equal categories per turn: ranges 4, 7, 7, 9 give the runs 0 to 1, 1 to 3
    // and 3 to 4, the end excluded.
    for (std::size_t first = 0; first < keys.size();) {
        std::size_t last = first + 1;
        while (last < keys.size() && keys[last].range == keys[first].range)
            ++last;
        local.clear();
        for (std::size_t k = first; k < last; ++k) {
            const std::uint32_t at = static_cast<std::uint32_t>(local.size());
            // Uses the old offset into partNos, so it has to run before the next line replaces it
            // with the one into local.
            local.append(partNos, keys[k].partNoAt, keys[k].partNoSize);
            keys[k].partNoAt = at;
        }
        std::stable_sort(keys.begin() + std::ptrdiff_t(first), keys.begin() + std::ptrdiff_t(last), before);
        first = last;
    }
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].row;
    std::vector<ItemRecord> items;
    items.reserve(rows.size());
    // Key order picks the rows: indexes 2, 0, 1 give rows[2], rows[0], rows[1].
    for (const std::uint32_t i : order)
        items.push_back(rows[i]);
    return items;
}

}  // namespace orv::seekmill
