/*
 * Checks the three text builders behind a set-up list: dates, file information and marker
 * replacement. Files are written to a temporary folder standing in for drive C:, so their sizes
 * and dates are known in advance.
 */
#include "authoring/distribution/setupfiles.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "authoring/core/tests/programimage.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

namespace orv::distribution {
namespace {

using orv::testing::localTime;

TEST(SetUpFiles, DatesKeepTheirCentury)
{
    // The month stays unpadded while day, hour, minute and second take two digits: March gives 3,
    // day 2 gives 02.
    EXPECT_EQ(SetUpFileDate(localTime(1998, 3, 25, 9, 5, 0)), "3/25/1998 09:05:00");
    EXPECT_EQ(SetUpFileDate(localTime(2024, 11, 2, 17, 30, 59)), "11/02/2024 17:30:59");
}

TEST(SetUpFiles, FileInformationOfATextFile)
{
    const orv::testing::TempDir temp;
    paths::setDriveRoot('C', temp.path().string());
    paths::writeFileAtomically("C:\\Select.txt", "12345");
    orv::testing::setLocalModificationTime(temp.path() / "Select.txt", 1998, 3, 25, 9, 5, 0);
    EXPECT_EQ(GetSetUpFileInfo("C:\\Select.txt"), "3/25/1998 09:05:00,5,");
    const std::string program = orv::testing::programWithVersion(1, 2, 3, 4);
    paths::writeFileAtomically("C:\\Lamps.exe", program);
    const std::string info = GetSetUpFileInfo("C:\\Lamps.exe");
    // Compared from the first comma on, because this file keeps the date of its writing, which
    // differs on each run.
    EXPECT_EQ(info.substr(info.find(',')), "," + std::to_string(program.size()) + ",1.2.3.4");
    paths::removeDriveRoot('C');
}

TEST(SetUpFiles, MarkersTakeTheDatabaseAndProgramNames)
{
    struct Row {
        const char* text;
        const char* want;
    };
    // A lone & gives the program title and swallows the x in &x, but a following & still starts
    // its own marker.
    const Row rows[] = {
        {"&1 menu", "ABC menu"},
        {"&2 and &3.", "ABC_PL and ABC_RENDER."},
        {"&&1", "Prog TitleABC"},
        {"Welcome to &", "Welcome to Prog Title"},
        {"&x dropped", "Prog Title dropped"},
        {"plain", "plain"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ApplyDbAndProgName(r.text, "ABCDEF", "Prog Title"), r.want) << r.text;
}

}  // namespace
}  // namespace orv::distribution
