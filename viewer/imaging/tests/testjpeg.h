#pragma once

// JPEG files the viewer's tests, benchmarks and seed corpus make for
// themselves with libjpeg-turbo's own compressor: colour, grey, progressive,
// CMYK and YCCK, and the damaged forms a loader must refuse. Header only;
// the user links libjpeg.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

#include "platform/image/tests/classicjpeg.h"

namespace orv::viewer::testing {

enum class JpegKind { Colour, Grey, Progressive, Cmyk, Ycck };

using Rgb = std::array<std::uint8_t, 3>;
using Painter = std::function<Rgb(int x, int y)>;

// Top left red, top right green, bottom left blue, bottom right yellow.
inline Painter quarters(int width, int height)
{
    return [width, height](int x, int y) -> Rgb {
        const bool right = x >= width / 2;
        const bool bottom = y >= height / 2;
        if (!bottom)
            return right ? Rgb{0, 255, 0} : Rgb{255, 0, 0};
        return right ? Rgb{255, 255, 0} : Rgb{0, 0, 255};
    };
}

// A smooth picture with detail, like a photograph (for timing).
inline Painter photograph(int width, int height)
{
    return [width, height](int x, int y) -> Rgb {
        return {static_cast<std::uint8_t>(x * 255 / width), static_cast<std::uint8_t>(y * 255 / height),
                static_cast<std::uint8_t>(((x ^ y) >> 2) & 0xff)};
    };
}

// A JPEG of the painted picture. Grey files take the red channel; CMYK and
// YCCK files store the inks inverted behind an Adobe marker (as the programs
// that write CMYK JPEG files do), so they decode back to the painted colours.
inline std::string makeJpeg(int width, int height, JpegKind kind, const Painter& paint, int quality = 95)
{
    const bool four = kind == JpegKind::Cmyk || kind == JpegKind::Ycck;
    image::testing::ClassicJpegShape shape;
    shape.width = width;
    shape.height = height;
    shape.components = kind == JpegKind::Grey ? 1 : four ? 4 : 3;
    shape.input = kind == JpegKind::Grey ? JCS_GRAYSCALE : four ? JCS_CMYK : JCS_RGB;
    if (kind == JpegKind::Ycck)
        shape.stored = JCS_YCCK;
    shape.progressive = kind == JpegKind::Progressive;
    shape.quality = quality;
    return image::testing::writeClassicJpeg(shape, [&](int y, JSAMPLE* row) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = paint(x, y);
            JSAMPLE* p = &row[static_cast<std::size_t>(x * shape.components)];
            if (kind == JpegKind::Grey) {
                p[0] = c[0];
            } else if (four) {
                p[0] = c[0];  // inverted cyan ink
                p[1] = c[1];  // inverted magenta
                p[2] = c[2];  // inverted yellow
                p[3] = 255;   // no black
            } else {
                p[0] = c[0];
                p[1] = c[1];
                p[2] = c[2];
            }
        }
    });
}

// The first half of a file: its picture data ends early.
inline std::string cutShort(const std::string& bytes)
{
    return bytes.substr(0, bytes.size() / 2);
}

// The file with its frame header changed to claim width x height.
inline std::string claimingSize(std::string bytes, int width, int height)
{
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && (b == 0xC0 || b == 0xC1 || b == 0xC2)) {
            bytes[i + 5] = static_cast<char>(height >> 8);
            bytes[i + 6] = static_cast<char>(height & 0xFF);
            bytes[i + 7] = static_cast<char>(width >> 8);
            bytes[i + 8] = static_cast<char>(width & 0xFF);
            return bytes;
        }
    }
    throw std::logic_error("no frame header");
}

}  // namespace orv::viewer::testing
