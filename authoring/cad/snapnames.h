#pragma once

// Snap names and what refers to them: the three name dictionaries
// (tblPointNames, tblLineNames, tblOrientNames), the links of snap names to
// orientation names (tblPorLToOrient), the snap rules (tblPointToPoint) and
// the mirror pairs (tblPointMirror, tblLineMirror). The Snaps tab of the
// Apply To Drawing window turns these answers into its messages; nothing
// else writes these tables.
//
// Invariants:
//  (1) An abbreviation is 1-10 characters without blanks, never "ERROR";
//      a description 1-50 characters; unique in its dictionary, letter case
//      aside (the database compares text so).
//  (2) A mirror pair is two rows, (A, B) and (B, A), written together; a
//      name is never its own partner.
//  (3) The rules of one source are one row of flag 1 or rows of flag 2 only,
//      each pair having passed CheckSnapAllowed.
//  (4) Every change of several rows (a pair, a rename, a deletion with its
//      references) runs in one transaction: a failure leaves every table as
//      before.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dao/database.h"

namespace orv::cad {

enum class SnapKind { Point, Line };

// "P" or "L", as the referring tables store the kind.
const char* kindLetter(SnapKind kind);

struct SnapRef {
    std::string abbrev;
    SnapKind kind = SnapKind::Point;
};

inline constexpr int MaxAbbrevLength = 10;
inline constexpr int MaxDescriptionLength = 50;

// The rows of a name dictionary in the order of their abbreviations.
enum class Dictionary { Points, Lines, Orients };
struct NameRow {
    std::string abbrev;
    std::string description;
};
std::vector<NameRow> nameRows(dao::Database& db, Dictionary dictionary);

// A number as the line option boxes read it: a signed decimal with an
// optional fraction and exponent, blanks around it allowed; nothing for an
// empty or other text.
std::optional<double> numberValue(const std::string& text);

// True for "ERROR" in any letter case: the text the geometry members return
// when they fail.
bool reservedAbbrev(const std::string& abbrev);

// The name handed to the client: the abbreviation, with "." and the number
// when numbered (AB and 3 give AB.3).
std::string snapNameWithNumber(const std::string& abbrev, bool numbered, int number);

// The entry of a new snap point, line or orientation name. For a line,
// fixedPoint chooses type 2 ("Line With Fixed Point") with its interval and
// first offset texts, otherwise type 1.
struct SnapNameEntry {
    std::string abbrev;
    std::string description;
    SnapKind kind = SnapKind::Point;
    bool fixedPoint = false;
    std::string interval = {};
    std::string offset = {};
};

// The checks of a new name in the order they run; the first that fails is
// the answer and nothing is written.
enum class SnapNameProblem {
    None,
    AbbrevRequired,
    AbbrevTooLong,
    AbbrevHasSpace,
    DescriptionRequired,
    DescriptionTooLong,
    IntervalNotNumeric,
    IntervalZero,
    Duplicate,
};

// Checks the entry and adds its tblPointNames or tblLineNames row.
SnapNameProblem addSnapName(dao::Database& db, const SnapNameEntry& entry);
// The same for an orientation name (the kind and line fields are not read).
SnapNameProblem addOrientName(dao::Database& db, const SnapNameEntry& entry);

// Stores the line options of an existing line: type 2 with its numbers, or
// type 1 keeping them. An interval that is not a number, or 0 for a fixed
// point line, is refused and nothing is stored; a line without a row is
// left alone.
SnapNameProblem updateLineOptions(dao::Database& db, const std::string& line, bool fixedPoint,
                                  const std::string& interval, const std::string& offset);

// A line's stored options.
struct LineOptions {
    std::int32_t type = 0;
    double offset = 0;
    double interval = 0;
};
std::optional<LineOptions> lineOptions(dao::Database& db, const std::string& line);

// --- Orientation names and links.

// The orientation linked to the snap name, if any.
std::optional<std::string> snapOrientation(dao::Database& db, const SnapRef& name);
// Links the snap name to the orientation; false (nothing stored) when any
// snap name already uses that orientation.
bool setOrientLink(dao::Database& db, const SnapRef& name, const std::string& orient);
// Removes the link when there is one.
void removeOrientLink(dao::Database& db, const SnapRef& name, const std::string& orient);
// The item models' uses of an orientation name, joined with their items
// (DbName, tblProduct.ProductID), for the usage list.
dao::Recordset orientUses(dao::Database& db, const std::string& orient);
// Deletes an orientation name with all its links, unless a model uses it
// (then false and nothing deleted).
bool deleteOrientName(dao::Database& db, const std::string& orient);
// Changes an orientation name's description; false when it has no row.
bool setOrientDescription(dao::Database& db, const std::string& orient, const std::string& description);
// Renames an orientation name: adds the new one (all of addOrientName's
// checks), moves the links to it, deletes the old row. The models' uses
// keep the old name.
SnapNameProblem renameOrientName(dao::Database& db, const std::string& old, const SnapNameEntry& entry);

// --- Snap rules.

enum class SnapCheck {
    Allowed,
    LostConnectingLine,
    LostDestinationLine,
    PointToLineType,
    PointToItself,
    SameLineTypes,
};

// Whether the source may be joined to the destination.
SnapCheck CheckSnapAllowed(dao::Database& db, const SnapRef& source, const SnapRef& dest);
// The message shown for a refusal ("" for Allowed).
const char* snapCheckMessage(SnapCheck check);

struct SnapRule {
    SnapRef dest;
    std::int32_t flags = 0;
};
// The source's rules in the order the database returns them.
std::vector<SnapRule> snapRules(dao::Database& db, const SnapRef& source);
// Adds the rule with the flags unless the pair already has one.
void addSnapRule(dao::Database& db, const SnapRef& source, const SnapRef& dest, std::int32_t flags);
// Deletes the pair's rule when there is one.
void deleteSnapRule(dao::Database& db, const SnapRef& source, const SnapRef& dest);

// --- Mirror pairs.

enum class MirrorCheck {
    Allowed,
    LostFirstLine,
    LostSecondLine,
    DifferentTypes,
    DifferentSpacing,
};
// The line checks of a new pair (points always pass).
MirrorCheck checkMirror(dao::Database& db, SnapKind kind, const std::string& current, const std::string& partner);
const char* mirrorCheckMessage(MirrorCheck check);

// The partner of a name, if it has one.
std::optional<std::string> mirrorPartner(dao::Database& db, SnapKind kind, const std::string& name);
// Stores the pair (two rows). False, nothing written, when the partner is
// already paired or is the name itself.
bool setMirror(dao::Database& db, SnapKind kind, const std::string& current, const std::string& partner);
// Deletes every row whose RHName is the partner or the current name.
void deleteMirror(dao::Database& db, SnapKind kind, const std::string& current, const std::string& partner);

// --- Renames and deletions of snap names.

// Sets every reference of the kind from OldName to NewName, in this order:
// rules as source, orientation links, rules as destination, the mirror
// table's RHName then LHName, every item's model points (lines). Names
// compare as the database compares text; a numbered use (AB.3) is another
// name and stays. Each row is stored as it goes: callers wrap it in their
// transaction.
void RenameSnapAbbrev(dao::Database& db, const std::string& OldName, const std::string& NewName, SnapKind Kind);
// Renames a snap name: adds the new one (all of addSnapName's checks; a
// case-only change is a duplicate of the old), moves every reference,
// deletes the old row. One transaction: any failure leaves every table as
// before.
SnapNameProblem renameSnapName(dao::Database& db, const std::string& old, const SnapNameEntry& entry);
// Changes a snap name's description; false when it has no row.
bool setSnapDescription(dao::Database& db, const SnapRef& name, const std::string& description);
// The model points (lines) of existing items whose name begins with the
// abbreviation, letter case aside (AB.3 and ABC for AB), joined with their
// items (DbName, tblProduct.ProductID). The abbreviation is matched as
// written: no character of it acts as a wildcard.
dao::Recordset snapUses(dao::Database& db, const SnapRef& name);
// Deletes a snap name with its rules (as source and destination) and its
// mirror rows (either column); its orientation links stay.
void deleteSnapName(dao::Database& db, const SnapRef& name);

}  // namespace orv::cad
