/*
 * Pins the translation between Windows-form and native paths, the table of drive letters behind it
 * and the kind of PathError for bad input. The plain Drives tests count on Z alone being mapped,
 * to "/", while those on DriveT also have T on a temporary folder. The table is shared by the
 * tests of a process, so a letter mapped inside a test has to be removed again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths/tests/fixture.h"

using orv::paths::PathError;
namespace paths = orv::paths;

TEST(Drives, ZMapsToTheRootByDefault)
{
    // Separators collapse and dots resolve before the path is joined to the root. ".." at the root
    // is dropped, and "Z:" alone counts as the root.
    const std::pair<const char*, const char*> cases[] = {
        {"Z:\\home\\x", "/home/x"},
        {"z:/home/x", "/home/x"},
        {"Z:\\home/x\\", "/home/x"},
        {"Z:\\\\home\\\\x", "/home/x"},
        {"Z:\\home\\.\\y\\..\\x", "/home/x"},
        {"Z:\\..\\home", "/home"},
        {"Z:", "/"},
        {"Z:\\", "/"},
    };
    for (const auto& [windows, native] : cases)
        EXPECT_EQ(paths::toNative(windows), native) << windows;
}

TEST(Drives, RefusedPathTexts)
{
    using K = PathError::Kind;
    // The texts are std::string so that one row can hold a NUL, with its length of 6 given
    // explicitly. "Q:\x" is well formed and fails only for want of a mapping, hence the other
    // kind.
    const std::pair<std::string, K> cases[] = {
        {"", K::InvalidPath},
        {"home\\x", K::InvalidPath},
        {"\\home\\x", K::InvalidPath},
        {"\\\\server\\share\\x", K::InvalidPath},
        {"Z:home", K::InvalidPath},
        {"1:\\x", K::InvalidPath},
        {std::string("Z:\\a\0b", 6), K::InvalidPath},
        {"Q:\\x", K::InvalidDrive},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(thrownKind([&] { paths::toNative(text); }), kind) << text;
}

TEST_F(DriveT, MappedLetterInEitherCase)
{
    EXPECT_EQ(paths::toNative("T:\\a\\b.txt"), native("a/b.txt"));
    EXPECT_EQ(paths::toNative("t:\\a"), native("a"));
    EXPECT_EQ(paths::driveRoot('t'), dir.path().string());
    const auto drives = paths::mappedDrives();
    // The exact list also shows that no earlier test left a letter behind.
    EXPECT_EQ(drives, (std::vector<char>{'T', 'Z'}));
}

TEST_F(DriveT, ValidDriveNeedsMappingAndExistingRoot)
{
    EXPECT_TRUE(paths::isValidDrive('T'));
    EXPECT_TRUE(paths::isValidDrive('z'));
    EXPECT_FALSE(paths::isValidDrive('Q'));
    EXPECT_FALSE(paths::isValidDrive('1'));
    // Mapping a letter to a missing folder is accepted; it is isValidDrive that then answers
    // false.
    paths::setDriveRoot('R', native("missing"));
    EXPECT_FALSE(paths::isValidDrive('R'));
    paths::removeDriveRoot('R');
    EXPECT_FALSE(paths::driveRoot('R'));
}

TEST(Drives, SetDriveRootRefusesBadInput)
{
    EXPECT_EQ(thrownKind([] { paths::setDriveRoot('T', "relative/dir"); }), PathError::Kind::InvalidPath);
    EXPECT_EQ(thrownKind([] { paths::setDriveRoot('#', "/tmp"); }), PathError::Kind::InvalidDrive);
    // A refused call must leave no mapping behind.
    EXPECT_FALSE(paths::driveRoot('T'));
}

TEST_F(DriveT, FromNativePicksTheMostSpecificDrive)
{
    // The file lies below both T's root and Z's "/"; the longer root wins.
    EXPECT_EQ(paths::fromNative(native("a/b.txt")), "T:\\a\\b.txt");
    EXPECT_EQ(paths::fromNative(dir.path().string() + "/"), "T:\\");
    EXPECT_EQ(paths::fromNative("/usr/bin"), "Z:\\usr\\bin");
    EXPECT_EQ(paths::fromNative("/"), "Z:\\");
    // A folder whose name merely starts like the drive's root is not on it.
    EXPECT_EQ(paths::fromNative(dir.path().string() + "x/y"), orv::testing::windowsForm(dir.path().string() + "x/y"));
    EXPECT_EQ(thrownKind([] { paths::fromNative("relative"); }), PathError::Kind::InvalidPath);
}

TEST_F(DriveT, ExistingComponentsAreFoundWithoutRegardToCase)
{
    dir.write("AcadR13/Blocks/X.dwg", "x");
    // "Ä" and "ä" differ in UTF-8 beyond the ASCII letters, so folding A to Z alone would not find
    // this folder.
    dir.write("Ärger/a.txt", "x");
    EXPECT_EQ(paths::toNative(t("acadr13\\BLOCKS\\x.DWG")), native("AcadR13/Blocks/X.dwg"));
    EXPECT_EQ(paths::toNative(t("ärger\\A.TXT")), native("Ärger/a.txt"));
    // Missing trailing components keep the given spelling.
    EXPECT_EQ(paths::toNative(t("acadr13\\New\\File.TXT")), native("AcadR13/New/File.TXT"));
}

TEST_F(DriveT, ExactSpellingWinsOverOtherCases)
{
    std::filesystem::create_directory(native("small"));
    std::filesystem::create_directory(native("Small"));
    EXPECT_EQ(paths::toNative(t("small")), native("small"));
    EXPECT_EQ(paths::toNative(t("Small")), native("Small"));
    // No exact match exists, so byte order decides: "S" is 83 and "s" is 115.
    EXPECT_EQ(paths::toNative(t("SMALL")), native("Small"));  // first in byte order
}
