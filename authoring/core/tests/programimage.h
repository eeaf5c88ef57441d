#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace orv::testing {

// A minimal Windows program image whose resources hold a version block.
inline std::string programWithVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d)
{
    std::string f(0x400, '\0');
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        f[at] = static_cast<char>(v & 0xFF);
        f[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    f[0] = 'M';
    f[1] = 'Z';
    put32(0x3C, 0x40);
    std::memcpy(&f[0x40], "PE\0\0", 4);
    const std::size_t coff = 0x44;
    put16(coff, 0x14C);      // machine
    put16(coff + 2, 1);      // one section
    put16(coff + 16, 224);   // optional header size
    const std::size_t opt = coff + 20;
    put16(opt, 0x10B);       // 32-bit image
    put32(opt + 92, 16);     // data directories
    put32(opt + 96 + 16, 0x1000);  // resources at RVA 0x1000
    put32(opt + 96 + 20, 0x200);
    const std::size_t sec = opt + 224;
    std::memcpy(&f[sec], ".rsrc", 5);
    put32(sec + 8, 0x200);
    put32(sec + 12, 0x1000);
    put32(sec + 16, 0x200);
    put32(sec + 20, 0x200);

    const std::size_t rs = 0x200;
    // Root: an icon entry, then the version entry.
    put16(rs + 14, 2);
    put32(rs + 16, 3);
    put32(rs + 20, 0x80000000u | 0x28);
    put32(rs + 24, 16);
    put32(rs + 28, 0x80000000u | 0x28);
    // Names: one entry, id 1.
    put16(rs + 0x28 + 14, 1);
    put32(rs + 0x28 + 16, 1);
    put32(rs + 0x28 + 20, 0x80000000u | 0x40);
    // Languages: one entry pointing at the data entry.
    put16(rs + 0x40 + 14, 1);
    put32(rs + 0x40 + 16, 0x409);
    put32(rs + 0x40 + 20, 0x58);
    // Data entry: the version block at RVA 0x1000 + 0x68.
    put32(rs + 0x58, 0x1000 + 0x68);
    put32(rs + 0x5C, 92);
    // VS_VERSIONINFO.
    const std::size_t vi = rs + 0x68;
    put16(vi, 92);
    put16(vi + 2, 52);
    const char* key = "VS_VERSION_INFO";
    for (std::size_t i = 0; key[i] != 0; ++i)
        put16(vi + 6 + 2 * i, static_cast<unsigned char>(key[i]));
    const std::size_t fixed = vi + 40;
    put32(fixed, 0xFEEF04BD);
    put32(fixed + 4, 0x10000);
    put32(fixed + 8, (std::uint32_t{a} << 16) | b);
    put32(fixed + 12, (std::uint32_t{c} << 16) | d);
    return f;
}

}  // namespace orv::testing
