#pragma once

// A generated catalogue for the viewer's search tests and benchmarks: the
// project's catalogue generator fills a blank catalogue database directly
// (numbered words, "noun7", with a dictionary that grows with the item
// count, as the benchmarks need), which gets prices, sizes, dates, notes,
// documents, downloads, contacts, pictures in three sizes, material samples
// and component choices; then the publishing code writes what the viewer
// reads into the folder: Contacts.htm, the list pages under Searches, the
// search database and its category tables in FlatFileDb. Size and seed are
// arguments; the same pair gives the same files. The sample catalogue that
// tools/view.sh opens is made through the authoring routines instead
// (authoring/app/sample).
//
// The build sets the application state's current catalogue for its length
// and restores it after; it is not for a program that has a catalogue open.

#include <cstdint>
#include <filesystem>
#include <string>

#include "shared/searchdb/byteorder.h"

namespace orv::viewer::sample {

struct SampleShape {
    int items = 2000;
    std::uint32_t seed = 20261217;
};

struct SampleCatalogue {
    std::filesystem::path folder;    // the viewer's root
    std::filesystem::path database;  // the generated catalogue database
    std::filesystem::path searchDatabase;  // its search database folder
};

// Throws std::runtime_error when the build reports a failure.
SampleCatalogue makeSampleCatalogue(const std::filesystem::path& folder, const SampleShape& shape);

// Rewrites every search database file of `directory` with its 32-bit
// fields in the other byte order (markers included), and its publish
// record after them.
void rewriteInOtherByteOrder(const std::filesystem::path& directory);

}  // namespace orv::viewer::sample
