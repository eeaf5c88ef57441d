#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::mainwindow {

// Where the free space of a drive comes from. The program asks the file
// system; tests give fixed counts.
class FreeSpaceProvider {
public:
    virtual ~FreeSpaceProvider() = default;
    // Free bytes on the drive of a path ("C:\"); 0 when it cannot be asked.
    virtual std::int64_t freeBytes(std::string_view path) const = 0;
};

// The file system's count (GetDiskFreeBytes).
const FreeSpaceProvider& diskFreeSpace();

// Below this many free bytes a catalogue directory is refused.
inline constexpr std::int64_t MinimumFreeBytes = 2'000'000;
// Below this many the author is asked whether to use it all the same.
inline constexpr std::int64_t RecommendedFreeBytes = 10'000'000;

// Checks a catalogue directory typed into txtDirectory ("C:\Cat\Lamps") and
// offers to create it when it does not exist. The text is cleaned in place
// (the box shows the cleaned text). Messages go through the Prompter.
// Returns true when the focus belongs back in the box (the text was refused
// or the author declined a drive with little space).
//   - longer than 50 characters: "Entry Too Long at ..."
//   - fewer than 2 characters: nothing
//   - second character not ":": "Require Full Path; i.e. Drive:\Directory"
//   - first character not a letter: "Drive Letter Required; " + it + " Not a Drive Letter"
//   - a drive the drive table does not map, or whose root is missing:
//     the letter upper-cased + " Is not a valid drive"
//   - less than 2,000,000 free bytes: "Insufficient Space Available on " + letter
//   - less than 10,000,000: a Yes/No question; No refuses
//   - an existing directory: nothing more
//   - otherwise "Path ... Does Not Exist" CR LF "Create It Now"; Yes creates
//     its directories from the drive down, ending at the first empty
//     component.
// A failure of the file system while creating is shown as "txtDirectory "
// + number + " " + description and leaves the focus where it is.
bool CheckCatalogueDirectory(std::string& text, const FreeSpaceProvider& space);

}  // namespace orv::mainwindow
