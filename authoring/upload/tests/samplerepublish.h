#pragma once

// A published sample catalogue opened again as the Publish tab holds it,
// changed as an author changes items, and published again; and the file
// tree compared by its bytes before and after. Used by the upload's
// re-publish test and benchmark.

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "authoring/core/appstate.h"

namespace orv::upload::testing {

// The sample in `folder` (made by app::sample::makeSampleCatalogue) as the
// current catalogue, its database held exclusively; the previous current
// catalogue comes back when this goes.
class OpenedSample {
public:
    explicit OpenedSample(const std::filesystem::path& folder);
    ~OpenedSample();
    OpenedSample(const OpenedSample&) = delete;
    OpenedSample& operator=(const OpenedSample&) = delete;

    // Changes `count` items, spread over the catalogue: each one either its
    // short description, its price or the bytes of its large picture, in
    // turn. Returns the pictures changed (native paths).
    std::set<std::filesystem::path> changeItems(int count);
    // Both Publish builds, as the Publish tab runs them; throws on failure.
    void publish();

private:
    std::filesystem::path folder_;
    core::CatalogueState previous_;
};

// Every file below `root` with a digest of its bytes, by path relative to
// `root` ("/" separators).
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot snapshotTree(const std::filesystem::path& root);
// The relative paths that are new, gone or of other bytes in `after`.
std::set<std::string> changedFiles(const TreeSnapshot& before, const TreeSnapshot& after);

}  // namespace orv::upload::testing
