#pragma once

// The catalogue recordsets of the search build. Each class names its default
// table and open type and binds the columns the build reads to typed members
// of its own: after every open and move the members hold the current row
// (a Null column reads as 0 or an empty text; isFieldNull tells them apart),
// and their starting values when there is no current row.
//
// The build opens them with the query texts below; each "?" takes a bound
// 32-bit number. An open that fails throws dao::Error, which the calling
// stage reports with its own text naming the table.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"

namespace orv::seekmill {

// Opens the catalogue database for a build: exclusively and not read-only,
// with the database password of the settings (dao::defaultConnect, the one
// place it is read). Throws dao::Error; its text never carries the password
// or the connect string.
dao::Database openCatalogueDatabase(std::string_view path);

// The query texts of the build (the two blanks after "=" in three of them are
// part of the text).
namespace query {
inline constexpr std::string_view KeywordsByWordId = "SELECT * FROM tblKeyword ORDER BY WordID";
inline constexpr std::string_view KeywordsByKeyWord = "SELECT * FROM tblKeyword ORDER BY KeyWord";
inline constexpr std::string_view KeywordsByWordNum = "SELECT * FROM tblKeyword ORDER BY WordNum";
inline constexpr std::string_view CharSortOrder = "SELECT * FROM tblCharSortOrder ORDER BY Character";
inline constexpr std::string_view SubRanges = "SELECT * FROM tblSubRange ORDER BY RangeID";
inline constexpr std::string_view KeywordRange = "SELECT * FROM tblKeywordRange WHERE EntityID = ?";
// Every category's rows of the query above, one category after another
// (a Null key, which "=" never matches, left out).
inline constexpr std::string_view AllKeywordRanges =
    "SELECT * FROM tblKeywordRange WHERE EntityID IS NOT NULL ORDER BY EntityID, WordID";
inline constexpr std::string_view ComponentRange = "SELECT * FROM tblComponentRange ORDER BY RangeID, ComponentID";
inline constexpr std::string_view MaterialForRange =
    "SELECT * FROM tblMaterialForRange WHERE Rangeid = ? AND ComponentID = ?";
inline constexpr std::string_view MaterialKwds = "SELECT * FROM tblMaterialKwds WHERE EntityID = ?";
// Every row of the two queries above for all categories and choices (Null
// keys, which "=" never matches, left out): the first in the table's order,
// the second in its key's.
inline constexpr std::string_view AllMaterialForRange =
    "SELECT * FROM tblMaterialForRange WHERE RangeID IS NOT NULL AND ComponentID IS NOT NULL";
inline constexpr std::string_view AllMaterialKwds =
    "SELECT * FROM tblMaterialKwds WHERE EntityID IS NOT NULL ORDER BY EntityID, WordID";
inline constexpr std::string_view ComponentKeywords =
    "SELECT * FROM tblComponentKeywords WHERE EntityID = ? AND ComponentID = ?";
// Every component's rows of the query above, one after another.
inline constexpr std::string_view AllComponentKeywords =
    "SELECT * FROM tblComponentKeywords WHERE EntityID IS NOT NULL AND ComponentID IS NOT NULL "
    "ORDER BY EntityID, ComponentID, WordID";
inline constexpr std::string_view RangeCompStyle = "SELECT * FROM tblRangeCompStyle ORDER BY RangeID,ComponentID";
inline constexpr std::string_view ProductsByPartNo = "SELECT * FROM tblProduct ORDER BY RangeID, PartNo";
inline constexpr std::string_view RangeXPubset = "SELECT * FROM tblRangeXPubset WHERE RangeID =  ? AND PubSetId = ?";
inline constexpr std::string_view KeywordDescribes = "SELECT * FROM tblKeywordDescribes WHERE EntityID =  ?";
inline constexpr std::string_view ProductStyleLink =
    "SELECT * FROM tblProductStyleLink WHERE ProductID =  ? ORDER BY ProdKwd";
inline constexpr std::string_view ProductComps =
    "SELECT DISTINCT ProductID,ComponentID FROM tblOptions WHERE ProductID = ? ORDER BY ComponentID";
inline constexpr std::string_view ProdCompStyle = "SELECT * FROM tblProdCompStyle WHERE ProductID = ? AND ComponentID = ?";
inline constexpr std::string_view RangePrice = "SELECT * FROM tblRangePrice ORDER BY RangeID";
inline constexpr std::string_view RangeSize = "SELECT * FROM tblRangeSize ORDER BY RangeID";
inline constexpr std::string_view RangeDates = "SELECT * FROM tblRangeDates ORDER BY RangeID";
inline constexpr std::string_view ProductOuterJoinPrice =
    "SELECT * FROM tblProduct LEFT OUTER JOIN tblPoductPrice ON tblProduct.ProductID = tblPoductPrice.ProductID "
    "ORDER BY tblProduct.RangeID, tblProduct.ProductID";
inline constexpr std::string_view ProductOuterJoinDate =
    "SELECT * FROM tblProduct LEFT OUTER JOIN tblProductDates ON tblProduct.ProductID = tblProductDates.ProductID "
    "ORDER BY tblProduct.RangeID, tblProduct.ProductID";
// The per-item tables whole, in the order the per-item queries above give
// each item's rows (the item pass reads each table once).
inline constexpr std::string_view AllKeywordDescribes = "SELECT * FROM tblKeywordDescribes ORDER BY EntityID, WordID";
inline constexpr std::string_view AllProductStyleLinks =
    "SELECT * FROM tblProductStyleLink ORDER BY ProductID, ProdKwd, StyleKwd";
inline constexpr std::string_view AllProductComps =
    "SELECT DISTINCT ProductID,ComponentID FROM tblOptions ORDER BY ProductID, ComponentID";
inline constexpr std::string_view AllProdCompStyles =
    "SELECT * FROM tblProdCompStyle ORDER BY ProductID, ComponentID, WordID";
// Every item once, in the order of the price, size and date files.
inline constexpr std::string_view ProductsByProductId = "SELECT * FROM tblProduct ORDER BY RangeID, ProductID";
// The items with only the columns the build uses, in the table's own order
// (readItemsByPartNo sorts them).
inline constexpr std::string_view ItemKeys = "SELECT ProductID, RangeID, Kind, X, Y, Z, PartNo FROM tblProduct";
inline constexpr std::string_view ItemCount = "SELECT COUNT(*) FROM tblProduct";
// The item prices and dates as the outer joins above pair them with the
// items: an item's prices in UnitsID order (the order of the price table's
// key, which the join keeps).
inline constexpr std::string_view ItemPrices =
    "SELECT ProductID, UnitsID, Price FROM tblPoductPrice ORDER BY ProductID, UnitsID";
inline constexpr std::string_view ItemDates =
    "SELECT ProductID, S_Year, S_Month, S_Day, E_Year, E_Month, E_Day, Resolution FROM tblProductDates "
    "ORDER BY ProductID";
}  // namespace query

// Hands a row's bound columns to its members. The position of each column
// in the recordset is looked up by name once per open, on the first row, and
// kept in the order of the calls: a row type reads its columns in the same
// order every time.
class FieldReader {
public:
    // `positions` as the last row of the open left them (empty on its first
    // row); `values` is room for a row's values.
    FieldReader(const dao::Recordset& rs, std::vector<int>& positions, std::vector<dao::Value>& values)
        : rs_(rs), positions_(positions), values_(values), known_(!positions.empty())
    {
        if (known_)
            rs_.fieldsAt(positions_, values_);  // the whole row at once
    }
    dao::Value value(std::string_view column)
    {
        if (known_)
            return std::move(values_[next_++]);
        positions_.push_back(rs_.fieldIndex(column));
        return rs_.fieldAt(positions_[next_++]);
    }

private:
    const dao::Recordset& rs_;
    std::vector<int>& positions_;
    std::vector<dao::Value>& values_;
    bool known_;
    std::size_t next_ = 0;
};

// What the recordset classes share: the open recordset and the moves. The
// derived class's members are refreshed after each of them.
class BoundRecordset {
public:
    BoundRecordset(const BoundRecordset&) = delete;
    BoundRecordset& operator=(const BoundRecordset&) = delete;
    virtual ~BoundRecordset() = default;

