/*
 * Checks which folder ProgramFolder names for the different ways of starting the viewer, using a
 * real link in a temporary catalogue folder. One table of start path, current folder and expected
 * result is run row by row against the same installed folder.
 */
#include "viewer/app/programfolder.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/testsupport/tempdir.h"

namespace orv::viewer {
namespace {

namespace fs = std::filesystem;

// A catalogue folder holds the viewer as a link to the installed program:
// the catalogue shown is the link's folder's.
TEST(ProgramFolderTest, TheFolderOfThePathStartedNotOfTheFileLinkedTo)
{
    orv::testing::TempDir temp;
    const fs::path installed = temp.path() / "build" / "viewer";
    const fs::path catalogue = temp.path() / "Catalogues";
    fs::create_directories(installed);
    fs::create_directories(catalogue);
    temp.write("build/viewer/ovview", "#!/bin/sh\n");
    fs::create_symlink(installed / "ovview", catalogue / "ovview");
    const std::string installedFolder = installed.string();

    struct Row { const char* what; std::string startedAs; std::string current; std::string want; };
    // A name with a slash is resolved against the current folder without following the link:
    // ../Catalogues/ovview from build gives Catalogues. A bare name gives the installed folder,
    // although the current folder holds a link of that name, and so does a path where nothing
    // exists.
    const Row rows[] = {
        {"link by absolute path", (catalogue / "ovview").string(), "/", catalogue.string() + "/"},
        {"link by relative path", "./ovview", catalogue.string(), catalogue.string() + "/"},
        {"link through a climbing path", "../Catalogues/ovview", (temp.path() / "build").string(), catalogue.string() + "/"},
        {"the program itself", (installed / "ovview").string(), "/", installedFolder + "/"},
        {"bare name from PATH", "ovview", catalogue.string(), installedFolder + "/"},
        {"a path that is gone", (temp.path() / "gone" / "ovview").string(), "/", installedFolder + "/"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ProgramFolder(r.startedAs, r.current, installedFolder), r.want);
    }
}

}  // namespace
}  // namespace orv::viewer
