#pragma once

// A sample catalogue for the viewer: the project's catalogue generator
// makes the database, the search index build writes its search database
// into "<folder>/flatfiledb". Size and seed are arguments; the same pair
// gives the same files.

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
};

// Throws std::runtime_error when the build reports a failure.
SampleCatalogue makeSampleCatalogue(const std::filesystem::path& folder, const SampleShape& shape);

// Rewrites every search database file of `directory` with its 32-bit
// fields in the other byte order (markers included).
void rewriteInOtherByteOrder(const std::filesystem::path& directory);

}  // namespace orv::viewer::sample
