#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::core {

// A file's version as four 16-bit signed parts (major.minor.third.fourth),
// the way a Windows program's fixed version information holds it.
struct FileVersion {
    std::int16_t majorPart = 0;
    std::int16_t minorPart = 0;
    std::int16_t thirdPart = 0;
    std::int16_t fourthPart = 0;
    bool operator==(const FileVersion&) const = default;
};

// The version of a file (Windows-form path) as "major.minor.third.fourth", or
// an empty text when it has none. Never throws.
std::string GetFileVersionText(std::string_view path);

// Fills `version` from the file's version resource (a Windows program or
// library that carries one) and returns true. A file without one whose
// extension is "DEP" (any case) is read by ReadDepVersion; any other file
// gives false and leaves `version` unchanged. Programs of this platform carry
// no such resource and report no version.
bool GetFileVersion(std::string_view path, FileVersion& version);

// Reads a dependency file line by line for the first line that begins with
// exactly "Version=" and parses the rest of it into `version`. The major part
// is set to 32767 before anything is read. False when no such line is found
// or the file cannot be read.
bool ReadDepVersion(std::string_view path, FileVersion& version);

// Sets the four parts from a dotted text: the pieces before the first three
// "." and the text after the third up to a fourth "."; each piece gives its
// leading number (0 when it has none). A piece outside -32768..32767 sets all
// four parts to 0. "4.00.0012" -> 4, 0, 12, 0.
void ParseVersionText(std::string_view text, FileVersion& version);

}  // namespace orv::core
