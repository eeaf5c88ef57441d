#pragma once

#include "platform/dao/database.h"

namespace orv::schema {

// Step 22: every tblComponentKeywords row of a sub-category moves up to the
// top-level category above it (the category whose Structure is the first two
// characters of the sub-category's code); when the top-level category already
// has the same ComponentID and WordID, the row is deleted instead. Rows of a
// top-level category and rows naming no category stay as they are.
//
// A database without tblComponentKeywords has nothing to move: the step ends
// and the upgrade goes on (step 27 creates the table). Any other error is
// thrown; rows moved or deleted before it stay so.
void MoveComponentKeywordsToTop(dao::Database& db);

}  // namespace orv::schema
