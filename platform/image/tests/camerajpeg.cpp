/*
 * Makes a JPEG of four coloured quarters under a fine grain, computing each sample as its row is
 * written, so no whole picture is held in memory. The same arguments give the same samples.
 */
#include "platform/image/tests/camerajpeg.h"

#include <cstdint>

#include "platform/image/tests/classicjpeg.h"

namespace orv::image::testing {

std::string cameraJpeg(int width, int height, int quality)
{
    ClassicJpegShape shape;
    shape.width = width;
    shape.height = height;
    shape.quality = quality;
    // Top left red, top right green, bottom left blue, bottom right yellow.
    const auto colour = [&](int x, int y, int c) -> int {
        static constexpr int Quarters[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
        return Quarters[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)][c];
    };
    return writeClassicJpeg(shape, [&](int y, JSAMPLE* row) {
        // The generator is seeded from the row number alone, so a row's grain does not depend on
        // other rows.
        std::uint32_t grain = 2463534242u ^ static_cast<std::uint32_t>(y) * 2654435761u;
        for (int x = 0; x < width; ++x) {
            grain ^= grain << 13;
            grain ^= grain >> 17;
            grain ^= grain << 5;
            // From -16 to 16, added alike to the three samples of a pixel; the sum is clamped
            // below, so 255 + 9 stays 255.
            const int g = static_cast<int>(grain % 33) - 16;
            for (int c = 0; c < 3; ++c) {
                const int v = colour(x, y, c) + g;
                row[x * 3 + c] = static_cast<JSAMPLE>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    });
}

}  // namespace orv::image::testing
