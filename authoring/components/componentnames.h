#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"

namespace orv::components {

// Component names of a category: the tblComponentRange rows of a top-level
// category (its RangeID, ComponentID 1-255) and of the whole catalogue
// (RangeID 0, ComponentID 256-510), and the rows that depend on them.
//
// Invariants:
//  (1) A component is identified by its owner and ComponentID; the two
//      number ranges do not overlap, so a ComponentID above 255 alone marks
//      a catalogue-wide component (owner 0).
//  (2) A name is unique within its owner, letter case aside; the same name
//      may be used by another owner.
//  (3) The rows that depend on a component (tblComponentKeywords with
//      EntityID = owner, tblMaterialForRange and tblOptions with RangeID =
//      owner) carry its owner and ComponentID, and go with it.
//
// Names reach these routines cleaned (CleanText). Database errors reach the
// caller.

inline constexpr std::int32_t LastCategoryComponent = 255;
// A catalogue-wide component's name is listed with this after it.
inline constexpr std::string_view CatalogueWideMark = " **";

// 0 for a catalogue-wide component, else the top-level category.
std::int32_t ComponentOwner(std::int32_t ComponentID, std::int32_t TopRangeID);

// The number a new component of the owner gets: the first gap of the run
// that starts at 1 (256 for the catalogue, owner 0). Nothing when the owner
// already holds 255 components.
std::optional<std::int32_t> NextComponentID(dao::Database& db, std::int32_t owner);

// One entry of the component lists, with the component's default choice.
struct ComponentListRow {
    std::string text;                     // the name, " **" after a catalogue-wide one
    std::int32_t ComponentID = 0;
    std::string defaultText = "(None)";   // the default choice's text
    std::int32_t defaultChoiceID = -1;    // -1 without a default
    // "Lost Catalog item Record for Choice <id>" or "Lost Choice Record
    // <id>" when the default choice's rows are gone; empty otherwise.
    std::string lostMessage;
};

// The components of the category and the catalogue-wide ones, in name
// order (a category's own before a catalogue-wide one of the same name). The default choice is the first offer (tblMaterialForRange, owner 0
// or TopRangeID) with DefaultFlag 1: a material shows its ShortDescription,
// an item choice its item's PartNo.
std::vector<ComponentListRow> ListComponents(dao::Database& db, std::int32_t TopRangeID);

// True when another component of the owner (ComponentID other than
// exceptID) has the name, letter case aside.
bool ComponentNameTaken(dao::Database& db, std::int32_t owner, std::string_view name, std::int32_t exceptID);

enum class ComponentChange { Done, NameTaken, OwnerFull, RecordLost };

struct AddedComponent {
    ComponentChange result = ComponentChange::Done;
    std::int32_t ComponentID = 0;  // the new number when Done
};
// Adds a component of the owner under the next number, in one transaction
// with the name and number checks. A category owner that another author or
// program has deleted (`ownerName` as the window shows it) gets none:
// core::OwnerGone (Kind::Category), nothing written.
AddedComponent AddComponentRecord(dao::Database& db, std::int32_t owner, std::string_view name,
                                  std::string_view ownerName = {});

// Renames the owner's component. A change of letter case only is accepted.
ComponentChange RenameComponentRecord(dao::Database& db, std::int32_t owner, std::int32_t ComponentID,
                                      std::string_view name);

// Deletes the component's keyword links, offers and item options (rows
// whose owner column is 0 or RangeID) and its record, in one transaction.
// One call serves both kinds: a catalogue-wide component loses its rows
// under 0, including the options of items in every category.
void DeleteComponentRecords(dao::Database& db, std::int32_t ComponentID, std::int32_t RangeID);

}  // namespace orv::components
