// The batch panel's orientation codes checked against what the image engine
// does with them: a button's new code must show the picture turned or
// mirrored once more, and a code's picture must show where the image's top
// and right edges went.

#include "authoring/items/batchorientation.h"

#include <gtest/gtest.h>

#include <QTransform>

#include "platform/image/photrim.h"
#include "platform/image/tests/testimages.h"

namespace orv::items {
namespace {

using image::orient;
using image::testing::cornerColours;
using image::testing::quarters;

// What one press of a button does to the picture shown.
QImage pressed(const QImage& shown, OrientationButton button)
{
    switch (button) {
    case OrientationButton::NoRotates: return quarters(shown.width(), shown.height());
    case OrientationButton::Vmirror: return shown.mirrored(false, true);
    case OrientationButton::Hmirror: return shown.mirrored(true, false);
    case OrientationButton::RightRotate: return shown.transformed(QTransform().rotate(90));
    case OrientationButton::LeftRotate: return shown.transformed(QTransform().rotate(-90));
    case OrientationButton::Invert: return shown.transformed(QTransform().rotate(180));
    }
    return shown;
}

TEST(BatchOrientation, EachButtonTurnsThePictureShownOnceMore)
{
    const QImage original = quarters(40, 40);
    const std::pair<OrientationButton, const char*> buttons[] = {
        {OrientationButton::NoRotates, "none"},  {OrientationButton::Vmirror, "V mirror"},
        {OrientationButton::Hmirror, "H mirror"}, {OrientationButton::RightRotate, "right"},
        {OrientationButton::LeftRotate, "left"}, {OrientationButton::Invert, "invert"}};
    for (int code = 0; code < 12; ++code) {
        for (const auto& [button, name] : buttons) {
            SCOPED_TRACE(std::string(name) + " from code " + std::to_string(code));
            const int next = nextOrientation(code, button);
            ASSERT_GE(next, 0);
            ASSERT_LE(next, 11);
            EXPECT_EQ(cornerColours(orient(original, next)), cornerColours(pressed(orient(original, code), button)));
            // The turning buttons answer in the canonical form.
            if (button == OrientationButton::LeftRotate || button == OrientationButton::RightRotate ||
                button == OrientationButton::Invert) {
                EXPECT_TRUE(next != 7 && next != 11);
            }
        }
    }
}

enum class Way { Up, Right, Down, Left };

// Where an edge of the original went: the side on which both of its
// quarters' colours now lie.
Way wayOf(const std::string& corners, char first, char second)
{
    const auto at = [&](char c) { return corners.find(c); };
    const std::size_t a = at(first), b = at(second);
    const auto both = [&](std::size_t x, std::size_t y) { return (a == x && b == y) || (a == y && b == x); };
    if (both(0, 1))
        return Way::Up;
    if (both(1, 3))
        return Way::Right;
    if (both(2, 3))
        return Way::Down;
    return Way::Left;
}

TEST(BatchOrientation, PicturesShowWhereTopAndRightWent)
{
    // ImageList1's arrows: the image's up direction, then its right one.
    const std::pair<Way, Way> pictures[8] = {{Way::Up, Way::Right},   {Way::Right, Way::Down}, {Way::Down, Way::Left},
                                             {Way::Left, Way::Up},    {Way::Up, Way::Left},    {Way::Right, Way::Up},
                                             {Way::Down, Way::Right}, {Way::Left, Way::Down}};
    for (int code = 0; code < 12; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const int picture = orientationPicture(code);
        if (code == 7 || code == 11) {
            EXPECT_EQ(picture, -1) << "these codes keep the picture they had";
            continue;
        }
        if (code == 0) {
            EXPECT_EQ(picture, 0);
            continue;
        }
        ASSERT_GE(picture, 1);
        ASSERT_LE(picture, 8);
        const std::string corners = cornerColours(orient(quarters(40, 40), code));
        // Top edge: red and green; right edge: green and yellow.
        EXPECT_EQ(wayOf(corners, 'R', 'G'), pictures[picture - 1].first);
        EXPECT_EQ(wayOf(corners, 'G', 'Y'), pictures[picture - 1].second);
    }
}

}  // namespace
}  // namespace orv::items
