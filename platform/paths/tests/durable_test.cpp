#include "platform/paths/durable.h"

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/testsupport/tempdir.h"

namespace orv::paths {
namespace {

TEST(DurableReplace, ReplacesOrLeavesTheTarget)
{
    orv::testing::TempDir dir;
    const std::string target = dir.write("list.txt", "old").string();
    const std::string temporary = dir.write("list.txt.tmp", "new").string();

    EXPECT_EQ(replaceDurably(temporary, target), 0);
    EXPECT_EQ(dir.read("list.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(temporary));

    // A temporary that is not there: the target stays as it was.
    EXPECT_EQ(replaceDurably(temporary, target), ENOENT);
    EXPECT_EQ(dir.read("list.txt"), "new");

    // A target in a folder that is not there: the temporary stays for the
    // caller to remove.
    dir.write("second.tmp", "x");
    EXPECT_EQ(replaceDurably((dir.path() / "second.tmp").string(), (dir.path() / "no" / "t.txt").string()),
              ENOENT);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "second.tmp"));
}

TEST(DurableReplace, SyncsFilesAndFolders)
{
    orv::testing::TempDir dir;
    const std::string file = dir.write("a/b.txt", "x").string();
    EXPECT_EQ(syncFileData(file), 0);
    EXPECT_EQ(syncFolderOf(file), 0);
    EXPECT_EQ(syncFolder(dir.path().string()), 0);
    EXPECT_EQ(syncFileData((dir.path() / "missing").string()), ENOENT);
}

}  // namespace
}  // namespace orv::paths
