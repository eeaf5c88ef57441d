#pragma once

// A published sample catalogue opened again as the Publish tab holds it,
// changed as an author changes items, and published again; and the file
// tree compared by its bytes before and after. Used by the upload's
// re-publish test and benchmark.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "authoring/core/appstate.h"
#include "authoring/upload/uploadengine.h"
#include "platform/ftp/ftpsession.h"
#include "authoring/upload/tests/tlsoptions.h"

namespace orv::upload::republish {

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
    // turn; `round` makes each round's changes new. Returns the pictures
    // changed (native paths).
    std::set<std::filesystem::path> changeItems(int count, int round = 0);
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

// True for a file of a catalogue folder (a path relative to it) that
// "Upload / Update All" and "Copy Keyword Search Files" send: the top
// folder's pages and pictures, the walked tree, the search database.
bool sentByUpload(const std::string& relative);
// What the upload sends of the files changed between two snapshots.
std::set<std::string> toSend(const TreeSnapshot& before, const TreeSnapshot& after);

// The upload window's part, without a window: the history in `db`, the
// boxes noted.
struct QuietHost : EngineHost {
    dao::Database db;
    std::string path;
    std::vector<std::string> messages;
    void progress(const std::string&) override {}
    void yield() override {}
    bool checkFilesOnSite() override { return false; }
    dao::Database& historyDb() override { return db; }
    std::string& currentInetPath() override { return path; }
    void message(const std::string& text) override { messages.push_back(text); }
};

// "Upload / Update All", then "Copy Keyword Search Files", of the whole
// catalogue in `folder` into remote + "/sample" through the engine (copy
// history directory 1): the local files sent, relative to `folder`. Throws
// std::runtime_error with the box's text when a step failed.
std::set<std::string> uploadSample(ftp::FtpSession& session, QuietHost& host, const std::filesystem::path& folder,
                                   const std::string& remote);

}  // namespace orv::upload::republish
