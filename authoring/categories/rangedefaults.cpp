#include "authoring/categories/rangedefaults.h"

#include "authoring/categories/inherited.h"
#include "authoring/core/numbertext.h"
#include "platform/ui/prompter.h"

namespace orv::categories {

namespace {

// Both queries select by RangeID alone, so the savers and deleters that use them reach the
// category's own row and never an ancestor's.
constexpr std::string_view priceQuery = "SELECT * FROM tblRangePrice WHERE RangeID = ?";
constexpr std::string_view sizeQuery = "SELECT * FROM tblRangeSize WHERE RangeID = ?";

std::string plainText(const dao::Value& v)
{
    return v.isNull() ? std::string() : v.toText();
}

// With category 12 current, a row carrying RangeID 12 is Own and one carrying RangeID 3 is
// Inherited. The end of the recordset is tested first because there is no row to read a field
// from.
DefaultSource sourceOf(const dao::Recordset& rs, std::int32_t currentRangeId)
{
    if (rs.eof())
        return DefaultSource::None;
    return rs.field("RangeID").toInt() == currentRangeId ? DefaultSource::Own : DefaultSource::Inherited;
}

std::string inParentheses(const std::string& text)
{
    return "(" + text + ")";
}

// The updatable row of a category in a default table: its own row in edit,
// or a new row carrying its RangeID.
dao::Recordset ownRowForWriting(dao::Database& db, std::string_view select, std::int32_t rangeId)
{
    dao::Recordset rs = db.openRecordset(select, {dao::Value(rangeId)});
    if (rs.eof()) {
        rs.addNew();
        rs.setField("RangeID", rangeId);
    } else {
        rs.edit();
    }
    // The row is handed over with its addNew or edit still pending; the caller has to finish it
    // for anything to be stored.
    return rs;
}

void deleteOwnRow(dao::Database& db, std::string_view select, std::int32_t rangeId)
{
    dao::Recordset rs = db.openRecordset(select, {dao::Value(rangeId)});
    // A category without a row of its own is left as it is, so deleting twice does no harm.
    if (!rs.eof())
        rs.deleteRecord();
}

}  // namespace

std::int32_t DefaultBackColour(DefaultSource source)
{
    return source == DefaultSource::Inherited ? InheritedBackColour : WindowBackColour;
}

PriceDefault RangePriceDefault(dao::Database& db, std::int32_t currentRangeId)
{
    const dao::Recordset rs = GetInheritedRangePrice(db, currentRangeId);
    PriceDefault d;
    d.source = sourceOf(rs, currentRangeId);
    if (d.source == DefaultSource::None)
        return d;
    const dao::Value units = rs.field("UnitsID");
    // A row whose unit is null still counts as a default; UnitsID then stays empty while source
    // says where the row came from.
    if (!units.isNull())
        d.UnitsID = units.toInt();
    const std::string price = plainText(rs.field("Price"));
    d.text = d.source == DefaultSource::Own ? core::AddThousandCommas(price) : inParentheses(price);
    return d;
}

SizeDefault RangeSizeDefault(dao::Database& db, std::int32_t currentRangeId)
{
    const dao::Recordset rs = GetInheritedRangeSize(db, currentRangeId);
    SizeDefault d;
    d.source = sourceOf(rs, currentRangeId);
    if (d.source == DefaultSource::None)
        return d;
    const std::array<const char*, 3> fields{"X", "Y", "Z"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Sizes get their commas before the source is considered, so an inherited 1200 shows as
        // "(1,200)", unlike an inherited price, which keeps its plain number text.
        const std::string shown = core::AddThousandCommas(plainText(rs.field(fields[i])));
        d.texts[i] = d.source == DefaultSource::Own ? shown : inParentheses(shown);
    }
    return d;
}

CopyrightDefault RangeCopyrightDefault(dao::Database& db, std::int32_t currentRangeId)
{
    const dao::Recordset rs = GetInheritedRangeCopyright(db, currentRangeId);
    CopyrightDefault d;
    d.source = sourceOf(rs, currentRangeId);
    if (d.source == DefaultSource::None)
        return d;
    const std::string text = plainText(rs.field("CopyRight"));
    d.text = d.source == DefaultSource::Own ? text : inParentheses(text);
    return d;
}

core::ShownRow::Fields RangePriceFields(std::string_view priceText, std::optional<std::int32_t> UnitsID)
{
    // A missing unit becomes a null value, not 0, so it stays distinct from any unit id.
    return {{"UnitsID", UnitsID ? dao::Value(*UnitsID) : dao::Value()}, {"Price", dao::Value(priceText)}};
}

core::ShownRow::Fields RangeSizeFields(std::string_view x, std::string_view y, std::string_view z)
{
    return {{"X", dao::Value(x)}, {"Y", dao::Value(y)}, {"Z", dao::Value(z.empty() ? std::string_view("0") : z)}};
}

std::optional<std::string> SaveRangePrice(dao::Database& db, std::int32_t RangeID, std::string_view priceText,
                                          std::optional<std::int32_t> UnitsID, const core::ShownRow& shown)
{
    if (!StoresCategoryDefaults(RangeID))
        return std::nullopt;
    if (priceText.empty()) {
        ui::msgBox("Enter a price", ui::mb::Critical, "Default price setup");
        return std::nullopt;
    }
    if (!core::CheckThousandsMarks(priceText, ui::mb::Critical, "Default price setup"))
        return std::nullopt;
    if (!UnitsID) {
        ui::msgBox("Select units for price", ui::mb::Critical, "Default price setup");
        return std::nullopt;
    }
    // Every refusal has returned by now, so a new row is begun only for input that passed the
    // checks.
    dao::Recordset rs = ownRowForWriting(db, priceQuery, RangeID);
    const std::size_t written = shown.write(rs, RangePriceFields(priceText, UnitsID));
    // Read after the write but before the row is finished, while rs still stands on it. The text
    // comes from the field, not from priceText, so it also reflects a price that the write left
    // alone.
    const std::string stored = core::AddThousandCommas(plainText(rs.field("Price")));
    core::ShownRow::finish(rs, written);
    return stored;
}

void DeleteRangePrice(dao::Database& db, std::int32_t RangeID)
{
    deleteOwnRow(db, priceQuery, RangeID);
}

std::optional<std::array<std::string, 3>> SaveRangeSize(dao::Database& db, std::int32_t RangeID, std::string_view x,
                                                        std::string_view y, std::string_view z,
                                                        const core::ShownRow& shown)
{
    if (!StoresCategoryDefaults(RangeID))
        return std::nullopt;
    if (x.empty() || y.empty()) {
        ui::msgBox("Both X and Y dimensions required", ui::mb::Critical, "Default Size Setup");
        return std::nullopt;
    }
    // The loop stops at the first refused text, so the author sees one box even when several are
    // wrong.
    for (const std::string_view typed : {x, y, z})
        if (!core::CheckThousandsMarks(typed, ui::mb::Critical, "Default Size Setup"))
            return std::nullopt;
    const std::array<const char*, 3> fields{"X", "Y", "Z"};
    dao::Recordset rs = ownRowForWriting(db, sizeQuery, RangeID);
    const std::size_t written = shown.write(rs, RangeSizeFields(x, y, z));
    std::array<std::string, 3> stored;
    for (std::size_t i = 0; i < fields.size(); ++i)
        stored[i] = core::AddThousandCommas(plainText(rs.field(fields[i])));
    core::ShownRow::finish(rs, written);
    return stored;
}

void DeleteRangeSize(dao::Database& db, std::int32_t RangeID)
{
    deleteOwnRow(db, sizeQuery, RangeID);
}

}  // namespace orv::categories
