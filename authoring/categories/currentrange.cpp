/*
 * Keeps one state object, built on the first call, for its callers to share.
 */
#include "authoring/categories/currentrange.h"

namespace orv::categories {

CurrentRangeState& CurrentRange()
{
    static CurrentRangeState state;
    return state;
}

}  // namespace orv::categories
