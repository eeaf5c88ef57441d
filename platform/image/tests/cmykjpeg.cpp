/*
 * Writes the quarters picture as a four-component JPEG in one of three forms. The RGB picture is
 * first turned into ink bytes, then TurboJPEG compresses them as YCCK or the classic libjpeg
 * writer stores them as CMYK. Whether the ink bytes are inverted must agree with the marker in the
 * file, or a reader would see the colours reversed.
 */
#include "platform/image/tests/cmykjpeg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QImage>

#include <turbojpeg.h>

#include "platform/image/tests/classicjpeg.h"
#include "platform/image/tests/testimages.h"

namespace orv::image::testing {

namespace {

// The quarters in inks, four bytes a pixel: cyan, magenta, yellow, black;
// inverted (255 no ink) or plain (0 no ink).
std::vector<unsigned char> inks(int width, int height, bool inverted)
{
    // A red pixel (255, 0, 0) gives the inks 0, 255, 255, 0, and inverted 255, 0, 0, 255.
    const QImage picture = quarters(width, height);
    std::vector<unsigned char> out;
    out.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = picture.pixel(x, y);
            // Full colours only: no black ink is needed.
            const unsigned char ink[4] = {static_cast<unsigned char>(255 - qRed(c)),
                                          static_cast<unsigned char>(255 - qGreen(c)),
                                          static_cast<unsigned char>(255 - qBlue(c)), 0};
            for (unsigned char v : ink)
                out.push_back(inverted ? static_cast<unsigned char>(255 - v) : v);
        }
    return out;
}

std::string turboYcck(int width, int height, int quality)
{
    const std::vector<unsigned char> pixels = inks(width, height, true);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null output pointer TurboJPEG allocates the buffer itself, so it is released with
    // tjFree, after the bytes are copied out. 4:4:4 keeps the colour samples at full resolution,
    // so the quarters do not bleed into each other at their edges. A failure ends the test
    // program.
    if (tjCompress2(tj, pixels.data(), width, width * 4, height, TJPF_CMYK, &out, &size, TJSAMP_444, quality, 0) != 0) {
        std::fprintf(stderr, "quartersInkJpeg: %s\n", tjGetErrorStr2(tj));
        std::abort();
    }
    std::string bytes(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

std::string classicCmyk(int width, int height, bool adobe, int quality)
{
    // One flag decides both the inversion here and the marker below, which keeps the two in step.
    const std::vector<unsigned char> pixels = inks(width, height, adobe);
    ClassicJpegShape shape;
    shape.width = width;
    shape.height = height;
    shape.components = 4;
    shape.input = shape.stored = JCS_CMYK;
    shape.adobeMarker = adobe;
    shape.quality = quality;
    // Called while writeClassicJpeg runs, so capturing the pixels by reference is enough; row y
    // starts at byte y * width * 4.
    return writeClassicJpeg(shape, [&](int y, JSAMPLE* row) {
        std::copy_n(&pixels[static_cast<std::size_t>(y) * width * 4], width * 4, row);
    });
}

}  // namespace

std::string quartersInkJpeg(int width, int height, InkFile kind, int quality)
{
    switch (kind) {
    case InkFile::Ycck: return turboYcck(width, height, quality);
    case InkFile::AdobeCmyk: return classicCmyk(width, height, true, quality);
    case InkFile::PlainCmyk: return classicCmyk(width, height, false, quality);
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return {};
}

}  // namespace orv::image::testing
