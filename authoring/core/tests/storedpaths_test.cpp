/*
 * Checks the translation of paths between their stored forms and local drives, the cutting of
 * parent directories and the making of missing folders. Each translation row goes through
 * translate, which turns a Way into two direction flags and works on its own copy of the path. The
 * shared roots and maps below send master drive K to local M, and the expected letters follow from
 * them. The MakePath tests work on real folders in a temporary directory.
 */
#include "authoring/core/storedpaths.h"

#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace orv::core {
namespace {

// This machine reaches the master's drive K as M.
const StoredPathRoots roots{"M", "M", "Catalogues\\Lamps"};
// Letters pair by position: K, the 11th master letter, stands over a local M. So M occurs twice in
// the local map, at 11 and 13, and K not at all.
const DriveMaps maps{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJMLMNOPQRSTUVWXYZ"};

enum class Way { ToLocal, ToDbDrive, ToCatalogue };

struct Row {
    const char* before;
    Way way;
    const char* after;
};

// ToCatalogue has no flag of its own: it is the call with both flags false.
std::string translate(std::string path, Way way)
{
    TranslateStoredPath(path, way == Way::ToLocal, way == Way::ToDbDrive, roots, maps);
    return path;
}

std::string wayName(Way way)
{
    switch (way) {
    case Way::ToLocal: return "to local";
    case Way::ToDbDrive: return "to stored (*)";
    case Way::ToCatalogue: return "to stored (#)";
    }
    return {};
}

TEST(TranslateStoredPath, WorkedExamples)
{
    // The catalogue form is tried before the drive maps: m:\catalogues\lamps\small matches the
    // catalogue folder whatever its case and keeps only \small after the #, while M:\Other lies
    // outside it and goes through the maps.
    const Row rows[] = {
        {"#\\small\\00_1A.jpg", Way::ToLocal, "M:\\Catalogues\\Lamps\\small\\00_1A.jpg"},
        {"*:\\Catalogues\\Lamps", Way::ToLocal, "M:\\Catalogues\\Lamps"},
        {"@:\\Catalogues\\Lamps", Way::ToLocal, "M:\\Catalogues\\Lamps"},
        {"K:\\Shared\\x.jpg", Way::ToLocal, "M:\\Shared\\x.jpg"},
        {"k:\\Shared\\x.jpg", Way::ToLocal, "M:\\Shared\\x.jpg"},
        {"Q:\\Other", Way::ToLocal, "Q:\\Other"},
        {"M:\\Catalogues\\Lamps", Way::ToDbDrive, "*:\\Catalogues\\Lamps"},
        {"N:\\Work", Way::ToDbDrive, "N:\\Work"},
        {"m:\\catalogues\\lamps\\small", Way::ToCatalogue, "#\\small"},
        // M is first found at position 11 of the local map.
        {"M:\\Other\\y.doc", Way::ToCatalogue, "K:\\Other\\y.doc"},
        {"\\\\server\\share\\z", Way::ToLocal, "\\\\server\\share\\z"},
        {"\\\\server\\share\\z", Way::ToDbDrive, "\\\\server\\share\\z"},
        {"\\\\server\\share\\z", Way::ToCatalogue, "\\\\server\\share\\z"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(translate(row.before, row.way), row.after) << row.before << " " << wayName(row.way);
}

TEST(TranslateStoredPath, EdgeCases)
{
    const Row rows[] = {
        // Stored forms are expanded whatever the direction.
        {"#\\small", Way::ToCatalogue, "M:\\Catalogues\\Lamps\\small"},
        {"*:\\x", Way::ToDbDrive, "M:\\x"},
        {"@:\\x", Way::ToCatalogue, "M:\\x"},
        // The catalogue prefix is matched as text, without a separator boundary.
        {"M:\\Catalogues\\Lamps2\\x", Way::ToCatalogue, "#2\\x"},
        // Local M stores as master K, never as master M; lower case is raised.
        {"m:\\Other", Way::ToCatalogue, "K:\\Other"},
        {"k:\\x", Way::ToDbDrive, "K:\\x"},
        {"n:\\x", Way::ToLocal, "N:\\x"},
        // Digits and separators pass both ways unchanged.
        {"1abc", Way::ToLocal, "1abc"},
        {"1abc", Way::ToCatalogue, "1abc"},
        {"", Way::ToLocal, ""},
        {"", Way::ToCatalogue, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(translate(row.before, row.way), row.after) << row.before << " " << wayName(row.way);
}

TEST(TranslateStoredPath, CatalogueFormsReadBackToTheSamePath)
{
    // The first path is stored as #2\x; putting the catalogue folder back in front of 2\x restores
    // it, although the prefix was cut in the middle of a folder name.
    for (const char* local : {"M:\\Catalogues\\Lamps2\\x", "M:\\Catalogues\\Lamps\\small\\a.jpg"}) {
        const std::string stored = translate(local, Way::ToCatalogue);
        // Without this check a path left untranslated would pass the round trip as well.
        EXPECT_EQ(stored[0], '#') << local;
        EXPECT_EQ(translate(stored, Way::ToLocal), local);
    }
}

TEST(TranslateStoredPath, MapsAreComparedExactlyAndTheFirstPositionWins)
{
    DriveMaps odd;
    odd.MasterDriveMap = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    odd.LocalDriveMap = "ABCDEFGHIJKLMNOPQRSTUVWXYz";  // lower-case z never matches
    std::string path = "z:\\x";
    TranslateStoredPath(path, false, true, roots, odd);
    EXPECT_EQ(path, "Z:\\x");
}

TEST(TranslateStoredPath, ProcessMapsStartAsIdentity)
{
    EXPECT_EQ(processDriveMaps().MasterDriveMap, IdentityDriveMap);
    EXPECT_EQ(processDriveMaps().LocalDriveMap, IdentityDriveMap);
    std::string path = "k:\\x";
    // No maps are passed, so the process-wide ones apply; the maps above would have given M.
    TranslateStoredPath(path, true, false, roots);
    EXPECT_EQ(path, "K:\\x");
}

TEST(ParentDirectory, KeepsTheLastSeparatorAndSkipsATrailingOne)
{
    const struct {
        const char* path;
        const char* parent;
    } cases[] = {
        {"C:\\a\\b\\", "C:\\a\\"},
        {"C:\\a\\b.txt", "C:\\a\\"},
        {"C:\\x", "C:\\"},
        {"C:/a/b/", "C:/a/"},
        {"C:\\a/b", "C:\\a/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParentDirectory(c.path), c.parent) << c.path;
}

TEST(ParentDirectory, RefusesAPathWithoutADirectory)
{
    for (const char* path : {"", "\\", "abc", "abc\\"})
        EXPECT_THROW(ParentDirectory(path), std::invalid_argument) << path;
}

TEST(MakePath, CreatesMissingFoldersFromTheRootOutwards)
{
    testing::TempDir dir;
    const std::string base = dir.windowsPath();
    // Rel exists beforehand, so MakePath has to pass over it and then make Web and maps.
    std::filesystem::create_directories(dir.path() / "Rel");

    MakePath(base + "\\Rel\\Web/maps");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Rel" / "Web" / "maps"));

    // Everything present: nothing to do, no error.
    MakePath(base + "\\Rel\\Web\\maps");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Rel" / "Web" / "maps"));
}

TEST(MakePath, ANameTakenByAFileFails)
{
    testing::TempDir dir;
    dir.write("Rel", "not a folder");
    EXPECT_THROW(MakePath(dir.windowsPath() + "\\Rel\\Web"), paths::PathError);
}

}  // namespace
}  // namespace orv::core
