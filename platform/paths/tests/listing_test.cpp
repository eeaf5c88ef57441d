/*
 * Checks pattern matching and directory listing, from single name and pattern pairs up to a real
 * folder. The wildcard table needs no files, while the listing tests build a small tree on disk
 * and read it back through drive T:. Expected lists are compared as whole vectors, so order counts
 * as much as content.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths/tests/fixture.h"

using orv::paths::PathError;
namespace paths = orv::paths;
using Names = std::vector<std::string>;

TEST(Wildcard, Matches)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*.*", ".hidden", true},
        {"*", "README", true},
        {"", "README", true},
        {"*.HTM", "a.htm", true},
        {"*.htm", "a.html", false},
        {"*.htm", "ahtm", false},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"?.txt", ".txt", false},
        {"a?c", "ABC", true},
        {"*.", "README", true},
        {"*.", "a.txt", false},
        {"read.*", "read", true},
        {"read.*", "readme", false},
        {"*a*b", "xaybzb", true},
        {"*a*b", "xaybzc", false},
        {"00_1*.jpg", "00_1A.JPG", true},
        {"É*", "été", true},
        {"?", "é", true},
        {"??", "é", false},
        {"*", "*x", true},
        {"*.*", "*", true},
        {"a*c", "a*bc", true},
        {"?", "*", true},
    };
    for (const auto& [pattern, name, match] : cases)
        EXPECT_EQ(paths::wildcardMatch(pattern, name), match) << pattern << " vs " << name;
}

class Listing : public DriveT {
protected:
    void SetUp() override
    {
        // Maps T: first; this override hides the base version, and without the call t() would name
        // a drive with no root.
        DriveT::SetUp();
        for (const char* f : {"README", "b.HTM", "a.htm", "C.txt", ".hidden"})
            dir.write(std::string("Cat/") + f, "x");
        std::filesystem::create_directories(native("Cat/Small"));
        std::filesystem::create_directories(native("Cat/large"));
    }
};

TEST_F(Listing, KindsPatternsAndOrder)
{
    using paths::Directories;
    using paths::Files;
    using paths::FilesAndDirectories;
    using paths::Hidden;
    // The order ignores case: by byte value "C.txt" and "README" would come before "a.htm".
    const std::tuple<const char*, unsigned, Names> cases[] = {
        {"*.*", Files, {"a.htm", "b.HTM", "C.txt", "README"}},
        {"*.HTM", Files, {"a.htm", "b.HTM"}},
        {"*.", Files, {"README"}},
        {"*.*", Directories, {"large", "Small"}},
        {"*", FilesAndDirectories, {"a.htm", "b.HTM", "C.txt", "large", "README", "Small"}},
        {"*.*", Files | Hidden, {".hidden", "a.htm", "b.HTM", "C.txt", "README"}},
        {"s*", FilesAndDirectories, {"Small"}},
    };
    // The folder was made as "Cat" and is asked for as "cat", so the lookup has to ignore case
    // too.
    for (const auto& [pattern, kinds, expected] : cases)
        EXPECT_EQ(paths::listDirectory(t("cat"), pattern, kinds), expected) << pattern << " " << kinds;
}

TEST_F(Listing, MissingFolderIsEmptyButBadDriveThrows)
{
    EXPECT_TRUE(paths::listDirectory(t("Nowhere")).empty());
    EXPECT_TRUE(paths::listDirectory(t("Cat\\README")).empty());
    EXPECT_EQ(thrownKind([] { paths::listDirectory("Q:\\x"); }), PathError::Kind::InvalidDrive);
}
