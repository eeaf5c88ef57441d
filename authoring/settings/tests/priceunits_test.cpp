/*
 * Checks that a new price unit gets the lowest positive ID missing from the list, even when the
 * list is unsorted: {2, 1, 5} gives 3.
 */
#include "authoring/settings/priceunits.h"

#include <gtest/gtest.h>

namespace orv::utilities {
namespace {

TEST(PriceUnits, NewUnitTakesTheSmallestFreeId)
{
    struct Row {
        const char* what;
        std::vector<std::int32_t> listed;
        std::int32_t want;
    };
    const Row rows[] = {
        {"a gap", {1, 2, 4}, 3},
        {"no gap", {1, 2, 3}, 4},
        {"empty list", {}, 1},
        {"listed out of order", {2, 1, 5}, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(NextFreeUnitsId(r.listed), r.want);
    }
}

}  // namespace
}  // namespace orv::utilities
