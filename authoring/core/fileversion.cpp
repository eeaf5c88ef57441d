/*
 * Finds a file's four-part version, first in the version resource of a Windows program and
 * otherwise, for a DEP file, in its text. versionResource walks the file through a ByteReader:
 * headers, section table, three levels of resource directory, then the version block, giving up at
 * a value that cannot be read or does not fit. ReadDepVersion hands the matching line to
 * ParseVersionText, which converts the pieces with versionPart and leadingNumber. GetFileVersion
 * chooses between the two routes, and GetFileVersionText formats its result.
 */
#include "authoring/core/fileversion.h"

#include "authoring/base/textchecks.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/text/lines.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <vector>

namespace orv::core {

namespace {

// ---- Version resource of a Windows program --------------------------------

// Random access to a file's bytes; every read past the end fails.
class ByteReader {
public:
    explicit ByteReader(const std::string& nativePath) : in_(nativePath, std::ios::binary) {}
    bool ok() const { return static_cast<bool>(in_); }

    std::optional<std::uint32_t> u32(std::uint64_t offset) { return number(offset, 4); }
    std::optional<std::uint32_t> u16(std::uint64_t offset) { return number(offset, 2); }

    bool read(std::uint64_t offset, char* out, std::size_t size)
    {
        // An earlier read past the end leaves the stream's failure flags set, and the seek would
        // then fail too. Clearing them lets a good read follow a failed one.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        if (!in_)
            return false;
        in_.read(out, static_cast<std::streamsize>(size));
        return in_.gcount() == static_cast<std::streamsize>(size);
    }

private:
    std::optional<std::uint32_t> number(std::uint64_t offset, std::size_t size)
    {
        unsigned char b[4] = {};
        if (!read(offset, reinterpret_cast<char*>(b), size))
            return std::nullopt;
        std::uint32_t v = 0;
        // The bytes are stored lowest first, so the loop starts at the last one: 4D 5A gives
        // 0x5A4D.
        for (std::size_t i = size; i-- > 0;)
            v = (v << 8) | b[i];
        return v;
    }

    std::ifstream in_;
};

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t size = 0;
    std::uint32_t rawOffset = 0;
};

constexpr std::uint32_t RtVersion = 16;
constexpr std::uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t SubdirectoryBit = 0x80000000u;

// The file offset of a relative virtual address.
std::optional<std::uint64_t> rvaToOffset(const std::vector<Section>& sections, std::uint32_t rva)
{
    for (const Section& s : sections) {
        // The distance into the section is compared, not its end, because address plus size could
        // overflow 32 bits. With a section at 0x2000 stored at 0x600, address 0x2010 gives offset
        // 0x610.
        if (rva >= s.virtualAddress && rva - s.virtualAddress < s.size)
            return std::uint64_t{s.rawOffset} + (rva - s.virtualAddress);
    }
    return std::nullopt;
}

// The entry of a resource directory with the given id (or the first entry
// when id is nothing). Returns its OffsetToData field.
std::optional<std::uint32_t> directoryEntry(ByteReader& r, std::uint64_t dir, std::optional<std::uint32_t> id)
{
    const auto named = r.u16(dir + 12);
    const auto ids = r.u16(dir + 14);
    if (!named || !ids)
        return std::nullopt;
    const std::uint32_t count = *named + *ids;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = dir + 16 + std::uint64_t{i} * 8;
        const auto name = r.u32(entry);
        const auto data = r.u32(entry + 4);
        if (!name || !data)
            return std::nullopt;
        // Named entries come first and their name field is not an id, so a search by id accepts
        // only entries from index `named` on.
        if (!id || (i >= *named && *name == *id))
            return data;
    }
    return std::nullopt;
}

