#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::core {

// One entry of a list box or combo box as the list fillers produce it: the
// text shown and the id of the record it stands for (the entry's item data).
struct ListEntry {
    std::string text;
    std::int32_t itemData = 0;
    bool operator==(const ListEntry&) const = default;
};
using ListEntries = std::vector<ListEntry>;

}  // namespace orv::core
