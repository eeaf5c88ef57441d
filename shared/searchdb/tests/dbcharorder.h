#pragma once

// The character order that a catalogue database yields for the characters
// 32 to 255: each added in code order to a table keyed by the system's
// collation (a character equal to one added before is refused), then read
// back sorted. This is what "tblCharSortTable.tbl" holds after the marker.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/collate.h"

namespace orv::searchdb::testing {

inline std::string databaseCharOrder()
{
    std::vector<std::string> rows;
    for (int c = 32; c <= 255; ++c) {
        const std::string ch(1, static_cast<char>(c));
        const bool refused = std::any_of(rows.begin(), rows.end(), [&](const std::string& r) {
            return orv::text::compareNoCaseCp1252(r, ch) == 0;
        });
        if (!refused)
            rows.push_back(ch);
    }
    std::sort(rows.begin(), rows.end(),
              [](const std::string& a, const std::string& b) { return orv::text::compareNoCaseCp1252(a, b) < 0; });
    std::string order;
    for (const std::string& r : rows)
        order += r;
    return order;
}

}  // namespace orv::searchdb::testing
