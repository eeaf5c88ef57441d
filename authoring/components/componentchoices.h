#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "authoring/core/listentries.h"
#include "platform/dao/database.h"

namespace orv::components {

// The choices offered for a component (tblMaterialForRange joined to
// tblChoices) as the components window lists and changes them. A
// component's offers are those with its ComponentID and RangeID 0 or its
// owner (ComponentOwner, componentnames.h).
// Item options are kept in step through the record routines of
// materialscode.h; nothing here writes tblOptions itself.

struct MaterialOffer {
    std::int32_t MaterialID = 0;
    std::string ShortDescription;
};
// The component's material offers in the order read (by offer row).
std::vector<MaterialOffer> ComponentMaterialOffers(dao::Database& db, std::int32_t ComponentID, std::int32_t owner);

struct ChoiceOffer {
    std::int32_t ChoiceID = 0;
    std::int16_t ChoiceFlag = 0;
    std::int32_t RangeID = 0;
    std::int32_t ProductID = 0;
    std::int32_t SpecificProductKeyword = 0;
};
// The component's offers of every kind but materials, in the order read.
std::vector<ChoiceOffer> ComponentOtherOffers(dao::Database& db, std::int32_t ComponentID, std::int32_t owner);

// Offers a choice for a component: when the component has no offer of it,
// adds the offer (RangeID owner, DefaultFlag 0) and gives the choice to every
// item that already uses the component. Returns false when the offer was
// there already (nothing written).
bool OfferChoiceForComponent(dao::Database& db, std::int32_t owner, std::int32_t ChoiceID,
                             std::int32_t ComponentID);

// Makes the choice the component's only default offer: every offer holding
// the default loses it (and so do its item options), then the choice's offer
// and options get it. Returns false when the component has no offers.
bool MakeDefaultOffer(dao::Database& db, std::int32_t ComponentID, std::int32_t owner, std::int32_t ChoiceID);

// Names shown for a choice: a product word's KeyWord, a category's
// Description, an item's PartNo; nullopt when the row is missing.
std::optional<std::string> KeywordText(dao::Database& db, std::int32_t WordID);
std::optional<std::string> CategoryDescription(dao::Database& db, std::int32_t RangeID);
std::optional<std::string> ItemPartNo(dao::Database& db, std::int32_t ProductID);

// The one choice of a product word, a category or an item of the current
// catalogue (ManufacturerID 0), shared by every component that offers it:
// the first existing row, else a new one (AddChoiceRecord). -1 when the new
// id was refused (told by AddChoiceRecord).
std::int32_t WordChoice(dao::Database& db, std::int32_t WordID);
std::int32_t CategoryChoice(dao::Database& db, std::int32_t RangeID);
std::int32_t ItemChoice(dao::Database& db, std::int32_t ProductID);

// The items of a category that can stand in for a component: kinds up to
// 11 only (material, drawing, image and movie items are never offered).
// Text PartNo, item data ProductID, in table order.
core::ListEntries AlternativeItemsOf(dao::Database& db, std::int32_t RangeID);

}  // namespace orv::components