    // Opens a query; each "?" takes the next of `params`. The build opens
    // every query as a snapshot, forward-only where it reads the rows once
    // in order.
    void open(std::string_view query, const std::vector<dao::Value>& params = {},
              dao::RecordsetType type = dao::RecordsetType::Snapshot);
    void openForwardOnly(std::string_view query, const std::vector<dao::Value>& params = {})
    {
        open(query, params, dao::RecordsetType::ForwardOnly);
    }
    void close();
    bool isOpen() const { return rs_.isOpen(); }

    bool isEOF() const { return rs_.eof(); }
    void moveNext();
    void moveFirst();
    void moveLast();
    int recordCount() const { return rs_.recordCount(); }
    // The Null test of a bound column ("tblPoductPrice.ProductID" for a
    // column that two tables of a join share).
    bool isFieldNull(std::string_view column) const { return rs_.isNull(column); }

    std::string_view defaultTable() const { return defaultTable_; }
    dao::RecordsetType defaultType() const { return defaultType_; }

protected:
    BoundRecordset(dao::Database& db, std::string_view defaultTable, dao::RecordsetType defaultType)
        : db_(db), defaultTable_(defaultTable), defaultType_(defaultType)
    {
    }
    // Fills the members from the current row, or resets them (nullptr).
    virtual void exchange(FieldReader* row) = 0;

private:
    void refresh();

