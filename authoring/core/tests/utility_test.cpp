/*
 * Checks three small helpers: removing blanks from a string, asking for the free space of a path's
 * drive, and placing a window in the screen's corner. The last two are compared with the real disk
 * and screen, so their expected values are taken at run time.
 */
#include "authoring/core/utility.h"

#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

namespace orv::core {
namespace {

TEST(StripSpaces, RemovesBlanksOnly)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a b  c", "abc"}, {"   ", ""}, {"a\tb\r\nc", "a\tb\r\nc"}, {" x ", "x"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripSpaces(c.in), c.out) << c.in;
}

TEST(GetDiskFreeBytes, AsksTheDriveOfThePath)
{
    testing::TempDir dir;
    const std::uint64_t real = paths::freeBytes(dir.windowsPath());
    ASSERT_GT(real, 0u);

    // The folder need not exist, and an empty path or a network share still gives a positive
    // figure.
    for (const std::string& path : {dir.windowsPath(), std::string("z:\\no\\such\\folder"), std::string(""),
                                    std::string("\\\\server\\share\\x")})
        EXPECT_GT(GetDiskFreeBytes(path), 0) << path;

    // A drive without a mapping cannot be queried.
    EXPECT_EQ(GetDiskFreeBytes("Q:\\x"), 0);

    // More than 2 GB free is reported as such, not wrapped.
    if (real > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        EXPECT_GT(GetDiskFreeBytes(dir.windowsPath()), std::numeric_limits<std::int32_t>::max());
    }
}

TEST(MoveFormToCorner, BottomRightOfTheScreen)
{
    // Right edge minus width, bottom edge minus height, with the screen's own origin included:
    // 1920 + 1280 - 300 = 2900 on a second screen.
    EXPECT_EQ(CornerPosition(QRect(0, 0, 1024, 768), QSize(200, 100)), QPoint(824, 668));
    EXPECT_EQ(CornerPosition(QRect(1920, 0, 1280, 1024), QSize(300, 200)), QPoint(2900, 824));

    QWidget window;
    window.resize(200, 100);
    MoveFormToCorner(window);
    const QRect screen = window.screen()->geometry();
    // The frame is compared, not the client area, so a title bar or border must also stay on the
    // screen.
    EXPECT_EQ(window.frameGeometry().bottomRight(), screen.bottomRight());
}

}  // namespace
}  // namespace orv::core
