#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"

namespace orv::organiser {

// Publishing sets: named subsets of one catalogue that are published on
// their own. A set is defined by exclusion: a row (RangeID, PubSetId) of
// tblRangeXPubset leaves the items whose own category is RangeID out of the
// set; a category without a row is in every set.
//
// Invariants:
//  (1) Set ids come from the tblParams counter "PublishingSetNo" and are
//      never given twice, also after a set is deleted.
//  (2) Set names are unique under the database's text comparison (letter
//      case aside); a name reaches the database as a value, so a quote or
//      any other character is compared like a letter.
//  (3) The whole catalogue (WholeCatalogue, WholeCatalogueForBuild) never
//      has exclusion rows.
//  (4) Each change of several rows (a new set with its counter, a set
//      deleted with its exclusions, a branch excluded) is one transaction.

// The whole catalogue in the lists of sets, and as the search index
// builder is handed it.
inline constexpr std::int32_t WholeCatalogue = 0;
inline constexpr std::int32_t WholeCatalogueForBuild = -1;

struct PublishingSet {
    std::int32_t PubSetId = 0;
    std::string SetName;
};

// Every set ordered by SetName. A database without tblPublishingSets raises
// dao::Error 3078.
std::vector<PublishingSet> PublishingSets(dao::Database& db);

// True when the category's own items are left out of the set.
bool IsExcluded(dao::Database& db, std::int32_t RangeID, std::int32_t PubSetId);

// Writes (Exclude true) or removes (Exclude false) the exclusion row of one
// category; with WithSubCategories also of every category below it. RangeID
// 0 (the whole catalogue) has no row of its own, so with WithSubCategories it
// changes every category of the catalogue. A damaged tree whose ParentID
// links run in a circle visits each category once.
void SetPubSetExclusion(dao::Database& db, std::int32_t RangeID, std::int32_t PubSetId, bool Exclude,
                        bool WithSubCategories);

enum class NewSetProblem {
    None,
    NameEmpty,  // "Name of publication set required"
    NameInUse,  // "Name of publication set allready in use"
};

struct NewSet {
    NewSetProblem problem = NewSetProblem::None;
    std::int32_t NewSetId = 0;  // 0 unless the set was made
};

// Makes a set named `name`, as typed (not trimmed), with SeekmillState 0 and
// no exclusions. Either set table that the database lacks is created first
// with its fixed CREATE text. Database errors are thrown; nothing is then
// written.
NewSet CreatePublishingSet(dao::Database& db, std::string_view name);

// Deletes a set and its exclusion rows (a missing table has none). Its
// build and release directories are left alone.
void DeletePublishingSet(dao::Database& db, std::int32_t PubSetId);

}  // namespace orv::organiser