    dao::Database& db_;
    std::string_view defaultTable_;
    dao::RecordsetType defaultType_;
    dao::Recordset rs_;
    std::vector<int> positions_;  // of the bound columns, in the order the row reads them
    std::vector<dao::Value> values_;
};

// A recordset class over a row struct whose members it binds; Row::read
// takes them from a current row.
template <class Row>
class BoundRecordsetOf : public BoundRecordset, public Row {
public:
    using RowType = Row;

protected:
    using BoundRecordset::BoundRecordset;
    void exchange(FieldReader* row) override { static_cast<Row&>(*this) = row ? Row::read(*row) : Row{}; }
};

// The rows of an open forward-only recordset from its current row to the
// end, after which it is closed: the file's lock (held by a forward-only
// read until its last row) is held only while the rows are read, never
// while the caller works on them (reports, which let a host turn its event
// loop; files). Throws dao::Error as a move does.
template <class Rs, class Row = typename Rs::RowType>
std::vector<Row> readRest(Rs& rs)
{
    std::vector<Row> rows;
    for (; !rs.isEOF(); rs.moveNext())
        rows.push_back(rs);
    rs.close();
    return rows;
}
// A whole query read so. Throws dao::Error.
template <class Rs, class Row = typename Rs::RowType>
std::vector<Row> readAll(dao::Database& db, std::string_view query)
{
    Rs rs(db);
    rs.openForwardOnly(query);
    return readRest<Rs, Row>(rs);
}

// ---- Rows ------------------------------------------------------------------

struct CharsortRow {
    std::string Character;
    static CharsortRow read(FieldReader& rs);
};
struct ComponentKeywordsRow {
    std::int32_t EntityID = 0;
    std::int32_t ComponentID = 0;
    std::int32_t WordID = 0;
    static ComponentKeywordsRow read(FieldReader& rs);
};
struct ComponentRangeRow {
    std::int32_t RangeID = 0;
    std::int32_t ComponentID = 0;
    std::string Description;
    std::string FileName;
    static ComponentRangeRow read(FieldReader& rs);
};
// tblKeywordDescribes, tblKeywordRange and tblMaterialKwds.
struct EntityWordRow {
    std::int32_t EntityID = 0;
    std::int32_t WordID = 0;
    static EntityWordRow read(FieldReader& rs);
};
struct KeyWordsRow {
    std::int32_t WordID = 0;
    std::string KeyWord;
    std::int32_t Flags = 0;
    std::int32_t WordNum = 0;
    static KeyWordsRow read(FieldReader& rs);
};
struct MaterialForRangeRow {
    std::int32_t RangeID = 0;
    std::int32_t ChoiceID = 0;
    std::int32_t ComponentID = 0;
    std::uint8_t DefaultFlag = 0;
    static MaterialForRangeRow read(FieldReader& rs);
};
// TblProdCompStyle and TblRangeCompStyle.
struct ProdCompStyleRow {
    std::int32_t ProductID = 0;
    std::int32_t ComponentID = 0;
    std::int32_t WordID = 0;
    static ProdCompStyleRow read(FieldReader& rs);
};
struct ProductCompsRow {
    std::int32_t ProductID = 0;
    std::int16_t ComponentID = 0;
    static ProductCompsRow read(FieldReader& rs);
};
// The tblProduct columns the build reads.
struct ProductColumns {
    std::int32_t RangeID = 0;
    std::string DbName;
    std::string PartNo;
    std::string ShortDescription;
    std::int16_t Kind = 0;
    double X = 0;
    double Z = 0;
    double Y = 0;
    std::int16_t LocationFlag = 0;
    std::string URL;
    void readFrom(FieldReader& rs);
};
struct ProductsRow : ProductColumns {
    std::int32_t ProductID = 0;
    static ProductsRow read(FieldReader& rs);
};
struct ProductOuterJoinPriceRow : ProductColumns {
    std::int32_t tblPoductPrice_ProductID = 0;  // tblPoductPrice.ProductID: Null without a price row
    std::int32_t UnitsID = 0;
    float Price = 0;
    std::int32_t tblProduct_ProductID = 0;  // tblProduct.ProductID
    static ProductOuterJoinPriceRow read(FieldReader& rs);
};
struct DateColumns {
    std::int32_t S_Year = 0;
    std::uint8_t S_Month = 0;
    std::uint8_t S_Day = 0;
    std::int32_t E_Year = 0;
    std::uint8_t E_Month = 0;
    std::uint8_t E_Day = 0;
    std::uint8_t Resolution = 0;
    void readFrom(FieldReader& rs);
};
struct ProductOuterJoinDateRow : ProductColumns, DateColumns {
    std::int32_t tblProduct_ProductID = 0;       // tblProduct.ProductID
    std::int32_t tblProductDates_ProductID = 0;  // tblProductDates.ProductID: Null without a date row
    static ProductOuterJoinDateRow read(FieldReader& rs);
};
// An item as the item pass and the price, size and date files use it (a
// Null column reads as 0).
struct ItemRecord {
    std::int32_t ProductID = 0;
    std::int32_t RangeID = 0;
    std::int16_t Kind = 0;
    double X = 0;
    double Y = 0;
    double Z = 0;
};

// The tblProduct columns of ItemKeys.
struct ItemKeysRow : ItemRecord {
    bool RangeIDNull = false;
    bool PartNoNull = false;
    std::string PartNo;
    static ItemKeysRow read(FieldReader& rs);
};
// ItemPrices and ItemDates.
struct ItemPriceRow {
    std::int32_t ProductID = 0;
    std::int32_t UnitsID = 0;
    float Price = 0;
    static ItemPriceRow read(FieldReader& rs);
};
struct ItemDateRow : DateColumns {
    std::int32_t ProductID = 0;
    static ItemDateRow read(FieldReader& rs);
};
struct ProductStyleLinkRow {
    std::int32_t ProductID = 0;
    std::int32_t ProdKwd = 0;
    std::int32_t StyleKwd = 0;
    static ProductStyleLinkRow read(FieldReader& rs);
};
struct RangeCompStyleRow {
    std::int32_t RangeID = 0;
    std::int32_t ComponentID = 0;
    std::int32_t WordID = 0;
    static RangeCompStyleRow read(FieldReader& rs);
};
struct RangeDateRow : DateColumns {
    std::int32_t RangeID = 0;
    static RangeDateRow read(FieldReader& rs);
};
struct RangePriceRow {
    std::int32_t RangeID = 0;
    std::int32_t UnitsID = 0;
    float Price = 0;
    static RangePriceRow read(FieldReader& rs);
};
struct RangeSizeRow {
    std::int32_t RangeID = 0;
    double X = 0;
    double Y = 0;
    double Z = 0;
    static RangeSizeRow read(FieldReader& rs);
};
struct SubRangeRow {
    std::int32_t LocationID = 0;
    std::int32_t RangeID = 0;
    std::int32_t ParentID = 0;
    std::string Structure;
    std::uint8_t SaleKey = 0;
    std::string Description;
    std::int16_t SubRangeCount = 0;
    std::int32_t ProductCount = 0;
    static SubRangeRow read(FieldReader& rs);
};
struct RangeXPubsetRow {
    std::int32_t RangeID = 0;
    std::int32_t PubSetId = 0;
    static RangeXPubsetRow read(FieldReader& rs);
};

// ---- The recordset classes ---------------------------------------------------

#define ORV_SEEKMILL_RECORDSET(Class, RowType, Table, Type)                                                        \
    class Class : public BoundRecordsetOf<RowType> {                                                               \
    public:                                                                                                        \
        explicit Class(dao::Database& db) : BoundRecordsetOf<RowType>(db, Table, dao::RecordsetType::Type) {}     \
    };

ORV_SEEKMILL_RECORDSET(rsCharsort, CharsortRow, "tblCharSortOrder", Dynaset)
ORV_SEEKMILL_RECORDSET(rsComponentKeywords, ComponentKeywordsRow, "tblComponentKeywords", Snapshot)
ORV_SEEKMILL_RECORDSET(rsComponentRange, ComponentRangeRow, "tblComponentRange", Snapshot)
ORV_SEEKMILL_RECORDSET(rsKeywordDescribes, EntityWordRow, "tblKeywordDescribes", Snapshot)
ORV_SEEKMILL_RECORDSET(rsKeywordRange, EntityWordRow, "tblKeywordRange", Snapshot)
ORV_SEEKMILL_RECORDSET(rsKeyWords, KeyWordsRow, "tblKeyword", Snapshot)
ORV_SEEKMILL_RECORDSET(rsMaterialForRange, MaterialForRangeRow, "tblMaterialForRange", Snapshot)
ORV_SEEKMILL_RECORDSET(rsProdCompStyle, ProdCompStyleRow, "TblProdCompStyle", Snapshot)
ORV_SEEKMILL_RECORDSET(rsProductComps, ProductCompsRow, "tblOptions", Snapshot)
ORV_SEEKMILL_RECORDSET(rsProductOuterJoinDate, ProductOuterJoinDateRow, "tblProduct,tblProductDates", Snapshot)
ORV_SEEKMILL_RECORDSET(rsProductOuterJoinPrice, ProductOuterJoinPriceRow, "tblPoductPrice,tblProduct", Snapshot)
ORV_SEEKMILL_RECORDSET(rsProducts, ProductsRow, "tblProduct", Snapshot)
ORV_SEEKMILL_RECORDSET(rsItemKeys, ItemKeysRow, "tblProduct", ForwardOnly)
ORV_SEEKMILL_RECORDSET(rsItemPrices, ItemPriceRow, "tblPoductPrice", ForwardOnly)
ORV_SEEKMILL_RECORDSET(rsItemDates, ItemDateRow, "tblProductDates", ForwardOnly)
ORV_SEEKMILL_RECORDSET(rsProductStyleLink, ProductStyleLinkRow, "tblProductStyleLink", Snapshot)
ORV_SEEKMILL_RECORDSET(rsRangeCompStyle, RangeCompStyleRow, "TblRangeCompStyle", Snapshot)
ORV_SEEKMILL_RECORDSET(rsRangeDate, RangeDateRow, "tblRangeDates", Snapshot)
ORV_SEEKMILL_RECORDSET(rsRangePrice, RangePriceRow, "tblRangePrice", Snapshot)
ORV_SEEKMILL_RECORDSET(rsRangeSize, RangeSizeRow, "tblRangeSize", Snapshot)
ORV_SEEKMILL_RECORDSET(rsSubRange, SubRangeRow, "tblSubRange", Snapshot)
ORV_SEEKMILL_RECORDSET(RstRangeXPubset, RangeXPubsetRow, "tblRangeXPubset", Dynaset)

#undef ORV_SEEKMILL_RECORDSET

// The items in the order of ProductsByPartNo (RangeID, then PartNo in the
// layer's text collation, Nulls first, rows that tie in the table's order),
// read in one pass and sorted here: cheaper than SQLite sorting the rows.
// Throws dao::Error.
std::vector<ItemRecord> readItemsByPartNo(dao::Database& db);

}  // namespace orv::seekmill
