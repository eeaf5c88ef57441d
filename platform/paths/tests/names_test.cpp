/*
 * Pins down the path functions that work on text alone: which names are accepted as one component,
 * how a relative path is resolved below a base, and how paths are joined and split. Accepted and
 * refused inputs sit in separate tables, the refusals told apart by the kind of PathError.
 */
#include <gtest/gtest.h>

#include "platform/paths/tests/fixture.h"

using orv::paths::PathError;
namespace paths = orv::paths;

TEST(Names, SafeComponent)
{
    // The length 3 keeps the zero byte in the string; built from the bare literal it would be "a",
    // which is accepted. "..a" passes because dots are refused just when they make up the whole
    // name.
    const std::pair<std::string, bool> cases[] = {
        {"a.doc", true}, {"Lamps and shades", true}, {"..a", true}, {"Ärger", true},
        {"", false}, {".", false}, {"..", false}, {"a\\b", false}, {"a/b", false},
        {"C:", false}, {"x:y", false}, {std::string("a\0b", 3), false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(paths::isSafeComponent(name), safe) << name;
}

TEST(Names, ContainedPathAccepts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Documents\\a.doc", "C:\\Cat\\Documents\\a.doc"},
        {"Documents/a.doc", "C:\\Cat\\Documents\\a.doc"},
        {".\\a.doc", "C:\\Cat\\a.doc"},
        {"a\\..\\b", "C:\\Cat\\b"},
        {"a\\\\b\\", "C:\\Cat\\a\\b"},
    };
    for (const auto& [relative, expected] : cases)
        EXPECT_EQ(paths::containedPath("C:\\Cat\\", relative), expected) << relative;
    // A bare lower-case drive gains its separator and comes back in upper case.
    EXPECT_EQ(paths::containedPath("c:", "x"), "C:\\x");
}

TEST(Names, ContainedPathRefuses)
{
    // "Documents\..\..\x" goes down one level and up two, so it leaves the base. "a\.." stays
    // inside but ends at the base itself, and is refused like "" and ".".
    const std::string cases[] = {
        "..\\..\\x", "..\\x", "..", "Documents\\..\\..\\x", "a/../../x",
        "\\x", "/x", "C:\\x", "C:x", "", ".", "a\\..", std::string("a\0b", 3),
    };
    for (const std::string& relative : cases)
        EXPECT_EQ(thrownKind([&] { paths::containedPath("C:\\Cat", relative); }), PathError::Kind::UnsafeName)
            << relative;
    EXPECT_EQ(thrownKind([] { paths::containedPath("Cat", "x"); }), PathError::Kind::InvalidPath);
}

TEST(Names, PathText)
{
    EXPECT_EQ(paths::join("C:\\Cat", "small\\a.jpg"), "C:\\Cat\\small\\a.jpg");
    EXPECT_EQ(paths::join("C:\\Cat\\", "\\a.jpg"), "C:\\Cat\\a.jpg");
    EXPECT_EQ(paths::join("C:\\", "a.jpg"), "C:\\a.jpg");
    EXPECT_EQ(paths::join("C:", "a.jpg"), "C:\\a.jpg");
    EXPECT_EQ(paths::withTrailingSeparator("C:\\Cat"), "C:\\Cat\\");
    EXPECT_EQ(paths::withTrailingSeparator("C:\\Cat\\"), "C:\\Cat\\");
    EXPECT_EQ(paths::withTrailingSeparator("C:/Cat/"), "C:/Cat/");
    EXPECT_EQ(paths::withTrailingSeparator(""), "\\");

    // A root keeps its separator and is its own parent, so a loop that climbs with parentPath must
    // stop when the path no longer changes, not when it is empty.
    const std::tuple<const char*, const char*, const char*> split[] = {
        // path, parent, file name
        {"C:\\a\\b.txt", "C:\\a", "b.txt"},
        {"C:/a/b.txt", "C:/a", "b.txt"},
        {"C:\\a", "C:\\", "a"},
        {"C:\\", "C:\\", ""},
        {"C:", "C:", ""},
    };
    for (const auto& [path, parent, name] : split) {
        EXPECT_EQ(paths::parentPath(path), parent) << path;
        EXPECT_EQ(paths::fileName(path), name) << path;
    }
    EXPECT_EQ(paths::driveLetter("c:\\x"), 'C');
    EXPECT_EQ(paths::driveLetter("\\x"), 0);
}
