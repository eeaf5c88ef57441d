#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orv::utilities {

// The layout of a catalogue's order and information e-mail, kept in
// "emailcontrol.txt" in the catalogue directory (Windows-1252, CR LF after
// every line). The layout editor is the file's only writer and reader.
//
// Invariants:
//  (1) The reader never reads past the end of a line: a short line, or a
//      quoted text without its closing quote, ends at the line's end.
//  (2) Exclusion is symmetric after a read: a slot listed under one slot
//      only is marked both ways.
//  (3) An option block is headed "OPT" and its slot number, so a layout
//      with an empty slot before a filled one reads back unchanged.
//  (4) The file is replaced through a temporary file in the same folder: a
//      failed write leaves the old file whole.

struct EmailAddress {
    std::string title;   // the prompt the user sees ("Name:")
    std::string prefix;  // the tag in front of the answer in the e-mail
    bool operator==(const EmailAddress&) const = default;
};

struct EmailOption {
    std::string header;  // the column header, one character
    std::string prompt;
    std::string data;    // the tag for the option in the e-mail
    bool operator==(const EmailOption&) const = default;
};

inline constexpr int AddressCount = 14;
inline constexpr int RequiredAddressCount = 12;
inline constexpr int OptionCount = 4;

struct EmailLayout {
    std::array<EmailAddress, AddressCount> address;
    std::string subject;
    bool inLine = true;            // options on each item line, else as blocks
    bool optionAtStart = false;    // in line only: at the line's start
    std::string noOptionsHeader;   // blocks only
    int orderOption = 0;           // slot 1 to 4, 0 for none
    std::array<EmailOption, OptionCount> options;
    // excludes[r][c]: slot r + 1 excludes slot c + 1.
    std::array<std::array<bool, OptionCount>, OptionCount> excludes{};
    bool catName = false;
    std::string catNamePrefix;
    bool shortDesc = false;
    std::string shortDescPrefix;
    std::string quantityPrefix;
    bool matName = false;
    bool matDesc = false;
    std::string notePrefix;
    std::string notePostfix;
    bool noteLast = false;

    bool operator==(const EmailLayout&) const = default;
};

inline constexpr std::string_view EmailLayoutFile = "emailcontrol.txt";

// Sets the defaults of a new catalogue. The exclusion marks, the "options
// at start of line" flag and the two material flags keep what they held.
void DefaultEmailLayout(EmailLayout& layout);

// The file's lines, in order (UTF-8).
std::vector<std::string> EmailLayoutLines(const EmailLayout& layout);

// Replaces "emailcontrol.txt" in a folder (ending in "\"). Throws
// paths::PathError; the old file stays whole then.
void WriteEmailLayout(std::string_view folder, const EmailLayout& layout);

// How a read ended. NoFile and Invalid leave the defaults in the layout;
// UnexpectedEnd leaves what was read with whatever the other fields held.
enum class EmailRead { Read, NoFile, Invalid, UnexpectedEnd };

// Brings the layout in from the folder's file (ending in "\"). A file that
// exists but cannot be read throws paths::PathError (the caller then sets
// the defaults).
EmailRead ReadEmailLayout(std::string_view folder, EmailLayout& layout);
// The same from the file's bytes.
EmailRead ReadEmailLayoutBytes(std::string_view bytes, EmailLayout& layout);

}  // namespace orv::utilities
