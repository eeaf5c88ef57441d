#pragma once

#include <cstdint>
#include <string>

#include "platform/dao/database.h"

namespace orv::core {

// The deepest category tree holds seven levels; a walk up from a category
// never reads more rows than that.
inline constexpr int MaxCategoryLevels = 7;

// The names of a category and of the categories above it, the top-level
// category first and the category itself last, joined by CR LF. Empty for id
// 0 (no query is run) and for an id without a row. The walk up ParentID ends
// at a top-level category (ParentID 0), at a missing row, after seven levels
// or when an id comes round again, so damaged data cannot hang it. Database
// errors pass to the caller.
std::string CategoryPathText(dao::Database& db, std::int32_t rangeId);

// Shown in a label by ShowCategoryPath (authoring/core/controlhelpers.h).

}  // namespace orv::core
