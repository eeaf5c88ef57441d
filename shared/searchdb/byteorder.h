#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace orv::searchdb {

// Byte order of the 32-bit fields of a search database file. Writers use the
// machine's own order; readers learn the order from a file's marker.
enum class ByteOrder { Little, Big };

inline constexpr ByteOrder NativeByteOrder =
    std::endian::native == std::endian::big ? ByteOrder::Big : ByteOrder::Little;

// Where the stored bytes of every 32-bit field belong: stored byte i carries
// bits shift(i) to shift(i) + 7 of the value.
class ByteOrderMap {
public:
    constexpr explicit ByteOrderMap(ByteOrder order = NativeByteOrder)
        : shift_(order == ByteOrder::Little ? std::array<std::uint8_t, 4>{0, 8, 16, 24}
                                            : std::array<std::uint8_t, 4>{24, 16, 8, 0})
    {
    }

    std::uint32_t uint32At(const char* stored) const
    {
        // Written out: the search engine decodes every record of a table scan.
        const auto byte = [&](int i) { return std::uint32_t(static_cast<unsigned char>(stored[i])) << shift_[i]; };
        return byte(0) | byte(1) | byte(2) | byte(3);
    }
    std::int32_t int32At(const char* stored) const { return static_cast<std::int32_t>(uint32At(stored)); }
    float floatAt(const char* stored) const { return std::bit_cast<float>(uint32At(stored)); }

    // The map that a marker's four bytes describe; nothing when the bytes are
    // not the four values 1 to 4 in some order.
    static std::optional<ByteOrderMap> fromMarker(std::span<const char, 4> stored);

    bool operator==(const ByteOrderMap&) const = default;

private:
    std::array<std::uint8_t, 4> shift_;
};

// Field writers: the value's four bytes in the given order.
inline void putUInt32(char* out, std::uint32_t value, ByteOrder order)
{
    // Every record field of a search build passes here: the machine's own
    // order is a plain copy, the other one byte swap away.
    if (order != NativeByteOrder)
        value = __builtin_bswap32(value);
    std::memcpy(out, &value, sizeof value);
}
inline void putInt32(char* out, std::int32_t value, ByteOrder order)
{
    putUInt32(out, static_cast<std::uint32_t>(value), order);
}
inline void putFloat(char* out, float value, ByteOrder order)
{
    putUInt32(out, std::bit_cast<std::uint32_t>(value), order);
}

// The 4-byte head of the files that carry their byte order: the value
// 0x01020304 in the writer's order (04 03 02 01 on a little-endian machine).
struct ByteOrderMarker {
    static constexpr std::size_t Size = 4;
    static constexpr std::uint32_t Value = 0x01020304;

    static std::array<char, Size> encode(ByteOrder order = NativeByteOrder);
    // Nothing when the bytes are no marker.
    static std::optional<ByteOrderMap> decode(std::span<const char, Size> stored)
    {
        return ByteOrderMap::fromMarker(stored);
    }
};

}  // namespace orv::searchdb
