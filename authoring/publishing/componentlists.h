#pragma once

// Component and material list pages: CompList\C<n>.htm lists an item's
// components, MatLists\M<n>.htm the choices the item offers for one of them.
// Equal lists of one build share one file through the build's caches.
//
// Component list record:  "Description",ComponentID,m<k>   (the material
//   list's reference, empty when the item offers no choice for it)
// Material list record, one per choice in ascending ChoiceID, the choice
// taken as a MaterialID:
//   image material   oak,I,"Oak veneer",lamps/desk/small,gif,12
//   colour material  red,M,"Red",FF0000,,13
//   missing          LOST,M,"Lost Material",000000,,14

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/publishing/internetfilebuilder.h"

namespace orv::publishing {

// One component an item uses (a tblComponentRange row).
struct ComponentRow {
    std::int32_t ComponentID = 0;
    std::string Description;
    std::int32_t RangeID = 0;
};

// The reference (lower case) of the item's component list, written when no
// equal list was written before in this build; empty when the item uses no
// component or a writer failed. The key of a list covers its components and
// each component's choices, so items that differ only in their choices get
// lists of their own. Errors of its own queries are thrown to the caller.
std::string GetComponentListFile(InternetFileBuilder& b, std::int32_t productId);
// Records the key in ComponentListCache, writes the list and returns its
// base name ("C" and the number); empty on failure (the failure rule).
std::string WriteComponentListFile(InternetFileBuilder& b, const std::vector<ComponentRow>& components,
                                   std::int32_t productId, const std::string& key);

// The reference (lower case) of the material list of the item's choices for
// one component; empty when there is no choice or a writer failed. The key
// is the ChoiceID sequence alone, so equal choices share one file whatever
// the item or component. Errors of its own query are thrown to the caller.
std::string GetMaterialListFile(InternetFileBuilder& b, std::int32_t productId, std::int32_t componentId);
// Records the key in MaterialListCache, writes the list and returns its base
// name in lower case; empty on failure (the failure rule).
std::string WriteMaterialListFile(InternetFileBuilder& b, const std::vector<std::int32_t>& choices,
                                  const std::string& key);

}  // namespace orv::publishing
