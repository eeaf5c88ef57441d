#pragma once

#include <cstdint>
#include <string>

namespace orv::categories {

// The category selected in the main window. Almost every window reads it;
// the selection in the category boxes writes it (see CategoryLevels).
struct CurrentRangeState {
    std::int32_t CurrentRangeID = 0;   // 0 when no category is current
    // The top-level category last selected in the top box; while the current
    // category was reached through the boxes it is that category's top-level
    // ancestor.
    std::int32_t TopRangeID = 0;
    std::string CurrentRangeName;      // the category's name as its box shows it
    std::int32_t CurrentLocationID = 0;
    std::string CurrentRangeStructure; // its code ("01.03")
    // The local path of the category's directory; empty when its directory
    // row is missing.
    std::string CurrentRangePath;
};

// The process-wide current category (user-interface thread only).
CurrentRangeState& CurrentRange();

}  // namespace orv::categories
