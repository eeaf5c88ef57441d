/*
 * Checks the rules behind the image boxes without opening a window: the text a box shows once the
 * author leaves it, the value it shows for a stored setting, and the way eight typed sizes reach
 * the settings. A box's rule is looked up by its control name in ImageBoxes and handed to the
 * function under test.
 */
#include "authoring/settings/imagesizes.h"

#include <gtest/gtest.h>

namespace orv::utilities {
namespace {

const ImageBoxRule& rule(std::string_view box)
{
    for (const ImageBoxRule& r : ImageBoxes)
        if (r.box == box)
            return r;
    // A misspelt box name ends the test here instead of checking another box's rule.
    throw std::logic_error("no box");
}

TEST(ImageBoxes, LeavingABoxAppliesItsDefaultAndBound)
{
    struct Row {
        const char* what;
        const char* box;
        const char* typed;
        bool refused;
        const char* shown;
    };
    // Going over a limit has three outcomes. A thumbnail side is clamped, so 250 and even 24
    // digits give 180; the extra-large compression falls back to its default, so 80 gives 25, not
    // 75; a box without an upper bound refuses what exceeds 16 bits and keeps the typed text.
    const Row rows[] = {
        {"empty thumbnail", "txtSmallX", "", false, "90"},
        {"thumbnail 0", "txtSmallX", "0", false, "90"},
        {"thumbnail above its bound", "txtSmallX", "250", false, "180"},
        {"thumbnail within", "txtSmallX", "150", false, "150"},
        {"thumbnail far beyond 16 bits", "txtSmallY", "99999", false, "180"},
        {"thumbnail with more digits than any integer", "txtSmallY", "123456789012345678901234", false, "180"},
        {"large height", "txtLargeY", "2000", false, "1024"},
        {"large with a thousands comma", "txtLargeX", "1,000", false, "1,000"},
        {"a comma that is no thousands mark", "txtLargeX", "1,28", true, "1,28"},
        {"material thumbnail empty", "txtCompMatThumbY", "", false, "60"},
        {"negative size is not corrected", "txtLargeX", "-5", false, "-5"},
        {"letters in a bounded box", "txtSmallX", "ab", true, "ab"},
        {"extra-large X below 500", "txtExtraLargeX", "499", false, "0"},
        {"extra-large X at 500", "txtExtraLargeX", "500", false, "500"},
        {"extra-large Y below 480", "txtExtraLargeY", "479", false, "0"},
        {"extra-large Y at 480", "txtExtraLargeY", "480", false, "480"},
        {"extra-large empty", "txtExtraLargeY", "", false, "0"},
        {"extra-large above 16 bits", "txtExtraLargeX", "40000", true, "40000"},
        {"extra-large negative", "txtExtraLargeX", "-1", true, "-1"},
        {"thumbnail compression above 75", "txtSmallCompression", "80", false, "75"},
        {"extra-large compression above 75", "txtExtraLargeCompression", "80", false, "25"},
        {"extra-large compression empty", "txtExtraLargeCompression", "", false, "25"},
        {"material compression empty", "txtMatThumbnailCompression", "", false, "75"},
        {"compression kept", "txtLargeCompression", "40", false, "40"},
        {"compression above 16 bits", "txtLargeCompression", "99999", true, "99999"},
        {"compression negative", "txtLargeCompression", "-3", true, "-3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const LeftBox left = textOnLeaving(rule(r.box), r.typed);
        EXPECT_EQ(left.refused, r.refused);
        EXPECT_EQ(left.text, r.shown);
    }
}

TEST(ImageBoxes, ShowCompressionAsHundredMinusQuality)
{
    core::ImageSettings s;
    s.SmallJpgQuality = 25;
    s.SmallJpgX = 120;
    // The setting holds a quality, the box its complement: 100 - 25 = 75. Sizes pass through
    // unchanged.
    EXPECT_EQ(shownValue(rule("txtSmallCompression"), s), 75);
    EXPECT_EQ(shownValue(rule("txtSmallX"), s), 120);
    EXPECT_EQ(boxValue("1,024"), 1024);
}

TEST(ImageBoxes, AnExtraLargeBoundOfZeroZeroesBoth)
{
    core::ImageSettings s;
    // Values go in as X, Y pairs starting with extra-large. Here the width of 0 also wipes the 800
    // given as height.
    applySizes(s, {0, 800, 480, 480, 90, 90, 60, 60});
    EXPECT_EQ(s.ExtraLargeJpgX, 0);
    EXPECT_EQ(s.ExtraLargeJpgY, 0);
    applySizes(s, {600, 800, 500, 400, 100, 80, 70, 50});
    EXPECT_EQ(s.ExtraLargeJpgX, 600);
    EXPECT_EQ(s.ExtraLargeJpgY, 800);
    EXPECT_EQ(s.LargeJpgY, 400);
    EXPECT_EQ(s.MatThumbJpgY, 50);
}

}  // namespace
}  // namespace orv::utilities
