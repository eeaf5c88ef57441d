#pragma once

// A sample catalogue for the viewer: the project's catalogue generator
// fills a blank catalogue database (in real product words, if asked), which gets prices, sizes, dates, notes,
// documents, downloads, contacts, pictures in three sizes, material samples
// and component choices; then the publishing code writes what the viewer
// reads into the folder: Contacts.htm, the list pages under Searches, the
// search database and its category tables in FlatFileDb. Size and seed are
// arguments; the same pair gives the same files.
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
    // Real product words: a small fixed dictionary of nouns (lamp, chair,
    // table ...), parts, rooms and styles (oak, steel, modern ...), items
    // named after their words ("Oak lamp") and categories after rooms and
    // collections. Off: the generator's numbered words ("noun7"), with a
    // dictionary that grows with the item count, as the benchmarks need.
    bool productWords = false;
    // The two logos, the splash picture, the credits page, one item's film
    // and another's sound. Needs a QGuiApplication (the pictures hold text).
    bool media = false;
};

struct SampleCatalogue {
    std::filesystem::path folder;    // the viewer's root
    std::filesystem::path database;  // the generated catalogue database
    std::filesystem::path searchDatabase;  // its search database folder
};

// Throws std::runtime_error when the build reports a failure.
SampleCatalogue makeSampleCatalogue(const std::filesystem::path& folder, const SampleShape& shape);

// Rewrites every search database file of `directory` with its 32-bit
// fields in the other byte order (markers included).
void rewriteInOtherByteOrder(const std::filesystem::path& directory);

}  // namespace orv::viewer::sample
