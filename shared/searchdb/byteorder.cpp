#include "shared/searchdb/byteorder.h"

namespace orv::searchdb {

std::optional<ByteOrderMap> ByteOrderMap::fromMarker(std::span<const char, 4> stored)
{
    // The marker's byte of value v is the one whose significance is 4 - v
    // (0x04 is the least significant byte of 0x01020304).
    ByteOrderMap map;
    bool seen[5] = {};
    for (int i = 0; i < 4; ++i) {
        const auto v = static_cast<unsigned char>(stored[i]);
        if (v < 1 || v > 4 || seen[v])
            return std::nullopt;
        seen[v] = true;
        map.shift_[i] = static_cast<std::uint8_t>(8 * (4 - v));
    }
    return map;
}

std::array<char, ByteOrderMarker::Size> ByteOrderMarker::encode(ByteOrder order)
{
    std::array<char, Size> out{};
    putUInt32(out.data(), Value, order);
    return out;
}

}  // namespace orv::searchdb
