#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"

namespace orv::organiser {

// What the organiser window reads to show the category tree, one level at a
// time, and the items of one category with their pictures. Reads only;
// database errors are thrown (dao::Error).

// A text as a LIKE pattern that matches exactly that text: each wildcard
// character ("?", "*", "#", "[") is written as a one-character set.
std::string LikeLiteral(std::string_view text);

struct CategoryNodeRow {
    std::int32_t RangeID = 0;
    std::string Structure;
    std::string Description;
    std::int32_t SubRangeCount = 0;  // 0: shown without an expand mark
};

// The direct children of a category code ("" for the top level), ordered by
// Description. The code is matched as a literal.
std::vector<CategoryNodeRow> ChildCategories(dao::Database& db, std::string_view parentCode);

// The ParentID of a category (0 at the top level); nothing when there is no
// such category.
std::optional<std::int32_t> ParentOf(dao::Database& db, std::int32_t RangeID);

// The three orders of the item list.
enum class ItemOrder {
    ShortDescription,  // "Short Desc.": the list shows short descriptions
    PartNo,            // "Your Name": the list shows PartNo
    EntryOrder,        // "Order Entered" (ProductID): the list shows PartNo
};

struct ItemRow {
    std::int32_t ProductID = 0;
    std::string DbName;
    std::string PartNo;
    std::string ShortDescription;
    std::int32_t Kind = 0;
};

// The items whose category is RangeID (0: the items of no category), in the
// order asked for.
std::vector<ItemRow> ItemsOf(dao::Database& db, std::int32_t RangeID, ItemOrder order);

// The text an item shows in the list in that order.
const std::string& ListText(const ItemRow& item, ItemOrder order);

// The local directory of a category (its stored path translated); nothing
// when the category or its directory row is missing.
std::optional<std::string> CategoryDirectory(dao::Database& db, std::int32_t RangeID);

// The small picture an item shows in the list: directory\small\DbName.jpg,
// for a material item (Kind 100) DbName + "m.jpg". Nothing when DbName is
// not a plain file name (it would lead out of the small directory).
inline constexpr std::int32_t MaterialKind = 100;
std::optional<std::string> SmallPicturePath(const std::string& directory, const ItemRow& item);

struct Rgb {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour a material item is shown in: the colour row (AmbDifSpec 1) of
// the material named DbName + "M". Nothing without the material or the row.
std::optional<Rgb> MaterialColour(dao::Database& db, std::string_view DbName);

}  // namespace orv::organiser
