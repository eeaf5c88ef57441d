#include "authoring/core/fileversion.h"

#include "platform/testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orv::core {
namespace {

TEST(ParseVersionText, SplitsAtTheFirstThreePoints)
{
    const struct {
        const char* text;
        FileVersion version;
    } cases[] = {
        {"4.00.0012", {4, 0, 12, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"1.2.3.4", {1, 2, 3, 4}},
        {"7", {7, 0, 0, 0}},
        {"2.1", {2, 1, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"3.x.5b", {3, 0, 5, 0}},
        {" 6 . 1", {6, 1, 0, 0}},
        {"1.32767", {1, 32767, 0, 0}},
        {"1.-2", {1, -2, 0, 0}},
        // A piece that does not fit 16 bits clears every part.
        {"1.2.40000", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        FileVersion v{9, 9, 9, 9};
        ParseVersionText(c.text, v);
        EXPECT_EQ(v, c.version) << c.text;
    }
}

// A minimal Windows program image whose resources hold a version block.
std::string programWithVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d)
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

TEST(GetFileVersionText, ReadsResourcesAndDependencyFiles)
{
    testing::TempDir dir;
    const struct {
        const char* name;
        std::string content;
        const char* text;
    } cases[] = {
        {"prog.exe", programWithVersion(5, 1, 2600, 17), "5.1.2600.17"},
        {"big.dll", programWithVersion(1, 40000, 0, 2), "1.-25536.0.2"},  // parts are signed 16-bit
        {"cut.exe", programWithVersion(5, 1, 2600, 17).substr(0, 0x280), ""},
        {"plain.exe", "\x7f" "ELF and nothing else", ""},
        {"lib.dep", "[Version]\r\nVersion=2.1\r\n", "2.1.0.0"},
        {"LIB2.DEP", "x\nVersion=3.4.5.6\nVersion=9\n", "3.4.5.6"},
        {"none.dep", "[Version]\r\nversion=2.1\r\n Version=2.2\r\n", ""},
        {"empty.dep", "", ""},
        {"notes.txt", "Version=2.1\r\n", ""},
    };
    for (const auto& c : cases) {
        dir.write(c.name, c.content);
        EXPECT_EQ(GetFileVersionText(dir.windowsPath() + "\\" + c.name), c.text) << c.name;
    }
    EXPECT_EQ(GetFileVersionText(dir.windowsPath() + "\\missing.dep"), "");
    EXPECT_EQ(GetFileVersionText("Q:\\nowhere\\x.exe"), "");
}

TEST(GetFileVersion, RecordIsLeftAloneWithoutAVersion)
{
    testing::TempDir dir;
    dir.write("a.txt", "Version=1.2");
    dir.write("b.dep", "nothing here");
    FileVersion v{1, 2, 3, 4};
    EXPECT_FALSE(GetFileVersion(dir.windowsPath() + "\\a.txt", v));
    EXPECT_EQ(v, (FileVersion{1, 2, 3, 4}));
    // The dependency reader marks the major part before it reads.
    EXPECT_FALSE(GetFileVersion(dir.windowsPath() + "\\b.dep", v));
    EXPECT_EQ(v, (FileVersion{32767, 2, 3, 4}));
}

}  // namespace
}  // namespace orv::core
