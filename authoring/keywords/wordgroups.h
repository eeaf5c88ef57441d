#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "authoring/core/listentries.h"
#include "platform/dao/database.h"

namespace orv::keywords {

// Word groups: named sets of meanings of one word type (tblWordGroup), with
// their members (tblGroupForWord: WordGroupID, WordNum).
//
// Invariants:
//  (1) A group name is used once over all types, letter case aside.
//  (2) A meaning belongs to at most one group.
//  (3) New group ids come from the "WordGroupNumber" counter: 1 first when
//      its row is missing, the row then holding 2; each step is one
//      transaction, and the group row is added in the same one.
//  (4) Names reach SQL only as bound values.
// Messages go through the Prompter; database errors are thrown.

// GroupFlags bits.
namespace groupflag {
inline constexpr std::int32_t MakeKeyword = 1;        // "Make Words in group  Keyword"
inline constexpr std::int32_t UseNameAsKeyword = 2;   // "Use Group Name as Keyword"
}  // namespace groupflag

// Adds a group of the type. A name in use: "Group Name " name " Already in
// use" and false.
bool AddWordGroup(dao::Database& db, const std::string& Name, std::int16_t Type);

// Sets (with WordNum, when not 0) or clears a bit of a group's flags. A
// missing group: "Didn't Find Group for Flags Change " id.
void SetWordGroupFlag(dao::Database& db, std::int32_t GroupID, std::int32_t Bit, bool Set, std::int32_t WordNum);

// The flags of a group; nothing when the group is missing.
std::optional<std::int32_t> WordGroupFlags(dao::Database& db, std::int32_t GroupID);

// The groups of a type: GroupName, item data WordGroupID.
core::ListEntries WordGroupEntries(dao::Database& db, std::int16_t Type);

// The members of a group: every spelling of each member meaning, item data
// its WordNum.
core::ListEntries GroupMemberEntries(dao::Database& db, std::int32_t GroupID);

// Puts a meaning into a group. A meaning already in a group stays where it
// is; when that is another group: "Word Assigned to a different group".
void AddWordToGroup(dao::Database& db, std::int32_t GroupID, std::int32_t WordNum);

// Takes a meaning out of its group, whichever group that is. Not in one:
// "Didn't find word to remove " WordNum.
void RemoveWordFromGroup(dao::Database& db, std::int32_t GroupID, std::int32_t WordNum);

}  // namespace orv::keywords
