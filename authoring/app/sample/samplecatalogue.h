#pragma once

// The sample catalogue that tools/view.sh opens: a catalogue made as an
// author makes one in ovmaker and published as the Publish tab publishes
// it. Every row and file goes through the routines the windows call (a new
// catalogue from the blank database, categories with their directories,
// contacts, dictionary words and their links, items with their pictures,
// prices and components, documents and downloads picked as files, a film),
// then the list pages and the search database are built by the Publish
// tab's two builds in their order (publishing::PublishCatalogue).
//
// The words are real product words (lamp, chair, table ...; oak, steel,
// modern ...): items are named after their style and noun ("Oak lamp"),
// top categories after rooms and their sub-categories after collections.
// Size and seed are arguments; the same pair gives the same catalogue.
//
// Invariants:
//  (1) The current catalogue and category of the application state name the
//      sample only for the length of the call; the previous ones are put
//      back however it ends.
//  (2) Any box a routine raises (a refusal, a failure it reports itself)
//      stops the making with its text as the error; no question is left to
//      a default answer.
//
// Drawing the pictures needs a QGuiApplication; the callers create one.

#include <cstdint>
#include <filesystem>

namespace orv::app::sample {

struct SampleShape {
    int items = 2000;
    std::uint32_t seed = 20261217;
};

struct SampleCatalogue {
    std::filesystem::path folder;          // the catalogue folder, the viewer's root
    std::filesystem::path database;        // its catalogue database
    std::filesystem::path searchDatabase;  // its search database folder
};

// Makes the sample in `folder` (created when missing; an earlier sample
// there is replaced, a folder holding other files is refused). Where the
// machine has a memory file system (/dev/shm) the sample is made there and
// copied into place, since the routines sync every file and commit. Throws
// std::runtime_error naming the step that failed.
SampleCatalogue makeSampleCatalogue(const std::filesystem::path& folder, const SampleShape& shape);

}  // namespace orv::app::sample