// The file version of a Windows program's version resource, if it has one.
std::optional<FileVersion> versionResource(const std::string& nativePath)
{
    ByteReader r(nativePath);
    if (!r.ok())
        return std::nullopt;
    const auto mz = r.u16(0);
    const auto peOffset = r.u32(0x3C);
    if (!mz || *mz != 0x5A4D || !peOffset)
        return std::nullopt;
    const auto peSignature = r.u32(*peOffset);
    if (!peSignature || *peSignature != 0x00004550)
        return std::nullopt;
    const std::uint64_t coff = std::uint64_t{*peOffset} + 4;
    const auto sectionCount = r.u16(coff + 2);
    const auto optionalSize = r.u16(coff + 16);
    if (!sectionCount || !optionalSize)
        return std::nullopt;
    const std::uint64_t optional = coff + 20;
    const auto magic = r.u16(optional);
    if (!magic || (*magic != 0x10B && *magic != 0x20B))
        return std::nullopt;
    // The data directories start 96 bytes into the 32-bit optional header and 112 into the 64-bit
    // one, with their count in the four bytes before. Resources are the third 8-byte entry, hence
    // the offset 16 and the 24 bytes that must fit in the header.
    const std::uint64_t directories = optional + (*magic == 0x10B ? 96 : 112);
    const auto directoryCount = r.u32(directories - 4);
    if (!directoryCount || *directoryCount < 3 || directories + 24 > optional + *optionalSize)
        return std::nullopt;
    const auto resourceRva = r.u32(directories + 16);
    if (!resourceRva || *resourceRva == 0)
        return std::nullopt;

    std::vector<Section> sections;
    const std::uint64_t table = optional + *optionalSize;
    for (std::uint32_t i = 0; i < *sectionCount; ++i) {
        const std::uint64_t s = table + std::uint64_t{i} * 40;
        const auto virtualSize = r.u32(s + 8);
        const auto va = r.u32(s + 12);
        const auto rawSize = r.u32(s + 16);
        const auto rawOffset = r.u32(s + 20);
        if (!virtualSize || !va || !rawSize || !rawOffset)
            return std::nullopt;
        sections.push_back({*va, std::max(*virtualSize, *rawSize), *rawOffset});
    }
    const auto resourceBase = rvaToOffset(sections, *resourceRva);
    if (!resourceBase)
        return std::nullopt;

    // Type RT_VERSION, then its first name, then its first language.
    std::uint64_t dir = *resourceBase;
    std::optional<std::uint32_t> want = RtVersion;
    std::uint32_t data = 0;
    for (int level = 0; level < 3; ++level) {
        const auto entry = directoryEntry(r, dir, want);
        if (!entry)
            return std::nullopt;
        // The top bit marks an entry that leads to another directory, so the first two levels must
        // have it and the last must not. The remaining bits are an offset from the start of the
        // resources, not from the current directory.
        const bool subdirectory = (*entry & SubdirectoryBit) != 0;
        if (level < 2 && !subdirectory)
            return std::nullopt;
        if (level == 2 && subdirectory)
            return std::nullopt;
        if (level < 2)
            dir = *resourceBase + (*entry & ~SubdirectoryBit);
        else
            data = *entry;
        want.reset();
    }
    // The leaf holds an address and a size. Unlike the directory offsets, the address is relative
    // to the loaded image, so it goes through the section table again.
    const auto blockRva = r.u32(*resourceBase + data);
    const auto blockSize = r.u32(*resourceBase + data + 4);
    if (!blockRva || !blockSize)
        return std::nullopt;
    const auto block = rvaToOffset(sections, *blockRva);
    if (!block)
        return std::nullopt;

    // VS_VERSIONINFO: length, value length, type, the key "VS_VERSION_INFO"
    // in UTF-16 up to its NUL, padding to 32 bits, then the fixed information.
    const auto valueLength = r.u16(*block + 2);
    if (!valueLength || *valueLength < 52)
        return std::nullopt;
    // The key starts after three 16-bit fields. Its 15 characters end at offset 36, where the loop
    // stops on the NUL; stepping over that gives 38, which rounds up to 40, counted from the
    // block's start. If no NUL turns up within 64 characters, the signature test below still has
    // to pass.
    std::uint64_t pos = *block + 6;
    for (int i = 0; i < 64; ++i, pos += 2) {
        const auto ch = r.u16(pos);
        if (!ch)
            return std::nullopt;
        if (*ch == 0)
            break;
    }
    pos += 2;
    pos = *block + ((pos - *block + 3) / 4) * 4;
    if (pos + 52 > *block + *blockSize)
        return std::nullopt;
    const auto signature = r.u32(pos);
    const auto ms = r.u32(pos + 8);
    const auto ls = r.u32(pos + 12);
    if (!signature || *signature != FixedInfoSignature || !ms || !ls)
        return std::nullopt;
    FileVersion v;
    // Each 32-bit value packs two parts, the higher one on top: 0x00060001 gives 6 and 1. The
    // parts are signed, so a stored 40000 reads as -25536.
    v.majorPart = static_cast<std::int16_t>(*ms >> 16);
    v.minorPart = static_cast<std::int16_t>(*ms & 0xFFFF);
    v.thirdPart = static_cast<std::int16_t>(*ls >> 16);
    v.fourthPart = static_cast<std::int16_t>(*ls & 0xFFFF);
    return v;
}

