#pragma once

// A WAV file of silence for the tests of sound and movie players: mono PCM,
// played by any back end without a sound device.

#include <cstdint>
#include <string>

namespace orv::testing {

// `samples` samples of silence at `rate` a second, 8 or 16 bits each.
inline std::string silentWav(std::uint32_t samples, std::uint16_t bits = 8, std::uint32_t rate = 8000)
{
    const std::uint16_t block = bits / 8;
    const std::uint32_t bytes = samples * block;
    std::string out;
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);             // PCM
    u16(1);             // mono
    u32(rate);          // samples a second
    u32(rate * block);  // bytes a second
    u16(block);
    u16(bits);
    out += "data";
    u32(bytes);
    // Silence is the middle value: 0x80 for unsigned 8-bit samples, 0 for signed 16-bit ones.
    out.append(bytes, bits == 8 ? static_cast<char>(0x80) : '\0');
    return out;
}

}  // namespace orv::testing
