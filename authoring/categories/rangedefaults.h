#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "authoring/base/shownrow.h"
#include "platform/dao/database.h"

namespace orv::categories {

// What the defaults panel of the main window shows for the current
// category's price, size and copyright, and how the price and size are
// stored. Inheritance is worked out by the lookups of inherited.h.

// Back colours (&HBBGGRR) of a default's box: an inherited value stands on
// light cyan, an own value or an empty box on the system's window colour.
inline constexpr std::int32_t InheritedBackColour = 0xFFFFC0;
inline constexpr std::int32_t WindowBackColour = static_cast<std::int32_t>(0x80000005u);

enum class DefaultSource {
    None,       // no row on the path from the category to the top
    Own,        // the category's own row
    Inherited,  // the row of an ancestor
};

// The back colour of a box showing a default from that source.
std::int32_t DefaultBackColour(DefaultSource source);

struct PriceDefault {
    DefaultSource source = DefaultSource::None;
    // As the price box shows it: an own price with thousands commas and two
    // decimals ("1,250.50"), an inherited one as its plain number text in
    // parentheses ("(1250.5)"), nothing without a price.
    std::string text;
    // The pricing unit of the row; nothing without a row.
    std::optional<std::int32_t> UnitsID;
};
PriceDefault RangePriceDefault(dao::Database& db, std::int32_t currentRangeId);

struct SizeDefault {
    DefaultSource source = DefaultSource::None;
    // Width, height and depth as the boxes show them: with thousands commas,
    // each in parentheses when inherited ("(1,200)"); empty without a row.
    std::array<std::string, 3> texts;
};
SizeDefault RangeSizeDefault(dao::Database& db, std::int32_t currentRangeId);

struct CopyrightDefault {
    DefaultSource source = DefaultSource::None;
    std::string text;  // the text, in parentheses when inherited
};
CopyrightDefault RangeCopyrightDefault(dao::Database& db, std::int32_t currentRangeId);

// Whether defaults may be stored for RangeID: only for a category. The main
// window's RangeID 0 means that none is chosen; nothing is stored for it
// (the saves below refuse it, writing nothing and telling nothing, as do the
// copyright and dates dialogs for a category).
constexpr bool StoresCategoryDefaults(std::int32_t RangeID)
{
    return RangeID > 0;
}

// Stores a category's own price: the typed text (thousands commas allowed)
// and the pricing unit. Refused with a critical box titled "Default price
// setup" when the text is empty ("Enter a price", told first), when its
// commas are no thousands marks ("12,50": core::CheckThousandsMarks) or when
// no unit is chosen ("Select units for price"); the result is then nothing
// and nothing is written. Saved: the
// stored price as the box shows an own price. A text the price field cannot
// take (no number, too large) throws dao::Error with nothing written.
std::optional<std::string> SaveRangePrice(dao::Database& db, std::int32_t RangeID, std::string_view priceText,
                                          std::optional<std::int32_t> UnitsID, const core::ShownRow& shown = {});
// Deletes the category's own price row, if any.
void DeleteRangePrice(dao::Database& db, std::int32_t RangeID);

// Stores a category's own size from the texts of the width, height and depth
// boxes. Refused with "Both X and Y dimensions required" (critical, titled
// "Default Size Setup") unless width and height are given, and with the
// message of core::CheckThousandsMarks (the same box) for a text whose
// commas are no thousands marks; an empty depth is stored as 0. Saved: the three stored values as the boxes show them
// (the depth "0" when it was empty). Texts the fields cannot take throw
// dao::Error with nothing written.
std::optional<std::array<std::string, 3>> SaveRangeSize(dao::Database& db, std::int32_t RangeID,
                                                        std::string_view x, std::string_view y, std::string_view z,
                                                        const core::ShownRow& shown = {});

// What the two savers compare with when a window showed the category's own
// price or size: the texts as shown (an empty depth as "0"). Given those as
// `shown`, a stored row takes only the values the author changed; the others
// keep what the file holds, another program's change included, and the
// result reports the row as stored.
core::ShownRow::Fields RangePriceFields(std::string_view priceText, std::optional<std::int32_t> UnitsID);
core::ShownRow::Fields RangeSizeFields(std::string_view x, std::string_view y, std::string_view z);
// Deletes the category's own size row, if any.
void DeleteRangeSize(dao::Database& db, std::int32_t RangeID);

}  // namespace orv::categories