// ---- Version texts ---------------------------------------------------------

// The leading number of a text, read the way the classic numeric conversion
// reads it: blanks are skipped, then a sign, digits and an exponent. 0 when
// there is none.
double leadingNumber(std::string_view s)
{
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    double value = 0;
    bool any = false;
    for (;; ++i) {
        // Blanks are skipped before each digit too, so "1 2" reads as 12.
        skipBlanks();
        if (i >= s.size() || s[i] < '0' || s[i] > '9')
            break;
        value = value * 10 + (s[i] - '0');
        any = true;
    }
    // An exponent counts only after a digit and only with digits of its own: "2E1" gives 20, while
    // "3E" stays 3.
    if (any && i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) {
            expNegative = s[j] == '-';
            ++j;
        }
        int exponent = 0;
        bool expDigits = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            // The cap keeps the int from overflowing, yet 400 is still beyond the range of a
            // double: "1E999" becomes infinity, which versionPart refuses.
            exponent = std::min(exponent * 10 + (s[j] - '0'), 400);
            expDigits = true;
            ++j;
        }
        if (expDigits)
            value *= std::pow(10.0, expNegative ? -exponent : exponent);
    }
    return negative ? -value : value;
}

// A piece as a 16-bit part; nothing when it does not fit.
std::optional<std::int16_t> versionPart(std::string_view piece)
{
    const double rounded = std::nearbyint(leadingNumber(piece));
    // The range test is negated so that a NaN is refused as well; "0E400" produces one, as zero
    // times infinity.
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

}  // namespace

void ParseVersionText(std::string_view text, FileVersion& version)
{
    // Pieces the text does not reach stay empty and count as 0, so "5.1" gives 5, 1, 0, 0.
    std::string_view pieces[4];
    const std::size_t p1 = text.find('.');
    if (p1 == std::string_view::npos) {
        pieces[0] = text;
    } else {
        pieces[0] = text.substr(0, p1);
        const std::size_t p2 = text.find('.', p1 + 1);
        if (p2 == std::string_view::npos) {
            pieces[1] = text.substr(p1 + 1);
        } else {
            pieces[1] = text.substr(p1 + 1, p2 - p1 - 1);
            const std::size_t p3 = text.find('.', p2 + 1);
            if (p3 == std::string_view::npos) {
                pieces[2] = text.substr(p2 + 1);
            } else {
                pieces[2] = text.substr(p2 + 1, p3 - p2 - 1);
                const std::size_t p4 = text.find('.', p3 + 1);
                pieces[3] = text.substr(p3 + 1, p4 == std::string_view::npos ? std::string_view::npos : p4 - p3 - 1);
            }
        }
    }
    // The parts are collected apart so that a refused piece cannot leave new and old values mixed:
    // "1.70000.3" gives four zeros.
    std::int16_t parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto part = versionPart(pieces[i]);
        if (!part) {
            version = FileVersion{};
            return;
        }
        parts[i] = *part;
    }
    version = FileVersion{parts[0], parts[1], parts[2], parts[3]};
}

bool ReadDepVersion(std::string_view path, FileVersion& version)
{
    // When no version line is found, this value stays in the major part while the other three
    // parts keep what the caller had in them.
    version.majorPart = 32767;
    try {
        for (const std::string& line : text::decodeTextFile(paths::readFile(path))) {
            if (line.compare(0, 8, "Version=") == 0) {
                ParseVersionText(std::string_view(line).substr(8), version);
                return true;
            }
        }
    } catch (const std::exception&) {
    }
    return false;
}

bool GetFileVersion(std::string_view path, FileVersion& version)
{
    std::optional<FileVersion> found;
    try {
        found = versionResource(paths::toNative(path));
    } catch (const std::exception&) {
    }
    if (found) {
        version = *found;
        return true;
    }
    if (text::toUpper(GetExtension(path)) == "DEP")
        return ReadDepVersion(path, version);
    return false;
}

std::string GetFileVersionText(std::string_view path)
{
    FileVersion v;
    // A failed DEP read has already put 32767 into `v`, so the return value, not the parts,
    // decides whether there is a text.
    if (!GetFileVersion(path, v))
        return {};
    return std::to_string(v.majorPart) + "." + std::to_string(v.minorPart) + "." + std::to_string(v.thirdPart) + "." +
           std::to_string(v.fourthPart);
}

}  // namespace orv::core
