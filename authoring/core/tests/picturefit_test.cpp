/*
 * Checks how a picture is scaled and centred in a frame. Two tests pass a request in twips and
 * compare the returned numbers; the third passes a real group box and label and reads the result
 * back from the widgets in pixels. At 15 twips per pixel both routes use the same 306 x 250 pixel
 * frame, so their results can be compared.
 */
#include "authoring/core/picturefit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

namespace orv::core {
namespace {

constexpr double px = 15;  // twips per pixel

TEST(FitPicture, Geometry)
{
    const struct {
        const char* what;
        int pictureWidth, pictureHeight;
        bool fit;
        const char* caption;
        // With no picture there is nothing to decide, so the result holds no value and the image
        // keeps its 40 x 30 size.
        std::optional<bool> stretch;
        double width, height;  // pixels
    } cases[] = {
        // The frame is 4590 x 3750 twips: a room of 300 x 225 pixels.
        {"larger, same shape", 640, 480, true, "Size = 640 * 480", true, 300, 225},
        {"larger, fit off", 640, 480, false, "Size = 640 * 480", false, 640, 480},
        {"tall", 300, 900, true, "Size = 300 * 900", true, 75, 225},
        {"wide", 900, 150, true, "Size = 900 * 150", true, 300, 50},
        {"small, never enlarged", 100, 50, true, "Size = 100 * 50", false, 100, 50},
        {"exactly the room", 300, 225, true, "Size = 300 * 225", false, 300, 225},
        {"one pixel too wide", 301, 100, true, "Size = 301 * 100", true, 300, 300.0 * 100 / 301},
        {"no picture", 0, 0, true, "", std::nullopt, 40, 30},
    };
    for (const auto& c : cases) {
        PictureFitRequest request;
        request.frameWidth = 4590;
        request.frameHeight = 3750;
        request.pictureWidth = c.pictureWidth;
        request.pictureHeight = c.pictureHeight;
        request.imageWidth = 40 * px;
        request.imageHeight = 30 * px;
        request.fit = c.fit;
        const PictureFit fit = FitPicture(request);
        EXPECT_EQ(fit.caption, c.caption) << c.what;
        EXPECT_EQ(fit.stretch, c.stretch) << c.what;
        EXPECT_DOUBLE_EQ(fit.imageWidth, c.width * px) << c.what;
        EXPECT_DOUBLE_EQ(fit.imageHeight, c.height * px) << c.what;
        // Centring is across the whole frame: 300 pixels give (4590 - 4500) / 2 = 45 twips, and
        // the unfitted 640 give -2505, over both edges.
        EXPECT_DOUBLE_EQ(fit.imageLeft, (4590 - c.width * px) / 2) << c.what;
    }
}

TEST(FitPicture, RoomRoundsHalvesToEven)
{
    // 4597.5 twips = 306.5 pixels: room 300.5 -> 300 (even); 4612.5 -> 301.5 -> 302.
    PictureFitRequest request;
    // The height leaves ample space for 10 pixels, so the width alone decides: 301 is too wide for
    // 300 but not for 302.
    request.frameHeight = 3750;
    request.pictureWidth = 301;
    request.pictureHeight = 10;
    request.frameWidth = 4597.5;
    EXPECT_EQ(FitPicture(request).stretch, true);
    request.frameWidth = 4612.5;
    EXPECT_EQ(FitPicture(request).stretch, false);
}

TEST(FitPicture, LabelInAGroupBox)
{
    QGroupBox frame;
    frame.resize(306, 250);  // 4590 x 3750 twips
    QLabel image(&frame);
    image.move(10, 20);
    QPixmap picture(640, 480);
    picture.fill(Qt::red);
    image.setPixmap(picture);

    FitPicture(frame, image, true);
    EXPECT_EQ(frame.title(), "Size = 640 * 480");
    EXPECT_TRUE(image.hasScaledContents());
    EXPECT_EQ(image.size(), QSize(300, 225));
    EXPECT_EQ(image.pos(), QPoint(3, 20));

    // The full size must come from the pixmap, since the label itself now measures 300 x 225.
    FitPicture(frame, image, false);
    EXPECT_FALSE(image.hasScaledContents());
    EXPECT_EQ(image.size(), QSize(640, 480));
    EXPECT_EQ(image.x(), (306 - 640) / 2);

    // Without a pixmap the label keeps its size and is still centred: (306 - 100) / 2 = 103.
    image.clear();
    image.resize(100, 100);
    FitPicture(frame, image, true);
    EXPECT_EQ(frame.title(), "");
    EXPECT_EQ(image.size(), QSize(100, 100));
    EXPECT_EQ(image.pos(), QPoint(103, 20));
}

}  // namespace
}  // namespace orv::core
