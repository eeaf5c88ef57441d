#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "authoring/base/shownrow.h"
#include "platform/dao/database.h"

namespace orv::categories {

// Category codes and the rows of a category.
//
// A category's code (tblSubRange.Structure) gives its place in the tree: two
// characters per level, each 0-9 or A-Z, levels joined by points ("01",
// "01.03", "01.03.0A"); at most seven levels. Under each code C the
// tblParams row "R" + C holds the code the next child of C will get; the top
// level's counter is "R00". Codes under one parent are handed out in
// counting order, "01" ... "ZZ", then round again from "00", skipping every
// code a category still has. The top level never gets "00", whose counter
// name "R00" belongs to the top level itself.

// The parent code that names the top level.
inline constexpr std::string_view TopLevelCode = "00";

// Levels of a code: "01" is level 1, "01.03" level 2.
int CodeDepth(std::string_view code);

// The LIKE pattern of the direct children of a code: "??" for the top level
// ("" or "00"), else the code + ".??".
std::string ChildPattern(std::string_view code);

// True when `code` is a well-formed direct child code of `parentCode`
// ("00" for the top level): the parent's code, a point and two characters of
// 0-9 and A-Z (two such characters alone at the top level).
bool IsChildCode(std::string_view code, std::string_view parentCode);

// Takes the next free code under a parent ("00" for the top level), steps
// the parent's counter past it and adds the new code's own counter row
// (holding code + ".01"). A counter row that is missing or holds a damaged
// value starts again at the first code. Codes that a category already has
// are skipped, so a counter that has gone round never hands out a code a
// second time.
//
// Returns "" (after a message) when the new code's counter row already
// exists ("Problem In parameters; New Range ID already exists" + code; that
// row is left as it is), when the parent is already at the seventh level, or
// when every code under the parent is taken. Callers stop on "". The counter
// step and the new counter row are one transaction. Database errors are
// thrown (dao::Error).
std::string AllocateRangeCode(dao::Database& db, std::string_view parentCode);

// AllocateRangeCode without its message: the code, or "" and the message's
// text in `problem`. It shows nothing, so a caller may take the code inside
// a transaction of its own and tell the author after it ends.
struct RangeCode {
    std::string code;
    std::string problem;
};
RangeCode TakeRangeCode(dao::Database& db, std::string_view parentCode);

// Adds a category row (both counts 0) and returns its id in rangeId. A
// sub-category (a code longer than two characters) raises its parent's
// SubRangeCount by one, in the same transaction that looks for the parent
// row; when another author or program has deleted it, core::OwnerGone
// (Kind::Category, parentId) is thrown and nothing is written. Shows
// nothing. Database errors are thrown.
void WriteSubRangeRecord(dao::Database& db, std::int32_t& rangeId, std::int32_t locationId,
                         std::int32_t parentId, std::string_view structure, std::uint8_t saleKey,
                         std::string_view description);

// Adds a directory row for a local path (stored in its catalogue-relative
// form) and creates every missing directory of the path, component by
// component from the drive; an empty component (a trailing or doubled "\")
// ends the walk. A component that is not a plain name ("..") is refused. Any
// failure is reported in a "Create Directory" box (the failure, CR, the
// path); the result is then the id of the row when it was stored, else 0.
std::int32_t CreateRangeLocation(dao::Database& db, std::string_view localPath, std::string_view rangeUrl);

// The two halves of CreateRangeLocation. AddRangeLocationRow stores the
// row only, shows nothing and throws database errors; its id is the
// result. MakeRangeDirectories creates the missing directories (after
// CheckRangeDirectoryNames has passed every component) and reports a
// failure in the "Create Directory" box; false then.
std::int32_t AddRangeLocationRow(dao::Database& db, std::string_view localPath, std::string_view rangeUrl);
bool MakeRangeDirectories(std::string_view localPath);
// Throws paths::PathError (UnsafeName) for a component of the path that is
// not a plain name ("..").
void CheckRangeDirectoryNames(std::string_view localPath);

// A category's name as a rename writes it back (core::ShownRow): the window
// takes it as shown when the rename opens, and stores the typed name so.
core::ShownRow::Fields RangeNameFields(std::string_view name);
// Renames a category row through `shown` (RangeNameFields of the name the
// window showed): a name that another author or program changed too since
// stores nothing and throws core::ChangedByOther, for the window to ask; a
// name left as shown writes nothing. A missing row is reported ("Couldn't
// find range " + id). Database errors are thrown.
void UpdateRangeDescription(dao::Database& db, std::int32_t rangeId, std::string_view description,
                            const core::ShownRow& shown);

// Deletes the counter row "R" + code (the first one, when there is one).
void DeleteRangeCodeParam(dao::Database& db, std::string_view code);

// True when no other child of the parent has the name (letter case aside).
// Otherwise tells the author ("Category Of Same Name Exists at this level"
// CR LF "choose a different name", title "Create a Category") and returns
// false. rangeId is the category being renamed (its own row does not
// count), 0 for a new one.
bool CheckSiblingCategoryName(dao::Database& db, std::string_view name, std::int32_t parentId,
                              std::int32_t rangeId);

}  // namespace orv::categories
